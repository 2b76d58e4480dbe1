#include "core/dst_rule.h"

#include <QtCore/QDate>
#include <QtCore/QLocale>
#include <QtCore/QObject>
#include <QtCore/QString>

#include "core/calendar.h"

QString DstRule::describe(const DstRule& rule)
{
    if (rule.month == 0)
        return {};

    const QLocale locale;
    const QString dayName = locale.dayName(weekdayToQtDay(rule.weekday), QLocale::LongFormat);
    const QString monthName = locale.monthName(rule.month, QLocale::LongFormat);
    const QChar zero(u'0');
    const QString time = QStringLiteral("%1:%2")
                             .arg(rule.timeOfDay / 60, 2, 10, zero)
                             .arg(rule.timeOfDay % 60, 2, 10, zero);

    // The multi-argument arg() fills every placeholder in one pass, so a name that
    // happens to contain "%1" is not filled again.
    QString text = rule.dayOfMonth == 0
        ? QObject::tr("Last %1 of %2 at %3").arg(dayName, monthName, time)
        : QObject::tr("First %1 on or after %2 %3 at %4")
              .arg(dayName, monthName, QString::number(rule.dayOfMonth), time);

    if (rule.timeReference == UniversalTime)
        text += QStringLiteral(" UTC");
    else if (rule.timeReference == LocalStandardTime)
        text += QObject::tr(" Local Standard Time");
    return text;
}

QDate DstRule::dateInYear(const DstRule& rule, int32_t year)
{
    if (rule.month < 1 || rule.month > 12 || rule.weekday > 6)
        return {};

    // Qt counts Monday 1 to Sunday 7; the rule counts Sunday 0 to Saturday 6.
    const int isoDay = rule.weekday == 0 ? 7 : rule.weekday;
    const QDate firstOfMonth(year, rule.month, 1);
    if (!firstOfMonth.isValid())
        return {};

    const bool last = rule.dayOfMonth == 0;
    QDate date = last ? firstOfMonth.addDays(firstOfMonth.daysInMonth() - 1)
                      : QDate(year, rule.month, rule.dayOfMonth);
    if (!date.isValid())
        return {};

    // Any weekday lies within seven consecutive days, so the walk never needs more steps.
    for (int step = 0; step < 7; ++step) {
        if (date.dayOfWeek() == isoDay)
            return date;
        date = date.addDays(last ? -1 : 1);
    }
    return {};
}
