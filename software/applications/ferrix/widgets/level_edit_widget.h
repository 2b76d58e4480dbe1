#pragma once

#include <cstdint>

#include <QtWidgets/QWidget>

class ColourSlider;
class QSpinBox;

// An 8-bit value 0..255 in a spin box beside a horizontal colour slider, kept in step.
// Values above 255 mean "no value": the spin box is empty and the slider shows no level.
// What the slider looks like and how its level maps to a value belong to the subclass.
class LevelEditWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr uint16_t MAXIMUM = 255;

    // The scale between a value and a slider level (0..1).
    struct Scale
    {
        float (*levelOf)(int value);
        int (*valueOf)(float level);
    };

    uint16_t value() const { return m_value; }
    // Shows the value without announcing it, over any text typed into the box.
    void setValue(uint16_t value);

    QSpinBox* spinBox() const { return m_spinBox; }
    ColourSlider* slider() const { return m_slider; }

signals:
    void sliderPressed();
    void sliderReleased();
    void valueChanged(uint16_t value);
    void editingFinished();
    // The spin box gave up typed text (emptied, or a number it cannot take) as it was left
    // or confirmed, and shows the value held again, for the owner to say why.
    void inputRefused();

protected:
    LevelEditWidget(int sliderKind, Scale scale, QWidget* parent);

private:
    void onSpinBoxChanged(int value);
    void onSliderChanged(float level);

    Scale m_scale;
    uint16_t m_value = 0;
    QSpinBox* m_spinBox;
    ColourSlider* m_slider;
};
