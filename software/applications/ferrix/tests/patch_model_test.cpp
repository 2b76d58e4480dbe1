/*
 * Runs PatchModel against a small project stored in a scratch database, with three fixtures
 * patched into two universes. SetUp stores the project, builds the usage index and the patch cache
 * from it, and connects the selection to the model. A test then selects universes and reads the
 * model's records, while three signal spies count what the model announced. The spies count from
 * the start of a test, so the expected numbers are running totals. The patch cache is shared by
 * the whole process and is emptied again after each test.
 */
#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include "appengine/usage_tracker.h"
#include "archive/array_transponder.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "groups/space.h"
#include "korvel_widgets/selection/selection_manager.h"
#include "models/patch_model.h"
#include "output/controller.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"
#include "output/universe.h"
#include "patch/patch_cache.h"
#include "patch/patch_index.h"
#include "scratch_project_database.h"

namespace patch_model_test {

// Each id must be below the size. The default of 64 is enough for fixture ids; sets of channels
// pass 512 and sets of universes pass 80.
bitvector idSet(std::initializer_list<size_t> ids, size_t size = 64)
{
    bitvector bits(size);
    for (size_t id : ids)
        bits.set(id);
    return bits;
}

// An element with its channels in one patch point, one of them fixed at a level.
FixtureModelElement elementIn(int32_t patchPoint, uint16_t channels, uint16_t fixedOffset, uint8_t fixedLevel)
{
    FixtureModelElement element;
    element.patchPoints = {PatchPointData(patchPoint, channels)};
    // The offset counts from the element's own first channel, not from that of the patch point.
    element.constantChannels = {ConstChanInfo(fixedOffset, fixedLevel)};
    return element;
}

// Universe 0 (DMX) holds, by channel from 0:
//   10-12 "Spot" patch point "Main"     20-21 "Spot" patch point "Aux"
//   30-34 "Bar" (two elements, one patch point)   32-36 "Bar 2", overlapping "Bar"
// Universe 1 (sACN) holds "Bar 2"'s first element at 100. "Spot" stands in a red space.
class PatchModelTest : public ::testing::Test
{
    // Declared before the selection, the model and the spies, so the database exists before them
    // and is destroyed after them.
    ScratchProjectDatabase m_scratch;

protected:
    // These ids follow the order in which SetUp creates the fixtures, and they also index its
    // table of elements.
    enum : Archive::ObjectId { SPOT = 0, BAR = 1, BAR_2 = 2 };

    void SetUp() override
    {
        std::vector<Archive::ObjectId> elements[3];
        {
            Archive::EditContext context;
            UsageTracker::getOrCreateAll();
            addNewObject(0, new Controller());
            auto* twoPoints = new FixtureModel();
            twoPoints->elements = {elementIn(0, 3, 1, 0x42), elementIn(1, 2, 0, 0x17)};
            twoPoints->patchGroupNames = {{0, QStringLiteral("Main")}, {1, QStringLiteral("Aux")}};
            addNewObject(0, twoPoints);
            auto* onePoint = new FixtureModel();
            // Both elements name patch point 0, so their 3 and 2 channels form one run of 5.
            onePoint->elements = {elementIn(0, 3, 2, 0x21), elementIn(0, 2, 1, 0x11)};
            addNewObject(1, onePoint);
            const struct
            {
                Archive::ObjectId id;
                Archive::ObjectId type;
                int32_t number;
                const char* name;
            } fixtures[] = {{SPOT, 0, 1, "Spot"}, {BAR, 1, 2, "Bar"}, {BAR_2, 1, 3, "Bar 2"}};
            for (const auto& f : fixtures) {
                auto fixture = Archive::create<Fixture>();
                // The id is an index into the elements array and is what the tests compare with,
                // so a different numbering has to stop the setup here.
                ASSERT_EQ(fixture->objectId(), f.id);
                fixture->initFromFixtureType(f.type);
                fixture->userId.setNumber(f.number);
                fixture->userId.setName(QString::fromLatin1(f.name));
                elements[f.id] = fixture->elementIds;
            }
            auto* red = new Space();
            red->colour = 0xFFFF0000u;
            addNewObject(1, red);
            auto* instance = new FixtureInstance();
            // Only "Spot" gets an instance in the space. The two bars have none, which is how the
            // tests get fixtures without a colour.
            instance->fixtureId = SPOT;
            instance->location = SpaceLocation(1, QPointF(0, 0));
            addNewObject(0, instance);

            auto* dmx = new Universe(0, UniverseAddress(UniverseAddress::Dmx, 0));
            dmx->insertPatchRecord(PatchRecord(elements[SPOT][0], 0, 10, 3));
            dmx->insertPatchRecord(PatchRecord(elements[SPOT][1], 1, 20, 2));
            dmx->insertPatchRecord(PatchRecord(elements[BAR][0], 0, 30, 3));
            // The second element starts at 30 + 3 = 33, directly after the first, so together they
            // cover 30 to 34.
            dmx->insertPatchRecord(PatchRecord(elements[BAR][1], 0, 33, 2));
            dmx->insertPatchRecord(PatchRecord(elements[BAR_2][0], 0, 32, 3));
            dmx->insertPatchRecord(PatchRecord(elements[BAR_2][1], 0, 35, 2));
            addNewObject(0, dmx);
            auto* sacn = new Universe(0, UniverseAddress(UniverseAddress::Sacn, 0));
            sacn->insertPatchRecord(PatchRecord(elements[BAR_2][0], 0, 100, 3));
            addNewObject(1, sacn);
            context.commit();
        }
        {
            // The usage index is built from the stored project.
            Archive::EditContext context;
            UsageTracker::activateProject();
            context.commit();
        }
        // The cache outlives a single test, so it is emptied first and then filled from the
        // project committed above.
        PatchCache::instance()->clear();
        PatchCache::instance()->rebuild();
        // Both objects live in the test's thread, so the slot runs inside select() and a test can
        // check the model straight afterwards.
        QObject::connect(&selection, &SelectionManager::selectionChanged, &model, &PatchModel::onSelectionChanged);
    }

    void TearDown() override { PatchCache::instance()->clear(); }

    // The set has the same size, 80, as the one the selection manager is built with below. The
    // selection is exclusive, so an empty list leaves no universe selected.
    void selectUniverses(std::initializer_list<size_t> ids)
    {
        selection.select(Universe::ARRAY_ID, idSet(ids, 80), SelectionManager::SelectExclusive);
    }

    // The order of these members matters: the model is built on the selection, and the spies on
    // the model.
    SelectionManager selection{{{Universe::ARRAY_ID, 80}}};
    PatchModel model{selection};
    QSignalSpy aboutToChange{&model, &PatchModel::universeAboutToChange};
    QSignalSpy universeChanged{&model, &PatchModel::universeChanged};
    QSignalSpy patchChanged{&model, &PatchModel::patchChanged};
};

TEST_F(PatchModelTest, SelectingOneUniverseListsItsPatchPointsInChannelOrder)
{
    EXPECT_EQ(model.channelCount(), 0);
    EXPECT_EQ(model.universeKind(), 0);
    selectUniverses({0});
    EXPECT_EQ(aboutToChange.count(), 1);
    ASSERT_EQ(universeChanged.count(), 1);
    EXPECT_EQ(universeChanged[0][0].toUInt(), 0u);
    EXPECT_EQ(patchChanged.count(), 1);
    EXPECT_EQ(model.channelCount(), 512);
    EXPECT_EQ(model.universeKind(), UniverseAddress::Dmx);

    const struct
    {
        Archive::ObjectId fixture;
        uint32_t start;
        uint32_t count;
        int32_t patchPoint;
        const char* label;
    } expected[] = {
        {SPOT, 10, 3, 0, "1: Spot (Main)"},
        {SPOT, 20, 2, 1, "1: Spot (Aux)"},
        {BAR, 30, 5, 0, "2: Bar"},
        // Another fixture's patch overlapping "Bar" keeps its own record: the clash shows.
        {BAR_2, 32, 5, 0, "3: Bar 2"},
    };
    const PatchModel::Records& records = model.records();
    ASSERT_EQ(records.size(), std::size(expected)) << "the second elements of the bars have no record";
    for (size_t i = 0; i < records.size(); ++i) {
        const PatchModel::Record& record = records[i];
        // Keys are the positions in the sorted list, so they are only good until the next rebuild.
        EXPECT_EQ(record.key, int32_t(i));
        EXPECT_EQ(record.fixture, int32_t(expected[i].fixture)) << i;
        EXPECT_EQ(record.start, expected[i].start) << i;
        EXPECT_EQ(record.count, expected[i].count) << i;
        EXPECT_EQ(record.channelValues.size(), size_t(expected[i].count)) << i;
        EXPECT_EQ(record.patchPoint, expected[i].patchPoint) << i;
        EXPECT_EQ(PatchModel::recordLabel(record), QString::fromLatin1(expected[i].label)) << i;
    }
    // The fixed levels of the patch point's elements, one after the other.
    EXPECT_EQ(records[0].channelValues, (std::vector<uint8_t>{0, 0x42, 0}));
    EXPECT_EQ(records[1].channelValues, (std::vector<uint8_t>{0x17, 0}));
    // The first element puts 0x21 at its offset 2. The second begins at index 3, so its offset 1
    // puts 0x11 at index 4.
    EXPECT_EQ(records[2].channelValues, (std::vector<uint8_t>{0, 0, 0x21, 0, 0x11}));
    EXPECT_EQ(records[0].fixtureType, 0);
    EXPECT_TRUE(records[0].severalPatchPoints);
    EXPECT_FALSE(records[2].severalPatchPoints);
    EXPECT_EQ(records[0].colour, QColor(255, 0, 0));
    EXPECT_FALSE(records[2].colour.isValid()) << "a fixture in no space";

    selectUniverses({0});
    EXPECT_EQ(universeChanged.count(), 1) << "the current universe again";
    EXPECT_EQ(patchChanged.count(), 1);
}

TEST_F(PatchModelTest, RecordsAreFoundByKeyChannelAndFixture)
{
    selectUniverses({0});
    EXPECT_EQ(model.findRecord(2)->fixture, int32_t(BAR));
    EXPECT_EQ(model.findRecord(9), model.end());
    // Channel 33 lies in both "Bar" (30-34) and "Bar 2" (32-36).
    EXPECT_EQ(model.recordAtChannel(33)->key, 2) << "the first record in list order";
    EXPECT_EQ(model.recordAtChannel(36)->key, 3);
    EXPECT_EQ(model.recordAtChannel(12)->key, 0);
    // "Main" covers 10 to 12, so 13 is the first channel past its end.
    EXPECT_EQ(model.recordAtChannel(13), model.end());

    // Every element of the bars' patch points, placed in the current universe.
    const PatchIndex inChannel = model.recordsInChannels(idSet({33}, 512));
    // Channel 33 touches two records of two elements each. The whole records count, not just the
    // elements lying on that channel.
    EXPECT_EQ(inChannel.size(), 4u);
    EXPECT_TRUE(inChannel.hasUniverse(0));
    EXPECT_EQ(model.recordsOfFixtures(idSet({SPOT})).size(), 2u);
    EXPECT_EQ(model.lowestStartOfFixtures(idSet({BAR, BAR_2})), 30u);
    // With no match the result is the largest 32-bit value, which any real start channel is below.
    EXPECT_EQ(model.lowestStartOfFixtures(idSet({40})), 0xFFFFFFFFu);
}

TEST_F(PatchModelTest, SelectingTwoUniversesOrNoneClears)
{
    selectUniverses({0});
    selectUniverses({0, 1});
    EXPECT_EQ(aboutToChange.count(), 2);
    EXPECT_EQ(patchChanged.count(), 2);
    ASSERT_EQ(universeChanged.count(), 2);
    EXPECT_EQ(universeChanged[1][0].toUInt(), Archive::INVALID_OBJECT);
    EXPECT_TRUE(model.records().empty());
    EXPECT_EQ(model.universeId(), Archive::INVALID_OBJECT);

    selectUniverses({});
    EXPECT_EQ(universeChanged.count(), 2) << "nothing was current";

    selectUniverses({1});
    EXPECT_EQ(model.records().size(), 1u);
    model.clear();
    // The four announcements are universe 0, none, universe 1 and none.
    EXPECT_EQ(universeChanged.count(), 4);
    EXPECT_EQ(universeChanged[3][0].toUInt(), Archive::INVALID_OBJECT);
}

TEST_F(PatchModelTest, OnlyPatchChangesOfTheCurrentUniverseRebuild)
{
    selectUniverses({0});
    // The first list holds the changed universes. A 0 in the second list does not make the model
    // rebuild.
    emit PatchCache::instance()->patchChanged({1}, {0});
    EXPECT_EQ(patchChanged.count(), 1);
    emit PatchCache::instance()->patchChanged({0, 1}, {});
    EXPECT_EQ(patchChanged.count(), 2);
    EXPECT_EQ(model.records().size(), 4u);
}

TEST_F(PatchModelTest, NamesAndSpaceColoursAnnounceTheRecords)
{
    selectUniverses({0});
    const auto commit = [this](Archive::ArrayId array, const std::function<void()>& edit) {
        // The transponder is created before the edit context and so outlives it, which keeps it
        // listening during the commit. The model gets these changes only because the test forwards
        // them.
        Archive::ArrayTransponder transponder(array, [this](const Archive::ArrayChangeSignal& signal) {
            if (signal.arrayId == Fixture::ARRAY_ID)
                model.onFixturesChanged(Archive::ArrayChange<Fixture>(signal));
            else
                model.onSpacesChanged(Archive::ArrayChange<Space>(signal));
        });
        Archive::EditContext context;
        edit();
        context.commit();
    };
    commit(Fixture::ARRAY_ID, [] { Archive::edit<Fixture>(BAR)->effectOrder = 4; });
    EXPECT_EQ(patchChanged.count(), 1) << "not a name";
    commit(Fixture::ARRAY_ID, [] { Archive::edit<Fixture>(BAR)->userId.setName(QStringLiteral("Batten")); });
    EXPECT_EQ(patchChanged.count(), 2);
    EXPECT_EQ(PatchModel::recordLabel(model.records()[2]), QStringLiteral("2: Batten"));

    commit(Space::ARRAY_ID, [] { Archive::edit<Space>(1)->userId.setName(QStringLiteral("Hall")); });
    EXPECT_EQ(patchChanged.count(), 2) << "not a colour";
    commit(Space::ARRAY_ID, [] { Archive::edit<Space>(1)->colour = 0xFF0000FFu; });
    EXPECT_EQ(patchChanged.count(), 3);
    EXPECT_EQ(model.records()[0].colour, QColor(0, 0, 255));

    // This slot announces without any instance having been edited.
    model.onFixtureInstancesChanged();
    EXPECT_EQ(patchChanged.count(), 4);
}

// A blank record needs no project, so this test runs without the fixture class.
TEST(PatchModelRecord, BlankRecordsTakeOnlyChannels)
{
    const PatchModel::Record blank = PatchModel::Record::blank(3);
    EXPECT_EQ(blank.key, -1);
    EXPECT_EQ(blank.fixture, -1);
    EXPECT_EQ(blank.fixtureType, -1);
    EXPECT_EQ(blank.start, 0u);
    EXPECT_EQ(blank.count, 3u);
    EXPECT_EQ(blank.channelValues, (std::vector<uint8_t>{0, 0, 0}));
    // Not 0, because 0 is a real patch point, such as "Main" in the project above.
    EXPECT_EQ(blank.patchPoint, 256);
    EXPECT_FALSE(blank.severalPatchPoints);
    EXPECT_FALSE(blank.colour.isValid());
    EXPECT_TRUE(PatchModel::recordLabel(blank).isEmpty());
}

} // namespace patch_model_test
