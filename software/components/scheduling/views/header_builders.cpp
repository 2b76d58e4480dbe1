/*
 * Builds the weekday names across the top of a calendar view and the times of day down its side,
 * and keeps both matching the view's size and dates. build() makes a shared ViewHeader and fill()
 * adds its sections; the setters afterwards change that same header in place, so its holders keep
 * a valid one. A second build() makes a new header, and later setters touch only the new one.
 * Column width decides how long the weekday names are, content height how many times are labelled.
 */
#include "views/header_builders.h"

#include <algorithm>
#include <cmath>

#include <QtCore/QTime>

#include "korvel_widgets/painting/painting_utils.h"
#include "model/date_mapper.h"

namespace Scheduling {

namespace header_builders_detail {

// Relative comparison, so that a width or ratio that differs from its limit only by rounding in a
// division counts as equal. Near zero a relative tolerance would shrink to nothing, hence the
// absolute one below.
bool fuzzyEqual(double a, double b)
{
    const double difference = std::abs(a - b);
    const double scale = std::max(std::abs(a), std::abs(b));
    if (scale < 1e-12)
        return difference <= 1e-12;
    return difference <= 1e-12 * scale;
}

// Without a valid date the week starts on the locale's first day, so a header can be filled before
// a mapper is set.
int weekdayOfStart(const QDate& date)
{
    return date.isValid() ? date.dayOfWeek() : int(QLocale().firstDayOfWeek());
}

// Weekday 1 Monday .. 7 Sunday, offset days on from start.
int weekdayAfter(int start, int offset)
{
    // Shifts to 0..6 for the modulo and back to 1..7: start 6 (Saturday) with offset 3 gives (5 +
    // 3) % 7 + 1 = 2, Tuesday.
    return (start - 1 + offset) % 7 + 1;
}

} // namespace header_builders_detail

DayOfWeekHeaderBuilder::DayOfWeekHeaderBuilder(const QFont& font) : m_metrics(font) {}

int DayOfWeekHeaderBuilder::startWeekday() const
{
    return header_builders_detail::weekdayOfStart(m_firstDate);
}

std::shared_ptr<ViewHeader> DayOfWeekHeaderBuilder::build()
{
    m_header = std::make_shared<ViewHeader>(1);
    fill();
    // Only the paddings are scaled for the screen; the font height is added as the metrics give
    // it.
    m_header->setExtent(int(std::lround(Korvel::dpiScaled(m_topPadding + m_bottomPadding) + m_metrics.height())));
    return m_header;
}

// Needs m_header to exist. It uses the current m_format, so after a change of column count the
// names keep their old length until setContentSize() measures again.
void DayOfWeekHeaderBuilder::fill()
{
    const int start = startWeekday();
    const int columns = std::max(1, m_logicalSize.width());
    for (int i = 0; i < columns; ++i) {
        ViewHeader::Section section;
        section.position = i;
        ViewHeader::Label label;
        label.text = QStaticText(QLocale().dayName(header_builders_detail::weekdayAfter(start, i), m_format));
        label.alignment = Qt::Alignment(0x41);
        section.labels.push_back(label);
        m_header->addSection(section);
    }
}

// Replaces the texts only and keeps the sections. The index of a section serves as its day offset,
// which relies on fill() having added them in column order.
void DayOfWeekHeaderBuilder::rename()
{
    if (!m_header)
        return;
    const int start = startWeekday();
    auto& sections = m_header->sections();
    for (std::size_t i = 0; i < sections.size(); ++i)
        for (auto& label : sections[i].labels)
            label.text = QStaticText(QLocale().dayName(header_builders_detail::weekdayAfter(start, int(i)), m_format));
    emit m_header->layoutChanged();
}

void DayOfWeekHeaderBuilder::setLogicalSize(const QSize& size)
{
    if (size == m_logicalSize)
        return;
    m_logicalSize = size;
    if (!m_header)
        return;
    m_header->clear();
    fill();
}

void DayOfWeekHeaderBuilder::setDateMapper(const DateMapper* mapper)
{
    // No mapper gives an invalid date, which brings back the locale's first weekday.
    const QDate first = mapper ? mapper->firstDate() : QDate();
    if (first == m_firstDate)
        return;
    m_firstDate = first;
    rename();
}

bool DayOfWeekHeaderBuilder::longNamesOverflow(const QFontMetricsF& metrics, const QDate& start, int count, double width)
{
    return namesOverflow(metrics, start, count, width, QLocale::LongFormat);
}

bool DayOfWeekHeaderBuilder::namesOverflow(const QFontMetricsF& metrics, const QDate& start, int count, double width,
                                           QLocale::FormatType format)
{
    const int first = header_builders_detail::weekdayOfStart(start);
    // Names repeat after seven columns, so a wider grid needs no further measuring.
    for (int i = 0; i < std::min(count, 7); ++i) {
        const double advance = metrics.horizontalAdvance(QLocale().dayName(header_builders_detail::weekdayAfter(first, i), format));
        // An exact fit counts as overflow, since neighbouring names would touch.
        if (advance > width || header_builders_detail::fuzzyEqual(advance, width))
            return true;
    }
    return false;
}

QLocale::FormatType DayOfWeekHeaderBuilder::fittingFormat(const QFontMetricsF& metrics, const QDate& start, int count,
                                                          double width)
{
    if (!namesOverflow(metrics, start, count, width, QLocale::LongFormat))
        return QLocale::LongFormat;
    if (!namesOverflow(metrics, start, count, width, QLocale::ShortFormat))
        return QLocale::ShortFormat;
    return QLocale::NarrowFormat;
}

void DayOfWeekHeaderBuilder::setContentSize(const QSizeF& size)
{
    // Before build() the size is dropped, not remembered, so the format stays as it was until a
    // size arrives after it.
    if (!m_header)
        return;
    const int columns = std::max(1, m_logicalSize.width());
    // A width of 700 over 7 columns leaves 100 per name; each name must be narrower than that.
    const double columnWidth = size.width() / columns;
    const QLocale::FormatType format = fittingFormat(m_metrics, m_firstDate, columns, columnWidth);
    if (format == m_format)
        return;
    m_format = format;
    rename();
}

// The initial height holds exactly 24 label rows, so a header built before any content size is
// known is labelled hourly. The initializers use earlier members, so the declaration order in the
// class matters.
TimeOfDayHeaderBuilder::TimeOfDayHeaderBuilder(const QFont& font, int padding)
    : m_metrics(font), m_padding(padding), m_labelRowHeight(2 * m_metrics.height() + 2 * padding),
      m_contentHeight(24 * m_labelRowHeight)
{
}

std::shared_ptr<ViewHeader> TimeOfDayHeaderBuilder::build()
{
    m_header = std::make_shared<ViewHeader>(2);
    fill();
    return m_header;
}

// Copies the format character by character and leaves out unquoted seconds: "h:mm:ss AP" becomes
// "h:mm AP".
QString timeFormatWithoutSeconds(const QString& format)
{
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            result += c;
            continue;
        }
        // Inside quotes an s is literal text and stays.
        if (quoted || c != QLatin1Char('s')) {
            result += c;
            continue;
        }
        // The seconds go with the separator before them ("HH:mm:ss", "H.mm.ss") and any
        // fraction after them; what follows (" AP") stays.
        while (!result.isEmpty() && !result.back().isLetter() && result.back() != QLatin1Char('\''))
            result.chop(1);
        // A dot is skipped only when a z follows it, so "HH:mm:ss.zzz" ends as "HH:mm" while other
        // punctuation after the seconds survives.
        while (i + 1 < format.size() &&
               (format.at(i + 1) == QLatin1Char('s') || format.at(i + 1) == QLatin1Char('z') ||
                (format.at(i + 1) == QLatin1Char('.') && i + 2 < format.size() && format.at(i + 2) == QLatin1Char('z'))))
            ++i;
    }
    return result;
}

void TimeOfDayHeaderBuilder::fill()
{
    // The number of label rows that fit the height. The first candidate not above it wins: a ratio
    // of 30 gives 24 labels, one every 60 minutes. Below 4 a single label at midnight remains.
    const double ratio = m_contentHeight / m_labelRowHeight;
    int count = 1;
    for (int candidate : {96, 48, 24, 12, 8, 6, 4}) {
        if (candidate <= ratio || header_builders_detail::fuzzyEqual(candidate, ratio)) {
            count = candidate;
            break;
        }
    }
    // Each candidate divides 1440 without remainder, so the labels are evenly spaced over the day,
    // from 15 minutes apart at 96 to 360 at 4.
    const int step = 1440 / count;
    double widest = 0;
    const QLocale locale = QLocale::system();
    const QString format = timeFormatWithoutSeconds(locale.timeFormat(QLocale::ShortFormat));
    for (int j = 0; j < count; ++j) {
        const QTime time = QTime(0, 0).addSecs(j * step * 60);
        ViewHeader::Section section;
        // Positions are minutes since midnight, whatever the number of labels.
        section.position = j * step;
        section.minor = time.minute() != 0;
        ViewHeader::Label label;
        const QString text = locale.toString(time, format);
        label.text = QStaticText(text);
        label.alignment = Qt::Alignment(0x22);
        section.labels.push_back(label);
        widest = std::max(widest, m_metrics.horizontalAdvance(text));
        m_header->addSection(section);
    }
    const int extent = int(std::ceil(Korvel::dpiScaled(2 * m_padding + widest)));
    // The header is not made narrower than the extent it already reports.
    m_header->setExtent(std::max(extent, m_header->extent()));
}

void TimeOfDayHeaderBuilder::setContentSize(const QSizeF& size)
{
    if (size.height() == m_contentHeight)
        return;
    // Stored before the check for a header, so a height that arrives before build() is used by the
    // first fill().
    m_contentHeight = size.height();
    if (!m_header)
        return;
    m_header->clear();
    fill();
}

} // namespace Scheduling
