#include "widgets/temperature_edit_widget.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSpinBox>

#include "korvel_widgets/colour/colour_slider.h"

namespace {

constexpr uint16_t NO_VALUE = 256;

} // namespace

TemperatureEditWidget::TemperatureEditWidget(QWidget* parent)
    : QWidget(parent)
    , m_spinBox(new QSpinBox(this))
    , m_slider(new ColourSlider(ColourSlider::Temperature, Qt::Horizontal, this))
{
    m_spinBox->setRange(0, 255);
    m_slider->setGradientStops({{0.0, QColor(255, 128, 0)}, {0.5, QColor(255, 255, 255)}, {1.0, QColor(0, 128, 255)}});
    m_slider->setLevel(0);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_spinBox);
    layout->addWidget(m_slider);
    setFocusPolicy(Qt::TabFocus);
    setFocusProxy(m_spinBox);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);

    connect(m_spinBox, qOverload<int>(&QSpinBox::valueChanged), this, &TemperatureEditWidget::onSpinBoxChanged);
    connect(m_slider, qOverload<float>(&ColourSlider::levelChanged), this, &TemperatureEditWidget::onSliderChanged);
    connect(m_slider, &ColourSlider::pressed, this, &TemperatureEditWidget::sliderPressed);
    connect(m_slider, &ColourSlider::released, this, &TemperatureEditWidget::sliderReleased);
    connect(m_spinBox, &QSpinBox::editingFinished, this, &TemperatureEditWidget::editingFinished);
}

TemperatureEditWidget::~TemperatureEditWidget() = default;

void TemperatureEditWidget::onSpinBoxChanged(int value)
{
    if (value == m_value)
        return;
    m_value = uint16_t(value);
    {
        const QSignalBlocker blocker(m_slider);
        m_slider->setLevel(float(value) / 255.0f);
    }
    emit valueChanged(m_value);
}

void TemperatureEditWidget::onSliderChanged(float level)
{
    const auto value = uint16_t(level * 255.0f);
    if (value == m_value)
        return;
    m_value = value;
    {
        const QSignalBlocker blocker(m_spinBox);
        m_spinBox->setValue(value);
    }
    emit valueChanged(m_value);
}

void TemperatureEditWidget::setValue(uint16_t value)
{
    if (value == m_value)
        return;
    m_value = value;
    const QSignalBlocker spinBlocker(m_spinBox);
    const QSignalBlocker sliderBlocker(m_slider);
    if (value >= NO_VALUE) {
        m_spinBox->setValue(0);
        m_spinBox->clear();
        m_slider->clearLevel();
    } else {
        m_spinBox->setValue(value);
        m_slider->setLevel(float(value) / 255.0f);
    }
}
