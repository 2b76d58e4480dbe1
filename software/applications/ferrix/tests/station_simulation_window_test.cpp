/*
 * Opens simulated station screens, lets them render offscreen and checks pixels, items and engine
 * state. A window first shows a loading text, loads its project after a delay and then draws the
 * theme, so the tests wait for the load signal and after that for a frame before they look. Clicks
 * go the other way: a point on the device is scaled to the widget, sent as a mouse event, and its
 * effect is read from the playback engine. The fixtures further down leave the engine out and test
 * the tool bar and the device view by themselves, ending with the release of shown pictures.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtGui/QScreen>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickImageProvider>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLayout>

#include "appengine/app_engine.h"
#include "appengine/date_time_format.h"
#include "appengine/project_manager.h"
#include "models/project_model.h"
#include "models/scene_object_model.h"
#include "project/application_folders.h"
#include "review_pictures.h"
#include "simulation/mobile_devices.h"
#include "station_simulation_test_support.h"
#include "widgets/stations/device_simulation_view.h"
#include "widgets/stations/offscreen_device_window_driver.h"
#include "widgets/stations/simulated_station_comms_interface.h"
#include "widgets/stations/station_simulation_device_type_widget.h"
#include "widgets/stations/station_simulation_widget.h"

namespace station_simulation_window_test {
namespace {

// The item of that object name in the visual tree below the item.
QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    // A null start is allowed, so a root that has not been created yet simply gives no match.
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    // Depth first, in the order of the visual children. This follows the item tree and not QObject
    // ownership, so items are found wherever they were parented visually.
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// The first library device, as the tool bar lists it: logical size and scale.
DeviceScreenProperties firstMobileDevice()
{
    const Mobile::Device& device = Mobile::builtInDevices().front();
    const double ratio = device.screen.devicePixelRatio;
    // The library stores physical pixels, the view wants logical ones. A screen of 1080 x 1920 at
    // ratio 3 would become 360 x 640, rounded to whole numbers.
    return DeviceScreenProperties{device.screen.diagonal,
                                  QSize(int(std::lround(device.screen.resolution.width() / ratio)),
                                        int(std::lround(device.screen.resolution.height() / ratio))),
                                  ratio};
}

// Waits until the preview has drawn what it was asked to: a frame since `frame` began to
// listen, or no frame pending once the events posted so far have run; at most ten seconds.
void waitForDrawing(OffscreenDeviceWindowDriver* driver, const QSignalSpy& frame)
{
    // Posted changes must reach the driver first; otherwise it could report nothing pending for a
    // change it has not heard of, and the wait would end at once.
    QCoreApplication::processEvents();
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.count() > 0 || !driver->isRenderPending(); }, 10000));
}

class StationSimulationWindowTest : public station_simulation_test::StationSimulationTest
{
protected:
    // Beyond opening, this waits until the window is exposed, since sizes, frames and mouse events
    // depend on a shown window. A function with a return value cannot use the ASSERT macros, so a
    // missing window is recorded as a failure and null is passed on to the caller.
    StationSimulationWidget* open(Archive::ObjectId station)
    {
        manager()->openStation(int(station));
        flush();
        StationSimulationWidget* window = manager()->window(int(station));
        EXPECT_NE(window, nullptr);
        if (window) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        }
        return window;
    }
    // Waits for the window's project, then for the frame that shows it.
    static bool waitForLoad(StationSimulationWidget* window)
    {
        // Has to be called before the delayed load has finished: a signal emitted earlier is not
        // seen, and the wait gives up after four delays and returns false.
        QSignalSpy loaded(window, &StationSimulationWidget::projectLoaded);
        if (!loaded.wait(StationSimulationWidget::LOAD_DELAY_MS * 4))
            return false;
        // The frame for the new project may be drawn already or still be pending; the shared wait
        // accepts both.
        QSignalSpy frame(window->view()->driver(), &OffscreenDeviceWindowDriver::frameReady);
        waitForDrawing(window->view()->driver(), frame);
        return true;
    }
    // The item the station's theme is put into, searched by object name below the view's document.
    // The document must be loaded, as the root is used unchecked.
    static QQuickItem* container(StationSimulationWidget* window)
    {
        return window->view()->rootObject()->findChild<QQuickItem*>(QStringLiteral("contentContainer"));
    }
    // The widget point over a point of the device's screen.
    static QPoint onView(StationSimulationWidget* window, const QPointF& devicePoint)
    {
        // Device units and widget pixels differ, because the view shows the device at its physical
        // size. With an 800 x 480 device shown as 412 x 247, the device point 400,240 lands on
        // 206,123; fractions are cut off.
        const QSize device = window->view()->driver()->size();
        const QSize shown = window->view()->displaySize();
        return QPoint(int(devicePoint.x() * shown.width() / device.width()),
                      int(devicePoint.y() * shown.height() / device.height()));
    }
    static QColor frameColourAt(StationSimulationWidget* window, const QPoint& viewPoint)
    {
        // The frame has more pixels than the widget on a dense monitor. At a ratio of 2 the widget
        // point 4,4 is read from pixel 8,8.
        const QImage& frame = window->view()->frame();
        return frame.pixelColor((QPointF(viewPoint) * frame.devicePixelRatio()).toPoint());
    }
};

// The two phases are checked in order, so everything before the load wait has to happen within the
// loading delay.
TEST_F(StationSimulationWindowTest, ShowsLoadingPreviewForASecondThenTheStationsPages)
{
    const int32_t scene = makeStatic(childB);
    const Archive::ObjectId station = addStation(childB);
    StationSimulationWidget* window = open(station);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isWindow());
    EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
    ASSERT_EQ(window->view()->status(), DeviceSimulationView::Ready);
    QQuickItem* content = container(window);
    ASSERT_NE(content, nullptr);
    // The window's engine must load into the same item the document declares, or the theme would
    // appear elsewhere.
    EXPECT_EQ(window->appEngine()->contentContainer(), content);
    EXPECT_FALSE(content->isVisible()) << "nothing loaded yet";
    // Taken by position, as the first visual child of the root; value(0) gives null for an empty
    // list, which the assertion catches.
    auto* label = window->view()->rootObject()->childItems().value(0);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->property("text").toString(), QStringLiteral("Loading preview..."));
    QSignalSpy frame(window->view()->driver(), &OffscreenDeviceWindowDriver::frameReady);
    waitForDrawing(window->view()->driver(), frame);
    ASSERT_FALSE(window->view()->frame().isNull());
    // Compared with the application's palette and not a fixed colour, so the check holds under any
    // desktop style.
    EXPECT_EQ(frameColourAt(window, QPoint(4, 4)), QGuiApplication::palette().color(QPalette::Base))
        << "the label's background";
    korvel::test::saveReviewPicture(window, QStringLiteral("station_simulation_loading"));

    ASSERT_TRUE(waitForLoad(window));
    EXPECT_TRUE(content->isVisible());
    QQuickItem* theme = window->appEngine()->themeRoot();
    ASSERT_NE(theme, nullptr);
    // Being a child of the container makes the theme appear and disappear with it.
    EXPECT_EQ(theme->parentItem(), content);
    EXPECT_EQ(theme->property("sceneCount").toInt(), 1);
    EXPECT_EQ(window->sceneObjectModel()->rowCount(), 1);
    EXPECT_EQ(window->sceneObjectModel()->sceneSpaceId(Touch::SceneId(scene)), childB);
    // A point close to the lower left corner, far from where the theme starts: a theme that was
    // not stretched over the screen would leave another colour here.
    EXPECT_EQ(frameColourAt(window, QPoint(2, window->view()->height() - 3)), QColor(0x18, 0x20, 0x2b))
        << "the theme fills the screen";
    korvel::test::saveReviewPicture(window, QStringLiteral("station_simulation_window"));
}

// Closing comes before the delay has run out. Waiting for the destruction, and not for a fixed
// time, makes the zero below final.
TEST_F(StationSimulationWindowTest, AWindowClosedWithinTheSecondNeverLoads)
{
    const Archive::ObjectId station = addStation(root);
    QPointer<StationSimulationWidget> window = open(station);
    ASSERT_TRUE(window);
    // A spy keeps its record after the object it watched is gone, so the count can still be read
    // at the end.
    QSignalSpy loaded(window.data(), &StationSimulationWidget::projectLoaded);
    window->close();
    // The load is timed on the window: once the window is gone, it can never come.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 10000));
    EXPECT_EQ(loaded.count(), 0);
}

// Follows one press all the way: widget, theme button, the station's request, the engine's space
// state, and back to the lit button.
TEST_F(StationSimulationWindowTest, AClickOnAScenesButtonRecallsItInTheSimulation)
{
    const int32_t scene = makeStatic(childB);
    const Archive::ObjectId station = addStation(childB);
    StationSimulationWidget* window = open(station);
    ASSERT_TRUE(waitForLoad(window));
    ASSERT_TRUE(simulating()) << "the first window started the simulation";
    QQuickItem* button = findItem(window->appEngine()->themeRoot(), QStringLiteral("scene0"));
    ASSERT_NE(button, nullptr);
    // The centre in scene coordinates is the centre in device units, which the helper then scales
    // to the widget.
    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QTest::mouseClick(window->view(), Qt::LeftButton, {}, onView(window, centre));
    // Read without waiting: the playback thread does not run in this fixture, so the request is
    // carried out within the click.
    EXPECT_EQ(PlaybackAPI::spaceState(childB).currentScene, scene);
    EXPECT_EQ(window->appEngine()->themeRoot()->property("lastPressed").toString(),
              window->sceneObjectModel()->sceneName(Touch::SceneId(scene)));

    // The engine's report of the new state lights the button.
    manager()->commsInterface(int(station))->onSpaceStateChanged(uint32_t(childB), uint32_t(scene), 1);
    // Attached after the state was reported; if the frame has been drawn by then, the wait ends
    // because nothing is pending.
    QSignalSpy frame(window->view()->driver(), &OffscreenDeviceWindowDriver::frameReady);
    waitForDrawing(window->view()->driver(), frame);
    EXPECT_TRUE(button->property("lit").toBool());
    korvel::test::saveReviewPicture(window, QStringLiteral("station_simulation_scene_active"));
}

// Three stations cover the cases: a panel that pairs, the same panel with pairing switched off,
// and a mobile station. The bar is shown for the first and the last.
TEST_F(StationSimulationWindowTest, TheToolBarShowsForPanelsThatPairWithMobilesAndForMobileStations)
{
    const Archive::ObjectId pairing = addStation(root);
    const Archive::ObjectId alone = addStation(root);
    const Archive::ObjectId mobile = addStation(root, "touch_app.json");
    // Committed before any window opens, so the preview reads the changed flag on its first load.
    commit([&] { Archive::edit<TouchStation>(alone)->allowsMobilePairing = false; });

    StationSimulationWidget* panel = open(pairing);
    StationSimulationDeviceTypeWidget* bar = panel->deviceTypeBar();
    EXPECT_TRUE(bar->isVisible());
    const int devices = manager()->deviceModel()->rowCount();
    ASSERT_EQ(bar->deviceCombo()->count(), devices + 1) << "the mobile devices, then the panel";
    // Rows count from 0, so an index equal to the number of mobile devices is the row appended
    // behind them, the panel itself.
    EXPECT_EQ(bar->deviceCombo()->currentIndex(), devices);
    EXPECT_EQ(bar->deviceCombo()->currentText(), QStringLiteral("Rezar 5"));
    EXPECT_FALSE(bar->isMobileDevice());
    EXPECT_EQ(bar->deviceProperties(), (DeviceScreenProperties{5.0, QSize(800, 480), 1.0}));
    EXPECT_EQ(panel->view()->driver()->size(), QSize(800, 480)) << "landscape";
    // Clock and access code check belong to a panel on the wall. Both are expected to be off for
    // the mobile station below.
    EXPECT_TRUE(panel->appEngine()->projectManager()->dateTimeFormat()->systemClockVisible());
    EXPECT_TRUE(panel->appEngine()->projectManager()->projectModel()->accessCodeCheckEnabled());

    EXPECT_FALSE(open(alone)->deviceTypeBar()->isVisible()) << "no pairing, no choice of device";

    StationSimulationWidget* app = open(mobile);
    EXPECT_TRUE(app->deviceTypeBar()->isVisible());
    EXPECT_EQ(app->deviceTypeBar()->deviceCombo()->count(), devices) << "a mobile station adds no panel";
    EXPECT_EQ(app->deviceTypeBar()->deviceCombo()->currentIndex(), 0);
    EXPECT_TRUE(app->deviceTypeBar()->isMobileDevice());
    // The properties come from the chosen library device and not from the station's model.
    EXPECT_EQ(app->deviceTypeBar()->deviceProperties(), firstMobileDevice());
    EXPECT_FALSE(app->appEngine()->projectManager()->dateTimeFormat()->systemClockVisible());
    EXPECT_FALSE(app->appEngine()->projectManager()->projectModel()->accessCodeCheckEnabled());
}

// A change of device has to reach three sizes: the logical screen, the physical size on the
// monitor and the pixels of the rendered frame.
TEST_F(StationSimulationWindowTest, ChoosingAnotherDeviceResizesTheSimulatedScreen)
{
    const Archive::ObjectId station = addStation(root);
    StationSimulationWidget* window = open(station);
    ASSERT_TRUE(waitForLoad(window));
    StationSimulationDeviceTypeWidget* bar = window->deviceTypeBar();
    const QSize panelShown = window->view()->displaySize();
    ASSERT_TRUE(panelShown.isValid());
    // Display sizes depend on the monitor the test runs on, so the expected ones are calculated
    // from its real density.
    const double dpi = window->windowHandle()->screen()->physicalDotsPerInch();
    EXPECT_EQ(panelShown, DeviceSimulationView::physicalSizeFor(QSize(800, 480), 5.0, dpi));

    bar->deviceCombo()->setCurrentIndex(0);
    const DeviceScreenProperties phone = firstMobileDevice();
    EXPECT_TRUE(bar->isMobileDevice());
    // The library's size may be given in either direction, so the expected size is turned to
    // landscape before the comparison.
    EXPECT_EQ(window->view()->driver()->size(), Touch::orientedSize(phone.size, Touch::Landscape));
    EXPECT_DOUBLE_EQ(window->view()->driver()->effectiveDevicePixelRatio(), phone.devicePixelRatio);
    EXPECT_EQ(window->view()->displaySize(),
              DeviceSimulationView::physicalSizeFor(window->view()->driver()->size(), phone.diagonal, dpi));
    EXPECT_FALSE(window->appEngine()->projectManager()->dateTimeFormat()->systemClockVisible());
    QSignalSpy frame(window->view()->driver(), &OffscreenDeviceWindowDriver::frameReady);
    waitForDrawing(window->view()->driver(), frame);
    // Frame pixels are the logical size times the ratio: a phone of 360 x 640 at ratio 3 would
    // need 1080 x 1920.
    EXPECT_EQ(window->view()->driver()->frameImage().size(),
              (window->view()->driver()->size() * phone.devicePixelRatio))
        << "rendered at the phone's density";

    ASSERT_TRUE(bar->rotateAction()->isEnabled());
    bar->rotateAction()->trigger();
    EXPECT_EQ(window->view()->orientation(), Touch::Portrait);
    EXPECT_EQ(window->view()->driver()->size(), Touch::orientedSize(phone.size, Touch::Portrait));
    // A changed size hint normally waits for a posted layout request. Activating the layout
    // applies it now, so the widget's size can be compared at once.
    window->layout()->activate();
    EXPECT_EQ(window->view()->size(), window->view()->displaySize());
    frame.clear();
    waitForDrawing(window->view()->driver(), frame);
    korvel::test::saveReviewPicture(window, QStringLiteral("station_simulation_phone_portrait"));
}

// Both stations are set up alike and both controllers report portrait. The only difference is the
// network address, so it alone decides whether the report overrules the stored landscape.
TEST_F(StationSimulationWindowTest, AReachableControllersOrientationLocksThePanelsOrientation)
{
    const Archive::ObjectId known = addStation(root);
    const Archive::ObjectId unknown = addStation(root);
    for (const Archive::ObjectId station : {known, unknown}) {
        linkDevice(station);
        commit([&] {
            auto touch = Archive::edit<TouchStation>(station);
            touch->simulationFollowsDevice = true;
            touch->simulationOrientation = Touch::Landscape;
        });
    }
    report(known, true, Touch::Portrait);
    report(unknown, false, Touch::Portrait);

    StationSimulationWidget* portrait = open(known);
    ASSERT_EQ(portrait->physicalOrientation(), std::optional<Touch::Orientation>(Touch::Portrait));
    EXPECT_EQ(portrait->view()->orientation(), Touch::Portrait);
    // The panel's 800 x 480 with its sides swapped.
    EXPECT_EQ(portrait->view()->driver()->size(), QSize(480, 800));
    EXPECT_FALSE(portrait->deviceTypeBar()->rotateAction()->isEnabled());
    // A phone is turned with the tool bar's own orientation.
    portrait->deviceTypeBar()->deviceCombo()->setCurrentIndex(0);
    // The lock concerns the real panel only, so choosing a phone lifts it although the controller
    // still reports its orientation.
    EXPECT_TRUE(portrait->deviceTypeBar()->rotateAction()->isEnabled());
    EXPECT_EQ(portrait->view()->orientation(), portrait->deviceTypeBar()->orientation());

    StationSimulationWidget* own = open(unknown);
    EXPECT_FALSE(own->physicalOrientation().has_value()) << "no address: unknown";
    // With nothing known from the controller, the orientation stored in the station applies and
    // can be turned by hand.
    EXPECT_EQ(own->view()->orientation(), Touch::Landscape);
    EXPECT_TRUE(own->deviceTypeBar()->rotateAction()->isEnabled());
}

const QUuid SHIPPED_STATION_THEME(QStringLiteral("{0c1a7e5d-3b9f-4e2a-8d64-5f2b9a71c3e8}"));

// The station previews of the project run the theme installed beside the program.
class ShippedThemeWindowTest : public StationSimulationWindowTest
{
protected:
    // The base class has already installed the test theme. Clearing the library drops it, so a
    // station made by the base helper refers to a theme that is no longer there until its theme is
    // replaced.
    void SetUp() override
    {
        StationSimulationWindowTest::SetUp();
        engine->libraryServices().touchThemeLibrary()->clear();
        engine->libraryServices().touchThemeLibrary()->addFolders(
            {ApplicationFolders::themesFolder(QCoreApplication::applicationDirPath())});
        // Stops the test here when the installed themes are absent, before a station fails for a
        // less obvious reason.
        ASSERT_TRUE(engine->libraryServices().touchThemeLibrary()->contains(SHIPPED_STATION_THEME));
    }

    // A station of the shipped theme with the pages of a new station (the welcome page)
    // and the scene page of its space.
    Archive::ObjectId addShippedStation(int32_t space)
    {
        // Created with the test theme in a commit of its own, then changed in a second one. Call
        // it before opening the window, so the first load finds the final theme and pages.
        const Archive::ObjectId station = addStation(space);
        commit([&] {
            auto edited = Archive::edit<TouchStation>(station);
            edited->theme = {SHIPPED_STATION_THEME, 1};
            PageSet pages;
            // The page is keyed by the station's space, so the space given here has to be the one
            // whose scenes the test looks for.
            pages.fixturePages[Touch::FixturePageKey{0, uint32_t(space)}] = {PageEntry{Touch::SceneRecall, 0}};
            edited->pageSets = {pages};
        });
        return station;
    }

    // The next frame of the preview: what the last change laid out is painted.
    static bool waitForFrame(StationSimulationWidget* window)
    {
        // Stricter than the drawing wait above: a frame must arrive after this call. One that came
        // earlier is missed and ends in false after five seconds, so call it right after the
        // change.
        QSignalSpy frame(window->view()->driver(), &OffscreenDeviceWindowDriver::frameReady);
        return frame.wait(5000);
    }

    // A real click on the preview window over the item's centre.
    static void click(StationSimulationWidget* window, QQuickItem* item)
    {
        // A missing item is reported as a failure and the click is left out. The assertion leaves
        // only this helper; the calling test goes on.
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(window->view(), Qt::LeftButton, {},
                          onView(window, item->mapToScene(QPointF(item->width() / 2, item->height() / 2))));
    }
};

// The same round trip as with the test theme, but through the pages of the installed one, with a
// step of navigation in between.
TEST_F(ShippedThemeWindowTest, APressedSceneButtonStartsTheSceneAndItsStateComesBack)
{
    const int32_t scene = makeStatic(childB);
    const Archive::ObjectId station = addShippedStation(childB);
    StationSimulationWidget* window = open(station);
    ASSERT_NE(window, nullptr);
    QSignalSpy loaded(window, &StationSimulationWidget::projectLoaded);
    // Only the load is awaited here, so the frame that lays out the theme has to be awaited
    // separately before the first click.
    ASSERT_TRUE(loaded.wait(StationSimulationWidget::LOAD_DELAY_MS * 5));
    ASSERT_TRUE(simulating());
    QQuickItem* theme = window->appEngine()->themeRoot();
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->objectName(), QStringLiteral("projectWindow"));
    ASSERT_TRUE(waitForFrame(window));

    // A new station opens on its welcome page; its space is one press away.
    click(window, findItem(theme, QStringLiteral("nav_spaces")));
    // The scene button gets its place with this frame; a click calculated earlier could miss it.
    ASSERT_TRUE(waitForFrame(window));
    EXPECT_EQ(theme->property("page").toString(), QStringLiteral("space"));
    const QString name = window->sceneObjectModel()->sceneName(Touch::SceneId(scene));
    // The theme names its buttons by scene, so the lookup goes through the name the window's own
    // model gives.
    QQuickItem* button = findItem(theme, QStringLiteral("sceneButton_") + name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    // Checked before the press, so that the lit state at the end is known to be a change.
    EXPECT_FALSE(button->property("checked").toBool());
    click(window, button);
    EXPECT_EQ(PlaybackAPI::spaceState(childB).currentScene, scene);

    // The engine's report of the scene's new state lights the button.
    manager()->commsInterface(int(station))->onSpaceStateChanged(uint32_t(childB), uint32_t(scene), 1);
    ASSERT_TRUE(waitForFrame(window));
    EXPECT_TRUE(button->property("checked").toBool());
    korvel::test::saveReviewPicture(window, QStringLiteral("clarity_simulation_scene_active"));
}

// Two failures with different messages: a theme the library knows but cannot load, and a library
// with no theme at all.
TEST_F(ShippedThemeWindowTest, AThemeThatFailsToLoadIsNamedOnThePreview)
{
    // A theme whose resource file is no resource file at all.
    const QString folder = themes.path() + QStringLiteral("/themes/broken");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QUuid broken(QStringLiteral("{00000000-0000-4000-8000-0000000000bb}"));
    QFile manifest(folder + QStringLiteral("/theme.json"));
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    // The description is valid, so the library accepts the theme and knows its name. Only loading
    // the resource file can fail, which is the case wanted here.
    manifest.write(QJsonDocument(QJsonObject{{"uuid", broken.toString()}, {"name", "Broken"}, {"revision", 1}}).toJson());
    manifest.close();
    QFile rcc(folder + QStringLiteral("/theme.rcc"));
    ASSERT_TRUE(rcc.open(QIODevice::WriteOnly));
    rcc.write("not a resource file");
    rcc.close();
    engine->libraryServices().touchThemeLibrary()->clear();
    // The folder also holds the test theme from the fixture, so the assertion checks for the
    // broken one in particular.
    engine->libraryServices().touchThemeLibrary()->addFolders({themes.path() + QStringLiteral("/themes")});
    ASSERT_TRUE(engine->libraryServices().touchThemeLibrary()->contains(broken));

    const Archive::ObjectId station = addStation(childB);
    // The station starts with the working theme and is switched before its window opens, so the
    // very first load fails.
    commit([&] { Archive::edit<TouchStation>(station)->theme = {broken, 1}; });
    StationSimulationWidget* window = open(station);
    ASSERT_NE(window, nullptr);
    QSignalSpy failed(window, &StationSimulationWidget::projectFailed);
    ASSERT_TRUE(failed.wait(StationSimulationWidget::LOAD_DELAY_MS * 5));
    QQuickItem* status = findItem(window->view()->rootObject(), QStringLiteral("status"));
    ASSERT_NE(status, nullptr);
    // The loading text must give way; leaving it would look like a preview that never finishes.
    EXPECT_NE(status->property("text").toString(), QStringLiteral("Loading preview..."));
    EXPECT_TRUE(status->property("text").toString().contains(QStringLiteral("\"Broken\""))) << "the theme is named";
    ASSERT_TRUE(waitForFrame(window));
    korvel::test::saveReviewPicture(window, QStringLiteral("clarity_simulation_theme_failed"));

    // Without any theme the preview says so too.
    engine->libraryServices().touchThemeLibrary()->clear();
    // The message is read straight after the call, so it has to be set during the reload and not
    // after another loading delay.
    window->reloadProject();
    EXPECT_TRUE(status->property("text").toString().startsWith(QStringLiteral("No touch theme is installed")));
}

// The pointers are checked once before the stop, so the nulls afterwards mean windows destroyed
// and not windows that never opened.
TEST_F(ShippedThemeWindowTest, StoppingTheSimulationClosesEveryPreview)
{
    const QPointer<StationSimulationWidget> first = open(addShippedStation(childB));
    const QPointer<StationSimulationWidget> second = open(addShippedStation(childC));
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(simulating());
    stop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(simulating());
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(manager()->simulationCount(), 0u);
}

// The tool bar alone over the library's devices.
class DeviceTypeBarTest : public ::testing::Test
{
protected:
    DeviceTypeBarTest() { bar.show(); }

    // Fills in the name, class, size and hardware type but no diagonal; the bar is expected to
    // come up with 8.0 inches by itself.
    static StationModel panelModel()
    {
        StationModel model;
        model.name = QStringLiteral("Rezar 8");
        model.modelClass = StationModel::TouchScreen;
        model.screenSize = QSize(1280, 800);
        model.hardwareType = 112;
        return model;
    }

    // The order of these members matters. The model is made from the library and the bar receives
    // the model's raw pointer, so the bar has to be built last and, as members go in reverse,
    // destroyed first.
    std::shared_ptr<Mobile::DeviceLibrary> library = Mobile::DeviceLibrary::create();
    std::unique_ptr<Mobile::DeviceModel> devices{library->createModel()};
    StationSimulationDeviceTypeWidget bar{devices.get()};
};

// Appending the panel and selecting it are two changes to the list, yet listeners should hear of
// one device only.
TEST_F(DeviceTypeBarTest, ThePanelIsAppendedAndSelectedAndReportedOnce)
{
    QSignalSpy changed(&bar, &StationSimulationDeviceTypeWidget::deviceTypeChanged);
    bar.selectStationDevice(panelModel());
    // The library's devices keep their rows and the panel goes behind them: with n devices it is
    // row n of n + 1.
    ASSERT_EQ(bar.deviceCombo()->count(), library->count() + 1);
    for (int row = 0; row < library->count(); ++row)
        EXPECT_EQ(bar.deviceCombo()->itemText(row), library->device(row).name) << row;
    EXPECT_EQ(bar.deviceCombo()->currentText(), QStringLiteral("Rezar 8"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<DeviceScreenProperties>(), (DeviceScreenProperties{8.0, QSize(1280, 800), 1.0}));
    EXPECT_FALSE(bar.isMobileDevice());
    EXPECT_EQ(bar.rotateAction()->toolTip(), QStringLiteral("Rotate 90\u00B0"));
    EXPECT_FALSE(bar.commitAction()->isVisible());
}

// A new bar has no orientation, and the rotate action does nothing until one is set.
TEST_F(DeviceTypeBarTest, RotatingTurnsBetweenLandscapeAndPortraitUnlessLockedForThePanel)
{
    bar.selectStationDevice(panelModel());
    QSignalSpy turned(&bar, &StationSimulationDeviceTypeWidget::orientationChanged);
    bar.rotateAction()->trigger();
    EXPECT_EQ(bar.orientation(), Touch::Unspecified) << "Unspecified does not turn";
    EXPECT_TRUE(turned.isEmpty());

    bar.setOrientation(Touch::Landscape);
    bar.rotateAction()->trigger();
    bar.rotateAction()->trigger();
    EXPECT_EQ(bar.orientation(), Touch::Landscape);
    // Setting landscape counts as the first signal, turning to portrait as the second and turning
    // back as the third, which is why entry 1 holds portrait.
    ASSERT_EQ(turned.count(), 3);
    EXPECT_EQ(turned[1][0].value<Touch::Orientation>(), Touch::Portrait);

    bar.setOrientationLocked(true);
    EXPECT_FALSE(bar.rotateAction()->isEnabled()) << "the controller dictates the panel's orientation";
    bar.deviceCombo()->setCurrentIndex(0);
    EXPECT_TRUE(bar.rotateAction()->isEnabled()) << "a phone can still be turned";
    EXPECT_TRUE(bar.isMobileDevice());
    // Back on the last row, the panel, the lock applies again. Choosing the phone had only
    // suspended it.
    bar.deviceCombo()->setCurrentIndex(bar.deviceCombo()->count() - 1);
    EXPECT_FALSE(bar.rotateAction()->isEnabled());
}

// No panel row is added, so the list is as long as the library.
TEST_F(DeviceTypeBarTest, AMobileStationStartsOnTheFirstDevice)
{
    StationModel app;
    app.name = QStringLiteral("App");
    app.modelClass = StationModel::MobileTouchApplication;
    // Differs from what the bar should report: the properties checked below come from the first
    // library device.
    app.screenSize = QSize(360, 620);
    app.hardwareType = 113;
    bar.selectStationDevice(app);
    EXPECT_EQ(bar.deviceCombo()->count(), library->count());
    EXPECT_EQ(bar.deviceCombo()->currentIndex(), 0);
    EXPECT_TRUE(bar.isMobileDevice());
    EXPECT_EQ(bar.deviceProperties(), firstMobileDevice());
    korvel::test::saveReviewPicture(&bar, QStringLiteral("station_simulation_device_bar"));
}

// A view alone, with a document of its own.
class DeviceSimulationViewTest : public ::testing::Test
{
protected:
    // The file is closed before the view gets its address, so the complete text is on disk when it
    // is read. Tests look at the status right after this returns, without waiting.
    void load(const QByteArray& qml)
    {
        QFile file(folder.filePath(QStringLiteral("view.qml")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(qml);
        file.close();
        view.setSource(QUrl::fromLocalFile(file.fileName()));
    }
    void showAs(const DeviceScreenProperties& properties, Touch::Orientation orientation)
    {
        // As the station window does: the device first, then the first show sizes the view.
        view.setDeviceProperties(properties, orientation);
        // The spy is attached before the view is shown, so a frame drawn during the showing is
        // counted as well.
        QSignalSpy frame(view.driver(), &OffscreenDeviceWindowDriver::frameReady);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        waitForDrawing(view.driver(), frame);
    }

    QTemporaryDir folder;
    DeviceSimulationView view;
};

// The diagonal sets the scale: 5 inches at 96 dots are 480 dots, and 800 x 480 pixels have a
// diagonal of about 933. The factor of about 0.5145 turns 800 into 411.6 and 480 into 247.0,
// rounded to 412 x 247.
TEST(DeviceSimulationViewSize, TheScreenHasItsPhysicalSize)
{
    // A 5-inch panel of 800 x 480 on a monitor of 96 physical dots per inch.
    EXPECT_EQ(DeviceSimulationView::physicalSizeFor(QSize(800, 480), 5.0, 96.0), QSize(412, 247));
    // Turning the panel swaps the sides and leaves the diagonal, and with it the scale, as it was.
    EXPECT_EQ(DeviceSimulationView::physicalSizeFor(QSize(480, 800), 5.0, 96.0), QSize(247, 412));
    EXPECT_EQ(DeviceSimulationView::physicalSizeFor(QSize(400, 240), 5.0, 96.0), QSize(412, 247))
        << "only the aspect ratio of the pixels counts";
    // Twice the density gives twice the dots, but rounding comes last: 823.2 and 493.9 become 823
    // and 494, not 824 and 494.
    EXPECT_EQ(DeviceSimulationView::physicalSizeFor(QSize(800, 480), 5.0, 192.0), QSize(823, 494));
}

TEST_F(DeviceSimulationViewTest, ClicksArriveInDeviceCoordinatesAndDoubleClicksAfterAPress)
{
    // The document writes each press, double click and key into one string, so the order of events
    // can be checked along with their positions.
    load("import QtQuick\n"
         "Rectangle { color: 'white'; property string log: ''\n"
         "  MouseArea { anchors.fill: parent\n"
         "    onPressed: (m) => parent.log += 'press ' + Math.round(m.x) + ',' + Math.round(m.y) + ';'\n"
         "    onDoubleClicked: (m) => parent.log += 'double ' + Math.round(m.x) + ',' + Math.round(m.y) + ';' }\n"
         "  focus: true; Keys.onPressed: (k) => log += 'key;' }\n");
    ASSERT_EQ(view.status(), DeviceSimulationView::Ready);
    showAs(DeviceScreenProperties{5.0, QSize(800, 480), 1.0}, Touch::Landscape);
    const QSize shown = view.displaySize();
    ASSERT_TRUE(shown.isValid());
    ASSERT_EQ(view.size(), shown);
    // A quarter across and half way down: the two fractions differ, so swapped axes or a missing
    // scale would show in the logged numbers.
    const QPoint quarter(shown.width() / 4, shown.height() / 2);
    QTest::mouseClick(&view, Qt::LeftButton, {}, quarter);
    // With a view of 412 x 247 the widget point is 103,123 and the log should read "press
    // 200,239;", the position in device units.
    const QString expected = QStringLiteral("press %1,%2;")
                                 .arg(qRound(quarter.x() * 800.0 / shown.width()))
                                 .arg(qRound(quarter.y() * 480.0 / shown.height()));
    EXPECT_EQ(view.rootObject()->property("log").toString(), expected);

    view.rootObject()->setProperty("log", QString());
    QTest::mouseDClick(&view, Qt::LeftButton, {}, quarter);
    // The double click leaves the button down in the application's pointer state; the
    // release a user makes next puts it back for the tests that follow.
    if (QGuiApplication::mouseButtons() & Qt::LeftButton)
        QTest::mouseRelease(&view, Qt::LeftButton, {}, quarter);
    // The button state belongs to the application and not to this view, so a button left down
    // would disturb later tests.
    EXPECT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton);
    EXPECT_TRUE(view.rootObject()->property("log").toString().contains(QStringLiteral("press")));
    // The position is cut out of the expected press: 6 characters for the leading word and its
    // space, 7 fewer in length to lose the semicolon too. From "press 200,239;" that leaves
    // "200,239".
    EXPECT_TRUE(view.rootObject()->property("log").toString().endsWith(QStringLiteral("double %1;").arg(expected.mid(6, expected.size() - 7))))
        << view.rootObject()->property("log").toString().toStdString();

    view.rootObject()->setProperty("log", QString());
    // The view gets the focus and the document's root asks for it too, so a silent log shows that
    // the view holds keys back and not that focus was missing.
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_A);
    EXPECT_EQ(view.rootObject()->property("log").toString(), QString()) << "keys never reach the device";
}

// Three ways to have nothing to show: a root that is no visual item, a document that does not
// compile, and no document.
TEST_F(DeviceSimulationViewTest, ADocumentWithoutAnItemRootIsAnError)
{
    QSignalSpy status(&view, &DeviceSimulationView::statusChanged);
    // This document is valid QML and its object can be created, so the view itself has to turn the
    // root down.
    load("import QtQml\nQtObject { }\n");
    EXPECT_EQ(view.status(), DeviceSimulationView::Error);
    EXPECT_EQ(view.rootObject(), nullptr);
    // A single change means the view went straight to the error, without announcing it was ready
    // in between.
    ASSERT_EQ(status.count(), 1);
    load("import QtQuick\nItem { notAProperty: 3 }\n");
    EXPECT_EQ(view.status(), DeviceSimulationView::Error);
    view.setSource(QUrl());
    EXPECT_EQ(view.status(), DeviceSimulationView::Null);
}

TEST_F(DeviceSimulationViewTest, TheDriverBatchesSceneChangesAndRendersAtTheDevicesDensity)
{
    // The step widens the inner square, so the width in a frame tells which of the changes it
    // shows.
    load("import QtQuick\nRectangle { id: r; color: 'red'; property int step: 0\n"
         "  Rectangle { width: 20 + r.step; height: 20; color: 'blue' } }\n");
    showAs(DeviceScreenProperties{6.0, QSize(360, 640), 3.0}, Touch::Portrait);
    OffscreenDeviceWindowDriver* driver = view.driver();
    ASSERT_TRUE(driver->hasFrame());
    EXPECT_EQ(driver->frameImage().size(), QSize(1080, 1920)) << "360 x 640 at ratio 3";

    QSignalSpy frames(driver, &OffscreenDeviceWindowDriver::frameReady);
    // All ten changes are made without returning to the event loop, so the driver can gather them
    // into one frame.
    for (int step = 1; step <= 10; ++step)
        view.rootObject()->setProperty("step", step);
    ASSERT_TRUE(frames.wait(10000));
    // Gives a second frame, if one had been queued, the chance to arrive before the count is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(driver->isRenderPending());
    EXPECT_EQ(frames.count(), 1) << "ten changes, one frame";
    // At step 10 the square is 20 + 10 = 30 wide, 90 pixels at ratio 3. Column 89 is its last and
    // column 90 shows the background; row 30 lies inside its 60 rows. An earlier step would be
    // narrower.
    EXPECT_EQ(driver->frameImage().pixelColor(89, 30), QColor(Qt::blue)) << "the blue square, 30 pixels wide";
    EXPECT_EQ(driver->frameImage().pixelColor(90, 30), QColor(Qt::red));

    frames.clear();
    // Size and ratio repeat what the driver already has, so neither call may schedule a frame.
    driver->setSize(QSize(360, 640));
    driver->setDevicePixelRatio(3.0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(driver->isRenderPending());
    EXPECT_TRUE(frames.isEmpty()) << "the same size renders nothing";

    driver->setSize(QSize());
    EXPECT_FALSE(driver->hasFrame()) << "an empty size has no frame";
    korvel::test::saveReviewPicture(&view, QStringLiteral("station_simulation_view"));
}

// Serves one picture whose pixels the test keeps a copy of: while anything else holds
// them, the copy is not the only one.
class HeldPictureProvider : public QQuickImageProvider
{
public:
    // The picture is taken by value and moved, so the member shares its pixels with the test's
    // image instead of duplicating them.
    explicit HeldPictureProvider(QImage picture) : QQuickImageProvider(Image), m_picture(std::move(picture)) {}

    QImage requestImage(const QString&, QSize* size, const QSize&) override
    {
        if (size)
            *size = m_picture.size();
        // Returning a QImage shares the pixels once more. That reference is what the test follows:
        // it lasts as long as something in the view keeps the picture.
        return m_picture;
    }

private:
    QImage m_picture;
};

// A view showing the picture, drawn once; `cached` as the image's cache property.
std::unique_ptr<DeviceSimulationView> showHeldPicture(const QString& folder, const QImage& picture, bool cached)
{
    auto view = std::make_unique<DeviceSimulationView>();
    // The QML engine takes ownership of the provider, so the provider and its share of the pixels
    // go with the view.
    view->engine()->addImageProvider(QStringLiteral("held"), new HeldPictureProvider(picture));
    QFile file(QDir(folder).filePath(QStringLiteral("picture.qml")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("import QtQuick\nRectangle { color: 'black'\n"
               "  Image { anchors.fill: parent; source: 'image://held/lobby'; fillMode: Image.PreserveAspectFit\n"
               "    cache: " +
               QByteArray(cached ? "true" : "false") + " } }\n");
    file.close();
    view->setSource(QUrl::fromLocalFile(file.fileName()));
    EXPECT_EQ(view->status(), DeviceSimulationView::Ready);
    view->setDeviceProperties(DeviceScreenProperties{5.0, QSize(320, 200), 1.0}, Touch::Landscape);
    QSignalSpy frame(view->driver(), &OffscreenDeviceWindowDriver::frameReady);
    view->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    waitForDrawing(view->driver(), frame);
    // Renders once more on the spot, so the frame read by the caller is certain to be current. The
    // result is checked because a failed render would leave an older frame in place.
    EXPECT_TRUE(view->driver()->renderNow());
    return view;
}

TEST(DeviceSimulationViewPictures, AViewThatGoesLeavesNothingHoldingThePicturesItShowed)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Fitted into 320 x 200, the picture is scaled by 3.125 to 300 x 200 and leaves 10 black
    // columns on either side; the point 160,100 checked below is well inside it.
    QImage picture(96, 64, QImage::Format_RGB32);
    const QColor shade(236, 18, 170);
    picture.fill(shade);

    // Opened and closed again and again, as a user does: each time the picture is shown,
    // and once the view is gone nothing but the test holds its pixels (no copy per view
    // kept for good, no cached one either).
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto view = showHeldPicture(folder.path(), picture, true);
        ASSERT_FALSE(view->driver()->frameImage().isNull());
        EXPECT_EQ(view->driver()->frameImage().pixelColor(160, 100), shade) << "the picture is shown";
        // A QImage is detached when nobody else shares its data. False here proves that the view
        // uses these very pixels, without which the check after the reset would say nothing.
        EXPECT_FALSE(picture.isDetached()) << "the shown picture shares the test's pixels";
        view.reset();
        // Destroying the view has to release the provider, the image item and anything cached; one
        // reference left anywhere keeps this false.
        EXPECT_TRUE(picture.isDetached()) << "the view's copies of the picture went with it";
    }

    // Two views showing it at once, closed one after the other. Qt's picture cache would
    // hand both the same copy, which the first could not free while the second shows it:
    // the theme's zones do not cache theirs.
    auto first = showHeldPicture(folder.path(), picture, false);
    auto second = showHeldPicture(folder.path(), picture, false);
    EXPECT_EQ(second->driver()->frameImage().pixelColor(160, 100), shade);
    first.reset();
    // A fresh render is forced, because the old frame would still show the picture even if its
    // pixels had gone with the first view.
    ASSERT_TRUE(second->driver()->renderNow());
    EXPECT_EQ(second->driver()->frameImage().pixelColor(160, 100), shade) << "still shown by the other";
    second.reset();
    // Checked only after the second view is gone, as until then it holds the pixels rightfully.
    EXPECT_TRUE(picture.isDetached()) << "both views' copies went";
}

} // namespace
} // namespace station_simulation_window_test
