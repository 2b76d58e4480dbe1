#pragma once

#include <cstdint>

#include <QWidget>

class ColourSlider;
class QSpinBox;

// The colour temperature of a white, 0 (warm) to 255 (cool), in a spin box beside a
// slider whose track runs from orange through white to blue. 256 and above mean "no
// value": the spin box is empty and the slider has no marker.
class TemperatureEditWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TemperatureEditWidget(QWidget* parent = nullptr);
    ~TemperatureEditWidget() override;

    uint16_t value() const { return m_value; }
    // Shows the value without announcing it.
    void setValue(uint16_t value);

    QSpinBox* spinBox() const { return m_spinBox; }
    ColourSlider* slider() const { return m_slider; }

signals:
    void sliderPressed();
    void sliderReleased();
    void valueChanged(uint16_t value);
    void editingFinished();

private:
    void onSpinBoxChanged(int value);
    void onSliderChanged(float level);

    uint16_t m_value = 0;
    QSpinBox* m_spinBox;
    ColourSlider* m_slider;
};
