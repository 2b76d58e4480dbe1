// Every page of every helper the main window opens, on a 1024 x 768 and a 1600 x 1000 screen
// at the scale of the run (run it with QT_SCALE_FACTOR=2 too): each page opens at its top,
// its first input lies inside the part of the page that shows, and the helper's buttons lie
// whole inside the window. The pages a helper opens from its own buttons, filled in, show
// every tool bar and input. Pictures of every page are written for review.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include "commands/operations/zelvo_project_initialiser.h"
#include "helper_gui_driver.h"
#include "helpers/configure_canvas/background_element_property_model.h"
#include "helpers/configure_canvas/background_image_pages.h"
#include "helpers/configure_canvas/canvas_image_pages.h"
#include "helpers/configure_canvas/canvas_properties_page.h"
#include "helpers/configure_canvas/configure_canvas_helper.h"
#include "helpers/configure_canvas/project_background_element_model.h"
#include "helpers/schedule/calendar_page.h"
#include "helpers/schedule/schedule_helper.h"
#include "korvel_widgets/canvas/layer_compositor.h"
#include "korvel_widgets/canvas/plan_view.h"
#include "korvel_widgets/input/file_path_widget.h"
#include "tests/browse_test_support.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/zelvo_segmented_control.h"
#include "widgets/util/helper/helper_launch_actions.h"
#include "widgets/util/helper/helper_page.h"
#include "widgets/util/helper/helper_pages.h"
#include "widgets/util/helper/helper_widget.h"
#include "widgets/util/page_scrolling.h"

namespace helper_page_fit_gui_test {
namespace {

using namespace helper_gui_driver;

double runScale()
{
    bool ok = false;
    const double scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok && scale > 0 ? scale : 1.0;
}

void settle()
{
    for (int i = 0; i < 4; ++i) {
        deliverPosted();
        QCoreApplication::processEvents();
    }
}

// The widget's rectangle in the coordinates of the other one.
QRect rectIn(const QWidget* widget, const QWidget* other)
{
    return QRect(widget->mapTo(other, QPoint(0, 0)), widget->size());
}

// Whether the button shows whole: inside the window, uncut by any ancestor, as wide as its text.
::testing::AssertionResult whole(const QPushButton* button)
{
    if (const auto shown = shownWhole(button); !shown)
        return shown;
    if (button->width() < button->minimumSizeHint().width())
        return ::testing::AssertionFailure() << button->objectName().toStdString() << " narrower than its text";
    return ::testing::AssertionSuccess();
}

// Whether the page's first input shows in the scroller's view: whole, or, when it is taller
// than the view (a list), from its top edge on.
::testing::AssertionResult inView(QScrollArea* scroller, HelperPage* page)
{
    QWidget* input = PageScrolling::firstInput(page);
    if (!input)
        return ::testing::AssertionSuccess() << "no input";
    QWidget* view = scroller->viewport();
    QRect where = rectIn(input, view);
    // A scroll area of the page's own is a view of its own.
    for (QWidget* up = input->parentWidget(); up && up != page; up = up->parentWidget()) {
        if (auto* inner = qobject_cast<QScrollArea*>(up)) {
            const QRect innerWhere = rectIn(input, inner->viewport());
            if (innerWhere.top() < 0 || innerWhere.top() >= inner->viewport()->height())
                return ::testing::AssertionFailure() << input->metaObject()->className() << " "
                                                     << input->objectName().toStdString()
                                                     << " scrolled out of the page's own area";
        }
    }
    // Whole along each axis where it fits the view, else from its top or left edge on (a
    // list, a plan), with at least one line of it showing.
    const int line = input->fontMetrics().height();
    const auto shows = [line](int from, int length, int room) {
        if (length <= room)
            return from >= 0 && from + length <= room;
        return from >= 0 && from + line <= room;
    };
    const bool across = shows(where.left(), where.width(), view->width());
    const bool down = shows(where.top(), where.height(), view->height());
    if (across && down)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << input->metaObject()->className() << " "
                                         << input->objectName().toStdString() << " at " << where.x() << ", "
                                         << where.y() << " " << where.width() << " x " << where.height()
                                         << " outside the view of " << view->width() << " x " << view->height();
}

// Whether every tool bar and input of the page shows whole in the visible part of the
// helper, no tool bar sending its buttons to its overflow menu. What lies inside a scroll
// area of the page's own (a list, a plan) is that area's to show: the area itself counts.
::testing::AssertionResult toolBarsAndInputsShow(QWidget* page)
{
    int checked = 0;
    for (QWidget* each : page->findChildren<QWidget*>()) {
        if (!each->isVisible())
            continue;
        auto* bar = qobject_cast<QToolBar*>(each);
        if (!bar && !(each->focusPolicy() & Qt::TabFocus))
            continue;
        bool inner = false;
        for (QWidget* up = each->parentWidget(); up && up != page && !inner; up = up->parentWidget())
            inner = qobject_cast<QAbstractScrollArea*>(up) != nullptr;
        if (inner)
            continue;
        ++checked;
        if (const auto shown = shownWhole(each); !shown)
            return shown;
        if (!bar)
            continue;
        for (QToolButton* more : bar->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"))) {
            if (more->isVisible())
                return ::testing::AssertionFailure() << "tool bar " << bar->objectName().toStdString() << " overflows";
        }
    }
    return ::testing::AssertionSuccess() << checked << " shown";
}

struct Screen
{
    int width;
    int height;
};
constexpr Screen SCREENS[] = {{1024, 768}, {1600, 1000}};

// Shows every page of the helper (progress pages aside: they start work) on the screen and
// checks each.
void walk(HelperWidget& helper, const QString& name, const Screen& screen)
{
    const double scale = runScale();
    QScrollArea* scroller = helper.pageScroller();
    ASSERT_NE(scroller, nullptr);
    std::vector<HelperPageId> ids;
    for (const auto& [id, page] : helper.pages()) {
        if (!dynamic_cast<AbstractHelperProgressPage*>(page))
            ids.push_back(id);
    }
    {
        window().resize(int(screen.width / scale), int(screen.height / scale));
        settle();
        for (const HelperPageId id : ids) {
            // The page before is left scrolled to its end: the next must still open at its top.
            if (helper.pages().at(id) != helper.currentPage()) {
                scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
                if (!helper.showPage(id))
                    continue;
            }
            settle();
            HelperPage* page = helper.currentPage();
            const std::string where = name.toStdString() + " page " + std::to_string(id) + " (" +
                                      page->metaObject()->className() + ") at " + std::to_string(screen.width) +
                                      " x " + std::to_string(screen.height);
            EXPECT_TRUE(inView(scroller, page)) << where;
            for (QPushButton* button : {helper.cancelButton(), helper.homeButton(), helper.backButton(),
                                        helper.nextButton(), helper.finishButton()}) {
                if (button->isVisible()) {
                    EXPECT_TRUE(whole(button)) << where;
                }
            }
            picture(QStringLiteral("walk_%1_%2_%3x%4").arg(name).arg(id).arg(screen.width).arg(screen.height));
        }
    }
}

class HelperPageFitGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app().setQuitOnLastWindowClosed(false);
        window().resize(1024, 768);
        window().show();
        ASSERT_TRUE(kit_test::showActive(&window()));
        ASSERT_TRUE(app().onNewProject());
        settle();
    }
    void TearDown() override
    {
        window().resize(1024, 768);
        if (app().project()) {
            app().setProjectModified(false);
            app().canCloseProject();
        }
        settle();
    }

    // Opens the helper with open (or from the main menu entry), walks it and closes it
    // without a question.
    // A page may refuse to be left while its inputs are empty: the helper is opened afresh
    // for each screen, so that each screen sees as many pages.
    void walkHelper(const QString& name, const std::function<void()>& open, QAction* menuEntry = nullptr)
    {
        for (const Screen& screen : SCREENS) {
            bool walked = false;
            const auto drive = [&](HelperWidget& helper) {
                walked = true;
                walk(helper, name, screen);
                helper.QDialog::reject();
            };
            const bool closed = menuEntry ? runFromMainMenu<HelperWidget>(menuEntry, drive)
                                          : driveWhenShown<HelperWidget>(open, drive);
            EXPECT_TRUE(walked) << name.toStdString();
            EXPECT_TRUE(closed) << name.toStdString();
        }
    }
};

TEST_F(HelperPageFitGuiTest, EveryPageOfTheProjectHelpersShowsItsFirstInputAndButtons)
{
    HelperLaunchActions* launches = app().engine()->helpServices().helperLaunchActions();
    ASSERT_NE(launches, nullptr);
    int opened = 0;
    for (int index = 0; index < HelperLaunchActions::ACTION_COUNT; ++index) {
        QAction* action = launches->action(index);
        if (!action || !action->isVisible() || !action->isEnabled())
            continue;
        ++opened;
        walkHelper(QStringLiteral("launch%1").arg(index), [action] { action->trigger(); });
    }
    EXPECT_GE(opened, 8);
}

TEST_F(HelperPageFitGuiTest, EveryPageOfTheMainMenusHelpersShowsItsFirstInputAndButtons)
{
    const std::pair<const char*, QAction*> entries[] = {
        {"new_project", KorvelApp::newAction},
        {"preferences", KorvelApp::preferencesAction},
        {"about", KorvelApp::aboutAction},
    };
    for (const auto& [name, action] : entries) {
        ASSERT_NE(action, nullptr) << name;
        // New asks nothing about a project without changes, and runs its helper.
        app().setProjectModified(false);
        app().setNewProjectRunner({});
        walkHelper(QString::fromLatin1(name), {}, action);
        app().setNewProjectRunner(&ZelvoApp::defaultProjectInitialiser);
    }
}

// The pages a helper opens from its own buttons, with what they show filled in: Configure
// The crop page's four fields, each caption whole beside its box; on a screen 1600 wide,
// all four on one line, "Height" not wrapped below the others.
void expectCropFieldsOnOneLine(ConfigureCanvasHelper& helper, int screenWidth)
{
    std::vector<QLabel*> captions;
    for (const char* text : {"Left", "Top", "Width", "Height"}) {
        QLabel* found = nullptr;
        for (QLabel* label : helper.clipPage()->findChildren<QLabel*>())
            if (label->isVisible() && label->text() == QLatin1String(text) && label->buddy())
                found = label;
        ASSERT_NE(found, nullptr) << text;
        EXPECT_LE(found->fontMetrics().horizontalAdvance(found->text()), found->contentsRect().width()) << text;
        EXPECT_TRUE(shownWhole(found->buddy())) << text;
        captions.push_back(found);
    }
    if (screenWidth < 1600)
        return;
    const QWidget* page = helper.clipPage();
    for (QLabel* caption : captions)
        EXPECT_EQ(caption->mapTo(page, QPoint(0, 0)).y(), captions.front()->mapTo(page, QPoint(0, 0)).y())
            << caption->text().toStdString() << " on a line of its own";
}

// Canvas with an image added and then edited (browse, scale, crop and Edit background's
// canvas), and the schedule's day, week and month. On each screen, every tool bar and input
// of each shows whole and the helper's buttons lie inside the window.
TEST_F(HelperPageFitGuiTest, TheSubPagesHelpersOpenFromTheirButtonsShowEveryToolBarAndInput)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString imagePath = folder.filePath(QStringLiteral("plan.png"));
    QImage image(QSize(1600, 1200), QImage::Format_RGB32);
    image.fill(QColor(90, 140, 200));
    ASSERT_TRUE(image.save(imagePath));
    HelperLaunchActions* launches = app().engine()->helpServices().helperLaunchActions();
    ASSERT_NE(launches, nullptr);

    for (const Screen& screen : SCREENS) {
        const std::string size = std::to_string(screen.width) + " x " + std::to_string(screen.height);
        window().resize(int(screen.width / runScale()), int(screen.height / runScale()));
        settle();
        // Checks the page the helper shows now and writes its picture.
        const auto check = [&](HelperWidget& helper, const QString& name) {
            settle();
            const std::string where = name.toStdString() + " at " + size;
            EXPECT_TRUE(toolBarsAndInputsShow(helper.currentPage())) << where;
            for (QPushButton* button : {helper.cancelButton(), helper.homeButton(), helper.backButton(),
                                        helper.nextButton(), helper.finishButton()}) {
                if (button->isVisible()) {
                    EXPECT_TRUE(whole(button)) << where;
                }
            }
            picture(QStringLiteral("sub_%1_%2x%3").arg(name).arg(screen.width).arg(screen.height));
        };

        QAction* canvasLaunch = launches->action(HelperLaunchActions::ConfigureCanvas);
        ASSERT_NE(canvasLaunch, nullptr);
        const bool canvasRan = driveWhenShown<ConfigureCanvasHelper>(
            [canvasLaunch] { canvasLaunch->trigger(); },
            [&](ConfigureCanvasHelper& helper) {
                // With a unit (so that the scale page comes), add a background through its
                // browse, scale and crop pages.
                ASSERT_EQ(helper.currentPageId(), ConfigureCanvasHelper::CanvasProperties);
                QComboBox* units = helper.propertiesPage()->propertyWidget()->unitsBox();
                chooseByKeyboard(units, units->itemText(1));
                click(helper.propertiesPage()->propertyWidget()->backgroundCard());
                ASSERT_EQ(helper.currentPageId(), ConfigureCanvasHelper::BrowseImage);
                browse_test::browseFor(helper.browsePage()->pathWidget(), imagePath);
                check(helper, QStringLiteral("canvas_browse"));
                click(helper.nextButton());
                ASSERT_EQ(helper.currentPageId(), ConfigureCanvasHelper::ImageScale);
                {
                    check(helper, QStringLiteral("canvas_scale"));
                    helper.propertyModel()->setValue(BackgroundElementPropertyModel::ScaleLine, QLineF(0, 0, 100, 0));
                    helper.propertyModel()->setValue(BackgroundElementPropertyModel::RealLength, 2000.0);
                    click(helper.nextButton());
                }
                ASSERT_EQ(helper.currentPageId(), ConfigureCanvasHelper::ImageClip);
                check(helper, QStringLiteral("canvas_crop"));
                expectCropFieldsOnOneLine(helper, screen.width);
                click(helper.finishButton());
                ASSERT_EQ(helper.currentPageId(), ConfigureCanvasHelper::Backgrounds);

                // Back on the form, Edit background opens the canvas with the image.
                click(helper.backButton());
                ASSERT_EQ(helper.currentPageId(), ConfigureCanvasHelper::CanvasProperties);
                check(helper, QStringLiteral("canvas_form_with_background"));
                click(helper.propertiesPage()->propertyWidget()->backgroundCard());
                ASSERT_EQ(helper.currentPageId(), ConfigureCanvasHelper::Backgrounds);
                check(helper, QStringLiteral("canvas_backgrounds"));

                // The image selected, Edit on the tool bar opens its pages again.
                ProjectBackgroundElementModel& model = *helper.elementModel();
                ASSERT_EQ(model.elementCount(), 1u);
                PlanView* view = helper.backgroundsPage()->view();
                const QPoint centre =
                    view->mapFromScene(model.layer(model.elementIdAt(0))->rect().center());
                QTest::mouseMove(view->viewport(), centre + QPoint(1, 1));
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
                settle();
                QWidget* edit = helper.backgroundsPage()->toolBar()->widgetForAction(model.editAction());
                ASSERT_NE(edit, nullptr);
                click(edit);
                ASSERT_EQ(helper.currentPageId(), ConfigureCanvasHelper::BrowseImage);
                check(helper, QStringLiteral("canvas_edit_browse"));
                click(helper.nextButton());
                ASSERT_EQ(helper.currentPageId(), ConfigureCanvasHelper::ImageScale);
                {
                    check(helper, QStringLiteral("canvas_edit_scale"));
                    click(helper.nextButton());
                }
                ASSERT_EQ(helper.currentPageId(), ConfigureCanvasHelper::ImageClip);
                check(helper, QStringLiteral("canvas_edit_crop"));
                helper.QDialog::reject();
            });
        EXPECT_TRUE(canvasRan) << size;

        QAction* scheduleLaunch = launches->action(HelperLaunchActions::ConfigureSchedule);
        ASSERT_NE(scheduleLaunch, nullptr);
        if (!scheduleLaunch->isVisible() || !scheduleLaunch->isEnabled()) {
            ADD_FAILURE() << "Configure Schedule cannot be opened";
            continue;
        }
        const bool scheduleRan = driveWhenShown<ScheduleHelper>(
            [scheduleLaunch] { scheduleLaunch->trigger(); },
            [&](ScheduleHelper& helper) {
                CalendarPage* calendar = helper.calendarPage();
                ZelvoSegmentedControl* views = calendar->viewTypeControl();
                // Day, Week and Month, clicked where the user sees them.
                const std::pair<int, const char*> segments[] = {{1, "day"}, {3, "week"}, {5, "month"}};
                for (const auto& [sixths, name] : segments) {
                    const QPoint segment(views->width() * sixths / 6, views->height() / 2);
                    QTest::mouseClick(views, Qt::LeftButton, {}, segment);
                    check(helper, QStringLiteral("schedule_%1").arg(QLatin1String(name)));
                }
                helper.QDialog::reject();
            });
        EXPECT_TRUE(scheduleRan) << size;
    }
}

} // namespace
} // namespace helper_page_fit_gui_test
