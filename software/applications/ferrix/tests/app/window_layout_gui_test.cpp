// The main window's layout as the user leaves it: the window's place and size, the
// splitters between the plan, the browser and the bottom panel, the Patch tab's universe
// list, the timeline's track names and the bottom tab come back at the next start after the
// program ended through Exit, a window kept from a larger screen fits a smaller one, and
// what the user set on a screen (the window, the pane shown last) comes back on it; the
// panes shown before an editor opened are there after it closes; the timeline editor fits
// the window on a small screen and at double size, and shows its properties pane on the
// least window; a pane that made way comes when its toggle is turned on; the bottom panel
// keeps its height whichever tab shows.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <tuple>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QScopeGuard>
#include <QtCore/QSettings>
#include <QtCore/QRect>
#include <QtCore/QTemporaryDir>

#include <QtGui/QScreen>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTabBar>

#include "app/zelvo_app.h"
#include "appengine/simulation/simulation_controller.h"
#include "appengine/zelvo_preferences.h"
#include "tests/app/helper_gui_driver.h"
#include "tests/app/scene_editor_test_support.h"
#include "canvas/zelvo_plan_scene.h"
#include "korvel_widgets/canvas/plan_view.h"
#include "korvel_widgets/widgets/semi_scroll_area.h"
#include "ru_dev/plan/plan_fixture.h"
#include "widgets/context_widget.h"
#include "widgets/scene/presets/preset_template_editor_widget.h"
#include "widgets/scene/scene_editor_properties_widget.h"
#include "widgets/scene/timeline/timeline_context_widget.h"
#include "widgets/scene/timeline/timeline_element_time_widget.h"
#include "widgets/scene/timeline/timeline_rows_widget.h"
#include "widgets/zelvo_tab_widget.h"

namespace window_layout_gui_test {
namespace {

// What a run of the program reports: the window's frame position and size, the browser's
// width, the bottom panel's height, the universe list's width, the bottom tab's index and
// the timeline's track names' width (what is kept), then the window's frame, the screen's
// available area and whether the browser and the properties pane show.
struct Layout
{
    static constexpr size_t KEPT = 9;
    std::array<int, 19> values{};
    bool valid = false;

    std::string text(size_t count = KEPT) const
    {
        std::string out;
        for (size_t i = 0; i < count; ++i)
            out += std::to_string(values[i]) + " ";
        return out;
    }
    QRect frame() const { return QRect(values[9], values[10], values[11], values[12]); }
    QRect available() const { return QRect(values[13], values[14], values[15], values[16]); }
    QRect window() const { return QRect(values[0], values[1], values[2], values[3]); }
    bool browserShown() const { return values[17] != 0; }
    bool propertiesShown() const { return values[18] != 0; }
};

// Runs of the program, each a process of its own, sharing one user's folders (home,
// configuration and the rest) that belong to the test alone, each on a screen of the size
// the run is given (in device pixels).
class ProgramRuns
{
public:
    explicit ProgramRuns(const QString& scale) : m_scale(scale)
    {
        for (const char* folder : {"home", "config", "data", "state", "cache", "runtime", "tmp"})
            QDir().mkpath(m_folder.filePath(QString::fromLatin1(folder)));
        QFile::setPermissions(m_folder.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A run with the arguments; the layout it wrote, invalid when the run failed.
    Layout run(const QStringList& arguments, const QSize& screen, std::string& failure)
    {
        const QString file = m_folder.filePath(QStringLiteral("layout-%1.txt").arg(++m_runs));
        QStringList all = arguments;
        all.insert(1, file);
        QProcess process;
        QProcessEnvironment environment = this->environment();
        // The offscreen platform's screen, as its configuration file describes it.
        const QString screenFile = m_folder.filePath(QStringLiteral("screen-%1.json").arg(m_runs));
        {
            QFile config(screenFile);
            const QByteArray text = QStringLiteral("{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, "
                                                   "\"width\": %1, \"height\": %2, \"logicalDpi\": 96, "
                                                   "\"logicalBaseDpi\": 96}]}")
                                        .arg(screen.width())
                                        .arg(screen.height())
                                        .toUtf8();
            if (!config.open(QIODevice::WriteOnly) || config.write(text) != text.size()) {
                failure = "the screen's configuration was not written";
                return {};
            }
        }
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screenFile);
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/ferrix_window_layout_child"), all);
        // Far beyond a start of the program and the steps of the run.
        if (!process.waitForFinished(180000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            failure = "the run " + all.join(QLatin1Char(' ')).toStdString() + " failed: " +
                      QString::fromLocal8Bit(process.readAll()).toStdString();
            return {};
        }
        QFile in(file);
        Layout layout;
        if (!in.open(QIODevice::ReadOnly))
            return layout;
        const QStringList numbers = QString::fromUtf8(in.readAll()).simplified().split(QLatin1Char(' '));
        if (numbers.size() != int(layout.values.size()))
            return layout;
        bool allNumbers = true;
        for (size_t i = 0; i < layout.values.size(); ++i) {
            bool ok = false;
            layout.values[i] = numbers[int(i)].toInt(&ok);
            allNumbers = allNumbers && ok;
        }
        layout.valid = allNumbers;
        return layout;
    }

    // Later runs at another scale, on the same user's folders.
    void setScale(const QString& scale) { m_scale = scale; }

    // The user's settings file, as the runs left it.
    QString settingsFile() const
    {
        return m_folder.filePath(QStringLiteral("config/") + QString::fromLatin1(ZelvoApp::ORGANISATION_NAME) +
                                 QLatin1Char('/') + QString::fromLatin1(ZelvoApp::APPLICATION_NAME) +
                                 QStringLiteral(".conf"));
    }

private:
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const std::pair<const char*, const char*> folders[] = {
            {"HOME", "home"},          {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},
            {"XDG_STATE_HOME", "state"}, {"XDG_CACHE_HOME", "cache"}, {"XDG_RUNTIME_DIR", "runtime"},
            {"TMPDIR", "tmp"},
        };
        for (const auto& [variable, folder] : folders)
            environment.insert(QString::fromLatin1(variable), m_folder.filePath(QString::fromLatin1(folder)));
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), m_scale);
        return environment;
    }

    QTemporaryDir m_folder;
    QString m_scale;
    int m_runs = 0;
};

QStringList arrangement(const std::array<int, Layout::KEPT>& values)
{
    QStringList arrange{QStringLiteral("arrange")};
    for (int value : values)
        arrange << QString::number(value);
    return arrange;
}

const QSize largeScreen(1600, 1000);
const QSize smallScreen(1024, 768);

// One user's runs at a scale on a 1600 x 1000 screen: the layout the program starts with,
// the one the user arranges before Exit (in logical pixels: the window's x, y, width and
// height, the browser's width, the bottom panel's height, the Patch tab's universe list's
// width, the bottom tab and the timeline's track names' width), and the one the next start
// shows.
TEST(WindowLayoutGuiTest, TheLayoutLeftAtExitIsTheOneTheNextStartShows)
{
    struct Row
    {
        const char* scale;
        std::array<int, Layout::KEPT> arranged;
    };
    const Row rows[] = {
        {"1", {40, 30, 1200, 900, 420, 300, 250, 3, 230}},
        // The screen at double size is 800 x 500: the window and its frame within it.
        {"2", {10, 10, 780, 440, 290, 150, 210, 1, 170}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("scale ") + row.scale);
        ProgramRuns runs{QString::fromLatin1(row.scale)};
        std::string failure;
        const Layout first = runs.run({QStringLiteral("report")}, largeScreen, failure);
        ASSERT_TRUE(first.valid) << failure;

        const Layout arranged = runs.run(arrangement(row.arranged), largeScreen, failure);
        ASSERT_TRUE(arranged.valid) << failure;
        // Each part of the layout differs from the first start's, so that each shows whether
        // it came back; the browser is wider than it can be from its own size alone.
        for (size_t i = 0; i < Layout::KEPT; ++i)
            EXPECT_NE(arranged.values[i], first.values[i]) << "part " << i << " of " << arranged.text();
        EXPECT_EQ(arranged.values[4], row.arranged[4]) << "the browser dragged wider";
        EXPECT_EQ(arranged.values[6], row.arranged[6]) << "the universe list dragged wider";
        EXPECT_EQ(arranged.values[8], row.arranged[8]) << "the track names dragged wider";
        {
            QSettings stored(runs.settingsFile(), QSettings::IniFormat);
            bool anyGeometry = false;
            for (const QString& key : stored.allKeys())
                anyGeometry = anyGeometry || key.contains(QStringLiteral("Geometry/ZelvoGui/Size"));
            EXPECT_TRUE(anyGeometry) << "no window size among " << stored.allKeys().join(QLatin1Char(' ')).toStdString();
        }

        const Layout next = runs.run({QStringLiteral("report")}, largeScreen, failure);
        ASSERT_TRUE(next.valid) << failure;
        EXPECT_EQ(next.text(), arranged.text()) << "the first start showed " << first.text();
    }
}

// A window left at Exit larger than the screen the next start finds (1300 x 860 at 120, 60
// from a 1600 x 1000 screen, then a 1024 x 768 one) comes back whole inside the screen's
// available area, frame and all; a start on the large screen again keeps what still fits.
TEST(WindowLayoutGuiTest, AWindowKeptFromALargerScreenFitsTheSmallerOne)
{
    struct Row
    {
        const char* scale;
        std::array<int, Layout::KEPT> arranged;
    };
    const Row rows[] = {
        {"1", {120, 60, 1300, 860, 300, 220, 220, 1, 200}},
        {"2", {10, 10, 780, 440, 270, 150, 200, 3, 160}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("scale ") + row.scale);
        ProgramRuns runs{QString::fromLatin1(row.scale)};
        std::string failure;
        const Layout arranged = runs.run(arrangement(row.arranged), largeScreen, failure);
        ASSERT_TRUE(arranged.valid) << failure;
        ASSERT_TRUE(arranged.available().contains(arranged.frame())) << arranged.text(19);

        const Layout small = runs.run({QStringLiteral("report")}, smallScreen, failure);
        ASSERT_TRUE(small.valid) << failure;
        EXPECT_TRUE(small.available().contains(small.frame())) << small.text(19);
        EXPECT_LT(small.available().width() - small.frame().width(), 5) << "as wide as the screen lets it be: "
                                                                         << small.text(19);
        EXPECT_EQ(small.values[7], row.arranged[7]) << "the bottom tab";
    }
}

// What the user set on one screen comes back on it, whatever screen and scale the runs
// between ended on: a window only fitted to a smaller screen (1024 x 768, at the ordinary
// and at double size) is not stored as his, one he moved and sized there is, for that
// screen. The panes he had (the browser beside the plan, the properties pane hidden) come
// back too, as far as the screen has room for the plan beside them.
TEST(WindowLayoutGuiTest, WhatTheUserSetOnAScreenComesBackOnIt)
{
    struct Row
    {
        const char* scale; // of the runs that set the window
        const char* other; // of the runs between, on the small screen
        QRect onLarge;     // set on the large screen, logical pixels, its frame within the screen
        QRect onSmall;     // set on the small one
    };
    const Row rows[] = {
        {"1", "2", QRect(300, 100, 1290, 850), QRect(40, 20, 900, 700)},
        // At double size the large screen is 800 x 500 and the small one 512 x 384, where the
        // window with its frame is as wide as the screen.
        {"2", "1", QRect(10, 10, 780, 440), QRect(0, 6, 510, 360)},
    };
    const auto rectText = [](const QRect& rect) {
        return std::to_string(rect.x()) + ", " + std::to_string(rect.y()) + " " + std::to_string(rect.width()) +
               " x " + std::to_string(rect.height());
    };
    const auto place = [](const QRect& rect) {
        return QStringList{QStringLiteral("place"), QString::number(rect.x()), QString::number(rect.y()),
                           QString::number(rect.width()), QString::number(rect.height())};
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("set at scale ") + row.scale);
        const QString scale = QString::fromLatin1(row.scale);
        ProgramRuns runs{scale};
        std::string failure;
        const Layout set = runs.run(place(row.onLarge), largeScreen, failure);
        ASSERT_TRUE(set.valid) << failure;
        ASSERT_EQ(rectText(set.window()), rectText(row.onLarge)) << set.text(19);

        // Started and ended on the small screen at both scales: fitted to it, each time from
        // what the user set.
        for (const char* between : {row.scale, row.other, row.scale}) {
            SCOPED_TRACE(std::string("on the small screen at scale ") + between);
            runs.setScale(QString::fromLatin1(between));
            const Layout small = runs.run({QStringLiteral("report"),
                                           QStringLiteral("restart_small_set_at_scale_%1").arg(scale)},
                                          smallScreen, failure);
            ASSERT_TRUE(small.valid) << failure;
            EXPECT_TRUE(small.available().contains(small.frame())) << small.text(19);
            const QSize frame = small.frame().size() - small.window().size();
            EXPECT_EQ(small.window().size(), row.onLarge.size().boundedTo(small.available().size() - frame))
                << "as large as the screen lets what the user set be: " << small.text(19);
            // The browser the user had, never the properties pane he had hidden in its place;
            // at double size the screen leaves no room for a pane beside the plan.
            EXPECT_FALSE(small.propertiesShown()) << "the properties pane in the browser's place: " << small.text(19);
            EXPECT_EQ(small.browserShown(), between[0] == '1') << small.text(19);
        }
        runs.setScale(scale);
        const Layout large = runs.run({QStringLiteral("report"), QStringLiteral("restart_large")}, largeScreen, failure);
        ASSERT_TRUE(large.valid) << failure;
        EXPECT_EQ(rectText(large.window()), rectText(row.onLarge)) << "as set on the large screen";
        EXPECT_TRUE(large.browserShown()) << large.text(19);
        EXPECT_FALSE(large.propertiesShown()) << large.text(19);

        // Moved and sized by the user on the small screen: kept for it, and the large one
        // keeps its own.
        const Layout setSmall = runs.run(place(row.onSmall), smallScreen, failure);
        ASSERT_TRUE(setSmall.valid) << failure;
        ASSERT_EQ(rectText(setSmall.window()), rectText(row.onSmall));
        const Layout smallAgain = runs.run({QStringLiteral("report")}, smallScreen, failure);
        ASSERT_TRUE(smallAgain.valid) << failure;
        EXPECT_EQ(rectText(smallAgain.window()), rectText(row.onSmall)) << "as set on the small screen";
        const Layout largeAgain = runs.run({QStringLiteral("report")}, largeScreen, failure);
        ASSERT_TRUE(largeAgain.valid) << failure;
        EXPECT_EQ(rectText(largeAgain.window()), rectText(row.onLarge)) << "as set on the large screen";
    }
}

// Both side panes shown on the large screen, one turned on after the other: on the small
// screen, where the plan has room beside one of them only, the one turned on last stays
// (the pane the user showed last goes last, from one run to the next as within a run),
// and on the large screen again both show.
TEST(WindowLayoutGuiTest, ThePaneTheUserShowedLastStaysOnASmallerScreen)
{
    for (const bool browserLast : {true, false}) {
        SCOPED_TRACE(browserLast ? "the browser shown last" : "the properties pane shown last");
        ProgramRuns runs{QStringLiteral("1")};
        std::string failure;
        const Layout set = runs.run({QStringLiteral("place"), QStringLiteral("300"), QStringLiteral("100"),
                                     QStringLiteral("1290"), QStringLiteral("850"),
                                     browserLast ? QStringLiteral("browser") : QStringLiteral("properties")},
                                    largeScreen, failure);
        ASSERT_TRUE(set.valid) << failure;
        ASSERT_TRUE(set.browserShown() && set.propertiesShown()) << set.text(19);
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            const Layout small = runs.run({QStringLiteral("report"),
                                           QStringLiteral("restart_small_%1_shown_last")
                                               .arg(browserLast ? QStringLiteral("browser") : QStringLiteral("properties"))},
                                          smallScreen, failure);
            ASSERT_TRUE(small.valid) << failure;
            EXPECT_EQ(small.browserShown(), browserLast) << small.text(19);
            EXPECT_EQ(small.propertiesShown(), !browserLast) << small.text(19);
        }
        const Layout large = runs.run({QStringLiteral("report")}, largeScreen, failure);
        ASSERT_TRUE(large.valid) << failure;
        EXPECT_TRUE(large.browserShown() && large.propertiesShown()) << large.text(19);
    }
}

using namespace walkthrough_gui_driver;

// Whether the widget shows whole: each of its ancestors up to the window holds all of it, so
// that neither a pane nor a scroll area round it cuts it off.
::testing::AssertionResult shownWhole(const QWidget* widget, const char* what)
{
    if (!widget || !widget->isVisible())
        return ::testing::AssertionFailure() << what << " not shown";
    for (const QWidget* ancestor = widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        const QRect where(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
        if (!ancestor->rect().contains(where))
            return ::testing::AssertionFailure()
                   << what << " at " << where.x() << ", " << where.y() << " " << where.width() << " x "
                   << where.height() << " cut by " << ancestor->metaObject()->className() << " "
                   << ancestor->objectName().toStdString() << " of " << ancestor->width() << " x " << ancestor->height();
        if (ancestor->isWindow())
            break;
    }
    return ::testing::AssertionSuccess();
}

// Whether the window's pages scroll, so that part of them lies out of sight.
bool pagesScroll()
{
    auto* scroller = window().findChild<QScrollArea*>(QStringLiteral("pagesScroller"));
    return scroller
           && (scroller->horizontalScrollBar()->maximum() > 0 || scroller->verticalScrollBar()->maximum() > 0);
}

// The screens a window must fit, in device pixels: a large one, which a run at double size
// makes small (800 x 500), and, at the ordinary size, a small one.
std::vector<QSize> screensToFit()
{
    if (qEnvironmentVariable("QT_SCALE_FACTOR").toDouble() > 1.5)
        return {QSize(1600, 1000)};
    return {QSize(1600, 1000), QSize(1024, 768)};
}

class WindowLayoutEditorGuiTest : public scene_editor_test::SceneEditorWindowTest
{
protected:
    void SetUp() override
    {
        SceneEditorWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(placeFixturesAndATimeline());
    }
    void onScreen(const QSize& screen)
    {
        helper_gui_driver::resizeToScreen(screen.width(), screen.height());
        settleEditor();
    }
    static TimelineContextWidget* timelineEditor()
    {
        for (auto* shown : window().findChildren<TimelineContextWidget*>())
            if (shown->isVisible())
                return shown;
        return nullptr;
    }
};

// With a preset chosen, its times and the delete button show whole in the window, the times
// brought into sight by their own scroller where the pane is low; Commit, Play and the
// track names stay in sight meanwhile, and the window's pages never scroll.
TEST_F(WindowLayoutEditorGuiTest, TheTimelineEditorFitsTheWindowWithAPresetChosen)
{
    ASSERT_NO_FATAL_FAILURE(placeAPreset());
    QAction* play = engine().simulationServices().simulationController()->actions().action(SimulatorActions::Play);
    for (const QSize& screen : screensToFit()) {
        SCOPED_TRACE(std::to_string(screen.width()) + " x " + std::to_string(screen.height()));
        onScreen(screen);
        saveForReview(QStringLiteral("timeline_editor_chosen_%1").arg(screen.width()));
        TimelineContextWidget* editorPane = timelineEditor();
        ASSERT_NE(editorPane, nullptr);
        EXPECT_FALSE(pagesScroll());
        const auto staysInSight = [&] {
            EXPECT_TRUE(shownWhole(visibleButtonOf(editor()->elementEditor()->deleteAction()), "delete"));
            EXPECT_TRUE(shownWhole(visibleButtonOf(editor()->commitAction()), "Commit"));
            EXPECT_TRUE(shownWhole(visibleButtonOf(play), "Play"));
            EXPECT_TRUE(shownWhole(editorPane->rowsWidget(), "track names"));
            EXPECT_TRUE(shownWhole(editorPane->timelineWidget(), "element area"));
        };
        staysInSight();
        TimelineElementTimeWidget* times = editorPane->elementTimeWidget();
        const char* names[] = {"Start", "End", "Length", "Fade", "Release"};
        for (int id = 0; id < TimelineElementTimeWidget::TIME_ROWS; ++id) {
            SCOPED_TRACE(names[id]);
            editorPane->elementTimeScroller()->ensureWidgetVisible(times->timeEditor(id), 0);
            settle();
            EXPECT_TRUE(shownWhole(times->timeEditor(id), names[id]));
            EXPECT_TRUE(shownWhole(times->label(id), names[id]));
            EXPECT_GE(times->timeEditor(id)->width(), times->timeEditor(id)->minimumSizeHint().width());
            staysInSight();
        }
        editorPane->elementTimeScroller()->ensureWidgetVisible(times->timeEditor(0), 0);
        settle();
    }
}

// The widget brought into sight as the user brings it: each scroll area round it, the
// innermost first, scrolled to it; then whether it shows whole.
::testing::AssertionResult reachable(QWidget* widget, const char* what)
{
    if (!widget || !widget->isVisible())
        return ::testing::AssertionFailure() << what << " not shown";
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (auto* area = dynamic_cast<SemiScrollArea*>(up)) {
            area->ensureWidgetVisible(widget, 0);
            settle();
        } else if (auto* scroller = qobject_cast<QScrollArea*>(up); scroller && scroller->widget()) {
            // The whole widget, where the area's own call brings only a field's cursor.
            const QRect where(widget->mapTo(scroller->widget(), QPoint(0, 0)), widget->size());
            const QSize room = scroller->viewport()->size();
            for (auto [bar, from, to, extent] :
                 {std::tuple{scroller->horizontalScrollBar(), where.left(), where.right(), room.width()},
                  std::tuple{scroller->verticalScrollBar(), where.top(), where.bottom(), room.height()}}) {
                if (to >= bar->value() + extent)
                    bar->setValue(to - extent + 1);
                if (from < bar->value())
                    bar->setValue(from);
            }
            settle();
        }
        if (up->isWindow())
            break;
    }
    return shownWhole(widget, what);
}

// The window as small as it lets itself be made, but for a height: as wide as the plan
// beside the properties pane where the screen has room (the offscreen screen at double size
// has less, and the window then is as narrow as the 1500 x 940 window at double
// size or narrower).
void leastWindow(int height)
{
    window().resize(750, height);
    settleEditor();
}

// On the least window at a low height (the 470 logical pixels at double size) the
// timeline editor shows its properties pane, the Properties toggle on: the timeline's Name
// and Length and the chosen preset's parameters are reached there, Release in the element
// fields below; where the window is narrower than the plan beside the pane, the page
// scrolls sideways to it, and the browser made way.
TEST_F(WindowLayoutEditorGuiTest, TheTimelineEditorShowsItsPropertiesOnTheLeastWindow)
{
    ZelvoPreferences* preferences = engine().workspaceServices().preferences();
    const QSize kept = window().size();
    const auto sizeAgain = qScopeGuard([kept] {
        window().resize(kept);
        settleEditor();
    });
    preferences->setValue(ZelvoPreferences::BrowserVisible, true);
    preferences->setValue(ZelvoPreferences::PropertiesVisible, false);
    leastWindow(470);
    const int least = window().minimumWidth();
    EXPECT_GE(least, std::min(window().screen()->availableGeometry().width() - 16,
                              window().browserSplitter()->widget(0)->minimumSizeHint().width()
                                  + window().propertiesPane()->width()))
        << "the window's least width holds the plan beside the pane";

    editor()->editScene(int32_t(m_scene));
    settleEditor();
    ASSERT_EQ(editor()->currentSceneId(), m_scene);
    saveForReview(QStringLiteral("timeline_editor_least_window"));
    ASSERT_TRUE(window().propertiesPane()->isVisible());
    EXPECT_TRUE(preferences->action(ZelvoPreferences::PropertiesVisible)->isChecked());
    auto* page = window().propertiesPane()->findChild<SceneEditorPropertiesWidget*>();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(reachable(page->nameEdit(), "Name"));
    EXPECT_TRUE(reachable(page->lengthEdit(), "Length"));

    ASSERT_NO_FATAL_FAILURE(addTheFirstPresetAt(5000, 0, true));
    settleEditor();
    {
        // Pictured in both themes, the one found put back after.
        const QVariant themeBefore = preferences->value(ZelvoPreferences::Theme);
        const auto themeAgain = qScopeGuard([&] {
            preferences->setValue(ZelvoPreferences::Theme, themeBefore);
            settleEditor();
        });
        for (const char* theme : {"dark", "light"}) {
            preferences->setValue(ZelvoPreferences::Theme, QString::fromLatin1(theme));
            settleEditor();
            helper_gui_driver::picture(QStringLiteral("timeline_editor_least_window_preset"));
        }
    }
    ASSERT_TRUE(window().propertiesPane()->isVisible());
    int parameters = 0;
    for (QWidget* field : page->presetEditor()->findChildren<QWidget*>()) {
        if (!field->isVisible() || field->focusPolicy() == Qt::NoFocus || qobject_cast<QScrollArea*>(field)
            || qobject_cast<QScrollBar*>(field) || !field->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).isEmpty())
            continue;
        ++parameters;
        EXPECT_TRUE(reachable(field, field->metaObject()->className()));
    }
    EXPECT_GT(parameters, 0) << "the preset shows its parameters";
    TimelineContextWidget* editorPane = timelineEditor();
    ASSERT_NE(editorPane, nullptr);
    TimelineElementTimeWidget* times = editorPane->elementTimeWidget();
    const char* names[] = {"Start", "End", "Length", "Fade", "Release"};
    for (int id = 0; id < TimelineElementTimeWidget::TIME_ROWS; ++id)
        EXPECT_TRUE(reachable(times->timeEditor(id), names[id]));
    if (least >= window().browserSplitter()->widget(0)->minimumSizeHint().width() + window().propertiesPane()->width()) {
        EXPECT_FALSE(pagesScroll()) << "a window as wide as its least width holds the pane";
    }
    ASSERT_NO_FATAL_FAILURE(clickCentre(visibleButtonOf(editor()->cancelAction())));
    settleEditor();
}

// A pane that made way for room comes when the user turns its toggle on, and stays, also
// where it does not fit beside the plan even alone: the page then scrolls sideways to it.
TEST_F(WindowLayoutEditorGuiTest, APaneThatMadeWayComesWhenItsToggleIsTurnedOn)
{
    ZelvoPreferences* preferences = engine().workspaceServices().preferences();
    preferences->setValue(ZelvoPreferences::PropertiesVisible, true);
    preferences->setValue(ZelvoPreferences::BrowserVisible, true);
    // Shown last, the browser stays where both do not fit.
    preferences->setValue(ZelvoPreferences::BrowserVisible, false);
    settleEditor();
    preferences->setValue(ZelvoPreferences::BrowserVisible, true);
    const QSize kept = window().size();
    const auto sizeAgain = qScopeGuard([kept] {
        window().resize(kept);
        settleEditor();
    });
    // As narrow as the window lets itself be, and, where the screen lets it be narrower than
    // the plan beside the pane (at double size), narrower still.
    for (int width : {window().minimumWidth(), 512}) {
        SCOPED_TRACE(std::to_string(width) + " wide");
        window().resize(width, 600);
        settleEditor();
        if (window().width() != width)
            continue;
        QAction* toggle = preferences->action(ZelvoPreferences::PropertiesVisible);
        ASSERT_FALSE(window().propertiesPane()->isVisible()) << "the pane made way for the browser";
        ASSERT_FALSE(toggle->isChecked());
        QWidget* button = window().canvasToolBar()->widgetForAction(toggle);
        ASSERT_NE(button, nullptr);
        ASSERT_NO_FATAL_FAILURE(clickCentre(button));
        settleEditor();
        EXPECT_TRUE(window().propertiesPane()->isVisible());
        EXPECT_TRUE(toggle->isChecked());
        EXPECT_FALSE(window().browser()->isVisible()) << "the browser made way instead";
        saveForReview(QStringLiteral("properties_toggled_%1").arg(width));
        // The pane the user turned on stays through the next layout and resize.
        window().resize(width, 620);
        settleEditor();
        EXPECT_TRUE(window().propertiesPane()->isVisible());
        // Showing the browser again puts it back, the pane making way.
        preferences->setValue(ZelvoPreferences::BrowserVisible, false);
        settleEditor();
        ASSERT_NO_FATAL_FAILURE(clickCentre(window().canvasToolBar()->widgetForAction(
            preferences->action(ZelvoPreferences::BrowserVisible))));
        settleEditor();
        EXPECT_TRUE(window().browser()->isVisible());
    }
}

// Which side and bottom panes show, and whether their tool bar toggles say so.
struct PanesShown
{
    bool browser = false;
    bool properties = false;
    bool tools = false;
    bool browserToggle = false;
    bool propertiesToggle = false;
    bool toolsToggle = false;

    static PanesShown now()
    {
        const auto checked = [](uint id) { return engine().workspaceServices().preferences()->action(id)->isChecked(); };
        return {window().browser()->isVisible(),
                window().propertiesPane()->isVisible(),
                window().contextPane()->isVisible(),
                checked(ZelvoPreferences::BrowserVisible),
                checked(ZelvoPreferences::PropertiesVisible),
                checked(ZelvoPreferences::ToolsVisible)};
    }
    std::string text() const
    {
        return std::string("browser ") + (browser ? "shown" : "hidden") + (browserToggle ? " on" : " off") +
               ", properties " + (properties ? "shown" : "hidden") + (propertiesToggle ? " on" : " off") +
               ", tools " + (tools ? "shown" : "hidden") + (toolsToggle ? " on" : " off");
    }
};

// The panes the user had before the timeline editor opened are there after its Commit or
// Cancel, the editor having shown the properties and tools panes it works in meanwhile.
TEST_F(WindowLayoutEditorGuiTest, ThePanesShownBeforeTheTimelineEditorAreThereAfterIt)
{
    struct Row
    {
        const char* what;
        bool browser;
        bool properties;
        bool tools;
        bool commit;
    };
    const Row rows[] = {
        {"the properties and tools panes, then Commit", false, true, true, true},
        {"the properties and tools panes, then Cancel", false, true, true, false},
        {"the browser and the properties pane, then Commit", true, true, true, true},
        {"the browser alone, then Cancel", true, false, false, false},
        {"no pane, then Commit", false, false, false, true},
    };
    ZelvoPreferences* preferences = engine().workspaceServices().preferences();
    for (const QSize& screen : screensToFit()) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::to_string(screen.width()) + " x " + std::to_string(screen.height()) + ": " + row.what);
            onScreen(screen);
            preferences->setValue(ZelvoPreferences::BrowserVisible, row.browser);
            preferences->setValue(ZelvoPreferences::PropertiesVisible, row.properties);
            preferences->setValue(ZelvoPreferences::ToolsVisible, row.tools);
            settleEditor();
            const PanesShown before = PanesShown::now();

            editor()->editScene(int32_t(m_scene));
            settleEditor();
            ASSERT_EQ(editor()->currentSceneId(), m_scene);
            EXPECT_TRUE(window().propertiesPane()->isVisible()) << "the editor works in the properties pane";
            EXPECT_TRUE(window().contextPane()->isVisible()) << "and in the tools pane";
            QAction* close = row.commit ? editor()->commitAction() : editor()->cancelAction();
            ASSERT_NO_FATAL_FAILURE(clickCentre(visibleButtonOf(close)));
            settleEditor();
            ASSERT_EQ(editor()->currentSceneId(), Archive::INVALID_OBJECT);

            EXPECT_EQ(PanesShown::now().text(), before.text());
        }
    }
}

class WindowLayoutPanelGuiTest : public WalkthroughWindowTest
{
};

// Where the bottom panel's tab row stands in the window, and the panel's height.
struct PanelPlace
{
    int tabsTop = 0;
    int height = 0;

    static PanelPlace now()
    {
        QTabBar* tabs = window().contextWidget()->selectionContext()->tabWidget()->tabBar();
        return {tabs->mapTo(&window(), QPoint(0, 0)).y(), window().contextPane()->height()};
    }
    std::string text() const { return "tabs at " + std::to_string(tabsTop) + ", " + std::to_string(height) + " high"; }
};

// The bottom panel keeps its height and its tab row its place whichever tab shows: a fixture
// chosen on the plan turns the panel to Patch, and the plan above must not move under the
// pointer.
TEST_F(WindowLayoutPanelGuiTest, TheBottomPanelKeepsItsHeightAcrossItsTabs)
{
    ASSERT_TRUE(main_window_test::placeRgbFixtures({QPoint(200, 200), QPoint(400, 200)}));
    const Archive::ObjectId fixture = newestFixtureInstance();
    auto* canvas = window().findChild<PlanView*>();
    ASSERT_NE(canvas, nullptr);
    SelectionContextWidget* selection = window().contextWidget()->selectionContext();
    for (const QSize& screen : screensToFit()) {
        SCOPED_TRACE(std::to_string(screen.width()) + " x " + std::to_string(screen.height()));
        helper_gui_driver::resizeToScreen(screen.width(), screen.height());
        settleEditor();
        engine().editingContext().selectionManager()->clearArray(-1);
        engine().editingContext().selectionManager()->publishChanges();
        selection->tabWidget()->setCurrentWidget(selection->homePage());
        canvas->zoomToFit();
        settleEditor();
        const PanelPlace home = PanelPlace::now();
        saveForReview(QStringLiteral("bottom_panel_home_%1").arg(screen.width()));

        PlanFixture* item = engine().canvasServices().planScene()->fixtureItem(int32_t(fixture));
        ASSERT_NE(item, nullptr);
        const QPoint at = canvas->mapFromScene(item->sceneBoundingRect().center());
        QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, at);
        settleEditor();
        ASSERT_EQ(selection->tabWidget()->currentWidget(), selection->patchPage()) << "a chosen fixture shows Patch";
        EXPECT_EQ(PanelPlace::now().text(), home.text()) << "on Patch";
        EXPECT_EQ(canvas->mapFromScene(item->sceneBoundingRect().center()), at) << "the fixture stays under the pointer";
        saveForReview(QStringLiteral("bottom_panel_patch_%1").arg(screen.width()));

        for (QWidget* page : {selection->controlPage(), selection->networkPage(), selection->homePage()}) {
            QTabBar* bar = selection->tabWidget()->tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(selection->tabWidget()->indexOf(page)).center());
            settleEditor();
            ASSERT_EQ(selection->tabWidget()->currentWidget(), page);
            EXPECT_EQ(PanelPlace::now().text(), home.text()) << "on the tab " << bar->tabText(bar->currentIndex()).toStdString();
        }
    }
}

} // namespace
} // namespace window_layout_gui_test

