#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "app/zelvo_app.h"
#include "app/zelvo_app_engine.h"
#include "app/zelvo_gui.h"
#include "appengine/usage_tracker.h"
#include "appengine/zelvo_context_manager.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine/zelvo_state_machine.h"
#include "korvel_widgets/app/korvel_app.h"
#include "helper_gui_driver.h"
#include "main_window_test_support.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"
#include "property_models/fixture_property_model.h"
#include "review_pictures.h"
#include "running_app.h"
#include "tests/placed_spots_test_support.h"
#include "widgets/context_widget.h"
#include "widgets/overlay/zelvo_progress_overlay_widget.h"
#include "widgets/fixture_property_widget.h"
#include "widgets/properties_widget.h"

namespace fixture_selection_pane_gui_test {
namespace {

using running_app::app;
using running_app::engine;
using running_app::window;
using placed_spots::allFixtures;
using placed_spots::PaintWatcher;

constexpr int FIXTURE_COUNT = 2000;
constexpr FixtureModelKey SPOT_KEY(7, 2, 0);

// The launched program's window on a new project of 2,000 spots placed twice each in one
// space, on the Patch tab, so that a selection reaches every view the user sees there: the
// browser, the plan, the patch view and the properties pane.
class FixtureSelectionPaneGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app().setQuitOnLastWindowClosed(false);
        ASSERT_TRUE(app().onNewProject());
        // As large as the user's screen at the run's scale, where the pane has its room.
        helper_gui_driver::resizeToScreen(1600, 1000);
        flush();
        engine().editingContext().selectionManager()->clearArray(-1);
        engine().editingContext().selectionManager()->publishChanges();
        buildFixtures();
        engine().workspaceServices().contextManager()->setContext(ZelvoContext::Fixtures);
        flush();
        settle();
    }
    void TearDown() override
    {
        running_app::deselectAndCloseProject();
        flush();
    }

    static void flush() { ZelvoStateMachine::flushQueuedCalls(engine().editingContext().stateMachine()); }
    static void settle()
    {
        for (int round = 0; round < 50; ++round)
            QApplication::processEvents();
    }
    static PropertiesWidget& properties() { return *window().propertiesWidget(); }

    static void buildFixtures()
    {
        Archive::EditContext context;
        UsageTracker::getOrCreateAll();
        placed_spots::addSpotsPlacedTwice(FIXTURE_COUNT, SPOT_KEY);
        UsageTracker::commitWithUsage(context);
    }
};

// Selecting every fixture on the Patch tab shows them on the pane's fixtures page once the
// whole window has reacted. The time from the selection until the page's paint is recorded
// with the test's result (a figure of this build, to compare with the pane's own benchmark),
// not judged here.
TEST_F(FixtureSelectionPaneGuiTest, SelectingThousandsOfFixturesOnThePatchTabShowsThemInThePane)
{
    ASSERT_TRUE(window().isVisible());
    const SelectionManager::Bits fixtures = allFixtures();
    ASSERT_EQ(fixtures.count(), size_t(FIXTURE_COUNT));
    ZelvoSelectionManager& selection = *engine().editingContext().selectionManager();
    PaintWatcher watcher;
    properties().fixturePage()->installEventFilter(&watcher);

    std::vector<double> milliseconds;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        selection.clearSelection(Fixture::ARRAY_ID);
        settle();
        EXPECT_NE(properties().stack()->currentPage(), properties().fixturePage()) << "nothing selected";
        watcher.painted = false;

        const auto start = std::chrono::steady_clock::now();
        selection.selectFixtures(fixtures, SelectionManager::SelectExclusive);
        const bool painted = placed_spots::processUntilPainted(watcher);
        const auto end = std::chrono::steady_clock::now();
        ASSERT_TRUE(painted) << "the fixtures page never painted";
        milliseconds.push_back(std::chrono::duration<double, std::milli>(end - start).count());

        EXPECT_EQ(properties().stack()->currentPage(), properties().fixturePage());
        EXPECT_EQ(selection.selection(Fixture::ARRAY_ID).count(), size_t(FIXTURE_COUNT));
        EXPECT_EQ(selection.selection(FixtureInstance::ARRAY_ID).count(), size_t(2 * FIXTURE_COUNT));
    }
    properties().fixturePage()->removeEventFilter(&watcher);

    std::sort(milliseconds.begin(), milliseconds.end());
    RecordProperty("selection_to_paint_ms_min", QString::number(milliseconds.front(), 'f', 1).toStdString());
    RecordProperty("selection_to_paint_ms_median", QString::number(milliseconds[milliseconds.size() / 2], 'f', 1).toStdString());
}

// After the open the fixtures' page is made ready unseen (shown once with all its parts and
// hidden again, see PropertiesWidget::prepareFixturePage): it keeps what it shows and
// hides. The panel still shows its label, the parts that nothing selected hides are hidden,
// and a selection then shows the page with them.
TEST_F(FixtureSelectionPaneGuiTest, PreparingTheFixturePageChangesNothingShown)
{
    ASSERT_TRUE(window().isVisible());
    // Large enough for the panel at any scale; the page is made ready once the panel shows.
    const QSize size = window().size();
    window().resize(1600, 1000);
    settle();
    ASSERT_TRUE(properties().isVisible());
    PropertiesStackedWidget& stack = *properties().stack();
    FixturePropertyWidget& page = *properties().fixturePage();
    // What an earlier selection left shown or hidden on the page (the effect order editor
    // follows the last fixtures selected) is what the page keeps.
    const QList<QWidget*> parts = page.findChildren<QWidget*>();
    std::vector<bool> hiddenBefore;
    for (QWidget* part : parts)
        hiddenBefore.push_back(part->isHidden());
    EXPECT_TRUE(properties().prepareFixturePage()) << "done after the open, or now";
    EXPECT_EQ(stack.currentWidget(), stack.noSelectionLabel());
    EXPECT_TRUE(stack.containerOf(&page)->isHidden());
    for (qsizetype i = 0; i < parts.size(); ++i)
        EXPECT_EQ(parts[i]->isHidden(), hiddenBefore[size_t(i)]) << parts[i]->objectName().toStdString();
    for (QWidget* part : {page.placementSection(), page.appearanceSection(), page.daliSection(), page.rdmSection()})
        EXPECT_TRUE(part->isHidden()) << part->objectName().toStdString();

    ZelvoSelectionManager& selection = *engine().editingContext().selectionManager();
    selection.selectFixtures(allFixtures(), SelectionManager::SelectExclusive);
    settle();
    EXPECT_EQ(stack.currentPage(), &page);
    EXPECT_TRUE(page.placementSection()->isVisible());
    EXPECT_TRUE(page.appearanceSection()->isVisible());
    EXPECT_FALSE(page.daliSection()->isVisible()) << "no DALI fixture is selected";
    korvel::test::saveReviewPicture(&properties(), QStringLiteral("fixture_page_after_preparing_x%1")
                                                       .arg(properties().devicePixelRatioF()));

    selection.clearSelection(Fixture::ARRAY_ID);
    settle();
    EXPECT_EQ(stack.currentWidget(), stack.noSelectionLabel());
    EXPECT_TRUE(page.placementSection()->isHidden());
    window().resize(size);
    settle();
}

// File > Open returns with the opened project painted and the pages that the first
// selection of fixtures shows made ready unseen, so that a key pressed at once waits for
// none of it; the window still shows what an open shows (the Home tab, nothing selected),
// and Ctrl+A on the plan then turns it to the Patch tab with the fixtures' page.
TEST_F(FixtureSelectionPaneGuiTest, FileOpenReturnsWithTheProjectPaintedAndItsPagesReady)
{
    ASSERT_TRUE(window().isVisible());
    const QSize size = window().size();
    window().resize(1600, 1000);
    settle();
    QTemporaryDir folder;
    main_window_test::FileDialogsAnswered dialogs(folder.filePath(QStringLiteral("Ready.vnproj")));
    ASSERT_TRUE(app().saveProject());
    running_app::deselectAndCloseProject();
    settle();
    ASSERT_EQ(app().project(), nullptr);

    // A paint of the plan once the progress over the window is gone: the one the user sees.
    class PaintAfterProgress : public QObject
    {
    public:
        bool painted = false;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && window().progressOverlay()->isHidden())
                painted = true;
            return QObject::eventFilter(watched, event);
        }
    };
    auto* plan = qobject_cast<QAbstractScrollArea*>(window().planView());
    ASSERT_NE(plan, nullptr);
    PaintAfterProgress planPainted;
    plan->viewport()->installEventFilter(&planPainted);
    KorvelApp::openAction->trigger();
    plan->viewport()->removeEventFilter(&planPainted);
    ASSERT_NE(app().project(), nullptr) << dialogs.boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(planPainted.painted) << "the plan paints before the open returns";

    PropertiesStackedWidget& stack = *properties().stack();
    SelectionContextWidget& tabs = *window().contextWidget()->selectionContext();
    EXPECT_EQ(engine().workspaceServices().contextManager()->context(), ZelvoContext::Home);
    EXPECT_EQ(tabs.tabWidget()->currentWidget(), tabs.homePage());
    EXPECT_TRUE(tabs.patchPage()->isHidden());
    EXPECT_EQ(stack.currentWidget(), stack.noSelectionLabel());
    EXPECT_TRUE(stack.containerOf(properties().fixturePage())->isHidden());
    EXPECT_TRUE(properties().prepareFixturePage()) << "made ready by the open";

    // Select All is a shortcut of the active window.
    QApplication::setActiveWindow(&window());
    plan->setFocus();
    QTest::keyClick(plan->viewport(), Qt::Key_A, Qt::ControlModifier);
    settle();
    EXPECT_EQ(engine().editingContext().selectionManager()->selection(Fixture::ARRAY_ID).count(),
              size_t(FIXTURE_COUNT));
    EXPECT_EQ(tabs.tabWidget()->currentWidget(), tabs.patchPage());
    EXPECT_EQ(stack.currentPage(), properties().fixturePage());
    window().resize(size);
    settle();
}

} // namespace
} // namespace fixture_selection_pane_gui_test
