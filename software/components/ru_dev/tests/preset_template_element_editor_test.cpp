/*
 * Tests the editor that shows and changes the preset template of the selected timeline elements.
 * An edit in presets goes through CommandEditor::modifyElements, which pushes a command on the
 * undo stack; the command reports to the row model, whose elementsChanged signal leads back to
 * presets. The fixture supplies two coloured elements and a white one, so that a selection can
 * share a template or mix two. Expectations compare what the editor reports with the data in the
 * timeline and count the undo steps.
 */
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtTest/QSignalSpy>

#include "preset_template_test_support.h"
#include "ru_dev/presets/preset_building_blocks.h"
#include "ru_dev/presets/single_colour_preset_templates.h"
#include "ru_dev/timeline/preset_template_element_editor.h"
#include "ru_dev/timeline/timeline_el_commands.h"
#include "ru_dev/timeline/timeline_el_editor.h"
#include "ru_dev/timeline/timeline_row_model.h"
#include "timeline_test_support.h"

namespace preset_template_element_editor_test {
namespace {

using namespace PresetTemplates;
using namespace timeline_test;

// Supplies fixed rows whose keys are the targets that the fixture's elements are linked to.
class OneRowModel : public TimelineRowModel
{
protected:
    std::vector<FixOrGroupKey> rowKeys() override { return {target(2, 1), target(2, 2)}; }
};

// Accepts any template for any element, so no test here depends on which templates a target would
// take.
class AcceptingPresetEditor : public ElementEditor
{
public:
    using ElementEditor::ElementEditor;
    bool acceptsPresetTemplate(PresetTemplateId, const TimelineEl&) const override { return true; }
};

// Pushes every change as one modify command whose merge key is the given one, as the
// application's editor does with its merge steps.
class CommandEditor : public TimelineElEditor
{
public:
    // presets receives *this while m_undo, declared after it, is not yet bound. Its constructor
    // must therefore not start a change, which would end in modifyElements and use m_undo.
    CommandEditor(TimelineRowModel* model, const Library& library, UndoManager& undo)
        : TimelineElEditor(model), presets(library, *this), m_undo(undo)
    {
        // Passing the ids on lets presets track an element again after a command has altered it,
        // including one that presets itself set off.
        connect(model, &TimelineRowModel::elementsChanged, this,
                [this](const bitvector& ids) { presets.onElementsChanged(ids); });
    }

    // Runs the change on a copy of each selected element and leaves the writing to the command.
    // Copies that come out equal are dropped, and with none left nothing is pushed, so an edit
    // without effect makes no undo step.
    void modifyElements(const QString& text, const std::function<void(unsigned, TimelineEl&)>& change,
                        int mergeKey) override
    {
        std::map<unsigned, TimelineEl> records;
        for (size_t id = selection().find_first(); id != bitvector::npos; id = selection().find_next(id)) {
            TimelineEl copy = elementData(uint32_t(id));
            change(unsigned(id), copy);
            if (!(copy == elementData(uint32_t(id))))
                records.emplace(unsigned(id), copy);
        }
        if (records.empty())
            return;
        auto* command = new ModifyTimelineElCommand(timelineId(), records, text, mergeKey);
        // Set before the push, because pushing applies the change at once and the row model has to
        // hear of it.
        command->setCallback(rowModel());
        m_undo.push(command);
    }

    AcceptingPresetEditor presets;

protected:
    void onTimelineChanged() override { presets.updateActionsVisibility(); }
    void onSelectionChanged() override { presets.onSelectionChanged(); }

private:
    UndoManager& m_undo;
};

class PresetTemplateElementEditorTest : public TimelineTest
{
protected:
    void SetUp() override
    {
        TimelineTest::SetUp();
        library.add<SingleColourPresetTemplate>("Single colour");
        library.add<WhitePresetTemplate>("White");
        // The numbers have to be given before presetElement runs, since it finds its template by
        // number.
        library.setNumber(0, COLOUR);
        library.setNumber(1, WHITE);
        colour1 = addElement(presetElement(COLOUR, target(2, 1)), 1000);
        colour2 = addElement(presetElement(COLOUR, target(2, 2)), 1000);
        white = addElement(presetElement(WHITE, target(2, 1)), 3000);
        model.setTimeline(TIMELINE);
    }

    TimelineEl presetElement(PresetTemplateId number, const FixOrGroupKey& key)
    {
        TimelineEl el;
        el.linkedRows = {key};
        library.createPresetTemplate(number)->setDefaults(el.value);
        return el;
    }
    // Reads from the timeline through a fresh template instance, bypassing the editor, so an
    // expectation sees what was written and not what the editor holds.
    QVariant stored(uint32_t id, PropertyKey key)
    {
        const TimelineEl& el = timeline()->elementData(id);
        return library.createPresetTemplate(el.value.templateNumber)->value(el.value, key);
    }

    static constexpr PresetTemplateId COLOUR = 4;
    static constexpr PresetTemplateId WHITE = 7;
    static constexpr PropertyKey COLOUR_KEY{Colour, 0};
    static constexpr PropertyKey INTENSITY_KEY{Intensity, 0};
    static constexpr PropertyKey TEMPERATURE_KEY{Temperature, 0};

    preset_test::TestLibrary library;
    uint32_t colour1 = 0;
    uint32_t colour2 = 0;
    uint32_t white = 0;
    OneRowModel model;
    // Declared after library and model, which it refers to, so it is destroyed before them.
    CommandEditor editor{&model, library, undo};
};

TEST_F(PresetTemplateElementEditorTest, AMixedSelectionHasNoTemplate)
{
    AbstractEditor& presets = editor.presets;
    QSignalSpy ids(&presets, &AbstractEditor::presetTemplateIdChanged);
    QSignalSpy properties(&presets, &AbstractEditor::propertiesChanged);
    editor.select(colour1, 5);
    EXPECT_EQ(presets.presetTemplateId(), COLOUR);
    EXPECT_EQ(presets.properties().size(), 1u);
    EXPECT_TRUE(presets.resetAction()->isEnabled());
    EXPECT_EQ(presets.value(COLOUR_KEY), stored(colour1, COLOUR_KEY));
    // Called with 1, select keeps colour1 selected. The two elements have different templates, so
    // the editor has nothing common to show and disables both actions.
    editor.select(white, 1);
    EXPECT_EQ(presets.presetTemplateId(), NO_TEMPLATE_ID);
    EXPECT_TRUE(presets.properties().empty());
    EXPECT_FALSE(presets.resetAction()->isEnabled());
    EXPECT_FALSE(presets.randomiseAction()->isEnabled());
    // One signal per selection: first to COLOUR, then to NO_TEMPLATE_ID, which is the entry at
    // position 1.
    ASSERT_EQ(ids.count(), 2);
    EXPECT_EQ(ids.at(1).at(0).value<PresetTemplateId>(), NO_TEMPLATE_ID);
    EXPECT_EQ(properties.count(), 2);
}

TEST_F(PresetTemplateElementEditorTest, ASingleElementGetsBackWhatItHadUnderATemplate)
{
    editor.select(colour1, 5);
    const RGBData red = presetColour(10, 20, 30);
    editor.presets.setValue(COLOUR_KEY, QVariant::fromValue(red));
    const QVariant edited = stored(colour1, COLOUR_KEY);
    editor.presets.setPresetTemplateId(WHITE);
    EXPECT_EQ(timeline()->elementData(colour1).value.templateNumber, WHITE);
    EXPECT_EQ(editor.presets.presetTemplateId(), WHITE) << "the changed element was tracked again";
    // The kind has to change along with the number, or the record would be read as that of another
    // template.
    EXPECT_EQ(timeline()->elementData(colour1).kind(), 8);
    editor.presets.setPresetTemplateId(COLOUR);
    EXPECT_EQ(stored(colour1, COLOUR_KEY), edited) << "the remembered value, not the defaults";

    // Two elements are selected from here on. Leaving COLOUR then remembers nothing new, so both
    // get the colour kept from the single edit, even colour2, which never had it.
    editor.select(colour2, 1);
    editor.presets.setPresetTemplateId(WHITE);
    editor.presets.setPresetTemplateId(COLOUR);
    EXPECT_EQ(stored(colour2, COLOUR_KEY), edited) << "the older remembered value";
    editor.presets.clearRememberedValues();
    editor.presets.setPresetTemplateId(WHITE);
    editor.presets.setPresetTemplateId(COLOUR);
    EXPECT_NE(stored(colour1, COLOUR_KEY), edited) << "nothing remembered for two elements: the defaults";
    EXPECT_EQ(stored(colour1, COLOUR_KEY), stored(colour2, COLOUR_KEY));
}

TEST_F(PresetTemplateElementEditorTest, EditsOfOnePropertyEntryMergeIntoOneStep)
{
    editor.select(white, 5);
    const int before = stack().count();
    // Both edits share a merge key, so the second is folded into the first and the count grows by
    // one. Temperature has another key and makes the second step.
    editor.presets.setValue(INTENSITY_KEY, 0.25);
    editor.presets.setValue(INTENSITY_KEY, 0.5);
    EXPECT_EQ(stack().count() - before, 1);
    EXPECT_EQ(stack().command(stack().count() - 1)->text(), QStringLiteral("Set Intensity"));
    editor.presets.setValue(TEMPERATURE_KEY, 30);
    EXPECT_EQ(stack().count() - before, 2) << "another property starts a step";

    editor.presets.resetAction()->trigger();
    EXPECT_EQ(stack().count() - before, 3);
    EXPECT_EQ(stack().command(stack().count() - 1)->text(), QStringLiteral("Reset Preset to Defaults"));
    // The elements already hold the defaults, so modifyElements finds equal copies and returns
    // before pushing.
    editor.presets.resetAction()->trigger();
    EXPECT_EQ(stack().count() - before, 3) << "defaults again change nothing";

    editor.presets.randomiseAction()->trigger();
    const QVariant first = stored(white, INTENSITY_KEY);
    editor.presets.randomiseAction()->trigger();
    // Up from 3 to 5: two random draws in a row are not merged, so each can be undone by itself.
    EXPECT_EQ(stack().count() - before, 5);
    EXPECT_EQ(stack().command(stack().count() - 1)->text(), QStringLiteral("Randomise Preset Parameters"));
    Q_UNUSED(first);
}

TEST_F(PresetTemplateElementEditorTest, TheActionsShowWhileATimelineIsShown)
{
    model.clear();
    EXPECT_FALSE(editor.presets.resetAction()->isVisible());
    EXPECT_FALSE(editor.presets.randomiseAction()->isVisible());
    model.setTimeline(TIMELINE);
    EXPECT_TRUE(editor.presets.resetAction()->isVisible());
    // Visible yet disabled: visibility follows the timeline, being enabled follows the selection,
    // which is empty here.
    EXPECT_FALSE(editor.presets.resetAction()->isEnabled());
    EXPECT_EQ(editor.presets.resetAction()->text(), QStringLiteral("Reset to defaults"));
    EXPECT_EQ(editor.presets.randomiseAction()->toolTip(), QStringLiteral("Generate random settings for this preset"));
}

} // namespace
} // namespace preset_template_element_editor_test
