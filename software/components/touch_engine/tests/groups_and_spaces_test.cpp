/*
 * Checks the list models of groups and spaces, the objects they hold, and the traffic of override
 * values between those objects and a host. The models keep rows ranked, refuse duplicates and
 * answer by numeric role, while spaces also form a tree through parent and child ids. An object
 * takes the comms interface its model has when the object is added: local changes go out through
 * it, and host reports come back by id. A local change is held for a while before reported values
 * show again, so tests that depend on this move a ManualClock. The last test reads both models
 * through QML list views.
 */
#include <gtest/gtest.h>

#include <QtTest/QAbstractItemModelTester>
#include <QtCore/QStringList>
#include <QtTest/QSignalSpy>

#include "manual_clock.h"
#include "models/group_object_model.h"
#include "models/remote_overrides.h"
#include "models/space_object_model.h"
#include "qml_list_view.h"
#include "scripted_comms.h"

namespace touch_engine_test {

namespace {

// The colour is an unsigned ARGB value with its top bit set, so the cast stores it as a negative
// int32_t with the same bits.
Touch::GroupProperties groupProperties(int32_t userNumber, const QString& name, QRgb colour = 0xff102030)
{
    return {userNumber, name, static_cast<int32_t>(colour)};
}

Touch::SpaceEntry spaceEntry(int32_t userNumber, const QString& name, std::set<int32_t> children = {},
                             std::map<int32_t, Touch::ProjectData::SceneEntry> scenes = {})
{
    Touch::SpaceEntry entry;
    entry.userNumber = userNumber;
    // Ten times the user number, so that a check can tell the sort order from the user number:
    // space 9 sorts as 90.
    entry.sortOrder = userNumber * 10;
    entry.displayName = name;
    entry.colour = static_cast<int32_t>(0xff405060);
    entry.childSpaces = std::move(children);
    entry.scenes = std::move(scenes);
    return entry;
}

// Turns brace lists of kind and flags into page entries, keeping their order. That order matters
// where a kind occurs twice.
std::vector<PageEntry> pages(std::initializer_list<std::pair<uint8_t, uint32_t>> entries)
{
    std::vector<PageEntry> result;
    for (const auto& [kind, flags] : entries)
        result.push_back({kind, flags});
    return result;
}

// Reads one role from each row as text, so numbers are compared as strings such as "2".
QStringList columnOf(const QAbstractItemModel& model, int role)
{
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values << model.index(row, 0).data(role).toString();
    return values;
}

} // namespace

TEST(GroupObjectModel, RowsFollowUserNumbersAndEachInsertionIsAnnouncedWhereItLands)
{
    Touch::GroupObjectModel model;
    // Checks the model's signals and indexes on each change and ends the program on the first
    // violation, so a wrong insert announcement fails even without an expectation for it.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QStringList inserted;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
        inserted << QStringLiteral("%1-%2").arg(first).arg(last);
    });

    // User number 7 takes row 0, then 2 goes in front of it at row 0, then 5 lands between them at
    // row 1. Ids play no part in the order.
    model.addGroup(70, groupProperties(7, "seven"), 1, {});
    model.addGroup(20, groupProperties(2, "two"), 1, {});
    model.addGroup(50, groupProperties(5, "five"), 1, {});
    // Neither a second id 50 nor a second user number 2 gets a row.
    model.addGroup(50, groupProperties(9, "same id"), 1, {});
    model.addGroup(99, groupProperties(2, "same number"), 1, {});

    // Three entries for five calls: the two refused groups announce nothing.
    EXPECT_EQ(inserted, (QStringList{"0-0", "0-0", "1-1"}));
    EXPECT_EQ(columnOf(model, Touch::GroupObjectModel::UserNumberRole), (QStringList{"2", "5", "7"}));
    EXPECT_EQ(columnOf(model, Qt::DisplayRole), (QStringList{"two", "five", "seven"}));
    ASSERT_NE(model.findGroup(50), nullptr);
    // The first group with id 50 is kept as it was; the later one neither replaces nor renames it.
    EXPECT_EQ(model.findGroup(50)->name(), "five");
    EXPECT_EQ(model.findGroup(99), nullptr);

    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(GroupObjectModel, RankedOrderHoldsForManyInsertionsInAnyOrder)
{
    Touch::GroupObjectModel model;
    std::vector<int32_t> numbers;
    // Scatters the numbers without repeats: 211 is prime and does not divide 7919, so 200
    // consecutive values of n leave 200 different remainders, starting 0, 112, 13. A repeat would
    // be refused as a duplicate and upset the row count.
    for (int32_t n = 0; n < 200; ++n)
        numbers.push_back((n * 7919) % 211);
    for (int32_t n : numbers)
        model.addGroup(uint32_t(1000 + n), groupProperties(n, QString::number(n)), 1, {});
    std::sort(numbers.begin(), numbers.end());
    ASSERT_EQ(model.rowCount(), int(numbers.size()));
    for (int row = 0; row < model.rowCount(); ++row)
        EXPECT_EQ(model.index(row, 0).data(Touch::GroupObjectModel::UserNumberRole).toInt(), numbers[std::size_t(row)]);
}

TEST(GroupObjectModel, ItemDataByRole)
{
    Touch::GroupObjectModel model;
    // The id 4 and user number 12 differ so that swapped roles would show. The template's flags
    // are 0, yet role 263 below is true: an entry's presence counts, not its flags.
    model.addGroup(4, groupProperties(12, "Lobby", 0xff112233), 3, pages({{Touch::ColourOverride, 0}}));
    const QModelIndex row = model.index(0, 0);
    EXPECT_EQ(row.data(Qt::DisplayRole).toString(), "Lobby");
    EXPECT_EQ(row.data(257).toUInt(), 4u);
    EXPECT_EQ(row.data(258).toUInt(), 12u);
    EXPECT_EQ(row.data(259).toString(), "Lobby");
    EXPECT_EQ(row.data(260).value<QColor>(), QColor(0x11, 0x22, 0x33));
    EXPECT_FALSE(row.data(261).toBool());
    EXPECT_FALSE(row.data(262).toBool());
    EXPECT_TRUE(row.data(263).toBool());
    // Covers the values just outside the custom roles 257 to 263, a standard Qt role the model
    // does not serve, and a negative one.
    for (int role : {1, 256, 264, -1})
        EXPECT_FALSE(row.data(role).isValid()) << role;
    EXPECT_FALSE(model.index(1, 0).data(257).isValid());
}

TEST(Group, PageTemplateOptionsTakeTheFirstEntryOfAKind)
{
    // Each row gives the page entries, the expected availability of the three overrides and of any
    // template, then the flags expected for intensity and colour. Where an override is not
    // available, its flags read 0.
    const struct
    {
        const char* what;
        std::vector<PageEntry> options;
        bool intensity, temperature, colour, any;
        uint32_t intensityFlags, colourFlags;
    } cases[] = {
        {"colour override only", pages({{Touch::ColourOverride, 2}}), false, false, true, true, 0, 2},
        {"colour override twice", pages({{Touch::ColourOverride, 1}, {Touch::ColourOverride, 2}}), false, false, true,
         true, 0, 1},
        {"space-only templates do not count", pages({{Touch::SceneRecall, 1}, {Touch::IntensityMaster, 1}}), false,
         false, false, false, 0, 0},
        {"all three", pages({{Touch::IntensityOverride, 3}, {Touch::ColourTemperatureOverride, 0}, {Touch::ColourOverride, 0}}),
         true, true, true, true, 3, 0},
    };
    // In the "twice" row the colour flags are 1, from the first entry; neither the later 2 nor the
    // combination 3 is taken. In "all three" colour is available although its flags are 0.
    for (const auto& row : cases) {
        const Touch::Group group(1, groupProperties(1, "g"), row.options, 2);
        EXPECT_EQ(group.intensityOverrideAvailable(), row.intensity) << row.what;
        EXPECT_EQ(group.colourTemperatureOverrideAvailable(), row.temperature) << row.what;
        EXPECT_EQ(group.colourOverrideAvailable(), row.colour) << row.what;
        EXPECT_EQ(group.hasAnyPageTemplate(), row.any) << row.what;
        EXPECT_EQ(group.intensityOverrideOptions(), row.intensityFlags) << row.what;
        EXPECT_EQ(group.colourOverrideOptions(), row.colourFlags) << row.what;
        EXPECT_EQ(group.parentSpace(), 2u) << row.what;
    }
}

TEST(Space, AllFivePageTemplatesCount)
{
    // Scene recall and intensity master count for a space, whereas the table above shows a group
    // ignoring both.
    const Touch::Space space(1, spaceEntry(1, "s"), pages({{Touch::SceneRecall, 2}, {Touch::IntensityMaster, 1}}), nullptr);
    EXPECT_TRUE(space.sceneRecallAvailable());
    EXPECT_EQ(space.sceneRecallOptions(), 2u);
    EXPECT_TRUE(space.intensityMasterAvailable());
    EXPECT_EQ(space.intensityMasterOptions(), 1u);
    EXPECT_FALSE(space.intensityOverrideAvailable());
    EXPECT_TRUE(space.hasAnyPageTemplate());
    EXPECT_FALSE(Touch::Space(2, spaceEntry(2, "t"), {}, nullptr).hasAnyPageTemplate());
}

TEST(SpaceObjectModel, TheTreeIsKeptWeaklyAndSiblingsComeFromTheParent)
{
    Touch::SpaceObjectModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Scene ids are the map's keys, so they come out ascending as 3 and 8 whatever order they are
    // written in.
    std::map<int32_t, Touch::ProjectData::SceneEntry> scenes{{8, {1, "a"}}, {3, {2, "b"}}};
    // The root names its children before they exist, so the child ids are stored as given and need
    // no matching space at that point.
    model.addSpace(1, spaceEntry(1, "root", {4, 9, 12}), Touch::NO_ID, {});
    // Children are added as 9, 4, 12 on purpose: the sibling list below reads 4, 9, 12 because it
    // comes from the parent's ordered set and not from the order of insertion.
    model.addSpace(9, spaceEntry(9, "nine", {}, scenes), 1, {});
    model.addSpace(4, spaceEntry(4, "four"), 1, {});
    model.addSpace(12, spaceEntry(12, "twelve"), 1, {});
    model.addSpace(30, spaceEntry(30, "orphan"), 77, {});

    const Touch::Space* root = model.findSpace(1);
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(root->hasParent());
    EXPECT_EQ(root->parentSpace(), Touch::NO_ID);
    // A space without a parent has no child list to draw on and reports itself as its one sibling.
    EXPECT_EQ(root->siblingSpaces(), (std::vector<uint32_t>{1}));

    const Touch::Space* nine = model.findSpace(9);
    EXPECT_TRUE(nine->hasParent());
    EXPECT_EQ(nine->parentSpace(), 1u);
    EXPECT_EQ(nine->siblingSpaces(), (std::vector<uint32_t>{4, 9, 12}));
    EXPECT_EQ(nine->sceneIds(), (std::vector<uint32_t>{3, 8}));
    EXPECT_EQ(nine->sortNumber(), 90u);

    // A parent id that is not held makes a root.
    EXPECT_FALSE(model.findSpace(30)->hasParent());
    EXPECT_EQ(model.findSpace(30)->siblingSpaces(), (std::vector<uint32_t>{30}));

    // The child does not keep its parent alive.
    const std::shared_ptr<Touch::Space> child = model.spaceAt(1);
    // Confirms that row 1 is space 4, a child of the root. The shared pointer keeps it alive
    // through clear, while the root goes with the model.
    ASSERT_EQ(child->id(), 4u);
    model.clear();
    EXPECT_FALSE(child->hasParent());
    EXPECT_EQ(child->parentSpace(), Touch::NO_ID);
}

TEST(SpaceObjectModel, ItemDataAndLookups)
{
    Touch::SpaceObjectModel model;
    // An empty model yields -1, which turns into the largest 32-bit value when a caller converts
    // it to unsigned.
    EXPECT_EQ(model.largestSpaceId(), -1);
    EXPECT_EQ(static_cast<uint32_t>(model.largestSpaceId()), 0xFFFFFFFFu);
    // Id 6, user number 3 and sort order 30 all differ, so each role below can match just one of
    // them. Hall also comes before Bar although its id is larger.
    model.addSpace(6, spaceEntry(3, "Hall", {}, {{5, {0, "off"}}}), Touch::NO_ID,
                   pages({{Touch::SceneRecall, 0}, {Touch::ColourTemperatureOverride, 0}}));
    model.addSpace(2, spaceEntry(8, "Bar", {6}), Touch::NO_ID, {});

    EXPECT_EQ(model.largestSpaceId(), 6);
    EXPECT_EQ(model.spaceName(2), "Bar");
    EXPECT_EQ(model.spaceColour(2), QColor(0x40, 0x50, 0x60));
    // Lookups go by id. 3 is Hall's user number, and no space has it as an id, so the result is an
    // empty name and an invalid colour.
    EXPECT_TRUE(model.spaceName(3).isEmpty());
    EXPECT_FALSE(model.spaceColour(3).isValid());

    const QModelIndex hall = model.index(0, 0);
    EXPECT_EQ(hall.data(Qt::DisplayRole).toString(), "Hall");
    EXPECT_EQ(hall.data(257).toUInt(), 6u);
    EXPECT_EQ(hall.data(258).toUInt(), 3u);
    EXPECT_EQ(hall.data(259).toUInt(), 30u);
    EXPECT_EQ(hall.data(260).toString(), "Hall");
    // No children is an empty list, not "no value".
    ASSERT_TRUE(hall.data(261).isValid());
    // This comparison alone would not do, because an invalid QVariant also converts to an empty
    // vector; the validity check before it tells the two apart.
    EXPECT_EQ(hall.data(261).value<std::vector<int>>(), std::vector<int>{});
    EXPECT_EQ(hall.data(262).value<std::vector<int>>(), std::vector<int>{5});
    EXPECT_EQ(hall.data(263).value<QColor>(), QColor(0x40, 0x50, 0x60));
    // Roles 264 to 268 each stand for one page template. The two given, scene recall and colour
    // temperature, are true even with flags of 0.
    EXPECT_TRUE(hall.data(264).toBool());
    EXPECT_FALSE(hall.data(265).toBool());
    EXPECT_FALSE(hall.data(266).toBool());
    EXPECT_TRUE(hall.data(267).toBool());
    EXPECT_FALSE(hall.data(268).toBool());
    EXPECT_FALSE(hall.data(269).isValid());
    EXPECT_EQ(model.index(1, 0).data(261).value<std::vector<int>>(), std::vector<int>{6});
}

// Builds a small tree wired to one scripted host: space 3 holds group 10 and child space 5, and
// space 5 holds group 11. Tests can thus tell a space's own groups from those of its child.
class GroupsAndSpacesCommsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The interface has to be set before anything is added, because each object keeps the one
        // in place when it was created.
        m_groups.setCommsInterface(m_comms);
        m_spaces.setCommsInterface(m_comms);
        m_spaces.addSpace(3, spaceEntry(3, "three", {5}), Touch::NO_ID, {});
        m_spaces.addSpace(5, spaceEntry(5, "five"), 3, {});
        m_groups.addGroup(10, groupProperties(1, "in three"), 3, {});
        m_groups.addGroup(11, groupProperties(2, "in five"), 5, {});
    }

    // Must stay ahead of the models. Hold timers made while the clock lives run on it, and they
    // remove themselves from its list when destroyed, so the clock has to be built first and
    // destroyed last.
    ManualClock m_clock;
    std::shared_ptr<ScriptedComms> m_comms = std::make_shared<ScriptedComms>();
    Touch::GroupObjectModel m_groups;
    Touch::SpaceObjectModel m_spaces;
};

TEST_F(GroupsAndSpacesCommsTest, LocalChangesAreSentWithTheObjectsId)
{
    m_groups.findGroup(10)->remoteIntensityOverride()->remote().setValue(0.5);
    // Setting one half of a pair sends both. The intensity was still neutral here and goes out as
    // 1, giving "groupColour 10 1 #ff0000".
    m_groups.findGroup(10)->remoteColourOverride()->colour().setValue(QColor(Qt::red));
    m_groups.findGroup(10)->remoteColourTemperatureOverride()->colourTemperature().setValue(0.25);
    Touch::Space* space = m_spaces.findSpace(5);
    space->remoteIntensityMaster()->remote().setValue(0.75);
    space->remoteIntensityOverride()->remote().setValue(0.5);
    // The other way round, the half not yet set gets a usable value: an unset colour is sent as
    // white, and an unset colour temperature as 0.5.
    space->remoteColourOverride()->intensity().setValue(0.5);
    space->remoteColourTemperatureOverride()->intensity().setValue(0.5);
    // A group has no master.
    m_groups.findGroup(10)->setIntensityMaster(0.3);
    EXPECT_EQ(m_comms->calls, (QStringList{"groupIntensity 10 0.5", "groupColour 10 1 #ff0000",
                                           "groupTemperature 10 1 0.25", "spaceMaster 5 0.75",
                                           "spaceIntensity 5 0.5", "spaceColour 5 0.5 #ffffff",
                                           "spaceTemperature 5 0.5 0.5"}));
}

TEST_F(GroupsAndSpacesCommsTest, ObjectsKeepTheInterfaceTheyWereGiven)
{
    auto second = std::make_shared<ScriptedComms>();
    m_groups.setCommsInterface(second);
    m_groups.addGroup(12, groupProperties(3, "later"), 3, {});
    // Group 10 was added under the first interface and still sends there; group 12 came after the
    // switch and uses the second.
    m_groups.findGroup(10)->remoteIntensityOverride()->remote().setValue(0.5);
    m_groups.findGroup(12)->remoteIntensityOverride()->remote().setValue(0.25);
    EXPECT_EQ(m_comms->calls, QStringList{"groupIntensity 10 0.5"});
    EXPECT_EQ(second->calls, QStringList{"groupIntensity 12 0.25"});

    // Reports now come only from the new interface: when the hold ends, the old one's
    // report is not what shows.
    emit m_comms->groupIntensityOverrideChanged(12, 0.9);
    // The local 0.25 is on hold until now. Once the hold ends, the value falls back to what the
    // host last reported, and as the second interface has reported nothing, that is the neutral
    // -1.
    m_clock.advance(1000);
    EXPECT_EQ(m_groups.findGroup(12)->remoteIntensityOverride()->value(), -1.0);
    emit second->groupIntensityOverrideChanged(12, 0.9);
    EXPECT_EQ(m_groups.findGroup(12)->remoteIntensityOverride()->value(), 0.9);

    // Without an interface, changes show and go nowhere.
    m_groups.setCommsInterface(nullptr);
    m_groups.addGroup(13, groupProperties(4, "alone"), 3, {});
    m_groups.findGroup(13)->remoteIntensityOverride()->remote().setValue(0.5);
    EXPECT_EQ(m_groups.findGroup(13)->remoteIntensityOverride()->value(), 0.5);
    EXPECT_EQ(second->calls, QStringList{"groupIntensity 12 0.25"});
}

TEST_F(GroupsAndSpacesCommsTest, HostReportsReachTheirObjectAndUnknownIdsNothing)
{
    // Nothing was changed locally, so no hold is running and the reports show at once.
    emit m_comms->groupIntensityOverrideChanged(10, 0.4);
    emit m_comms->groupColourOverrideChanged(10, 0.6, QColor(Qt::blue));
    emit m_comms->groupColourTemperatureOverrideChanged(11, 0.7, 0.2);
    emit m_comms->spaceIntensityMasterChanged(3, 0.1);
    emit m_comms->spaceIntensityOverrideChanged(3, 0.2);
    emit m_comms->spaceColourOverrideChanged(5, 0.3, QColor(Qt::green));
    emit m_comms->spaceColourTemperatureOverrideChanged(5, 0.4, 0.8);
    emit m_comms->groupIntensityOverrideChanged(99, 0.4);
    emit m_comms->spaceIntensityMasterChanged(99, 0.4);

    const Touch::Group* group = m_groups.findGroup(10);
    // Doubles are compared exactly here, which works because a reported value is stored as it
    // came, without scaling or rounding.
    EXPECT_EQ(group->remoteIntensityOverride()->value(), 0.4);
    EXPECT_EQ(group->remoteColourOverride()->intensity().value(), 0.6);
    EXPECT_EQ(group->remoteColourOverride()->colour().value(), QColor(Qt::blue));
    EXPECT_EQ(m_groups.findGroup(11)->remoteColourTemperatureOverride()->intensity().value(), 0.7);
    EXPECT_EQ(m_groups.findGroup(11)->remoteColourTemperatureOverride()->colourTemperature().value(), 0.2);
    EXPECT_EQ(m_spaces.findSpace(3)->remoteIntensityMaster()->value(), 0.1);
    EXPECT_EQ(m_spaces.findSpace(3)->remoteIntensityOverride()->value(), 0.2);
    EXPECT_EQ(m_spaces.findSpace(5)->remoteColourOverride()->colour().value(), QColor(Qt::green));
    EXPECT_EQ(m_spaces.findSpace(5)->remoteColourTemperatureOverride()->colourTemperature().value(), 0.8);
    EXPECT_TRUE(m_comms->calls.isEmpty()) << "reports are never echoed back";
}

TEST_F(GroupsAndSpacesCommsTest, InvalidatingASpaceResetsItsOwnOverridesAndItsGroupsOnly)
{
    emit m_comms->spaceIntensityMasterChanged(3, 0.1);
    emit m_comms->spaceIntensityOverrideChanged(3, 0.2);
    emit m_comms->spaceColourOverrideChanged(3, 0.3, QColor(Qt::red));
    emit m_comms->spaceIntensityOverrideChanged(5, 0.2);
    emit m_comms->groupIntensityOverrideChanged(10, 0.4);
    emit m_comms->groupIntensityOverrideChanged(11, 0.4);
    // A local change on group 10's colour is held through the invalidation.
    m_groups.findGroup(10)->remoteColourOverride()->intensity().setValue(0.9);

    // The reset acts like a report from the host: it shows at once where no hold runs, and waits
    // behind group 10's local 0.9 until that hold ends.
    emit m_comms->spaceOverridesInvalidated(3);

    EXPECT_EQ(m_spaces.findSpace(3)->remoteIntensityMaster()->value(), 0.1) << "the master stays";
    EXPECT_EQ(m_spaces.findSpace(3)->remoteIntensityOverride()->value(), -1.0);
    EXPECT_EQ(m_spaces.findSpace(3)->remoteColourOverride()->intensity().value(), -1.0);
    // The neutral colour is an invalid QColor, the counterpart of -1 for the numbers.
    EXPECT_FALSE(m_spaces.findSpace(3)->remoteColourOverride()->colour().value().isValid());
    EXPECT_EQ(m_groups.findGroup(10)->remoteIntensityOverride()->value(), -1.0);
    EXPECT_EQ(m_groups.findGroup(10)->remoteColourOverride()->intensity().value(), 0.9);
    m_clock.advance(1000);
    EXPECT_EQ(m_groups.findGroup(10)->remoteColourOverride()->intensity().value(), -1.0) << "after its hold";
    // The child space and its group are untouched.
    EXPECT_EQ(m_spaces.findSpace(5)->remoteIntensityOverride()->value(), 0.2);
    EXPECT_EQ(m_groups.findGroup(11)->remoteIntensityOverride()->value(), 0.4);
}

TEST_F(GroupsAndSpacesCommsTest, ResetOverridesPutsEveryValueBackToNeutral)
{
    emit m_comms->spaceIntensityMasterChanged(3, 0.1);
    emit m_comms->spaceIntensityOverrideChanged(5, 0.2);
    emit m_comms->groupColourTemperatureOverrideChanged(11, 0.7, 0.2);
    // Neutral depends on the kind of value: 1.0 for a master, which then dims nothing, and -1 for
    // an override, meaning none is set. The reset stays local and sends nothing to the host.
    m_spaces.resetOverrides();
    m_groups.resetOverrides();
    EXPECT_EQ(m_spaces.findSpace(3)->remoteIntensityMaster()->value(), 1.0);
    EXPECT_EQ(m_spaces.findSpace(5)->remoteIntensityOverride()->value(), -1.0);
    EXPECT_EQ(m_groups.findGroup(11)->remoteColourTemperatureOverride()->intensity().value(), -1.0);
    EXPECT_EQ(m_groups.findGroup(11)->remoteColourTemperatureOverride()->colourTemperature().value(), -1.0);
    EXPECT_TRUE(m_comms->calls.isEmpty());
}

TEST(GroupsAndSpacesInQml, ListViewsReadTheRolesByName)
{
    Touch::GroupObjectModel groups;
    Touch::SpaceObjectModel spaces;
    // Maps the numeric roles to the names that the delegate expressions below use; a role left out
    // here has no name in QML.
    RoleNamesProxy namedGroups(&groups, {{257, "groupId"}, {258, "userNumber"}, {259, "name"}, {263, "colourOverride"}});
    RoleNamesProxy namedSpaces(&spaces, {{257, "spaceId"}, {260, "name"}, {261, "childSpaces"}, {262, "sceneIds"}});
    QmlListView groupList(&namedGroups, QStringLiteral("userNumber + ':' + name + ':' + colourOverride"));
    QmlListView spaceList(&namedSpaces, QStringLiteral("name + ':' + childSpaces.length + ':' + sceneIds.join(',')"));
    // Checked while the models are still empty, so a QML error stops the test here with its
    // message instead of appearing later as a wrong list of texts.
    ASSERT_TRUE(groupList.isValid()) << groupList.errors().toStdString();
    ASSERT_TRUE(spaceList.isValid()) << spaceList.errors().toStdString();

    groups.addGroup(1, groupProperties(7, "Bar"), 1, pages({{Touch::ColourOverride, 0}}));
    groups.addGroup(2, groupProperties(2, "Hall"), 1, {});
    spaces.addSpace(1, spaceEntry(1, "Root", {2, 3}, {{4, {1, "a"}}, {6, {2, "b"}}}), Touch::NO_ID, {});
    EXPECT_EQ(groupList.texts(), (QStringList{"2:Hall:false", "7:Bar:true"}));
    // Two child ids and scenes 4 and 6 give "Root:2:4,6". The children count although no spaces 2
    // and 3 were added.
    EXPECT_EQ(spaceList.texts(), (QStringList{"Root:2:4,6"}));

    groups.clear();
    EXPECT_TRUE(groupList.texts().isEmpty());
}

} // namespace touch_engine_test
