/*
 * Builds triggers, actions and timelines in a test database and captures what action handlers and
 * the log receive. Adding a trigger stores it at once but only remembers its position in the
 * listings member; listTriggers() later turns those entries into one stored TriggerDirectory, so
 * it has to run after the triggers it should list. The handler made by recorder() appends to a
 * vector owned by the test, and logged() searches captured lines by level and leading text.
 */
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "io/trigger_manager.h"
#include "output_test_support.h"
#include "programming/timeline.h"
#include "scenes/static_scene.h"
#include "script_test_support.h"
#include "triggers/trigger.h"
#include "triggers/trigger_action.h"

namespace trigger_test {

// A project with triggers: each added trigger is listed in the trigger directory at the
// position given (NaN: not listed), which is written by listTriggers().
struct TriggerProject : output_test::ProjectDb
{
    struct Listing
    {
        Archive::ObjectId id;
        double position;
    };

    Archive::ObjectId addAction(int32_t kind, int32_t firstParameter = 0)
    {
        auto* action = new TriggerAction;
        action->setKind(kind);
        action->data.parameters[0] = firstParameter;
        return addObject(action);
    }

    // parameters: the match-data slots in order.
    Archive::ObjectId addTrigger(int32_t number, int32_t kind, std::vector<int32_t> parameters = {},
                                 std::vector<Archive::ObjectId> actions = {}, double position = NAN)
    {
        auto* trigger = new Trigger;
        trigger->id = UserObjectId(number, QString());
        trigger->setKind(kind);
        // The caller must pass no more values than match.parameters has slots; slots past the end
        // of the list are left as they were.
        for (size_t i = 0; i < parameters.size(); ++i)
            trigger->match.parameters[i] = parameters[i];
        trigger->actionIds.assign(actions.begin(), actions.end());
        const Archive::ObjectId id = addObject(trigger);
        // NaN compares unequal even to itself, so the default position can only be recognised with
        // isnan.
        if (!std::isnan(position))
            listings.push_back({id, position});
        return id;
    }

    template <class Change>
    void changeTrigger(Archive::ObjectId id, Change&& change)
    {
        // The callable runs between opening the context and the commit, so all it writes to the
        // trigger belongs to one commit.
        Archive::EditContext context(database);
        auto trigger = Archive::edit<Trigger>(id, database);
        change(*trigger);
        context.commit();
    }

    // Writes the directory; two listings at one position go into the object map only.
    void listTriggers()
    {
        auto* directory = new TriggerDirectory;
        for (const Listing& listing : listings) {
            directory->objectMap[listing.id] = listing.position;
            directory->numberMap.emplace(listing.position, listing.id);
        }
        Archive::EditContext context(database);
        Archive::ObjectPtr<Archive::ObjectBase> handle = Archive::ObjectPtr<Archive::ObjectBase>::fromNewObject(directory);
        Archive::ObjectId id = TRIGGER_DIRECTORY_OBJECT_ID;
        Archive::add(0, id, handle, database);
        context.commit();
    }

    Archive::ObjectId addTimeline(int32_t number, int32_t playbackGroup = -1)
    {
        auto* timeline = new Timeline;
        timeline->id = UserObjectId(number, QString());
        // The default of -1 wraps to 0xFFFFFFFF in the unsigned field.
        timeline->playbackGroupId = uint32_t(playbackGroup);
        return addObject(timeline);
    }

    std::vector<Listing> listings;
};

// Records what each action of a type saw.
struct ActionRecord
{
    int32_t triggerNumber;
    int32_t actionKind;
    int32_t parameter;
    std::vector<ScriptApi::Variant> variables;
    int64_t time;
};

// The handler keeps a reference to the vector, so the vector must outlive every manager that holds
// the handler.
inline TriggerManager::ActionHandler recorder(std::vector<ActionRecord>& records)
{
    return [&records](TriggerManager&, const Trigger& trigger, const TriggerEvent& event, const TriggerActionData& data) {
        records.push_back({trigger.id.number(), data.kind, data.parameters[0], event.variables, event.time});
    };
}

// Severity 2, for example, gives 5 * 8 + 2 + 130 = 172.
inline int32_t triggerLevel(int severity)
{
    return 5 * 8 + severity + 130;
}

inline bool logged(const script_test::LogCapture& log, int severity, const std::string& text)
{
    // Searching backwards from position 0 can only match at the start of the line, so this is a
    // prefix test, and an empty text matches any line of the level.
    for (const auto& line : log.lines)
        if (line.level == triggerLevel(severity) && line.text.rfind(text, 0) == 0)
            return true;
    return false;
}

} // namespace trigger_test
