#include <gtest/gtest.h>

#include <QSignalSpy>

#include "archive/array_transponder.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "kinet_library/kinet_power_supply_model.h"
#include "kinet_test_support.h"
#include "output/free_user_numbers.h"
#include "output/kinet_power_supply.h"
#include "naming/object_names.h"
#include "output/universe.h"

namespace {

std::vector<size_t> bitsOf(const QVariant& value)
{
    std::vector<size_t> bits;
    const bitvector set = value.value<bitvector>();
    for (auto bit = set.find_first(); bit != bitvector::npos; bit = set.find_next(bit))
        bits.push_back(bit);
    return bits;
}

class KinetPowerSupplyModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        supplies.callback = [this](const Archive::ArrayChangeSignal& change) {
            model.onKinetPowerSupplyArrayChanged(change);
        };
        universes.callback = [this](const Archive::ArrayChangeSignal& change) { model.onUniverseArrayChanged(change); };
        kinet_test::attachTester(&model);
    }

    Archive::ObjectId addSupply(int number, const QString& name, uint32_t address, uint32_t ports = 2)
    {
        Archive::EditContext context;
        const Archive::ObjectId id = KinetPowerSupply::create({QStringLiteral("PDS-150e"), ports, 1, false}, number,
                                                              name, address, pool);
        context.commit();
        pool.reserve(uint32_t(number), false);
        return id;
    }

    // The universe on one port of a supply.
    Archive::ObjectId universeOn(Archive::ObjectId supply, uint16_t port)
    {
        auto it = Archive::iterate<Universe>();
        while (it.advance()) {
            if (it->address().kind() == UniverseAddress::Kinet && it->address().value() == supply
                && it->address().port() == port)
                return it.current().objectId();
        }
        return Archive::INVALID_OBJECT;
    }

    void moveUniverse(Archive::ObjectId universeId, Archive::ObjectId supply, uint16_t port)
    {
        Archive::EditContext context;
        auto universe = Archive::edit<Universe>(universeId);
        *universe = Universe(0, UniverseAddress(UniverseAddress::Kinet, supply, port));
        context.commit();
    }

    kinet_test::CurrentProject project;
    FreeUserNumbers pool{80};
    kinet_test::ProjectArraysUsage usage;
    KinetPowerSupplyModel model{&usage};
    Archive::ArrayTransponder supplies{KinetPowerSupply::ARRAY_ID};
    Archive::ArrayTransponder universes{Universe::ARRAY_ID};
};

TEST_F(KinetPowerSupplyModelTest, RowsShowNumberTypeNameAndAddress)
{
    addSupply(1, QStringLiteral("Roof"), 0x0A000005);
    const Archive::ObjectId second = addSupply(2, QString(), 0x0A000006);
    model.reset();
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("IP Address"));
    EXPECT_FALSE(model.headerData(4, Qt::Horizontal).isValid());
    EXPECT_EQ(model.index(0, 0).data(), QVariant(1u));
    EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("PDS-150e"));
    EXPECT_EQ(model.index(0, 2).data().toString(), QStringLiteral("Roof"));
    EXPECT_EQ(model.index(0, 3).data().toString(), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(model.index(0, 3).data(Qt::EditRole), QVariant(167772165u));
    EXPECT_EQ(model.index(1, 2).data(KinetPowerSupplyModel::NameOrTypeRole).toString(), QStringLiteral("PDS-150e"));
    EXPECT_EQ(model.index(1, 3).data(ObjectIdRole), QVariant(uint(second)));
    EXPECT_EQ(model.flags(model.index(0, 0)), Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    EXPECT_EQ(model.indexOfPowerSupply(second), model.index(1, 0));
    EXPECT_FALSE(model.indexOfPowerSupply(77).isValid());
    EXPECT_NE(model.qt_metacast("KinetPowerSupplyMapperInterface"), nullptr);

    // The base model refuses every edit.
    for (int column = 0; column < 4; ++column)
        EXPECT_FALSE(model.setData(model.index(0, column), QVariant(3u))) << column;
    EXPECT_EQ(model.index(0, 0).data(), QVariant(1u));
}

TEST_F(KinetPowerSupplyModelTest, UniverseSetsFollowSuppliesAndUniverses)
{
    model.reset();
    const Archive::ObjectId supply = addSupply(1, QStringLiteral("A"), 0x0A000005, 3);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(bitsOf(model.index(0, 2).data(KinetPowerSupplyModel::UniverseSetRole)),
              (std::vector<size_t>{1, 2, 3})) << "ports 0 to 2 are seen as universes 1 to 3";
    {
        // Room for the universe to move to port 5.
        Archive::EditContext context;
        Archive::edit<KinetPowerSupply>(supply)->setPortCount(8);
        context.commit();
    }

    // Moving the universe of port 2 to port 5 renumbers it from 3 to 6: the supply's set
    // follows and its row is announced.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    moveUniverse(universeOn(supply, 2), supply, 5);
    EXPECT_EQ(bitsOf(model.index(0, 0).data(KinetPowerSupplyModel::UniverseSetRole)), (std::vector<size_t>{1, 2, 6}));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>(), model.index(0, 0));
    EXPECT_EQ(changed.at(0).at(1).value<QModelIndex>(), model.index(0, 3));

    // Deleting the supply removes its row and its set.
    {
        Archive::EditContext context;
        Archive::remove(KinetPowerSupply::ARRAY_ID, Archive::getCurrent<KinetPowerSupply>(supply));
        context.commit();
    }
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.universeSet(supply), nullptr);
}

TEST_F(KinetPowerSupplyModelTest, UniverseNumbersBeyondFortyGrowTheSet)
{
    model.reset();
    const Archive::ObjectId supply = addSupply(1, QStringLiteral("Wide"), 0x0A000005, 60);
    const bitvector* set = model.universeSet(supply);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->size(), 61u);
    EXPECT_EQ(set->count(), 60u);
    EXPECT_TRUE(set->test(60));
}

TEST_F(KinetPowerSupplyModelTest, UniverseSetsComeFromTheUsageLookupOnly)
{
    // Without a usage index the universes that the arrays hold are not looked for.
    KinetPowerSupplyModel bare;
    const Archive::ObjectId supply = addSupply(1, QStringLiteral("A"), 0x0A000005, 3);
    bare.reset();
    ASSERT_EQ(bare.rowCount(), 1);
    EXPECT_EQ(bare.universeSet(supply), nullptr);
    model.reset();
    ASSERT_NE(model.universeSet(supply), nullptr);
}

TEST(KinetPowerSupplyName, StoredNameLabelAndNumber)
{
    kinet_test::CurrentProject project;
    FreeUserNumbers pool(80);
    Archive::ObjectId named = Archive::INVALID_OBJECT;
    Archive::ObjectId unnamed = Archive::INVALID_OBJECT;
    {
        Archive::EditContext context;
        named = KinetPowerSupply::create({QStringLiteral("PDS-150e"), 1, 1, false}, 4, QStringLiteral("Roof"),
                                         0x0A000001, pool);
        unnamed = KinetPowerSupply::create({QStringLiteral("MPC8"), 1, 1, false}, 5, QString(), 0x0A000002, pool);
        context.commit();
    }
    bool usedDefault = true;
    EXPECT_EQ(ObjectNames::kinetPowerSupplyName(named, false, false, &usedDefault), QStringLiteral("Roof"));
    EXPECT_FALSE(usedDefault);
    EXPECT_EQ(ObjectNames::kinetPowerSupplyName(named, true), QStringLiteral("4: Roof"));
    EXPECT_EQ(ObjectNames::kinetPowerSupplyName(unnamed), QString());
    EXPECT_EQ(ObjectNames::kinetPowerSupplyName(unnamed, true, true, &usedDefault), QStringLiteral("5: MPC8"));
    EXPECT_TRUE(usedDefault);
    EXPECT_EQ(ObjectNames::kinetPowerSupplyName(999), QString());
}

} // namespace
