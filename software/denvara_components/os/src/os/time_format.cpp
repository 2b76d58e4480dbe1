/*
 * Turns millisecond counts into text in two styles: a rounded length with named units, and a clock
 * time whose fraction is cut or replaced by a frame count. Both public functions take the sign
 * off, have a helper format the magnitude, and put "-" in front again. The helpers therefore work
 * on non-negative values only, and they keep no state between calls.
 */
#include "os/time_format.h"

#include <QString>
#include <algorithm>

namespace detail_time_format {

constexpr int64_t MsPerSecond = 1000;
constexpr int64_t MsPerMinute = 60 * MsPerSecond;
constexpr int64_t MsPerHour = 60 * MsPerMinute;
constexpr int64_t MsPerDay = 24 * MsPerHour;

// Half of the last shown decimal place, by precision.
constexpr int64_t RoundingMs[] = {500, 50, 5};

// Needs a non-negative `ms` and a `precision` of 0 to 2, which indexes RoundingMs unchecked;
// formatDuration clamps it first.
QString formatMagnitude(int64_t ms, int precision)
{
    // Rounding comes before the split so that a carry reaches the larger fields: 59999 at
    // precision 0 becomes 60499 and reads "1m", not "60s".
    ms += RoundingMs[precision];
    const int64_t days = ms / MsPerDay;
    const int64_t hours = ms % MsPerDay / MsPerHour;
    const int64_t minutes = ms % MsPerHour / MsPerMinute;
    const int64_t seconds = ms % MsPerMinute / MsPerSecond;
    const int64_t rest = ms % MsPerSecond;
    // Cuts to the shown decimals, as the rounding is already added: 3456 at precision 1 is 3506 by
    // now, so 506 becomes 500 and the text ends in "3.5s".
    const int64_t fraction = precision == 1 ? rest / 100 * 100 : precision == 2 ? rest / 10 * 10 : 0;

    QString text;
    if (days != 0)
        text += QString::number(days) + QLatin1String("d ");
    if (hours != 0)
        text += QString::number(hours) + QLatin1String("h ");
    if (minutes != 0)
        text += QString::number(minutes) + QLatin1String("m ");
    // A fraction alone still needs its leading 0, as in "0.5s".
    if (seconds != 0 || fraction != 0) {
        text += QString::number(seconds);
        if (fraction != 0) {
            text += QLatin1Char('.') + QString::number(fraction / 100);
            const int64_t hundredths = fraction / 10 % 10;
            if (precision == 2 && hundredths != 0)
                text += QString::number(hundredths);
        }
        text += QLatin1Char('s');
    }
    return text.trimmed();
}

QString padded(uint64_t value, int width)
{
    // The width is a minimum: 123 hours at width 2 stay "123".
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

QString formatTimecodeMagnitude(uint64_t ms, unsigned digitsOrRate, bool frames, bool compact)
{
    const uint64_t totalSeconds = ms / 1000;
    const uint64_t rest = ms % 1000;
    const uint64_t hours = totalSeconds / 3600;
    const uint64_t minutes = totalSeconds / 60 % 60;
    const uint64_t seconds = totalSeconds % 60;

    QString text;
    if (!compact) {
        text = padded(hours, 2) + QLatin1Char(':') + padded(minutes, 2) + QLatin1Char(':') + padded(seconds, 2);
    } else if (hours != 0) {
        text = QString::number(hours) + QLatin1Char(':') + padded(minutes, 2) + QLatin1Char(':') + padded(seconds, 2);
    } else if (minutes != 0) {
        text = QString::number(minutes) + QLatin1Char(':') + padded(seconds, 2);
    } else {
        text = QString::number(seconds);
    }

    const QString fraction = QStringLiteral(".%1");
    // At 25 frames per second a rest of 500 ms gives (12500 + 500) / 1000 = 13, and 999 ms gives
    // 25.
    if (frames) {
        // 64-bit, so that no frame rate can overflow the product.
        text += fraction.arg((rest * digitsOrRate + 500) / 1000, 2, 10, QLatin1Char('0'));
    } else if (digitsOrRate == 1) {
        text += fraction.arg(rest / 100);
    } else if (digitsOrRate == 2) {
        text += fraction.arg(rest / 10, 2, 10, QLatin1Char('0'));
    } else if (digitsOrRate == 3) {
        text += fraction.arg(rest, 3, 10, QLatin1Char('0'));
    }
    return text;
}

} // namespace detail_time_format

QString formatDuration(int32_t milliseconds, int precision)
{
    precision = std::clamp(precision, 0, 2);
    // 64-bit, so that rounding cannot overflow near the ends of the 32-bit range.
    const int64_t ms = milliseconds;
    if (ms < 0) {
        const QString magnitude = detail_time_format::formatMagnitude(-ms, precision);
        // A length that rounds to nothing gets no sign: -400 at precision 0 gives an empty text,
        // not "-".
        return magnitude.isEmpty() ? magnitude : QLatin1Char('-') + magnitude;
    }
    return detail_time_format::formatMagnitude(ms, precision);
}

QString formatTimecode(int64_t milliseconds, unsigned digitsOrRate, bool frames, bool compact)
{
    // The magnitude in unsigned arithmetic, so that the most negative value has one too.
    const uint64_t magnitude = milliseconds < 0 ? 0 - static_cast<uint64_t>(milliseconds) : static_cast<uint64_t>(milliseconds);
    const QString text = detail_time_format::formatTimecodeMagnitude(magnitude, digitsOrRate, frames, compact);
    return milliseconds < 0 ? QLatin1Char('-') + text : text;
}
