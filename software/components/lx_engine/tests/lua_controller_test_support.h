#pragma once

#include <string>

#include <gtest/gtest.h>

#include "io/lua_controller.h"
#include "io/trigger_event.h"
#include "script_test_support.h"
#include "trigger_test_support.h"
#include "triggers/trigger_condition.h"
#include "triggers/trigger_script.h"

namespace lua_controller_test_support {

// A project with trigger scripts and quick scripts, run by the process-wide controller,
// which is cleared again at the end. Scripts run under a budget far above what they need;
// a test about the deadline sets the short one.
struct ControllerFixture : ::testing::Test
{
    ControllerFixture()
    {
        event.initialise();
        controller().setRunBudget(script_test::ampleRunBudget);
    }
    ~ControllerFixture() override
    {
        controller().clearScripts();
        controller().setRunBudget(LuaController::DEFAULT_RUN_BUDGET);
        controller().setServedEvent(nullptr);
    }

    static LuaController& controller() { return LuaController::instance(); }

    Archive::ObjectId addScript(int32_t number, const QString& source, const QString& name = QString())
    {
        auto* script = new TriggerScript;
        script->id = UserObjectId(number, name);
        script->source = source;
        return project.addObject(script);
    }

    // A Script condition with a quick script, held by a new trigger of that number.
    Archive::ObjectId addScriptCondition(int32_t triggerNumber, const QString& source, int32_t scriptId = -1)
    {
        const auto trigger = project.addTrigger(triggerNumber, TRIGGER_STARTUP);
        auto* condition = new TriggerCondition;
        condition->setKind(CONDITION_SCRIPT);
        condition->leadingWord = trigger;
        condition->data.parameters[TriggerConditionData::SCRIPT_ID] = scriptId;
        condition->data.text = source;
        return project.addObject(condition);
    }

    Archive::ObjectId addRunScriptAction(int32_t triggerNumber, const QString& source, int32_t scriptId = -1)
    {
        const auto trigger = project.addTrigger(triggerNumber, TRIGGER_STARTUP);
        auto* action = new TriggerAction;
        action->setKind(ACTION_RUN_SCRIPT);
        action->leadingWord = trigger;
        action->data.parameters[0] = scriptId;
        action->data.text = source;
        return project.addObject(action);
    }

    template <class T, class Change>
    void changeObject(Archive::ObjectId id, Change&& change)
    {
        Archive::EditContext context(project.database);
        auto object = Archive::edit<T>(id, project.database);
        change(*object);
        context.commit();
    }

    bool run(int32_t kind, Archive::ObjectId id)
    {
        return controller().runScript(kind, int32_t(id), event, 1, "ACTION Run Script");
    }

    // A line of the category that begins with the text.
    bool logged(int severity, const std::string& text, unsigned category = 5) const
    {
        for (const auto& line : log.lines)
            if (line.level == int32_t(category * 8 + severity + 130) && line.text.rfind(text, 0) == 0)
                return true;
        return false;
    }

    trigger_test::TriggerProject project;
    TriggerEvent event;
    script_test::LogCapture log;
};

} // namespace lua_controller_test_support
