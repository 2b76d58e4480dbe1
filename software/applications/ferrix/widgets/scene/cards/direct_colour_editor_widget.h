#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include "editor/direct_colour_editor.h"
#include "widgets/scene/cards/editor_card_widget.h"

class ColourSlider;
class QHBoxLayout;
class QSpinBox;
class VerticalLabel;

// One direct colour channel: its name written vertically, a slider tinted with the
// emitter's colour and a spin box 0..255.
class DirectParameterWidget : public QWidget
{
    Q_OBJECT

public:
    explicit DirectParameterWidget(QWidget* parent = nullptr);

    const QString& name() const { return m_name; }
    uint8_t level() const { return m_level; }
    void setParameter(const QString& name);
    // Both show without announcing.
    void setLevel(uint8_t level);
    void clearLevel();

    VerticalLabel* label() const { return m_label; }
    ColourSlider* slider() const { return m_slider; }
    QSpinBox* spinBox() const { return m_spinBox; }

signals:
    // Before the levelChanged of a number confirmed, and as a drag on the slider begins: what
    // follows is a change of its own.
    void changeBegins();
    // The user changed the level; read it from level().
    void levelChanged();

private:
    void onSliderChanged(float level);
    void onSpinBoxChanged(int value);

    QString m_name;
    uint8_t m_level = 0;
    VerticalLabel* m_label;
    ColourSlider* m_slider;
    QSpinBox* m_spinBox;
};

// The direct colour card of the static-scene editor: one narrow control per direct colour
// channel of the selected fixture elements, in the controller's order.
class DirectColourEditorWidget : public EditorCardWidget
{
    Q_OBJECT

public:
    explicit DirectColourEditorWidget(DirectColourEditor* editor, QWidget* parent = nullptr);
    ~DirectColourEditorWidget() override;

    const std::map<QString, std::unique_ptr<DirectParameterWidget>>& parameterWidgets() const { return m_widgets; }
    DirectParameterWidget* parameterWidget(const QString& name) const;
    QWidget* row() const { return m_row; }

public slots:
    void clear() override;

private:
    void rebuild();
    void updateValues(const ValueLookup& values);

    DirectColourEditor* m_editor;
    std::map<QString, std::unique_ptr<DirectParameterWidget>> m_widgets;
    QWidget* m_row;
    QHBoxLayout* m_rowLayout;
};
