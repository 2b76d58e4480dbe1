#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include "command_test_support.h"
#include "appengine/orvane_flavour_definition.h"
#include "appengine/usage_tracker.h"
#include "app/zelvo_app_engine.h"
#include "appengine/zelvo_state_machine.h"
#include "appengine_test_support.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "core/progress_handler.h"
#include "engine_change_routing.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "project/project_defaults.h"
#include "project/zelvo_project.h"
#include "scratch_project_database.h"
#include "theme_test_support.h"

namespace activated_engine_test {

inline const FlavourDefinition& flavour()
{
    static const OrvaneFlavourDefinition definition;
    return definition;
}

// A project with its defaults, filled by the fixture and activated in an application engine
// whose models hear the commits of the arrays and objects the fixture names, as the
// application's change fan-out would tell them. Message boxes are answered at once.
class ActivatedEngineTest : public ::testing::Test
{
protected:
    using RoutedObject = std::pair<Archive::ArrayId, Archive::ObjectId>;

    explicit ActivatedEngineTest(std::vector<Archive::ArrayId> routedArrays, std::vector<RoutedObject> routedObjects = {})
        : m_routedArrays(std::move(routedArrays)), m_routedObjects(std::move(routedObjects))
    {
    }

    // The project's own objects, made in the same commit as the defaults, before activation.
    virtual void fillProject() {}
    // Each message box the code under test shows, before it is closed.
    virtual void onMessage(QMessageBox&) {}

    void SetUp() override
    {
        project.attachDatabase(database.id(), false);
        inContext([this] {
            ProjectDefaults::ensureDefaults(Archive::CURRENT_DATABASE);
            UsageTracker::getOrCreateAll();
            fillProject();
        });
        Korvel::setMessageBoxRunner([this](QMessageBox& box) { onMessage(box); });
        engine = std::make_unique<ZelvoAppEngine>(nullptr, flavour());
        ProgressHandler progress(nullptr, nullptr, nullptr);
        engine->activateProject(project, folders.path(QStringLiteral("project")), progress);
        engine->editingContext().stateMachine()->postOpenProject();
        ZelvoStateMachine::flushQueuedCalls(engine->editingContext().stateMachine());
        routing = std::make_unique<EngineChangeRouting>(*engine, m_routedArrays, m_routedObjects);
    }

    void TearDown() override
    {
        routing.reset();
        ProgressHandler progress(nullptr, nullptr, nullptr);
        engine->deactivateProject(progress);
        engine.reset();
        Korvel::setMessageBoxRunner({});
    }

    template <class F>
    static void inContext(F&& f)
    {
        command_test::commitEdit(std::forward<F>(f));
        QApplication::processEvents();
    }

    UndoManager& undo() { return *engine->editingContext().undoManager(); }

    theme_test::ThemeStateGuard themeGuard;
    appengine_test::ScratchUserFolders folders;
    ScratchProjectDatabase database;
    ZelvoProject project{1, false};
    std::unique_ptr<ZelvoAppEngine> engine;
    std::unique_ptr<EngineChangeRouting> routing;

private:
    std::vector<Archive::ArrayId> m_routedArrays;
    std::vector<RoutedObject> m_routedObjects;
};

} // namespace activated_engine_test
