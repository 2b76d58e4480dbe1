// The page that moves one discovered DALI ballast to another short address, on the stand-in
// controller's DALI bus.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>

#include "comms/channel_highlighter.h"
#include "dali_discovery_test_support.h"
#include "helpers/dali_discovery/dali_ballast_address_page.h"
#include "widgets/util/helper/helper_widget.h"

namespace dali_ballast_address_page_test {
namespace {

using namespace dali_discovery_test;

// Prepares four devices with random addresses 0x000100 to 0x000400 at short addresses 1, 3, 6 and
// 6, then opens the page for the one at 1. That gives a ballast to move, a single ballast to swap
// with and a clash of two.
class DaliBallastAddressPageTest : public DaliDiscoveryTest
{
public:
    void SetUp() override
    {
        DaliDiscoveryTest::SetUp();
        bus().addDevice(false, 0x000100, 1);
        bus().addDevice(false, 0x000200, 3);
        bus().addDevice(false, 0x000300, 6);
        bus().addDevice(false, 0x000400, 6);
        createHelperEngine();
        // The search needs a bus that is ready. If this fails, SetUp ends with page still null,
        // and GoogleTest then skips the test body.
        ASSERT_TRUE(waitForReady());
        search();
        page = new DaliBallastAddressPage(&host, *deviceInterface);
        page->setCurrentAddress(1);
    }

    // Types the address as a user would.
    void type(int address)
    {
        // Takes the number as shown, one above the short address: 4 means address 3. Selecting the
        // old text first makes the digits replace it instead of joining it.
        QLineEdit* edit = page->spinBox()->findChild<QLineEdit*>();
        edit->selectAll();
        QTest::keyClicks(edit, QString::number(address));
    }

    HelperWidget host;
    DaliBallastAddressPage* page = nullptr;
};

TEST_F(DaliBallastAddressPageTest, TheMessageAndCommitFollowTheChosenAddress)
{
    EXPECT_EQ(page->spinBox()->value(), 2) << "shown counted from 1";
    EXPECT_EQ(page->finishButtonText(), QStringLiteral("Commit"));
    struct Case
    {
        int shown; // 1-64
        QString message;
        bool valid;
        QString reason; // the disabled Commit's tool tip
    };
    const QString clash = QStringLiteral("A clash is already detected at the new address.");
    // Shown 2 is the ballast's own address 1, 4 is address 3 with one ballast, 7 is address 6 with
    // two, and 20 is the free address 19.
    const std::vector<Case> cases{
        {2, QString(), false, QStringLiteral("Choose an address other than the current one.")},
        {4, QStringLiteral("A ballast is already at the new address. The addresses of the two ballasts will be swapped."),
         true, QString()},
        {7, clash, false, clash},
        {20, QString(), true, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        type(c.shown);
        ASSERT_EQ(page->spinBox()->value(), c.shown);
        EXPECT_EQ(page->messageLabel()->text(), c.message);
        EXPECT_EQ(page->messageLabel()->isHidden(), c.message.isEmpty());
        EXPECT_EQ(page->isValid(), c.valid);
        EXPECT_EQ(page->invalidReason(), c.reason);
    }
}

TEST_F(DaliBallastAddressPageTest, CommitSwapsWithTheBallastThereAndCancelChangesNothing)
{
    DaliController& dali = *engine->deviceServices().daliController();
    type(4);
    ASSERT_TRUE(page->leave(HelperLeaveReason::Cancel));
    // Commands run asynchronously, so the addresses are compared only once none is pending; an
    // immediate look could miss a change still on its way.
    EXPECT_TRUE(comms_test::waitFor([&] { return dali.pendingCount() == 0; }));
    EXPECT_EQ(bus().shortAddresses(false), (std::vector<uint8_t>{1, 3, 6, 6}));

    // The page keeps the typed 4 after Cancel, so the same choice is now committed.
    ASSERT_TRUE(page->leave(HelperLeaveReason::Finish));
    ASSERT_TRUE(comms_test::waitFor([&] { return bus().shortAddresses(false)[0] == 3; }));
    // The first ballast reaching 3 is only half of the swap; the other may still be moving to 1.
    EXPECT_TRUE(comms_test::waitFor([&] { return dali.pendingCount() == 0; }));
    EXPECT_EQ(bus().shortAddresses(false), (std::vector<uint8_t>{3, 1, 6, 6}));
    // The random addresses tell the ballasts apart and show that the discovered list followed the
    // swap.
    EXPECT_EQ(ballasts().randomAddress(3), 0x000100u);
    EXPECT_EQ(ballasts().randomAddress(1), 0x000200u);
}

TEST_F(DaliBallastAddressPageTest, ABusThatIsNotReadyRefusesCommit)
{
    // A valid choice first, so that the refusal below can only come from the bus.
    type(20);
    ASSERT_TRUE(page->isValid());
    // The DALI controller leaves the interface: its online state is no longer ready.
    engine->deviceServices().daliController()->setInterface(Archive::INVALID_OBJECT);
    ASSERT_FALSE(deviceInterface->isDeviceReady());
    EXPECT_EQ(page->messageLabel()->text(),
              QStringLiteral("There is a communication problem with the %1.").arg(deviceInterface->deviceName()));
    EXPECT_FALSE(page->isValid());
    EXPECT_EQ(page->invalidReason(), page->messageLabel()->text());
    type(2);
    EXPECT_EQ(page->invalidReason(), page->messageLabel()->text()) << "the bus, not the unchanged address";
    EXPECT_FALSE(deviceInterface->highlighter()->isActive());
}

} // namespace
} // namespace dali_ballast_address_page_test
