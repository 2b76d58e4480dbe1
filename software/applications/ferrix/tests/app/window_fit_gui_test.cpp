// The main window and its helpers on a 1600 x 1000 screen at the scale of the run (run it
// with QT_SCALE_FACTOR=2 too): nothing a user needs falls outside the window, tool bars
// keep their buttons out of the overflow menu, and pictures are written for review.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtGui/QHelpEvent>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QToolTip>

#include "appengine/usage_tracker.h"
#include "appengine/zelvo_context_manager.h"
#include "appengine/zelvo_preferences.h"
#include "groups/space.h"
#include "scenes/scene.h"
#include "util/scheduling_event.h"
#include "widgets/schedule/schedule_item_style.h"
#include "widgets/browser.h"
#include "widgets/landing/landing_widget.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "korvel_widgets/settings/recent_files.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "widgets/style/card_row.h"
#include "appengine/style/zelvo_style.h"
#include "widgets/svg_view.h"
#include "app/zelvo_gui.h"
#include "appengine/scene_editor.h"
#include "appengine/zelvo_state_machine.h"
#include "canvas/zelvo_plan_items.h"
#include "canvas/zelvo_plan_scene.h"
#include "korvel_widgets/canvas/plan_view.h"
#include "widgets/splitter_geometry_manager.h"
#include "archive/edit_context.h"
#include "commands/fixture_creation_commands.h"
#include "commands/fixture_library_commands.h"
#include "commands/group_commands.h"
#include "commands/scene_commands.h"
#include "commands/space_commands.h"
#include "fixture_library/fixture_library.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "output/space_location.h"
#include "archive/typed_access.h"
#include "project/gui_features.h"
#include "tags/tag.h"
#include "tags/tag_set.h"
#include "tags/tag_set_kinds.h"
#include "widgets/control/control_context_widget.h"
#include "widgets/control/tag_simulation_widget.h"
#include "widgets/tags_view.h"
#include "helpers/schedule/calendar_page.h"
#include "helpers/schedule/schedule_helper.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_widget.h"
#include "tests/app/helper_gui_driver.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "views/calendar/calendar_widget.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "views/abstract_renderer.h"
#include "widgets/schedule/event_filter_widget.h"
#include "widgets/schedule/schedule_views.h"
#include "tests/kit_test_support.h"
#include "tests/scene_command_members.h"
#include "widgets/zelvo_segmented_control.h"
#include "widgets/home_widget.h"
#include "tests/app/helper_gui_driver.h"
#include "widgets/style/suggestion_item_delegate.h"

namespace window_fit_gui_test {
namespace {

using namespace walkthrough_gui_driver;

// Lets the layouts settle: a change of a pane's least size climbs the widget tree one
// posted layout request at a time, and the pages' scroll area resizes the pages last.
void settle()
{
    auto* scroller = window().findChild<QScrollArea*>(QStringLiteral("pagesScroller"));
    QDeadlineTimer deadline(std::chrono::seconds(10));
    do {
        deliverPosted();
        QCoreApplication::processEvents();
    } while (scroller && scroller->widget() &&
             !(scroller->widget()->width() >= scroller->widget()->minimumSizeHint().width() &&
               scroller->widget()->height() >= scroller->widget()->minimumSizeHint().height()) &&
             !deadline.hasExpired());
}

// The window as large as a 1600 x 1000 screen allows at the run's scale.
void fillTheScreen()
{
    bool ok = false;
    double scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    if (!ok || scale <= 0)
        scale = 1;
    window().resize(int(1600 / scale), int(1000 / scale));
    settle();
}

// Whether the widget is shown and lies wholly inside the main window.
::testing::AssertionResult insideTheWindow(const QWidget* widget)
{
    if (!widget || !widget->isVisible())
        return ::testing::AssertionFailure() << "not shown";
    const QRect where(widget->mapTo(&window(), QPoint(0, 0)), widget->size());
    if (!window().rect().contains(where))
        return ::testing::AssertionFailure() << widget->objectName().toStdString() << " at " << where.x() << ", "
                                             << where.y() << " " << where.width() << " x " << where.height()
                                             << " outside " << window().width() << " x " << window().height();
    return ::testing::AssertionSuccess();
}

// Whether the widget lies inside each of its ancestors up to the window, so that none of
// them cuts it off (a scroll area's viewport among them).
::testing::AssertionResult uncut(const QWidget* widget)
{
    for (const QWidget* ancestor = widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        const QRect where(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
        if (!ancestor->rect().contains(where))
            return ::testing::AssertionFailure() << widget->objectName().toStdString() << " at " << where.x() << ", "
                                                 << where.y() << " " << where.width() << " x " << where.height()
                                                 << " cut by " << ancestor->objectName().toStdString() << " of "
                                                 << ancestor->width() << " x " << ancestor->height();
        if (ancestor->isWindow())
            break;
    }
    return ::testing::AssertionSuccess();
}

// Whether the window's pages scroll, along either axis, to show what they hold.
::testing::AssertionResult pagesScroll()
{
    auto* scroller = window().findChild<QScrollArea*>(QStringLiteral("pagesScroller"));
    if (!scroller)
        return ::testing::AssertionFailure() << "no pages scroller";
    if (scroller->horizontalScrollBar()->isVisible() || scroller->verticalScrollBar()->isVisible())
        return ::testing::AssertionSuccess() << "the page needs " << scroller->widget()->minimumSizeHint().width()
                                             << " x " << scroller->widget()->minimumSizeHint().height() << " of "
                                             << window().width() << " x " << window().height();
    return ::testing::AssertionFailure() << "nothing scrolls";
}

// Whether every action of the tool bar has its own visible button, none in the overflow.
::testing::AssertionResult noOverflow(QToolBar* bar)
{
    for (QToolButton* button : bar->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"))) {
        if (button->isVisible())
            return ::testing::AssertionFailure() << bar->objectName().toStdString() << " overflows";
    }
    return ::testing::AssertionSuccess();
}

// Configure Schedule opened with its button on the Control tab, as a user does, and driven
// from inside its own loop; whether it opened and closed.
bool driveScheduleFromControlTab(const std::function<void(ScheduleHelper&)>& steps)
{
    showSelectionHome();
    clickControlTab();
    QWidget* opener = window().findChild<QWidget*>(QStringLiteral("scheduleButton"));
    if (!opener) {
        ADD_FAILURE() << "the Control tab has no Configure Schedule button";
        return false;
    }
    return driveModalHelper<ScheduleHelper>(opener, steps);
}

// The calendar page's visible buttons of the action.
QList<QToolButton*> calendarButtonsOf(CalendarPage* calendar, QAction* action)
{
    QList<QToolButton*> shown;
    for (QToolButton* button : calendar->findChildren<QToolButton*>()) {
        if (button->defaultAction() == action && button->isVisible())
            shown.append(button);
    }
    return shown;
}

// Leaves the window at the size the other window tests expect.
class WindowFitGuiTest : public WalkthroughWindowTest
{
protected:
    void TearDown() override
    {
        window().resize(1024, 768);
        deliverPosted();
        QCoreApplication::processEvents();
        WalkthroughWindowTest::TearDown();
    }
};

// The Home tab's suggestion cards on a small and a large screen: each card shown is whole
// inside the row, never cut at its end, and as wide as its title and help text need, so
// that none ends its text with an ellipsis.
TEST_F(WindowFitGuiTest, TheHomeCardsShowWholeWithTheirWholeTexts)
{
    for (const QSize& screen : {QSize(1600, 1000), QSize(1024, 768)}) {
        SCOPED_TRACE(std::to_string(screen.width()));
        helper_gui_driver::resizeToScreen(screen.width(), screen.height());
        settle();
        SelectionContextWidget* selection = showSelectionHome();
        settle();
        saveForReview(QStringLiteral("fit_home_cards_%1").arg(screen.width()));
        auto* suggestions = selection->findChild<SuggestionsWidget*>();
        ASSERT_NE(suggestions, nullptr);
        QListView* view = suggestions->view();
        ASSERT_GT(view->model()->rowCount(), 2) << "a new project has suggestions";
        auto* cards = qobject_cast<SuggestionItemDelegate*>(view->itemDelegate());
        ASSERT_NE(cards, nullptr);
        const QSize decoration = suggestions->cardDecoration();
        int whole = 0;
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            const QModelIndex index = view->model()->index(row, 0);
            const QRect card = view->visualRect(index);
            if (!card.intersects(view->viewport()->rect()))
                continue;
            const std::string title = index.data().toString().toStdString();
            EXPECT_TRUE(view->viewport()->rect().contains(card)) << title << " cut at the row's end";
            EXPECT_TRUE(cards->textsFit(card, decoration, index)) << title << " shows its texts cut short";
            ++whole;
        }
        EXPECT_GE(whole, 1);
    }
}

TEST_F(WindowFitGuiTest, TheProjectPageKeepsItsToolBarWhole)
{
    fillTheScreen();
    showSelectionHome();
    EXPECT_TRUE(noOverflow(window().canvasToolBar()));
    EXPECT_FALSE(pagesScroll());
    saveForReview(QStringLiteral("fit_project_page"));
}

// On a window too narrow for every pane (800 x 500, a 1600 x 1000 screen at scale 2) the
// browser and then the properties pane make way, their toggles showing them hidden, before
// the project page would scroll; the user's stored choice stays as he made it. A pane the
// user shows then stays and the other one goes; with room again both come back.
TEST_F(WindowFitGuiTest, ThePanesMakeWayBeforeTheProjectPageScrolls)
{
    ZelvoPreferences* preferences = engine().workspaceServices().preferences();
    const uint panes[] = {ZelvoPreferences::BrowserVisible, ZelvoPreferences::PropertiesVisible,
                          ZelvoPreferences::ToolsVisible};
    // Shown in this order, the properties pane last: the browser is the first to go. The
    // fixture puts the window's size and the panes back.
    for (uint id : panes)
        preferences->setValue(id, false);
    for (uint id : panes)
        preferences->setValue(id, true);
    showSelectionHome();
    window().resize(1600, 1000);
    settle();
    ASSERT_TRUE(window().browser()->isVisible());
    ASSERT_TRUE(window().propertiesPane()->isVisible());

    window().resize(800, 500);
    settle();
    saveForReview(QStringLiteral("fit_narrow_project_page"));
    EXPECT_FALSE(pagesScroll()) << "the canvas column needs "
                                << window().planView()->parentWidget()->minimumSizeHint().width()
                                << ", the tools pane " << window().contextPane()->minimumSizeHint().width()
                                << ", the canvas tool bar would be " << window().canvasToolBar()->sizeHint().width();
    EXPECT_FALSE(window().browser()->isVisible()) << "the browser went first";
    EXPECT_FALSE(preferences->action(ZelvoPreferences::BrowserVisible)->isChecked()) << "its toggle shows it";
    for (uint id : panes)
        EXPECT_TRUE(preferences->value(id).toBool()) << "the stored choice " << id << " stays";
    for (QWidget* pane : {window().propertiesPane(), window().contextPane(), window().planView()}) {
        if (pane->isVisible()) {
            EXPECT_TRUE(insideTheWindow(pane));
            EXPECT_TRUE(uncut(pane));
        }
    }
    EXPECT_TRUE(insideTheWindow(window().canvasToolBar()));

    // The user shows the browser again with its toggle on the tool bar.
    QWidget* toggle = window().canvasToolBar()->widgetForAction(preferences->action(ZelvoPreferences::BrowserVisible));
    ASSERT_NE(toggle, nullptr);
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center());
    settle();
    EXPECT_TRUE(window().browser()->isVisible()) << "the pane asked for stays";
    // The other one makes way when both are too wide, which depends on what they show.
    EXPECT_EQ(preferences->action(ZelvoPreferences::PropertiesVisible)->isChecked(),
              window().propertiesPane()->isVisible());
    EXPECT_TRUE(preferences->value(ZelvoPreferences::PropertiesVisible).toBool());
    EXPECT_FALSE(pagesScroll());
    saveForReview(QStringLiteral("fit_narrow_project_page_browser"));

    window().resize(1600, 1000);
    settle();
    EXPECT_TRUE(window().browser()->isVisible());
    EXPECT_TRUE(window().propertiesPane()->isVisible()) << "given back with the room";
    EXPECT_TRUE(preferences->action(ZelvoPreferences::PropertiesVisible)->isChecked());
    EXPECT_TRUE(preferences->action(ZelvoPreferences::BrowserVisible)->isChecked());
}

// The least width of the project page with what it shows now, and the room the window
// gives it; the panes make way when the one exceeds the other.
int projectPageLeast()
{
    return window().findChild<QWidget*>(QStringLiteral("projectPage"))->minimumSizeHint().width();
}

int projectPageRoom()
{
    return window().findChild<QScrollArea*>(QStringLiteral("pagesScroller"))->maximumViewportSize().width();
}

// The least width of the project page with only the side panes asked for, as the window
// at its present size reports it; -1 when one of them made way, so that none was measured.
int leastWidthShowing(bool browser, bool properties)
{
    ZelvoPreferences* preferences = engine().workspaceServices().preferences();
    preferences->setValue(ZelvoPreferences::BrowserVisible, false);
    preferences->setValue(ZelvoPreferences::PropertiesVisible, false);
    settle();
    preferences->setValue(ZelvoPreferences::BrowserVisible, browser);
    preferences->setValue(ZelvoPreferences::PropertiesVisible, properties);
    settle();
    if (window().browser()->isVisible() != browser || window().propertiesPane()->isVisible() != properties)
        return -1;
    return projectPageLeast();
}

// A window wide enough for the browser or the properties pane but not for both: the one
// the user did not show last makes way. When the user hides the other one with its toggle,
// the pane that made way comes back into the room it leaves, its toggle showing it again.
TEST_F(WindowFitGuiTest, APaneTheUserHidesGivesItsRoomToThePaneThatMadeWay)
{
    ZelvoPreferences* preferences = engine().workspaceServices().preferences();
    preferences->setValue(ZelvoPreferences::ToolsVisible, true);
    showSelectionHome();
    window().resize(1600, 1000);
    settle();
    const int frame = window().width() - projectPageRoom();
    // The page's least widths depend on what the window shows at its size: the width is
    // taken from what the window reports, measured again at the width chosen until they agree.
    int width = window().width();
    int both = -1;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const int browserOnly = leastWidthShowing(true, false);
        const int propertiesOnly = leastWidthShowing(false, true);
        both = leastWidthShowing(true, true);
        ASSERT_GT(browserOnly, 0) << "the browser alone fits a window " << width << " wide";
        ASSERT_GT(propertiesOnly, 0) << "the properties pane alone fits a window " << width << " wide";
        const int wanted = frame + std::max(browserOnly, propertiesOnly);
        if (wanted == width)
            break;
        width = wanted;
        window().resize(width, window().height());
        settle();
    }
    ASSERT_EQ(window().width(), width);
    ASSERT_EQ(both, -1) << "both side panes fit a window " << width << " wide";

    // The properties pane shown, the user shows the browser with its toggle: it is the
    // browser that stays, and the properties pane makes way.
    leastWidthShowing(false, true);
    QWidget* browserToggle =
        window().canvasToolBar()->widgetForAction(preferences->action(ZelvoPreferences::BrowserVisible));
    ASSERT_NE(browserToggle, nullptr);
    QTest::mouseClick(browserToggle, Qt::LeftButton, {}, browserToggle->rect().center());
    settle();
    ASSERT_TRUE(window().browser()->isVisible());
    ASSERT_FALSE(window().propertiesPane()->isVisible()) << "the properties pane made way";
    ASSERT_FALSE(preferences->action(ZelvoPreferences::PropertiesVisible)->isChecked());
    ASSERT_TRUE(preferences->value(ZelvoPreferences::PropertiesVisible).toBool());
    EXPECT_FALSE(pagesScroll());

    // The user hides the browser again with the same toggle.
    QTest::mouseClick(browserToggle, Qt::LeftButton, {}, browserToggle->rect().center());
    settle();
    saveForReview(QStringLiteral("fit_narrow_project_page_given_back"));
    EXPECT_FALSE(window().browser()->isVisible());
    EXPECT_FALSE(preferences->value(ZelvoPreferences::BrowserVisible).toBool());
    EXPECT_TRUE(window().propertiesPane()->isVisible()) << "given back the browser's room";
    EXPECT_TRUE(preferences->action(ZelvoPreferences::PropertiesVisible)->isChecked()) << "its toggle shows it";
    EXPECT_TRUE(preferences->value(ZelvoPreferences::PropertiesVisible).toBool());
    EXPECT_FALSE(pagesScroll());
}

// The landing page before a project is open: the logo, the cards, the recent projects and
// the version line all fit the screen, whole, with nothing to scroll.
TEST_F(WindowFitGuiTest, TheLandingPageFitsTheScreenWithItsVersionLine)
{
    app().setProjectModified(false);
    ASSERT_TRUE(app().canCloseProject());
    ASSERT_TRUE(window().isLandingPageShown());
    fillTheScreen();
    saveForReview(QStringLiteral("fit_landing_page"));
    EXPECT_FALSE(pagesScroll());
    auto* landing = window().findChild<LandingWidget*>();
    ASSERT_NE(landing, nullptr);
    for (QWidget* part : std::initializer_list<QWidget*>{landing->logo(), landing->newCard(), landing->openCard(),
                                                         landing->recentProjects(), landing->versionLabel()}) {
        EXPECT_TRUE(insideTheWindow(part));
        EXPECT_TRUE(uncut(part));
    }
    QLabel* version = landing->versionLabel();
    EXPECT_GE(version->width(), version->fontMetrics().horizontalAdvance(version->text()));
    EXPECT_GE(version->height(), version->fontMetrics().height());
}

// The landing page with a recent project, saved as a user saves one and closed: the card
// of the project shows whole under the Open card, its name and both lines of its details
// unelided, inside the window.
TEST_F(WindowFitGuiTest, TheRecentProjectsCardIsWhole)
{
    RecentFiles* recent = app().recentFiles();
    ASSERT_NE(recent, nullptr);
    const QStringList kept = recent->list();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("Lobby.") + app().projectFileExtension());
    Korvel::setFileDialogRunner([file](const Korvel::FileDialogRequest&) { return QStringList{file}; });
    const auto restore = qScopeGuard([&] {
        Korvel::setFileDialogRunner({});
        recent->clear();
        for (auto it = kept.crbegin(); it != kept.crend(); ++it)
            recent->add(*it);
    });
    KorvelApp::saveAction->trigger();
    deliverPosted();
    ASSERT_EQ(app().projectFilePath(), file);
    ASSERT_EQ(recent->list().value(0), RecentFiles::normalisePath(file));
    // Its card is the only one: a long list would scroll by itself.
    for (const QString& path : kept)
        recent->remove(path);
    KorvelApp::closeAction->trigger();
    deliverPosted();
    ASSERT_TRUE(window().isLandingPageShown());
    fillTheScreen();
    saveForReview(QStringLiteral("fit_landing_page_recent"));
    EXPECT_FALSE(pagesScroll());
    auto* landing = window().findChild<LandingWidget*>();
    ASSERT_NE(landing, nullptr);
    for (QWidget* part : std::initializer_list<QWidget*>{landing->logo(), landing->openCard(), landing->recentProjects(),
                                                         landing->versionLabel()}) {
        EXPECT_TRUE(insideTheWindow(part));
        EXPECT_TRUE(uncut(part));
    }
    QListView* list = landing->recentProjects()->listView();
    ASSERT_EQ(list->model()->rowCount(), 1);
    const QModelIndex row = list->model()->index(0, 0);
    const QRect where = list->visualRect(row);
    EXPECT_TRUE(uncut(list));
    EXPECT_GE(where.top(), 0);
    EXPECT_LE(where.bottom(), list->viewport()->height() - 1) << "the card is cut at its foot";
    EXPECT_GE(where.left(), 0);
    EXPECT_LE(where.right(), list->viewport()->width() - 1);
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.rect = where;
    option.widget = list;
    option.font = list->font();
    option.decorationSize = list->iconSize();
    const CardStyle card = landing->recentProjects()->delegate()->rowOptions(option, row);
    EXPECT_EQ(card.title, QStringLiteral("Lobby.") + app().projectFileExtension());
    // Room for the texts, as the row paints them, between the card's left margin and its arrow.
    const double room = where.width() - rowTextLeft(card) - rowTextRight(card) + 1;
    EXPECT_LE(QFontMetricsF(card.titleFont).horizontalAdvance(card.title), room) << card.title.toStdString();
    const QStringList lines = card.subtitle.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    for (const QString& line : lines)
        EXPECT_LE(QFontMetricsF(card.subtitleFont).horizontalAdvance(line), room) << line.toStdString();
    EXPECT_GE(where.height(), ZelvoStyle::itemRowSize(card).height()) << "both lines of the details";
}

template <class T>
Archive::ObjectId addToProject(T* object)
{
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    auto handle = Archive::ObjectPtr<T>::fromNewObject(object);
    Archive::add(T::ARRAY_ID, id, handle);
    return id;
}

// A tag set of the user's with its tags, as the tag helpers leave it.
void addTagSet(int32_t number, const QString& name, const QStringList& tagNames)
{
    Archive::EditContext context;
    Archive::edit<GuiFeatures>(GuiFeatures::OBJECT_ID)->setState(int32_t(GuiFeature::Tags), GuiFeatures::Enabled);
    std::vector<Tag*> tags;
    for (const QString& tagName : tagNames) {
        auto* tag = new Tag();
        tag->userObjectId = UserObjectId(int32_t(tags.size()) + 1, tagName);
        tags.push_back(tag);
    }
    auto* set = new CustomTagSet();
    set->userObjectId = UserObjectId(number, name);
    for (Tag* tag : tags)
        set->tags.push_back(addToProject(tag));
    const Archive::ObjectId setId = addToProject<TagSet>(set);
    UsageTracker::addTagSet(*set);
    for (Tag* tag : tags)
        UsageTracker::setTagValue(*tag, int32_t(setId));
    context.commit();
    deliverPosted();
}

// The month view of Configure Schedule: its tool bar keeps Add, Edit and Delete in sight,
// Cancel and Finish stay inside the window, and the event filter below the small calendar
// shows the first row of each of its lists whole.
TEST_F(WindowFitGuiTest, TheScheduleHelpersMonthViewFitsTheWindow)
{
    addTagSet(11, QStringLiteral("Day type"), {QStringLiteral("Weekday"), QStringLiteral("Weekend")});
    fillTheScreen();
    const bool drove = driveScheduleFromControlTab([&](ScheduleHelper& helper) {
        CalendarPage* calendar = helper.calendarPage();
        ZelvoSegmentedControl* views = calendar->viewTypeControl();
        ASSERT_TRUE(views->isVisible());
        QTest::mouseClick(views, Qt::LeftButton, {}, QPoint(views->width() * 5 / 6, views->height() / 2));
        deliverPosted();
        QCoreApplication::processEvents();
        ASSERT_TRUE(calendar->monthGrid()->isVisible()) << "the month view is shown";
        saveForReview(QStringLiteral("fit_schedule_month"));
        for (QToolBar* bar : calendar->findChildren<QToolBar*>())
            EXPECT_TRUE(noOverflow(bar));
        for (QAction* action : {calendar->addAction(), calendar->editAction(), calendar->deleteAction()}) {
            const QList<QToolButton*> buttons = calendarButtonsOf(calendar, action);
            EXPECT_FALSE(buttons.isEmpty()) << action->text().toStdString();
            for (QToolButton* button : buttons)
                EXPECT_TRUE(uncut(button)) << action->text().toStdString();
        }
        EXPECT_TRUE(insideTheWindow(helper.cancelButton()));
        EXPECT_TRUE(insideTheWindow(helper.finishButton()));
        EXPECT_TRUE(insideTheWindow(calendar->calendarWidget()));
        EXPECT_TRUE(uncut(calendar->calendarWidget())) << "the small calendar is whole";
        auto* filter = calendar->findChild<EventFilterWidget*>();
        ASSERT_NE(filter, nullptr);
        EXPECT_TRUE(filter->spaceList()->isVisible());
        for (QListView* list : {filter->tagSetList(), filter->spaceList()}) {
            if (!list->isVisible())
                continue;
            SCOPED_TRACE(list == filter->spaceList() ? "scene events" : "tag events");
            ASSERT_GT(list->model()->rowCount(), 0);
            const QRect first = list->visualRect(list->model()->index(0, 0));
            EXPECT_GE(first.top(), 0);
            EXPECT_LE(first.bottom(), list->viewport()->height() - 1) << "the first row is cut";
        }
        // A column too short for the calendar and both lists scrolls by itself; the page
        // around it and the month beside it do not.
        auto* pageScroller = helper.findChild<QScrollArea*>(QStringLiteral("helperPageScroller"));
        ASSERT_NE(pageScroller, nullptr);
        EXPECT_FALSE(pageScroller->verticalScrollBar()->isVisible()) << "the page scrolls";
        EXPECT_FALSE(pageScroller->horizontalScrollBar()->isVisible()) << "the page scrolls sideways";
        EXPECT_TRUE(uncut(calendar->monthGrid()));

        // The month's weekday names and day labels each end before the next cell begins.
        ZelvoScheduleGridView* grid = calendar->monthGrid();
        grid->grab();
        const double cell = double(grid->contentRect().width()) / grid->gridSize().width();
        const Scheduling::ViewHeader* weekdays = grid->header(1);
        ASSERT_NE(weekdays, nullptr);
        const QFontMetricsF headerMetrics(grid->renderer().labelFont(0));
        for (const auto& section : weekdays->sections()) {
            for (const auto& label : section.labels)
                EXPECT_LT(headerMetrics.horizontalAdvance(label.text.text()) + Korvel::dpiScaled(4), cell)
                    << label.text.text().toStdString();
        }
        const QFontMetricsF dayMetrics(grid->renderer().labelFont(0));
        int labels = 0;
        for (const auto& label : grid->viewLayout().labels) {
            if (label.text.text() == QLatin1String("..."))
                continue;
            ++labels;
            EXPECT_LE(dayMetrics.horizontalAdvance(label.text.text()) + 2 * grid->renderer().labelMargin(), cell)
                << label.text.text().toStdString();
        }
        EXPECT_EQ(labels, 35);
    });
    EXPECT_TRUE(drove);
}

// The week view of Configure Schedule at every window size: each weekday name ends its
// margins before the next column, the long names shown where they fit so and Qt's short
// ones where they do not; an event whose title its card cuts short shows it whole in its
// tool tip, and one whose title shows whole has none.
TEST_F(WindowFitGuiTest, TheScheduleHelpersWeekViewNamesItsDaysApartAndTipsCutTitles)
{
    const QString longName = QStringLiteral("The long evening scene of the great hall and its galleries");
    // A tip shown goes at once: one left showing would take the next test's popup menu.
    const auto dropTip = [] {
        QToolTip::hideText();
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->inherits("QTipLabel"))
                top->hide();
        }
    };
    const auto noTip = qScopeGuard(dropTip);
    bool ok = false;
    double scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    if (!ok || scale <= 0)
        scale = 1;
    const bool drove = driveScheduleFromControlTab([&](ScheduleHelper& helper) {
        // One event on the scene, added as a user adds it.
        CalendarPage* calendar = helper.calendarPage();
        const QList<QToolButton*> adds = calendarButtonsOf(calendar, calendar->addAction());
        ASSERT_FALSE(adds.isEmpty());
        clickCentre(adds.last());
        ASSERT_EQ(helper.currentPageId().value_or(-1), ScheduleHelper::SelectObject);
        clickCentre(helper.nextButton());
        ASSERT_EQ(helper.currentPageId().value_or(-1), ScheduleHelper::EventTime);
        clickCentre(helper.finishButton());
        ASSERT_EQ(helper.currentPageId().value_or(-1), ScheduleHelper::Calendar);
        ZelvoScheduleColumnView* week = calendar->weekView();
        ASSERT_FALSE(week->items().empty()) << "the event shows in the week";
        ASSERT_TRUE(week->items().front()->instance.has_value());
        // The new project's only scene is Off, a short name: the event is given a scene of
        // a long one.
        Archive::ObjectId sceneId = Archive::INVALID_OBJECT;
        const auto nameScene = [&sceneId](const QString& name) {
            Archive::EditContext context;
            Archive::edit<Scene>(sceneId)->userId.setName(name);
            context.commit();
            deliverPosted();
        };
        {
            Archive::EditContext context;
            auto scene = Archive::create<Scene>();
            scene->type = Scene::Static;
            sceneId = scene->objectId();
            Archive::edit<Zelvo::SchedulingEvent>(Archive::ObjectId(week->items().front()->instance->eventId))
                ->targetObjectId = uint32_t(sceneId);
            context.commit();
        }
        nameScene(longName);

        ZelvoSegmentedControl* views = calendar->viewTypeControl();
        QTest::mouseClick(views, Qt::LeftButton, {}, QPoint(views->width() / 2, views->height() / 2));
        for (const QSize screen : {QSize(1024, 768), QSize(1600, 1000)}) {
            SCOPED_TRACE(std::to_string(screen.width()) + " x " + std::to_string(screen.height()));
            window().resize(int(screen.width() / scale), int(screen.height() / scale));
            settle();
            ASSERT_TRUE(week->isVisible()) << "the week view is shown";
            week->grab();
            saveForReview(QStringLiteral("fit_schedule_week_%1x%2").arg(screen.width()).arg(screen.height()));

            auto* builder = dynamic_cast<DayAndDateHeaderBuilder*>(week->builder(1));
            ASSERT_NE(builder, nullptr);
            const ScheduleItemStyle style;
            const double column = double(week->contentRect().width()) / week->columnCount();
            const double margins = Korvel::dpiScaled(style.leftMargin + style.rightMargin);
            const QFontMetricsF metrics(week->renderer().labelFont(0));
            const Scheduling::ViewHeader* days = week->header(1);
            ASSERT_EQ(int(days->sections().size()), 7);
            bool longFit = true;
            for (int day = 0; day < 7; ++day) {
                const QDate date = builder->firstDate().addDays(day);
                longFit = longFit && metrics.horizontalAdvance(QLocale().dayName(date.dayOfWeek())) + margins <= column;
                const QString shown = days->sections()[std::size_t(day)].labels.at(1).text.text();
                EXPECT_LE(metrics.horizontalAdvance(shown) + margins, column) << shown.toStdString();
            }
            EXPECT_EQ(builder->weekdayFormat(),
                      longFit ? DayAndDateHeaderBuilder::LongNames : DayAndDateHeaderBuilder::ShortNames);
            if (!longFit) {
                const QDate first = builder->firstDate();
                EXPECT_EQ(days->sections()[0].labels.at(1).text.text(),
                          QLocale().dayName(first.dayOfWeek(), QLocale::ShortFormat));
            }

            // The event's card, its title cut short, and its tool tip.
            const Scheduling::Views::Item& item = *week->items().front();
            std::optional<QRectF> card = week->renderer().pieceRect(item, *week);
            ASSERT_TRUE(card.has_value());
            const QRectF content(week->contentRect());
            if (!card->intersects(content)) {
                // Scrolled to the hours the card lies in, as a user would.
                QScrollBar* hours = week->verticalScrollBar();
                hours->setValue(hours->value() + int(card->top() - content.top()));
                settle();
                card = week->renderer().pieceRect(item, *week);
            }
            ASSERT_TRUE(card->intersects(content));
            const QPoint on = card->intersected(content).center().toPoint();
            QHelpEvent help(QEvent::ToolTip, on, week->viewport()->mapToGlobal(on));
            QCoreApplication::sendEvent(week->viewport(), &help);
            EXPECT_EQ(QToolTip::text(), longName);
            dropTip();
        }
        nameScene(QStringLiteral("Dusk"));
        week->viewport()->update();
        const Scheduling::Views::Item& item = *week->items().front();
        const QRectF card = *week->renderer().pieceRect(item, *week);
        const QPoint on = card.intersected(QRectF(week->contentRect())).center().toPoint();
        QHelpEvent help(QEvent::ToolTip, on, week->viewport()->mapToGlobal(on));
        QCoreApplication::sendEvent(week->viewport(), &help);
        EXPECT_FALSE(QToolTip::isVisible()) << "a whole title has no tip: " << QToolTip::text().toStdString();
        helper.QDialog::reject();
    });
    EXPECT_TRUE(drove);
}

// Two more helpers of the Control tab, opened from their cards on a busy project: their
// pages fit the helper without scrolling, and the buttons that end them lie inside the window.
TEST_F(WindowFitGuiTest, TheControlTabsHelpersFitTheWindow)
{
    addTagSet(11, QStringLiteral("Day type"), {QStringLiteral("Weekday"), QStringLiteral("Weekend"), QStringLiteral("Holiday")});
    fillTheScreen();
    showSelectionHome();
    clickControlTab();
    struct Card
    {
        const char* text;
        const char* picture;
    };
    const Card cards[] = {{"Configure Tag Sets...", "fit_helper_configure_tags"},
                          {"Configure Interactions...", "fit_helper_configure_interactions"}};
    for (const Card& card : cards) {
        SCOPED_TRACE(card.text);
        CardButton* opener = nullptr;
        for (CardButton* button : window().findChildren<CardButton*>()) {
            if (button->isVisible() && button->text() == QLatin1String(card.text))
                opener = button;
        }
        ASSERT_NE(opener, nullptr);
        const bool drove = driveModalHelper<HelperWidget>(opener, [&](HelperWidget& helper) {
            deliverPosted();
            QCoreApplication::processEvents();
            saveForReview(QString::fromLatin1(card.picture));
            auto* scroller = helper.findChild<QScrollArea*>(QStringLiteral("helperPageScroller"));
            ASSERT_NE(scroller, nullptr);
            EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible()) << "the page scrolls sideways";
            EXPECT_FALSE(scroller->verticalScrollBar()->isVisible()) << "the page scrolls";
            EXPECT_TRUE(insideTheWindow(helper.cancelButton()));
            for (QPushButton* ending : {helper.finishButton(), helper.nextButton()}) {
                if (ending->isVisible()) {
                    EXPECT_TRUE(insideTheWindow(ending));
                }
            }
            helper.reject();
        });
        EXPECT_TRUE(drove);
        deliverPosted();
    }
}

// The Control tab's tag list in the full window: every tag set's name is whole where its
// header shows, however narrow the pane is against the header's fixed width.
TEST_F(WindowFitGuiTest, TheControlTabsTagSetNamesAreWhole)
{
    addTagSet(11, QStringLiteral("Day type"), {QStringLiteral("Weekday"), QStringLiteral("Weekend"), QStringLiteral("Holiday")});
    addTagSet(12, QStringLiteral("Season"), {QStringLiteral("Summer"), QStringLiteral("Winter")});
    fillTheScreen();
    showSelectionHome();
    clickControlTab();
    auto* control = window().findChild<ControlContextWidget*>();
    ASSERT_NE(control, nullptr);
    TagsView* view = control->tagSimulation()->view();
    ASSERT_TRUE(view->isVisible());
    const auto check = [&](const QString& picture, bool wholeWindow) {
        deliverPosted();
        QCoreApplication::processEvents();
        saveForReview(picture);
        const QFontMetrics metrics(view->font());
        QAbstractItemModel* model = view->model();
        ASSERT_GE(model->rowCount(), 2);
        for (int set = 0; set < model->rowCount(); ++set) {
            const QModelIndex header = model->index(set, 0);
            const QString name = header.data(Qt::DisplayRole).toString();
            const QRect where = view->visualRect(header);
            SCOPED_TRACE(name.toStdString());
            // Beside its tags the header (its name right-aligned) lies inside the viewport;
            // above them the name starts at the header's left.
            EXPECT_GE(where.left(), 0);
            if (view->layoutMode() == TagsView::SideHeaders) {
                EXPECT_LE(where.right(), view->viewport()->width());
            } else {
                EXPECT_LE(where.left() + metrics.horizontalAdvance(name), view->viewport()->width());
            }
            for (int row = 0; row < model->rowCount(header); ++row) {
                const QRect chip = view->visualRect(model->index(row, 0, header));
                EXPECT_GE(chip.left(), 0);
                EXPECT_LE(chip.right(), view->viewport()->width()) << "a tag beyond the pane's edge";
            }
        }
        if (wholeWindow) {
            // Where the bottom panel is lower than the Control tab (on a 1600 x 1000 screen at
            // double size, the plan keeping its share), the tab scrolls inside the panel: the
            // list shows from its top once scrolled to, as the user scrolls.
            auto* panel = window().contextPane()->findChild<QScrollArea*>(QStringLiteral("tabPageScroller"));
            if (panel && panel->verticalScrollBar()->isVisible()) {
                panel->ensureWidgetVisible(view, 0, 0);
                QCoreApplication::processEvents();
                const QPoint top = view->viewport()->mapTo(&window(), QPoint(0, 0));
                EXPECT_TRUE(window().rect().contains(top)) << "the list's top at " << top.x() << ", " << top.y();
            } else {
                EXPECT_TRUE(insideTheWindow(view->viewport()));
            }
        }
    };
    check(QStringLiteral("fit_control_tags"), true);
    // A window made narrow leaves the pane less room than a header and a tag side by side.
    window().resize(std::min(window().width(), 900), window().height());
    SCOPED_TRACE("narrow window");
    check(QStringLiteral("fit_control_tags_narrow"), false);
}

// The browser beside the canvas with a few named spaces: every row lies inside the pane.
TEST_F(WindowFitGuiTest, TheBrowsersRowsLieInsideItsPane)
{
    {
        Archive::EditContext context;
        int32_t number = 2;
        for (const char* name : {"Ground floor lobby", "Atrium", "Conference room north", "Staff kitchen"}) {
            auto* space = new Space();
            space->userId = UserObjectId(number++, QString::fromLatin1(name));
            addToProject(space);
        }
        context.commit();
        deliverPosted();
    }
    // Shown for the test; the fixture hides it again.
    engine().workspaceServices().preferences()->setValue(ZelvoPreferences::BrowserVisible, QStringLiteral("true"));
    fillTheScreen();
    engine().workspaceServices().contextManager()->setContext(ZelvoContext::Spaces);
    deliverPosted();
    QCoreApplication::processEvents();
    ASSERT_TRUE(window().browser()->isVisible());
    saveForReview(QStringLiteral("fit_browser"));
    int rows = 0;
    for (BrowserItemView* list : window().browser()->findChildren<BrowserItemView*>()) {
        if (!list->isVisible() || !list->model())
            continue;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QRect where = list->visualRect(list->model()->index(row, 0));
            SCOPED_TRACE(list->model()->index(row, 0).data().toString().toStdString());
            EXPECT_GE(where.left(), 0);
            EXPECT_LE(where.right(), list->viewport()->width() - 1);
            EXPECT_TRUE(list->elidedNameAt(where.center()).isEmpty()) << "a short name is whole, with no tip";
            ++rows;
        }
    }
    EXPECT_GE(rows, 4);
}

Browser* browserPane()
{
    return qobject_cast<Browser*>(window().browser());
}

// A busy project: spaces in spaces, fixtures in each, groups and scenes, every one renamed in
// the browser as a user renames a row, with names longer than the pane is wide.
void makeABusyProject()
{
    UndoManager* undo = engine().editingContext().undoManager();
    const FixtureLibraryEntry* rgb = nullptr;
    for (const FixtureLibraryEntry* entry : engine().libraryServices().fixtureLibrary()->entries()) {
        if (!rgb && entry->current().model.spec.name == QLatin1String("RGB"))
            rgb = entry;
    }
    ASSERT_NE(rgb, nullptr);
    ASSERT_TRUE(undo->push(new AddAndRemoveFixtureModelsCommand({rgb->key}, {}, engine().editingContext(),
                                                                engine().libraryServices().fixtureLibrary())));
    std::vector<int32_t> spaces;
    for (int i = 0; i < 5; ++i) {
        auto* command = new CreateSpaceCommand(0, QPointF(100 + 700 * i, 100), QPolygonF(QRectF(0, 0, 600, 500)),
                                               engine().editingContext(), engine().nextSpaceColour(),
                                               engine().workspaceServices().preferences());
        ASSERT_TRUE(undo->push(command));
        spaces.push_back(command->spaceId());
    }
    auto* nested = new CreateSpaceCommand(spaces[0], QPointF(50, 50), QPolygonF(QRectF(0, 0, 300, 200)),
                                          engine().editingContext(), engine().nextSpaceColour(),
                                          engine().workspaceServices().preferences());
    ASSERT_TRUE(undo->push(nested));
    spaces.push_back(nested->spaceId());
    for (const int32_t space : spaces) {
        ASSERT_TRUE(undo->push(new CreateFixtureCommand(rgb->key, space, {QPoint(60, 60), QPoint(160, 60), QPoint(260, 60)},
                                                        engine().editingContext())));
        ASSERT_TRUE(undo->push(new CreateGroupCommand(space, engine().editingContext(), engine().nextSpaceColour())));
        ASSERT_TRUE(undo->push(new CreateSceneCommand(0, SpaceLocation(Archive::ObjectId(space), {80, 80}), false,
                                                      engine().editingContext(),
                                                      scene_command_test::sceneCommandMembersOf(engine()))));
    }
    deliverPosted();
    const QString longNames[] = {QStringLiteral("Ground floor north-east conference suite"),
                                 QStringLiteral("Atrium balcony uplights along the glazing"),
                                 QStringLiteral("Staff kitchen and breakout area downlights")};
    for (const BrowserItemView::Kind kind : {BrowserItemView::FixtureList, BrowserItemView::SceneList, BrowserItemView::SpaceList}) {
        QAbstractItemModel* model = browserPane()->list(kind)->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (!(model->flags(index) & Qt::ItemIsEditable))
                continue;
            model->setData(index, longNames[row % 3] + QStringLiteral(" ") + QString::number(row + 1), Qt::EditRole);
            deliverPosted();
        }
    }
}

// A busy project with long names on each of the browser's pages, the browser shown beside
// the canvas: every row lies inside the pane (at double size the page scrolls sideways, as
// the canvas, the browser and the properties need more than the window's width), and a name
// the row cannot hold is elided, with the whole name in the row's tool tip.
TEST_F(WindowFitGuiTest, TheBrowsersRowsOfABusyProjectStayInsideThePane)
{
    makeABusyProject();
    // As the window first shows it, with the browser hidden: no scrolling.
    fillTheScreen();
    engine().workspaceServices().contextManager()->setContext(ZelvoContext::Spaces);
    settle();
    saveForReview(QStringLiteral("fit_busy_project_page"));
    EXPECT_FALSE(pagesScroll());
    // Shown for the test; the fixture hides it again.
    engine().workspaceServices().preferences()->setValue(ZelvoPreferences::BrowserVisible, QStringLiteral("true"));
    // The tips shown here go at once: a tip window left showing would take the next
    // test's popup menu.
    const auto noTip = qScopeGuard([] {
        QToolTip::hideText();
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->inherits("QTipLabel"))
                top->hide();
        }
    });
    fillTheScreen();
    struct Page
    {
        ZelvoContext context;
        BrowserItemView::Kind list;
        const char* picture;
    };
    const Page pages[] = {{ZelvoContext::Fixtures, BrowserItemView::FixtureList, "fit_busy_browser_fixtures"},
                          {ZelvoContext::Scenes, BrowserItemView::SceneList, "fit_busy_browser_scenes"},
                          {ZelvoContext::Spaces, BrowserItemView::SpaceList, "fit_busy_browser_spaces"}};
    for (const Page& page : pages) {
        SCOPED_TRACE(page.picture);
        engine().workspaceServices().contextManager()->setContext(page.context);
        settle();
        BrowserItemView* list = browserPane()->list(page.list);
        ASSERT_TRUE(list->isVisible());
        saveForReview(QString::fromLatin1(page.picture));
        EXPECT_TRUE(uncut(list));
        ASSERT_GE(list->model()->rowCount(), 6);
        int elided = 0;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            const QRect where = list->visualRect(index);
            SCOPED_TRACE(index.data().toString().toStdString());
            EXPECT_GE(where.left(), 0);
            EXPECT_LE(where.right(), list->viewport()->width() - 1);
            // A renamed row's name is longer than the row: elided, with the whole name in the
            // row's tip; the rows that cannot be renamed keep short names and no tip.
            const QString whole = list->elidedNameAt(where.center());
            const QString name = index.data().toString();
            if (name.size() < 30) {
                EXPECT_TRUE(whole.isEmpty()) << whole.toStdString();
                continue;
            }
            EXPECT_TRUE(whole.contains(name.section(QLatin1Char(' '), -3))) << whole.toStdString();
            QHelpEvent help(QEvent::ToolTip, where.center(), list->viewport()->mapToGlobal(where.center()));
            QCoreApplication::sendEvent(list->viewport(), &help);
            EXPECT_EQ(QToolTip::text(), whole);
            ++elided;
        }
        EXPECT_GE(elided, 6);
    }
}

// A space with one scene in it, made as the plan's tools make them; the scene's id.
int32_t makeASceneInASpace()
{
    UndoManager* undo = engine().editingContext().undoManager();
    auto* space = new CreateSpaceCommand(0, QPointF(200, 200), QPolygonF(QRectF(0, 0, 3000, 2000)),
                                         engine().editingContext(), engine().nextSpaceColour(),
                                         engine().workspaceServices().preferences());
    if (!undo->push(space))
        return -1;
    auto* scene = new CreateSceneCommand(0, SpaceLocation(Archive::ObjectId(space->spaceId()), {600, 600}), false,
                                         engine().editingContext(), scene_command_test::sceneCommandMembersOf(engine()));
    if (!undo->push(scene))
        return -1;
    deliverPosted();
    int32_t newest = -1;
    for (auto it = Archive::iterateCurrent<Scene>(); it.advance();)
        newest = std::max(newest, int32_t(it.current().objectId()));
    return newest;
}

// The plan's click clock for the test below: a single click comes long after the one before,
// the presses of a double click at one time.
uint64_t gClickTime = 0;
uint64_t clickTime()
{
    return gClickTime;
}

// Where the scene's marker lies in the plan's viewport.
QPoint onTheScene(int32_t sceneId)
{
    auto* view = qobject_cast<QGraphicsView*>(window().planView());
    ZelvoPlanSceneItem* item = engine().canvasServices().planScene()->sceneItem(sceneId);
    if (!view || !item)
        return QPoint(-1, -1);
    return view->mapFromScene(item->sceneBoundingRect().center());
}

// The visible button of the properties pane that carries the action.
QAbstractButton* buttonOf(QAction* action)
{
    for (QToolButton* button : window().propertiesPane()->findChildren<QToolButton*>()) {
        if (button->defaultAction() == action && button->isVisible())
            return button;
    }
    return nullptr;
}

// The plan's share of the height that it and the bottom panel have between them.
double planShare()
{
    const int plan = window().planView()->height();
    const int panel = window().contextPane()->height();
    return double(plan) / double(plan + panel);
}

// The plan keeps a usable share of the height beside the bottom panel, the page does not
// scroll and the canvas tool bar lies in the window.
::testing::AssertionResult planUsable(const char* when)
{
    const double share = planShare();
    if (share < 0.45 || window().planView()->height() < 120)
        return ::testing::AssertionFailure() << when << ": the plan is " << window().planView()->height()
                                             << " high beside a bottom panel of " << window().contextPane()->height()
                                             << " (a share of " << share << ")";
    if (pagesScroll())
        return ::testing::AssertionFailure() << when << ": the page scrolls: " << pagesScroll().message();
    if (!insideTheWindow(window().canvasToolBar()) || !uncut(window().canvasToolBar()))
        return ::testing::AssertionFailure() << when << ": the canvas tool bar is out of view";
    return ::testing::AssertionSuccess();
}

// A scene selected on the plan (the bottom panel turns to Control), then opened in the scene
// editor with a double click and left with Commit, opened again and left with Cancel: the plan
// keeps its share of the window, nothing scrolls the tool bar away, and the bottom panel comes
// back to the height it had. A drag of the boundary between them is kept through the same.
TEST_F(WindowFitGuiTest, ThePlanKeepsItsShareBesideTheBottomPanel)
{
    const int32_t sceneId = makeASceneInASpace();
    ASSERT_GE(sceneId, 0);
    fillTheScreen();
    showSelectionHome();
    settle();
    auto* canvas = qobject_cast<QGraphicsView*>(window().planView());
    ASSERT_NE(canvas, nullptr);
    QSplitter* splitter = window().contextSplitter();
    ASSERT_TRUE(splitter->isVisible());
    ASSERT_TRUE(window().contextPane()->isVisible());
    // As on a first run, the panel at its least height whatever a test before left kept (the
    // window stores the kept size each time it hides); the store as it was found, after.
    SplitterGeometryManager& splitters = SplitterGeometryManager::instance();
    ASSERT_NE(splitters.entry(splitter), nullptr);
    const QString key = splitters.entry(splitter)->settingsKey;
    VersionedSettings& settings = VersionedSettings::instance();
    const QVariant stored = settings.value(key, QVariant(), false);
    const int keptBefore = splitters.entry(splitter)->size;
    const auto asFound = qScopeGuard([&] {
        settings.setValue(key, keptBefore);
        splitters.restoreGeometry();
        if (stored.isValid())
            settings.setValue(key, stored);
        else
            settings.remove(key, false);
    });
    settings.setValue(key, 0);
    splitters.restoreGeometry();
    settle();
    EXPECT_TRUE(planUsable("at the start"));

    const auto fitScene = [&] {
        auto* plan = qobject_cast<PlanView*>(window().planView());
        ASSERT_NE(plan, nullptr);
        plan->zoomToFit();
        settle();
    };
    ZelvoPlanScene* plan = engine().canvasServices().planScene();
    plan->setClickClock(&clickTime);
    const auto realClock = qScopeGuard([plan] { plan->setClickClock(nullptr); });
    // One click on the scene's marker selects it, two in a row open it.
    const auto clickTheScene = [&](int clicks) {
        ASSERT_NO_FATAL_FAILURE(fitScene());
        const QPoint at = onTheScene(sceneId);
        QTest::mouseMove(canvas->viewport(), at);
        gClickTime += 100000;
        for (int click = 0; click < clicks; ++click)
            QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, at);
        settle();
    };
    const auto select = [&] { clickTheScene(1); };
    const auto openEditor = [&] {
        ASSERT_NO_FATAL_FAILURE(clickTheScene(2));
        ZelvoStateMachine::flushQueuedCalls(engine().editingContext().stateMachine());
        settle();
        ASSERT_TRUE(engine().editingContext().sceneEditor()->hasEditedScene()) << "the double click opens the scene";
    };
    const auto leaveEditorWith = [&](QAction* action, const char* what) {
        QAbstractButton* button = buttonOf(action);
        ASSERT_NE(button, nullptr) << what;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        ZelvoStateMachine::flushQueuedCalls(engine().editingContext().stateMachine());
        settle();
        ASSERT_FALSE(engine().editingContext().sceneEditor()->hasEditedScene()) << what << " leaves the editor";
    };

    ASSERT_NO_FATAL_FAILURE(select());
    ASSERT_EQ(window().contextWidget()->selectionContext()->tabWidget()->currentWidget(),
              window().contextWidget()->selectionContext()->controlPage())
        << "a selected scene turns the bottom panel to Control";
    saveForReview(QStringLiteral("fit_scene_selected"));
    EXPECT_TRUE(planUsable("a scene selected"));
    const int panelSelected = window().contextPane()->height();

    SceneEditor* editor = engine().editingContext().sceneEditor();
    ASSERT_NO_FATAL_FAILURE(openEditor());
    saveForReview(QStringLiteral("fit_scene_editor"));
    EXPECT_TRUE(planUsable("the scene editor open"));
    // Back to the height the Control tab needs (its cards' texts may have changed with the
    // selection), never left at the editor's.
    const auto backToItsHeight = [&] {
        return std::max(panelSelected, window().contextPane()->minimumSizeHint().height());
    };
    ASSERT_NO_FATAL_FAILURE(leaveEditorWith(editor->commitAction(), "Commit"));
    EXPECT_TRUE(planUsable("after Commit"));
    EXPECT_EQ(window().contextPane()->height(), backToItsHeight()) << "the bottom panel is back to its height";

    ASSERT_NO_FATAL_FAILURE(openEditor());
    ASSERT_NO_FATAL_FAILURE(leaveEditorWith(editor->cancelAction(), "Cancel"));
    EXPECT_TRUE(planUsable("after Cancel"));
    EXPECT_EQ(window().contextPane()->height(), backToItsHeight()) << "the bottom panel is back to its height";

    // On a 1024 x 768 screen the plan keeps its share too, and the page needs no more than
    // the window's height (at double size it is narrower than the panes, which scroll sideways).
    helper_gui_driver::resizeToScreen(1024, 768);
    settle();
    saveForReview(QStringLiteral("fit_scene_panel_small_screen"));
    EXPECT_GE(planShare(), 0.45) << "the plan is " << window().planView()->height() << " high beside a bottom panel of "
                                 << window().contextPane()->height();
    auto* pages = window().findChild<QScrollArea*>(QStringLiteral("pagesScroller"));
    ASSERT_NE(pages, nullptr);
    EXPECT_LE(pages->widget()->minimumSizeHint().height(), pages->maximumViewportSize().height());
    fillTheScreen();

    // The user drags the boundary up by a fifth of the plan's height: the plan gives it up, and
    // keeps what it has through the editor's coming and going.
    QSplitterHandle* handle = splitter->handle(1);
    ASSERT_TRUE(handle->isVisible()) << "there is a boundary to drag";
    ASSERT_GT(handle->height(), 0);
    const int planBefore = window().planView()->height();
    const int panelBefore = window().contextPane()->height();
    const int by = planBefore / 5;
    // The handle follows the drag: each point is where the pointer is on the splitter.
    const QPoint grip = handle->mapTo(splitter, handle->rect().center());
    QTest::mousePress(handle, Qt::LeftButton, {}, handle->mapFrom(splitter, grip));
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(handle, handle->mapFrom(splitter, grip - QPoint(0, by * step / 4)));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFrom(splitter, grip - QPoint(0, by)));
    settle();
    const int panelDragged = window().contextPane()->height();
    EXPECT_NEAR(panelDragged, panelBefore + by, 2) << "the panel took what the drag gave it";
    EXPECT_NEAR(window().planView()->height(), planBefore - by, 2);
    saveForReview(QStringLiteral("fit_scene_panel_dragged"));
    ASSERT_NO_FATAL_FAILURE(openEditor());
    ASSERT_NO_FATAL_FAILURE(leaveEditorWith(editor->cancelAction(), "Cancel"));
    showSelectionHome();
    settle();
    EXPECT_EQ(window().contextPane()->height(), panelDragged) << "the dragged size is kept";
    EXPECT_FALSE(pagesScroll());
    EXPECT_EQ(splitters.entry(splitter)->size, panelDragged) << "and kept for the next run";
}

} // namespace
} // namespace window_fit_gui_test
