/*
 * Checks the six kinds of interface control: defaults, type numbers, stream forms, copying, bound
 * numbers and theming. Expected bytes are a shared base part followed by a tail for the kind, and
 * controls made by withBase hold just the values of that base. Older streams are written field by
 * field and read with their version, which shows the fields each version lacks and the values they
 * then get. The theme test applies one theme to each kind of control and then a theme after an
 * earlier one.
 */
#include <memory>

#include <gtest/gtest.h>

#include "interface/interface_control.h"
#include "interface/interface_theme.h"
#include "project_settings_test_support.h"

namespace interface_control_test {

using project_settings_test::bodyBytes;
using project_settings_test::readBody;

// linkedId, geometry (left 1, top 2, 3 x 4), name "n", caption and aux text null.
const char* const kControlBaseHex = "00000009" "00000001000000020000000300000005" "00000002006e" "ffffffff" "ffffffff";

QByteArray hex(const QByteArray& text)
{
    return QByteArray::fromHex(text);
}

// The base fields of a new control, as every older stream begins.
void writeControlBase(OutStream& out)
{
    // No linked id, a null rectangle and three null strings. The fields of the concrete control
    // must follow directly after this.
    out << quint32(0xFFFFFFFF) << QRect() << QString() << QString() << QString();
}

// Makes a control whose base fields match kControlBaseHex, so a test can compare its bytes with
// that text plus a tail. Change the two together.
template <class T>
T withBase()
{
    T control;
    control.linkedId = 9;
    // QRect streams its edges, not its size: left 1 and width 3 give right 3, top 2 and height 4
    // give bottom 5. Hence the 3 and 5 in the hex text.
    control.geometry = QRect(1, 2, 3, 4);
    control.name = QStringLiteral("n");
    return control;
}

TEST(InterfaceControl, NewControlsAndTheirKinds)
{
    const InterfaceButton button;
    EXPECT_EQ(button.linkedId, 0xFFFFFFFFu);
    EXPECT_TRUE(button.geometry.isNull());
    // A null rectangle has its right and bottom edges one below its left and top, so its corners
    // are (0, 0) and (-1, -1).
    EXPECT_EQ(button.geometry, QRect(QPoint(0, 0), QPoint(-1, -1)));
    EXPECT_EQ(button.parameterA, 500u);
    EXPECT_EQ(button.parameterB, 200u);
    EXPECT_EQ(button.captionTextHorizontalAlignment, 4);
    EXPECT_EQ(button.captionTextVerticalAlignment, 128);
    const InterfaceSlider slider;
    EXPECT_EQ(slider.unit, QStringLiteral("%"));
    EXPECT_EQ(slider.valueDisplay, 2);
    EXPECT_EQ(slider.auxByte, 255);
    EXPECT_EQ(slider.handleSize, 0.2);
    EXPECT_EQ(InterfaceColourPicker().defaultColour, QStringLiteral("#ffffff"));
    EXPECT_TRUE(InterfaceKeypad().keypadFlag);

    struct Row
    {
        std::unique_ptr<InterfaceControl> control;
        int32_t typeNumber;
        InterfaceControl::Kind kind;
    };
    Row rows[] = {
        {std::make_unique<InterfaceButton>(), 138, InterfaceControl::Kind::Button},
        {std::make_unique<InterfaceSlider>(), 139, InterfaceControl::Kind::Slider},
        {std::make_unique<InterfaceColourPicker>(), 140, InterfaceControl::Kind::ColourPicker},
        {std::make_unique<InterfaceKeypad>(), 141, InterfaceControl::Kind::Keypad},
        {std::make_unique<InterfaceLabel>(), 142, InterfaceControl::Kind::Label},
        {std::make_unique<InterfaceClock>(), 143, InterfaceControl::Kind::Clock},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typeNumber);
        EXPECT_EQ(row.control->typeNumber(), row.typeNumber);
        EXPECT_EQ(row.control->controlKind(), row.kind);
        // The name is "control" followed by the object id. Without an assigned id the number is
        // -1, and after setObjectId(7) the name is "control7".
        EXPECT_EQ(row.control->defaultName(), QStringLiteral("control-1"));
    }
    InterfaceLabel stored;
    stored.setObjectId(7);
    EXPECT_EQ(stored.defaultName(), QStringLiteral("control7"));
}

TEST(InterfaceControl, StreamFormsByteForByte)
{
    InterfaceButton button = withBase<InterfaceButton>();
    button.actionKind = 3;
    button.actionValue = 0x01020304;
    button.actionTargetKind = 2;
    button.actionTarget = 8;
    // Number 5 is written as one byte after the action fields. The other buttons leave it unset,
    // which is written as ff.
    button.boundNumberValue = 5;
    InterfaceButton percent = withBase<InterfaceButton>();
    // Kind 6 stores its value in a single byte, so 40 becomes 28 in hex, where kind 3 takes four
    // bytes and adds a target kind and a target.
    percent.actionKind = 6;
    percent.actionValue = 40;
    InterfaceButton plain = withBase<InterfaceButton>();
    plain.actionKind = 4;
    plain.actionValue = 77; // not stored for kind 4
    InterfaceSlider slider = withBase<InterfaceSlider>();
    InterfaceClock clock = withBase<InterfaceClock>();
    clock.clockStyle = 1;

    struct Row
    {
        // A reference, so the controls must outlive the rows. It also avoids slicing a button or
        // slider down to its base class.
        const InterfaceControl& control;
        QByteArray tail;
        const char* what;
    };
    // The parameters are the defaults 500 (1f4) and 200 (c8). Between head and tail go the action
    // kind, the fields of that kind if it has any, and the bound number.
    const QByteArray buttonHead = "ffffffff" "00" "000001f4" "000000c8"; // ref, style, parameters A and B
    const QByteArray buttonTail = "00000010" "00" "00000004" "00000080";  // font size, word wrap, alignments
    // In the slider row, 000000020025 is the unit "%", 64 is the maximum of 100, the three ff
    // bytes are the aux byte and two unset bound numbers, and 3fc999999999999a is the double 0.2.
    const Row rows[] = {
        {button, buttonHead + "03" "01020304" "02" "00000008" "05" + buttonTail,
         "action kind 3: value, target kind, target; bound number 5"},
        {percent, buttonHead + "06" "28" "ff" + buttonTail, "action kind 6: the percentage as a byte"},
        {plain, buttonHead + "04" "ff" + buttonTail, "action kind 4: no action fields"},
        {slider, "00" "02" "000000020025" "00000000" "00000064" "00000000" "ff" "ff" "ff" "0000000b" "0000000b" "00"
                 "3fc999999999999a" "00000006" "00000004" "00000080" "00000004" "00000080",
         "slider defaults"},
        {clock, "00000001" "0000000b" "00000006" "00000004" "00000080", "clock"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QByteArray expected = hex(kControlBaseHex + row.tail);
        EXPECT_EQ(bodyBytes(row.control).toHex(), expected.toHex());
        // The registry makes an empty control from the type number alone, so the test also covers
        // that each number is registered with the matching class. The read and the second write
        // then go through the base class.
        std::unique_ptr<Archive::ObjectBase> read(Archive::TypeRegistry::create(row.control.typeNumber()));
        EXPECT_TRUE(lx_objects_test::readBinary(expected, currentStreamVersion, [&](InStream& in) { read->read(in); }));
        EXPECT_EQ(bodyBytes(*read).toHex(), expected.toHex());
    }
}

TEST(InterfaceControl, EveryControlRoundTripsThroughBothForms)
{
    InterfaceColourPicker picker = withBase<InterfaceColourPicker>();
    picker.pickerRef = QStringLiteral("p");
    picker.defaultColour = QStringLiteral("#102030");
    InterfaceKeypad keypad = withBase<InterfaceKeypad>();
    keypad.displayTextStyle = 3;
    // A negative number, so the text form has to keep the sign.
    keypad.keypadNumber = -2;
    InterfaceLabel label = withBase<InterfaceLabel>();
    label.wordWrap = true;
    label.caption = QStringLiteral("c");
    InterfaceSlider slider = withBase<InterfaceSlider>();
    slider.boundNumberA = 1;
    slider.unit = QStringLiteral("lx");
    // Display 0 is custom. With the unit "lx" the reader has no reason to turn it into one of the
    // standard displays, so it survives the trip.
    slider.valueDisplay = 0;
    const InterfaceControl* controls[] = {&picker, &keypad, &label, &slider};
    for (const InterfaceControl* control : controls) {
        SCOPED_TRACE(control->typeNumber());
        const QByteArray bytes = bodyBytes(*control);
        std::shared_ptr<Archive::ObjectBase> text;
        // writeStreamValue takes a shared pointer, but the controls live on the stack. A clone
        // gives the pointer an object it can own.
        const std::shared_ptr<Archive::ObjectBase> written(control->clone());
        // The text form carries the control's type as well, since the reader starts from an empty
        // pointer and has to create the right class itself.
        lx_objects_test::textRoundTrip([&](OutStream& out) { writeStreamValue(out, written); },
                                       [&](InStream& in) { readStreamValue(in, text); });
        ASSERT_NE(text, nullptr);
        // The control from the text form is written as binary and compared with the original's
        // bytes, which covers the stored fields without listing them.
        EXPECT_EQ(bodyBytes(*text), bytes);
    }
}

TEST(InterfaceControl, ButtonReaderGates)
{
    // Action kind 6 with a stored value above 100 reads 100.
    const InterfaceButton clamped = readBody<InterfaceButton>(
        hex(kControlBaseHex + QByteArray("ffffffff" "00" "000001f4" "000000c8" "06" "fa" "ff" "00000010" "00"
                                         "00000004" "00000080")));
    EXPECT_EQ(clamped.actionValue, 100u);

    // Before version 79 the stream ends after word wrap; before 51 word wrap is a byte.
    struct Row
    {
        uint16_t version;
        const char* wordWrap;
        bool expected;
    };
    // In version 50 just the byte 1 means true: 2 and 7 are false like 0. Version 78 already has a
    // real flag but still no alignments.
    const Row rows[] = {{50, "01", true}, {50, "02", false}, {50, "07", false}, {50, "00", false}, {78, "01", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.version);
        SCOPED_TRACE(row.wordWrap);
        const InterfaceButton button = readBody<InterfaceButton>(
            hex(kControlBaseHex + QByteArray("ffffffff" "00" "000001f4" "000000c8" "00" "ff" "00000010") + row.wordWrap),
            row.version);
        EXPECT_EQ(button.wordWrap, row.expected);
        // The stream has no alignments, so the values set by the constructor stay.
        EXPECT_EQ(button.captionTextHorizontalAlignment, 4);
        EXPECT_EQ(button.captionTextVerticalAlignment, 128);
    }
}

// A slider of an older stream: display, unit, range and aux byte as given; the rest as
// the writer of that version left it (no alignments before 79).
QByteArray oldSlider(uint16_t version, quint8 display, const QString& unit, qint32 minimum, qint32 maximum)
{
    // The order of the writes is the stream layout. Each version check adds or changes a field in
    // the middle, so moving one shifts everything behind it.
    return lx_objects_test::binaryBytes([&](OutStream& out) {
        writeControlBase(out);
        out << false << display << unit << minimum << maximum << qint32(0);
        // The aux byte exists from version 53 on. The value 9 differs from the constructor's 255
        // and from the 0 read for older streams.
        if (version >= 53)
            out << quint8(9);
        out << quint8(255) << quint8(255) << quint32(11) << quint32(11);
        // Before 51 word wrap is a byte. The 7 must read as false, since only 1 counts as true.
        if (version >= 51)
            out << false;
        else
            out << quint8(7);
        out << 0.2 << quint32(6);
        // Four different numbers, so that alignments read in the wrong order would show. The last
        // one, 4, is the vertical alignment of the value text.
        if (version >= 79)
            out << qint32(1) << qint32(2) << qint32(3) << qint32(4);
    });
}

TEST(InterfaceControl, SliderReaderGates)
{
    struct Row
    {
        uint16_t version;
        quint8 display;
        const char* unit;
        qint32 minimum;
        qint32 maximum;
        int32_t expectedDisplay;
        const char* expectedUnit;
        const char* what;
    };
    // A custom display (0) becomes a standard one when unit and range match exactly: "%" with 0 to
    // 100 gives 2, no unit with 0 to 255 gives 1. A minimum of 1 or a unit of "%%" is enough to
    // stop it. Separately, before version 83 display 2 replaces any stored unit, so "lx" becomes
    // "%".
    const Row rows[] = {
        {60, 0, "%", 0, 100, 2, "%", "custom 0-100 % is the percentage display"},
        {60, 0, "pc", 0, 100, 0, "pc", "other unit stays custom"},
        {60, 0, "%%", 0, 100, 0, "%%", "a longer unit stays custom"},
        {60, 0, "", 0, 255, 1, "", "custom 0-255 without unit is the 255 scale"},
        {60, 0, "%", 1, 100, 0, "%", "minimum 1: nothing changes"},
        {82, 2, "lx", 0, 100, 2, "%", "percentage display before 83 forces the unit"},
        {83, 2, "lx", 0, 100, 2, "lx", "from 83 the stored unit stays"},
        {50, 1, "", 0, 100, 1, "", "version 50: no aux byte, byte word wrap"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const InterfaceSlider slider = readBody<InterfaceSlider>(
            oldSlider(row.version, row.display, QString::fromLatin1(row.unit), row.minimum, row.maximum), row.version);
        EXPECT_EQ(slider.valueDisplay, row.expectedDisplay);
        EXPECT_EQ(slider.unit, QString::fromLatin1(row.expectedUnit));
        // A stream without the aux byte gives 0 and not the 255 of a new slider, so the reader
        // sets the field even when nothing is stored.
        EXPECT_EQ(slider.auxByte, row.version >= 53 ? 9 : 0);
        EXPECT_FALSE(slider.wordWrap);
        EXPECT_EQ(slider.valueTextVerticalAlignment, row.version >= 79 ? 4 : 128);
    }
}

TEST(InterfaceControl, PickerKeypadLabelClockGates)
{
    const InterfaceColourPicker picker = readBody<InterfaceColourPicker>(
        lx_objects_test::binaryBytes([](OutStream& out) {
            writeControlBase(out);
            // The fields are the reference, the caption font size, word wrap and the spacing.
            // Version 52 stores no default colour, so the constructor's white stays.
            out << QStringLiteral("p") << quint32(12) << true << quint32(3);
        }),
        52);
    EXPECT_EQ(picker.defaultColour, QStringLiteral("#ffffff"));
    EXPECT_EQ(picker.captionFontSize, 12u);
    EXPECT_TRUE(picker.wordWrap);

    const InterfaceKeypad keypad = readBody<InterfaceKeypad>(lx_objects_test::binaryBytes([](OutStream& out) {
                                                                 writeControlBase(out);
                                                                 // The number, the flag and then the two text styles.
                                                                 // The button style is the last byte, 2, and the
                                                                 // different values would show a swap.
                                                                 out << qint32(2) << false << quint8(1) << quint8(2);
                                                             }),
                                                             78);
    EXPECT_EQ(keypad.buttonTextStyle, 2);
    EXPECT_EQ(keypad.captionTextHorizontalAlignment, 4);
    const InterfaceLabel label = readBody<InterfaceLabel>(lx_objects_test::binaryBytes([](OutStream& out) {
                                                              writeControlBase(out);
                                                              out << quint32(20) << true;
                                                          }),
                                                          78);
    EXPECT_EQ(label.fontSize, 20u);
    const InterfaceClock clock = readBody<InterfaceClock>(lx_objects_test::binaryBytes([](OutStream& out) {
                                                              writeControlBase(out);
                                                              // Style, font size and spacing are 1, 2 and 3, so
                                                              // the check for 3 finds the spacing only if the
                                                              // first two were read as well.
                                                              out << quint32(1) << quint32(2) << quint32(3);
                                                          }),
                                                          78);
    EXPECT_EQ(clock.spacing, 3u);
    EXPECT_EQ(clock.captionTextVerticalAlignment, 128);
}

TEST(InterfaceControl, CloneDuplicateAndBoundNumbers)
{
    InterfaceButton button = withBase<InterfaceButton>();
    button.setObjectId(4);
    // A button has one bound number, at index 1. Setting another index does nothing, and reading
    // one gives 255, the value for none.
    button.setBoundNumber(1, 3);
    button.setBoundNumber(2, 8); // ignored
    EXPECT_EQ(button.boundNumber(1), 3);
    EXPECT_EQ(button.boundNumber(2), 255);
    std::unique_ptr<Archive::ObjectBase> clone(button.clone());
    EXPECT_EQ(static_cast<InterfaceButton&>(*clone).boundNumber(1), 3);
    // A clone keeps the bound numbers but not the object id, so it does not pass for the object it
    // was copied from.
    EXPECT_EQ(clone->objectId(), Archive::INVALID_OBJECT);
    const std::unique_ptr<InterfaceControl> duplicate = button.duplicate();
    // A duplicate goes further than a clone: the bound number is cleared too, while the geometry
    // and the other settings stay.
    EXPECT_EQ(duplicate->boundNumber(1), 255);
    EXPECT_EQ(duplicate->geometry, button.geometry);
    EXPECT_EQ(duplicate->objectId(), Archive::INVALID_OBJECT);

    InterfaceSlider slider;
    slider.setBoundNumber(2, 6);
    slider.setBoundNumber(3, 7);
    // A slider uses indexes 2 and 3 and not the button's index 1, so this call is ignored.
    slider.setBoundNumber(1, 9);
    EXPECT_EQ(slider.boundNumber(1), 255);
    EXPECT_EQ(slider.boundNumber(2), 6);
    EXPECT_EQ(slider.boundNumber(3), 7);
    const std::unique_ptr<InterfaceControl> sliderCopy = slider.duplicate();
    EXPECT_EQ(sliderCopy->boundNumber(2), 255);
    EXPECT_EQ(sliderCopy->boundNumber(3), 255);

    InterfaceKeypad keypad;
    // A keypad has no bound number, so index 1, which works for a button, is ignored here.
    keypad.setBoundNumber(1, 9);
    EXPECT_EQ(keypad.boundNumber(1), 255);
    InterfaceLabel label = withBase<InterfaceLabel>();
    label.fontSize = 30;
    EXPECT_EQ(bodyBytes(*label.duplicate()), bodyBytes(label)) << "a label's duplicate is its clone";
}

TEST(InterfaceControl, ApplyThemeByThemeKind)
{
    InterfaceTheme theme;
    // The outer key is the theme's own kind number, not the control kind: 1 button, 2 slider, 4
    // keypad, 6 label, 7 clock. The inner key is the name of the field to set.
    theme.propertyValues[1][QStringLiteral("fontSize")] = 20;
    theme.propertyValues[5][QStringLiteral("fontSize")] = 31; // the label's control kind: never used
    theme.propertyValues[6][QStringLiteral("fontSize")] = 22;
    theme.propertyValues[6][QStringLiteral("captionTextHorizontalAlignment")] = 1;
    theme.propertyValues[7][QStringLiteral("spacing")] = 9;
    // A trap for the clock: it must take the 9 filed under 7 and not this 99, which is filed under
    // the label's number.
    theme.propertyValues[6][QStringLiteral("spacing")] = 99;
    theme.propertyValues[2][QStringLiteral("handleSize")] = 0.5;
    theme.propertyValues[4][QStringLiteral("displayTextStyle")] = 2;

    InterfaceButton button;
    button.fontSize = 40;
    // Without a previous theme there is nothing to compare with, so the 40 is overwritten although
    // it was set by hand.
    button.applyTheme(&theme, nullptr);
    EXPECT_EQ(button.fontSize, 20u) << "a first theme sets the field whatever it held";
    InterfaceLabel label;
    label.wordWrap = true;
    label.applyTheme(&theme, nullptr);
    EXPECT_EQ(label.fontSize, 22u);
    EXPECT_EQ(label.captionTextHorizontalAlignment, 1);
    EXPECT_TRUE(label.wordWrap) << "no value in the theme leaves the field";
    InterfaceClock clock;
    clock.applyTheme(&theme, nullptr);
    EXPECT_EQ(clock.spacing, 9u);
    InterfaceSlider slider;
    slider.applyTheme(&theme, nullptr);
    EXPECT_EQ(slider.handleSize, 0.5);
    InterfaceKeypad keypad;
    keypad.applyTheme(&theme, nullptr);
    EXPECT_EQ(keypad.displayTextStyle, 2);
    InterfaceColourPicker picker;
    // The theme holds no spacing for the picker, only for kinds 6 and 7, so the default of 6
    // stays.
    picker.applyTheme(&theme, nullptr);
    EXPECT_EQ(picker.spacing, 6u);

    // A later theme replaces only what still holds the earlier theme's value.
    InterfaceTheme previous;
    // 16 is also the default font size of a button, which makes a new button look as if the
    // earlier theme had set it.
    previous.propertyValues[1][QStringLiteral("fontSize")] = 16;
    InterfaceButton changed;
    changed.fontSize = 18;
    // The 18 differs from the earlier theme's 16, so it counts as the user's own choice and is
    // kept. The new button below still holds 16 and therefore changes to 20.
    changed.applyTheme(&theme, &previous);
    EXPECT_EQ(changed.fontSize, 18u);
    InterfaceButton untouched;
    untouched.applyTheme(&theme, &previous);
    EXPECT_EQ(untouched.fontSize, 20u);

    // A value that does not convert is assigned as the conversion gives it.
    InterfaceTheme odd;
    odd.propertyValues[1][QStringLiteral("fontSize")] = QStringLiteral("big");
    InterfaceButton converted;
    // "big" converts to the number 0, and this 0 is assigned. A failed conversion does not count
    // as a missing value, which would have left the field alone.
    converted.applyTheme(&odd, nullptr);
    EXPECT_EQ(converted.fontSize, 0u);
    converted.fontSize = 12;
    converted.applyTheme(nullptr, &odd);
    EXPECT_EQ(converted.fontSize, 12u) << "no new theme changes nothing";
}

} // namespace interface_control_test
