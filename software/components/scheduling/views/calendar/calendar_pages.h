#pragma once

#include <memory>
#include <optional>

#include <QtCore/QDate>
#include <QtCore/QMargins>
#include <QtCore/QObject>
#include <QtCore/QSize>
#include <QtWidgets/QWidget>

#include "core/month.h"

class QPainter;


namespace Scheduling {

class AbstractRenderer;

namespace Calendar {

// The month a calendar shows.
class MonthAndYear : public QObject
{
    Q_OBJECT

public:
    explicit MonthAndYear(QObject* parent = nullptr) : QObject(parent) {}

    Korvel::Month month() const { return m_month; }
    int year() const { return m_year; }
    // Emits only when the month or the year changed.
    void setValue(Korvel::Month month, int year);
    // The date's month and year; an invalid date is ignored.
    void setDate(const QDate& date);
    void setToday();
    void setCurrentMonth() { setToday(); }
    // Always emit; an unset value moves to the current month.
    void next();
    void previous();

signals:
    void valueChanged(Korvel::Month month, int year);

private:
    Korvel::Month m_month = Korvel::NoMonth;
    int m_year = 0;
};

// The date the user picked; starts at today. Only mode 1 lets the date change.
class DateSelection : public QObject
{
    Q_OBJECT

public:
    explicit DateSelection(QObject* parent = nullptr);
    QDate selectedDate() const { return m_date; }
    void setSelectedDate(const QDate& date);
    int selectionMode() const { return m_selectionMode; }
    void setSelectionMode(int mode) { m_selectionMode = mode; }

signals:
    void selectedDateChanged();

private:
    int m_selectionMode = 1;
    QDate m_date;
};

// One page of the month calendar, painted by a shared renderer.
class Page : public QObject
{
    Q_OBJECT

public:
    explicit Page(QObject* parent = nullptr) : QObject(parent) {}

    void setRenderer(std::shared_ptr<AbstractRenderer> renderer);
    const std::shared_ptr<AbstractRenderer>& renderer() const { return m_renderer; }
    QSize size() const { return m_size; }
    void setSize(const QSize& size);
    QMargins margins() const { return m_margins; }
    void setMargins(const QMargins& margins);
    bool hover() const { return m_hover; }
    void setHover(bool hover);
    virtual QSize minimumSize() const { return QSize(m_margins.left() + m_margins.right(), m_margins.top() + m_margins.bottom()); }
    virtual void paint(QPainter& painter) = 0;
    // A press at a point of the page.
    virtual void click(const QPoint&) {}

signals:
    void update();
    void minimumSizeChanged();

protected:
    virtual void recompute() {}
    QRect contentRect() const;

private:
    QSize m_size;
    QMargins m_margins;
    std::shared_ptr<AbstractRenderer> m_renderer;
    bool m_hover = false;
};

// The days of the shown month in whole weeks, with an optional weekday header.
class DaysOfMonthPage : public Page
{
    Q_OBJECT

public:
    DaysOfMonthPage(MonthAndYear* monthAndYear, DateSelection* selection, QObject* parent = nullptr);

    bool highlightToday() const { return m_highlightToday; }
    void setHighlightToday(bool highlight);
    bool headerVisible() const { return m_headerVisible; }
    void setHeaderVisible(bool visible);
    QSize minimumCellSize() const { return m_minimumCellSize; }
    void setMinimumCellSize(const QSize& size);
    QSize minimumSize() const override;
    void paint(QPainter& painter) override;
    void click(const QPoint& point) override;
    // The date of the cell at the point, invalid outside the cells.
    QDate dateAt(const QPoint& point) const;
    QRect cellRect(int index) const;
    QDate firstDate() const;

private:
    int rows() const { return 6; }
    int headerHeight() const;

    MonthAndYear* m_monthAndYear;
    DateSelection* m_selection;
    bool m_highlightToday = true;
    bool m_headerVisible = true;
    QSize m_minimumCellSize{20, 16};
};

// The twelve months of a year, one of them possibly selected.
class MonthsOfYearPage : public Page
{
    Q_OBJECT

public:
    explicit MonthsOfYearPage(QObject* parent = nullptr) : Page(parent) {}

    std::optional<Korvel::Month> selectedMonth() const { return m_selected; }
    void selectMonth(Korvel::Month month);
    void clearSelection();
    void paint(QPainter& painter) override;
    void click(const QPoint& point) override;
    QRect monthRect(int month) const;

signals:
    void selectedMonthChanged();

private:
    std::optional<Korvel::Month> m_selected;
};

// Shows one page.
class PageView : public QWidget
{
    Q_OBJECT

public:
    explicit PageView(QWidget* parent = nullptr) : QWidget(parent) {}

    Page* page() const { return m_page.get(); }
    void setPage(std::shared_ptr<Page> page);
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override { return minimumSizeHint().expandedTo(QSize(220, 180)); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::shared_ptr<Page> m_page;
};

} // namespace Calendar
} // namespace Scheduling
