#pragma once

#include <QtCore/QObject>

#include "archive/archive_ids.h"
#include "helpers/configure_tags/configure_tag_set_page.h"
#include "helpers/configure_tags/opening_times/time_range_in_week.h"
#include "model/date_mapper.h"
#include "stream/bitvector.h"
#include "tags/tag_set.h"
#include "views/mouse_handler.h"

class PlanTransformController;
class QAction;
class QLabel;
class QToolBar;
class ScheduleColours;
class ZelvoScheduleColumnView;

// Seven weekday columns from the default locale's first day of the week (the system's unless the
// application set another, as the opening-times model reads it) that stand for every week:
// any real date falls into the column of its weekday.
class DateAgnosticWeekDateMapper : public Scheduling::CompleteDateMapper
{
public:
    QDate firstDate() const override;
    QDate lastDate() const override;
    QDate nextDate(const QDate& date) const override;
    int dateCount() const override { return columnCount(); }
    bool contains(const QDate&) const override { return true; }
    bool setDate(const QDate&) override { return true; }
    std::optional<int> indexOf(const QDate& date) const override { return columnOf(date); }

    int columnCount() const { return 7; }
    // Always valid for a valid date.
    std::optional<int> columnOf(const QDate& date) const;
};

// The gestures of the opening-times week: a drawn range or a double click on empty space
// asks for a new period, a double click on a period asks to edit it, and moves and resizes
// become undoable commands on the set.
class OpeningTimesMouseHandler : public QObject, public Scheduling::MouseHandler
{
    Q_OBJECT

public:
    OpeningTimesMouseHandler(const HelperContext<WorkspaceServices>& context, Archive::ObjectId tagSetId);

    void rangeSelected(const QDateTime& from, const QDateTime& to) override;
    void itemMoved(const Scheduling::Instance& instance, const QDateTime& newStart) override;
    void itemStartChanged(const Scheduling::Instance& instance, const QDateTime& newStart) override;
    void itemEndChanged(const Scheduling::Instance& instance, const QDateTime& newEnd) override;
    bool pressed(QMouseEvent* event, int clickCount) override;

    // Pushes the end command; its result.
    bool modifyInstanceEnd(const Scheduling::Instance& instance, const QDateTime& newEnd);

    Archive::ObjectId tagSetId = Archive::INVALID_OBJECT;

signals:
    void addNewPeriod(const TimeRangeInWeek& range);
    void editPeriod(Archive::ObjectId openPeriodEventId);

private:
    HelperContext<WorkspaceServices> m_context;
};

// The tags of an opening-times set: its open periods on a week without dates, created by
// dragging or double-clicking, moved and resized with the mouse, and added, edited and
// deleted from the toolbar.
class OpeningTimesTagsWidget : public ConfigureTagSetWidget
{
    Q_OBJECT

public:
    explicit OpeningTimesTagsWidget(const HelperContext<WorkspaceServices>& context, QWidget* parent = nullptr);
    ~OpeningTimesTagsWidget() override;

    void retranslate() override;
    uint8_t tagSetKind() const override { return uint8_t(TagSet::Type::OpeningTimes); }
    void loadTagSet(Archive::ObjectId tagSetId) override;
    void refresh(Archive::ObjectId tagSetId) override;

    QAction* addAction = nullptr;
    QAction* editAction = nullptr;
    QAction* deleteAction = nullptr;
    QLabel* heading = nullptr;
    QToolBar* toolBar = nullptr;
    ZelvoScheduleColumnView* view = nullptr;
    PlanTransformController* zoomController = nullptr;
    OpeningTimesMouseHandler* mouseHandler = nullptr;
    bitvector selection;
    size_t selectionCount = 0;

signals:
    void addPeriod(const TimeRangeInWeek& range);
    void editPeriod(Archive::ObjectId eventId);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void reloadView();
    void updateActions();
    void updateIcons();
    void onSelectionChanged(const bitvector& selected);
    void onEdit();
    void onDelete();

    HelperContext<WorkspaceServices> m_context;
    std::unique_ptr<ScheduleColours> m_colours;
};
