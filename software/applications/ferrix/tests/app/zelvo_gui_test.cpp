#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "korvel_widgets/app/korvel_app.h"
#include "korvel_widgets/settings/recent_files.h"
#include "tests/app/running_app.h"
#include "widgets/splitter_geometry_manager.h"
#include "widgets/properties_widget.h"
#include "widgets/landing/landing_widget.h"
#include "appengine/feed/announcement_database.h"
#include "widgets/svg_view.h"
#include "review_pictures.h"
#include "app/zelvo_app.h"
#include "canvas/plan_item_masks.h"
#include "canvas/zelvo_plan_scene.h"
#include "app/zelvo_app_engine.h"
#include "app/zelvo_gui.h"
#include "appengine/developer_mode.h"
#include "appengine/feed/online_notification_monitor.h"
#include "appengine/help_center.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_preferences.h"
#include "appengine/zelvo_state_change_event.h"
#include "appengine/zelvo_state_machine.h"
#include "widgets/util/helper/helper_launch_actions.h"
#include "widgets/util/helper/helper_widget.h"
#include "appengine/zelvo_state_transitions.h"
#include "core/progress_handler.h"
#include "korvel_widgets/dialogs/file_dialogs.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "korvel_widgets/popover/popover_widget.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "korvel_widgets/util/widget_utils.h"
#include "tests/app/main_window_test_support.h"
#include "tests/theme_test_support.h"
#include "widgets/plan_item_visibility_mask_action.h"
#include "widgets/overlay/zelvo_progress_overlay_widget.h"
#include "widgets/style/zelvo_popover_widget_delegate.h"

namespace zelvo_gui_test {
namespace {

using running_app::app;
using running_app::window;

QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// The launched program's main window, driven through the application's own project
// flows, with scripted file dialogs and message boxes.
class ZelvoGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_NE(app().mainWindow(), nullptr);
        app().setQuitOnLastWindowClosed(false);
        Korvel::setFileDialogRunner(
            [this](const Korvel::FileDialogRequest&) { return main_window_test::takeFileDialogAnswer(m_answers); });
        Korvel::setMessageBoxRunner([this](QMessageBox& box) {
            m_boxes.push_back(box.text());
            if (m_button != QMessageBox::NoButton)
                box.button(m_button)->click();
        });
    }
    void TearDown() override
    {
        if (app().project()) {
            app().setProjectModified(false);
            app().canCloseProject();
        }
        Korvel::setFileDialogRunner({});
        Korvel::setMessageBoxRunner({});
        window().show();
    }

    // A second main window on the same engine, as another run of the program would
    // make it; the engine's own stays the process's main window.
    std::unique_ptr<ZelvoGui> anotherWindow()
    {
        return std::make_unique<ZelvoGui>(&app(), &app().engine()->serviceBundles());
    }
    static void forget(std::unique_ptr<ZelvoGui> other)
    {
        other.reset();
        // The application's window hosts the helpers again once the other one is gone.
        EXPECT_EQ(ZelvoGui::mainWindow(), app().mainWindow());
    }

    static void clearStoredGeometry()
    {
        VersionedSettings::instance().removeGroup(QStringLiteral("Geometry"), true);
    }

    QTemporaryDir m_dir;
    std::deque<QString> m_answers;
    std::vector<QString> m_boxes;
    QMessageBox::StandardButton m_button = QMessageBox::NoButton;
};

TEST_F(ZelvoGuiTest, TheLandingPageShowsUntilAProjectIsOpenAndTheTitleFollowsTheProject)
{
    EXPECT_TRUE(window().isVisible()) << "the launch shows the window";
    EXPECT_TRUE(window().isLandingPageShown());
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Vantix"));
    EXPECT_TRUE(window().testAttribute(Qt::WA_AlwaysShowToolTips));

    ASSERT_TRUE(app().onNewProject());
    EXPECT_FALSE(window().isLandingPageShown());
    EXPECT_EQ(window().QWidget::windowTitle(), QStringLiteral("Unsaved[*] - Vantix"));
    EXPECT_TRUE(window().isWindowModified()) << "a new project has never been saved";
    EXPECT_TRUE(window().saveForControllerAction()->isEnabled());

    const QString file = m_dir.filePath(QStringLiteral("Hall.vnproj"));
    m_answers.push_back(file);
    ASSERT_TRUE(app().saveProject());
    EXPECT_EQ(window().QWidget::windowTitle(), QStringLiteral("Hall.vnproj[*] - Vantix"));
    EXPECT_FALSE(window().isWindowModified());
    app().setProjectModified(true);
    EXPECT_TRUE(window().isWindowModified());
    app().setProjectModified(false);

    ASSERT_TRUE(app().canCloseProject());
    EXPECT_TRUE(window().isLandingPageShown());
    EXPECT_EQ(window().QWidget::windowTitle(), QStringLiteral("Vantix"));
    EXPECT_FALSE(window().saveForControllerAction()->isEnabled());

    // The landing page offers the project again, and a click opens it.
    auto* projects = window().landingPage()->findChild<RecentProjectsWidget*>(QStringLiteral("recentProjects"));
    ASSERT_NE(projects, nullptr);
    QListView* recent = projects->listView();
    ASSERT_GE(recent->model()->rowCount(), 1);
    const QModelIndex first = recent->model()->index(0, 0);
    EXPECT_EQ(first.data(RecentFilesModel::PathRole).toString(), QFileInfo(file).canonicalFilePath());
    QTest::mouseClick(recent->viewport(), Qt::LeftButton, {}, recent->visualRect(first).center());
    // The click asks the application to open the file, which it does once the click is over.
    QCoreApplication::sendPostedEvents(QCoreApplication::instance(), FileOpenedEvent::eventType());
    EXPECT_FALSE(window().isLandingPageShown());
    EXPECT_EQ(window().QWidget::windowTitle(), QStringLiteral("Hall.vnproj[*] - Vantix"));
}

// The landing pane in the window: New and Open carry the application's actions, the
// recent projects, the notification sources of the engine and the version.
TEST_F(ZelvoGuiTest, TheLandingPaneOffersNewOpenAndTheEnginesCards)
{
    ASSERT_TRUE(window().isLandingPageShown());
    auto* pane = window().landingPage()->findChild<LandingWidget*>();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->newCard()->defaultAction(), KorvelApp::newAction);
    EXPECT_EQ(pane->openCard()->defaultAction(), KorvelApp::openAction);
    EXPECT_FALSE(pane->newCard()->text().isEmpty());
    ASSERT_NE(pane->releaseCard(), nullptr);
    EXPECT_EQ(pane->releaseCard()->defaultAction(), app().engine()->helpServices().notificationMonitor()->action());
    ASSERT_NE(pane->announcementsCard(), nullptr);
    EXPECT_EQ(pane->announcementsCard()->defaultAction(),
              app().engine()->helpServices().announcementDatabase()->action());
    EXPECT_FALSE(pane->logo()->pixmap().isNull());
    EXPECT_GE(pane->content()->width(), pane->width() / 2);
    korvel::test::saveReviewPicture(&window(), QStringLiteral("landing_window"));
}

TEST_F(ZelvoGuiTest, TheMainMenuAndToolBarsHoldTheirActionsInOrder)
{
    QMenu* menu = window().mainMenu();
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    const QStringList expected{app().uiText(KorvelApp::UiText::NewProjectAction),
                               app().uiText(KorvelApp::UiText::OpenProjectAction), QStringLiteral("Open Recent"),
                               QStringLiteral("Upload project..."), QStringLiteral("Download Project..."), KorvelApp::saveAction->text(),
                               KorvelApp::saveAsNewAction->text(), QStringLiteral("Save Project for Vantix Control..."),
                               KorvelApp::closeAction->text(), QStringLiteral("-"),
                               QStringLiteral("Edit Project Properties..."), QStringLiteral("Configure Integration..."),
                               QStringLiteral("-"), QStringLiteral("Switch to Light Theme"), KorvelApp::preferencesAction->text(),
                               QStringLiteral("-"), QStringLiteral("New Release Available..."), QStringLiteral("Help Center"),
                               KorvelApp::aboutAction->text(), QStringLiteral("-"), KorvelApp::exitAction->text()};
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(window().styleHelperAction(), nullptr) << "the widget gallery is for developer mode only";

    // The release notice waits for the feed; the help centre is there with its documents.
    QAction* release = app().engine()->helpServices().notificationMonitor()->action();
    QAction* help = app().engine()->helpServices().helpCenter()->action();
    EXPECT_FALSE(release->isVisible());
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->isEnabled());
    const QList<QAction*> landing = window().landingToolBar()->actions();
    EXPECT_TRUE(landing.contains(release));
    EXPECT_TRUE(landing.contains(help));

    // The tool buttons that walkthroughs point at carry their names.
    EXPECT_NE(window().canvasToolBar()->findChild<QToolButton*>(QStringLiteral("planItemVisibilityMaskToolButton")),
              nullptr);
    EXPECT_NE(window().canvasToolBar()->findChild<QToolButton*>(QStringLiteral("painterToolButton")), nullptr);
    HelperLaunchActions* helpers = app().engine()->helpServices().helperLaunchActions();
    EXPECT_EQ(window().canvasToolBar()->actions().last(), helpers->action(HelperLaunchActions::ConfigureCanvas))
        << "the canvas helper ends the tool bar";
    auto* menuButton = window().landingToolBar()->findChild<QToolButton*>(QStringLiteral("mainMenuButton"));
    ASSERT_NE(menuButton, nullptr);
    EXPECT_EQ(menuButton->defaultAction(), window().mainMenuAction());
    EXPECT_EQ(menuButton->popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(window().mainMenuAction()->text(), QStringLiteral("Main menu"));
}

// A helper made without a parent lies over the main window, whose project page and own
// shortcuts take no input until it closes; the project actions come and go with the project.
TEST_F(ZelvoGuiTest, AHelperLiesOverTheMainWindowWhichTakesNoInputWhileItRuns)
{
    HelperLaunchActions* helpers = app().engine()->helpServices().helperLaunchActions();
    QAction* properties = helpers->action(HelperLaunchActions::ProjectProperties);
    EXPECT_FALSE(properties->isVisible());
    ASSERT_TRUE(app().onNewProject());
    EXPECT_TRUE(properties->isVisible());
    EXPECT_TRUE(helpers->action(HelperLaunchActions::ConfigureIntegration)->isVisible());
    ZelvoStateMachine::flushQueuedCalls(app().engine()->editingContext().stateMachine());
    ASSERT_TRUE(app().engine()->editingContext().stateMachine()->select()->active());
    EXPECT_TRUE(helpers->action(HelperLaunchActions::ProjectFeatures)->isEnabled()) << "offered in the Select mode";
    QCoreApplication::processEvents();
    {
        HelperWidget helper;
        EXPECT_EQ(helper.parentWidget(), &window());
        helper.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(helper.geometry(), window().rect());
        EXPECT_FALSE(window().projectPage()->isEnabled());
        EXPECT_FALSE(window().canvasToolBar()->isEnabled());
        helper.hide();
        QCoreApplication::processEvents();
        EXPECT_TRUE(window().projectPage()->isEnabled());
    }
    app().setProjectModified(false);
    ASSERT_TRUE(app().canCloseProject());
    EXPECT_FALSE(properties->isVisible());
    ZelvoStateMachine::flushQueuedCalls(app().engine()->editingContext().stateMachine());
    EXPECT_FALSE(helpers->action(HelperLaunchActions::ProjectFeatures)->isEnabled());
}

TEST_F(ZelvoGuiTest, TheThemeToggleSwitchesThePreferenceAndItsOwnText)
{
    ZelvoPreferences* preferences = app().engine()->workspaceServices().preferences();
    const QVariant before = preferences->value(ZelvoPreferences::Theme);
    preferences->setValue(ZelvoPreferences::Theme, QStringLiteral("dark"));
    EXPECT_EQ(window().themeToggleAction()->text(), QStringLiteral("Switch to Light Theme"));
    window().themeToggleAction()->trigger();
    EXPECT_EQ(preferences->value(ZelvoPreferences::Theme).toString(), QStringLiteral("light"));
    EXPECT_EQ(window().themeToggleAction()->text(), QStringLiteral("Switch to Dark Theme"));
    window().toggleTheme();
    EXPECT_EQ(preferences->value(ZelvoPreferences::Theme).toString(), QStringLiteral("dark"));
    preferences->setValue(ZelvoPreferences::Theme, before);
}

// The toggle switches the whole window: palette, backdrop and the themed icons.
TEST_F(ZelvoGuiTest, TheThemeToggleRestylesTheWholeWindow)
{
    using theme_test::inkOf;
    ZelvoPreferences* preferences = app().engine()->workspaceServices().preferences();
    const QVariant before = preferences->value(ZelvoPreferences::Theme);
    // The backdrop is the project page's, made once it is first asked for.
    ASSERT_NE(window().projectPage(), nullptr);
    auto* backdrop = window().findChild<QWidget*>(QStringLiteral("backdrop"));
    ASSERT_NE(backdrop, nullptr);
    const struct
    {
        const char* theme;
        QColor window;
        QColor base;
        QColor ink;
    } rows[] = {
        {"dark", QColor(0x1e, 0x21, 0x24), QColor(0x14, 0x14, 0x14), theme_test::darkInk},
        {"light", QColor(0xf7, 0xf7, 0xf7), QColor(0xff, 0xff, 0xff), theme_test::lightInk},
        {"dark", QColor(0x1e, 0x21, 0x24), QColor(0x14, 0x14, 0x14), theme_test::darkInk},
    };
    preferences->setValue(ZelvoPreferences::Theme, QStringLiteral("light"));
    for (const auto& row : rows) {
        window().toggleTheme();
        QCoreApplication::sendPostedEvents();
        ASSERT_EQ(preferences->value(ZelvoPreferences::Theme).toString(), QLatin1String(row.theme));
        EXPECT_EQ(window().palette().color(QPalette::Window), row.window) << row.theme;
        EXPECT_EQ(backdrop->palette().color(QPalette::Active, QPalette::Window), row.base) << row.theme;
        EXPECT_EQ(backdrop->palette().color(QPalette::Disabled, QPalette::Window), row.base) << row.theme;
        // The plan is drawn in the theme's colours too: it kept the first theme's ground.
        ZelvoPlanScene* plan = app().engine()->canvasServices().planScene();
        EXPECT_EQ(plan->backgroundBrush().color(), QApplication::palette().color(QPalette::Base)) << row.theme;
        EXPECT_EQ(plan->outsideBrush().color(), row.window) << row.theme;
        const QAction* themed[] = {window().themeToggleAction(), window().addAction(), window().mainMenuAction()};
        for (const QAction* action : themed)
            EXPECT_EQ(inkOf(action->icon(), QIcon::Normal).rgb(), row.ink.rgb()) << row.theme;
    }
    preferences->setValue(ZelvoPreferences::Theme, before);
}

TEST_F(ZelvoGuiTest, PreferencesShowAndHideTheirPanes)
{
    ASSERT_TRUE(app().onNewProject());
    ZelvoPreferences* preferences = app().engine()->workspaceServices().preferences();
    struct Row
    {
        uint id;
        QWidget* pane;
    };
    const Row rows[] = {{ZelvoPreferences::BrowserVisible, window().browser()},
                        {ZelvoPreferences::PropertiesVisible, window().propertiesPane()},
                        {ZelvoPreferences::ToolsVisible, window().contextPane()}};
    for (const Row& row : rows) {
        const QVariant before = preferences->value(row.id);
        preferences->setValue(row.id, QStringLiteral("false"));
        EXPECT_FALSE(row.pane->isVisibleTo(&window())) << row.id;
        preferences->setValue(row.id, QStringLiteral("true"));
        EXPECT_TRUE(row.pane->isVisibleTo(&window())) << row.id;
        // The tool bar's toggle is the same switch.
        preferences->action(row.id)->trigger();
        EXPECT_FALSE(row.pane->isVisibleTo(&window())) << row.id;
        preferences->setValue(row.id, before);
    }
}

// The start shows the landing page without making the project page: that follows once the
// landing page has painted, or at once when one of its parts is asked for first.
TEST_F(ZelvoGuiTest, TheProjectPageIsMadeAfterTheLandingPageHasPainted)
{
    auto other = anotherWindow();
    other->buildContent();
    EXPECT_EQ(other->findChild<QWidget*>(QStringLiteral("projectPage")), nullptr);
    EXPECT_EQ(other->findChild<PropertiesWidget*>(), nullptr);
    other->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(other.get()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return other->findChild<QWidget*>(QStringLiteral("projectPage")) != nullptr; }));
    EXPECT_TRUE(other->isLandingPageShown());
    EXPECT_NE(other->findChild<PropertiesWidget*>(), nullptr);
    forget(std::move(other));

    auto asked = anotherWindow();
    asked->buildContent();
    ASSERT_NE(asked->propertiesWidget(), nullptr) << "made when first asked for";
    EXPECT_EQ(asked->propertiesPane(), asked->propertiesWidget());
    EXPECT_TRUE(asked->projectPage()->isAncestorOf(asked->propertiesWidget()));
    EXPECT_TRUE(asked->projectPage()->isAncestorOf(asked->canvasToolBar()));
    EXPECT_TRUE(asked->isLandingPageShown());
    forget(std::move(asked));
}

TEST_F(ZelvoGuiTest, AFirstStartIsCentredAtMost1024By768)
{
    clearStoredGeometry();
    auto other = anotherWindow();
    other->buildContent();
    const QSize wanted = QSize(qRound(Korvel::dpiScaled(1024)), qRound(Korvel::dpiScaled(768))).boundedTo(available().size());
    EXPECT_EQ(other->size(), wanted);
    EXPECT_EQ(QRect(other->pos(), other->size()).center(), available().center());
    forget(std::move(other));
}

// Whatever the pages need at their least, the window never has to be larger than the
// screen, on the landing page and on the project page: what does not fit scrolls. A first
// start is then as large as the screen allows.
TEST_F(ZelvoGuiTest, TheWindowNeverNeedsMoreThanTheScreenOnEitherPage)
{
    const auto fits = [](const QWidget& shown, const char* what) {
        EXPECT_LE(shown.minimumSizeHint().width(), available().width()) << what;
        EXPECT_LE(shown.minimumSizeHint().height(), available().height()) << what;
        EXPECT_LE(shown.minimumWidth(), available().width()) << what;
        EXPECT_LE(shown.minimumHeight(), available().height()) << what;
    };
    ASSERT_TRUE(window().isLandingPageShown());
    fits(window(), "landing page");
    ASSERT_TRUE(app().onNewProject());
    ASSERT_FALSE(window().isLandingPageShown());
    fits(window(), "project page");
    app().setProjectModified(false);
    ASSERT_TRUE(app().canCloseProject());
    fits(window(), "landing page again");

    clearStoredGeometry();
    auto other = anotherWindow();
    other->buildContent();
    fits(*other, "a first start");
    EXPECT_TRUE(available().contains(QRect(other->pos(), other->size())));
    forget(std::move(other));
}

TEST_F(ZelvoGuiTest, AWindowStoredOnADetachedMonitorComesUpOnThePrimaryScreen)
{
    clearStoredGeometry();
    VersionedSettings::instance().setValue(QStringLiteral("Geometry/ZelvoGui/Position"), QPoint(60000, 50000));
    VersionedSettings::instance().setValue(QStringLiteral("Geometry/ZelvoGui/Size"), QSize(500, 400));
    auto other = anotherWindow();
    other->buildContent();
    // Fitted to the screen where it is the smaller (the offscreen one at double size).
    EXPECT_EQ(other->size(), QSize(500, 400).boundedTo(available().size()));
    EXPECT_TRUE(available().contains(QRect(other->pos(), other->size())));
    if (available().width() >= 500 && available().height() >= 400) {
        EXPECT_EQ(QRect(other->pos(), other->size()).center(), available().center());
    }
    forget(std::move(other));
    clearStoredGeometry();
}

TEST_F(ZelvoGuiTest, GeometryAndSplittersAreKeptFromOneWindowToTheNext)
{
    // The program's own window is the first; a window made afterwards, as the next run
    // of the program makes it, is the second. (Every window registers its splitters
    // under the same keys, so a test window of its own would race the program's for them.)
    clearStoredGeometry();
    ASSERT_TRUE(app().onNewProject());
    ZelvoPreferences* preferences = app().engine()->workspaceServices().preferences();
    const QVariant browserWasVisible = preferences->value(ZelvoPreferences::BrowserVisible);
    preferences->setValue(ZelvoPreferences::BrowserVisible, QStringLiteral("true"));

    ZelvoGui& first = window();
    // The program's window keeps the sizes of the drags below in memory too: put back as
    // found, since a kept height of the bottom panel is the user's and holds in later tests.
    SplitterGeometryManager& splitters = SplitterGeometryManager::instance();
    ASSERT_NE(splitters.entry(first.browserSplitter()), nullptr);
    ASSERT_NE(splitters.entry(first.contextSplitter()), nullptr);
    const int browserKept = splitters.entry(first.browserSplitter())->size;
    const int contextKept = splitters.entry(first.contextSplitter())->size;
    // The window's place and size as found too: later tests point at the window where they
    // found it (on the offscreen screen at scale 2 a pointer move that reaches the window
    // at the screen's corner can miss it once it is moved away).
    const QPoint foundAt = first.pos();
    const QSize foundSize = first.size();
    const auto keptAsFound = qScopeGuard([&] {
        VersionedSettings::instance().setValue(QString::fromLatin1(ZelvoGui::BROWSER_SPLITTER_KEY), browserKept);
        VersionedSettings::instance().setValue(QString::fromLatin1(ZelvoGui::CONTEXT_SPLITTER_KEY), contextKept);
        splitters.restoreGeometry();
        clearStoredGeometry();
        first.resize(foundSize);
        first.move(foundAt);
    });
    first.move(available().topLeft() + QPoint(12, 14));
    // Wide enough that no pane is squeezed below its minimum in the style's metrics, and
    // that none makes way for want of room.
    first.resize(first.minimumSizeHint().expandedTo(QSize(1400, 600)) + QSize(20, 10));
    first.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
    const QPoint where = first.pos();
    const QSize size = first.size();
    QSplitter* browser = first.browserSplitter();
    QSplitter* context = first.contextSplitter();
    // Each size as the move leaves it: moving the other splitter may lay this one out
    // again, which is no move of the user's and so not kept.
    browser->setSizes({browser->width() - 300, 300});
    emit browser->splitterMoved(browser->width() - 300, 1);
    const int browserWidth = browser->sizes().at(1);
    context->setSizes({context->height() - 150, 150});
    emit context->splitterMoved(context->height() - 150, 1);
    const int contextHeight = context->sizes().at(1);
    ASSERT_GT(browserWidth, 0);
    first.hide();
    EXPECT_EQ(VersionedSettings::instance().value(QString::fromLatin1(ZelvoGui::BROWSER_SPLITTER_KEY)).toInt(),
              browserWidth);
    EXPECT_EQ(VersionedSettings::instance().value(QString::fromLatin1(ZelvoGui::CONTEXT_SPLITTER_KEY)).toInt(),
              contextHeight);

    EXPECT_EQ(VersionedSettings::instance().value(QStringLiteral("Geometry/ZelvoGui/Position")).toPoint(), where);
    EXPECT_EQ(VersionedSettings::instance().value(QStringLiteral("Geometry/ZelvoGui/Size")).toSize(), size);

    // The test's screen is smaller than the window was: the next one comes back fitted into
    // its available area (the run as the user starts it, on a screen as large as the window,
    // is the window layout test's), the splitters with the sizes the drags gave them.
    QRect fitted(where, size);
    fitRectIntoScreen(fitted);
    ASSERT_TRUE(available().contains(fitted));
    auto second = anotherWindow();
    second->buildContent();
    second->onProjectActivated();
    EXPECT_EQ(QRect(second->pos(), second->size()), fitted);
    second->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second.get()));
    QCoreApplication::processEvents();
    ASSERT_NE(splitters.entry(second->browserSplitter()), nullptr);
    EXPECT_EQ(splitters.entry(second->browserSplitter())->size, browserWidth);
    ASSERT_NE(splitters.entry(second->contextSplitter()), nullptr);
    EXPECT_EQ(splitters.entry(second->contextSplitter())->size, contextHeight);
    forget(std::move(second));
    clearStoredGeometry();
    preferences->setValue(ZelvoPreferences::BrowserVisible, browserWasVisible);
}

TEST_F(ZelvoGuiTest, ClosingTheWindowWithAModifiedProjectAsksFirst)
{
    ASSERT_TRUE(app().onNewProject());
    ASSERT_TRUE(window().isWindowModified());

    m_button = QMessageBox::Cancel;
    EXPECT_FALSE(window().close());
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes.front(), app().uiText(KorvelApp::UiText::ModifiedQuestion));
    EXPECT_TRUE(window().isVisible());
    EXPECT_NE(app().project(), nullptr) << "the project stays open";

    m_button = QMessageBox::Discard;
    EXPECT_TRUE(window().close());
    EXPECT_EQ(m_boxes.size(), 2u);
    EXPECT_FALSE(window().isVisible());
    EXPECT_TRUE(window().isLandingPageShown()) << "the project was closed";
}

TEST_F(ZelvoGuiTest, LongOperationsShowTheirProgressOverTheWindow)
{
    const std::unique_ptr<ProgressHandler> progress = app().createProgressHandler();
    ZelvoProgressOverlayWidget* overlay = window().progressOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->isVisible());

    progress->setText(QStringLiteral("Opening project"));
    progress->beginStage(4, 0);
    progress->advance(1);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->geometry(), window().rect()) << "it covers the window";
    EXPECT_EQ(overlay->title(), QStringLiteral("Opening project"));
    EXPECT_LT(overlay->bar()->value(), overlay->bar()->maximum());

    overlay->setProgress(9, 4);
    EXPECT_TRUE(overlay->isVisible()) << "a report past its total is ignored";

    progress->advance(3);
    progress->endStage();
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_TRUE(overlay->title().isEmpty());
}

// Counts the editor events of one kind that reach a state, leaving it where it is.
class EventCounter : public StateMachineEventTransition
{
public:
    using StateMachineEventTransition::StateMachineEventTransition;
    int count = 0;

protected:
    void onTransition(QEvent*) override { ++count; }
};

// Escape in the window posts exactly one ExitCurrentModeEvent, whatever is active, and the
// key goes no further: one Escape leaves one level of the modes.
TEST_F(ZelvoGuiTest, EscapeLeavesOneModeLevelAndIsAccepted)
{
    ZelvoStateMachine* machine = app().engine()->editingContext().stateMachine();
    const auto pressEscape = [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&window(), &press);
        ZelvoStateMachine::flushQueuedCalls(machine);
        return press.isAccepted();
    };
    const auto post = [machine](QEvent::Type type) {
        machine->postEvent(new QEvent(type));
        ZelvoStateMachine::flushQueuedCalls(machine);
    };

    // No project: the event arrives and changes nothing.
    auto* counter = new EventCounter(ExitCurrentModeEvent::type(), machine->projectClosed());
    EXPECT_TRUE(pressEscape());
    EXPECT_EQ(counter->count, 1);
    delete counter;

    ASSERT_TRUE(app().onNewProject());
    ZelvoStateMachine::flushQueuedCalls(machine);
    ASSERT_TRUE(machine->select()->active());
    post(ActivateFixturePainterEvent::type());
    post(ActivateFixtureArrayPainterEvent::type());
    EXPECT_TRUE(pressEscape());
    EXPECT_TRUE(machine->endingArrayPainterState()->active()) << "one level, not two";
    EXPECT_TRUE(pressEscape());
    EXPECT_TRUE(machine->select()->active());

    post(zelvoStateEventType<ZelvoStateEventKind::ActivateSpacePainter>());
    post(ActivateRectangleSpacePainterEvent::type());
    EXPECT_TRUE(pressEscape());
    EXPECT_TRUE(machine->spacePainterIdle()->active());
    EXPECT_TRUE(pressEscape());
    EXPECT_TRUE(machine->select()->active());
}

// While a mode edits on the canvas nothing new can be added; the scene editor opens the
// properties and tools panes.
TEST_F(ZelvoGuiTest, ModesThatEditOnTheCanvasTurnPaintingOff)
{
    ZelvoStateMachine* machine = app().engine()->editingContext().stateMachine();
    ZelvoPreferences* preferences = app().engine()->workspaceServices().preferences();
    const auto post = [machine](QEvent::Type type) {
        machine->postEvent(new QEvent(type));
        ZelvoStateMachine::flushQueuedCalls(machine);
    };
    // The panes the modes show need room beside the canvas: with the window at whatever size
    // an earlier test left (half a screen at double size) and the browser it left shown, the
    // properties pane would make way for the browser. The window's size and the user's choice
    // of panes as they were found, after.
    const running_app::PanesKept panes;
    const QSize size = window().size();
    const auto asFound = qScopeGuard([size] {
        window().resize(size);
        QCoreApplication::sendPostedEvents();
    });
    preferences->setValue(ZelvoPreferences::BrowserVisible, false);
    window().resize(1024, 768);
    window().show();
    ASSERT_TRUE(app().onNewProject());
    ZelvoStateMachine::flushQueuedCalls(machine);
    QAction* add = window().addAction();
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->isEnabled());
    QAction* configure = app().engine()->helpServices().helperLaunchActions()->action(
        HelperLaunchActions::ConfigureCanvas);

    const std::pair<const char*, std::vector<QEvent::Type>> modes[] = {
        {"fixture array painter", {ActivateFixturePainterEvent::type(), ActivateFixtureArrayPainterEvent::type()}},
        {"fixture order editor", {zelvoStateEventType<ZelvoStateEventKind::ActivateFixtureOrderEditor>()}},
        {"space's fixture sampler", {ActivateFixtureSamplerEditorEvent::type()}},
        {"scene editor", {ActivateSceneEditorEvent::type()}},
    };
    const std::vector<QEvent::Type> leave[] = {
        {CommitAndCompleteFixtureArrayPainterEvent::type(), ExitPainterEvent::type()},
        {DeactivateFixtureOrderEditorEvent::type()},
        {DeactivateFixtureSamplerEditorEvent::type()},
        {DeactivateSceneEditorEvent::type()},
    };
    preferences->action(ZelvoPreferences::PropertiesVisible)->setChecked(false);
    preferences->action(ZelvoPreferences::ToolsVisible)->setChecked(false);
    for (size_t i = 0; i < std::size(modes); ++i) {
        SCOPED_TRACE(modes[i].first);
        for (QEvent::Type type : modes[i].second)
            post(type);
        EXPECT_FALSE(add->isEnabled());
        EXPECT_FALSE(configure->isEnabled());
        for (QEvent::Type type : leave[i])
            post(type);
        EXPECT_TRUE(add->isEnabled());
        EXPECT_TRUE(configure->isEnabled());
        EXPECT_TRUE(machine->select()->active());
    }
    // The modes that showed the panes they work in gave the user's choice back.
    EXPECT_FALSE(preferences->value(ZelvoPreferences::PropertiesVisible).toBool());
    EXPECT_FALSE(preferences->value(ZelvoPreferences::ToolsVisible).toBool());
    EXPECT_FALSE(window().propertiesPane()->isVisibleTo(&window()));
    preferences->action(ZelvoPreferences::PropertiesVisible)->setChecked(true);
    preferences->action(ZelvoPreferences::ToolsVisible)->setChecked(true);

    // A fixture painter alone leaves painting on.
    post(ActivateFixturePainterEvent::type());
    EXPECT_TRUE(add->isEnabled());
    post(ExitPainterEvent::type());
}

// The window gives every popover the application's frame and keeps the canvas filter's
// and the popover close button's drawings those of the theme in force.
// In a window too narrow for the canvas tool bar, Add and Filter go to its extension
// menu. Their changes (painting off and on, a filter icon) lay the bar out again while Qt
// still hands the change to the action's widgets; that must not crash, and the menu's
// entries open their popovers like the buttons do.
TEST_F(ZelvoGuiTest, PopoverEntriesInTheToolBarsExtensionMenuChangeSafelyAndOpenTheirPopovers)
{
    ASSERT_TRUE(app().onNewProject());
    QToolBar* bar = window().canvasToolBar();
    const int widest = bar->maximumWidth();
    const auto restore = qScopeGuard([&] {
        PopoverWidget::closePopovers();
        bar->setMaximumWidth(widest);
        QCoreApplication::sendPostedEvents();
    });
    window().show();
    bar->setMaximumWidth(bar->iconSize().width() * 3);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    PopoverWidgetAction* add = window().addAction();
    PlanItemVisibilityMaskAction* filter = window().canvasFilterAction();
    ASSERT_NE(add, nullptr);
    ASSERT_NE(filter, nullptr);
    auto* extension = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(extension, nullptr);
    ASSERT_NE(extension->menu(), nullptr);
    ASSERT_TRUE(extension->menu()->actions().contains(add)) << "Add is in the extension menu";

    // The menu shows plain entries: a copy of the button, made again at every layout of the
    // bar, would join the action's widgets while Qt walks their list.
    for (int round = 0; round < 40; ++round) {
        window().setPaintingEnabled(round % 2 == 1);
        filter->onItemMaskChanged();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(extension->menu()->findChildren<QToolButton*>().isEmpty());
    ASSERT_TRUE(add->isEnabled());
    ASSERT_TRUE(extension->menu()->actions().contains(add));

    // Picked from the menu, the entry opens its panel beside the extension button.
    add->trigger();
    const QList<PopoverWidget*> open = PopoverWidget::openPopovers();
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open.front()->content(), add->popoverWidget());
}

// A window that goes while the visibility masks change (the engine's, which outlive it)
// leaves its filter action alone: the action would otherwise hand the change to a tool
// button the tear-down has already deleted.
TEST_F(ZelvoGuiTest, AWindowThatGoesWhileTheMasksChangeLeavesItsFilterActionAlone)
{
    ASSERT_TRUE(app().onNewProject());
    PlanItemVisibilityMasks* masks = app().engine()->canvasServices().planItemVisibilityMasks();
    ASSERT_NE(masks, nullptr);
    auto other = anotherWindow();
    other->buildContent();
    other->show();
    QCoreApplication::sendPostedEvents();
    ASSERT_NE(other->canvasToolBar(), nullptr);
    ASSERT_NE(other->canvasToolBar()->findChild<QToolButton*>(QStringLiteral("planItemVisibilityMaskToolButton")),
              nullptr);
    PlanItemVisibilityMaskAction* filter = other->canvasFilterAction();
    int filterChanges = 0;
    QObject::connect(filter, &QAction::changed, [&filterChanges] { ++filterChanges; });
    // Awake, the action follows the masks.
    emit masks->itemMaskChanged(Archive::ArrayId(0));
    ASSERT_EQ(filterChanges, 1);

    // Each part of the window, as it goes, changes the masks.
    int maskChanges = 0;
    for (QObject* part : other->findChildren<QObject*>()) {
        QObject::connect(part, &QObject::destroyed, masks, [masks, &maskChanges] {
            ++maskChanges;
            emit masks->itemMaskChanged(Archive::ArrayId(0));
        });
    }
    forget(std::move(other));
    EXPECT_GT(maskChanges, 0);
    EXPECT_EQ(filterChanges, 1) << "no change reached the action of the window going";
}

TEST_F(ZelvoGuiTest, PopoverLookAndCanvasFilterFollowTheTheme)
{
    using theme_test::inkOf;
    ZelvoPopoverWidgetDelegate* delegate = window().popoverDelegate();
    ASSERT_NE(delegate, nullptr);
    EXPECT_EQ(Popover::widgetDelegate(), delegate);
    PlanItemVisibilityMaskAction* filter = window().canvasFilterAction();
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(window().canvasToolBar()->widgetForAction(filter)->objectName(),
              QStringLiteral("planItemVisibilityMaskToolButton"));

    ZelvoPreferences* preferences = app().engine()->workspaceServices().preferences();
    const QVariant before = preferences->value(ZelvoPreferences::Theme);
    for (const char* theme : {"light", "dark"}) {
        preferences->setValue(ZelvoPreferences::Theme, QLatin1String(theme));
        QCoreApplication::sendPostedEvents();
        const QColor ink = QLatin1String(theme) == QLatin1String("dark") ? theme_test::darkInk : theme_test::lightInk;
        EXPECT_EQ(window().popoverDelegate(), delegate) << "made once, reloaded after";
        EXPECT_EQ(inkOf(delegate->closeIcon(), QIcon::Normal).rgb(), ink.rgb()) << theme;
        EXPECT_EQ(inkOf(filter->icon(), QIcon::Normal).rgb(), ink.rgb()) << theme;
    }
    preferences->setValue(ZelvoPreferences::Theme, before);
    QCoreApplication::sendPostedEvents();
}

TEST_F(ZelvoGuiTest, InDeveloperModeTheMenuAndTheLandingToolBarOfferTheWidgetGallery)
{
    developerMode = true;
    auto other = anotherWindow();
    developerMode = false;
    other->buildContent();
    QAction* gallery = other->styleHelperAction();
    ASSERT_NE(gallery, nullptr);
    EXPECT_EQ(gallery->text(), QStringLiteral("Style Helper"));
    EXPECT_TRUE(other->mainMenu()->actions().contains(gallery));
    EXPECT_TRUE(other->landingToolBar()->actions().contains(gallery));
    const QList<QAction*> menu = other->mainMenu()->actions();
    EXPECT_EQ(menu.indexOf(gallery), menu.indexOf(app().engine()->helpServices().helpCenter()->action()) + 1);
    forget(std::move(other));
}

} // namespace
} // namespace zelvo_gui_test
