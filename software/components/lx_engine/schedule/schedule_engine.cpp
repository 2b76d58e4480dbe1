/*
 * Keeps a day's start and end actions in time order and replays them into one stack per tag set
 * and per space. setDateTime drives it: a time outside the window rebuilds the list through
 * recalculate and addActions, a step back rewinds the cursor, and update then moves due actions
 * into the stacks and tells the targets what changed. The top of a stack is the target in force.
 * The list, the cursor and the stacks belong together, so a rewind has to empty the stacks as
 * well.
 */
#include "schedule/schedule_engine.h"

#include <algorithm>
#include <tuple>

#include <QtCore/QCoreApplication>
#include <QtCore/QThreadPool>

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "os/log_dispatch.h"
#include "os/log_message.h"
#include "project/project_properties.h"
#include "interactions/engine_endpoints.h"
#include "playback/interaction_registry.h"
#include "tags/tag_set.h"
#include "time_constants.h"
#include "util/lunar_events.h"
#include "util/scheduling_event.h"

namespace schedule_engine_detail {

constexpr int32_t kLogChannel = 0;
constexpr unsigned kLogCategory = 5;
constexpr int kLogSeverity = 2;
constexpr int32_t kTagArray = 47;
constexpr int32_t kSceneArray = 48;

QByteArray logTime(const QDateTime& time)
{
    return time.toString(QString::fromLatin1(TimeConstants::scheduleLogDateTimeFormat)).toUtf8();
}

bool isTagSetSlot(int64_t id)
{
    return id >= 0 && id < ScheduleEngine::TagSetSlotCount;
}

bool isSpaceSlot(int64_t index)
{
    return index >= 0 && index < ScheduleEngine::SpaceSlotCount;
}

int32_t objectIdAsInt(Archive::ObjectId id)
{
    return id == Archive::INVALID_OBJECT ? -1 : int32_t(id);
}

// Moonrise and moonset for scripts and triggers are computed for the project's site.
void setLunarSiteFromProject()
{
    // Without an open project (or its properties) the site is unset.
    const auto properties = Archive::findArray(ProjectProperties::ARRAY_ID)
                                ? Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID)
                                : Archive::ConstObjectPtr<ProjectProperties>();
    const std::optional<Astro::LunarSite> site =
        properties ? Astro::lunarSiteOf(properties->location) : std::optional<Astro::LunarSite>();
    Astro::setLunarSite(site.value_or(Astro::LunarSite{}));
}

} // namespace schedule_engine_detail

// false sorts before true, so when one event on tag 5 ends at 12:00 and another starts it at
// 12:00, the old entry goes first. Starts at one instant on the same slot are pushed by rising
// target id, which leaves the highest id on top.
bool ScheduleAction::lessThan(const ScheduleAction& a, const ScheduleAction& b)
{
    return std::tie(a.time, a.targetArray, a.targetId, a.isStart)
        < std::tie(b.time, b.targetArray, b.targetId, b.isStart);
}

QEvent::Type PlaybackAPI::ScheduleSuppressedChangeEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

ScheduleEngine::ScheduleEngine(Targets& targets, const SchedulePlaybackModel::Lookup& lookup,
                               AstronomicalEventCalculator& calculator)
    : m_targets(targets), m_lookup(lookup), m_model(calculator, lookup), m_pool(std::make_unique<QThreadPool>())
{
    m_pool->setMaxThreadCount(1);
    // Its one thread stays for the engine's life: woken once a day, it would otherwise
    // expire and be made again each time, keeping the pool's lists busy for nothing.
    m_pool->setExpiryTimeout(-1);
}

ScheduleEngine::~ScheduleEngine()
{
    // A refresh holds a pointer to m_stopping, so it must return before the members are destroyed.
    stopTasks();
}

void ScheduleEngine::setLunarRefresh(LunarRefresh refresh)
{
    m_lunarRefresh = std::move(refresh);
}

void ScheduleEngine::waitForTasks()
{
    m_pool->waitForDone();
}

void ScheduleEngine::stopTasks()
{
    // Queued refreshes are dropped first, so that only a running one has to see the flag.
    // notify_all wakes a refresh that blocks on the flag, and the flag goes back to false only
    // once the pool is idle, or later refreshes would start as already stopped.
    m_pool->clear();
    m_stopping.store(true);
    m_stopping.notify_all();
    m_pool->waitForDone();
    m_stopping.store(false);
}

void ScheduleEngine::loadProject()
{
    using namespace schedule_engine_detail;
    if (Archive::findArray(TagSet::ARRAY_ID))
        loadDefaultTags();
    setLunarSiteFromProject();
}

void ScheduleEngine::createInteractionEndpoints(InteractionRegistry& registry)
{
    // A second creation without a removal replaces the pair instead of leaving the first
    // one registered.
    removeInteractionEndpoints(registry);
    m_source = std::make_shared<SuppressScheduleSource>();
    m_sink = std::make_shared<SuppressScheduleSink>(*this);
    registry.addSource(m_source);
    registry.addSink(m_sink);
}

void ScheduleEngine::removeInteractionEndpoints(InteractionRegistry& registry)
{
    registry.removeSource(m_source);
    registry.removeSink(m_sink);
    m_source.reset();
    m_sink.reset();
}

void ScheduleEngine::loadDefaultTags()
{
    using namespace schedule_engine_detail;
    auto it = Archive::iterate<TagSet>();
    while (it.advance()) {
        // The slots are fixed; a set whose id lies beyond them cannot be scheduled.
        const Archive::ObjectId id = it->objectId();
        if (!isTagSetSlot(int64_t(id)))
            continue;
        TagSetSlot& slot = m_tagSets[id];
        slot.defaultTag = objectIdAsInt(it->defaultTag());
        // The default counts as already in force: with default 5 and an empty stack, the first
        // update sees 5 change to none, finds the old tag equal to the default and activates
        // nothing.
        slot.currentTag = slot.defaultTag;
    }
}

void ScheduleEngine::unloadProject()
{
    stopTasks();
    for (TagSetSlot& slot : m_tagSets)
        slot = TagSetSlot();
    for (SpaceSlot& slot : m_spaces)
        slot = SpaceSlot();
    m_suppressed.store(false, std::memory_order_release);
}

void ScheduleEngine::reset()
{
    stopTasks();
    // An invalid window makes the next setDateTime recalculate, and that also empties the stacks,
    // which are left alone here. The default tags stay, because they come from the project and not
    // from the clock.
    m_windowStart = QDateTime();
    m_windowEnd = QDateTime();
    m_lastTime = QDateTime();
    m_actions.clear();
    m_cursor = 0;
    m_model.clear();
    for (TagSetSlot& slot : m_tagSets)
        slot.currentTag = -1;
    for (SpaceSlot& slot : m_spaces)
        slot.currentScene = -1;
}

void ScheduleEngine::emptyStacks()
{
    for (TagSetSlot& slot : m_tagSets)
        slot.entries.clear();
    for (SpaceSlot& slot : m_spaces)
        slot.entries.clear();
}

void ScheduleEngine::recalculate(const QDateTime& t)
{
    using namespace schedule_engine_detail;
    m_windowStart = QDateTime(t.date(), TimeConstants::midnight, Qt::UTC);
    // If the day boundary lies later than t's time of day, t still belongs to the window that
    // began on the date before.
    if (m_windowStart > t)
        m_windowStart = QDateTime(t.date().addDays(-1), TimeConstants::midnight, Qt::UTC);
    m_windowEnd = m_windowStart.addDays(1);
    logPrintf(kLogChannel, "[schedule] Recalculate from %s to %s\n", logTime(m_windowStart).constData(),
              logTime(m_windowEnd).constData());
    // The moon's caches follow the schedule's day. Filling them takes some milliseconds,
    // too long for the playback thread, and a day already filled costs nothing.
    const QDate day = m_windowStart.date();
    // The task keeps its own copies: it reads nothing of the engine but the stop flag, and
    // the engine waits for it before it goes.
    LunarRefresh refresh = m_lunarRefresh;
    if (!refresh)
        refresh = [](const QDate& date, const std::atomic<bool>&) { Astro::refreshLunarCaches(date); };
    m_pool->start([refresh = std::move(refresh), stopping = &m_stopping, day] { refresh(day, *stopping); });

    m_model.setTimeRange(m_windowStart, m_windowStart);
    m_actions.clear();
    m_actions.reserve(m_model.instanceCount());
    m_model.forEachByTime([this](const Scheduling::Instance& instance) { addActions(instance); });
    std::stable_sort(m_actions.begin(), m_actions.end(), &ScheduleAction::lessThan);
    // The list is replayed from the window's start, so entries from the old list must go or they
    // would be pushed twice. The current tags and scenes stay, which lets the next update release
    // or replace what no longer runs.
    emptyStacks();
    m_cursor = 0;
}

void ScheduleEngine::addActions(const Scheduling::Instance& instance)
{
    using namespace schedule_engine_detail;
    int32_t targetArray = -1;
    int32_t targetId = -1;
    // Ids above 1000 stand for instances generated for a tag set: taking off GeneratedIdBase gives
    // the set's id, and the instance activates that set's default tag. Other ids name a stored
    // event that carries its own target.
    if (instance.eventId > 1000) {
        const auto set = Archive::get<TagSet>(Archive::ObjectId(instance.eventId - ZelvoSchedulingModel::GeneratedIdBase));
        if (!set)
            return;
        targetArray = kTagArray;
        targetId = objectIdAsInt(set->defaultTag());
    } else {
        const auto event = Archive::get<Zelvo::SchedulingEvent>(Archive::ObjectId(instance.eventId));
        if (!event)
            return;
        targetArray = int32_t(event->targetArrayId);
        targetId = int32_t(event->targetObjectId);
    }
    // A zero duration would give a start and an end at the same time; the end sorts first and
    // finds no entry, and the start would then stay on the stack.
    if (targetId == -1 || instance.duration == 0)
        return;

    int32_t slot = -1;
    if (targetArray == kTagArray) {
        // applyAction indexes the arrays with this slot unchecked, so an unknown tag (-1) or a set
        // id of 40 and above has to stop here.
        slot = m_lookup.tagSetOfTag(targetId);
        if (!isTagSetSlot(slot))
            return;
    } else if (targetArray == kSceneArray) {
        slot = m_lookup.spaceOfScene(targetId);
        if (!isSpaceSlot(slot))
            return;
    } else {
        return;
    }

    m_actions.push_back({instance.start, instance.eventId, slot, targetArray, targetId, true});
    const QDateTime end = instance.start.addSecs(instance.duration);
    // An instance running past the window keeps its entry until the next recalculation.
    if (end <= m_windowEnd)
        m_actions.push_back({end, instance.eventId, slot, targetArray, targetId, false});
}

void ScheduleEngine::applyAction(const ScheduleAction& action)
{
    using namespace schedule_engine_detail;
    const bool isTag = action.targetArray == kTagArray;
    std::vector<ActiveEntry>& entries =
        isTag ? m_tagSets[std::size_t(action.slot)].entries : m_spaces[std::size_t(action.slot)].entries;
    if (action.isStart) {
        logMessage(kLogCategory, kLogSeverity, "Scheduled event started\n");
        logPrintf(kLogChannel, isTag ? "[schedule] Processed activation of tag %d\n"
                                     : "[schedule] Processed activation of scene %d\n",
                  action.targetId);
        entries.push_back({action.eventId, action.targetId, false});
        return;
    }
    logMessage(kLogCategory, kLogSeverity, "Scheduled event ended\n");
    logPrintf(kLogChannel, isTag ? "[schedule] Processed deactivation of tag %d\n"
                                 : "[schedule] Processed deactivation of scene %d\n",
              action.targetId);
    // The ending event need not be on top: if A starts at 10:00 and B at 11:00, A's end at 12:00
    // takes the lower entry out and B stays in force. An end with no entry does nothing.
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const ActiveEntry& entry) { return entry.eventId == action.eventId; });
    if (found != entries.end())
        entries.erase(found);
}

void ScheduleEngine::update(const QDateTime& now, int64_t engineTime)
{
    using namespace schedule_engine_detail;
    // Everything due is applied before any target is told, so a jump from 08:00 to 18:00 sends
    // only the final state of a slot and not the steps between. An action due exactly now counts
    // as due.
    while (m_cursor < m_actions.size() && !(now < m_actions[m_cursor].time)) {
        applyAction(m_actions[m_cursor]);
        ++m_cursor;
    }

    for (TagSetSlot& slot : m_tagSets) {
        ActiveEntry* top = slot.entries.empty() ? nullptr : &slot.entries.back();
        const int32_t newTag = top ? top->targetId : -1;
        const int32_t oldTag = slot.currentTag;
        slot.currentTag = newTag;
        // Unchanged and already announced means nothing to do. The applied flag matters when a
        // second event starts the tag that is already current: its entry is not yet applied, so
        // the tag is activated again. An entry uncovered by the end of a later one is already
        // applied, but is activated again if its tag differs from the one just ended.
        if (newTag == oldTag && (!top || top->applied))
            continue;
        if (newTag == -1) {
            // Without a default tag the tag engine keeps the last tag.
            if (slot.defaultTag != -1 && oldTag != slot.defaultTag) {
                logPrintf(kLogChannel, "[schedule] Activated default tag %d\n", slot.defaultTag);
                m_targets.activateTag(slot.defaultTag, SchedulePriority, engineTime);
            }
        } else {
            logPrintf(kLogChannel, "[schedule] Activated tag %d\n", newTag);
            m_targets.activateTag(newTag, SchedulePriority, engineTime);
        }
        if (top)
            top->applied = true;
    }

    for (SpaceSlot& slot : m_spaces) {
        ActiveEntry* top = slot.entries.empty() ? nullptr : &slot.entries.back();
        const int32_t newScene = top ? top->targetId : -1;
        const int32_t oldScene = slot.currentScene;
        slot.currentScene = newScene;
        // Passing this check with no new scene means the old one is real, so releaseScene does not
        // get -1.
        if (newScene == oldScene && (!top || top->applied))
            continue;
        if (newScene == -1) {
            logPrintf(kLogChannel, "[schedule] Deactivated scene %d\n", oldScene);
            m_targets.releaseScene(oldScene, SchedulePriority, engineTime);
        } else {
            logPrintf(kLogChannel, "[schedule] Activated scene %d\n", newScene);
            m_targets.startScene(newScene, SchedulePriority, true, engineTime);
        }
        if (top)
            top->applied = true;
    }
}

// Used when the clock steps back within the same window: the list is still right and only the
// position in it is not, so the due actions are applied afresh from the first.
void ScheduleEngine::restartWindow()
{
    emptyStacks();
    m_cursor = 0;
}

void ScheduleEngine::setDateTime(const QDate& date, const QTime& time, int64_t engineTime)
{
    using namespace schedule_engine_detail;
    const QDateTime t(date, time, Qt::UTC);
    // Both ends belong to the window, so at exactly the end time the old list is still used and
    // ends falling on that instant are applied; a later time rebuilds the list.
    if (!m_windowStart.isValid() || !m_windowEnd.isValid() || t < m_windowStart || t > m_windowEnd) {
        recalculate(t);
    } else if (m_lastTime.isValid() && t < m_lastTime) {
        logPrintf(kLogChannel, "[schedule] Time jumped back from (%s) to (%s) - resetting state\n",
                  logTime(m_lastTime).constData(), logTime(t).constData());
        restartWindow();
    }
    // While suppressed, due actions wait at the cursor. The time is still recorded below, because
    // setSuppressed catches up to it.
    if (!isSuppressed())
        update(t, engineTime);
    m_lastTime = t;
}

void ScheduleEngine::setSuppressed(bool off, int64_t engineTime)
{
    using namespace schedule_engine_detail;
    if (off == isSuppressed())
        return;
    m_suppressed.store(off, std::memory_order_release);
    logMessage(kLogCategory, kLogSeverity, off ? "Schedule is off\n" : "Schedule is on\n");
    // Catch up with everything that came due while the schedule was off.
    if (!off && m_lastTime.isValid())
        update(m_lastTime, engineTime);
    if (m_source)
        m_source->setValue(off);
    // postEvent takes ownership of the event, so it must be on the heap and is not deleted here.
    if (QCoreApplication* application = QCoreApplication::instance())
        QCoreApplication::postEvent(application, new PlaybackAPI::ScheduleSuppressedChangeEvent(off));
}

void ScheduleEngine::reprocess(int64_t engineTime)
{
    m_model.clear();
    if (!m_lastTime.isValid())
        return;
    const QDateTime last = m_lastTime;
    // Recalculating has to be explicit: setDateTime alone would find the unchanged time inside the
    // window and keep the old list. It then applies what is due unless the schedule is off.
    recalculate(last);
    setDateTime(last.date(), last.time(), engineTime);
}

void ScheduleEngine::processProjectPropertiesChanges(int64_t engineTime)
{
    logPrintf(schedule_engine_detail::kLogChannel, "[schedule] Process project properties archive changes\n");
    schedule_engine_detail::setLunarSiteFromProject();
    reprocess(engineTime);
}

void ScheduleEngine::processScheduleChanges(int64_t engineTime)
{
    logPrintf(schedule_engine_detail::kLogChannel, "[schedule] Process schedule archive changes\n");
    reprocess(engineTime);
}

void ScheduleEngine::processSceneChanges(const std::vector<RemovedScene>& removedScenes)
{
    using namespace schedule_engine_detail;
    logPrintf(kLogChannel, "[schedule] Process scene archive changes\n");
    for (const RemovedScene& scene : removedScenes) {
        if (!isSpaceSlot(scene.spaceIndex))
            continue;
        SpaceSlot& slot = m_spaces[std::size_t(scene.spaceIndex)];
        // With the scene forgotten, an empty stack no longer leads update to release a scene that
        // is gone.
        if (slot.currentScene == scene.sceneId)
            slot.currentScene = -1;
    }
}

void ScheduleEngine::processSpaceChanges(const std::vector<int32_t>& removedSpaces)
{
    using namespace schedule_engine_detail;
    logPrintf(kLogChannel, "[schedule] Process space archive changes\n");
    for (int32_t index : removedSpaces) {
        if (!isSpaceSlot(index))
            continue;
        // The slot is dropped without a release; an end that comes later for one of its entries
        // finds nothing and is ignored.
        m_spaces[std::size_t(index)] = SpaceSlot();
    }
}

void ScheduleEngine::processTagSetChanges(const Archive::ArrayChangeSet& changes)
{
    using namespace schedule_engine_detail;
    logPrintf(kLogChannel, "[schedule] Process tag set archive changes\n");
    bool recalculationDue = false;
    for (const Archive::ArrayObjectChange& change : changes) {
        if (!isTagSetSlot(int64_t(change.objectId)))
            continue;
        TagSetSlot& slot = m_tagSets[change.objectId];
        const auto updated = Archive::ConstObjectPtr<TagSet>::castFrom(change.newObject);
        const auto stored = Archive::ConstObjectPtr<TagSet>::castFrom(change.oldObject);
        if (updated) {
            slot.defaultTag = objectIdAsInt(updated->defaultTag());
            if (stored && stored->enabled != updated->enabled)
                recalculationDue = true;
        } else if (stored) {
            slot = TagSetSlot();
        }
    }
    // One rebuild after the loop serves however many sets changed. It does not call update: the
    // cursor is back at 0 and the next setDateTime replays the new list.
    if (recalculationDue) {
        m_model.clear();
        if (m_lastTime.isValid())
            recalculate(m_lastTime);
    }
}
