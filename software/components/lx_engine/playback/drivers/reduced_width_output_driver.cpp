/*
 * Picks one of two universe widths from the controller's archived setting, at construction and
 * again on refresh, which also resizes the existing entries.
 */
#include "playback/drivers/reduced_width_output_driver.h"

#include <cstdint>

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "output/controller.h"

namespace {

constexpr uint8_t kReducedInterfaceCount = 3;

// The address kinds whose universe is a controller's or device's DMX-like port, whose
// width follows the controller's interface count.
int reducedWidthOf(int32_t controllerId, int full, int reduced)
{
    // Checked before the cast below, which a negative id must not reach; with no controller to
    // ask, the width stays full.
    if (controllerId < 0 || !Archive::findArray(Controller::ARRAY_ID))
        return full;
    const auto controller = Archive::get<Controller>(static_cast<Archive::ObjectId>(controllerId));
    if (!controller)
        return full;
    return static_cast<uint8_t>(controller->dmxRefreshRate()) == kReducedInterfaceCount ? reduced : full;
}

} // namespace

ReducedWidthOutputDriver::ReducedWidthOutputDriver(int32_t controllerId, int fullWidth, int reducedWidth)
    : UniverseBasedOutputDriver(controllerId)
    , m_fullWidth(fullWidth)
    , m_reducedWidth(reducedWidth)
    , m_channelsPerUniverse(reducedWidthOf(controllerId, fullWidth, reducedWidth))
{
}

void ReducedWidthOutputDriver::refreshController()
{
    m_channelsPerUniverse = reducedWidthOf(controllerId(), m_fullWidth, m_reducedWidth);
    // Brings existing entries to the width new ones get. Shrinking drops the sources of the
    // channels cut off, and widening again does not bring them back.
    resizeEntries(m_channelsPerUniverse);
}
