#pragma once

// An empty project activated in an application engine whose canvas follows the commits,
// with image files of the test's own, for the configure-canvas helper and its models.

#include <gtest/gtest.h>

#include <memory>

#include <QtCore/QTimer>
#include <QtGui/QUndoStack>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>

#include "appengine/orvane_flavour_definition.h"
#include "appengine/usage_tracker.h"
#include "appengine/zelvo_app_engine.h"
#include "appengine/zelvo_state_machine.h"
#include "appengine_test_support.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "background_image_test_support.h"
#include "browse_test_support.h"
#include "core/progress_handler.h"
#include "engine_change_routing.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "korvel_widgets/input/file_path_widget.h"
#include "output/background_element.h"
#include "output/layout.h"
#include "project/project_defaults.h"
#include "project/project_properties.h"
#include "project/zelvo_project.h"
#include "scratch_project_database.h"
#include "theme_test_support.h"

namespace configure_canvas_test {

inline const FlavourDefinition& canvasFlavour()
{
    static const OrvaneFlavourDefinition definition;
    return definition;
}

using browse_test::browseFor;

class ConfigureCanvasTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        project.attachDatabase(database.id(), false);
        inContext([] {
            ProjectDefaults::ensureDefaults(Archive::CURRENT_DATABASE);
            UsageTracker::getOrCreateAll();
            // The canvas: layout 0.
            Archive::create<Layout>();
        });
        Korvel::setMessageBoxRunner([this](QMessageBox& box) { messages << box.text(); });
        engine = std::make_unique<ZelvoAppEngine>(nullptr, canvasFlavour());
        ProgressHandler progress(nullptr, nullptr, nullptr);
        engine->activateProject(project, folders.path(QStringLiteral("project")), progress);
        engine->stateMachine()->postOpenProject();
        ZelvoStateMachine::flushQueuedCalls(engine->stateMachine());
        // The canvas model hears of the layout and unit as the application's fan-out tells it.
        routing = std::make_unique<EngineChangeRouting>(
            *engine, std::initializer_list<Archive::ArrayId>{Layout::ARRAY_ID},
            std::initializer_list<std::pair<Archive::ArrayId, Archive::ObjectId>>{
                {ProjectProperties::ARRAY_ID, ProjectProperties::OBJECT_ID}});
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
        Archive::EditContext context;
        f();
        context.commit();
        QApplication::processEvents();
    }

    static std::vector<uint32_t> canvasList() { return Archive::get<Layout>(0)->properties().backgroundElements; }
    UndoManager& undo() { return *engine->undoManager(); }
    QUndoStack& stack() { return *engine->undoManager()->activeStack(); }

    theme_test::ThemeStateGuard themeGuard;
    appengine_test::ScratchUserFolders folders;
    ScratchProjectDatabase database;
    ZelvoProject project{1, false};
    std::unique_ptr<ZelvoAppEngine> engine;
    std::unique_ptr<EngineChangeRouting> routing;
    background_image_test::ImageFiles files;
    QStringList messages;
};

} // namespace configure_canvas_test
