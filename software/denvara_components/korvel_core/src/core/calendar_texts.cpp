#include "core/calendar_texts.h"

#include <array>

#include <QtCore/QObject>
#include <QtCore/QString>

namespace calendar_texts_detail {

template <size_t N>
const QString& entry(const std::array<QString, N>& names, int index)
{
    static const QString none;
    if (index < 0 || size_t(index) >= N)
        return none;
    return names[size_t(index)];
}

} // namespace calendar_texts_detail

// Function-local statics give the thread-safe one-time construction.
const QString& dayNames(int weekday)
{
    static const std::array<QString, 7> names = {
        QObject::tr("Sunday"),   QObject::tr("Monday"), QObject::tr("Tuesday"),  QObject::tr("Wednesday"),
        QObject::tr("Thursday"), QObject::tr("Friday"), QObject::tr("Saturday"),
    };
    return calendar_texts_detail::entry(names, weekday);
}

const QString& dayAbbreviations(int weekday)
{
    static const std::array<QString, 7> names = {
        QObject::tr("Sun"), QObject::tr("Mon"), QObject::tr("Tue"), QObject::tr("Wed"),
        QObject::tr("Thu"), QObject::tr("Fri"), QObject::tr("Sat"),
    };
    return calendar_texts_detail::entry(names, weekday);
}

const QString& monthNames(int month)
{
    static const std::array<QString, 12> names = {
        QObject::tr("January"),   QObject::tr("February"), QObject::tr("March"),    QObject::tr("April"),
        QObject::tr("May"),       QObject::tr("June"),     QObject::tr("July"),     QObject::tr("August"),
        QObject::tr("September"), QObject::tr("October"),  QObject::tr("November"), QObject::tr("December"),
    };
    return calendar_texts_detail::entry(names, month);
}
