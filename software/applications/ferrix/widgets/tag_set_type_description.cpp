/*
 * Looks up a tag set kind in a fixed table and returns its text in the current language.
 * Translation happens on each call, so a change of language shows the next time a text is asked
 * for.
 */
#include "widgets/tag_set_type_description.h"

#include <QtCore/QCoreApplication>

#include "project/edition_constants.h"
#include "tags/tag_set.h"

namespace tag_set_type_description_detail {

using Type = TagSet::Type;

// The macro only marks the texts for the translation tools. Its context must match the one given
// to translate below, or the lookup finds nothing and the English text comes back.
const struct
{
    Type kind;
    const char* text;
} descriptions[] = {
    {Type::DayNight, QT_TRANSLATE_NOOP("QObject", "Activated by the position of the sun")},
    {Type::TwentyFourHourRhythm, QT_TRANSLATE_NOOP("QObject", "Activated at fixed or astronomical times")},
    {Type::TypeOfDay, QT_TRANSLATE_NOOP("QObject", "Activated on different days of the week")},
    {Type::OpeningTimes, QT_TRANSLATE_NOOP("QObject", "Activated during specific periods of the day")},
    {Type::Emergency, QT_TRANSLATE_NOOP("QObject", "Activated in an emergency situation")},
    {Type::Season, QT_TRANSLATE_NOOP("QObject", "Activated in different periods of the year")},
    // The dial is the one on the controller, which %1 names.
    {Type::RotaryDial, QT_TRANSLATE_NOOP("QObject", "Activated by turning the dial on %1")},
    {Type::Custom, QT_TRANSLATE_NOOP("QObject", "Activated by the user")},
};

} // namespace tag_set_type_description_detail

QString tagSetTypeDescription(uint8_t kind)
{
    using namespace tag_set_type_description_detail;
    for (const auto& description : descriptions) {
        if (description.kind != Type(kind))
            continue;
        const QString text = QCoreApplication::translate("QObject", description.text);
        // The name goes in after translation, because the lookup needs the source text with its %1
        // intact. The other texts have no place for it.
        return description.kind == Type::RotaryDial ? text.arg(EditionConstants::controllerProductName) : text;
    }
    return QString();
}
