#pragma once

#include <cstdint>

#include <QtWidgets/QWidget>

#include "widgets/level_edit_widget.h"
#include "widgets/scene/cards/editor_card_widget.h"

class ColourSlider;
class ColourSwatchButton;
class IcmyEditor;
class QSpinBox;

// The one scale between an 8-bit value (0..255) and a slider level (0..1) of the
// intensity and direct colour controls.
namespace IntensityScale {
constexpr int MINIMUM = 0;
constexpr int MAXIMUM = 255;
float levelOf(int value);
// x × 255 rounded half up.
int valueOf(float level);
} // namespace IntensityScale

// An intensity 0..255 in a spin box beside a slider, kept in step. Values above 255 mean
// "no value": the spin box is empty and the slider shows no level.
class IntensityEditWidget : public LevelEditWidget
{
    Q_OBJECT

public:
    explicit IntensityEditWidget(QWidget* parent = nullptr);
};

// The intensity card of the static-scene editor: a vertical slider with five quick-level
// buttons and a spin box, applying the level to the selected fixture elements.
class IntensityEditorCardWidget : public EditorCardWidget
{
    Q_OBJECT

public:
    explicit IntensityEditorCardWidget(IcmyEditor* editor, QWidget* parent = nullptr);

    QSpinBox* spinBox() const { return m_spinBox; }
    ColourSlider* slider() const { return m_slider; }
    ColourSwatchButton* levelButton(int index) const;

public slots:
    void clear() override;

private:
    void onSpinBoxChanged(int value);
    void onSliderChanged(float level);
    void refresh();

    IcmyEditor* m_editor;
    QSpinBox* m_spinBox;
    ColourSlider* m_slider;
    QWidget* m_buttonColumn;
};
