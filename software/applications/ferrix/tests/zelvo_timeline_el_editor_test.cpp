/*
 * Runs the timeline element editor and its row model against a real engine project, checking each
 * edit in two places: the element data read back from the Archive and the number and text of the
 * commands on the undo stack. Every test starts from the same two elements, one on the root space
 * from 1000 to 1500 and one on space B from 3000 to 3500. Selecting elements comes first, because
 * the time model, the setters and the delete action work on the selection. The last test also
 * drives the state machine, to show that leaving scene editing clears values the preset editor had
 * remembered.
 */
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtTest/QSignalSpy>

#include "appengine/plan/space_meta_data.h"
#include "appengine/timeline_element_time_model.h"
#include "appengine/zelvo_state_change_event.h"
#include "appengine/zelvo_state_machine.h"
#include "korvel_widgets/state/korvel_state.h"
#include "appengine/zelvo_timeline_el_editor.h"
#include "appengine/zelvo_timeline_row_model.h"
#include "groups/group.h"
#include "groups/space.h"
#include "ru_dev/timeline/timeline_el_commands.h"
#include "scene_test_support.h"

namespace zelvo_timeline_el_editor_test {
namespace {

using namespace scene_test;

// A timeline scene in the root space with elements on the rows of the root and of B.
class ZelvoTimelineElEditorTest : public SceneTest
{
protected:
    // The order matters: the base set-up comes before any use of the engine, the space order is
    // rebuilt before the row model reads it, and the editor takes a pointer to a model that must
    // already exist. The scene yields timelineId, which add() needs, and the model is given the
    // timeline only once both elements are in it.
    void SetUp() override
    {
        SceneTest::SetUp();
        // The rows follow the order of the spaces, which the engine keeps while a project is open.
        engine->workspaceServices().spaceMetaData()->rebuild();
        model = std::make_unique<ZelvoTimelineRowModel>(engine->workspaceServices().spaceMetaData(),
                                                        *engine->libraryServices().presetLibrary());
        editor = std::make_unique<ZelvoTimelineElEditor>(*engine->libraryServices().presetLibrary(),
                                                         *engine->editingContext().undoManager(),
                                                         engine->editingContext().stateMachine(), model.get());
        scene = makeTimelineScene(root);
        timelineId = Archive::get<Scene>(Archive::ObjectId(scene))->contentId;
        onRoot = add(FixOrGroupKey::space(uint16_t(root)), 1000, 1500);
        onB = add(FixOrGroupKey::space(uint16_t(childB)), 3000, 3500);
        model->setTimeline(timelineId);
        // The model and the editor now know each other: the editor got the model in its
        // constructor, the model gets the editor here. The test of a newly created element depends
        // on this link.
        model->setElementEditor(editor.get());
    }

    // Writes an element straight into the timeline, without a command on the undo stack, and
    // returns its id. The default preset fills the element's value, so tests can later read a
    // valid template number from it. The model isn't told, so a test that calls this after SetUp
    // has to refresh the model itself.
    uint32_t add(const FixOrGroupKey& key, int32_t start, int32_t end, int32_t fade = 0)
    {
        // Filled through the reference capture below, so the result is right only because
        // inContext runs the lambda before it returns.
        uint32_t id = 0;
        auto preset = engine->libraryServices().presetLibrary()->createPresetTemplate(
            engine->libraryServices().presetLibrary()->numberOf(
                engine->libraryServices().presetLibrary()->defaultPresetTemplate()));
        inContext([&] {
            TimelineEl el;
            el.linkedRows = {key};
            preset->setDefaults(el.value);
            TimelineBuilder::Operations builds;
            id = PellixOperations::addTimelineElement(*Archive::edit<Timeline>(Archive::ObjectId(timelineId)), el,
                                                      start, end, fade, 0, -1, -1, QString(), builds);
        });
        return id;
    }
    std::pair<int32_t, int32_t> timesOf(uint32_t id) const
    {
        return Archive::get<Timeline>(Archive::ObjectId(timelineId))->elementTimes(id);
    }
    QUndoStack& stack() { return *engine->editingContext().undoManager()->baseStack(); }
    // Lets the merge pause pass at once.
    void endMergePause()
    {
        // Takes the first timer found among the editor's children, so a second timer in the editor
        // could make this shorten the wrong one.
        QTimer* timer = editor->findChild<QTimer*>();
        ASSERT_TRUE(timer);
        timer->setInterval(0);
        timer->start();
        // The limit on turns turns a timer that never stops into a failed assertion instead of a
        // hanging test. A failed ASSERT leaves only this helper; the calling test runs on.
        for (int turn = 0; turn < 1000 && timer->isActive(); ++turn)
            QCoreApplication::processEvents();
        ASSERT_FALSE(timer->isActive());
    }

    int32_t scene = -1;
    int32_t timelineId = -1;
    uint32_t onRoot = 0;
    uint32_t onB = 0;
    // Built once the engine is.
    std::unique_ptr<ZelvoTimelineRowModel> model;
    // Declared after the model and therefore destroyed before it, so the model pointer the editor
    // was given stays valid for the editor's whole life.
    std::unique_ptr<ZelvoTimelineElEditor> editor;
};

TEST_F(ZelvoTimelineElEditorTest, RowsRunFromTheDeepestSpaceAndLeaveOutIndependentSpaces)
{
    Archive::ObjectId groupOfRoot1 = 0, groupOfRoot2 = 0, groupOfB = 0, groupOfC = 0;
    inContext([&] {
        auto independent = Archive::edit<Space>(Archive::ObjectId(childC));
        independent->spaceType = uint8_t(SpaceType::Independent);
        // Makes a group that belongs to the given space and carries a user number. The number is
        // also in its name, as in "g7".
        auto group = [](int32_t space, int32_t number) {
            auto made = Archive::create<Group>();
            made->makeSpaceGroup(space);
            made->userId = UserObjectId(number, QStringLiteral("g%1").arg(number));
            return made->objectId();
        };
        groupOfRoot1 = group(root, 1);
        groupOfRoot2 = group(root, 7);
        groupOfB = group(childB, 3);
        groupOfC = group(childC, 4);
    });
    // Sets the same timeline again so that the rows take in the groups and the changed type of C,
    // which were made after SetUp.
    model->setTimeline(timelineId);
    std::vector<FixOrGroupKey> rows;
    for (int row = 0; row < model->rowCount(); ++row)
        rows.push_back(*model->rowKey(row));
    // The root has order 0 yet its row comes last below: rows run against the space order. Within
    // a space the groups come before the space itself, and group 7 comes before group 1.
    EXPECT_EQ(engine->workspaceServices().spaceMetaData()->order(Archive::ObjectId(root)), 0);
    EXPECT_EQ(engine->workspaceServices().spaceMetaData()->order(9999), SpaceMetaData::UNKNOWN_ORDER);
    // C itself gets no row; its group still lies within the scene's space.
    EXPECT_EQ(rows, (std::vector<FixOrGroupKey>{
                        FixOrGroupKey::group(uint16_t(groupOfC)), FixOrGroupKey::group(uint16_t(groupOfB)),
                        FixOrGroupKey::space(uint16_t(childB)), FixOrGroupKey::group(uint16_t(groupOfRoot2)),
                        FixOrGroupKey::group(uint16_t(groupOfRoot1)), FixOrGroupKey::space(uint16_t(root))}));
    EXPECT_FALSE(model->rowIndex(FixOrGroupKey::space(uint16_t(childC))));
    EXPECT_FALSE(model->elementName(onRoot).isEmpty());
    EXPECT_FALSE(model->elementIcon(onRoot).isNull());
}

TEST_F(ZelvoTimelineElEditorTest, TheTimeModelShowsWhatTheSelectionShares)
{
    TimelineElementTimeModel& times = *editor->timeModel();
    EXPECT_EQ(times.flags(0), AbstractPropertyModel::Flags(AbstractPropertyModel::Enabled)) << "nothing selected";
    EXPECT_FALSE(times.value(2).isValid());
    QSignalSpy values(&times, &AbstractPropertyModel::valueChanged);
    editor->select(onRoot, 5);
    // B joins the root element in the selection, as the length edit further down shows by changing
    // both.
    editor->select(onB, 1);
    // Starts (1000 and 3000) and ends (1500 and 3500) differ, so there is no common value to show.
    // The length is 500 for both and the fade is 0 for both, so these two stay valid.
    EXPECT_FALSE(times.value(0).isValid());
    EXPECT_FALSE(times.value(1).isValid());
    EXPECT_EQ(times.value(2), QVariant(500));
    EXPECT_EQ(times.value(3), QVariant(0));
    EXPECT_EQ(times.flags(2), AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible);
    // The skew properties lack the Visible flag even with elements selected, but their values can
    // still be read and set.
    for (const int skew : {5, 6})
        EXPECT_EQ(times.flags(skew), AbstractPropertyModel::Flags(AbstractPropertyModel::Enabled));
    EXPECT_EQ(times.value(5).value<SkewType>(), SkewType::None);
    EXPECT_GT(values.count(), 0);

    // A length is applied as a new end for each element: 1000 + 1500 = 2500 and 3000 + 1500 =
    // 4500. That is why the command text speaks of the end time.
    EXPECT_TRUE(times.setValue(2, 1500));
    EXPECT_EQ(timesOf(onRoot), std::make_pair(1000, 2500)) << "each end follows its own start";
    EXPECT_EQ(timesOf(onB), std::make_pair(3000, 4500));
    EXPECT_EQ(times.value(2), QVariant(1500)) << "refreshed by the command's notification";
    EXPECT_EQ(stack().command(stack().count() - 1)->text(), QStringLiteral("Set Timeline Element End Time"));
    EXPECT_FALSE(times.setValue(2, 1500)) << "the same length again makes no command";
    EXPECT_FALSE(times.setValue(9, 1));
    EXPECT_EQ(times.action(0), nullptr);
}

TEST_F(ZelvoTimelineElEditorTest, ASkewSetterThatChangesNothingReturnsFalse)
{
    TimelineElementTimeModel& times = *editor->timeModel();
    editor->select(onRoot, 5);
    const int count = stack().count();
    EXPECT_FALSE(times.setValue(5, QVariant::fromValue(SkewType::None)));
    EXPECT_FALSE(times.setValue(6, 0)) << "converted from the number";
    EXPECT_EQ(stack().count(), count);
    // A plain number is accepted as well as the enum value, and it is stored unchanged as the
    // element's skew type.
    EXPECT_TRUE(times.setValue(5, 3));
    EXPECT_EQ(stack().command(stack().count() - 1)->text(), QStringLiteral("Set Element Skew Type"));
    EXPECT_TRUE(times.setValue(6, QVariant::fromValue(SkewDirection::Shuffled)));
    EXPECT_EQ(stack().command(stack().count() - 1)->text(), QStringLiteral("Set Element Skew Direction"));
    const auto timeline = Archive::get<Timeline>(Archive::ObjectId(timelineId));
    EXPECT_EQ(timeline->elementData(onRoot).skewType, 3);
    EXPECT_EQ(timeline->elementData(onRoot).skewDirection, 4);
    EXPECT_EQ(times.value(6).value<SkewDirection>(), SkewDirection::Shuffled);
    EXPECT_EQ(times.flags(5), AbstractPropertyModel::Flags(AbstractPropertyModel::Enabled));

    // The editor's own setters go the same way.
    EXPECT_FALSE(editor->setSkewType(SkewType(3))) << "the type is 3 already";
    EXPECT_TRUE(editor->setSkewType(SkewType(5)));
    EXPECT_TRUE(editor->setSkewDirection(SkewDirection::Reverse));
    // Read again after the new commands, so the checks don't depend on whether the earlier pointer
    // follows later edits.
    const auto after = Archive::get<Timeline>(Archive::ObjectId(timelineId));
    EXPECT_EQ(after->elementData(onRoot).skewType, 5);
    EXPECT_EQ(after->elementData(onRoot).skewDirection, 1);
}

TEST_F(ZelvoTimelineElEditorTest, EditsOfOneKindMergeUntilTheKindTheSelectionOrAPauseEndsThem)
{
    editor->select(onRoot, 5);
    const int count = stack().count();
    // Four steps build up from here: start 1000 to 1200 (two edits merged), end 1500 to 2000, end
    // to 2100, end to 2200. The undo calls at the bottom take them back in pairs.
    EXPECT_TRUE(editor->setStartTime(1100));
    EXPECT_TRUE(editor->setStartTime(1200));
    EXPECT_EQ(stack().count(), count + 1) << "two start edits, one step";
    EXPECT_TRUE(editor->setEndTime(2000));
    EXPECT_EQ(stack().count(), count + 2) << "another kind";
    // The edits before and after are both end edits, so only the change of selection can keep them
    // apart.
    editor->select(onB, 1);
    editor->select(onB, 2);
    EXPECT_TRUE(editor->setEndTime(2100));
    EXPECT_EQ(stack().count(), count + 3) << "the selection changed in between";
    endMergePause();
    EXPECT_TRUE(editor->setEndTime(2200));
    EXPECT_EQ(stack().count(), count + 4) << "after the pause";
    stack().undo();
    stack().undo();
    EXPECT_EQ(timesOf(onRoot), std::make_pair(1200, 2000));
    stack().undo();
    stack().undo();
    EXPECT_EQ(timesOf(onRoot), std::make_pair(1000, 1500)) << "the merged step goes back to before its first edit";
}

TEST_F(ZelvoTimelineElEditorTest, DragsAndEditsThatChangeNothingMakeNoCommand)
{
    editor->select(onRoot, 5);
    const int count = stack().count();
    // The element already runs 500 ms with no fade, so both setters return false and push nothing.
    EXPECT_FALSE(editor->setLength(500));
    EXPECT_FALSE(editor->setFadeTime(0));
    // A drag that is finished without any update in between also leaves the stack alone.
    editor->beginDrag({onRoot, 1000, Hit::StartEdge, true});
    editor->finishDrag();
    EXPECT_EQ(stack().count(), count);

    editor->snapAction()->setChecked(false);
    editor->beginDrag({onRoot, 1200, Hit::Body, true});
    // The element starts at 1000, and a shift of 1100 would put it at 2100, which the grid rounds
    // to 2000. The grid applies although the snap action is switched off above.
    editor->updateDrag(std::chrono::milliseconds(1100), 0.01);
    editor->finishDrag();
    EXPECT_EQ(stack().count(), count + 1);
    EXPECT_EQ(stack().command(stack().count() - 1)->text(), QStringLiteral("Move Timeline Element"));
    EXPECT_EQ(timesOf(onRoot).first, 2000) << "snapped to the 1000 ms grid of the zoom";
}

TEST_F(ZelvoTimelineElEditorTest, DeleteActsOnTheSelection)
{
    QAction* remove = editor->deleteAction();
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_EQ(remove->shortcuts(), (QList<QKeySequence>{QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)}));
    EXPECT_EQ(remove->text(), QStringLiteral("Delete"));
    EXPECT_TRUE(editor->snapAction()->isChecked());
    EXPECT_TRUE(editor->isSnapEnabled());
    editor->select(onB, 5);
    EXPECT_TRUE(remove->isEnabled());
    remove->trigger();
    EXPECT_FALSE(Archive::get<Timeline>(Archive::ObjectId(timelineId))->hasElement(onB));
    EXPECT_FALSE(editor->isSelected(onB)) << "a deleted element leaves the selection";
    EXPECT_EQ(stack().command(stack().count() - 1)->text(), QStringLiteral("Delete Timeline Element"));
    // Undo brings the element back under its old id, so ids held elsewhere find it again.
    stack().undo();
    EXPECT_TRUE(Archive::get<Timeline>(Archive::ObjectId(timelineId))->hasElement(onB));
}

TEST_F(ZelvoTimelineElEditorTest, StaticScenePresetsGoOnlyWithinTheirScenesSpace)
{
    const int32_t staticScene = makeStatic(childB);
    // The project's templates are removed and added again so that the library gains one for the
    // scene that has just become static.
    engine->libraryServices().presetLibrary()->removeProjectTemplates();
    engine->libraryServices().presetLibrary()->addProjectTemplates();
    ZelvoPresetLibrary& library = *engine->libraryServices().presetLibrary();
    PresetTemplates::PresetTemplateId sceneTemplate = PresetTemplates::NO_TEMPLATE_ID;
    for (size_t index = 0; index < library.size(); ++index)
        if (library.sceneOf(library.number(index)) == staticScene)
            sceneTemplate = library.number(index);
    // Without a template for the scene, the table below would test nothing about scene presets, so
    // the test stops here.
    ASSERT_NE(sceneTemplate, PresetTemplates::NO_TEMPLATE_ID);
    const PresetTemplates::PresetTemplateId chase = library.numberOf(library.defaultPresetTemplate());
    Archive::ObjectId plainGroup = 0;
    Archive::ObjectId groupOfB = 0;
    inContext([&] {
        // This group is never given a space, which makes it the case of a target that lies in no
        // space at all.
        plainGroup = Archive::create<Group>()->objectId();
        auto group = Archive::create<Group>();
        group->makeSpaceGroup(childB);
        groupOfB = group->objectId();
    });
    const ZelvoPresetTemplateElementEditor& presets = *editor->presetEditor();
    const struct
    {
        const char* what;
        PresetTemplates::PresetTemplateId id;
        FixOrGroupKey key;
        bool allowed;
    } rows[] = {
        {"the scene's own space", sceneTemplate, FixOrGroupKey::space(uint16_t(childB)), true},
        {"a group of that space", sceneTemplate, FixOrGroupKey::group(uint16_t(groupOfB)), true},
        {"the space around it", sceneTemplate, FixOrGroupKey::space(uint16_t(root)), false},
        {"a neighbouring space", sceneTemplate, FixOrGroupKey::space(uint16_t(childC)), false},
        {"a group without space", sceneTemplate, FixOrGroupKey::group(uint16_t(plainGroup)), false},
        {"any other preset on a space", chase, FixOrGroupKey::space(uint16_t(root)), true},
        {"any preset on a fixture", chase, FixOrGroupKey::fixture(1), false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(presets.isPresetTemplateAllowed(row.id, row.key), row.allowed) << row.what;
    // The table accepts this preset on the root space, but an element linked to two rows refuses
    // it.
    TimelineEl twoTargets;
    twoTargets.linkedRows = {FixOrGroupKey::space(uint16_t(root)), FixOrGroupKey::space(uint16_t(childB))};
    EXPECT_FALSE(presets.acceptsPresetTemplate(chase, twoTargets));
}

TEST_F(ZelvoTimelineElEditorTest, TheSelectionSpaceRestrictsScenePresets)
{
    EXPECT_EQ(editor->selectionSpace(), SpaceRestriction(NoSpaceRestriction()));
    const uint32_t alsoOnB = add(FixOrGroupKey::space(uint16_t(childB)), 5000, 6000);
    // The new element was written directly to the timeline, so the model has to reload before the
    // editor can work out its space.
    model->refresh();
    editor->select(onB, 5);
    editor->select(alsoOnB, 1);
    EXPECT_EQ(editor->selectionSpace(), SpaceRestriction(WithinSpace{childB}));
    // The selection now covers both B and the root, so no single space fits it and scene presets
    // are ruled out altogether.
    editor->select(onRoot, 1);
    EXPECT_EQ(editor->selectionSpace(), SpaceRestriction(ExcludeScenePresets()));
}

TEST_F(ZelvoTimelineElEditorTest, ANewElementIsSelectedInTheEditor)
{
    TimelineEl el = Archive::get<Timeline>(Archive::ObjectId(timelineId))->elementData(onRoot);
    auto* command = new CreateTimelineElementsCommand(timelineId, makeNewTimelineElement(el, 7000, 8000, 0, 0));
    // Set before the push, because the selection is expected as soon as the push returns: the
    // command reports to the model, and the new element ends up selected in the editor.
    command->setCallback(model.get());
    // The command is read again just below for the new id, so the test must not go on if the push
    // was refused.
    ASSERT_TRUE(engine->editingContext().undoManager()->push(command));
    const uint32_t created = uint32_t(command->entries()[0].elementId);
    EXPECT_TRUE(editor->isSelected(created));
    EXPECT_FALSE(editor->isSelected(onRoot));
    EXPECT_TRUE(editor->deleteAction()->isEnabled());
}

} // namespace
} // namespace zelvo_timeline_el_editor_test

namespace zelvo_timeline_el_editor_test {
namespace {

// The state machine passes through the scene editor's editing state.
void enterAndLeaveSceneEditing(ZelvoStateMachine& machine)
{
    // Each step is only queued when posted, so it is flushed before the next one and before the
    // state is checked.
    machine.postOpenProject();
    ZelvoStateMachine::flushQueuedCalls(&machine);
    machine.postEvent(new ActivateSceneEditorEvent());
    ZelvoStateMachine::flushQueuedCalls(&machine);
    ASSERT_TRUE(machine.editScene()->active());
    machine.postEvent(new DeactivateSceneEditorEvent());
    ZelvoStateMachine::flushQueuedCalls(&machine);
    ASSERT_FALSE(machine.editScene()->active());
}

TEST_F(ZelvoTimelineElEditorTest, LeavingTheSceneEditForgetsTheRememberedPresetValues)
{
    ZelvoPresetTemplateElementEditor& presets = *editor->presetEditor();
    ZelvoPresetLibrary& library = *engine->libraryServices().presetLibrary();
    // Fetches the timeline at each call, so every check sees the element as the latest command
    // left it.
    const auto timeline = [this] { return Archive::get<Timeline>(Archive::ObjectId(timelineId)); };
    const PresetTemplates::PresetTemplateId first = timeline()->elementData(onB).value.templateNumber;
    PresetTemplates::PresetTemplateId other = PresetTemplates::NO_TEMPLATE_ID;
    // Looks for the first built-in template that differs from the element's own, to have something
    // to switch to and back from.
    for (size_t index = 0; index < library.builtInCount() && other == PresetTemplates::NO_TEMPLATE_ID; ++index)
        if (library.number(index) != first && library.number(index) != PresetTemplates::NO_TEMPLATE_ID)
            other = library.number(index);
    ASSERT_NE(other, PresetTemplates::NO_TEMPLATE_ID);
    // A copy of the values add() took from the default preset, kept as the reference for the final
    // check.
    const ParameterValue defaults = timeline()->elementData(onB).value;

    editor->select(onB, 5);
    presets.randomiseAction()->trigger();
    const ParameterValue randomised = timeline()->elementData(onB).value;
    // If randomising had left the defaults in place, the two checks below could not tell
    // remembered values from fresh ones.
    ASSERT_FALSE(randomised.equals(defaults));
    presets.setPresetTemplateId(other);
    presets.setPresetTemplateId(first);
    EXPECT_TRUE(timeline()->elementData(onB).value.equals(randomised)) << "remembered within the edit";

    // The same switch away and back as before, except that the scene edit is entered and left in
    // between. That alone must account for the defaults coming back instead of the randomised
    // values.
    presets.setPresetTemplateId(other);
    enterAndLeaveSceneEditing(*engine->editingContext().stateMachine());
    presets.setPresetTemplateId(first);
    EXPECT_TRUE(timeline()->elementData(onB).value.equals(defaults)) << "forgotten once the edit is left";
}

} // namespace
} // namespace zelvo_timeline_el_editor_test
