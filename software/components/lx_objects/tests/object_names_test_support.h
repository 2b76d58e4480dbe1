/*
 * Gives the name tests a project database filled afresh for each test, and a table runner for
 * checking names. SetUp() opens an edit context on the scratch database, populate() adds the
 * objects under fixed ids, and the commit ends the edit before the test body looks names up.
 * Several kinds of object come both with and without a name, so that the text for a missing name
 * can be tested too. Tables of NameCase rows go through checkNames(), which compares the returned
 * text and what happened to the usedDefault flag.
 */
#pragma once

// A project database holding a few objects of every kind that the display names read.

#include <gtest/gtest.h>

#include <functional>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "dali/dali_frame_type.h"
#include "dali/dali_interface.h"
#include "groups/group.h"
#include "groups/space.h"
#include "output/composition.h"
#include "output/controller.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_model.h"
#include "output/kinet_power_supply.h"
#include "output/layout.h"
#include "output/media_clip.h"
#include "output/pixture_container.h"
#include "output/pixture_group.h"
#include "output/remote_device.h"
#include "output/universe.h"
#include "programming/timeline.h"
#include "scenes/scene.h"
#include "scenes/static_scene.h"
#include "scratch_project_database.h"
#include "tags/tag.h"
#include "tags/tag_set.h"
#include "tags/tag_set_kinds.h"

namespace object_names_test {

// What a case expects of usedDefault: left as it was, or set.
enum class Default
{
    Untouched,
    False,
    True,
};

// One row of a name table: the call, with the usedDefault pointer it may pass on.
struct NameCase
{
    const char* what;
    // Receives the address of the flag that checkNames() watches; a call that doesn't pass it on
    // fits a row marked Untouched.
    std::function<QString(bool*)> call;
    QString expected;
    // A row that leaves this out still makes a demand: the flag must keep its starting value.
    Default usedDefault = Default::Untouched;
};

// Runs each row twice, with usedDefault starting false and starting true, so that both a
// write and a missing write show.
inline void checkNames(const std::vector<NameCase>& rows)
{
    for (const NameCase& row : rows) {
        for (const bool start : {false, true}) {
            bool usedDefault = start;
            EXPECT_EQ(row.call(&usedDefault), row.expected) << row.what;
            // Untouched expects the starting value back, so a call that wrongly writes false is
            // caught only by the run starting true. False and True expect the same value in both
            // runs, so a call that writes nothing fails the run that starts with the opposite
            // value.
            const bool expected = row.usedDefault == Default::Untouched ? start : row.usedDefault == Default::True;
            EXPECT_EQ(usedDefault, expected) << row.what << " (usedDefault starting " << start << ")";
        }
    }
}

// The test framework builds a new fixture object for each test, so a test may add objects of its
// own on top of these without changing what the next test finds.
class ObjectNamesDatabase : public ::testing::Test
{
protected:
    // First, so that it outlives everything the test builds.
    ScratchProjectDatabase m_scratch;

    // Ids are counted per object type, so MODEL and FIXTURE can both be 1, and PIXEL_CONTAINER can
    // equal SINGLE_GROUP_MODEL.
    static constexpr Archive::ObjectId MODEL = 1;
    static constexpr Archive::ObjectId SINGLE_GROUP_MODEL = 2;
    static constexpr Archive::ObjectId FIXTURE = 1;
    static constexpr Archive::ObjectId ELEMENT_A = 100;
    static constexpr Archive::ObjectId ELEMENT_B = 101;
    static constexpr Archive::ObjectId PIXEL_CONTAINER = 2;
    // Position of the one pixel allocated in the container; it lies within the capacity of 100
    // that populate() sets.
    static constexpr int32_t PIXEL_INDEX = 5;

    void SetUp() override
    {
        // populate() passes no context to addNewObject, so it depends on this one being open while
        // it runs.
        Archive::EditContext context(m_scratch.id());
        populate();
        context.commit();
    }

    // Each object is made with new, filled, and only then handed to addNewObject; nothing here
    // deletes it.
    static void populate()
    {
        auto* timeline = new Timeline();
        // Timeline 3 has user number 4 and timeline 4 has number 5, so a name built from the
        // object id instead of the user number comes out wrong.
        timeline->id = UserObjectId(4, QString());
        addNewObject<Timeline>(3, timeline);
        timeline = new Timeline();
        timeline->id = UserObjectId(5, QStringLiteral("Intro"));
        addNewObject<Timeline>(4, timeline);

        auto* adjustment = new Adjustment();
        adjustment->userId = UserObjectId(2, QString());
        addNewObject<Adjustment>(1, adjustment);
        auto* composition = new Composition();
        composition->userId = UserObjectId(3, QString());
        addNewObject<Composition>(1, composition);
        auto* layout = new Layout();
        layout->setUserObjectId(UserObjectId(7, QString()));
        addNewObject<Layout>(1, layout);
        auto* staticScene = new StaticScene();
        staticScene->userId = UserObjectId(5, QString());
        addNewObject<StaticScene>(2, staticScene);

        auto* scene = new Scene();
        scene->type = Scene::Dynamic;
        scene->userId = UserObjectId(9, QString());
        addNewObject<Scene>(1, scene);
        scene = new Scene();
        scene->type = 3;
        scene->userId = UserObjectId(2, QStringLiteral("Dark"));
        addNewObject<Scene>(2, scene);

        auto* space = new Space();
        space->userId = UserObjectId(1, QString());
        // Object id 0 is used for a real space, so zero has to work as a key.
        addNewObject<Space>(0, space);
        space = new Space();
        space->userId = UserObjectId(12, QString());
        addNewObject<Space>(4, space);
        space = new Space();
        space->userId = UserObjectId(13, QStringLiteral("Foyer"));
        addNewObject<Space>(5, space);

        auto* group = new Group();
        // Here it is the user number that is 0, while the object id is 1.
        group->userId = UserObjectId(0, QStringLiteral("All"));
        addNewObject<Group>(1, group);
        group = new Group();
        group->userId = UserObjectId(6, QString());
        addNewObject<Group>(2, group);
        auto* pixtureGroup = new PixtureGroup();
        pixtureGroup->setUserObjectId(UserObjectId(8, QString()));
        addNewObject<PixtureGroup>(1, pixtureGroup);

        auto* tag = new Tag();
        tag->userObjectId = UserObjectId(5, QString());
        addNewObject<Tag>(3, tag);
        tag = new Tag();
        tag->userObjectId = UserObjectId(6, QStringLiteral("Morning"));
        addNewObject<Tag>(4, tag);
        auto* custom = new CustomTagSet();
        custom->userObjectId = UserObjectId(4, QString());
        // Both kinds of tag set are added as TagSet, so they share one range of ids: 1 is the
        // custom set, 2 the occupancy set.
        addNewObject<TagSet>(1, custom);
        addNewObject<TagSet>(2, new OccupancyTagSet());

        auto* clip = new MediaClip();
        clip->id = UserObjectId(2, QString());
        // Neither clip has a name. This one has a path and the next has none, so a lookup can meet
        // both cases.
        clip->sourcePath = QStringLiteral("/media/clips/sunrise.mp4");
        addNewObject<MediaClip>(1, clip);
        clip = new MediaClip();
        clip->id = UserObjectId(3, QString());
        addNewObject<MediaClip>(2, clip);

        auto* supply = new KinetPowerSupply();
        supply->setUserObjectId(UserObjectId(4, QStringLiteral("Roof")));
        addNewObject<KinetPowerSupply>(1, supply);
        supply = new KinetPowerSupply();
        supply->setUserObjectId(UserObjectId(5, QString()));
        // The type name stands in for the missing name: this supply is described as "5: MPC8" and
        // the first as "4: Roof". The third has neither a name nor a type set.
        supply->setTypeName(QStringLiteral("MPC8"));
        addNewObject<KinetPowerSupply>(2, supply);
        supply = new KinetPowerSupply();
        supply->setUserObjectId(UserObjectId(6, QString()));
        addNewObject<KinetPowerSupply>(3, supply);

        addNewObject<RemoteDevice>(1, new RemoteDevice(RDKey('r', 2)));
        addNewObject<RemoteDevice>(2, new RemoteDevice(RDKey('e', 3)));
        auto* node = new RemoteDevice(RDKey(RemoteDevice::Wyk20, 1));
        node->setName(QStringLiteral("Lobby"));
        // Relies on a device made from a Wyk20 key holding a NodeBlock; with another alternative
        // in its type block, std::get would throw.
        std::get<RemoteDevice::NodeBlock>(node->typeBlock()).nodeByteA = 11;
        addNewObject<RemoteDevice>(3, node);
        addNewObject<RemoteDevice>(4, new RemoteDevice(RDKey(RemoteDevice::Wyk10, 2)));

        auto* dali = new DaliInterface();
        dali->setId(UserObjectId(2, QString()));
        dali->groupMaps()[Dali::FrameType::ControlGear][3].name = QStringLiteral("Stairs");
        // The bare subscript is there for its effect: it creates group 4 with an empty name, next
        // to the named group 3.
        dali->groupMaps()[Dali::FrameType::ControlGear][4];
        addNewObject<DaliInterface>(1, dali);

        auto* model = new FixtureModel();
        model->spec.name = QStringLiteral("RGB Bar");
        for (const char* name : {"Cell 1", "Cell 2"}) {
            FixtureModelElement entry;
            entry.name = QString::fromLatin1(name);
            // The size is read before push_back, so "Cell 1" gets index 0 and patch point 0, and
            // "Cell 2" gets 1 for both.
            entry.index = uint16_t(model->elements.size());
            entry.patchPoints.emplace_back(int32_t(model->elements.size()), uint16_t(3));
            model->elements.push_back(entry);
        }
        model->patchGroupNames[0] = QStringLiteral("Main");
        addNewObject<FixtureModel>(MODEL, model);
        auto* single = new FixtureModel();
        // The only element of this model stays unnamed; the one name it offers is that of patch
        // group 0.
        FixtureModelElement entry;
        entry.patchPoints.emplace_back(0, uint16_t(1));
        single->elements.push_back(entry);
        single->patchGroupNames[0] = QStringLiteral("Dimmer");
        addNewObject<FixtureModel>(SINGLE_GROUP_MODEL, single);

        auto* fixture = new Fixture();
        fixture->userId = UserObjectId(10, QStringLiteral("Spot"));
        fixture->fixtureType = MODEL;
        // The links run both ways by id: the fixture lists its elements here, before they are
        // added, and each element names its fixture below.
        fixture->elementIds = {ELEMENT_A, ELEMENT_B};
        addNewObject<Fixture>(FIXTURE, fixture);
        for (uint32_t i = 0; i < 2; ++i) {
            auto* element = new FixtureElement();
            // The position has to match the order of elementIds: element 100 gets 0 and element
            // 101 gets 1.
            element->set(FIXTURE, i);
            addNewObject<FixtureElement>(i == 0 ? ELEMENT_A : ELEMENT_B, element);
        }
        auto* unnamed = new Fixture();
        unnamed->userId = UserObjectId(11, QString());
        addNewObject<Fixture>(2, unnamed);

        auto* container = new PixtureContainer();
        container->setCapacity(100);
        Pixture pixel;
        pixel.userNumber = 77;
        pixel.fixtureModelId = MODEL;
        // The pixel carries the model's id, while allocate() also takes the model object itself,
        // which was added above in the same edit.
        container->allocate(PIXEL_INDEX, pixel, model);
        addNewObject<PixtureContainer>(PIXEL_CONTAINER, container);

        auto* controller = new Controller();
        controller->setId(UserObjectId(1, QStringLiteral("Main/Hall")));
        addNewObject<Controller>(1, controller);
        controller = new Controller();
        controller->setId(UserObjectId(3, QString()));
        addNewObject<Controller>(2, controller);
    }
};

} // namespace object_names_test
