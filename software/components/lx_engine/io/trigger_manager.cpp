/*
 * Collects trigger events in a queue and, on each tick, fires them against lists of triggers built
 * from the archive. loadTriggers sorts the triggers into lists by type, the raise methods append
 * events, and tick hands them one by one to fire, which walks the matching list: match, check
 * conditions, run the action. Direct events go straight to their one trigger, and timeline ends
 * fire at once without being queued. m_mutex guards the queue and m_indexLock the lists; the queue
 * is unlocked while an event fires, so actions can raise further events.
 */
#include "io/trigger_manager.h"
#include "io/trigger_action_handlers.h"

#include <algorithm>
#include <map>

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "io/lua_controller.h"
#include "io/trigger_io_bridge.h"
#include "naming/object_names.h"
#include "os/failed_check.h"
#include "os/log_message.h"
#include "playback/engine_neighbours.h"
#include "playback/playback_api.h"

namespace trigger_manager_detail {

constexpr unsigned TRIGGER_LOG_CATEGORY = 5;
constexpr Archive::ArrayId TRIGGER_CONTROLLER_ARRAY = 19;

// The hop count of the event this thread is firing; -1 while it fires none.
thread_local int32_t t_firingHops = -1;

// The playback engine's calls, under the engine's names, passed on to the manager.
class EngineTriggerLink final : public TriggerManagerInterface
{
public:
    explicit EngineTriggerLink(TriggerManager& manager) : m_manager(manager) {}
    void tick(int argument) override { m_manager.tick(argument != 0); }
    void reset() override { m_manager.reset(); }
    void raiseTimelineStarted(int32_t timelineId, int32_t flag, int32_t delay) override
    {
        // The engine passes the flag before the delay, the manager takes them the other way round.
        // Both are int32_t, so the compiler would not notice a mix-up.
        m_manager.raiseTimelineStarted(timelineId, delay, flag);
    }
    // Fires the triggers before it returns, unlike the raise calls, which only queue.
    void dispatchTimelineEnd(int32_t timelineId, int32_t delay) override { m_manager.fireTimelineEnded(timelineId, delay); }
    void raiseTimelineFlag(int32_t timelineId, uint16_t flagId, int64_t engineTime) override
    {
        m_manager.raiseTimelineFlag(timelineId, flagId, engineTime);
    }
    void raiseTimelineEnded(int32_t timelineId, int32_t flag, int32_t delay) override
    {
        // What the engine calls ended here becomes a release event; the end event comes from
        // dispatchTimelineEnd. The last two arguments change places here too.
        m_manager.raiseTimelineReleased(timelineId, delay, flag);
    }
    void raiseSceneStarted(int32_t sceneId, int32_t delay) override { m_manager.raiseSceneStarted(sceneId, delay); }
    void raiseSceneEnded(int32_t sceneId, int32_t delay) override { m_manager.raiseSceneEnded(sceneId, delay); }

private:
    // A plain reference is enough, as the manager owns this link and so outlives it.
    TriggerManager& m_manager;
};

// Sets the hop count of the event being fired for as long as it fires.
class FiringScope
{
public:
    // Keeps the former value instead of assuming -1, so that nested scopes restore the outer
    // event's count.
    explicit FiringScope(uint16_t hops) : m_previous(t_firingHops) { t_firingHops = hops; }
    ~FiringScope() { t_firingHops = m_previous; }

private:
    int32_t m_previous;
};

int64_t currentEngineTime()
{
    return PlaybackAPI::engineTime();
}

} // namespace trigger_manager_detail

using namespace trigger_manager_detail;

// The type index gets one list per type from the start, so fire can index it with any valid type
// even before triggers are loaded.
TriggerManager::TriggerManager()
    : m_typeIndex(TRIGGER_NUM_TYPES), m_actionHandlers(ACTION_NUM_TYPES), m_engineLink(std::make_unique<EngineTriggerLink>(*this))
{
}

TriggerManager::~TriggerManager()
{
    // Withdraws only its own registration; if another manager has been installed since, that one
    // stays.
    if (ScriptApi::scriptTriggerQueue() == this)
        ScriptApi::setScriptTriggerQueue(nullptr);
}

TriggerManager& TriggerManager::instance()
{
    // The handlers are installed inside the static's initialiser, so this happens once and other
    // threads wait until it is complete. The installers must use the manager passed to them,
    // because calling instance() from there would re-enter the initialisation.
    static TriggerManager& manager = []() -> TriggerManager& {
        static TriggerManager made;
        installTriggerActionHandlers(made);
        return made;
    }();
    return manager;
}

TriggerManagerInterface* TriggerManager::engineLink()
{
    return m_engineLink.get();
}

// --- Lifecycle --------------------------------------------------------------------------

void TriggerManager::dropQueueLocked()
{
    // The caller holds m_mutex.
    for (TriggerEventPtr& event : m_queue)
        if (event)
            event->destroyContents();
    m_queue.clear();
}

// Adds to the lists without emptying them, so a reload needs clear first; otherwise each trigger
// would be listed twice and run twice per event. Events still queued from before are dropped.
void TriggerManager::loadTriggers()
{
    {
        // Released before the index lock is taken. An action can queue an event while its walk
        // holds the index lock, so holding the two in the opposite order here could deadlock.
        std::lock_guard<std::mutex> lock(m_mutex);
        dropQueueLocked();
    }
    QWriteLocker writer(&m_indexLock);

    for (auto it = Archive::iterate<Trigger>(); it.advance();) {
        const auto handle = it.current();
        const Trigger& trigger = *handle;
        // Takes in each trigger of the archive, while the type lists below cover only those in the
        // directory. Without a directory those lists stay empty, but direct events still work.
        m_numberIndex.insert(TriggerNumberEntry{int32_t(trigger.objectId()), trigger.id.number(),
                                                ObjectNames::triggerNameOf(handle)});
    }

    const auto directory = Archive::ConstObjectPtr<TriggerDirectory>::castFrom(Archive::get(0, TRIGGER_DIRECTORY_OBJECT_ID));
    if (directory) {
        // Both maps of the directory: two triggers listed at one position are both filed,
        // in ascending object id.
        std::map<Archive::ObjectId, double> positions(directory->objectMap.begin(), directory->objectMap.end());
        // emplace leaves existing entries alone, so the position in objectMap wins and a trigger
        // found in both maps is filed once.
        for (const auto& [position, objectId] : directory->numberMap)
            positions.emplace(objectId, position);
        std::vector<std::pair<double, Archive::ObjectId>> order;
        order.reserve(positions.size());
        for (const auto& [objectId, position] : positions)
            order.emplace_back(position, objectId);
        // This order is the order in which triggers fire. A stable sort keeps the map's ascending
        // ids among equals: ids 9 and 4, both at position 2.0, come out as 4, then 9.
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

        for (const auto& [position, objectId] : order) {
            const auto trigger = Archive::get<Trigger>(objectId);
            if (!trigger)
                continue;
            const int32_t type = trigger->kind();
            if (type < 0 || type >= TRIGGER_NUM_TYPES)
                continue;
            const TriggerIndexEntry entry{objectId, position, type};
            if (type == TRIGGER_IO_MODULE) {
                const uint16_t ioTrigger = trigger->ioModuleTypeId();
                // Grows to the highest id met: id 5 in an empty index makes six lists, and ids
                // without triggers keep empty ones.
                if (m_ioModuleIndex.size() < size_t(ioTrigger) + 1)
                    m_ioModuleIndex.resize(size_t(ioTrigger) + 1);
                m_ioModuleIndex[ioTrigger].push_back(entry);
            }
            // Both astronomical types share the date-time list, while the entry itself keeps the
            // trigger's own type.
            const int32_t list = type == TRIGGER_ASTRONOMICAL || type == TRIGGER_ASTRONOMICAL_TIME ? TRIGGER_DATE_TIME : type;
            m_typeIndex[size_t(list)].push_back(entry);
        }
    }

    m_hasSeveralControllers = Archive::objectCount(TRIGGER_CONTROLLER_ARRAY) > 1;
}

void TriggerManager::clear()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        dropQueueLocked();
    }
    QWriteLocker writer(&m_indexLock);
    m_numberIndex.clear();
    // Replaces the lists with empty ones instead of removing them, because fire relies on there
    // being one per type.
    m_typeIndex.assign(TRIGGER_NUM_TYPES, TriggerList());
    m_ioModuleIndex.clear();
    m_hasSeveralControllers = false;
}

// --- Queue ------------------------------------------------------------------------------

bool TriggerManager::pushLocked(TriggerEventPtr& event)
{
    // An event raised while one with 2 hops is firing gets at least 3; a higher count it already
    // has is kept. The firing count is per thread, so events raised on other threads are not
    // counted as part of the chain.
    if (t_firingHops >= 0)
        event->hops = std::max<uint16_t>(event->hops, uint16_t(t_firingHops + 1));
    // Stops triggers that raise each other in a circle. A count equal to MAX_HOPS is still
    // accepted.
    if (event->hops > MAX_HOPS) {
        logMessage(TRIGGER_LOG_CATEGORY, 1, "Trigger event of type %d dropped: chain of %d events raising each other",
                   event->type, int(event->hops));
        return false;
    }
    if (m_queue.size() >= QUEUE_LIMIT) {
        logMessage(TRIGGER_LOG_CATEGORY, 1, "Trigger queue full: event of type %d dropped", event->type);
        return false;
    }
    // The pointer is moved from only here; after a refusal above, the caller still owns the event.
    m_queue.push_back(std::move(event));
    return true;
}

// Takes ownership in either case: a refused event is released when the parameter goes out of
// scope.
bool TriggerManager::queueEvent(TriggerEventPtr event)
{
    if (!event)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    return pushLocked(event);
}

// Returns null when the event went into the queue, and the event itself when it was merged or
// refused, so the caller can reuse or release it.
TriggerEventPtr TriggerManager::enqueueEvent(TriggerEventPtr event)
{
    if (!event)
        return event;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Searches from the newest event backwards and stops at the first that does not propagate, so
    // that no event is merged into one on the far side of it.
    for (auto it = m_queue.rbegin(); it != m_queue.rend() && (*it)->propagate(); ++it)
        if (TriggerEvent::coalesce(**it, *event))
            return event;
    pushLocked(event);
    return event;
}

size_t TriggerManager::queuedCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queue.size();
}

// The result is a bare pointer, so callers wrap it in a TriggerEventPtr at once. It is null when
// the pool has no memory, and they then raise nothing.
TriggerEvent* TriggerManager::raised()
{
    TriggerEvent* event = TriggerEvent::allocate();
    if (event)
        event->initialise();
    return event;
}

void TriggerManager::raiseStartup()
{
    TriggerEventPtr event(raised());
    if (!event)
        return;
    event->type = TRIGGER_STARTUP;
    event->time = currentEngineTime();
    queueEvent(std::move(event));
}

void TriggerManager::raiseTimelineStarted(int32_t timelineId, int32_t delay, int32_t flag)
{
    TriggerEventPtr event(raised());
    if (!event)
        return;
    event->type = TRIGGER_TIMELINE_START;
    // Dates the event back to when it happened: at engine time 1000 with a delay of 5, the event
    // gets 995.
    event->time = currentEngineTime() - delay;
    event->setSourceId(timelineId);
    event->setTransitionFlag(uint8_t(flag));
    queueEvent(std::move(event));
}

void TriggerManager::fireTimelineEnded(int32_t timelineId, int32_t delay)
{
    // Lives on the stack, as it is fired before this method returns and so bypasses the queue with
    // its limits and order.
    TriggerEvent event;
    event.initialise();
    event.type = TRIGGER_TIMELINE_END;
    event.time = currentEngineTime() - delay;
    event.setSourceId(timelineId);
    event.setTransitionFlag(0);
    fire(event, false);
    event.destroyContents();
}

void TriggerManager::raiseTimelineFlag(int32_t timelineId, uint16_t flagId, int64_t time)
{
    TriggerEventPtr event(raised());
    if (!event)
        return;
    event->type = TRIGGER_TIMELINE_FLAG;
    // This caller supplies the time itself, so no delay is subtracted.
    event->time = time;
    event->setSourceId(timelineId);
    event->setFlagId(flagId);
    queueEvent(std::move(event));
}

void TriggerManager::raiseTimelineReleased(int32_t timelineId, int32_t delay, int32_t flag)
{
    TriggerEventPtr event(raised());
    if (!event)
        return;
    event->type = TRIGGER_TIMELINE_RELEASE;
    event->time = currentEngineTime() - delay;
    event->setSourceId(timelineId);
    event->setTransitionFlag(uint8_t(flag));
    queueEvent(std::move(event));
}

void TriggerManager::raiseSceneStarted(int32_t sceneId, int32_t delay)
{
    TriggerEventPtr event(raised());
    if (!event)
        return;
    event->type = TRIGGER_SCENE_STARTED;
    event->time = currentEngineTime() - delay;
    event->setSourceId(sceneId);
    queueEvent(std::move(event));
}

void TriggerManager::raiseSceneEnded(int32_t sceneId, int32_t delay)
{
    TriggerEventPtr event(raised());
    if (!event)
        return;
    event->type = TRIGGER_SCENE_RELEASE;
    event->time = currentEngineTime() - delay;
    event->setSourceId(sceneId);
    queueEvent(std::move(event));
}

void TriggerManager::raiseScriptEvent(int32_t triggerId, bool conditions, bool propagating)
{
    raiseScriptEventWithVariables(triggerId, {}, conditions, propagating);
}

void TriggerManager::raiseScriptEventWithVariables(int32_t triggerId, std::vector<ScriptApi::Variant> variables,
                                                   bool conditions, bool propagating)
{
    TriggerEventPtr event(TriggerEvent::allocate());
    if (!event)
        return;
    event->initialiseDirect(triggerId, conditions, propagating);
    event->time = currentEngineTime();
    // Must follow initialiseDirect, which empties the variables. They last until the action runs,
    // because direct events skip matches.
    event->variables = std::move(variables);
    queueEvent(std::move(event));
}

// --- Lookups ----------------------------------------------------------------------------

int32_t TriggerManager::triggerIdForNumber(int32_t number)
{
    QReadLocker reader(&m_indexLock);
    const auto& byNumber = m_numberIndex.get<ByNumber>();
    const auto it = byNumber.find(number);
    // An unknown number gives -1. Passed on to raiseScriptEvent, that makes an event which fire
    // drops silently.
    return it == byNumber.end() ? -1 : it->objectId;
}

// --- Firing -----------------------------------------------------------------------------

void TriggerManager::tick(bool startup)
{
    TriggerEventPtr event;
    size_t limit = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_queue.empty())
            return;
        // Fixed once at the start, so events raised by actions can still fire in this tick, but a
        // steady supply of them cannot keep it from ending. The rest wait for the next tick.
        limit = m_queue.size() + EXTRA_EVENTS_PER_TICK;
        event = std::move(m_queue.front());
        m_queue.erase(m_queue.begin());
    }
    size_t fired = 0;
    while (event) {
        {
            // Covers just this one event, so that what its action queues is counted as one hop
            // further.
            FiringScope scope(event->hops);
            fire(*event, startup);
        }
        event->destroyContents();
        event.reset();
        // Tested before the next event is taken out, so that reaching the limit leaves that event
        // in the queue.
        if (++fired >= limit)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_queue.empty())
            return;
        event = std::move(m_queue.front());
        m_queue.erase(m_queue.begin());
    }
}

// The caller holds the index lock for reading, which keeps the list unchanged during the walk.
void TriggerManager::walk(const TriggerList& list, TriggerEvent& event, bool startup)
{
    for (const TriggerIndexEntry& entry : list) {
        // The list holds ids only, so a trigger removed or disabled since loading is noticed here
        // and passed over.
        const auto trigger = Archive::get<Trigger>(entry.objectId);
        if (!trigger || !trigger->enabled)
            continue;
        // Has to come before the conditions and the action, as it fills the event's variables for
        // this trigger.
        if (!event.matches(*trigger, true))
            continue;
        if (!checkConditions(*trigger, event))
            continue;
        runAction(*trigger, event, startup);
        // Tested after the action, so a trigger that did not match or failed its conditions does
        // not keep later ones from running.
        if (trigger->stopFlag && trigger->match.secondaryControllerSelector == -6)
            break;
    }
}

void TriggerManager::fire(TriggerEvent& event, bool startup)
{
    // An event whose type was never set still holds TRIGGER_NUM_TYPES and is reported here, ahead
    // of its use as an index.
    if (event.type >= TRIGGER_NUM_TYPES || event.type < 0)
        fatalError("Trap: 'ev.type >= TRIGGER_NUM_TYPES' is TRUE", 1397, __FILE__);
    if (event.type == TRIGGER_DROPPED)
        return;

    // A direct event names its trigger, so neither the lists nor matches are needed. The trigger
    // must still be enabled, but its conditions count only if the event asks for them.
    if (event.direct()) {
        if (event.type == TRIGGER_IO_MODULE && event.targetTriggerId() == TriggerEvent::DIRECT_IO_BROADCAST) {
            fireIoModule(event, startup);
            return;
        }
        const int32_t id = event.targetTriggerId();
        if (id < 0)
            return;
        const auto trigger = Archive::get<Trigger>(Archive::ObjectId(id));
        if (!trigger || !trigger->enabled)
            return;
        if (event.checkConditions() && !checkConditions(*trigger, event))
            return;
        // Passes false whatever the caller gave for startup.
        runAction(*trigger, event, false);
        return;
    }

    if (event.type == TRIGGER_IO_MODULE) {
        fireIoModule(event, startup);
        return;
    }
    if (!event.propagate())
        fatalError("Assert: 'ev.propagate' is FALSE", 1433, __FILE__);

    // Held while the actions run, so an action must not call loadTriggers or clear on this thread:
    // they would wait for a write lock that this read lock blocks.
    QReadLocker reader(&m_indexLock);
    walk(m_typeIndex[size_t(event.type)], event, startup);
}

void TriggerManager::fireIoModule(TriggerEvent& event, bool startup)
{
    if (event.type != TRIGGER_IO_MODULE)
        fatalError("Trap: 'ev.type != TRIGGER_IO_MODULE' is TRUE", 1740, __FILE__);

    // Script API calls made while the IO module's handler runs (on the IO-module thread)
    // read the event through the script runner.
    struct ServedScope
    {
        // Remembers the event served before, so that a nested call gives it back on every way out.
        explicit ServedScope(const TriggerEvent* event) : previous(LuaController::instance().servedEvent())
        {
            LuaController::instance().setServedEvent(event);
        }
        ~ServedScope() { LuaController::instance().setServedEvent(previous); }
        const TriggerEvent* previous;
    } served(&event);

    TriggerIoBridge* bridge = triggerIoBridge();
    // A broadcast only hands over the variables: no trigger is walked and no match data is
    // cleared.
    if (event.ioModuleTriggerId() == TriggerEvent::IO_MODULE_BROADCAST || event.direct()) {
        if (bridge)
            bridge->broadcast(event.variables);
        return;
    }
    if (!event.propagate())
        fatalError("Assert: 'ev.propagate' is FALSE", 1761, __FILE__);

    // Stays locked while matching waits for the IO-module runtime, so that thread must not ask for
    // the write lock in the meantime.
    QReadLocker reader(&m_indexLock);
    const uint16_t ioTrigger = event.ioModuleTriggerId();
    // The index reaches only to the highest id in use: with six lists, an event with id 9 has no
    // triggers and skips the walk.
    if (ioTrigger < m_ioModuleIndex.size() && !m_ioModuleIndex[ioTrigger].empty())
        walk(m_ioModuleIndex[ioTrigger], event, startup);
    // Done even if nothing matched or no trigger is listed, as the stored match value would
    // otherwise remain. It follows the walk because matching refers to that value by the same key.
    if (bridge)
        bridge->clearMatchData(event.ioModuleInstanceId(), event.ioModuleMatchKey(), ioTrigger);
}

const TriggerEvent* TriggerManager::servedEvent()
{
    return LuaController::instance().servedEvent();
}

void TriggerManager::setConditionCheck(ConditionCheck check)
{
    // An empty check brings back the built-in evaluation. This write takes no lock, so set it
    // while no event is firing.
    m_conditionCheck = std::move(check);
}
