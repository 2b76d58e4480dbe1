// The texts of the RDM discovery helper's pages and rows that the walk through the helper
// does not reach: a project without a controller, and the identity of an unknown device.

#include <gtest/gtest.h>

#include "comms/node_controller.h"
#include "comms/node_watcher.h"
#include "helpers/rdm_discovery/rdm_discovery_pages.h"
#include "helpers/rdm_discovery/rdm_fixture_type_pages.h"
#include "widgets/util/helper/helper_widget.h"
#include "widgets/zelvo_header_label.h"

namespace rdm_discovery_pages_test {
namespace {

TEST(RdmDiscoveryPagesTest, AnUnknownIdentityIsShownInZeroPaddedHexadecimal)
{
    const RdmKey key(0x1234, 0x5, 2);
    EXPECT_EQ(RdmDiscoveredDeviceItemDelegate::unknownTypeText(key),
              QStringLiteral("Unknown (Manufacturer 0x1234 Model 0x0005 Personality 0x02)"));
    EXPECT_EQ(RdmFixtureTypeDelegate::identityText(key), QStringLiteral("Manufacturer 0x1234 Model 0x0005 Personality 0x02"));
    EXPECT_EQ(RdmFixtureTypeDelegate::identityText(RdmKey(0xFFFF, 0xABCD, 0xFF)),
              QStringLiteral("Manufacturer 0xFFFF Model 0xABCD Personality 0xFF"));
}

TEST(RdmDiscoveryPagesTest, WithoutAControllerTheStartPageSaysSoAndCannotGoOn)
{
    NodeController nodes;
    NodeWatcher watcher(&nodes);
    HelperWidget helper;
    auto* start = new RdmDiscoveryStartPage(&helper, &watcher);
    helper.addPage(0, start);
    start->retranslateUi();
    EXPECT_FALSE(start->isValid());
    EXPECT_EQ(start->header()->titleLabel()->text(), QStringLiteral("RDM discovery cannot be started."));
    EXPECT_EQ(start->header()->subtitleLabel()->text(),
              QStringLiteral("There is no %1 assigned to the project.").arg(watcher.typeName()));
    EXPECT_EQ(start->nextButtonText(), QStringLiteral("Discover"));

    // A controller that is assigned but not on the network.
    watcher.setNodeKey(NodeKey::ownModel(7, QStringLiteral("GONE0001")));
    EXPECT_FALSE(start->isValid());
    start->retranslateUi();
    EXPECT_EQ(start->header()->subtitleLabel()->text(), QStringLiteral("%1 is not online.").arg(watcher.displayName()));
}

} // namespace
} // namespace rdm_discovery_pages_test
