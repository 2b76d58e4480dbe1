// The RDM discovery helper as a user reaches it: "Discover..." on the Patch tab for the
// project's DMX universe, against the stand-in controller on loop-back, which answers the
// discovery with the devices of each case and the new start addresses with fresh device
// reports (or with the old address, or not at all).

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtCore/QtEndian>
#include <QtGui/QAction>
#include <QtGui/QUndoStack>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeView>

#include "../controller_comms_test_settings.h"
#include "controller_comms_gui_support.h"
#include "appengine/usage_tracker.h"
#include "app/zelvo_app_engine.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "comms/comms_settings.h"
#include "comms/net_frame_builders.h"
#include "comms/node_controller.h"
#include "comms/rdm_device_discovery.h"
#include "event_loop_wait.h"
#include "fake_controller.h"
#include "fake_controller_frames.h"
#include "fixture_library/fixture_library.h"
#include "fixture_library/fixture_library_model.h"
#include "helpers/commissioning/node_login_page.h"
#include "helpers/rdm_discovery/rdm_discovery_helper.h"
#include "helpers/rdm_discovery/rdm_discovery_model.h"
#include "helpers/rdm_discovery/rdm_discovery_pages.h"
#include "helpers/rdm_discovery/rdm_fixture_type_pages.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "loopback_comms.h"
#include "models/fixture_library_items.h"
#include "models/rdm_device_model.h"
#include "models/zelvo_fixture_library_proxy_model.h"
#include "naming/object_names.h"
#include "output/controller.h"
#include "output/fixture.h"
#include "output/fixture_model.h"
#include "output/universe.h"
#include "patch/patch_cache.h"
#include "models/patch_model.h"
#include "review_pictures.h"
#include "tests/app/helper_gui_driver.h"
#include "tests/app/main_window_test_support.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "tests/kit_test_support.h"
#include "widgets/context_widget.h"
#include "widgets/overlay/zelvo_message_overlay_dialog.h"
#include "widgets/password_edit_widget.h"
#include "widgets/rdm_discovery_device_interface.h"
#include "widgets/patch/patch_widget.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_login_widget.h"
#include "widgets/util/helper/helper_pages.h"
#include "widgets/zelvo_header_label.h"

namespace rdm_discovery_helper_gui_test {
namespace {

using namespace walkthrough_gui_driver;
using Helper = RdmDiscoveryHelper;
using comms_test::waitFor;

constexpr uint16_t Maker = 0x7A11;
constexpr uint16_t LibraryMaker = 0x0F11;
// A type the library knows by its RDM identity (4 channels), one it knows only by name
// (6 channels) and a wide one (200 channels).
constexpr FixtureModelKey KnownType(LibraryMaker, 1, 0);
constexpr FixtureModelKey UnmappedType(LibraryMaker, 2, 0);
constexpr FixtureModelKey WideType(LibraryMaker, 3, 0);
const RdmKey KnownKey(Maker, 0x0100, 1);
const RdmKey UnknownKey(Maker, 0x0200, 1);
const RdmKey WideKey(Maker, 0x0300, 1);
const Rdm::UniverseKey Output0 = Rdm::UniverseKey::dmxOutput(0);

using controller_comms_gui_support::applyCommsSettings;
using controller_comms_gui_support::nodes;

void addLibraryType(FixtureModelKey key, const QString& name, uint16_t channels, std::optional<RdmKey> rdmKey)
{
    // The library lives as long as the application: each type goes in once.
    if (engine().libraryServices().fixtureLibrary()->findFixtureModel(key))
        return;
    FixtureModel type;
    type.spec.key = key;
    type.spec.name = name;
    type.spec.modelClass = ModelClassConventional;
    if (rdmKey)
        type.spec.rdmKeys = {*rdmKey};
    type.elements.resize(1);
    type.elements[0].patchPoints = {{0, channels}};
    engine().libraryServices().fixtureLibrary()->addOrReplaceFixtureModel(type, LibrarySource::SystemLibrary,
                                                                          QString());
}

Rdm::DeviceInfo device(uint32_t id, const RdmKey& key, uint16_t footprint, uint16_t start)
{
    Rdm::DeviceInfo info;
    info.id = Rdm::DeviceId{key.manufacturerId, 0, id};
    info.deviceModelId = key.deviceModelId;
    info.currentPersonality = key.personality;
    info.personalityCount = 1;
    info.dmxFootprint = footprint;
    info.dmxStartAddress = start;
    return info;
}

bool isAt(Helper& helper, int id)
{
    return helper.currentPageId() == std::optional<HelperPageId>(id);
}

std::string pageName(Helper& helper)
{
    return helper.currentPage() ? helper.currentPage()->objectName().toStdString() : std::string("none");
}

template <class Page>
Page* pageOf(Helper& helper, int id)
{
    return qobject_cast<Page*>(helper.page(id));
}

QStringList rowTitles(QAbstractItemView* view, int column = 0)
{
    QStringList titles;
    auto* delegate = qobject_cast<AbstractZelvoItemDelegate*>(view->itemDelegate());
    QStyleOptionViewItem option;
    option.initFrom(view);
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QModelIndex index = view->model()->index(row, column);
        const CardStyle card = delegate->rowOptions(option, index);
        titles << (card.subtitle.isEmpty() ? card.title : card.title + QStringLiteral(" | ") + card.subtitle);
    }
    return titles;
}

class RdmDiscoveryHelperGuiTest : public WalkthroughWindowTest
{
protected:
    void SetUp() override
    {
        WalkthroughWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        // The pictures show the helper over a window as large as a 1600 x 1000 screen.
        bool scaled = false;
        const double scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&scaled);
        window().resize(int(1600 / (scaled && scale > 0 ? scale : 1)), int(1000 / (scaled && scale > 0 ? scale : 1)));
        m_formerChoices = RdmDeviceModel::typeChoices();
        RdmDeviceModel::typeChoices().clear();
        FixtureLibrary& library = *engine().libraryServices().fixtureLibrary();
        library.addManufacturer({LibraryMaker, Maker, QStringLiteral("Zephyr Lamps")});
        addLibraryType(KnownType, QStringLiteral("Zephyr Spot"), 4, KnownKey);
        addLibraryType(UnmappedType, QStringLiteral("Zephyr Wash"), 6, std::nullopt);
        addLibraryType(WideType, QStringLiteral("Zephyr Wall"), 200, WideKey);
        library.libraryModel()->rebuild();
        {
            Archive::EditContext context;
            auto controller = Archive::edit<Controller>(0);
            ASSERT_TRUE(controller);
            controller->setSerialNumber(QStringLiteral("FAKE0001"), 0);
            UsageTracker::commitWithUsage(context);
        }
        m_universe = UsageTracker::findUniverse(0, UniverseAddress(UniverseAddress::Dmx, 0));
        if (m_universe < 0) {
            Archive::EditContext context;
            auto universe = Archive::create<Universe>();
            *universe = Universe(0, UniverseAddress(UniverseAddress::Dmx, 0));
            m_universe = int32_t(universe->objectId());
            UsageTracker::commitWithUsage(context);
        }
        ASSERT_GE(m_universe, 0);

        ASSERT_TRUE(m_fake.listenForSessions() && m_fake.listenForDatagrams() && m_fake.listenForDiscovery());
        m_fake.addUser(QStringLiteral("alice"), QStringLiteral("s3cret"));
        QObject::connect(&m_fake, &FakeController::frameReceived, &m_fake,
                         [this](const QByteArray& frame) { answer(frame); });
        applyCommsSettings(m_fake.discoveryPort(), true);
        ASSERT_TRUE(waitFor([&] { return nodes().isConnected(m_fake.key()) && m_fake.sessionCount() > 0; }, 10000));
        ASSERT_TRUE(waitFor([&] { return nodes().nodeInfo(m_fake.key()).lastStatus != 0; }, 10000));
    }

    void TearDown() override
    {
        m_fake.closeSessions();
        waitFor([&] { return !nodes().isConnected(m_fake.key()); }, 10000);
        applyCommsSettings(9, false);
        RdmDeviceModel::typeChoices() = m_formerChoices;
        WalkthroughWindowTest::TearDown();
    }

    // The stand-in's answers: the devices on the start of a discovery, then the end of
    // the UID space; on a new start address the device's fresh report.
    void answer(const QByteArray& frame)
    {
        const auto same = [&frame](const QByteArray& built) {
            return frame.size() == built.size() && frame.mid(12) == built.mid(12);
        };
        if (same(NetFrame::buildRdmDiscover(Output0, true))) {
            ++discoveries;
            for (const Rdm::DeviceInfo& info : reported)
                m_fake.sendToSessions(FakeFrames::rdmDeviceFound(Output0, info));
            if (endless)
                return;
            Rdm::DeviceInfo end;
            end.id = Rdm::DeviceId{0xFFFF, 0, 0xFFFFFFFF};
            m_fake.sendToSessions(FakeFrames::rdmDeviceFound(Output0, end));
            return;
        }
        if (frame.size() < 29)
            return;
        const uint16_t address = qFromBigEndian<uint16_t>(frame.constData() + 27);
        // A device reported twice is one device: every copy takes the address.
        const Rdm::DeviceInfo* answered = nullptr;
        for (Rdm::DeviceInfo& info : reported) {
            if (!same(NetFrame::buildRdmSetStartAddress(Output0, info.id, address)))
                continue;
            readdressed[info.id.toUint64()] = address;
            if (!refusing.contains(info.id.toUint64()))
                info.dmxStartAddress = address;
            answered = &info;
        }
        if (answered && !silent.contains(answered->id.toUint64()))
            m_fake.sendToSessions(FakeFrames::rdmDeviceFound(Output0, *answered));
    }

    QUndoStack& history() { return *engine().editingContext().undoManager()->baseStack(); }

    QToolButton* discoverButton()
    {
        SelectionContextWidget* selection = showSelectionHome();
        engine().editingContext().selectionManager()->selectUniverse(Archive::ObjectId(m_universe),
                                                                     SelectionManager::SelectExclusive);
        engine().editingContext().selectionManager()->publishChanges();
        deliverPosted();
        QTabBar* bar = selection->tabWidget()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->tabRect(selection->tabWidget()->indexOf(selection->patchPage())).center());
        deliverPosted();
        PatchWidget* patch = selection->patchWidget();
        for (auto* button : patch->findChildren<QToolButton*>())
            if (button->defaultAction() == patch->discoverAction() && button->isVisible())
                return button;
        return nullptr;
    }

    // Opens the helper from the Patch tab and takes the steps; they close it.
    void run(const std::function<void(Helper&)>& steps)
    {
        QToolButton* button = discoverButton();
        ASSERT_NE(button, nullptr) << "Discover on the Patch tab";
        EXPECT_EQ(button->defaultAction()->text(), QStringLiteral("Discover..."));
        const bool drove = driveModalHelper<Helper>(button, [&](Helper& helper) {
            helper.model().setClock([this] { return clock; });
            steps(helper);
            if (helper.isVisible()) {
                ADD_FAILURE() << "the steps left the helper open at " << pageName(helper);
                helper.reject();
            }
        });
        EXPECT_TRUE(drove);
        deliverPosted();
    }

    void picture(Helper& helper, const QString& name)
    {
        deliverPosted();
        korvel::test::saveReviewPicture(&helper, kit_test::pictureName(name, QStringLiteral("rdm")));
    }

    void next(Helper& helper)
    {
        ASSERT_TRUE(helper.nextButton()->isVisible()) << pageName(helper);
        ASSERT_TRUE(helper.nextButton()->isEnabled()) << pageName(helper);
        clickCentre(helper.nextButton());
    }

    // From the devices found, Next to the choice about the existing patch, and Keep.
    void keepThePatch(Helper& helper)
    {
        next(helper);
        ASSERT_TRUE(isAt(helper, Helper::ExistingPatchChoicePage)) << pageName(helper);
        clickCentre(pageOf<ExistingPatchPage>(helper, Helper::ExistingPatchChoicePage)
                        ->button(QVariant::fromValue(ExistingPatchPage::Keep)));
    }

    // From the start page through the login and the discovery to the devices found.
    void discover(Helper& helper)
    {
        ASSERT_TRUE(waitFor([&] { return isAt(helper, Helper::StartPage) && helper.nextButton()->isEnabled(); }))
            << pageName(helper);
        auto* start = pageOf<RdmDiscoveryStartPage>(helper, Helper::StartPage);
        EXPECT_EQ(start->header()->titleLabel()->text(), QStringLiteral("RDM discovery is ready to start."));
        EXPECT_EQ(start->header()->subtitleLabel()->text(), QStringLiteral("Press Discover to start."));
        EXPECT_EQ(helper.nextButton()->text(), QStringLiteral("Discover"));
        picture(helper, QStringLiteral("start"));
        next(helper);
        if (isAt(helper, Helper::LoginPage)) {
            HelperLoginWidget* login = helper.loginPage()->loginWidget();
            QTest::keyClicks(login->usernameEdit(), QStringLiteral("alice"));
            QTest::keyClicks(login->passwordWidget()->lineEdit(), QStringLiteral("s3cret"));
            next(helper);
        }
        ASSERT_TRUE(waitFor([&] { return isAt(helper, Helper::DiscoveredDevicesPage); }, 10000)) << pageName(helper);
        deliverPosted();
    }

    // A device of a known type at 1 and a wide one at 2, so that both move; the first
    // refuses its new address (answers) or says nothing at all.
    void reportWithTheFirstDeviceNotConfirming(bool answers)
    {
        reported = {device(1, KnownKey, 4, 1), device(2, WideKey, 200, 2)};
        readdressed.clear();
        refusing.clear();
        silent.clear();
        (answers ? refusing : silent).insert(reported[0].id.toUint64());
    }

    // From the start page to the readdress that fails, as the devices of
    // reportWithTheFirstDeviceNotConfirming answer; waited says whether the helper waited on
    // the readdress page for the silent device. The wait is on the helper's clock: for the
    // silent device the time runs out only when the clock says so, once both addresses went
    // out and the helper has heard the other device confirm its own (it is on its way over
    // the socket when the fake has sent it).
    void readdressUntilItFails(Helper& helper, bool answers, bool& waited)
    {
        discover(helper);
        next(helper);
        ASSERT_TRUE(isAt(helper, Helper::ConfirmReaddressDevicesPage)) << pageName(helper);
        const uint64_t answering = reported[1].id.toUint64();
        bool confirmationHeard = false;
        QObject listening; // ends the connection with this scope
        QObject::connect(&helper.model().interface().deviceInterface(),
                         &AbstractRdmDiscoveryDeviceInterface::deviceReported, &listening,
                         [&](const Rdm::DeviceInfo& info) {
                             if (info.id.toUint64() == answering && readdressed.count(answering))
                                 confirmationHeard = true;
                         });
        waited = false;
        QTimer advance;
        QObject::connect(&advance, &QTimer::timeout, [&] {
            if (answers || readdressed.size() < 2 || !confirmationHeard || waited)
                return;
            waited = isAt(helper, Helper::ReaddressingPage);
            clock += RdmDiscoveryHelperModel::READDRESS_CONFIRM_MS;
        });
        advance.start(10);
        next(helper);
        ASSERT_TRUE(waitFor([&] { return isAt(helper, Helper::ReaddressFailedPage); }, 10000)) << pageName(helper);
    }

    QStringList shownRows(Helper& helper, int pageId)
    {
        QListView* view = helper.page(pageId)->findChild<QListView*>();
        return view ? rowTitles(view, view->modelColumn()) : QStringList();
    }

    QString subtitleOf(Helper& helper, int pageId)
    {
        auto* header = helper.page(pageId)->findChild<ZelvoHeaderLabel*>();
        return header ? header->subtitleLabel()->text() : QString();
    }

    // The fixtures on the helper's universe by their start channel (1-based) and type.
    std::map<int, std::pair<FixtureModelKey, size_t>> patchedFixtures()
    {
        std::map<int, std::pair<FixtureModelKey, size_t>> result;
        const auto range = PatchCache::instance()->index().patchPointsOf(m_universe);
        for (auto it = range.first; it != range.second; ++it) {
            const auto fixture = Archive::get<Fixture>(Archive::ObjectId(it->sourceId));
            if (!fixture)
                continue;
            const auto type = Archive::get<FixtureModel>(fixture->fixtureType);
            result[it->firstChannel + 1] = {type ? type->spec.key : FixtureModelKey(), fixture->rdmUids.size()};
        }
        return result;
    }

    FakeController m_fake;
    int32_t m_universe = -1;
    std::vector<Rdm::DeviceInfo> reported;
    std::set<uint64_t> refusing;
    std::set<uint64_t> silent;
    std::map<uint64_t, uint16_t> readdressed;
    int discoveries = 0;
    // The discovery goes on: the end of the UID space is not reported.
    bool endless = false;
    int64_t clock = 0;
    RdmDeviceModel::TypeChoices m_formerChoices;
};

TEST_F(RdmDiscoveryHelperGuiTest, ClashesAreReaddressedConfirmedAndPatchedAsOneUndoableStep)
{
    // Two identical devices at 1 (a perfect clash), a third overlapping them at 3, and the
    // first reported twice (a repeated answer).
    reported = {device(1, KnownKey, 4, 1), device(2, KnownKey, 4, 1), device(3, KnownKey, 4, 3)};
    reported.push_back(reported.front());
    const int steps = history().count();
    run([&](Helper& helper) {
        discover(helper);
        EXPECT_EQ(discoveries, 1);
        EXPECT_EQ(subtitleOf(helper, Helper::DiscoveredDevicesPage), QStringLiteral("3 devices discovered."))
            << "the repeated report is one device";
        picture(helper, QStringLiteral("discovered_devices"));
        next(helper);
        ASSERT_TRUE(isAt(helper, Helper::KeepPerfectClashesChoicePage)) << pageName(helper);
        picture(helper, QStringLiteral("keep_clashes"));
        auto* clashes = pageOf<KeepPerfectClashesPage>(helper, Helper::KeepPerfectClashesChoicePage);
        clickCentre(clashes->button(QVariant(false)));
        ASSERT_TRUE(isAt(helper, Helper::ConfirmReaddressDevicesPage)) << pageName(helper);
        EXPECT_EQ(helper.nextButton()->text(), QStringLiteral("Readdress"));
        // Each row names its device: one of the identical pair moves, which one is open.
        const QStringList moving = shownRows(helper, Helper::ConfirmReaddressDevicesPage);
        ASSERT_EQ(moving.size(), 2);
        EXPECT_TRUE(moving[0] == "Device UID: 7a11:00000001 | Current address: 1 New Address: 5"
                    || moving[0] == "Device UID: 7a11:00000002 | Current address: 1 New Address: 5")
            << moving[0].toStdString();
        EXPECT_EQ(moving[1], "Device UID: 7a11:00000003 | Current address: 3 New Address: 9");
        picture(helper, QStringLiteral("confirm_readdress"));
        next(helper);
        ASSERT_TRUE(waitFor([&] { return isAt(helper, Helper::ConfirmPatchFixturesPage); }, 10000)) << pageName(helper);
        // One of the identical pair stays, the other moves after it; the third goes last.
        ASSERT_EQ(readdressed.size(), 2u);
        EXPECT_EQ(readdressed[reported[2].id.toUint64()], 9);
        EXPECT_TRUE(readdressed[reported[0].id.toUint64()] == 5 || readdressed[reported[1].id.toUint64()] == 5);
        readdressed.clear();
        EXPECT_EQ(shownRows(helper, Helper::ConfirmPatchFixturesPage),
                  (QStringList{"New Zephyr Spot | Start address: 1", "New Zephyr Spot | Start address: 5",
                               "New Zephyr Spot | Start address: 9"}));
        picture(helper, QStringLiteral("confirm_patch"));
        // Back passes over the readdress pages, which cannot be undone; the same choice
        // again finds the devices apart already, with nothing more to move.
        clickCentre(helper.backButton());
        EXPECT_TRUE(isAt(helper, Helper::KeepPerfectClashesChoicePage)) << pageName(helper);
        clickCentre(clashes->button(QVariant(false)));
        ASSERT_TRUE(isAt(helper, Helper::ConfirmPatchFixturesPage)) << pageName(helper);
        EXPECT_TRUE(readdressed.empty());
        clickCentre(helper.finishButton());
    });
    ASSERT_EQ(history().count(), steps + 1);
    EXPECT_EQ(history().text(history().count() - 1), QStringLiteral("Commit Discovered Fixtures"));
    const std::map<int, std::pair<FixtureModelKey, size_t>> expected{
        {1, {KnownType, 1}}, {5, {KnownType, 1}}, {9, {KnownType, 1}}};
    EXPECT_EQ(patchedFixtures(), expected);
    history().undo();
    EXPECT_TRUE(patchedFixtures().empty());
    history().redo();
    EXPECT_EQ(patchedFixtures(), expected);

    // A second run finds the patch it made: kept, nothing moves and nothing is pushed.
    run([&](Helper& helper) {
        discover(helper);
        next(helper);
        ASSERT_TRUE(isAt(helper, Helper::ExistingPatchChoicePage)) << pageName(helper);
        picture(helper, QStringLiteral("existing_patch"));
        auto* existing = pageOf<ExistingPatchPage>(helper, Helper::ExistingPatchChoicePage);
        clickCentre(existing->button(QVariant::fromValue(ExistingPatchPage::Keep)));
        ASSERT_TRUE(isAt(helper, Helper::ConfirmPatchFixturesPage)) << pageName(helper);
        EXPECT_TRUE(shownRows(helper, Helper::ConfirmPatchFixturesPage).isEmpty());
        clickCentre(helper.finishButton());
    });
    EXPECT_EQ(history().count(), steps + 1);
}

TEST_F(RdmDiscoveryHelperGuiTest, PerfectClashesKeptTogetherBecomeOneFixtureWithTheirUids)
{
    reported = {device(1, KnownKey, 4, 10), device(2, KnownKey, 4, 10), device(3, KnownKey, 4, 10)};
    const int steps = history().count();
    run([&](Helper& helper) {
        discover(helper);
        next(helper);
        ASSERT_TRUE(isAt(helper, Helper::KeepPerfectClashesChoicePage)) << pageName(helper);
        clickCentre(pageOf<KeepPerfectClashesPage>(helper, Helper::KeepPerfectClashesChoicePage)->button(QVariant(true)));
        ASSERT_TRUE(isAt(helper, Helper::ConfirmPatchFixturesPage)) << pageName(helper);
        EXPECT_EQ(shownRows(helper, Helper::ConfirmPatchFixturesPage),
                  QStringList{"New Zephyr Spot | Start address: 10"});
        clickCentre(helper.finishButton());
    });
    EXPECT_TRUE(readdressed.empty());
    ASSERT_EQ(history().count(), steps + 1);
    EXPECT_EQ(patchedFixtures(), (std::map<int, std::pair<FixtureModelKey, size_t>>{{10, {KnownType, 3}}}));
}

TEST_F(RdmDiscoveryHelperGuiTest, UnknownTypesAreIdentifiedFromTheLibraryAndRemembered)
{
    reported = {device(7, UnknownKey, 6, 20)};
    const int steps = history().count();
    run([&](Helper& helper) {
        discover(helper);
        EXPECT_EQ(shownRows(helper, Helper::DiscoveredDevicesPage),
                  QStringList{"New fixture | Start address: 20\nDevice UID: 7a11:00000007\nType: Unknown (Manufacturer "
                              "0x7A11 Model 0x0200 Personality 0x01)"});
        picture(helper, QStringLiteral("discovered_unknown_type"));
        next(helper);
        ASSERT_TRUE(isAt(helper, Helper::FixtureTypesPage)) << pageName(helper);
        auto* types = pageOf<RdmFixtureTypesPage>(helper, Helper::FixtureTypesPage);
        EXPECT_EQ(types->header()->subtitleLabel()->text(),
                  QStringLiteral("Some of the discovered devices are not in the library."));
        EXPECT_EQ(rowTitles(types->view()),
                  QStringList{"Unknown | Manufacturer 0x7A11 Model 0x0200 Personality 0x01"});
        picture(helper, QStringLiteral("fixture_types"));

        // Going on with the type unknown asks first; Cancel stays.
        QString asked;
        helper_gui_driver::answerNextHelperMessage(QStringLiteral("Cancel"), &asked);
        next(helper);
        EXPECT_EQ(asked, QStringLiteral("Some of the discovered devices have an unknown type."));
        EXPECT_TRUE(isAt(helper, Helper::FixtureTypesPage)) << pageName(helper);

        clickFirstRow(types->view());
        ASSERT_TRUE(isAt(helper, Helper::SelectFixtureTypePage)) << pageName(helper);
        auto* select = pageOf<RdmSelectFixtureTypePage>(helper, Helper::SelectFixtureTypePage);
        EXPECT_EQ(select->library()->footprint(), 6u);
        EXPECT_EQ(select->header()->subtitleLabel()->text(), QStringLiteral("Choose the type that best fits the device."));
        QModelIndex wash;
        QTreeView* tree = select->view();
        for (int m = 0; m < tree->model()->rowCount() && !wash.isValid(); ++m) {
            const QModelIndex maker = tree->model()->index(m, 0);
            for (int t = 0; t < tree->model()->rowCount(maker); ++t) {
                const QModelIndex type = tree->model()->index(t, 0, maker);
                if (type.data(FixtureLibraryRole::FixtureModelKeyRole).value<FixtureModelKey>() == UnmappedType)
                    wash = type;
                EXPECT_EQ(type.data(FixtureLibraryRole::FootprintRole).toUInt(), 6u) << "only the device's footprint";
            }
        }
        ASSERT_TRUE(wash.isValid()) << "the 6-channel type is offered";
        picture(helper, QStringLiteral("select_type"));
        tree->scrollTo(wash);
        clickCentre(tree->viewport(), tree->visualRect(wash).center());
        ASSERT_TRUE(isAt(helper, Helper::FixtureTypesPage)) << pageName(helper);
        EXPECT_EQ(types->header()->subtitleLabel()->text(),
                  QStringLiteral("All of the discovered devices have been matched to the library."));
        EXPECT_EQ(rowTitles(types->view()),
                  QStringList{"Zephyr Wash | Manufacturer 0x7A11 Model 0x0200 Personality 0x01"});
        next(helper);
        ASSERT_TRUE(isAt(helper, Helper::ConfirmPatchFixturesPage)) << pageName(helper);
        clickCentre(helper.finishButton());
    });
    ASSERT_EQ(history().count(), steps + 1);
    EXPECT_EQ(patchedFixtures(), (std::map<int, std::pair<FixtureModelKey, size_t>>{{20, {UnmappedType, 1}}}));
    EXPECT_EQ(RdmDeviceModel::typeChoices().at(UnknownKey), UnmappedType) << "later runs show the type";
}

// A key pressed where the keyboard focus is, as a user types it.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "nothing has the keyboard focus";
    QTest::keyClick(focus, key, modifiers);
    deliverPosted();
}

// The same walk from the keyboard alone once the devices are found: Tab to Next and Space,
// then in the list of types and the tree of the library the arrows, Space and Return.
// Return on a row chooses it and goes no further; Return never presses Next (on the focused
// button neither), only Finish.
TEST_F(RdmDiscoveryHelperGuiTest, TheTypesAreChosenFromTheKeyboard)
{
    reported = {device(7, UnknownKey, 6, 20)};
    const int steps = history().count();
    run([&](Helper& helper) {
        discover(helper);
        for (int tabs = 0; tabs < 10 && QApplication::focusWidget() != helper.nextButton(); ++tabs)
            press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), helper.nextButton()) << "Tab reaches Next";
        press(Qt::Key_Return);
        ASSERT_TRUE(isAt(helper, Helper::DiscoveredDevicesPage)) << pageName(helper);
        press(Qt::Key_Space);
        ASSERT_TRUE(isAt(helper, Helper::FixtureTypesPage)) << pageName(helper);
        auto* types = pageOf<RdmFixtureTypesPage>(helper, Helper::FixtureTypesPage);
        QListView* list = types->view();
        EXPECT_EQ(QApplication::focusWidget(), list) << "the list has the focus on entry";
        // Out to Next and back into the list by the keyboard, the row shown as current.
        press(Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), list);
        for (int tabs = 0; tabs < 10 && QApplication::focusWidget() != list; ++tabs)
            press(Qt::Key_Tab, Qt::ShiftModifier);
        ASSERT_EQ(QApplication::focusWidget(), list) << "Shift+Tab reaches the list";
        press(Qt::Key_Down);
        EXPECT_EQ(list->currentIndex().row(), 0);
        picture(helper, QStringLiteral("fixture_types_keyboard"));

        press(Qt::Key_Space);
        ASSERT_TRUE(isAt(helper, Helper::SelectFixtureTypePage)) << "Space chooses the row: " << pageName(helper);
        auto* select = pageOf<RdmSelectFixtureTypePage>(helper, Helper::SelectFixtureTypePage);
        QTreeView* tree = select->view();
        EXPECT_EQ(QApplication::focusWidget(), tree);
        const auto isWash = [&](const QModelIndex& index) {
            return index.data(FixtureLibraryRole::FixtureModelKeyRole).value<FixtureModelKey>() == UnmappedType;
        };
        // Down through the makers, opening each with Right, until the 6-channel type.
        for (int keys = 0; keys < 40 && !isWash(tree->currentIndex()); ++keys) {
            const QModelIndex current = tree->currentIndex();
            press(current.isValid() && tree->model()->hasChildren(current) && !tree->isExpanded(current)
                      ? Qt::Key_Right
                      : Qt::Key_Down);
        }
        ASSERT_TRUE(isWash(tree->currentIndex())) << "the arrows reach the type";
        EXPECT_TRUE(tree->viewport()->rect().contains(tree->visualRect(tree->currentIndex()))) << "in sight";
        picture(helper, QStringLiteral("select_type_keyboard"));
        press(Qt::Key_Return);
        ASSERT_TRUE(isAt(helper, Helper::FixtureTypesPage)) << "Return chooses the type: " << pageName(helper);
        EXPECT_EQ(rowTitles(types->view()),
                  QStringList{"Zephyr Wash | Manufacturer 0x7A11 Model 0x0200 Personality 0x01"});

        for (int tabs = 0; tabs < 10 && QApplication::focusWidget() != helper.nextButton(); ++tabs)
            press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), helper.nextButton());
        press(Qt::Key_Space);
        ASSERT_TRUE(isAt(helper, Helper::ConfirmPatchFixturesPage)) << pageName(helper);
        for (int tabs = 0; tabs < 10 && QApplication::focusWidget() != helper.finishButton(); ++tabs)
            press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), helper.finishButton());
        press(Qt::Key_Return);
        EXPECT_FALSE(helper.isVisible()) << "Return on Finish patches";
    });
    ASSERT_EQ(history().count(), steps + 1);
    EXPECT_EQ(patchedFixtures(), (std::map<int, std::pair<FixtureModelKey, size_t>>{{20, {UnmappedType, 1}}}));
}

// A device that keeps its old address, or never answers, stops the helper before the
// patch: the devices would be patched where they are not.
TEST_F(RdmDiscoveryHelperGuiTest, AReaddressTheDeviceDoesNotConfirmPatchesNothing)
{
    for (const bool answers : {false, true}) {
        SCOPED_TRACE(answers ? "refused" : "silent");
        reportWithTheFirstDeviceNotConfirming(answers);
        const int steps = history().count();
        run([&](Helper& helper) {
            bool waited = false;
            readdressUntilItFails(helper, answers, waited);
            if (HasFatalFailure())
                return;
            EXPECT_FALSE(helper.finishButton()->isVisible());
            picture(helper, QStringLiteral("readdress_failed"));
            EXPECT_EQ(subtitleOf(helper, Helper::ReaddressFailedPage),
                      QStringLiteral("1 device did not confirm the new start address. Nothing has been patched."));
            EXPECT_EQ(waited, !answers) << "the helper waited on the readdress page";
            clickCentre(helper.cancelButton());
        });
        EXPECT_EQ(readdressed.size(), 2u) << "the wide device moves to 1, the other after it";
        EXPECT_EQ(history().count(), steps);
        EXPECT_TRUE(patchedFixtures().empty());
    }
}

// Three 200-channel devices cannot share 512 channels: the helper stops, sends no address
// and patches nothing.
TEST_F(RdmDiscoveryHelperGuiTest, RunningOutOfRoomStopsWithoutReaddressingOrPatching)
{
    reported = {device(1, WideKey, 200, 1), device(2, WideKey, 200, 100), device(3, WideKey, 200, 250)};
    const int steps = history().count();
    run([&](Helper& helper) {
        discover(helper);
        next(helper);
        ASSERT_TRUE(isAt(helper, Helper::BestFitFailedInfoPage)) << pageName(helper);
        EXPECT_FALSE(helper.nextButton()->isVisible());
        EXPECT_FALSE(helper.finishButton()->isVisible());
        picture(helper, QStringLiteral("best_fit_failed"));
        clickCentre(helper.cancelButton());
    });
    EXPECT_TRUE(readdressed.empty());
    EXPECT_EQ(history().count(), steps);
    EXPECT_TRUE(patchedFixtures().empty());
}

// Nothing found: the page says so and Next waits; the page's restart button runs the
// discovery again, which now finds the device.
TEST_F(RdmDiscoveryHelperGuiTest, AnEmptyDiscoveryCanBeRestartedFromTheDevicesPage)
{
    run([&](Helper& helper) {
        discover(helper);
        EXPECT_EQ(subtitleOf(helper, Helper::DiscoveredDevicesPage), QStringLiteral("No devices discovered."));
        EXPECT_FALSE(helper.nextButton()->isEnabled());
        EXPECT_EQ(helper.nextButton()->toolTip(), QStringLiteral("No devices discovered."));
        auto* devices = pageOf<RdmDiscoveredDevicesPage>(helper, Helper::DiscoveredDevicesPage);
        EXPECT_EQ(devices->restartButton()->text(), QStringLiteral("Restart discovery"));
        reported = {device(4, KnownKey, 4, 30)};
        clickCentre(devices->restartButton());
        ASSERT_TRUE(waitFor([&] { return discoveries == 2 && isAt(helper, Helper::DiscoveredDevicesPage); }, 10000))
            << pageName(helper);
        EXPECT_EQ(subtitleOf(helper, Helper::DiscoveredDevicesPage), QStringLiteral("1 device discovered."));
        EXPECT_TRUE(helper.nextButton()->isEnabled());
        EXPECT_TRUE(helper.nextButton()->toolTip().isEmpty());
        clickCentre(helper.cancelButton());
    });
}

// More channels than the controller may patch: the helper says so and offers no Finish.
TEST_F(RdmDiscoveryHelperGuiTest, APatchBeyondTheControllersCapacityIsRefusedBeforeFinish)
{
    {
        Archive::EditContext context;
        auto controller = Archive::edit<Controller>(0);
        ASSERT_TRUE(controller);
        controller->setPatchCapacity(6);
        UsageTracker::commitWithUsage(context);
    }
    reported = {device(1, KnownKey, 4, 1), device(2, KnownKey, 4, 5)};
    const int steps = history().count();
    run([&](Helper& helper) {
        discover(helper);
        next(helper);
        ASSERT_TRUE(isAt(helper, Helper::InsufficientCapacityPage)) << pageName(helper);
        EXPECT_EQ(subtitleOf(helper, Helper::InsufficientCapacityPage),
                  QStringLiteral("Adding this patch will exceed the maximum of 6 patched channels."));
        EXPECT_FALSE(helper.finishButton()->isVisible());
        clickCentre(helper.cancelButton());
    });
    EXPECT_EQ(history().count(), steps);
}

// A device that did not take its new address was still listed at it: Back to the devices
// found and Next then patched it where it is not, with nothing left to readdress. The list
// now shows it where it said it is (or, silent, where it was found), and the next pass
// readdresses it again.
TEST_F(RdmDiscoveryHelperGuiTest, AFailedReaddressGoneBackOverKeepsTheDeviceWhereItIs)
{
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers ? "refused" : "silent");
        reportWithTheFirstDeviceNotConfirming(answers);
        const int steps = history().count();
        run([&](Helper& helper) {
            bool waited = false;
            readdressUntilItFails(helper, answers, waited);
            if (HasFatalFailure())
                return;
            clickCentre(helper.backButton());
            ASSERT_TRUE(isAt(helper, Helper::DiscoveredDevicesPage)) << pageName(helper);
            EXPECT_EQ(shownRows(helper, Helper::DiscoveredDevicesPage),
                      (QStringList{"New fixture | Start address: 1\nDevice UID: 7a11:00000002\nType: Zephyr Wall",
                                   "New fixture | Start address: 1\nDevice UID: 7a11:00000001\nType: Zephyr Spot"}))
                << "the wide device took 1; the other is still at 1";
            readdressed.clear();
            next(helper);
            ASSERT_TRUE(isAt(helper, Helper::ConfirmReaddressDevicesPage)) << pageName(helper);
            EXPECT_EQ(shownRows(helper, Helper::ConfirmReaddressDevicesPage),
                      QStringList{"Device UID: 7a11:00000001 | Current address: 1 New Address: 201"});
            clickCentre(helper.cancelButton());
        });
        EXPECT_EQ(history().count(), steps);
        EXPECT_TRUE(patchedFixtures().empty());
    }
}

// Identical devices set apart ("No"), then Back and "Yes": the helper kept them together
// at the address discovery found them at, and made one fixture there for devices that stand
// at 1 and 5. A choice made again starts from where the devices went.
TEST_F(RdmDiscoveryHelperGuiTest, AChoiceMadeAgainAfterAReaddressStartsFromTheNewAddresses)
{
    reported = {device(1, KnownKey, 4, 10), device(2, KnownKey, 4, 10)};
    const int steps = history().count();
    run([&](Helper& helper) {
        discover(helper);
        next(helper);
        ASSERT_TRUE(isAt(helper, Helper::KeepPerfectClashesChoicePage)) << pageName(helper);
        auto* clashes = pageOf<KeepPerfectClashesPage>(helper, Helper::KeepPerfectClashesChoicePage);
        clickCentre(clashes->button(QVariant(false)));
        ASSERT_TRUE(isAt(helper, Helper::ConfirmReaddressDevicesPage)) << pageName(helper);
        next(helper);
        ASSERT_TRUE(waitFor([&] { return isAt(helper, Helper::ConfirmPatchFixturesPage); }, 10000)) << pageName(helper);
        ASSERT_EQ(readdressed.size(), 2u);
        EXPECT_EQ(shownRows(helper, Helper::ConfirmPatchFixturesPage),
                  (QStringList{"New Zephyr Spot | Start address: 1", "New Zephyr Spot | Start address: 5"}));
        clickCentre(helper.backButton());
        ASSERT_TRUE(isAt(helper, Helper::KeepPerfectClashesChoicePage)) << pageName(helper);
        readdressed.clear();
        clickCentre(clashes->button(QVariant(true)));
        ASSERT_TRUE(isAt(helper, Helper::ConfirmPatchFixturesPage)) << pageName(helper);
        EXPECT_EQ(shownRows(helper, Helper::ConfirmPatchFixturesPage),
                  (QStringList{"New Zephyr Spot | Start address: 1", "New Zephyr Spot | Start address: 5"}));
        clickCentre(helper.finishButton());
    });
    EXPECT_TRUE(readdressed.empty()) << "nothing left to move";
    ASSERT_EQ(history().count(), steps + 1);
    EXPECT_EQ(patchedFixtures(),
              (std::map<int, std::pair<FixtureModelKey, size_t>>{{1, {KnownType, 1}}, {5, {KnownType, 1}}}));
}

// Devices of a type the library knows that report another footprint than the type's were
// patched as that type over each other's channels, and Finish ended in "An unknown error
// occurred". The devices page says the footprint does not match, the type is asked for, and
// going on without one patches nothing.
TEST_F(RdmDiscoveryHelperGuiTest, DevicesWhoseFootprintTheirTypeDoesNotTakeAreNotPatchedAsIt)
{
    QStringList boxes;
    Korvel::setMessageBoxRunner([&boxes](QMessageBox& box) { boxes << box.text(); });
    // The library's Zephyr Spot has 4 channels; these say 2.
    reported = {device(1, KnownKey, 2, 1), device(2, KnownKey, 2, 3)};
    const int steps = history().count();
    run([&](Helper& helper) {
        discover(helper);
        const QString mismatch = QStringLiteral("The device's footprint doesn't match the footprint of Zephyr Spot.");
        EXPECT_EQ(shownRows(helper, Helper::DiscoveredDevicesPage),
                  (QStringList{"New fixture | Start address: 1\nDevice UID: 7a11:00000001\nType: Zephyr Spot\n" + mismatch,
                               "New fixture | Start address: 3\nDevice UID: 7a11:00000002\nType: Zephyr Spot\n" + mismatch}));
        picture(helper, QStringLiteral("discovered_footprint_mismatch"));
        next(helper);
        ASSERT_TRUE(isAt(helper, Helper::FixtureTypesPage)) << pageName(helper);
        auto* types = pageOf<RdmFixtureTypesPage>(helper, Helper::FixtureTypesPage);
        EXPECT_EQ(rowTitles(types->view()), QStringList{"Unknown | Manufacturer 0x7A11 Model 0x0100 Personality 0x01"});
        helper_gui_driver::answerNextHelperMessage(QStringLiteral("Continue"));
        next(helper);
        ASSERT_TRUE(isAt(helper, Helper::ConfirmPatchFixturesPage)) << pageName(helper);
        EXPECT_TRUE(shownRows(helper, Helper::ConfirmPatchFixturesPage).isEmpty());
        clickCentre(helper.finishButton());
    });
    Korvel::setMessageBoxRunner({});
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(history().count(), steps);
    EXPECT_TRUE(patchedFixtures().empty());
}

// The patch a discovery made, saved and opened again: the fixture keeps its UID, and a new
// discovery finds it patched where the device is, leaves it and pushes nothing.
TEST_F(RdmDiscoveryHelperGuiTest, ThePatchSavedAndOpenedAgainIsFoundByTheNextDiscovery)
{
    reported = {device(4, KnownKey, 4, 30)};
    run([&](Helper& helper) {
        discover(helper);
        next(helper);
        ASSERT_TRUE(isAt(helper, Helper::ConfirmPatchFixturesPage)) << pageName(helper);
        clickCentre(helper.finishButton());
    });
    const std::map<int, std::pair<FixtureModelKey, size_t>> expected{{30, {KnownType, 1}}};
    ASSERT_EQ(patchedFixtures(), expected);

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Discovered.") + app().projectFileExtension());
    main_window_test::FileDialogsAnswered answered(file);
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    deliverPosted();
    m_universe = UsageTracker::findUniverse(0, UniverseAddress(UniverseAddress::Dmx, 0));
    ASSERT_GE(m_universe, 0);
    EXPECT_EQ(patchedFixtures(), expected);
    const int32_t fixture = UsageTracker::fixtureOfRdmUid(reported[0].id.toUint64());
    ASSERT_GE(fixture, 0) << "the fixture holds the device's UID";

    const int steps = history().count();
    run([&](Helper& helper) {
        discover(helper);
        EXPECT_EQ(shownRows(helper, Helper::DiscoveredDevicesPage),
                  QStringList{ObjectNames::fixtureName(Archive::ObjectId(fixture), true) + " | Start address: 30"});
        ASSERT_NO_FATAL_FAILURE(keepThePatch(helper));
        ASSERT_TRUE(isAt(helper, Helper::ConfirmPatchFixturesPage)) << pageName(helper);
        EXPECT_TRUE(shownRows(helper, Helper::ConfirmPatchFixturesPage).isEmpty());
        clickCentre(helper.finishButton());
    });
    EXPECT_EQ(history().count(), steps);
    EXPECT_EQ(patchedFixtures(), expected);
}

// A device that reported more channels than a universe has could be placed nowhere, so the
// helper stopped at "Failed to address the devices" and the other devices found could not
// be patched either. The device's row says it is left out, and the others go on.
TEST_F(RdmDiscoveryHelperGuiTest, AFootprintNoUniverseHoldsIsLeftOutAndTheOtherDevicesArePatched)
{
    for (const uint16_t footprint : {uint16_t(600), uint16_t(0xFFFF)}) {
        SCOPED_TRACE(footprint);
        reported = {device(1, KnownKey, 4, 1), device(2, UnknownKey, footprint, 5)};
        const int steps = history().index();
        run([&](Helper& helper) {
            discover(helper);
            const QStringList rows = shownRows(helper, Helper::DiscoveredDevicesPage);
            ASSERT_EQ(rows.size(), 2);
            EXPECT_TRUE(rows[1].endsWith(
                QStringLiteral("\nThe device reports %1 channels, more than a universe has: it is left out.").arg(footprint)))
                << rows[1].toStdString();
            if (footprint == 600)
                picture(helper, QStringLiteral("discovered_footprint_too_wide"));
            next(helper);
            ASSERT_TRUE(isAt(helper, Helper::ConfirmPatchFixturesPage)) << pageName(helper);
            EXPECT_EQ(shownRows(helper, Helper::ConfirmPatchFixturesPage), QStringList{"New Zephyr Spot | Start address: 1"});
            clickCentre(helper.finishButton());
        });
        EXPECT_TRUE(readdressed.empty());
        ASSERT_EQ(history().index(), steps + 1);
        EXPECT_EQ(patchedFixtures(), (std::map<int, std::pair<FixtureModelKey, size_t>>{{1, {KnownType, 1}}}));
        history().undo();
    }
}

// A discovery still running is left by Escape or Cancel (the helper closes) and by Back (to
// the start page); each stops it, so the controller is ready for the next one.
TEST_F(RdmDiscoveryHelperGuiTest, EscapeCancelOrBackDuringADiscoveryStopsIt)
{
    reported = {device(1, KnownKey, 4, 1)};
    endless = true;
    enum Leave { Escape, Cancel, Back };
    for (const Leave leave : {Escape, Cancel, Back}) {
        SCOPED_TRACE(int(leave));
        run([&](Helper& helper) {
            ASSERT_TRUE(waitFor([&] { return isAt(helper, Helper::StartPage) && helper.nextButton()->isEnabled(); }));
            auto& devices = static_cast<RdmDiscoveryDeviceInterface&>(helper.model().interface().deviceInterface());
            // Pressed from inside the discovery's own wait, once it has found the device.
            bool pressed = false;
            bool stillOpen = false;
            QTimer press;
            QObject::connect(&press, &QTimer::timeout, [&] {
                if (pressed || !isAt(helper, Helper::DiscoveringPage) || devices.deviceModel()->rowCount() == 0)
                    return;
                pressed = true;
                EXPECT_EQ(devices.discovery()->status(), RdmDeviceDiscovery::Discovering);
                if (leave == Escape)
                    QTest::keyClick(&helper, Qt::Key_Escape);
                else
                    QTest::mouseClick(leave == Cancel ? helper.cancelButton() : helper.backButton(), Qt::LeftButton);
                stillOpen = helper.isVisible();
            });
            press.start(10);
            next(helper);
            if (isAt(helper, Helper::LoginPage)) {
                HelperLoginWidget* login = helper.loginPage()->loginWidget();
                QTest::keyClicks(login->usernameEdit(), QStringLiteral("alice"));
                QTest::keyClicks(login->passwordWidget()->lineEdit(), QStringLiteral("s3cret"));
                next(helper);
            }
            ASSERT_TRUE(waitFor([&] { return pressed; }, 5000));
            deliverPosted();
            EXPECT_EQ(stillOpen, leave == Back);
            EXPECT_EQ(devices.discovery()->status(), RdmDeviceDiscovery::Ready) << "stopped";
            if (leave == Back) {
                EXPECT_TRUE(isAt(helper, Helper::StartPage)) << pageName(helper);
                helper.reject();
            }
        });
    }
    endless = false;
}

// Logged out while the devices found show (the controller restarted, the login ran out),
// "Restart discovery" went off without a word. Off, it now says why.
TEST_F(RdmDiscoveryHelperGuiTest, RestartDiscoveryOffSaysWhy)
{
    reported = {device(1, KnownKey, 4, 1)};
    run([&](Helper& helper) {
        discover(helper);
        auto* devices = pageOf<RdmDiscoveredDevicesPage>(helper, Helper::DiscoveredDevicesPage);
        ASSERT_TRUE(devices->restartButton()->isEnabled());
        EXPECT_TRUE(devices->restartButton()->toolTip().isEmpty());
        ASSERT_TRUE(nodes().logout(m_fake.key()));
        ASSERT_TRUE(waitFor([&] { return !devices->restartButton()->isEnabled(); }, 10000));
        NodeWatcher* watcher = helper.model().interface().deviceInterface().nodeWatcher();
        EXPECT_EQ(devices->restartButton()->toolTip(),
                  QStringLiteral("You are no longer logged in to %1. Cancel, then discover again to log in.")
                      .arg(watcher->displayName()));
        clickCentre(helper.cancelButton());
    });
}

// A controller that stopped answering in the middle of the search (or never answered) ended
// the discovery as a finished one would: "No devices discovered." said nothing is there.
// The page now says the search was not finished.
TEST_F(RdmDiscoveryHelperGuiTest, AControllerThatStopsAnsweringLeavesTheSearchUnfinishedAndSaysSo)
{
    endless = true;
    for (const bool any : {true, false}) {
        SCOPED_TRACE(any ? "one device, then silence" : "silence");
        reported = any ? std::vector<Rdm::DeviceInfo>{device(1, KnownKey, 4, 1)} : std::vector<Rdm::DeviceInfo>{};
        discoveries = 0;
        run([&](Helper& helper) {
            auto& devices = static_cast<RdmDiscoveryDeviceInterface&>(helper.model().interface().deviceInterface());
            // The silence is the discovery's own timer, run out at once once the controller
            // has sent all it will.
            QTimer silence;
            QObject::connect(&silence, &QTimer::timeout, [&] {
                if (discoveries == 0 || devices.discovery()->status() != RdmDeviceDiscovery::Discovering
                    || devices.deviceModel()->rowCount() < int(reported.size()))
                    return;
                silence.stop();
                devices.discovery()->timer()->start(0);
            });
            silence.start(10);
            discover(helper);
            const QString unfinished =
                QStringLiteral("%1 stopped answering before the search was finished.").arg(devices.nodeWatcher()->displayName());
            const QString said = (any ? QStringLiteral("1 device discovered. ") : QStringLiteral("No devices discovered. ")) + unfinished;
            EXPECT_EQ(subtitleOf(helper, Helper::DiscoveredDevicesPage), said);
            EXPECT_EQ(helper.nextButton()->isEnabled(), any);
            if (!any) {
                EXPECT_EQ(helper.nextButton()->toolTip(), said);
                picture(helper, QStringLiteral("discovery_unfinished"));
            }
            // A search that runs to its end says nothing more.
            endless = false;
            clickCentre(pageOf<RdmDiscoveredDevicesPage>(helper, Helper::DiscoveredDevicesPage)->restartButton());
            ASSERT_TRUE(waitFor([&] { return discoveries == 2 && isAt(helper, Helper::DiscoveredDevicesPage); }, 10000));
            deliverPosted();
            EXPECT_EQ(subtitleOf(helper, Helper::DiscoveredDevicesPage),
                      any ? QStringLiteral("1 device discovered.") : QStringLiteral("No devices discovered."));
            endless = true;
            clickCentre(helper.cancelButton());
        });
    }
    endless = false;
}

// A device that reports no start address was listed at "Start address: 65535", a channel no
// universe has. It reads "none" there, and the readdress page gives it its new address.
TEST_F(RdmDiscoveryHelperGuiTest, ADeviceWithoutAnAddressIsListedWithNone)
{
    reported = {device(1, KnownKey, 4, 0xFFFF), device(2, KnownKey, 4, 1)};
    run([&](Helper& helper) {
        discover(helper);
        EXPECT_EQ(shownRows(helper, Helper::DiscoveredDevicesPage),
                  (QStringList{"New fixture | Start address: none\nDevice UID: 7a11:00000001\nType: Zephyr Spot",
                               "New fixture | Start address: 1\nDevice UID: 7a11:00000002\nType: Zephyr Spot"}));
        next(helper);
        ASSERT_TRUE(isAt(helper, Helper::ConfirmReaddressDevicesPage)) << pageName(helper);
        EXPECT_EQ(shownRows(helper, Helper::ConfirmReaddressDevicesPage),
                  QStringList{"Device UID: 7a11:00000001 | Current address: none New Address: 5"});
        clickCentre(helper.cancelButton());
    });
    EXPECT_TRUE(readdressed.empty()) << "Cancel before Readdress sends nothing";
}

// A patched fixture's device set to another address, discovered again with the patch kept:
// the device clashed with its own fixture's old channels, was sent a new address for nothing,
// and the fixture ended up patched twice, at its old channels too. The fixture now moves to
// where its device is; the patch of the fixtures not found again stays.
TEST_F(RdmDiscoveryHelperGuiTest, KeepingThePatchMovesAFixtureToWhereItsDeviceIsNow)
{
    reported = {device(4, KnownKey, 4, 1), device(5, KnownKey, 4, 20)};
    run([&](Helper& helper) {
        discover(helper);
        next(helper);
        ASSERT_TRUE(isAt(helper, Helper::ConfirmPatchFixturesPage)) << pageName(helper);
        clickCentre(helper.finishButton());
    });
    ASSERT_EQ(patchedFixtures(), (std::map<int, std::pair<FixtureModelKey, size_t>>{{1, {KnownType, 1}}, {20, {KnownType, 1}}}));
    const int32_t moving = UsageTracker::fixtureOfRdmUid(reported[0].id.toUint64());
    ASSERT_GE(moving, 0);

    // The first device now stands at 3; the second is not found this time.
    reported = {device(4, KnownKey, 4, 3)};
    const int steps = history().count();
    run([&](Helper& helper) {
        discover(helper);
        ASSERT_NO_FATAL_FAILURE(keepThePatch(helper));
        ASSERT_TRUE(isAt(helper, Helper::ConfirmPatchFixturesPage)) << pageName(helper);
        EXPECT_EQ(shownRows(helper, Helper::ConfirmPatchFixturesPage),
                  QStringList{ObjectNames::fixtureName(Archive::ObjectId(moving)) + " | Start address: 3"});
        clickCentre(helper.finishButton());
    });
    EXPECT_TRUE(readdressed.empty()) << "nothing to move";
    ASSERT_EQ(history().count(), steps + 1);
    EXPECT_EQ(patchedFixtures(), (std::map<int, std::pair<FixtureModelKey, size_t>>{{3, {KnownType, 1}}, {20, {KnownType, 1}}}));
    size_t patches = 0;
    const auto range = PatchCache::instance()->index().patchPointsOf(m_universe);
    for (auto it = range.first; it != range.second; ++it)
        patches += it->sourceId == moving ? 1 : 0;
    EXPECT_EQ(patches, 1u) << "patched once, where its device is";
    history().undo();
    EXPECT_EQ(patchedFixtures(), (std::map<int, std::pair<FixtureModelKey, size_t>>{{1, {KnownType, 1}}, {20, {KnownType, 1}}}));
}

// Fixtures at 1-24 kept, devices found at 1 (4 channels), 10 (6) and 100 (12): all three
// were readdressed, the one at 100 too, though its channels clashed with nothing. Only the
// two that clash move, into the room after the patch; each readdress row names its device.
TEST_F(RdmDiscoveryHelperGuiTest, KeepingThePatchMovesOnlyTheDevicesThatClash)
{
    const RdmKey barKey(Maker, 0x0400, 1);
    const RdmKey battenKey(Maker, 0x0500, 1);
    constexpr FixtureModelKey BarType(LibraryMaker, 4, 0);
    constexpr FixtureModelKey BattenType(LibraryMaker, 5, 0);
    addLibraryType(BarType, QStringLiteral("Zephyr Bar"), 6, barKey);
    addLibraryType(BattenType, QStringLiteral("Zephyr Batten"), 12, battenKey);
    engine().libraryServices().fixtureLibrary()->libraryModel()->rebuild();

    // The patch at 1-24: six four-channel fixtures, found and patched where they stand.
    reported.clear();
    for (uint16_t n = 0; n < 6; ++n)
        reported.push_back(device(100 + n, KnownKey, 4, uint16_t(1 + 4 * n)));
    run([&](Helper& helper) {
        discover(helper);
        next(helper);
        ASSERT_TRUE(isAt(helper, Helper::ConfirmPatchFixturesPage)) << pageName(helper);
        clickCentre(helper.finishButton());
    });
    std::map<int, std::pair<FixtureModelKey, size_t>> expected;
    for (int n = 0; n < 6; ++n)
        expected[1 + 4 * n] = {KnownType, 1};
    ASSERT_EQ(patchedFixtures(), expected);

    reported = {device(10, KnownKey, 4, 1), device(11, barKey, 6, 10), device(12, battenKey, 12, 100)};
    readdressed.clear();
    const int steps = history().count();
    run([&](Helper& helper) {
        discover(helper);
        ASSERT_NO_FATAL_FAILURE(keepThePatch(helper));
        ASSERT_TRUE(isAt(helper, Helper::ConfirmReaddressDevicesPage)) << pageName(helper);
        EXPECT_EQ(shownRows(helper, Helper::ConfirmReaddressDevicesPage),
                  (QStringList{"Device UID: 7a11:0000000b | Current address: 10 New Address: 25",
                               "Device UID: 7a11:0000000a | Current address: 1 New Address: 31"}));
        picture(helper, QStringLiteral("confirm_readdress_kept_patch"));
        next(helper);
        ASSERT_TRUE(waitFor([&] { return isAt(helper, Helper::ConfirmPatchFixturesPage); }, 10000)) << pageName(helper);
        EXPECT_EQ(shownRows(helper, Helper::ConfirmPatchFixturesPage),
                  (QStringList{"New Zephyr Bar | Start address: 25", "New Zephyr Spot | Start address: 31",
                               "New Zephyr Batten | Start address: 100"}));
        clickCentre(helper.finishButton());
    });
    EXPECT_EQ(readdressed, (std::map<uint64_t, uint16_t>{{reported[0].id.toUint64(), 31}, {reported[1].id.toUint64(), 25}}))
        << "the device at 100 is sent nothing";
    ASSERT_EQ(history().count(), steps + 1);
    expected[25] = {BarType, 1};
    expected[31] = {KnownType, 1};
    expected[100] = {BattenType, 1};
    EXPECT_EQ(patchedFixtures(), expected);
}

} // namespace
} // namespace rdm_discovery_helper_gui_test
