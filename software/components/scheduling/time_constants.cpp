/*
 * Provides the compiled patterns that split typed times into fields, and a rate-name lookup that
 * is defined for every int. Each pattern is built on the first call and then shared by reference.
 */
#include "time_constants.h"

namespace TimeConstants {

namespace time_constants_detail {

// The last entry doubles as the fallback name, so a new rate must go in before it.
constexpr std::array<const char*, 5> kTimecodeRateNames = {"Film24", "EBU25", "NTSC30", "SMPTE30", "Unknown"};

} // namespace time_constants_detail

const QRegularExpression& timeInputPattern()
{
    // Every part is optional and nothing is anchored, so a plain match() succeeds on any text, if
    // only with an empty match.
    static const QRegularExpression pattern(QStringLiteral(
        R"(((\d+:)?(\d+:)?(\d*(\.(\d{1,2})?)?)?)|(((\d+)?\.?(\d*)h)?((\d+)?\.?(\d*)m)?(\d*(\.(\d*)?)?s?)?))"));
    return pattern;
}

const QRegularExpression& colonTimePattern()
{
    // Fields fill from the left: "5:30" puts 5 in capture 1 and 30 in capture 3, leaving capture 2
    // empty.
    static const QRegularExpression pattern(QStringLiteral(R"(^(?:(\d+):)?(?:(\d+):)?(?:(\d*)(?:\.(\d{1,2})?)?)?$)"));
    return pattern;
}

const QRegularExpression& unitTimePattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(?:((?:\d+)?\.?(?:\d*))h)?(?:((?:\d+)?\.?(?:\d*))m)?(?:(\d*)(?:\.(\d*)?)?(s?))?$)"));
    return pattern;
}

const QRegularExpression& clockTimePattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(^(\d\d?)(?::(\d\d))?(?::(\d\d))?(?:\.(\d*))?([ap]m)$)"));
    return pattern;
}

QString timecodeRateName(int rate)
{
    const auto& names = time_constants_detail::kTimecodeRateNames;
    if (rate < 0 || rate >= int(names.size()))
        return QString::fromLatin1(names.back());
    return QString::fromLatin1(names[std::size_t(rate)]);
}

} // namespace TimeConstants
