/*
 * Runs touch station previews with the theme installed beside the program, and with a deliberately
 * broken one. The fixture fills the theme library, adds stations and opens their windows through
 * the simulation manager. Loading and painting happen later than the calls that cause them, so the
 * tests wait for a signal or a frame before they look at the QML items or click them. Presses are
 * followed from the preview into playback and back to the button, and stopping must destroy the
 * windows.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtQuick/QQuickItem>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "appengine/app_engine.h"
#include "appengine/simulation/simulated_station_comms_interface.h"
#include "models/scene_object_model.h"
#include "project/application_folders.h"
#include "review_pictures.h"
#include "station_simulation_test_support.h"
#include "widgets/stations/device_simulation_view.h"
#include "widgets/stations/offscreen_device_window_driver.h"
#include "widgets/stations/station_simulation_widget.h"

namespace shipped_theme_simulation_test {
namespace {

// Has to match the id of the theme in the program's themes folder; SetUp stops the test if the
// library does not hold it.
const QUuid SHIPPED_THEME(QStringLiteral("{0c1a7e5d-3b9f-4e2a-8d64-5f2b9a71c3e8}"));

// Searches depth first and returns the first item with that name, or null. It follows
// childItems(), the visual tree, because an item shown inside another need not be its QObject
// child, and findChild would then miss it.
QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// The station previews of the project run the theme installed beside the program.
class ShippedThemeSimulationTest : public station_simulation_test::StationSimulationTest
{
protected:
    // The base class comes first because the engine is used right after it. Clearing the library
    // leaves only what the installed folder provides, and a failed ASSERT here keeps the test body
    // from running.
    void SetUp() override
    {
        StationSimulationTest::SetUp();
        engine->touchThemeLibrary()->clear();
        engine->touchThemeLibrary()->addFolders(
            {ApplicationFolders::themesFolder(QCoreApplication::applicationDirPath())});
        ASSERT_TRUE(engine->touchThemeLibrary()->contains(SHIPPED_THEME));
    }

    // A station of the shipped theme with the pages of a new station (the welcome page)
    // and the scene page of its space.
    Archive::ObjectId addShippedStation(int32_t space)
    {
        // The station is added first and then edited in a commit of its own. The page key carries
        // the station's own space, so the one SceneRecall page belongs to that space, and the
        // assignment replaces all page sets with this single one.
        const Archive::ObjectId station = addStation(space);
        commit([&] {
            auto edited = Archive::edit<TouchStation>(station);
            edited->theme = {SHIPPED_THEME, 1};
            PageSet pages;
            pages.fixturePages[Touch::FixturePageKey{0, uint32_t(space)}] = {PageEntry{Touch::SceneRecall, 0}};
            edited->pageSets = {pages};
        });
        return station;
    }

    // Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
    // The result may be null, so callers check it before going on.
    StationSimulationWidget* open(Archive::ObjectId station)
    {
        manager()->openStation(int(station));
        flush();
        StationSimulationWidget* window = manager()->window(int(station));
        EXPECT_NE(window, nullptr);
        if (window)
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return window;
    }

    // The next frame of the preview: what the last change laid out is painted.
    static bool waitForFrame(StationSimulationWidget* window)
    {
        // The spy counts only frames that arrive after this line, so call it straight after the
        // change it should show. The wait gives up after five seconds and returns false.
        QSignalSpy frame(window->view()->driver(), &OffscreenDeviceWindowDriver::frameReady);
        return frame.wait(5000);
    }

    // A real click on the preview window over the item's centre.
    static void click(StationSimulationWidget* window, QQuickItem* item)
    {
        ASSERT_NE(item, nullptr);
        // The item's centre is in device coordinates, while the view may show the device at
        // another size. With a device 800 wide shown 400 wide, a centre at x 200 is clicked at x
        // 100.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        const QSize device = window->view()->driver()->size();
        const QSize shown = window->view()->displaySize();
        const QPoint onView(int(centre.x() * shown.width() / device.width()),
                            int(centre.y() * shown.height() / device.height()));
        QTest::mouseClick(window->view(), Qt::LeftButton, {}, onView);
    }
};

TEST_F(ShippedThemeSimulationTest, APressedSceneButtonStartsTheSceneAndItsStateComesBack)
{
    const int32_t scene = makeStatic(childB);
    const Archive::ObjectId station = addShippedStation(childB);
    StationSimulationWidget* window = open(station);
    ASSERT_NE(window, nullptr);
    // The spy is set up after the window opens and still catches the signal, since loading starts
    // after a delay; the wait allows five times that delay.
    QSignalSpy loaded(window, &StationSimulationWidget::projectLoaded);
    ASSERT_TRUE(loaded.wait(StationSimulationWidget::LOAD_DELAY_MS * 5));
    ASSERT_TRUE(simulating());
    QQuickItem* theme = window->appEngine()->themeRoot();
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->objectName(), QStringLiteral("projectWindow"));
    ASSERT_TRUE(waitForFrame(window));

    // A new station opens on its welcome page; its space is one press away.
    click(window, findItem(theme, QStringLiteral("nav_spaces")));
    ASSERT_TRUE(waitForFrame(window));
    EXPECT_EQ(theme->property("page").toString(), QStringLiteral("space"));
    // The theme names its scene buttons after the scene, so the name is taken from the model that
    // the preview itself uses.
    const QString name = window->sceneObjectModel()->sceneName(Touch::SceneId(scene));
    QQuickItem* button = findItem(theme, QStringLiteral("sceneButton_") + name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    // Checked before the press, so that the lit state at the end is known to be a change.
    EXPECT_FALSE(button->property("checked").toBool());
    click(window, button);
    // The press reaches playback at once. The button's own state is looked at only after the
    // report below has been delivered and a frame painted.
    EXPECT_EQ(PlaybackAPI::spaceState(childB).currentScene, scene);

    // The engine's report of the scene's new state lights the button.
    manager()->commsInterface(int(station))->onSpaceStateChanged(uint32_t(childB), uint32_t(scene), 1);
    ASSERT_TRUE(waitForFrame(window));
    EXPECT_TRUE(button->property("checked").toBool());
    korvel::test::saveReviewPicture(window, QStringLiteral("clarity_simulation_scene_active"));
}

TEST_F(ShippedThemeSimulationTest, AThemeThatFailsToLoadIsNamedOnThePreview)
{
    // A theme whose resource file is no resource file at all.
    const QString folder = themes.path() + QStringLiteral("/themes/broken");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QUuid broken(QStringLiteral("{00000000-0000-4000-8000-0000000000bb}"));
    QFile manifest(folder + QStringLiteral("/theme.json"));
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    manifest.write(QJsonDocument(QJsonObject{{"uuid", broken.toString()}, {"name", "Broken"}, {"revision", 1}}).toJson());
    manifest.close();
    QFile rcc(folder + QStringLiteral("/theme.rcc"));
    ASSERT_TRUE(rcc.open(QIODevice::WriteOnly));
    rcc.write("not a resource file");
    rcc.close();
    engine->touchThemeLibrary()->clear();
    engine->touchThemeLibrary()->addFolders({themes.path() + QStringLiteral("/themes")});
    // The manifest is valid, so the library accepts the theme; the bad resource file comes to
    // light only when a preview loads it.
    ASSERT_TRUE(engine->touchThemeLibrary()->contains(broken));

    const Archive::ObjectId station = addStation(childB);
    commit([&] { Archive::edit<TouchStation>(station)->theme = {broken, 1}; });
    StationSimulationWidget* window = open(station);
    ASSERT_NE(window, nullptr);
    QSignalSpy failed(window, &StationSimulationWidget::projectFailed);
    ASSERT_TRUE(failed.wait(StationSimulationWidget::LOAD_DELAY_MS * 5));
    QQuickItem* status = findItem(window->view()->rootObject(), QStringLiteral("status"));
    ASSERT_NE(status, nullptr);
    // The item exists while loading too, so its text must have moved on from the loading message
    // before the theme's name is looked for.
    EXPECT_NE(status->property("text").toString(), QStringLiteral("Loading preview..."));
    EXPECT_TRUE(status->property("text").toString().contains(QStringLiteral("\"Broken\""))) << "the theme is named";
    ASSERT_TRUE(waitForFrame(window));
    korvel::test::saveReviewPicture(window, QStringLiteral("clarity_simulation_theme_failed"));

    // Without any theme the preview says so too.
    engine->touchThemeLibrary()->clear();
    // The same status item is read again without a wait, so the reload must keep that item and set
    // its text before it returns.
    window->reloadProject();
    EXPECT_TRUE(status->property("text").toString().startsWith(QStringLiteral("No touch theme is installed")));
}

TEST_F(ShippedThemeSimulationTest, StoppingTheSimulationClosesEveryPreview)
{
    // A QPointer turns null when its object is deleted, which lets the test ask about the windows
    // after they are gone.
    const QPointer<StationSimulationWidget> first = open(addShippedStation(childB));
    const QPointer<StationSimulationWidget> second = open(addShippedStation(childC));
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(simulating());
    stop();
    // deleteLater() takes effect only when such events are delivered, and no event loop is running
    // in the test body, so they are sent by hand. Without this the pointers could still be set
    // below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(simulating());
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(manager()->simulationCount(), 0u);
}

} // namespace
} // namespace shipped_theme_simulation_test
