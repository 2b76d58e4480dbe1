/*
 * Loads the installed theme into the real touch engine, draws it in a QQuickView and checks what a
 * user of the station would see and press. A test builds a project with stationData, hands it to a
 * ShippedThemeHost, then opens pages through the theme's own QML function or by mouse clicks.
 * Items are found by object name in the visual item tree, so those names and the root's properties
 * are the contract between the theme and these tests. A frame is rendered before each lookup by
 * name, because geometry read earlier could belong to the previous page. Presses are verified
 * through the call list of the scripted comms object that the host shares with the engine.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QUuid>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickView>
#include <QtTest/QTest>

#include "appengine/app_engine.h"
#include "appengine/theme_library.h"
#include "models/station_library.h"
#include "project/application_folders.h"
#include "review_pictures.h"
#include "scripted_comms.h"
#include "simulation/mobile_devices.h"
#include "touch_project_builder.h"
#include "warning_log.h"

namespace shipped_touch_theme_test {
namespace {

using touch_engine_test::ScriptedComms;
using touch_engine_test::TouchProjectBuilder;
using touch_engine_test::WarningLog;

// The installation test looks this id up in the themes folder and stationData writes it into the
// project, so one constant decides which theme all the tests work on.
const QUuid SHIPPED_THEME(QStringLiteral("{0c1a7e5d-3b9f-4e2a-8d64-5f2b9a71c3e8}"));

// One station screen: the model's name, its logical size as the theme sees it and its
// diagonal in inches.
struct Screen
{
    QString name;
    QSize size;
    // Must be above zero before pixelsPerMillimetre is called, since it is the divisor there;
    // stationScreens replaces a zero from its table before it builds a Screen.
    double diagonal = 0.0;

    // Divides the diagonal in pixels by the diagonal in millimetres. For 800 x 480 at 5 inches
    // that is 933 / 127, about 7.35 pixels per millimetre. Swapping width and height leaves the
    // result unchanged, so a portrait screen can share its landscape diagonal.
    double pixelsPerMillimetre() const
    {
        return std::hypot(size.width(), size.height()) / (diagonal * 25.4);
    }
};

// Yields two entries per model, as the file gives it and turned by 90 degrees. A model that can't
// be read is recorded as a failure and skipped, so the remaining screens are still tested.
std::vector<Screen> stationScreens()
{
    std::vector<Screen> screens;
    // A diagonal of 0.0 marks the model whose physical size is taken from the device list instead.
    const struct
    {
        const char* file;
        double diagonal;
    } models[] = {{"touch5.json", 5.0}, {"touch8.json", 8.0}, {"touch_app.json", 0.0}};
    for (const auto& entry : models) {
        const auto model = StationLibrary::readModelFile(QStringLiteral(":/station_models/") + QLatin1String(entry.file));
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so can't be
        // used in a function that returns a vector. The check after it is what keeps the empty
        // optional from being read.
        EXPECT_TRUE(model.has_value()) << entry.file;
        if (!model)
            continue;
        // The mobile application runs on the phones of the device list; the first stands
        // for them.
        const double diagonal = entry.diagonal > 0 ? entry.diagonal : Mobile::builtInDevices().front().screen.diagonal;
        const QSize size = model->screenSize;
        screens.push_back({model->name, size, diagonal});
        screens.push_back({model->name + QStringLiteral(" portrait"), size.transposed(), diagonal});
    }
    return screens;
}

// Looks at the ancestors only: an item that clips its own content but sits in no clipping parent
// still counts as outside.
bool insideClip(const QQuickItem* item)
{
    for (const QQuickItem* parent = item->parentItem(); parent; parent = parent->parentItem()) {
        if (parent->clip())
            return true;
    }
    return false;
}

// Makes the screen name usable in a picture's file name: "Panel portrait" becomes
// "panel_portrait". The name is copied first because replace() changes the string it is called on.
QString pictureName(const Screen& screen)
{
    return QString(screen.name).replace(QLatin1Char(' '), QLatin1Char('_')).toLower();
}

// A station of a building: a lobby with scenes, a group and every override page; an atrium
// and a hall below it; tag sets; the welcome page, the spaces, tags and schedule pages.
std::unique_ptr<Touch::ProjectData> stationData(uint8_t skin, Touch::WelcomePageZoneMode zoneA,
                                                Touch::WelcomePageZoneMode zoneB)
{
    // Only the lobby is given this full set. The atrium and the hall are created without pages, so
    // tests that walk through the space tabs have to open space 1.
    const TouchProjectBuilder::Pages everyPage{PageEntry{Touch::SceneRecall, Touch::SceneRecallShowOffScene},
                                               PageEntry{Touch::IntensityMaster, 0},
                                               PageEntry{Touch::IntensityOverride, 0},
                                               PageEntry{Touch::ColourOverride, 0},
                                               PageEntry{Touch::ColourTemperatureOverride, 0}};
    TouchProjectBuilder builder;
    // The second number is the parent: -1 for the lobby, 1 for the two spaces under it. The press
    // on childSpace_Atrium depends on this and expects to land on space 2.
    builder.root(1).space(1, -1, 1, QStringLiteral("Lobby"), everyPage);
    builder.space(2, 1, 2, QStringLiteral("Atrium")).space(3, 1, 3, QStringLiteral("Conference hall"));
    // Tests reach this group in two ways, by id 20 in the page table and by the object name
    // group_Downlights, so neither can change alone.
    builder.group(20, 1, 1, QStringLiteral("Downlights"),
                  {PageEntry{Touch::IntensityOverride, 0}, PageEntry{Touch::ColourOverride, 0},
                   PageEntry{Touch::ColourTemperatureOverride, 0}});
    builder.group(21, 1, 2, QStringLiteral("Facade"));
    // The index gives both the id and the order: "Evening" at index 3 becomes scene 103, which the
    // schedule event below and the press test both name. The welcome test expects six scene
    // buttons, so a scene added here changes that count too.
    const char* const lobbyScenes[] = {"Off", "Morning", "Day", "Evening", "Night", "Reception"};
    for (int i = 0; i < 6; ++i)
        builder.scene(100 + i, 1, i, QString::fromUtf8(lobbyScenes[i]));
    builder.scene(110, 2, 1, QStringLiteral("Bright")).scene(111, 2, 2, QStringLiteral("Soft"));
    builder.scene(120, 3, 1, QStringLiteral("Presentation")).scene(121, 3, 2, QStringLiteral("Meeting"));
    builder.tagSet(1, QStringLiteral("Occupancy"), 1, true, {{11, QStringLiteral("Open"), 1}, {12, QStringLiteral("Closed"), 2}});
    // With the two occupancy tags this makes six tags, the number of tag buttons the welcome test
    // expects. Tag 22 is "Summer", used by the morning event and by the press test.
    builder.tagSet(2, QStringLiteral("Season"), 2, true,
                   {{21, QStringLiteral("Spring"), 1}, {22, QStringLiteral("Summer"), 2},
                    {23, QStringLiteral("Autumn"), 3}, {24, QStringLiteral("Winter"), 4}});
    // The remaining settings are written straight into the builder's data, which has to happen
    // before build() returns the project.
    Touch::ProjectData& data = builder.data();
    PageSet& pages = data.pageSets.front();
    pages.projectPages = {PageEntry{Touch::Welcome, 0}, PageEntry{Touch::Spaces, 0}, PageEntry{Touch::Tags, 0},
                          PageEntry{Touch::Schedule, 0}};
    pages.welcome.zoneA = WelcomePageZoneSettings();
    // The text beside each mode is filled in whatever the mode is, so a caller varies a zone by
    // its mode alone.
    pages.welcome.zoneA.mode = zoneA;
    pages.welcome.zoneA.data = QStringLiteral("Welcome to the Lobby");
    pages.welcome.zoneB = WelcomePageZoneSettings();
    pages.welcome.zoneB.mode = zoneB;
    pages.welcome.zoneB.data = QStringLiteral("Good evening");
    // No particular start page is chosen here, and the page test expects the theme to open on its
    // welcome page in that case.
    pages.defaultPage = PageIdentifier();
    // Today's evening scene, and a season tag set every morning.
    data.events.push_back({4, Touch::ProjectData::EventEntry::TARGET_SCENE, 103, false});
    // The first number is the event id. Events 4 and 5 are the ones the host's scripted schedule
    // refers to in its two instances, so the ids must agree in both places.
    data.events.push_back({5, Touch::ProjectData::EventEntry::TARGET_TAG, 22, true});
    data.theme.uuid = SHIPPED_THEME;
    data.defaultSkin = skin;
    return builder.build();
}

// A station screen of the size, showing the shipped theme through the touch engine.
class ShippedThemeHost
{
public:
    // Prepares everything the engine needs before load(): the themes folder, a container of the
    // right size and the comms with today's schedule. The theme root is available through root()
    // once load() has succeeded.
    explicit ShippedThemeHost(const QSize& size)
    {
        m_library.addFolders({ApplicationFolders::themesFolder(QCoreApplication::applicationDirPath())});
        m_view.setColor(Qt::black);
        m_view.resize(size);
        m_container.setParentItem(m_view.contentItem());
        // A plain item takes no size from its parent, so it is given the screen size explicitly;
        // the page test requires the theme root to match that size exactly.
        m_container.setSize(QSizeF(size));
        m_engine.setContentContainer(&m_container);
        const QDate today = QDate::currentDate();
        comms->schedule = ScriptedComms::Schedule{};
        // Each instance is start, duration in seconds and event id. They are placed on the current
        // day so that a page showing today has something to list: event 5 runs for one minute from
        // 07:00, event 4 for 4 * 3600 = 14400 seconds, from 18:30 to 22:30.
        comms->schedule->instances = {{QDateTime(today, QTime(7, 0)).toSecsSinceEpoch(), 60, 5},
                                      {QDateTime(today, QTime(18, 30)).toSecsSinceEpoch(), 4 * 3600, 4}};
        // The same scripted object is passed for both interfaces, so all the calls the theme
        // causes can be read from one list.
        m_engine.setCommsInterfaces(comms, comms);
    }

    // Takes ownership of the project, so whatever a test wants to alter in it, such as the access
    // code, must be set before this call. False means the theme could not be brought up, and
    // callers stop there.
    bool load(std::unique_ptr<Touch::ProjectData> data) { return m_engine.createProjectContext(data, QByteArray()); }
    QQuickItem* root() const { return m_engine.themeRoot(); }
    QQuickView& view() { return m_view; }
    const ThemeLibrary& library() const { return m_library; }

    // Opens a page as the theme's own navigation does.
    void go(const QString& page, int objectId = -1, const QString& tab = QString())
    {
        // A QML function with untyped parameters is seen from C++ as a method taking QVariants,
        // which is why each argument is wrapped. An object id of -1 stands for a page that belongs
        // to no space or group.
        QMetaObject::invokeMethod(root(), "go", Q_ARG(QVariant, page), Q_ARG(QVariant, objectId), Q_ARG(QVariant, tab));
    }

    // A frame renders: what the last change laid out is in place.
    void settle() { m_view.grabWindow(); }

    // Renders first, so that items and positions resulting from the last change are in place, then
    // searches from the theme root. Before a successful load the root is null and so is the
    // result.
    QQuickItem* find(const QString& name) { settle(); return find(root(), name); }

    // Depth first over the visual children; the first match wins. Hidden items are found as well,
    // so a result proves that the item exists, not that it is shown, and tests check isVisible()
    // separately.
    static QQuickItem* find(QQuickItem* item, const QString& name)
    {
        if (!item)
            return nullptr;
        if (item->objectName() == name)
            return item;
        for (QQuickItem* child : item->childItems()) {
            if (QQuickItem* found = find(child, name))
                return found;
        }
        return nullptr;
    }

    // The visible items whose object name starts with the prefix.
    static void collectVisible(QQuickItem* item, const QString& prefix, std::vector<QQuickItem*>& found)
    {
        // In Qt Quick an item is not visible when its parent isn't, so a hidden item ends the
        // descent without missing anything. This is what keeps the buttons of hidden pages out of
        // the counts.
        if (!item || !item->isVisible())
            return;
        // A match does not stop the descent, so matching items nested inside it are collected too.
        // Results are appended, which lets a caller gather several prefixes in one vector.
        if (item->objectName().startsWith(prefix))
            found.push_back(item);
        for (QQuickItem* child : item->childItems())
            collectVisible(child, prefix, found);
    }

    // Sends a real mouse press to the centre of the item, so anything lying over it receives the
    // press instead. A null item is recorded as a failure and leaves this function only; the
    // calling test goes on to its next line.
    void click(QQuickItem* item)
    {
        ASSERT_NE(item, nullptr);
        settle();
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&m_view, Qt::LeftButton, {}, centre.toPoint());
    }

    // Public because tests read the recorded calls from it; the engine shares ownership.
    std::shared_ptr<ScriptedComms> comms = std::make_shared<ScriptedComms>();

private:
    ThemeLibrary m_library{false};
    QQuickView m_view;
    QQuickItem m_container;
    // Declared last because its initialiser uses the view's QML engine and the library. Members
    // are destroyed in reverse order, so the engine also goes before both of them and before the
    // container it fills.
    Touch::AppEngine m_engine{m_view.engine(), &m_library};
};

} // namespace

// Examines the installed folder through the library alone, without starting an engine, so a
// packaging mistake shows up here apart from any QML problem.
TEST(ShippedTouchThemeTest, IsInstalledBesideTheProgramWithItsSkinsAndPreviews)
{
    ThemeLibrary library(false);
    library.addFolders({ApplicationFolders::themesFolder(QCoreApplication::applicationDirPath())});
    ASSERT_TRUE(library.contains(SHIPPED_THEME));
    EXPECT_EQ(library.firstThemeUuid(), SHIPPED_THEME) << "a new station gets it";
    const ThemeInfo* theme = library.findByUuid(SHIPPED_THEME);
    // Fatal, because the lines below dereference the pointer.
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->name, QStringLiteral("Clarity"));
    EXPECT_GE(theme->revision, 1);
    EXPECT_EQ(library.skinName(SHIPPED_THEME, 0), QStringLiteral("Light"));
    EXPECT_EQ(library.skinName(SHIPPED_THEME, 1), QStringLiteral("Dark"));
    const ThemeFiles files = library.themeFiles(SHIPPED_THEME);
    EXPECT_FALSE(ThemeLibrary::previewFilePath(files).isEmpty());
    for (const uint8_t skin : {uint8_t(0), uint8_t(1)}) {
        // Checked before at() is used on the same key, which needs the entry to exist.
        ASSERT_TRUE(files.skinPreviews.contains(skin));
        EXPECT_FALSE(ThemeLibrary::fileInsideFolder(files.path, files.skinPreviews.at(skin)).isEmpty());
    }
    EXPECT_FALSE(library.rccFilePath(SHIPPED_THEME).isEmpty());
}

// Every page at every station size in both skins: loaded without a warning, every touch
// target at least 9 mm on the station's screen, and a picture for review.
TEST(ShippedTouchThemeTest, LoadsWithoutWarningsOnEveryStationScreenInBothSkins)
{
    // The first three columns are the arguments for go(), the last is the object name that must be
    // visible afterwards. Id 1 is the lobby and 20 its downlights group from stationData.
    const struct
    {
        const char* page;
        int objectId;
        const char* tab;
        const char* visibleItem;
    } pages[] = {
        {"welcome", -1, "", "welcomePage"},
        {"spaces", -1, "", "spacesPage"},
        {"space", 1, "scenes", "spaceScenes"},
        {"space", 1, "intensity", "spaceMaster"},
        {"space", 1, "colour", "spacePage"},
        {"space", 1, "white", "spacePage"},
        {"space", 1, "areas", "spaceAreas"},
        {"group", 20, "", "groupPage"},
        {"tags", -1, "", "tagsPage"},
        {"schedule", -1, "", "schedulePage"},
    };
    // Prefixes are used since the rest of the name comes from the project, as in
    // sceneButton_Evening. A new kind of button has its size checked once its prefix is listed
    // here.
    const QStringList targets{QStringLiteral("nav_"),         QStringLiteral("sceneButton_"),
                              QStringLiteral("spaceButton_"), QStringLiteral("spaceTab_"),
                              QStringLiteral("tagButton_"),   QStringLiteral("childSpace_"),
                              QStringLiteral("group_"),       QStringLiteral("swatch"),
                              QStringLiteral("backButton"),   QStringLiteral("suppressSchedule")};
    // Three models in two orientations, two skins and ten pages give 120 pages when all the model
    // files can be read.
    for (const Screen& screen : stationScreens()) {
        for (const uint8_t skin : {uint8_t(0), uint8_t(1)}) {
            const QString where = QStringLiteral("%1 skin %2").arg(screen.name).arg(skin);
            // Created before the host, so that it is in place while the engine starts and the
            // theme loads.
            WarningLog warnings;
            ShippedThemeHost host(screen.size);
            ASSERT_TRUE(host.load(stationData(skin, Touch::TextAndTime, Touch::ScenesPanel))) << where.toStdString();
            ASSERT_NE(host.root(), nullptr);
            EXPECT_EQ(host.root()->size(), QSizeF(screen.size)) << where.toStdString();
            EXPECT_EQ(host.root()->property("dark").toBool(), skin == 1);
            EXPECT_EQ(host.root()->property("page").toString(), QStringLiteral("welcome")) << "it opens on its welcome page";
            host.view().show();
            // The 9 mm expressed in this screen's pixels; at 7.35 pixels per millimetre a target
            // needs at least 66 pixels on its shorter side.
            const double minimum = 9.0 * screen.pixelsPerMillimetre();
            for (const auto& page : pages) {
                host.go(QLatin1String(page.page), page.objectId, QLatin1String(page.tab));
                const QString shown = where + QStringLiteral(" ") + QLatin1String(page.page) + QLatin1String(page.tab);
                QQuickItem* item = host.find(QLatin1String(page.visibleItem));
                ASSERT_NE(item, nullptr) << shown.toStdString();
                EXPECT_TRUE(item->isVisible()) << shown.toStdString();
                std::vector<QQuickItem*> buttons;
                // The find() above has rendered a frame, so the sizes read from here on belong to
                // the page just opened.
                for (const QString& prefix : targets)
                    ShippedThemeHost::collectVisible(host.root(), prefix, buttons);
                // Without this the loop below would pass on a page where no target was found at
                // all.
                EXPECT_FALSE(buttons.empty()) << shown.toStdString();
                for (QQuickItem* button : buttons) {
                    EXPECT_GE(std::min(button->width(), button->height()), minimum)
                        << shown.toStdString() << " " << button->objectName().toStdString();
                    // Nothing runs off the right edge of the screen, but for the rows that
                    // scroll inside their own clip.
                    const QRectF onScreen = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
                    if (!insideClip(button)) {
                        // Half a pixel is allowed for fractional layout positions: on a screen 800
                        // wide a right edge at 800.5 passes and one at 801 fails.
                        EXPECT_LE(onScreen.right(), screen.size.width() + 0.5)
                            << shown.toStdString() << " " << button->objectName().toStdString();
                    }
                }
                // Page and tab are joined without a separator, so the lobby's colour tab gives a
                // name ending in "spacecolour". Screen, skin, page and tab together keep one
                // picture from replacing another.
                korvel::test::saveReviewPicture(host.view().grabWindow(),
                                                QStringLiteral("clarity_%1_%2_%3%4")
                                                    .arg(pictureName(screen), skin == 1 ? "dark" : "light",
                                                         QLatin1String(page.page), QLatin1String(page.tab)));
            }
            // Read once after all ten pages, so the message names the screen and skin but not the
            // page that caused the warning.
            EXPECT_TRUE(warnings.joined().isEmpty()) << where.toStdString() << ": " << warnings.joined().toStdString();
        }
    }
}

// The welcome page's zones in each mode, at the smallest panel and the phone.
TEST(ShippedTouchThemeTest, ShowsEveryKindOfWelcomeZone)
{
    // In this table the tags panel occurs in zone B only, and the tag count below relies on that
    // by looking at zone B alone.
    const struct
    {
        Touch::WelcomePageZoneMode a;
        Touch::WelcomePageZoneMode b;
        const char* name;
    } zones[] = {
        {Touch::Nothing, Touch::Nothing, "none"},
        {Touch::Text, Touch::Nothing, "text"},
        {Touch::TextAndTime, Touch::TagsPanel, "time_tags"},
        {Touch::ScenesPanel, Touch::Text, "scenes_text"},
    };
    for (const QSize size : {QSize(800, 480), QSize(360, 620)}) {
        for (const auto& zone : zones) {
            WarningLog warnings;
            ShippedThemeHost host(size);
            ASSERT_TRUE(host.load(stationData(0, zone.a, zone.b)));
            QQuickItem* a = host.find(QStringLiteral("welcomeZoneA"));
            QQuickItem* b = host.find(QStringLiteral("welcomeZoneB"));
            // Both zone items must exist even in mode Nothing; the mode decides only whether they
            // are visible.
            ASSERT_NE(a, nullptr);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(a->isVisible(), zone.a != Touch::Nothing) << zone.name;
            EXPECT_EQ(b->isVisible(), zone.b != Touch::Nothing) << zone.name;
            std::vector<QQuickItem*> scenes;
            ShippedThemeHost::collectVisible(host.root(), QStringLiteral("sceneButton_"), scenes);
            EXPECT_EQ(scenes.size(), (zone.a == Touch::ScenesPanel || zone.b == Touch::ScenesPanel) ? 6u : 0u)
                << zone.name << ": the station space's scenes, the off scene included";
            std::vector<QQuickItem*> tags;
            ShippedThemeHost::collectVisible(host.root(), QStringLiteral("tagButton_"), tags);
            // Six is the two occupancy tags plus the four seasons.
            EXPECT_EQ(tags.size(), zone.b == Touch::TagsPanel ? 6u : 0u) << zone.name;
            host.view().show();
            korvel::test::saveReviewPicture(host.view().grabWindow(), QStringLiteral("clarity_welcome_%1x%2_%3")
                                                                          .arg(size.width())
                                                                          .arg(size.height())
                                                                          .arg(QLatin1String(zone.name)));
            EXPECT_TRUE(warnings.joined().isEmpty()) << zone.name << ": " << warnings.joined().toStdString();
        }
    }
}

// Pages other than the welcome page ask for the access code: a wrong code is refused, the
// right one opens the page asked for.
TEST(ShippedTouchThemeTest, TheAccessCodeGuardsEveryPageButTheWelcomePage)
{
    ShippedThemeHost host(QSize(800, 480));
    auto data = stationData(1, Touch::TextAndTime, Touch::Nothing);
    // Both fields are set before load(), which takes the project away from the test.
    data->accessCodeRequired = 1;
    data->accessCode = QStringLiteral("2468");
    ASSERT_TRUE(host.load(std::move(data)));
    host.view().show();
    // The test drives the theme by mouse events, so it waits for the window to be on screen and
    // stops if that doesn't happen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.view()));
    // The pointer is kept for the whole test, which relies on the theme hiding and showing one
    // keypad item and not creating a new one per request.
    QQuickItem* keypad = host.find(QStringLiteral("keypad"));
    ASSERT_NE(keypad, nullptr);
    EXPECT_FALSE(keypad->isVisible());

    host.click(host.find(QStringLiteral("nav_tags")));
    EXPECT_TRUE(keypad->isVisible());
    EXPECT_EQ(host.root()->property("page").toString(), QStringLiteral("welcome"));
    korvel::test::saveReviewPicture(host.view().grabWindow(), QStringLiteral("clarity_access_code"));
    // Types a code as a user would, one key item per digit and then the confirming key. Nothing is
    // cleared first, so "2468" typed after the refused "2469" is accepted only if the keypad
    // emptied itself on refusal.
    const auto enter = [&](const QString& code) {
        for (const QChar digit : code)
            host.click(host.find(QStringLiteral("key_") + digit));
        host.click(host.find(QStringLiteral("key_ok")));
    };
    enter(QStringLiteral("2469"));
    EXPECT_TRUE(keypad->isVisible()) << "a wrong code";
    EXPECT_EQ(host.root()->property("page").toString(), QStringLiteral("welcome"));
    enter(QStringLiteral("2468"));
    EXPECT_FALSE(keypad->isVisible());
    EXPECT_EQ(host.root()->property("page").toString(), QStringLiteral("tags"));
    host.click(host.find(QStringLiteral("nav_schedule")));
    EXPECT_EQ(host.root()->property("page").toString(), QStringLiteral("schedule")) << "asked once";
}

// The overrides a page offers reach the station's controller through the comms interface.
TEST(ShippedTouchThemeTest, PressesOnThePagesReachTheController)
{
    // One continuous walk through the theme: each press starts from the page the previous one left
    // open, so steps can't be reordered freely. The recorded calls pile up over the whole test.
    ShippedThemeHost host(QSize(1024, 768));
    ASSERT_TRUE(host.load(stationData(0, Touch::Text, Touch::Nothing)));
    host.view().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.view()));

    host.go(QStringLiteral("space"), 1, QStringLiteral("scenes"));
    host.click(host.find(QStringLiteral("sceneButton_Evening")));
    EXPECT_TRUE(host.comms->calls.contains(QStringLiteral("activateScene 103"))) << host.comms->calls.join(", ").toStdString();

    // A press three quarters along the level's track sets three quarters.
    host.click(host.find(QStringLiteral("spaceTab_intensity")));
    QQuickItem* level = host.find(QStringLiteral("spaceIntensity"));
    ASSERT_NE(level, nullptr);
    // The press lands 20 pixels above the item's lower edge, where the track is expected; on an
    // item 400 wide it is 300 from the left. The check below allows 0.05 either way, as the track
    // need not span the full width.
    const QPointF along = level->mapToScene(QPointF(level->width() * 0.75, level->height() - 20));
    QTest::mouseClick(&host.view(), Qt::LeftButton, {}, along.toPoint());
    // filter() matches substrings, so the trailing space keeps space 1 apart from 10 or 12.
    const QStringList levels = host.comms->calls.filter(QStringLiteral("spaceIntensity 1 "));
    ASSERT_EQ(levels.size(), 1) << host.comms->calls.join(", ").toStdString();
    // Fields are counted from zero, so field 2 of "spaceIntensity 1 0.75" is "0.75".
    EXPECT_NEAR(levels.front().section(QLatin1Char(' '), 2).toDouble(), 0.75, 0.05);

    host.click(host.find(QStringLiteral("spaceTab_colour")));
    host.click(host.find(QStringLiteral("swatch3")));
    EXPECT_EQ(host.comms->calls.filter(QStringLiteral("spaceColour 1 ")).size(), 1) << host.comms->calls.join(", ").toStdString();

    host.click(host.find(QStringLiteral("spaceTab_areas")));
    host.click(host.find(QStringLiteral("group_Downlights")));
    EXPECT_EQ(host.root()->property("page").toString(), QStringLiteral("group"));
    host.click(host.find(QStringLiteral("backButton")));
    EXPECT_EQ(host.root()->property("page").toString(), QStringLiteral("space"));
    // The tab is pressed again after coming back, so the test doesn't depend on the space page
    // remembering it.
    host.click(host.find(QStringLiteral("spaceTab_areas")));
    host.click(host.find(QStringLiteral("childSpace_Atrium")));
    EXPECT_EQ(host.root()->property("spaceId").toInt(), 2);

    host.click(host.find(QStringLiteral("nav_tags")));
    host.click(host.find(QStringLiteral("tagButton_Summer")));
    EXPECT_TRUE(host.comms->calls.contains(QStringLiteral("activateTag 22"))) << host.comms->calls.join(", ").toStdString();

    host.click(host.find(QStringLiteral("nav_schedule")));
    host.click(host.find(QStringLiteral("suppressSchedule")));
    EXPECT_TRUE(host.comms->calls.contains(QStringLiteral("suppress 1"))) << host.comms->calls.join(", ").toStdString();
}

} // namespace shipped_touch_theme_test
