#pragma once

#include <cstdint>
#include <functional>

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtCore/QUuid>
#include <QtGui/QAction>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QTextDocument>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

#include "app/zelvo_app.h"
#include "app/zelvo_app_engine.h"
#include "app/zelvo_gui.h"
#include "appengine/walkthrough/walkthrough.h"
#include "appengine/walkthrough/walkthrough_executor.h"
#include "appengine/zelvo_context_manager.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "interface/interface_constants.h"
#include "korvel_widgets/popover/popover_widget.h"
#include "output/fixture_instance.h"
#include "tests/app/running_app.h"
#include "tests/kit_test_support.h"
#include "widgets/context_widget.h"
#include "widgets/zelvo_tab_widget.h"

// Drives the guidance walkthroughs over the running main window as a user does: each step
// is taken on the widget it points at, found by the object name the step uses, and the
// steps inside a modal helper are taken from within the helper's event loop.
namespace walkthrough_gui_driver {

using running_app::app;
using running_app::deliverPosted;
using running_app::engine;
using running_app::window;

inline WalkthroughExecutor& executor()
{
    return *engine().helpServices().walkthroughExecutor();
}

inline void saveForReview(const QString& name)
{
    korvel::test::saveReviewPicture(&window(), kit_test::pictureName(name, QStringLiteral("window")));
}

// Starts a walkthrough as the Home tab starts it.
inline void startWalkthrough(const QUuid& id)
{
    QCoreApplication::postEvent(&engine(), new StartWalkthroughEvent(id));
    deliverPosted();
}

// The run goes on and its current step says the text.
inline ::testing::AssertionResult atStep(const QString& text)
{
    if (!executor().isRunning())
        return ::testing::AssertionFailure() << "no walkthrough runs; expected the step \"" << text.toStdString() << '"';
    if (executor().stepText() != text) {
        return ::testing::AssertionFailure() << "the step says \"" << executor().stepText().toStdString()
                                             << "\", expected \"" << text.toStdString() << '"';
    }
    return ::testing::AssertionSuccess();
}

// How the current step ended: the run ends with its sequence, so the last step is the one
// that tells a completed run from a cancelled one.
// A step may say both (placing a scene disarms the scene painter); the first one counts.
struct StepEnd
{
    StepEnd() : step(executor().sequence() ? executor().sequence()->currentStep() : nullptr)
    {
        if (!step)
            return;
        QObject::connect(step, &WalkthroughStep::completed, &listener, [this] { said << QStringLiteral("completed"); });
        QObject::connect(step, &WalkthroughStep::cancelled, &listener, [this] { said << QStringLiteral("cancelled"); });
    }
    QString first() const { return said.value(0); }
    WalkthroughStep* step;
    QStringList said;
    // Ends the connections with this.
    QObject listener;
};

// The widget the current step points at, with the object name the step looks it up by.
inline QWidget* expectTarget(const char* objectName)
{
    QWidget* target = executor().targetWidget();
    EXPECT_NE(target, nullptr) << objectName;
    if (target) {
        EXPECT_EQ(target->objectName(), QLatin1String(objectName));
    }
    return target;
}

// The plan's click clock for tests that click it (`PlanScene::setClickClock`): each press
// comes long after the one before, so that none is taken for the second of a double click.
inline uint64_t clicksFarApart()
{
    static uint64_t now = 0;
    return now += 100000;
}

// What the window and the engine's state machine run after a key or a change.
inline void settle()
{
    deliverPosted();
    ZelvoStateMachine::flushQueuedCalls(engine().editingContext().stateMachine());
    QCoreApplication::processEvents();
}

// Three rounds of the above: what an edit in the scene editor posts in turn (the editor's
// state, its panes, the plan) has all run.
inline void settleEditor()
{
    for (int round = 0; round < 3; ++round)
        settle();
}

// The visible tool button of the action; null when none shows it.
inline QToolButton* visibleButtonOf(const QAction* action)
{
    for (QToolButton* button : window().findChildren<QToolButton*>()) {
        if (button->defaultAction() == action && button->isVisible() && !button->visibleRegion().isEmpty())
            return button;
    }
    return nullptr;
}

// A click, then what the window and the engine's state machine run after it.
inline void clickCentre(QWidget* widget, const QPoint& at = QPoint())
{
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
    deliverPosted();
    ZelvoStateMachine::flushQueuedCalls(engine().editingContext().stateMachine());
    deliverPosted();
}

// A click on the box of a check box, where it takes the click however wide the box is laid
// out.
inline void clickCheckBox(QCheckBox* box)
{
    ASSERT_NE(box, nullptr);
    QStyleOptionButton option;
    option.initFrom(box);
    clickCentre(box, box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center());
}

// A click on the view's first row.
inline void clickFirstRow(QAbstractItemView* view)
{
    ASSERT_NE(view, nullptr);
    ASSERT_GE(view->model()->rowCount(), 1);
    clickCentre(view->viewport(), view->visualRect(view->model()->index(0, 0)).center());
}

// The pointer over the canvas point, as a hand moves there: the painters place at the
// hover position, and Qt drops a move to where the pointer already is.
// A tool tip as the user reads it: the rich text's words.
inline QString plainTip(const QString& tip)
{
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText().simplified();
}

inline void hover(QWidget* port, const QPoint& at)
{
    QTest::mouseMove(port, at + QPoint(1, 1));
    QTest::mouseMove(port, at);
}

// A drag with the left button across the canvas, in four moves.
inline void drag(QWidget* port, const QPoint& from, const QPoint& to)
{
    hover(port, from);
    QTest::mousePress(port, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(port, from + (to - from) * i / 4);
    QTest::mouseRelease(port, Qt::LeftButton, {}, to);
    deliverPosted();
    ZelvoStateMachine::flushQueuedCalls(engine().editingContext().stateMachine());
}

// What a running drag delivers to the widget when the pointer comes in at the point, moves
// there and lets go: enter, move and drop, each sent at once.
inline void dropAt(QWidget* target, const QPoint& at, QMimeData* data, Qt::DropActions actions)
{
    QDragEnterEvent enter(at, actions, data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, actions, data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), actions, data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &drop);
}

// The object of the array of `Record` with the highest id: the one the last step made;
// none when the array holds none.
template <class Record>
Archive::ObjectId newestOf()
{
    Archive::ObjectId newest = Archive::INVALID_OBJECT;
    for (auto it = Archive::iterate<Record>(Archive::currentDatabase()); it.advance();) {
        if (newest == Archive::INVALID_OBJECT || it->objectId() > newest)
            newest = it->objectId();
    }
    return newest;
}

// The fixture instance with the highest id, which a click of the fixture painter has just
// placed; none when there is no instance.
inline Archive::ObjectId newestFixtureInstance()
{
    return newestOf<FixtureInstance>();
}

// The selection context with its Home tab forward, as the helper walkthroughs begin.
inline SelectionContextWidget* showSelectionHome()
{
    SelectionContextWidget* selection = window().contextWidget()->selectionContext();
    window().contextWidget()->stack()->setCurrentWidget(selection);
    selection->tabWidget()->setCurrentWidget(selection->homePage());
    return selection;
}

// A click on the Control tab, which the helper walkthroughs ask for first.
inline void clickControlTab()
{
    SelectionContextWidget* selection = window().contextWidget()->selectionContext();
    QTabBar* bar = selection->tabWidget()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      bar->tabRect(selection->tabWidget()->indexOf(selection->controlPage())).center());
    deliverPosted();
}

// Runs what opens a modal helper of the class and, once the helper shows, takes the steps
// inside it from its event loop; they must close the helper. True when the steps ran
// through without a fatal failure.
template <class Helper>
bool driveModalHelper(const std::function<void()>& open, const std::function<void(Helper&)>& steps)
{
    bool drove = false;
    // The opening's own event processing comes before the queued launch: wait for the helper.
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, &window(), [&] {
        auto* helper = window().findChild<Helper*>();
        if (!helper || !helper->isVisible())
            return;
        driver.stop();
        deliverPosted();
        steps(*helper);
        drove = !::testing::Test::HasFatalFailure();
        // Steps cut short by a failure leave the helper open: close it, so the test ends.
        if (helper->isVisible())
            helper->reject();
    });
    driver.start();
    open();
    return drove;
}

// The same, opened by a click on the button.
template <class Helper>
bool driveModalHelper(QWidget* opener, const std::function<void(Helper&)>& steps)
{
    return driveModalHelper<Helper>([opener] { clickCentre(opener); }, steps);
}

// The running main window with a new project and no walkthrough, as the walkthrough tests
// begin; each test leaves the window, the project, the panes shown and the walkthrough
// settings as it found them.
class WalkthroughWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app().setQuitOnLastWindowClosed(false);
        // The canvas counts a press near the last one, soon after it, as its second click;
        // the runs press where they placed a moment before, and a slow machine must not
        // turn that into a double click.
        m_doubleClickInterval = QApplication::doubleClickInterval();
        QApplication::setDoubleClickInterval(1);
        window().resize(1024, 768);
        // Active, so that focus moves as it does for a user whatever window an earlier test
        // left active: a field commits what was typed when the focus leaves it.
        ASSERT_TRUE(kit_test::showActive(&window()));
        ASSERT_TRUE(app().onNewProject());
        deliverPosted();
        // A resize still on its way from the window system would close the painter panel
        // as soon as it opens.
        QCoreApplication::processEvents();
        executor().stop();
    }
    void TearDown() override
    {
        QApplication::setDoubleClickInterval(m_doubleClickInterval);
        executor().stop();
        PopoverWidget::closePopovers();
        resetWalkthroughsSeen(*engine().helpServices().walkthroughSettings());
        markWalkthroughSeen(*engine().helpServices().walkthroughSettings(), InterfaceConstants::guiTourWalkthroughId);
        // The tour and some tests select; the panels follow only a published change, and
        // the Home context (where the tour ends) keeps whatever page shows.
        engine().workspaceServices().contextManager()->setContext(ZelvoContext::Spaces);
        engine().editingContext().selectionManager()->clearArray(-1);
        engine().editingContext().selectionManager()->publishChanges();
        if (app().project()) {
            app().setProjectModified(false);
            app().canCloseProject();
        }
        deliverPosted();
    }

private:
    int m_doubleClickInterval = 0;
    // Put back after the project is closed, once nothing runs that shows a pane.
    running_app::PanesKept m_panes;
};

} // namespace walkthrough_gui_driver
