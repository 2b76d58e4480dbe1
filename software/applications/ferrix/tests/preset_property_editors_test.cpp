/*
 * Checks the editor widgets that stand between a preset's stored property values and the controls
 * a user works with. Each test puts values into a fake controller, builds one or more editors on
 * it, compares what the controls show, then changes a control and inspects the recorded writes.
 * Two rules run through the tests: showing a value writes nothing, and a user's change is stored
 * in the property's own unit and type. The fake sends no signal when its values are set, so a test
 * that changes them later has to call refresh() itself.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include <QtTest/QTest>

#include "korvel_widgets/colour/colour_palette.h"
#include "korvel_widgets/colour/colour_slider.h"
#include "widgets/scene/cards/zelvo_colour_picker_widget.h"
#include "widgets/scene/presets/preset_property_editors.h"

namespace preset_property_editors_test {

using namespace PresetTemplates;
using namespace std::chrono_literals;

// A controller that keeps values by key and records every write.
class FakeController : public AbstractEditor
{
public:
    void setPresetTemplateId(PresetTemplateId) override {}
    // A key that was never stored, or was erased, yields an invalid QVariant; the colour count
    // test relies on that to see how an editor handles a missing value.
    QVariant value(const PropertyKey& key) const override
    {
        const auto found = values.find(key.merged());
        return found == values.end() ? QVariant() : found->second;
    }
    // The write is logged and also stored, so an editor that reads its value back after writing
    // sees the new one.
    void setValue(const PropertyKey& key, const QVariant& value) override
    {
        writes.push_back({key, value});
        values[key.merged()] = value;
    }
    PropertyDescriptions properties() const override { return {}; }

    // Sets a value without logging it, which keeps writes limited to what the editors did
    // themselves.
    void put(uint16_t type, uint16_t index, const QVariant& value) { values[PropertyKey{type, index}.merged()] = value; }

    // Keyed by the merged type and index, so the steps of one type, such as {COLOUR, 0} and
    // {COLOUR, 1}, keep separate values.
    std::map<uint32_t, QVariant> values;
    std::vector<std::pair<PropertyKey, QVariant>> writes;

private:
    void randomise() override {}
    void resetToDefaults() override {}
};

// Fixes everything but the three channels, so that comparing two results compares the colour
// alone. The fixed arguments match what converting a QColor gives, as the comparison of step 1 in
// the colour test needs.
constexpr RGBData complete(uint8_t r, uint8_t g, uint8_t b)
{
    return RGBData(r, g, b, 255, RGBData::NEUTRAL_LEVEL, RGBData::COMPLETE);
}

// Types as in the property name table.
constexpr uint16_t COLOUR = 1;
constexpr uint16_t COLOUR_COUNT = 2;
constexpr uint16_t TEMPERATURE = 3;
constexpr uint16_t INTENSITY = 9;
constexpr uint16_t LOOP_TIME = 10;
constexpr uint16_t REPEAT_COUNT = 14;
constexpr uint16_t SCALE = 16;
constexpr uint16_t STYLE = 20;

// Replaces the field's content as a user would. Without selectAll() the text would be inserted
// into the old value, and without Return the line edit would not finish the edit.
void typeAndFinish(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// Typed text counts as seconds while the property is in milliseconds: "20" means 20000, is cut to
// the maximum of 10000 and shown again as 10000, whereas "5" is within 100 to 10000 and is stored
// as 5000.
TEST(TimePropertyEditorWidget, ATimeAboveTheMaximumIsStoredAsTheMaximumAndShown)
{
    FakeController controller;
    controller.put(LOOP_TIME, 0, QVariant::fromValue(std::chrono::milliseconds(2000)));
    TimePropertyEditorWidget editor(&controller, TimeProperty{{LOOP_TIME, 0}, 100, 10000});
    editor.show();
    editor.refresh();
    EXPECT_EQ(editor.control()->time(), 2000);
    ASSERT_TRUE(controller.writes.empty()) << "a refresh never writes";

    typeAndFinish(editor.control(), QStringLiteral("20"));
    ASSERT_FALSE(controller.writes.empty());
    const QVariant stored = controller.writes.back().second;
    // The type is compared before the value because value<>() may convert; a plain number in the
    // store would break readers that expect milliseconds.
    ASSERT_EQ(stored.metaType(), QMetaType::fromType<std::chrono::milliseconds>());
    EXPECT_EQ(stored.value<std::chrono::milliseconds>(), 10000ms);
    EXPECT_EQ(editor.control()->time(), 10000) << "the field shows what was stored";

    // Cleared so that the next back() cannot be the write left from the first entry.
    controller.writes.clear();
    typeAndFinish(editor.control(), QStringLiteral("5"));
    ASSERT_FALSE(controller.writes.empty());
    EXPECT_EQ(controller.writes.back().second.value<std::chrono::milliseconds>(), 5000ms);
    EXPECT_EQ(editor.control()->time(), 5000);
}

// Pins the order of the two limits for a range whose ends are swapped. Typing "2" gives 2000, the
// maximum lowers it to 1000 and the minimum then raises it to 3000; applied the other way round,
// the result would be 1000.
TEST(TimePropertyEditorWidget, TheMinimumWinsOverAMaximumBelowIt)
{
    FakeController controller;
    TimePropertyEditorWidget editor(&controller, TimeProperty{{LOOP_TIME, 0}, 3000, 1000});
    editor.show();
    typeAndFinish(editor.control(), QStringLiteral("2"));
    ASSERT_FALSE(controller.writes.empty());
    EXPECT_EQ(controller.writes.back().second.value<std::chrono::milliseconds>(), 3000ms);
}

// The editor is described by {COLOUR, 0} alone, yet it takes its number of steps from
// {COLOUR_COUNT, 0}. The three steps cover a stored RGBData, a QColor that converts, and a string
// that does not.
TEST(ColourPropertyEditorWidget, StepsFollowTheColourCountAndEachStepStoresAtItsIndex)
{
    FakeController controller;
    ColourPalette palette;
    ZelvoColourPickerWidget picker(&palette);
    controller.put(COLOUR_COUNT, 0, QVariant(3u));
    controller.put(COLOUR, 0, QVariant::fromValue(complete(255, 0, 0)));
    controller.put(COLOUR, 1, QVariant::fromValue(QColor(0, 255, 0)));  // converted
    controller.put(COLOUR, 2, QVariant(QStringLiteral("not a colour")));
    ColourPropertyEditorWidget editor(&controller, ColourProperty{{COLOUR, 0}, ColourProperty::WITH_TEMPERATURE},
                                      &picker);
    EXPECT_EQ(editor.labelPlacement(), AbstractPropertyEditor::LabelAbove);
    EXPECT_EQ(editor.control()->colourPicker(), &picker);
    EXPECT_TRUE(editor.control()->offersTemperature());
    editor.refresh();
    ZelvoColourChaseEditor* chase = editor.control();
    ASSERT_EQ(chase->stepCount(), 3);
    EXPECT_EQ(chase->stepColour(0), complete(255, 0, 0));
    EXPECT_EQ(chase->stepColour(1), complete(0, 255, 0));
    EXPECT_EQ(chase->stepColour(2), RGBData()) << "no conversion: the default colour";
    EXPECT_TRUE(controller.writes.empty());

    // Changing one step makes exactly one write, at the base key's type with the step as index;
    // the neighbouring steps are not stored again.
    chase->setStepColour(2, complete(1, 2, 3));
    ASSERT_EQ(controller.writes.size(), 1u);
    EXPECT_EQ(controller.writes[0].first, (PropertyKey{COLOUR, 2}));
    EXPECT_EQ(controller.writes[0].second.value<RGBData>(), complete(1, 2, 3));

    // With the count gone the controller returns an invalid variant, and the editor falls back to
    // one step instead of none.
    controller.values.erase(PropertyKey{COLOUR_COUNT, 0}.merged());
    editor.refresh();
    EXPECT_EQ(chase->stepCount(), 1) << "an invalid count gives one step";
}

// The description is in fractions and the box in percent, a factor of 100 on every figure but the
// decimals: 0.0 to 1.0 in steps of 0.01 becomes 0 to 100 in steps of 1, and a stored 0.5 shows as
// 50.
TEST(PercentPropertyEditorWidget, ShowsPercentAndStoresFractions)
{
    FakeController controller;
    controller.put(SCALE, 0, QVariant(0.5));
    PercentPropertyEditorWidget editor(&controller, PercentProperty{{SCALE, 0}, 0.0, 1.0, 0.01, 0});
    QDoubleSpinBox* box = editor.control();
    EXPECT_EQ(box->minimum(), 0.0);
    EXPECT_EQ(box->maximum(), 100.0);
    EXPECT_EQ(box->singleStep(), 1.0);
    EXPECT_EQ(box->decimals(), 0);
    EXPECT_EQ(box->suffix(), QStringLiteral("%"));
    EXPECT_EQ(box->value(), 50.0) << "shown at construction";
    EXPECT_TRUE(controller.writes.empty());

    // A change of the box is divided by 100 on its way back, so 25 is stored as 0.25.
    box->setValue(25);
    ASSERT_EQ(controller.writes.size(), 1u);
    EXPECT_DOUBLE_EQ(controller.writes[0].second.toDouble(), 0.25);
}

// The value starts at its maximum of 10, so one step up has to land on the minimum of 1. Without
// wrapping the box would stay at 10 and there would be no write to find.
TEST(UnsignedIntegerPropertyEditorWidget, WrapsWhenTheDescriptionSaysSo)
{
    FakeController controller;
    controller.put(REPEAT_COUNT, 0, QVariant(10u));
    UnsignedIntegerPropertyEditorWidget editor(&controller, UnsignedIntegerProperty{{REPEAT_COUNT, 0}, 1, 10, true});
    EXPECT_EQ(editor.control()->value(), 10);
    editor.control()->stepBy(1);
    ASSERT_EQ(controller.writes.size(), 1u);
    EXPECT_EQ(controller.writes[0].second, QVariant(1u));
    // Comparing variants can treat an int and a uint of equal value as the same, so the stored
    // type needs a check of its own.
    EXPECT_EQ(controller.writes[0].second.metaType(), QMetaType::fromType<uint>());
}

// Items are matched by their data and not by their position: 2 selects index 1, and 5, which no
// item carries, clears the selection to -1 without touching the stored value.
TEST(DiscretePropertyEditorWidget, TheItemWhoseDataMatchesOrNone)
{
    FakeController controller;
    controller.put(STYLE, 0, QVariant(2u));
    DiscretePropertyEditorWidget editor(&controller,
                                        DiscreteProperty{{STYLE, 0}, {{1, "Smooth"}, {2, "Snap"}, {7, "Bounce"}}});
    editor.refresh();
    EXPECT_EQ(editor.control()->currentIndex(), 1);
    EXPECT_EQ(editor.control()->itemText(2), QStringLiteral("Bounce"));
    controller.put(STYLE, 0, QVariant(5u));
    editor.refresh();
    EXPECT_EQ(editor.control()->currentIndex(), -1);
    EXPECT_TRUE(controller.writes.empty());

    // Emitting the signal does not move the current index, which is still -1 here, so the stored
    // value has to come from the index the signal carries: index 2 holds the data 7.
    emit editor.control()->activated(2);
    ASSERT_EQ(controller.writes.size(), 1u);
    EXPECT_EQ(controller.writes[0].second, QVariant(7u));
}

// SCALE has no stored value here, so the floating point editor is refreshed from an invalid
// variant and must still write nothing.
TEST(PropertyEditors, RefreshShowsAndUserChangesStoreTheirTypes)
{
    FakeController controller;
    controller.put(0, 0, QVariant(true));
    controller.put(INTENSITY, 0, QVariant(200));
    controller.put(TEMPERATURE, 0, QVariant(30));
    BooleanPropertyEditorWidget flag(&controller, BooleanProperty{{0, 0}});
    IntensityPropertyEditorWidget intensity(&controller, IntensityProperty{{INTENSITY, 0}});
    ColourTemperaturePropertyEditorWidget temperature(&controller, ColourTemperatureProperty{{TEMPERATURE, 0}});
    FloatingPointPropertyEditorWidget number(&controller, FloatingPointProperty{{SCALE, 0}, 0.0, 10.0, 0.5, 1});
    // Refreshed through the common base class, the way a container that holds editors of mixed
    // kinds would do it.
    for (AbstractPropertyEditor* editor : std::initializer_list<AbstractPropertyEditor*>{&flag, &intensity, &temperature, &number})
        editor->refresh();
    EXPECT_TRUE(controller.writes.empty());
    EXPECT_TRUE(flag.control()->isChecked());
    EXPECT_EQ(intensity.control()->spinBox()->value(), 200);
    EXPECT_EQ(temperature.control()->value(), 30);
    EXPECT_EQ(intensity.labelPlacement(), AbstractPropertyEditor::LabelAbove);
    EXPECT_EQ(flag.labelPlacement(), AbstractPropertyEditor::LabelBeside);
    EXPECT_EQ(flag.widget(), &flag);

    // Every new value differs from the one shown, because Qt's controls send no change signal when
    // set to the value they already have. The four writes are then expected in the order of these
    // four changes.
    flag.control()->setChecked(false);
    intensity.control()->spinBox()->setValue(100);
    temperature.control()->spinBox()->setValue(40);
    number.control()->setValue(2.5);
    ASSERT_EQ(controller.writes.size(), 4u);
    EXPECT_EQ(controller.writes[0].second, QVariant(false));
    EXPECT_EQ(controller.writes[1].second, QVariant(100));
    EXPECT_EQ(controller.writes[2].second, QVariant(40));
    EXPECT_EQ(controller.writes[3].second, QVariant(2.5));
    EXPECT_EQ(controller.writes[3].first, (PropertyKey{SCALE, 0}));
}

} // namespace preset_property_editors_test
