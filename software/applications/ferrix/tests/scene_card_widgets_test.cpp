/*
 * Exercises the controls of the scene cards, from single level boxes up to the colour picker in a
 * popover, by setting values, sending mouse and key events or emitting a child's signal, then
 * reading the sibling controls and a signal spy. The rule tested again and again is that a value
 * set by the owner is shown silently, while a user's change is announced. The picker tests share a
 * fixture with a palette and a picker, and the two tables hold reference values for its
 * conversions in both directions. Several widgets can also hold no value, shown as an empty box,
 * which is kept apart from 0.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedWidget>

#include "korvel_widgets/colour/colour_button.h"
#include "korvel_widgets/colour/colour_palette.h"
#include "korvel_widgets/colour/colour_slider.h"
#include "korvel_widgets/colour/hs_picker.h"
#include "korvel_widgets/input/korvel_tool_button.h"
#include "widgets/scene/cards/colour_swatch_widgets.h"
#include "widgets/scene/cards/colour_temperature_widget.h"
#include "widgets/scene/cards/editor_card_widget.h"
#include "widgets/scene/cards/function_slider.h"
#include "widgets/scene/cards/intensity_widgets.h"
#include "widgets/scene/cards/zelvo_colour_picker_widget.h"
#include "widgets/scene/presets/zelvo_colour_chase_editor.h"

namespace scene_card_widgets_test {

// A colour with all its parts flagged as set, full alpha and the neutral level. Comparisons with
// it therefore check the flags too, not just red, green and blue.
constexpr RGBData complete(uint8_t r, uint8_t g, uint8_t b)
{
    return RGBData(r, g, b, 255, RGBData::NEUTRAL_LEVEL, RGBData::COMPLETE);
}

// The picker's slider drag in one call: what a user's drag ends in.
void dragTo(ColourSlider* slider, float level)
{
    // Emitting the signal runs the connected slots at once, with no pointer events and no need for
    // the slider to be shown or laid out.
    emit slider->levelChanged(level);
}

TEST(IntensityScale, LevelsAndValues)
{
    const std::pair<float, int> toValue[] = {{0.0f, 0}, {0.5f, 128}, {0.001f, 0}, {1.0f, 255}, {0.25f, 64}};
    for (const auto& [level, value] : toValue)
        EXPECT_EQ(IntensityScale::valueOf(level), value) << level;
    EXPECT_FLOAT_EQ(IntensityScale::levelOf(255), 1.0f);
    EXPECT_FLOAT_EQ(IntensityScale::levelOf(51), 0.2f);
}

TEST(IntensityEditWidget, ShowsWithoutAnnouncingAndAnnouncesUserChangesOnce)
{
    IntensityEditWidget widget;
    QSignalSpy changed(&widget, &IntensityEditWidget::valueChanged);
    // 300 is past the top of the byte range and so means no value: the box empties and the slider
    // gets a negative level.
    widget.setValue(300);
    EXPECT_TRUE(widget.spinBox()->text().isEmpty());
    EXPECT_LT(widget.slider()->level(), 0.0f) << "no level shown";
    widget.setValue(300);
    EXPECT_EQ(changed.count(), 0);

    // Shown without a signal, so the count of 1 after the drag belongs to the drag alone.
    widget.setValue(40);
    dragTo(widget.slider(), 0.5f);
    ASSERT_EQ(changed.count(), 1);
    // takeFirst() also empties the spy, which lets the following checks start again from 0.
    EXPECT_EQ(changed.takeFirst().at(0).value<uint16_t>(), 128);
    EXPECT_EQ(widget.spinBox()->value(), 128);

    widget.spinBox()->setValue(128);  // the value it holds: nothing to say
    EXPECT_EQ(changed.count(), 0);
    widget.spinBox()->setValue(51);
    ASSERT_EQ(changed.count(), 1);
    // The link runs both ways: a number entered in the box moves the slider, 51 / 255 = 0.2.
    EXPECT_FLOAT_EQ(widget.slider()->level(), 0.2f);
    EXPECT_EQ(widget.findChild<QSpinBox*>(QStringLiteral("intensitySpinBox")), widget.spinBox());
}

// A widget holding no value (an empty box) left with Tab or Return, or emptied and left,
// keeps holding none. A 0 typed there went nowhere, for 0 was the number the empty box held
// out of sight, and the arrows showed 0 there without a word; both now announce the number
// they show. A number past the top typed there leaves it empty, not at the digits it kept.
TEST(IntensityEditWidget, NoValueStaysNoneUntilANumberIsTypedOrStepped)
{
    QWidget window;
    auto* widget = new IntensityEditWidget(&window);
    // A second widget that can take the focus, so that Tab has somewhere to go and really leaves
    // the box.
    auto* elsewhere = new QSpinBox(&window);
    elsewhere->move(0, 60);
    window.show();
    window.activateWindow();
    // Keyboard focus works only in an active window; without this wait the focus changes below
    // might not happen.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSignalSpy changed(widget, &IntensityEditWidget::valueChanged);
    // The line edit inside the spin box is read directly, because the box's number cannot tell an
    // empty field from the number it still holds.
    QLineEdit* text = widget->spinBox()->findChild<QLineEdit*>();
    // Replaces the whole text as a user would: focus, select all, delete, type, then finish with
    // the given key. An empty string therefore means emptied and left.
    const auto enter = [&](const char* typed, Qt::Key key) {
        widget->spinBox()->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(widget->spinBox(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(widget->spinBox(), Qt::Key_Backspace);
        QTest::keyClicks(widget->spinBox(), QLatin1String(typed));
        QTest::keyClick(widget->spinBox(), key);
    };
    // One above the maximum is the smallest way to say no value, and is also what value() returns
    // for it.
    widget->setValue(LevelEditWidget::MAXIMUM + 1);
    // For each key the box is left untouched, emptied, and overfilled with 300. None of the three
    // may announce anything or turn no value into a number.
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Return}) {
        widget->spinBox()->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(widget->spinBox(), key);
        enter("", key);
        enter("300", key);
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(widget->value(), LevelEditWidget::MAXIMUM + 1);
        EXPECT_TRUE(text->text().isEmpty());
    }
    enter("0", Qt::Key_Return);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(widget->value(), 0);
    EXPECT_EQ(text->text(), QStringLiteral("0"));

    widget->setValue(LevelEditWidget::MAXIMUM + 1);
    widget->spinBox()->setFocus(Qt::MouseFocusReason);
    // The first step up from no value lands on 0, not on 1, and is announced. The count of 2 is
    // the typed 0 plus this step; the setValue() between them stayed silent.
    QTest::keyClick(widget->spinBox(), Qt::Key_Up);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(widget->value(), 0);
    EXPECT_EQ(text->text(), QStringLiteral("0"));
}

TEST(IntensityEditorCardWidget, LevelButtonsCarryTheQuickLevels)
{
    IntensityEditorCardWidget card(nullptr);
    // Quarters of 255, cut down and not rounded: 191.25 gives 191, 127.5 gives 127 and 63.75 gives
    // 63. The half here is thus one below the 128 that IntensityScale::valueOf gives.
    const uint expected[] = {255, 191, 127, 63, 0};
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(card.levelButton(i), nullptr);
        EXPECT_EQ(card.levelButton(i)->data().toUInt(), expected[i]) << i;
        // A press on a quick level must not pull the keyboard focus away from the field being
        // edited.
        EXPECT_EQ(card.levelButton(i)->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_FALSE(card.isActive()) << "no editor, no intensity";
    // An action's visibility is its own property, so this can be checked without showing the card.
    EXPECT_FALSE(card.clearAction()->isVisible());
}

// The clear action and its button follow setActive() together, but the button's space is kept
// while it is hidden. Otherwise the content would jump each time the state changed.
TEST(EditorCardWidget, ClearFollowsTheActiveStateAndKeepsItsPlace)
{
    EditorCardWidget card;
    card.resize(200, 300);
    card.show();
    // Lets the layout run, so that the content's position read below is the real one.
    QCoreApplication::processEvents();
    EXPECT_FALSE(card.clearAction()->isVisible());
    EXPECT_FALSE(card.clearButton()->isVisible());
    EXPECT_TRUE(card.clearButton()->sizePolicy().retainSizeWhenHidden());
    EXPECT_GT(card.content()->y(), 0) << "the hidden button's row stays reserved";

    card.setActive(true);
    EXPECT_TRUE(card.clearAction()->isEnabled());
    EXPECT_TRUE(card.clearButton()->isVisible());
    EXPECT_EQ(card.clearAction()->text(), QStringLiteral("Clear"));

    card.setActive(false);
    EXPECT_FALSE(card.clearAction()->isEnabled());
    EXPECT_FALSE(card.clearButton()->isVisible());
}

TEST(EditorCardWidget, ARepeatedActiveStateDoesNotRepaint)
{
    EditorCardWidget card;
    card.resize(200, 300);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    // Works off the paints that showing the card has queued; otherwise they would be counted as
    // the state change's.
    QCoreApplication::processEvents();
    const int before = card.content()->paintCount();
    card.setActive(true);
    // repaint() paints at once, where update() would wait for the event loop, so the new count can
    // be read on the next line.
    card.content()->repaint();  // what the pending update would do
    const int once = card.content()->paintCount();
    EXPECT_GT(once, before);
    card.setActive(true);
    // Were the repeated call to schedule an update, it would be painted here and raise the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(card.content()->paintCount(), once);
}

// --- Function slider and range buttons ---------------------------------------------------

TEST(FunctionSlider, PointerPositionsGiveValues)
{
    FunctionSlider slider;
    slider.resize(20, 101);
    QSignalSpy changed(&slider, &FunctionSlider::valueChanged);
    // The value falls from 65536 at the top to 0 at the full height: at y = 50 it is (101 - 50) *
    // 65536 / 101 = 33092.4, so 33092. Positions below the widget are held at 0. The click at 50
    // stands between the two that give 0, so that the last one is a change and emits.
    const std::pair<int, uires16> clicks[] = {{0, 65536}, {101, 0}, {50, 33092}, {150, 0}};
    for (const auto& [y, value] : clicks) {
        changed.clear();
        QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(10, y));
        ASSERT_EQ(changed.count(), 1) << y;
        EXPECT_EQ(changed.first().at(0).value<std::optional<uires16>>(), value) << y;
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(10, y));
    }
    changed.clear();
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(10, 150));
    EXPECT_EQ(changed.count(), 0) << "the same place again emits nothing";
    // Every press is released, so that no button stays held for the tests after this one.
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(10, 150));
}

TEST(FunctionSlider, SeveralValuesAnnounceNoValueAndClearAnnouncesNothing)
{
    FunctionSlider slider;
    slider.resize(20, 104);
    QSignalSpy changed(&slider, &FunctionSlider::valueChanged);
    // More than one value is announced as an empty optional, even when the values are equal, as
    // here.
    slider.setValues({32768, 32768});
    ASSERT_EQ(changed.count(), 1);
    EXPECT_FALSE(changed.takeFirst().at(0).value<std::optional<uires16>>().has_value());
    // Half of 65536 sits at the middle of the height, 104 / 2 = 52.
    EXPECT_EQ(slider.markerPositions(), std::vector<int>{52}) << "equal values draw one marker";
    // The same list again is no change and stays silent.
    slider.setValues({32768, 32768});
    EXPECT_EQ(changed.count(), 0);
    slider.setValues({65536});
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.takeFirst().at(0).value<std::optional<uires16>>(), 65536u);
    // The full value is drawn at 2 and not at 0, a little below the top edge.
    EXPECT_EQ(slider.markerPositions(), std::vector<int>{2});
    slider.clear();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(slider.values().empty());
}

// A range gets a button when it has a name or its last field is set; the unnamed one with 0 there
// gets none. Buttons are asked for by the index of their range, not by their place in the row, so
// an index without a button gives nullptr.
TEST(FunctionRangeButtons, ButtonsForNamedAndFlaggedRangesAndTheirStates)
{
    FunctionRangeButtons buttons;
    QSignalSpy clicked(&buttons, &FunctionRangeButtons::rangeClicked);
    buttons.setRanges({{QStringLiteral("Open"), 10, 0}, {QString(), 255, 1}, {QString(), 5, 0}});
    ASSERT_EQ(buttons.buttonCount(), 2);
    EXPECT_EQ(buttons.button(0)->text(), QStringLiteral("Open"));
    EXPECT_EQ(buttons.button(1)->text(), QStringLiteral("%"));
    EXPECT_EQ(buttons.button(2), nullptr);

    // The state depends on how many ranges are in use: 0 for an unused one, 2 for the only one in
    // use, and 1 for each when several are.
    buttons.setUsedRanges({1});
    EXPECT_EQ(buttons.button(0)->state(), 0);
    EXPECT_EQ(buttons.button(1)->state(), 2);
    buttons.setUsedRanges({0, 1});
    EXPECT_EQ(buttons.button(0)->state(), 1);
    EXPECT_EQ(buttons.button(1)->state(), 1);

    // The right button counts as well. Press and release together give one signal, so the release
    // adds none.
    QTest::mousePress(buttons.button(1), Qt::RightButton);
    QTest::mouseRelease(buttons.button(1), Qt::RightButton);
    ASSERT_EQ(clicked.count(), 1) << "any button presses at once";
    EXPECT_EQ(clicked.first().at(0).toInt(), 1);

    // The button that stood for range 1 now stands for range 2.
    buttons.setRanges({{QStringLiteral("Open"), 10, 0}, {QString(), 5, 0}, {QStringLiteral("Strobe"), 5, 0}});
    ASSERT_EQ(buttons.buttonCount(), 2);
    EXPECT_EQ(buttons.button(2)->text(), QStringLiteral("Strobe"));
    clicked.clear();
    QTest::mousePress(buttons.button(2), Qt::LeftButton);
    QTest::mouseRelease(buttons.button(2), Qt::LeftButton);
    // The signal carries the new range index. A button reused with its old number would still
    // report 1.
    EXPECT_EQ(clicked.first().at(0).toInt(), 2);
    buttons.clear();
    EXPECT_EQ(buttons.buttonCount(), 0);
}

// The height is measured at a width of 80, which is also the width of the size hint, so a name too
// long for one line makes the button taller and not wider.
TEST(FunctionRangeButton, HeightGrowsWithWrappedText)
{
    FunctionRangeButton button;
    button.setText(QStringLiteral("Short"));
    const int one = button.heightForWidth(80);
    button.setText(QStringLiteral("A much longer range name that wraps"));
    EXPECT_GT(button.heightForWidth(80), one);
    EXPECT_EQ(button.sizeHint(), QSize(80, button.heightForWidth(80)));
}

// --- Swatch widgets ----------------------------------------------------------------------

TEST(ColourSwatchButton, OnlyALeftClickReportsItsData)
{
    ColourSwatchButton button;
    // The button is never shown, so it gets its size by hand for the click to land inside.
    button.resize(48, 48);
    button.setData(QVariant(7));
    QSignalSpy clicked(&button, &ColourSwatchButton::clicked);
    QTest::mouseClick(&button, Qt::RightButton);
    QTest::mouseClick(&button, Qt::MiddleButton);
    EXPECT_EQ(clicked.count(), 0);
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.first().at(0).toInt(), 7);
}

TEST(ZelvoColourPaletteWidget, OneButtonPerColourInThreeColumns)
{
    // Declared before the widget that follows it, so the palette is still there when the widget is
    // destroyed.
    ColourPalette palette;
    for (uint8_t i = 0; i < 4; ++i)
        palette.addColour(complete(i * 60, 0, 0));
    ZelvoColourPaletteWidget widget;
    widget.setColourPalette(&palette);
    ASSERT_EQ(widget.buttonCount(), 4);
    // All sizes are counted in swatches. Four colours in three columns take two rows, hence 3 * s
    // by 2 * s; after one is removed, three fit in a single row.
    const int s = ColourSwatchButton().sizeHint().width();
    EXPECT_EQ(widget.sizeHint(), QSize(3 * s, 2 * s));
    EXPECT_EQ(widget.buttonForColour(complete(120, 0, 0)), widget.buttonAt(2));
    // A colour the palette does not hold has no button, and the lookup gives nullptr.
    EXPECT_EQ(widget.buttonForColour(complete(1, 2, 3)), nullptr);
    EXPECT_EQ(widget.buttonAt(1)->colour(), QColor(60, 0, 0));

    QSignalSpy clicked(&widget, &ZelvoColourPaletteWidget::colourClicked);
    // Nothing is laid out while the widget is not shown, so the swatch is sized by hand before the
    // click.
    widget.buttonAt(3)->resize(s, s);
    QTest::mouseClick(widget.buttonAt(3), Qt::LeftButton);
    ASSERT_EQ(clicked.count(), 1);
    // The click hands on the palette's whole colour with its flags, not just the swatch's QColor:
    // the fourth entry is 3 * 60 = 180 red.
    EXPECT_EQ(clicked.first().at(0).value<RGBData>(), complete(180, 0, 0));

    // The widget follows the palette by itself; no second setColourPalette() is needed after a
    // removal.
    palette.removeAt(0);
    EXPECT_EQ(widget.buttonCount(), 3);
    EXPECT_EQ(widget.sizeHint(), QSize(3 * s, s));
    widget.setColourPalette(nullptr);
    EXPECT_EQ(widget.buttonCount(), 0);
    palette.addColour(complete(9, 9, 9));
    EXPECT_EQ(widget.buttonCount(), 0) << "the old palette is no longer followed";
}

// The box and the slider update each other and announce. A preset button only announces its value
// and leaves both as they are, so the owner has to call setValue() to show it.
TEST(ColourTemperatureWidget, ControlsFollowEachOtherAndButtonsOnlyAnnounce)
{
    ColourTemperatureWidget widget;
    QSignalSpy changed(&widget, &ColourTemperatureWidget::valueChanged);
    widget.spinBox()->setValue(51);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.takeFirst().at(0).value<uint8_t>(), 51);
    EXPECT_FLOAT_EQ(widget.slider()->level(), 0.2f);

    dragTo(widget.slider(), 0.5f);
    ASSERT_EQ(changed.count(), 1);
    // 0.5 * 255 = 127.5 is cut to 127 here, while the intensity slider rounds the same level to
    // 128.
    EXPECT_EQ(changed.takeFirst().at(0).value<uint8_t>(), 127) << "the slider truncates";
    EXPECT_EQ(widget.spinBox()->value(), 127);

    ColourSwatchButton* warmest = widget.presetButton(6);
    warmest->resize(40, 20);
    QTest::mouseClick(warmest, Qt::LeftButton);
    ASSERT_EQ(changed.count(), 1);
    // The presets run from 255 at button 0 down to 0 at button 6.
    EXPECT_EQ(changed.takeFirst().at(0).value<uint8_t>(), 0);
    EXPECT_EQ(widget.spinBox()->value(), 127) << "the owner shows the new value";

    // Neither setValue() nor clear() announces, and clear() leaves the box empty instead of
    // showing 0.
    widget.setValue(200);
    widget.clear();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(widget.spinBox()->text().isEmpty());

    EXPECT_EQ(ColourTemperatureWidget::presetColour(0), QColor::fromRgbF(1, 0.5f, 0));
    EXPECT_EQ(ColourTemperatureWidget::presetColour(255), QColor::fromRgbF(0, 0.5f, 1));
    EXPECT_EQ(widget.presetButton(0)->data().toUInt(), 255u);
}

// --- Colour picker -----------------------------------------------------------------------

class PickerTest : public ::testing::Test
{
protected:
    // Must stay above the picker, which is built with its address: members are constructed in this
    // order and destroyed in reverse.
    ColourPalette palette;
    ZelvoColourPickerWidget picker{&palette};
    using C = ZelvoColourPickerWidget;
};

// Hue alone makes no colour, so the picker fills in the missing levels: saturation 0 and intensity
// 1. At saturation 0 the hue has no effect on the bytes, and the result is white.
TEST_F(PickerTest, HueOnAnUnsetPickerGivesWhite)
{
    QSignalSpy changed(&picker, &ZelvoColourPickerWidget::colourChanged);
    dragTo(picker.slider(C::Hue), 0.3f);
    EXPECT_FLOAT_EQ(*picker.level(C::Hue), 0.3f);
    EXPECT_FLOAT_EQ(*picker.level(C::Saturation), 0.0f);
    EXPECT_FLOAT_EQ(*picker.level(C::Intensity), 1.0f);
    const RGBData colour = picker.colour();
    EXPECT_EQ(colour.red, 255);
    EXPECT_EQ(colour.green, 255);
    EXPECT_EQ(colour.blue, 255);
    EXPECT_EQ(colour.componentMask, RGBData::COMPLETE);
    // Three levels changed, but the drag is announced once.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(picker.spinBox(C::Red)->value(), 255);
}

// A single channel sets just its own flag. As long as green and blue are missing there is no hue,
// no wheel selection and no colour for the sliders to show, and the boxes of the unset channels
// stay empty instead of showing 0.
TEST_F(PickerTest, ARedEditAloneLeavesTheColourPartial)
{
    picker.spinBox(C::Red)->setValue(100);
    EXPECT_EQ(picker.colour().red, 100);
    EXPECT_EQ(picker.colour().componentMask, RGBData::UNSET_MASK | RGBData::RED_BIT);
    EXPECT_FALSE(picker.level(C::Hue).has_value());
    EXPECT_TRUE(picker.spinBox(C::Green)->text().isEmpty());
    EXPECT_FALSE(picker.wheel()->hue() >= 0) << "no wheel selection without all three";
    EXPECT_FALSE(picker.slider(C::Red)->colour().isValid());
}

TEST_F(PickerTest, TheWheelFillsIntensityOnlyWhenUnset)
{
    // The wheel reports hue in degrees and saturation as a byte, so 120 and 255 is pure green.
    // Intensity had no value and is filled with full.
    emit picker.wheel()->colourSelectInProgress(120, 255);
    EXPECT_EQ(picker.colour(), complete(0, 255, 0));
    picker.spinBox(C::Intensity)->setValue(128);
    // Intensity now has a value, and the wheel leaves it alone: pure blue at 128 / 255 gives a
    // blue byte of 128.
    emit picker.wheel()->colourSelectInProgress(240, 255);
    EXPECT_FLOAT_EQ(*picker.level(C::Intensity), 128.0f / 255.0f);
    EXPECT_EQ(picker.colour(), complete(0, 0, 128));
}

// Hue is a circle, so the top of its box, 359, is the same angle as 0 and is shown as 0. Red
// reaches its own top, 255, without wrapping.
TEST_F(PickerTest, HueWrapsAtItsMaximumAndRedStaysFull)
{
    picker.spinBox(C::Red)->setValue(255);
    EXPECT_EQ(picker.spinBox(C::Red)->value(), 255);
    picker.spinBox(C::Hue)->setValue(359);
    EXPECT_EQ(picker.spinBox(C::Hue)->value(), 0);
    EXPECT_EQ(picker.spinBox(C::Red)->value(), 255);
}

// The bytes are shown even when no flag marks them as set, but the wheel and the slider colours
// need the flags. The same bytes given as a complete colour select a place on the wheel. Neither
// call announces, since both come from the owner.
TEST_F(PickerTest, SetColourShowsBytesOfAnUnflaggedColourWithoutAWheelSelection)
{
    QSignalSpy changed(&picker, &ZelvoColourPickerWidget::colourChanged);
    picker.setColour(RGBData(10, 20, 30, 255, 128, RGBData::UNSET_MASK));
    EXPECT_EQ(picker.spinBox(C::Red)->value(), 10);
    EXPECT_EQ(picker.spinBox(C::Blue)->value(), 30);
    EXPECT_LT(picker.wheel()->hue(), 0.0f);
    EXPECT_FALSE(picker.slider(C::Green)->colour().isValid());
    EXPECT_EQ(changed.count(), 0);

    picker.setColour(complete(10, 20, 30));
    EXPECT_GE(picker.wheel()->hue(), 0.0f);
    EXPECT_EQ(picker.slider(C::Green)->colour(), QColor(10, 20, 30));
    EXPECT_EQ(changed.count(), 0);
}

// Editing the temperature sets the level to 40 and adds its flag to those already there. The three
// colour bytes keep their values and stay unflagged.
TEST_F(PickerTest, TemperatureAloneNeverTouchesRedGreenOrBlue)
{
    picker.setColour(RGBData(10, 20, 30, 255, 128, RGBData::ALPHA_BIT));
    // Made after setColour(), so only the temperature edit is counted.
    QSignalSpy changed(&picker, &ZelvoColourPickerWidget::colourChanged);
    picker.temperatureWidget()->spinBox()->setValue(40);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(picker.colour(), RGBData(10, 20, 30, 255, 40, RGBData::ALPHA_BIT | RGBData::LEVEL_BIT));
}

// Hue, saturation and value of red, green and blue bytes, from Python's colorsys.
struct HsvRow
{
    // Held as int so that the failure messages print numbers; a uint8_t would be streamed as a
    // character.
    int r, g, b;
    // Each is a fraction from 0 to 1, with hue as a part of the full turn.
    float h, s, v;
};
// Example: for 64, 128, 191 the value is 191 / 255 = 0.749020 and the saturation (191 - 64) / 191
// = 0.664921. Greys have no hue of their own and are listed with 0 for both hue and saturation.
const HsvRow HSV_FROM_RGB[] = {
    // Generated once with Python's colorsys.rgb_to_hsv on the grid 0, 64, 128, 191, 255.
    {0, 0, 0, 0.000000f, 0.000000f, 0.000000f}, {0, 0, 64, 0.666667f, 1.000000f, 0.250980f}, {0, 0, 128, 0.666667f, 1.000000f, 0.501961f},
    {0, 0, 191, 0.666667f, 1.000000f, 0.749020f}, {0, 0, 255, 0.666667f, 1.000000f, 1.000000f}, {0, 64, 0, 0.333333f, 1.000000f, 0.250980f},
    {0, 64, 64, 0.500000f, 1.000000f, 0.250980f}, {0, 64, 128, 0.583333f, 1.000000f, 0.501961f}, {0, 64, 191, 0.610820f, 1.000000f, 0.749020f},
    {0, 64, 255, 0.624837f, 1.000000f, 1.000000f}, {0, 128, 0, 0.333333f, 1.000000f, 0.501961f}, {0, 128, 64, 0.416667f, 1.000000f, 0.501961f},
    {0, 128, 128, 0.500000f, 1.000000f, 0.501961f}, {0, 128, 191, 0.554974f, 1.000000f, 0.749020f}, {0, 128, 255, 0.583007f, 1.000000f, 1.000000f},
    {0, 191, 0, 0.333333f, 1.000000f, 0.749020f}, {0, 191, 64, 0.389180f, 1.000000f, 0.749020f}, {0, 191, 128, 0.445026f, 1.000000f, 0.749020f},
    {0, 191, 191, 0.500000f, 1.000000f, 0.749020f}, {0, 191, 255, 0.541830f, 1.000000f, 1.000000f}, {0, 255, 0, 0.333333f, 1.000000f, 1.000000f},
    {0, 255, 64, 0.375163f, 1.000000f, 1.000000f}, {0, 255, 128, 0.416993f, 1.000000f, 1.000000f}, {0, 255, 191, 0.458170f, 1.000000f, 1.000000f},
    {0, 255, 255, 0.500000f, 1.000000f, 1.000000f}, {64, 0, 0, 0.000000f, 1.000000f, 0.250980f}, {64, 0, 64, 0.833333f, 1.000000f, 0.250980f},
    {64, 0, 128, 0.750000f, 1.000000f, 0.501961f}, {64, 0, 191, 0.722513f, 1.000000f, 0.749020f}, {64, 0, 255, 0.708497f, 1.000000f, 1.000000f},
    {64, 64, 0, 0.166667f, 1.000000f, 0.250980f}, {64, 64, 64, 0.000000f, 0.000000f, 0.250980f}, {64, 64, 128, 0.666667f, 0.500000f, 0.501961f},
    {64, 64, 191, 0.666667f, 0.664921f, 0.749020f}, {64, 64, 255, 0.666667f, 0.749020f, 1.000000f}, {64, 128, 0, 0.250000f, 1.000000f, 0.501961f},
    {64, 128, 64, 0.333333f, 0.500000f, 0.501961f}, {64, 128, 128, 0.500000f, 0.500000f, 0.501961f}, {64, 128, 191, 0.582677f, 0.664921f, 0.749020f},
    {64, 128, 255, 0.610820f, 0.749020f, 1.000000f}, {64, 191, 0, 0.277487f, 1.000000f, 0.749020f}, {64, 191, 64, 0.333333f, 0.664921f, 0.749020f},
    {64, 191, 128, 0.417323f, 0.664921f, 0.749020f}, {64, 191, 191, 0.500000f, 0.664921f, 0.749020f}, {64, 191, 255, 0.555846f, 0.749020f, 1.000000f},
    {64, 255, 0, 0.291503f, 1.000000f, 1.000000f}, {64, 255, 64, 0.333333f, 0.749020f, 1.000000f}, {64, 255, 128, 0.389180f, 0.749020f, 1.000000f},
    {64, 255, 191, 0.444154f, 0.749020f, 1.000000f}, {64, 255, 255, 0.500000f, 0.749020f, 1.000000f}, {128, 0, 0, 0.000000f, 1.000000f, 0.501961f},
    {128, 0, 64, 0.916667f, 1.000000f, 0.501961f}, {128, 0, 128, 0.833333f, 1.000000f, 0.501961f}, {128, 0, 191, 0.778360f, 1.000000f, 0.749020f},
    {128, 0, 255, 0.750327f, 1.000000f, 1.000000f}, {128, 64, 0, 0.083333f, 1.000000f, 0.501961f}, {128, 64, 64, 0.000000f, 0.500000f, 0.501961f},
    {128, 64, 128, 0.833333f, 0.500000f, 0.501961f}, {128, 64, 191, 0.750656f, 0.664921f, 0.749020f}, {128, 64, 255, 0.722513f, 0.749020f, 1.000000f},
    {128, 128, 0, 0.166667f, 1.000000f, 0.501961f}, {128, 128, 64, 0.166667f, 0.500000f, 0.501961f}, {128, 128, 128, 0.000000f, 0.000000f, 0.501961f},
    {128, 128, 191, 0.666667f, 0.329843f, 0.749020f}, {128, 128, 255, 0.666667f, 0.498039f, 1.000000f}, {128, 191, 0, 0.221640f, 1.000000f, 0.749020f},
    {128, 191, 64, 0.249344f, 0.664921f, 0.749020f}, {128, 191, 128, 0.333333f, 0.329843f, 0.749020f}, {128, 191, 191, 0.500000f, 0.329843f, 0.749020f},
    {128, 191, 255, 0.583990f, 0.498039f, 1.000000f}, {128, 255, 0, 0.249673f, 1.000000f, 1.000000f}, {128, 255, 64, 0.277487f, 0.749020f, 1.000000f},
    {128, 255, 128, 0.333333f, 0.498039f, 1.000000f}, {128, 255, 191, 0.416010f, 0.498039f, 1.000000f}, {128, 255, 255, 0.500000f, 0.498039f, 1.000000f},
    {191, 0, 0, 0.000000f, 1.000000f, 0.749020f}, {191, 0, 64, 0.944154f, 1.000000f, 0.749020f}, {191, 0, 128, 0.888307f, 1.000000f, 0.749020f},
    {191, 0, 191, 0.833333f, 1.000000f, 0.749020f}, {191, 0, 255, 0.791503f, 1.000000f, 1.000000f}, {191, 64, 0, 0.055846f, 1.000000f, 0.749020f},
    {191, 64, 64, 0.000000f, 0.664921f, 0.749020f}, {191, 64, 128, 0.916010f, 0.664921f, 0.749020f}, {191, 64, 191, 0.833333f, 0.664921f, 0.749020f},
    {191, 64, 255, 0.777487f, 0.749020f, 1.000000f}, {191, 128, 0, 0.111693f, 1.000000f, 0.749020f}, {191, 128, 64, 0.083990f, 0.664921f, 0.749020f},
    {191, 128, 128, 0.000000f, 0.329843f, 0.749020f}, {191, 128, 191, 0.833333f, 0.329843f, 0.749020f}, {191, 128, 255, 0.749344f, 0.498039f, 1.000000f},
    {191, 191, 0, 0.166667f, 1.000000f, 0.749020f}, {191, 191, 64, 0.166667f, 0.664921f, 0.749020f}, {191, 191, 128, 0.166667f, 0.329843f, 0.749020f},
    {191, 191, 191, 0.000000f, 0.000000f, 0.749020f}, {191, 191, 255, 0.666667f, 0.250980f, 1.000000f}, {191, 255, 0, 0.208497f, 1.000000f, 1.000000f},
    {191, 255, 64, 0.222513f, 0.749020f, 1.000000f}, {191, 255, 128, 0.250656f, 0.498039f, 1.000000f}, {191, 255, 191, 0.333333f, 0.250980f, 1.000000f},
    {191, 255, 255, 0.500000f, 0.250980f, 1.000000f}, {255, 0, 0, 0.000000f, 1.000000f, 1.000000f}, {255, 0, 64, 0.958170f, 1.000000f, 1.000000f},
    {255, 0, 128, 0.916340f, 1.000000f, 1.000000f}, {255, 0, 191, 0.875163f, 1.000000f, 1.000000f}, {255, 0, 255, 0.833333f, 1.000000f, 1.000000f},
    {255, 64, 0, 0.041830f, 1.000000f, 1.000000f}, {255, 64, 64, 0.000000f, 0.749020f, 1.000000f}, {255, 64, 128, 0.944154f, 0.749020f, 1.000000f},
    {255, 64, 191, 0.889180f, 0.749020f, 1.000000f}, {255, 64, 255, 0.833333f, 0.749020f, 1.000000f}, {255, 128, 0, 0.083660f, 1.000000f, 1.000000f},
    {255, 128, 64, 0.055846f, 0.749020f, 1.000000f}, {255, 128, 128, 0.000000f, 0.498039f, 1.000000f}, {255, 128, 191, 0.917323f, 0.498039f, 1.000000f},
    {255, 128, 255, 0.833333f, 0.498039f, 1.000000f}, {255, 191, 0, 0.124837f, 1.000000f, 1.000000f}, {255, 191, 64, 0.110820f, 0.749020f, 1.000000f},
    {255, 191, 128, 0.082677f, 0.498039f, 1.000000f}, {255, 191, 191, 0.000000f, 0.250980f, 1.000000f}, {255, 191, 255, 0.833333f, 0.250980f, 1.000000f},
    {255, 255, 0, 0.166667f, 1.000000f, 1.000000f}, {255, 255, 64, 0.166667f, 0.749020f, 1.000000f}, {255, 255, 128, 0.166667f, 0.498039f, 1.000000f},
    {255, 255, 191, 0.166667f, 0.250980f, 1.000000f}, {255, 255, 255, 0.000000f, 0.000000f, 1.000000f},
};

// Bytes from the hue, saturation and intensity boxes, from Python's colorsys.
struct RgbRow
{
    // Hue is the number in its box, where 359 is the full turn; saturation and intensity are
    // bytes.
    int h, s, i, r, g, b;
};
// The division by 359 shifts the corners a little: hue 60 is 60 / 359 * 6 = 1.0028 sixths, just
// past yellow, so red is 0.9972 * 255 = 254.3, or 254, and not 255. The rows stop at 358 because
// the box turns 359 into 0.
const RgbRow RGB_FROM_HSV[] = {
    // Generated once with Python's colorsys.hsv_to_rgb(h / 359, s / 255, i / 255), each byte
    // min(255, int(x * 255 + 0.5)).
    {0, 0, 64, 64, 64, 64}, {0, 0, 255, 255, 255, 255}, {0, 100, 64, 64, 39, 39}, {0, 100, 255, 255, 155, 155},
    {0, 255, 64, 64, 0, 0}, {0, 255, 255, 255, 0, 0}, {30, 0, 64, 64, 64, 64}, {30, 0, 255, 255, 255, 255},
    {30, 100, 64, 64, 51, 39}, {30, 100, 255, 255, 205, 155}, {30, 255, 64, 64, 32, 0}, {30, 255, 255, 255, 128, 0},
    {60, 0, 64, 64, 64, 64}, {60, 0, 255, 255, 255, 255}, {60, 100, 64, 64, 64, 39}, {60, 100, 255, 255, 255, 155},
    {60, 255, 64, 64, 64, 0}, {60, 255, 255, 254, 255, 0}, {90, 0, 64, 64, 64, 64}, {90, 0, 255, 255, 255, 255},
    {90, 100, 64, 51, 64, 39}, {90, 100, 255, 205, 255, 155}, {90, 255, 64, 32, 64, 0}, {90, 255, 255, 126, 255, 0},
    {120, 0, 64, 64, 64, 64}, {120, 0, 255, 255, 255, 255}, {120, 100, 64, 39, 64, 39}, {120, 100, 255, 155, 255, 156},
    {120, 255, 64, 0, 64, 0}, {120, 255, 255, 0, 255, 1}, {150, 0, 64, 64, 64, 64}, {150, 0, 255, 255, 255, 255},
    {150, 100, 64, 39, 64, 52}, {150, 100, 255, 155, 255, 206}, {150, 255, 64, 0, 64, 32}, {150, 255, 255, 0, 255, 129},
    {180, 0, 64, 64, 64, 64}, {180, 0, 255, 255, 255, 255}, {180, 100, 64, 39, 64, 64}, {180, 100, 255, 155, 254, 255},
    {180, 255, 64, 0, 63, 64}, {180, 255, 255, 0, 253, 255}, {210, 0, 64, 64, 64, 64}, {210, 0, 255, 255, 255, 255},
    {210, 100, 64, 39, 51, 64}, {210, 100, 255, 155, 204, 255}, {210, 255, 64, 0, 31, 64}, {210, 255, 255, 0, 125, 255},
    {240, 0, 64, 64, 64, 64}, {240, 0, 255, 255, 255, 255}, {240, 100, 64, 39, 39, 64}, {240, 100, 255, 156, 155, 255},
    {240, 255, 64, 1, 0, 64}, {240, 255, 255, 3, 0, 255}, {270, 0, 64, 64, 64, 64}, {270, 0, 255, 255, 255, 255},
    {270, 100, 64, 52, 39, 64}, {270, 100, 255, 206, 155, 255}, {270, 255, 64, 33, 0, 64}, {270, 255, 255, 131, 0, 255},
    {300, 0, 64, 64, 64, 64}, {300, 0, 255, 255, 255, 255}, {300, 100, 64, 64, 39, 64}, {300, 100, 255, 255, 155, 254},
    {300, 255, 64, 64, 0, 63}, {300, 255, 255, 255, 0, 251}, {330, 0, 64, 64, 64, 64}, {330, 0, 255, 255, 255, 255},
    {330, 100, 64, 64, 39, 51}, {330, 100, 255, 255, 155, 203}, {330, 255, 64, 64, 0, 31}, {330, 255, 255, 255, 0, 124},
    {358, 0, 64, 64, 64, 64}, {358, 0, 255, 255, 255, 255}, {358, 100, 64, 64, 39, 39}, {358, 100, 255, 255, 155, 157},
    {358, 255, 64, 64, 0, 1}, {358, 255, 255, 255, 0, 4},
};

TEST_F(PickerTest, RgbAndHsiStayInStepWithColorsys)
{
    for (const HsvRow& row : HSV_FROM_RGB) {
        // Every row is a complete colour, so the three levels read below have a value and may be
        // dereferenced.
        picker.setColour(complete(uint8_t(row.r), uint8_t(row.g), uint8_t(row.b)));
        const float hue = *picker.level(C::Hue);
        // A hue of 1 is the same angle as 0. The remainder maps it to the 0 that the table has for
        // red.
        EXPECT_NEAR(std::fmod(hue, 1.0f), row.h, 1e-5) << row.r << " " << row.g << " " << row.b;
        EXPECT_NEAR(*picker.level(C::Saturation), row.s, 1e-5) << row.r << " " << row.g << " " << row.b;
        EXPECT_NEAR(*picker.level(C::Intensity), row.v, 1e-5) << row.r << " " << row.g << " " << row.b;
    }
    for (const RgbRow& row : RGB_FROM_HSV) {
        // The picker is not cleared between rows, so a hue is often set while the saturation of
        // the row before is still 0. It has to survive that grey stage: worked out again from the
        // grey bytes it would be 0, and the row 30, 100, 64 would come out red. Only the colour
        // after the third box is compared.
        picker.spinBox(C::Hue)->setValue(row.h);
        picker.spinBox(C::Saturation)->setValue(row.s);
        picker.spinBox(C::Intensity)->setValue(row.i);
        const RGBData c = picker.colour();
        // The extra parentheses keep the commas inside the braces from being read as further macro
        // arguments.
        EXPECT_EQ((std::array<int, 3>{c.red, c.green, c.blue}), (std::array<int, 3>{row.r, row.g, row.b}))
            << row.h << " " << row.s << " " << row.i;
    }
}

TEST_F(PickerTest, SwatchSavesCompleteColoursOnceAndAppliesThem)
{
    ColourSwatchDataProvider* provider = picker.swatchProvider();
    QSignalSpy saved(provider, &ColourSwatchDataProvider::colourSavedToPalette);
    // Only red is set, and an incomplete colour cannot be saved.
    picker.spinBox(C::Red)->setValue(10);
    EXPECT_FALSE(provider->canSaveColour());
    EXPECT_FALSE(picker.swatchWidget()->saveAction()->isEnabled());
    // Called past the disabled action, to show that the provider itself refuses as well.
    provider->saveColour();
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(palette.count(), 0);

    picker.setColour(complete(1, 2, 3));
    // The wheel keeps the intensity of 1, 2, 3, which is 3 / 255, and turns the colour into 3, 0,
    // 0; that is what gets saved below.
    emit picker.wheel()->colourSelectInProgress(0, 255);
    EXPECT_TRUE(picker.swatchWidget()->saveAction()->isEnabled());
    picker.swatchWidget()->saveAction()->trigger();
    picker.swatchWidget()->saveAction()->trigger();
    EXPECT_EQ(palette.count(), 1) << "a colour the palette holds is not added again";
    EXPECT_EQ(saved.count(), 2) << "but announced all the same";

    QSignalSpy changed(&picker, &ZelvoColourPickerWidget::colourChanged);
    // Applying a colour counts as a user's change and is announced, unlike setColour(). The second
    // time it is the colour already held, so nothing follows.
    provider->applyColour(complete(0, 255, 0));
    EXPECT_EQ(changed.count(), 1);
    provider->applyColour(complete(0, 255, 0));
    EXPECT_EQ(changed.count(), 1);
    // The colour is deleted by value, taken from what the save announced, so the test need not
    // spell it out.
    provider->deleteColour(saved.first().at(0).value<RGBData>());
    EXPECT_EQ(palette.count(), 0);
}

TEST_F(PickerTest, APopoverServesItsCallerUntilItCloses)
{
    QWidget window;
    window.resize(800, 600);
    auto* anchor = new ColourButton(&window);
    anchor->setGeometry(20, 20, 30, 20);
    // The picker is expected to open with the anchor's colour.
    anchor->setColour(complete(5, 6, 7));
    window.show();
    // The callbacks write into these two lists by reference, so both must outlive the popover's
    // use of them.
    std::vector<RGBData> changes;
    std::vector<RGBData> closes;
    PopoverPointer popover;
    picker.showPopover(
        popover, *anchor, Qt::BottomEdge, [&](const RGBData& c) { changes.push_back(c); },
        [&](const RGBData& c) { closes.push_back(c); }, true);
    ASSERT_TRUE(popover.holdsPointer());
    EXPECT_EQ(popover.contentWidget(), &picker);
    EXPECT_EQ(picker.colour(), complete(5, 6, 7));
    EXPECT_FALSE(picker.temperatureWidget()->isHidden());

    picker.spinBox(C::Green)->setValue(60);
    // A size of 1 also shows that taking over the anchor's colour on opening was not reported as a
    // change.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], complete(5, 60, 7));
    PopoverWidget::closePopovers();
    // Closing reports the final colour once, apart from the changes made on the way.
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0], complete(5, 60, 7));
    picker.spinBox(C::Green)->setValue(70);
    EXPECT_EQ(changes.size(), 1u) << "the callbacks are gone once the popover has hidden";
}

TEST_F(PickerTest, LabelsAreTheChannelAbbreviations)
{
    picker.retranslateUi();
    // In the order of the picker's channels, which the loop uses as its index. A channel added
    // there needs an entry here, or the loop reads past the end.
    const char* texts[] = {"R", "G", "B", "H", "S", "I"};
    for (int k = 0; k < C::ChannelCount; ++k)
        EXPECT_EQ(picker.label(C::Channel(k))->text(), QLatin1String(texts[k]));
}

TEST(ZelvoColourChaseEditor, OpensThePickerOnlyWhenThereIsOneAndTakesItsColours)
{
    using C = ZelvoColourPickerWidget;
    QWidget window;
    window.resize(600, 400);
    ZelvoColourChaseEditor chase(&window);
    chase.setGeometry(10, 10, 300, 60);
    window.show();
    QSignalSpy changed(&chase, &ZelvoColourChaseEditor::colourChanged);
    // The click is emitted by hand with the step's own colour, as the button would send it.
    emit chase.stepButton(1)->clicked(chase.stepColour(1));
    EXPECT_TRUE(PopoverWidget::openPopovers().isEmpty()) << "no picker, nothing opens";

    ColourPalette palette;
    // Declared after the window and the editor, and so destroyed before them, but before the
    // palette it was given.
    ZelvoColourPickerWidget picker(&palette);
    chase.setColourPicker(&picker);
    // Opens the picker without its temperature part, which is checked through isHidden() below.
    chase.setOffersTemperature(false);
    chase.setStepColour(1, complete(9, 9, 9));
    // Drops whatever the setup has announced, so that the count below belongs to the picker's
    // edit.
    changed.clear();
    emit chase.stepButton(1)->clicked(chase.stepColour(1));
    ASSERT_EQ(PopoverWidget::openPopovers().size(), 1);
    EXPECT_EQ(picker.colour(), complete(9, 9, 9));
    EXPECT_TRUE(picker.temperatureWidget()->isHidden());

    picker.spinBox(C::Red)->setValue(200);
    ASSERT_EQ(changed.count(), 1);
    // The signal names the step that changed; the colour itself has already been stored in the
    // step, with green and blue kept at 9.
    EXPECT_EQ(changed.first().at(0).toUInt(), 1u);
    EXPECT_EQ(chase.stepColour(1), complete(200, 9, 9));

    // Setting the step from outside while its picker is open must reach the picker, or its next
    // edit would start from the old colour.
    chase.setStepColour(1, complete(1, 1, 1));
    EXPECT_EQ(picker.colour(), complete(1, 1, 1)) << "the open picker follows its step";
    PopoverWidget::closePopovers();
    // The picker outlives its popover and can still be edited, but an edit must no longer write
    // into the step it served last.
    picker.spinBox(C::Red)->setValue(50);
    EXPECT_EQ(chase.stepColour(1), complete(1, 1, 1)) << "a closed picker has no callbacks";
}

} // namespace scene_card_widgets_test
