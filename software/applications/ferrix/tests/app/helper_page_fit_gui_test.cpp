// Every page of every helper the main window opens, on a 1024 x 768 and a 1600 x 1000 screen
// at the scale of the run (run it with QT_SCALE_FACTOR=2 too): each page opens at its top,
// its first input lies inside the part of the page that shows, and the helper's buttons lie
// whole inside the window. Pictures of every page are written for review.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>

#include "appengine/zelvo_project_initialiser.h"
#include "helper_gui_driver.h"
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
    for (const QWidget* up = button->parentWidget(); up; up = up->parentWidget()) {
        if (!up->rect().contains(rectIn(button, up)))
            return ::testing::AssertionFailure() << button->objectName().toStdString() << " cut by "
                                                 << up->objectName().toStdString();
        if (up == &window())
            break;
    }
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

} // namespace
} // namespace helper_page_fit_gui_test
