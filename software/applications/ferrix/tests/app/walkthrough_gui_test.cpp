/*
 * Runs walkthroughs over the live main window with real clicks, keys and resizes, then checks the
 * executor's state, the overlay's geometry and painting, and the seen flags. A test registers a
 * row in the engine's library whose maker builds a sequence of steps, starts it by id, and reads
 * the result from the executor and from the overlay and its tip. The window, engine, library and
 * settings are shared by the tests, so the fixture ends the run, switches its rows off and marks
 * the tour as seen after each one. Project tests at the end cover when the tour starts by itself
 * and how Open Recent behaves.
 */
#include <gtest/gtest.h>

#include <QtCore/QScopeGuard>

#include <functional>
#include <map>
#include <memory>

#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QShowEvent>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QSignalSpy>

#include "app/walkthrough/shell_steps.h"
#include "appengine/walkthrough/walkthrough_executor.h"
#include "appengine/walkthrough/walkthrough_host.h"
#include "appengine/walkthrough/walkthrough_library.h"
#include "app/zelvo_app.h"
#include "app/zelvo_app_engine.h"
#include "app/zelvo_gui.h"
#include "interface/interface_constants.h"
#include "korvel_widgets/dialogs/file_dialogs.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "korvel_widgets/popover/popover_widget.h"
#include "korvel_widgets/settings/recent_files.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "tests/kit_test_support.h"
#include "tests/walkthrough_test_support.h"
#include "widgets/context_widget.h"
#include "korvel_widgets/widgets/shrink_wrapped_views.h"
#include "widgets/painter_widget.h"
#include "widgets/recent_file_menu.h"
#include "widgets/walkthrough_overlay.h"
#include "widgets/walkthrough_tool_tip.h"
#include "widgets/zelvo_tab_widget.h"

namespace walkthrough_gui_test {
namespace {

using walkthrough_test::FakeStep;
using walkthrough_test::FakeWalkthrough;
using walkthrough_test::SwitchableAvailability;

using namespace walkthrough_gui_driver;

// A run made of steps the test builds, with the engine's walkthrough host, one for each index.
class StepsSequence : public WalkthroughSequence
{
public:
    using Maker = std::function<WalkthroughStep*()>;
    // The base is initialised before the members, so the size is read from makers before its
    // contents are moved into m_makers. Mode 0 is a task that moves on as the user works; mode 1
    // is a tour that next() and back() can step.
    StepsSequence(QString title, std::vector<Maker> makers, int32_t mode)
        : WalkthroughSequence(makers.size(), mode), m_title(std::move(title)), m_makers(std::move(makers))
    {
    }
    QString title() const override { return m_title; }
    // Builds a fresh step at each call and keeps no hold on it. The index is not checked, so it
    // must stay below the count handed to the base.
    WalkthroughStep* createStep(uint64_t index) override { return m_makers[index](); }

private:
    QString m_title;
    std::vector<Maker> m_makers;
};

// A painter's library step as the guidance walkthroughs make them.
class ShowTestLibrary : public ShowPainterLibrary
{
public:
    // The first name is the button the step points at, the second the library widget it waits to
    // see. Both must match object names in the painter panel, since the lookup goes by name.
    explicit ShowTestLibrary(const WalkthroughHost& host)
        : ShowPainterLibrary(host, "fixturePainterButton", "fixtureLibraryWidget")
    {
    }
    QString text() const override { return QStringLiteral("Click Fixtures."); }
    // Only counts, so a test can tell how often the step heard the library go out of sight.
    void onWatchedWidgetHidden() override { ++hidden; }

    int hidden = 0;
};

// The selection context's tabs, shown, and what the painter panel will hold, by the
// names the shell's steps look for.
struct ShellParts
{
    // Notes the page on show before switching, so the destructor can put it back. The Home tab is
    // brought forward so that Control is not already the current tab when a step waits for it to
    // be shown.
    ShellParts()
    {
        ContextWidget* context = window().contextWidget();
        shownBefore = context->stack()->currentWidget();
        context->stack()->setCurrentWidget(context->selectionContext());
        tabs = context->selectionContext()->tabWidget();
        home = context->selectionContext()->homePage();
        control = context->selectionContext()->controlPage();
        other = context->selectionContext()->networkPage();
        tabs->setCurrentWidget(home);

        PainterWidget* painter = window().painterWidget();
        fixtureButton = painter->findChild<QWidget*>(QStringLiteral("fixturePainterButton"));
        library = painter->page(PainterWidget::FixtureLibraryPage);
    }
    // Runs at the end of the test body, before the fixture's TearDown. The object name is set
    // again because one test blanks it, and later steps could not find the Control page without
    // it.
    ~ShellParts()
    {
        control->setObjectName(QStringLiteral("controlContextWidget"));
        tabs->setCurrentWidget(home);
        window().contextWidget()->stack()->setCurrentWidget(shownBefore);
        window().painterWidget()->showFirstPage();
    }

    // This and the pointers below are borrowed from the window; the struct deletes none of them.
    QWidget* shownBefore;
    ZelvoTabWidget* tabs;
    QWidget* home;
    QWidget* control;
    QWidget* other;
    QWidget* fixtureButton;
    // The page that holds the fixture library.
    QWidget* library;
};

// Gives each test a visible window of a fixed size with a new project, and afterwards clears away
// what the test left in the shared engine.
class WalkthroughGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without this, Qt could quit the application when a test closes its last visible window,
        // with other tests still to run.
        app().setQuitOnLastWindowClosed(false);
        window().resize(1024, 768);
        window().show();
        // A fatal failure here makes gtest skip the test body, but TearDown still runs, which is
        // why it checks for a project before closing one.
        ASSERT_TRUE(app().onNewProject());
        deliverPosted();
        // A resize still on its way from the window system closes any popover it meets.
        QCoreApplication::processEvents();
        // The overlay() and tip() helpers dereference this pointer unchecked, so its absence must
        // stop the test here.
        ASSERT_TRUE(window().walkthroughOverlay());
    }
    void TearDown() override
    {
        // The run ends first, so that the popovers and the project closing below cannot move a
        // live step on.
        executor().stop();
        PopoverWidget::closePopovers();
        // The library keeps its rows for the engine's life: the test's own stay, unable to run.
        for (FakeWalkthrough* added : m_added)
            static_cast<SwitchableAvailability*>(added->availability())->set(false);
        // Nothing else of the run marks walkthroughs as seen, and the tour stays out of the
        // other tests' new projects.
        resetWalkthroughsSeen(*engine().helpServices().walkthroughSettings());
        // Must follow the reset, which clears the tour's flag along with the rest; in the other
        // order the mark would be lost again.
        markWalkthroughSeen(*engine().helpServices().walkthroughSettings(), InterfaceConstants::guiTourWalkthroughId);
        if (app().project()) {
            // Clears the modified flag so that no unsaved work stands in the way of closing the
            // project.
            app().setProjectModified(false);
            app().canCloseProject();
        }
        deliverPosted();
    }

    // Joins the engine's library for the rest of the run, unavailable after this test.
    // An id met before (the tour's, in a repeated run) takes its earlier row back.
    FakeWalkthrough* addWalkthrough(const QUuid& id, const QString& title, std::function<WalkthroughSequence*()> make)
    {
        // Shared by every test in the process, because the library has no row taken out again and
        // a second row for the same id must be avoided.
        static std::map<QUuid, FakeWalkthrough*> rows;
        // A reference into the map: a new id yields a null entry, and the assignment below fills
        // that entry in place.
        FakeWalkthrough*& walkthrough = rows[id];
        if (!walkthrough) {
            walkthrough = new FakeWalkthrough(id, title, 1, 0, new SwitchableAvailability());
            engine().helpServices().walkthroughLibrary()->add(walkthrough);
        }
        // A maker may capture widgets or locals of its own test, so a reused row gets the new
        // maker before it is made available again.
        walkthrough->makeSequence = std::move(make);
        static_cast<SwitchableAvailability*>(walkthrough->availability())->set(true);
        // TearDown goes through this list to switch the rows off.
        m_added.push_back(walkthrough);
        return walkthrough;
    }

    // The start event has been delivered by the time this returns, so a test can check the
    // executor on the next line.
    void start(const QUuid& id) { startWalkthrough(id); }

    WalkthroughOverlay& overlay() { return *window().walkthroughOverlay(); }
    WalkthroughToolTip& tip() { return *overlay().toolTip(); }

    // Borrowed pointers to the rows this test switched on; the rows themselves stay with the
    // library.
    std::vector<FakeWalkthrough*> m_added;
    // The tour a new project starts shows every pane.
    running_app::PanesKept m_panes;
};

// Walks one task of three steps to its end, each completed by what the user would do in the
// window, and checks that near misses (another tab, a page switched in a closed panel) complete
// nothing.
TEST_F(WalkthroughGuiTest, TheShellStepsFindTheirWidgetsByNameAndCompleteAsTheUserWorks)
{
    ShellParts parts;
    // The qualified call is needed because the new local already hides the function engine()
    // within its own initialiser.
    ZelvoAppEngine* engine = &walkthrough_gui_test::engine();
    const QUuid id = QUuid::createUuid();
    const WalkthroughHost host = engine->walkthroughHost();
    // The host is captured by value because the library's row, and the maker with it, outlives
    // this test body.
    addWalkthrough(id, QStringLiteral("Add a fixture"), [host] {
        return new StepsSequence(QStringLiteral("Add a fixture"),
                                 {[host] { return new ShowPainterWidget(host); },
                                  [host] { return new RaiseControlTab(host); },
                                  [host] { return new ShowTestLibrary(host); }},
                                 0);
    });
    // Connected before the start, so that no end of the run can be missed.
    QSignalSpy finished(&executor(), &WalkthroughExecutor::finished);
    resetWalkthroughsSeen(*engine->helpServices().walkthroughSettings());
    start(id);
    ASSERT_TRUE(executor().isRunning());
    EXPECT_TRUE(isWalkthroughSeen(*engine->helpServices().walkthroughSettings(),
                                  id)) << "a started walkthrough counts as seen";

    // 1. Below the painter button, centred on it.
    auto* painterButton = window().findChild<QToolButton*>(QStringLiteral("painterToolButton"));
    ASSERT_NE(painterButton, nullptr);
    EXPECT_EQ(executor().targetWidget(), painterButton);
    EXPECT_TRUE(overlay().isVisible());
    EXPECT_EQ(tip().stepText(), QStringLiteral("Click to open the library."));
    EXPECT_EQ(tip().title(), QStringLiteral("Add a fixture"));
    EXPECT_EQ(tip().stepCount(), 3u);
    EXPECT_FALSE(tip().isNavigationEnabled()) << "a task walkthrough is not stepped by hand";
    // The target rectangle is in the window's coordinates, which the overlay shares, so the
    // button's origin is mapped up to the window first.
    const QRect buttonRect(painterButton->mapTo(&window(), QPoint()), painterButton->size());
    EXPECT_EQ(overlay().targetRect(), buttonRect);
    // QRect::bottom() is the last row inside the rectangle, hence the one added: a button at y 10
    // with height 30 has bottom() 39, and the tip begins at 40.
    EXPECT_NEAR(overlay().toolTipRect().top(), buttonRect.bottom() + 1, 1.0);
    EXPECT_LE(overlay().toolTipRect().right(), overlay().width()) << "kept inside the window";
    saveForReview(QStringLiteral("walkthrough_painter_step"));

    QTest::mouseClick(painterButton, Qt::LeftButton);
    deliverPosted();
    ASSERT_TRUE(executor().isRunning()) << "a click on the target does not end the run";
    EXPECT_EQ(executor().stepText(), QStringLiteral("Click Control.")) << "the painter panel was shown";
    // The third step checks further down that nothing completes while the panel is closed, so it
    // must not still be open from this click.
    PopoverWidget::closePopovers();

    // 2. Above the Control tab.
    QTabBar* bar = parts.tabs->tabBar();
    EXPECT_EQ(executor().targetWidget(), bar);
    // The widget is the whole tab bar, but the rectangle narrows the target to the one tab.
    EXPECT_EQ(executor().targetRect(), bar->tabRect(parts.tabs->indexOf(parts.control)));
    EXPECT_EQ(executor().bubbleAnchor(), 0x0201);
    saveForReview(QStringLiteral("walkthrough_control_step"));
    // Shows that the step waits for the Control page itself and not for just a change of tab.
    parts.tabs->setCurrentWidget(parts.other);
    EXPECT_EQ(executor().stepText(), QStringLiteral("Click Control.")) << "another tab does not complete it";
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(parts.tabs->indexOf(parts.control)).center());
    deliverPosted();
    ASSERT_TRUE(executor().isRunning());

    // 3. The library of one painter: making the step brought the panel back to its buttons.
    PainterWidget* painter = window().painterWidget();
    EXPECT_EQ(painter->pages()->currentIndex(), 0);
    EXPECT_EQ(executor().targetWidget(), parts.fixtureButton);
    // Switches to the library while the panel is closed: it becomes the current page but does not
    // appear on screen, so the step must not complete.
    painter->pages()->setCurrentWidget(parts.library);
    // Goes back to the buttons, so that the same switch with the panel open, below, is again a
    // change of page.
    painter->pages()->setCurrentIndex(0);
    EXPECT_EQ(finished.count(), 0) << "the library is not on screen while the panel is closed";
    // click() sends no mouse press, so the overlay's rule about clicks beside the target plays no
    // part here.
    painterButton->click();
    deliverPosted();
    painter->pages()->setCurrentWidget(parts.library);
    deliverPosted();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(executor().isRunning());
    EXPECT_FALSE(overlay().isVisible());
}

// Uses a step on its own, without the executor, to check what its constructor does to the panel
// and that it hears the panel close.
TEST_F(WalkthroughGuiTest, ALibraryStepBringsBackThePainterButtonsAndHearsThePanelClose)
{
    ShellParts parts;
    PainterWidget* painter = window().painterWidget();
    // Puts the library in front beforehand, so that finding page 0 afterwards is the work of the
    // step's constructor.
    painter->pages()->setCurrentWidget(parts.library);
    ShowTestLibrary step(engine().walkthroughHost());
    EXPECT_EQ(painter->pages()->currentIndex(), 0) << "back on the page of painter buttons";
    EXPECT_EQ(step.targetWidget(), parts.fixtureButton);
    EXPECT_EQ(step.bubbleAnchor(), 0x0102);
    EXPECT_EQ(step.targetAnchor(), 0x0100);

    // Watching what the notifier calls sees every event, as the running walkthrough does.
    struct Relay : QObject
    {
        // A filter on the application sees the events of the widgets before they do, so the step
        // need not be installed on each one. The relay is declared after the step and so destroyed
        // before it, which keeps the reference valid for as long as events arrive.
        explicit Relay(WalkthroughStep& watched) : step(watched) { qApp->installEventFilter(this); }
        ~Relay() override { qApp->removeEventFilter(this); }
        // Passes the step's answer on, so an event the step chose to swallow would be swallowed
        // here too.
        bool eventFilter(QObject* receiver, QEvent* event) override { return step.filterEvent(receiver, event); }
        WalkthroughStep& step;
    } relay(step);
    // The panel has to be open first; closing one that was never shown would hide nothing for the
    // step to hear.
    window().findChild<QToolButton*>(QStringLiteral("painterToolButton"))->click();
    deliverPosted();
    ASSERT_TRUE(painter->isVisible());
    PopoverWidget::closePopovers();
    deliverPosted();
    EXPECT_EQ(step.hidden, 1) << "closing the painter panel";
}

TEST_F(WalkthroughGuiTest, AControlStepWithoutTheControlPagePointsAtTheWholeTabBar)
{
    ShellParts parts;
    // Makes the lookup by name fail while the page itself stays in place. ShellParts restores the
    // name when the test ends, also after a failed check.
    parts.control->setObjectName(QString());
    RaiseControlTab step(engine().walkthroughHost());
    EXPECT_EQ(step.targetWidget(), parts.tabs->tabBar());
    // An empty rectangle singles out no tab, which leaves the whole bar as the target.
    EXPECT_TRUE(step.targetRect().isEmpty());
    EXPECT_EQ(step.text(), QStringLiteral("Click Control."));
    parts.tabs->setCurrentWidget(parts.control);
    QSignalSpy completed(&step, &WalkthroughStep::completed);
    // The event is made by hand and given straight to the step, so the check does not depend on
    // when Qt would send a real one.
    QShowEvent show;
    // False lets the event go on to the page; the step only listens.
    EXPECT_FALSE(step.filterEvent(parts.control, &show));
    EXPECT_EQ(completed.count(), 0) << "never completes without its page";
}

// Steps a tour forwards and back by Tab and Backtab and by the bubble's own buttons, resizes the
// window in the middle of the run, and ends it with Escape.
TEST_F(WalkthroughGuiTest, TheTourMovesByKeyboardAndByTheBubblesButtonsAndEscapeEndsIt)
{
    const QUuid id = QUuid::createUuid();
    addWalkthrough(id, QStringLiteral("Tour the UI"), [] {
        std::vector<StepsSequence::Maker> steps;
        for (const char* name : {"planView", "propertiesWidget", "contextWidget"}) {
            // Captures the pointer by value. It points at a string literal, which lives for the
            // whole program, so it stays good after the loop; the widget is looked up only when
            // the step is made.
            steps.push_back([name] {
                return new FakeStep(window().findChild<QWidget*>(QLatin1String(name)), QLatin1String(name));
            });
        }
        return new StepsSequence(QStringLiteral("Tour the UI"), std::move(steps), 1);
    });
    QSignalSpy finished(&executor(), &WalkthroughExecutor::finished);
    start(id);
    ASSERT_TRUE(executor().isRunning());
    EXPECT_TRUE(tip().isNavigationEnabled());
    EXPECT_EQ(tip().stepText(), QStringLiteral("planView"));
    EXPECT_EQ(executor().targetWidget(), window().planView());
    saveForReview(QStringLiteral("walkthrough_tour_step"));

    QTest::keyClick(&window(), Qt::Key_Tab);
    EXPECT_EQ(tip().stepText(), QStringLiteral("propertiesWidget"));
    EXPECT_EQ(tip().currentStep(), 1u);
    // Backtab is the key Qt reports for Shift+Tab.
    QTest::keyClick(&window(), Qt::Key_Backtab);
    EXPECT_EQ(tip().stepText(), QStringLiteral("planView"));

    // The bubble's buttons work although mouse events pass through the overlay.
    const QPoint next = tip().mapTo(&window(), tip().nextRect().center().toPoint());
    // The press goes to the window at the button's mapped position, not to the tip.
    QTest::mouseClick(&window(), Qt::LeftButton, {}, next);
    EXPECT_EQ(tip().stepText(), QStringLiteral("propertiesWidget"));
    const QPoint back = tip().mapTo(&window(), tip().backRect().center().toPoint());
    QTest::mouseClick(&window(), Qt::LeftButton, {}, back);
    EXPECT_EQ(tip().stepText(), QStringLiteral("planView"));
    EXPECT_TRUE(executor().isRunning());

    // The overlay follows the window, and the bubble its target.
    window().resize(900, 700);
    EXPECT_EQ(overlay().size(), window().size());
    const QRect planRect(window().planView()->mapTo(&window(), QPoint()), window().planView()->size());
    EXPECT_EQ(overlay().targetRect(), planRect);
    EXPECT_LE(overlay().toolTipRect().bottom(), overlay().height());
    // Returns to the size the fixture set, so the rest of the test runs at the usual geometry.
    window().resize(1024, 768);

    QTest::keyClick(&window(), Qt::Key_Escape);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(overlay().isVisible());
}

// Ends the same walkthrough in two ways, and shows first that a click on the target is not one of
// them.
TEST_F(WalkthroughGuiTest, AClickBesideTheTargetAndTheBubbleEndsTheRunAndTheCloseButtonToo)
{
    const QUuid id = QUuid::createUuid();
    addWalkthrough(id, QStringLiteral("Look"), [] {
        return new StepsSequence(QStringLiteral("Look"),
                                 {[] { return new FakeStep(window().propertiesPane(), QStringLiteral("Properties")); }},
                                 0);
    });
    QSignalSpy finished(&executor(), &WalkthroughExecutor::finished);
    start(id);
    ASSERT_TRUE(executor().isRunning());
    QTest::mouseClick(window().propertiesPane(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(executor().isRunning()) << "inside the target";
    QTest::mouseClick(window().planView(), Qt::LeftButton, {}, window().planView()->rect().center());
    EXPECT_EQ(finished.count(), 1);

    // A walkthrough already seen can be started again by its id, and its maker builds a new
    // sequence for the second run.
    start(id);
    ASSERT_TRUE(executor().isRunning());
    const QPoint close = tip().mapTo(&window(), tip().closeRect().center().toPoint());
    QTest::mouseClick(&window(), Qt::LeftButton, {}, close);
    // The spy has counted since before the first run, so the second end brings the total to 2.
    EXPECT_EQ(finished.count(), 2);
    EXPECT_FALSE(executor().isRunning());
}

TEST_F(WalkthroughGuiTest, ATipThatWouldLeaveTheWindowOnTheRightGoesLeftOfTheTarget)
{
    const QUuid id = QUuid::createUuid();
    addWalkthrough(id, QStringLiteral("Right"), [] {
        return new StepsSequence(QStringLiteral("Right"),
                                 {[] {
                                     auto* step = new FakeStep(window().propertiesPane(), QStringLiteral("Properties"));
                                     // Right of the target, vertically centred: no room there
                                     // beside the right-hand pane.
                                     step->bubbleAnchor_ = 0x0100;
                                     step->targetAnchor_ = 0x0102;
                                     return step;
                                 }},
                                 0);
    });
    start(id);
    ASSERT_TRUE(executor().isRunning());
    const QRect target = overlay().targetRect();
    ASSERT_FALSE(target.isNull());
    const QRectF tipRect = overlay().toolTipRect();
    // No one is added here, unlike for the painter button: QRectF::right() is left plus width, the
    // true edge. A tip at x 500 that is 200 wide has right() 700, which equals the left() of a
    // target starting at 700.
    EXPECT_DOUBLE_EQ(tipRect.right(), target.left()) << "flipped to the target's left";
    // The tolerance covers QRect::center(), which is in whole pixels: rows 0 to 99 give 49, while
    // the exact middle is 50.
    EXPECT_NEAR(tipRect.center().y(), target.center().y(), 1.0);
    executor().stop();
}

TEST_F(WalkthroughGuiTest, AHiddenTargetLeavesTheBubbleInTheCornerAndClicksAlone)
{
    const QUuid id = QUuid::createUuid();
    addWalkthrough(id, QStringLiteral("Hidden"), [] {
        return new StepsSequence(QStringLiteral("Hidden"),
                                 {[] { return new FakeStep(window().propertiesPane(), QStringLiteral("Properties")); }},
                                 0);
    });
    // Hidden before the start, so that the first placement of the tip already finds no visible
    // target.
    window().propertiesPane()->hide();
    start(id);
    ASSERT_TRUE(executor().isRunning());
    EXPECT_TRUE(overlay().targetRect().isNull());
    EXPECT_EQ(overlay().toolTipRect().topLeft(), QPointF(0, 0));
    QTest::mouseClick(window().planView(), Qt::LeftButton, {}, window().planView()->rect().center());
    EXPECT_TRUE(executor().isRunning()) << "nothing to click beside";
    window().propertiesPane()->show();
    // Asks for the placement directly, so the check does not rest on the overlay having noticed
    // the pane come back.
    overlay().placeToolTip();
    EXPECT_FALSE(overlay().targetRect().isNull());
}

// The pointer follows a target that moves with what holds it (a bar appearing above a panel
// moves the panel, not the target within it), and a click on the target where it is now
// keeps the run going; a click beside it still ends the run.
TEST_F(WalkthroughGuiTest, ThePointerFollowsATargetMovedWithItsHolder)
{
    // The target sits inside a holder of its own, so the test can move or hide the holder without
    // touching the target's own geometry.
    auto* holder = new QWidget(window().propertiesPane());
    holder->setGeometry(10, 10, 120, 60);
    auto* target = new QWidget(holder);
    target->setGeometry(20, 10, 60, 30);
    holder->show();
    const QUuid id = QUuid::createUuid();
    addWalkthrough(id, QStringLiteral("Held"), [target] {
        return new StepsSequence(QStringLiteral("Held"), {[target] { return new FakeStep(target, QStringLiteral("Here")); }},
                                 0);
    });
    start(id);
    ASSERT_TRUE(executor().isRunning());
    // Works the place out anew at each call, so every comparison uses the target's position at
    // that moment.
    const auto whereTargetIs = [&] {
        return QRect(overlay().mapFrom(&window(), target->mapTo(&window(), QPoint(0, 0))), target->size());
    };
    ASSERT_EQ(overlay().targetRect(), whereTargetIs());

    // The holder goes from (10, 10) to (40, 54) in the pane while the target stays at (20, 10)
    // within it, so in the pane the target moves from (30, 20) to (60, 64).
    holder->move(holder->pos() + QPoint(30, 44));
    EXPECT_EQ(overlay().targetRect(), whereTargetIs()) << "moved with its holder";
    holder->hide();
    EXPECT_TRUE(overlay().targetRect().isNull()) << "hidden with its holder";
    holder->show();
    EXPECT_EQ(overlay().targetRect(), whereTargetIs());

    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    EXPECT_TRUE(executor().isRunning()) << "a click on the target where it is now";
    // The point (5, 5) is in the holder but outside the target, which begins at (20, 10).
    QTest::mouseClick(holder, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(executor().isRunning()) << "a click beside it";
    // Deletes the target too, as its child. This has to wait until the run is over, because the
    // step points at the target.
    delete holder;
}

// The executor steps only a tour by hand; a task's steps complete as the user works, so the
// tip offers Back and Next only for a tour, where they move the run.
TEST_F(WalkthroughGuiTest, BackAndNextAreOfferedForATourOnlyAndNotWithoutARun)
{
    // Mode 0 is the task and mode 1 the tour; both get the same two steps, so the mode alone
    // explains a difference.
    for (const int32_t mode : {0, 1}) {
        SCOPED_TRACE(mode);
        const QUuid id = QUuid::createUuid();
        addWalkthrough(id, QStringLiteral("Run"), [mode] {
            return new StepsSequence(
                QStringLiteral("Run"),
                {[] { return new FakeStep(window().propertiesPane(), QStringLiteral("Properties")); },
                 [] { return new FakeStep(window().planView(), QStringLiteral("Plan")); }},
                mode);
        });
        start(id);
        ASSERT_TRUE(executor().isRunning());
        EXPECT_EQ(tip().isNavigationEnabled(), mode == 1);
        // Drawn at unit scale so that the tip's own coordinates can be used as pixel positions in
        // the picture.
        const QImage picture = kit_test::renderAtUnitScale(&tip());
        const QColor ink = tip().palette().color(QPalette::ButtonText);
        if (mode == 1) {
            const QRectF next = tip().nextRect();
            // Samples two pixels in from the button's left edge at half its height, and expects
            // the button colour there exactly.
            EXPECT_EQ(picture.pixelColor((next.topLeft() + QPointF(2, next.height() / 2)).toPoint()).rgb(), ink.rgb())
                << "the Next button is drawn";
        }
        // In a tour this moves from Properties to Plan and back() returns; in a task both calls
        // leave the step at Properties.
        executor().next();
        EXPECT_EQ(tip().stepText(), mode == 1 ? QStringLiteral("Plan") : QStringLiteral("Properties"));
        executor().back();
        EXPECT_EQ(tip().stepText(), QStringLiteral("Properties"));
        EXPECT_TRUE(executor().isRunning());
        executor().stop();
    }
    // Called by hand with nothing running, to show that the tip drops the last run's step count
    // and the overlay hides.
    overlay().onStepChanged();
    EXPECT_FALSE(tip().isNavigationEnabled()) << "nothing runs";
    EXPECT_EQ(tip().stepCount(), 0u);
    EXPECT_FALSE(overlay().isVisible());
}

// What the overlay paints itself, without the tool tip: the window's colour at three
// quarters over everything but the target, nothing over the target.
TEST_F(WalkthroughGuiTest, TheOverlayDimsAllButTheTargetAndNothingWithoutOne)
{
    const QUuid id = QUuid::createUuid();
    addWalkthrough(id, QStringLiteral("Dim"), [] {
        return new StepsSequence(QStringLiteral("Dim"),
                                 {[] { return new FakeStep(window().propertiesPane(), QStringLiteral("Properties")); }},
                                 0);
    });
    // Renders the overlay onto a transparent image, so a pixel with alpha 0 is one the overlay did
    // not paint.
    const auto paintedByOverlay = [this] {
        QImage image(overlay().size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // The empty flags leave out DrawChildren, which keeps the tool tip out of the picture, and
        // the window background, which would otherwise fill it.
        overlay().render(&image, QPoint(), QRegion(), {});
        return image;
    };
    start(id);
    ASSERT_TRUE(executor().isRunning());
    const QRect target = overlay().targetRect();
    ASSERT_FALSE(target.isNull());
    saveForReview(QStringLiteral("walkthrough_dimmed_step"));
    QImage painted = paintedByOverlay();
    QColor dim = overlay().palette().color(QPalette::Window);
    // Three quarters of 255 gives an alpha of about 191.
    dim.setAlphaF(0.75f);
    const QRgb expected = QColor(dim).rgba();
    // bottomRight() is the last pixel inside a QRect, so these points test the target right up to
    // its corners.
    for (const QPoint& inside : {target.topLeft(), target.center(), target.bottomRight()})
        EXPECT_EQ(qAlpha(painted.pixel(inside)), 0) << "target at " << inside.x() << "," << inside.y();
    int checked = 0;
    // Two points lie one pixel beyond the target's left and bottom edges, and two in the window's
    // left-hand corners.
    for (const QPoint& outside : {QPoint(0, 0), QPoint(target.left() - 1, target.center().y()),
                                  QPoint(target.center().x(), target.bottom() + 1),
                                  QPoint(0, overlay().height() - 1)}) {
        // A point may fall off the image, as when the target reaches the bottom and bottom() + 1
        // equals the height; such points are passed over.
        if (!painted.rect().contains(outside) || target.contains(outside))
            continue;
        ++checked;
        const QRgb pixel = painted.pixelColor(outside).rgba();
        // The image stores colours multiplied by their alpha, so reading them back can be off by a
        // little rounding.
        EXPECT_NEAR(qAlpha(pixel), qAlpha(expected), 1) << outside.x() << "," << outside.y();
        EXPECT_NEAR(qRed(pixel), qRed(expected), 2);
        EXPECT_NEAR(qGreen(pixel), qGreen(expected), 2);
        EXPECT_NEAR(qBlue(pixel), qBlue(expected), 2);
    }
    // Guards against a loop that skipped its points and so compared next to nothing.
    EXPECT_GE(checked, 2);

    // The target pane hidden: nothing to single out, nothing dimmed.
    window().propertiesPane()->hide();
    overlay().placeToolTip();
    ASSERT_TRUE(overlay().targetRect().isNull());
    painted = paintedByOverlay();
    EXPECT_EQ(qAlpha(painted.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(painted.pixel(overlay().width() / 2, overlay().height() / 2)), 0);
    window().propertiesPane()->show();
    executor().stop();
}

// With its target in another top-level window the tip is still shown, but neither its close button
// nor a click elsewhere ends the run.
TEST_F(WalkthroughGuiTest, ATargetInAnotherWindowLeavesTheTipUndimmedAndItsClicksPassThrough)
{
    // Lives on the stack while the step points at it, so the run is stopped before the test
    // returns.
    QWidget dialog;
    dialog.resize(200, 120);
    dialog.show();
    const QUuid id = QUuid::createUuid();
    addWalkthrough(id, QStringLiteral("Elsewhere"), [&dialog] {
        return new StepsSequence(QStringLiteral("Elsewhere"),
                                 {[&dialog] { return new FakeStep(&dialog, QStringLiteral("Dialog")); }}, 0);
    });
    QSignalSpy finished(&executor(), &WalkthroughExecutor::finished);
    start(id);
    ASSERT_TRUE(executor().isRunning());
    EXPECT_TRUE(overlay().isVisible());
    EXPECT_TRUE(overlay().targetRect().isNull()) << "nothing of this window to leave undimmed";

    // A real click on the tip's close button goes past the tip to whatever lies below it.
    struct PressCounter : QObject
    {
        PressCounter() { qApp->installEventFilter(this); }
        ~PressCounter() override { qApp->removeEventFilter(this); }
        bool eventFilter(QObject* receiver, QEvent* event) override
        {
            // Presses can also reach objects that are not widgets, such as a QWindow; those are
            // left out of both counts.
            if (event->type() == QEvent::MouseButtonPress && receiver->isWidgetType())
                (receiver == &tip() ? onTip : elsewhere) += 1;
            // Only watches; returning true would keep the press from its receiver.
            return false;
        }
        // A local struct has no fixture object to call tip() on, so it finds the tip through the
        // window.
        WalkthroughToolTip& tip() const { return *window().walkthroughOverlay()->toolTip(); }
        int onTip = 0;
        int elsewhere = 0;
    };
    {
        // The inner block takes the filter off again before the next click.
        PressCounter counter;
        QTest::mouseClick(&window(), Qt::LeftButton, {}, tip().mapTo(&window(), tip().closeRect().center().toPoint()));
        EXPECT_EQ(counter.onTip, 0);
        // At least one, not exactly one: a press a widget ignores is offered to its parent and
        // counted again there.
        EXPECT_GE(counter.elsewhere, 1);
    }
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(executor().isRunning());
    QTest::mouseClick(window().planView(), Qt::LeftButton, {}, window().planView()->rect().center());
    EXPECT_TRUE(executor().isRunning()) << "and a click elsewhere does not end it either";
    executor().stop();
}

// Covers an id the library has no row for and a row that is switched off; neither may start a run
// or leave a seen flag.
TEST_F(WalkthroughGuiTest, UnknownAndUnavailableWalkthroughsStartNothingAndStayUnseen)
{
    VersionedSettings& settings = *engine().helpServices().walkthroughSettings();
    const QUuid unknown = QUuid::createUuid();
    start(unknown);
    EXPECT_FALSE(executor().isRunning());
    EXPECT_FALSE(isWalkthroughSeen(settings, unknown));

    const QUuid id = QUuid::createUuid();
    FakeWalkthrough* walkthrough = addWalkthrough(id, QStringLiteral("Offline"), [] {
        return new StepsSequence(QStringLiteral("Offline"), {[] { return new FakeStep(nullptr, QString()); }}, 0);
    });
    // addWalkthrough switches its row on, so it has to be switched off again before the start.
    static_cast<SwitchableAvailability*>(walkthrough->availability())->set(false);
    start(id);
    EXPECT_FALSE(executor().isRunning());
    EXPECT_FALSE(isWalkthroughSeen(settings, id));
}

TEST_F(WalkthroughGuiTest, ANeverSavedProjectStartsTheTourOnceForEveryLaterVersion)
{
    // Closes the project that SetUp made, so the test decides itself when the next one is created.
    app().setProjectModified(false);
    ASSERT_TRUE(app().canCloseProject());
    const QUuid tour = InterfaceConstants::guiTourWalkthroughId;
    // Uses the program's own tour id, the one a new project starts, so the test's short sequence
    // runs in its place.
    addWalkthrough(tour, QStringLiteral("Tour the UI"), [] {
        return new StepsSequence(QStringLiteral("Tour the UI"),
                                 {[] { return new FakeStep(window().propertiesPane(), QStringLiteral("Properties")); },
                                  [] { return new FakeStep(window().planView(), QStringLiteral("Canvas")); }},
                                 1);
    });
    VersionedSettings& settings = *engine().helpServices().walkthroughSettings();
    // The fixture marks the tour as seen after each test, so without this reset the first new
    // project would start nothing.
    resetWalkthroughsSeen(settings);

    ASSERT_TRUE(app().onNewProject());
    deliverPosted();
    ASSERT_TRUE(executor().isRunning()) << "the tour starts with the first never-saved project";
    EXPECT_EQ(executor().title(), QStringLiteral("Tour the UI"));
    EXPECT_TRUE(isWalkthroughSeen(settings, tour));
    executor().stop();

    app().setProjectModified(false);
    ASSERT_TRUE(app().canCloseProject());
    ASSERT_TRUE(app().onNewProject());
    deliverPosted();
    EXPECT_FALSE(executor().isRunning()) << "seen: not again";

    // A newer version of the program inherits the flag.
    const SoftwareVersion running = settings.version();
    // Always a later version than the running one: 2.3.1 would give 3.0.0.
    VersionedSettings newer(SoftwareVersion(running.major() + 1, 0, 0));
    EXPECT_TRUE(isWalkthroughSeen(newer, tour));
    // Resetting through the newer version's settings clears the flag for the running version as
    // well, as the last check shows.
    resetWalkthroughsSeen(newer);

    // After a reset the tour comes back with the next never-saved project.
    app().setProjectModified(false);
    ASSERT_TRUE(app().canCloseProject());
    ASSERT_TRUE(app().onNewProject());
    deliverPosted();
    EXPECT_TRUE(executor().isRunning());
}

TEST_F(WalkthroughGuiTest, OpenRecentListsTheRecentProjectsAndOpensTheChosenOne)
{
    // Without recent projects the entry is off and says why, under its title.
    const QStringList kept = app().recentFiles()->list();
    app().recentFiles()->clear();
    // Restores the user's list even when a failed ASSERT leaves the test early.
    const auto putBack = qScopeGuard([&] {
        // Goes from the last entry to the first because add() puts its file at the front: for A,
        // B, C it adds C, then B, then A, and A is first again.
        for (auto it = kept.rbegin(); it != kept.rend(); ++it)
            app().recentFiles()->add(*it);
    });
    QAction* recent = window().openRecentMenu()->menuAction();
    EXPECT_FALSE(recent->isEnabled());
    EXPECT_TRUE(recent->toolTip().contains(QStringLiteral("Open Recent"))) << recent->toolTip().toStdString();
    EXPECT_TRUE(recent->toolTip().contains(QStringLiteral("There are no recent projects.")))
        << recent->toolTip().toStdString();

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Hall.vnproj"));
    // Answers the file dialog with the fixed path, so saving a project that has no file yet does
    // not wait for a user.
    Korvel::setFileDialogRunner([file](const Korvel::FileDialogRequest&) { return QStringList{file}; });
    ASSERT_TRUE(app().saveProject());
    // Takes the answer out again, so that later dialogs are not given this path.
    Korvel::setFileDialogRunner({});
    app().setProjectModified(false);
    // The project must be gone before the entry is triggered, so that a project found afterwards
    // can only have come from the menu.
    ASSERT_TRUE(app().canCloseProject());

    RecentFileMenu* menu = window().openRecentMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(window().mainMenu()->actions().contains(menu->menuAction()));
    ASSERT_FALSE(menu->actions().isEmpty());
    EXPECT_TRUE(menu->isEnabled());
    EXPECT_FALSE(recent->toolTip().contains(QStringLiteral("There are no recent projects."))) << "on, its own tip";
    QAction* entry = menu->actions().first();
    EXPECT_EQ(entry->text(), QStringLiteral("Hall.vnproj"));
    // The entry's text is the bare file name; the tip carries the path as the recent list holds
    // it.
    EXPECT_EQ(entry->toolTip(), app().recentFiles()->list().first());

    // popup() returns at once, where exec() would wait for a choice, so the picture can be taken
    // while the menus are open.
    window().mainMenu()->popup(window().mapToGlobal(QPoint(20, 40)));
    menu->popup(window().mapToGlobal(QPoint(220, 80)));
    korvel::test::saveReviewPicture(menu,
                                    kit_test::pictureName(QStringLiteral("open_recent_menu"), QStringLiteral("window")));
    menu->hide();
    window().mainMenu()->hide();

    entry->trigger();
    ASSERT_NE(app().project(), nullptr);
    // Compares the file name alone, so a different spelling of the temporary folder's path does
    // not matter.
    EXPECT_EQ(QFileInfo(app().projectFilePath()).fileName(), QStringLiteral("Hall.vnproj"));
}

} // namespace
} // namespace walkthrough_gui_test
