/*
 * Builds, merges and matches the events that triggers react to. An event comes from a shared pool
 * or the stack, is given its defaults by initialise or initialiseDirect, and then receives its
 * type, time and payload. For a propagated event, matches compares it with one trigger at a time
 * and leaves the captured values in variables for the conditions and the action that follow.
 * Matching of IO-module events is passed to a bridge, whose process-wide pointer is also kept
 * here.
 */
#include "io/trigger_event.h"

#include <atomic>
#include <climits>
#include <mutex>
#include <new>

#include <boost/pool/singleton_pool.hpp>

#include "archive/typed_access.h"
#include "io/trigger_io_bridge.h"
#include "io_modules/io_module.h"
#include "io_modules/iom_instance.h"
#include "os/log_message.h"
#include "programming/timeline.h"
#include "scenes/static_scene.h"

namespace trigger_event_detail {

// An empty type that serves as the pool's identity: boost keeps one pool per set of template
// arguments, so another pool of equal block size under a different tag shares no memory with this
// one.
struct TriggerEventPoolTag
{
};
// 32 blocks in the first chunk, each further chunk twice the last, no upper bound; a
// chunk that cannot be had is retried at half its size while it holds more than 4.
using TriggerEventPool = boost::singleton_pool<TriggerEventPoolTag, sizeof(TriggerEvent),
                                               boost::default_user_allocator_new_delete, std::mutex, 32, 0>;

constexpr unsigned TRIGGER_LOG = 5;

// Atomic so that it can be installed and read on different threads. It does not own the bridge;
// whoever installs one must keep it alive until it is replaced and no call is using it.
std::atomic<TriggerIoBridge*> installedBridge{nullptr};

// A captured number, unbound unless a range is given.
void capture(TriggerEvent& event, int32_t value, int32_t range = ScriptApi::Variant::UNBOUND)
{
    // Values are appended, so the order of the capture calls fixes the position at which scripts
    // and actions find each one.
    event.variables.push_back(ScriptApi::Variant::integer(value, range));
}

// The playback group test of a trigger with no target: false when the trigger names a
// group other than the object's.
bool sameGroup(int32_t triggerGroup, int32_t objectGroup)
{
    return triggerGroup == -1 || triggerGroup == objectGroup;
}

// A trigger either names one timeline or, with -1, takes any timeline that passes the group test.
// Only the second form captures a value, since in the first the timeline is already known.
bool matchTimeline(TriggerEvent& event, const Trigger& trigger)
{
    const auto& p = trigger.match.parameters;
    const int32_t target = p[TriggerMatchData::TIMELINE_ID];
    if (target != -1 && target != event.sourceId())
        return false;
    // A non-zero transition flag marks the events that this option filters out. End events carry
    // 0, so the option does not affect them.
    if (p[TriggerMatchData::SKIP_OWN_EVENTS] != 0 && event.transitionFlag() != 0)
        return false;
    if (target == -1) {
        if (const auto timeline = Archive::get<Timeline>(Archive::ObjectId(event.sourceId()))) {
            if (!sameGroup(p[TriggerMatchData::PLAYBACK_GROUP_ID], int32_t(timeline->playbackGroupId)))
                return false;
            // Captures the timeline's user number, not the object id that the event carries as its
            // source.
            capture(event, timeline->id.number());
        }
    }
    return true;
}

// Follows the same scheme as matchTimeline, but scene events carry no transition flag to test.
bool matchScene(TriggerEvent& event, const Trigger& trigger)
{
    const auto& p = trigger.match.parameters;
    const int32_t target = p[TriggerMatchData::SCENE_ID];
    if (target != -1 && target != event.sourceId())
        return false;
    if (target == -1) {
        if (const auto scene = Archive::get<StaticScene>(Archive::ObjectId(event.sourceId()))) {
            if (!sameGroup(p[TriggerMatchData::PLAYBACK_GROUP_ID], scene->playbackGroupId))
                return false;
            capture(event, scene->userId.number());
        }
    }
    return true;
}

// Captures up to four values in a fixed order: the timeline number if the trigger takes any
// timeline, then the flag's time, name and number if it takes any flag. With both open there are
// four; with only the flag open there are three and the time comes first.
bool matchFlag(TriggerEvent& event, const Trigger& trigger)
{
    const auto& p = trigger.match.parameters;
    const int32_t target = p[TriggerMatchData::TIMELINE_ID];
    const int32_t flag = p[TriggerMatchData::FLAG_ID];
    const int32_t source = event.sourceId();
    const uint16_t passed = event.flagId();
    // A trigger for one flag of any timeline still compares the flag.
    if (flag != -1 && flag != int32_t(passed))
        return false;
    if (target == -1) {
        if (const auto timeline = Archive::get<Timeline>(Archive::ObjectId(source))) {
            if (!sameGroup(p[TriggerMatchData::PLAYBACK_GROUP_ID], int32_t(timeline->playbackGroupId)))
                return false;
            capture(event, timeline->id.number());
        }
    } else if (target != source) {
        return false;
    }
    if (flag == -1) {
        // Fetched again because the lookup above happens only when the trigger takes any timeline.
        if (const auto timeline = Archive::get<Timeline>(Archive::ObjectId(source))) {
            capture(event, timeline->flagTime(passed));
            event.variables.push_back(ScriptApi::Variant::string(timeline->flagName(passed).toUtf8().constData()));
            capture(event, timeline->flagNumber(passed));
        }
    }
    return true;
}

// Local tests come first, because the final question to the bridge waits for the IO-module
// runtime's answer.
bool matchIoModule(TriggerEvent& event, const Trigger& trigger)
{
    // The local shared pointer keeps the trigger data alive while the bridge works with it.
    const std::shared_ptr<IoMTriggerData> data = trigger.match.ioModuleData.get();
    if (!data || data->typeId != event.ioModuleTriggerId())
        return false;
    TriggerIoBridge* bridge = triggerIoBridge();
    if (!bridge)
        return false;
    // An instance id of -1 stands for any instance, but that is accepted only if the event's
    // instance and its module exist and the module allows it.
    if (data->instanceId == -1) {
        const auto instance = Archive::get<IoMInstance>(Archive::ObjectId(event.ioModuleInstanceId()));
        if (!instance)
            return false;
        const auto module = Archive::get<IoModule>(instance->moduleId);
        if (!module || !bridge->triggersMatchAnyInstance(*module))
            return false;
    } else if (data->instanceId != event.ioModuleInstanceId()) {
        return false;
    }
    // The event's instance is passed, not the trigger's, which may be -1. The bridge writes its
    // captures straight into the event's variables.
    return bridge->matchTrigger(event.ioModuleInstanceId(), event.ioModuleMatchKey(), *data, event.variables);
}

} // namespace trigger_event_detail

using namespace trigger_event_detail;

void setTriggerIoBridge(TriggerIoBridge* bridge)
{
    installedBridge.store(bridge);
}

TriggerIoBridge* triggerIoBridge()
{
    return installedBridge.load();
}

// Constructs the event in place in a pool block. Each result must go back through release, which
// TriggerEventPtr does by itself.
TriggerEvent* TriggerEvent::allocate()
{
    void* block = TriggerEventPool::malloc();
    if (!block)
        return nullptr;
    return new (block) TriggerEvent;
}

// Accepts only blocks from allocate, or null; an event on the stack must not come here. The
// destructor is called by hand because the pool frees raw memory and would leave the vectors'
// storage behind.
void TriggerEvent::release(TriggerEvent* event)
{
    if (!event)
        return;
    event->~TriggerEvent();
    TriggerEventPool::free(event);
}

// Resets only the first four payload bytes. When an event is reused, the later bytes keep their
// old content until their setters are called.
void TriggerEvent::initialise()
{
    // A deliberately invalid type: the caller must set a real one, since firing treats this value
    // as a fatal error.
    type = TRIGGER_NUM_TYPES;
    time = INT64_MAX;
    attributeA = 100;
    attributeB = 1;
    // Gives 0xDFFF, that is, every bit except DIRECT.
    flags = FIELD_MASK | CHECK_CONDITIONS | PROPAGATE;
    hops = 0;
    setSourceId(-1);
    variables.clear();
    byteArrays.clear();
}

// Must run before the variables are filled in, because the call to initialise empties them.
void TriggerEvent::initialiseDirect(int32_t triggerId, bool conditions, bool propagating)
{
    initialise();
    // Starts from 0x3FFF, with both options off, and then adds those asked for; with both on the
    // result is 0xFFFF.
    flags = FIELD_MASK | DIRECT;
    setFlag(CHECK_CONDITIONS, conditions);
    setFlag(PROPAGATE, propagating);
    // The low 16 bits double as the IO-module trigger id: -3 is stored as 0xFFFFFFFD and so reads
    // back as 0xFFFD, which is IO_MODULE_ACTION_BROADCAST.
    write<int32_t>(0, triggerId);
    if (triggerId == DIRECT_NOTHING) {
        type = TRIGGER_DROPPED;
    } else if (triggerId == DIRECT_IO_BROADCAST) {
        type = TRIGGER_IO_MODULE;
    } else {
        // Negative ids skip the archive lookup. The type is settled now, but the trigger is looked
        // up again when the event fires, as it may have gone or been disabled by then.
        const auto trigger = triggerId < 0 ? Archive::ConstObjectPtr<Trigger>() : Archive::get<Trigger>(Archive::ObjectId(triggerId));
        const int32_t kind = trigger ? trigger->kind() : TRIGGER_NUM_TYPES;
        // A missing trigger (or one without a kind) gives the type that firing drops.
        type = kind >= 0 && kind < TRIGGER_NUM_TYPES ? kind : TRIGGER_DROPPED;
    }
}

void TriggerEvent::destroyContents()
{
    variables.clear();
    // clear alone keeps the capacity; this asks for the memory to be given back as well.
    variables.shrink_to_fit();
    byteArrays.clear();
    byteArrays.shrink_to_fit();
}

void TriggerEvent::copyFrom(const TriggerEvent& other)
{
    // Besides saving work, this keeps memcpy from being given the same region as source and
    // target, which is undefined.
    if (this == &other)
        return;
    type = other.type;
    time = other.time;
    attributeA = other.attributeA;
    attributeB = other.attributeB;
    std::memcpy(payload, other.payload, sizeof payload);
    flags = other.flags;
    hops = other.hops;
    variables = other.variables;
    byteArrays = other.byteArrays;
}

// Called with the queue locked. Only the 13-bit field of flags is compared, so a difference in the
// direct, condition or propagate bits does not prevent a merge.
bool TriggerEvent::coalesce(TriggerEvent& queued, const TriggerEvent& newer)
{
    if (queued.type != newer.type || (queued.flags & FIELD_MASK) != (newer.flags & FIELD_MASK)
        || queued.attributeA != newer.attributeA || queued.attributeB != newer.attributeB)
        return false;
    switch (queued.type) {
    case TRIGGER_DATE_TIME:
    case TRIGGER_SERIAL:
    case TRIGGER_DMX_IN:
    case TRIGGER_MIDI:
    case TRIGGER_AUDIO:
        // For these types the queued event is left exactly as it was, with its own time and
        // payload.
        return true;
    case TRIGGER_TOUCH_MESSAGE:
    case TRIGGER_TOUCH_MESSAGE_ALT: {
        // Stands in for a missing byte array, so an event without one equals an event whose first
        // array is empty.
        const std::vector<uint8_t> empty;
        const auto& a = queued.byteArrays.empty() ? empty : queued.byteArrays.front();
        const auto& b = newer.byteArrays.empty() ? empty : newer.byteArrays.front();
        if (a != b)
            return false;
        // The queued event takes on the newer values only if they are not older. With 500 queued
        // and 480 arriving, nothing changes, yet the result is still true and the new event is not
        // queued.
        if (newer.time >= queued.time) {
            if (queued.type == TRIGGER_TOUCH_MESSAGE)
                std::memcpy(queued.payload, newer.payload, 8);
            else
                std::memcpy(queued.payload, newer.payload, 3);
            queued.time = newer.time;
        }
        return true;
    }
    default:
        return false;
    }
}

bool TriggerEvent::matches(const Trigger& trigger, bool log)
{
    // One event is tried against many triggers in turn, so the captures made for the previous one
    // must go first. Direct events do not pass through here and keep the variables they were
    // given.
    variables.clear();
    const int32_t number = trigger.id.number();
    switch (type) {
    case TRIGGER_STARTUP:
        if (log)
            logMessage(TRIGGER_LOG, 4, "Trigger %d (Startup): Matched", number);
        return true;
    case TRIGGER_TIMELINE_START:
    case TRIGGER_TIMELINE_END:
    case TRIGGER_TIMELINE_RELEASE: {
        if (!matchTimeline(*this, trigger))
            return false;
        if (log) {
            const char* what = type == TRIGGER_TIMELINE_START ? "Start" : type == TRIGGER_TIMELINE_END ? "End" : "Release";
            logMessage(TRIGGER_LOG, 4, "Trigger %d (Timeline %s): Matched", number, what);
        }
        return true;
    }
    case TRIGGER_TIMELINE_FLAG:
        if (!matchFlag(*this, trigger))
            return false;
        if (log)
            logMessage(TRIGGER_LOG, 4, "Trigger %d (Flag): Matched", number);
        return true;
    case TRIGGER_SCENE_STARTED:
    case TRIGGER_SCENE_RELEASE:
        if (!matchScene(*this, trigger))
            return false;
        if (log)
            logMessage(TRIGGER_LOG, 4, "Trigger %d (Scene %s): Matched", number,
                       type == TRIGGER_SCENE_STARTED ? "Started" : "Release");
        return true;
    case TRIGGER_IO_MODULE:
        if (!matchIoModule(*this, trigger))
            return false;
        if (log)
            logMessage(TRIGGER_LOG, 5, "Trigger %d (IO Module): Matched", number);
        return true;
    case TRIGGER_DMX_INPUT_STATE:
    case TRIGGER_REMOTE_SITE_STATE: {
        // The parameter is narrowed to the width of the payload byte it is compared with.
        if (uint8_t(trigger.match.parameters[TriggerMatchData::STATE]) != state())
            return false;
        if (log) {
            if (type == TRIGGER_DMX_INPUT_STATE)
                logMessage(TRIGGER_LOG, 4, "Trigger %d (DMX Input State): %s", number,
                           state() ? "Input detected" : "Input lost");
            else
                logMessage(TRIGGER_LOG, 4, "Trigger %d (Remote Site Connection State): %s", number,
                           state() ? "Remote Site connected" : "Remote Site disconnected");
        }
        return true;
    }
    case TRIGGER_CONTROLLER_ONLINE:
    case TRIGGER_CONTROLLER_OFFLINE: {
        const int32_t controller = trigger.match.parameters[TriggerMatchData::CONTROLLER_NUMBER];
        // Numbers outside 1 to 99999 mean any controller, and only then is the number captured.
        // With 0, an event from controller 12 matches and captures 12; with 12, it matches and
        // captures nothing.
        const bool any = controller < 1 || controller > 99999;
        if (!any && controller != sourceId())
            return false;
        if (any)
            capture(*this, sourceId(), 99999);
        if (log)
            logMessage(TRIGGER_LOG, 2, "Trigger %d (%s): %d", number,
                       type == TRIGGER_CONTROLLER_ONLINE ? "Controller online" : "Controller offline", sourceId());
        return true;
    }
    case TRIGGER_RDM_POLL_FINISHED:
        // No parameter is tested, so each trigger of this type matches. The captures follow
        // payload order: bytes 0, 4 and 8.
        capture(*this, sourceId());
        capture(*this, secondValue());
        capture(*this, thirdValue());
        if (log)
            logMessage(TRIGGER_LOG, 2, "Trigger %d (RDM Poll Finished): %d", number, sourceId());
        return true;
    // Types without a case do not match a propagated event. A direct event can still run such a
    // trigger, because it is fired without this test.
    default:
        return false;
    }
}
