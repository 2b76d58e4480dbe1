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
#include "views/grid_view.h"
#include "views/header_builders.h"
#include "views/mouse_handler.h"
#include "views/view_transform.h"

#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

#include <ctime>

#include <QtCore/QByteArray>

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

class MonthView : public AbstractGridView
{
public:
    explicit MonthView(QWidget* parent = nullptr) : AbstractGridView(parent)
    {
        setDateMapper(std::make_unique<WeekAlignedMonthDateMapper>());
        setHeaderBuilder(std::make_unique<DayOfWeekHeaderBuilder>(font()));
        setGridSize(QSize(7, 1));
    }

    int weeks() const { return gridSize().height(); }
    void buildLayout(ViewLayout& layout) override
    {
        layout.addMajorRows(weeks(), 1);
        layout.addMajorColumns(7, 1);
        for (const DayLabel& day : dayLabels(Qt::AlignLeft | Qt::AlignTop)) {
            ViewLayout::Label label;
            label.text = day.text;
            label.alignment = Qt::Alignment(day.alignment);
            label.position = day.cell;
            layout.labels.push_back(label);
        }
        for (const auto& area : overflowAreas())
            layout.areas.push_back(area);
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

// The cells, length and piece kind expected of each item, in order.
struct Piece
{
    int x, y, length, kind;
};

inline void expectPieces(const std::vector<Views::Item>& items, const std::vector<Piece>& expected)
{
    ASSERT_EQ(items.size(), expected.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(QPoint(items[i].x, items[i].y), QPoint(expected[i].x, expected[i].y));
        EXPECT_EQ(items[i].length, expected[i].length);
        EXPECT_EQ(items[i].pieceKind, expected[i].kind);
    }
}

// Sets the process time zone for one scope.
class ZoneScope
{
public:
    explicit ZoneScope(const char* zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneScope()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    bool m_had;
};

} // namespace views_test
