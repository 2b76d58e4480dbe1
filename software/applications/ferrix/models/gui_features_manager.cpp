/*
 * Rebuilds three bit sets, one bit per feature, from the project's feature states and the usage
 * tracker, and passes the differences on to listeners. updateFromProject() and both change
 * handlers lead to recompute(), which fills the sets and calls the listeners; reset() only clears.
 * Listener ids come from a bitset in which a set bit means free. A GuiFeatureListener registers
 * itself on construction, filters the changed bits by its interest and unregisters on destruction,
 * so its manager has to outlive it.
 */
#include "models/gui_features_manager.h"

#include "appengine/usage_tracker.h"
#include "archive/change_signal.h"
#include "archive/typed_access.h"
#include "project/gui_features.h"

namespace gui_features_manager_detail {

constexpr size_t ID_BLOCK = 32;
// Ids run from 0 to 65534, which keeps INVALID_LISTENER (65535) from being handed out as a real
// id.
constexpr size_t MAX_IDS = 65535;
// The DMX proxy is on offer only once both of its needs are noted.
constexpr int DMX_PROXY = 22;
// Both numbers lie past FEATURE_COUNT (52): the tracker is asked about them, but they have no bit
// in the sets.
constexpr int DMX_PROXY_NEED_A = 53;
constexpr int DMX_PROXY_NEED_B = 54;

// One size for every set: dynamic_bitset combines only sets of equal length, and recompute() and
// the listeners' interest rely on that.
GuiFeaturesManager::FeatureBits emptySet()
{
    return GuiFeaturesManager::FeatureBits(size_t(GuiFeaturesManager::FEATURE_COUNT));
}

} // namespace gui_features_manager_detail

GuiFeaturesManager::GuiFeaturesManager()
    : m_available(gui_features_manager_detail::emptySet())
    , m_inUse(gui_features_manager_detail::emptySet())
    , m_disabled(gui_features_manager_detail::emptySet())
    , m_freeIds(gui_features_manager_detail::ID_BLOCK)
{
    m_freeIds.set();
}

GuiFeaturesManager::~GuiFeaturesManager() = default;

void GuiFeaturesManager::updateFromProject()
{
    // Without the object the sets keep what they held and no listener is called.
    if (const auto features = Archive::get<GuiFeatures>(GuiFeatures::OBJECT_ID))
        recompute(*features);
}

void GuiFeaturesManager::reset()
{
    m_available.reset();
    m_inUse.reset();
    m_disabled.reset();
}

void GuiFeaturesManager::recompute(const GuiFeatures& features)
{
    using namespace gui_features_manager_detail;
    const FeatureBits oldAvailable = std::exchange(m_available, emptySet());
    const FeatureBits oldInUse = std::exchange(m_inUse, emptySet());
    const FeatureBits oldDisabled = std::exchange(m_disabled, emptySet());
    for (int feature = 0; feature < FEATURE_COUNT; ++feature) {
        const GuiFeatures::State state = features.state(feature);
        const bool inUse = UsageTracker::isGuiFeatureInUse(feature);
        bool noted = false;
        // Disabled rules out only the noted route. A disabled feature that is in use still becomes
        // available, with its bit set in all three sets.
        if (state != GuiFeatures::Disabled) {
            noted = feature == DMX_PROXY ? UsageTracker::isGuiFeatureNoted(DMX_PROXY_NEED_A) &&
                                               UsageTracker::isGuiFeatureNoted(DMX_PROXY_NEED_B)
                                         : UsageTracker::isGuiFeatureNoted(feature);
        }
        if (inUse || noted || state == GuiFeatures::Enabled) {
            m_available.set(size_t(feature));
            m_inUse[size_t(feature)] = inUse;
        }
        m_disabled[size_t(feature)] = state == GuiFeatures::Disabled;
    }
    // A bit is set when the feature flipped in any of the three sets, in either direction.
    const FeatureBits changed = (oldDisabled ^ m_disabled) | (oldInUse ^ m_inUse) | (oldAvailable ^ m_available);
    // A copy: a listener may come or go while the others are told.
    const std::map<uint16_t, Listener> listeners = m_listeners;
    // Listeners are called even when no bit changed; dropping empty changes is left to them.
    for (const auto& [id, listener] : listeners) {
        if (m_listeners.contains(id) && listener.callback)
            listener.callback(listener.data, changed);
    }
}

void GuiFeaturesManager::onGuiFeaturesChanged(const Archive::ObjectChangeSignal& signal)
{
    // The same object on both sides means nothing to recompute.
    if (signal.newObject.get() == signal.oldObject.get())
        return;
    if (const auto* features = dynamic_cast<const GuiFeatures*>(signal.newObject.get()))
        recompute(*features);
}

void GuiFeaturesManager::onFeatureUsageChanged(const Archive::ObjectChangeSignal& signal)
{
    if (signal.newObject.get() == signal.oldObject.get())
        return;
    updateFromProject();
}

bool GuiFeaturesManager::test(const FeatureBits& bits, int feature)
{
    return feature >= 0 && size_t(feature) < bits.size() && bits.test(size_t(feature));
}

bool GuiFeaturesManager::isAvailable(int feature) const
{
    return test(m_available, feature);
}

bool GuiFeaturesManager::isInUse(int feature) const
{
    return test(m_inUse, feature);
}

bool GuiFeaturesManager::isDisabled(int feature) const
{
    return test(m_disabled, feature);
}

uint16_t GuiFeaturesManager::addListener(Callback callback, void* data)
{
    using namespace gui_features_manager_detail;
    size_t id = m_freeIds.find_first();
    // With ids 0 to 31 taken, the set grows to 64 and id 32 is handed out. The new bits come in as
    // free, and growth stops at MAX_IDS.
    if (id == FeatureBits::npos) {
        const size_t grown = std::min(m_freeIds.size() + ID_BLOCK, MAX_IDS);
        if (grown == m_freeIds.size())
            return INVALID_LISTENER;
        id = m_freeIds.size();
        m_freeIds.resize(grown, true);
    }
    m_freeIds.reset(id);
    m_listeners[uint16_t(id)] = Listener{data, std::move(callback)};
    return uint16_t(id);
}

void GuiFeaturesManager::removeListener(uint16_t id)
{
    // The id is freed only if it was registered, so removing it twice or passing INVALID_LISTENER
    // does nothing.
    if (m_listeners.erase(id) && id < m_freeIds.size())
        m_freeIds.set(id);
}

// --- Listener ---------------------------------------------------------------------------------

GuiFeatureListener::GuiFeatureListener(GuiFeaturesManager* manager)
    : m_interest(size_t(GuiFeaturesManager::FEATURE_COUNT)), m_manager(manager)
{
    if (!m_manager)
        return;
    // The callback holds this, so the object must stay at its address until the destructor
    // unregisters it. The interest starts empty: nothing is heard until bits are set through
    // interest(), whose size must not change.
    m_id = m_manager->addListener(
        [this](void*, GuiFeaturesManager::FeatureBits changed) {
            changed &= m_interest;
            if (changed.any())
                featuresChanged(changed);
        },
        nullptr);
}

GuiFeatureListener::~GuiFeatureListener()
{
    if (m_manager && m_id != GuiFeaturesManager::INVALID_LISTENER)
        m_manager->removeListener(m_id);
}

bool GuiFeatureListener::isFeatureAvailable(int feature) const
{
    // Without a manager every feature question is answered with false.
    return m_manager && m_manager->isAvailable(feature);
}

bool GuiFeatureListener::isFeatureInUse(int feature) const
{
    return m_manager && m_manager->isInUse(feature);
}

bool GuiFeatureListener::isFeatureDisabled(int feature) const
{
    return m_manager && m_manager->isDisabled(feature);
}
