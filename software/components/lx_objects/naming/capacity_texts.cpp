/*
 * Builds translated user texts for capacity limits, log levels and byte sizes. The capacity
 * messages take an array number, look up its noun in a constant table and translate noun and
 * sentence separately before joining them. Log levels index a second table, while byte sizes are
 * computed with integers and carry fixed, untranslated units. The tables hold source texts only
 * and translation happens on each call, so a change of language takes effect at the next call.
 */
#include <QtCore/QCoreApplication>

#include "naming/object_names.h"

namespace capacity_texts_detail {

// The nouns of the objects a capacity refusal speaks of, by array; translated as plural
// forms of the count. The two columns differ on purpose in places: they are the texts
// translators already have.
struct CapacityNoun
{
    // The lookup key. Several arrays may share a noun, as 6, 13 and 48 do with scenes, but each
    // needs its own row.
    Archive::ArrayId arrayId;
    const char* noun;
    // Used where the sentence speaks of the particular objects that were asked for, not of a
    // number still possible.
    const char* withArticle;
};

// QT_TRANSLATE_NOOP only marks a literal for extraction and leaves it unchanged. Its context,
// "QObject", must equal the one given to translate() later, or the translation is not found.
constexpr CapacityNoun capacityNouns[] = {
    {2, QT_TRANSLATE_NOOP("QObject", "fixture(s)"), QT_TRANSLATE_NOOP("QObject", "the fixture(s)")},
    {3, QT_TRANSLATE_NOOP("QObject", "fixture element(s)"), QT_TRANSLATE_NOOP("QObject", "the fixture element(s)")},
    {4, QT_TRANSLATE_NOOP("QObject", "fixture instance(s)"), QT_TRANSLATE_NOOP("QObject", "the fixture instance(s)")},
    {6, QT_TRANSLATE_NOOP("QObject", "scene(s)"), QT_TRANSLATE_NOOP("QObject", "the scene(s)")},
    {13, QT_TRANSLATE_NOOP("QObject", "scene(s)"), QT_TRANSLATE_NOOP("QObject", "the scene(s)")},
    {48, QT_TRANSLATE_NOOP("QObject", "scene(s)"), QT_TRANSLATE_NOOP("QObject", "the scene(s)")},
    {8, QT_TRANSLATE_NOOP("QObject", "function(s)"), QT_TRANSLATE_NOOP("QObject", "the function(s)")},
    {10, QT_TRANSLATE_NOOP("QObject", "custom preset(s)"), QT_TRANSLATE_NOOP("QObject", "the custom preset(s)")},
    {11, QT_TRANSLATE_NOOP("QObject", "font(s)"), QT_TRANSLATE_NOOP("QObject", "the font(s)")},
    {12, QT_TRANSLATE_NOOP("QObject", "interface(s)"), QT_TRANSLATE_NOOP("QObject", "the interface(s)")},
    {22, QT_TRANSLATE_NOOP("QObject", "interface(s)"), QT_TRANSLATE_NOOP("QObject", "the interface(s)")},
    {14, QT_TRANSLATE_NOOP("QObject", "timeline(s)"), QT_TRANSLATE_NOOP("QObject", "the timeline(s)")},
    {16, QT_TRANSLATE_NOOP("QObject", "trigger(s)"), QT_TRANSLATE_NOOP("QObject", "the trigger(s)")},
    {20, QT_TRANSLATE_NOOP("QObject", "remote device(s)"), QT_TRANSLATE_NOOP("QObject", "the remote devices(s)")},
    {21, QT_TRANSLATE_NOOP("QObject", "power supply(s)"), QT_TRANSLATE_NOOP("QObject", "the power supplies.")},
    {23, QT_TRANSLATE_NOOP("QObject", "layout(s)"), QT_TRANSLATE_NOOP("QObject", "the layout(s)")},
    {24, QT_TRANSLATE_NOOP("QObject", "page(s)"), QT_TRANSLATE_NOOP("QObject", "the page(s)")},
    {26, QT_TRANSLATE_NOOP("QObject", "control(s)"), QT_TRANSLATE_NOOP("QObject", "the control(s)")},
    {27, QT_TRANSLATE_NOOP("QObject", "theme(s)"), QT_TRANSLATE_NOOP("QObject", "the theme(s)")},
    {28, QT_TRANSLATE_NOOP("QObject", "folder(s)"), QT_TRANSLATE_NOOP("QObject", "the folder(s)")},
    {30, QT_TRANSLATE_NOOP("QObject", "universe(s)"), QT_TRANSLATE_NOOP("QObject", "the universes(s)")},
    {34, QT_TRANSLATE_NOOP("QObject", "fixture personality(s)"),
     QT_TRANSLATE_NOOP("QObject", "the fixture personalities.")},
    {36, QT_TRANSLATE_NOOP("QObject", "composition(s)"), QT_TRANSLATE_NOOP("QObject", "the composition(s)")},
    {40, QT_TRANSLATE_NOOP("QObject", "IO module(s)"), QT_TRANSLATE_NOOP("QObject", "the IO module(s)")},
    {41, QT_TRANSLATE_NOOP("QObject", "instance(s)"), QT_TRANSLATE_NOOP("QObject", "the instance(s)")},
    {45, QT_TRANSLATE_NOOP("QObject", "space(s)"), QT_TRANSLATE_NOOP("QObject", "the space(s)")},
    {46, QT_TRANSLATE_NOOP("QObject", "tag set(s)"), QT_TRANSLATE_NOOP("QObject", "the tag set(s)")},
    {47, QT_TRANSLATE_NOOP("QObject", "tag(s)"), QT_TRANSLATE_NOOP("QObject", "the tag(s)")},
    {57, QT_TRANSLATE_NOOP("QObject", "eDMX pass-through bus(es)"),
     QT_TRANSLATE_NOOP("QObject", "the eDMX pass-through bus(es)")},
    {58, QT_TRANSLATE_NOOP("QObject", "third party device(s)"),
     QT_TRANSLATE_NOOP("QObject", "the third party device(s)")},
};

// A linear scan, because the rows are not sorted by number: 48 stands before 8. The result points
// into the constant table, so it stays valid and must not be freed; null means the array has no
// row.
const CapacityNoun* capacityNounOf(Archive::ArrayId arrayId)
{
    for (const CapacityNoun& row : capacityNouns) {
        if (row.arrayId == arrayId)
            return &row;
    }
    return nullptr;
}

// Callers pass only the arrays of the table; any other array is spoken of with an empty
// noun.
QString translatedNoun(Archive::ArrayId arrayId, bool withArticle, int count)
{
    const CapacityNoun* row = capacityNounOf(arrayId);
    if (!row)
        return {};
    // The count picks the plural form in the translation. Without a loaded translation the source
    // text comes back as it is, such as "fixture(s)".
    return QCoreApplication::translate("QObject", withArticle ? row->withArticle : row->noun, nullptr, count);
}

// The position is the level: 0 gives Critical and 5 gives Debug. Reordering the entries would
// rename the levels.
constexpr const char* logLevelNames[] = {
    QT_TRANSLATE_NOOP("QObject", "Critical"), QT_TRANSLATE_NOOP("QObject", "Terse"),
    QT_TRANSLATE_NOOP("QObject", "Normal"),   QT_TRANSLATE_NOOP("QObject", "Extended"),
    QT_TRANSLATE_NOOP("QObject", "Verbose"),  QT_TRANSLATE_NOOP("QObject", "Debug"),
};

constexpr uint64_t KILOBYTE = 1024;
constexpr uint64_t MEGABYTE = 1024 * KILOBYTE;
constexpr uint64_t GIGABYTE = 1024 * MEGABYTE;

} // namespace capacity_texts_detail

// For array 2 with 3 left, the untranslated result is "You can only create 3 more fixture(s) in
// this project."; with 0 left it is "You cannot create any more fixture(s) in this project."
QString ObjectNames::capacityLeftText(Archive::ArrayId arrayId, int left)
{
    using namespace capacity_texts_detail;
    const QString noun = translatedNoun(arrayId, false, left);
    if (left != 0) {
        // The count is passed twice: to translate() for the plural form of the sentence, and to
        // arg() for the visible number. Both arguments go into one arg() call, so text inserted
        // for %1 is not searched for %2.
        return QCoreApplication::translate("QObject", "You can only create %1 more %2 in this project.", nullptr, left)
            .arg(QString::number(left), noun);
    }
    return QCoreApplication::translate("QObject", "You cannot create any more %1 in this project.").arg(noun);
}

// The requested count only selects the plural form of the noun; the number itself does not appear
// in the text.
QString ObjectNames::insufficientCapacityText(Archive::ArrayId arrayId, int requested)
{
    using namespace capacity_texts_detail;
    return QCoreApplication::translate("QObject", "There is insufficient capacity to create %1.")
        .arg(translatedNoun(arrayId, true, requested));
}

QString ObjectNames::logLevelName(int level)
{
    using namespace capacity_texts_detail;
    // The negative test comes first, so the cast to unsigned sees only values of 0 or more. Levels
    // outside the table give an empty string.
    if (level < 0 || size_t(level) >= std::size(logLevelNames))
        return {};
    return QCoreApplication::translate("QObject", logLevelNames[level]);
}

QString ObjectNames::byteSizeText(uint64_t bytes)
{
    using namespace capacity_texts_detail;
    // Gigabytes are the starting choice and the largest unit, so 2048 times GIGABYTE reads
    // "2048GB". Smaller sizes replace divisor and unit together below.
    uint64_t divisor = GIGABYTE;
    const char* unit = "GB";
    if (bytes < GIGABYTE) {
        if (bytes < KILOBYTE)
            return QString::number(bytes) + QStringLiteral(" bytes");
        if (bytes < MEGABYTE) {
            // Whole kilobytes only: the remainder is dropped before the hundredths.
            bytes -= bytes % KILOBYTE;
            divisor = KILOBYTE;
            unit = "KB";
        } else {
            divisor = MEGABYTE;
            unit = "MB";
        }
    }
    // Unsigned 64-bit integers, truncating; exact for any real storage size.
    const uint64_t hundredths = bytes * 100 / divisor;
    // Whole values lose their decimals and others always show two. 1572864 bytes give 150
    // hundredths and "1.50MB"; 1536 bytes are first cut to 1024, give 100 hundredths and read
    // "1KB".
    const QString number = hundredths % 100 == 0 ? QString::number(hundredths / 100)
                                                 : QString::number(float(hundredths) / 100.0, 'f', 2);
    return number + QLatin1String(unit);
}
