/*
 * Checks which interaction properties a project offers as sources and as targets, and that the
 * library holding them stays right through a full rebuild, single additions and removals, an
 * aborted edit and a clone. A test stores objects in a scratch database, changes the library
 * through change(), which commits, and reads the committed state back through library() or
 * properties(). The order matters: rebuild() can only find objects stored before it, and a read
 * shows a change only after its edit context has been committed.
 */
#include <gtest/gtest.h>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "dali/dali_interface.h"
#include "groups/space.h"
#include "interactions/interaction_property_library.h"
#include "interactions/interaction_property_registry.h"
#include "output/controller.h"
#include "scratch_project_database.h"
#include "tags/tag_set.h"
#include "tags/tag_set_kinds.h"

namespace interaction_property_library_test {

using namespace LombaIntegration;
using Library = InteractionPropertyLibrary;
using Objects = std::vector<std::pair<int32_t, int32_t>>;

class InteractionPropertyLibraryTest : public ::testing::Test
{
protected:
    // First, so that it outlives everything the test builds.
    ScratchProjectDatabase m_scratch;

    // The default argument is evaluated at each call, so store<Space>(0) makes a new object each
    // time; a caller that needs settings, as with the Controller, passes one it has prepared. The
    // pointer is handed on to addNewObject and is not deleted here.
    template <class T>
    void store(Archive::ObjectId id, T* object = new T())
    {
        Archive::EditContext context(m_scratch.id());
        addNewObject(id, object);
        context.commit();
    }

    // Runs a change on the library inside an edit context and commits it.
    void change(const std::function<void(Library&)>& edit)
    {
        Archive::EditContext context(m_scratch.id());
        // The first change() of a test runs on a project without a library, so one must be created
        // before forEdit can hand it out.
        Library::createIfMissing(m_scratch.id());
        auto library = Library::forEdit(m_scratch.id());
        // A failed ASSERT leaves only this function, before the commit; the test that called it
        // runs on.
        ASSERT_TRUE(library);
        edit(*library);
        context.commit();
    }

    // Fetches the library anew at each call, so that it shows the last commit. m_held keeps the
    // fetched object alive for the returned reference, and the next call replaces it, so a
    // reference must not be kept across calls.
    const Library& library()
    {
        m_held = Archive::get<Library>(Library::OBJECT_ID, m_scratch.id());
        EXPECT_TRUE(m_held);
        return *m_held;
    }

    // Walks the rows of one side until propertyAt gives a null id, which marks the row past the
    // end. A null id in the middle would cut the list short.
    std::vector<QUuid> properties(int side)
    {
        std::vector<QUuid> result;
        for (int row = 0; !library().propertyAt(side, row).isNull(); ++row)
            result.push_back(library().propertyAt(side, row));
        return result;
    }

    Archive::ConstObjectPtr<Library> m_held;
};

TEST_F(InteractionPropertyLibraryTest, RebuildOrdersThePropertiesAsTheProjectOffersThem)
{
    // One digital and one analog input make both input properties appear; with no Controller
    // stored, as in the tag set test below, the sources hold neither.
    auto* controller = new Controller();
    controller->setGpioInputType(0, GpioInputConfig::Digital);
    controller->setGpioInputType(1, GpioInputConfig::Analog);
    store<Controller>(0, controller);
    store<DaliInterface>(2);
    store<Space>(0);
    // The ids leave a gap, so a key built from a running position instead of the stored id would
    // fail below, where the tag sets must appear as {46, 1} and {46, 3}.
    store<EmergencyTagSet>(1);
    store<DayNightTagSet>(3);

    change([](Library& l) { l.rebuild(); });
    // Comparing whole vectors fixes the order and also that a property takes one row however many
    // keys it has: the DALI scene has 17 source keys here.
    EXPECT_EQ(properties(Library::Sources),
              (std::vector<QUuid>{digitalInputPropertyId, analogInputPropertyId, pushButtonPropertyId,
                                  suppressSchedulePropertyId, daliScenePropertyId, daliDirectLevelPropertyId,
                                  daliLevelDownPropertyId, daliLevelOffPropertyId, daliLevelUpPropertyId,
                                  activeScenePropertyId, intensityMasterPropertyId, emergencyPropertyId,
                                  activeTagPropertyId}));
    EXPECT_EQ(properties(Library::Targets),
              (std::vector<QUuid>{digitalOutputPropertyId, suppressSchedulePropertyId, daliScenePropertyId,
                                  daliDirectLevelPropertyId, activeScenePropertyId, intensityMasterPropertyId,
                                  emergencyPropertyId, activeTagPropertyId}));

    // An Emergency tag set offers its own Emergency, not the Active Tag.
    EXPECT_TRUE(library().contains(Library::Sources, InteractionPropertyKey(emergencyPropertyId, 46, 1, 0)));
    EXPECT_EQ(library().objectsOf(Library::Targets, emergencyPropertyId), (Objects{{46, 1}}));
    EXPECT_EQ(library().objectsOf(Library::Sources, activeTagPropertyId), (Objects{{46, 3}}));
    EXPECT_EQ(library().keysOf(Library::Targets, digitalOutputPropertyId, 19, 0).size(), 2u);

    // DALI: 17 indexes for each source, 16 for the scene target, 17 for the level target.
    for (const QUuid& p : {daliScenePropertyId, daliDirectLevelPropertyId, daliLevelDownPropertyId,
                           daliLevelOffPropertyId, daliLevelUpPropertyId})
        EXPECT_EQ(library().keysOf(Library::Sources, p, 12, 2).size(), 17u);
    // As a target the scene has channels up to 15, one key fewer than the same property has as a
    // source.
    const auto sceneTargets = library().keysOf(Library::Targets, daliScenePropertyId, 12, 2);
    EXPECT_EQ(sceneTargets.size(), 16u);
    EXPECT_EQ(sceneTargets.back().channel, 15u);
    const auto levelTargets = library().keysOf(Library::Targets, daliDirectLevelPropertyId, 12, 2);
    ASSERT_EQ(levelTargets.size(), 17u);
    // The last of the 17 keys has channel 192, so a channel is not the key's position in the list.
    EXPECT_EQ(levelTargets.back(), InteractionPropertyKey(daliDirectLevelPropertyId, 12, 2, 192));
}

// Rows, sides and keys that don't exist must give a null id, false or an empty list. The two sides
// are 0 and 1, so 2 and -1 lie just outside them. The push button tells channels and sides apart:
// channel 0 is a source, channel 1 is not, and channel 0 is no target.
TEST_F(InteractionPropertyLibraryTest, QueriesOutsideTheTwoSides)
{
    change([](Library& l) { l.rebuild(); });
    EXPECT_TRUE(library().propertyAt(Library::Targets, 99).isNull());
    EXPECT_TRUE(library().propertyAt(Library::Targets, -1).isNull());
    EXPECT_TRUE(library().propertyAt(2, 0).isNull());
    EXPECT_FALSE(library().contains(2, InteractionPropertyKey(pushButtonPropertyId, 19, 0, 0)));
    EXPECT_TRUE(library().objectsOf(-1, pushButtonPropertyId).empty());
    EXPECT_TRUE(library().contains(Library::Sources, InteractionPropertyKey(pushButtonPropertyId, 19, 0, 0)));
    EXPECT_FALSE(library().contains(Library::Sources, InteractionPropertyKey(pushButtonPropertyId, 19, 0, 1)));
    EXPECT_FALSE(library().contains(Library::Targets, InteractionPropertyKey(pushButtonPropertyId, 19, 0, 0)));
}

TEST_F(InteractionPropertyLibraryTest, SpacesAndDaliInterfacesComeAndGo)
{
    store<Space>(4);
    // rebuild() already finds the stored space 4, so addSpace(4) meets a key that is present and
    // must leave it single.
    change([](Library& l) {
        l.rebuild();
        l.addSpace(4);
    });
    EXPECT_EQ(library().keysOf(Library::Sources, activeScenePropertyId, 45, 4).size(), 1u) << "added twice, one entry";
    EXPECT_EQ(library().objectsOf(Library::Sources, activeScenePropertyId), (Objects{{45, 4}}));

    // Space 4 is still stored and DALI interface 1 never was, so these calls follow the ids they
    // are given, whatever the project holds.
    change([](Library& l) {
        l.removeSpace(4);
        l.addDaliInterface(1);
    });
    // Space 4 was the last space, so its two properties must leave both sides completely.
    for (int side : {0, 1}) {
        EXPECT_TRUE(library().objectsOf(side, activeScenePropertyId).empty());
        EXPECT_TRUE(library().objectsOf(side, intensityMasterPropertyId).empty());
    }
    EXPECT_EQ(properties(Library::Targets).size(), 4u); // output, suppress, DALI scene, DALI level

    // The two DALI target properties go with their last interface, while the digital output and
    // suppress schedule stay although no Controller is stored.
    change([](Library& l) { l.removeDaliInterface(1); });
    EXPECT_EQ(properties(Library::Targets), (std::vector<QUuid>{digitalOutputPropertyId, suppressSchedulePropertyId}));
}

TEST_F(InteractionPropertyLibraryTest, EveryEmergencyTagSetOffersItsOwnEmergency)
{
    store<EmergencyTagSet>(1);
    store<EmergencyTagSet>(2);
    store<DayNightTagSet>(3);
    change([](Library& l) { l.rebuild(); });
    const auto emergency = [](int32_t tagSet) { return InteractionPropertyKey(emergencyPropertyId, 46, uint32_t(tagSet), 0); };
    EXPECT_EQ(library().objectsOf(Library::Sources, emergencyPropertyId), (Objects{{46, 1}, {46, 2}}));
    EXPECT_EQ(library().objectsOf(Library::Targets, emergencyPropertyId), (Objects{{46, 1}, {46, 2}}));

    // Both emergency tag sets share one property and differ only in the object id, so removing 1
    // must drop its key and leave the key of 2 on both sides.
    change([](Library& l) { l.removeTagSet(1); });
    EXPECT_FALSE(library().contains(Library::Sources, emergency(1)));
    EXPECT_TRUE(library().contains(Library::Sources, emergency(2)));
    EXPECT_TRUE(library().contains(Library::Targets, emergency(2)));

    change([](Library& l) { l.removeTagSet(2); });
    EXPECT_FALSE(library().contains(Library::Targets, emergency(2)));
    EXPECT_EQ(library().objectsOf(Library::Sources, activeTagPropertyId), (Objects{{46, 3}}));

    // Added again through the incremental path, then its tag set deleted before the removal.
    store<EmergencyTagSet>(5);
    change([](Library& l) { l.addTagSet(5); });
    EXPECT_TRUE(library().contains(Library::Targets, emergency(5)));
    change([](Library& l) {
        // The tag set is deleted in the same context before removeTagSet(5), so the library can no
        // longer read its kind from it and must still drop the emergency key by the id.
        Archive::remove(TagSet::ARRAY_ID, Archive::getCurrent<TagSet>(5));
        l.removeTagSet(5);
        l.removeTagSet(3);
    });
    EXPECT_FALSE(library().contains(Library::Targets, emergency(5)));
    EXPECT_EQ(properties(Library::Sources), (std::vector<QUuid>{pushButtonPropertyId, suppressSchedulePropertyId}));
}

TEST_F(InteractionPropertyLibraryTest, GpioInputMovesBetweenAnalogAndDigital)
{
    auto* controller = new Controller();
    controller->setGpioInputType(0, GpioInputConfig::Digital);
    controller->setGpioInputType(1, GpioInputConfig::Analog);
    store<Controller>(0, controller);
    change([](Library& l) { l.rebuild(); });
    EXPECT_TRUE(library().contains(Library::Sources, InteractionPropertyKey(analogInputPropertyId, 19, 0, 1)));

    // Input 1 of controller 0 goes from analog to digital. The stored Controller is not edited, so
    // the result comes from the arguments: digital keys for inputs 0 and 1, and the analog
    // property gone with its last key.
    change([](Library& l) { l.changeGpioInput(0, 1, false, true); });
    EXPECT_EQ(library().keysOf(Library::Sources, digitalInputPropertyId, 19, 0).size(), 2u);
    EXPECT_TRUE(library().objectsOf(Library::Sources, analogInputPropertyId).empty()) << "no input is analog any more";
    EXPECT_EQ(properties(Library::Sources).front(), digitalInputPropertyId);
}

TEST_F(InteractionPropertyLibraryTest, ChangesAreUndoneWithTheirContext)
{
    store<Space>(0);
    change([](Library& l) { l.rebuild(); });
    {
        Archive::EditContext context(m_scratch.id());
        // forEdit works without createIfMissing here because change() above has already made and
        // committed the library.
        Library::forEdit(m_scratch.id())->removeSpace(0);
        context.abort();
    }
    // library() reads the committed state, so space 0 is still offered once abort() has dropped
    // its removal.
    EXPECT_EQ(library().objectsOf(Library::Sources, activeScenePropertyId), (Objects{{45, 0}}));
    // clone() returns a pointer that the caller owns, so it goes straight into a unique_ptr. The
    // reference cast below throws if the copy is of another class.
    const std::unique_ptr<Archive::ObjectBase> copy(library().clone());
    EXPECT_EQ(dynamic_cast<const Library&>(*copy).propertyCount(Library::Sources), library().propertyCount(Library::Sources));
    EXPECT_EQ(copy->typeNumber(), 52);
}

} // namespace interaction_property_library_test
