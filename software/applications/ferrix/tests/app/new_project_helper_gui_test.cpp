// "New Project..." in the main menu of the offscreen main window runs the new-project helper:
// profile, fixture types, canvas with one background image, location and the stand-in
// controller on loop-back, then the project made from them, saved and opened again; Cancel
// makes nothing; the remote-site pages against the fake service over TLS on loop-back.

#include <gtest/gtest.h>

#include <cmath>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QScopeGuard>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTextEdit>

#include "../../../common/tests/cloud_test_support.h"
#include "../controller_comms_test_settings.h"
#include "controller_comms_gui_support.h"
#include "appengine/usage_tracker.h"
#include "commands/operations/zelvo_project_initialiser.h"
#include "archive/typed_access.h"
#include "cloud/cloud_connection.h"
#include "cloud/online_cloud_provider_library.h"
#include "comms/comms_settings.h"
#include "comms/node_controller.h"
#include "event_loop_wait.h"
#include "fake_controller.h"
#include "helper_gui_driver.h"
#include "helpers/cloud_connection/cloud_connection_configurator.h"
#include "helpers/cloud_connection/cloud_connection_helper_module.h"
#include "helpers/cloud_connection/cloud_connection_pages.h"
#include "helpers/commissioning/prepare_controller_helper_module.h"
#include "helpers/configure_canvas/background_element_property_model.h"
#include "helpers/configure_canvas/canvas_image_pages.h"
#include "helpers/configure_canvas/canvas_properties_page.h"
#include "helpers/fixture_library/fixture_model_helper_module.h"
#include "helpers/fixture_library/select_fixture_models_page.h"
#include "helpers/location/location_helper_pages.h"
#include "helpers/new_project/new_project_canvas_models.h"
#include "helpers/new_project/new_project_controller_page.h"
#include "helpers/new_project/new_project_helper.h"
#include "helpers/project_properties/project_profile_properties_page.h"
#include "korvel_widgets/dialogs/file_dialogs.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "korvel_widgets/input/file_path_widget.h"
#include "korvel_widgets/input/length_spin_box.h"
#include "korvel_widgets/input/search_field.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "loopback_comms.h"
#include "models/cloud_site_model.h"
#include "output/controller.h"
#include "output/fixture_model.h"
#include "output/layout.h"
#include "project/pellix_project_resource_manager.h"
#include "project/edition_constants.h"
#include "project/project_properties.h"
#include "tests/browse_test_support.h"
#include "property_models/canvas_property_model.h"
#include "property_models/project_property_models.h"
#include "widgets/cloud_two_factor_authentication_widget.h"
#include "widgets/password_edit_widget.h"
#include "widgets/switch_control.h"
#include "widgets/style/card_row.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_login_widget.h"
#include "widgets/util/helper/helper_checkpoints.h"
#include "widgets/util/helper/helper_pages.h"
#include "widgets/zelvo_segmented_control.h"
#include "fixture_library/fixture_library.h"

namespace new_project_helper_gui_test {
namespace {

using namespace helper_gui_driver;
using Helper = NewProjectHelper;

using controller_comms_gui_support::applyCommsSettings;
using controller_comms_gui_support::nodes;

// Focus, Ctrl+A and then the keys: the first key typed replaces the selected text, as it would for
// a user. An empty text types nothing, so the old content stays, merely selected. The edit is not
// left afterwards, so a caller that needs the value committed must move on itself, as the walk
// does with Tab after the canvas width.
void replaceText(QWidget* edit, const QString& text)
{
    edit->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

// The id is wrapped in an optional for the comparison, so a helper that reports no current page id
// matches no id at all, and the answer is then false.
bool isAt(const Helper& helper, HelperPageId id)
{
    return helper.currentPageId() == std::optional<HelperPageId>(id);
}

// For pages that belong to a module of the helper (fixture types, remote site), which the tests
// reach through the module and not by an id of the helper. A null page gives false, even when the
// helper has no current page either.
bool isAt(const Helper& helper, const HelperPage* page)
{
    return page && helper.currentPage() == page;
}

// From the location menu: Choose City, the search typed, and the first city it finds taken
// with Down and Return.
void chooseFirstCity(Helper& helper, const QString& search)
{
    // The casts here are unchecked: they hold as long as the helper registers these page types
    // under these ids. Nothing is asserted on the way, so callers check afterwards that the helper
    // has arrived at LocationPropertiesPage.
    auto* menu = static_cast<SetLocationHelperMenuPage*>(helper.page(Helper::LocationMenuPage));
    click(menu->button(QVariant::fromValue(SetLocationHelperMenuPage::ChooseCity)));
    auto* cities = static_cast<ChooseCityHelperPage*>(helper.page(Helper::ChooseCityPage));
    QTest::keyClicks(cities->searchField(), search);
    // Down and Return go to the search field, not to the list of cities, as the focus stays in the
    // field after typing. The first match is what gets taken, so the search text has to put the
    // wanted city at the top.
    QTest::keyClick(cities->searchField(), Qt::Key_Down);
    QTest::keyClick(cities->searchField(), Qt::Key_Return);
}

// What the walk chose, as the helper showed it just before Create Project.
struct Chosen
{
    // Set before the walk, from the strings that are then typed. The members below are read from
    // the helper's models on the last page, so they hold what the helper would really use,
    // defaults included.
    ProjectProfile profile;
    // Starts as None so that a walk that stopped before reading the models cannot pass for one in
    // metres: the test compares it with Meters after the helper has gone.
    Korvel::LengthUnit unit = Korvel::LengthUnit::None;
    QSize canvasSize;
    bool grid = false;
    int spacing = 0;
    LocationData location;
    // The keys flagged as added in the fixture module. Their number must equal the number of
    // FixtureModel objects in the project, one in the walk, so a type too many is noticed as well
    // as one missing.
    std::vector<GlobalFixtureModelKey> fixtureTypes;
    QString controller;
    double imageScale = 0;
};

class NewProjectHelperGuiTest : public ::testing::Test
{
protected:
    // A failed ASSERT here skips the test body, but TearDown still runs. TearDown therefore has to
    // cope with a set-up that stopped half way, which is why it asks whether there is a project
    // and whether the loop-back settings were applied.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // Tests close windows while the application has to live on. With Qt's default, closing the
        // last visible window would ask the application to quit and end the event loops the later
        // steps wait in.
        app().setQuitOnLastWindowClosed(false);
        // With no runner set, New goes through the helper that the tests drive. With
        // defaultProjectInitialiser, as TearDown sets it, onNewProject makes a project without any
        // page being walked.
        app().setNewProjectRunner({});
        // Every file dialog is answered at once with the test's own project path, so saveProject
        // writes there without a dialog to block on. The lambda holds this fixture, so it must be
        // taken out again before the fixture is destroyed.
        Korvel::setFileDialogRunner([this](const Korvel::FileDialogRequest&) { return QStringList{projectFile()}; });
        // Message boxes return at once with no button pressed. The helper's own question about
        // discarding changes is answered separately, through answerNextHelperMessage.
        Korvel::setMessageBoxRunner([](QMessageBox&) {});
        showWindowForPictures();
        // The window must be active as well as visible: the fields are filled by keyboard, and
        // focus follows the active window.
        ASSERT_TRUE(kit_test::showActive(&window()));
        // expectProject looks for exactly 400 x 300 when it loads the picture back from the
        // project's resources, so the two sizes have to change together.
        QImage image(QSize(400, 300), QImage::Format_RGB32);
        image.fill(QColor(80, 130, 190));
        m_image = m_folder.filePath(QStringLiteral("ground.png"));
        ASSERT_TRUE(image.save(m_image));
    }

    // The order matters: the project is closed while the dialog runners are still in place, so
    // that nothing can open a real dialog, and the runners go before the folder and the fixture
    // they refer to.
    void TearDown() override
    {
        app().setNewProjectRunner(&ZelvoApp::defaultProjectInitialiser);
        // Done only for a test that called startController. A test that never touched the comms
        // settings leaves them as it found them.
        if (m_onLoopback)
            applyCommsSettings(9, false);
        if (app().project()) {
            // Clearing the modified mark first lets the project close without a question about
            // saving. canCloseProject does more than ask: once it has returned true the project is
            // gone, as the walk asserts after its own call.
            app().setProjectModified(false);
            app().canCloseProject();
        }
        Korvel::setFileDialogRunner({});
        Korvel::setMessageBoxRunner({});
        deliverPosted();
    }

    // One path serves three uses: the file dialog's answer when saving, the check that the file
    // exists, and the file opened again. The folder is new for each test, so the file is absent
    // until the test saves.
    QString projectFile() const { return m_folder.filePath(QStringLiteral("walk.vnproj")); }

    // The stand-in controller, found on loop-back, reporting a capacity of its own.
    void startController()
    {
        // The capacity is given twice, as a reply text here and as a number in the status record
        // below. The two must agree, since the walk expects 1024 both from the helper's page and
        // from the controller object in the finished project.
        m_fake.setReplyPair(QStringLiteral("patchCapacity"), QStringLiteral("1024"));
        StatusRecord status;
        status.patchCapacity = 1024;
        m_fake.setStatus(status);
        ASSERT_TRUE(m_fake.listenForSessions() && m_fake.listenForDatagrams() && m_fake.listenForDiscovery());
        applyCommsSettings(m_fake.discoveryPort(), true);
        m_onLoopback = true;
        // Either an address text or a sender address will do as proof that the table has found the
        // controller. An ASSERT that fails in here leaves this method only; the calling test
        // carries on and fails at its own checks.
        ASSERT_TRUE(comms_test::waitFor([&] { return !nodes().nodeInfo(m_fake.key()).addressText.isEmpty() ||
                                                     !nodes().nodeInfo(m_fake.key()).senderAddress.ip().isNull(); },
                                        10000));
    }

    // Name and author go through replaceText; the notes are selected through the text edit itself
    // and then typed over. As with replaceText, an empty notes string would leave the former notes
    // in place.
    static void typeProfile(Helper& helper, const ProjectProfile& profile)
    {
        ProjectProfilePropertiesWidget& widget = *helper.profilePage()->profileWidget();
        replaceText(widget.nameEdit(), profile.name);
        replaceText(widget.authorEdit(), profile.author);
        widget.notesEdit()->setFocus(Qt::MouseFocusReason);
        widget.notesEdit()->selectAll();
        QTest::keyClicks(widget.notesEdit(), profile.notes);
    }

    // The generic RGB type, ticked in the module's generic list.
    static void chooseRgb(Helper& helper)
    {
        // Works on the page that is current, so the helper must already be at the fixture module's
        // selectPage. Failing ASSERTs return from here only, and the walk then goes on to its next
        // step.
        SelectFixtureModelsPage& page = *helper.fixtureModule()->selectPage();
        // The generic list is brought up first and given a round of events, so that it has its
        // layout before visualRect is asked where a row lies.
        page.segments()->clickSegment(SelectFixtureModelsPage::GenericSegment);
        QCoreApplication::processEvents();
        QListView* generic = page.genericView()->view();
        QModelIndex rgb;
        // Rows are counted and indexed under the view's root index, because the view may show just
        // one branch of its model; the model's top level could hold other rows.
        for (int row = 0; row < generic->model()->rowCount(generic->rootIndex()); ++row) {
            const QModelIndex at = generic->model()->index(row, 0, generic->rootIndex());
            // An exact comparison: a prefix test would also accept RGBW, which is a generic type
            // of its own.
            if (at.data().toString() == QLatin1String("RGB"))
                rgb = at;
        }
        ASSERT_TRUE(rgb.isValid());
        // The key by which RGB is known to the module and, later, to the project. The row is found
        // by its text but the result is judged by this key, so both have to name the same type.
        const GlobalFixtureModelKey key{FixtureModelKey(0, 901, 0)};
        // At most two clicks, and the second only when the first did not select the type. The
        // rectangle is worked out afresh for each attempt, after scrolling, since the row may have
        // moved.
        for (int attempt = 0; attempt < 2 && !helper.fixtureModule()->model().isSelected(key); ++attempt) {
            generic->scrollTo(rgb);
            QTest::mouseClick(generic->viewport(), Qt::LeftButton, {}, generic->visualRect(rgb).center());
            QCoreApplication::processEvents();
        }
        ASSERT_TRUE(helper.fixtureModule()->model().isSelected(key));
    }

    // Background card, file, scale (a 100 pixel line of 2000 mm), crop and Commit.
    void addImage(Helper& helper)
    {
        // Expects the canvas page to be current with a unit already chosen, and ends on the
        // backgrounds page. Along the way it passes browse, scale and clip pages, checking each
        // arrival before it touches that page's widgets.
        auto* canvasPage = static_cast<CanvasPropertiesHelperPage*>(helper.page(Helper::CanvasPage));
        click(canvasPage->propertyWidget()->backgroundCard());
        ASSERT_TRUE(isAt(helper, Helper::BrowseImagePage));
        auto* browse = static_cast<BrowseForCanvasImageHelperPage*>(helper.page(Helper::BrowseImagePage));
        browse_test::browseFor(browse->pathWidget(), m_image);
        picture(QStringLiteral("new_project_browse_image"));
        click(helper.nextButton());
        // The scale page follows because the canvas is measured in a real unit; the walk therefore
        // picks metres before it calls this method.
        ASSERT_TRUE(isAt(helper, Helper::ImageScalePage)) << "the canvas has a unit";
        // The line runs from (0, 0) to (100, 0), thus 100 pixels long, and is declared to be 2000
        // mm: 20 mm a pixel, so the 400 x 300 picture covers 8000 x 6000 mm. The values are set in
        // the model instead of being drawn with the mouse.
        helper.backgroundPropertyModel()->setValue(BackgroundElementPropertyModel::ScaleLine, QLineF(0, 0, 100, 0));
        helper.backgroundPropertyModel()->setValue(BackgroundElementPropertyModel::RealLength, 2000.0);
        picture(QStringLiteral("new_project_image_scale"));
        click(helper.nextButton());
        ASSERT_TRUE(isAt(helper, Helper::ImageClipPage));
        // The finish button serves the image steps too. Here it reads Commit and ends just the
        // image steps, while on the main pages the same button reads Create Project and ends the
        // helper.
        EXPECT_EQ(helper.finishButton()->text(), QStringLiteral("Commit"));
        picture(QStringLiteral("new_project_image_clip"));
        click(helper.finishButton());
        ASSERT_TRUE(isAt(helper, Helper::BackgroundsPage));
        // Exactly one, so this method suits a helper that has no background yet, and the walk may
        // call it once. The project check later asks for one background element as well.
        ASSERT_EQ(helper.backgroundModel()->elementCount(), 1u);
    }

    // Everything the walk chose, in the open project.
    static void expectProject(const Chosen& chosen, const char* when)
    {
        // Called once on the new project and once after it was saved, closed and opened. The trace
        // adds which of the two it was to every failure, as the checks are otherwise the same.
        SCOPED_TRACE(when);
        const auto properties = Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID);
        ASSERT_TRUE(properties);
        EXPECT_EQ(properties->profile().name, chosen.profile.name);
        EXPECT_EQ(properties->profile().author, chosen.profile.author);
        EXPECT_EQ(properties->profile().notes, chosen.profile.notes);
        EXPECT_EQ(properties->lengthUnit, chosen.unit);
        EXPECT_TRUE(properties->location == chosen.location);
        // Two empty locations would also compare equal in the line above; a place name shows that
        // the city chosen in the walk really arrived.
        EXPECT_FALSE(properties->location.placeName.isEmpty());

        const auto layout = Archive::get<Layout>(0);
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->properties().size, chosen.canvasSize);
        EXPECT_EQ(layout->properties().gridVisible, chosen.grid);
        // The helper offers one spacing, the layout keeps one for each direction, so the single
        // number is expected in both x and y.
        EXPECT_EQ(layout->properties().gridSpacing, QPoint(chosen.spacing, chosen.spacing));
        // From here the picture is followed link by link: the layout holds the element's id, the
        // element holds the picture's uuid, and the resource manager turns that into a path. The
        // size is asserted first because the next line reads entry 0.
        ASSERT_EQ(layout->properties().backgroundElements.size(), 1u);
        const auto element = Archive::get<BackgroundElement>(Archive::ObjectId(layout->properties().backgroundElements[0]));
        ASSERT_TRUE(element);
        const auto resources = Archive::get<PellixProjectResourceManager>(PellixProjectResourceManager::OBJECT_ID);
        ASSERT_TRUE(resources);
        const QString image = resources->resolvedPath(element->imageUuid());
        EXPECT_FALSE(image.isEmpty()) << "the image is a resource of the project";
        // Loading the file proves more than a path would: a missing or unreadable file gives a
        // null image, whose size is 0 x 0.
        EXPECT_EQ(QImage(image).size(), QSize(400, 300));
        EXPECT_DOUBLE_EQ(element->scale(), chosen.imageScale);

        // A negative id is what a key without a fixture model in the project would give, so 0
        // already counts as found.
        EXPECT_GE(UsageTracker::fixtureModelIdOfKey(FixtureModelKey(0, 901, 0).value()), 0) << "RGB";
        EXPECT_EQ(size_t(Archive::objectCount(FixtureModel::ARRAY_ID)), chosen.fixtureTypes.size());

        const auto controller = Archive::get<Controller>(0);
        ASSERT_TRUE(controller);
        EXPECT_EQ(controller->serialNumber(), chosen.controller);
        EXPECT_EQ(controller->patchCapacity(), 1024u) << "the chosen controller's own capacity";
    }

    QTemporaryDir m_folder;
    QString m_image;
    // A serial no other test's controller has, so that the table meets it new.
    FakeController m_fake{QStringLiteral("VGK"), QStringLiteral("NEWPRJ01")};
    // Set by startController and read by TearDown, to tell whether the comms settings have to be
    // changed once more.
    bool m_onLoopback = false;
};

// The controller is started before the helper opens, so the table knows it by the time the device
// page is reached. The walk stores what the helper shows in chosen, and the finished project is
// compared with that instead of with fixed values.
TEST_F(NewProjectHelperGuiTest, WalkThroughEveryPageMakesTheProjectThatSavesAndOpensAgain)
{
    startController();
    Chosen chosen;
    chosen.profile = {QStringLiteral("Harbour Walk"), QStringLiteral("Ann Lee"), QStringLiteral("Phase one")};
    // The lambda runs while the helper is open. An ASSERT that fails inside it returns from the
    // lambda alone, which is why the test looks at ran and at the project again once the helper
    // has gone.
    const bool ran = runFromMainMenu<Helper>(KorvelApp::newAction, [&](Helper& helper) {
        EXPECT_EQ(helper.titleLabel()->text(), QStringLiteral("Create a new project"));
        EXPECT_EQ(helper.finishButton()->text(), QStringLiteral("Create Project"));
        ASSERT_TRUE(isAt(helper, Helper::ProfilePage));
        EXPECT_EQ(helper.checkpoints().count(), 5) << "profile, fixtures, canvas, location, device";
        typeProfile(helper, chosen.profile);
        picture(QStringLiteral("new_project_profile"));
        click(helper.nextButton());

        // The fixture page belongs to a module, so it is recognised by its pointer and not by a
        // page id.
        ASSERT_TRUE(isAt(helper, helper.fixtureModule()->selectPage()));
        chooseRgb(helper);
        picture(QStringLiteral("new_project_fixtures"));
        click(helper.nextButton());

        ASSERT_TRUE(isAt(helper, Helper::CanvasPage));
        auto* canvasPage = static_cast<CanvasPropertiesHelperPage*>(helper.page(Helper::CanvasPage));
        ConfigureCanvasPropertyWidget& form = *canvasPage->propertyWidget();
        QComboBox* units = form.unitsBox();
        QString metres;
        // The unit is found by the start of its name, so both Metres and Meters are accepted.
        // Whether the right one was taken is settled at the end, where chosen.unit must equal
        // LengthUnit::Meters.
        for (int item = 0; item < units->count(); ++item) {
            if (units->itemText(item).startsWith(QLatin1String("Met")))
                metres = units->itemText(item);
        }
        chooseByKeyboard(units, metres);
        // The value before the click is kept and the new one need only differ, so the test does
        // not depend on whether the grid is shown by default. The canvas size below is checked in
        // the same way.
        const bool gridBefore = helper.canvasModel()->value(CanvasPropertyModel::ShowGrid).toBool();
        click(form.gridSwitch());
        EXPECT_NE(helper.canvasModel()->value(CanvasPropertyModel::ShowGrid).toBool(), gridBefore);
        const QSize sizeBefore = helper.canvasModel()->value(CanvasPropertyModel::CanvasSize).toSize();
        replaceText(form.widthBox()->spinBox(), QStringLiteral("12"));
        // Tab leaves the spin box, which commits the typed 12; the model is read right after, so
        // without it the size could still be the old one.
        QTest::keyClick(form.widthBox()->spinBox(), Qt::Key_Tab);
        EXPECT_NE(helper.canvasModel()->value(CanvasPropertyModel::CanvasSize).toSize(), sizeBefore);
        picture(QStringLiteral("new_project_canvas"));
        // Has to come after the unit was chosen, since addImage counts on the scale page
        // appearing. It leaves the helper on the backgrounds page, from which the next click leads
        // to the location.
        addImage(helper);
        picture(QStringLiteral("new_project_backgrounds"));
        click(helper.nextButton());

        ASSERT_TRUE(isAt(helper, Helper::LocationMenuPage));
        // The same button carries different words from page to page: here it passes over the
        // location, and on the city page it reads Custom... instead.
        EXPECT_EQ(helper.nextButton()->text(), QStringLiteral("Skip this"));
        picture(QStringLiteral("new_project_location_menu"));
        auto* menu = static_cast<SetLocationHelperMenuPage*>(helper.page(Helper::LocationMenuPage));
        // The steps of chooseFirstCity, spelled out here so that the page, its button text and the
        // list can be checked and pictured between them.
        click(menu->button(QVariant::fromValue(SetLocationHelperMenuPage::ChooseCity)));
        ASSERT_TRUE(isAt(helper, Helper::ChooseCityPage));
        EXPECT_EQ(helper.nextButton()->text(), QStringLiteral("Custom..."));
        auto* cities = static_cast<ChooseCityHelperPage*>(helper.page(Helper::ChooseCityPage));
        QTest::keyClicks(cities->searchField(), QStringLiteral("lond"));
        picture(QStringLiteral("new_project_cities"));
        QTest::keyClick(cities->searchField(), Qt::Key_Down);
        QTest::keyClick(cities->searchField(), Qt::Key_Return);
        ASSERT_TRUE(isAt(helper, Helper::LocationPropertiesPage));
        picture(QStringLiteral("new_project_location"));
        click(helper.nextButton());

        ASSERT_TRUE(isAt(helper, Helper::ControllerPage));
        // The one controller listed, ready in every respect, is chosen for the user; among
        // several (another test's may still be known) the user ticks it.
        NewProjectControllerPage& devices = *helper.controllerPage();
        if (devices.deviceCount() == 1) {
            EXPECT_EQ(devices.selectedDevice(), m_fake.key()) << "chosen on entry";
        } else {
            EXPECT_TRUE(devices.selectedDevice().isNull()) << "nothing chosen among several";
            for (int row = 0; row < devices.deviceCount(); ++row) {
                const QModelIndex index = devices.deviceIndex(row);
                // Rows are matched by the node key they carry under the edit role, not by their
                // text, so a controller left over from another test cannot be taken by mistake.
                if (index.data(Qt::EditRole).value<NodeKey>() != m_fake.key())
                    continue;
                const QRect rect = devices.view()->visualRect(index);
                // The click falls 12 pixels in from the row's left edge, at mid height, to hit the
                // tick rather than the middle of the row. Choosing happens by that tick.
                QTest::mouseClick(devices.view()->viewport(), Qt::LeftButton, {},
                                  QPoint(rect.left() + 12, rect.center().y()));
                deliverPosted();
            }
        }
        // Holds for both branches above: whether the page chose the controller itself or the test
        // ticked it, the walk goes on only once it is the selected one.
        ASSERT_TRUE(comms_test::waitFor([&] { return devices.selectedDevice() == m_fake.key(); }, 10000));
        ASSERT_TRUE(comms_test::waitFor([&] { return helper.finishButton()->isEnabled(); }, 10000))
            << "a controller that needs no preparing";
        EXPECT_EQ(helper.controllerInterfaceType(), 1024);
        picture(QStringLiteral("new_project_controller"));

        // Everything is read before the last click, while the helper and its models are certain to
        // be there; after Create Project the helper closes.
        chosen.unit = helper.canvasModel()->value(CanvasPropertyModel::Units).value<Korvel::LengthUnit>();
        chosen.canvasSize = helper.canvasModel()->value(CanvasPropertyModel::CanvasSize).toSize();
        chosen.grid = helper.canvasModel()->value(CanvasPropertyModel::ShowGrid).toBool();
        chosen.spacing = helper.canvasModel()->value(CanvasPropertyModel::GridSpacing).toInt();
        chosen.location = helper.locationModel()->location();
        chosen.fixtureTypes = helper.fixtureModule()->model().keysWithFlags(FixtureModelHelperModel::Added);
        chosen.controller = m_fake.key().identifier();
        chosen.imageScale = helper.backgroundModel()->elementValues().at(0).scale();
        click(helper.finishButton());
    });
    ASSERT_TRUE(ran);
    // A project must exist before expectProject reads the archive, which works on the project that
    // is open at the time.
    ASSERT_TRUE(app().project()) << "the helper's choices made a project";
    EXPECT_EQ(chosen.unit, Korvel::LengthUnit::Meters);
    expectProject(chosen, "new");

    // Saving goes through the file dialog runner from SetUp, which supplies projectFile(); the
    // next line checks that the file is really there.
    ASSERT_TRUE(app().saveProject());
    ASSERT_TRUE(QFileInfo::exists(projectFile()));
    ASSERT_TRUE(app().canCloseProject());
    // The project has to be gone before the file is opened; otherwise the second round of checks
    // could be reading the objects still in memory instead of those from the file.
    ASSERT_FALSE(app().project());
    ASSERT_TRUE(app().onOpenRecentProject(projectFile()));
    expectProject(chosen, "opened again");
}

// A chosen controller that needs configuring keeps Create Project off; the disabled button
// says why and what to do, and Next, which configures it, stays on.
TEST_F(NewProjectHelperGuiTest, AControllerThatNeedsConfiguringSaysWhyCreateProjectIsOff)
{
    m_fake.setReplyPair(QStringLiteral("uninitialised"), QStringLiteral("yes"));
    startController();
    // startController waits for the address only, and the flag may arrive later. Without this wait
    // the device page might open while the controller still looks ready and choose it by itself.
    ASSERT_TRUE(comms_test::waitFor([&] { return nodes().nodeInfo(m_fake.key()).hasFlag(NodeInfo::Uninitialised); },
                                    10000));
    const bool ran = runFromMainMenu<Helper>(KorvelApp::newAction, [&](Helper& helper) {
        replaceText(helper.profilePage()->profileWidget()->nameEdit(), QStringLiteral("Unready"));
        // Three clicks lead from the profile over the fixture types and the canvas to the location
        // menu; the fourth, further down, is that menu's way past the location.
        for (int step = 0; step < 3; ++step)
            click(helper.nextButton());
        ASSERT_TRUE(isAt(helper, Helper::LocationMenuPage));
        click(helper.nextButton());
        ASSERT_TRUE(isAt(helper, Helper::ControllerPage));
        NewProjectControllerPage& devices = *helper.controllerPage();
        EXPECT_TRUE(devices.selectedDevice().isNull()) << "a controller that is not ready is not chosen for the user";
        // The condition does the clicking itself: on each poll it looks up the row anew, scrolls
        // to it and clicks, then tests the selection. Thus it also works when the row appears only
        // after the page was opened.
        ASSERT_TRUE(comms_test::waitFor([&] {
            for (int row = 0; row < devices.deviceCount(); ++row) {
                const QModelIndex index = devices.deviceIndex(row);
                if (index.data(Qt::EditRole).value<NodeKey>() != m_fake.key())
                    continue;
                devices.view()->scrollTo(index);
                const QRect rect = devices.view()->visualRect(index);
                QTest::mouseClick(devices.view()->viewport(), Qt::LeftButton, {},
                                  QPoint(rect.left() + 12, rect.center().y()));
                deliverPosted();
            }
            return devices.selectedDevice() == m_fake.key();
        }, 10000));
        // Next matters on what would otherwise be the last page: an unready controller adds the
        // configuring steps after it, so the button must be there and enabled while Create Project
        // is not.
        ASSERT_TRUE(comms_test::waitFor([&] { return helper.nextButton()->isVisible(); }, 10000))
            << "Next leads to the configuring";
        EXPECT_TRUE(helper.nextButton()->isEnabled());
        EXPECT_TRUE(helper.nextButton()->toolTip().isEmpty());
        EXPECT_TRUE(helper.finishButton()->isVisible());
        EXPECT_FALSE(helper.finishButton()->isEnabled());
        EXPECT_EQ(helper.finishButton()->toolTip(),
                  QStringLiteral("The selected Vantix Control needs configuring. Press Next to configure it, or "
                                 "deselect it or select another."));
        // The disabled button with its explanation must be fully visible on a large and on a small
        // screen; each size gets its own picture, with the width in the name.
        for (const QSize screen : {QSize(1600, 1000), QSize(1024, 768)}) {
            resizeToScreen(screen.width(), screen.height());
            QCoreApplication::processEvents();
            EXPECT_TRUE(shownWhole(helper.finishButton()));
            picture(QStringLiteral("new_project_controller_unready_%1").arg(screen.width()));
        }
        showWindowForPictures();
        QCoreApplication::processEvents();
        // Arranged before the click, because the question comes up while the click is still being
        // handled. A name was typed and a controller ticked, so there is something to discard.
        answerNextHelperMessage(QStringLiteral("Discard"));
        click(helper.cancelButton());
    });
    EXPECT_TRUE(ran);
}

// Create Project from a later page takes what was typed on the earlier ones, however the
// user left each field: by Tab, by a click into the next, or by Next with the focus still
// in it. So too in a window that is not the active one (an X server without a window
// manager), where the keys arrive but no field hears that the focus has left it.
TEST_F(NewProjectHelperGuiTest, CreateProjectFromALaterPageKeepsEveryFieldTyped)
{
    const ProjectProfile typed{QStringLiteral("Quay Lights"), QStringLiteral("Bo Ren"), QStringLiteral("Stage two")};
    // The same steps run twice, and the project made in the first round is still open when the
    // second begins.
    for (const bool active : {true, false}) {
        SCOPED_TRACE(active ? "active window" : "window not active");
        if (!active) {
            QApplication::setActiveWindow(nullptr);
            QCoreApplication::processEvents();
            // Makes sure the second round really tests an inactive window; if some window were
            // still active, it would merely repeat the first.
            ASSERT_FALSE(window().isActiveWindow());
        }
        const bool ran = runFromMainMenu<Helper>(KorvelApp::newAction, [&](Helper& helper) {
            ProjectProfilePropertiesWidget& fields = *helper.profilePage()->profileWidget();
            // The author is typed first and left by Tab, the notes next and left by the click into
            // the name, and the name last and left by Next. Each of the three ways of leaving a
            // field is thus used once.
            typeOver(fields.authorEdit(), fields.authorEdit(), typed.author);
            QTest::keyClick(fields.authorEdit(), Qt::Key_Tab);
            // After Tab the keys should go wherever the focus went. With the window inactive the
            // application may report no focus widget at all, and then they are sent to the notes
            // field directly.
            QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : fields.notesEdit(),
                             typed.notes);
            typeOver(fields.nameEdit(), fields.nameEdit(), typed.name);
            click(helper.nextButton());
            ASSERT_TRUE(isAt(helper, helper.fixtureModule()->selectPage()));
            click(helper.nextButton());

            ASSERT_TRUE(isAt(helper, Helper::CanvasPage));
            auto* canvasPage = static_cast<CanvasPropertiesHelperPage*>(helper.page(Helper::CanvasPage));
            QAbstractSpinBox* width = canvasPage->propertyWidget()->widthBox()->spinBox();
            // No Tab follows: Next is clicked with the number just typed and the focus still in
            // the box, so the page itself has to take the value over.
            retypeBox(width, QStringLiteral("37"));
            click(helper.nextButton());
            ASSERT_TRUE(isAt(helper, Helper::LocationMenuPage));
            EXPECT_EQ(helper.finishButton()->text(), QStringLiteral("Create Project"));
            // Create Project is pressed on the location menu, before the device page. The pages
            // not visited supply their defaults, and those already left must have kept what was
            // typed.
            click(helper.finishButton());
        });
        ASSERT_TRUE(ran);
        ASSERT_TRUE(app().project());
        const auto properties = Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID);
        ASSERT_TRUE(properties);
        EXPECT_EQ(properties->profile().name, typed.name);
        EXPECT_EQ(properties->profile().author, typed.author);
        EXPECT_EQ(properties->profile().notes, typed.notes);
        const auto layout = Archive::get<Layout>(0);
        ASSERT_TRUE(layout);
        // A canvas without a unit shows centimetres.
        const Korvel::LengthUnit shown =
            properties->lengthUnit == Korvel::LengthUnit::None ? Korvel::LengthUnit::Centimeters : properties->lengthUnit;
        // The typed 37 is in the unit the box shows, the layout keeps whole millimetres. Without a
        // unit, 37 is taken as centimetres and gives 370; in metres it would be 37000.
        EXPECT_EQ(layout->properties().size.width(), std::lround(Korvel::toMillimetres(37, shown)));
        // Lets the next round start New without a question about saving this project. The window
        // is then made active again, which undoes the second round's deactivation for whatever
        // runs later.
        app().setProjectModified(false);
        ASSERT_TRUE(kit_test::showActive(&window()));
    }
}

// 64 fixture types are the most a project holds; a key the library cannot name counts as a
// type and brings no function, and the generic types bring none the project lacks.
TEST(NewProjectCapacity, PersonalitiesAndFunctionsAreCountedAgainstTheirLimits)
{
    const FixtureLibrary* library = app().engine()->libraryServices().fixtureLibrary();
    ASSERT_NE(library, nullptr);
    // Builds distinct keys, for example numbers 60000, 60001 and 60002 for a count of 3. They
    // differ on purpose: repeated keys might be counted as a single type.
    const auto unknownKeys = [](int count) {
        std::vector<GlobalFixtureModelKey> keys;
        for (int i = 0; i < count; ++i)
            keys.emplace_back(FixtureModelKey(FixtureModelKey::CUSTOM_MANUFACTURER, uint32_t(60000 + i), 0));
        return keys;
    };
    // 0 stands for nothing exceeded, which an empty choice must give. The next two lines test
    // either side of the limit: 64 still gives 0, 65 gives 1.
    EXPECT_EQ(Helper::exceededLimits({}, library), 0);
    EXPECT_EQ(Helper::exceededLimits(unknownKeys(64), library), 0) << "64 pass";
    EXPECT_EQ(Helper::exceededLimits(unknownKeys(65), library), 1) << "65 personalities";
    // The library may be null. Counting the types needs only the keys, so that limit still applies
    // without it.
    EXPECT_EQ(Helper::exceededLimits(unknownKeys(65), nullptr), 1) << "no library: types still count";
    EXPECT_EQ(Helper::exceededLimits({GlobalFixtureModelKey{FixtureModelKey(0, 901, 0)},
                                      GlobalFixtureModelKey{FixtureModelKey(0, 902, 0)}},
                                     library),
              0)
        << "RGB and RGBW use the project's own functions";
}

// Cancel on an image step goes back without closing; Cancel elsewhere ends New with no
// project made and the open one left as it was.
TEST_F(NewProjectHelperGuiTest, CancelStopsNewProjectAndLeavesTheOpenProject)
{
    // The default initialiser makes the project to be preserved, with no helper to drive. The
    // runner is emptied again afterwards, so that New from the menu opens the helper.
    app().setNewProjectRunner(&ZelvoApp::defaultProjectInitialiser);
    ASSERT_TRUE(app().onNewProject());
    // The fresh project is marked as unchanged, so that the New that follows starts with the
    // helper and not with a question about saving.
    app().setProjectModified(false);
    app().setNewProjectRunner({});
    // Kept for comparison only and never dereferenced. A new project could by chance lie at the
    // same address, so the database's uuid is compared as well.
    const ArchiveProject* before = app().project();
    const QUuid uuid = Archive::databaseUuid(Archive::CURRENT_DATABASE);
    const bool ran = runFromMainMenu<Helper>(KorvelApp::newAction, [&](Helper& helper) {
        replaceText(helper.profilePage()->profileWidget()->nameEdit(), QStringLiteral("Never made"));
        click(helper.nextButton());
        click(helper.nextButton());
        ASSERT_TRUE(isAt(helper, Helper::CanvasPage));
        auto* canvasPage = static_cast<CanvasPropertiesHelperPage*>(helper.page(Helper::CanvasPage));
        click(canvasPage->propertyWidget()->backgroundCard());
        ASSERT_TRUE(isAt(helper, Helper::BrowseImagePage));
        // The first Cancel ends the image step and nothing else. With no background in the list
        // there is no backgrounds page to return to, so the canvas page must be current again.
        click(helper.cancelButton());
        ASSERT_TRUE(helper.isVisible()) << "Cancel on an image step leaves the helper open";
        ASSERT_TRUE(isAt(helper, Helper::CanvasPage)) << "no backgrounds yet: back to the canvas";
        // A name was typed at the start, so the second Cancel asks before it closes; the answer
        // has to be arranged before the click.
        answerNextHelperMessage(QStringLiteral("Discard"));
        click(helper.cancelButton());
        EXPECT_FALSE(helper.isVisible());
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(app().project(), before);
    EXPECT_EQ(Archive::databaseUuid(Archive::CURRENT_DATABASE), uuid);
    EXPECT_NE(Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID)->profile().name, QStringLiteral("Never made"));
}

// A new project placed in London, its city picked from the list: it writes its dates (on the
// stations' clocks and schedules) as London does, the day first, on a machine whose locale
// names no region; a machine with a region of its own keeps its way.
TEST_F(NewProjectHelperGuiTest, AProjectInACityOfTheListWritesItsDatesAsItsRegionDoes)
{
    const QLocale system = QLocale::system();
    // The expectation follows the machine the test runs on. A locale without a territory, such as
    // the plain C locale, gives dd/MM/yyyy from the city; with a territory, the project keeps the
    // format ProjectProperties derives from the system locale.
    const QString expected = system.territory() == QLocale::AnyTerritory
                                 ? QStringLiteral("dd/MM/yyyy")
                                 : ProjectProperties::defaultDateFormat(system).dateFormat;
    const bool ran = runFromMainMenu<Helper>(KorvelApp::newAction, [&](Helper& helper) {
        replaceText(helper.profilePage()->profileWidget()->nameEdit(), QStringLiteral("Gallery"));
        for (int step = 0; step < 3; ++step)
            click(helper.nextButton());
        ASSERT_TRUE(isAt(helper, Helper::LocationMenuPage));
        chooseFirstCity(helper, QStringLiteral("london"));
        ASSERT_TRUE(isAt(helper, Helper::LocationPropertiesPage));
        // Create Project is available right on the location page, so the test finishes there and
        // never visits the device page.
        ASSERT_TRUE(helper.finishButton()->isEnabled());
        click(helper.finishButton());
    });
    ASSERT_TRUE(ran);
    deliverPosted();
    ASSERT_NE(app().project(), nullptr);
    const auto properties = Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID);
    EXPECT_EQ(properties->profile().name, QStringLiteral("Gallery"));
    // The search takes the first match for the typed text, so the latitude shows that it really
    // was London and not another place with a similar name.
    EXPECT_EQ(properties->location.latitude, (GeoCoord{0, 51, 30, 30})) << "London";
    EXPECT_EQ(properties->locale.dateFormat, expected) << "the system locale: " << system.name().toStdString();
}

// Escape on the helper, as Cancel: with nothing chosen it closes at once; with a name typed
// it asks, as every helper does, and stays unless the user discards.
TEST_F(NewProjectHelperGuiTest, EscapeAsksBeforeItDropsWhatWasTyped)
{
    // Each row holds the text typed, the answers given one after another, and the title the
    // question must have. An empty title means that no question may appear.
    const struct
    {
        const char* typed;
        std::vector<const char*> answers;
        const char* asked;
    } cases[] = {
        {"", {"Discard"}, ""},
        {"Second thoughts", {"Cancel", "Discard"}, "Discard all changes made?"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.typed);
        const ArchiveProject* before = app().project();
        const bool ran = runFromMainMenu<Helper>(KorvelApp::newAction, [&](Helper& helper) {
            QLineEdit* name = helper.profilePage()->profileWidget()->nameEdit();
            // Tests the first character, so the empty string of the first row types nothing and
            // the helper counts as untouched.
            if (*row.typed)
                replaceText(name, QString::fromLatin1(row.typed));
            for (size_t answer = 0; answer < row.answers.size(); ++answer) {
                QString title;
                // The title is written only if a question is actually shown. It starts empty in
                // each round, so an empty title afterwards proves that Escape closed the helper
                // without asking.
                answerNextHelperMessage(QString::fromLatin1(row.answers[answer]), &title);
                QTest::keyClick(name, Qt::Key_Escape);
                QCoreApplication::processEvents();
                EXPECT_EQ(title, QString::fromLatin1(row.asked));
                // Tells whether this Escape must close the helper. For the second row, answer 0
                // gives 1 of 2, so the helper stays; answer 1 gives 2 of 2, so it closes. With
                // nothing typed, the first Escape closes it.
                const bool last = answer + 1 == row.answers.size() || !*row.typed;
                EXPECT_EQ(helper.isVisible(), !last) << row.answers[answer];
                // Once the helper is closed its name field must not be used any more, neither for
                // the check below nor for another Escape.
                if (!helper.isVisible())
                    break;
                EXPECT_EQ(name->text(), QString::fromLatin1(row.typed)) << "kept";
            }
        });
        EXPECT_TRUE(ran);
        EXPECT_EQ(app().project(), before) << "no project made";
    }
}

// The pages an image or the remote site opens from another page each have a Back that
// returns there and changes nothing: "Select an image" to the canvas, without a background,
// and "Configure Remote Site connection" to the device page, without a connection.
TEST_F(NewProjectHelperGuiTest, TheImageAndRemoteSitePagesLeadBackChangingNothing)
{
    const bool ran = runFromMainMenu<Helper>(KorvelApp::newAction, [&](Helper& helper) {
        for (int step = 0; step < 2; ++step)
            click(helper.nextButton());
        ASSERT_TRUE(isAt(helper, Helper::CanvasPage));
        auto* canvasPage = static_cast<CanvasPropertiesHelperPage*>(helper.page(Helper::CanvasPage));
        // Checks and pictures the current page's Back button at both screen sizes, then restores
        // the usual window, so that the steps after it click in the layout they expect.
        const auto visitPictured = [&](const QString& name) {
            for (const QSize screen : {QSize(1600, 1000), QSize(1024, 768)}) {
                resizeToScreen(screen.width(), screen.height());
                QCoreApplication::processEvents();
                EXPECT_TRUE(shownWhole(helper.backButton())) << name.toStdString();
                picture(QStringLiteral("%1_%2").arg(name).arg(screen.width()));
            }
            showWindowForPictures();
            QCoreApplication::processEvents();
        };
        click(canvasPage->propertyWidget()->backgroundCard());
        ASSERT_TRUE(isAt(helper, Helper::BrowseImagePage));
        auto* browse = static_cast<BrowseForCanvasImageHelperPage*>(helper.page(Helper::BrowseImagePage));
        browse->pathWidget()->lineEdit()->setFocus(Qt::MouseFocusReason);
        // The path is typed but neither Next nor Return follows. Back must drop it: the background
        // model stays empty and the property model's file path too.
        QTest::keyClicks(browse->pathWidget()->lineEdit(), m_image);
        visitPictured(QStringLiteral("new_project_select_image"));
        click(helper.backButton());
        ASSERT_TRUE(isAt(helper, Helper::CanvasPage)) << "no backgrounds yet: back to the canvas";
        EXPECT_EQ(helper.backgroundModel()->elementCount(), 0);
        EXPECT_EQ(helper.backgroundPropertyModel()->value(BackgroundElementPropertyModel::FilePath).toString(),
                  QString())
            << "the path typed is not taken";

        // At most two clicks, over the location menu to the device page, stopping as soon as it is
        // reached: a click too many would go past it.
        for (int step = 0; step < 2 && !isAt(helper, Helper::ControllerPage); ++step)
            click(helper.nextButton());
        ASSERT_TRUE(isAt(helper, Helper::ControllerPage));
        ASSERT_NE(helper.cloudModule(), nullptr);
        // Just the address is remembered, and it may be null. Comparing it after Back shows that
        // the helper neither made a connection nor replaced the one it had.
        const CloudConnection* connection = helper.cloudConnection().get();
        click(helper.controllerPage()->cloudButton());
        ASSERT_TRUE(isAt(helper, helper.cloudModule()->configurePage()));
        visitPictured(QStringLiteral("new_project_remote_site_back"));
        click(helper.backButton());
        ASSERT_TRUE(isAt(helper, Helper::ControllerPage));
        EXPECT_EQ(helper.cloudConnection().get(), connection) << "the connection as it was";
        // Nothing chosen on the way: Cancel closes at once.
        QString asked;
        answerNextHelperMessage(QStringLiteral("Discard"), &asked);
        click(helper.cancelButton());
        EXPECT_FALSE(helper.isVisible());
        // Still empty, so the question never came up: visiting the two pages and going back left
        // nothing to discard.
        EXPECT_EQ(asked, QString());
    });
    EXPECT_TRUE(ran);
}

// The stepper beside the pages draws one circle a named step and nothing below the last:
// a circle under "Device" read as a sixth step without a name. Below the middle of the last
// row, the track's strip shows only the stepper's background, at every screen size.
TEST_F(NewProjectHelperGuiTest, TheStepperShowsNoCircleBelowItsLastStep)
{
    const bool ran = runFromMainMenu<Helper>(KorvelApp::newAction, [&](Helper& helper) {
        const HelperCheckpoints& steps = helper.checkpoints();
        ASSERT_EQ(steps.count(), 5) << "profile, fixtures, canvas, location and device";
        for (int i = 0; i < steps.count(); ++i)
            EXPECT_FALSE(steps.checkpoint(i)->title().isEmpty()) << i;
        HelperCheckpointWidget* bar = helper.checkpointBar();
        ASSERT_NE(bar, nullptr);
        for (const QSize& screen : {QSize(1600, 1000), QSize(1024, 768)}) {
            SCOPED_TRACE(std::to_string(screen.width()));
            resizeToScreen(screen.width(), screen.height());
            deliverPosted();
            QCoreApplication::processEvents();
            picture(QStringLiteral("new_project_stepper_%1").arg(screen.width()));
            // The bar is drawn into an image so that its pixels can be examined. On a scaled
            // screen the image has more pixels than the widget has units, so the positions below
            // are multiplied by the device pixel ratio.
            const QImage image = bar->grab().toImage();
            const double ratio = image.devicePixelRatio();
            const int row = bar->rowHeight();
            ASSERT_GT(row, 0);
            // The track and its circles lie in the strip left of the titles.
            const int strip = int(std::ceil(Korvel::dpiScaled(24) * ratio));
            // Three quarters down the last row, clear of a circle at its middle. With 5 steps and
            // rows 40 high that is 4 * 40 + 30 = 190, or 380 in an image at ratio 2.
            const int from = int(((steps.count() - 1) * row + row * 3 / 4) * ratio);
            // Without this check a bar too short for its last row would leave no lines to scan,
            // and the count below would be 0 for the wrong reason.
            ASSERT_LT(from, image.height()) << "the last row is shown whole";
            // The leftmost pixel of the first scanned line serves as the background colour, so the
            // test does not depend on the style's colours.
            const QRgb background = image.pixel(0, from);
            int marked = 0;
            for (int y = from; y < image.height(); ++y) {
                // The strip is limited to the image's width, which keeps pixel() within the image
                // even for a very narrow bar.
                for (int x = 0; x < std::min(strip, image.width()); ++x)
                    marked += image.pixel(x, y) != background ? 1 : 0;
            }
            EXPECT_EQ(marked, 0) << "pixels of a track or circle below the last step";
        }
        showWindowForPictures();
        click(helper.cancelButton());
    });
    EXPECT_TRUE(ran);
}

// The Device page's remote-site card on a low window (800 x 500, a 1600 x 1000 screen at
// scale 2) and on the whole screen: the page scrolls it fully into view above the helper's
// buttons, never under them, and a click on it there opens the remote-site pages.
TEST_F(NewProjectHelperGuiTest, TheRemoteSiteCardScrollsIntoViewAboveTheButtons)
{
    bool ok = false;
    double scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    // An unset variable or one that is no number leaves ok false; zero and negative values are
    // turned away too, since the scale is divided by below. In all these cases 1 is used.
    if (!ok || scale <= 0)
        scale = 1;
    const struct
    {
        // The window size in logical units. At scale 1 the second entry is 1600 x 1000; at scale 2
        // it comes to 800 x 500, the same as the low window.
        QSize size;
        const char* picture;
    } windows[] = {{QSize(800, 500), "new_project_remote_card_low"},
                   {QSize(int(1600 / scale), int(1000 / scale)), "new_project_remote_card_screen"}};
    for (const auto& shown : windows) {
        SCOPED_TRACE(shown.picture);
        // The window is resized before the helper opens, so its pages are laid out for that size
        // from the start.
        window().resize(shown.size);
        deliverPosted();
        QCoreApplication::processEvents();
        const bool ran = runFromMainMenu<Helper>(KorvelApp::newAction, [&](Helper& helper) {
            replaceText(helper.profilePage()->profileWidget()->nameEdit(), QStringLiteral("Low"));
            for (int step = 0; step < 3; ++step)
                click(helper.nextButton());
            ASSERT_TRUE(isAt(helper, Helper::LocationMenuPage));
            click(helper.nextButton());
            ASSERT_TRUE(isAt(helper, Helper::ControllerPage));
            deliverPosted();
            QCoreApplication::processEvents();
            CardButton* card = helper.controllerPage()->cloudButton();
            ASSERT_TRUE(helper.controllerPage()->cloudBox()->isVisible());
            QScrollArea* scroller = helper.pageScroller();
            // With margins of 0 the page scrolls no further than needed to show the card, which is
            // the hardest case for the distance to the buttons.
            scroller->ensureWidgetVisible(card, 0, 0);
            QCoreApplication::processEvents();
            picture(QString::fromLatin1(shown.picture));
            QWidget* view = scroller->viewport();
            // The card's rectangle in the viewport's coordinates, so that contains tells whether
            // all of it is scrolled into view. Further down the same card is mapped to the window,
            // the one frame it shares with the buttons.
            const QRect inView(card->mapTo(view, QPoint(0, 0)), card->size());
            EXPECT_TRUE(view->rect().contains(inView))
                << "the card at " << inView.y() << " + " << inView.height() << " of a view " << view->height() << " high";
            const QRect onWindow(card->mapTo(&window(), QPoint(0, 0)), card->size());
            EXPECT_TRUE(window().rect().contains(onWindow));
            for (QPushButton* button : {helper.cancelButton(), helper.backButton(), helper.finishButton()}) {
                // A hidden button still has a geometry, but it covers nothing, so it is left out
                // of the comparison.
                if (!button->isVisible())
                    continue;
                const QRect buttonOnWindow(button->mapTo(&window(), QPoint(0, 0)), button->size());
                EXPECT_FALSE(onWindow.intersects(buttonOnWindow)) << button->objectName().toStdString();
                EXPECT_LE(onWindow.bottom(), buttonOnWindow.top()) << "the card lies above the buttons";
            }
            // Its details wrap where the page is narrow, every line whole, the card tall enough.
            const CardStyle filled = card->filledCardStyle();
            // The width left for text: the card's width less what the style reserves on the left
            // and right, plus 1 to allow for rounding. The title and each line of the details must
            // fit in it.
            const double room = filled.rect.width() - rowTextLeft(filled) - rowTextRight(filled) + 1;
            EXPECT_LE(QFontMetricsF(filled.titleFont).horizontalAdvance(filled.title), room);
            for (const QString& line : filled.subtitle.split(QLatin1Char('\n')))
                EXPECT_LE(QFontMetricsF(filled.subtitleFont).horizontalAdvance(line), room) << line.toStdString();
            // The style computes the height the wrapped text needs; a lower card would cut off its
            // last line.
            EXPECT_GE(card->height(), ZelvoStyle::itemRowSize(filled).height()) << "a line cut off";
            // simplified() turns line breaks into single spaces, so the text is compared
            // regardless of where it wraps at this window size.
            EXPECT_TRUE(filled.subtitle.simplified().startsWith(QStringLiteral("Vantix Controls connected to a Remote Site")));
            // Where it shows, the user's click on it opens the remote-site pages.
            click(card);
            ASSERT_NE(helper.cloudModule(), nullptr);
            EXPECT_TRUE(isAt(helper, helper.cloudModule()->configurePage()));
            // The first Cancel only leaves the remote-site pages for the device page. The second
            // closes the helper and, as a name was typed, asks before it does.
            click(helper.cancelButton());
            ASSERT_TRUE(isAt(helper, Helper::ControllerPage));
            answerNextHelperMessage(QStringLiteral("Discard"));
            click(helper.cancelButton());
        });
        EXPECT_TRUE(ran);
        deliverPosted();
    }
}

// The Device page's remote-site card: portal, login with a code and a site against the fake
// service; the project is made for no controller and connected to the site.
TEST_F(NewProjectHelperGuiTest, RemoteSiteConnectionGoesWithTheNewProject)
{
    ASSERT_TRUE(cloud_test::certificates().isValid());
    // The library the application made knows the fake service's portal only while the
    // service's addresses are set, and forgets it again after.
    // The cached list names one more portal, whose service is no host of this installation.
    struct Portals
    {
        // Declared before kept, and it has to stay so: the initialiser of kept reads the cache
        // file through this reference.
        OnlineCloudProviderLibrary& library;
        QByteArray kept = readCache();
        // Gives empty bytes when the file cannot be opened, so a missing cache and an empty one
        // look alike to the code that restores it.
        QByteArray readCache() const
        {
            QFile file(library.cacheFilePath());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }
        void writeCache(const QByteArray& bytes) const
        {
            QFile file(library.cacheFilePath());
            // Empty bytes mean there was no cache worth keeping, so the file is removed instead of
            // being left behind empty.
            if (bytes.isEmpty())
                file.remove();
            else if (file.open(QIODevice::WriteOnly))
                file.write(bytes);
        }
        // Runs after env has been destroyed, since portals is declared first. The library is
        // therefore loaded again with the former cache and without the fake service's addresses.
        ~Portals()
        {
            writeCache(kept);
            library.load();
        }
    } portals{*app().engine()->libraryServices().cloudProviderLibrary()};
    cloud_test::CloudEnvironment env;
    // The cache folder may not exist yet on a fresh installation, and writeCache does not create
    // it.
    QDir().mkpath(QFileInfo(portals.library.cacheFilePath()).absolutePath());
    portals.writeCache(R"([{"origin": "odd.portal.test", "apiDomain": "stranger.test", "name": "Odd Portal"}])");
    // Loaded only now, with both the service's addresses and the cached list in place, so the
    // library knows the fake portal as well as the odd one.
    portals.library.load();
    env.service.on("POST", "/authenticate",
                   cloud_test::json(200, {{"meta", QJsonObject{{"token", "first"}, {"two_factor_status", "active"}}}}));
    // Only 123456 is accepted and answered with a second token; any other code gets a 401 with an
    // error text. Together with the active two-factor status above, this makes the login page ask
    // for a code before it goes on.
    env.service.on("POST", "/two_factor_authenticate", [](const net_test::ReceivedRequest& request) {
        if (cloud_test::FakeHttpsServer::bodyOf(request).value("one_time_password").toString() != "123456")
            return cloud_test::json(401, {{"errors", QJsonArray{QJsonObject{{"detail", "Wrong code"}}}}});
        return cloud_test::json(200, {{"meta", QJsonObject{{"token", "second"}}}});
    });
    // The id returned here is part of the next address: the sites are served under
    // /users/u7/projects, so the two have to match.
    env.service.on("GET", "/users/current", cloud_test::json(200, {{"data", QJsonObject{{"id", "u7"}}}}));
    env.service.on("GET", "/users/u7/projects",
                   cloud_test::json(200, {{"data", QJsonArray{QJsonObject{{"id", "s2"}, {"attributes", QJsonObject{{"name", "Site 10"}}}},
                                                            QJsonObject{{"id", "s1"}, {"attributes", QJsonObject{{"name", "Site 9"}}}}}}}));
    const bool ran = runFromMainMenu<Helper>(KorvelApp::newAction, [&](Helper& helper) {
        ASSERT_NE(helper.cloudModule(), nullptr);
        replaceText(helper.profilePage()->profileWidget()->nameEdit(), QStringLiteral("Remote"));
        for (int step = 0; step < 3; ++step)
            click(helper.nextButton());
        ASSERT_TRUE(isAt(helper, Helper::LocationMenuPage));
        // A city chosen, then Back to the menu and "Skip this": the project has no location.
        chooseFirstCity(helper, QStringLiteral("lond"));
        ASSERT_TRUE(isAt(helper, Helper::LocationPropertiesPage));
        // Makes sure there is a location to clear; otherwise the check after Skip this would pass
        // without having tested anything.
        ASSERT_FALSE(helper.locationModel()->location() == LocationData());
        for (int step = 0; step < 3 && !isAt(helper, Helper::LocationMenuPage); ++step)
            click(helper.backButton());
        ASSERT_TRUE(isAt(helper, Helper::LocationMenuPage));
        click(helper.nextButton());
        ASSERT_TRUE(isAt(helper, Helper::ControllerPage));
        EXPECT_TRUE(helper.locationModel()->location() == LocationData()) << "Skip this clears it";
        EXPECT_TRUE(helper.controllerPage()->cloudBox()->isVisible());
        click(helper.controllerPage()->cloudButton());

        CloudConnectionHelperModule& module = *helper.cloudModule();
        ASSERT_TRUE(isAt(helper, module.configurePage()));
        picture(QStringLiteral("new_project_remote_site"));
        click(module.configurePage()->connectCard());
        ASSERT_TRUE(isAt(helper, module.portalPage()));
        // An address the page does not know: Next stays disabled, and the page says what it
        // expects, naming the portals it knows.
        replaceText(module.portalPage()->originEdit(), QStringLiteral("https://portal.unknown.test/login"));
        // Typing alone must bring the refusal, before any attempt to go on; Next being disabled
        // and the text being shown are two signs of the same state.
        EXPECT_FALSE(helper.nextButton()->isEnabled());
        ASSERT_TRUE(module.portalPage()->refusalLabel()->isVisible());
        EXPECT_TRUE(module.portalPage()->refusalLabel()->text().contains(QStringLiteral("domain name only")));
        EXPECT_TRUE(module.portalPage()->refusalLabel()->text().contains(QLatin1String(cloud_test::portalHost)))
            << module.portalPage()->refusalLabel()->text().toStdString();
        picture(QStringLiteral("new_project_remote_portal_unknown"));
        // This portal is in the cached list, yet it is refused like the unknown address, because
        // its service is none of this installation's. Being listed is not enough.
        replaceText(module.portalPage()->originEdit(), QStringLiteral("odd.portal.test"));
        EXPECT_TRUE(module.portalPage()->refusalLabel()->isVisible());
        EXPECT_FALSE(helper.nextButton()->isEnabled());
        picture(QStringLiteral("new_project_remote_portal_refused"));
        replaceText(module.portalPage()->originEdit(), QLatin1String(cloud_test::portalHost));
        EXPECT_FALSE(module.portalPage()->refusalLabel()->isVisible());
        picture(QStringLiteral("new_project_remote_portal"));
        // Return in the field does what Next would; the password and the code below are sent the
        // same way.
        QTest::keyClick(module.portalPage()->originEdit(), Qt::Key_Return);
        ASSERT_TRUE(isAt(helper, module.loginPage()));
        replaceText(module.loginPage()->loginWidget()->usernameEdit(), QStringLiteral("ann@example.com"));
        replaceText(module.loginPage()->loginWidget()->passwordWidget()->lineEdit(), QStringLiteral("secret"));
        picture(QStringLiteral("new_project_remote_login"));
        QTest::keyClick(module.loginPage()->loginWidget()->passwordWidget()->lineEdit(), Qt::Key_Return);
        // The answer comes over the network, so the step changes some time after Return was
        // pressed; the code field is used only once the page awaits a code.
        ASSERT_TRUE(cloud_test::waitFor([&] { return module.loginPage()->step() == CloudLoginPage::AwaitingCode; }));
        replaceText(module.loginPage()->twoFactorWidget()->lineEdit(), QStringLiteral("123456"));
        picture(QStringLiteral("new_project_remote_code"));
        QTest::keyClick(module.loginPage()->twoFactorWidget()->lineEdit(), Qt::Key_Return);
        ASSERT_TRUE(cloud_test::waitFor([&] { return isAt(helper, module.sitePage()); }));

        QListView* list = module.sitePage()->view();
        CloudSiteModel* sites = module.configurator()->siteModel();
        // The service sent Site 10 before Site 9, but the list shows Site 10 in row 1. Sorting as
        // plain text would put it first, so this also shows that the numbers in the names are
        // ordered by value.
        ASSERT_EQ(sites->rowCount(), 2);
        const QModelIndex site10 = list->model()->index(1, 0);
        ASSERT_EQ(site10.data().toString(), QStringLiteral("Site 10"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(site10).center());
        ASSERT_TRUE(helper.finishButton()->isEnabled());
        picture(QStringLiteral("new_project_remote_sites"));
        // The finish button is used three times in a row with different effects: here it takes the
        // site, next it closes the connection page, and on the device page it creates the project.
        click(helper.finishButton());
        ASSERT_TRUE(isAt(helper, module.configurePage()));
        click(helper.finishButton());

        ASSERT_TRUE(isAt(helper, Helper::ControllerPage));
        ASSERT_TRUE(helper.cloudConnection());
        EXPECT_EQ(helper.cloudConnection()->siteId(), QStringLiteral("s2"));
        EXPECT_NE(helper.cloudDiscovery(), nullptr) << "the site's devices are looked for";
        EXPECT_EQ(helper.controllerPage()->cloudButton()->cardStyle().subtitle, QStringLiteral("Site 10"));
        picture(QStringLiteral("new_project_remote_connected"));

        // Change Site lists the sites again with the current one ticked; Cancel keeps it.
        click(helper.controllerPage()->cloudButton());
        ASSERT_TRUE(isAt(helper, module.configurePage()));
        click(module.configurePage()->changeSiteCard());
        // Changing the site leads straight to the site list: the test goes through neither the
        // portal nor the login page again, it just waits for the sites to be fetched.
        ASSERT_TRUE(cloud_test::waitFor([&] { return isAt(helper, module.sitePage()); }));
        const QModelIndex current = list->model()->index(1, 0);
        EXPECT_EQ(current.data().toString(), QStringLiteral("Site 10"));
        EXPECT_EQ(current.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
        EXPECT_EQ(list->model()->index(0, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
        picture(QStringLiteral("new_project_remote_change_site"));
        // One Cancel leaves the site list and, where needed, another leaves the connection page.
        // The loop must stop at the device page, as a Cancel there would be aimed at the whole
        // helper.
        for (int step = 0; step < 2 && !isAt(helper, Helper::ControllerPage); ++step)
            click(helper.cancelButton());
        ASSERT_TRUE(isAt(helper, Helper::ControllerPage));
        EXPECT_EQ(helper.cloudConnection()->siteId(), QStringLiteral("s2"));
        // A controller still known from elsewhere may have been chosen on entry: the user
        // unticks it, so that the project is made for none.
        NewProjectControllerPage& devices = *helper.controllerPage();
        for (int row = 0; row < devices.deviceCount() && !devices.selectedDevice().isNull(); ++row) {
            const QModelIndex index = devices.deviceIndex(row);
            // Only the ticked row is clicked, since a click on any other would choose that
            // controller instead of clearing the choice.
            if (index.data(Qt::CheckStateRole).value<Qt::CheckState>() != Qt::Checked)
                continue;
            const QRect rect = devices.view()->visualRect(index);
            QTest::mouseClick(devices.view()->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 12, rect.center().y()));
            deliverPosted();
        }
        ASSERT_TRUE(devices.selectedDevice().isNull());
        EXPECT_EQ(helper.controllerKeyText(), QString());
        click(helper.finishButton());
    });
    ASSERT_TRUE(ran);
    ASSERT_TRUE(app().project());
    // Used on the new project and again on the reopened one. It reads everything from the archive,
    // so the second call shows that the connection and the empty location were stored in the file.
    const auto check = [](const char* when) {
        SCOPED_TRACE(when);
        const auto properties = Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID);
        ASSERT_TRUE(properties);
        EXPECT_EQ(properties->profile().name, QStringLiteral("Remote"));
        EXPECT_TRUE(properties->location == LocationData()) << "no location";
        EXPECT_EQ(properties->cloudSiteId, QStringLiteral("s2"));
        EXPECT_EQ(properties->cloudSiteName, QStringLiteral("Site 10"));
        // The project keeps the host of the service, not that of the portal typed on the portal
        // page.
        EXPECT_EQ(properties->cloudApiDomain, QLatin1String(cloud_test::serviceHost));
        const auto controller = Archive::get<Controller>(0);
        ASSERT_TRUE(controller);
        EXPECT_TRUE(controller->serialNumber().isEmpty()) << "no controller chosen";
        // With no controller chosen, the capacity falls back to the initialiser's constant.
        EXPECT_EQ(controller->patchCapacity(), ZelvoProjectInitialiser::NEW_CONTROLLER_INTERFACE_TYPE)
            << "no controller chosen: what a new controller patches, never 0";
    };
    check("new");
    ASSERT_TRUE(app().saveProject());
    ASSERT_TRUE(app().canCloseProject());
    ASSERT_TRUE(app().onOpenRecentProject(projectFile()));
    check("opened again");
}

// The remote-site pages of an installation whose deployment settings name no portal: the
// portal page says so at once, before anything is typed, in the user's words: what is
// needed and who provides it; Back leads out to the connection page. With the portal set
// while the program runs, the next visit to the page offers it.
TEST_F(NewProjectHelperGuiTest, WithNoPortalKnownThePortalPageSaysWhatIsNeededAndBackLeadsOut)
{
    // The library the application made reads the portals again once the settings are back.
    OnlineCloudProviderLibrary& library = *app().engine()->libraryServices().cloudProviderLibrary();
    // Declared before env, so it runs after env has been destroyed and the library is loaded with
    // the restored settings. Declared the other way round, it would read the blanked ones.
    const auto reloadAfter = qScopeGuard([&library] { library.load(); });
    cloud_test::CloudEnvironment env;
    // All four names are blanked, the demo service's too, as either pair could supply a portal.
    // The first two are filled in again near the end of the test.
    for (const char* name : {"cloudServiceHost", "cloudApiHost", "cloudDemoServiceHost", "cloudDemoApiHost"})
        env.setDeployment(name, QString());
    const QSize windowSize = window().size();
    const auto sizeAgain = qScopeGuard([windowSize] { window().resize(windowSize); });
    bool ok = false;
    double scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    if (!ok || scale <= 0)
        scale = 1;
    // A portal remembered from an earlier visit, which a visit without portals neither offers
    // nor overwrites.
    const QString originKey = QLatin1String(SelectCloudPortalPage::lastOriginKey);
    // An invalid value means nothing was stored. The guard below then removes the key instead of
    // writing an empty one, so the settings end as they began.
    const QVariant rememberedBefore = VersionedSettings::instance().value(originKey);
    VersionedSettings::instance().setValue(originKey, QStringLiteral("remembered.portal.test"));
    const auto forget = qScopeGuard([&] {
        if (rememberedBefore.isValid())
            VersionedSettings::instance().setValue(originKey, rememberedBefore);
        else
            VersionedSettings::instance().remove(originKey, false);
    });
    const bool ran = runFromMainMenu<Helper>(KorvelApp::newAction, [&](Helper& helper) {
        ASSERT_NE(helper.cloudModule(), nullptr);
        CloudConnectionHelperModule& module = *helper.cloudModule();
        SelectCloudPortalPage& portal = *module.portalPage();
        replaceText(helper.profilePage()->profileWidget()->nameEdit(), QStringLiteral("Nowhere"));
        // Four clicks: fixture types, canvas, location menu and, passing over the location, the
        // device page.
        for (int step = 0; step < 4; ++step)
            click(helper.nextButton());
        ASSERT_TRUE(isAt(helper, Helper::ControllerPage));
        click(helper.controllerPage()->cloudButton());
        ASSERT_TRUE(isAt(helper, module.configurePage()));
        // Each size is a complete visit, from the connect card to Back, so the second round also
        // shows that the first left nothing behind.
        for (const QSize screen : {QSize(1024, 768), QSize(1600, 1000)}) {
            SCOPED_TRACE(screen.width());
            window().resize(int(screen.width() / scale), int(screen.height() / scale));
            deliverPosted();
            QCoreApplication::processEvents();
            click(module.configurePage()->connectCard());
            ASSERT_TRUE(isAt(helper, &portal));
            QLabel* refusal = portal.refusalLabel();
            // No typing could lead anywhere: the field takes none, and says why as Next does.
            QLineEdit* field = portal.originEdit();
            EXPECT_FALSE(field->isEnabled());
            EXPECT_FALSE(field->hasFocus());
            // The full text has several lines. The page shows all of it, while the tool tips of
            // the field and of Next carry just the first, so that line must make sense by itself.
            const QString first = CloudConnectionConfigurator::noPortalText().section(QLatin1Char('\n'), 0, 0);
            EXPECT_EQ(first, QStringLiteral("No Portal is set up for this installation, so it cannot connect to a "
                                            "Remote Site yet."));
            EXPECT_EQ(field->toolTip(), first);
            EXPECT_EQ(field->text(), QString()) << "the remembered portal is not offered";
            // The keys are sent straight to the field. Being disabled, it must ignore them, and
            // the text stays empty.
            QTest::keyClicks(field, QStringLiteral("portal.example.test"));
            EXPECT_EQ(field->text(), QString()) << "nothing typed reaches the field";
            ASSERT_TRUE(refusal->isVisible()) << "said before anything is typed";
            EXPECT_EQ(refusal->text(), CloudConnectionConfigurator::noPortalText());
            // In the user's words: what is needed and who gives it, never the settings file,
            // its section or its keys.
            for (const char* part : {"the Portal of your Remote Site", "its provider gives you the Portal's address",
                                     "Cancel closes this window"})
                EXPECT_TRUE(refusal->text().contains(QLatin1String(part))) << part;
            for (const char* part : {"VantixSystem.conf", "[deployment]", "cloudServiceHost", "cloudApiHost"})
                EXPECT_FALSE(refusal->text().contains(QLatin1String(part))) << part;
            EXPECT_FALSE(helper.nextButton()->isEnabled());
            EXPECT_EQ(helper.nextButton()->toolTip(), first);
            EXPECT_TRUE(helper.backButton()->isVisible());
            EXPECT_TRUE(helper.backButton()->isEnabled());
            // Whole in view once scrolled to, and no line wider than the page.
            helper.pageScroller()->ensureWidgetVisible(refusal, 0, 0);
            QCoreApplication::processEvents();
            QWidget* view = helper.pageScroller()->viewport();
            const QRect inView(refusal->mapTo(view, QPoint(0, 0)), refusal->size());
            EXPECT_LE(inView.right(), view->rect().right()) << "no line runs off the page";
            // heightForWidth gives the height the wrapped text needs at the label's present width;
            // a lower label would hide its last line.
            EXPECT_GE(refusal->height(), refusal->heightForWidth(refusal->width())) << "no line cut off";
            // On a low window the text may be taller than the view and could never be inside it
            // whole, so this is asked only where it fits.
            if (refusal->height() <= view->height()) {
                EXPECT_TRUE(view->rect().contains(inView));
            }
            picture(QStringLiteral("new_project_remote_no_portal_%1").arg(screen.width()));
            // Back leaves the flow as Cancel does: the connection page, nothing changed.
            click(helper.backButton());
            ASSERT_TRUE(isAt(helper, module.configurePage()));
            // Besides the page, the configurator must be back at rest: idle, without a goal, and
            // with no portal entered in the connection.
            EXPECT_EQ(module.configurator()->state(), CloudConnectionConfigurator::Idle);
            EXPECT_EQ(module.configurator()->goal(), CloudConnectionConfigurator::None);
            EXPECT_TRUE(module.connection()->originDomain().isEmpty());
            // The remembered portal was planted by the test itself; finding it unchanged shows
            // that a visit without portals does not write the setting.
            EXPECT_EQ(VersionedSettings::instance().value(originKey).toString(), QStringLiteral("remembered.portal.test"))
                << "nothing is stored";
        }

        // The portal named in the deployment settings while the helper runs is offered on the
        // next visit.
        env.setDeployment("cloudServiceHost", QLatin1String(cloud_test::portalHost));
        // The service host goes with the portal's. The test does not reload the library here; the
        // next visit to the page has to offer the portal without that.
        env.setDeployment("cloudApiHost", QLatin1String(cloud_test::serviceHost));
        click(module.configurePage()->connectCard());
        ASSERT_TRUE(isAt(helper, &portal));
        replaceText(portal.originEdit(), QLatin1String(cloud_test::portalHost));
        EXPECT_FALSE(portal.refusalLabel()->isVisible()) << portal.refusalLabel()->text().toStdString();
        EXPECT_TRUE(portal.originEdit()->isEnabled());
        EXPECT_TRUE(portal.originEdit()->toolTip().isEmpty());
        EXPECT_TRUE(helper.nextButton()->isEnabled());
        click(helper.backButton());
        ASSERT_TRUE(isAt(helper, module.configurePage()));
        // The connection page's own way back, as its Cancel: the device page, nothing changed.
        ASSERT_TRUE(helper.backButton()->isVisible());
        click(helper.backButton());
        ASSERT_TRUE(isAt(helper, Helper::ControllerPage));
        // Both outcomes count as not connected: no connection object at all, or one whose portal
        // was never filled in.
        EXPECT_FALSE(helper.cloudConnection() && !helper.cloudConnection()->originDomain().isEmpty())
            << "nothing connected";
        answerNextHelperMessage(QStringLiteral("Discard"));
        click(helper.cancelButton());
    });
    EXPECT_TRUE(ran);
}

} // namespace
} // namespace new_project_helper_gui_test
