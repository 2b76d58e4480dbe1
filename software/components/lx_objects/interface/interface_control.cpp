/*
 * Moves the controls of a touch interface page between stream and memory, copies them and
 * re-themes them. A reader takes the shared base fields first, then its own in stored order, and
 * tests the stream version where the layout changed. The writers make no version test and put out
 * one layout, the newest, so a change there needs a gated change in the reader. Themes reach a
 * control through a table per class that pairs property names with members and is handed to
 * applyThemedFields. Copies for pasting lose their bound numbers, which buttons and sliders have.
 */
#include "interface/interface_control.h"

#include <array>

#include "interface/themed_fields.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"

namespace {

// Version gates of the control streams.
constexpr uint16_t kControlWordWrapBoolVersion = 51;
// Gates two unrelated fields: the slider's auxByte and the colour picker's defaultColour.
constexpr uint16_t kControlAuxByteVersion = 53;
constexpr uint16_t kControlAlignmentVersion = 79;
// From this version on a percentage slider keeps the unit in its stream; before it, "%" replaces
// whatever was stored.
constexpr uint16_t kSliderOwnUnitVersion = 83;

// Older streams held word wrap as a byte: 1 wraps, 0 and 2 do not, anything else leaves
// the field as it was.
void readControlWordWrap(InStream& in, bool& wordWrap)
{
    if (in.version() >= kControlWordWrapBoolVersion) {
        in >> wordWrap;
        return;
    }
    quint8 stored = 0;
    in >> stored;
    if (stored == 1)
        wordWrap = true;
    else if (stored == 0 || stored == 2)
        wordWrap = false;
}

// Reads the alignments in the order of the list, which has to be the order in which the control's
// write puts them out. Below version 79 nothing is consumed and the fields stay as they are, so a
// newly made control keeps its centred defaults, 4 and 128.
void readControlAlignments(InStream& in, std::initializer_list<int32_t*> alignments)
{
    if (in.version() < kControlAlignmentVersion)
        return;
    for (int32_t* alignment : alignments)
        in >> *alignment;
}

// Widens a stored byte to the int32_t of the field it fills, so the result lies in 0 to 255 and is
// never negative. Streaming straight into the field would select the operator for int32_t instead
// of the one for a byte.
int32_t readControlByte(InStream& in)
{
    quint8 value = 0;
    in >> value;
    return value;
}

// Serves the controls without bound numbers, where a plain clone already meets the contract of
// duplicate. The unique_ptr takes ownership of the object that clone returns.
template <class Control>
std::unique_ptr<InterfaceControl> cloneControl(const Control& control)
{
    return std::unique_ptr<InterfaceControl>(static_cast<InterfaceControl*>(control.clone()));
}

// The array size is spelled out by hand, here and in the tables below. One row too many does not
// compile, but one too few leaves a value-initialised entry at the end, so change the number
// together with the rows.
const std::array<ThemedField<InterfaceButton>, 4> kButtonThemedFields = {{
    {"fontSize", &InterfaceButton::fontSize},
    {"captionTextHorizontalAlignment", &InterfaceButton::captionTextHorizontalAlignment},
    {"captionTextVerticalAlignment", &InterfaceButton::captionTextVerticalAlignment},
    {"wordWrap", &InterfaceButton::wordWrap},
}};

// Covers appearance only: range, unit and value display have no row, so a theme change leaves them
// alone.
const std::array<ThemedField<InterfaceSlider>, 9> kSliderThemedFields = {{
    {"captionFontSize", &InterfaceSlider::captionFontSize},
    {"valueFontSize", &InterfaceSlider::valueFontSize},
    {"wordWrap", &InterfaceSlider::wordWrap},
    {"handleSize", &InterfaceSlider::handleSize},
    {"spacing", &InterfaceSlider::spacing},
    {"captionTextHorizontalAlignment", &InterfaceSlider::captionTextHorizontalAlignment},
    {"captionTextVerticalAlignment", &InterfaceSlider::captionTextVerticalAlignment},
    {"valueTextHorizontalAlignment", &InterfaceSlider::valueTextHorizontalAlignment},
    {"valueTextVerticalAlignment", &InterfaceSlider::valueTextVerticalAlignment},
}};

const std::array<ThemedField<InterfaceColourPicker>, 5> kColourPickerThemedFields = {{
    {"captionFontSize", &InterfaceColourPicker::captionFontSize},
    {"captionTextHorizontalAlignment", &InterfaceColourPicker::captionTextHorizontalAlignment},
    {"captionTextVerticalAlignment", &InterfaceColourPicker::captionTextVerticalAlignment},
    {"wordWrap", &InterfaceColourPicker::wordWrap},
    {"spacing", &InterfaceColourPicker::spacing},
}};

// The two text styles follow the theme, while keypadNumber and keypadFlag have no row and stay as
// they are.
const std::array<ThemedField<InterfaceKeypad>, 4> kKeypadThemedFields = {{
    {"displayTextStyle", &InterfaceKeypad::displayTextStyle},
    {"buttonTextStyle", &InterfaceKeypad::buttonTextStyle},
    {"captionTextHorizontalAlignment", &InterfaceKeypad::captionTextHorizontalAlignment},
    {"captionTextVerticalAlignment", &InterfaceKeypad::captionTextVerticalAlignment},
}};

const std::array<ThemedField<InterfaceLabel>, 4> kLabelThemedFields = {{
    {"fontSize", &InterfaceLabel::fontSize},
    {"captionTextHorizontalAlignment", &InterfaceLabel::captionTextHorizontalAlignment},
    {"captionTextVerticalAlignment", &InterfaceLabel::captionTextVerticalAlignment},
    {"wordWrap", &InterfaceLabel::wordWrap},
}};

// clockStyle is the one clock field without a row, so applying a theme does not touch it.
const std::array<ThemedField<InterfaceClock>, 4> kClockThemedFields = {{
    {"captionFontSize", &InterfaceClock::captionFontSize},
    {"captionTextHorizontalAlignment", &InterfaceClock::captionTextHorizontalAlignment},
    {"captionTextVerticalAlignment", &InterfaceClock::captionTextVerticalAlignment},
    {"spacing", &InterfaceClock::spacing},
}};

} // namespace

QString InterfaceControl::defaultName() const
{
    // Id 12 gives "control12"; the cast turns an id of 4294967295 into -1.
    return QStringLiteral("control%1").arg(int32_t(objectId()));
}

// The answer for controls that have no bound number, whatever the index. Buttons and sliders
// override it, and there 255 also means a number that is not set, so a caller cannot tell the two
// cases apart.
uint8_t InterfaceControl::boundNumber(int) const
{
    return NO_BOUND_NUMBER;
}

// Drops the value silently, so a caller may set a number on a control of unknown kind without
// checking first.
void InterfaceControl::setBoundNumber(int, uint8_t) {}

void InterfaceControl::readBase(InStream& in)
{
    in >> linkedId >> geometry >> name >> caption >> auxText;
}

// Same fields in the same order as readBase; a field added on one side alone would shift
// everything that follows in the stream.
void InterfaceControl::writeBase(OutStream& out) const
{
    out << linkedId << geometry << name << caption << auxText;
}

// Button

void InterfaceButton::read(InStream& in)
{
    readBase(in);
    in >> buttonRef >> buttonStyle >> parameterA >> parameterB;
    actionKind = readControlByte(in);
    // The kind just read decides which fields follow, and write must switch on the same cases.
    // Fields that the kind does not store are left as they were: reading kind 1 does not touch
    // actionValue.
    switch (actionKind) {
    case 3:
        in >> actionValue;
        actionTargetKind = readControlByte(in);
        in >> actionTarget;
        break;
    case 1:
    case 2:
    case 7:
        actionTargetKind = readControlByte(in);
        in >> actionTarget;
        break;
    // Capped on reading: a stored 250 becomes 100, a stored 40 stays 40.
    case 6:
        // A percentage.
        actionValue = uint32_t(std::min(readControlByte(in), 100));
        break;
    // Other kinds carry no extra bytes, so the bound number follows at once.
    default:
        break;
    }
    in >> boundNumberValue >> fontSize;
    readControlWordWrap(in, wordWrap);
    readControlAlignments(in, {&captionTextHorizontalAlignment, &captionTextVerticalAlignment});
}

// Puts out word wrap as a bool and always adds the alignments, which is the layout that read
// expects from version 79 on.
void InterfaceButton::write(OutStream& out) const
{
    writeBase(out);
    out << buttonRef << buttonStyle << parameterA << parameterB << quint8(actionKind);
    switch (actionKind) {
    case 3:
        out << actionValue << quint8(actionTargetKind) << actionTarget;
        break;
    case 1:
    case 2:
    case 7:
        out << quint8(actionTargetKind) << actionTarget;
        break;
    case 6:
        // One byte is enough for 0 to 100. The cast keeps the low eight bits, so the value must be
        // in range by now: 300 would go out as 44.
        out << quint8(actionValue);
        break;
    default:
        break;
    }
    out << boundNumberValue << fontSize << wordWrap << captionTextHorizontalAlignment << captionTextVerticalAlignment;
}

void InterfaceButton::applyTheme(const InterfaceTheme* newTheme, const InterfaceTheme* previousTheme)
{
    applyThemedFields<InterfaceButton>(*this, ThemeKind::Button, kButtonThemedFields, newTheme, previousTheme);
}

std::unique_ptr<InterfaceControl> InterfaceButton::duplicate() const
{
    // Copied as the concrete class rather than through cloneControl, so that the member can be
    // reset before the copy is returned as a base pointer. This button keeps its own number.
    auto copy = std::make_unique<InterfaceButton>(*this);
    copy->boundNumberValue = NO_BOUND_NUMBER;
    return copy;
}

uint8_t InterfaceButton::boundNumber(int index) const
{
    return index == 1 ? boundNumberValue : NO_BOUND_NUMBER;
}

// An index other than 1 is ignored, so 2 and 3, which belong to sliders, leave a button unchanged.
void InterfaceButton::setBoundNumber(int index, uint8_t value)
{
    if (index == 1)
        boundNumberValue = value;
}

// Slider

void InterfaceSlider::read(InStream& in)
{
    readBase(in);
    in >> sliderFlag;
    valueDisplay = readControlByte(in);
    in >> unit;
    // The stored unit has to be read before it is replaced, or the fields after it would shift. A
    // custom range keeps its stored unit, which the test further down relies on.
    if (in.version() < kSliderOwnUnitVersion && valueDisplay == Percentage)
        unit = QStringLiteral("%");
    in >> minimum >> maximum >> auxValue;
    // An older stream yields 0 here, not the 255 that a newly made slider starts with.
    if (in.version() >= kControlAuxByteVersion)
        in >> auxByte;
    else
        auxByte = 0;
    // A custom range that is one of the fixed displays in disguise becomes that display.
    if (valueDisplay == CustomRange && minimum == 0) {
        // Upper end and unit must both match. A custom 0 to 100 with "%" becomes Percentage (2)
        // and is later written as such; 0 to 100 with another unit, or 0 to 255 with a unit, stays
        // a custom range.
        if (maximum == 100 && unit == QLatin1String("%"))
            valueDisplay = Percentage;
        else if (maximum == 255 && unit.isEmpty())
            valueDisplay = Scale255;
    }
    in >> boundNumberA >> boundNumberB >> captionFontSize >> valueFontSize;
    readControlWordWrap(in, wordWrap);
    in >> handleSize >> spacing;
    readControlAlignments(in, {&captionTextHorizontalAlignment, &captionTextVerticalAlignment,
                               &valueTextHorizontalAlignment, &valueTextVerticalAlignment});
}

void InterfaceSlider::write(OutStream& out) const
{
    writeBase(out);
    out << sliderFlag << quint8(valueDisplay) << unit << minimum << maximum << auxValue << auxByte << boundNumberA
        << boundNumberB << captionFontSize << valueFontSize << wordWrap << handleSize << spacing
        << captionTextHorizontalAlignment << captionTextVerticalAlignment << valueTextHorizontalAlignment
        << valueTextVerticalAlignment;
}

void InterfaceSlider::applyTheme(const InterfaceTheme* newTheme, const InterfaceTheme* previousTheme)
{
    applyThemedFields<InterfaceSlider>(*this, ThemeKind::Slider, kSliderThemedFields, newTheme, previousTheme);
}

std::unique_ptr<InterfaceControl> InterfaceSlider::duplicate() const
{
    auto copy = std::make_unique<InterfaceSlider>(*this);
    copy->boundNumberA = NO_BOUND_NUMBER;
    copy->boundNumberB = NO_BOUND_NUMBER;
    return copy;
}

// Answers for indexes 2 and 3; index 1, the button's, gets 255 as though nothing were bound.
uint8_t InterfaceSlider::boundNumber(int index) const
{
    if (index == 2)
        return boundNumberA;
    if (index == 3)
        return boundNumberB;
    return NO_BOUND_NUMBER;
}

void InterfaceSlider::setBoundNumber(int index, uint8_t value)
{
    if (index == 2)
        boundNumberA = value;
    else if (index == 3)
        boundNumberB = value;
}

// Colour picker

void InterfaceColourPicker::read(InStream& in)
{
    readBase(in);
    in >> pickerRef;
    // Before version 53 the colour is not in the stream and the picker keeps the one it has,
    // "#ffffff" if newly made. Word wrap is then read as a plain bool in every version, without
    // the older byte form of buttons and sliders.
    if (in.version() >= kControlAuxByteVersion)
        in >> defaultColour;
    in >> captionFontSize >> wordWrap >> spacing;
    readControlAlignments(in, {&captionTextHorizontalAlignment, &captionTextVerticalAlignment});
}

void InterfaceColourPicker::write(OutStream& out) const
{
    writeBase(out);
    out << pickerRef << defaultColour << captionFontSize << wordWrap << spacing << captionTextHorizontalAlignment
        << captionTextVerticalAlignment;
}

void InterfaceColourPicker::applyTheme(const InterfaceTheme* newTheme, const InterfaceTheme* previousTheme)
{
    applyThemedFields<InterfaceColourPicker>(*this, ThemeKind::ColourPicker, kColourPickerThemedFields, newTheme,
                                             previousTheme);
}

std::unique_ptr<InterfaceControl> InterfaceColourPicker::duplicate() const
{
    return cloneControl(*this);
}

// Keypad

void InterfaceKeypad::read(InStream& in)
{
    readBase(in);
    in >> keypadNumber >> keypadFlag;
    // Both styles are int32_t in memory but one byte in the stream, so write can carry only 0 to
    // 255.
    displayTextStyle = readControlByte(in);
    buttonTextStyle = readControlByte(in);
    readControlAlignments(in, {&captionTextHorizontalAlignment, &captionTextVerticalAlignment});
}

void InterfaceKeypad::write(OutStream& out) const
{
    writeBase(out);
    out << keypadNumber << keypadFlag << quint8(displayTextStyle) << quint8(buttonTextStyle)
        << captionTextHorizontalAlignment << captionTextVerticalAlignment;
}

void InterfaceKeypad::applyTheme(const InterfaceTheme* newTheme, const InterfaceTheme* previousTheme)
{
    applyThemedFields<InterfaceKeypad>(*this, ThemeKind::Keypad, kKeypadThemedFields, newTheme, previousTheme);
}

std::unique_ptr<InterfaceControl> InterfaceKeypad::duplicate() const
{
    return cloneControl(*this);
}

// Label

void InterfaceLabel::read(InStream& in)
{
    readBase(in);
    in >> fontSize >> wordWrap;
    readControlAlignments(in, {&captionTextHorizontalAlignment, &captionTextVerticalAlignment});
}

void InterfaceLabel::write(OutStream& out) const
{
    writeBase(out);
    out << fontSize << wordWrap << captionTextHorizontalAlignment << captionTextVerticalAlignment;
}

void InterfaceLabel::applyTheme(const InterfaceTheme* newTheme, const InterfaceTheme* previousTheme)
{
    // The theme's own numbering applies: ThemeKind::Label is 6 while Kind::Label is 5, and 5 among
    // theme kinds is the page switcher.
    applyThemedFields<InterfaceLabel>(*this, ThemeKind::Label, kLabelThemedFields, newTheme, previousTheme);
}

std::unique_ptr<InterfaceControl> InterfaceLabel::duplicate() const
{
    return cloneControl(*this);
}

// Clock

void InterfaceClock::read(InStream& in)
{
    readBase(in);
    in >> clockStyle >> captionFontSize >> spacing;
    // Being last, the alignments can be absent from an older stream without moving any other field
    // of the clock.
    readControlAlignments(in, {&captionTextHorizontalAlignment, &captionTextVerticalAlignment});
}

void InterfaceClock::write(OutStream& out) const
{
    writeBase(out);
    out << clockStyle << captionFontSize << spacing << captionTextHorizontalAlignment << captionTextVerticalAlignment;
}

void InterfaceClock::applyTheme(const InterfaceTheme* newTheme, const InterfaceTheme* previousTheme)
{
    // Again the theme's number, 7, and not the control kind 6, which themes use for labels.
    applyThemedFields<InterfaceClock>(*this, ThemeKind::Clock, kClockThemedFields, newTheme, previousTheme);
}

std::unique_ptr<InterfaceControl> InterfaceClock::duplicate() const
{
    return cloneControl(*this);
}
