/*
 * Loads whole projects through AppEngine into a real QQuickView and checks the theme window, its
 * QML context, the models and the traffic with a scripted host. The fixture installs a theme in a
 * scratch folder under the same uuid that stationData() puts in the project, then hands the engine
 * a container item; a load needs both. Raw data decides between a full load and a refresh, so the
 * tests pass the same bytes, null bytes, or bytes whose load failed. The last tests check the QML
 * modules that themes import and the version rules of the interface.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickView>
#include <QtTest/QSignalSpy>

#include "appengine/app_engine.h"
#include "appengine/date_time_format.h"
#include "appengine/project_manager.h"
#include "appengine/theme_context.h"
#include "appengine/theme_library.h"
#include "models/project_model.h"
#include "models/scene_object_model.h"
#include "models/space_object_model.h"
#include "models/touch_scene.h"
#include "review_pictures.h"
#include "scripted_comms.h"
#include "touch_project_builder.h"
#include "warning_log.h"

namespace touch_engine_test {

namespace {

// Used twice: installTheme() writes it into theme.json and stationData() into the project, so that
// the project names the installed theme. The two must stay equal.
const QUuid THEME_UUID(QStringLiteral("{5d1e2c3b-0000-4000-8000-0000000000aa}"));

// Each name must be an object in the project's own context and absent from the engine's root
// context.
const char* const CONTEXT_PROPERTIES[] = {
    "dateTime",      "eventDetails", "eventEditProperties", "groupModel",        "project",
    "sceneModel",    "scheduleEditState", "scheduleItems", "scheduleState",     "spaceModel",
    "systemTimeMonitor", "tagModel", "tagSetModel"};

// Six spaces under the project space, a group, a scene and a tag set of two tags.
std::unique_ptr<Touch::ProjectData> stationData()
{
    TouchProjectBuilder builder;
    builder.root(0).space(0, -1, 0, "Building");
    // Read as UTF-8 below, since "Café" holds a letter outside ASCII. With the project space these
    // make the 7 spaces that the tests count.
    const char* const names[] = {"Lobby", "Atrium", "Café", "Gallery", "Hall", "Terrace"};
    for (int i = 0; i < 6; ++i)
        builder.space(i + 1, 0, i + 1, QString::fromUtf8(names[i]));
    builder.group(20, 1, 1, "Downlights").scene(30, 1, 1, "Evening");
    builder.tagSet(1, "Season", 1, true, {{11, "Summer", 1}, {12, "Winter", 2}});
    builder.data().theme.uuid = THEME_UUID;
    return builder.build();
}

} // namespace

// A host: a window whose content item holds the theme, a theme library holding the test
// theme, and the engine over the window's QML engine.
class AppEngineTest : public ::testing::Test
{
protected:
    AppEngineTest()
    {
        // Black differs from the theme's background, so a grabbed pixel shows whether the theme
        // painted there.
        m_view.setColor(Qt::black);
        m_view.resize(480, 320);
        m_container.setParentItem(m_view.contentItem());
        m_container.setSize(QSizeF(480, 320));
        installTheme(QStringLiteral(TOUCH_ENGINE_TOUCH_THEME_DIR));
        engine.setContentContainer(&m_container);
    }

    // Makes the folder's resource file the library's only theme.
    void installTheme(const QString& rccFolder)
    {
        // A fixed folder name makes a second call replace the theme of the first, which is how a
        // test swaps in the broken one.
        const QString folder = m_scratch.path() + QStringLiteral("/themes/theme");
        QDir().mkpath(folder);
        QFile json(folder + QStringLiteral("/theme.json"));
        EXPECT_TRUE(json.open(QIODevice::WriteOnly));
        json.write(QJsonDocument(QJsonObject{{"uuid", THEME_UUID.toString()}, {"name", "Test"}, {"revision", 1}})
                       .toJson());
        // Closing flushes the JSON to disk before the library reads the folder.
        json.close();
        // QFile::copy() never overwrites and would fail on a second install if the old file were
        // still there.
        QFile::remove(folder + QStringLiteral("/theme.rcc"));
        EXPECT_TRUE(QFile::copy(rccFolder + QStringLiteral("/theme.rcc"), folder + QStringLiteral("/theme.rcc")));
        // The library is emptied first, so the count below is 1 after a repeated install too.
        m_library.clear();
        m_library.addFolders({m_scratch.path() + QStringLiteral("/themes")});
        ASSERT_EQ(m_library.count(), 1);
    }

    // Builds fresh project data for each load. By default the raw data is null, which the engine
    // never takes for the project already shown, so load() without an argument is always a full
    // load.
    bool load(const QByteArray& raw = QByteArray())
    {
        auto data = stationData();
        return engine.createProjectContext(data, raw);
    }

    // Counts the entries equal to the whole string, so calls logged with arguments are left out.
    int requestStateCalls() const { return int(comms->calls.count(QStringLiteral("requestState"))); }

    // The engine is declared last because it is built from the library and the view's QML engine.
    // Being destroyed in reverse order, it also goes first, while both still exist.
    QTemporaryDir m_scratch;
    ThemeLibrary m_library{false};
    QQuickView m_view;
    QQuickItem m_container;
    std::shared_ptr<ScriptedComms> comms = std::make_shared<ScriptedComms>();
    Touch::AppEngine engine{m_view.engine(), &m_library};
};

TEST_F(AppEngineTest, LoadsTheThemeWindowIntoTheContainerWithTheProjectsContext)
{
    // One ScriptedComms fills both roles, so its single call list shows everything the engine
    // asks.
    engine.setCommsInterfaces(comms, comms);
    const QByteArray raw("project bytes");
    ASSERT_TRUE(load(raw));
    QQuickItem* root = engine.themeRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->parentItem(), &m_container);
    EXPECT_EQ(root->objectName(), QStringLiteral("projectWindow"));
    EXPECT_TRUE(root->property("windowLoaded").toBool());
    // These values are read back from the theme's own QML, so they show that the models were
    // reachable while it loaded: 7 is the project space and its six children, and the 2 tag rows
    // are Summer and Winter.
    EXPECT_EQ(root->property("spaceCount").toInt(), 7);
    EXPECT_EQ(root->property("pageRows").toInt(), 4);
    EXPECT_EQ(root->property("tagRows").toInt(), 2);
    EXPECT_EQ(root->property("maxOffset").toInt(), 240);
    EXPECT_TRUE(root->property("lowQuality").toBool());
    EXPECT_EQ(requestStateCalls(), 1);
    EXPECT_EQ(engine.projectManager()->rawData(), raw);

    QQmlContext* context = engine.currentContext()->context();
    // As a child of the root context, the project's context can be replaced without leaving its
    // names behind in the engine.
    EXPECT_EQ(context->parentContext(), m_view.engine()->rootContext());
    for (const char* name : CONTEXT_PROPERTIES) {
        EXPECT_NE(context->contextProperty(QString::fromLatin1(name)).value<QObject*>(), nullptr) << name;
        EXPECT_FALSE(m_view.engine()->rootContext()->contextProperty(QString::fromLatin1(name)).isValid()) << name;
    }

    m_view.show();
    const QImage image = m_view.grabWindow();
    korvel::test::saveReviewPicture(image, QStringLiteral("touch_theme_window"));
    ASSERT_EQ(image.size(), QSize(480, 320));
    // The theme's background, not the window's black, fills the container.
    EXPECT_EQ(image.pixelColor(470, 200), QColor(0x18, 0x20, 0x2b));
}

TEST_F(AppEngineTest, TheSameRawDataOnlyRefreshesWhatTheHostReports)
{
    engine.setCommsInterfaces(comms, comms);
    const QByteArray raw("project bytes");
    ASSERT_TRUE(load(raw));
    QSignalSpy cleared(&engine, &Touch::AppEngine::qmlComponentCacheCleared);
    QQuickItem* root = engine.themeRoot();
    // Gives the refresh something to forget: the scene must go from Active back to Inactive
    // although the project stays loaded.
    emit comms->sceneStateChanged(30, Touch::Active);
    // The station's only scene.
    ASSERT_EQ(engine.projectManager()->sceneModel()->rowCount(), 1);
    const std::shared_ptr<Touch::Scene> scene = engine.projectManager()->sceneModel()->sceneAt(0);
    ASSERT_EQ(scene->state(), Touch::Active);
    auto again = stationData();
    EXPECT_TRUE(engine.createProjectContext(again, raw));
    // The data is passed by reference, and a refresh leaves it with the caller. The missing cache
    // signal and the unchanged root item confirm that no load took place.
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(cleared.count(), 0);
    EXPECT_EQ(engine.themeRoot(), root);
    // What the host reported is forgotten, for it to report afresh.
    EXPECT_EQ(engine.projectManager()->sceneModel()->sceneAt(0), scene);
    EXPECT_EQ(scene->state(), Touch::Inactive);

    // Null raw data always loads again.
    EXPECT_TRUE(load());
    EXPECT_EQ(cleared.count(), 1);
    // The first load accounts for one request, so the refresh and the load with null data add only
    // one more between them.
    EXPECT_EQ(requestStateCalls(), 2);

    // Unloading keeps the raw data of the project last shown.
    ASSERT_TRUE(load(raw));
    // Unloads the theme and empties the models but leaves rawData() as it was, so a null root does
    // not imply null raw data.
    engine.clearComponentCache();
    EXPECT_EQ(engine.themeRoot(), nullptr);
    EXPECT_EQ(engine.projectManager()->spaceModel()->rowCount(), 0);
    EXPECT_EQ(engine.projectManager()->rawData(), raw);
}

TEST_F(AppEngineTest, RawDataThatFailedToLoadIsLoadedAgainWhenSentAgain)
{
    // Without a container there is nowhere to put the theme, so the load fails after valid data
    // was supplied.
    engine.setContentContainer(nullptr);
    const QByteArray raw("project bytes");
    EXPECT_FALSE(load(raw));
    EXPECT_EQ(engine.projectManager()->spaceModel()->rowCount(), 0);
    // The failed bytes must not be remembered. If they were, sending them again would count as the
    // project already shown and only refresh an empty engine.
    EXPECT_TRUE(engine.projectManager()->rawData().isNull());

    engine.setContentContainer(&m_container);
    ASSERT_TRUE(load(raw));
    EXPECT_NE(engine.themeRoot(), nullptr);
    EXPECT_EQ(engine.projectManager()->spaceModel()->rowCount(), 7);
}

TEST_F(AppEngineTest, AThemeThatFailsToLoadLeavesNoProjectAndSaysWhy)
{
    // Replaces the working theme that the fixture's constructor installed; the uuid stays the
    // same, so the project still finds it.
    installTheme(QStringLiteral(TOUCH_ENGINE_BROKEN_THEME_DIR));
    engine.setCommsInterfaces(comms, comms);
    // Must exist before the load, whose warnings it collects.
    WarningLog warnings;
    EXPECT_FALSE(load(QByteArray("project bytes")));
    EXPECT_TRUE(warnings.joined().startsWith(QStringLiteral("Theme failed to load\n ")));
    EXPECT_TRUE(warnings.joined().contains(QStringLiteral("VidezAzoz"))) << warnings.joined().toStdString();
    EXPECT_EQ(engine.themeRoot(), nullptr);
    EXPECT_EQ(engine.projectManager()->spaceModel()->rowCount(), 0);
    // The host is connected here, so 0 shows that a failed load stops before asking for state.
    EXPECT_EQ(requestStateCalls(), 0);
}

TEST_F(AppEngineTest, WithoutCommsTheHostIsNotAsked)
{
    // The fixture's comms was never handed to the engine, so the load has to succeed with no host
    // at all.
    ASSERT_TRUE(load());
    EXPECT_EQ(requestStateCalls(), 0);
}

TEST_F(AppEngineTest, HostSettingsReachTheProject)
{
    // Low quality is reported at once after construction.
    EXPECT_EQ(engine.projectManager()->projectModel()->graphicsQuality(), Touch::Low);

    Touch::DateTimeFormat* format = engine.projectManager()->dateTimeFormat();
    QSignalSpy clock(format, &Touch::DateTimeFormat::systemClockVisibilityChanged);
    // Passing the current value must emit nothing; the inverted value then emits once. Reading the
    // value first keeps the check independent of the default.
    engine.setSystemClockVisible(format->systemClockVisible());
    EXPECT_EQ(clock.count(), 0);
    engine.setSystemClockVisible(!format->systemClockVisible());
    EXPECT_EQ(clock.count(), 1);

    QSignalSpy settings(&engine, &Touch::AppEngine::showDeviceSettings);
    // The two signals travel in opposite directions: device settings from the project model out to
    // the engine, blackout from the engine into the project model.
    emit engine.projectManager()->projectModel()->showDeviceSettings();
    EXPECT_EQ(settings.count(), 1);
    QSignalSpy blackout(engine.projectManager()->projectModel(), &Touch::ProjectModel::backlightBlackout);
    emit engine.backlightBlackout();
    EXPECT_EQ(blackout.count(), 1);

    // Scenes a theme activates go to the host, until the host is replaced.
    engine.setCommsInterfaces(comms, comms);
    ASSERT_TRUE(load());
    emit engine.projectManager()->sceneModel()->sceneActivated(30);
    EXPECT_TRUE(comms->calls.contains(QStringLiteral("activateScene 30")));
    auto other = std::make_shared<ScriptedComms>();
    engine.setCommsInterfaces(other, other);
    // Drops the "activateScene 30" logged above, so the next emission alone decides which host
    // hears the scene. The project is not loaded again; replacing the host is enough to move the
    // connection.
    comms->calls.clear();
    emit engine.projectManager()->sceneModel()->sceneActivated(30);
    EXPECT_FALSE(comms->calls.contains(QStringLiteral("activateScene 30")));
    EXPECT_TRUE(other->calls.contains(QStringLiteral("activateScene 30")));
}

TEST_F(AppEngineTest, TheModulesAreRegisteredAsThemesImportThem)
{
    struct Case
    {
        const char* what;
        QByteArray qml;
        QString error; // empty when it loads
    };
    const Case cases[] = {
        {"an enumeration", "import QtQml\nimport Touch 1.0\nQtObject { property int v: Touch.Sunset }", {}},
        {"creating the enumerations", "import Touch 1.0\nTouch {}", QStringLiteral("Error: Cannot create enum")},
        {"a newer module", "import VidezAzoz 1.1\nPaginatingModel {}", QStringLiteral("VidezAzoz")},
        {"a newer enumeration module", "import QtQml\nimport Touch 2.0\nQtObject {}", QStringLiteral("Touch")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QQmlComponent component(m_view.engine());
        // The source is given inline with an empty URL, so the imports can only be met by modules
        // registered with the engine, not by files beside the document.
        component.setData(c.qml, QUrl());
        std::unique_ptr<QObject> object(component.create());
        if (c.error.isEmpty()) {
            ASSERT_NE(object, nullptr) << component.errorString().toStdString();
            // Only the enumeration case gets here, and 3 is the value of Touch.Sunset that themes
            // see.
            EXPECT_EQ(object->property("v").toInt(), 3);
        } else {
            EXPECT_EQ(object, nullptr);
            EXPECT_TRUE(component.errorString().contains(c.error)) << component.errorString().toStdString();
        }
    }

    // Each type must be creatable from a bare "{}", so none may come to need a property set at
    // creation.
    const char* const types[] = {"Boolean", "CalendarData", "DateListModel", "EditEventModelsAndConstants",
                                 "GridLineCanvas", "Group", "GroupSortFilterModel", "MultiSelectionModel",
                                 "NumericListModel", "PaginatingModel", "Scene", "SceneSortFilterModel",
                                 "ScheduleItemList", "ObjectVisibilityModel", "Space", "SpaceGroupModel",
                                 "SpaceSortFilterModel", "Tag", "TagFilterModel", "TagSet", "TagSetFilterModel"};
    for (const char* type : types) {
        QQmlComponent component(m_view.engine());
        component.setData(QByteArray("import VidezAzoz 1.0\n") + type + " {}", QUrl());
        std::unique_ptr<QObject> object(component.create());
        EXPECT_NE(object, nullptr) << type << ": " << component.errorString().toStdString();
    }
}

TEST(ThemeContextFactory, ServesOnlyMajorVersionOne)
{
    QQmlEngine qml;
    ThemeLibrary library(false);
    Touch::ProjectManager manager(&library);
    // Majors on both sides of 1 give null rather than a context of the nearest version.
    EXPECT_EQ(Touch::ThemeContextFactory(qml.rootContext(), &manager, nullptr).createContext({2, 0}), nullptr);
    EXPECT_EQ(Touch::ThemeContextFactory(qml.rootContext(), &manager, nullptr).createContext({0, 1}), nullptr);
}

TEST(InterfaceVersionMap, KeepsTheHighestMinorOfEachMajor)
{
    Touch::InterfaceVersionMap map;
    EXPECT_TRUE(map.isEmpty());
    // Major 0 is not recorded: the map stays empty after 0.5, and 0.0 is unsupported below.
    map.addSupportedVersion({0, 5});
    EXPECT_TRUE(map.isEmpty());
    map.addSupportedVersion({1, 1});
    // Arrives after 1.1 and must not lower it, so 1.1 stays supported.
    map.addSupportedVersion({1, 0});
    map.addSupportedVersion({3, 2});
    struct Case
    {
        uint16_t major;
        uint8_t minor;
        bool supported;
    };
    // A version is supported when its major is known and its minor is no higher than the recorded
    // one: 3.2 passes, 3.3 does not, and 2.0 fails although majors 1 and 3 exist. The minor is
    // cast for the message because a uint8_t would print as a character.
    for (const Case& c : {Case{1, 0, true}, Case{1, 1, true}, Case{1, 2, false}, Case{2, 0, false},
                          Case{3, 2, true}, Case{3, 3, false}, Case{0, 0, false}})
        EXPECT_EQ(map.isSupported({c.major, c.minor}), c.supported) << c.major << "." << int(c.minor);
    // A higher minor does replace the recorded one, raising major 1 from 1 to 4.
    map.addSupportedVersion({1, 4});
    EXPECT_TRUE(map.isSupported({1, 4}));
}

} // namespace touch_engine_test
