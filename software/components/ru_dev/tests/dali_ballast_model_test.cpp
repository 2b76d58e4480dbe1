/*
 * The tests drive a list model that keeps a state, a random address and group bits for the
 * addresses of a DALI bus, and shows as rows only those where a ballast or a clash was found.
 * Changes of state reset the model and then emit ballastsChanged, while group bits change in
 * silence. The fixture counts both signals with spies, and a model tester stops the run if the
 * model breaks the item model contract.
 */
#include <gtest/gtest.h>

#include <QtCore/QStringList>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include "ru_dev/models/dali_ballast_model.h"

namespace dali_ballast_model_test {

class DaliBallastModelTest : public ::testing::Test
{
protected:
    // Gives one text per row, with "!" added for a clash. The shown number is the address plus
    // one, so a clash at address 9 reads "10!".
    QStringList rows() const
    {
        QStringList texts;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row, 0);
            texts.append(index.data().toString() + (index.data(DaliBallastModel::ClashRole).toBool() ? "!" : ""));
        }
        return texts;
    }

    // The model has to be declared first: the tester and the spies take its address when they are
    // built, and are destroyed before it.
    DaliBallastModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    QSignalSpy changed{&model, &DaliBallastModel::ballastsChanged};
    QSignalSpy resets{&model, &QAbstractItemModel::modelReset};
};

TEST_F(DaliBallastModelTest, ANewModelKnowsNothing)
{
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.firstSlotInState3(), -1);
    EXPECT_FALSE(model.hasPresentBallast());
    for (int address = 0; address < DaliBallastModel::SLOT_COUNT; ++address) {
        EXPECT_EQ(model.ballastState(address), 0u);
        // An address with no random address reads as all 24 bits set, which is also what a move or
        // a reset leaves behind.
        EXPECT_EQ(model.randomAddress(address), 0xFFFFFFu);
        EXPECT_FALSE(model.groupsKnown(address));
    }
}

TEST_F(DaliBallastModelTest, PresentAndClashAddressesAreTheRows)
{
    model.setBallastState(4, DaliBallastModel::Present);
    model.setBallastState(9, DaliBallastModel::Clash);
    EXPECT_EQ(rows(), (QStringList{"5", "10!"}));
    // The role gives the raw address 9, where the display text says 10.
    EXPECT_EQ(model.index(1, 0).data(DaliBallastModel::AddressRole), QVariant(uint(9)));
    // An unknown role, and a row past the two that exist, both give an invalid variant.
    EXPECT_FALSE(model.index(0, 0).data(Qt::UserRole + 9).isValid());
    EXPECT_FALSE(model.index(5, 0).data().isValid());
    EXPECT_TRUE(model.hasPresentBallast());
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(resets.count(), 2);

    // A listed address stays listed when it is found free, until its state is cleared.
    model.setBallastState(4, DaliBallastModel::Empty);
    EXPECT_EQ(rows(), (QStringList{"5", "10!"}));
    EXPECT_EQ(model.firstSlotInState3(), 4);
    EXPECT_FALSE(model.hasPresentBallast());
    // Clearing takes the address off the list but leaves its stored state, which still reads
    // Empty.
    model.clearBallastState(4);
    EXPECT_EQ(rows(), (QStringList{"10!"}));
    EXPECT_EQ(model.ballastState(4), uint32_t(DaliBallastModel::Empty));
    // Here -1 means the whole list: the last row goes, while address 9 keeps its Clash state.
    model.clearBallastState(-1);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.ballastState(9), uint32_t(DaliBallastModel::Clash));
}

TEST_F(DaliBallastModelTest, TheSignalComesAfterTheResetHasEnded)
{
    // This happens before the listeners are connected, so its signals are not in the recorded
    // order.
    model.setBallastState(2, DaliBallastModel::Present);
    QStringList order;
    // No row count can be -1, so a later 0 proves that the handler ran and already saw the
    // shortened list.
    int rowsSeen = -1;
    QObject::connect(&model, &QAbstractItemModel::modelAboutToBeReset, [&] { order.append("begin"); });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { order.append("end"); });
    QObject::connect(&model, &DaliBallastModel::ballastsChanged, [&] {
        order.append("changed");
        rowsSeen = model.rowCount();
    });
    // The second round clears a list that is already empty and still sends the full sequence.
    for (const int address : {2, -1}) {
        order.clear();
        model.clearBallastState(address);
        EXPECT_EQ(order, (QStringList{"begin", "end", "changed"})) << address;
        EXPECT_EQ(rowsSeen, 0);
    }
    order.clear();
    model.resetBallasts();
    model.setBallastState(1, DaliBallastModel::Present);
    // A move changes two addresses but makes one reset and one signal, so the three calls give
    // nine entries.
    model.moveBallast(1, 3);
    EXPECT_EQ(order, (QStringList{"begin", "end", "changed", "begin", "end", "changed", "begin", "end", "changed"}));
}

TEST_F(DaliBallastModelTest, MovingABallastCarriesItsRandomAddress)
{
    model.setBallastState(9, DaliBallastModel::Present);
    // The bytes go in from low to high: 0x03, 0x02, 0x01 reads back as 0x010203.
    model.setRandomAddress(9, 0x03, 0x02, 0x01);
    EXPECT_EQ(model.randomAddress(9), 0x010203u);
    EXPECT_EQ(model.randomAddressByte(9, DaliBallastModel::HighByte), 0x01);
    model.moveBallast(9, 12);
    EXPECT_EQ(rows(), (QStringList{"13"}));
    EXPECT_EQ(model.randomAddress(12), 0x010203u);
    EXPECT_EQ(model.randomAddress(9), 0xFFFFFFu);
    EXPECT_EQ(model.ballastState(12), uint32_t(DaliBallastModel::Present));
    EXPECT_EQ(model.ballastState(9), uint32_t(DaliBallastModel::Empty));

    // A clash at the source stays listed.
    model.setBallastState(20, DaliBallastModel::Clash);
    // Once seen as a clash, the address keeps that mark although its state is now Present. The
    // move therefore leaves "21!" behind and adds "22", whereas address 9 above lost its row.
    model.setBallastState(20, DaliBallastModel::Present);
    model.moveBallast(20, 21);
    EXPECT_EQ(rows(), (QStringList{"13", "21!", "22"}));

    model.setRandomAddress(21, 7, 8, 9);
    model.swapRandomAddresses(12, 21);
    EXPECT_EQ(model.randomAddress(21), 0x010203u);
    EXPECT_EQ(model.randomAddress(12), 0x090807u);
    model.setRandomAddressByte(12, DaliBallastModel::LowByte, 0x44);
    // Byte 3 lies beyond the high byte and is ignored, so only the low byte of 0x090807 changes,
    // to 0x44.
    model.setRandomAddressByte(12, 3, 0x55);
    EXPECT_EQ(model.randomAddress(12), 0x090844u);

    model.resetBallasts();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.randomAddress(12), 0xFFFFFFu);
    EXPECT_EQ(model.ballastState(12), 0u);
}

TEST_F(DaliBallastModelTest, GroupBitsCollectUntilTheSlotsAreReset)
{
    const int resetsBefore = resets.count();
    // Bits are added to those already there: 0x1 and 0x80000000 give 0x80000001.
    model.addGroupBits(3, 0x1);
    model.addGroupBits(3, 0x80000000);
    EXPECT_TRUE(model.groupsKnown(3));
    EXPECT_EQ(model.groupBits(3), 0x80000001u);
    EXPECT_FALSE(model.groupsKnown(4));
    model.resetSlots();
    EXPECT_FALSE(model.groupsKnown(3));
    EXPECT_EQ(model.groupBits(3), 0u);
    EXPECT_EQ(resets.count(), resetsBefore);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(DaliBallastModelTest, AddressesOutsideTheBusChangeNothing)
{
    // Addresses run from 0 to 63, so 64 is the first one outside. The negative case is -2 because
    // -1 has a meaning of its own when clearing.
    model.setBallastState(64, DaliBallastModel::Present);
    model.setBallastState(-2, DaliBallastModel::Present);
    model.clearBallastState(64);
    // One valid address does not let a call through: a move or swap with 64 at either end must
    // leave addresses 3 and 0 as they were.
    model.moveBallast(3, 64);
    model.moveBallast(64, 3);
    model.setRandomAddress(64, 1, 2, 3);
    model.addGroupBits(64, 1);
    model.swapRandomAddresses(64, 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.ballastState(3), 0u);
    EXPECT_EQ(model.randomAddress(0), 0xFFFFFFu);
    EXPECT_EQ(model.ballastState(64), 0u);
    EXPECT_FALSE(model.groupsKnown(64));
}

} // namespace dali_ballast_model_test
