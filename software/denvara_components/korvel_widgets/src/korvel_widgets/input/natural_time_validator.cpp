/*
 * Turns typed times into milliseconds, from a clock form (1:05:30.5) or a form with units
 * (1.5h30m). On each validation the base class first matches the text against the pattern; parse()
 * then computes the time and refuses one too large to hold. An accepted time is kept in
 * m_parsedTime, and fixup() uses the same parse to rewrite a text in clock form.
 */
#include "korvel_widgets/input/natural_time_validator.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

#include "os/time_format.h"

namespace {

constexpr millisecs LargestTime = std::numeric_limits<millisecs>::max();

// Every product and sum of the parse goes through these, so that a long run of digits is
// refused instead of wrapping.
bool timeMultiply(millisecs a, millisecs b, millisecs& result)
{
    // The builtin returns true on overflow, so the result is negated: true means that `result` is
    // usable.
    return !__builtin_mul_overflow(a, b, &result);
}

bool timeAdd(millisecs a, millisecs b, millisecs& result)
{
    return !__builtin_add_overflow(a, b, &result);
}

// A run of digits; empty reads as 0.
bool readDigits(const QString& digits, millisecs& value)
{
    if (digits.isEmpty()) {
        value = 0;
        return true;
    }
    bool ok = false;
    const qulonglong number = digits.toULongLong(&ok);
    if (!ok || number > static_cast<qulonglong>(LargestTime))
        return false;
    value = static_cast<millisecs>(number);
    return true;
}

// A decimal fraction such as 1.5 taken times a unit in seconds, cut towards zero.
bool readScaledFraction(const QString& text, double unitSeconds, millisecs& seconds)
{
    // A lone "." does not convert and counts as 0, so ".h" is zero hours.
    const double value = text.isEmpty() ? 0.0 : text.toDouble() * unitSeconds;
    // Below 2^63, the first double that no longer fits.
    if (!(value < 9223372036854775808.0))
        return false;
    // Converting a double out of range would be undefined behaviour, hence the check before it.
    seconds = static_cast<millisecs>(std::trunc(value));
    return true;
}

} // namespace

NaturalTimeValidator::NaturalTimeValidator(QObject* parent)
    : QRegularExpressionValidator(
          QRegularExpression(QStringLiteral("((\\d+:)?(\\d+:)?(\\d*(\\.(\\d{1,2})?)?)?)|"
                                            "(((\\d+)?\\.?(\\d*)h)?((\\d+)?\\.?(\\d*)m)?(\\d*(\\.(\\d*)?)?s?)?)")),
          parent)
{
}

// Returns nullopt only for a time too large to hold; a text of neither form gives 0.
std::optional<millisecs> NaturalTimeValidator::parse(const QString& text)
{
    static const QRegularExpression clockForm(
        QStringLiteral("^(?:(\\d+):)?(?:(\\d+):)?(?:(\\d*)(?:\\.(\\d{1,2})?)?)?$"));
    static const QRegularExpression unitForm(
        QStringLiteral("^(?:((?:\\d+)?\\.?(?:\\d*))h)?(?:((?:\\d+)?\\.?(?:\\d*))m)?(?:(\\d*)(?:\\.(\\d*)?)?(s?))?$"));

    millisecs hours = 0;
    millisecs minutes = 0;
    millisecs seconds = 0;
    QString fraction;
    bool bare = false;

    QRegularExpressionMatch match = clockForm.match(text);
    if (match.hasMatch()) {
        millisecs a = 0;
        millisecs b = 0;
        if (!readDigits(match.captured(1), a) || !readDigits(match.captured(2), b) || !readDigits(match.captured(3), seconds))
            return std::nullopt;
        // With a single colon the number before it lands in group 1 and means minutes: 1:30 is 90
        // seconds. Only a second colon makes group 1 the hours.
        if (!match.captured(2).isEmpty()) {
            hours = a;
            minutes = b;
        } else {
            minutes = a;
        }
        fraction = match.captured(4);
        bare = match.captured(1).isEmpty() && match.captured(2).isEmpty();
    } else {
        match = unitForm.match(text);
        if (!match.hasMatch())
            return 0;
        // Hours and minutes are folded into the seconds here: 1.5h30m becomes 5400 + 1800 = 7200
        // seconds.
        millisecs fromHours = 0;
        millisecs fromMinutes = 0;
        if (!readDigits(match.captured(3), seconds) || !readScaledFraction(match.captured(1), 3600, fromHours)
            || !readScaledFraction(match.captured(2), 60, fromMinutes) || !timeAdd(seconds, fromHours, seconds)
            || !timeAdd(seconds, fromMinutes, seconds))
            return std::nullopt;
        fraction = match.captured(4);
        // Any unit with a number, or a final s, stops the packed reading below: 130s is 130
        // seconds, while 130 is 90.
        bare = match.captured(1).isEmpty() && match.captured(2).isEmpty() && match.captured(5).isEmpty();
    }

    // Tenths or hundredths of a second; further digits are ignored.
    const QString taken = fraction.left(2);
    const millisecs f = taken.toLongLong();
    // The length tells "5" (500 ms) from "05" (50 ms), which are the same number.
    const millisecs milliseconds = f < 10 && taken.size() == 1 ? f * 100 : f * 10;

    if (bare) {
        // A bare number is a packed clock: 130 is 1:30, 13000 is 1:30:00.
        hours = seconds / 10000;
        minutes = seconds % 10000 / 100;
        // Must come last, as hours and minutes are cut from the whole number: 12345 gives 1, 23
        // and 45. Parts above 59 simply add up, so 175 is 135 seconds.
        seconds %= 100;
    }

    millisecs total = milliseconds;
    millisecs part = 0;
    if (!timeMultiply(seconds, 1000, part) || !timeAdd(total, part, total) || !timeMultiply(minutes, 60000, part)
        || !timeAdd(total, part, total) || !timeMultiply(hours, 3600000, part) || !timeAdd(total, part, total))
        return std::nullopt;
    return total;
}

QValidator::State NaturalTimeValidator::validate(QString& text, int& pos) const
{
    const State state = QRegularExpressionValidator::validate(text, pos);
    if (state != Acceptable)
        return state;
    const std::optional<millisecs> time = parse(text);
    if (!time)
        return Invalid;
    // Left alone on every other outcome, so it belongs to the text only right after an Acceptable
    // result.
    m_parsedTime = *time;
    return state;
}

void NaturalTimeValidator::fixup(QString& text) const
{
    // A time too large leaves the text as typed. Two fraction digits are enough, since parse()
    // keeps no more than hundredths.
    const std::optional<millisecs> time = parse(text);
    if (time)
        text = formatTimecode(*time, 2, false, true);
}
