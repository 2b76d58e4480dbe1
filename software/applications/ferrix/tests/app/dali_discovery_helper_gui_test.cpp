// The DALI discovery helper as a user reaches it: the Patch tab's "Discover..." on a DALI
// universe of the running main window, against the stand-in controller on loop-back and
// its simulated DALI bus. The device interface's settle passes at the next turn of the event
// loop and its silence waits run on a clock the test moves, so neither a slow machine nor
// the bus's pauses decide the outcome.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtCore/QUuid>
#include <QtGui/QAction>
#include <QtGui/QUndoStack>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeView>

#include "../controller_comms_test_settings.h"
#include "controller_comms_gui_support.h"
#include "../dali_bus_replies.h"
#include "appengine/dali_controller.h"
#include "appengine/usage_tracker.h"
#include "archive/edit_context.h"
#include "comms/channel_highlighter.h"
#include "comms/comms_settings.h"
#include "comms/node_controller.h"
#include "event_loop_wait.h"
#include "fake_controller.h"
#include "fixture_library/fixture_library.h"
#include "fixture_library/fixture_library_model.h"
#include "helpers/commissioning/node_login_page.h"
#include "helpers/dali_discovery/dali_ballast_address_page.h"
#include "helpers/dali_discovery/dali_ballast_type_pages.h"
#include "helpers/dali_discovery/dali_discovery_device_interface.h"
#include "helpers/dali_discovery/dali_discovery_helper.h"
#include "helpers/dali_discovery/dali_discovery_helper_engine.h"
#include "helpers/dali_discovery/discovered_dali_ballasts_page.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "loopback_comms.h"
#include "output/controller.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_model.h"
#include "output/universe.h"
#include "patch/patch_cache.h"
#include "models/patch_model.h"
#include "review_pictures.h"
#include "ru_dev/models/dali_ballast_model.h"
#include "tests/app/helper_gui_driver.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "widgets/overlay/zelvo_message_overlay_dialog.h"
#include "widgets/password_edit_widget.h"
#include "widgets/patch/patch_universe_list_view.h"
#include "widgets/patch/patch_widget.h"
#include "appengine/style/zelvo_style.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_login_widget.h"
#include "widgets/zelvo_header_label.h"

namespace dali_discovery_helper_gui_test {
namespace {

using namespace walkthrough_gui_driver;
using comms_test::waitFor;
using Helper = DaliDiscoveryHelper;

// Serves twice in SetUp, as the provider registered with the usage tracker and as the interface
// part of the universe's address. Both must carry the same number, so change it here and not at
// either place alone.
constexpr int INTERFACE_ID = 3;
constexpr FixtureModelKey BALLAST_KEY(3, 920, 0);
constexpr FixtureModelKey OTHER_BALLAST_KEY(3, 921, 0);

using controller_comms_gui_support::applyCommsSettings;
using controller_comms_gui_support::nodes;
using helper_gui_driver::subtitleOf;
using helper_gui_driver::titleOf;

// The picture is of the whole main window, not of the helper alone. repaint() paints at once
// instead of queueing an update, so what the steps just changed is drawn before the window is
// saved.
void picture(Helper& helper, const QString& name)
{
    helper.repaint();
    korvel::test::saveReviewPicture(&window(), kit_test::pictureName(name, QStringLiteral("dali_discovery")));
}

// The current page is optional; -1 stands for no page, which lets callers compare with a page id
// as a plain int.
int pageOf(const Helper& helper)
{
    return helper.currentPageId().value_or(-1);
}

// Gives its result to the caller instead of failing itself, so a caller that needs the page has to
// wrap it in an ASSERT.
bool reachesPage(Helper& helper, int id)
{
    return waitFor([&] { return pageOf(helper) == id; }, 20000);
}

// Turns a short address into its place in the 64-bit present and clash sets: address 0 gives 1,
// address 4 gives 16. The cast comes before the shift because addresses above 31 do not fit an
// int. The address must be 0 to 63; the 255 of a ballast without an address must not be passed.
uint64_t bit(int address)
{
    return uint64_t(1) << address;
}

// What a message over the helper said.
struct Answered
{
    QString title;
    // The header's subtitle or, when that is empty, the first label in the dialog with a text
    // other than the title.
    QString text;
    // Set once and not cleared by a later message. An Answered used for a second message still
    // says true from the first, so there the title is what proves that the new message came.
    bool seen = false;
};

// Answers the next messages over the helper, one after the other as each shows, with the
// buttons of the texts; what each said goes to its answer, when one is given.
void answerMessages(const QStringList& buttons, const std::vector<Answered*>& answers = {})
{
    // Call this before the click that raises the message. The dialog is answered from this timer
    // while the click is still being handled, which is why tests can read the answer on the line
    // after the click.
    auto* poll = new QTimer(&window());
    poll->setInterval(10);
    // Both counters live in shared pointers because the lambda outlives this function and has to
    // carry its progress from one timeout to the next.
    auto step = std::make_shared<int>(0);
    // Remembers the dialog answered last. It may still be visible at the next timeout and must not
    // use up the next button. The QPointer turns null when the dialog is destroyed, so a later
    // dialog at the same memory address is not taken for it.
    auto answered = std::make_shared<QPointer<ZelvoMessageOverlayDialog>>();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, buttons, answers, step, answered] {
        // Goes through all widgets, not just the top-level ones, so a dialog laid over the window
        // as a child widget is found too.
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* dialog = qobject_cast<ZelvoMessageOverlayDialog*>(widget);
            if (!dialog || !dialog->isVisible() || dialog == answered->data())
                continue;
            *answered = dialog;
            // The index is the step before it is raised. With two buttons the first dialog takes
            // index 0 and leaves step at 1; the second takes index 1 and leaves step at 2, which
            // ends the polling below.
            const int index = (*step)++;
            if (*step >= buttons.size()) {
                // Stopped before the click further down, since handling that click can run the
                // event loop and with it this timer again. The deletion is deferred because the
                // lambda now running belongs to the timer's connection.
                poll->stop();
                poll->deleteLater();
            }
            // The list of answers may be shorter than the buttons or hold null; then the message
            // is answered but not recorded. The texts are read before the click, because the click
            // closes the dialog. An Answered that is passed in must live until its message has
            // been shown.
            if (Answered* said = index < int(answers.size()) ? answers[size_t(index)] : nullptr) {
                said->seen = true;
                said->title = dialog->header()->titleLabel()->text();
                said->text = dialog->header()->subtitleLabel()->text();
                // The subtitle was stored just before, so the loop fills the text only when it was
                // empty, and stops changing it after the first label that fits.
                for (const QLabel* label : dialog->findChildren<QLabel*>())
                    if (said->text.isEmpty() && label != dialog->header()->titleLabel() && !label->text().isEmpty())
                        said->text = label->text();
            }
            for (QAbstractButton* shown : dialog->buttonBox()->buttons()) {
                if (shown->text() == buttons[index]) {
                    QTest::mouseClick(shown, Qt::LeftButton);
                    return;
                }
            }
            // A button that is not there fails the test, but the dialog is still rejected.
            // Otherwise it would stay open, and with it the click that is waiting for it, and the
            // test would hang instead of reporting.
            ADD_FAILURE() << "no button " << buttons[index].toStdString();
            dialog->reject();
            return;
        }
    });
    poll->start();
}

// Answers the next message over the helper with the button of the text, once it shows.
void answerNextMessage(const QString& button, Answered* answered = nullptr)
{
    // With no answer given the list holds one null pointer, which answerMessages skips.
    answerMessages({button}, {answered});
}

// Presses the row's beacon, found where the delegate's card puts it.
void pressBeacon(DiscoveredDaliBallastsPage* page, int row)
{
    QListView* view = page->view();
    const QModelIndex index = view->model()->index(row, 0);
    const QRect rect = view->visualRect(index);
    // The card is built from the same row rectangle and view that the hit test below uses, so the
    // position found matches the beacon as laid out for this row.
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    option.rect = rect;
    option.widget = view;
    const CardStyle card = page->delegate()->rowOptions(option, index);
    QPoint at;
    // Walks left from the row's right edge along its middle line and stops at the first pixel that
    // belongs to the beacon. If the beacon covers x 360 to 384, the first hit is 384 and the click
    // goes to 382, two pixels inside its edge.
    for (int x = rect.right(); x > rect.left() && at.isNull(); --x) {
        if (ZelvoStyle::hitTestRowAction(card, QPoint(x, rect.center().y())).first
            == DiscoveredDaliBallastDelegate::BEACON_ACTION)
            at = QPoint(x - 2, rect.center().y());
    }
    // A fatal assertion leaves this function alone; the calling steps go on, with the failure
    // recorded.
    ASSERT_FALSE(at.isNull()) << "no beacon on row " << row;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    deliverPosted();
}

// A click on the row's title, away from its beacon.
void clickRow(QAbstractItemView* view, int row, Qt::KeyboardModifiers modifiers = {})
{
    // A row of -1, as rowOfAddress returns for an address not listed, gives an invalid index and
    // an empty rectangle, so the assertion below reports it instead of clicking somewhere. The
    // click lands a third of the way in: in a row 300 wide starting at 0, at x 100.
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    ASSERT_FALSE(rect.isEmpty()) << "row " << row;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, QPoint(rect.left() + rect.width() / 3, rect.center().y()));
    deliverPosted();
}

// Addresses are zero-based here, while the pages show them from 1: the ballast at address 1 reads
// as 2 to the user. The result is -1 when no row has the address.
int rowOfAddress(QAbstractItemView* view, int address)
{
    for (int row = 0; row < view->model()->rowCount(); ++row)
        if (view->model()->index(row, 0).data(DaliBallastModel::AddressRole).toInt() == address)
            return row;
    return -1;
}

// The row of the type tree that shows the fixture type.
QModelIndex typeRow(QTreeView* tree, const FixtureModelKey& key)
{
    QAbstractItemModel* model = tree->model();
    // Searches depth first, testing a row before its children, and returns the first match or an
    // invalid index. It is a std::function because the lambda calls itself. The index found is not
    // persistent, so it has to be looked up again after the library's tree is rebuilt.
    std::function<QModelIndex(const QModelIndex&)> find = [&](const QModelIndex& parent) -> QModelIndex {
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            if (AssignedDaliBallastTypeModel::keyOf(index) == key)
                return index;
            if (const QModelIndex found = find(index); found.isValid())
                return found;
        }
        return QModelIndex();
    };
    return find(QModelIndex());
}

// Gives every test a new project with one controller that carries the fake's identity, one DALI
// universe on it and an open session. The application, its window and the fixture library are
// shared between tests, so whatever a test changes in them has to be undone in TearDown.
class DaliDiscoveryHelperGuiTest : public ::testing::Test
{
protected:
    // The order matters: the fake gets its groups, user and bus script first, then listens, then
    // the project names it as its controller, and last the comms settings are applied and the
    // session awaited.
    void SetUp() override
    {
        app().setQuitOnLastWindowClosed(false);
        // Message boxes are not shown but their texts collected, so none can block a test. The
        // runner captures this object, so TearDown has to take it out again.
        Korvel::setMessageBoxRunner([this](QMessageBox& box) { m_messages << box.text(); });
        window().resize(1280, 800);
        window().show();
        ASSERT_TRUE(app().onNewProject());
        deliverPosted();

        if (sessionsOpenAuthenticated())
            m_fake.setSessionGroups(NetFrame::AUTH_GROUP_AUTHENTICATED);
        m_fake.addUser(QStringLiteral("alice"), QStringLiteral("s3cret"));
        // Answers the words of the random address search from the devices on the simulated bus, so
        // what a test adds with addDevice is what discovery finds.
        m_fake.daliBus().setScript(
            [this](uint32_t word) { return dali_bus_replies::randomAddressReply(m_fake.daliBus(), word); });
        ASSERT_TRUE(m_fake.listenForSessions() && m_fake.listenForDatagrams() && m_fake.listenForDiscovery());
        {
            // The edit context lives in this block alone, so the project's edit is over before the
            // connection is set up and waited for.
            Archive::EditContext context;
            auto controller = Archive::edit<Controller>(0);
            ASSERT_TRUE(controller);
            controller->setKind(7);
            // Ties controller 0 to the fake by its identifier. discoverButton() checks the same
            // value again before the helper is opened.
            controller->setSerialNumber(m_fake.key().identifier(), 0);
            UsageTracker::addDaliInterfaceProvider(INTERFACE_ID, DaliInterfaceProvider{19, 0, 0});
            auto universe = Archive::ObjectPtr<Universe>::fromNewObject(
                new Universe(0, UniverseAddress(UniverseAddress::Dali, INTERFACE_ID)));
            // Goes in as invalid and is read back after the add; m_universe then holds the id by
            // which the tests find the universe and its patch.
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::add(Universe::ARRAY_ID, id, universe);
            m_universe = id;
            UsageTracker::updateUniverseAddress(*universe, true);
            UsageTracker::universePatched(*universe);
            UsageTracker::commitWithUsage(context);
        }
        applyCommsSettings(m_fake.discoveryPort(), true);
        // The table lives as long as the application: the session must be this test's fake's.
        ASSERT_TRUE(waitFor(
            [&] {
                // A test with sessions that need a login cannot wait for authentication here,
                // since that comes from its own steps; for it, being connected is enough.
                return (!sessionsOpenAuthenticated() || nodes().isNodeAuthenticated(m_fake.key()))
                       && nodes().isConnected(m_fake.key()) && m_fake.sessionCount() > 0;
            },
            10000));
    }

    // Decides in SetUp whether sessions start authenticated. The override in the derived fixture
    // takes effect there because SetUp runs on the finished object, not during its construction.
    virtual bool sessionsOpenAuthenticated() const { return true; }

    // The library is put back first, then the session is closed and its end awaited, so that the
    // next test does not start with this fake still connected. The message box runner goes last,
    // so boxes raised while the project closes are still caught.
    void TearDown() override
    {
        // The library outlives the test: its types stop being DALI ballast types. Not of
        // the unknown class, which every class filter lets through.
        for (const auto& key : m_addedTypes)
            addBallastType(key, QStringLiteral("Retired"), ModelClassConventional);
        FixtureLibrary* library = engine().libraryServices().fixtureLibrary();
        // Puts back the unchanged copies under the path they came from. The tree is rebuilt only
        // when something was hidden.
        for (const auto& [model, path] : m_hiddenTypes)
            library->replaceFixtureModel(model, LibrarySource::SystemFolder, path);
        if (!m_hiddenTypes.empty())
            library->libraryModel()->rebuild();
        m_hiddenTypes.clear();
        m_fake.closeSessions();
        waitFor([&] { return !nodes().isConnected(m_fake.key()); }, 10000);
        applyCommsSettings(9, false);
        // Cleared before the project is asked to close, so that the test's edits do not count as
        // unsaved changes.
        app().setProjectModified(false);
        app().canCloseProject();
        Korvel::setMessageBoxRunner({});
    }

    // The key identifies the type in the tests and the uuid derived from it identifies it in the
    // library, so a second call with the same key changes the name or class of the type already
    // there. TearDown uses this to retire the types.
    void addBallastType(const FixtureModelKey& key, const QString& name, int modelClass = ModelClassDali)
    {
        FixtureModel model;
        model.spec.key = key;
        // A fixed identity, so that the same type again replaces the first rather than
        // adding another.
        model.spec.uuid = QUuid::createUuidV5(QUuid(), QStringLiteral("dali-discovery-test-%1").arg(key.value()));
        model.spec.name = name;
        model.spec.modelClass = modelClass;
        model.spec.shape = 2;
        // One element with one patch point, so each ballast of this type adds one record to the
        // patch. The capacity test builds on that: three ballasts do not fit into two channels.
        model.elements.resize(1);
        model.elements[0].patchPoints = {{0, 1}};
        engine().libraryServices().fixtureLibrary()->addOrReplaceFixtureModel(model, LibrarySource::Downloaded,
                                                                              QString());
        // As a download does: the library's tree shows the type.
        engine().libraryServices().fixtureLibrary()->libraryModel()->rebuild();
        // Only DALI types are remembered, and each key once. TearDown calls this function while it
        // loops over m_addedTypes; its conventional class keeps the list from growing under that
        // loop.
        if (modelClass == ModelClassDali && std::find(m_addedTypes.begin(), m_addedTypes.end(), key) == m_addedTypes.end())
            m_addedTypes.push_back(key);
    }

    // The DALI ballast types the program ships beside its generic types.
    static std::vector<FixtureModelKey> shippedBallastTypes()
    {
        std::vector<FixtureModelKey> keys;
        FixtureLibrary* library = engine().libraryServices().fixtureLibrary();
        for (const FixtureLibraryEntry* entry : library->entries()) {
            const FixtureModel& model = entry->current().model;
            // Types added by a test come in as downloaded and are left out by the source check. A
            // hidden type drops out by its class, so after hideShippedBallastTypes() the list is
            // empty. The keys keep the order of the library's entries.
            if (model.spec.modelClass == ModelClassDali && library->sourceOf(entry->key) == int(LibrarySource::SystemFolder))
                keys.push_back(entry->key);
        }
        return keys;
    }

    // As a library without the shipped DALI types: they are no DALI types for the test;
    // TearDown gives them back.
    void hideShippedBallastTypes()
    {
        FixtureLibrary* library = engine().libraryServices().fixtureLibrary();
        // The keys are collected before the first replacement, so the loop does not walk the
        // library's entries while it changes them.
        for (const FixtureModelKey& key : shippedBallastTypes()) {
            const FixtureModel* shipped = library->findFixtureModel(key);
            ASSERT_NE(shipped, nullptr);
            // A full copy of the type is stored before it is replaced, since TearDown needs the
            // original class back and cannot rely on the library's pointer after the replacement.
            m_hiddenTypes.emplace_back(*shipped, library->filePath(key));
            FixtureModel hidden = *shipped;
            hidden.spec.modelClass = ModelClassConventional;
            library->replaceFixtureModel(hidden, LibrarySource::SystemFolder, m_hiddenTypes.back().second);
        }
        library->libraryModel()->rebuild();
    }

    // The fixture types of the fixtures patched to the DALI universe, by short address.
    std::map<int, FixtureModelKey> patchedTypes() const
    {
        // Follows each patch record from its element to the fixture and on to the type. Where a
        // link is missing the address still enters the map, with an empty key, so a comparison
        // with the expected types fails instead of passing over it.
        std::map<int, FixtureModelKey> result;
        const auto universe = Archive::get<Universe>(m_universe);
        if (!universe)
            return result;
        for (const PatchRecord& point : universe->patch()) {
            const auto element = Archive::get<FixtureElement>(point.fixtureId); // an element id
            const auto fixture = element ? Archive::get<Fixture>(element->fixtureId()) : Archive::ConstObjectPtr<Fixture>();
            const auto type = fixture ? Archive::get<FixtureModel>(fixture->fixtureType) : Archive::ConstObjectPtr<FixtureModel>();
            result[int(point.startChannel)] = type ? type->spec.key : FixtureModelKey();
        }
        return result;
    }

    // The assignment page as it looks in the two window sizes the program is made for.
    void assignPictures(Helper& helper, const QString& name)
    {
        // Ends at the size SetUp gave the window, so that the clicks that follow meet the usual
        // layout. The size goes into the name, as in assign_no_types_1600x1000.
        for (const QSize size : {QSize(1600, 1000), QSize(1024, 768)}) {
            window().resize(size);
            deliverPosted();
            picture(helper, QStringLiteral("%1_%2x%3").arg(name).arg(size.width()).arg(size.height()));
        }
        window().resize(1280, 800);
        deliverPosted();
    }

    // Changes controller 0 in an edit of its own. It can also be called from the steps while the
    // helper is open, as the test of the refused commit does to let the second try succeed.
    void setPatchCapacity(uint32_t capacity)
    {
        Archive::EditContext context;
        Archive::edit<Controller>(0)->setPatchCapacity(capacity);
        UsageTracker::commitWithUsage(context);
    }

    FakeDaliBus& bus() { return m_fake.daliBus(); }
    // Tests compare its count before and after the helper. An undo moves the stack's index and
    // leaves the count as it is, so the count shows how many steps were made and the undo shows
    // what they held.
    QUndoStack& history() { return *engine().editingContext().undoManager()->baseStack(); }

    // The start channels of the DALI universe's patch, ascending.
    std::vector<int> patchedAddresses() const
    {
        // One entry for each patch record, duplicates included, so two fixtures on one address
        // would show. Sorting makes the comparison independent of the order in which they were
        // patched. Without the universe the result is empty.
        std::vector<int> result;
        if (const auto universe = Archive::get<Universe>(m_universe))
            for (const PatchRecord& point : universe->patch())
                result.push_back(int(point.startChannel));
        std::sort(result.begin(), result.end());
        return result;
    }

    // The Discover button of the Patch tab, with the DALI universe chosen in its list.
    QToolButton* discoverButton()
    {
        // Goes the user's way with clicks on the tab and the list, not by setting the current
        // index, so a tab or row that cannot be reached is noticed. Returns null when the universe
        // is not listed or the button is not visible.
        SelectionContextWidget* selection = showSelectionHome();
        QTabBar* bar = selection->tabWidget()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->tabRect(selection->tabWidget()->indexOf(selection->patchPage())).center());
        deliverPosted();
        PatchWidget* patch = selection->patchWidget();
        PatchUniverseListView* list = patch->universeList();
        QModelIndex found;
        // The row is found by the universe's id, since the list may hold other universes and its
        // order is not assumed.
        for (int row = 0; row < list->model()->rowCount() && !found.isValid(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            if (index.data(PatchUniverseListView::UNIVERSE_INDEX_ROLE).toUInt() == uint(m_universe))
                found = index;
        }
        // A fatal assertion needs a function that returns void, so the failure is recorded here
        // and the null below stops the caller, which asserts on it.
        EXPECT_TRUE(found.isValid()) << "the DALI universe in the Patch tab's list";
        if (!found.isValid())
            return nullptr;
        // Scrolled into view first, because visualRect gives viewport coordinates and a row
        // outside the viewport could not be clicked.
        list->scrollTo(found);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(found).center());
        deliverPosted();
        EXPECT_EQ(engine().deviceServices().patchModel()->universeId(), m_universe) << "the DALI universe chosen";
        EXPECT_EQ(Archive::get<Controller>(0)->indexedName(0), m_fake.key().identifier());
        // Recognised by its action and not by its text, and it must be visible: a button that does
        // not fit the tool bar does not count as found.
        for (auto* button : patch->findChildren<QToolButton*>())
            if (button->defaultAction() == patch->discoverAction() && button->isVisible())
                return button;
        return nullptr;
    }

    // The device interface's clock: it stands still while the DALI controller runs an
    // operation and moves on otherwise, so that neither a slow loop-back nor the
    // controller's own pauses look like a silent controller.
    DaliDiscoveryDeviceInterface::Clock idleClock()
    {
        // Time advances by 50 with each reading, not with real time: ten readings while the
        // controller is idle add 500, ten during an operation add nothing. The count is kept in
        // the fixture, so a second helper in the same test goes on from where the first stopped.
        return [this] {
            if (engine().deviceServices().daliController()->operation() == DaliController::Idle)
                m_now += 50;
            return m_now;
        };
    }

    // Opens the helper with "Discover..." and takes the steps in it; they close it.
    void run(const std::function<void(Helper&)>& steps)
    {
        // Opens the helper with the button and carries out the steps while it is modal, then
        // checks that it is gone. Because it is deleted after closing, a test can call this
        // several times and gets a new helper each time.
        QToolButton* button = discoverButton();
        ASSERT_NE(button, nullptr) << "Discover on the Patch tab";
        ASSERT_TRUE(button->isEnabled());
        const bool drove = driveModalHelper<Helper>(button, [&](Helper& helper) {
            // Makes the helper's window the active one, which keyboard focus depends on; the login
            // test types into whatever widget has the focus.
            helper.window()->activateWindow();
            // The clock and the timer are set before the steps, so no search runs on real time.
            helper.deviceInterface()->setClock(idleClock());
            helper.deviceInterface()->settleTimer()->setInterval(0);
            steps(helper);
            // A fatal assertion in the steps returns from them early and leaves the helper open.
            // Rejecting it ends the modal loop, so the test finishes with its failures instead of
            // waiting forever.
            if (helper.isVisible()) {
                ADD_FAILURE() << "the steps left the helper open";
                helper.reject();
            }
        });
        EXPECT_TRUE(drove);
        deliverPosted();
        EXPECT_EQ(window().findChild<Helper*>(), nullptr);
    }

    // From the start page through the search to the discovered ballasts.
    void discover(Helper& helper)
    {
        // Expects a helper fresh from run(), still on its start page. Its assertions leave this
        // function alone, so after a failure here the caller's steps still go on.
        ASSERT_EQ(pageOf(helper), Helper::StartPage);
        ASSERT_TRUE(waitFor([&] { return helper.nextButton()->isEnabled(); }, 10000))
            << subtitleOf(helper.startPage()->header()).toStdString();
        EXPECT_EQ(titleOf(helper.startPage()->header()), QStringLiteral("DALI discovery is ready to start."));
        EXPECT_EQ(subtitleOf(helper.startPage()->header()), QStringLiteral("Press Discover to start."));
        EXPECT_EQ(helper.nextButton()->text(), QStringLiteral("Discover"));
        picture(helper, QStringLiteral("start"));
        clickCentre(helper.nextButton());
        ASSERT_TRUE(reachesPage(helper, Helper::BallastsPage));
        // The page alone is not enough: the steps that follow start new work on the bus, so this
        // waits until the device interface reports that it can take it.
        ASSERT_TRUE(waitFor([&] { return helper.deviceInterface()->isDeviceReady(); }));
    }

    // The last level a DALI output record drove the short address to; -1 for none. The
    // record: header of 12, the bus (2), kind 6, address form 1, the address, the command,
    // the target and the 8 data bytes (the level first), the line.
    int levelSentTo(int address) const
    {
        // Goes through all received frames and keeps the last match, so the result is the current
        // level and not the first one sent.
        int level = -1;
        for (const QByteArray& frame : m_fake.receivedFrames()) {
            // Byte 19 is the last one read, hence at least 20 bytes. After the 12 of the header
            // the bus takes bytes 12 and 13, the kind 14, the form 15, the address 16, the command
            // 17 and the target 18, which puts the level at 19.
            if (!NetFrame::isKind(frame, NetMessage::DALI_COMMAND) || frame.size() < 20)
                continue;
            // The cast to uint8_t keeps high values positive: where char is signed, a level of 254
            // would otherwise read as -2 and match nothing.
            if (uint8_t(frame[14]) == 6 && uint8_t(frame[15]) == 1 && uint8_t(frame[16]) == address)
                level = uint8_t(frame[19]);
        }
        return level;
    }

    DaliBallastModel& ballasts(Helper& helper) { return *helper.deviceInterface()->ballastModel(); }

    FakeController m_fake;
    Archive::ObjectId m_universe = Archive::INVALID_OBJECT;
    // The time handed to the device interface. It moves when a clock function is called and at no
    // other moment.
    int64_t m_now = 0;
    std::vector<FixtureModelKey> m_addedTypes;
    // The original types with the file path of each, as hideShippedBallastTypes() found them;
    // TearDown writes them back and empties the list.
    std::vector<std::pair<FixtureModel, QString>> m_hiddenTypes;
    // Texts of the message boxes caught by the runner. Messages laid over the helper do not come
    // here; those are read with answerMessages.
    QStringList m_messages;
};

// The Patch tab's Discover button says what it does beside its magnifier, which alone read
// as a zoom; its words and icon show whole inside the tool bar on a large and a small screen.
TEST_F(DaliDiscoveryHelperGuiTest, TheDiscoverButtonNamesItselfBesideItsIcon)
{
    for (const QSize& screen : {QSize(1600, 1000), QSize(1024, 768)}) {
        SCOPED_TRACE(std::to_string(screen.width()));
        helper_gui_driver::resizeToScreen(screen.width(), screen.height());
        deliverPosted();
        QCoreApplication::processEvents();
        // Looked up again for each size, after the window has been laid out, because whether the
        // tool bar has room for the button depends on the width.
        QToolButton* button = discoverButton();
        deliverPosted();
        QCoreApplication::processEvents();
        saveForReview(QStringLiteral("patch_discover_%1").arg(screen.width()));
        ASSERT_NE(button, nullptr) << "Discover shown on the Patch tab's tool bar";
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        EXPECT_EQ(button->text(), QStringLiteral("Discover..."));
        EXPECT_FALSE(button->icon().isNull());
        // The least width for words and icon side by side: a text 70 wide with an icon of 16 needs
        // 86. The shownWhole check is still needed, since a button of sufficient width could be
        // cut off by the tool bar around it.
        const int needed = button->fontMetrics().horizontalAdvance(button->text()) + button->iconSize().width();
        EXPECT_LE(needed, button->width()) << "the words and the icon fit the button";
        EXPECT_TRUE(helper_gui_driver::shownWhole(button));
    }
    window().resize(1280, 800);
    deliverPosted();
}

TEST_F(DaliDiscoveryHelperGuiTest, DiscoversAddressesResolvesAndPatchesTheBallastsAsOneStep)
{
    // Two types, so that Patch leads to the page where they are assigned and not to the offer of a
    // single type for all.
    addBallastType(BALLAST_KEY, QStringLiteral("Ballast A"));
    addBallastType(OTHER_BALLAST_KEY, QStringLiteral("Ballast B"));
    // The last argument is the short address: two ballasts of their own at 0 and 1, two that share
    // 4, and one without an address, given as 255.
    bus().addDevice(false, 0x000100, 0);
    bus().addDevice(false, 0x000200, 1);
    bus().addDevice(false, 0x000300, 4);
    bus().addDevice(false, 0x000400, 4);
    bus().addDevice(false, 0x000500, 255);
    const int steps = history().count();

    run([&](Helper& helper) {
        EXPECT_EQ(helper.titleLabel()->text(), QStringLiteral("Discover DALI Ballasts"));
        discover(helper);
        DiscoveredDaliBallastsPage* page = helper.ballastsPage();
        // An address shared by two ballasts is in the clash set and not in the present set. The
        // sets are 3 and 16 here, and the list has three rows, for 0, 1 and 4; the ballast without
        // an address has none.
        EXPECT_EQ(ballasts(helper).presentSet(), bit(0) | bit(1));
        EXPECT_EQ(ballasts(helper).clashSet(), bit(4));
        ASSERT_EQ(page->view()->model()->rowCount(), 3);
        EXPECT_EQ(subtitleOf(page->header()), QStringLiteral("Click a ballast to change its address."));
        EXPECT_EQ(helper.nextButton()->text(), QStringLiteral("Patch"));
        EXPECT_EQ(helper.finishButton()->text(), QStringLiteral("Close"));
        EXPECT_TRUE(helper.nextButton()->isEnabled());
        EXPECT_TRUE(page->addressCard()->isVisible()) << "a free address is left for the unaddressed ballast";
        EXPECT_EQ(page->addressCard()->cardStyle().subtitle, QStringLiteral("Assign addresses to ballasts without one"));
        picture(helper, QStringLiteral("ballasts"));

        // Identify: the beacon lights the ballast and opens nothing; a clash row has none.
        pressBeacon(page, rowOfAddress(page->view(), 0));
        EXPECT_EQ(pageOf(helper), Helper::BallastsPage);
        EXPECT_TRUE(helper.deviceInterface()->highlightBuffer()->isChannelSet(0));
        EXPECT_TRUE(helper.engine().highlightAllAction()->isChecked());
        // Waited for, because the level reaches the fake over the network some time after the
        // click. 254 is the highest level a DALI ballast can be driven to.
        EXPECT_TRUE(waitFor([&] { return levelSentTo(0) == 254; })) << "address 0 driven to 254";
        {
            // The row's options are asked for directly, since pressBeacon would report a failure
            // on a row that has no beacon.
            QStyleOptionViewItem option;
            option.initFrom(page->view()->viewport());
            option.widget = page->view();
            const QModelIndex clash = page->view()->model()->index(rowOfAddress(page->view(), 4), 0);
            option.rect = page->view()->visualRect(clash);
            EXPECT_TRUE(page->delegate()->rowOptions(option, clash).actions.isEmpty()) << "a clash row has no beacon";
        }
        picture(helper, QStringLiteral("ballasts_lit"));
        // A second press on the same beacon switches it off, and with no ballast lit the action
        // for all is unchecked too.
        pressBeacon(page, rowOfAddress(page->view(), 0));
        EXPECT_FALSE(helper.deviceInterface()->highlightBuffer()->isChannelSet(0));
        EXPECT_FALSE(helper.engine().highlightAllAction()->isChecked());

        // Readdress onto an occupied address: the two swap.
        clickRow(page->view(), rowOfAddress(page->view(), 1));
        ASSERT_EQ(pageOf(helper), Helper::AddressPage);
        DaliBallastAddressPage* address = helper.addressPage();
        EXPECT_EQ(subtitleOf(address->header()), QStringLiteral("The current address is 2."));
        EXPECT_FALSE(helper.finishButton()->isEnabled()) << "the unchanged address";
        EXPECT_EQ(helper.finishButton()->toolTip(), QStringLiteral("Choose an address other than the current one."));
        address->spinBox()->setFocus();
        QTest::keyClick(address->spinBox(), Qt::Key_Down);
        EXPECT_EQ(address->spinBox()->value(), 1);
        EXPECT_EQ(address->messageLabel()->text(),
                  QStringLiteral("A ballast is already at the new address. The addresses of the two ballasts will be swapped."));
        EXPECT_TRUE(helper.finishButton()->isEnabled());
        EXPECT_TRUE(helper.finishButton()->toolTip().isEmpty());
        EXPECT_EQ(helper.finishButton()->text(), QStringLiteral("Commit"));
        picture(helper, QStringLiteral("address_swap"));
        // 5 on the page is address 4 on the bus, the one with the clash. Swapping needs a single
        // ballast on the other side, so Commit is off, and its tool tip repeats the message.
        address->spinBox()->setValue(5);
        EXPECT_EQ(address->messageLabel()->text(), QStringLiteral("A clash is already detected at the new address."));
        EXPECT_FALSE(helper.finishButton()->isEnabled());
        EXPECT_EQ(helper.finishButton()->toolTip(), address->messageLabel()->text());
        picture(helper, QStringLiteral("address_clash"));
        address->spinBox()->setValue(1);
        clickCentre(helper.finishButton());
        ASSERT_EQ(pageOf(helper), Helper::BallastsPage);
        // The bus lists its devices in the order they were added, so the swap shows as 1, 0 in the
        // first two places while the clash and the ballast without an address stay as they were.
        EXPECT_TRUE(waitFor([&] {
            return bus().shortAddresses(false) == std::vector<uint8_t>({1, 0, 4, 4, 255});
        })) << "swapped on the bus";

        // A clash asks first; Cancel changes nothing, "Resolve clash" moves one of the two.
        Answered asked;
        // Set up before the click on the row, which does not return until the question has been
        // answered.
        answerNextMessage(QStringLiteral("Cancel"), &asked);
        clickRow(page->view(), rowOfAddress(page->view(), 4));
        EXPECT_TRUE(asked.seen);
        EXPECT_EQ(asked.title, QStringLiteral("Are you sure you want to resolve the clash?"));
        EXPECT_EQ(asked.text,
                  QStringLiteral("One of the ballasts at address 5 will be assigned a random available address."));
        EXPECT_EQ(pageOf(helper), Helper::BallastsPage);
        EXPECT_EQ(ballasts(helper).clashSet(), bit(4));
        answerNextMessage(QStringLiteral("Resolve clash"));
        clickRow(page->view(), rowOfAddress(page->view(), 4));
        // The page by itself proves nothing, because the ballasts page is also the one the click
        // started from; the empty clash set shows that the clash was resolved.
        ASSERT_TRUE(waitFor([&] { return pageOf(helper) == Helper::BallastsPage && ballasts(helper).clashSet() == 0; },
                            20000));
        EXPECT_EQ(ballasts(helper).clashSet(), 0u);
        const std::vector<uint8_t> resolved = bus().shortAddresses(false);
        // One of the two keeps address 4. Where the other went is random, so just the count of
        // those left at 4 is checked.
        EXPECT_EQ(std::count(resolved.begin(), resolved.end(), uint8_t(4)), 1);

        // Address the unaddressed ballast.
        answerNextMessage(QStringLiteral("Address ballasts"), &asked);
        clickCentre(page->addressCard());
        EXPECT_EQ(asked.title, QStringLiteral("Are you sure you want to address the ballasts?"));
        ASSERT_TRUE(waitFor([&] {
            const auto addresses = bus().shortAddresses(false);
            return pageOf(helper) == Helper::BallastsPage
                   && std::find(addresses.begin(), addresses.end(), uint8_t(255)) == addresses.end();
        }, 20000));

        // Find the addressed ballasts again.
        clickCentre(page->discoverCard());
        ASSERT_TRUE(waitFor([&] { return pageOf(helper) == Helper::BallastsPage && page->view()->model()->rowCount() == 5; },
                            20000));

        // Readdress all: five distinct addresses again, found by the search that follows.
        answerNextMessage(QStringLiteral("Readdress all"), &asked);
        clickCentre(page->readdressAllCard());
        EXPECT_EQ(asked.title, QStringLiteral("Are you sure you want to readdress all ballasts?"));
        ASSERT_TRUE(waitFor([&] { return pageOf(helper) == Helper::BallastsPage && page->view()->model()->rowCount() == 5; },
                            30000));
        EXPECT_EQ(ballasts(helper).clashSet(), 0u);
        const uint64_t present = ballasts(helper).presentSet();
        // The new addresses are not known beforehand, so their number is checked. One bit stands
        // for one address, and with no clash five bits mean five ballasts at five different
        // addresses.
        EXPECT_EQ(__builtin_popcountll(present), 5);

        // Patch: no patch yet and two types, so the assignment page.
        clickCentre(helper.nextButton());
        ASSERT_EQ(pageOf(helper), Helper::AssignTypesPage);
        AssignDaliBallastTypesPage* assign = helper.assignTypesPage();
        EXPECT_FALSE(assign->typeTree()->isEnabled()) << "nothing selected";
        picture(helper, QStringLiteral("assign_types"));
        clickRow(assign->ballastList(), 0);
        clickRow(assign->ballastList(), 1, Qt::ControlModifier);
        EXPECT_TRUE(assign->typeTree()->isEnabled());
        const QModelIndex typeA = typeRow(assign->typeTree(), BALLAST_KEY);
        const QModelIndex typeB = typeRow(assign->typeTree(), OTHER_BALLAST_KEY);
        // When a type is missing, the whole tree is printed with two spaces for each level and a 1
        // behind rows that carry a type key, so the log shows what was there before the assertion
        // ends the steps.
        if (!typeA.isValid() || !typeB.isValid()) {
            std::function<void(const QModelIndex&, int)> dump = [&](const QModelIndex& parent, int depth) {
                for (int row = 0; row < assign->typeTree()->model()->rowCount(parent); ++row) {
                    const QModelIndex index = assign->typeTree()->model()->index(row, 0, parent);
                    fprintf(stderr, "%*s%s %d\n", depth * 2, "", qPrintable(index.data().toString()),
                            int(AssignedDaliBallastTypeModel::keyOf(index).isSet()));
                    dump(index, depth + 1);
                }
            };
            dump(QModelIndex(), 0);
        }
        ASSERT_TRUE(typeA.isValid() && typeB.isValid());
        assign->typeTree()->scrollTo(typeB);
        QTest::mouseClick(assign->typeTree()->viewport(), Qt::LeftButton, {},
                          assign->typeTree()->visualRect(typeB).center());
        // Both selected ballasts now have type B, so its row is fully checked.
        EXPECT_EQ(typeB.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // Select All, then type A for all: the first two leave B.
        clickCentre(assign->findChild<QToolBar*>()->widgetForAction(assign->selectAllAction()));
        // All five are selected now and two of them have type B, hence the partial check. Choosing
        // type A then replaces B for those two and fills in the other three.
        EXPECT_EQ(typeB.data(Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
        assign->typeTree()->scrollTo(typeA);
        QTest::mouseClick(assign->typeTree()->viewport(), Qt::LeftButton, {},
                          assign->typeTree()->visualRect(typeA).center());
        EXPECT_EQ(typeA.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        EXPECT_EQ(typeB.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        picture(helper, QStringLiteral("assign_types_assigned"));
        EXPECT_EQ(helper.finishButton()->text(), QStringLiteral("Commit"));
        clickCentre(helper.finishButton());
        EXPECT_FALSE(helper.isVisible());
    });

    EXPECT_EQ(history().count(), steps + 1) << "one undoable step";
    EXPECT_EQ(patchedAddresses().size(), 5u);
    // Undone once: if the fixtures had been patched in several steps, some would still be in the
    // patch afterwards.
    history().undo();
    EXPECT_TRUE(patchedAddresses().empty());
}

// A new address of 0, or the box emptied, stood in the field while Commit or Return moved
// the ballast to the address behind it; a digit that took the address past 64 vanished from
// the field unremarked, and Commit moved the ballast to what was left. The page says which
// addresses there are, the box keeps what was typed, left or not, and Commit waits and
// Return moves nothing until the address is typed again.
TEST_F(DaliDiscoveryHelperGuiTest, ANewAddressOutOfRangeIsRefusedWhereItIsTyped)
{
    bus().addDevice(false, 0x000100, 0);
    bus().addDevice(false, 0x000200, 1);
    run([&](Helper& helper) {
        discover(helper);
        DiscoveredDaliBallastsPage* page = helper.ballastsPage();
        clickRow(page->view(), rowOfAddress(page->view(), 1));
        ASSERT_EQ(pageOf(helper), Helper::AddressPage);
        DaliBallastAddressPage* address = helper.addressPage();
        QSpinBox* box = address->spinBox();
        const QString why = QStringLiteral("A DALI address is a number from 1 to 64.");
        // The addresses on the bus while every refused entry is tried; they are compared after
        // each Return and click, so a move made behind the page would show.
        const std::vector<uint8_t> before{0, 1};
        // An address Commit would take stands behind each of the refused ones.
        ASSERT_NO_FATAL_FAILURE(helper_gui_driver::retypeBox(box, QStringLiteral("9")));
        ASSERT_TRUE(helper.finishButton()->isEnabled());
        EXPECT_FALSE(address->refusalLabel()->isVisible());
        const struct
        {
            const char* typed;
            const char* shown;
        } rows[] = {{"0", "0"}, {"", ""}, {"65", "65"}, {"640", "640"}};
        // The cases lie just below the range, empty, just above it, and with a third digit. The
        // text shown is the text typed in each, so the box neither corrects nor shortens it.
        for (const auto& row : rows) {
            SCOPED_TRACE(row.typed);
            ASSERT_NO_FATAL_FAILURE(helper_gui_driver::retypeBox(box, QString::fromLatin1(row.typed)));
            EXPECT_EQ(box->text(), QString::fromLatin1(row.shown));
            EXPECT_TRUE(address->refusalLabel()->isVisible());
            EXPECT_EQ(address->refusalLabel()->text(), why);
            EXPECT_TRUE(helper_gui_driver::noteShownUnder(box, address->refusalLabel()));
            EXPECT_FALSE(helper.finishButton()->isEnabled());
            EXPECT_EQ(helper.finishButton()->toolTip(), why);
            picture(helper, QStringLiteral("address_refused"));
            // Return, then a click on the Commit that waits: the page stays with the text.
            QTest::keyClick(box, Qt::Key_Return);
            // Qt gives no mouse clicks to a disabled button, so nothing may happen here; the page,
            // the text and the bus are checked right after.
            QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
            deliverPosted();
            EXPECT_EQ(pageOf(helper), Helper::AddressPage);
            EXPECT_EQ(box->text(), QString::fromLatin1(row.shown));
            EXPECT_EQ(bus().shortAddresses(false), before);
        }
        // Left with an address past the last, the box keeps what was typed and its refusal,
        // and Commit waits: it never takes the 6 of the keys before the refused one.
        ASSERT_NO_FATAL_FAILURE(helper_gui_driver::retypeBox(box, QStringLiteral("65")));
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_EQ(box->text(), QStringLiteral("65"));
        EXPECT_TRUE(address->refusalLabel()->isVisible());
        EXPECT_FALSE(helper.finishButton()->isEnabled());
        ASSERT_NO_FATAL_FAILURE(helper_gui_driver::retypeBox(box, QStringLiteral("12")));
        EXPECT_FALSE(address->refusalLabel()->isVisible());
        clickCentre(helper.finishButton());
        ASSERT_EQ(pageOf(helper), Helper::BallastsPage);
        // 12 on the page is address 11 on the bus. The ballast at 0 was not touched.
        EXPECT_TRUE(waitFor([&] { return bus().shortAddresses(false) == std::vector<uint8_t>({0, 11}); }))
            << "moved to the address typed last";
        clickCentre(helper.finishButton());
    });
}

TEST_F(DaliDiscoveryHelperGuiTest, ASingleTypeIsOfferedForAllAndARefusedCommitKeepsTheHelperOpen)
{
    // With the shipped types hidden and one added, a single DALI type is left, which is what
    // brings up the offer to assign it to all.
    hideShippedBallastTypes();
    addBallastType(BALLAST_KEY, QStringLiteral("Only Ballast"));
    bus().addDevice(false, 0x000100, 0);
    bus().addDevice(false, 0x000200, 1);
    bus().addDevice(false, 0x000300, 2);
    bus().addDevice(false, 0x000400, 7);
    bus().addDevice(false, 0x000500, 7);
    // Smaller than the three ballasts that can be patched, so the first commit is refused. It is
    // raised to 512 further down without leaving the page.
    setPatchCapacity(2);
    const int steps = history().count();

    run([&](Helper& helper) {
        ASSERT_TRUE(helper.engine().hasSingleAvailableType());
        discover(helper);
        EXPECT_EQ(ballasts(helper).presentSet(), bit(0) | bit(1) | bit(2));
        EXPECT_EQ(ballasts(helper).clashSet(), bit(7));
        picture(helper, QStringLiteral("ballasts_clash"));
        clickCentre(helper.nextButton());
        ASSERT_EQ(pageOf(helper), Helper::AutoAssignPage);
        AutoAssignDaliBallastTypesPage* autoAssign = helper.autoAssignPage();
        EXPECT_EQ(titleOf(autoAssign->header()), QStringLiteral("There is only one available DALI ballast type."));
        EXPECT_EQ(subtitleOf(autoAssign->header()),
                  QStringLiteral("Do you want to assign Only Ballast to all of the discovered ballasts?"));
        picture(helper, QStringLiteral("auto_assign"));

        // Three ballasts do not fit a capacity of two channels: nothing changes and the
        // helper stays, saying so.
        Answered told;
        answerNextMessage(QStringLiteral("OK"), &told);
        // The button for yes. The refusal comes in two parts, a message box about the capacity,
        // caught in m_messages, and the helper's own message, answered with OK.
        clickCentre(autoAssign->button(true));
        EXPECT_TRUE(told.seen);
        EXPECT_TRUE(m_messages.contains(QStringLiteral("There is insufficient capacity to add this patch.")))
            << m_messages.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(told.title, QStringLiteral("The ballasts could not be patched."));
        EXPECT_TRUE(helper.isVisible());
        EXPECT_EQ(pageOf(helper), Helper::AutoAssignPage);
        // The refused commit must not leave a step behind, not even an empty one, or the user
        // would have something to undo that changed nothing.
        EXPECT_EQ(history().count(), steps);

        setPatchCapacity(512);
        clickCentre(autoAssign->button(true));
        EXPECT_FALSE(helper.isVisible());
    });
    EXPECT_EQ(history().count(), steps + 1);
    // The addresses on the bus, so the clash shown as 8 would be a 7 in this list.
    EXPECT_EQ(patchedAddresses(), (std::vector<int>{0, 1, 2})) << "the clash at 8 is not patched";

    // Again, with the ballast at 2 gone and one at 7 now alone: the old patch at 2 is no
    // ballast's and stays when the non-clashing patch is kept; 0 and 1 are patched anew.
    bus().gear().erase(bus().gear().begin() + 2);
    // Counts after the first removal. The devices were at 0, 1, 2, 7, 7; without the third they
    // are at 0, 1, 7, 7, and taking out index 3 leaves 0, 1, 7 and so no clash.
    bus().gear().erase(bus().gear().begin() + 3);
    run([&](Helper& helper) {
        discover(helper);
        EXPECT_EQ(ballasts(helper).presentSet(), bit(0) | bit(1) | bit(7));
        clickCentre(helper.nextButton());
        ASSERT_EQ(pageOf(helper), Helper::OverwritePage);
        ConfirmDaliPatchOverwritePage* overwrite = helper.overwritePage();
        EXPECT_EQ(titleOf(overwrite->header()), QStringLiteral("There is existing DALI patch."));
        picture(helper, QStringLiteral("overwrite"));
        clickCentre(overwrite->button(QVariant::fromValue(ConfirmDaliPatchOverwritePage::KeepNonClashingPatch)));
        ASSERT_EQ(pageOf(helper), Helper::AutoAssignPage);
        EXPECT_FALSE(helper.engine().discardExistingPatch());
        clickCentre(helper.autoAssignPage()->button(true));
        EXPECT_FALSE(helper.isVisible());
    });
    // The second run adds one step of its own, and its result is the old record at 2 together with
    // those at 0, 1 and 7.
    EXPECT_EQ(history().count(), steps + 2);
    EXPECT_EQ(patchedAddresses(), (std::vector<int>{0, 1, 2, 7}));
}

TEST_F(DaliDiscoveryHelperGuiTest, NothingAssignedAsksBeforeCommitAndCutShortBusWorkIsReported)
{
    addBallastType(BALLAST_KEY, QStringLiteral("Ballast A"));
    addBallastType(OTHER_BALLAST_KEY, QStringLiteral("Ballast B"));
    bus().addDevice(false, 0x000100, 0);
    const int steps = history().count();

    run([&](Helper& helper) {
        discover(helper);
        clickCentre(helper.nextButton());
        ASSERT_EQ(pageOf(helper), Helper::AssignTypesPage);
        Answered asked;
        answerNextMessage(QStringLiteral("Cancel"), &asked);
        clickCentre(helper.finishButton());
        EXPECT_EQ(asked.title, QStringLiteral("Are you sure you want to commit?"));
        EXPECT_EQ(asked.text,
                  QStringLiteral("No discovered ballasts were assigned a type. No change will be made to the patch."));
        EXPECT_EQ(pageOf(helper), Helper::AssignTypesPage);
        // Cancel goes back to the ballasts.
        clickCentre(helper.cancelButton());
        ASSERT_EQ(pageOf(helper), Helper::BallastsPage);

        // A search cut short by Back (pressed while it runs) shows the ballasts at once. The
        // bus stays silent, so the search would otherwise take its time.
        bus().setAnswers(false);
        bool pressedBack = false;
        QTimer backWhileSearching;
        backWhileSearching.setInterval(10);
        // Presses Back once, and not before the search page shows the button and the controller is
        // really at work. The timer stops before the click, so a loop run by the click cannot
        // press it again.
        QObject::connect(&backWhileSearching, &QTimer::timeout, &helper, [&] {
            if (pageOf(helper) != Helper::SearchPage || !helper.backButton()->isVisible()
                || engine().deviceServices().daliController()->operation() == DaliController::Idle)
                return;
            backWhileSearching.stop();
            pressedBack = true;
            QTest::mouseClick(helper.backButton(), Qt::LeftButton);
        });
        backWhileSearching.start();
        clickCentre(helper.ballastsPage()->discoverCard());
        // pressedBack is part of the condition because the ballasts page is also current before
        // the search begins, and the wait would otherwise end too early.
        ASSERT_TRUE(waitFor([&] { return pressedBack && pageOf(helper) == Helper::BallastsPage; }));
        EXPECT_TRUE(waitFor(
            [&] { return engine().deviceServices().daliController()->operation() == DaliController::Idle; }))
            << "the search stopped";
        // A controller that falls silent while it addresses: the wait gives up (the clock
        // runs on regardless) and the helper says so rather than showing a finished list.
        helper.deviceInterface()->setClock([this] { return m_now += 40000; });
        Answered confirmed;
        Answered told;
        // Two messages in a fixed order: first the question whether to address the ballasts, then
        // the report that the controller fell silent. Both answers have to outlive the polling
        // timer's last use of them, which the wait for the second one ensures.
        answerMessages({QStringLiteral("Address ballasts"), QStringLiteral("OK")}, {&confirmed, &told});
        ASSERT_TRUE(helper.ballastsPage()->addressCard()->isVisible());
        clickCentre(helper.ballastsPage()->addressCard());
        ASSERT_TRUE(waitFor([&] { return told.seen; }));
        EXPECT_EQ(confirmed.title, QStringLiteral("Are you sure you want to address the ballasts?"));
        EXPECT_EQ(told.title, QStringLiteral("The controller stopped answering."));
        EXPECT_TRUE(helper.deviceInterface()->lastOperationTimedOut());
        EXPECT_EQ(pageOf(helper), Helper::BallastsPage);
        ASSERT_TRUE(waitFor(
            [&] { return engine().deviceServices().daliController()->operation() == DaliController::Idle; }));
        // Given back before the next search, which would otherwise run out of time in the same way
        // although the bus answers again.
        helper.deviceInterface()->setClock(idleClock());

        // Nothing was found before Back: only Close, and the shown Patch says why it is off.
        EXPECT_EQ(helper.ballastsPage()->view()->model()->rowCount(), 0);
        EXPECT_EQ(subtitleOf(helper.ballastsPage()->header()), QStringLiteral("No ballasts discovered."));
        EXPECT_TRUE(helper.nextButton()->isVisible());
        EXPECT_FALSE(helper.nextButton()->isEnabled());
        EXPECT_EQ(helper.nextButton()->toolTip(), QStringLiteral("There are no discovered ballasts to patch."));
        EXPECT_TRUE(helper.finishButton()->isEnabled());
        EXPECT_TRUE(helper.finishButton()->toolTip().isEmpty());
        for (const QSize screen : {QSize(1600, 1000), QSize(1024, 768)}) {
            helper_gui_driver::resizeToScreen(screen.width(), screen.height());
            deliverPosted();
            EXPECT_TRUE(helper_gui_driver::shownWhole(helper.ballastsPage()->header()->subtitleLabel()));
            picture(helper, QStringLiteral("ballasts_empty_%1").arg(screen.width()));
        }
        window().resize(1280, 800);
        deliverPosted();
        bus().setAnswers(true);
        clickCentre(helper.ballastsPage()->discoverCard());
        // The list was empty before, so one row shows that this search has finished and found the
        // ballast.
        ASSERT_TRUE(waitFor([&] {
            return pageOf(helper) == Helper::BallastsPage && helper.ballastsPage()->view()->model()->rowCount() == 1;
        }));
        EXPECT_TRUE(helper.nextButton()->isEnabled());
        EXPECT_TRUE(helper.nextButton()->toolTip().isEmpty()) << "found ballasts: nothing keeps Patch off";

        clickCentre(helper.nextButton());
        ASSERT_EQ(pageOf(helper), Helper::AssignTypesPage);
        answerNextMessage(QStringLiteral("Continue"));
        clickCentre(helper.finishButton());
        EXPECT_FALSE(helper.isVisible());
    });
    EXPECT_EQ(history().count(), steps) << "nothing committed";
}

// A new user's case: the shipped library alone. Three ballasts without an address are
// found, addressed and given the program's own DALI types, and Commit patches them.
TEST_F(DaliDiscoveryHelperGuiTest, TheShippedDaliTypesAreAssignedAndPatchTheAddressedBallasts)
{
    const FixtureModelKey dimmable(0, 909, 0);
    const FixtureModelKey tunableWhite(0, 910, 0);
    const FixtureModelKey colour(0, 911, 0);
    // Compares the order too. It also shows that a test run earlier, which hid these types, gave
    // them back.
    ASSERT_EQ(shippedBallastTypes(), (std::vector<FixtureModelKey>{dimmable, tunableWhite, colour}));
    bus().addDevice(false, 0x000100, 255);
    bus().addDevice(false, 0x000200, 255);
    bus().addDevice(false, 0x000300, 255);
    const int steps = history().count();

    run([&](Helper& helper) {
        discover(helper);
        DiscoveredDaliBallastsPage* page = helper.ballastsPage();
        ASSERT_TRUE(page->addressCard()->isVisible());
        answerNextMessage(QStringLiteral("Address ballasts"));
        clickCentre(page->addressCard());
        ASSERT_TRUE(waitFor([&] {
            // Which addresses are handed out is not fixed, so the number of addresses is awaited
            // and the set itself kept for the comparison with the patch.
            return pageOf(helper) == Helper::BallastsPage && __builtin_popcountll(ballasts(helper).presentSet()) == 3;
        }, 20000));
        const uint64_t present = ballasts(helper).presentSet();

        clickCentre(helper.nextButton());
        ASSERT_EQ(pageOf(helper), Helper::AssignTypesPage);
        AssignDaliBallastTypesPage* assign = helper.assignTypesPage();
        EXPECT_FALSE(assign->noTypesLabel()->isVisible()) << "the library has DALI types";
        EXPECT_TRUE(assign->typeTree()->isVisible());
        QAbstractItemView* list = assign->ballastList();
        ASSERT_EQ(list->model()->rowCount(), 3);
        for (int row = 0; row < 3; ++row)
            EXPECT_TRUE(list->model()->index(row, 0).data().toString().endsWith(QStringLiteral(": Unassigned")));
        for (const FixtureModelKey& key : {dimmable, tunableWhite, colour})
            EXPECT_TRUE(typeRow(assign->typeTree(), key).isValid()) << key.toString().toStdString();
        const QModelIndex dimmableRow = typeRow(assign->typeTree(), dimmable);
        ASSERT_TRUE(dimmableRow.isValid());
        EXPECT_EQ(dimmableRow.data().toString(), QStringLiteral("DALI Dimmer"));

        // Dimmable for all, then colour for the last.
        clickCentre(assign->findChild<QToolBar*>()->widgetForAction(assign->selectAllAction()));
        assign->typeTree()->scrollTo(dimmableRow);
        QTest::mouseClick(assign->typeTree()->viewport(), Qt::LeftButton, {},
                          assign->typeTree()->visualRect(dimmableRow).center());
        EXPECT_EQ(dimmableRow.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // A click without a modifier reduces the selection from all rows to this one, so the type
        // chosen next goes to the last ballast and the other two keep theirs.
        clickRow(list, 2);
        const QModelIndex colourRow = typeRow(assign->typeTree(), colour);
        assign->typeTree()->scrollTo(colourRow);
        QTest::mouseClick(assign->typeTree()->viewport(), Qt::LeftButton, {},
                          assign->typeTree()->visualRect(colourRow).center());
        EXPECT_EQ(colourRow.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        EXPECT_TRUE(list->model()->index(0, 0).data().toString().endsWith(QStringLiteral(": DALI Dimmer")));
        EXPECT_TRUE(list->model()->index(2, 0).data().toString().endsWith(QStringLiteral(": DALI Colour")));
        assignPictures(helper, QStringLiteral("assign_shipped_types"));

        clickCentre(helper.finishButton());
        EXPECT_FALSE(helper.isVisible());

        std::vector<int> addresses;
        // Turns the set into a list of addresses: a set with bits 0, 1 and 3 gives 0, 1, 3.
        for (int address = 0; address < 64; ++address)
            if (present & bit(address))
                addresses.push_back(address);
        ASSERT_EQ(addresses.size(), 3u);
        // The helper is hidden by now but still exists until the steps return, so its list can
        // still be read. The row's address is needed because the addresses themselves are not
        // known beforehand.
        const int last = list->model()->index(2, 0).data(DaliBallastModel::AddressRole).toInt();
        std::map<int, FixtureModelKey> expected;
        for (const int address : addresses)
            expected[address] = address == last ? colour : dimmable;
        EXPECT_EQ(patchedTypes(), expected);
    });
    EXPECT_EQ(history().count(), steps + 1);
}

// Without a DALI type in the library the page says so, and where types come from, in
// place of an empty tree; the ballasts stay unassigned and Commit changes nothing.
TEST_F(DaliDiscoveryHelperGuiTest, WithoutDaliTypesThePageSaysWhyAndWhereTypesComeFrom)
{
    hideShippedBallastTypes();
    // Makes sure the hiding worked; with a shipped type left, the page would show its tree and the
    // checks below would test the wrong case.
    ASSERT_TRUE(shippedBallastTypes().empty());
    bus().addDevice(false, 0x000100, 0);
    bus().addDevice(false, 0x000200, 1);
    const int steps = history().count();

    run([&](Helper& helper) {
        EXPECT_FALSE(helper.engine().hasAvailableTypes());
        discover(helper);
        clickCentre(helper.nextButton());
        ASSERT_EQ(pageOf(helper), Helper::AssignTypesPage);
        AssignDaliBallastTypesPage* assign = helper.assignTypesPage();
        QLabel* said = assign->noTypesLabel();
        EXPECT_TRUE(said->isVisible());
        EXPECT_FALSE(assign->typeTree()->isVisible());
        EXPECT_TRUE(said->text().startsWith(
            QStringLiteral("The fixture library holds no DALI ballast types, so the ballasts cannot be given a type.")));
        // Brought into the platform's way of writing paths, as the page shows it; on Windows the
        // separators would differ otherwise.
        const QString folder = QDir::toNativeSeparators(engine().libraryServices().fixtureLibrary()->userFixturesFolder());
        EXPECT_TRUE(said->text().contains(folder)) << said->text().toStdString();
        EXPECT_TRUE(said->text().contains(QStringLiteral("online fixture library")));
        clickRow(assign->ballastList(), 0);
        assignPictures(helper, QStringLiteral("assign_no_types"));

        // A type that arrives while the page shows (a download) takes the message away.
        addBallastType(BALLAST_KEY, QStringLiteral("Downloaded Ballast"));
        deliverPosted();
        EXPECT_FALSE(said->isVisible());
        EXPECT_TRUE(assign->typeTree()->isVisible());
        EXPECT_TRUE(typeRow(assign->typeTree(), BALLAST_KEY).isValid());

        // The type is in the tree now but was given to no ballast, so Commit still asks, and
        // Continue closes the helper without a step in the history.
        answerNextMessage(QStringLiteral("Continue"));
        clickCentre(helper.finishButton());
        EXPECT_FALSE(helper.isVisible());
    });
    EXPECT_EQ(history().count(), steps) << "nothing committed";
    EXPECT_TRUE(patchedAddresses().empty());
}

// Sessions that need a login first.
class DaliDiscoveryLoginGuiTest : public DaliDiscoveryHelperGuiTest
{
protected:
    // SetUp then leaves the fake's sessions without authentication and does not wait for it; the
    // login in the test's steps provides it.
    bool sessionsOpenAuthenticated() const override { return false; }
};

TEST_F(DaliDiscoveryLoginGuiTest, DiscoverWithoutASessionLogsInAndSearchesAtOnce)
{
    bus().addDevice(false, 0x000100, 3);
    run([&](Helper& helper) {
        ASSERT_TRUE(waitFor([&] { return helper.nextButton()->isEnabled(); }, 10000))
            << titleOf(helper.startPage()->header()).toStdString() << " / "
            << subtitleOf(helper.startPage()->header()).toStdString();
        clickCentre(helper.nextButton());
        // Discover is enabled without a login, and pressing it leads to the login page instead of
        // the search.
        ASSERT_EQ(pageOf(helper), Helper::LoginPage);
        NodeLoginPage* login = helper.loginPage();
        EXPECT_EQ(subtitleOf(login->header()), QStringLiteral("You must log in to perform discovery."));
        picture(helper, QStringLiteral("login"));
        // The page starts in its first empty field (it started on Cancel): typed as the user
        // types, without a click.
        ASSERT_EQ(QApplication::focusWidget(), login->loginWidget()->usernameEdit());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("alice"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), login->loginWidget()->passwordWidget()->lineEdit());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("s3cret"));
        clickCentre(helper.nextButton());
        ASSERT_TRUE(waitFor([&] {
            // The ballast was not known before the login, so bit 3 in the present set shows that
            // the search ran by itself, without Discover being pressed a second time.
            return pageOf(helper) == Helper::BallastsPage && ballasts(helper).presentSet() == bit(3);
        }, 20000)) << "page " << pageOf(helper);
        clickCentre(helper.finishButton());
        EXPECT_FALSE(helper.isVisible()) << "Close";
    });
}

} // namespace
} // namespace dali_discovery_helper_gui_test
