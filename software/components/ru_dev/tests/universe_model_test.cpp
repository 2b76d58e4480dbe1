/*
 * Checks the universe table model, its filter and sort proxy, and the element the proxy sorts by.
 * The fixture commits nine universes with their supplies and remote devices, then rebuilds the
 * model, so each test starts with nine rows. Later edits reach the model only through
 * commitUniverses(), which forwards the array's change signal, or through the patch cache's own
 * signal. Item model testers watch the model, and the proxy in the sorting test, and abort on a
 * broken model contract.
 */
#include <gtest/gtest.h>

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include "appengine/usage_tracker.h"
#include "archive/array_transponder.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "output/kinet_power_supply.h"
#include "output/remote_device.h"
#include "output/universe.h"
#include "patch/patch_cache.h"
#include "ru_dev/models/universe_filter_model.h"
#include "ru_dev/models/universe_model.h"
#include "ru_dev/models/universe_sort_element.h"
#include "scratch_project_database.h"

namespace universe_model_test {

// The value the owner and Art-Net roles give when they do not apply, as for a DMX universe. Zero
// could not serve, since 0 is a real owner id here: KINET belongs to supply 0.
constexpr uint32_t NONE = 0xFFFFFFFFu;

// The universes of the tests, by id.
enum : Archive::ObjectId {
    ART_NET = 0,      // port-address 0x1234
    DMX = 1,          // output 0
    KINET = 2,        // port index 2 of supply 0 (number 5)
    KINET_ORPHAN = 3, // port index 2 of a supply that does not exist
    DALI_LOCAL = 4,   // interface 3, the controller's own
    DALI_REMOTE = 5,  // interface 4, on remote device 2
    KUV_BETA = 6,     // remote device 0, named "Beta"
    KUV_ALPHA = 7,    // remote device 1, named "alpha"
    SACN = 8,         // universe number 9
};

// Member order matters: the model is built after the scratch database and destroyed before it, and
// the tester is destroyed before the model it watches.
class UniverseModelTest : public ::testing::Test
{
    ScratchProjectDatabase m_scratch;

protected:
    void SetUp() override
    {
        // Everything below goes into one commit. The model does not listen during the setup, which
        // is why it is rebuilt by hand at the end.
        Archive::EditContext context;
        UsageTracker::getOrCreateAll();
        auto* supply = new KinetPowerSupply();
        UserObjectId supplyId;
        supplyId.setNumber(5);
        supply->setUserObjectId(supplyId);
        addNewObject(0, supply);
        // Type and number form the device key. Only the first two devices have names, which the
        // sorting test needs.
        const struct
        {
            Archive::ObjectId id;
            uint8_t type;
            uint8_t number;
            const char* name;
        } devices[] = {{0, 'r', 3, "Beta"}, {1, 'r', 1, "alpha"}, {2, 's', 7, ""}};
        for (const auto& d : devices) {
            auto* device = new RemoteDevice(RDKey(d.type, d.number));
            device->setName(QString::fromLatin1(d.name));
            addNewObject(d.id, device);
        }
        // Makes remote device 2 the provider of interface 4. Interface 3 gets no provider, so
        // DALI_LOCAL reports no owner while DALI_REMOTE reports 2.
        UsageTracker::addDaliInterfaceProvider(4, DaliInterfaceProvider{RemoteDevice::ARRAY_ID, 2, 0});
        // For KiNET the second argument is the supply's object id and the third the port index.
        // Supply 7 is never created, which makes KINET_ORPHAN an orphan.
        const std::pair<Archive::ObjectId, UniverseAddress> universes[] = {
            {ART_NET, UniverseAddress(UniverseAddress::ArtNet, 0x1234)},
            {DMX, UniverseAddress(UniverseAddress::Dmx, 0)},
            {KINET, UniverseAddress(UniverseAddress::Kinet, 0, 2)},
            {KINET_ORPHAN, UniverseAddress(UniverseAddress::Kinet, 7, 2)},
            {DALI_LOCAL, UniverseAddress(UniverseAddress::Dali, 3)},
            {DALI_REMOTE, UniverseAddress(UniverseAddress::Dali, 4)},
            {KUV_BETA, UniverseAddress(UniverseAddress::KuvDmx, 0)},
            {KUV_ALPHA, UniverseAddress(UniverseAddress::KuvDmx, 1)},
            {SACN, UniverseAddress(UniverseAddress::Sacn, 9)},
        };
        for (const auto& [id, address] : universes)
            addNewObject(id, new Universe(0, address));
        context.commit();
        model.rebuild();
    }

    // Finds the row by object id, so tests do not depend on where a universe sits in the table.
    QVariant value(Archive::ObjectId universe, int role, int column = 0) const
    {
        return model.index(model.rowOfObject(universe), column).data(role);
    }

    // Runs edit in its own context and passes the resulting array change to the model. The
    // transponder is set up before the commit so that it hears the change, and it lives only for
    // this call; edits committed any other way would leave the rows as they were.
    template <class F>
    void commitUniverses(F&& edit)
    {
        Archive::ArrayTransponder universes(Universe::ARRAY_ID, [this](const Archive::ArrayChangeSignal& signal) {
            model.onUniverseArrayChanged(signal);
        });
        Archive::EditContext context;
        edit();
        context.commit();
    }

    UniverseModel model{PatchCache::instance(), 0};
    // Fatal mode stops the test program as soon as a signal or index breaks the rules of Qt's item
    // models, even if no expectation looks at it.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(UniverseModelTest, RolesDescribeTheAddressOwnerAndNumbers)
{
    ASSERT_EQ(model.rowCount(), 9);
    EXPECT_EQ(model.columnCount(), 3);
    // Worked values: 0x1234 is 4660, its high byte 0x12 is 18, and 0x123 without the last digit is
    // 291. The KiNET number joins supply number and port index, 5 * 256 + 2 = 1282, and its
    // display number is the port index plus one, 3. With no supply the number drops to 0, but the
    // port still shows as 3. For KUV both numbers are the device key, type in the high byte.
    const struct
    {
        Archive::ObjectId universe;
        int role;
        int column;
        QVariant expected;
    } rows[] = {
        {ART_NET, Qt::DisplayRole, 1, QStringLiteral("18/3/4 (4660)")},
        {ART_NET, UniverseModel::ArtNetNetRole, 0, 18},
        {ART_NET, UniverseModel::ArtNetSubNetRole, 0, 291},
        {ART_NET, UniverseModel::NumberRole, 0, 4660},
        {ART_NET, UniverseModel::KindRole, 0, 4},
        {DMX, Qt::DisplayRole, 2, 1},
        {DMX, UniverseModel::DisplayNumberRole, 0, 1},
        {DMX, UniverseModel::NumberRole, 0, 0},
        {DMX, UniverseModel::ArtNetNetRole, 0, NONE},
        {DMX, UniverseModel::ControllerRole, 0, 0u},
        {DMX, UniverseModel::OwnerIdRole, 0, NONE},
        {DMX, ObjectIdRole, 0, uint(DMX)},
        {KINET, UniverseModel::NumberRole, 0, 1282},
        {KINET, UniverseModel::DisplayNumberRole, 0, 3},
        {KINET, UniverseModel::OwnerIdRole, 0, 0u},
        {KINET_ORPHAN, UniverseModel::NumberRole, 0, 0},
        {KINET_ORPHAN, UniverseModel::DisplayNumberRole, 0, 3},
        {DALI_LOCAL, UniverseModel::OwnerIdRole, 0, NONE},
        {DALI_REMOTE, UniverseModel::OwnerIdRole, 0, 2u},
        {KUV_BETA, UniverseModel::NumberRole, 0, ('r' << 8) | 3},
        {KUV_BETA, UniverseModel::DisplayNumberRole, 0, ('r' << 8) | 3},
        {KUV_BETA, UniverseModel::OwnerIdRole, 0, 0u},
        {SACN, UniverseModel::PatchedChannelsRole, 0, 0u},
        {SACN, Qt::DecorationRole, 0, QVariant()},
    };
    for (const auto& row : rows) {
        const QVariant actual = value(row.universe, row.role, row.column);
        // Validity is compared separately because an invalid variant and an empty string both
        // convert to empty text. Comparing as text lets signed and unsigned numbers match.
        EXPECT_EQ(actual.isValid(), row.expected.isValid()) << "universe " << row.universe << " role " << row.role;
        EXPECT_EQ(actual.toString(), row.expected.toString())
            << "universe " << row.universe << " role " << row.role << " column " << row.column;
    }
    EXPECT_EQ(value(DMX, Qt::DisplayRole, 1), value(DMX, Qt::DisplayRole, 0)) << "only Art-Net has its own text";
    // A row past the end must give an invalid value, not the data of some other universe.
    EXPECT_FALSE(model.index(20, 0).data(UniverseModel::NumberRole).isValid());
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
}

TEST_F(UniverseModelTest, SortElementsPutNamedKuvDevicesLastByCharacterCode)
{
    // Takes the element out of the variant by its C++ type. If the role held another type, value()
    // would give a default element, and the checks on "Beta" and 1282 would fail.
    const auto element = [&](Archive::ObjectId id) {
        return value(id, UniverseModel::SortElementRole).value<UniverseSortElement>();
    };
    EXPECT_EQ(element(KUV_BETA).name, QStringLiteral("Beta"));
    EXPECT_EQ(element(KINET).number, 1282);
    EXPECT_TRUE(element(KINET).name.isEmpty());

    UniverseFilterModel filter;
    filter.setSourceModel(&model);
    QAbstractItemModelTester filterTester(&filter, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // A new filter has no output type and hides all rows; tests and callers have to choose one
    // before they see anything.
    EXPECT_EQ(filter.rowCount(), 0) << "no output type shows nothing";
    filter.setOutputType(UniverseFilterModel::ALL_UNIVERSES);
    EXPECT_EQ(filter.rowCount(), 9);
    filter.setSortRole(UniverseModel::SortElementRole);
    filter.sort(0);
    // Named devices come last, and by name alone: "B" before "a".
    EXPECT_EQ(filter.index(7, 0).data(ObjectIdRole).toUInt(), uint(KUV_BETA));
    // Character code order puts 'B' (66) before 'a' (97). An order that ignores case would swap
    // these last two rows.
    EXPECT_EQ(filter.index(8, 0).data(ObjectIdRole).toUInt(), uint(KUV_ALPHA));

    // Narrowing to KiNET leaves two rows. By number the orphan with 0 comes before KINET with
    // 1282, and the new order takes effect without another call to sort().
    filter.setOutputType(UniverseAddress::Kinet);
    filter.setSortRole(UniverseModel::NumberRole);
    ASSERT_EQ(filter.rowCount(), 2);
    EXPECT_EQ(filter.index(0, 0).data(ObjectIdRole).toUInt(), uint(KINET_ORPHAN));
}

// Checks the order in both directions and equality on their own. Two elements can be neither less
// nor greater and still differ: "alpha" 1 and "alpha" 2 tie in the order but are not equal, so a
// tie must not be read as equality.
TEST(UniverseSortElement, OrderAndEquality)
{
    const UniverseSortElement unnamed5{QString(), 5};
    const UniverseSortElement unnamed9{QString(), 9};
    const UniverseSortElement alpha1{QStringLiteral("alpha"), 1};
    const UniverseSortElement alpha2{QStringLiteral("alpha"), 2};
    const UniverseSortElement beta0{QStringLiteral("Beta"), 0};
    const struct
    {
        const char* what;
        UniverseSortElement a;
        UniverseSortElement b;
        bool less;
        bool greater;
        bool equal;
    } rows[] = {
        {"unnamed by number", unnamed5, unnamed9, true, false, false},
        {"unnamed before named", unnamed9, alpha1, true, false, false},
        {"names by character code", beta0, alpha1, true, false, false},
        {"the same name ignores numbers in the order", alpha1, alpha2, false, false, false},
        {"the same name and number", alpha1, alpha1, false, false, true},
        {"unnamed equal", unnamed5, unnamed5, false, false, true},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.a < row.b, row.less) << row.what;
        EXPECT_EQ(row.b < row.a, row.greater) << row.what;
        EXPECT_EQ(row.a == row.b, row.equal) << row.what;
    }
    // Registration comes first so that the type can be found by its name on the next line.
    UniverseSortElement::registerMetaType();
    EXPECT_EQ(QMetaType::fromName("UniverseSortElement"), QMetaType::fromType<UniverseSortElement>());
    // Variants compare through the type's own operators, so a proxy that sees only variants can
    // order these elements.
    EXPECT_EQ(QVariant::compare(QVariant::fromValue(beta0), QVariant::fromValue(alpha1)), QPartialOrdering::Less);
    EXPECT_TRUE(QVariant::fromValue(alpha1) == QVariant::fromValue(alpha1));
}

TEST_F(UniverseModelTest, OnlyChangesOfControllerKindOrUsedAddressFieldsAnnounceTheRow)
{
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Commits a real change to the universe object, so the model does get a signal and has to
    // decide that no row data changed.
    commitUniverses([] { Archive::edit<Universe>(DMX)->insertPatchRecord(PatchRecord(0, 0, 0, 4)); });
    EXPECT_EQ(changed.count(), 0) << "a patch change is not the row's";

    // Replaces the whole universe but keeps its object id; the address number goes from 9 to 10,
    // so the row stays and only its data is announced.
    commitUniverses([] {
        auto universe = Archive::edit<Universe>(SACN);
        *universe = Universe(0, UniverseAddress(UniverseAddress::Sacn, 10));
    });
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), model.rowOfObject(SACN));
    EXPECT_EQ(value(SACN, UniverseModel::NumberRole).toUInt(), 10u);

    // Feeds the predicate pairs of universes that differ in one field. In the row with the unused
    // high half, 0x10000 and 0x20000 have the same low 16 bits, zero, so both mean DMX number 0
    // and nothing is announced.
    const struct
    {
        const char* what;
        Universe before;
        Universe after;
        bool relevant;
    } rows[] = {
        {"the controller", Universe(0, UniverseAddress(1, 0)), Universe(1, UniverseAddress(1, 0)), true},
        {"the kind", Universe(0, UniverseAddress(1, 0)), Universe(0, UniverseAddress(16, 0)), true},
        {"a KiNET port", Universe(0, UniverseAddress(8, 1, 0)), Universe(0, UniverseAddress(8, 1, 1)), true},
        {"a KUV device", Universe(0, UniverseAddress(64, 1)), Universe(0, UniverseAddress(64, 2)), true},
        {"a DALI interface", Universe(0, UniverseAddress(512, 1)), Universe(0, UniverseAddress(512, 2)), true},
        {"a DMX number", Universe(0, UniverseAddress(1, 0)), Universe(0, UniverseAddress(1, 1)), true},
        {"the unused high half of a DMX value", Universe(0, UniverseAddress(1, 0x10000)),
         Universe(0, UniverseAddress(1, 0x20000)), false},
        {"the same address", Universe(0, UniverseAddress(8, 1, 1)), Universe(0, UniverseAddress(8, 1, 1)), false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(UniverseModel::isRelevantChange(row.before, row.after), row.relevant) << row.what;
}

TEST_F(UniverseModelTest, RowsFollowAddedAndRemovedUniverses)
{
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // Adds and removes in a single commit, so the model has to report both an insertion and a
    // removal from one change signal.
    commitUniverses([] {
        addNewObject(20, new Universe(0, UniverseAddress(UniverseAddress::Sacn, 1)));
        Archive::remove(Universe::ARRAY_ID, Archive::get(Universe::ARRAY_ID, DMX));
    });
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(model.rowOfObject(DMX), -1);
    // Nine rows plus one minus one leaves nine. Id 20 is the highest, so it takes the last row, 8.
    EXPECT_EQ(model.rowOfObject(20), 8);

    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // Clearing is announced as one reset, not as nine row removals.
    model.clear();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(UniverseModelTest, APatchChangeAnnouncesThePatchedChannelsOfEveryRow)
{
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Only SACN is named as changed, yet the model announces rows 0 to 8 in one signal. The role
    // list limits it to the patched channels, so views need not fetch the other roles again.
    emit PatchCache::instance()->patchChanged({SACN}, {});
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), model.index(0, 0));
    EXPECT_EQ(changed[0][1].toModelIndex(), model.index(8, 0));
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{UniverseModel::PatchedChannelsRole});

    // With no rows there is no valid index to put in the signal, so the count must stay at 1.
    model.clear();
    emit PatchCache::instance()->patchChanged({SACN}, {});
    EXPECT_EQ(changed.count(), 1) << "nothing to announce without rows";
}

} // namespace universe_model_test
