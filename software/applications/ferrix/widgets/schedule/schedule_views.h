#pragma once

#include <chrono>
#include <memory>

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QSize>

#include "archive/archive_ids.h"
#include "views/column_view.h"
#include "views/grid_view.h"
#include "views/mouse_handler.h"
#include "views/view_header.h"
#include "widgets/schedule/schedule_item_style.h"

class UndoManager;

// The day and week views of the calendar, the event time page's day and the
// opening-times week: one column per day with the day separators and the hour lines of
// its time-of-day header.
class ZelvoScheduleColumnView : public Scheduling::AbstractColumnView
{
    Q_OBJECT

public:
    explicit ZelvoScheduleColumnView(QWidget* parent = nullptr);

    // Day number and weekday name over each column.
    void useDayAndDateHeader();
    // Weekday names only, for a week without dates.
    void useDayOfWeekHeader();

    void buildLayout(Scheduling::ViewLayout& layout) override;

    int itemLeftMargin = 10;
    ScheduleItemStyle style;
};

// The top header of the day and week views: the day number in the large font over the
// weekday name, the long names while they fit the columns with a gap between them and the
// short ones otherwise.
class DayAndDateHeaderBuilder : public Scheduling::ViewHeaderBuilder
{
public:
    enum WeekdayFormat
    {
        LongNames = 0,
        ShortNames = 1,
    };

    std::shared_ptr<Scheduling::ViewHeader> build() override;
    void setLogicalSize(const QSize& size) override;
    void setContentSize(const QSizeF& size) override;
    void setDateMapper(const Scheduling::DateMapper* mapper) override;

    QDate firstDate() const { return m_firstDate; }
    int weekdayFormat() const { return m_weekdayFormat; }
    // The header's height for the style's fonts and margins.
    int headerExtent() const;

private:
    void buildSections();
    QString weekdayName(int column) const;
    QString weekdayName(int column, int format) const;

    QSize m_size{1, 1};
    QDate m_firstDate;
    int m_weekdayFormat = LongNames;
    ScheduleItemStyle m_style;
};

// The month grid and the day list beside it: day labels in the cells' top left, "..."
// where a cell holds more than it shows, and a frame on the view's date.
class ZelvoScheduleGridView : public Scheduling::AbstractGridView
{
    Q_OBJECT

public:
    explicit ZelvoScheduleGridView(QWidget* parent = nullptr);

    void buildLayout(Scheduling::ViewLayout& layout) override;
    QString dayLabel(const QDate& date) const override { return cellLabelText(date); }
    // The day number, with the month's short name on the first of a month and on the
    // first date shown. Where the cells are too narrow for that, only the first of a
    // month names its month, and where even that does not fit, the labels are numbers.
    QString cellLabelText(const QDate& date) const;

    enum LabelForm
    {
        MonthOnFirstAndFirstShown = 0,
        MonthOnFirstOfMonth = 1,
        DayNumberOnly = 2,
    };
    // The form the labels take at the cells' current width.
    LabelForm labelForm() const { return m_labelForm; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    LabelForm fittingLabelForm() const;
    QString labelText(const QDate& date, LabelForm form) const;

    LabelForm m_labelForm = MonthOnFirstAndFirstShown;
};

std::unique_ptr<ZelvoScheduleGridView> createScheduleGridView();
// One day's events stacked in a list.
std::unique_ptr<ZelvoScheduleGridView> createDayListView();
// The whole weeks of a month, seven days by five weeks, under the weekday names.
std::unique_ptr<ZelvoScheduleGridView> createMonthView();

// Turns the gestures of a schedule view into requests for the calendar (a new event, an
// event to edit, a date) and into undoable changes of single occurrences. A move or new
// start on a date that the event's exceptions exclude is refused with a signal.
class ZelvoScheduleMouseHandling : public QObject, public Scheduling::MouseHandler
{
    Q_OBJECT

public:
    // The undo manager takes the commands; it is not owned.
    explicit ZelvoScheduleMouseHandling(UndoManager& undoManager);

    void rangeSelected(const QDateTime& from, const QDateTime& to) override;
    void itemMoved(const Scheduling::Instance& instance, const QDateTime& newStart) override;
    void itemStartChanged(const Scheduling::Instance& instance, const QDateTime& newStart) override;
    void itemEndChanged(const Scheduling::Instance& instance, const QDateTime& newEnd) override;
    bool pressed(QMouseEvent* event, int clickCount) override;

signals:
    void addNewEvent(const QDateTime& start, std::chrono::seconds duration);
    void editEvent(Archive::ObjectId eventId);
    void dateSelected(const QDate& date);
    void moveInstanceFailed(Archive::ObjectId eventId, const QDate& rejectedNewDate);
    void modifyInstanceStartFailed(Archive::ObjectId eventId, const QDate& rejectedNewDate);

private:
    // Whether the event's exceptions exclude the date; false also for a missing event.
    static bool isExcluded(int32_t eventId, const QDate& date);
    static bool exists(int32_t eventId);

    UndoManager& m_undoManager;
};
