/*
 * Gives RdmKeyMappingModel lists of discovered devices and checks the entries it makes of them
 * against a small in-memory fixture library. The fixture fills that library before each test with
 * one type of a single patch group and one of two. Each test builds its own model on a pointer to
 * the library, calls setDevices and compares entries, roles and signals. The second test then
 * edits an entry through setData and rebuilds the list under a kept index.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include "fixture_library/fixture_library.h"
#include "helpers/rdm_discovery/rdm_key_mapping_model.h"
#include "output/fixture_model.h"

namespace rdm_key_mapping_model_test {

using Model = RdmKeyMappingModel;
constexpr uint16_t Maker = 0x4f52;
// The leading 3 is the number under which SetUp adds the manufacturer.
constexpr FixtureModelKey WashType(3, 8, 0);
constexpr FixtureModelKey BarType(3, 9, 0);
const RdmKey WashKey(Maker, 0x0200, 1);
const RdmKey BarKey(Maker, 0x0300, 1);
// No library type carries this key. Its 0x0100 sorts before the wash's 0x0200, so its entry comes
// first however the devices are ordered.
const RdmKey UnknownKey(Maker, 0x0100, 1);

class RdmKeyMappingModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        library.addManufacturer({3, Maker, QStringLiteral("Acme Lights")});
        // The wash has one patch group of 10 channels (group 4); the bar has two.
        addType(WashType, QStringLiteral("Wash"), WashKey, {{{4, 10}}});
        // One element with two patch points of 2 and 1 channels. A footprint of 3 therefore
        // matches the type, yet no single group can be named and the entry gets 256.
        addType(BarType, QStringLiteral("Bar"), BarKey, {{{0, 2}, {1, 1}}});
    }

    void addType(FixtureModelKey key, const QString& name, const RdmKey& rdmKey,
                 const std::vector<std::vector<PatchPointData>>& elements)
    {
        FixtureModel type;
        type.spec.key = key;
        type.spec.name = name;
        type.spec.rdmKeys = {rdmKey};
        type.elements.resize(elements.size());
        for (size_t i = 0; i < elements.size(); ++i)
            type.elements[i].patchPoints = elements[i];
        library.addFixtureModel(type, LibrarySource::SystemLibrary, QString());
    }

    FixtureLibrary library{QString(), QString(), QString()};
};

struct EntryCase
{
    std::string name;
    std::vector<Model::Reported> devices;
    std::vector<Model::Entry> entries;
    bool unknown;
};

// With both end iterators given, std::equal also compares the lengths, so a missing or surplus
// entry is a mismatch and not a read past the end.
bool sameEntries(const std::vector<Model::Entry>& a, const std::vector<Model::Entry>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Model::Entry& x, const Model::Entry& y) {
        return x.rdmKey == y.rdmKey && x.fixtureModelKey == y.fixtureModelKey && x.patchGroup == y.patchGroup
               && x.footprint == y.footprint;
    });
}

TEST_F(RdmKeyMappingModelTest, EntriesAreTheDistinctKeysOfUnlinkedDevicesWithTheLibrarysTypes)
{
    const std::vector<EntryCase> cases = {
        {"one entry per key, the footprint of the first after sorting",
         {{WashKey, false, 10}, {UnknownKey, false, 6}, {WashKey, false, 12}},
         {{UnknownKey, FixtureModelKey(), 256, 6}, {WashKey, WashType, 4, 10}}, true},
        {"devices that are fixtures already never appear", {{UnknownKey, true, 6}, {WashKey, false, 10}},
         {{WashKey, WashType, 4, 10}}, false},
        {"a type with two patch groups has none", {{BarKey, false, 3}}, {{BarKey, BarType, 256, 3}}, false},
        {"a footprint the library's type does not patch leaves the type to the user", {{WashKey, false, 8}},
         {{WashKey, FixtureModelKey(), 256, 8}}, true},
        {"a device wider than a universe has no entry", {{UnknownKey, false, 513}}, {}, false},
        {"nothing discovered", {}, {}, false},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        Model model(&library);
        // Attached before setDevices so that it watches the rows change; in Fatal mode a breach of
        // the item model contract aborts the run.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setDevices(c.devices);
        EXPECT_TRUE(sameEntries(model.entries(), c.entries));
        EXPECT_EQ(model.hasUnknownTypes(), c.unknown);
        // Asserted, because the loop uses the model's rows to index the expected entries.
        ASSERT_EQ(model.rowCount(), int(c.entries.size()));
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row);
            EXPECT_EQ(index.data(Model::RdmKeyRole).value<RdmKey>(), c.entries[size_t(row)].rdmKey);
            EXPECT_EQ(index.data(Model::FixtureModelKeyRole).value<FixtureModelKey>(),
                      c.entries[size_t(row)].fixtureModelKey);
            EXPECT_EQ(index.data(Model::FootprintRole).toUInt(), c.entries[size_t(row)].footprint);
            EXPECT_FALSE(index.data(Qt::DisplayRole).isValid());
        }
    }
}

TEST_F(RdmKeyMappingModelTest, ChoosingTypesChangesTheEntryAndAnnouncesUnknownTypes)
{
    Model model(&library);
    QSignalSpy unknown(&model, &Model::unknownTypeCountChanged);
    model.setDevices({{UnknownKey, false, 10}, {WashKey, false, 10}});
    EXPECT_EQ(unknown.size(), 1) << "from no entries to an unknown one";
    EXPECT_EQ(model.typeForKey(UnknownKey), std::make_pair(FixtureModelKey(), 0));
    EXPECT_EQ(model.typeForKey(WashKey), std::make_pair(WashType, 4));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Row 0 is the unknown key, by the sort order. The index must be persistent: the model can
    // invalidate it on a rebuild, while a plain QModelIndex would go on looking valid.
    const QPersistentModelIndex first = model.index(0);
    // Only the type is given; the model finds the patch group itself, 4 for the wash. The unknown
    // count falls from 1 to 0, which is the second signal.
    EXPECT_TRUE(model.setData(first, QVariant::fromValue(WashType)));
    EXPECT_EQ(unknown.size(), 2);
    EXPECT_FALSE(model.hasUnknownTypes());
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(model.typeForKey(UnknownKey), std::make_pair(WashType, 4));

    EXPECT_TRUE(model.setData(first, QVariant::fromValue(BarType)));
    EXPECT_EQ(unknown.size(), 2) << "still known";
    EXPECT_EQ(model.typeForKey(UnknownKey), std::make_pair(BarType, 256));

    // A value that holds no type still counts as an edit: it clears the choice, and the count goes
    // from 0 back to 1.
    EXPECT_TRUE(model.setData(first, QStringLiteral("not a type")));
    EXPECT_EQ(unknown.size(), 3);
    EXPECT_TRUE(model.hasUnknownTypes());

    // The list is rebuilt each time the devices page is left: an index kept from before
    // no longer names an entry.
    model.setDevices({{WashKey, false, 10}});
    EXPECT_FALSE(first.isValid());
    EXPECT_FALSE(model.setData(first, QVariant::fromValue(WashType)));
    // 256 is thus the answer both for a type with several groups and for one that is not found.
    EXPECT_EQ(model.patchGroupOf(FixtureModelKey(3, 99, 0)), 256) << "not in the library";
}

} // namespace rdm_key_mapping_model_test
