/*
 * Checks the undoable commands that create, copy, delete and set the fade time of scenes, run over
 * a whole engine. A test makes its scenes, pushes a command on the undo stack, and compares the
 * archive, the selection, the created events and the calls recorded by the editing hooks. Commands
 * expected to be refused are not pushed as a rule; their prepare() is called directly and must
 * return false. Side effects such as selecting, announcing and opening the editor belong to the
 * first run, so several tests undo and redo to see that they are not repeated.
 */
#include "scene_test_support.h"

#include <QtTest/QTest>

#include "appengine/zelvo_preferences.h"
#include "appengine/zelvo_selection_manager.h"
#include "commands/engine_idle_wait.h"
#include "commands/scene_commands.h"
#include "programming/compact_duration.h"
#include "ru_dev/operations/capacity_checks.h"
#include "scene_command_members.h"

namespace scene_commands_test {
namespace {

using namespace scene_test;

class SceneCommandsTest : public SceneTest
{
protected:
    // One bit per scene id, so tests can both count the selected scenes and ask for a particular
    // one.
    SelectionManager::Bits selectedScenes() const { return engine->editingContext().selectionManager()->selection(
        Scene::ARRAY_ID); }
    // The pointer tests false when no scene has the id, which the deletion test relies on.
    static Archive::ConstObjectPtr<Scene> scene(int32_t id) { return Archive::get<Scene>(Archive::ObjectId(id)); }
    // The engine's context and what its scene painter hands the commands it makes.
    const EditingContext& editing() const { return engine->editingContext(); }
    SceneCommandMembers members() const { return scene_command_test::sceneCommandMembersOf(*engine); }
    // Deleting needs the hooks alone, to release the scenes it removes, so it gets the source
    // without the rest of the members.
    SceneEditingHooksSource hookSource() const { return members().hooks; }

    CreatedEventCounter created;
};

TEST_F(SceneCommandsTest, CreatingEachTypeIsOneUndoStepThatSelectsAndAnnouncesOnce)
{
    struct Row
    {
        int32_t type;
        const char* what;
    };
    for (const Row row : {Row{Scene::Static, "static"}, Row{Scene::Dynamic, "dynamic"}, Row{Scene::Timeline, "timeline"}}) {
        // The false leaves the editor closed, which hooks.edited confirms at the end of the loop.
        // The undo stack owns the command once it is pushed; the raw pointer stays usable while
        // the command is on the stack.
        auto* command = new CreateSceneCommand(row.type, at(childB, 40, 50), false, editing(), members());
        EXPECT_EQ(command->text(), QStringLiteral("Create Scene")) << row.what;
        pushAndCompare(command, [&] {
            ASSERT_GE(command->sceneId(), 0) << row.what;
            EXPECT_EQ(scene(command->sceneId())->type, row.type) << row.what;
            EXPECT_EQ(selectedScenes().count(), 1u) << row.what;
            EXPECT_TRUE(selectedScenes().test(size_t(command->sceneId()))) << row.what;
            EXPECT_EQ(created.take(), 1) << row.what;
        });
        // The take() inside the callback already collected the one announcement, so anything
        // counted here would come from a later run.
        EXPECT_EQ(created.take(), 0) << row.what << ": later runs announce nothing";
        EXPECT_TRUE(hooks.edited.empty()) << row.what;
    }
}

TEST_F(SceneCommandsTest, ANewStaticSceneFadesInTheDefaultPreference)
{
    auto* command = new CreateSceneCommand(Scene::Static, at(childB, 1, 1), false, editing(), members());
    // The command works in milliseconds and answers before it is pushed. The look stores
    // hundredths of a second, so 2000 ms becomes 200 below.
    EXPECT_EQ(command->fadeTime(), 2000);
    ASSERT_TRUE(undo.push(command));
    const auto content = Archive::get<StaticScene>(Archive::ObjectId(scene(command->sceneId())->contentId));
    EXPECT_EQ(content->look.fadeTime(), 200u);

    // A dynamic scene keeps its fade on a timeline in milliseconds, so 550 arrives undivided. The
    // preference is changed before the next command is constructed.
    engine->workspaceServices().preferences()->setValue(ZelvoPreferences::DefaultFadeTime, qint64(550));
    auto* dynamic = new CreateSceneCommand(Scene::Dynamic, at(childB, 1, 1), false, editing(), members());
    ASSERT_TRUE(undo.push(dynamic));
    EXPECT_EQ(Archive::get<Timeline>(Archive::ObjectId(scene(dynamic->sceneId())->contentId))->lookFadeTime(), 550);
    // Puts back the value the test began with, so the changed preference does not carry over.
    engine->workspaceServices().preferences()->setValue(ZelvoPreferences::DefaultFadeTime, qint64(2000));
}

TEST_F(SceneCommandsTest, UndoingACreationDeselectsAndReleasesTheScene)
{
    auto* command = new CreateSceneCommand(Scene::Static, at(childB, 1, 1), false, editing(), members());
    ASSERT_TRUE(undo.push(command));
    EXPECT_TRUE(hooks.released.empty());
    undo.baseStack()->undo();
    // An undone command stays on the stack until another push discards it, so its sceneId() can
    // still be read here.
    EXPECT_EQ(hooks.released, std::vector<int32_t>{command->sceneId()})
        << "a painter painting with the scene's template returns to the default";
    EXPECT_TRUE(selectedScenes().none());
    undo.baseStack()->redo();
    EXPECT_TRUE(selectedScenes().none()) << "a redo selects nothing";
    // Counts over the push, the undo and the redo together.
    EXPECT_EQ(created.take(), 1) << "only the first run announced";
}

TEST_F(SceneCommandsTest, TheEditorOpensFromTheEventLoopAfterThePush)
{
    auto* command = new CreateSceneCommand(Scene::Static, at(childB, 1, 1), true, editing(), members());
    ASSERT_TRUE(undo.push(command));
    EXPECT_TRUE(hooks.edited.empty()) << "never inside the push";
    // Runs the event loop until the hook has been called, for at most five seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !hooks.edited.empty(); }, 5000));
    EXPECT_EQ(hooks.edited, std::vector<int32_t>{command->sceneId()});
    undo.baseStack()->undo();
    undo.baseStack()->redo();
    // A wait queued after the redo runs after any the redo would have queued.
    bool settled = false;
    // Waiting a fixed time could not show that nothing more will open. This callback marks the
    // point by which an opening queued by the redo would have happened.
    runWhenEngineIdle(engine.get(), [&] { settled = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return settled; }, 5000));
    EXPECT_EQ(hooks.edited.size(), 1u) << "the first run alone opens it";
}

TEST_F(SceneCommandsTest, UnsupportedTypesAndMissingSourcesAreRefusedSilently)
{
    // The scene that belongs to the space itself: it cannot be copied, though the fade time test
    // below shows that its fade can be set.
    const int32_t own = make([&](auto&) { return ZelvoOperations::createSpaceScene(childB, 0); });
    // These commands are not pushed, so no undo stack takes them over and the test owns them.
    std::vector<std::unique_ptr<ArchiveCommand>> commands;
    commands.push_back(
        std::make_unique<CreateSceneCommand>(Scene::StaticContent, at(childB, 1, 1), false, editing(), members()));
    commands.push_back(std::make_unique<CopySceneCommand>(own, at(childB, 1, 1), editing(), members()));
    commands.push_back(std::make_unique<CopySceneCommand>(99, at(childB, 1, 1), editing(), members()));
    // A set of 500 bits with none set: there is nothing to delete.
    commands.push_back(std::make_unique<DeleteSceneCommand>(bitvector(500), editing(), hookSource()));
    for (size_t i = 0; i < commands.size(); ++i)
        EXPECT_FALSE(commands[i]->prepare()) << i;
    // Index 2 is the copy of scene 99, which does not exist; the cast depends on the order of the
    // push_back calls above.
    EXPECT_EQ(static_cast<CopySceneCommand*>(commands[2].get())->sceneType(), Scene::Unset);
    // Silence is part of the rule here, in contrast to the capacity refusal further down, which
    // does tell the user.
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SceneCommandsTest, CopyingIsOneUndoStepForEveryType)
{
    const int32_t sources[] = {makeStatic(childB), makeDynamic(childB), makeTimelineScene(childB)};
    // Gives the timeline a frame array, so copying it also has to deal with the content its
    // elements refer to.
    addFrameArrayElement(sources[2]);
    for (const int32_t source : sources) {
        auto* command = new CopySceneCommand(source, at(childC, 60, 70), editing(), members());
        EXPECT_EQ(command->text(), QStringLiteral("Copy Scene"));
        EXPECT_EQ(command->sceneType(), scene(source)->type);
        pushAndCompare(command, [&] {
            EXPECT_EQ(scene(command->sceneId())->location, at(childC, 60, 70)) << source;
            EXPECT_TRUE(selectedScenes().test(size_t(command->sceneId()))) << source;
            EXPECT_EQ(created.take(), 1) << source;
        });
    }
}

TEST_F(SceneCommandsTest, CopyingATimelineWithoutRoomForItsFrameArraysIsRefused)
{
    const int32_t source = makeTimelineScene(childB);
    addFrameArrayElement(source);
    inContext([] {
        // The source gets its frame array first, while there is room; then the rest is used up.
        // The capacity is read once and counted down, so the creations in the loop do not alter
        // its length.
        for (uint64_t left = PellixOperations::capacityLeft(FrameArray::ARRAY_ID); left > 0; --left)
            Archive::create<FrameArray>();
    });
    CopySceneCommand command(source, at(childC, 1, 1), editing(), members());
    EXPECT_FALSE(command.prepare());
    EXPECT_EQ(messages, QStringList{QStringLiteral("There is insufficient capacity to create these frame arrays. "
                                                   "You can only create 0 more frame array(s) in this project.")});
}

TEST_F(SceneCommandsTest, DeletingIsOneUndoStepThatDropsEventsAndMessages)
{
    // The second scene is the control: it has a message and is selected but is not deleted, so a
    // command that clears too much is caught as well as one that clears too little.
    const int32_t first = makeStatic(childB);
    const int32_t second = makeDynamic(childB);
    const int32_t third = makeTimelineScene(childC);
    addFrameArrayElement(third);
    addSceneEvent(first);
    addSceneEvent(third);
    inContext([&] {
        auto settings = Archive::edit<EthernetOutputIntegrationSettings>(EthernetOutputIntegrationSettings::OBJECT_ID);
        settings->setMessage(uint32_t(first), "first");
        settings->setMessage(uint32_t(second), "second");
    });
    engine->editingContext().selectionManager()->selectScenes(bits(500, {first, second, third}),
                                                              SelectionManager::SelectExclusive);

    auto* command = new DeleteSceneCommand(bits(500, {first, third}), editing(), hookSource());
    EXPECT_EQ(command->text(), QStringLiteral("Delete Scene"));
    pushAndCompare(command, [&] {
        EXPECT_FALSE(scene(first));
        EXPECT_FALSE(scene(third));
        const QStringList rows = stateRows();
        EXPECT_TRUE(rows.filter(QStringLiteral("event ")).isEmpty());
        EXPECT_EQ(rows.filter(QStringLiteral("message of")), QStringList{QStringLiteral("message of scene %1: second").arg(second)});
        // All three were selected before, so the deletion must drop two bits and leave the third.
        EXPECT_EQ(selectedScenes(), bits(500, {second}));
        EXPECT_EQ(hooks.released, (std::vector<int32_t>{first, third}));
    });
}

TEST_F(SceneCommandsTest, FadeTimeSetsStaticScenesInTenthsAndDynamicScenesInMilliseconds)
{
    const int32_t staticScene = makeStatic(childB, 200);
    const int32_t own = make([&](auto&) { return ZelvoOperations::createSpaceScene(childC, 0); });
    const int32_t dynamicScene = makeDynamic(childB, 200);
    const int32_t timelineScene = makeTimelineScene(childB);
    // Keeps the timeline scene's row of the state dump, found by its length, to show later that
    // the command left it untouched although it was among the given scenes.
    const std::string timelineRow = stateRows().filter(QStringLiteral("length 60000")).join(QString()).toStdString();

    auto* command = new SetSceneFadeTimeCommand(bits(500, {staticScene, own, dynamicScene, timelineScene}), 1234);
    EXPECT_EQ(command->text(), QStringLiteral("Set Scene Fade Time"));
    pushAndCompare(command, [&] {
        // 1234 ms / 10 is 123 hundredths; the last digit is dropped, not rounded.
        for (const int32_t id : {staticScene, own})
            EXPECT_EQ(Archive::get<StaticScene>(Archive::ObjectId(scene(id)->contentId))->look.fadeTime(), 123u) << id;
        const auto timeline = Archive::get<Timeline>(Archive::ObjectId(scene(dynamicScene)->contentId));
        // A dynamic scene's fade is checked on its first timeline element, which holds all four
        // digits of 1234.
        EXPECT_EQ(timeline->elementFadeTime(timeline->getElements().begin()->getId()), 1234);
        EXPECT_EQ(stateRows().filter(QStringLiteral("length 60000")).join(QString()).toStdString(), timelineRow)
            << "timeline scenes have no fade";
    });
}

// A fade typed as a long run of digits (9999:99:99, past 32 bits of hundredths) keeps the
// longest fade a look holds, as a dynamic scene keeps its timeline's longest, instead of
// wrapping round to no fade at all.
TEST_F(SceneCommandsTest, AFadeLongerThanALookHoldsKeepsTheLongest)
{
    const int32_t staticScene = makeStatic(childB, 200);
    // The LL carries the sum in 64 bits: 36,002,439 seconds are 36,002,439,000 ms, more than 32
    // bits hold. The 99 minutes and 99 seconds count as typed.
    const int64_t typed = (9999LL * 3600 + 99 * 60 + 99) * 1000;
    pushAndCompare(new SetSceneFadeTimeCommand(bits(500, {staticScene}), typed), [&] {
        EXPECT_EQ(Archive::get<StaticScene>(Archive::ObjectId(scene(staticScene)->contentId))->look.fadeTime(),
                  CompactDuration::LONGEST);
    });
    // Ten seconds more ends at the same longest fade. The comparison has to use the limited value,
    // or an undo step that changes nothing would be made.
    SetSceneFadeTimeCommand again(bits(500, {staticScene}), typed + 10000);
    EXPECT_FALSE(again.prepare()) << "the longest already";
}

TEST_F(SceneCommandsTest, AFadeWhoseTenthIsUnchangedIsRefused)
{
    const int32_t staticScene = makeStatic(childB, 123);
    const int32_t timelineScene = makeTimelineScene(childB);
    // 1239 ms / 10 is 123, which the static scene already has, and the timeline scene has no fade
    // to set, so no scene is left to change.
    SetSceneFadeTimeCommand command(bits(500, {staticScene, timelineScene}), 1239);
    EXPECT_FALSE(command.prepare());
}

TEST_F(SceneCommandsTest, UndoRestoresADynamicSceneWhoseElementFadedOtherwiseThanItsTimeline)
{
    // The helper takes hundredths, so 200 gives the timeline a fade of 2000 ms. The element is
    // then set to 700 on its own.
    const int32_t dynamicScene = makeDynamic(childB, 200);
    const int32_t timelineId = scene(dynamicScene)->contentId;
    inContext([&] {
        auto timeline = Archive::edit<Timeline>(Archive::ObjectId(timelineId));
        int32_t fade = 700;
        TimelineChangeKeys keys;
        timeline->setElementFadeTime(timeline->getElements().begin()->getId(), fade, keys);
    });
    pushAndCompare(new SetSceneFadeTimeCommand(bits(500, {dynamicScene}), 3000));
    const auto timeline = Archive::get<Timeline>(Archive::ObjectId(timelineId));
    EXPECT_EQ(timeline->lookFadeTime(), 3000);
    undo.baseStack()->undo();
    // Fetched again, since the pointer above was taken before the undo. Both figures must return
    // separately: restoring the element from its timeline would give 2000 in place of 700.
    const auto restored = Archive::get<Timeline>(Archive::ObjectId(timelineId));
    EXPECT_EQ(restored->lookFadeTime(), 2000);
    EXPECT_EQ(restored->elementFadeTime(restored->getElements().begin()->getId()), 700);
}

TEST_F(SceneCommandsTest, FadeEditsOfTheSameScenesMergeIntoOneStep)
{
    const int32_t staticScene = makeStatic(childB, 200);
    const int32_t dynamicScene = makeDynamic(childB, 200);
    const std::string before = state();
    ASSERT_TRUE(undo.push(new SetSceneFadeTimeCommand(bits(500, {staticScene, dynamicScene}), 1000)));
    // Merging keeps the values from before the first edit: undoing the merged step has to lead to
    // 2000 ms, not to the 1000 ms in between.
    ASSERT_TRUE(undo.push(new SetSceneFadeTimeCommand(bits(500, {staticScene, dynamicScene}), 1500)));
    EXPECT_EQ(undo.baseStack()->count(), 1);
    // One of the two scenes is not the same set, so this edit stays separate. The first undo takes
    // the static scene from 500 back to 1500 ms and the second takes both scenes to 2000.
    ASSERT_TRUE(undo.push(new SetSceneFadeTimeCommand(bits(500, {staticScene}), 500)));
    EXPECT_EQ(undo.baseStack()->count(), 2) << "other scenes, another step";
    undo.baseStack()->undo();
    undo.baseStack()->undo();
    EXPECT_EQ(state(), before);
}

} // namespace
} // namespace scene_commands_test
