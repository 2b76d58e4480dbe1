/*
 * Checks how the fade time in the transition model stays in step with the scene open in the scene
 * editor. The fixture takes both from a full application engine, and each test opens a scene
 * through the editor, writes through the model or the look editor, then compares the shown value,
 * signal counts and undo steps. Looks store fades in steps of 10 ms while the model speaks
 * milliseconds, so many expectations turn on rounding. The tests cover timeline, static and
 * dynamic scenes, which differ in what a write reaches.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include <QtGui/QAction>
#include <QtTest/QSignalSpy>

#include "appengine/scene_editor.h"
#include "appengine/scene_transition_property_model.h"
#include "programming/compact_duration.h"
#include "appengine/zelvo_state_machine.h"
#include "editor/editor.h"
#include "programming/timeline.h"
#include "scene_test_support.h"
#include "scenes/static_scene.h"

namespace scene_transition_property_model_test {

using namespace std::chrono_literals;
using Model = SceneTransitionPropertyModel;

class SceneTransitionPropertyModelTest : public scene_test::SceneTest
{
protected:
    void SetUp() override
    {
        // Must run first: the base builds the engine that the pointers below are taken from. They
        // are borrowed from it, not owned by the fixture.
        SceneTest::SetUp();
        editor = engine->editingContext().sceneEditor();
        machine = engine->editingContext().stateMachine();
        machine->postOpenProject();
        // Works off the queued calls before a test body runs, so that opening the project doesn't
        // overlap with the test's own edits.
        ZelvoStateMachine::flushQueuedCalls(machine);
        // Answers Discard in code, so leaving a scene needs no user.
        editor->setAsker([](bool) { return SceneEditor::LeaveAnswer::Discard; });
        model = editor->transitionModel();
        ASSERT_NE(model, nullptr);
    }
    void TearDown() override
    {
        editor->setAsker({});
        SceneTest::TearDown();
    }

    std::chrono::milliseconds shown() const { return model->value(Model::FadeTime).value<std::chrono::milliseconds>(); }
    // Which kind of object this id names depends on the scene type: a StaticScene for static
    // scenes, a Timeline for dynamic and timeline scenes.
    static int32_t contentOf(int32_t sceneId) { return Archive::get<Scene>(Archive::ObjectId(sceneId))->contentId; }
    // Every element's fade of the scene's timeline, in ms.
    static std::vector<int32_t> elementFades(int32_t sceneId)
    {
        // Reads the stored timeline, not the editor, so the scene must be one whose content is a
        // timeline. The fades come in order of element start.
        std::vector<int32_t> fades;
        const auto timeline = Archive::get<Timeline>(Archive::ObjectId(contentOf(sceneId)));
        timeline->forEachElementByStart([&](uint32_t id) { fades.push_back(timeline->elementFadeTime(id)); });
        return fades;
    }

    SceneEditor* editor = nullptr;
    ZelvoStateMachine* machine = nullptr;
    Model* model = nullptr;
};

TEST_F(SceneTransitionPropertyModelTest, ShowsNothingWithoutAFadeSceneAndRefusesOtherIds)
{
    EXPECT_EQ(model->propertyIds(), QList<int>{Model::FadeTime});
    EXPECT_EQ(model->sceneId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(shown(), 0ms);
    EXPECT_EQ(model->flags(Model::FadeTime), Model::Flags(Model::Enabled | Model::Visible));
    EXPECT_FALSE(model->value(1).isValid());
    EXPECT_EQ(model->action(0), nullptr);
    EXPECT_FALSE(model->offsetValue(Model::FadeTime, QVariant::fromValue(100ms)));

    const int32_t scene = makeTimelineScene(root);
    editor->editScene(scene);
    ASSERT_EQ(editor->currentSceneId(), Archive::ObjectId(scene));
    const int steps = editor->undoStack()->count();
    // Created after the scene is opened, so it counts just what setScene and setValue emit below.
    QSignalSpy values(model, &Model::valueChanged);

    model->setScene(Archive::ObjectId(scene));
    EXPECT_EQ(model->sceneId(), Archive::INVALID_OBJECT) << "a timeline scene has no fade";
    EXPECT_EQ(model->sceneType(), Model::NO_TYPE);
    EXPECT_EQ(shown(), 0ms);
    EXPECT_FALSE(model->setValue(Model::FadeTime, QVariant::fromValue(2000ms))) << "nothing changed";
    EXPECT_EQ(shown(), 0ms);
    EXPECT_EQ(editor->undoStack()->count(), steps);
    EXPECT_EQ(values.count(), 0);
}

TEST_F(SceneTransitionPropertyModelTest, StaticSceneEditsTheLookInTenMsStepsAndCommitsWithTheScene)
{
    const int32_t scene = makeStatic(root, 200);
    // Both spies exist before the scene opens, so the signals from opening are the first ones
    // counted.
    QSignalSpy values(model, &Model::valueChanged);
    QSignalSpy flags(model, &Model::flagsChanged);

    editor->editScene(scene);
    EXPECT_EQ(model->sceneId(), Archive::ObjectId(scene));
    EXPECT_EQ(model->sceneType(), uint8_t(Scene::Static));
    EXPECT_EQ(shown(), 2000ms);
    ASSERT_EQ(values.count(), 1);
    EXPECT_EQ(values.at(0).at(1).value<std::chrono::milliseconds>(), 2000ms);
    EXPECT_EQ(flags.count(), 1);

    const int steps = editor->undoStack()->count();
    // 1234 ms is cut to 123 steps of 10 ms, which reads back as 1230 ms.
    EXPECT_TRUE(model->setValue(Model::FadeTime, QVariant::fromValue(1234ms)));
    EXPECT_EQ(editor->lookEditor()->fadeTime(), 123u);
    EXPECT_EQ(shown(), 1230ms) << "the look's fade comes back";
    EXPECT_EQ(values.count(), 2);
    EXPECT_EQ(flags.count(), 2);
    EXPECT_EQ(editor->undoStack()->count(), steps + 1) << "one step of the scene edit";

    // Nothing changes: the shown value, and a value in the same 10 ms step.
    EXPECT_FALSE(model->setValue(Model::FadeTime, QVariant::fromValue(1230ms)));
    // 1239 ms also cuts to 123 steps, so the call answers false and adds neither a signal nor an
    // undo step.
    EXPECT_FALSE(model->setValue(Model::FadeTime, QVariant::fromValue(1239ms)));
    EXPECT_FALSE(model->setValue(Model::FadeTime, QVariant::fromValue(-500ms)));
    EXPECT_FALSE(model->setValue(1, QVariant::fromValue(500ms)));
    EXPECT_EQ(editor->lookEditor()->fadeTime(), 123u);
    EXPECT_EQ(editor->undoStack()->count(), steps + 1);
    EXPECT_EQ(values.count(), 2);

    // Longer than a look holds: the longest it holds, not a wrapped short fade.
    EXPECT_TRUE(model->setValue(Model::FadeTime, QVariant::fromValue(std::chrono::milliseconds(INT64_C(1) << 40))));
    // 2^40 ms is still far beyond 32 bits after division by 10, so a plain narrowing would yield
    // an unrelated fade.
    EXPECT_EQ(editor->lookEditor()->fadeTime(), CompactDuration::LONGEST);

    // A plain number counts as milliseconds.
    EXPECT_TRUE(model->setValue(Model::FadeTime, 4000));
    EXPECT_EQ(shown(), 4000ms);

    // Committing stores the look, 4000 ms as 400 steps, and also closes the scene, which resets
    // the model.
    editor->commitAction()->trigger();
    EXPECT_EQ(Archive::get<StaticScene>(Archive::ObjectId(contentOf(scene)))->look.fadeTime(), 400u);
    EXPECT_EQ(model->sceneId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(shown(), 0ms) << "a closed scene shows no fade";
    // Five signals: opening, 1234 ms, the longest fade, 4000 ms and closing. The refused writes
    // add none.
    EXPECT_EQ(values.count(), 5);
    EXPECT_EQ(flags.count(), 5);

    editor->lookEditor()->setFadeTime(77);
    EXPECT_EQ(shown(), 0ms) << "the closed scene's look editor no longer reaches the model";
}

TEST_F(SceneTransitionPropertyModelTest, FollowsTheLookEditorWhileTheSceneIsOpen)
{
    const int32_t scene = makeStatic(root, 150);
    editor->editScene(scene);
    EXPECT_EQ(shown(), 1500ms);
    QSignalSpy values(model, &Model::valueChanged);

    editor->lookEditor()->setFadeTime(90);
    EXPECT_EQ(shown(), 900ms);
    ASSERT_EQ(values.count(), 1);

    // Telling it the open scene again changes nothing and connects nothing twice.
    model->setScene(Archive::ObjectId(scene));
    // One more signal brings the count to 2; a doubled connection would make it 3.
    editor->lookEditor()->setFadeTime(91);
    EXPECT_EQ(values.count(), 2);
    EXPECT_EQ(shown(), 910ms);

    // Takes back just the change from 90 to 91, so the fade returns to 900 ms.
    editor->undoStack()->undo();
    EXPECT_EQ(shown(), 900ms) << "an undone look change shows its fade";
}

TEST_F(SceneTransitionPropertyModelTest, DynamicSceneAlsoSetsTheSelectedElementsFade)
{
    const int32_t scene = makeDynamic(root, 200);
    editor->editScene(scene);
    EXPECT_EQ(model->sceneType(), uint8_t(Scene::Dynamic));
    EXPECT_EQ(shown(), 2000ms);
    // Without elements the loops below would pass without checking anything.
    ASSERT_FALSE(elementFades(scene).empty());

    EXPECT_TRUE(model->setValue(Model::FadeTime, QVariant::fromValue(1234ms)));
    EXPECT_EQ(editor->lookEditor()->fadeTime(), 123u);
    EXPECT_EQ(shown(), 1230ms);
    // The new fades are already in the stored timeline here, although the scene hasn't been
    // committed.
    for (const int32_t fade : elementFades(scene))
        EXPECT_EQ(fade, 1234) << "the elements keep whole milliseconds";

    // The look's step is unchanged but the elements still take the new time.
    EXPECT_TRUE(model->setValue(Model::FadeTime, QVariant::fromValue(1236ms)));
    for (const int32_t fade : elementFades(scene))
        EXPECT_EQ(fade, 1236);
    // The comparison is with the shown 1230 ms, not with the elements, so this is refused even
    // though they hold 1236 ms.
    EXPECT_FALSE(model->setValue(Model::FadeTime, QVariant::fromValue(1230ms))) << "the shown value";
}

} // namespace scene_transition_property_model_test
