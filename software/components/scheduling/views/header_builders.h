#pragma once

#include <QtCore/QDate>
#include <QtCore/QLocale>
#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>

#include "views/view_header.h"

namespace Scheduling {

// Weekday names across the top of a view, long names while they fit the columns.
class DayOfWeekHeaderBuilder : public ViewHeaderBuilder
{
public:
    explicit DayOfWeekHeaderBuilder(const QFont& font);

    std::shared_ptr<ViewHeader> build() override;
    void setLogicalSize(const QSize& size) override;
    void setContentSize(const QSizeF& size) override;
    void setDateMapper(const DateMapper* mapper) override;
    void setPadding(int top, int bottom)
    {
        m_topPadding = top;
        m_bottomPadding = bottom;
    }
    QLocale::FormatType nameFormat() const { return m_format; }

    // Whether the long name of any of the first min(count, 7) weekdays from the start
    // date's weekday is as wide as the width or wider.
    static bool longNamesOverflow(const QFontMetricsF& metrics, const QDate& start, int count, double width);

private:
    int startWeekday() const;
    void fill();
    void rename();

    QSize m_logicalSize{1, 1};
    QDate m_firstDate;
    QLocale::FormatType m_format = QLocale::LongFormat;
    int m_topPadding = 5;
    int m_bottomPadding = 5;
    QFontMetricsF m_metrics;
};

// Times of day down the left side, as many labels as fit the content height.
class TimeOfDayHeaderBuilder : public ViewHeaderBuilder
{
public:
    TimeOfDayHeaderBuilder(const QFont& font, int padding);

    std::shared_ptr<ViewHeader> build() override;
    void setContentSize(const QSizeF& size) override;

    double labelRowHeight() const { return m_labelRowHeight; }

private:
    void fill();

    QFontMetricsF m_metrics;
    int m_padding;
    double m_labelRowHeight;
    double m_contentHeight;
};

} // namespace Scheduling
