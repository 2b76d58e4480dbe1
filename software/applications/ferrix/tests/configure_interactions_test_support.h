#pragma once

#include <gtest/gtest.h>

#include <QtGui/QUndoStack>

#include "activated_engine_test_support.h"
#include "dali/dali_interface.h"
#include "groups/space.h"
#include "output/controller.h"
#include "interactions/interaction_binding.h"
#include "interactions/interaction_property_registry.h"
#include "tags/tag_set_kinds.h"

namespace configure_interactions_test {

using Key = InteractionPropertyKey;
namespace Lomba = LombaIntegration;

constexpr uint32_t CONTROLLER = 19;
constexpr uint32_t DALI = 12;
constexpr uint32_t SPACE = 45;
constexpr uint32_t TAG_SET = 46;

using activated_engine_test::flavour;

// A project whose controller has two digital inputs, with two spaces ("Lobby 10" made before "Lobby 2"), one custom tag set and one
// DALI interface, activated in an application engine whose binding list follows the
// commits. Message boxes are answered at once.
class ConfigureInteractionsTest : public activated_engine_test::ActivatedEngineTest
{
protected:
    static constexpr Archive::ObjectId LOBBY_10 = 3;
    static constexpr Archive::ObjectId LOBBY_2 = 4;
    static constexpr Archive::ObjectId SEASONS = 1;
    static constexpr Archive::ObjectId INTERFACE = 0;

    ConfigureInteractionsTest() : ActivatedEngineTest({InteractionBinding::ARRAY_ID}) {}

    void fillProject() override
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

    static void addBinding(Archive::ObjectId id, const Key& source, const Key& target,
                           std::shared_ptr<const InteractionTransformDefinition> transform = nullptr)
    {
        inContext([&] {
            auto* binding = new InteractionBinding();
            binding->setSourceKey(source);
            binding->setTargetKey(target);
            binding->setTransform(std::move(transform));
            addNewObject(id, binding);
        });
    }

    static Key pushButton() { return Key(Lomba::pushButtonPropertyId, CONTROLLER, 0); }
    static Key suppressSchedule() { return Key(Lomba::suppressSchedulePropertyId, CONTROLLER, 0); }
    static Key intensity(Archive::ObjectId space) { return Key(Lomba::intensityMasterPropertyId, SPACE, space); }
    static Key activeScene(Archive::ObjectId space) { return Key(Lomba::activeScenePropertyId, SPACE, space); }
    static Key activeTag() { return Key(Lomba::activeTagPropertyId, TAG_SET, SEASONS); }
    static Key daliLevel(uint32_t group) { return Key(Lomba::daliDirectLevelPropertyId, DALI, INTERFACE, group); }
    static Key daliScene(uint32_t group) { return Key(Lomba::daliScenePropertyId, DALI, INTERFACE, group); }

    QUndoStack& history() { return *engine->editingContext().undoManager()->baseStack(); }
};

} // namespace configure_interactions_test
