#pragma once

#include <QtCore/QDate>
#include <QtCore/QLocale>
#include <QtCore/QString>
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
    // The same for the names of the format.
    static bool namesOverflow(const QFontMetricsF& metrics, const QDate& start, int count, double width,
                              QLocale::FormatType format);
    // Long names while they fit the width, short ones while those fit, otherwise narrow
    // ones (a letter), so that neighbouring names never run into each other.
    static QLocale::FormatType fittingFormat(const QFontMetricsF& metrics, const QDate& start, int count, double width);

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

// A QLocale time format without its seconds (and their fraction). Every real locale's
// short format is hours and minutes already; the C locale's, which a system without a
// time locale reports, is the full time, and a header labelled every quarter hour would
// read "00:15:00".
QString timeFormatWithoutSeconds(const QString& format);

// Times of day down the left side, as many labels as fit the content height, in the
// system locale's short time format.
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
