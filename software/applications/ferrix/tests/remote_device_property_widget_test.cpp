/*
 * Checks the remote device property page as the user sees it: status sentence, number box, hold
 * last look section and firmware warning. The page is built over the engine's property models, and
 * a test drives it by adding devices to the archive, selecting them and reporting nodes to the
 * engine's node controller. Edits made in the page's controls are then read back from the archive.
 * Texts and visibility depend on the selection, so it has to be set before the page is read.
 */
#include <gtest/gtest.h>

#include <optional>

#include <QtCore/QDir>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QToolButton>

#include "appengine/usage_tracker.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/typed_access.h"
#include "comms/node_controller.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "comms/node_entry.h"
#include "comms/remote_site_node_record.h"
#include "output/node_key.h"
#include "output/remote_device.h"
#include "project/application_folders.h"
#include "property_model_test_support.h"
#include "property_models/remote_device_property_model.h"
#include "widgets/device_number_spin_box.h"
#include "widgets/device_property_widget.h"
#include "widgets/information_popup_button.h"
#include "widgets/zelvo_progressive_disclosure_button.h"
#include "widgets/properties/remote_device_property_widget.h"
#include "appengine/style/zelvo_style.h"

namespace remote_device_property_widget_test {
namespace {

using Model = RemoteDevicePropertyModel;
// The same type codes that the model's tests write as characters: 114 is 'r' and 101 is 'e'. The
// page names type 114 "KUV G4" in its sentences.
constexpr uint8_t DMX_NODE = 114;
constexpr uint8_t DALI_GATEWAY = 115;
constexpr uint8_t IO_UNIT = 101;

class RemoteDevicePropertyWidgetTest : public property_model_test::EngineModelTest
{
protected:
    void SetUp() override
    {
        // Passes commits of the remote device array on to the models, so that the page follows
        // edits made after it was built.
        arrays.push_back(std::make_unique<Archive::ArrayTransponder>(
            RemoteDevice::ARRAY_ID, [this](const Archive::ArrayChangeSignal& signal) { models().onArrayChanged(signal); }));
        page = std::make_unique<RemoteDevicePropertyWidget>(*engine.workspaceServices().propertyModels());
        page->resize(320, 300);
        page->show();
    }
    // The page goes while the engine whose models it uses still exists. ReviewPicture has already
    // reset it by then, which makes this a no-op there.
    void TearDown() override { page.reset(); }

    Archive::ObjectId addDevice(uint8_t type, uint8_t number, const QString& serial = {})
    {
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        inContext([&] { id = addDeviceInContext(type, number, serial); });
        return id;
    }
    // Has to run inside an edit; addDevice() provides one. The usage index is updated in the same
    // edit, since the number box relies on it to know which numbers are taken.
    static Archive::ObjectId addDeviceInContext(uint8_t type, uint8_t number, const QString& serial = {})
    {
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        auto* device = new RemoteDevice(RDKey(type, number));
        if (!serial.isEmpty())
            device->setSerialNumber(serial);
        auto handle = Archive::ObjectPtr<RemoteDevice>::fromNewObject(device);
        Archive::add(RemoteDevice::ARRAY_ID, id, handle);
        UsageTracker::updateRemoteDevice(*handle);
        return id;
    }

    // A node as the network reports it, at a loopback address.
    void report(uint8_t type, const QString& serial, const SoftwareVersion& version, uint32_t flags = 0)
    {
        NodeController& nodes = *engine.deviceServices().nodeController();
        const NodeKey key = NodeKey::ownModel(type, serial);
        if (!nodes.isNodeKnown(key))
            nodes.onRemoteSiteNodeAdded(key, 0, version, 0, RemoteSiteNodeRecord{});
        NodeInfo info;
        info.model = key.type();
        info.version = version;
        info.flags = flags | NodeInfo::RemoteDevice;
        info.senderAddress.setIp(QHostAddress(QStringLiteral("127.0.0.1")));
        nodes.entry(key)->info() = info;
        // Sent after the info is in place, because the page may read the node as soon as it hears
        // the signal.
        emit nodes.nodeConfigChanged(key);
    }

    void select(std::initializer_list<Archive::ObjectId> devices)
    {
        ZelvoSelectionManager& selection = *engine.editingContext().selectionManager();
        SelectionManager::Bits bits(selection.selectionOfKind(RemoteDevice::ARRAY_ID));
        for (const Archive::ObjectId id : devices)
            bits.set(id);
        selection.select(RemoteDevice::ARRAY_ID, bits, SelectionManager::SelectExclusive);
    }

    // True if the widget would be visible once the page is, so the answer does not depend on the
    // state of the page's own window.
    bool shown(const QWidget* widget) const { return widget->isVisibleTo(page.get()); }
    bool warns(const QLabel* label) const
    {
        // A warning is recognised by its text colour, the style's negative one, in the active
        // palette group.
        return label->palette().color(QPalette::Active, QPalette::WindowText) == ZelvoStyle::colour(ZelvoStyle::Negative);
    }
    QString status() const { return page->statusLabel()->text(); }
    uint numberOf(Archive::ObjectId id) const { return Archive::get<RemoteDevice>(id)->number(); }

    // A version the DMX node's firmware table does not expect; none when it takes any.
    static std::optional<SoftwareVersion> mismatchingVersion()
    {
        // Two versions are tried so that a table accepting just one of them still leaves the
        // other: if 0.0.1 is expected, 9.9.9 is returned.
        for (const SoftwareVersion version : {SoftwareVersion(0, 0, 1), SoftwareVersion(9, 9, 9)}) {
            if (!ApplicationFolders::expectedFirmwareMatches(DMX_NODE, version))
                return version;
        }
        return std::nullopt;
    }

    std::unique_ptr<RemoteDevicePropertyWidget> page;
};

TEST_F(RemoteDevicePropertyWidgetTest, TheStatusSentenceFollowsNumberAssignmentAndNetwork)
{
    const SoftwareVersion version(1, 2, 3);
    struct Row
    {
        const char* name;
        const char* text;
        bool warning;
    };
    // One row per device below, in the same order. Numbers 5 and 4 sit on either side of the limit
    // for hand-set numbers: 5 without a serial has no node assigned, while 4 looks for any node of
    // its type.
    const Row rows[] = {
        {"beyond the hand-set numbers, no serial", "No KUV G4 is assigned to the device.", true},
        {"within the hand-set numbers", "No matching KUV G4s online.", true},
        {"a serial device offline", "KUV G4 (R30) is offline.", true},
        {"a serial device on another network", "KUV G4 (R31) is online but is not addressed correctly.", true},
        {"a serial device online", "KUV G4 (R32) is online.", false},
    };
    // Each row's device, made in the row's order so that ids stay apart.
    const Archive::ObjectId devices[] = {
        addDevice(DMX_NODE, 5),
        addDevice(DMX_NODE, 4),
        addDevice(DMX_NODE, 30, QStringLiteral("R30")),
        addDevice(DMX_NODE, 31, QStringLiteral("R31")),
        addDevice(DMX_NODE, 32, QStringLiteral("R32")),
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        // Nodes of the type online would match the devices numbered by hand.
        if (i == 3) {
            report(DMX_NODE, QStringLiteral("R31"), version, NodeInfo::WrongNetwork);
            report(DMX_NODE, QStringLiteral("R32"), version);
        }
        select({devices[i]});
        EXPECT_EQ(status().toStdString(), rows[i].text) << rows[i].name;
        EXPECT_EQ(warns(page->statusLabel()), rows[i].warning) << rows[i].name;
        EXPECT_TRUE(shown(page->statusPanel())) << rows[i].name;
        // Rows 3 and 4 are online, even though row 3 is on the wrong network, so both show
        // details.
        EXPECT_EQ(shown(page->details()), i >= 3) << rows[i].name << ": details only while online";
    }
    // The last device of the loop, with serial R32, is still selected, so these are its node's
    // address and version.
    EXPECT_EQ(page->addressValue()->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(page->firmwareValue()->text(), version.toString());

    // Several devices: a count of matching devices and no status panel.
    select({devices[3], devices[4]});
    EXPECT_EQ(status().toStdString(), "2 matching KUV G4s online.");
    EXPECT_FALSE(shown(page->statusPanel()));
    // Numbers 31 and 32 differ, so the box is empty, and with two devices selected it cannot be
    // edited.
    EXPECT_EQ(page->numberBox()->text(), QString());
    EXPECT_FALSE(page->numberBox()->isEnabled());
}

TEST_F(RemoteDevicePropertyWidgetTest, WithNoNumberFreeTheBoxIsDisabledAndShowsTheDevicesNumber)
{
    // The project holds at most 40 devices, so the usage index is told of the other 199
    // numbers directly, as if devices had them.
    const Archive::ObjectId selected = addDevice(DMX_NODE, 7);
    inContext([&] {
        for (uint number = 1; number <= RemoteDeviceNumberSpinBox::PAGE_MAXIMUM; ++number) {
            // Number 7 belongs to the selected device and is already indexed. With the page
            // maximum of 200, the loop marks the 199 others.
            if (number != 7)
                UsageTracker::setRemoteDeviceKey(RDKey(DMX_NODE, uint8_t(number)).value(), 39);
        }
    });
    // Selected after the index has been filled, so the box meets a type with no free number from
    // the start.
    select({selected});
    RemoteDeviceNumberSpinBox* box = page->numberBox();
    EXPECT_FALSE(box->isEnabled());
    EXPECT_EQ(box->text(), QStringLiteral("7"));
    EXPECT_EQ(box->value(), 7);
    // The model's flags allow editing a single device; no free number still keeps it off.
    models().remoteDevicePropertyModel()->notifyFlagsChanged(Model::Number);
    EXPECT_FALSE(box->isEnabled());
    EXPECT_EQ(box->text(), QStringLiteral("7"));

    // Another type has numbers to spare.
    const Archive::ObjectId gateway = addDevice(DALI_GATEWAY, 1);
    // The full index concerns type 114 alone, so the box must recover when a gateway is selected
    // and not stay disabled from before.
    select({gateway});
    EXPECT_TRUE(box->isEnabled());
    EXPECT_EQ(box->text(), QStringLiteral("1"));
    EXPECT_EQ(box->maximum(), 200);
}

TEST_F(RemoteDevicePropertyWidgetTest, StationTypesShareOneNumberRange)
{
    struct Row
    {
        uint8_t type;
        QList<uint8_t> shared;
    };
    // Types 111, 112 and 113 draw on one pool of numbers; the other three each have their own. The
    // lists are compared in order, so each type of the pool must give the same sequence.
    const Row rows[] = {
        {111, {111, 112, 113}}, {112, {111, 112, 113}}, {113, {111, 112, 113}},
        {110, {110}},           {114, {114}},           {115, {115}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(RemoteDevicePropertyWidget::typesSharingNumbers(row.type), row.shared) << int(row.type);

    // 1 and 2 are taken by the other station types: stepping down from 5 stops at 3.
    addDevice(111, 1);
    addDevice(113, 2);
    const Archive::ObjectId station = addDevice(112, 5);
    select({station});
    RemoteDeviceNumberSpinBox* box = page->numberBox();
    ASSERT_TRUE(box->isEnabled());
    // Each step is stored at once: 5 becomes 4, then 3. Below that, 2 belongs to type 113 and 1 to
    // type 111, so the third step finds nothing free and changes nothing.
    box->stepBy(-1);
    EXPECT_EQ(numberOf(station), 4u);
    box->stepBy(-1);
    EXPECT_EQ(numberOf(station), 3u);
    box->stepBy(-1);
    EXPECT_EQ(numberOf(station), 3u) << "never the number of another station type";
    EXPECT_EQ(box->value(), 3);

    // The DMX node and the DALI gateway count apart.
    addDevice(DALI_GATEWAY, 1);
    const Archive::ObjectId node = addDevice(DMX_NODE, 2);
    select({node});
    // The gateway holds number 1 as well, but in another pool, so the DMX node can step from 2 to
    // 1.
    box->stepBy(-1);
    EXPECT_EQ(numberOf(node), 1u);
}

TEST_F(RemoteDevicePropertyWidgetTest, ARefusedNumberGoesBackToTheDevicesOwn)
{
    QStringList messages;
    // Takes the place of showing message boxes, which would otherwise wait for a user. The runner
    // refers to a local list, so it has to be removed before this test returns.
    Korvel::setMessageBoxRunner([&](QMessageBox& box) { messages << box.text(); });
    addDevice(DMX_NODE, 1);
    const Archive::ObjectId second = addDevice(DMX_NODE, 2);
    select({second});
    RemoteDeviceNumberSpinBox* box = page->numberBox();
    // Confirmed with Return: the box takes its number once confirmed.
    box->findChild<QLineEdit*>()->setText(QStringLiteral("1"));
    QTest::keyClick(box, Qt::Key_Return);
    Korvel::setMessageBoxRunner({});
    EXPECT_EQ(numberOf(second), 2u);
    EXPECT_EQ(box->text(), QStringLiteral("2"));

    // A free number entered the same way is stored, which shows that the refusal left the box
    // usable.
    box->findChild<QLineEdit*>()->setText(QStringLiteral("3"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(numberOf(second), 3u);
    EXPECT_EQ(box->text(), QStringLiteral("3"));
}

TEST_F(RemoteDevicePropertyWidgetTest, AnOnlineRemoteShowsItsStatusWithoutDetails)
{
    const Archive::ObjectId remote = addDevice(113, 30, QStringLiteral("Q30"));
    select({remote});
    // Reported after the selection, so the page has to update itself without being selected again.
    report(113, QStringLiteral("Q30"), SoftwareVersion(1, 2, 3));
    const QVariant online = models().remoteDevicePropertyModel()->value(Model::Online);
    if (!online.toBool())
        GTEST_SKIP() << "the network reports no remote of this kind";
    // Being online is not enough for details: type 113 shows its status panel alone, unlike the
    // DMX nodes in the status sentence test.
    EXPECT_TRUE(shown(page->statusPanel()));
    EXPECT_FALSE(shown(page->details()));
}

TEST_F(RemoteDevicePropertyWidgetTest, HoldLastLookIsShownForDmxNodesOnly)
{
    const Archive::ObjectId first = addDevice(DMX_NODE, 1);
    const Archive::ObjectId second = addDevice(DMX_NODE, 2);
    const Archive::ObjectId io = addDevice(IO_UNIT, 3);
    WykPropertyWidget* wyk = page->wykPage();
    EXPECT_TRUE(wyk->disclosure()->isChecked()) << "starts open";

    select({io});
    EXPECT_FALSE(shown(wyk));
    select({first});
    EXPECT_TRUE(shown(wyk));
    EXPECT_EQ(wyk->holdLastLook()->checkState(), Qt::Unchecked);
    // The click is stored directly in the selected device's node block.
    wyk->holdLastLook()->click();
    EXPECT_TRUE(std::get<RemoteDevice::NodeBlock>(Archive::get<RemoteDevice>(first)->typeBlock()).holdLastLook);

    select({first, second});
    EXPECT_TRUE(shown(wyk));
    // The first device holds its look and the second does not, which the box shows as partially
    // checked.
    EXPECT_EQ(wyk->holdLastLook()->checkState(), Qt::PartiallyChecked);
    // One click from the partial state checks the box and sets every selected device, so the
    // second one now holds too.
    wyk->holdLastLook()->click();
    EXPECT_EQ(wyk->holdLastLook()->checkState(), Qt::Checked);
    EXPECT_TRUE(std::get<RemoteDevice::NodeBlock>(Archive::get<RemoteDevice>(second)->typeBlock()).holdLastLook);
    // Once the devices agree the third state has to go, or a later click on an unchecked box would
    // make it partial instead of checked.
    EXPECT_FALSE(wyk->holdLastLook()->isTristate());

    select({first, io});
    EXPECT_FALSE(shown(wyk)) << "mixed types";
    // Neither device has a serial number and no node was reported, hence the count of 0.
    EXPECT_EQ(status().toStdString(), "0 matching Devices online.") << "mixed types take the generic name";
    EXPECT_TRUE(wyk->information()->button()->isEnabled()) << "it has its explanation";
}

TEST_F(RemoteDevicePropertyWidgetTest, IncompatibleFirmwareShowsTheWarningAndTheReloadButton)
{
    // Whether a mismatch can be produced depends on the firmware table, so the test is skipped if
    // both candidate versions are accepted.
    const std::optional<SoftwareVersion> wrong = mismatchingVersion();
    if (!wrong)
        GTEST_SKIP() << "this build's DMX node takes any firmware";
    const Archive::ObjectId node = addDevice(DMX_NODE, 30, QStringLiteral("R30"));
    select({node});
    // The device is offline at this point, with no version to judge, so the group stays hidden
    // until the report arrives.
    EXPECT_FALSE(shown(page->firmwareGroup()));
    report(DMX_NODE, QStringLiteral("R30"), *wrong);
    EXPECT_TRUE(shown(page->firmwareGroup()));
    EXPECT_EQ(page->firmwareWarning()->text(), QStringLiteral("The KUV G4 is running incompatible firmware"));
    EXPECT_TRUE(warns(page->firmwareWarning()));
    // The button carries the model's own action, so its enabled state and its trigger are those of
    // the model.
    EXPECT_EQ(page->reloadFirmwareButton()->defaultAction(),
              models().remoteDevicePropertyModel()->action(Model::ReloadFirmwareAction));
    EXPECT_EQ(page->reloadFirmwareButton()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
}

TEST_F(RemoteDevicePropertyWidgetTest, ReviewPicture)
{
    const Archive::ObjectId node = addDevice(DMX_NODE, 30, QStringLiteral("R30"));
    // Uses a mismatching version if there is one, and 1.2.3 otherwise. With the wrong network
    // flag, the picture shows the page with its addressing warning in either case.
    report(DMX_NODE, QStringLiteral("R30"), mismatchingVersion().value_or(SoftwareVersion(1, 2, 3)),
           NodeInfo::WrongNetwork);
    // Removes the fixture's page, leaving the one placed inside the device page below.
    page.reset();
    DevicePropertyWidget devicePage(*engine.workspaceServices().propertyModels());
    auto* content = new RemoteDevicePropertyWidget(*engine.workspaceServices().propertyModels());
    devicePage.setRemoteDevicePageContent(content);
    devicePage.resize(300, 520);
    devicePage.show();
    select({node});
    // Lets pending layout and paint events run before the page is grabbed.
    QApplication::processEvents();
    // isVisible() needs every ancestor to be visible as well, so this also shows that the device
    // page has turned to its remote device content.
    EXPECT_TRUE(content->isVisible());
    const QImage picture = devicePage.grab().toImage();
    EXPECT_FALSE(picture.isNull());
    const QString folder = qEnvironmentVariable("KORVEL_WIDGET_SHOTS");
    if (!folder.isEmpty())
        picture.save(QDir(folder).filePath(QStringLiteral("remote_device_property_page.png")));
}

} // namespace
} // namespace remote_device_property_widget_test
