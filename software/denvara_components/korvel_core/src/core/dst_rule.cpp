#include "core/dst_rule.h"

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
