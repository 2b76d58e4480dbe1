#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QScopeGuard>
#include <QtGui/QImage>
#include <QtGui/QColor>
#include <QtGui/QDragEnterEvent>
#include <QtTest/QTest>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>

#include "appengine/simulation/simulation_controller.h"
#include "app/zelvo_app.h"
#include "app/zelvo_app_engine.h"
#include "app/zelvo_gui.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "canvas/zelvo_plan_scene.h"
#include "commands/fixture_library_commands.h"
#include "fixture_library/fixture_library.h"
#include "korvel_widgets/canvas/plan_view.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"
#include "output/universe.h"
#include "patch/patch_cache.h"
#include "patch/patch_index.h"
#include "plan_tools/fixture_painter.h"
#include "playback/output_live.h"
#include "playback/override_values.h"
#include "playback/play_fix_element.h"
#include "playback/playback_api.h"
#include "programming/lkel.h"
#include "ru_dev/plan/feedback_element.h"
#include "ru_dev/plan/plan_feedback.h"
#include "ru_dev/plan/plan_feedback_resources.h"
#include "ru_dev/plan/plan_fixture.h"
#include "ru_dev/plan/plan_fixture_renderer.h"
#include "scenes/static_scene.h"
#include "tests/app/main_window_test_support.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "tests/kit_test_support.h"
#include "widgets/patch/patch_view.h"
#include "widgets/scene/timeline/static_scene_context_widget.h"
#include "tests/app/helper_gui_driver.h"
#include "appengine/scene_editor.h"
#include "appengine/usage_tracker.h"
#include "commands/operations/scene_operations.h"
#include "output/space_location.h"
#include "widgets/scene/cards/colour_cards.h"
#include "widgets/scene/cards/direct_colour_editor_widget.h"
#include "widgets/scene/cards/function_editor_widgets.h"
#include "widgets/scene/cards/intensity_widgets.h"

// The plan's live colour of each shipped generic type against the channels the engine
// sends for it: fixtures placed and patched as a user places and patches them, then lit
// red, green, blue, white, black, grey and at half intensity.
namespace plan_colour_gui_test {
namespace {

using namespace walkthrough_gui_driver;
using main_window_test::describe;
using main_window_test::planColourOf;

constexpr int32_t kFull = 0x10000;

FixtureLibrary& library()
{
    return *engine().libraryServices().fixtureLibrary();
}

// Every shipped type of the name: the plain definition and the library's variants of it.
std::vector<const FixtureLibraryEntry*> shippedEntries(const QString& name)
{
    std::vector<const FixtureLibraryEntry*> found;
    for (const FixtureLibraryEntry* entry : library().entries()) {
        if (library().sourceOf(entry->key) == int(LibrarySource::SystemFolder) &&
            entry->current().model.spec.name == name)
            found.push_back(entry);
    }
    return found;
}

// How a type's channels make the colour a viewer sees: the light's red, green and blue
// (0 to 255) from the levels of its channels.
enum class ChannelRule
{
    RgbFirstThree,       // red, green and blue on the first three channels
    RgbAndWhiteAt,       // red, green and blue, and a white channel added to them
    IntensityThenCmy,    // intensity, then cyan, magenta and yellow
    WarmAndCool,         // a warm and a cool white
};

struct TypeRow
{
    const char* name;
    ChannelRule rule;
    int channels;
    // The white channel of RgbAndWhiteAt. Amber and ultraviolet take their share from the
    // white part of the colour and do not change the hue a viewer reads.
    int white = -1;
};

const TypeRow kTypes[] = {
    {"RGB", ChannelRule::RgbFirstThree, 3},
    {"RGBW", ChannelRule::RgbAndWhiteAt, 4, 3},
    {"RGBA", ChannelRule::RgbFirstThree, 4},
    {"RGBAW+UV", ChannelRule::RgbAndWhiteAt, 6, 4},
    {"CMY with Intensity", ChannelRule::IntensityThenCmy, 4},
    {"Tunable White", ChannelRule::WarmAndCool, 2},
};

struct ColourRow
{
    const char* name;
    int32_t intensity;
    int32_t red;
    int32_t green;
    int32_t blue;
};

const ColourRow kColours[] = {
    {"red", kFull, kFull, 0, 0},
    {"green", kFull, 0, kFull, 0},
    {"blue", kFull, 0, 0, kFull},
    {"white", kFull, kFull, kFull, kFull},
    {"black", 0, kFull, kFull, kFull},
    {"mid grey", kFull, kFull / 2, kFull / 2, kFull / 2},
    {"half red", kFull / 2, kFull, 0, 0},
};

// The light's colour from its channel levels, by the type's rule.
QColor lightOf(const TypeRow& type, const uint8_t* levels)
{
    switch (type.rule) {
    case ChannelRule::RgbFirstThree:
        return QColor(levels[0], levels[1], levels[2]);
    case ChannelRule::RgbAndWhiteAt: {
        const int w = levels[type.white];
        return QColor(std::min(255, levels[0] + w), std::min(255, levels[1] + w), std::min(255, levels[2] + w));
    }
    case ChannelRule::IntensityThenCmy: {
        const auto mix = [&](int subtractive) { return (255 - subtractive) * levels[0] / 255; };
        return QColor(mix(levels[1]), mix(levels[2]), mix(levels[3]));
    }
    case ChannelRule::WarmAndCool: {
        const int level = std::max(levels[0], levels[1]);
        return QColor(level, level, level);
    }
    }
    return {};
}

// Whether the plan shows the light: black for black; otherwise the same hue, each of red,
// green and blue as a share of the brightest within 8 %, and lighter where it is lighter.
::testing::AssertionResult agrees(const QColor& plan, const QColor& light)
{
    const int lightMax = std::max({light.red(), light.green(), light.blue()});
    const int planMax = std::max({plan.red(), plan.green(), plan.blue()});
    if (lightMax == 0 || planMax == 0) {
        if (lightMax == planMax)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "one is black";
    }
    const int l[3] = {light.red(), light.green(), light.blue()};
    const int p[3] = {plan.red(), plan.green(), plan.blue()};
    for (int i = 0; i < 3; ++i) {
        const double shareLight = double(l[i]) / lightMax;
        const double sharePlan = double(p[i]) / planMax;
        if (std::abs(shareLight - sharePlan) > 0.08)
            return ::testing::AssertionFailure() << "component " << i << ": " << sharePlan
                                                 << " of the brightest on the plan, " << shareLight << " in the light";
    }
    return ::testing::AssertionSuccess();
}

// Takes the engine's live-output records, as the controller link takes them while live
// output runs, and keeps the levels of each.
class LiveRecordCatcher : public QObject
{
public:
    LiveRecordCatcher() { OutputLive::setReceiver(this); }
    ~LiveRecordCatcher() override { OutputLive::releaseReceiver(this); }

    bool event(QEvent* event) override
    {
        if (event->type() != OutputLive::DmxOutputEvent::eventType())
            return QObject::event(event);
        if (OutputLive::RecordPtr record = static_cast<OutputLive::DmxOutputEvent*>(event)->takeRecord()) {
            const uint16_t kind = record->kind();
            const int offset = LiveOutputRecord::levelOffset(kind);
            if (offset >= 0) {
                const auto first = record->bytes.begin() + offset;
                levels.emplace_back(first, first + LiveOutputRecord::levelCount(kind));
            }
        }
        return true;
    }
    // Whether a record carries these levels from its first channel on.
    bool carries(const std::vector<uint8_t>& expected, size_t count) const
    {
        return std::any_of(levels.begin(), levels.end(), [&](const std::vector<uint8_t>& record) {
            return record.size() >= count && expected.size() >= count &&
                   std::equal(expected.begin(), expected.begin() + std::ptrdiff_t(count), record.begin());
        });
    }

    std::vector<std::vector<uint8_t>> levels;
};

class PlanColourGuiTest : public WalkthroughWindowTest
{
protected:
    // A fixture of the shipped type placed by a click on the canvas; its instance.
    Archive::ObjectId place(const FixtureLibraryEntry& entry, const QPoint& at)
    {
        auto* canvas = window().findChild<PlanView*>();
        QWidget* port = canvas->viewport();
        engine().canvasServices().fixturePainter()->startFromLibrary(entry.key, false);
        ZelvoStateMachine::flushQueuedCalls(engine().editingContext().stateMachine());
        hover(port, at);
        clickCentre(port, at);
        engine().canvasServices().fixturePainter()->finish();
        ZelvoStateMachine::flushQueuedCalls(engine().editingContext().stateMachine());
        return newestFixtureInstance();
    }

    // The placed fixture dragged from the canvas onto the patch grid's channel (0-based).
    void patch(Archive::ObjectId instance, int channel)
    {
        auto* canvas = window().findChild<PlanView*>();
        auto* patchView = window().findChild<PatchView*>(QStringLiteral("patchView"));
        ASSERT_NE(patchView, nullptr);
        engine().canvasServices().fixturePainter()->setDragRunner([&](QMimeData* data, Qt::DropActions actions,
                                                                      Qt::DropAction,
                                                     QObject*) {
            std::unique_ptr<QMimeData> owned(data);
            deliverPosted();
            const QPoint at = patchView->cellRect(channel).center() - patchView->viewContext().scrollOffset;
            dropAt(patchView->viewport(), at, data, actions);
            deliverPosted();
            return false;
        });
        const QPoint from = canvas->mapFromScene(engine().canvasServices().planScene()->fixtureItem(int32_t(
            instance))->scenePos());
        drag(canvas->viewport(), from, from + QPoint(40, 30));
        engine().canvasServices().fixturePainter()->setDragRunner({});
    }
};

TEST_F(PlanColourGuiTest, ThePlanShowsTheColourTheChannelsSendForEveryShippedType)
{
    Archive::ObjectId dmx = Archive::INVALID_OBJECT;
    for (auto it = Archive::iterate<Universe>(Archive::currentDatabase()); it.advance();) {
        if (it->address().kind() == UniverseAddress::Dmx && dmx == Archive::INVALID_OBJECT)
            dmx = it.current().objectId();
    }
    ASSERT_NE(dmx, Archive::INVALID_OBJECT);

    // The types ticked in the fixture-library helper, added in its one step.
    std::vector<FixtureModelKey> keys;
    std::vector<std::pair<const TypeRow*, const FixtureLibraryEntry*>> types;
    for (const TypeRow& type : kTypes) {
        const std::vector<const FixtureLibraryEntry*> entries = shippedEntries(QLatin1String(type.name));
        ASSERT_FALSE(entries.empty()) << type.name;
        for (const FixtureLibraryEntry* entry : entries) {
            keys.push_back(entry->key);
            types.emplace_back(&type, entry);
        }
    }
    ASSERT_TRUE(engine().editingContext().undoManager()->push(new AddAndRemoveFixtureModelsCommand(
        keys, {}, engine().editingContext(), engine().libraryServices().fixtureLibrary())));
    deliverPosted();

    auto* canvas = window().findChild<PlanView*>();
    canvas->zoomToFit();
    struct Placed
    {
        const TypeRow* type;
        Archive::ObjectId instance;
        int32_t fixture;
        int channel;
    };
    std::vector<Placed> placed;
    const QPoint centre = canvas->viewport()->rect().center();
    int channel = 0;
    for (const auto& [row, entry] : types) {
        const TypeRow& type = *row;
        const int i = int(placed.size());
        const QPoint at = centre + QPoint((i % 3 - 1) * 110, (i / 3) * 90 - 90);
        const Archive::ObjectId instance = place(*entry, at);
        ASSERT_NE(instance, Archive::INVALID_OBJECT) << type.name;
        const auto fixture = int32_t(Archive::get<FixtureInstance>(instance)->fixtureId);
        placed.push_back({&type, instance, fixture, channel});
        engine().editingContext().selectionManager()->selectUniverse(dmx, SelectionManager::SelectExclusive);
        deliverPosted();
        patch(instance, channel);
        const PatchIndex patched = PatchCache::instance()->index().selectFixture(fixture);
        ASSERT_FALSE(patched.empty()) << type.name;
        ASSERT_EQ(patched.begin()->firstChannel, channel) << type.name << " lands where it is dropped";
        channel += 10;
    }

    // Play, on the tool bar's button.
    ASSERT_TRUE(engine().simulationServices().simulationController()->actions().action(
        SimulatorActions::Play)->isEnabled());
    main_window_test::clickSimulatorButton(SimulatorActions::Play);
    ASSERT_TRUE(engine().simulationServices().simulationController()->projectSimulationInForce());

    LiveRecordCatcher live;
    for (const ColourRow& colour : kColours) {
        live.levels.clear();
        for (const Placed& p : placed) {
            OverrideValues values;
            values.intensity = colour.intensity;
            values.red = colour.red;
            values.green = colour.green;
            values.blue = colour.blue;
            values.colourTemperature = kFull / 2;
            PlaybackAPI::setFixtureOverride(p.fixture, values);
        }
        PlaybackAPI::waitForEngine();
        PlaybackAPI::waitForEngine();
        std::vector<uint8_t> levels;
        ASSERT_TRUE(PlaybackAPI::getChannelValue(int32_t(dmx), levels));
        for (const Placed& p : placed) {
            SCOPED_TRACE(std::string(p.type->name) + " at " + colour.name);
            const QColor light = lightOf(*p.type, levels.data() + p.channel);
            QColor plan;
            (void)QTest::qWaitFor([&] {
                plan = planColourOf(p.instance);
                return bool(agrees(plan, light));
            }, 5000);
            QString channels;
            for (int c = 0; c < p.type->channels; ++c)
                channels += QString::number(levels[size_t(p.channel + c)]) + QLatin1Char(' ');
            EXPECT_TRUE(agrees(plan, light)) << "plan " << describe(plan).toStdString() << ", channels "
                                             << channels.toStdString();
        }
        // The live output carries the same levels to the installation.
        (void)QTest::qWaitFor([&] { return live.carries(levels, size_t(channel)); }, 5000);
        EXPECT_TRUE(live.carries(levels, size_t(channel))) << "live output records at " << colour.name;
        // The patch view shows what the universe sends.
        auto* patchView = window().findChild<PatchView*>(QStringLiteral("patchView"));
        (void)QTest::qWaitFor([&] {
            const std::vector<uint8_t>& shown = patchView->channelLevels();
            return shown.size() == levels.size() && std::equal(shown.begin(), shown.end(), levels.begin());
        }, 5000);
        EXPECT_EQ(patchView->channelLevels(), levels) << "patch view levels at " << colour.name;
        const QLatin1String name(colour.name);
        if (name == QLatin1String("red") || name == QLatin1String("half red")) {
            const QString picture = QString(name).replace(QLatin1Char(' '), QLatin1Char('_'));
            saveForReview(QStringLiteral("plan_colours_") + picture);
            korvel::test::saveReviewPicture(patchView, kit_test::pictureName(QStringLiteral("patch_levels_") + picture,
                                                                              QStringLiteral("window")));
        }
    }
    PlaybackAPI::clearOverrides(0);
    // Stopped, the simulation sends nothing the view would show.
    main_window_test::clickSimulatorButton(SimulatorActions::Stop);
    const auto* levelsView = window().findChild<PatchView*>(QStringLiteral("patchView"));
    (void)QTest::qWaitFor([&] { return levelsView->channelLevels().empty(); }, 5000);
    EXPECT_TRUE(levelsView->channelLevels().empty());
}

// The scene editor's row of cards with a colour fixture chosen in an open static scene, at
// the run's scale: where the row has the room for the cards at their least (a 1600 x 1000
// screen, or 1024 x 768 at scale 1) none runs past the row's end, the colour card last
// among them, and what each card holds lies inside it.
TEST_F(PlanColourGuiTest, TheSceneEditorsColourCardShowsWholeInItsRow)
{
    const std::vector<const FixtureLibraryEntry*> entries = shippedEntries(QStringLiteral("RGB"));
    ASSERT_FALSE(entries.empty());
    ASSERT_TRUE(engine().editingContext().undoManager()->push(new AddAndRemoveFixtureModelsCommand(
        {entries.front()->key}, {}, engine().editingContext(), engine().libraryServices().fixtureLibrary())));
    deliverPosted();
    auto* canvas = window().findChild<PlanView*>();
    canvas->zoomToFit();
    const QPoint at = canvas->viewport()->rect().center();
    const Archive::ObjectId instance = place(*entries.front(), at);
    ASSERT_NE(instance, Archive::INVALID_OBJECT);
    int32_t scene = -1;
    {
        Archive::EditContext context;
        const auto placed = Archive::get<FixtureInstance>(instance);
        ASSERT_TRUE(placed);
        scene = ZelvoOperations::createStaticKindScene(SpaceLocation(placed->location.spaceId, QPointF(10, 10)), 200);
        UsageTracker::commitWithUsage(context);
    }
    ASSERT_GE(scene, 0);
    SceneEditor* editor = engine().editingContext().sceneEditor();
    editor->setAsker([](bool) { return SceneEditor::LeaveAnswer::Discard; });
    editor->editScene(scene);
    ZelvoStateMachine::flushQueuedCalls(engine().editingContext().stateMachine());
    deliverPosted();
    ASSERT_TRUE(engine().editingContext().stateMachine()->editScene()->active());
    // The fixture chosen on the plan, as a user clicks it.
    const QPoint onFixture = canvas->mapFromScene(
        engine().canvasServices().planScene()->fixtureItem(int32_t(instance))->scenePos());
    hover(canvas->viewport(), onFixture);
    clickCentre(canvas->viewport(), onFixture);
    deliverPosted();
    for (const QSize& screen : {QSize(1600, 1000), QSize(1024, 768)}) {
        SCOPED_TRACE(std::to_string(screen.width()));
        helper_gui_driver::resizeToScreen(screen.width(), screen.height());
        for (int i = 0; i < 4; ++i) {
            deliverPosted();
            QCoreApplication::processEvents();
        }
        saveForReview(QStringLiteral("scene_editor_cards_%1").arg(screen.width()));
        auto* cards = window().findChild<StaticSceneContextWidget*>();
        ASSERT_NE(cards, nullptr);
        ASSERT_TRUE(cards->isVisible());
        auto* row = cards->findChild<QAbstractScrollArea*>();
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(cards->icmyCard()->isVisible()) << "the colour card for an RGB fixture";
        // A 1024 screen at scale 2 leaves the row 365 wide: there it scrolls.
        if (window().width() < 800)
            continue;
        EXPECT_FALSE(row->horizontalScrollBar()->isVisible()) << "the cards run past the row's end";
        const QWidget* view = row->viewport();
        for (QWidget* card : std::vector<QWidget*>{cards->intensityCard(), cards->temperatureCard(),
                                                   cards->swatchCard(), cards->icmyCard(),
                                                   cards->directColourCard(), cards->extendedFunctionCard()}) {
            if (!card->isVisible())
                continue;
            SCOPED_TRACE(card->metaObject()->className());
            EXPECT_TRUE(view->rect().contains(QRect(card->mapTo(view, QPoint(0, 0)), card->size())))
                << "cut by the row";
            for (QWidget* inside : card->findChildren<QWidget*>()) {
                if (inside->isVisible()) {
                    EXPECT_TRUE(card->rect().contains(QRect(inside->mapTo(card, QPoint(0, 0)), inside->size())))
                        << inside->metaObject()->className() << " " << inside->objectName().toStdString();
                }
            }
        }
    }
    helper_gui_driver::showWindowForPictures();
}

// The gobo the plan's feedback shows for a moving head is the picture the engine's
// resources hold for the slot the engine plays: a picture in the user's gobo folder, a
// shipped moving head placed on the plan, and a scene that turns its wheel to the slot.
TEST_F(PlanColourGuiTest, AMovingHeadsFeedbackShowsThePictureOfTheGoboTheEnginePlays)
{
    const std::vector<const FixtureLibraryEntry*> heads = shippedEntries(QStringLiteral("Moving Head"));
    ASSERT_FALSE(heads.empty());
    PlanFeedbackResources* resources = engine().canvasServices().planFeedbackResources();
    ASSERT_NE(resources, nullptr);
    ASSERT_FALSE(resources->userGoboFolder.isEmpty());
    const QString picture = resources->userGoboFolder + QStringLiteral("/Gobo 3.png");
    ASSERT_FALSE(QFile::exists(picture)) << "the test brings its own picture";
    ASSERT_TRUE(QDir().mkpath(resources->userGoboFolder));
    {
        QImage image(48, 48, QImage::Format_ARGB32);
        image.fill(QColor(0, 200, 120));
        ASSERT_TRUE(image.save(picture));
    }
    const auto removePicture = qScopeGuard([&] { QFile::remove(picture); });

    ASSERT_TRUE(engine().editingContext().undoManager()->push(new AddAndRemoveFixtureModelsCommand(
        {heads.front()->key}, {}, engine().editingContext(), engine().libraryServices().fixtureLibrary())));
    deliverPosted();
    auto* canvas = window().findChild<PlanView*>();
    canvas->zoomToFit();
    const Archive::ObjectId instance = place(*heads.front(), canvas->viewport()->rect().center());
    ASSERT_NE(instance, Archive::INVALID_OBJECT);
    const auto fixture = Archive::get<Fixture>(Archive::get<FixtureInstance>(instance)->fixtureId);
    ASSERT_TRUE(fixture && !fixture->elementIds.empty());
    const auto elementId = int32_t(fixture->elementIds.front());
    FeedbackElement* element = engine().canvasServices().planFeedback()->element(elementId);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(resources->pixmaps.count(QStringLiteral("Gobo 3")), 1u) << "read when the fixture's element was built";

    // Play, on the tool bar's button, and a scene that puts the gobo wheel on its fourth slot.
    main_window_test::clickSimulatorButton(SimulatorActions::Play);
    ASSERT_TRUE(engine().simulationServices().simulationController()->projectSimulationInForce());
    Archive::ObjectId sceneId = Archive::INVALID_OBJECT;
    {
        Archive::EditContext context;
        auto scene = Archive::create<StaticScene>();
        scene->userId.setNumber(90);
        Lkel level;
        level.setFixelId(uint16_t(elementId));
        level.setFuncId(uint8_t(FixtureFunctionId::Gobo));
        level.setType(Lkel::LKEL_VALUE);
        level.setValueOrId(110);
        level.setOrderKey(1);
        scene->look.elements = {level};
        scene->look.setFadeTime(0);
        sceneId = scene->objectId();
        context.commit();
    }
    deliverPosted();
    PlaybackAPI::syncArchiveChanges();
    PlaybackAPI::startScene(int32_t(sceneId), PlaybackAPI::engineTime());
    PlaybackAPI::waitForEngine();
    PlaybackAPI::waitForEngine();
    ParameterDescription played;
    PlaybackAPI::elementParameterValue(elementId, FixtureFunctionId::Gobo, played);
    EXPECT_EQ(played.text, QStringLiteral("Gobo 3")) << "the engine plays the slot";

    const auto showsPicture = [&] {
        const auto& gobos = element->goboImages();
        return !gobos.empty() && gobos[0].currentName == played.text &&
               gobos[0].current.cacheKey() == resources->pixmaps[QStringLiteral("Gobo 3")].cacheKey();
    };
    (void)QTest::qWaitFor(showsPicture, 5000);
    ASSERT_FALSE(element->goboImages().empty());
    EXPECT_EQ(element->goboImages()[0].currentName, played.text);
    EXPECT_TRUE(showsPicture()) << "the picture of the slot the engine plays";
    saveForReview(QStringLiteral("plan_moving_head_gobo"));

    PlaybackAPI::releaseScene(int32_t(sceneId), 0, PlaybackAPI::engineTime());
    main_window_test::clickSimulatorButton(SimulatorActions::Stop);
}

} // namespace
} // namespace plan_colour_gui_test
