#include "interface/interface_skin_properties.h"

#include <QtCore/QCoreApplication>

#include "interface/interface_object.h"
#include "os/failed_check.h"

namespace {

constexpr const char* kSkinCatalogueContext = "SkinPropertySet";

// One row of the built-in catalogue. `number` is the default of Int, Double and Bool
// properties; `text` that of Colour, String and Image ones (null for no default).
struct SkinCatalogueRow
{
    ThemeKind themeKind;
    SkinProperty::ValueKind valueKind;
    const char* key;
    const char* displayName;
    double number = 0.0;
    const char* text = nullptr;
    double minimum = 0.0;
    double maximum = 0.0;
    double step = 0.0;
    const char* unit = nullptr;
};

constexpr SkinCatalogueRow colourRow(ThemeKind kind, const char* key, const char* name, const char* colour)
{
    return {kind, SkinProperty::ColourKind, key, name, 0.0, colour};
}

constexpr SkinCatalogueRow fractionRow(ThemeKind kind, const char* key, const char* name, double value)
{
    return {kind, SkinProperty::DoubleKind, key, name, value, nullptr, 0.0, 1.0, 0.1};
}

constexpr SkinCatalogueRow intRow(ThemeKind kind, const char* key, const char* name, int32_t value,
                                  int32_t maximum = 99, const char* unit = QT_TRANSLATE_NOOP("SkinPropertySet", "px"))
{
    return {kind, SkinProperty::IntKind, key, name, double(value), nullptr, 0.0, double(maximum), 0.0, unit};
}

constexpr SkinCatalogueRow boolRow(ThemeKind kind, const char* key, const char* name)
{
    return {kind, SkinProperty::BoolKind, key, name, 0.0};
}

constexpr SkinCatalogueRow fontRow(ThemeKind kind, const char* key, const char* name)
{
    return {kind, SkinProperty::StringKind, key, name, 0.0, DEFAULT_INTERFACE_FONT_FAMILY};
}

constexpr SkinCatalogueRow imageRow(ThemeKind kind, const char* key, const char* name, const char* resource = nullptr)
{
    return {kind, SkinProperty::ImageKind, key, name, 0.0, resource};
}

#define SKIN_NAME(text) QT_TRANSLATE_NOOP("SkinPropertySet", text)

constexpr ThemeKind kButton = ThemeKind::Button;
constexpr ThemeKind kSlider = ThemeKind::Slider;
constexpr ThemeKind kPicker = ThemeKind::ColourPicker;
constexpr ThemeKind kKeypad = ThemeKind::Keypad;
constexpr ThemeKind kLabel = ThemeKind::Label;
constexpr ThemeKind kClock = ThemeKind::Clock;

// The vocabulary in which skins of the touch interface are written, set by set in the
// order the sets are built.
const SkinCatalogueRow kSkinCatalogue[] = {
    colourRow(kButton, "gradientTopColour", SKIN_NAME("Gradient top colour"), "lightsteelblue"),
    fractionRow(kButton, "gradientTopPosition", SKIN_NAME("Gradient top position"), 0.0),
    colourRow(kButton, "gradientBottomColour", SKIN_NAME("Gradient bottom colour"), "steelblue"),
    fractionRow(kButton, "gradientBottomPosition", SKIN_NAME("Gradient bottom position"), 1.0),
    colourRow(kButton, "borderColour", SKIN_NAME("Border colour"), "steelblue"),
    intRow(kButton, "borderWidth", SKIN_NAME("Border width"), 1),
    intRow(kButton, "radius", SKIN_NAME("Corner radius"), 5),
    boolRow(kButton, "fontBold", SKIN_NAME("Bold text")),
    boolRow(kButton, "fontItalic", SKIN_NAME("Italic text")),
    fontRow(kButton, "fontFamily", SKIN_NAME("Font family")),
    colourRow(kButton, "textColour", SKIN_NAME("Text colour"), "white"),
    imageRow(kButton, "backgroundImage", SKIN_NAME("Background image")),
    fractionRow(kButton, "opacity", SKIN_NAME("Opacity"), 1.0),
    fractionRow(kButton, "opacityStart", SKIN_NAME("Opacity start value"), 1.0),
    fractionRow(kButton, "opacityStop", SKIN_NAME("Opacity stop value"), 0.5),
    boolRow(kButton, "opacityAnimated", SKIN_NAME("Opacity animated")),
    intRow(kButton, "opacityAnimationPeriod", SKIN_NAME("Opacity animation period"), 1000, 2147483647,
           QT_TRANSLATE_NOOP("SkinPropertySet", "msecs")),
    colourRow(kButton, "gradientTopColour_pressed", SKIN_NAME("Gradient top colour (pressed)"), "steelblue"),
    colourRow(kButton, "gradientBottomColour_pressed", SKIN_NAME("Gradient bottom colour (pressed)"), "lightsteelblue"),
    colourRow(kButton, "borderColour_pressed", SKIN_NAME("Border colour (pressed)"), "white"),
    colourRow(kButton, "textColour_pressed", SKIN_NAME("Text colour (pressed)"), "black"),
    imageRow(kButton, "backgroundImage_pressed", SKIN_NAME("Background image (pressed)")),

    colourRow(kSlider, "trackGradientTopColour", SKIN_NAME("Track gradient top colour"), "#343434"),
    colourRow(kSlider, "trackGradientBottomColour", SKIN_NAME("Track gradient bottom colour"), "black"),
    fractionRow(kSlider, "trackOpacity", SKIN_NAME("Track opacity"), 0.5),
    colourRow(kSlider, "trackBorderColour", SKIN_NAME("Track border colour"), "transparent"),
    intRow(kSlider, "trackBorderWidth", SKIN_NAME("Track border width"), 2),
    colourRow(kSlider, "handleGradientTopColour", SKIN_NAME("Handle gradient top colour"), "lightgray"),
    fractionRow(kSlider, "handleGradientTopPosition", SKIN_NAME("Handle gradient top position"), 0.0),
    colourRow(kSlider, "handleGradientBottomColour", SKIN_NAME("Handle gradient bottom colour"), "gray"),
    fractionRow(kSlider, "handleGradientBottomPosition", SKIN_NAME("Handle gradient bottom position"), 1.0),
    fractionRow(kSlider, "handleOpacity", SKIN_NAME("Handle opacity"), 0.75),
    colourRow(kSlider, "handleBorderColour", SKIN_NAME("Handle border colour"), "black"),
    intRow(kSlider, "handleBorderWidth", SKIN_NAME("Handle border width"), 0),
    intRow(kSlider, "radius", SKIN_NAME("Track radius"), 12),
    intRow(kSlider, "handleRadius", SKIN_NAME("Handle radius"), 12),
    boolRow(kSlider, "captionFontBold", SKIN_NAME("Caption bold text")),
    boolRow(kSlider, "captionFontItalic", SKIN_NAME("Caption italic text")),
    fontRow(kSlider, "captionFontFamily", SKIN_NAME("Caption font family")),
    colourRow(kSlider, "captionTextColour", SKIN_NAME("Caption text colour"), "white"),
    boolRow(kSlider, "valueFontBold", SKIN_NAME("Value bold text")),
    boolRow(kSlider, "valueFontItalic", SKIN_NAME("Value italic text")),
    fontRow(kSlider, "valueFontFamily", SKIN_NAME("Value font family")),
    colourRow(kSlider, "valueTextColour", SKIN_NAME("Value text colour"), "white"),
    colourRow(kSlider, "textBackgroundColour", SKIN_NAME("Text background colour"), "black"),
    fractionRow(kSlider, "textBackgroundOpacity", SKIN_NAME("Text background opacity"), 0.0),
    intRow(kSlider, "textBackgroundRadius", SKIN_NAME("Text background radius"), 3),
    boolRow(kSlider, "textShadow", SKIN_NAME("Text shadow")),
    colourRow(kSlider, "textShadowColour", SKIN_NAME("Text shadow colour"), "black"),
    colourRow(kSlider, "handleGradientTopColour_pressed", SKIN_NAME("Handle gradient top colour (pressed)"), "gray"),
    colourRow(kSlider, "handleGradientBottomColour_pressed", SKIN_NAME("Handle gradient bottom colour (pressed)"),
              "lightgray"),
    colourRow(kSlider, "handleBorderColour_pressed", SKIN_NAME("Handle border colour (pressed)"), "white"),

    boolRow(kPicker, "captionFontBold", SKIN_NAME("Caption bold text")),
    boolRow(kPicker, "captionFontItalic", SKIN_NAME("Caption italic text")),
    fontRow(kPicker, "captionFontFamily", SKIN_NAME("Caption font family")),
    colourRow(kPicker, "captionTextColour", SKIN_NAME("Caption text colour"), "white"),
    boolRow(kPicker, "textShadow", SKIN_NAME("Text shadow")),
    colourRow(kPicker, "textShadowColour", SKIN_NAME("Text shadow colour"), "black"),

    intRow(kKeypad, "backgroundRadius", SKIN_NAME("Background radius"), 12),
    colourRow(kKeypad, "backgroundColour", SKIN_NAME("Background colour"), "#000000"),
    fractionRow(kKeypad, "backgroundOpacity", SKIN_NAME("Background opacity"), 0.0),
    intRow(kKeypad, "displayRadius", SKIN_NAME("Display radius"), 8),
    intRow(kKeypad, "displayBorderWidth", SKIN_NAME("Display border width"), 1),
    colourRow(kKeypad, "displayBorderColour", SKIN_NAME("Display border colour"), "#000000"),
    colourRow(kKeypad, "displayGradientTopColour", SKIN_NAME("Display gradient top colour"), "#808080"),
    fractionRow(kKeypad, "displayGradientTopPosition", SKIN_NAME("Display gradient top position"), 0.0),
    colourRow(kKeypad, "displayGradientBottomColour", SKIN_NAME("Display gradient bottom colour"), "#FFFFFF"),
    fractionRow(kKeypad, "displayGradientBottomPosition", SKIN_NAME("Display gradient bottom position"), 1.0),
    fractionRow(kKeypad, "displayOpacity", SKIN_NAME("Display opacity"), 0.75),
    colourRow(kKeypad, "displayTextColour", SKIN_NAME("Display text colour"), "#000000"),
    colourRow(kKeypad, "displayTextStyleColour", SKIN_NAME("Display text style colour"), "#404040"),
    boolRow(kKeypad, "displayFontBold", SKIN_NAME("Display bold text")),
    boolRow(kKeypad, "displayFontItalic", SKIN_NAME("Display italic text")),
    fontRow(kKeypad, "displayFontFamily", SKIN_NAME("Display font family")),
    intRow(kKeypad, "buttonRadius", SKIN_NAME("Button radius"), 8),
    intRow(kKeypad, "buttonBorderWidth", SKIN_NAME("Button border width"), 1),
    colourRow(kKeypad, "buttonBorderColour", SKIN_NAME("Button border colour"), "#000000"),
    colourRow(kKeypad, "buttonGradientTopColour", SKIN_NAME("Button gradient top colour"), "#FFFFFF"),
    fractionRow(kKeypad, "buttonGradientTopPosition", SKIN_NAME("Button gradient top position"), 0.0),
    colourRow(kKeypad, "buttonGradientBottomColour", SKIN_NAME("Button gradient bottom colour"), "#808080"),
    fractionRow(kKeypad, "buttonGradientBottomPosition", SKIN_NAME("Button gradient bottom position"), 1.0),
    fractionRow(kKeypad, "buttonOpacity", SKIN_NAME("Button opacity"), 0.75),
    colourRow(kKeypad, "buttonTextColour", SKIN_NAME("Button text colour"), "#000000"),
    colourRow(kKeypad, "buttonTextStyleColour", SKIN_NAME("Button text style colour"), "#404040"),
    boolRow(kKeypad, "buttonFontBold", SKIN_NAME("Button bold text")),
    boolRow(kKeypad, "buttonFontItalic", SKIN_NAME("Button italic text")),
    fontRow(kKeypad, "buttonFontFamily", SKIN_NAME("Button font family")),
    colourRow(kKeypad, "buttonGradientTopColour_pressed", SKIN_NAME("Button gradient top colour (pressed)"), "#808080"),
    colourRow(kKeypad, "buttonGradientBottomColour_pressed", SKIN_NAME("Button gradient bottom colour (pressed)"),
              "#FFFFFF"),

    colourRow(kLabel, "gradientTopColour", SKIN_NAME("Gradient top colour"), "#000000"),
    fractionRow(kLabel, "gradientTopPosition", SKIN_NAME("Gradient top position"), 0.0),
    colourRow(kLabel, "gradientBottomColour", SKIN_NAME("Gradient bottom colour"), "#000000"),
    fractionRow(kLabel, "gradientBottomPosition", SKIN_NAME("Gradient bottom position"), 1.0),
    colourRow(kLabel, "borderColour", SKIN_NAME("Border colour"), "#000000"),
    intRow(kLabel, "borderWidth", SKIN_NAME("Border width"), 0),
    intRow(kLabel, "radius", SKIN_NAME("Corner radius"), 5),
    boolRow(kLabel, "fontBold", SKIN_NAME("Bold text")),
    boolRow(kLabel, "fontItalic", SKIN_NAME("Italic text")),
    fontRow(kLabel, "fontFamily", SKIN_NAME("Font family")),
    colourRow(kLabel, "textColour", SKIN_NAME("Text colour"), "white"),
    boolRow(kLabel, "textShadow", SKIN_NAME("Text shadow")),
    colourRow(kLabel, "textShadowColour", SKIN_NAME("Text shadow colour"), "black"),
    fractionRow(kLabel, "backgroundOpacity", SKIN_NAME("Background Opacity"), 0.0),

    colourRow(kClock, "gradientTopColour", SKIN_NAME("Gradient top colour"), "white"),
    fractionRow(kClock, "gradientTopPosition", SKIN_NAME("Gradient top position"), 0.0),
    colourRow(kClock, "gradientBottomColour", SKIN_NAME("Gradient bottom colour"), "white"),
    fractionRow(kClock, "gradientBottomPosition", SKIN_NAME("Gradient bottom position"), 1.0),
    colourRow(kClock, "borderColour", SKIN_NAME("Border colour"), "black"),
    intRow(kClock, "borderWidth", SKIN_NAME("Border width"), 1),
    boolRow(kClock, "captionFontBold", SKIN_NAME("Caption bold text")),
    boolRow(kClock, "captionFontItalic", SKIN_NAME("Caption italic text")),
    fontRow(kClock, "captionFontFamily", SKIN_NAME("Caption font family")),
    colourRow(kClock, "captionTextColour", SKIN_NAME("Caption text colour"), "white"),
    boolRow(kClock, "textShadow", SKIN_NAME("Text shadow")),
    colourRow(kClock, "textShadowColour", SKIN_NAME("Text shadow colour"), "black"),
    imageRow(kClock, "faceImage", SKIN_NAME("Face image"), "qrc:/default_clock_face.svg"),
    imageRow(kClock, "hourHandImage", SKIN_NAME("Hour hand image"), "qrc:/default_clock_hour_hand.svg"),
    imageRow(kClock, "minuteHandImage", SKIN_NAME("Minute hand image"), "qrc:/default_clock_minute_hand.svg"),
};

#undef SKIN_NAME

QString skinCatalogueText(const char* text)
{
    return QCoreApplication::translate(kSkinCatalogueContext, text);
}

std::unique_ptr<SkinProperty> makeCatalogueProperty(const SkinCatalogueRow& row)
{
    const QString key = QString::fromLatin1(row.key);
    const QString name = skinCatalogueText(row.displayName);
    const QVariant text = row.text ? QVariant(QString::fromLatin1(row.text)) : QVariant();
    switch (row.valueKind) {
    case SkinProperty::IntKind:
        return std::make_unique<IntSkinProperty>(key, name, QVariant(int32_t(row.number)), skinCatalogueText(row.unit),
                                                 int32_t(row.minimum), int32_t(row.maximum), QString(), 1);
    case SkinProperty::DoubleKind:
        return std::make_unique<DoubleSkinProperty>(key, name, QVariant(row.number), QString(), row.minimum,
                                                    row.maximum, row.step, 1);
    case SkinProperty::BoolKind:
        return std::make_unique<BoolSkinProperty>(key, name, QVariant(row.number != 0.0), 1);
    case SkinProperty::StringKind:
        // The font families are the one kind built with flag 0.
        return std::make_unique<StringSkinProperty>(key, name, text, 0);
    case SkinProperty::ColourKind:
        return std::make_unique<ColourSkinProperty>(key, name, text, 1);
    case SkinProperty::ImageKind:
        return std::make_unique<ImageSkinProperty>(key, name, text, 1);
    }
    return nullptr;
}

const SkinPropertySetRegistry& builtInSkinPropertySets()
{
    static const SkinPropertySetRegistry registry = [] {
        SkinPropertySetRegistry built;
        for (ThemeKind kind : {kButton, kSlider, kPicker, kKeypad, kLabel, kClock}) {
            auto set = std::make_unique<SkinPropertySet>(uint32_t(kind));
            for (const SkinCatalogueRow& row : kSkinCatalogue)
                if (row.themeKind == kind)
                    set->insert(makeCatalogueProperty(row));
            built.registerSet(std::move(set));
        }
        return built;
    }();
    return registry;
}

} // namespace

const SkinProperty* SkinPropertySet::property(const QString& key) const
{
    const auto found = m_properties.find(key);
    return found == m_properties.end() ? nullptr : found->second.get();
}

void SkinPropertySet::insert(std::unique_ptr<SkinProperty> property)
{
    const QString key = property->key;
    m_properties.try_emplace(key, std::move(property));
}

const SkinPropertySet* SkinPropertySet::forThemeKind(uint32_t themeKind)
{
    return builtInSkinPropertySets().find(themeKind);
}

void SkinPropertySetRegistry::registerSet(std::unique_ptr<SkinPropertySet> set)
{
    auto& lookup = m_sets;
    const auto iElements = lookup.find(set->themeKind());
    KORVEL_ASSERT(iElements == lookup.end());
    const uint32_t kind = set->themeKind();
    lookup.emplace(kind, std::move(set));
}

const SkinPropertySet* SkinPropertySetRegistry::find(uint32_t themeKind) const
{
    const auto found = m_sets.find(themeKind);
    return found == m_sets.end() ? nullptr : found->second.get();
}
