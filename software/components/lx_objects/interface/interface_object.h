#pragma once

#include <cstdint>

class InterfaceConfiguration;
class InterfacePage;
class InterfaceButton;
class InterfaceSlider;
class InterfaceColourPicker;
class InterfaceKeypad;
class InterfaceLabel;
class InterfaceClock;
class InterfacePageSwitcher;
class InterfaceTheme;

// The kind under which a theme files the values of one kind of interface object, and
// the skin-property catalogue its property set. Labels and clocks are numbered apart
// from their control kinds (InterfaceControl::Kind): keep the two tables separate.
enum class ThemeKind : uint32_t
{
    Button = 1,
    Slider = 2,
    ColourPicker = 3,
    Keypad = 4,
    PageSwitcher = 5,
    Label = 6,
    Clock = 7,
};

// Callbacks behind RenderableInterfaceObject::accept, one per concrete interface class.
class InterfaceObjectVisitor
{
public:
    virtual ~InterfaceObjectVisitor();
    // The second argument is always null.
    virtual void visit(const InterfaceConfiguration& configuration, const void* second) = 0;
    virtual void visit(const InterfacePage& page) = 0;
    virtual void visit(const InterfaceButton& button) = 0;
    virtual void visit(const InterfaceSlider& slider) = 0;
    virtual void visit(const InterfaceColourPicker& picker) = 0;
    virtual void visit(const InterfaceKeypad& keypad) = 0;
    virtual void visit(const InterfaceLabel& label) = 0;
    virtual void visit(const InterfaceClock& clock) = 0;
    virtual void visit(const InterfacePageSwitcher& switcher) = 0;
};

// An object of the in-project touch interface that a visitor can walk.
class RenderableInterfaceObject
{
public:
    virtual ~RenderableInterfaceObject();
    // Calls the visitor's operation for the object's own class with the whole object.
    virtual void accept(InterfaceObjectVisitor& visitor) const = 0;
};

// An interface object that takes part of its appearance from a theme.
class ThemedInterfaceObject : public RenderableInterfaceObject
{
public:
    // Takes over the new theme's values for the object's themed fields, except where the
    // field no longer holds the previous theme's value (the user changed it). Either
    // theme may be null; the previous one is null on a first application.
    virtual void applyTheme(const InterfaceTheme* newTheme, const InterfaceTheme* previousTheme) = 0;
};
