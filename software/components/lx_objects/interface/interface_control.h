#pragma once

#include <cstdint>
#include <memory>

#include <QtCore/QRect>
#include <QtCore/QString>

#include "archive/persistent_class.h"
#include "interface/interface_object.h"

class InStream;
class OutStream;

// A control on a page of the in-project touch interface: a button, slider, colour picker,
// keypad, label or clock. Controls live in array 26; a page lists them by object id. The
// touch device gives most stored values their meaning; this program creates controls with
// their defaults, streams, copies and re-themes them.
class InterfaceControl : public Archive::PersistentClass<InterfaceControl, 137, "InterfaceControl", 26>,
                         public ThemedInterfaceObject
{
public:
    // The control's own numbering, which differs from ThemeKind for labels and clocks.
    enum class Kind : int32_t
    {
        Button = 1,
        Slider = 2,
        ColourPicker = 3,
        Keypad = 4,
        Label = 5,
        Clock = 6,
    };

    static constexpr uint8_t NO_BOUND_NUMBER = 255;

    // A copy for pasting: like a clone, but with every bound number reset to none.
    virtual std::unique_ptr<InterfaceControl> duplicate() const = 0;
    virtual Kind controlKind() const = 0;
    // "control<object id>", the id as a signed decimal (-1 for an object not stored).
    virtual QString defaultName() const;
    // The bound number of index 1 (button), 2 or 3 (slider); none for every other index.
    virtual uint8_t boundNumber(int index) const;
    virtual void setBoundNumber(int index, uint8_t value);

    // An object id held for the touch device; none by default.
    uint32_t linkedId = Archive::INVALID_OBJECT;
    QRect geometry;
    QString name;
    QString caption;
    QString auxText;

protected:
    InterfaceControl() = default;
    InterfaceControl(const InterfaceControl&) = default;

    // The base fields, first in every control's stream.
    void readBase(InStream& in);
    void writeBase(OutStream& out) const;
};

// The stored alignment defaults, as Qt alignment flags.
inline constexpr int32_t INTERFACE_ALIGN_H_CENTRE = 4;
inline constexpr int32_t INTERFACE_ALIGN_V_CENTRE = 128;

class InterfaceButton : public Archive::PersistentClass<InterfaceButton, 138, "InterfaceButton", 26, InterfaceControl>
{
public:
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    void accept(InterfaceObjectVisitor& visitor) const override { visitor.visit(*this); }
    void applyTheme(const InterfaceTheme* newTheme, const InterfaceTheme* previousTheme) override;
    std::unique_ptr<InterfaceControl> duplicate() const override;
    Kind controlKind() const override { return Kind::Button; }
    uint8_t boundNumber(int index) const override;
    void setBoundNumber(int index, uint8_t value) override;

    uint32_t buttonRef = Archive::INVALID_OBJECT;
    uint8_t buttonStyle = 0;
    uint32_t parameterA = 500;
    uint32_t parameterB = 200;
    // Which of the next three fields are stored: 1, 2 and 7 the target; 3 the value and
    // the target; 6 the value as a percentage; none for every other kind.
    int32_t actionKind = 0;
    uint32_t actionValue = 0;
    int32_t actionTargetKind = 0;
    uint32_t actionTarget = 0;
    uint8_t boundNumberValue = NO_BOUND_NUMBER;
    uint32_t fontSize = 16;
    bool wordWrap = false;
    int32_t captionTextHorizontalAlignment = INTERFACE_ALIGN_H_CENTRE;
    int32_t captionTextVerticalAlignment = INTERFACE_ALIGN_V_CENTRE;
};

class InterfaceSlider : public Archive::PersistentClass<InterfaceSlider, 139, "InterfaceSlider", 26, InterfaceControl>
{
public:
    // How the value is shown.
    enum ValueDisplay : int32_t
    {
        CustomRange = 0,
        Scale255 = 1,
        Percentage = 2,
    };

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    void accept(InterfaceObjectVisitor& visitor) const override { visitor.visit(*this); }
    void applyTheme(const InterfaceTheme* newTheme, const InterfaceTheme* previousTheme) override;
    std::unique_ptr<InterfaceControl> duplicate() const override;
    Kind controlKind() const override { return Kind::Slider; }
    uint8_t boundNumber(int index) const override;
    void setBoundNumber(int index, uint8_t value) override;

    bool sliderFlag = false;
    int32_t valueDisplay = Percentage;
    QString unit = QStringLiteral("%");
    int32_t minimum = 0;
    int32_t maximum = 100;
    int32_t auxValue = 0;
    uint8_t auxByte = 255;
    uint8_t boundNumberA = NO_BOUND_NUMBER;
    uint8_t boundNumberB = NO_BOUND_NUMBER;
    uint32_t captionFontSize = 11;
    uint32_t valueFontSize = 11;
    bool wordWrap = false;
    double handleSize = 0.2;
    uint32_t spacing = 6;
    int32_t captionTextHorizontalAlignment = INTERFACE_ALIGN_H_CENTRE;
    int32_t captionTextVerticalAlignment = INTERFACE_ALIGN_V_CENTRE;
    int32_t valueTextHorizontalAlignment = INTERFACE_ALIGN_H_CENTRE;
    int32_t valueTextVerticalAlignment = INTERFACE_ALIGN_V_CENTRE;
};

class InterfaceColourPicker
    : public Archive::PersistentClass<InterfaceColourPicker, 140, "InterfaceColourPicker", 26, InterfaceControl>
{
public:
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    void accept(InterfaceObjectVisitor& visitor) const override { visitor.visit(*this); }
    void applyTheme(const InterfaceTheme* newTheme, const InterfaceTheme* previousTheme) override;
    std::unique_ptr<InterfaceControl> duplicate() const override;
    Kind controlKind() const override { return Kind::ColourPicker; }

    QString pickerRef;
    QString defaultColour = QStringLiteral("#ffffff");
    uint32_t captionFontSize = 11;
    bool wordWrap = false;
    uint32_t spacing = 6;
    int32_t captionTextHorizontalAlignment = INTERFACE_ALIGN_H_CENTRE;
    int32_t captionTextVerticalAlignment = INTERFACE_ALIGN_V_CENTRE;
};

class InterfaceKeypad : public Archive::PersistentClass<InterfaceKeypad, 141, "InterfaceKeypad", 26, InterfaceControl>
{
public:
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    void accept(InterfaceObjectVisitor& visitor) const override { visitor.visit(*this); }
    void applyTheme(const InterfaceTheme* newTheme, const InterfaceTheme* previousTheme) override;
    std::unique_ptr<InterfaceControl> duplicate() const override;
    Kind controlKind() const override { return Kind::Keypad; }

    int32_t keypadNumber = 4;
    bool keypadFlag = true;
    int32_t displayTextStyle = 0;
    int32_t buttonTextStyle = 0;
    int32_t captionTextHorizontalAlignment = INTERFACE_ALIGN_H_CENTRE;
    int32_t captionTextVerticalAlignment = INTERFACE_ALIGN_V_CENTRE;
};

class InterfaceLabel : public Archive::PersistentClass<InterfaceLabel, 142, "InterfaceLabel", 26, InterfaceControl>
{
public:
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    void accept(InterfaceObjectVisitor& visitor) const override { visitor.visit(*this); }
    void applyTheme(const InterfaceTheme* newTheme, const InterfaceTheme* previousTheme) override;
    std::unique_ptr<InterfaceControl> duplicate() const override;
    Kind controlKind() const override { return Kind::Label; }

    uint32_t fontSize = 16;
    bool wordWrap = false;
    int32_t captionTextHorizontalAlignment = INTERFACE_ALIGN_H_CENTRE;
    int32_t captionTextVerticalAlignment = INTERFACE_ALIGN_V_CENTRE;
};

class InterfaceClock : public Archive::PersistentClass<InterfaceClock, 143, "InterfaceClock", 26, InterfaceControl>
{
public:
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    void accept(InterfaceObjectVisitor& visitor) const override { visitor.visit(*this); }
    void applyTheme(const InterfaceTheme* newTheme, const InterfaceTheme* previousTheme) override;
    std::unique_ptr<InterfaceControl> duplicate() const override;
    Kind controlKind() const override { return Kind::Clock; }

    uint32_t clockStyle = 0;
    uint32_t captionFontSize = 11;
    uint32_t spacing = 6;
    int32_t captionTextHorizontalAlignment = INTERFACE_ALIGN_H_CENTRE;
    int32_t captionTextVerticalAlignment = INTERFACE_ALIGN_V_CENTRE;
};
