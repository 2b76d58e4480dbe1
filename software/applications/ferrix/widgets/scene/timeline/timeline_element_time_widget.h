#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include <QtCore/QString>

#include "korvel_widgets/property/abstract_property_widget.h"
#include "korvel_widgets/widgets/translatable_widget.h"
#include "widgets/properties_view.h"

class NaturalTimeEditWidget;
class PropertyRefusals;
class QComboBox;
class QLabel;
class SceneEditor;

// The form beside the element area that shows and edits the times of the selected timeline
// elements (start, end, length, fade, release) and their skew type and direction, as the
// element time model of the scene editor's element editor gives them. Escape in a time typed
// there gives the typing up, as in a page of the properties pane (PropertiesView): it went on
// to the window, which left the scene editor, and the typed time stood to be stored by Tab.
class TimelineElementTimeWidget : public PropertiesView<TranslatableWidget<AbstractPropertyWidget>>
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
    // Under the rows: why a field shows other than the time typed there.
    QLabel* refusal() const { return m_refusal; }

protected:
    void updateEditor(int propertyId, const QVariant& value) override;
    void updateEditorState(int propertyId, AbstractPropertyModel::Flags flags) override;

private:
    void edit(int propertyId, const QVariant& value);
    // After a time typed into the row: the row shows what the selected elements keep, and
    // says so when that is not the time typed.
    void settleTyped(int propertyId, const QString& typed, int64_t time);
    // After the row was emptied or given text that is no time: it shows the stored time
    // again, and says why.
    void refuseNoTime(int propertyId);
    QWidget* editorOf(int propertyId) const;

    std::array<QLabel*, ROWS> m_labels{};
    std::array<NaturalTimeEditWidget*, TIME_ROWS> m_timeEditors{};
    QComboBox* m_skewType = nullptr;
    QComboBox* m_skewDirection = nullptr;
    std::array<QString, TIME_ROWS> m_typed;
    QLabel* m_refusal = nullptr;
    std::unique_ptr<PropertyRefusals> m_refusals;
    // Counts the changes of the selection, so that what was said of other elements goes.
    int m_selectionSeen = 0;
};
