#include "views/calendar/calendar_pages.h"

#include <QtCore/QLocale>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include "core/calendar_texts.h"
#include "model/date_mapper.h"
#include "views/abstract_renderer.h"

namespace Scheduling::Calendar {

void MonthAndYear::setValue(Korvel::Month month, int year)
{
    if (month == m_month && year == m_year)
        return;
    m_month = month;
    m_year = year;
    emit valueChanged(month, year);
}

void MonthAndYear::setDate(const QDate& date)
{
    if (date.isValid())
        setValue(Korvel::Month(date.month() - 1), date.year());
}

void MonthAndYear::setToday()
{
    setDate(QDate::currentDate());
}

void MonthAndYear::next()
{
    if (m_month == Korvel::NoMonth)
        return setCurrentMonth();
    if (m_month == Korvel::December) {
        m_month = Korvel::January;
        ++m_year;
    } else {
        m_month = Korvel::Month(m_month + 1);
    }
    emit valueChanged(m_month, m_year);
}

void MonthAndYear::previous()
{
    if (m_month == Korvel::NoMonth)
        return setCurrentMonth();
    if (m_month == Korvel::January) {
        m_month = Korvel::December;
        --m_year;
    } else {
        m_month = Korvel::Month(m_month - 1);
    }
    emit valueChanged(m_month, m_year);
}

DateSelection::DateSelection(QObject* parent) : QObject(parent)
{
    setSelectedDate(QDateTime::currentDateTime().date());
}

void DateSelection::setSelectedDate(const QDate& date)
{
    if (m_selectionMode != 1 || date == m_date)
        return;
    m_date = date;
    emit selectedDateChanged();
}

void Page::setRenderer(std::shared_ptr<AbstractRenderer> renderer)
{
    m_renderer = std::move(renderer);
    emit update();
}

void Page::setSize(const QSize& size)
{
    if (size == m_size)
        return;
    m_size = size;
    recompute();
    emit update();
}

void Page::setMargins(const QMargins& margins)
{
    if (margins == m_margins)
        return;
    m_margins = margins;
    recompute();
    emit minimumSizeChanged();
    emit update();
}

void Page::setHover(bool hover)
{
    if (hover == m_hover)
        return;
    m_hover = hover;
    emit update();
}

QRect Page::contentRect() const
{
    return QRect(QPoint(0, 0), m_size).marginsRemoved(m_margins);
}

namespace calendar_pages_detail {

QPalette paletteOf(const std::shared_ptr<AbstractRenderer>& renderer)
{
    return renderer ? renderer->palette() : QPalette();
}

} // namespace calendar_pages_detail

DaysOfMonthPage::DaysOfMonthPage(MonthAndYear* monthAndYear, DateSelection* selection, QObject* parent)
    : Page(parent), m_monthAndYear(monthAndYear), m_selection(selection)
{
    connect(monthAndYear, &MonthAndYear::valueChanged, this, &Page::update);
    connect(selection, &DateSelection::selectedDateChanged, this, &Page::update);
}

void DaysOfMonthPage::setHighlightToday(bool highlight)
{
    if (highlight == m_highlightToday)
        return;
    m_highlightToday = highlight;
    emit update();
}

void DaysOfMonthPage::setHeaderVisible(bool visible)
{
    if (visible == m_headerVisible)
        return;
    m_headerVisible = visible;
    emit minimumSizeChanged();
    emit update();
}

void DaysOfMonthPage::setMinimumCellSize(const QSize& size)
{
    if (size == m_minimumCellSize)
        return;
    m_minimumCellSize = size;
    emit minimumSizeChanged();
}

int DaysOfMonthPage::headerHeight() const
{
    return m_headerVisible ? m_minimumCellSize.height() : 0;
}

QSize DaysOfMonthPage::minimumSize() const
{
    return Page::minimumSize() + QSize(7 * m_minimumCellSize.width(), rows() * m_minimumCellSize.height() + headerHeight());
}

QDate DaysOfMonthPage::firstDate() const
{
    if (m_monthAndYear->month() == Korvel::NoMonth)
        return {};
    return WeekAlignedMonthDateMapper(QDate(m_monthAndYear->year(), m_monthAndYear->month() + 1, 1), true).firstDate();
}

QRect DaysOfMonthPage::cellRect(int index) const
{
    const QRect content = contentRect().adjusted(0, headerHeight(), 0, 0);
    const int column = index % 7;
    const int row = index / 7;
    const int left = content.left() + column * content.width() / 7;
    const int right = content.left() + (column + 1) * content.width() / 7;
    const int top = content.top() + row * content.height() / rows();
    const int bottom = content.top() + (row + 1) * content.height() / rows();
    return QRect(left, top, right - left, bottom - top);
}

QDate DaysOfMonthPage::dateAt(const QPoint& point) const
{
    const QDate first = firstDate();
    for (int index = 0; first.isValid() && index < 7 * rows(); ++index)
        if (cellRect(index).contains(point))
            return first.addDays(index);
    return {};
}

void DaysOfMonthPage::click(const QPoint& point)
{
    const QDate date = dateAt(point);
    if (date.isValid())
        m_selection->setSelectedDate(date);
}

void DaysOfMonthPage::paint(QPainter& painter)
{
    const QPalette palette = calendar_pages_detail::paletteOf(renderer());
    const QRect whole(QPoint(0, 0), size());
    if (renderer())
        renderer()->paintBackground(painter, whole);
    else
        painter.fillRect(whole, palette.base());
    const QDate first = firstDate();
    if (!first.isValid())
        return;
    const QRect content = contentRect();
    if (m_headerVisible) {
        painter.setPen(palette.color(QPalette::Text));
        for (int column = 0; column < 7; ++column) {
            const QRect cell = cellRect(column).translated(0, -headerHeight());
            painter.drawText(QRect(cell.left(), content.top(), cell.width(), headerHeight()), Qt::AlignCenter,
                             QLocale().dayName(first.addDays(column).dayOfWeek(), QLocale::NarrowFormat));
        }
    }
    const QDate today = QDate::currentDate();
    for (int index = 0; index < 7 * rows(); ++index) {
        const QDate date = first.addDays(index);
        const QRect cell = cellRect(index);
        const bool inMonth = date.month() == m_monthAndYear->month() + 1;
        if (date == m_selection->selectedDate()) {
            painter.fillRect(cell.adjusted(1, 1, -1, -1), palette.highlight());
            painter.setPen(palette.color(QPalette::HighlightedText));
        } else {
            painter.setPen(palette.color(inMonth ? QPalette::Text : QPalette::PlaceholderText));
        }
        if (m_highlightToday && date == today) {
            QFont bold = painter.font();
            bold.setBold(true);
            painter.save();
            painter.setFont(bold);
            painter.drawText(cell, Qt::AlignCenter, QString::number(date.day()));
            painter.restore();
        } else {
            painter.drawText(cell, Qt::AlignCenter, QString::number(date.day()));
        }
    }
}

void MonthsOfYearPage::selectMonth(Korvel::Month month)
{
    if (m_selected == month)
        return;
    m_selected = month;
    emit selectedMonthChanged();
    emit update();
}

void MonthsOfYearPage::clearSelection()
{
    if (!m_selected)
        return;
    m_selected.reset();
    emit selectedMonthChanged();
    emit update();
}

QRect MonthsOfYearPage::monthRect(int month) const
{
    const QRect content = contentRect();
    const int column = month % 3;
    const int row = month / 3;
    const int left = content.left() + column * content.width() / 3;
    const int right = content.left() + (column + 1) * content.width() / 3;
    const int top = content.top() + row * content.height() / 4;
    const int bottom = content.top() + (row + 1) * content.height() / 4;
    return QRect(left, top, right - left, bottom - top);
}

void MonthsOfYearPage::click(const QPoint& point)
{
    for (int month = 0; month < 12; ++month)
        if (monthRect(month).contains(point))
            return selectMonth(Korvel::Month(month));
}

void MonthsOfYearPage::paint(QPainter& painter)
{
    const QPalette palette = calendar_pages_detail::paletteOf(renderer());
    const QRect whole(QPoint(0, 0), size());
    if (renderer())
        renderer()->paintBackground(painter, whole);
    else
        painter.fillRect(whole, palette.base());
    for (int month = 0; month < 12; ++month) {
        const QRect cell = monthRect(month);
        if (m_selected == Korvel::Month(month)) {
            painter.fillRect(cell.adjusted(1, 1, -1, -1), palette.highlight());
            painter.setPen(palette.color(QPalette::HighlightedText));
        } else {
            painter.setPen(palette.color(QPalette::Text));
        }
        painter.drawText(cell, Qt::AlignCenter, QLocale().monthName(month + 1, QLocale::ShortFormat));
    }
}

void PageView::setPage(std::shared_ptr<Page> page)
{
    if (page == m_page)
        return;
    if (m_page)
        disconnect(m_page.get(), nullptr, this, nullptr);
    m_page = std::move(page);
    if (m_page) {
        m_page->setSize(size());
        connect(m_page.get(), &Page::update, this, qOverload<>(&QWidget::update));
        connect(m_page.get(), &Page::minimumSizeChanged, this, &QWidget::updateGeometry);
    }
    updateGeometry();
    update();
}

QSize PageView::minimumSizeHint() const
{
    return m_page ? m_page->minimumSize() : QSize();
}

void PageView::paintEvent(QPaintEvent*)
{
    if (!m_page)
        return;
    QPainter painter(this);
    m_page->paint(painter);
}

void PageView::resizeEvent(QResizeEvent*)
{
    if (m_page)
        m_page->setSize(size());
}

void PageView::mousePressEvent(QMouseEvent* event)
{
    if (m_page)
        m_page->click(event->position().toPoint());
}

} // namespace Scheduling::Calendar
