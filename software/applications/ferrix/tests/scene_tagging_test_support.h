#pragma once

// A small project for the scene tagging tests, followed by the project's models: three
// spaces, two enabled tag sets and one disabled, and scenes in two of the spaces, one of
// them the "Off" scene.

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include "command_test_support.h"
#include "appengine/orvane_flavour_definition.h"
#include "appengine/services/workspace_services.h"
#include "appengine/usage_tracker.h"
#include "archive/array_transponder.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "groups/space.h"
#include "helper_context_test_support.h"
#include "helper_look_test_support.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "project/gui_features.h"
#include "project/project_defaults.h"
#include "project_models_test_support.h"
#include "scratch_project_database.h"
#include "scenes/scene.h"
#include "tags/tag.h"
#include "tags/tag_set_kinds.h"

namespace scene_tagging_test {

inline const FlavourDefinition& flavour()
{
    static const OrvaneFlavourDefinition definition;
    return definition;
}

template <class F>
void inContext(F&& f)
{
    command_test::commitEdit(std::forward<F>(f));
}

// Spaces 1 "Lobby", 2 "Atrium", 3 "Store" (no scenes). Tag sets 0 "Seasons" {Summer 0,
// Winter 1} and 1 "Moods" {Calm 2, Lively 3}, enabled; 2 "Alarm" {Siren 4}, disabled.
// Scenes: 0 the "Off" scene and 1 "Bright" {Summer} and 2 "Dim" {} in the Lobby; 3 "Warm"
// {Summer, Calm} in the Atrium. The project is edited through an editing context of its
// own, whose application models follow the scene and tag commits as an engine's would, in
// the application's look. Each test hands its code the workspace services it reads.
// Message boxes are answered at once.
class SceneTaggingModelsProject : public ::testing::Test
{
protected:
    enum : Archive::ObjectId
    {
        Lobby = 1,
        Atrium = 2,
        Store = 3,
        Seasons = 0,
        Moods = 1,
        Alarm = 2,
        Summer = 0,
        Winter = 1,
        Calm = 2,
        Lively = 3,
        Siren = 4,
        OffScene = 0,
        Bright = 1,
        Dim = 2,
        Warm = 3,
    };

    // Without scenes only the "Off" scene is made; without tags no tag set is enabled. In
    // one commit with the project's defaults.
    static void fill(Archive::DatabaseId databaseId, bool playableScenes, bool enabledTags)
    {
        inContext([&] {
            ProjectDefaults::ensureDefaults(databaseId);
            UsageTracker::getOrCreateAll();
            addSpace(Lobby, "Lobby");
            addSpace(Atrium, "Atrium");
            addSpace(Store, "Store");
            addSet(Seasons, "Seasons", enabledTags, {{Summer, "Summer"}, {Winter, "Winter"}});
            addSet(Moods, "Moods", enabledTags, {{Calm, "Calm"}, {Lively, "Lively"}});
            addSet(Alarm, "Alarm", false, {{Siren, "Siren"}});
            addScene(OffScene, "Off", 3, Lobby, {});
            if (playableScenes) {
                addScene(Bright, "Bright", Scene::Static, Lobby, {Summer});
                addScene(Dim, "Dim", Scene::Static, Lobby, {});
                addScene(Warm, "Warm", Scene::Dynamic, Atrium, {Summer, Calm});
            }
        });
    }

    // The tags feature on, as the scene tagging helper needs it.
    static void enableTags()
    {
        inContext([] {
            Archive::edit<GuiFeatures>(GuiFeatures::OBJECT_ID)->setState(int(GuiFeature::Tags), GuiFeatures::Enabled);
        });
    }

    // The arrays whose commits the scene and tag lists follow.
    static std::vector<Archive::ArrayId> routedArrays() { return {48, 47, 46}; }

    struct TagEntry
    {
        Archive::ObjectId id;
        const char* name;
    };

    static void addSpace(Archive::ObjectId id, const char* name)
    {
        auto* space = new Space();
        space->userId = UserObjectId(id, QString::fromLatin1(name));
        addNewObject<Space>(id, space);
    }

    static void addSet(Archive::ObjectId id, const char* name, bool enabled, std::initializer_list<TagEntry> tags)
    {
        auto* set = new CustomTagSet();
        set->userObjectId = UserObjectId(id + 1, QString::fromLatin1(name));
        set->enabled = enabled;
        for (const TagEntry& entry : tags)
            set->tags.push_back(entry.id);
        addNewObject<TagSet>(id, set);
        UsageTracker::addTagSet(*set);
        for (const TagEntry& entry : tags) {
            auto* tag = new Tag();
            tag->userObjectId = UserObjectId(entry.id + 1, QString::fromLatin1(entry.name));
            addNewObject<Tag>(entry.id, tag);
            UsageTracker::setTagValue(*tag, int32_t(id));
        }
    }

    static void addScene(Archive::ObjectId id, const char* name, uint8_t type, Archive::ObjectId space,
                         std::initializer_list<Archive::ObjectId> tags)
    {
        auto* scene = new Scene();
        scene->userId = UserObjectId(id + 1, QString::fromLatin1(name));
        scene->type = type;
        scene->location = SpaceLocation(space, QPointF(10.0 * id, 10.0));
        for (const Archive::ObjectId tag : tags)
            scene->setTagged(tag, true);
        addNewObject<Scene>(id, scene);
        UsageTracker::updateScene(*scene);
    }

    // Scene ids, as the 500 bits of the scene array.
    static bitvector bitsOf(std::initializer_list<Archive::ObjectId> ids)
    {
        bitvector bits(500);
        for (const Archive::ObjectId id : ids)
            bits.set(id);
        return bits;
    }

    static bool carries(Archive::ObjectId scene, Archive::ObjectId tag)
    {
        const auto stored = Archive::get<Scene>(scene);
        return stored && size_t(tag) < stored->tags.size() && stored->tags.test(size_t(tag));
    }

    void SetUp() override { build(true, true); }

    void build(bool playableScenes, bool enabledTags)
    {
        fill(database.id(), playableScenes, enabledTags);
        // The usage index made from the project's objects, as a project opens.
        inContext([] { UsageTracker::activateProject(); });
        Korvel::setMessageBoxRunner([](QMessageBox&) {});
        context = std::make_unique<helper_context_test::EditingContextFixture>();
        models = std::make_unique<helper_context_test::ProjectModelsFixture>(*context, routedArrays());
        enableTags();
    }

    void TearDown() override
    {
        services.reset();
        models.reset();
        context.reset();
        Korvel::setMessageBoxRunner({});
    }

    ScratchProjectDatabase database;
    helper_context_test::ApplicationLook look;
    std::unique_ptr<helper_context_test::EditingContextFixture> context;
    std::unique_ptr<helper_context_test::ProjectModelsFixture> models;
    // The models' workspace bundle, made by each test whose code reads it.
    std::unique_ptr<WorkspaceServices> services;
};

} // namespace scene_tagging_test
