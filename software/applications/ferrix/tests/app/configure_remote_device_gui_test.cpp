// "Configure device..." on the remote device page of the main window, against a stand-in
// remote device on loop-back: a touch station's display settings (sent and answered, or
// refused with the edit kept), its network settings with the wait for its next report, and
// a device without a display.

#include <gtest/gtest.h>

#include <QtCore/QSettings>
#include <QtNetwork/QHostAddress>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include "../controller_comms_test_settings.h"
#include "appengine/usage_tracker.h"
#include "app/zelvo_app.h"
#include "app/zelvo_app_engine.h"
#include "appengine/zelvo_context_manager.h"
#include "app/zelvo_gui.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "comms/comms_settings.h"
#include "comms/net_frame_readers.h"
#include "comms/node_controller.h"
#include "event_loop_wait.h"
#include "fake_controller.h"
#include "helper_gui_driver.h"
#include "network_tab_driver.h"
#include "helpers/commissioning/controller_pages.h"
#include "helpers/commissioning/discovered_device_pages.h"
#include "helpers/configure_remote_device/configure_remote_device_helper.h"
#include "korvel_widgets/input/ip_configuration_widget.h"
#include "korvel_widgets/input/segmented_control.h"
#include "loopback_comms.h"
#include "output/remote_device.h"
#include "property_models/engine_property_models.h"
#include "property_models/remote_device_property_model.h"
#include "widgets/context_widget.h"
#include "widgets/overlay/zelvo_message_overlay_dialog.h"
#include "widgets/properties/network_context_widget.h"
#include "widgets/properties_widget.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/zelvo_header_label.h"

namespace configure_remote_device_gui_test {
namespace {

using comms_test::waitFor;
using helper_gui_driver::app;
using helper_gui_driver::click;
using helper_gui_driver::window;
using Helper = ConfigureRemoteDeviceHelper;

using network_tab_driver::engine;
using network_tab_driver::nodes;
using network_tab_driver::applyCommsSettings;

// The page is wrapped in an optional, so a helper with no current page compares unequal to the
// wanted page instead of an empty value being read.
bool isAt(const Helper& helper, Helper::Page page)
{
    return helper.currentPageId() == std::optional<HelperPageId>(page);
}

QList<QByteArray> datagramsOfKind(const FakeController& fake, NetMessage kind)
{
    QList<QByteArray> found;
    for (const QByteArray& frame : fake.receivedDatagrams()) {
        if (NetFrame::isKind(frame, kind))
            found.append(frame);
    }
    return found;
}

// The prefix keeps the image names of this suite apart from those of other suites that use the
// same driver.
void picture(const QString& name)
{
    helper_gui_driver::picture(QStringLiteral("remote_device_") + name);
}

struct DeviceCase
{
    const char* typeText;
    uint8_t typeCode;
    const char* serial;
    // Used twice by startWith: in the project's key and, as text, in the "wheel" pair of the
    // discovery reply. For a device without a serial match the two have to be equal.
    uint8_t number = 1;
};

// Each test calls run, which builds a project with startWith, opens the helper from the device
// page and hands it to the test's lambda. The node table, project and window are shared by all
// tests in the process, so TearDown has to undo what startWith set up. Time in the node table is
// m_tick, moved by hand.
class ConfigureRemoteDeviceGuiTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The table outlives the test: the stand-in leaves it before it goes.
        m_fake.setDropReplies(true);
        // One millisecond past the presence time, so the sweep finds the device overdue whether or
        // not the limit itself still counts as present.
        m_tick += NodeController::LOCAL_PRESENCE_MS + 1;
        nodes().sweepNodes();
        EXPECT_FALSE(nodes().isNodeKnown(m_fake.key()));
        // The tick source captured this fixture, so it has to be replaced before the fixture is
        // destroyed. It comes after the sweep, which still needs the advanced m_tick to see the
        // device as gone.
        nodes().setTickSource({});
        applyCommsSettings(9, false);
        // The project was changed by adding the device. The flag is cleared first so that
        // canCloseProject meets a project without unsaved changes.
        app().setProjectModified(false);
        app().canCloseProject();
    }

    // A project with the remote device (named by its serial number) and the stand-in for
    // it on loop-back, known to the table.
    void startWith(const DeviceCase& device, const StationDisplaySettings& shown = {})
    {
        // A failed ASSERT leaves only this method, not its caller; run therefore looks at
        // HasFatalFailure after the call.
        ASSERT_TRUE(app().onNewProject());
        {
            // The inner block ends the edit context once the device is committed, before
            // communication is switched on.
            Archive::EditContext context;
            auto* added = new RemoteDevice(RDKey(device.typeCode, device.number));
            added->setSerialNumber(QString::fromLatin1(device.serial));
            auto handle = Archive::ObjectPtr<RemoteDevice>::fromNewObject(added);
            // m_deviceId goes in as INVALID_OBJECT and is filled with the id of the new device,
            // which run later uses to select its card.
            Archive::add(RemoteDevice::ARRAY_ID, m_deviceId, handle);
            UsageTracker::updateRemoteDevice(*handle);
            UsageTracker::commitWithUsage(context);
        }
        m_fake.rekey(QString::fromLatin1(device.typeText), QString::fromLatin1(device.serial));
        m_fake.setDisplaySettings(shown);
        m_fake.setReplyPair(QStringLiteral("wheel"), QString::number(device.number));
        // The listeners have to be up before the comms settings are applied, because
        // discoveryPort() is read just below to tell the application where to look.
        ASSERT_TRUE(m_fake.listenForSessions() && m_fake.listenForDatagrams() && m_fake.listenForDiscovery());
        // Set before communication is enabled, so that the times the table notes for this device
        // come from m_tick and not from another clock. Mixed clocks would make the later jumps by
        // LOCAL_PRESENCE_MS meaningless.
        nodes().setTickSource([this] { return m_tick; });
        applyCommsSettings(m_fake.discoveryPort(), true);
        ASSERT_TRUE(waitFor([&] { return nodes().isNodeKnown(m_fake.key()); }, 10000));
        // Being known is not enough for a device with a display: its settings can arrive after the
        // discovery reply. Waiting for them here lets a test rely on the pages opening with the
        // values it passed in.
        if (ConfigureRemoteDeviceHelperModel::hasDisplay(device.typeCode)) {
            ASSERT_TRUE(waitFor([&] { return nodes().nodeInfo(m_fake.key()).deviceSettings == shown; }, 10000));
        }
    }

    // Opens the helper from the device page and drives it while it runs modally.
    void run(const DeviceCase& device, const std::function<void(Helper&)>& drive,
             const StationDisplaySettings& reported = {})
    {
        // drive runs while the helper is open, and this method returns after it has closed. Tests
        // therefore copy what they saw into locals captured by reference and check them
        // afterwards.
        startWith(device, reported);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(network_tab_driver::selectOnNetworkTab(RemoteDevice::ARRAY_ID, m_deviceId))
            << "the device's card selects it";
        // The page's button is found through the action it carries, so the test does not depend on
        // the button's position or object name.
        QAction* action =
            engine().workspaceServices().propertyModels()->remoteDevicePropertyModel()->action(
                RemoteDevicePropertyModel::ConfigureDeviceAction);
        QToolButton* button = network_tab_driver::pageButton(window().propertiesWidget()->devicePage(), action);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->toolTip().contains(QStringLiteral("View and manage device settings")))
            << button->toolTip().toStdString();
        EXPECT_TRUE(network_tab_driver::runFromButton<Helper>(button, drive));
    }

    // Clicks the middle of a segment, since the control is a single widget without a child per
    // segment. A segment at x 40 with width 31 is clicked at x 55. The index is not checked, so it
    // has to be below the number of segments.
    static void clickSegment(SegmentedControl* control, int index)
    {
        const SegmentedControl::Segment& segment = control->segments()[size_t(index)];
        QTest::mouseClick(control, Qt::LeftButton, {},
                          QPoint(int(segment.x + segment.width / 2), control->height() / 2));
    }

    // Replaces the number as a user would: Ctrl+A selects the old digits, the typed ones overwrite
    // them, and Tab moves the focus away, which makes the spin box take the text as its value. The
    // suffix is not part of the selection and stays.
    static void typeInto(QSpinBox* box, const QString& text)
    {
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
    }

    // A discovery reply from the stand-in, later by the ticks than anything before.
    void reportAgain(int64_t afterMs)
    {
        // With 0 the report carries the same tick as whatever happened last, which is how the
        // network test makes a report that is not newer than its send.
        m_tick += afterMs;
        // The reply is handed straight to the node table instead of travelling through a socket,
        // so the table has dealt with it at a tick the test knows.
        nodes().onDiscoveryReply(m_fake.discoveryReply(), QHostAddress::LocalHost, 38007, loopback_comms::LOOPBACK_INDEX);
    }

    FakeController m_fake;
    Archive::ObjectId m_deviceId = Archive::INVALID_OBJECT;
    // Milliseconds as the node table sees them. They advance only where a test or TearDown adds to
    // them, so a slow run or a long waitFor cannot make the device look absent.
    int64_t m_tick = 1000;
};

// A station with a display, number 1 by default. The code 111 is 6f in hexadecimal, the first
// payload byte of the display settings datagram checked below.
const DeviceCase STATION{"VGW5", 111, "ST0001"};

// A plain TEST without the fixture: both texts come from static functions of the menu page, so no
// project, device or window is needed.
TEST(ConfigureRemoteDeviceMenuTexts, NetworkAndDisplayDescriptions)
{
    const auto ip = [](const char* text) { return uint32_t(QHostAddress(QString::fromLatin1(text)).toIPv4Address()); };
    const struct
    {
        const char* address;
        const char* mask;
        bool dhcp;
        const char* shown;
    } networks[] = {
        {"192.168.1.20", "255.255.255.0", false, "192.168.1.20/24"},
        {"10.0.0.7", "255.255.255.255", false, "10.0.0.7/32"},
        {"10.0.0.7", "0.0.0.0", false, "10.0.0.7/0"},
        {"10.0.0.7", "255.0.255.0", false, "10.0.0.7/255"},
        {"10.0.0.7", "0.255.255.255", false, "10.0.0.7/255"},
        {"10.0.0.7", "255.255.255.0", true, "Automatic"},
    };
    for (const auto& row : networks) {
        ControllerSettings settings;
        settings.address = ip(row.address);
        settings.netmask = ip(row.mask);
        settings.flags = row.dhcp ? ControllerSettings::FLAG_DHCP : 0;
        EXPECT_EQ(ConfigureRemoteDeviceMenuPage::networkText(settings), QString::fromLatin1(row.shown)) << row.mask;
    }
    // The values are orientation, normal level, inactive level, inactive time-out and off
    // time-out. The percentage is level * 100 / 255 without rounding, so 128 gives 50 and 2 gives
    // 0. Orientations 0 to 2 have names and 3 makes the whole text invalid; 1440 minutes is still
    // accepted, while 1441 in either time-out is not.
    const struct
    {
        StationDisplaySettings settings;
        const char* shown;
    } displays[] = {
        {{0, 128, 1, 0, 0}, "Landscape, Brightness: 50%"},
        {{1, 255, 1, 1440, 1440}, "Portrait, Brightness: 100%"},
        {{2, 2, 1, 0, 0}, "Unspecified, Brightness: 0%"},
        {{3, 128, 1, 0, 0}, "Invalid settings"},
        {{0, 128, 1, 1441, 0}, "Invalid settings"},
        {{0, 128, 1, 0, 1441}, "Invalid settings"},
    };
    for (const auto& row : displays)
        EXPECT_EQ(ConfigureRemoteDeviceMenuPage::displayText(row.settings), QString::fromLatin1(row.shown)) << row.shown;
}

TEST_F(ConfigureRemoteDeviceGuiTest, AStationsDisplaySettingsAreSentAndTheDeviceAnswerIsShown)
{
    // The five values differ from each other, so a page that mixed up two of its fields would be
    // noticed.
    const StationDisplaySettings shown{0, 128, 100, 5, 30};
    StationDisplaySettings edited;
    QString title, expectedTitle, networkText, displayText, afterText;
    // Starts as the opposite of what is expected. A failed ASSERT in the lambda leaves only the
    // lambda, and the checks after run still execute; with this start value they fail too instead
    // of passing on a value that was never read.
    bool commitEnabledUnchanged = true;
    QString commitTipUnchanged, commitTipChanged;
    int inactiveAfterPull = 0;
    QList<QByteArray> sent;
    run(STATION, [&](Helper& helper) {
        // The helper opens on its start page and moves to the menu by itself once it finds the
        // device, so the menu has to be waited for.
        ASSERT_TRUE(waitFor([&] { return isAt(helper, Helper::MENU_PAGE); }));
        EXPECT_EQ(helper.history().front().id, HelperPageId(Helper::START_PAGE)) << "the start page lies behind";
        title = helper.titleLabel()->text();
        expectedTitle = QStringLiteral("Configure %1").arg(helper.model().networkEditor().displayName());
        ConfigureRemoteDeviceMenuPage* menu = helper.menuPage();
        networkText = menu->networkCard()->cardStyle().subtitle;
        displayText = menu->displayCard()->cardStyle().subtitle;
        EXPECT_FALSE(menu->messageLabel()->isVisible());
        // The window may not be the active one in a long run: the focus it gives on activation.
        EXPECT_EQ(helper.focusWidget(), menu->networkCard());
        picture(QStringLiteral("menu"));

        click(menu->displayCard());
        ASSERT_TRUE(isAt(helper, Helper::DISPLAY_PAGE));
        ConfigureStationDisplayPage* page = helper.displayPage();
        // The control's data is the orientation code as stored in the settings, here 0 for
        // landscape, not the index of the segment.
        EXPECT_EQ(page->orientationControl()->currentData().toInt(), 0);
        EXPECT_EQ(page->normalBrightnessSlider()->value(), 128);
        EXPECT_EQ(page->inactiveBrightnessSlider()->value(), 100);
        EXPECT_EQ(page->inactiveTimeoutBox()->value(), 5);
        EXPECT_EQ(page->offTimeoutBox()->value(), 30);
        EXPECT_EQ(helper.finishButton()->text(), QStringLiteral("Commit"));
        commitEnabledUnchanged = helper.finishButton()->isEnabled();
        commitTipUnchanged = helper.finishButton()->toolTip();
        picture(QStringLiteral("display"));

        // The normal level taken below the inactive one pulls the inactive one down.
        page->normalBrightnessSlider()->setFocus(Qt::TabFocusReason);
        // Home takes the slider to its minimum. The inactive level, 100 until now, follows down to
        // 1, because it may not lie above the normal one.
        QTest::keyClick(page->normalBrightnessSlider(), Qt::Key_Home);
        inactiveAfterPull = page->inactiveBrightnessSlider()->value();
        // Raising the normal level again does not bring the inactive one back: the settings sent
        // are 255 and 1, not 255 and 100.
        QTest::keyClick(page->normalBrightnessSlider(), Qt::Key_End);
        clickSegment(page->orientationControl(), 1);
        typeInto(page->offTimeoutBox(), QStringLiteral("45"));
        ASSERT_TRUE(helper.finishButton()->isEnabled());
        commitTipChanged = helper.finishButton()->toolTip();
        // The answer has to be chosen before the click, since the click returns only after the
        // command has been sent and answered. 0 means accepted.
        m_fake.setCommandResult(0);
        click(helper.finishButton());
        ASSERT_TRUE(isAt(helper, Helper::MENU_PAGE)) << "the device took them";
        // Datagrams and table are read before the helper closes. The table already holds the new
        // settings, which shows that they are taken over on the device's answer and not only at
        // its next report.
        sent = datagramsOfKind(m_fake, NetMessage::REMOTE_DEVICE_CONFIG);
        edited = nodes().nodeInfo(m_fake.key()).deviceSettings;
        afterText = menu->displayCard()->cardStyle().subtitle;
        // The same button is Commit on the settings page and Close on the menu, so this second
        // click sends nothing and ends the helper.
        click(helper.finishButton());
        EXPECT_FALSE(helper.isVisible()) << "Close ends the helper on the menu";
    }, shown);
    EXPECT_EQ(title, expectedTitle);
    EXPECT_TRUE(title.contains(QStringLiteral("ST0001"))) << title.toStdString();
    EXPECT_EQ(networkText, QStringLiteral("127.0.0.1/8"));
    EXPECT_EQ(displayText, QStringLiteral("Landscape, Brightness: 50%")) << "128 * 100 / 255, truncated";
    EXPECT_FALSE(commitEnabledUnchanged) << "nothing changed yet";
    EXPECT_EQ(commitTipUnchanged, QStringLiteral("Nothing to commit yet: change a setting first."));
    EXPECT_EQ(commitTipChanged, QString()) << "an enabled Commit says nothing";
    EXPECT_EQ(inactiveAfterPull, 1);
    EXPECT_EQ(edited, (StationDisplaySettings{1, 255, 1, 5, 45}));
    // Fatal, because sent[0] is read next. Its payload starts after 12 bytes: 6f is type 111, 01
    // portrait, ff the level 255, 01 the inactive level, 0005 and 002d the time-outs 5 and 45.
    ASSERT_EQ(sent.size(), 1);
    // Model, orientation, the two levels, then the two time-outs big-endian.
    EXPECT_EQ(sent[0].mid(12), QByteArray::fromHex("6f01ff010005002d"));
    EXPECT_EQ(afterText, QStringLiteral("Portrait, Brightness: 100%"));
}

TEST_F(ConfigureRemoteDeviceGuiTest, ARefusedDisplayChangeKeepsThePageAndTheEdit)
{
    const StationDisplaySettings shown{0, 200, 50, 10, 20};
    QString messageTitle, messageText;
    bool stayed = false;
    int keptTimeout = 0;
    StationDisplaySettings afterCancel;
    run(STATION, [&](Helper& helper) {
        ASSERT_TRUE(waitFor([&] { return isAt(helper, Helper::MENU_PAGE); }));
        click(helper.menuPage()->displayCard());
        ConfigureStationDisplayPage* page = helper.displayPage();
        typeInto(page->inactiveTimeoutBox(), QStringLiteral("90"));
        // Any result other than 0 would stand for a refusal; 5 has no text of its own here and
        // leads to the general message checked below.
        m_fake.setCommandResult(5);
        click(helper.finishButton());
        stayed = isAt(helper, Helper::DISPLAY_PAGE);
        // The message does not exist until a refusal has been shown, so the pointer is tested
        // before its visibility.
        ASSERT_TRUE(waitFor([&] { return page->message() && page->message()->isVisible(); }));
        messageTitle = page->message()->header()->titleLabel()->text();
        messageText = page->message()->header()->subtitleLabel()->text();
        // Read while the message is still up, before Cancel discards the edit: the box has to hold
        // the typed 90, not the device's 10.
        keptTimeout = page->inactiveTimeoutBox()->value();
        picture(QStringLiteral("display_refused"));
        // The message lies over the page and is closed first, so that Cancel can be reached.
        // value(0) gives a null pointer for an empty list instead of reading past its end.
        click(page->message()->buttonBox()->buttons().value(0));
        click(helper.cancelButton());
        EXPECT_TRUE(isAt(helper, Helper::MENU_PAGE)) << "Cancel drops the edit and goes back";
        afterCancel = nodes().nodeInfo(m_fake.key()).deviceSettings;
    }, shown);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(messageTitle, QStringLiteral("Failed to set display settings"));
    EXPECT_EQ(messageText, QStringLiteral("An unknown error occurred."));
    EXPECT_EQ(keptTimeout, 90);
    EXPECT_EQ(afterCancel, shown) << "the device keeps what it had";
}

// An emptied time-out put the minutes before it back as Commit was clicked, and the device
// got those unexplained; a digit past the last minute vanished from the field unremarked,
// and Commit sent what was left.
// The box keeps what was typed; under it the page says which time-outs there are, Commit
// waits and Return sends nothing; the minutes typed next are the ones sent.
TEST_F(ConfigureRemoteDeviceGuiTest, AnEmptiedTimeoutIsRefusedWhereItIsTyped)
{
    const StationDisplaySettings shown{0, 128, 100, 5, 30};
    StationDisplaySettings edited;
    run(STATION, [&](Helper& helper) {
        ASSERT_TRUE(waitFor([&] { return isAt(helper, Helper::MENU_PAGE); }));
        click(helper.menuPage()->displayCard());
        ASSERT_TRUE(isAt(helper, Helper::DISPLAY_PAGE));
        ConfigureStationDisplayPage* page = helper.displayPage();
        // A change Commit would send stands behind each refusal.
        clickSegment(page->orientationControl(), 1);
        ASSERT_TRUE(helper.finishButton()->isEnabled());
        // The note under the box and the tool tip of the disabled Commit have to give the same
        // reason, so both are compared with this one text.
        const QString why = QStringLiteral("A time-out is a number of minutes from 0 to 1440.");
        // Typed text beside what the box then displays. The suffix remains when the digits are
        // gone, so an empty entry reads " mins", and 1441 is the first number above the range,
        // kept with all its digits.
        const struct
        {
            QSpinBox* box;
            QLabel* refusal;
            const char* typed;
            const char* shown;
        } rows[] = {
            {page->inactiveTimeoutBox(), page->inactiveTimeoutRefusal(), "", " mins"},
            {page->offTimeoutBox(), page->offTimeoutRefusal(), "", " mins"},
            {page->offTimeoutBox(), page->offTimeoutRefusal(), "1441", "1441 mins"},
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(row.box->objectName().toStdString() + " " + row.typed);
            // retypeBox may fail fatally inside itself, which would end only that function; the
            // wrapper stops the test here as well.
            ASSERT_NO_FATAL_FAILURE(helper_gui_driver::retypeBox(row.box, QString::fromLatin1(row.typed)));
            EXPECT_EQ(row.box->text(), QString::fromLatin1(row.shown));
            EXPECT_TRUE(row.refusal->isVisible());
            EXPECT_EQ(row.refusal->text(), why);
            EXPECT_TRUE(helper_gui_driver::noteShownUnder(row.box, row.refusal));
            EXPECT_FALSE(helper.finishButton()->isEnabled());
            EXPECT_EQ(helper.finishButton()->toolTip(), why);
            picture(QStringLiteral("display_timeout_refused"));
            // Both ways of sending are tried although Commit is disabled, and pending events are
            // run before looking. Return also makes a spin box interpret its text, which is why
            // the text is compared again afterwards.
            QTest::keyClick(row.box, Qt::Key_Return);
            QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
            QCoreApplication::processEvents();
            EXPECT_TRUE(isAt(helper, Helper::DISPLAY_PAGE));
            EXPECT_EQ(row.box->text(), QString::fromLatin1(row.shown));
            // The recorded datagrams cover the whole test so far, so an empty list also shows that
            // no earlier row sent anything.
            EXPECT_TRUE(datagramsOfKind(m_fake, NetMessage::REMOTE_DEVICE_CONFIG).isEmpty());
            // Typed again, the box is taken and its note goes.
            ASSERT_NO_FATAL_FAILURE(helper_gui_driver::retypeBox(row.box, QStringLiteral("7")));
            EXPECT_FALSE(row.refusal->isVisible());
        }
        // Each row ended by typing 7, so both time-outs stand at 7 now. Only the off time-out
        // changes to 12, which gives the 7 and 12 expected at the end.
        ASSERT_NO_FATAL_FAILURE(helper_gui_driver::retypeBox(page->offTimeoutBox(), QStringLiteral("12")));
        m_fake.setCommandResult(0);
        click(helper.finishButton());
        ASSERT_TRUE(isAt(helper, Helper::MENU_PAGE)) << "the device took them";
        edited = nodes().nodeInfo(m_fake.key()).deviceSettings;
        click(helper.finishButton());
    }, shown);
    EXPECT_EQ(edited, (StationDisplaySettings{1, 128, 100, 7, 12}));
}

TEST_F(ConfigureRemoteDeviceGuiTest, NetworkSettingsWaitForTheDeviceToReportAgain)
{
    bool waiting = false;
    bool stillWaiting = false;
    bool backOnMenu = false;
    QList<QByteArray> sent;
    run(STATION, [&](Helper& helper) {
        ASSERT_TRUE(waitFor([&] { return isAt(helper, Helper::MENU_PAGE); }));
        click(helper.menuPage()->networkCard());
        ASSERT_TRUE(isAt(helper, Helper::NETWORK_PAGE));
        picture(QStringLiteral("network"));
        ConfigureDeviceNetworkPage* page = helper.networkPage();
        // On the button's indicator: a stretched radio button takes clicks only there.
        QRadioButton* automatic = page->ipWidget()->form().dhcpEdit;
        ASSERT_TRUE(automatic->isVisible());
        QTest::mouseClick(automatic, Qt::LeftButton, {}, QPoint(6, automatic->height() / 2));
        ASSERT_TRUE(automatic->isChecked());
        ASSERT_TRUE(helper.finishButton()->isEnabled());
        m_fake.setCommandResult(0);
        // The wait page waits inside its own loop: the device's reports come from a timer.
        int step = 0;
        // Local to the lambda and declared after step, so it is destroyed first and cannot fire
        // into a variable that is already gone.
        QTimer device;
        QObject::connect(&device, &QTimer::timeout, [&] {
            // Ticks before the wait page appears, or after it has been left, do not count as
            // steps. The first report therefore comes only once the settings have been sent.
            if (!isAt(helper, Helper::NETWORK_WAIT_PAGE))
                return;
            if (step == 0) {
                waiting = true;
                sent = datagramsOfKind(m_fake, NetMessage::CONFIGURE_BY_SERIAL);
                picture(QStringLiteral("network_wait"));
                // A report at the moment of the send is no proof that the change was taken.
                reportAgain(0);
            } else if (step == 1) {
                // Reaching this step on the wait page proves that the report at the tick of the
                // send did not end the wait. The next one is 10 ms later than the send and does.
                stillWaiting = true;
                reportAgain(10);
            }
            ++step;
        });
        // Started before the click, because the click does not return while the wait page runs its
        // loop; a timer started afterwards would never get to report.
        device.start(20);
        click(helper.finishButton());
        backOnMenu = waitFor([&] { return isAt(helper, Helper::MENU_PAGE); });
    });
    EXPECT_TRUE(waiting);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(stillWaiting);
    EXPECT_TRUE(backOnMenu);
}

TEST_F(ConfigureRemoteDeviceGuiTest, ADeviceWithoutADisplayOffersOnlyItsNetwork)
{
    bool hasDisplayPage = true;
    bool hasDisplayCard = true;
    bool networkEnabled = false;
    // With number 30 this type goes straight to the menu; the same type with number 1 has to be
    // chosen on the network first, as the last test shows. startWith does not wait for display
    // settings here.
    run({"KUVG4", 114, "IO0001", 30}, [&](Helper& helper) {
        ASSERT_TRUE(waitFor([&] { return isAt(helper, Helper::MENU_PAGE); }));
        hasDisplayPage = helper.hasPage(Helper::DISPLAY_PAGE);
        // The card is absent, not merely hidden or disabled, so code that uses displayCard() has
        // to expect a null pointer for such devices.
        hasDisplayCard = helper.menuPage()->displayCard() != nullptr;
        networkEnabled = helper.menuPage()->networkCard()->isEnabled();
        picture(QStringLiteral("menu_no_display"));
    });
    EXPECT_FALSE(hasDisplayPage);
    EXPECT_FALSE(hasDisplayCard);
    EXPECT_TRUE(networkEnabled);
}

TEST_F(ConfigureRemoteDeviceGuiTest, OnAnotherNetworkOnlyTheNetworkCanBeChanged)
{
    QString networkMessage, name;
    bool displayOnOtherNetwork = true;
    bool networkOnOtherNetwork = false;
    run(STATION, [&](Helper& helper) {
        ASSERT_TRUE(waitFor([&] { return isAt(helper, Helper::MENU_PAGE); }));
        ConfigureRemoteDeviceMenuPage* menu = helper.menuPage();
        // Taken while the device is still known, for use in the expected message once it has been
        // heard from elsewhere.
        name = helper.model().networkEditor().displayName();
        // Gone, then heard again from an address outside every subnet of the interface.
        m_fake.setDropReplies(true);
        m_tick += NodeController::LOCAL_PRESENCE_MS + 1;
        nodes().sweepNodes();
        ASSERT_TRUE(waitFor([&] { return isAt(helper, Helper::START_PAGE); }));
        nodes().onDiscoveryReply(m_fake.discoveryReply(), QHostAddress(QStringLiteral("10.20.30.40")), 38007,
                                 loopback_comms::LOOPBACK_INDEX);
        // The message is part of the condition, because the menu can be current before its label
        // has been updated.
        ASSERT_TRUE(waitFor([&] { return isAt(helper, Helper::MENU_PAGE) && menu->messageLabel()->isVisible(); }));
        networkMessage = menu->messageLabel()->text();
        displayOnOtherNetwork = menu->displayCard()->isEnabled();
        networkOnOtherNetwork = menu->networkCard()->isEnabled();
        picture(QStringLiteral("menu_other_network"));
    });
    EXPECT_EQ(networkMessage, QStringLiteral("The following options are disabled because %1 is on a different network. "
                                             "Try changing the network settings.")
                                  .arg(name));
    EXPECT_FALSE(displayOnOtherNetwork);
    EXPECT_TRUE(networkOnOtherNetwork);
}

TEST_F(ConfigureRemoteDeviceGuiTest, WithOtherFirmwareOnlyTheNetworkCanBeChanged)
{
    QString firmwareMessage, name;
    bool displayWithOtherFirmware = true;
    // Set before run, so that the first discovery reply already carries this version and the
    // helper sees it from the start.
    m_fake.setReplyPair(QStringLiteral("version"), QStringLiteral("0.0.1"));
    run(STATION, [&](Helper& helper) {
        ASSERT_TRUE(waitFor([&] { return isAt(helper, Helper::MENU_PAGE); }));
        ConfigureRemoteDeviceMenuPage* menu = helper.menuPage();
        name = helper.model().networkEditor().displayName();
        ASSERT_TRUE(waitFor([&] { return menu->messageLabel()->isVisible(); }));
        firmwareMessage = menu->messageLabel()->text();
        displayWithOtherFirmware = menu->displayCard()->isEnabled();
    });
    EXPECT_EQ(firmwareMessage, QStringLiteral("The following options are disabled because %1 is running a different "
                                              "firmware version. Try reloading the firmware.")
                                   .arg(name));
    EXPECT_FALSE(displayWithOtherFirmware);
}

TEST_F(ConfigureRemoteDeviceGuiTest, ABoundDeviceThatIsOfflineWaitsOnTheStartPage)
{
    QString title, subtitle;
    bool menuOnceFound = false;
    run(STATION, [&](Helper& helper) {
        ASSERT_TRUE(waitFor([&] { return isAt(helper, Helper::MENU_PAGE); }));
        // The device goes away: the helper returns to the start page and says why.
        m_fake.setDropReplies(true);
        m_tick += NodeController::LOCAL_PRESENCE_MS + 1;
        nodes().sweepNodes();
        ASSERT_TRUE(waitFor([&] { return isAt(helper, Helper::START_PAGE); }));
        title = helper.startPage()->header()->titleLabel()->text();
        subtitle = helper.startPage()->header()->subtitleLabel()->text();
        picture(QStringLiteral("start_offline"));
        // Replies are allowed again before the report arrives, so that anything the application
        // asks the rediscovered device is answered.
        m_fake.setDropReplies(false);
        reportAgain(10);
        // No button is clicked: the new report alone has to take the helper from the start page
        // back to the menu.
        menuOnceFound = waitFor([&] { return isAt(helper, Helper::MENU_PAGE); });
    });
    EXPECT_EQ(title, QStringLiteral("The device cannot be configured"));
    EXPECT_EQ(subtitle, QStringLiteral("The device is not online."));
    EXPECT_TRUE(menuOnceFound) << "found again, it moves on by itself";
}

TEST_F(ConfigureRemoteDeviceGuiTest, AnUnboundDeviceIsChosenOnTheNetworkAndForgottenOnTheWayBack)
{
    // A remote I/O unit of number 1 is matched by its type and number, not by a serial number.
    QString typeTitle, chosenTitle, backTitle, chosen, afterBack;
    bool onChoice = false;
    bool onMenu = false;
    HelperNavigationMask menuButtons;
    run({"KUVG4", 114, "IO0002", 1}, [&](Helper& helper) {
        ASSERT_FALSE(helper.model().isBound());
        // Not waited for: an unbound device has the choice as its first page, without passing
        // through the start page's search.
        onChoice = isAt(helper, Helper::SELECT_PAGE);
        typeTitle = helper.titleLabel()->text();
        QListView* list = helper.selectPage()->view();
        // The list is filled from the devices heard on the network, and exactly one has to be
        // there before its row can be clicked.
        ASSERT_TRUE(waitFor([&] { return list->model()->rowCount() == 1; }));
        picture(QStringLiteral("select"));
        // Item views receive the mouse on their viewport, and visualRect is in viewport
        // coordinates. One click both chooses the device and moves on to the menu.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        onMenu = isAt(helper, Helper::MENU_PAGE);
        menuButtons = helper.menuPage()->buttonMask();
        chosen = helper.model().serialNumber();
        chosenTitle = helper.titleLabel()->text();
        click(helper.backButton());
        ASSERT_TRUE(isAt(helper, Helper::SELECT_PAGE));
        // Posted events are run before the serial number and the title are read, so that a reset
        // delivered that way has taken effect.
        helper_gui_driver::deliverPosted();
        afterBack = helper.model().serialNumber();
        backTitle = helper.titleLabel()->text();
    });
    EXPECT_TRUE(onChoice);
    EXPECT_TRUE(onMenu);
    EXPECT_EQ(menuButtons, HelperNavigation::Back | HelperNavigation::Finish);
    EXPECT_EQ(chosen, QStringLiteral("IO0002"));
    EXPECT_FALSE(typeTitle.contains(QStringLiteral("IO0002"))) << typeTitle.toStdString();
    EXPECT_TRUE(chosenTitle.contains(QStringLiteral("IO0002"))) << chosenTitle.toStdString();
    EXPECT_TRUE(afterBack.isEmpty()) << "back on the choice, the choice is forgotten";
    EXPECT_EQ(backTitle, typeTitle);
}

} // namespace
} // namespace configure_remote_device_gui_test
