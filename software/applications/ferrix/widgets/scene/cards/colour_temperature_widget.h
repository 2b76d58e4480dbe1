#pragma once

#include <cstdint>

#include <QtWidgets/QWidget>

class ColourSlider;
class ColourSwatchButton;
class QSpinBox;

// The colour temperature of a white, 0 (warmest) to 255 (coolest), on a vertical slider
// that runs from orange at the bottom through white to blue at the top, with a column of
// seven preset buttons beside it and a spin box below. Every user change is announced;
// the owner shows the value it then holds through setValue.
class ColourTemperatureWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ColourTemperatureWidget(QWidget* parent = nullptr);

    // Show a value, or no value, without announcing it.
    void setValue(uint8_t value);
    void clear();

    QSpinBox* spinBox() const { return m_spinBox; }
    ColourSlider* slider() const { return m_slider; }
    ColourSwatchButton* presetButton(int index) const;

    // The colour a preset button shows for a temperature.
    static QColor presetColour(uint8_t value);

signals:
    // Before the valueChanged of a number confirmed or a button clicked, and as a drag on the
    // slider begins: what follows is a change of its own.
    void changeBegins();
    void valueChanged(uint8_t value);
    // The box gave up typed text (true; a number past its range) as it was confirmed, or is
    // typed in again (false), for an owner with room to say why.
    void inputRefused(bool refused);

private:
    void onSpinBoxChanged(int value);
    void onSliderChanged(float level);

    QSpinBox* m_spinBox;
    ColourSlider* m_slider;
    QWidget* m_buttonColumn;
};
