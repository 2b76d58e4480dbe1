/*
 * Tests the Editor on DMX fixtures, from a parameter edit to what the engine is told to play.
 * SetUp commits functions, types and fixtures, then activates an Editor whose engine records its
 * calls and looks in log. An edit gives a place in a named range; the editor turns it into a DMX
 * value per selected element, stores it in its cache, reports side effects as flags and signals,
 * and sends a preview. The cases follow that path, then loading, saving and undo, and a few build
 * a DmxCache directly. Most select through selectElements, which also notifies the editor.
 */
#include <gtest/gtest.h>


#include "editor/editor.h"
#include "editor/selection_sets.h"
#include "editor_test_support.h"

namespace editor_test_cases {

using namespace editor_test;

class FakeProvider : public LookProvider
{
public:
    // The engine log shows this id again as "space 7".
    int32_t lookOwnerId() const override { return 7; }
    LookReference getLook() const override { return referenceTo(look); }
    Look look;
};

// Functions and fixtures:
//   elements 0..3: fixtures 0..3 with effect orders 0..3; types 0, 1, 0, 0 (intensity,
//   pan, tilt, colour mode/colour, gobo); element 4: a DALI fixture of type 0; element 5:
//   extra emitters only; element 6: a gobo wheel that wraps; element 7: a wrap of single values.
class EditorTest : public EditorDatabase
{
protected:
    void SetUp() override
    {
        EditorDatabase::SetUp();
        Archive::EditContext context;
        // Pairs of function id and category bits; 23 and 24 carry 0x80, the extra emitters.
        const std::pair<uint32_t, int32_t> functions[] = {{0, 1},  {1, 4},  {2, 4},  {3, 4},  {8, 2},   {9, 2},
                                                          {10, 4}, {11, 4}, {15, 8}, {23, 0x80}, {24, 0x80}};
        for (const auto& [id, category] : functions)
            addObject(Function(QString("f%1").arg(id), category), id);

        FixtureModelElement spot;
        spot.parameters[0] = makeParameter({ParamRange(0, 255, "Dim", ParamRange::Proportional)});
        spot.parameters[8] = makeParameter({ParamRange(0, 255, "Pan")});
        spot.parameters[9] = makeParameter({ParamRange(0, 255, "Tilt")}, 128);
        // The spin range comes second; while a mode value lies in it, the ranges of function 11
        // are replaced.
        spot.parameters[10] = makeParameter({ParamRange(0, 127, "Slots"), ParamRange(128, 255, "Rotate spin>", 0, RangeMode::SpinForward)});
        spot.parameters[11] = makeParameter({ParamRange(0, 50, "Red"), ParamRange(51, 100, "Blue")});
        spot.parameters[15] = makeParameter({ParamRange(0, 0, "Open", ParamRange::SingleValue), ParamRange(10, 20, "Dots")});
        // Differs from spot in the gobo range Dots alone, 5 to 40 against 10 to 20, so a shared
        // selection has to merge them.
        FixtureModelElement other = spot;
        other.parameters[15] = makeParameter({ParamRange(0, 0, "Open", ParamRange::SingleValue), ParamRange(5, 40, "Dots")});
        FixtureModelElement emitters;
        emitters.parameters[23] = makeParameter({ParamRange(0, 255, "Warm")});
        emitters.parameters[24] = makeParameter({ParamRange(0, 255, "Cool")});
        FixtureModelElement wheel;
        // Open+ lies at both ends of the scale, 246 to 255 and on from 0 to 9, and shows as one
        // range, Open.
        wheel.parameters[15] = makeParameter({ParamRange(0, 9, "Open+", ParamRange::HiddenMarker), ParamRange(10, 100, "Stars"),
                                              ParamRange(246, 255, "Open+", ParamRange::HiddenMarker | ParamRange::Wrap)});
        FixtureModelElement singles;
        singles.parameters[15] =
            makeParameter({ParamRange(0, 0, "Open+", ParamRange::HiddenMarker | ParamRange::SingleValue),
                           ParamRange(255, 255, "Open+", ParamRange::HiddenMarker | ParamRange::Wrap | ParamRange::SingleValue)});
        addObject(makeModel(spot, 1), 0);
        addObject(makeModel(other, 1), 1);
        addObject(makeModel(emitters, 1), 2);
        addObject(makeModel(wheel, 1), 3);
        addObject(makeModel(singles, 1), 4);
        addFixture(0, 0, {0}, 0);
        addFixture(1, 1, {1}, 1);
        addFixture(2, 0, {2}, 2);
        addFixture(3, 0, {3}, 3);
        // Element 4 has no effect order, and the last argument makes it a DALI fixture.
        addFixture(4, 0, {4}, -1, 1);
        addFixture(5, 2, {5});
        addFixture(6, 3, {6});
        addFixture(7, 4, {7});
        FixtureModelElement hue;
        hue.flags = FixtureModelElement::HueTableMixing;
        hue.parameters[0] = makeParameter({ParamRange(0, 255, "Dim", ParamRange::Proportional)});
        for (uint32_t f : {1u, 2u, 3u})
            hue.parameters[f] = makeParameter({ParamRange(0, 255, "Mix", ParamRange::Proportional)});
        hue.parameters[23] = makeParameter({ParamRange(0, 255, "Warm")});
        addObject(makeModel(hue, 2), 5);
        // Id 8 stays free here for cases that add a fixture later.
        addFixture(9, 5, {9, 10});
        context.commit();

        editor = std::make_unique<Editor>(&selection, &SelectionSets::effectOrderOfElement,
                                          std::make_unique<RecordingEngine>(log));
        editor->activate();
    }

    void TearDown() override
    {
        editor.reset();
        EditorDatabase::TearDown();
    }

    void selectElements(std::initializer_list<size_t> ids)
    {
        selection.select(ids);
        editor->onSelectionChanged(false, true);
    }

    // The index depends on the current selection and mode values, so look it up again after either
    // changes; -1 means that no range has the name.
    int32_t rangeIndex(uint32_t f, const QString& name) const
    {
        std::vector<EditRangeInfo> ranges;
        editor->editRangesOf(f, ranges);
        for (size_t i = 0; i < ranges.size(); ++i) {
            if (ranges[i].name == name)
                return int32_t(i);
        }
        return -1;
    }

    // Refers into the live cache. An element without a DMX entry or a function its type lacks
    // makes at() throw.
    const ParamState& state(uint32_t element, uint32_t f) const
    {
        return editor->dmxCache().elements.at(element).functions.at(f);
    }

    static EditValue valueAt(int32_t range, int32_t value)
    {
        EditValue v;
        v.rangeIndex = range;
        v.value = value;
        return v;
    }

    FakeSelection selection;
    EngineLog log;
    // Declared after selection and log, which the editor uses, so it would also be destroyed
    // before them.
    std::unique_ptr<Editor> editor;
};

TEST_F(EditorDatabase, RebuildOfEmptyProjectStillAsksForRebuild)
{
    FakeSelection selection;
    EngineLog log;
    Editor editor(&selection, {}, std::make_unique<RecordingEngine>(log));
    // Connected before activate(), which is the call that emits the request.
    CountRecorder rebuilds(&editor, &Editor::rebuildEditorRequest);
    editor.activate();
    EXPECT_EQ(rebuilds.count(), 1);
    EXPECT_TRUE(editor.dmxCache().elements.empty());
    EXPECT_TRUE(editor.functionCache().empty());
    EXPECT_TRUE(editor.functionPresence().none());
}

TEST_F(EditorTest, CachesAndSelection)
{
    // Every non-DALI element has a DMX entry with every function unset.
    EXPECT_EQ(editor->dmxCache().elements.size(), 9u);
    // The nine are 0 to 3, 5 to 7, 9 and 10.
    EXPECT_FALSE(editor->dmxCache().elements.contains(4));
    EXPECT_TRUE(state(0, 9).isUnset());
    EXPECT_TRUE(editor->functionPresence().test(15));

    selectElements({0, 4});
    EXPECT_TRUE(editor->dmxSelection().test(0));
    EXPECT_FALSE(editor->dmxSelection().test(4));
    EXPECT_TRUE(editor->daliSelection().test(4));

    selectElements({5});
    EXPECT_TRUE(editor->functionCache().empty()) << "extra emitters are not edited one by one";
}

TEST_F(EditorTest, EditRangesMergeByLabel)
{
    selectElements({0, 1});
    std::vector<EditRangeInfo> ranges;
    editor->editRangesOf(15, ranges);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0].name, "Open");
    EXPECT_TRUE(ranges[0].flags & EditRange::EDIT_SINGLE);
    EXPECT_EQ(ranges[1].name, "Dots");
    // The widest of the merged ranges counts: 20 - 10 is 10, 40 - 5 is 35.
    EXPECT_EQ(ranges[1].width, 35u);
    EXPECT_FALSE(ranges[1].flags & EditRange::EDIT_SINGLE);

    // Picking "Dots" at its top puts each element at the top of its own range.
    editor->setParameterValue(15, valueAt(1, 65536));
    EXPECT_EQ(state(0, 15).value, 20);
    EXPECT_EQ(state(1, 15).value, 40);
}

TEST_F(EditorTest, FixtureChangesRebuildOnlyForTypeChanges)
{
    CountRecorder rebuilds(editor.get(), &Editor::rebuildEditorRequest);
    const auto before = Archive::get<Fixture>(0);
    Fixture renamed(*before);
    renamed.userId.setName("New");
    Fixture retyped(*before);
    retyped.fixtureType = 1;
    const auto handle = [](const Fixture& f) {
        return Archive::ConstObjectPtr<Archive::ObjectBase>(Archive::ObjectPtr<Fixture>::fromNewObject(new Fixture(f)));
    };
    // Change entries hold the id, the new state and the old state, each as its own object.
    Archive::ArrayChangeSet names{{0, handle(renamed), handle(*before)}};
    editor->processArchiveChanges(names);
    EXPECT_EQ(rebuilds.count(), 0);
    // Two type changes in one set still ask for one rebuild.
    Archive::ArrayChangeSet types{{0, handle(retyped), handle(*before)}, {1, handle(retyped), handle(*before)}};
    editor->processArchiveChanges(types);
    EXPECT_EQ(rebuilds.count(), 1);
}

TEST_F(EditorTest, SelectionRebuildThatStopsKeepsThePreviousSelection)
{
    selectElements({0});
    const FunctionCache before = editor->functionCache();
    // A fixture committed after the caches were built has no DMX entry yet.
    {
        Archive::EditContext context;
        addFixture(8, 0, {8});
        context.commit();
    }
    // Element 1 could be selected, but 8 stops the rebuild. The new selection is dropped whole,
    // not kept up to the failing element.
    selection.select({1, 8});
    EXPECT_FALSE(editor->rebuildSelection());
    EXPECT_TRUE(editor->dmxSelection().test(0));
    EXPECT_FALSE(editor->dmxSelection().test(1));
    EXPECT_EQ(editor->functionCache().size(), before.size());
    EXPECT_EQ(rangeIndex(15, "Dots"), 1);
    std::vector<EditRangeInfo> ranges;
    editor->editRangesOf(15, ranges);
    // Element 1 would have widened Dots to 35.
    EXPECT_EQ(ranges[1].width, 10u) << "still the ranges of element 0 alone";
}

TEST_F(EditorTest, ProviderInstalledOnce)
{
    auto provider = std::make_shared<FakeProvider>();
    Lkel lkel;
    ParamState s;
    s.value = 77;
    // toLkel takes the element first and then the function, so this is intensity 77 of element 0.
    s.toLkel(0, 0, lkel);
    provider->look.elements.push_back(lkel);
    provider->look.setFadeTime(150);
    CountRecorder rebuilds(editor.get(), &Editor::rebuildEditorRequest);
    log.calls.clear();
    editor->setLookProvider(provider);
    EXPECT_EQ(log.calls, (std::vector<QString>{"clear", "space 7", "complete"}));
    EXPECT_EQ(state(0, 0).value, 77);
    EXPECT_EQ(editor->fadeTime(), 150u);
    EXPECT_EQ(rebuilds.count(), 1);
    // Installing the same provider again does nothing: no engine call, no rebuild request.
    editor->setLookProvider(provider);
    EXPECT_EQ(log.calls.size(), 3u);
    EXPECT_EQ(rebuilds.count(), 1);

    // A change of the provider's look reloads it.
    provider->look.elements.clear();
    emit provider->lookChanged();
    EXPECT_TRUE(state(0, 0).isUnset());
}

TEST_F(EditorTest, EditWithoutRangeSpansTheDmxScale)
{
    selectElements({0});
    EditValue v;
    v.value = 65536;
    EXPECT_EQ(editor->setParameterValue(8, v) & Editor::EnteredAtDefault, Editor::EnteredAtDefault);
    EXPECT_EQ(state(0, 8).value, 255);
    v.value = 32768;
    editor->setParameterValue(8, v);
    // 32768 * 255 / 65536 is 127.5 and is cut to 127 here, where the DALI conversion
    // fractionToLevel gives 128.
    EXPECT_EQ(state(0, 8).value, 127);
}

TEST_F(EditorTest, PanEditBringsTiltAtItsDefault)
{
    selectElements({0});
    const int32_t flags = editor->setParameterValue(8, valueAt(0, 0));
    EXPECT_TRUE(flags & Editor::EnteredAtDefault);
    EXPECT_TRUE(state(0, 9).inLook());
    // Tilt takes its type's default 128, though the edit never named function 9.
    EXPECT_EQ(state(0, 9).value, 128);
    EXPECT_FALSE(state(0, 0).inLook()) << "intensity is not in the movement group";
    // A plain change of a function already in the look reports nothing.
    EXPECT_EQ(editor->setParameterValue(8, valueAt(0, 100)), 0);
}

TEST_F(EditorTest, EffectOffsetsSpreadByEffectOrder)
{
    selectElements({0, 1, 2, 3});
    EditValue v;
    v.effectKind = 3;
    v.effectPeriod = 400;
    v.offsetMode = 2;
    EXPECT_TRUE(editor->setParameterValue(0, v) & Editor::EffectInitialised);
    for (uint32_t e = 0; e < 4; ++e) {
        // The period 400 is shared by four elements, 400 / 4 = 100 apart; element 3, with effect
        // order 3, gets offset 300.
        EXPECT_EQ(state(e, 0).effectOffset, e * 100);
        EXPECT_EQ(state(e, 0).elementPeriod, 100u);
        EXPECT_EQ(state(e, 0).effectKind, 3u);
    }
}

TEST_F(EditorTest, WrappingEditRange)
{
    selectElements({6});
    std::vector<EditRangeInfo> ranges;
    editor->editRangesOf(15, ranges);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0].name, "Open");
    EXPECT_EQ(ranges[0].flags & (EditRange::EDIT_WRAP | EditRange::EDIT_CENTRE),
              uint32_t(EditRange::EDIT_WRAP | EditRange::EDIT_CENTRE));
    // From 246 up through 255 and on to 9: 19 steps.
    EXPECT_EQ(ranges[0].width, 9u - 246u + 256u);

    struct Row
    {
        int32_t position;
        uint16_t dmx;
    };
    // The offset is added to 246 and wraps at 256: half of 19 is 9.5, cut to 9, which gives 255;
    // the full 19 gives 265 - 256 = 9.
    for (const Row row : {Row{0, 246}, Row{32768, 255}, Row{65536, 9}}) {
        editor->setParameterValue(15, valueAt(0, row.position));
        EXPECT_EQ(state(6, 15).value, row.dmx) << row.position;
        std::vector<EditValue> back;
        editor->parameterValues(15, back);
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0].rangeIndex, 0);
        // Reading back can miss by one DMX step, 65536 / 19 = 3449. DMX 255 is step 9 and reads
        // about 31043, 1725 below 32768.
        EXPECT_NEAR(back[0].value, row.position, 65536 / 19 + 1);
    }
}

// Both ends of this wrap are single values, 255 and 0, so the ranges have width 0 and the step
// between them is 0 - 255 + 256 = 1. Either end is accepted for a position, but the value read
// back has to stay in 0 to 65536.
TEST_F(EditorTest, WrapOfSingleValuesDoesNotDivideByZero)
{
    selectElements({7});
    ASSERT_EQ(rangeIndex(15, "Open"), 0);
    for (const int32_t position : {0, 1, 32768, 65535, 65536}) {
        editor->setParameterValue(15, valueAt(0, position));
        const uint16_t dmx = state(7, 15).value;
        EXPECT_TRUE(dmx == 0 || dmx == 255) << position;
        std::vector<EditValue> back;
        editor->parameterValues(15, back);
        ASSERT_EQ(back.size(), 1u);
        EXPECT_GE(back[0].value, 0);
        EXPECT_LE(back[0].value, 65536);
    }
}

TEST_F(EditorTest, SpinModeSwapsTheValueFunctionsRanges)
{
    selectElements({0});
    EXPECT_EQ(rangeIndex(11, "Red"), 0);
    // Position 0 puts the mode at 128, the first value of its spin range.
    const int32_t flags = editor->setParameterValue(10, valueAt(rangeIndex(10, "Rotate spin>"), 0));
    EXPECT_TRUE(flags & Editor::PartnerRangesChanged);
    std::vector<EditRangeInfo> ranges;
    editor->editRangesOf(11, ranges);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].name, "Rotate spin>");
    // One range over the full scale, 0 to 255, stands in for Red and Blue.
    EXPECT_EQ(ranges[0].width, 255u);

    // The colour value reads back on the spin choice.
    editor->setParameterValue(11, valueAt(0, 65536));
    std::vector<EditValue> back;
    editor->parameterValues(11, back);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].rangeIndex, 0);

    // Releasing the mode brings back the ranges of the default mode range.
    EXPECT_TRUE(editor->releaseFunction(10) & Editor::PartnerRangesChanged);
    EXPECT_EQ(rangeIndex(11, "Red"), 0);
    EXPECT_EQ(rangeIndex(11, "Blue"), 1);
}

// A release is a message to the engine only: the preview holds one release element, and the saved
// look has no trace of the function.
TEST_F(EditorTest, ReleasedFunctionIsAbsentFromTheSavedLook)
{
    selectElements({0});
    editor->setParameterValue(0, valueAt(0, 65536));
    log.looks.clear();
    EXPECT_EQ(editor->releaseFunction(0), Editor::EnteredAtDefault);
    ASSERT_EQ(log.looks.size(), 1u);
    ASSERT_EQ(log.looks[0].elements.size(), 1u);
    EXPECT_EQ(log.looks[0].elements[0].getType(), Lkel::LKEL_RELEASE);
    Look saved;
    editor->saveToLook(saved);
    EXPECT_EQ(saved.elements.size(), 0u) << "no intensity; nothing else was edited";
}

// Exercises LkelSet alone: both entries are for element 0 and function 8, so the second takes the
// place of the first.
TEST_F(EditorTest, PreviewCarriesOnlyTheLatestElement)
{
    selectElements({0});
    log.looks.clear();
    LkelSet set;
    for (uint16_t v : {10, 20}) {
        ParamState s;
        s.value = v;
        Lkel lkel;
        s.toLkel(0, 8, lkel);
        set.insertOrReplace(lkel);
    }
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set.elements()[0].valueOrId(), 20);
}

TEST_F(EditorTest, LoadingPassesOverStrayElements)
{
    Look look;
    const auto push = [&](uint16_t element, uint8_t f, uint16_t value) {
        ParamState s;
        s.value = value;
        Lkel lkel;
        s.toLkel(element, f, lkel);
        look.elements.push_back(lkel);
    };
    // The strays stand between valid elements, so the values after them show that loading goes on.
    push(0, 0, 11);
    push(0, 4, 99);   // a function the element does not have
    push(0, 8, 12);
    push(4, 0, 13);   // a DALI element: no DMX entry
    push(6, 15, 14);
    editor->loadLook(look);
    EXPECT_EQ(state(0, 0).value, 11);
    EXPECT_EQ(state(0, 8).value, 12);
    EXPECT_EQ(state(6, 15).value, 14);
    // An edit of pan would bring tilt in; loading pan does not.
    EXPECT_TRUE(state(0, 9).isUnset());
    Look saved;
    editor->saveToLook(saved);
    EXPECT_EQ(saved.elements.size(), 3u);

    // An empty look unsets the values but keeps the nine entries.
    editor->loadLook(Look());
    for (const auto& [id, element] : editor->dmxCache().elements) {
        EXPECT_TRUE(element.empty);
        for (const auto& [f, s] : element.functions)
            EXPECT_TRUE(s.isUnset());
    }
    EXPECT_EQ(editor->dmxCache().elements.size(), 9u);
}

TEST_F(EditorTest, FadeTimeAndUndo)
{
    selectElements({0});
    Recorder<int> modified(editor.get(), &Editor::lookModified);
    Recorder<uint32_t> fades(editor.get(), &Editor::fadeTimeChanged);
    // Setting the value it already has sends no signal.
    editor->setFadeTime(editor->fadeTime());
    EXPECT_EQ(modified.count(), 0);
    EXPECT_EQ(fades.count(), 0);

    Look stored;
    // Taken before the edits, so it is the state that undo has to restore.
    editor->saveToLook(stored);
    editor->setParameterValue(8, valueAt(0, 65536));
    editor->setFadeTime(300);
    EXPECT_EQ(fades.count(), 1);
    const int modifiedBefore = modified.count();
    const int32_t sequence = editor->sequenceNumber();

    // Undo: the stored state comes back, the command keeps the edited one.
    editor->applyLookCommand(stored);
    EXPECT_FALSE(state(0, 8).inLook());
    EXPECT_EQ(fades.count(), 2);
    // A command changes the look without lookModified or a new sequence number, so it does not
    // report itself as an edit.
    EXPECT_EQ(modified.count(), modifiedBefore);
    EXPECT_EQ(editor->sequenceNumber(), sequence);
    // The call swaps: the edited look, with fade time 300, is now in stored, so the same call
    // again is redo.
    EXPECT_EQ(stored.fadeTime(), 300u);
    // Redo.
    editor->applyLookCommand(stored);
    EXPECT_EQ(state(0, 8).value, 255);
}

// Two pan edits share a number and the tilt edit gets another, so edits of one function in a row
// can be told from a change of function.
TEST_F(EditorTest, SequenceNumberMovesWithTheEditedFunction)
{
    selectElements({0});
    Recorder<int> modified(editor.get(), &Editor::lookModified);
    editor->setParameterValue(8, valueAt(0, 100));
    editor->setParameterValue(8, valueAt(0, 200));
    ASSERT_EQ(modified.count(), 2);
    EXPECT_EQ(modified.values[0], modified.values[1]);
    editor->setParameterValue(9, valueAt(0, 200));
    EXPECT_NE(modified.values[2], modified.values[1]);
}

TEST(EditorRanges, DefaultEditRange)
{
    const auto single = uint32_t(EditRange::EDIT_SINGLE);
    struct Row
    {
        std::vector<EditRangeInfo> ranges;
        int32_t expected;
    };
    // Expected is the first range that is not a single value, here C at 2, or B at 1, which is
    // marked EDIT_DEFAULT; among single values alone the first, or the one without a name; and -1
    // for an empty list.
    const Row rows[] = {
        {{{"A", 0, single}, {"B", 0, single}, {"C", 190, 0}}, 2},
        {{{"A", 0, single}, {"B", 5, EditRange::EDIT_DEFAULT}, {"C", 190, 0}}, 1},
        {{{"A", 0, single}, {"B", 0, single}}, 0},
        {{{"A", 0, single}, {"", 0, single}}, 1},
        {{}, -1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Editor::defaultEditRange(row.ranges), row.expected);
}

TEST_F(EditorTest, EditReportsWhatItWroteBeforeAnError)
{
    selectElements({0});
    EditRange range;
    range.name = "Pan";
    range.elements.set(0);
    range.elements.set(1500);  // not in the DMX cache
    LkelSet set;
    // Element 0 comes before 1500 and is written; the failure ends the work, but the returned
    // flags and the set keep what was done.
    const int32_t flags = editor->applyEditValues(set, EditPart{8, valueAt(0, 65536), &range});
    EXPECT_TRUE(flags & Editor::EnteredAtDefault) << "element 0 was written before the error";
    EXPECT_FALSE(set.empty());
    EXPECT_EQ(state(0, 8).value, 255);
}

TEST_F(EditorTest, ConvertingALookAfterATypeChange)
{
    // Element 0's type gets a narrower intensity range and a different pan.
    Look look;
    for (const auto& [f, value] : {std::pair{0u, uint16_t(255)}, std::pair{8u, uint16_t(100)}}) {
        ParamState s;
        s.value = value;
        Lkel lkel;
        s.toLkel(0, uint8_t(f), lkel);
        look.elements.push_back(lkel);
    }
    Archive::EditContext context;
    FixtureModel changed(*Archive::get<FixtureModel>(0));
    changed.elements[0].parameters[0].ranges = {ParamRange(0, 100, "Dim", ParamRange::Proportional)};
    changed.elements[0].parameters[8].ranges = {ParamRange(0, 127, "Pan")};
    *Archive::edit<FixtureModel>(0) = changed;
    // Built while the context is open, so it sees the changed type before any commit.
    DmxCache cache;
    cache.build();
    cache.loadLook(look, true);
    // 255 was the top of 0 to 255 and becomes the top of 0 to 100.
    EXPECT_EQ(cache.elements.at(0).functions.at(0).value, 100) << "same place in the new range";
    // Pan 100 would still fit into 0 to 127, yet it is not carried over.
    EXPECT_TRUE(cache.elements.at(0).functions.at(8).isUnset()) << "a changed pan is dropped";
    Look written;
    cache.writeToLook(written);
    EXPECT_EQ(written.elements.size(), 1u);
}

TEST_F(EditorTest, GroupEditCapturesOutputAndColourEditReleasesIt)
{
    selectElements({9});
    ASSERT_TRUE(editor->directColourElements().contains(5));
    EXPECT_EQ(editor->directColourParameters().at(5), (std::set<uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(editor->selectionDirectColourState().state, UniformState::Uniform);
    EXPECT_TRUE(editor->selectionDirectColourState().value);

    // One function is edited, but the element was not live, so its other functions come in with
    // the engine's current output.
    EXPECT_EQ(editor->setGroupParameterValue(5, 1, 32768), Editor::EffectInitialised | Editor::EnteredAtDefault);
    // A group edit rounds, 127.5 to 128, where setParameterValue cuts to 127.
    EXPECT_EQ(state(9, 1).value, 128);
    EXPECT_EQ(state(9, 0).value, 200) << "the engine's output was captured";
    EXPECT_TRUE(state(9, 23).inLook()) << "the extra emitter too";
    const UniformState live = editor->selectionLiveState();
    EXPECT_EQ(live.state, UniformState::Uniform);
    EXPECT_TRUE(live.value);

    Editor::ColourValues values;
    editor->collectCachedValues(values);
    // Level 128 as a fraction is 32896.
    EXPECT_EQ(values[5][1], (std::set<int32_t>{128 * 65536 / 255}));

    // A colour edit hands the captured emitters back.
    log.calls.clear();
    IcmyEdit edit;
    edit.cyan = valueAt(0, 0);
    edit.magenta = valueAt(0, 0);
    edit.yellow = valueAt(0, 0);
    // All three components are given, so the element leaves the live state and function 23 is
    // released instead of being kept at the captured level.
    editor->applyIcmyEdit(edit, true, false);
    EXPECT_EQ(state(9, 23).flags, ParamState::Released);
    EXPECT_FALSE(editor->dmxCache().elements.at(9).live);
    EXPECT_EQ(state(9, 1).value, 0);
    EXPECT_EQ(log.calls, (std::vector<QString>{"partial", "wait"}));
}

TEST_F(EditorTest, ColourEffectCopiesItsNeighbour)
{
    selectElements({9});
    EditValue magenta;
    magenta.effectKind = 4;
    magenta.effectPeriod = 600;
    magenta.effectSize = 1000;
    editor->setParameterValue(2, magenta);
    EditValue cyan;
    cyan.effectKind = 4;
    // Only the kind is given for cyan; period and size come from magenta, which runs the same
    // kind.
    EXPECT_TRUE(editor->setParameterValue(1, cyan) & Editor::EffectInitialised);
    EXPECT_EQ(state(9, 1).effectPeriod, 600u);
    EXPECT_EQ(state(9, 1).effectSize, 1000u);
    // One selected element, so the element period is the full 600.
    EXPECT_EQ(state(9, 1).elementPeriod, 600u);
}

TEST_F(EditorTest, EditableFunctionsFollowCategories)
{
    selectElements({0});
    bitvector result(64);
    // 0x2 is the category of pan and tilt, functions 8 and 9.
    editor->editableFunctions(0x2, result);
    EXPECT_TRUE(result.none()) << "nothing is editable without a look";
    editor->setLookProvider(std::make_shared<FakeProvider>());
    editor->editableFunctions(0x2, result);
    EXPECT_TRUE(result.test(8));
    EXPECT_TRUE(result.test(9));
    EXPECT_EQ(result.count(), 2u);
}

TEST_F(EditorTest, CustomLabelChangesOfSelectedElementsRebuild)
{
    selectElements({0});
    CountRecorder rebuilds(editor.get(), &Editor::rebuildEditorRequest);
    const auto handle = [](const FixtureElement& e) {
        return Archive::ConstObjectPtr<Archive::ObjectBase>(
            Archive::ObjectPtr<FixtureElement>::fromNewObject(new FixtureElement(e)));
    };
    // The unselected element goes first because the recorder counts up: 0 after element 1, then 1
    // after element 0.
    for (const Archive::ObjectId id : {Archive::ObjectId(1), Archive::ObjectId(0)}) {
        const auto before = Archive::get<FixtureElement>(id);
        FixtureElement labelled(*before);
        labelled.setRangeLabelOverride(15, 1, "Spots");
        editor->processElementChanges({{id, handle(labelled), handle(*before)}});
        EXPECT_EQ(rebuilds.count(), id == 0 ? 1 : 0);
    }
}

TEST_F(EditorTest, SuspendedPreview)
{
    selectElements({0});
    log.calls.clear();
    editor->setPreviewSuspended(true);
    EXPECT_TRUE(log.calls.empty()) << "nothing plays without a provider";
    editor->setPreviewSuspended(false);
    editor->setLookProvider(std::make_shared<FakeProvider>());
    log.calls.clear();
    editor->setPreviewSuspended(true);
    Recorder<int> modified(editor.get(), &Editor::lookModified);
    editor->setParameterValue(8, valueAt(0, 100));
    EXPECT_EQ(modified.count(), 1);
    editor->setPreviewSuspended(false);
    // The first clear comes from suspending and the other two calls from resuming; the edit in
    // between sends nothing, though it is reported as modified.
    EXPECT_EQ(log.calls, (std::vector<QString>{"clear", "clear", "complete"}));
    ASSERT_FALSE(log.looks.empty());
    EXPECT_EQ(log.looks.back().elements.size(), 2u) << "pan and tilt";
}

TEST_F(EditorTest, LoadedModeValueMovesItsPartnersRanges)
{
    selectElements({0});
    Look look;
    ParamState mode;
    mode.value = 200;  // inside "Rotate spin>"
    Lkel lkel;
    mode.toLkel(0, 10, lkel);
    look.elements.push_back(lkel);
    // No edit of the mode happens here, so loading itself has to choose the ranges of function 11
    // from the value 200.
    editor->loadLook(look);
    std::vector<EditRangeInfo> ranges;
    editor->editRangesOf(11, ranges);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].name, "Rotate spin>");

    editor->loadLook(Look());
    EXPECT_EQ(rangeIndex(11, "Red"), 0);
    EXPECT_EQ(rangeIndex(11, "Blue"), 1);
}

TEST_F(EditorTest, CacheBuildRejectsElementsBeyondTheType)
{
    Archive::EditContext context;
    // The second element has no counterpart in type 0, and the build has to throw, not read past
    // the type's elements.
    addFixture(8, 0, {8, 11});  // two elements, a type of one
    DmxCache cache;
    EXPECT_THROW(cache.build(), std::out_of_range);
}

} // namespace editor_test_cases
