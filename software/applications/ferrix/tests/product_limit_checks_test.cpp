#include <gtest/gtest.h>

#include <vector>

#include <QMessageBox>

#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/project_database.h"
#include "archive/typed_access.h"
#include "commands/operations/product_limit_checks.h"
#include "groups/group.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "output/fixture_model.h"
#include "output/universe.h"

namespace zelvo_capacity_checks_test {
namespace {

using namespace ZelvoOperations;

struct Box
{
    QString text;
    QString informative;
    bool operator==(const Box&) const = default;
};

// A project whose fixture, element, instance and group arrays hold only a few objects;
// the message boxes are recorded instead of shown.
class ZelvoCapacityChecksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Archive::ArrayDescriptorList arrays = Archive::projectArrayDescriptors();
        for (Archive::ArrayDescriptor& array : arrays)
            if (array.arrayId >= 2 && array.arrayId <= 5)
                array.capacity = 4;
        m_previous = Archive::currentDatabase();
        m_database = Archive::createDatabase(Archive::projectDatabaseDescriptor(), arrays);
        Archive::setCurrentDatabase(m_database);
        Korvel::setMessageBoxRunner([this](QMessageBox& box) { boxes.push_back({box.text(), box.informativeText()}); });
        Archive::EditContext context;
        UsageTracker::getOrCreateAll();
        context.commit();
    }
    void TearDown() override
    {
        Korvel::setMessageBoxRunner({});
        Archive::setCurrentDatabase(m_previous);
        Archive::destroyDatabase(m_database);
    }

    static void addUniverses(uint16_t kind, int count)
    {
        Archive::EditContext context;
        for (int i = 0; i < count; ++i) {
            auto universe =
                Archive::ObjectPtr<Universe>::fromNewObject(new Universe(0, UniverseAddress(kind, uint32_t(i))));
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::add(Universe::ARRAY_ID, id, universe);
        }
        context.commit();
    }

    static void setTouchDevices(uint64_t count)
    {
        Archive::EditContext context;
        UsageTracker::editRecord<StationUsage>()->touchStationCount = count;
        context.commit();
    }

    Box takeOnlyBox()
    {
        EXPECT_EQ(boxes.size(), 1u);
        Box box = boxes.empty() ? Box() : boxes.front();
        boxes.clear();
        return box;
    }

    std::vector<Box> boxes;
    Archive::DatabaseId m_database = Archive::NO_DATABASE;
    Archive::DatabaseId m_previous = Archive::NO_DATABASE;
};

TEST_F(ZelvoCapacityChecksTest, TouchDevicesStopAtThirtyTwo)
{
    setTouchDevices(31);
    EXPECT_TRUE(checkTouchDeviceCapacity(1));
    EXPECT_TRUE(boxes.empty());
    setTouchDevices(32);
    EXPECT_TRUE(checkTouchDeviceCapacity(0));
    EXPECT_FALSE(checkTouchDeviceCapacity(1));
    EXPECT_EQ(takeOnlyBox(), (Box{"Maximum number of touch devices reached.",
                                  "You cannot create any more touch devices in this project."}));
}

TEST_F(ZelvoCapacityChecksTest, EdmxOutputsStopAtTwentyWhateverTheirProtocol)
{
    addUniverses(UniverseAddress::ArtNet, 9);
    addUniverses(UniverseAddress::Kinet, 5);
    addUniverses(UniverseAddress::Sacn, 5);
    addUniverses(UniverseAddress::Dmx, 6);
    addUniverses(UniverseAddress::Dali, 2);
    EXPECT_TRUE(checkEdmxOutputCapacity(1));
    EXPECT_FALSE(checkEdmxOutputCapacity(2));
    EXPECT_EQ(takeOnlyBox(), (Box{"There is insufficient capacity to create these outputs.",
                                  "You can only create 1 more eDMX output(s) in this project."}));

    addUniverses(UniverseAddress::Sacn, 2);
    EXPECT_TRUE(checkEdmxOutputCapacity(0)) << "nothing asked for always fits, also past the limit";
    EXPECT_FALSE(checkEdmxOutputCapacity(1));
    EXPECT_EQ(takeOnlyBox(),
              (Box{"There is insufficient capacity to create these outputs.",
                   "You have already added the maximum allowed number (20) of eDMX outputs in this project."}));
}

TEST_F(ZelvoCapacityChecksTest, UniversesAreTestedByTheirKind)
{
    addUniverses(UniverseAddress::Sacn, 20);
    struct Row
    {
        uint16_t kind;
        bool fits;
        bool tells;
    };
    const std::vector<Row> rows = {
        {UniverseAddress::Dmx, true, false},           {UniverseAddress::Dali, true, false},
        {UniverseAddress::KVessaQuibbet, true, false}, {UniverseAddress::ArtNet, false, true},
        {UniverseAddress::Kinet, false, true},         {UniverseAddress::Sacn, false, true},
        {UniverseAddress::Velloc, false, false},       {UniverseAddress::Dvi, false, false},
        {UniverseAddress::KuvDmx, false, false},       {UniverseAddress::WykDmx, false, false},
        {UniverseAddress::WykSdi, false, false},
    };
    for (const Row& row : rows) {
        boxes.clear();
        EXPECT_EQ(checkUniverseCapacity(row.kind, 1), row.fits) << row.kind;
        EXPECT_EQ(boxes.size(), row.tells ? 1u : 0u) << row.kind << ": only the eDMX limit speaks";
    }
    boxes.clear();
    EXPECT_FALSE(checkUniverseCapacity(UniverseAddress::Dmx, 61));
    EXPECT_EQ(takeOnlyBox(), (Box{"There is insufficient capacity to create the universes(s).",
                                  "You can only create 60 more universe(s) in this project."}));
}

TEST_F(ZelvoCapacityChecksTest, AUniverseListCountsOnlyItsEdmxEntriesAgainstTheLimit)
{
    addUniverses(UniverseAddress::Sacn, 19);
    const std::vector<UniverseAddress> dmx(62, UniverseAddress(UniverseAddress::Dmx, 0));
    EXPECT_TRUE(checkUniverseListCapacity(std::span(dmx).first(61)));
    EXPECT_FALSE(checkUniverseListCapacity(dmx)) << "limited by the universe array alone";
    EXPECT_EQ(takeOnlyBox(), (Box{"There is insufficient capacity to create the universes(s).",
                                  "You can only create 61 more universe(s) in this project."}));

    std::vector<UniverseAddress> mixed = {UniverseAddress(UniverseAddress::Dmx, 0),
                                          UniverseAddress(UniverseAddress::Sacn, 30),
                                          UniverseAddress(UniverseAddress::Dmx, 1)};
    EXPECT_TRUE(checkUniverseListCapacity(mixed));
    mixed.push_back(UniverseAddress(UniverseAddress::ArtNet, 1));
    EXPECT_FALSE(checkUniverseListCapacity(mixed));
    EXPECT_EQ(takeOnlyBox().informative, QStringLiteral("You can only create 1 more eDMX output(s) in this project."));
}

TEST_F(ZelvoCapacityChecksTest, FixturesNeedTheirInstancesElementsAndDefaultGroup)
{
    FixtureModel type;
    type.spec.key = FixtureModelKey(5, 7, 1);
    type.elements.resize(2);
    EXPECT_TRUE(checkFixtureCapacity(2, type));
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(checkFixtureCapacity(3, type));
    EXPECT_EQ(takeOnlyBox(), (Box{"There is insufficient capacity to create the fixture element(s).",
                                  "You can only create 4 more fixture element(s) in this project."}));
    EXPECT_FALSE(checkFixtureCapacity(5, type));
    EXPECT_EQ(takeOnlyBox().text, QStringLiteral("There is insufficient capacity to create the fixture(s)."))
        << "fixtures first";

    {
        Archive::EditContext context;
        for (int i = 0; i < 4; ++i)
            Archive::create<Group>();
        context.commit();
    }
    EXPECT_FALSE(checkFixtureCapacity(1, type));
    EXPECT_EQ(takeOnlyBox(), (Box{"There is insufficient capacity to create these groups.\n"
                                  "Adding these fixtures requires new default groups to be created.",
                                  "You can only create 0 more group(s) in this project."}));
    {
        Archive::EditContext context;
        UsageTracker::updateModelGroup(type.spec.key.value(), 0);
        context.commit();
    }
    EXPECT_TRUE(checkFixtureCapacity(1, type)) << "a type with its default group asks for no group";
    EXPECT_TRUE(boxes.empty());
}

} // namespace
} // namespace zelvo_capacity_checks_test
