#pragma once

#include "playback/drivers/output_driver.h"

// A port-like driver whose universe width drops from full to reduced when the controller
// runs its reduced interface count; the width is read again on every controller change.
class ReducedWidthOutputDriver : public UniverseBasedOutputDriver
{
public:
    ReducedWidthOutputDriver(int32_t controllerId, int fullWidth, int reducedWidth);
    int channelsPerUniverse() const override { return m_channelsPerUniverse; }
    void refreshController() override;

protected:
    const int m_fullWidth;
    const int m_reducedWidth;
    int m_channelsPerUniverse;
};
