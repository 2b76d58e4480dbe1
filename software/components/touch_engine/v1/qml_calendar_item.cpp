/*
 * Puts the calendar's engine objects before QML with dates as UTC midnights instead of plain
 * dates. Proxies over the days and date list models add role names and convert date values on
 * reading, while the calendar item relays signals and converts its selected date both ways.
 */
#include "v1/qml_calendar_item.h"

namespace Touch::V1 {

namespace {

QDateTime utcMidnight(const QDate& date)
{
    return QDateTime(date, QTime(0, 0), Qt::UTC);
}

} // namespace

DateRoleProxyModel::DateRoleProxyModel(QAbstractItemModel* source, QHash<int, QByteArray> extraRoles, QObject* parent)
    : QIdentityProxyModel(parent), m_extraRoles(std::move(extraRoles))
{
    setSourceModel(source);
}

QHash<int, QByteArray> DateRoleProxyModel::roleNames() const
{
    QHash<int, QByteArray> names = QIdentityProxyModel::roleNames();
    // Inserted last, so an extra name replaces the source's name for the same role.
    names.insert(m_extraRoles);
    return names;
}

QVariant DateRoleProxyModel::data(const QModelIndex& index, int role) const
{
    QVariant value = QIdentityProxyModel::data(index, role);
    // The type is checked too, so an invalid value or one of another type under role 256 passes
    // unchanged.
    if (role == 256 && value.typeId() == QMetaType::QDate)
        return utcMidnight(value.toDate());
    return value;
}

QmlCalendarDaysModel::QmlCalendarDaysModel(CalendarDaysModel* source, QObject* parent)
    : DateRoleProxyModel(source,
                         {{CalendarDaysModel::DayDateRole, "dayDate"},
                          {CalendarDaysModel::IsSelectedRole, "isSelected"},
                          {CalendarDaysModel::IsTodayRole, "isToday"}},
                         parent)
{
}

QmlCalendarItem::QmlCalendarItem(QObject* parent)
    : QObject(parent), m_item(std::make_unique<CalendarItem>()),
      m_daysModel(std::make_unique<QmlCalendarDaysModel>(m_item->daysModel()))
{
    connect(m_item.get(), &CalendarItem::titleTextChanged, this, &QmlCalendarItem::titleTextChanged);
    connect(m_item.get(), &CalendarItem::layoutChanged, this, &QmlCalendarItem::layoutChanged);
    connect(m_item.get(), &CalendarItem::selectedDateChanged, this, &QmlCalendarItem::selectedDateChanged);
}

QmlCalendarItem::~QmlCalendarItem()
{
    // The proxy lets go of its source first.
    m_daysModel.reset();
}

QDateTime QmlCalendarItem::selectedDate() const
{
    return utcMidnight(m_item->selectedDate());
}

void QmlCalendarItem::setSelectedDate(const QDateTime& date)
{
    // The UTC day counts: 23:30 on 31 January at one hour behind UTC selects 1 February.
    m_item->setSelectedDate(date.toUTC().date());
}

QmlDateListModel::QmlDateListModel(QObject* parent)
    : DateRoleProxyModel(nullptr, {{DateListModel::DateRole, "date"}}, parent), m_dates(std::make_unique<DateListModel>())
{
    // The base is built before m_dates exists, so it starts with no source and gets it here.
    setSourceModel(m_dates.get());
}

QmlDateListModel::~QmlDateListModel()
{
    // m_dates is destroyed before the proxy base, so the source is let go while it still lives.
    setSourceModel(nullptr);
}

void QmlDateListModel::setDateRange(const QDateTime& start, const QDateTime& end)
{
    m_dates->setDateRange(start.toUTC().date(), end.toUTC().date());
}

} // namespace Touch::V1
