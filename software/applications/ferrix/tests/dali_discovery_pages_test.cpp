// The start page and the discovered-ballasts page of the DALI discovery helper over the
// stand-in controller: why discovery can or cannot start, and what the bus actions say
// while the controller is away.

#include <gtest/gtest.h>

#include <QtWidgets/QLabel>

#include "appengine/flavour_definition.h"
#include "appengine/rotary_dial_properties.h"
#include "comms/discovery_controller.h"
#include "comms/node_controller.h"
#include "dali_discovery_test_support.h"
#include "helpers/dali_discovery/dali_discovery_helper.h"
#include "helpers/dali_discovery/discovered_dali_ballasts_page.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_widget.h"
#include "widgets/zelvo_header_label.h"

namespace dali_discovery_pages_test {
namespace {

using namespace dali_discovery_test;

class DaliDiscoveryPagesTest : public DaliDiscoveryTest
{
public:
    void moveControllerTo(const QString& serial)
    {
        inContext([&] { Archive::edit<Controller>(0)->setSerialNumber(serial, 0); });
    }
    // A discovery request now rather than at the table's next sweep.
    void discoverNow() { engine->deviceServices().nodeController()->discoveryController().sendDiscoveryRequest(); }

    QString title(DaliDiscoveryStartPage& page) { return page.header()->titleLabel()->text(); }
    QString subtitle(DaliDiscoveryStartPage& page) { return page.header()->subtitleLabel()->text(); }

    HelperWidget host;
};

TEST_F(DaliDiscoveryPagesTest, TheStartPageSaysWhyDiscoveryCanOrCannotStart)
{
    createHelperEngine();
    ASSERT_TRUE(waitForReady());
    const RotaryDialProperties& dial = engine->flavour().rotaryDialProperties();
    auto* page = new DaliDiscoveryStartPage(&host, *deviceInterface, dial);
    EXPECT_TRUE(page->isValid());
    EXPECT_EQ(title(*page), QStringLiteral("DALI discovery is ready to start."));
    EXPECT_EQ(subtitle(*page), QStringLiteral("Press Discover to start."));
    EXPECT_EQ(page->nextButtonText(), QStringLiteral("Discover"));
    EXPECT_TRUE(page->invalidReason().isEmpty());

    // A test pattern: two lines, and no discovery.
    StatusRecord status;
    status.testMode = StatusRecord::TEST_MODE;
    fake.setStatus(status);
    // The controller's test pattern reaches the table with its next discovery reply.
    discoverNow();
    const QString name = deviceInterface->nodeWatcher()->displayName();
    const QString pattern =
        QStringLiteral("%1 is running a test pattern.\nTurn the rotary dial to %2 to continue.").arg(name, dial.runLabel());
    ASSERT_TRUE(comms_test::waitFor([&] { return subtitle(*page) == pattern; }, 10000)) << subtitle(*page).toStdString();
    EXPECT_FALSE(page->isValid());
    EXPECT_EQ(title(*page), QStringLiteral("DALI discovery cannot be started."));
    EXPECT_EQ(page->invalidReason(), pattern) << "Discover, off, says what the page says";
    fake.setStatus(StatusRecord());
    discoverNow();
    ASSERT_TRUE(comms_test::waitFor([&] { return page->isValid(); }, 10000));
    EXPECT_TRUE(page->invalidReason().isEmpty());

    // The controller is ready but its DALI bus is not yet reported usable: nothing on the
    // page stands against discovery, so the reason says what it waits for.
    engine->deviceServices().daliController()->setInterface(Archive::INVALID_OBJECT);
    ASSERT_TRUE(comms_test::waitFor([&] { return !page->isValid(); }));
    EXPECT_EQ(subtitle(*page), QStringLiteral("Press Discover to start.")) << subtitle(*page).toStdString();
    EXPECT_EQ(page->invalidReason(), QStringLiteral("Wait until %1 reports that the DALI bus can be used.")
                                         .arg(deviceInterface->deviceName()));
}

// A universe on an interface that neither the controller nor a remote device carries has
// no controller key, so there is no type name to put in the sentence either.
TEST_F(DaliDiscoveryPagesTest, AnInterfaceNothingCarriesNamesTheControllerItLacks)
{
    DaliDiscoveryDeviceInterface device(engine->deviceServices().nodeController(),
                                        engine->deviceServices().daliController());
    device.bindToInterface(INTERFACE_ID + 1);
    ASSERT_TRUE(device.nodeWatcher()->nodeKey().isNull());
    DaliDiscoveryStartPage page(&host, device, engine->flavour().rotaryDialProperties());
    EXPECT_FALSE(page.isValid());
    EXPECT_EQ(title(page), QStringLiteral("DALI discovery cannot be started."));
    EXPECT_EQ(subtitle(page), QStringLiteral("This DALI interface is not on a Vantix Control."));
    EXPECT_EQ(page.invalidReason(), subtitle(page));
}

TEST_F(DaliDiscoveryPagesTest, AControllerThatIsNotFoundKeepsDiscoveryOffAndTheActionsSaySo)
{
    moveControllerTo(QStringLiteral("ELSEWHERE"));
    createHelperEngine();
    auto* start = new DaliDiscoveryStartPage(&host, *deviceInterface, engine->flavour().rotaryDialProperties());
    EXPECT_FALSE(start->isValid());
    EXPECT_EQ(title(*start), QStringLiteral("DALI discovery cannot be started."));
    EXPECT_EQ(subtitle(*start), QStringLiteral("%1 is not online.").arg(deviceInterface->nodeWatcher()->displayName()));
    EXPECT_EQ(start->invalidReason(), subtitle(*start));

    auto* ballastsPage = new DiscoveredDaliBallastsPage(&host, *helper);
    for (CardButton* card : {ballastsPage->addressCard(), ballastsPage->readdressAllCard(), ballastsPage->discoverCard()}) {
        EXPECT_EQ(card->cardStyle().subtitle, QStringLiteral("ELSEWHERE is offline"));
        EXPECT_FALSE(card->isEnabled()) << "the bus is not ready";
    }
    EXPECT_EQ(ballastsPage->addressCard()->text(), QStringLiteral("Address ballasts"));
    EXPECT_EQ(ballastsPage->discoverCard()->text(), QStringLiteral("Discover"));
}

} // namespace
} // namespace dali_discovery_pages_test
