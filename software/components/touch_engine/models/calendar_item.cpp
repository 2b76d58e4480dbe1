/*
 * Turns a month layout and a date selection into list models and signals for views. A change of
 * the layout resets the whole cell model, while a new selected date announces at most two cells.
 * Cells are numbered row by row, and reading a cell reverses that numbering to ask the layout for
 * its date. The calendar object relays the signals of the layout and selection it owns. The date
 * range model stands apart and computes its rows from two dates.
 */
#include "models/calendar_item.h"

#include <QtCore/QLocale>

#include "core/calendar_texts.h"

namespace Touch {

CalendarDaysModel::CalendarDaysModel(Scheduling::Calendar::DaysLayout* daysLayout,
                                     Scheduling::Calendar::DateSelection* selection, QObject* parent)
    : QAbstractListModel(parent), m_daysLayout(daysLayout), m_selection(selection)
{
    connect(m_daysLayout, &Scheduling::Calendar::DaysLayout::layoutChanged, this, &CalendarDaysModel::rebuild);
    connect(m_selection, &Scheduling::Calendar::DateSelection::selectedDateChanged, this,
            &CalendarDaysModel::updateSelectedCell);
    // The first fill happens here, as the signals connected above report only later changes.
    rebuild();
}

void CalendarDaysModel::rebuild()
{
    beginResetModel();
    const int rows = m_daysLayout->weekCount();
    m_cellCount = rows * 7;
    m_dayNumbers.clear();
    // At most six rows are read; the resize below fills the rest with 0, so the vector holds
    // exactly m_cellCount numbers and data() can index it by cell.
    for (int row = 0; row < rows && row < 6; ++row)
        for (int number : m_daysLayout->dayNumbers(row))
            m_dayNumbers.push_back(number);
    m_dayNumbers.resize(std::size_t(m_cellCount), 0);
    // Inside the reset the views re-read every cell; no cell is announced on its own.
    m_selectedCell = cellOfSelection();
    endResetModel();
}

std::optional<int> CalendarDaysModel::cellOfSelection() const
{
    const QPoint position = m_daysLayout->cellOf(m_selection->selectedDate());
    // Reading the date back from the found position sorts out a position without a date; no cell
    // is marked then.
    if (!m_daysLayout->dateAt(position).isValid())
        return std::nullopt;
    // Column 3 of row 2 becomes cell 2 * 7 + 3 = 17; data() goes back with 17 % 7 = 3 and 17 / 7 =
    // 2.
    return position.y() * 7 + position.x();
}

void CalendarDaysModel::updateSelectedCell()
{
    const std::optional<int> cell = cellOfSelection();
    if (cell == m_selectedCell)
        return;
    const std::optional<int> previous = m_selectedCell;
    // Stored before the signals, since a view may answer dataChanged by reading IsSelectedRole at
    // once, which compares with this member.
    m_selectedCell = cell;
    if (previous && *previous < m_cellCount)
        emit dataChanged(index(*previous), index(*previous));
    if (cell && *cell < m_cellCount)
        emit dataChanged(index(*cell), index(*cell));
}

int CalendarDaysModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_cellCount;
}

QVariant CalendarDaysModel::data(const QModelIndex& index, int role) const
{
    // checkIndex also rejects a row at or past rowCount(), which keeps the lookup in m_dayNumbers
    // within bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int cell = index.row();
    switch (role) {
    case Qt::DisplayRole: return QString::number(m_dayNumbers[std::size_t(cell)]);
    case DayDateRole: return m_daysLayout->dateAt(QPoint(cell % 7, cell / 7));
    case IsSelectedRole: return m_selectedCell == cell;
    case IsTodayRole: return m_daysLayout->dateAt(QPoint(cell % 7, cell / 7)) == QDate::currentDate();
    default: return {};
    }
}

CalendarItem::CalendarItem(QObject* parent)
    : QObject(parent), m_daysModel(&m_daysLayout, &m_selection), m_dayNames(buildDayNames())
{
    connect(m_daysLayout.monthAndYear().get(), &Scheduling::Calendar::MonthAndYear::valueChanged, this,
            &CalendarItem::updateTitle);
    // The days model connected to this signal earlier, in its own constructor, and Qt calls slots
    // in the order of connection, so the cells are rebuilt before receivers of layoutChanged hear
    // of it.
    connect(&m_daysLayout, &Scheduling::Calendar::DaysLayout::layoutChanged, this, &CalendarItem::layoutChanged);
    connect(&m_selection, &Scheduling::Calendar::DateSelection::selectedDateChanged, this,
            [this] { emit selectedDateChanged(m_selection.selectedDate()); });
    m_daysLayout.setToday();
    // Called directly as well, so that the title is filled even if setToday() leads to no
    // valueChanged.
    updateTitle();
}

CalendarItem::~CalendarItem() = default;

void CalendarItem::updateTitle()
{
    const auto& shown = *m_daysLayout.monthAndYear();
    m_title = monthNames(shown.month()) + QLatin1Char(' ') + QString::number(shown.year());
    emit titleTextChanged(m_title);
}

QStringList CalendarItem::buildDayNames()
{
    const QLocale locale;
    QStringList names;
    int day = int(locale.firstDayOfWeek());
    for (int i = 0; i < 7; ++i) {
        names << locale.dayName(day, QLocale::NarrowFormat).left(1);
        // Qt counts days from 1 (Monday) to 7 (Sunday), so a week that starts on Sunday runs 7, 1,
        // 2 up to 6, as 7 % 7 + 1 = 1.
        day = day % 7 + 1;
    }
    return names;
}

void DateListModel::setDateRange(const QDate& start, const QDate& end)
{
    beginResetModel();
    m_start = start;
    m_end = end;
    endResetModel();
}

int DateListModel::rowCount(const QModelIndex& parent) const
{
    // From 1 May to 4 May daysTo() gives 3 rows, and data() maps the last one, row 2, to 3 May.
    // One invalid date is enough to empty the list.
    if (parent.isValid() || !m_start.isValid() || !m_end.isValid())
        return 0;
    // A range that ends before it starts shows nothing.
    return int(std::max<qint64>(m_start.daysTo(m_end), 0));
}

QVariant DateListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QDate date = m_start.addDays(index.row());
    switch (role) {
    case Qt::DisplayRole: return date.toString(QStringLiteral("d MMMM yyyy"));
    case DateRole: return date;
    default: return {};
    }
}

} // namespace Touch
