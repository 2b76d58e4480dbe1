// The texts of the RDM discovery helper's pages and rows that the walk through the helper
// does not reach: a project without a controller, a controller that cannot discover, and the
// identity of an unknown device.

#include <gtest/gtest.h>

#include <QtWidgets/QPushButton>

#include "comms/node_controller.h"
#include "comms/node_entry.h"
#include "comms/node_watcher.h"
#include "comms/remote_site_node_record.h"
#include "helpers/rdm_discovery/rdm_discovery_pages.h"
#include "helpers/rdm_discovery/rdm_fixture_type_pages.h"
#include "widgets/util/helper/helper_widget.h"
#include "widgets/zelvo_header_label.h"

namespace rdm_discovery_pages_test {
namespace {

TEST(RdmDiscoveryPagesTest, AnUnknownIdentityIsShownInZeroPaddedHexadecimal)
{
    // Each value is shorter than its field, so the zero padding shows: 0x5 becomes 0x0005 and
    // personality 2 becomes 0x02. The widths are four, four and two digits.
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
    helper.showPage(0);
    // Fills in the header texts for the present state; the checks below read them straight from
    // the labels.
    start->retranslateUi();
    EXPECT_FALSE(start->isValid());
    EXPECT_EQ(start->header()->titleLabel()->text(), QStringLiteral("RDM discovery cannot be started."));
    EXPECT_EQ(start->header()->subtitleLabel()->text(),
              QStringLiteral("There is no %1 assigned to the project.").arg(watcher.typeName()));
    // The tooltip repeats the subtitle, so the two places must be kept in step when the wording
    // changes.
    EXPECT_EQ(helper.nextButton()->toolTip(), start->header()->subtitleLabel()->text()) << "the disabled Discover says why";
    EXPECT_EQ(start->nextButtonText(), QStringLiteral("Discover"));

    // A controller that is assigned but not on the network.
    watcher.setNodeKey(NodeKey::ownModel(7, QStringLiteral("GONE0001")));
    EXPECT_FALSE(start->isValid());
    start->retranslateUi();
    EXPECT_EQ(start->header()->subtitleLabel()->text(), QStringLiteral("%1 is not online.").arg(watcher.displayName()));
    // invalidReason gives the same sentence as the header, with the name already filled in.
    EXPECT_EQ(start->invalidReason(), start->header()->subtitleLabel()->text());
}

TEST(RdmDiscoveryPagesTest, AControllerOnTheNetworkThatCannotDiscoverSaysWhyOnTheDisabledDiscover)
{
    NodeController nodes;
    const NodeKey key = NodeKey::ownModel(7, QStringLiteral("RDM00001"));
    NodeWatcher watcher(&nodes);
    watcher.setNodeKey(key);
    HelperWidget helper;
    auto* start = new RdmDiscoveryStartPage(&helper, &watcher);
    helper.addPage(0, start);
    helper.showPage(0);
    // The node is added before the loop because `nodes.entry(key)` is dereferenced there.
    nodes.onRemoteSiteNodeAdded(key, 0, SoftwareVersion(1, 0, 0), 0, RemoteSiteNodeRecord{});
    // The row without a reason comes last, after three failing states, so it also proves that an
    // old reason is cleared from the tooltip.
    struct Row
    {
        const char* what;
        uint32_t flags;
        // %1: the controller's name; empty when discovery can start.
        QString reason;
    } rows[] = {
        {"on another network", NodeInfo::WrongNetwork, QStringLiteral("%1 is on the wrong network.")},
        {"other firmware", NodeInfo::FirmwareMismatch, QStringLiteral("%1 is running a different firmware version.")},
        {"transferring", NodeInfo::Uploading, QStringLiteral("%1 is currently performing a file transfer.")},
        {"ready", 0, QString()},
    };
    for (const Row& row : rows) {
        // A new record for each row keeps the flags of the previous row from adding up.
        NodeInfo info;
        info.model = key.type();
        info.senderAddress.setIp(QHostAddress(QStringLiteral("127.0.0.1")));
        info.flags = row.flags;
        nodes.entry(key)->info() = info;
        // Writing to the entry's info directly notifies nobody, so the signal is sent by hand. The
        // page has to update from it alone, as retranslateUi is not called in this test.
        emit nodes.nodeConfigChanged(key);
        // The empty reason skips `arg`, which would log a warning for a text without a
        // placeholder.
        const QString reason = row.reason.isEmpty() ? QString() : row.reason.arg(watcher.displayName());
        EXPECT_EQ(start->isValid(), reason.isEmpty()) << row.what;
        EXPECT_EQ(helper.nextButton()->toolTip(), reason) << row.what;
        // When the page is ready there is no reason to compare, and the subtitle's wording is left
        // unchecked.
        if (!reason.isEmpty()) {
            EXPECT_EQ(start->header()->subtitleLabel()->text(), reason) << row.what << ": the subtitle's words";
        }
    }
}

} // namespace
} // namespace rdm_discovery_pages_test
