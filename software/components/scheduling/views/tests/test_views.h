#pragma once

// Small concrete calendar views for the tests: a week of columns with the time of day
// running down, and a month of week bands with time running across.

#include <memory>
#include <vector>

#include <QtGui/QPalette>

#include "event/abstract_model.h"
#include "model/date_mapper.h"
#include "views/abstract_view.h"
#include "views/column_view.h"
#include "views/header_builders.h"
#include "views/mouse_handler.h"
#include "views/view_transform.h"

#include <QtWidgets/QScrollBar>

namespace views_test {

using namespace Scheduling;

inline QPalette testPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(0, 0, 255));
    palette.setColor(QPalette::AlternateBase, QColor(255, 0, 0));
    palette.setColor(QPalette::Window, QColor(240, 240, 240));
    return palette;
}

inline QDateTime at(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

class WeekView : public AbstractColumnView
{
public:
    explicit WeekView(QWidget* parent = nullptr) : AbstractColumnView(parent)
    {
        setDateMapper(std::make_unique<FullWeekDateMapper>());
        setHeaderBuilder(std::make_unique<DayOfWeekHeaderBuilder>(font()));
        relayout();
    }

    void buildLayout(ViewLayout& layout) override
    {
        layout.addHeaderLines(*header(2));
        layout.addMajorColumns(columnCount(), 1);
    }
};

class MonthView : public AbstractView
{
public:
    explicit MonthView(QWidget* parent = nullptr) : AbstractView(1, parent)
    {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setDateMapper(std::make_unique<WeekAlignedMonthDateMapper>());
        setHeaderBuilder(std::make_unique<DayOfWeekHeaderBuilder>(font()));
        relayout();
    }

    void dateRangeChanged(const QDate&) override
    {
        relayout();
        invalidateLayout();
    }

    int weeks() const { return std::max(1, dateMapper().dateCount() / 7); }
    QSize logicalSize() const override { return QSize(7, weeks()); }
    QSize scrollStep() const override { return QSize(1, 1); }
    Views::ItemLayout itemLayout() const override { return {logicalSize(), 1, logicalSize().height()}; }
    void buildLayout(ViewLayout& layout) override
    {
        layout.addMajorRows(weeks(), 1);
        layout.addMajorColumns(7, 1);
        const QDate first = dateMapper().firstDate();
        for (int index = 0; first.isValid() && index < weeks() * 7; ++index) {
            ViewLayout::Label label;
            label.text = QStaticText(QString::number(first.addDays(index).day()));
            label.alignment = Qt::AlignLeft | Qt::AlignTop;
            label.position = QPoint(index % 7, index / 7);
            layout.labels.push_back(label);
        }
        for (const auto& area : overflowAreas())
            layout.areas.push_back(area);
    }

    std::vector<Views::Item> itemsForInstance(const Instance& instance) const override
    {
        std::vector<Views::Item> items;
        const auto firstIndex = dateMapper().indexOf(instance.start.date());
        const QDateTime end = instance.end();
        const auto lastIndex = dateMapper().indexOf(end.time() == QTime(0, 0) && end.date() > instance.start.date()
                                                        ? end.date().addDays(-1)
                                                        : end.date());
        if (!firstIndex || !lastIndex)
            return items;
        const int from = std::max(0, *firstIndex);
        const int to = std::min(weeks() * 7 - 1, *lastIndex);
        for (int week = from / 7; week <= to / 7; ++week) {
            const int a = std::max(from, week * 7);
            const int b = std::min(to, week * 7 + 6);
            const bool startsHere = a == *firstIndex;
            const bool endsHere = b == *lastIndex;
            const int kind = startsHere && endsHere ? Views::Item::Whole
                : startsHere                        ? Views::Item::FirstPiece
                : endsHere                          ? Views::Item::LastPiece
                                                    : Views::Item::MiddlePiece;
            items.emplace_back(a % 7, week, b - a + 1, instance, kind);
        }
        return items;
    }

    QDateTime dateTimeAt(const QPoint& cell) const override
    {
        const QDate first = dateMapper().firstDate();
        if (!first.isValid())
            return {};
        return QDateTime(first.addDays(cell.y() * 7 + cell.x()), QTime(0, 0), Qt::UTC);
    }
    QPoint cellOf(const QDateTime& dateTime) const override
    {
        const auto index = dateMapper().indexOf(dateTime.date());
        return index ? QPoint(*index % 7, *index / 7) : QPoint(0, 0);
    }
};

// Records what the handler hands on.
class RecordingMouseHandler : public MouseHandler
{
public:
    void rangeSelected(const QDateTime& from, const QDateTime& to) override { ranges.push_back({from, to}); }
    void itemMoved(const Instance& instance, const QDateTime& newStart) override { moves.push_back({instance, newStart}); }
    void itemStartChanged(const Instance& instance, const QDateTime& start) override { starts.push_back({instance, start}); }
    void itemEndChanged(const Instance& instance, const QDateTime& end) override { ends.push_back({instance, end}); }

    std::vector<std::pair<QDateTime, QDateTime>> ranges;
    std::vector<std::pair<Instance, QDateTime>> moves;
    std::vector<std::pair<Instance, QDateTime>> starts;
    std::vector<std::pair<Instance, QDateTime>> ends;
};

// A model over a fixed list of instances; remembers the ranges it was asked to load.
class ListModel : public AbstractModel
{
public:
    void loadInstances(const QDate& from, const QDate& to) override
    {
        loads.push_back({from, to});
        for (const Instance& instance : instances)
            if (instance.start.date() >= from && instance.start.date() < to)
                insertInstance(instance);
    }

    std::vector<Instance> instances;
    std::vector<std::pair<QDate, QDate>> loads;
};

} // namespace views_test
