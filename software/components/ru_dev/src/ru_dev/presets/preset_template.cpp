/*
 * Answers the questions editors ask about a property without knowing its template: which key a
 * description carries, what label to show and what to call the undo step. The two text functions
 * use the numeric property type as a position in parallel tables, so both tables must follow the
 * order of PropertyType. The tables hold source texts only, and translation happens on each call.
 */
#include "ru_dev/presets/preset_template.h"

#include <array>

#include <QtCore/QCoreApplication>

namespace PresetTemplates {

PropertyKey keyOf(const PropertyDescription& description)
{
    // The generic lambda is compiled for each alternative of the variant, so a new kind of
    // description must also have a member named key of type PropertyKey.
    return std::visit([](const auto& kind) { return kind.key; }, description);
}

QString propertyName(uint16_t type)
{
    // The position is the PropertyType value: LoopTime is 10 and labels[10] is "Loop time". A new
    // type needs its entry at the same position here and in propertyStepText, and the array size
    // raised in both; an entry left out at the end would be a null pointer, not a compile error.
    // QT_TRANSLATE_NOOP merely marks the text for extraction and leaves it untranslated.
    static constexpr std::array<const char*, 22> labels{
        QT_TRANSLATE_NOOP("PresetTemplates", "Angle"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Colour"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Colour count"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Temperature"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Count"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Density"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Direction"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Fade fraction"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Height"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Intensity"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Loop time"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Orientation"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Reflect horizontally"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Reflect vertically"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Repeat count"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Rotation direction"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Scale"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Speed"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Step time"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Strength"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Style"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Width"),
    };
    // The type arrives as a plain integer, so a value beyond the enumeration is possible; 22 is
    // the first one that yields an empty string.
    if (type >= labels.size())
        return {};
    // Looked up at the time of the call, so the text follows the translators installed then; the
    // context must match the one in the markers above.
    return QCoreApplication::translate("PresetTemplates", labels[type]);
}

QString propertyStepText(uint16_t type)
{
    // Whole texts rather than "Set %1" over the label: the labels are in sentence case, the
    // names of steps in title case, and a translation may order the words otherwise.
    static constexpr std::array<const char*, 22> texts{
        QT_TRANSLATE_NOOP("PresetTemplates", "Set Angle"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Set Colour"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Set Colour Count"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Set Temperature"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Set Count"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Set Density"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Set Direction"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Set Fade Fraction"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Set Height"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Set Intensity"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Set Loop Time"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Set Orientation"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Set Reflect Horizontally"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Set Reflect Vertically"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Set Repeat Count"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Set Rotation Direction"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Set Scale"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Set Speed"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Set Step Time"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Set Strength"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Set Style"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Set Width"),
    };
    // The same bound as in propertyName, so a type has either both texts or neither.
    if (type >= texts.size())
        return {};
    return QCoreApplication::translate("PresetTemplates", texts[type]);
}

} // namespace PresetTemplates
