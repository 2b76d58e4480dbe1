#pragma once

#include <gtest/gtest.h>

#include <memory>

#include <QtCore/QString>
#include <QtGui/QUndoStack>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include "engine_change_routing.h"
#include "appengine/orvane_flavour_definition.h"
#include "appengine/usage_tracker.h"
#include "appengine/zelvo_app_engine.h"
#include "appengine/zelvo_state_machine.h"
#include "appengine_test_support.h"
#include "archive/array_transponder.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "commands/operations/tag_set_builder.h"
#include "core/progress_handler.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "project/project_defaults.h"
#include "project/zelvo_project.h"
#include "scratch_project_database.h"
#include "tags/tag.h"
#include "tags/tag_set.h"
#include "theme_test_support.h"

namespace configure_tags_test {

inline const FlavourDefinition& flavour()
{
    static const OrvaneFlavourDefinition definition;
    return definition;
}

// An empty project activated in an application engine, whose models follow the commits,
// for the tag helper's pages and widgets. Message boxes are answered at once.
class ConfigureTagsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        project.attachDatabase(database.id(), false);
        inContext([] {
            ProjectDefaults::ensureDefaults(Archive::CURRENT_DATABASE);
            UsageTracker::getOrCreateAll();
        });
        Korvel::setMessageBoxRunner([](QMessageBox&) {});
        engine = std::make_unique<ZelvoAppEngine>(nullptr, flavour());
        ProgressHandler progress(nullptr, nullptr, nullptr);
        engine->activateProject(project, folders.path(QStringLiteral("project")), progress);
        engine->stateMachine()->postOpenProject();
        ZelvoStateMachine::flushQueuedCalls(engine->stateMachine());
        // The engine hears of the tag commits as the application's change fan-out tells it.
        routing = std::make_unique<EngineChangeRouting>(*engine, std::initializer_list<Archive::ArrayId>{Tag::ARRAY_ID, TagSet::ARRAY_ID});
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

    // A tag set of the kind as the helper makes it, numbered and entered in the index.
    Archive::ObjectId makeSet(TagSet::Type kind)
    {
        int32_t id = -1;
        inContext([&] { id = ZelvoOperations::createTagSet(uint8_t(kind), engine->flavour()); });
        EXPECT_NE(id, -1);
        return Archive::ObjectId(id);
    }

    static Archive::ConstObjectPtr<TagSet> set(Archive::ObjectId id) { return Archive::get<TagSet>(id); }
    static Archive::ObjectId tagOf(Archive::ObjectId setId, int index) { return set(setId)->tagAt(index); }
    static void rename(Archive::ObjectId tagId, const QString& name)
    {
        inContext([&] { Archive::edit<Tag>(tagId)->userObjectId.setName(name); });
    }

    UndoManager& undo() { return *engine->undoManager(); }
    QUndoStack& stack() { return *engine->undoManager()->activeStack(); }

    theme_test::ThemeStateGuard themeGuard;
    appengine_test::ScratchUserFolders folders;
    ScratchProjectDatabase database;
    ZelvoProject project{1, false};
    std::unique_ptr<ZelvoAppEngine> engine;
    std::unique_ptr<EngineChangeRouting> routing;
};

} // namespace configure_tags_test
