#pragma once

#include <gtest/gtest.h>

#include <QtCore/QString>
#include <QtGui/QUndoStack>

#include <memory>

#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include "command_test_support.h"
#include "appengine/services/workspace_services.h"
#include "appengine/usage_tracker.h"
#include "archive/array_transponder.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "commands/operations/tag_set_builder.h"
#include "helper_context_test_support.h"
#include "helper_look_test_support.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "project/project_defaults.h"
#include "project_models_test_support.h"
#include "scratch_project_database.h"
#include "tags/tag.h"
#include "tags/tag_set.h"

namespace configure_tags_test {

// An empty project with its defaults, edited through an editing context of its own, whose
// application models and opening times follow the tag commits as an engine's would, in the
// application's look, for the tag helper's pages and widgets. Each test hands its code the
// workspace services it reads. Message boxes are answered at once.
class ConfigureTagsModelsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        inContext([] {
            ProjectDefaults::ensureDefaults(Archive::CURRENT_DATABASE);
            UsageTracker::getOrCreateAll();
        });
        // The usage index made from the project's objects, as a project opens.
        inContext([] { UsageTracker::activateProject(); });
        Korvel::setMessageBoxRunner([this](QMessageBox& box) { onMessage(box); });
        context = std::make_unique<helper_context_test::EditingContextFixture>();
        models = std::make_unique<helper_context_test::ProjectModelsFixture>(
            *context, std::vector<Archive::ArrayId>{Tag::ARRAY_ID, TagSet::ARRAY_ID});
    }

    void TearDown() override
    {
        services.reset();
        models.reset();
        context.reset();
        Korvel::setMessageBoxRunner({});
    }

    // Each message box the code under test shows, before it is closed.
    virtual void onMessage(QMessageBox&) {}

    template <class F>
    static void inContext(F&& f)
    {
        command_test::commitEdit(std::forward<F>(f));
        QApplication::processEvents();
    }

    // A tag set of the kind as the helper makes it, numbered and entered in the index.
    static Archive::ObjectId makeSet(TagSet::Type kind)
    {
        int32_t id = -1;
        inContext([&] { id = ZelvoOperations::createTagSet(uint8_t(kind), helper_context_test::flavour()); });
        EXPECT_NE(id, -1);
        return Archive::ObjectId(id);
    }

    static Archive::ConstObjectPtr<TagSet> set(Archive::ObjectId id) { return Archive::get<TagSet>(id); }
    static Archive::ObjectId tagOf(Archive::ObjectId setId, int index) { return set(setId)->tagAt(index); }
    static void rename(Archive::ObjectId tagId, const QString& name)
    {
        inContext([&] { Archive::edit<Tag>(tagId)->userObjectId.setName(name); });
    }

    UndoManager& undo() { return context->undoManager; }
    QUndoStack& stack() { return *context->undoManager.activeStack(); }
    HelperContext<WorkspaceServices> helperContext() const { return context->helperContext(*services); }

    ScratchProjectDatabase database;
    helper_context_test::ApplicationLook look;
    std::unique_ptr<helper_context_test::EditingContextFixture> context;
    std::unique_ptr<helper_context_test::ProjectModelsFixture> models;
    // The models' workspace bundle, made by each test whose code reads it.
    std::unique_ptr<WorkspaceServices> services;
};

} // namespace configure_tags_test
