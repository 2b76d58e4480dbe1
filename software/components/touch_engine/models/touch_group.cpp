/*
 * Holds a group's fixed properties and passes local override changes on to the comms interface
 * under the group's id. The override objects are given the group as their container, so their
 * changes come back through the set methods here.
 */
#include "models/touch_group.h"

#include "appengine/abstract_comms_interface.h"
#include "models/remote_overrides.h"

namespace Touch {

// The overrides receive this while the group is still being built, and m_commsInterface is
// declared after them, so they must not send from their constructors. fromRgba keeps the alpha
// byte of the colour.
Group::Group(GroupId id, const GroupProperties& properties, std::vector<PageEntry> options, SpaceId parentSpace,
             QObject* parent)
    : GroupPropertiesInterface(parent)
    , m_id(id)
    , m_name(properties.displayName)
    , m_colour(QColor::fromRgba(static_cast<QRgb>(properties.colour)))
    , m_userNumber(static_cast<uint32_t>(properties.userNumber))
    , m_options(std::move(options))
    , m_parentSpace(parentSpace)
    , m_overrides(this)
{
}

Group::~Group() = default;

bool Group::intensityOverrideAvailable() const
{
    return m_options.isAvailable(IntensityOverride);
}

uint32_t Group::intensityOverrideOptions() const
{
    return m_options.flags(IntensityOverride);
}

bool Group::colourTemperatureOverrideAvailable() const
{
    return m_options.isAvailable(ColourTemperatureOverride);
}

uint32_t Group::colourTemperatureOverrideOptions() const
{
    return m_options.flags(ColourTemperatureOverride);
}

bool Group::colourOverrideAvailable() const
{
    return m_options.isAvailable(ColourOverride);
}

uint32_t Group::colourOverrideOptions() const
{
    return m_options.flags(ColourOverride);
}

bool Group::hasAnyPageTemplate() const
{
    return intensityOverrideAvailable() || colourTemperatureOverrideAvailable() || colourOverrideAvailable();
}

// Empty because a group has no intensity master; the container interface still requires the
// method.
void Group::setIntensityMaster(double)
{
}

void Group::setIntensityOverride(double value)
{
    // Without a comms interface the change is dropped, not queued for a later one. The other two
    // overrides behave the same.
    if (m_commsInterface)
        m_commsInterface->setGroupIntensityOverride(m_id, value);
}

void Group::setColourOverride(double intensity, QColor colour)
{
    if (m_commsInterface)
        m_commsInterface->setGroupColourOverride(m_id, intensity, colour);
}

void Group::setColourTemperatureOverride(double intensity, double colourTemperature)
{
    if (m_commsInterface)
        m_commsInterface->setGroupColourTemperatureOverride(m_id, intensity, colourTemperature);
}

} // namespace Touch
