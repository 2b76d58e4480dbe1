#pragma once

#include <array>

#include "korvel_widgets/property/abstract_property_widget.h"
#include "korvel_widgets/widgets/translatable_widget.h"

class NaturalTimeEditWidget;
class QComboBox;
class QLabel;
class SceneEditor;

// The form beside the element area that shows and edits the times of the selected timeline
// elements (start, end, length, fade, release) and their skew type and direction, as the
// element time model of the scene editor's element editor gives them.
class TimelineElementTimeWidget : public TranslatableWidget<AbstractPropertyWidget>
{
    Q_OBJECT

public:
    static constexpr int ROWS = 7;
    static constexpr int TIME_ROWS = 5;

    explicit TimelineElementTimeWidget(SceneEditor* sceneEditor, QWidget* parent = nullptr);
    ~TimelineElementTimeWidget() override;

    void retranslateUi() override;
    NaturalTimeEditWidget* timeEditor(int propertyId) const { return m_timeEditors.at(size_t(propertyId)); }
    QComboBox* skewTypeCombo() const { return m_skewType; }
    QComboBox* skewDirectionCombo() const { return m_skewDirection; }
    QLabel* label(int propertyId) const { return m_labels.at(size_t(propertyId)); }

protected:
    void updateEditor(int propertyId, const QVariant& value) override;
    void updateEditorState(int propertyId, AbstractPropertyModel::Flags flags) override;

private:
    void edit(int propertyId, const QVariant& value);
    QWidget* editorOf(int propertyId) const;

    std::array<QLabel*, ROWS> m_labels{};
    std::array<NaturalTimeEditWidget*, TIME_ROWS> m_timeEditors{};
    QComboBox* m_skewType = nullptr;
    QComboBox* m_skewDirection = nullptr;
};
