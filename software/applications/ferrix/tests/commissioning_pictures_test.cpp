// Review pictures of the controller pages: the discovery list in each row state,
// find-device, login with each result, checklist, network, clock, firmware, wait and finish
// pages, at scales 1 and 2 (written only when KORVEL_WIDGET_SHOTS names a folder).

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QRadioButton>

#include "archive/typed_access.h"
#include "commands/direct_connect_commands.h"
#include "comms/node_configuration_checklist.h"
#include "comms/node_entry.h"
#include "helpers/commissioning/controller_pages.h"
#include "helpers/commissioning/discovered_device_pages.h"
#include "helpers/commissioning/find_device_page.h"
#include "helpers/commissioning/node_login_page.h"
#include "helpers/firmware_reload/reload_firmware_helpers.h"
#include "kit_test_support.h"
#include "live_output_test_support.h"
#include "models/direct_connect_addresses_model.h"
#include "output/direct_connect_addresses.h"
#include "project/project_defaults.h"
#include "review_pictures.h"
#include "widgets/util/helper/helper_login_widget.h"
#include "widgets/util/helper/helper_widget.h"
#include "widgets/zelvo_header_label.h"

namespace commissioning_pictures_test {
namespace {

using kit_test::renderAt;

class PicturesHelper : public HelperWidget
{
public:
    explicit PicturesHelper(QWidget* parent) : HelperWidget(parent) { setTitle(QStringLiteral("Assign Controller")); }
    QSize preferredSize() const override { return QSize(620, 520); }
};

class CommissioningPicturesTest : public live_output_test::LiveOutputTest
{
protected:
    // Puts a node into the list with exactly the given info. The info is assigned straight onto
    // the entry, so nodeConfigChanged is emitted by hand afterwards. Without it, a listener that
    // refreshes on that signal would not hear of the new values.
    void place(const NodeKey& node, const NodeInfo& info)
    {
        // A key that already has an entry is not added again, so a second call for the same node
        // only replaces its info.
        if (!nodes().entry(node))
            nodes().onRemoteSiteNodeAdded(node, 0, info.version, 0, RemoteSiteNodeRecord{});
        nodes().entry(node)->info() = info;
        emit nodes().nodeConfigChanged(node);
    }
    // Starts from a ready node with a fresh random id, so no two calls describe the same
    // controller. The project name contains markup, which lets the picture show whether the row
    // prints the tags as text or lets them format the name.
    NodeInfo controllerInfo(const QString& address) const
    {
        NodeInfo info = readyInfo(QUuid::createUuid());
        info.senderAddress.setIp(QHostAddress(address));
        info.status.projectName = QStringLiteral("Atrium <b>lobby</b>");
        return info;
    }

    // Runs the pending events first, so that queued updates and layout reach the widgets before
    // they are drawn, then saves the window once per scale.
    void shoot(QWidget& window, const QString& name)
    {
        QCoreApplication::processEvents();
        // The ratio becomes part of the name: "commissioning_wait" gives "commissioning_wait_x1"
        // and "commissioning_wait_x2".
        for (qreal ratio : {1.0, 2.0})
            korvel::test::saveReviewPicture(renderAt(&window, ratio), QStringLiteral("%1_x%2").arg(name).arg(ratio));
    }
};

// One helper collects the pages under the indices 0 to 10, and each page is added, shown and then
// drawn. Node state set for one page carries over to the next, so moving a block also changes what
// later pictures show. The few assertions only guard that the right page is on screen; judging the
// pictures is left to a person.
TEST_F(CommissioningPicturesTest, EveryControllerPageAtTwoScales)
{
    QWidget window;
    window.resize(1000, 720);
    ASSERT_TRUE(kit_test::showActive(&window));
    // Declared after the window, so it is destroyed first and detaches from its parent. In the
    // opposite order the window would try to delete a child that lives on the stack.
    PicturesHelper helper(&window);
    helper.show();

    // The discovery list: healthy with a project, needing work, on the remote site, offline.
    place(NodeKey::ownModel(7, QStringLiteral("A0001")), controllerInfo(QStringLiteral("10.0.0.5")));
    NodeInfo broken = controllerInfo(QStringLiteral("10.0.0.6"));
    broken.flags |= NodeInfo::Uninitialised | NodeInfo::WrongNetwork | NodeInfo::FirmwareMismatch;
    place(NodeKey::ownModel(7, QStringLiteral("B0002")), broken);
    // Nothing but the model is filled in, so unlike the other two rows this one gets no address,
    // project name or ready state from the test.
    NodeInfo offline;
    offline.model = NodeKey::ownModel(7, QString()).type();
    place(NodeKey::ownModel(7, QStringLiteral("C0003")), offline);
    auto* list = new DiscoveredControllerHelperPage(&helper, engine.deviceServices());
    list->delegate()->setConfigureEnabled(true);
    list->addFindDeviceButton();
    list->setButtonMask(HelperNavigation::Next | HelperNavigation::Cancel);
    helper.addPage(0, list);
    helper.showPage(0);
    // Selecting the healthy controller before drawing puts a selected row into the picture beside
    // the unselected ones.
    list->selectDevice(NodeKey::ownModel(7, QStringLiteral("A0001")));
    shoot(window, QStringLiteral("commissioning_discovery"));

    // The object for the addresses is made sure of before the two commands that add addresses are
    // pushed.
    inContext([] { ProjectDefaults::ensureObject<DirectConnectAddresses>(0, DirectConnectAddresses::OBJECT_ID, 0); });
    undo().push(new AddDirectConnectAddressCommand(QStringLiteral("10.20.30.40:38008")));
    undo().push(new AddDirectConnectAddressCommand(QStringLiteral("controller.example.com")));
    // What the engine's change handler does for an open project.
    engine.deviceServices().directConnectAddressesModel()->setAddresses({QStringLiteral("10.20.30.40:38008"),
                                                        QStringLiteral("controller.example.com")});
    auto* find = new FindDevicePage(&helper, *engine.editingContext().undoManager(),
                                    *engine.deviceServices().directConnectAddressesModel());
    find->setButtonMask(HelperNavigation::Back | HelperNavigation::Next | HelperNavigation::Cancel);
    helper.addPage(1, find);
    helper.showPage(1);
    shoot(window, QStringLiteral("commissioning_find_device"));
    helper.back();

    addNode(readyInfo(QUuid()));
    auto* login = new NodeLoginPage(&helper, &nodes());
    login->watcher()->setNodeKey(key());
    login->setMessage(QStringLiteral("You must log in to upload the project."));
    login->setButtonMask(HelperNavigation::Back | HelperNavigation::Next | HelperNavigation::Cancel);
    helper.addPage(2, login);
    helper.showPage(2);
    // The same page is reused for all five results and the error text is overwritten on each pass,
    // so the pictures differ in the message alone. Result 3, for example, ends up in
    // "commissioning_login_result3_x1" and "commissioning_login_result3_x2".
    for (int result : {0, 1, 2, 3, 4}) {
        login->loginWidget()->setUsername(QStringLiteral("admin"));
        login->loginWidget()->setErrorText(NodeLoginPage::resultText(result));
        shoot(window, QStringLiteral("commissioning_login_result%1").arg(result));
    }

    // This one editor serves the checklist, network and clock pages, so its node key is set once
    // and holds for all three.
    NodeEditor editor(&nodes());
    NodeInfo failing = readyInfo(QUuid());
    failing.flags |= NodeInfo::Uninitialised | NodeInfo::WrongNetwork | NodeInfo::FirmwareMismatch;
    addNode(failing);
    NodeConfigurationChecklist checklist(&editor);
    editor.setNodeKey(key());
    auto* check = new ConfigureNodeChecklistPage(&helper, checklist, editor);
    check->setButtonMask(HelperNavigation::Next | HelperNavigation::Cancel);
    helper.addPage(3, check);
    helper.showPage(3);
    shoot(window, QStringLiteral("commissioning_checklist"));

    // Ready info without the three failure flags goes in before the network page is built, so the
    // checklist's failing state does not carry over into the next pictures.
    addNode(readyInfo(QUuid()));
    auto* network = new ConfigureDeviceNetworkPage(&helper, editor);
    network->setButtonMask(HelperNavigation::Finish | HelperNavigation::Cancel);
    helper.addPage(4, network);
    helper.showPage(4);
    shoot(window, QStringLiteral("commissioning_network"));
    // Forward would send the settings; the pictures go back instead.
    helper.back();

    auto* clock = new SetNodeClockPage(&helper, editor);
    clock->setButtonMask(HelperNavigation::Finish | HelperNavigation::Cancel);
    helper.addPage(5, clock);
    helper.showPage(5);
    // Switched to manual before drawing, so the picture shows the page as it looks with that
    // choice made.
    clock->manualButton()->setChecked(true);
    // Stops here if the helper has moved on, since otherwise another page would be saved under the
    // clock's name.
    ASSERT_TRUE(clock->isCurrentPage());
    shoot(window, QStringLiteral("commissioning_clock"));
    helper.back();

    auto* firmware = new ReloadFirmwarePage(&helper, nodes(), QStringLiteral("firmware:vgk.app"));
    firmware->setButtonMask(HelperNavigationMask(HelperNavigation::Cancel));
    helper.addPage(6, firmware);
    ASSERT_TRUE(helper.showPage(6));
    // Whatever showing the page has queued runs now, before the header and bar are filled in by
    // hand. Handled later, it could replace these texts just before the picture is drawn.
    QCoreApplication::processEvents();
    firmware->header()->setTitle(QStringLiteral("Uploading firmware to LIVE0001..."));
    firmware->header()->setSubtitle(QStringLiteral("40% complete"));
    firmware->progressBar()->setRange(0, 100);
    // The bar runs from 0 to 100, so 40 matches the "40% complete" written into the subtitle. The
    // two are set separately and have to be changed together.
    firmware->progressBar()->setValue(40);
    shoot(window, QStringLiteral("commissioning_firmware"));

    auto* wait = new WaitForPredicatePage(&helper);
    wait->setMainText(QStringLiteral("Waiting for VGK (LIVE0001) to reboot..."));
    wait->setDetailText(QStringLiteral("This might take a little while. You can press Finish if you don't want to wait."));
    // A constant predicate keeps the picture independent of any real reboot.
    wait->setPredicate(Predicate::wrap([] { return true; }));
    wait->setButtonMask(HelperNavigationMask(HelperNavigation::Finish));
    helper.addPage(7, wait);
    helper.showPage(7);
    QCoreApplication::processEvents();
    shoot(window, QStringLiteral("commissioning_wait"));

    NodeWatcher watcher(&nodes());
    watcher.setNodeKey(key());
    auto* finish = new UploadFinishedPage(&helper, watcher);
    helper.addPage(8, finish);
    helper.showPage(8);
    // The result is set after the page is shown, and again for the second picture, so one page
    // supplies both endings: 2 for the failed one and 0 for the succeeded one.
    finish->setResult(2);
    shoot(window, QStringLiteral("commissioning_finish_failed"));
    finish->setResult(0);
    shoot(window, QStringLiteral("commissioning_finish_succeeded"));

    auto* start = new ReloadControllerFirmwareStartPage(&helper, watcher, QStringLiteral("firmware:vgk.app"));
    start->setButtonMask(HelperNavigation::Next | HelperNavigation::Cancel);
    helper.addPage(9, start);
    helper.showPage(9);
    shoot(window, QStringLiteral("commissioning_firmware_start"));
    auto* outcome = new ReloadControllerFirmwareFinishPage(&helper, watcher);
    helper.addPage(10, outcome);
    helper.showPage(10);
    // The node reports a firmware mismatch although the result set below is 0, so the picture
    // shows the outcome page when the reload returned 0 but the node still carries the flag.
    NodeInfo mismatch = readyInfo(QUuid());
    mismatch.flags |= NodeInfo::FirmwareMismatch;
    addNode(mismatch);
    outcome->setResult(0);
    shoot(window, QStringLiteral("commissioning_firmware_outcome"));
}

} // namespace
} // namespace commissioning_pictures_test
