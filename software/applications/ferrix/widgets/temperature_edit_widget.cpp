/*
 * Sets up the shared level editor for temperatures by giving it two functions that map 0 to 255
 * onto 0.0 to 1.0 and back, then colours its slider.
 */
#include "widgets/temperature_edit_widget.h"

#include "korvel_widgets/colour/colour_slider.h"

namespace temperature_edit_widget_detail {

float levelOf(int value)
{
    return float(value) / 255.0f;
}

int valueOf(float level)
{
    // The fraction is cut off: 0.5 gives 127.5 and so 127.
    return int(level * 255.0f);
}

} // namespace temperature_edit_widget_detail

TemperatureEditWidget::TemperatureEditWidget(QWidget* parent)
    : LevelEditWidget(ColourSlider::Temperature,
                      {&temperature_edit_widget_detail::levelOf, &temperature_edit_widget_detail::valueOf}, parent)
{
    slider()->setGradientStops(
        {{0.0, QColor(255, 128, 0)}, {0.5, QColor(255, 255, 255)}, {1.0, QColor(0, 128, 255)}});
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
}

TemperatureEditWidget::~TemperatureEditWidget() = default;
