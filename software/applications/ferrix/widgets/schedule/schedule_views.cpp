/*
 * Supplies the layouts, headers and mouse reactions of the calendar's column and grid views. A
 * view's buildLayout() turns its dates, headers and overflow information into lines, labels and
 * marked areas. The day-and-date header builder keeps hold of the header it made and rewrites that
 * header's texts when the dates or the width change. The factory functions give a month or
 * day-list view its date mapper first and then what depends on it. Mouse gestures end either as
 * signals for the calendar or as commands pushed to the undo manager.
 */
#include "widgets/schedule/schedule_views.h"

#include <algorithm>
#include <cmath>

#include <QtCore/QLocale>
#include <QtGui/QFontMetricsF>
#include <QtGui/QMouseEvent>

#include "archive/typed_access.h"
#include "core/calendar_texts.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "model/date_mapper.h"
#include "ru_dev/commands/schedule_commands.h"
#include "util/scheduling_event.h"
#include "views/abstract_renderer.h"
#include "views/header_builders.h"

namespace schedule_views_detail {

// Rounds to a whole number because QFont::setPointSize() takes an int.
QFont pointFont(double points)
{
    QFont font;
    font.setPointSize(int(std::lround(points)));
    return font;
}

// Sunday 0 ... Saturday 6.
int weekdayOf(const QDate& date)
{
    // Qt numbers Monday 1 to Sunday 7, so the remainder turns only Sunday into 0. An invalid date
    // also gives 0, which makes a header without dates begin on Sunday.
    return date.isValid() ? date.dayOfWeek() % 7 : 0;
}

int scaled(int length)
{
    return int(std::lround(Korvel::dpiScaled(length)));
}

} // namespace schedule_views_detail

using schedule_views_detail::scaled;

// --- Column view ---------------------------------------------------------------------

ZelvoScheduleColumnView::ZelvoScheduleColumnView(QWidget* parent) : Scheduling::AbstractColumnView(parent)
{
    // Reads itemLeftMargin once, at its initial value; assigning the field later does not move the
    // margin by itself.
    setItemMargins(scaled(itemLeftMargin), 0, 0, 0);
}

void ZelvoScheduleColumnView::useDayAndDateHeader()
{
    // The builder has no header yet, so the two setters only store the first date and the column
    // count. The sections are made from these once build() runs.
    auto builder = std::make_unique<DayAndDateHeaderBuilder>();
    builder->setDateMapper(&dateMapper());
    builder->setLogicalSize(logicalSize());
    setHeaderBuilder(std::move(builder));
}

void ZelvoScheduleColumnView::useDayOfWeekHeader()
{
    auto builder = std::make_unique<Scheduling::DayOfWeekHeaderBuilder>(QFont());
    builder->setPadding(scaled(style.horizontalHeaderTopMargin), scaled(style.bottomMargin));
    builder->setDateMapper(&dateMapper());
    builder->setLogicalSize(logicalSize());
    setHeaderBuilder(std::move(builder));
}

void ZelvoScheduleColumnView::buildLayout(Scheduling::ViewLayout& layout)
{
    // The boundaries between the day columns.
    for (int column = 1; column < columnCount(); ++column)
        layout.majorColumns.push_back(column);
    // The hours of the time-of-day header solid, its finer ticks dashed.
    if (const Scheduling::ViewHeader* side = header(2)) {
        // Section positions are taken over as row positions, which keeps the lines level with the
        // header's own divisions. Without that header no row lines are added here.
        for (const auto& section : side->sections()) {
            if (section.minor)
                layout.minorRows.push_back(section.position);
            else
                layout.majorRows.push_back(section.position);
        }
    }
}

// --- Day and date header --------------------------------------------------------------

int DayAndDateHeaderBuilder::headerExtent() const
{
    // The day number counts with its ascent only, as digits normally do not reach below the
    // baseline, while the weekday name counts with its full line spacing. The sum is rounded up so
    // that no fraction of a pixel is cut off.
    const QFontMetricsF large(schedule_views_detail::pointFont(m_style.largePointSize));
    const QFontMetricsF medium(schedule_views_detail::pointFont(m_style.mediumPointSize));
    return int(std::ceil(large.ascent() + medium.lineSpacing()
                         + Korvel::dpiScaled(m_style.horizontalHeaderTopMargin + m_style.labelSpacing + m_style.bottomMargin)));
}

QString DayAndDateHeaderBuilder::weekdayName(int column) const
{
    return weekdayName(column, m_weekdayFormat);
}

QString DayAndDateHeaderBuilder::weekdayName(int column, int format) const
{
    const QDate date = m_firstDate.isValid() ? m_firstDate.addDays(column) : QDate();
    // Counts on from the first date's weekday and wraps after Saturday: with a Wednesday (3)
    // first, column 5 gives (3 + 5) % 7 = 1, Monday. Without a valid first date, column 0 is
    // Sunday, which the short-name branch below has to pass to Qt as 7.
    const int weekday = (schedule_views_detail::weekdayOf(m_firstDate) + column) % 7;
    if (format == LongNames)
        return dayNames(weekday);
    // Qt counts Monday 1 to Sunday 7.
    return QLocale().dayName(date.isValid() ? date.dayOfWeek() : (weekday == 0 ? 7 : weekday), QLocale::ShortFormat);
}

void DayAndDateHeaderBuilder::buildSections()
{
    // Built afresh, the header shows long names; the next width decides again.
    m_weekdayFormat = LongNames;
    const int columns = std::max(1, m_size.width());
    for (int i = 0; i < columns; ++i) {
        Scheduling::ViewHeader::Section section;
        section.position = i;
        const QDate date = m_firstDate.isValid() ? m_firstDate.addDays(i) : QDate();
        Scheduling::ViewHeader::Label day;
        day.text = QStaticText(date.isValid() ? QString::number(date.day()) : QString());
        day.alignment = Qt::AlignLeft | Qt::AlignTop;
        day.kind = 1;
        Scheduling::ViewHeader::Label weekday;
        weekday.text = QStaticText(weekdayName(i));
        weekday.alignment = Qt::AlignLeft | Qt::AlignBottom;
        weekday.kind = 0;
        // The order is relied on elsewhere: setContentSize() and setDateMapper() rewrite label 0
        // as the day number and label 1 as the weekday name.
        section.labels = {day, weekday};
        m_header->addSection(section);
    }
}

std::shared_ptr<Scheduling::ViewHeader> DayAndDateHeaderBuilder::build()
{
    // The builder shares ownership of the header it returns, so the setters can change it in place
    // afterwards. Before the first build, setLogicalSize() and setDateMapper() just store their
    // values and setContentSize() does nothing.
    m_header = std::make_shared<Scheduling::ViewHeader>(1);
    buildSections();
    m_header->setExtent(headerExtent());
    return m_header;
}

void DayAndDateHeaderBuilder::setLogicalSize(const QSize& size)
{
    if (size == m_size)
        return;
    m_size = size;
    if (!m_header)
        return;
    // buildSections() only adds sections, so without clearing first the old columns would remain
    // beside the new ones.
    m_header->clear();
    buildSections();
}

void DayAndDateHeaderBuilder::setContentSize(const QSizeF& size)
{
    if (!m_header)
        return;
    const int columns = std::max(1, m_size.width());
    // A name starts the left margin into its column and ends at least the right margin
    // before the next one, which starts its own margin further on: the gap between names.
    const double room = size.width() / columns - Korvel::dpiScaled(m_style.leftMargin + m_style.rightMargin);
    const QFontMetricsF metrics(schedule_views_detail::pointFont(m_style.mediumPointSize));
    double widest = 0;
    // Measures the long names whatever format is showing, so the header can return to them when it
    // widens. Names repeat after seven columns, so more need not be measured. For example, 700
    // wide with 7 columns and margins of 10 leaves room for 90; a widest name of 95 then switches
    // every column to short names.
    for (int i = 0; i < std::min(columns, 7); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(weekdayName(i, LongNames)));
    const int format = widest > room ? ShortNames : LongNames;
    if (format == m_weekdayFormat)
        return;
    m_weekdayFormat = format;
    auto& sections = m_header->sections();
    for (std::size_t i = 0; i < sections.size(); ++i)
        if (sections[i].labels.size() > 1)
            sections[i].labels[1].text = QStaticText(weekdayName(int(i)));
    // Sent once, after all names are replaced, and only when the format really switches; a resize
    // that keeps the format returns earlier.
    emit m_header->layoutChanged();
}

void DayAndDateHeaderBuilder::setDateMapper(const Scheduling::DateMapper* mapper)
{
    // Only the first date is copied and the mapper itself is not kept, so this must be called
    // again when the mapper moves to other dates. A null mapper gives an invalid date: day numbers
    // become empty and the names start at Sunday.
    const QDate first = mapper ? mapper->firstDate() : QDate();
    if (first == m_firstDate)
        return;
    m_firstDate = first;
    if (!m_header)
        return;
    auto& sections = m_header->sections();
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (sections[i].labels.size() < 2)
            continue;
        const QDate date = first.isValid() ? first.addDays(qint64(i)) : QDate();
        sections[i].labels[0].text = QStaticText(date.isValid() ? QString::number(date.day()) : QString());
        sections[i].labels[1].text = QStaticText(weekdayName(int(i)));
    }
    emit m_header->layoutChanged();
}

// --- Grid views -------------------------------------------------------------------------

ZelvoScheduleGridView::ZelvoScheduleGridView(QWidget* parent) : Scheduling::AbstractGridView(parent) {}

// With 29 April as the first date shown and English names, the fullest form gives "29 Apr", "30",
// "1 May"; MonthOnFirstOfMonth gives "29", "30", "1 May"; DayNumberOnly gives "29", "30", "1".
QString ZelvoScheduleGridView::labelText(const QDate& date, LabelForm form) const
{
    const QString day = QString::number(date.day());
    const bool named = (form != DayNumberOnly && date.day() == 1) ||
                       (form == MonthOnFirstAndFirstShown && date == dateMapper().firstDate());
    if (named)
        return day + QLatin1Char(' ') + QLocale().monthName(date.month(), QLocale::ShortFormat);
    return day;
}

QString ZelvoScheduleGridView::cellLabelText(const QDate& date) const
{
    return labelText(date, m_labelForm);
}

ZelvoScheduleGridView::LabelForm ZelvoScheduleGridView::fittingLabelForm() const
{
    const QDate first = dateMapper().firstDate();
    const QDate last = dateMapper().lastDate();
    if (!first.isValid() || !last.isValid())
        return MonthOnFirstAndFirstShown;
    // A label starts a margin into its cell and must end a margin before the next one.
    const double cell = double(contentRect().width()) / std::max(1, gridSize().width());
    // The label margin counts on both sides, plus a small scaled gap: a cell of 60 with a margin
    // of 4 and a gap of 2 leaves 50.
    const double room = cell - 2 * renderer().labelMargin() - Korvel::dpiScaled(2);
    const QFontMetricsF metrics(renderer().labelFont(0));
    // Tries the fullest form first and takes the first whose widest label fits, measured over
    // every date shown, so all cells share one form. With room for 50, widest labels of 55 and 48
    // choose MonthOnFirstOfMonth. Plain numbers are the last resort and are not measured.
    for (const LabelForm form : {MonthOnFirstAndFirstShown, MonthOnFirstOfMonth}) {
        double widest = 0;
        for (QDate date = first; date <= last; date = date.addDays(1))
            widest = std::max(widest, metrics.horizontalAdvance(labelText(date, form)));
        if (widest <= room)
            return form;
    }
    return DayNumberOnly;
}

void ZelvoScheduleGridView::resizeEvent(QResizeEvent* event)
{
    Scheduling::AbstractGridView::resizeEvent(event);
    // m_labelForm is left alone here: buildLayout() stores the new form, so the comparison is with
    // the form the last layout used. Resizes that do not change the form ask for no new layout.
    if (fittingLabelForm() != m_labelForm)
        invalidateLayout();
}

void ZelvoScheduleGridView::buildLayout(Scheduling::ViewLayout& layout)
{
    // Must come before the date loop, because cellLabelText() reads the stored form.
    m_labelForm = fittingLabelForm();
    const QSize grid = gridSize();
    for (int column = 1; column < grid.width(); ++column)
        layout.majorColumns.push_back(column);
    for (int row = 1; row < grid.height(); ++row)
        layout.majorRows.push_back(row);

    const QDate first = dateMapper().firstDate();
    const QDate last = dateMapper().lastDate();
    const int columns = std::max(1, grid.width());
    if (first.isValid() && last.isValid()) {
        int index = 0;
        for (QDate date = first; date <= last; date = date.addDays(1), ++index) {
            Scheduling::ViewLayout::Label label;
            label.text = QStaticText(cellLabelText(date));
            label.alignment = Qt::AlignLeft | Qt::AlignTop;
            // Dates fill the grid row by row: with 7 columns, index 9 lands in column 2 of row 1.
            label.position = QPoint(index % columns, index / columns);
            label.kind = 0;
            layout.labels.push_back(label);
        }
    }

    // Cells that hold more than they show say so at their bottom.
    for (const auto& run : overflowAreas()) {
        // QRect's bottom() and right() are the last cells inside the rectangle, hence the
        // inclusive bounds: one at (2, 1), 3 wide and 1 high, marks columns 2, 3 and 4 of row 1.
        for (int y = run.rect.top(); y <= run.rect.bottom(); ++y) {
            for (int x = run.rect.left(); x <= run.rect.right(); ++x) {
                Scheduling::ViewLayout::Label more;
                more.text = QStaticText(QStringLiteral("..."));
                more.alignment = Qt::AlignHCenter | Qt::AlignBottom;
                more.position = QPoint(x, y);
                more.kind = 0;
                layout.labels.push_back(more);
            }
        }
    }

    // A grid of a single cell gets no frame, as it would only surround the whole view. The date
    // must also lie in the mapper's range before its index is turned into a cell.
    if (grid.width() * grid.height() > 1) {
        if (const auto index = dateMapper().indexOf(currentDate()); index && dateMapper().contains(currentDate()))
            layout.areas.push_back(
                {QRect(*index % columns, *index / columns, 1, 1), Scheduling::ViewLayout::CurrentDayArea, 1});
    }
}

std::unique_ptr<ZelvoScheduleGridView> createScheduleGridView()
{
    auto view = std::make_unique<ZelvoScheduleGridView>();
    const QFontMetricsF metrics(schedule_views_detail::pointFont(9));
    // The top margin keeps items below the day label and the bottom one keeps them above the "..."
    // mark, for which the x-height is enough. At a scale of 1, a font height of 15 gives a top
    // margin of 15 + 9 = 24.
    view->setItemMargins(scaled(5), int(std::lround(metrics.height() + Korvel::dpiScaled(2 * 2 + 5))), scaled(5),
                         int(std::lround(metrics.xHeight() + Korvel::dpiScaled(2))));
    return view;
}

std::unique_ptr<ZelvoScheduleGridView> createDayListView()
{
    auto view = createScheduleGridView();
    view->setDateMapper(std::make_unique<Scheduling::DayDateMapper>());
    const QFontMetricsF bold(ScheduleItemStyle().boldItemFont());
    // Room for three lines in the bold item font plus 17 scaled units of spacing: at a scale of 1,
    // a line height of 16 gives 17 + 48 = 65.
    view->setFixedLaneExtent(int(std::lround(Korvel::dpiScaled(5 + 2 * 6) + 3 * bold.height())));
    view->setLaneSpacing(scaled(5));
    return view;
}

std::unique_ptr<ZelvoScheduleGridView> createMonthView()
{
    auto view = createScheduleGridView();
    // Mapper and grid size are set before the header is made, because the header builder below is
    // handed the view's current ones.
    view->setDateMapper(std::make_unique<Scheduling::WeekAlignedMonthDateMapper>());
    view->setGridSize(QSize(7, 5));
    auto header = std::make_unique<Scheduling::DayOfWeekHeaderBuilder>(schedule_views_detail::pointFont(9));
    header->setPadding(scaled(4), scaled(2));
    header->setDateMapper(&view->dateMapper());
    header->setLogicalSize(view->gridSize());
    view->setHeaderBuilder(std::move(header));
    const QFontMetricsF bold(ScheduleItemStyle().boldItemFont());
    // One bold line plus spacing, but never below the scaled minimum of 22: at a scale of 1, a
    // line height of 16 gives 21 and is raised to 22, while 20 gives 25.
    view->setFixedLaneExtent(std::max(scaled(22), int(std::lround(Korvel::dpiScaled(5) + bold.height()))));
    return view;
}

// --- Mouse handling ---------------------------------------------------------------------

ZelvoScheduleMouseHandling::ZelvoScheduleMouseHandling(UndoManager& undoManager) : m_undoManager(undoManager) {}

void ZelvoScheduleMouseHandling::rangeSelected(const QDateTime& from, const QDateTime& to)
{
    // A selection from 10:00 to 11:30 asks for an event of 5400 seconds.
    emit addNewEvent(from, std::chrono::seconds(from.secsTo(to)));
}

bool ZelvoScheduleMouseHandling::exists(int32_t eventId)
{
    // A negative id is never looked up.
    return eventId >= 0 && Archive::getCurrent<Zelvo::SchedulingEvent>(Archive::ObjectId(eventId));
}

bool ZelvoScheduleMouseHandling::isExcluded(int32_t eventId, const QDate& date)
{
    const auto event = eventId >= 0 ? Archive::getCurrent<Zelvo::SchedulingEvent>(Archive::ObjectId(eventId))
                                    : Archive::ConstObjectPtr<Zelvo::SchedulingEvent>();
    return event && event->isExcluded(date);
}

void ZelvoScheduleMouseHandling::itemMoved(const Scheduling::Instance& instance, const QDateTime& newStart)
{
    if (!exists(instance.eventId))
        return;
    // Asked after exists(), because isExcluded() also answers false for a missing event and would
    // let the command through. A refused move pushes nothing, so the undo history stays as it was.
    if (isExcluded(instance.eventId, newStart.date())) {
        emit moveInstanceFailed(Archive::ObjectId(instance.eventId), newStart.date());
        return;
    }
    // The undo manager takes over the command, so it is not deleted here.
    m_undoManager.push(new MoveScheduledEventInstanceCommand(instance, newStart));
}

void ZelvoScheduleMouseHandling::itemStartChanged(const Scheduling::Instance& instance, const QDateTime& newStart)
{
    if (!exists(instance.eventId))
        return;
    // Only the date of the new start is compared with the exceptions, not its time of day.
    if (isExcluded(instance.eventId, newStart.date())) {
        emit modifyInstanceStartFailed(Archive::ObjectId(instance.eventId), newStart.date());
        return;
    }
    m_undoManager.push(new SetEventInstanceStartCommand(instance, newStart));
}

void ZelvoScheduleMouseHandling::itemEndChanged(const Scheduling::Instance& instance, const QDateTime& newEnd)
{
    m_undoManager.push(new SetEventInstanceEndCommand(instance, newEnd));
}

// True means the press was used up: a double click that asks for a new event or opens an editable
// one. Everything else returns false, including a double click where the position has no valid
// time.
bool ZelvoScheduleMouseHandling::pressed(QMouseEvent* event, int clickCount)
{
    const QPoint pos = event->position().toPoint();
    const Scheduling::Views::Item* item = itemAt(pos);
    if (clickCount == 2) {
        if (!item) {
            const QDateTime at = dateTimeAt(cellAt(pos));
            if (!at.isValid())
                return false;
            // A new event made this way starts at the clicked cell's time and lasts one hour.
            emit addNewEvent(at, std::chrono::seconds(3600));
            return true;
        }
        // Only an item that may be edited opens the editor; one drawn inactive does not.
        const bool enabled = item->isVisible() && item->instance && item->instance->editable;
        if (!enabled)
            return false;
        emit editEvent(Archive::ObjectId(item->instance->eventId));
        return true;
    }
    // A single click on an empty place announces its date but still returns false, so it does not
    // count as used up. A click on an item announces nothing.
    if (clickCount == 1 && !item) {
        const QDateTime at = dateTimeAt(cellAt(pos));
        if (at.isValid())
            emit dateSelected(at.date());
    }
    return false;
}
