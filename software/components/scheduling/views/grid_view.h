#pragma once

#include <vector>

#include <QtCore/QDateTime>
#include <QtCore/QSize>
#include <QtGui/QStaticText>

#include "views/abstract_view.h"

namespace Scheduling {

// Days laid out in rows of a fixed width, such as a month shown as weeks. Every instance
// becomes one item per grid row it touches, running along the row. Subclasses set the
// width and draw the background with the day labels built here.
class AbstractGridView : public AbstractView
{
    Q_OBJECT

public:
    struct DayLabel
    {
        QStaticText text;
        QPoint cell;
        int alignment = 0x81;
        int reserved = 0;
    };

    explicit AbstractGridView(QWidget* parent = nullptr);

    QSize logicalSize() const override { return m_gridSize; }
    QSize scrollStep() const override { return QSize(1, 1); }
    Views::ItemLayout itemLayout() const override { return {m_gridSize, 1, m_gridSize.height()}; }
    // Rows follow the mapper's day count when the view moves to another date.
    void dateRangeChanged(const QDate& date) override;
    std::vector<Views::Item> itemsForInstance(const Instance& instance) const override;
    // The day of the month by default.
    virtual QString dayLabel(const QDate& date) const;

    // Raised to at least 1 x 1.
    void setGridSize(const QSize& size);
    QSize gridSize() const { return m_gridSize; }
    std::vector<DayLabel> dayLabels(int alignment) const;

    // Midnight of the cell's day; invalid for a column outside the grid width.
    QDateTime dateTimeAt(const QPoint& cell) const override;
    QPoint cellOf(const QDateTime& dateTime) const override { return cellAt(dateTime, false); }
    // An end inside a day covers that day, so it maps to the cell after it.
    QPoint cellAt(const QDateTime& dateTime, bool end) const override;

private:
    QPoint cellOfPosition(int position) const;

    QSize m_gridSize{1, 1};
};

} // namespace Scheduling
