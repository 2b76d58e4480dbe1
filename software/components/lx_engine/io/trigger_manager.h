#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <QtCore/QByteArray>
#include <QtCore/QReadWriteLock>
#include <QtCore/QString>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index_container.hpp>

#include "io/trigger_event.h"
#include "script/script_api/script_trigger_queue.h"
#include "triggers/trigger_action.h"
#include "triggers/trigger_condition.h"

class TriggerManagerInterface;
struct DaliActionRun;
struct DaliParameter;

// A trigger's object id, user number and display name, found by any of the three.
struct TriggerNumberEntry
{
    int32_t objectId = -1;
    int32_t number = 0;
    QString name;
};

// A trigger filed under a type: tried in the order of its position in the trigger list.
struct TriggerIndexEntry
{
    uint32_t objectId = 0;
    double position = 0.0;
    int32_t type = 0;
};

// Runs the project's triggers inside the simulation: queues the trigger events that the
// playback engine, scripts and IO modules raise and, once per engine frame on the playback
// thread, fires them: an event names one trigger directly, or it is offered to every
// trigger of its type in the order of the project's trigger list; a trigger that matches
// and whose conditions hold runs its actions.
//
// One manager exists in the process (instance()). It is filled when a project is
// activated and emptied when the project is deactivated.
class TriggerManager : public ScriptApi::ScriptTriggerQueue
{
public:
    // More queued events than this and new ones are dropped with a log line.
    static constexpr size_t QUEUE_LIMIT = 4096;
    // An event raised while firing counts one hop more than the event being fired; a chain
    // of triggers that keeps raising events for each other stops at this many hops.
    static constexpr uint16_t MAX_HOPS = 64;
    // Events fired per tick beyond those queued when it began.
    static constexpr size_t EXTRA_EVENTS_PER_TICK = 20;

    struct ByObjectId
    {
    };
    struct ByNumber
    {
    };
    struct ByName
    {
    };
    using NumberIndex = boost::multi_index_container<
        TriggerNumberEntry,
        boost::multi_index::indexed_by<
            boost::multi_index::ordered_unique<boost::multi_index::tag<ByObjectId>,
                                               boost::multi_index::member<TriggerNumberEntry, int32_t, &TriggerNumberEntry::objectId>>,
            boost::multi_index::ordered_unique<boost::multi_index::tag<ByNumber>,
                                               boost::multi_index::member<TriggerNumberEntry, int32_t, &TriggerNumberEntry::number>>,
            boost::multi_index::ordered_non_unique<boost::multi_index::tag<ByName>,
                                                   boost::multi_index::member<TriggerNumberEntry, QString, &TriggerNumberEntry::name>>>>;
    // In list order: ascending position; entries at an equal position keep the order in
    // which they were filed (ascending object id).
    using TriggerList = std::vector<TriggerIndexEntry>;

    // Decides whether a trigger's conditions hold for an event.
    using ConditionCheck = std::function<bool(TriggerManager&, const Trigger&, TriggerEvent&)>;
    // Runs one action of a type that has a handler of its own.
    using ActionHandler = std::function<void(TriggerManager&, const Trigger&, const TriggerEvent&, const TriggerActionData&)>;

    TriggerManager();
    ~TriggerManager() override;
    TriggerManager(const TriggerManager&) = delete;
    TriggerManager& operator=(const TriggerManager&) = delete;

    static TriggerManager& instance();

    // --- Project lifecycle --------------------------------------------------------------
    // Builds the indexes and the controller flag from the current database. Events still
    // queued from before belong to no trigger of this project and are dropped first.
    void loadTriggers();
    // Drops every queued event and empties every index.
    void clear();
    // The simulation reset: queues the Startup event. The indexes stay as they are.
    void reset() { raiseStartup(); }

    // --- Firing -------------------------------------------------------------------------
    // Fires the events queued when the call began and at most EXTRA_EVENTS_PER_TICK more.
    void tick(bool startup);
    void fire(TriggerEvent& event, bool startup);
    void fireIoModule(TriggerEvent& event, bool startup);
    // True when every condition of the trigger holds (also when it has none); stops at the
    // first that fails and logs why.
    bool checkConditions(const Trigger& trigger, TriggerEvent& event);
    // The playback tests of Timeline Running, Timeline Onstage and Scene Onstage conditions.
    static bool checkTimelineRunning(const TriggerConditionData& condition, bool negate);
    static bool checkTimelineOnstage(const TriggerConditionData& condition, bool negate);
    static bool checkSceneOnstage(const TriggerConditionData& condition, bool negate);
    // The event the script runner serves (LuaController::servedEvent): the IO-module event
    // being fired, or the event whose script runs; null otherwise. What script API calls
    // made by an IO module's handler read.
    static const TriggerEvent* servedEvent();
    // Runs every action of the trigger in list order.
    void runAction(const Trigger& trigger, const TriggerEvent& event, bool startup);
    // The object id of the action being run; INVALID_OBJECT outside runAction.
    Archive::ObjectId currentActionId() const { return m_currentActionId; }

    // --- Script, text, log, audio and remote-site actions (trigger_script_actions.cpp) -----
    // The UTF-8 text of one captured variable; nothing (and a log line naming the action and
    // the argument) when the index is out of range or the value has no text.
    static std::optional<QByteArray> variableText(uint16_t variableIndex, const std::vector<ScriptApi::Variant>& variables,
                                                  const char* actionName, const char* argumentName);
    // The action's text: its template filled from the variables, or with an index other than
    // 0xFFFF the text of that variable.
    static std::optional<QByteArray> actionText(const TriggerActionData& data, uint16_t variableIndex,
                                                const std::vector<ScriptApi::Variant>& variables, const char* actionName,
                                                const char* argumentName, bool utf8);
    void doSetTextSlot(const TriggerEvent& event, const TriggerActionData& data);
    void doLogMessage(const TriggerEvent& event, const TriggerActionData& data);
    void doRemoteSiteNotification(const TriggerEvent& event, const TriggerActionData& data);
    void doRunRemoteSiteTask(const TriggerEvent& event, const TriggerActionData& data);

    // --- Raising --------------------------------------------------------------------------
    void raiseStartup();
    void raiseTimelineStarted(int32_t timelineId, int32_t delay, int32_t flag);
    // Built on the stack and fired at once, not queued.
    void fireTimelineEnded(int32_t timelineId, int32_t delay);
    void raiseTimelineFlag(int32_t timelineId, uint16_t flagId, int64_t time);
    void raiseTimelineReleased(int32_t timelineId, int32_t delay, int32_t flag);
    void raiseSceneStarted(int32_t sceneId, int32_t delay);
    void raiseSceneEnded(int32_t sceneId, int32_t delay);
    void raiseScriptEvent(int32_t triggerId, bool checkConditions, bool propagate) override;
    void raiseScriptEventWithVariables(int32_t triggerId, std::vector<ScriptApi::Variant> variables,
                                       bool checkConditions, bool propagate) override;
    // Queues an event built by the caller unless it merges into a queued one (or the queue
    // refuses it); then the event comes back and the caller releases it.
    TriggerEventPtr enqueueEvent(TriggerEventPtr event);
    // Appends an event the caller built (as the Enqueue Trigger action does) under the
    // manager mutex, within the queue bound and the hop limit. False when it was dropped.
    bool queueEvent(TriggerEventPtr event);

    // --- Lookups --------------------------------------------------------------------------
    int32_t triggerIdForNumber(int32_t number);
    int32_t triggerIndexFromNumber(int32_t number) override { return triggerIdForNumber(number); }
    bool hasSeveralControllers() const { return m_hasSeveralControllers; }
    // The index lock, for callers that search the number index themselves.
    QReadWriteLock& indexLock() { return m_indexLock; }
    const NumberIndex& numberIndex() const { return m_numberIndex; }
    size_t queuedCount();

    // --- Extension points -----------------------------------------------------------------
    // Replaces the condition tests (tests drive the walk with it); without one the
    // trigger's conditions are tested.
    void setConditionCheck(ConditionCheck check);
    // The handler of an action type; an empty handler removes it. Types the dispatch runs
    // itself (Pause All, Resume All) cannot be replaced.
    void setActionHandler(int32_t actionType, ActionHandler handler);
    bool hasActionHandler(int32_t actionType) const;

    // The playback engine's view of the manager, for PlaybackEngine::setTriggerManager.
    TriggerManagerInterface* engineLink();

    // --- DALI actions (24-28) ---------------------------------------------------------------
    // Sends the action's DALI frame to the live output, with the parts the event's captured
    // variables replace; a bad variable is logged and nothing is sent.
    void doDaliAction(const TriggerEvent& event, TriggerActionType type, const TriggerActionData& data);
    // Replaces one value of the frame from its captured variable; false (logged) when the
    // variable is missing, of the wrong kind or out of range.
    static bool applyDaliParameter(DaliActionRun& run, const DaliParameter& parameter);
    // As applyDaliParameter when the parameter's bit is set in the channel mask; otherwise
    // writes the parameter's value for a clear bit.
    static bool applyMaskedDaliParameter(DaliActionRun& run, const DaliParameter& parameter);

private:
    TriggerEvent* raised();
    void walk(const TriggerList& list, TriggerEvent& event, bool startup);
    void runOneAction(const Trigger& trigger, const TriggerEvent& event, const TriggerActionData& data, bool startup);
    bool pushLocked(TriggerEventPtr& event);
    void dropQueueLocked();

    std::mutex m_mutex;
    std::vector<TriggerEventPtr> m_queue;
    NumberIndex m_numberIndex;
    // Taken shared again by the same thread: a script run by an action looks up numbers
    // while the walk holds it.
    QReadWriteLock m_indexLock{QReadWriteLock::Recursive};
    std::vector<TriggerList> m_typeIndex;
    std::vector<TriggerList> m_ioModuleIndex;
    bool m_hasSeveralControllers = false;
    Archive::ObjectId m_currentActionId = Archive::INVALID_OBJECT;

    ConditionCheck m_conditionCheck;
    std::vector<ActionHandler> m_actionHandlers;
    std::unique_ptr<TriggerManagerInterface> m_engineLink;
};

// An object name or user text as an action's log line shows it: UTF-8 with each "%"
// doubled. Lines insert it through a "%s" conversion, never as the format itself.
QByteArray actionLogText(const QString& text);

// The name under which a DALI action reports ("Set Level" ... "Dali2 Set Feedback").
const char* daliActionName(int32_t actionType);
