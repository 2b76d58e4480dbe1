/*
 * Turns versions into text, patterns and four bytes, and reads them back from text and bytes.
 * Parsing and printing share one table of stages, so a stage word and its code are tied together
 * in a single place. Text is matched by one regular expression and its digits are then folded into
 * bytes; unreadable text ends as the zero value rather than as an error. The five-byte processor
 * version is formatted separately and shares only the namespace of helpers.
 */
#include "core/software_version.h"

#include <QtCore/QDataStream>
#include <QtCore/QIODevice>
#include <QtCore/QRegularExpression>

namespace detail {

struct SoftwareVersionStage
{
    uint8_t code;
    const char* word; // as it appears in version texts
    std::string_view longName;
    std::string_view shortName;
};

// Release has no entry, so a lookup that finds nothing means either a release or an unknown code.
constexpr SoftwareVersionStage softwareVersionStages[] = {
    {SoftwareVersion::ReleaseCandidate, "RC", "RC", "RC"},
    {SoftwareVersion::Beta, "BETA", "BETA", "B"},
    {SoftwareVersion::Debug, "DEBUG", "DEBUG", "D"},
};

// Letters of the release kinds of the five-byte processor version, by kind.
constexpr char processorReleaseKindLetters[] = {'d', 'a', 'b', 'f'};

const QRegularExpression& softwareVersionExpression()
{
    // The pattern is anchored at both ends, so a surrounding blank or a trailing line break makes
    // the text unreadable. Stage words match in capitals only.
    static const QRegularExpression expression = [] {
        QRegularExpression compiled(QStringLiteral(R"(\A(\d+)\.(\d+)(?:\.(\d+))?(?:[ \.](RC|BETA|DEBUG)(\d+))?\z)"));
        // Compiled here, under the static's initialisation guard, so that threads
        // matching later only read it.
        compiled.optimize();
        return compiled;
    }();
    return expression;
}

// The low eight bits of a decimal number of any length.
uint8_t lowEightBitsOfDecimal(QStringView digits)
{
    // Wrapping at each step gives the same byte as wrapping once at the end: "300" runs 3, 30, 44.
    // No digits give 0, which is how "2.1" gets patch 0.
    uint8_t value = 0;
    for (QChar digit : digits)
        value = uint8_t(value * 10 + (digit.unicode() - u'0'));
    return value;
}

// Stops at the first value above the limit, so a very long number cannot overflow; leading zeros
// do not count against it.
bool decimalExceeds(QStringView digits, unsigned limit)
{
    unsigned value = 0;
    for (QChar digit : digits) {
        value = value * 10 + (digit.unicode() - u'0');
        if (value > limit)
            return true;
    }
    return false;
}

} // namespace detail

SoftwareVersion SoftwareVersion::fromString(const QString& text)
{
    const QRegularExpressionMatch match = detail::softwareVersionExpression().match(text);
    if (!match.hasMatch())
        return {};

    uint8_t stage = Release;
    const QStringView stageWord = match.capturedView(4);
    if (!stageWord.isEmpty()) {
        const QStringView number = match.capturedView(5);
        // A larger number would spill into the stage code bits and name another stage.
        if (detail::decimalExceeds(number, STAGE_NUMBER_MASK))
            return {};
        // The words in the expression must all stand in this table: one missing here would leave
        // the code at Release with a stage number attached.
        for (const detail::SoftwareVersionStage& known : detail::softwareVersionStages) {
            if (stageWord == QLatin1String(known.word))
                stage = known.code;
        }
        // The codes leave the low six bits clear and the number is at most 63, so the two combine
        // without overlap: RC3 is 64 | 3 = 67.
        stage |= detail::lowEightBitsOfDecimal(number);
    }
    return SoftwareVersion(detail::lowEightBitsOfDecimal(match.capturedView(1)),
                           detail::lowEightBitsOfDecimal(match.capturedView(2)),
                           detail::lowEightBitsOfDecimal(match.capturedView(3)), stage);
}

std::string SoftwareVersion::toStdString(bool dotSeparator) const
{
    std::string text = std::to_string(m_major) + '.' + std::to_string(m_minor) + '.' + std::to_string(m_patch);
    // The number is printed even when it is 0, because fromString needs digits after the stage
    // word. Either separator can be read back.
    if (stageCode() != Release) {
        text += dotSeparator ? '.' : ' ';
        text += stageName(stageCode(), true);
        text += std::to_string(stageNumber());
    }
    return text;
}

QString SoftwareVersion::toString(bool dotSeparator) const
{
    return QString::fromStdString(toStdString(dotSeparator));
}

// Walks the pattern once, collecting a bracketed group apart from the result until its end decides
// whether it stays. For 2.1.0, "M.m<.p>" gives "2.1"; for 2.1.4 it gives "2.1.4".
QString SoftwareVersion::format(const QString& pattern) const
{
    QString result;
    QString group;
    bool inGroup = false;
    bool groupHasNonZero = false;
    const bool isPreRelease = stageCode() != Release;

    // Chooses the target anew at each call, since inGroup changes during the walk.
    auto output = [&]() -> QString& { return inGroup ? group : result; };
    auto field = [&](const QString& text, bool nonZero) {
        output() += text;
        groupHasNonZero = groupHasNonZero || nonZero;
    };
    auto stageText = [&](bool longForm, bool withNumber) {
        if (!isPreRelease)
            return QString();
        QString text = QString::fromLatin1(stageName(stageCode(), longForm));
        if (withNumber)
            text += QString::number(stageNumber());
        return text;
    };

    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'%') {
            // Stepping over the escaped character here keeps it from being read as a field or
            // bracket. A lone "%" at the end prints nothing.
            if (++i < pattern.size())
                output() += pattern.at(i);
            continue;
        }
        // Groups do not nest: a second "<" inside one is ordinary text, as is ">" outside. A group
        // never closed is dropped.
        if (c == u'<' && !inGroup) {
            inGroup = true;
            groupHasNonZero = false;
            group.clear();
            continue;
        }
        if (c == u'>' && inGroup) {
            if (groupHasNonZero)
                result += group;
            inGroup = false;
            continue;
        }
        switch (c.unicode()) {
        case u'M': field(QString::number(m_major), m_major != 0); break;
        case u'm': field(QString::number(m_minor), m_minor != 0); break;
        case u'p': field(QString::number(m_patch), m_patch != 0); break;
        case u'n': field(QString::number(stageNumber()), stageNumber() != 0); break;
        // Stage names count as non-zero for a pre-release even when its number is 0, so "<T>"
        // stays for BETA0 while "<n>" goes.
        case u'T': field(stageText(true, false), isPreRelease); break;
        case u't': field(stageText(false, false), isPreRelease); break;
        case u'B': field(stageText(true, true), isPreRelease); break;
        case u'b': field(stageText(false, true), isPreRelease); break;
        default: output() += c; break;
        }
    }
    return result;
}

std::string_view SoftwareVersion::stageName(uint8_t stageCode, bool longForm)
{
    for (const detail::SoftwareVersionStage& known : detail::softwareVersionStages) {
        if (known.code == stageCode)
            return longForm ? known.longName : known.shortName;
    }
    return {};
}

QByteArray SoftwareVersion::toByteArray() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Single bytes are written, so the stream's byte order has no effect on the result.
    out << quint8(m_major) << quint8(m_minor) << quint8(m_patch) << quint8(m_stage);
    return bytes;
}

SoftwareVersion SoftwareVersion::fromByteArray(const QByteArray& bytes)
{
    QDataStream in(bytes);
    quint8 major = 0;
    quint8 minor = 0;
    quint8 patch = 0;
    quint8 stage = 0;
    in >> major >> minor >> patch >> stage;
    // Equality compares the whole stage byte, so a leftover number would make two equal releases
    // differ.
    if ((stage & STAGE_CODE_MASK) == Release)
        stage = 0;
    return SoftwareVersion(major, minor, patch, stage);
}

QString softwareVersionText(uint8_t major, uint8_t minor, uint8_t patch, uint8_t releaseKind, uint8_t build)
{
    for (uint8_t byte : {major, minor, patch, releaseKind, build}) {
        if (byte == 0xFF)
            return QStringLiteral("Invalid");
    }
    // A kind beyond the table, such as 4, prints "?" instead of reading past its end.
    const QChar kind = releaseKind < std::size(detail::processorReleaseKindLetters)
                           ? QChar::fromLatin1(detail::processorReleaseKindLetters[releaseKind])
                           : QChar(u'?');
    const QChar zero(u'0');
    // The widths are minimums: major 7 becomes "07", while 120 keeps its three digits.
    return QStringLiteral("%1.%2.%3%4%5")
        .arg(QString::number(major).rightJustified(2, zero), QString::number(minor).rightJustified(2, zero),
             QString::number(patch).rightJustified(2, zero), QString(kind),
             QString::number(build).rightJustified(3, zero));
}
