/*
 * Holds the built-in table of skin properties and turns it into one property set per theme kind.
 * The first call of forThemeKind builds a registry by walking the table once for each of six
 * kinds, making a property object from every row of that kind and filing the finished set. Later
 * calls only look the kind up in that same registry. The rows keep plain literals, and display
 * names and units are translated while the sets are built, so translators have to be installed
 * before the first lookup.
 */
#include "interface/interface_skin_properties.h"

#include <QtCore/QCoreApplication>

#include "interface/interface_object.h"
#include "os/failed_check.h"

namespace {

// Has to equal the context given to QT_TRANSLATE_NOOP in the rows. Under a different context
// QCoreApplication::translate finds no entry and hands back the untranslated text.
constexpr const char* kSkinCatalogueContext = "SkinPropertySet";

// One row of the built-in catalogue. `number` is the default of Int, Double and Bool
// properties; `text` that of Colour, String and Image ones (null for no default).
struct SkinCatalogueRow
{
    // Decides which set the row goes to. Rows of different kinds may share a key: "radius" is 5
    // for buttons and labels but 12 for sliders.
    ThemeKind themeKind;
    // Selects the class that makeCatalogueProperty creates, and with it which of the fields below
    // are used.
    SkinProperty::ValueKind valueKind;
    // Becomes the map key of the property, so it has to be unique among the rows of one theme
    // kind; a later row with the same key would be dropped by SkinPropertySet::insert.
    const char* key;
    const char* displayName;
    double number = 0.0;
    const char* text = nullptr;
    // The range reaches the property only for the Int and Double kinds; the other kinds leave both
    // ends at zero.
    double minimum = 0.0;
    double maximum = 0.0;
    // Passed on for Double properties only; skinIntRow leaves it at zero.
    double step = 0.0;
    // Untranslated, and set by skinIntRow alone. It is null in the rows of the other kinds, so
    // only the Int case may translate it.
    const char* unit = nullptr;
};

// The colour stays text here, either a name such as "steelblue" or a form such as "#343434";
// nothing in the table checks it.
constexpr SkinCatalogueRow skinColourRow(ThemeKind kind, const char* key, const char* name, const char* colour)
{
    return {kind, SkinProperty::ColourKind, key, name, 0.0, colour};
}

// For values that run from 0 to 1 in steps of 0.1, such as opacities and gradient positions. The
// value is not checked against that range.
constexpr SkinCatalogueRow skinFractionRow(ThemeKind kind, const char* key, const char* name, double value)
{
    return {kind, SkinProperty::DoubleKind, key, name, value, nullptr, 0.0, 1.0, 0.1};
}

// The range starts at 0 and ends at 99 pixels unless the row says otherwise. The opacity animation
// period does: it starts at 1000, may go up to 2147483647 and is counted in "msecs".
constexpr SkinCatalogueRow skinIntRow(ThemeKind kind, const char* key, const char* name, int32_t value,
                                  int32_t maximum = 99, const char* unit = QT_TRANSLATE_NOOP("SkinPropertySet", "px"))
{
    // Storing the integers as double loses nothing, since a double holds every 32-bit integer
    // exactly; makeCatalogueProperty converts them back.
    return {kind, SkinProperty::IntKind, key, name, double(value), nullptr, 0.0, double(maximum), 0.0, unit};
}

// Takes no default: the stored 0.0 is later compared with zero, so a switch built from such a row
// starts as false.
constexpr SkinCatalogueRow skinBoolRow(ThemeKind kind, const char* key, const char* name)
{
    return {kind, SkinProperty::BoolKind, key, name, 0.0};
}

// Every font row shares the one default family, so changing that constant changes the default of
// each set that has a font property.
constexpr SkinCatalogueRow skinFontRow(ThemeKind kind, const char* key, const char* name)
{
    return {kind, SkinProperty::StringKind, key, name, 0.0, DEFAULT_INTERFACE_FONT_FAMILY};
}

// Without a resource the text stays null and the property gets no default, as with the button's
// background images. The clock's face and hands name resources instead.
constexpr SkinCatalogueRow skinImageRow(ThemeKind kind, const char* key, const char* name, const char* resource = nullptr)
{
    return {kind, SkinProperty::ImageKind, key, name, 0.0, resource};
}

// Expands to the bare literal, so the table holds source text only and needs no running
// application to be initialised. It is undefined again after the table.
#define SKIN_NAME(text) QT_TRANSLATE_NOOP("SkinPropertySet", text)

// Short names for the table rows. A further kind needs rows in the table and also a place in the
// list that builtInSkinPropertySets walks.
constexpr ThemeKind kSkinButton = ThemeKind::Button;
constexpr ThemeKind kSkinSlider = ThemeKind::Slider;
constexpr ThemeKind kSkinPicker = ThemeKind::ColourPicker;
constexpr ThemeKind kSkinKeypad = ThemeKind::Keypad;
constexpr ThemeKind kSkinLabel = ThemeKind::Label;
constexpr ThemeKind kSkinClock = ThemeKind::Clock;

// The vocabulary in which skins of the touch interface are written, set by set in the
// order the sets are built.
const SkinCatalogueRow kSkinCatalogue[] = {
    skinColourRow(kSkinButton, "gradientTopColour", SKIN_NAME("Gradient top colour"), "lightsteelblue"),
    skinFractionRow(kSkinButton, "gradientTopPosition", SKIN_NAME("Gradient top position"), 0.0),
    skinColourRow(kSkinButton, "gradientBottomColour", SKIN_NAME("Gradient bottom colour"), "steelblue"),
    skinFractionRow(kSkinButton, "gradientBottomPosition", SKIN_NAME("Gradient bottom position"), 1.0),
    skinColourRow(kSkinButton, "borderColour", SKIN_NAME("Border colour"), "steelblue"),
    skinIntRow(kSkinButton, "borderWidth", SKIN_NAME("Border width"), 1),
    skinIntRow(kSkinButton, "radius", SKIN_NAME("Corner radius"), 5),
    skinBoolRow(kSkinButton, "fontBold", SKIN_NAME("Bold text")),
    skinBoolRow(kSkinButton, "fontItalic", SKIN_NAME("Italic text")),
    skinFontRow(kSkinButton, "fontFamily", SKIN_NAME("Font family")),
    skinColourRow(kSkinButton, "textColour", SKIN_NAME("Text colour"), "white"),
    skinImageRow(kSkinButton, "backgroundImage", SKIN_NAME("Background image")),
    skinFractionRow(kSkinButton, "opacity", SKIN_NAME("Opacity"), 1.0),
    skinFractionRow(kSkinButton, "opacityStart", SKIN_NAME("Opacity start value"), 1.0),
    skinFractionRow(kSkinButton, "opacityStop", SKIN_NAME("Opacity stop value"), 0.5),
    skinBoolRow(kSkinButton, "opacityAnimated", SKIN_NAME("Opacity animated")),
    skinIntRow(kSkinButton, "opacityAnimationPeriod", SKIN_NAME("Opacity animation period"), 1000, 2147483647,
           QT_TRANSLATE_NOOP("SkinPropertySet", "msecs")),
    skinColourRow(kSkinButton, "gradientTopColour_pressed", SKIN_NAME("Gradient top colour (pressed)"), "steelblue"),
    skinColourRow(kSkinButton, "gradientBottomColour_pressed", SKIN_NAME("Gradient bottom colour (pressed)"), "lightsteelblue"),
    skinColourRow(kSkinButton, "borderColour_pressed", SKIN_NAME("Border colour (pressed)"), "white"),
    skinColourRow(kSkinButton, "textColour_pressed", SKIN_NAME("Text colour (pressed)"), "black"),
    skinImageRow(kSkinButton, "backgroundImage_pressed", SKIN_NAME("Background image (pressed)")),

    skinColourRow(kSkinSlider, "trackGradientTopColour", SKIN_NAME("Track gradient top colour"), "#343434"),
    skinColourRow(kSkinSlider, "trackGradientBottomColour", SKIN_NAME("Track gradient bottom colour"), "black"),
    skinFractionRow(kSkinSlider, "trackOpacity", SKIN_NAME("Track opacity"), 0.5),
    skinColourRow(kSkinSlider, "trackBorderColour", SKIN_NAME("Track border colour"), "transparent"),
    skinIntRow(kSkinSlider, "trackBorderWidth", SKIN_NAME("Track border width"), 2),
    skinColourRow(kSkinSlider, "handleGradientTopColour", SKIN_NAME("Handle gradient top colour"), "lightgray"),
    skinFractionRow(kSkinSlider, "handleGradientTopPosition", SKIN_NAME("Handle gradient top position"), 0.0),
    skinColourRow(kSkinSlider, "handleGradientBottomColour", SKIN_NAME("Handle gradient bottom colour"), "gray"),
    skinFractionRow(kSkinSlider, "handleGradientBottomPosition", SKIN_NAME("Handle gradient bottom position"), 1.0),
    skinFractionRow(kSkinSlider, "handleOpacity", SKIN_NAME("Handle opacity"), 0.75),
    skinColourRow(kSkinSlider, "handleBorderColour", SKIN_NAME("Handle border colour"), "black"),
    skinIntRow(kSkinSlider, "handleBorderWidth", SKIN_NAME("Handle border width"), 0),
    skinIntRow(kSkinSlider, "radius", SKIN_NAME("Track radius"), 12),
    skinIntRow(kSkinSlider, "handleRadius", SKIN_NAME("Handle radius"), 12),
    skinBoolRow(kSkinSlider, "captionFontBold", SKIN_NAME("Caption bold text")),
    skinBoolRow(kSkinSlider, "captionFontItalic", SKIN_NAME("Caption italic text")),
    skinFontRow(kSkinSlider, "captionFontFamily", SKIN_NAME("Caption font family")),
    skinColourRow(kSkinSlider, "captionTextColour", SKIN_NAME("Caption text colour"), "white"),
    skinBoolRow(kSkinSlider, "valueFontBold", SKIN_NAME("Value bold text")),
    skinBoolRow(kSkinSlider, "valueFontItalic", SKIN_NAME("Value italic text")),
    skinFontRow(kSkinSlider, "valueFontFamily", SKIN_NAME("Value font family")),
    skinColourRow(kSkinSlider, "valueTextColour", SKIN_NAME("Value text colour"), "white"),
    skinColourRow(kSkinSlider, "textBackgroundColour", SKIN_NAME("Text background colour"), "black"),
    skinFractionRow(kSkinSlider, "textBackgroundOpacity", SKIN_NAME("Text background opacity"), 0.0),
    skinIntRow(kSkinSlider, "textBackgroundRadius", SKIN_NAME("Text background radius"), 3),
    skinBoolRow(kSkinSlider, "textShadow", SKIN_NAME("Text shadow")),
    skinColourRow(kSkinSlider, "textShadowColour", SKIN_NAME("Text shadow colour"), "black"),
    skinColourRow(kSkinSlider, "handleGradientTopColour_pressed", SKIN_NAME("Handle gradient top colour (pressed)"), "gray"),
    skinColourRow(kSkinSlider, "handleGradientBottomColour_pressed", SKIN_NAME("Handle gradient bottom colour (pressed)"),
              "lightgray"),
    skinColourRow(kSkinSlider, "handleBorderColour_pressed", SKIN_NAME("Handle border colour (pressed)"), "white"),

    skinBoolRow(kSkinPicker, "captionFontBold", SKIN_NAME("Caption bold text")),
    skinBoolRow(kSkinPicker, "captionFontItalic", SKIN_NAME("Caption italic text")),
    skinFontRow(kSkinPicker, "captionFontFamily", SKIN_NAME("Caption font family")),
    skinColourRow(kSkinPicker, "captionTextColour", SKIN_NAME("Caption text colour"), "white"),
    skinBoolRow(kSkinPicker, "textShadow", SKIN_NAME("Text shadow")),
    skinColourRow(kSkinPicker, "textShadowColour", SKIN_NAME("Text shadow colour"), "black"),

    skinIntRow(kSkinKeypad, "backgroundRadius", SKIN_NAME("Background radius"), 12),
    skinColourRow(kSkinKeypad, "backgroundColour", SKIN_NAME("Background colour"), "#000000"),
    skinFractionRow(kSkinKeypad, "backgroundOpacity", SKIN_NAME("Background opacity"), 0.0),
    skinIntRow(kSkinKeypad, "displayRadius", SKIN_NAME("Display radius"), 8),
    skinIntRow(kSkinKeypad, "displayBorderWidth", SKIN_NAME("Display border width"), 1),
    skinColourRow(kSkinKeypad, "displayBorderColour", SKIN_NAME("Display border colour"), "#000000"),
    skinColourRow(kSkinKeypad, "displayGradientTopColour", SKIN_NAME("Display gradient top colour"), "#808080"),
    skinFractionRow(kSkinKeypad, "displayGradientTopPosition", SKIN_NAME("Display gradient top position"), 0.0),
    skinColourRow(kSkinKeypad, "displayGradientBottomColour", SKIN_NAME("Display gradient bottom colour"), "#FFFFFF"),
    skinFractionRow(kSkinKeypad, "displayGradientBottomPosition", SKIN_NAME("Display gradient bottom position"), 1.0),
    skinFractionRow(kSkinKeypad, "displayOpacity", SKIN_NAME("Display opacity"), 0.75),
    skinColourRow(kSkinKeypad, "displayTextColour", SKIN_NAME("Display text colour"), "#000000"),
    skinColourRow(kSkinKeypad, "displayTextStyleColour", SKIN_NAME("Display text style colour"), "#404040"),
    skinBoolRow(kSkinKeypad, "displayFontBold", SKIN_NAME("Display bold text")),
    skinBoolRow(kSkinKeypad, "displayFontItalic", SKIN_NAME("Display italic text")),
    skinFontRow(kSkinKeypad, "displayFontFamily", SKIN_NAME("Display font family")),
    skinIntRow(kSkinKeypad, "buttonRadius", SKIN_NAME("Button radius"), 8),
    skinIntRow(kSkinKeypad, "buttonBorderWidth", SKIN_NAME("Button border width"), 1),
    skinColourRow(kSkinKeypad, "buttonBorderColour", SKIN_NAME("Button border colour"), "#000000"),
    skinColourRow(kSkinKeypad, "buttonGradientTopColour", SKIN_NAME("Button gradient top colour"), "#FFFFFF"),
    skinFractionRow(kSkinKeypad, "buttonGradientTopPosition", SKIN_NAME("Button gradient top position"), 0.0),
    skinColourRow(kSkinKeypad, "buttonGradientBottomColour", SKIN_NAME("Button gradient bottom colour"), "#808080"),
    skinFractionRow(kSkinKeypad, "buttonGradientBottomPosition", SKIN_NAME("Button gradient bottom position"), 1.0),
    skinFractionRow(kSkinKeypad, "buttonOpacity", SKIN_NAME("Button opacity"), 0.75),
    skinColourRow(kSkinKeypad, "buttonTextColour", SKIN_NAME("Button text colour"), "#000000"),
    skinColourRow(kSkinKeypad, "buttonTextStyleColour", SKIN_NAME("Button text style colour"), "#404040"),
    skinBoolRow(kSkinKeypad, "buttonFontBold", SKIN_NAME("Button bold text")),
    skinBoolRow(kSkinKeypad, "buttonFontItalic", SKIN_NAME("Button italic text")),
    skinFontRow(kSkinKeypad, "buttonFontFamily", SKIN_NAME("Button font family")),
    skinColourRow(kSkinKeypad, "buttonGradientTopColour_pressed", SKIN_NAME("Button gradient top colour (pressed)"), "#808080"),
    skinColourRow(kSkinKeypad, "buttonGradientBottomColour_pressed", SKIN_NAME("Button gradient bottom colour (pressed)"),
              "#FFFFFF"),

    skinColourRow(kSkinLabel, "gradientTopColour", SKIN_NAME("Gradient top colour"), "#000000"),
    skinFractionRow(kSkinLabel, "gradientTopPosition", SKIN_NAME("Gradient top position"), 0.0),
    skinColourRow(kSkinLabel, "gradientBottomColour", SKIN_NAME("Gradient bottom colour"), "#000000"),
    skinFractionRow(kSkinLabel, "gradientBottomPosition", SKIN_NAME("Gradient bottom position"), 1.0),
    skinColourRow(kSkinLabel, "borderColour", SKIN_NAME("Border colour"), "#000000"),
    skinIntRow(kSkinLabel, "borderWidth", SKIN_NAME("Border width"), 0),
    skinIntRow(kSkinLabel, "radius", SKIN_NAME("Corner radius"), 5),
    skinBoolRow(kSkinLabel, "fontBold", SKIN_NAME("Bold text")),
    skinBoolRow(kSkinLabel, "fontItalic", SKIN_NAME("Italic text")),
    skinFontRow(kSkinLabel, "fontFamily", SKIN_NAME("Font family")),
    skinColourRow(kSkinLabel, "textColour", SKIN_NAME("Text colour"), "white"),
    skinBoolRow(kSkinLabel, "textShadow", SKIN_NAME("Text shadow")),
    skinColourRow(kSkinLabel, "textShadowColour", SKIN_NAME("Text shadow colour"), "black"),
    skinFractionRow(kSkinLabel, "backgroundOpacity", SKIN_NAME("Background Opacity"), 0.0),

    skinColourRow(kSkinClock, "gradientTopColour", SKIN_NAME("Gradient top colour"), "white"),
    skinFractionRow(kSkinClock, "gradientTopPosition", SKIN_NAME("Gradient top position"), 0.0),
    skinColourRow(kSkinClock, "gradientBottomColour", SKIN_NAME("Gradient bottom colour"), "white"),
    skinFractionRow(kSkinClock, "gradientBottomPosition", SKIN_NAME("Gradient bottom position"), 1.0),
    skinColourRow(kSkinClock, "borderColour", SKIN_NAME("Border colour"), "black"),
    skinIntRow(kSkinClock, "borderWidth", SKIN_NAME("Border width"), 1),
    skinBoolRow(kSkinClock, "captionFontBold", SKIN_NAME("Caption bold text")),
    skinBoolRow(kSkinClock, "captionFontItalic", SKIN_NAME("Caption italic text")),
    skinFontRow(kSkinClock, "captionFontFamily", SKIN_NAME("Caption font family")),
    skinColourRow(kSkinClock, "captionTextColour", SKIN_NAME("Caption text colour"), "white"),
    skinBoolRow(kSkinClock, "textShadow", SKIN_NAME("Text shadow")),
    skinColourRow(kSkinClock, "textShadowColour", SKIN_NAME("Text shadow colour"), "black"),
    skinImageRow(kSkinClock, "faceImage", SKIN_NAME("Face image"), "qrc:/default_clock_face.svg"),
    skinImageRow(kSkinClock, "hourHandImage", SKIN_NAME("Hour hand image"), "qrc:/default_clock_hour_hand.svg"),
    skinImageRow(kSkinClock, "minuteHandImage", SKIN_NAME("Minute hand image"), "qrc:/default_clock_minute_hand.svg"),
};

#undef SKIN_NAME

// The result is fixed at the time of the call. Because the sets are built once, a later change of
// language does not alter names and units already stored.
QString skinCatalogueText(const char* text)
{
    return QCoreApplication::translate(kSkinCatalogueContext, text);
}

// Builds a fresh property on each call and hands it to the caller. Which of the row's number,
// text, range and unit fields count depends on the value kind; the key is used unchanged and only
// display name and unit are translated.
std::unique_ptr<SkinProperty> makeCatalogueProperty(const SkinCatalogueRow& row)
{
    const QString key = QString::fromLatin1(row.key);
    const QString name = skinCatalogueText(row.displayName);
    // A null text becomes an invalid QVariant, which means no default and differs from a default
    // that is an empty string.
    const QVariant text = row.text ? QVariant(QString::fromLatin1(row.text)) : QVariant();
    // There is no default label, so a compiler that checks enumerations can point out a value kind
    // that has no case.
    switch (row.valueKind) {
    case SkinProperty::IntKind:
        // The bounds go back from double to integer: a border width row with value 1 yields
        // default 1, minimum 0, maximum 99 and the translated form of "px".
        return std::make_unique<IntSkinProperty>(key, name, QVariant(int32_t(row.number)), skinCatalogueText(row.unit),
                                                 int32_t(row.minimum), int32_t(row.maximum), QString(), 1);
    // Double properties get an empty unit. The row for "opacityStop" yields default 0.5, minimum
    // 0, maximum 1 and step 0.1.
    case SkinProperty::DoubleKind:
        return std::make_unique<DoubleSkinProperty>(key, name, QVariant(row.number), QString(), row.minimum,
                                                    row.maximum, row.step, 1);
    // Any number other than zero would mean true; skinBoolRow stores zero.
    case SkinProperty::BoolKind:
        return std::make_unique<BoolSkinProperty>(key, name, QVariant(row.number != 0.0), 1);
    case SkinProperty::StringKind:
        // The font families are the one kind built with flag 0.
        return std::make_unique<StringSkinProperty>(key, name, text, 0);
    // Colours and images share the text default and differ only in the class created, so the value
    // kind alone keeps them apart.
    case SkinProperty::ColourKind:
        return std::make_unique<ColourSkinProperty>(key, name, text, 1);
    case SkinProperty::ImageKind:
        return std::make_unique<ImageSkinProperty>(key, name, text, 1);
    }
    // Reached only for a value outside the six cases. SkinPropertySet::insert reads the key
    // through the pointer, so a new value kind needs its own case before a row uses it.
    return nullptr;
}

// The registry is handed out as const and never rebuilt, so sets and properties found in it keep
// their addresses while the program runs.
const SkinPropertySetRegistry& builtInSkinPropertySets()
{
    // A function-local static is initialised on the first call, and the language makes concurrent
    // first callers wait until it is complete. The lambda lets the registry be filled first and
    // still be const afterwards.
    static const SkinPropertySetRegistry registry = [] {
        SkinPropertySetRegistry built;
        // Each kind may stand here only once, because registerSet refuses a kind it already holds.
        // A kind left out has no set, and forThemeKind returns null for it.
        for (ThemeKind kind : {kSkinButton, kSkinSlider, kSkinPicker, kSkinKeypad, kSkinLabel, kSkinClock}) {
            auto set = std::make_unique<SkinPropertySet>(uint32_t(kind));
            // The whole table is scanned for each kind, so the rows of a kind need not be
            // adjacent. Their order does not show in the set either, since its map sorts by key.
            for (const SkinCatalogueRow& row : kSkinCatalogue)
                if (row.themeKind == kind)
                    set->insert(makeCatalogueProperty(row));
            // The registry takes ownership here; the set has to be complete, since it can be
            // reached only as const afterwards.
            built.registerSet(std::move(set));
        }
        // The registry owns its sets through unique pointers and cannot be copied; returning the
        // local object moves it or builds it in place.
        return built;
    }();
    return registry;
}

} // namespace

// The pointer is borrowed from the set; an unknown key gives null, which callers have to expect.
const SkinProperty* SkinPropertySet::property(const QString& key) const
{
    const auto found = m_properties.find(key);
    return found == m_properties.end() ? nullptr : found->second.get();
}

// The pointer must not be null, as the key is read through it.
void SkinPropertySet::insert(std::unique_ptr<SkinProperty> property)
{
    const QString key = property->key;
    // try_emplace leaves its argument alone when the key is taken, so the rejected property is
    // still owned by the parameter and is deleted on return. InterfaceSkin::setProperty does the
    // opposite and replaces the property already there.
    m_properties.try_emplace(key, std::move(property));
}

// Takes the kind as a plain number, so any value may be passed. For example, 1 finds the button
// set, while 5 finds nothing and gives null.
const SkinPropertySet* SkinPropertySet::forThemeKind(uint32_t themeKind)
{
    return builtInSkinPropertySets().find(themeKind);
}

// Takes ownership of a set that must not be null; it is filed under the kind it was constructed
// with.
void SkinPropertySetRegistry::registerSet(std::unique_ptr<SkinPropertySet> set)
{
    auto& lookup = m_sets;
    const auto iElements = lookup.find(set->themeKind());
    // emplace does not replace an entry. Without this check a second set of the same kind would be
    // dropped silently while the first stayed in use.
    KORVEL_ASSERT(iElements == lookup.end());
    // Taken while the pointer still owns the set, as the next statement gives it away.
    const uint32_t kind = set->themeKind();
    lookup.emplace(kind, std::move(set));
}

// Returns a borrowed pointer, valid as long as the registry exists, or null for a kind that was
// never registered.
const SkinPropertySet* SkinPropertySetRegistry::find(uint32_t themeKind) const
{
    const auto found = m_sets.find(themeKind);
    return found == m_sets.end() ? nullptr : found->second.get();
}
