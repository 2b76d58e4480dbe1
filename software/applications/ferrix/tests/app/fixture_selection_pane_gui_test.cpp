#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <QApplication>
#include <QPolygonF>

#include "appengine/usage_tracker.h"
#include "appengine/zelvo_app.h"
#include "appengine/zelvo_app_engine.h"
#include "appengine/zelvo_context_manager.h"
#include "appengine/zelvo_gui.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "commands/operations/fixture_patch_operations.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"
#include "property_models/fixture_property_model.h"
#include "ru_dev/operations/fixture_operations.h"
#include "ru_dev/operations/space_operations.h"
#include "widgets/fixture_property_widget.h"
#include "widgets/properties_widget.h"

namespace {

ZelvoApp& app()
{
    return *ZelvoApp::applicationInstance;
}

ZelvoAppEngine& engine()
{
    return *app().engine();
}

ZelvoGui& window()
{
    return *app().mainWindow();
}

constexpr int FIXTURE_COUNT = 2000;
constexpr FixtureModelKey SPOT_KEY(7, 2, 0);

// Notes every paint of the watched widget.
class PaintWatcher : public QObject
{
public:
    bool painted = false;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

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
        flush();
        engine().selectionManager()->clearArray(-1);
        engine().selectionManager()->publishChanges();
        buildFixtures();
        engine().contextManager()->setContext(ZelvoContext::Fixtures);
        flush();
        settle();
    }
    void TearDown() override
    {
        engine().selectionManager()->clearArray(-1);
        engine().selectionManager()->publishChanges();
        if (app().project()) {
            app().setProjectModified(false);
            app().canCloseProject();
        }
        flush();
    }

    static void flush() { ZelvoStateMachine::flushQueuedCalls(engine().stateMachine()); }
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
        auto type = Archive::create<FixtureModel>();
        type->spec.key = SPOT_KEY;
        type->spec.name = QStringLiteral("Spot");
        type->spec.modelClass = ModelClassLed;
        type->elements.resize(1);
        type->elements[0].patchPoints = {PatchPointData(0, 3)};
        UsageTracker::updateFixtureModel(*type);
        const int32_t space = PellixOperations::createSpace({}, QPolygonF(QRectF(0, 0, 10000, 10000)), -1);

        std::vector<QPoint> positions;
        for (int i = 0; i < FIXTURE_COUNT; ++i)
            positions.emplace_back(100 + (i % 50) * 150, 100 + (i / 50) * 150);
        PellixOperations::FixtureCreation creation;
        PellixOperations::FixtureDescription description;
        ZelvoOperations::describeFixtureType(SPOT_KEY, description);
        description.userNumber = 1;
        PellixOperations::InstancePlacement placement;
        placement.spaceId = space;
        PellixOperations::TimelineBuildMap builds;
        PellixOperations::createFixtures(creation, positions, description, placement, {}, builds);
        for (size_t i = 0; i < creation.fixtures.size(); ++i)
            PellixOperations::createFixtureInstance(creation.fixtures[i].fixtureId, positions[i] + QPointF(40, 40),
                                                    placement);
        UsageTracker::commitWithUsage(context);
    }

    static SelectionManager::Bits allFixtures()
    {
        SelectionManager::Bits fixtures(FixturePropertyModel::FIXTURE_BITS);
        for (auto it = Archive::iterate<Fixture>(); it.advance();)
            fixtures.set(it.current().objectId());
        return fixtures;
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
    ZelvoSelectionManager& selection = *engine().selectionManager();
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
        // Each round of the loop handles what the one before posted; a handful suffice.
        for (int events = 0; events < 1000 && !watcher.painted; ++events)
            QApplication::processEvents();
        const auto end = std::chrono::steady_clock::now();
        ASSERT_TRUE(watcher.painted) << "the fixtures page never painted";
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

} // namespace
