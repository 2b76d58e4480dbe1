#pragma once

#include <cstdint>

#include "widgets/level_edit_widget.h"

// The colour temperature of a white, 0 (warm) to 255 (cool), in a spin box beside a
// slider whose track runs from orange through white to blue. 256 and above mean "no
// value": the spin box is empty and the slider has no marker.
class TemperatureEditWidget : public LevelEditWidget
{
    Q_OBJECT

public:
    explicit TemperatureEditWidget(QWidget* parent = nullptr);
    ~TemperatureEditWidget() override;
};
