/*
 * Holds a space's fixed properties, its place in the space tree, and its intensity master and
 * overrides. Those objects are given the space as their container, and the set methods send their
 * changes to the comms interface under the space's id. The parent is held weakly, so the answers
 * about parent and siblings depend on whether it still exists, while child spaces and scenes are
 * kept as plain ids.
 */
#include "models/touch_space.h"

#include "appengine/abstract_comms_interface.h"
#include "models/remote_overrides.h"

namespace Touch {

Space::Space(SpaceId id, const SpaceEntry& entry, std::vector<PageEntry> options,
             const std::shared_ptr<Space>& parentSpace, QObject* parent)
    : SpacePropertiesInterface(parent)
    , m_id(id)
    , m_userNumber(static_cast<uint32_t>(entry.userNumber))
    , m_sortNumber(static_cast<uint32_t>(entry.sortOrder))
    , m_name(entry.displayName)
    , m_colour(QColor::fromRgba(static_cast<QRgb>(entry.colour)))
    , m_options(std::move(options))
    , m_parent(parentSpace)
    , m_intensityMaster(std::make_unique<RemoteIntensityMaster>(this))
    , m_overrides(this)
{
    // Only the keys of the scene entries are kept, in the order the container yields them.
    m_sceneIds.reserve(entry.scenes.size());
    for (const auto& scene : entry.scenes)
        m_sceneIds.push_back(static_cast<uint32_t>(scene.first));
    m_childSpaces.assign(entry.childSpaces.begin(), entry.childSpaces.end());
}

Space::~Space() = default;

bool Space::sceneRecallAvailable() const
{
    return m_options.isAvailable(SceneRecall);
}

uint32_t Space::sceneRecallOptions() const
{
    return m_options.flags(SceneRecall);
}

bool Space::intensityMasterAvailable() const
{
    return m_options.isAvailable(IntensityMaster);
}

uint32_t Space::intensityMasterOptions() const
{
    return m_options.flags(IntensityMaster);
}

bool Space::intensityOverrideAvailable() const
{
    return m_options.isAvailable(IntensityOverride);
}

uint32_t Space::intensityOverrideOptions() const
{
    return m_options.flags(IntensityOverride);
}

bool Space::colourTemperatureOverrideAvailable() const
{
    return m_options.isAvailable(ColourTemperatureOverride);
}

uint32_t Space::colourTemperatureOverrideOptions() const
{
    return m_options.flags(ColourTemperatureOverride);
}

bool Space::colourOverrideAvailable() const
{
    return m_options.isAvailable(ColourOverride);
}

uint32_t Space::colourOverrideOptions() const
{
    return m_options.flags(ColourOverride);
}

bool Space::hasAnyPageTemplate() const
{
    return sceneRecallAvailable() || intensityMasterAvailable() || intensityOverrideAvailable()
           || colourTemperatureOverrideAvailable() || colourOverrideAvailable();
}

bool Space::hasParent() const
{
    // False for a root space and also once the parent has been destroyed, since a weak pointer
    // does not keep it alive.
    return !m_parent.expired();
}

SpaceId Space::parentSpace() const
{
    // lock keeps the parent alive until its id has been read; testing expired first would leave a
    // gap between the test and the use.
    const std::shared_ptr<Space> parent = m_parent.lock();
    return parent ? parent->id() : NO_ID;
}

std::vector<uint32_t> Space::siblingSpaces() const
{
    // The parent's whole child list, not filtered to leave this space out: if parent 4 lists 5 and
    // 6, space 5 gets both. Without a living parent the space stands alone, so root space 4 gets
    // just 4.
    if (const std::shared_ptr<Space> parent = m_parent.lock())
        return parent->childSpaces();
    return {m_id};
}

void Space::resetOverrides(bool includeMaster)
{
    // With includeMaster false the master keeps its value and only the intensity, colour and
    // colour temperature overrides are reset.
    if (includeMaster)
        m_intensityMaster->reset();
    m_overrides.reset();
}

void Space::setIntensityMaster(double value)
{
    // With no comms interface set, the value goes nowhere and is not sent later; the three setters
    // below follow the same rule.
    if (m_commsInterface)
        m_commsInterface->setSpaceIntensityMaster(m_id, value);
}

void Space::setIntensityOverride(double value)
{
    if (m_commsInterface)
        m_commsInterface->setSpaceIntensityOverride(m_id, value);
}

void Space::setColourOverride(double intensity, QColor colour)
{
    if (m_commsInterface)
        m_commsInterface->setSpaceColourOverride(m_id, intensity, colour);
}

void Space::setColourTemperatureOverride(double intensity, double colourTemperature)
{
    if (m_commsInterface)
        m_commsInterface->setSpaceColourTemperatureOverride(m_id, intensity, colourTemperature);
}

} // namespace Touch
