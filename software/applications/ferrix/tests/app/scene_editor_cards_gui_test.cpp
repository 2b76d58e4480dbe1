// The static scene editor's live cards as the user meets them in the main window, on a
// project of RGB, RGBW, tunable white and own-white RGBW fixtures saved and opened again
// with File > Open: a number a card's box cannot take (past its top, below its bottom, with
// decimals) is given up whole when it is confirmed, where it went out as the digits the box
// kept ("300" as 30); a number typed into a blank box goes out even when it is the one the box
// held unseen; each number confirmed or button clicked is one undo step of its own (a white on
// its function card the same way); the white the RGBW type takes from its colour is shown on
// its function card but cannot be set there; and what was typed is what the fixtures'
// channels send once the scene is committed, saved, opened again and played.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <QtCore/QUuid>
#include <QtGui/QHelpEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QToolTip>

#include "app/zelvo_app.h"
#include "appengine/scene_editor.h"
#include "appengine/simulation/simulation_controller.h"
#include "appengine/usage_tracker.h"
#include "archive/edit_context.h"
#include "appengine/zelvo_selection_manager.h"
#include "canvas/zelvo_plan_scene.h"
#include "commands/fixture_creation_commands.h"
#include "commands/fixture_library_commands.h"
#include "commands/operations/fixture_patch_operations.h"
#include "commands/patch_commands.h"
#include "commands/space_commands.h"
#include "korvel_widgets/canvas/plan_view.h"
#include "korvel_widgets/colour/colour_picker.h"
#include "korvel_widgets/colour/colour_picker_parts.h"
#include "korvel_widgets/colour/colour_slider.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/input/korvel_double_spin_box.h"
#include "korvel_widgets/input/korvel_tool_button.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"
#include "output/universe.h"
#include "playback/playback_api.h"
#include "ru_dev/plan/plan_fixture.h"
#include "scenes/scene.h"
#include "tests/app/helper_gui_driver.h"
#include "tests/app/main_window_test_support.h"
#include "tests/app/patched_fixtures_test_support.h"
#include "tests/app/scene_editor_test_support.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "widgets/scene/cards/colour_cards.h"
#include "widgets/scene/cards/colour_temperature_widget.h"
#include "widgets/scene/cards/function_editor_widgets.h"
#include "widgets/scene/cards/function_slider.h"
#include "widgets/scene/cards/intensity_widgets.h"
#include "widgets/scene/timeline/static_scene_context_widget.h"

namespace scene_editor_cards_gui_test {
namespace {

using namespace walkthrough_gui_driver;


// A type of the project's own whose white is a channel of its own, as a project may hold one:
// the library's RGBW type without the flag that has its white taken from its colour.
FixtureModelKey addOwnWhiteType()
{
    const FixtureLibraryEntry* rgbw = main_window_test::libraryType(QStringLiteral("RGBW"));
    if (!rgbw) {
        ADD_FAILURE() << "no RGBW type";
        return FixtureModelKey();
    }
    FixtureModel model = rgbw->current().model;
    FixtureModelElement& element = model.elements.at(0);
    EXPECT_EQ(element.derivationOf(ExtendedFunctionEditor::WHITE_FUNCTION), FixtureModelElement::Derivation::FromColour);
    element.flags &= uint16_t(~FixtureModelElement::HasWhite);
    model.spec.key = FixtureModelKey(FixtureModelKey::CUSTOM_MANUFACTURER, 1, 0);
    model.spec.uuid = QUuid(QStringLiteral("{5b0f3f9e-2d6c-4c1e-9a51-3e2f0d6b7a11}"));
    model.spec.name = QStringLiteral("RGBW Own White");
    Archive::EditContext context;
    const Archive::ObjectId type = patched_fixtures_test::addFixtureType(model);
    UsageTracker::updateFixtureModel(*Archive::getCurrent<FixtureModel>(type));
    context.commit();
    return model.spec.key;
}

// Two fixtures of each of the RGB, RGBW, tunable white and own-white RGBW types, each pair
// one above the other on the plan and patched ten channels apart from the universe's start,
// and a static scene, in a project saved and opened again.
class SceneEditorCardsGuiTest : public scene_editor_test::SceneEditorWindowTest
{
protected:
    void SetUp() override
    {
        SceneEditorWindowTest::SetUp();
        UndoManager* undo = engine().editingContext().undoManager();
        std::vector<FixtureModelKey> keys;
        for (const char* name : {"RGB", "RGBW", "Tunable White"}) {
            const FixtureLibraryEntry* type = main_window_test::libraryType(QLatin1String(name));
            ASSERT_NE(type, nullptr) << name;
            keys.push_back(type->key);
        }
        ASSERT_TRUE(undo->push(new AddAndRemoveFixtureModelsCommand(keys, {}, engine().editingContext(),
                                                                    engine().libraryServices().fixtureLibrary())));
        // The RGBW type's white is taken from its colour: this one's plays as set. Its pair
        // stands between the RGB and the RGBW pairs.
        const FixtureModelKey ownWhite = addOwnWhiteType();
        ASSERT_TRUE(ownWhite.isValid());
        keys.push_back(ownWhite);
        const int columns[] = {0, 2, 4, 1};
        auto* space = new CreateSpaceCommand(0, QPointF(100, 100), QPolygonF(QRectF(0, 0, 600, 500)),
                                             engine().editingContext(), engine().nextSpaceColour(),
                                             engine().workspaceServices().preferences());
        ASSERT_TRUE(undo->push(space));
        for (auto it = Archive::iterate<Universe>(Archive::currentDatabase()); it.advance();) {
            if (it->address().kind() == UniverseAddress::Dmx && m_dmx == Archive::INVALID_OBJECT)
                m_dmx = it.current().objectId();
        }
        ASSERT_NE(m_dmx, Archive::INVALID_OBJECT);
        uint16_t address = 0;
        for (size_t t = 0; t < keys.size(); ++t) {
            for (int k = 0; k < 2; ++k) {
                auto* create = new CreateFixtureCommand(keys[t], space->spaceId(),
                                                        {QPoint(1000 + 1000 * columns[t], 1200 + 2500 * k)},
                                                        engine().editingContext());
                ASSERT_TRUE(undo->push(create));
                settleEditor();
                const Archive::ObjectId instance = newestFixtureInstance();
                const auto fixture = int32_t(Archive::get<FixtureInstance>(instance)->fixtureId);
                // The type's first patch group, as the patch view patches a dropped fixture.
                const auto placed = Archive::get<Fixture>(Archive::ObjectId(fixture));
                const auto type = Archive::get<FixtureModel>(placed->fixtureType);
                ASSERT_TRUE(type && !type->patchGroupTotals().empty());
                const int32_t group = type->patchGroupTotals().front().first;
                PatchIndex records;
                ZelvoOperations::addFixturePatch(records, fixture, group, int32_t(m_dmx), address);
                ASSERT_TRUE(undo->push(new PatchFixturesCommand(records, PatchIndex(), engine().editingContext(), {})));
                m_fixtures.push_back({instance, fixture, address});
                address += 10;
            }
        }
        m_static = makeScene(Scene::Static, QPointF(300, 300));
        ASSERT_NE(m_static, Archive::INVALID_OBJECT);
        ASSERT_NO_FATAL_FAILURE(saveAndOpenAgain(QStringLiteral("Cards")));
    }

    void openScene()
    {
        editor()->editScene(int32_t(m_static));
        settleEditor();
        ASSERT_EQ(editor()->currentSceneId(), m_static);
        window().findChild<PlanView*>()->zoomToFit();
        settleEditor();
    }
    // Fixtures chosen on the plan: one with a click, a pair of one type (one above the
    // other) with a band drawn around them.
    void choose(const std::vector<size_t>& which)
    {
        auto* canvas = window().findChild<PlanView*>();
        QRect around;
        for (size_t i : which) {
            PlanFixture* item = engine().canvasServices().planScene()->fixtureItem(int32_t(m_fixtures[i].instance));
            ASSERT_NE(item, nullptr);
            const QPoint at = canvas->mapFromScene(item->scenePos());
            around |= QRect(at, QSize(1, 1));
        }
        if (which.size() == 1) {
            hover(canvas->viewport(), around.center());
            clickCentre(canvas->viewport(), around.center());
        } else {
            drag(canvas->viewport(), around.topLeft() - QPoint(30, 30), around.bottomRight() + QPoint(30, 30));
        }
        settleEditor();
        for (size_t f = 0; f < m_fixtures.size(); ++f) {
            const bool chosen = std::find(which.begin(), which.end(), f) != which.end();
            ASSERT_EQ(engine().editingContext().selectionManager()->allInstancesOfFixtureSelected(
                          Archive::ObjectId(m_fixtures[f].fixture)),
                      chosen)
                << "fixture " << f;
        }
    }
    std::vector<uint8_t> levels()
    {
        PlaybackAPI::waitForEngine();
        PlaybackAPI::waitForEngine();
        std::vector<uint8_t> out;
        PlaybackAPI::getChannelValue(int32_t(m_dmx), out);
        return out;
    }
    // The levels the fixture's channels send.
    std::vector<int> channelsOf(size_t fixture, int count)
    {
        const std::vector<uint8_t> all = levels();
        std::vector<int> out;
        for (int c = 0; c < count; ++c) {
            const size_t at = m_fixtures[fixture].address + size_t(c);
            out.push_back(at < all.size() ? all[at] : -1);
        }
        return out;
    }
    // The number box typed over, then the key that confirms it.
    static void typeInto(QAbstractSpinBox* box, const QString& text, Qt::Key key)
    {
        ASSERT_NO_FATAL_FAILURE(helper_gui_driver::retypeBox(box, text));
        QTest::keyClick(box, key);
        settleEditor();
    }
    // The visible tool button of the window's Undo.
    static QToolButton* undoButton()
    {
        const QAction* action = engine().editingContext().undoManager()->undoAction();
        for (QToolButton* button : window().findChildren<QToolButton*>()) {
            if (button->defaultAction() == action && button->isVisible())
                return button;
        }
        return nullptr;
    }
    // The edit committed by the editor's button, the project saved, closed and opened again,
    // the simulation played and the scene started.
    void commitSaveOpenAgainAndPlay()
    {
        ASSERT_NO_FATAL_FAILURE(commitSaveAndOpenAgain());
        ASSERT_NO_FATAL_FAILURE(main_window_test::clickSimulatorButton(SimulatorActions::Play));
        settleEditor();
        ASSERT_TRUE(engine().simulationServices().simulationController()->projectSimulationInForce());
        PlaybackAPI::syncArchiveChanges();
        PlaybackAPI::startScene(int32_t(m_static), PlaybackAPI::engineTime());
        PlaybackAPI::waitForEngine();
    }
    StaticSceneContextWidget* cards() { return window().findChild<StaticSceneContextWidget*>(); }
    // The card of the white function, the extended cards shown with "Show more".
    FunctionEditorWidget* whiteCard()
    {
        ExtendedFunctionEditorWidget* extended = cards()->extendedFunctionCard();
        if (!extended->container()->isVisible()) {
            clickCentre(extended->toggleButton());
            settleEditor();
        }
        for (FunctionEditorWidget* card : extended->cards()) {
            if (card->functionId() == ExtendedFunctionEditor::WHITE_FUNCTION && card->isVisible())
                return card;
        }
        ADD_FAILURE() << "no white card";
        return nullptr;
    }

    struct Placed
    {
        Archive::ObjectId instance;
        int32_t fixture;
        uint16_t address;
    };
    std::vector<Placed> m_fixtures;
    Archive::ObjectId m_dmx = Archive::INVALID_OBJECT;
};

// A number the intensity or temperature card's box cannot take, confirmed with Return or
// Tab, went out as the digits the box had kept: "300" as 30, "-5" as 5, "1.5" as 15. It is
// given up whole now: the box shows the number the fixtures hold again (or none) and no step
// is made. A number typed into the blank box of fixtures that hold none goes out, 0 among
// them (the number the blank box held unseen, which went nowhere). Committed, saved, opened
// again and played, the channels send what was typed.
TEST_F(SceneEditorCardsGuiTest, ANumberACardCannotTakeIsGivenUpWholeAndATypedOneGoesOut)
{
    ASSERT_NO_FATAL_FAILURE(openScene());
    QUndoStack* steps = editor()->undoStack();
    const struct
    {
        const char* typed;
        Qt::Key key;
    } refused[] = {{"300", Qt::Key_Return}, {"2555", Qt::Key_Tab}, {"-5", Qt::Key_Return},
                   {"1.5", Qt::Key_Tab},    {"", Qt::Key_Return}};

    // The RGB pair: blank while it holds no intensity, then 128.
    ASSERT_NO_FATAL_FAILURE(choose({0, 1}));
    QSpinBox* intensity = cards()->intensityCard()->spinBox();
    ASSERT_TRUE(intensity->isVisible());
    EXPECT_EQ(intensity->text(), QString());
    for (const auto& row : refused) {
        SCOPED_TRACE(std::string("blank intensity, ") + row.typed);
        ASSERT_NO_FATAL_FAILURE(typeInto(intensity, QLatin1String(row.typed), row.key));
        EXPECT_EQ(intensity->text(), QString());
        EXPECT_EQ(steps->count(), 0);
    }
    // White on the colour card's red, green and blue, then the intensity.
    for (ColourSpinBox* box : cards()->icmyCard()->picker()->findChildren<ColourSpinBox*>()) {
        if (box->component() == ColourSlider::Red || box->component() == ColourSlider::Green ||
            box->component() == ColourSlider::Blue) {
            ASSERT_NO_FATAL_FAILURE(typeInto(box, QStringLiteral("255"), Qt::Key_Return));
        }
    }
    ASSERT_NO_FATAL_FAILURE(typeInto(intensity, QStringLiteral("128"), Qt::Key_Return));
    EXPECT_EQ(intensity->text(), QStringLiteral("128"));
    const int afterTyped = steps->index();
    for (const auto& row : refused) {
        SCOPED_TRACE(std::string("intensity 128, ") + row.typed);
        ASSERT_NO_FATAL_FAILURE(typeInto(intensity, QLatin1String(row.typed), row.key));
        EXPECT_EQ(intensity->text(), QStringLiteral("128"));
        EXPECT_EQ(steps->index(), afterTyped);
    }
    // The same on the colour card's red, where a tip at the box says what it keeps.
    ColourSpinBox* red = nullptr;
    for (ColourSpinBox* box : cards()->icmyCard()->picker()->findChildren<ColourSpinBox*>()) {
        if (box->component() == ColourSlider::Red)
            red = box;
    }
    ASSERT_NE(red, nullptr);
    const QString redHeld = red->text();
    for (const auto& row : refused) {
        SCOPED_TRACE(std::string("red, ") + row.typed);
        QToolTip::hideText();
        ASSERT_NO_FATAL_FAILURE(typeInto(red, QLatin1String(row.typed), row.key));
        EXPECT_EQ(red->text(), redHeld);
        EXPECT_EQ(steps->index(), afterTyped);
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), "This channel is from 0 to 255: it stays " + redHeld + ".");
    }
    QToolTip::hideText();

    // The RGBW pair: 0, the number its blank box holds unseen.
    ASSERT_NO_FATAL_FAILURE(choose({2, 3}));
    EXPECT_EQ(intensity->text(), QString());
    ASSERT_NO_FATAL_FAILURE(typeInto(intensity, QStringLiteral("0"), Qt::Key_Return));
    EXPECT_EQ(intensity->text(), QStringLiteral("0"));
    EXPECT_EQ(steps->index(), afterTyped + 1) << "the typed 0 goes out";

    // The tunable whites: full, and a temperature, which then stands against what the box
    // cannot take.
    ASSERT_NO_FATAL_FAILURE(choose({4, 5}));
    ASSERT_NO_FATAL_FAILURE(typeInto(intensity, QStringLiteral("255"), Qt::Key_Tab));
    QSpinBox* temperature = cards()->temperatureCard()->temperatureWidget()->spinBox();
    ASSERT_TRUE(temperature->isVisible());
    ASSERT_NO_FATAL_FAILURE(typeInto(temperature, QStringLiteral("0"), Qt::Key_Return));
    EXPECT_EQ(temperature->text(), QStringLiteral("0"));
    const int afterWarmest = steps->index();
    for (const auto& row : refused) {
        SCOPED_TRACE(std::string("temperature 0, ") + row.typed);
        ASSERT_NO_FATAL_FAILURE(typeInto(temperature, QLatin1String(row.typed), row.key));
        EXPECT_EQ(temperature->text(), QStringLiteral("0"));
        EXPECT_EQ(steps->index(), afterWarmest);
    }

    saveForReview(QStringLiteral("scene_editor_cards_typed"));
    ASSERT_NO_FATAL_FAILURE(commitSaveOpenAgainAndPlay());
    EXPECT_EQ(channelsOf(0, 3), (std::vector<int>{128, 128, 128}));
    EXPECT_EQ(channelsOf(1, 3), (std::vector<int>{128, 128, 128}));
    EXPECT_EQ(channelsOf(2, 4), (std::vector<int>{0, 0, 0, 0})) << "the RGBW fixtures were not chosen";
    EXPECT_EQ(channelsOf(4, 2), (std::vector<int>{255, 0})) << "warm white at full";
    EXPECT_EQ(channelsOf(5, 2), (std::vector<int>{255, 0}));
    PlaybackAPI::releaseScene(int32_t(m_static), 0, PlaybackAPI::engineTime());
    main_window_test::clickSimulatorButton(SimulatorActions::Stop);
}

// Two numbers typed into the intensity card one after the other, and a level button clicked,
// were one undo step: the window's Undo took all of them back at once. Each is a step of its
// own now, and Undo takes them back one click each.
TEST_F(SceneEditorCardsGuiTest, EachNumberConfirmedOrLevelClickedIsAStepOfItsOwn)
{
    ASSERT_NO_FATAL_FAILURE(openScene());
    ASSERT_NO_FATAL_FAILURE(choose({2, 3}));
    IntensityEditorCardWidget* card = cards()->intensityCard();
    QSpinBox* intensity = card->spinBox();
    ASSERT_NO_FATAL_FAILURE(typeInto(intensity, QStringLiteral("100"), Qt::Key_Return));
    ASSERT_NO_FATAL_FAILURE(typeInto(intensity, QStringLiteral("200"), Qt::Key_Tab));
    ASSERT_NO_FATAL_FAILURE(clickCentre(card->levelButton(2)));
    settleEditor();
    EXPECT_EQ(intensity->text(), QStringLiteral("127")) << "the 50 % button";
    // The temperature of the tunable whites, after them.
    ASSERT_NO_FATAL_FAILURE(choose({4}));
    QSpinBox* temperature = cards()->temperatureCard()->temperatureWidget()->spinBox();
    ASSERT_NO_FATAL_FAILURE(typeInto(temperature, QStringLiteral("40"), Qt::Key_Return));
    ASSERT_NO_FATAL_FAILURE(typeInto(temperature, QStringLiteral("90"), Qt::Key_Return));
    EXPECT_EQ(editor()->undoStack()->index(), 5);

    ASSERT_NO_FATAL_FAILURE(clickCentre(undoButton()));
    settleEditor();
    EXPECT_EQ(temperature->text(), QStringLiteral("40"));
    ASSERT_NO_FATAL_FAILURE(clickCentre(undoButton()));
    settleEditor();
    EXPECT_EQ(temperature->text(), QString());
    ASSERT_NO_FATAL_FAILURE(choose({2, 3}));
    EXPECT_EQ(intensity->text(), QStringLiteral("127"));
    for (const char* before : {"200", "100", ""}) {
        ASSERT_NO_FATAL_FAILURE(clickCentre(undoButton()));
        settleEditor();
        EXPECT_EQ(intensity->text(), QLatin1String(before));
    }
}

// The white of the own-white RGBW pair on its extended function card, the same way: a
// number its box cannot take is given up whole, where it went out as the digits the box kept,
// and each number confirmed is one undo step of its own, where they all were one.
TEST_F(SceneEditorCardsGuiTest, TheFunctionCardGivesUpANumberWholeAndMakesAStepOfEach)
{
    ASSERT_NO_FATAL_FAILURE(openScene());
    QUndoStack* steps = editor()->undoStack();
    ASSERT_NO_FATAL_FAILURE(choose({6, 7}));
    ASSERT_NO_FATAL_FAILURE(typeInto(cards()->intensityCard()->spinBox(), QStringLiteral("255"), Qt::Key_Return));
    FunctionEditorWidget* card = whiteCard();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->isSliderMode());
    KorvelDoubleSpinBox* white = card->spinBox();
    // The box takes a number once the fixtures hold a white: a click on the slider.
    EXPECT_FALSE(white->isEnabled());
    FunctionSlider* slider = card->slider();
    ASSERT_NO_FATAL_FAILURE(clickCentre(slider));
    settleEditor();
    ASSERT_TRUE(white->isVisible() && white->isEnabled());
    const QString clicked = white->text();
    const int afterIntensity = steps->index();
    const struct
    {
        const char* typed;
        Qt::Key key;
    } refused[] = {{"300", Qt::Key_Return}, {"2555", Qt::Key_Tab}, {"-5", Qt::Key_Return},
                   {"1.5", Qt::Key_Tab},    {"", Qt::Key_Return}};
    ASSERT_NO_FATAL_FAILURE(typeInto(white, QStringLiteral("100"), Qt::Key_Return));
    EXPECT_EQ(white->text(), QStringLiteral("100"));
    for (const auto& row : refused) {
        SCOPED_TRACE(std::string("white 100, ") + row.typed);
        ASSERT_NO_FATAL_FAILURE(typeInto(white, QLatin1String(row.typed), row.key));
        EXPECT_EQ(white->text(), QStringLiteral("100"));
        EXPECT_EQ(steps->index(), afterIntensity + 1);
    }
    ASSERT_NO_FATAL_FAILURE(typeInto(white, QStringLiteral("200"), Qt::Key_Tab));
    ASSERT_NO_FATAL_FAILURE(typeInto(white, QStringLiteral("50"), Qt::Key_Return));
    // A drag on the slider after them, one step however far it goes.
    drag(slider, QPoint(slider->width() / 2, slider->height() * 3 / 4),
         QPoint(slider->width() / 2, slider->height() / 4));
    settleEditor();
    EXPECT_NE(white->text(), QStringLiteral("50"));
    EXPECT_EQ(steps->index(), afterIntensity + 4);
    saveForReview(QStringLiteral("scene_editor_function_card"));
    for (const QString& before : {QStringLiteral("50"), QStringLiteral("200"), QStringLiteral("100"), clicked}) {
        ASSERT_NO_FATAL_FAILURE(clickCentre(undoButton()));
        settleEditor();
        EXPECT_EQ(white->text(), before);
    }
}

// The RGBW type takes its white from its colour every frame, so a white set on its function
// card never played (pure red with white at full sent 255 0 0 0), yet the card took it. The
// card shows the white the look holds and cannot be set, its tip saying why. Where the chosen
// fixtures include a type whose white plays as set, the card is for that one and can be set.
TEST_F(SceneEditorCardsGuiTest, TheWhiteAFixtureTypeTakesFromItsColourIsShownButCannotBeSet)
{
    ASSERT_NO_FATAL_FAILURE(openScene());
    const QString why = QStringLiteral("The chosen fixtures take their white from their colour: set the colour instead.");
    // The tip the user meets over the card's slider.
    const auto tipOver = [](QWidget* widget) {
        QToolTip::hideText();
        const QPoint at(widget->width() / 2, widget->height() / 2);
        QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &help);
        const QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        return shown;
    };

    // Both RGBW pairs at full pure red; the white reaches the own-white pair, so the card can
    // be set for them, and the white typed goes to all four.
    ASSERT_NO_FATAL_FAILURE(choose({2, 3, 6, 7}));
    ASSERT_NO_FATAL_FAILURE(typeInto(cards()->intensityCard()->spinBox(), QStringLiteral("255"), Qt::Key_Return));
    for (ColourSpinBox* box : cards()->icmyCard()->picker()->findChildren<ColourSpinBox*>()) {
        if (box->component() == ColourSlider::Red) {
            ASSERT_NO_FATAL_FAILURE(typeInto(box, QStringLiteral("255"), Qt::Key_Return));
        } else if (box->component() == ColourSlider::Green || box->component() == ColourSlider::Blue) {
            ASSERT_NO_FATAL_FAILURE(typeInto(box, QStringLiteral("0"), Qt::Key_Return));
        }
    }
    FunctionEditorWidget* card = whiteCard();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->content()->isEnabled());
    EXPECT_NE(tipOver(card->slider()).toStdString(), why.toStdString());
    ASSERT_TRUE(card->isSliderMode());
    ASSERT_NO_FATAL_FAILURE(clickCentre(card->slider()));
    settleEditor();
    ASSERT_TRUE(card->spinBox()->isEnabled());
    ASSERT_NO_FATAL_FAILURE(typeInto(card->spinBox(), QStringLiteral("200"), Qt::Key_Return));
    EXPECT_EQ(card->spinBox()->text(), QStringLiteral("200"));

    // The own-white pair alone: the same.
    ASSERT_NO_FATAL_FAILURE(choose({6, 7}));
    card = whiteCard();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->content()->isEnabled());
    EXPECT_EQ(card->spinBox()->text(), QStringLiteral("200"));

    // The RGBW pair alone: the card shows the white the look holds for it, but cannot be set.
    ASSERT_NO_FATAL_FAILURE(choose({2, 3}));
    card = whiteCard();
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->content()->isEnabled());
    EXPECT_FALSE(card->slider()->isEnabled());
    EXPECT_FALSE(card->spinBox()->isEnabled());
    EXPECT_EQ(card->spinBox()->text(), QStringLiteral("200"));
    EXPECT_TRUE(card->isActive()) << "the look holds a white for them";
    EXPECT_EQ(tipOver(card->slider()).toStdString(), why.toStdString());
    saveForReview(QStringLiteral("scene_editor_derived_white"));

    // Played, the RGBW fixtures send the red their colour gives, the own-white ones their
    // white besides.
    ASSERT_NO_FATAL_FAILURE(commitSaveOpenAgainAndPlay());
    for (size_t fixture : {2, 3})
        EXPECT_EQ(channelsOf(fixture, 4), (std::vector<int>{255, 0, 0, 0})) << fixture;
    for (size_t fixture : {6, 7})
        EXPECT_EQ(channelsOf(fixture, 4), (std::vector<int>{255, 0, 0, 200})) << fixture;
    PlaybackAPI::releaseScene(int32_t(m_static), 0, PlaybackAPI::engineTime());
    main_window_test::clickSimulatorButton(SimulatorActions::Stop);
}


// Escape in a card's number box, typed and not confirmed, went on to the window, which asked
// to leave the scene editor (Discard would have dropped the whole edit), and the typed number
// stood in the box for Tab to send out. It gives up the typing now: the box shows the number
// the fixtures hold again, the focus stays in it, the editor stays open, and Tab on makes no
// step. With nothing typed, Escape goes on to the window as before.
TEST_F(SceneEditorCardsGuiTest, EscapeInACardsBoxGivesUpWhatWasTyped)
{
    ASSERT_NO_FATAL_FAILURE(openScene());
    ASSERT_NO_FATAL_FAILURE(choose({4, 5}));
    QSpinBox* intensity = cards()->intensityCard()->spinBox();
    ASSERT_NO_FATAL_FAILURE(typeInto(intensity, QStringLiteral("255"), Qt::Key_Return));
    QSpinBox* temperature = cards()->temperatureCard()->temperatureWidget()->spinBox();
    ASSERT_NO_FATAL_FAILURE(typeInto(temperature, QStringLiteral("10"), Qt::Key_Return));
    int asked = 0;
    editor()->setAsker([&asked](bool) {
        ++asked;
        return SceneEditor::LeaveAnswer::Cancel;
    });
    // The project closes unasked after the test, also after a failed step.
    const std::shared_ptr<void> discardAfter(nullptr, [](void*) {
        editor()->setAsker([](bool) { return SceneEditor::LeaveAnswer::Discard; });
    });
    QUndoStack* steps = editor()->undoStack();
    const auto red = [this]() -> QAbstractSpinBox* {
        for (ColourSpinBox* box : cards()->icmyCard()->picker()->findChildren<ColourSpinBox*>()) {
            if (box->component() == ColourSlider::Red)
                return box;
        }
        return nullptr;
    };
    const struct
    {
        const char* card;
        std::vector<size_t> fixtures;
        std::function<QAbstractSpinBox*()> box;
    } rows[] = {
        {"intensity", {4, 5}, [&] { return intensity; }},
        {"temperature", {4, 5}, [&] { return temperature; }},
        {"colour", {0, 1}, red},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.card);
        ASSERT_NO_FATAL_FAILURE(choose(row.fixtures));
        QAbstractSpinBox* box = row.box();
        ASSERT_NE(box, nullptr);
        const int index = steps->index();
        // A number of its own first, so that the typed one differs from the held one.
        ASSERT_NO_FATAL_FAILURE(typeInto(box, QStringLiteral("30"), Qt::Key_Return));
        const QString kept = box->text();
        ASSERT_EQ(steps->index(), index + 1);
        ASSERT_NO_FATAL_FAILURE(helper_gui_driver::retypeBox(box, QStringLiteral("20")));
        QTest::keyClick(box, Qt::Key_Escape);
        settleEditor();
        EXPECT_EQ(asked, 0) << "the window was not asked to leave";
        ASSERT_TRUE(editor()->hasEditedScene());
        EXPECT_EQ(box->text(), kept);
        EXPECT_TRUE(box->hasFocus());
        QTest::keyClick(box, Qt::Key_Tab);
        settleEditor();
        EXPECT_EQ(box->text(), kept);
        EXPECT_EQ(steps->index(), index + 1) << "no step";
    }
    // Nothing typed: the window leaves the editor, asking first.
    intensity->setFocus(Qt::TabFocusReason);
    QTest::keyClick(intensity, Qt::Key_Escape);
    settleEditor();
    EXPECT_EQ(asked, 1);
}

} // namespace
} // namespace scene_editor_cards_gui_test
