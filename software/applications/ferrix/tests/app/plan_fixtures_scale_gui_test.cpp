#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QToolButton>

#include "appengine/simulation/simulation_controller.h"
#include "appengine/usage_tracker.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "canvas/zelvo_plan_scene.h"
#include "fixture_library/fixture_library.h"
#include "korvel_widgets/app/korvel_app.h"
#include "korvel_widgets/canvas/plan_view.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "output/universe.h"
#include "playback/override_values.h"
#include "playback/playback_api.h"
#include "ru_dev/operations/space_operations.h"
#include "ru_dev/plan/plan_fixture.h"
#include "ru_dev/plan/plan_fixture_renderer.h"
#include "tests/app/helper_gui_driver.h"
#include "tests/app/main_window_test_support.h"
#include "tests/app/patched_fixtures_test_support.h"
#include "tests/app/running_app.h"
#include "tests/app/walkthrough_gui_driver.h"

// The plan of an opened project draws every fixture, in the colour the engine plays for it,
// at whatever pixel ratio the screen has: the window's own pixels, grabbed after the plan
// painted them, hold each fixture's colour where the fixture lies.
namespace plan_fixtures_scale_gui_test {
namespace {

using namespace walkthrough_gui_driver;
using main_window_test::clickSimulatorButton;
using main_window_test::planColourOf;

constexpr int32_t kFull = 0x10000;

struct LitFixture
{
    const char* name;
    QPointF at;
    uint16_t side;
    ElementShape shape;
    // The light the engine is asked for, as override levels.
    int32_t red;
    int32_t green;
    int32_t blue;
};

// Four RGB fixtures of sizes and shapes the plan draws in different ways: large and small
// squares, a round one and one a few pixels wide on a whole-plan view.
const LitFixture kFixtures[] = {
    {"large square", QPointF(1500, 2000), 400, 0, kFull, 0, 0},
    {"round", QPointF(3500, 2000), 400, 1, 0, kFull, 0},
    {"small square", QPointF(5500, 2000), 160, 0, 0, 0, kFull},
    {"wide round", QPointF(3500, 4200), 900, 1, kFull, kFull, 0},
};

const FixtureModel* shippedRgb()
{
    FixtureLibrary& library = *engine().libraryServices().fixtureLibrary();
    for (const FixtureLibraryEntry* entry : library.entries()) {
        if (library.sourceOf(entry->key) == int(LibrarySource::SystemFolder) &&
            entry->current().model.spec.name == QLatin1String("RGB"))
            return &entry->current().model;
    }
    return nullptr;
}

// A space with the fixtures placed and patched, as the project's own file keeps them; the
// fixtures' ids in the order of kFixtures.
std::vector<int32_t> buildProject()
{
    std::vector<int32_t> fixtures;
    const FixtureModel* rgb = shippedRgb();
    if (!rgb) {
        ADD_FAILURE() << "the shipped RGB type";
        return fixtures;
    }
    Archive::EditContext context(Archive::CURRENT_DATABASE);
    const int32_t space = PellixOperations::createSpace({}, QPolygonF(QRectF(0, 0, 7000, 5500)), 0);
    const Archive::ObjectId type = patched_fixtures_test::addFixtureType(*rgb);
    auto universe =
        Archive::ObjectPtr<Universe>::fromNewObject(new Universe(0, UniverseAddress(UniverseAddress::Dmx, 31)));
    int channel = 0;
    int number = 1;
    for (const LitFixture& lit : kFixtures) {
        channel += patched_fixtures_test::addPatchedFixture(type, *universe, number, uint16_t(channel));
        int32_t fixtureId = -1;
        for (auto it = Archive::iterateCurrent<Fixture>(); it.advance();) {
            if (it->userId.number() == number)
                fixtureId = int32_t(it.current().objectId());
        }
        ++number;
        auto instance = Archive::create<FixtureInstance>();
        instance->fixtureId = uint32_t(fixtureId);
        instance->location = SpaceLocation(Archive::ObjectId(space), lit.at);
        instance->width = lit.side;
        instance->height = lit.side;
        instance->shape = lit.shape;
        fixtures.push_back(fixtureId);
    }
    Archive::ObjectId universeId = Archive::INVALID_OBJECT;
    Archive::add(Universe::ARRAY_ID, universeId, universe);
    UsageTracker::universePatched(*universe);
    UsageTracker::commitWithUsage(context);
    return fixtures;
}

// The fixture's instance on the plan.
int32_t instanceOf(int32_t fixtureId)
{
    for (auto it = Archive::iterate<FixtureInstance>(Archive::currentDatabase()); it.advance();) {
        if (int32_t(it->fixtureId) == fixtureId)
            return int32_t(it.current().objectId());
    }
    return -1;
}

bool near(QRgb pixel, const QColor& colour, int tolerance = 24)
{
    return std::abs(qRed(pixel) - colour.red()) <= tolerance && std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// The share of the pixels in the middle half of the area that show the colour.
double shareOfColour(const QImage& image, const QRect& area, const QColor& colour)
{
    const QRect middle = QRect(area.center() - QPoint(area.width() / 4, area.height() / 4),
                               QSize(std::max(1, area.width() / 2), std::max(1, area.height() / 2))) &
                         image.rect();
    if (middle.isEmpty())
        return 0;
    int matching = 0;
    for (int y = middle.top(); y <= middle.bottom(); ++y)
        for (int x = middle.left(); x <= middle.right(); ++x)
            matching += near(image.pixel(x, y), colour) ? 1 : 0;
    return double(matching) / double(middle.width() * middle.height());
}

// The plan's pixels as the window paints them: the window drawn whole, with the plan in its
// place among the other panes as the window's own backing store takes it, and cut to the
// plan's viewport; the image's pixels are device pixels.
QImage windowPixels(PlanView* canvas)
{
    QWidget* port = canvas->viewport();
    const QPoint origin = port->mapTo(&window(), QPoint(0, 0));
    return window().grab(QRect(origin, port->size())).toImage();
}

// The fixture's area in the viewport's device pixels.
QRect deviceArea(PlanView* canvas, PlanFixture* item)
{
    const qreal ratio = canvas->viewport()->devicePixelRatioF();
    const QRectF logical = canvas->mapFromScene(item->sceneBoundingRect()).boundingRect();
    return QRectF(logical.topLeft() * ratio, logical.size() * ratio).toAlignedRect();
}

using PlanFixturesScaleGuiTest = WalkthroughWindowTest;

TEST_F(PlanFixturesScaleGuiTest, AnOpenedProjectDrawsEveryFixtureInTheColourTheEnginePlays)
{
    helper_gui_driver::showWindowForPictures();
    deliverPosted();
    const std::vector<int32_t> built = buildProject();
    ASSERT_EQ(built.size(), std::size(kFixtures));

    // Saved, closed and opened again with File, Open...
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QString file = files.filePath(QStringLiteral("four fixtures.vnproj"));
    main_window_test::FileDialogsAnswered dialogs(file);
    main_window_test::saveCloseAndOpenAgain();
    EXPECT_TRUE(dialogs.boxes.isEmpty()) << dialogs.boxes.join(QLatin1Char('\n')).toStdString();
    if (HasFatalFailure())
        return;

    auto* canvas = window().findChild<PlanView*>();
    ASSERT_NE(canvas, nullptr);
    canvas->zoomToFit();
    deliverPosted();
    ZelvoPlanScene* scene = engine().canvasServices().planScene();
    std::vector<PlanFixture*> items;
    for (const int32_t fixture : built) {
        PlanFixture* item = scene->fixtureItem(instanceOf(fixture));
        ASSERT_NE(item, nullptr) << "the opened project's fixture " << fixture << " is on the plan";
        items.push_back(item);
    }

    // Played: each fixture lit in its own colour.
    clickSimulatorButton(SimulatorActions::Play);
    ASSERT_TRUE(engine().simulationServices().simulationController()->projectSimulationInForce());
    const auto stop = qScopeGuard([] {
        PlaybackAPI::clearOverrides(0);
        clickSimulatorButton(SimulatorActions::Stop);
    });
    for (size_t i = 0; i < items.size(); ++i) {
        OverrideValues values;
        values.intensity = kFull;
        values.red = kFixtures[i].red;
        values.green = kFixtures[i].green;
        values.blue = kFixtures[i].blue;
        values.colourTemperature = kFull / 2;
        PlaybackAPI::setFixtureOverride(built[i], values);
    }
    PlaybackAPI::waitForEngine();
    PlaybackAPI::waitForEngine();
    const auto lit = [&](size_t i) {
        const QColor live = planColourOf(items[i]);
        const QColor wanted(kFixtures[i].red ? 255 : 0, kFixtures[i].green ? 255 : 0, kFixtures[i].blue ? 255 : 0);
        return live.isValid() && near(live.rgb(), wanted, 40);
    };
    for (size_t i = 0; i < items.size(); ++i) {
        (void)QTest::qWaitFor([&] { return lit(i); }, 5000);
        ASSERT_TRUE(lit(i)) << kFixtures[i].name << ": the plan's feedback follows the engine";
    }

    const qreal ratio = window().devicePixelRatioF();
    const auto drawn = [&](const QImage& pixels, const char* what) {
        for (size_t i = 0; i < items.size(); ++i) {
            const QRect area = deviceArea(canvas, items[i]);
            const QColor live = planColourOf(items[i]);
            const double share = shareOfColour(pixels, area, live);
            EXPECT_GT(share, 0.5) << kFixtures[i].name << " " << what << " at a pixel ratio of " << ratio << ": "
                                  << share << " of its middle shows " << live.name().toStdString();
        }
    };
    const QImage shown = windowPixels(canvas);
    ASSERT_FALSE(shown.isNull());
    ASSERT_EQ(shown.width(), qRound(canvas->viewport()->width() * ratio));
    drawn(shown, "in the window");
    drawn(canvas->viewport()->grab().toImage(), "in a grab of the plan");
    saveForReview(QStringLiteral("plan_fixtures_lit"));

    // Selected by a click on it, where the window shows it, the fixture stays drawn.
    const QPoint onFixture = canvas->mapFromScene(items[0]->sceneBoundingRect().center());
    QTest::mouseMove(canvas->viewport(), onFixture);
    QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, onFixture);
    deliverPosted();
    ASSERT_TRUE(items[0]->isSelected()) << "the click hits the fixture where it is drawn";
    const QImage selected = windowPixels(canvas);
    const QRect area = deviceArea(canvas, items[0]);
    EXPECT_GT(shareOfColour(selected, area, planColourOf(items[0])), 0.2)
        << "the selected fixture keeps its live colour in sight";
    saveForReview(QStringLiteral("plan_fixtures_selected"));
}

} // namespace
} // namespace plan_fixtures_scale_gui_test
