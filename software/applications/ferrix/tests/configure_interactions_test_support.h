#pragma once

#include <gtest/gtest.h>

#include <QtGui/QUndoStack>

#include <memory>

#include <QtWidgets/QApplication>

#include "command_test_support.h"
#include "activated_engine_test_support.h"
#include "appengine/usage_tracker.h"
#include "archive/edit_context.h"
#include "dali/dali_interface.h"
#include "groups/space.h"
#include "helper_context_test_support.h"
#include "interactions/interaction_binding.h"
#include "interactions/interaction_property_library.h"
#include "interactions/interaction_property_registry.h"
#include "interactions/interaction_transform_library.h"
#include "output/controller.h"
#include "project/project_defaults.h"
#include "project/zelvo_project.h"
#include "scratch_project_database.h"
#include "tags/tag_set_kinds.h"

namespace configure_interactions_test {

using Key = InteractionPropertyKey;
namespace Lomba = LombaIntegration;

constexpr uint32_t CONTROLLER = 19;
constexpr uint32_t DALI = 12;
constexpr uint32_t SPACE = 45;
constexpr uint32_t TAG_SET = 46;

using activated_engine_test::flavour;

// A project whose controller has two digital inputs, with two spaces ("Lobby 10" made before
// "Lobby 2"), one custom tag set and one DALI interface, and the keys of the properties its
// bindings join.
class InteractionsProject
{
protected:
    static constexpr Archive::ObjectId LOBBY_10 = 3;
    static constexpr Archive::ObjectId LOBBY_2 = 4;
    static constexpr Archive::ObjectId SEASONS = 1;
    static constexpr Archive::ObjectId INTERFACE = 0;

    // The project's own objects, in the commit that makes its defaults.
    static void fill()
    {
        // Both of the controller's inputs digital: "Digital Input" has two ports.
        auto* controller = new Controller();
        controller->setKind(Controller::Vgk);
        controller->setGpioInputType(0, GpioInputConfig::Digital);
        controller->setGpioInputType(1, GpioInputConfig::Digital);
        addNewObject(0, controller);
        addSpace(LOBBY_10, "Lobby 10");
        addSpace(LOBBY_2, "Lobby 2");
        auto* tagSet = new CustomTagSet();
        tagSet->userObjectId = UserObjectId(2, QStringLiteral("Seasons"));
        addNewObject<TagSet>(SEASONS, tagSet);
        addNewObject<DaliInterface>(INTERFACE, new DaliInterface());
    }

    static void addSpace(Archive::ObjectId id, const char* name)
    {
        auto* space = new Space();
        space->userId = UserObjectId(int32_t(id), QString::fromLatin1(name));
        addNewObject<Space>(id, space);
    }

    // A binding in a committed context of its own.
    static void addBinding(Archive::ObjectId id, const Key& source, const Key& target,
                           std::shared_ptr<const InteractionTransformDefinition> transform = nullptr)
    {
        Archive::EditContext context;
        auto* binding = new InteractionBinding();
        binding->setSourceKey(source);
        binding->setTargetKey(target);
        binding->setTransform(std::move(transform));
        addNewObject(id, binding);
        context.commit();
        QApplication::processEvents();
    }

    static Key pushButton() { return Key(Lomba::pushButtonPropertyId, CONTROLLER, 0); }
    static Key suppressSchedule() { return Key(Lomba::suppressSchedulePropertyId, CONTROLLER, 0); }
    static Key intensity(Archive::ObjectId space) { return Key(Lomba::intensityMasterPropertyId, SPACE, space); }
    static Key activeScene(Archive::ObjectId space) { return Key(Lomba::activeScenePropertyId, SPACE, space); }
    static Key activeTag() { return Key(Lomba::activeTagPropertyId, TAG_SET, SEASONS); }
    static Key daliLevel(uint32_t group) { return Key(Lomba::daliDirectLevelPropertyId, DALI, INTERFACE, group); }
    static Key daliScene(uint32_t group) { return Key(Lomba::daliScenePropertyId, DALI, INTERFACE, group); }
};

// The interactions project activated in an application engine whose binding list follows the
// commits. Message boxes are answered at once.
class ConfigureInteractionsTest : public activated_engine_test::ActivatedEngineTest, protected InteractionsProject
{
protected:
    ConfigureInteractionsTest() : ActivatedEngineTest({InteractionBinding::ARRAY_ID}) {}

    void fillProject() override { fill(); }

    QUndoStack& history() { return *engine->editingContext().undoManager()->baseStack(); }
};

// The interactions project with its property library built from its objects, as a project
// opens, edited through an editing context of its own: for the code that reads the library
// and pushes its commands, without the lists an engine keeps.
class InteractionsContextTest : public ::testing::Test, protected InteractionsProject
{
protected:
    void SetUp() override
    {
        project.attachDatabase(database.id(), false);
        inContext([] {
            ProjectDefaults::ensureDefaults(Archive::CURRENT_DATABASE);
            UsageTracker::getOrCreateAll();
            fill();
        });
        inContext([] {
            UsageTracker::activateProject();
            InteractionPropertyLibrary::createIfMissing();
            InteractionPropertyLibrary::forEdit()->rebuild();
        });
        context = std::make_unique<helper_context_test::EditingContextFixture>();
    }

    template <class F>
    static void inContext(F&& f)
    {
        command_test::commitEdit(std::forward<F>(f));
        QApplication::processEvents();
    }

    QUndoStack& history() { return *context->undoManager.baseStack(); }

    appengine_test::ScratchUserFolders folders;
    ScratchProjectDatabase database;
    ZelvoProject project{1, false};
    InteractionTransformLibrary transforms;
    std::unique_ptr<helper_context_test::EditingContextFixture> context;
};

} // namespace configure_interactions_test
