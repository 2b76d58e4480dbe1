/*
 * Edits one value from 0 to 255 through a spin box, a slider and a column of preset buttons. User
 * input leaves as valueChanged, with changeBegins marking where a new change starts. Spin box and
 * slider update each other with signals blocked, so one edit is not reported twice. setValue() and
 * clear() show the owner's state without reporting it as an edit.
 */
#include "widgets/scene/cards/colour_temperature_widget.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

#include "korvel_widgets/colour/colour_slider.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "widgets/level_spin_box.h"
#include "widgets/scene/cards/colour_swatch_widgets.h"

namespace colour_temperature_local {

// Steps of 41 to 43, highest first, so the column runs from blue at the top to orange at the
// bottom.
constexpr uint8_t PRESET_VALUES[] = {255, 214, 171, 128, 86, 43, 0};

} // namespace colour_temperature_local

using namespace colour_temperature_local;

ColourTemperatureWidget::ColourTemperatureWidget(QWidget* parent)
    : QWidget(parent)
    , m_spinBox(new LevelSpinBox([this](bool refused) { emit inputRefused(refused); }, this))
    , m_slider(new ColourSlider(ColourSlider::Temperature, Qt::Vertical, this))
    , m_buttonColumn(new QWidget(this))
{
    m_spinBox->setRange(0, 255);
    m_slider->setMinimumWidth(int(Korvel::dpiScaled(40)));
    m_slider->setGradientStops({{0.0, QColor(255, 128, 0)}, {0.5, QColor(255, 255, 255)}, {1.0, QColor(0, 128, 255)}});

    auto* column = new QVBoxLayout(m_buttonColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const uint8_t value : PRESET_VALUES) {
        auto* button = new ColourSwatchButton(m_buttonColumn);
        button->setFocusPolicy(Qt::NoFocus);
        // Ignoring the height hint lets the buttons share the column's height instead of each
        // claiming a full swatch side.
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
        button->setData(QVariant(uint(value)));
        button->setColour(presetColour(value));
        connect(button, &ColourSwatchButton::clicked, this,
                [this](const QVariant& data) {
                    // A preset only reports its value; spin box and slider follow when the owner
                    // calls setValue().
                    emit changeBegins();
                    emit valueChanged(uint8_t(data.toUInt()));
                });
        column->addWidget(button);
    }

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_slider, 0, 0);
    layout->addWidget(m_buttonColumn, 0, 1);
    layout->addWidget(m_spinBox, 1, 0, 1, 2);
    layout->setRowStretch(0, 1);
    setFocusPolicy(Qt::TabFocus);
    setFocusProxy(m_spinBox);

    connect(m_spinBox, qOverload<int>(&QSpinBox::valueChanged), this, &ColourTemperatureWidget::onSpinBoxChanged);
    connect(m_slider, qOverload<float>(&ColourSlider::levelChanged), this, &ColourTemperatureWidget::onSliderChanged);
    connect(m_slider, &ColourSlider::pressed, this, &ColourTemperatureWidget::changeBegins);
}

ColourSwatchButton* ColourTemperatureWidget::presetButton(int index) const
{
    QLayoutItem* item = m_buttonColumn->layout()->itemAt(index);
    // An index outside the column gives a null item, and so a null button.
    return item ? qobject_cast<ColourSwatchButton*>(item->widget()) : nullptr;
}

QColor ColourTemperatureWidget::presetColour(uint8_t value)
{
    // Follows the slider's gradient in two halves that meet at white: 0 gives (1, 0.5, 0), 255
    // gives (0, 0.5, 1), and 128 gives about (0.996, 0.998, 1).
    const double t = value / 255.0;
    if (t < 0.5)
        return QColor::fromRgbF(1.0f, float(t + 0.5), float(2 * t), 1.0f);
    return QColor::fromRgbF(float(2 - 2 * t), float(1.5 - t), 1.0f, 1.0f);
}

void ColourTemperatureWidget::onSpinBoxChanged(int value)
{
    {
        const QSignalBlocker blocker(m_slider);
        m_slider->setLevel(float(value) / 255.0f);
    }
    emit changeBegins();
    emit valueChanged(uint8_t(value));
}

void ColourTemperatureWidget::onSliderChanged(float level)
{
    // Truncates: level 0.5 gives 127, and 255 needs the full level 1.0.
    const int value = int(level * 255.0f);
    {
        const QSignalBlocker blocker(m_spinBox);
        m_spinBox->setValue(value);
    }
    // No changeBegins here: the slider's press has sent it, which keeps a drag one change.
    emit valueChanged(uint8_t(value));
}

void ColourTemperatureWidget::setValue(uint8_t value)
{
    const QSignalBlocker spinBlocker(m_spinBox);
    const QSignalBlocker sliderBlocker(m_slider);
    m_spinBox->setValue(value);
    m_slider->setLevel(float(value) / 255.0f);
}

void ColourTemperatureWidget::clear()
{
    const QSignalBlocker spinBlocker(m_spinBox);
    const QSignalBlocker sliderBlocker(m_slider);
    // The value is set before the text is emptied, since setValue() could write the text back.
    m_spinBox->setValue(0);
    m_spinBox->clear();
    m_slider->clearLevel();
}
