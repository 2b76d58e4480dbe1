#pragma once

#include <cstdint>
#include <vector>

#include <QtCore/QString>

#include "archive/persistent_class.h"
#include "output/gradient.h"
#include "interface/interface_object.h"
#include "interface/interface_skin_properties.h"
#include "output/user_object_id.h"

class InStream;
class OutStream;

// Two bytes and a byte list of a page that the touch device interprets; stored and copied.
struct NavigationButtons : Archive::PersistentValue<144, "NavigationButtons">
{
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const NavigationButtons&) const = default;

    int32_t first = 0;
    int32_t second = 0;
    std::vector<uint8_t> buttons;
};

// One page of controls of an in-project touch interface. Pages live in array 24 and
// belong to the configuration named by configurationId; their controls are objects of
// array 26, listed by id.
class InterfacePage : public Archive::PersistentClass<InterfacePage, 145, "InterfacePage", 24>,
                      public ThemedInterfaceObject
{
public:
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    void accept(InterfaceObjectVisitor& visitor) const override { visitor.visit(*this); }
    // A page has no themed fields.
    void applyTheme(const InterfaceTheme*, const InterfaceTheme*) override {}

    UserObjectId userObjectId;
    uint32_t pageValueA = Archive::INVALID_OBJECT;
    QString pageText;
    Gradient background;
    uint32_t pageValueB = Archive::INVALID_OBJECT;
    uint32_t pageValueC = Archive::INVALID_OBJECT;
    int32_t pageStyle = 3;
    std::vector<uint32_t> controlIds;
    // When set, the usage index lists the page under this value.
    uint32_t linkedRef = Archive::INVALID_OBJECT;
    uint32_t configurationId = Archive::INVALID_OBJECT;
    QString pageText2;
    NavigationButtons navigation;
};

// The bar that offers an interface's pages and shows the time and date. Switchers live
// in array 25; their user numbers are unique within their configuration.
class InterfacePageSwitcher : public Archive::PersistentClass<InterfacePageSwitcher, 146, "InterfacePageSwitcher", 25>,
                              public ThemedInterfaceObject
{
public:
    InterfacePageSwitcher();

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    void accept(InterfaceObjectVisitor& visitor) const override { visitor.visit(*this); }
    void applyTheme(const InterfaceTheme* newTheme, const InterfaceTheme* previousTheme) override;

    // The three-stop dark gradient a new switcher starts with.
    static Gradient defaultBackgroundGradient();
    // The stored gradient; one stored without stops reads as the default stops.
    static Gradient readBackgroundGradient(InStream& in);

    UserObjectId userObjectId;
    int32_t switcherStyleA = 0;
    int32_t switcherStyleB = 3;
    std::vector<uint32_t> pageIds;
    uint32_t configurationId = Archive::INVALID_OBJECT;
    Gradient backgroundGradient;
    double backgroundOpacity = 0.5;
    uint32_t buttonFontSize = 11;
    QString fontFamily = QString::fromLatin1(DEFAULT_INTERFACE_FONT_FAMILY);
    QString buttonTextColour = QStringLiteral("#b2b2b2");
    QString buttonHighlight = QStringLiteral("#4682B4");
    double buttonHighlightOpacity = 0.5;
    bool showPageNames = true;
    bool showTime = false;
    bool showDate = false;
    // Qt time and date formats.
    QString timeFormat = QStringLiteral("hh:mm");
    QString dateFormat = QStringLiteral("d/M/yyyy");
    bool dateTimeAtEnd = true;
    uint32_t dateTimeFontSize = 11;
};
