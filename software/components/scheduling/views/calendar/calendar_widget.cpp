/*
 * Assembles the month calendar from a navigation bar, a page view and a days page, which work on
 * one shared month and one date selection. Settings are passed on to the days page and, where they
 * apply to it, to the overlay page that may stand in its place. Both pages draw through the same
 * renderer, which follows the widget's palette.
 */
#include "views/calendar/calendar_widget.h"

#include <algorithm>
#include <cmath>

#include <QtCore/QEvent>
#include <QtGui/QFontMetricsF>
#include <QtWidgets/QVBoxLayout>

#include "views/abstract_renderer.h"
#include "views/calendar/navigation_bar.h"

namespace Scheduling {

CalendarWidget::CalendarWidget(QWidget* parent)
    : CalendarWidget(std::make_unique<Calendar::BasicNavigationBar>(), parent)
{
}

CalendarWidget::CalendarWidget(std::unique_ptr<Calendar::NavigationBar> navigationBar, QWidget* parent)
    : QFrame(parent), m_monthAndYear(std::make_shared<Calendar::MonthAndYear>()),
      m_selection(new Calendar::DateSelection(this))
{
    m_monthAndYear->setToday();
    if (!navigationBar)
        navigationBar = std::make_unique<Calendar::BasicNavigationBar>();
    // From here the widget owns the bar as its Qt parent, as it does the selection and the page
    // view. The pages have no parent and live through shared pointers.
    m_navigationBar = navigationBar.release();
    m_navigationBar->setParent(this);
    m_navigationBar->setCalendarWidget(this);
    m_navigationBar->setValue(m_monthAndYear);
    connect(m_monthAndYear.get(), &Calendar::MonthAndYear::valueChanged, this,
            [this](Korvel::Month month, int year) { emit currentPageChanged(year, month); });
    connect(m_selection, &Calendar::DateSelection::selectedDateChanged, this, &CalendarWidget::selectionChanged);
    // Created before setRenderer is called below, which uses the days page without a check.
    m_daysPage = std::make_shared<Calendar::DaysOfMonthPage>(m_monthAndYear, m_selection);
    m_pageView = new Calendar::PageView(m_daysPage.get(), this);
    // Until the application installs its own: the basic look in the widget's palette,
    // and cells that hold a two-digit day number.
    setRenderer(std::make_unique<BasicRenderer>());
    const QSizeF dayCell = dayNumberCellSize(font());
    // Rounded up, so that a width of 14.2 becomes 15 and the number is not cut.
    m_daysPage->setMinimumCellSize(QSize(int(std::ceil(dayCell.width())), int(std::ceil(dayCell.height()))));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_navigationBar);
    layout->addWidget(m_pageView);
}

CalendarWidget::~CalendarWidget()
{
    // The page view goes first: it must not outlive the pages it shows.
    delete m_pageView;
}

void CalendarWidget::setRenderer(std::unique_ptr<AbstractRenderer> renderer)
{
    // Given none, the widget holds no renderer, while the pages keep the one they have.
    m_renderer = std::shared_ptr<AbstractRenderer>(std::move(renderer));
    if (!m_renderer)
        return;
    m_renderer->setPalette(palette());
    m_daysPage->setRenderer(m_renderer);
    if (m_overlayPage)
        m_overlayPage->setRenderer(m_renderer);
}

void CalendarWidget::setPageMargins(int left, int top, int right, int bottom)
{
    m_daysPage->setContentMargins(left, top, right, bottom);
    if (m_overlayPage)
        m_overlayPage->setContentMargins(left, top, right, bottom);
}

void CalendarWidget::setHeaderFormat(int format)
{
    m_daysPage->setHeaderFormat(format);
}

void CalendarWidget::setShowToday(bool show)
{
    m_daysPage->setShowToday(show);
}

void CalendarWidget::setMinimumCellSize(const QSize& size)
{
    m_daysPage->setMinimumCellSize(size);
}

void CalendarWidget::setHoverEnabled(bool enabled)
{
    // Without mouse tracking Qt sends moves only while a button is held. The attribute also serves
    // as the stored hover setting, which showPage reads for a new overlay.
    m_pageView->setAttribute(Qt::WA_MouseTracking, enabled);
    m_daysPage->setHoverEnabled(enabled);
    if (m_overlayPage)
        m_overlayPage->setHoverEnabled(enabled);
}

void CalendarWidget::showPage(std::shared_ptr<Calendar::Page> page)
{
    if (page == m_overlayPage)
        return;
    m_overlayPage = std::move(page);
    if (!m_overlayPage)
        return showDaysPage();
    // The overlay takes over the current settings before the view shows it, so that setPage lays
    // it out with its final margins.
    m_overlayPage->setRenderer(m_renderer);
    const QMargins margins = m_daysPage->contentMargins();
    m_overlayPage->setContentMargins(margins.left(), margins.top(), margins.right(), margins.bottom());
    m_overlayPage->setHoverEnabled(m_pageView->testAttribute(Qt::WA_MouseTracking));
    m_pageView->setPage(m_overlayPage.get());
}

void CalendarWidget::showDaysPage()
{
    if (!m_overlayPage)
        return;
    // The view is switched while the overlay is still held, because setPage disconnects it and
    // clears its hover; the reset may then destroy it.
    m_pageView->setPage(m_daysPage.get());
    m_overlayPage.reset();
}

QSizeF CalendarWidget::dayNumberCellSize(const QFont& font)
{
    const QFontMetricsF metrics(font);
    double widest = 0;
    // These numbers run through every digit in the units place, so the widest one is measured
    // whatever the font.
    for (int day = 20; day <= 30; ++day)
        widest = std::max(widest, metrics.horizontalAdvance(QString::number(day)));
    return QSizeF(widest, metrics.height());
}

bool CalendarWidget::event(QEvent* event)
{
    // The renderer has its own palette, which must be set again. It is installed only after the
    // days page exists, so checking m_renderer also covers events that arrive during construction.
    if ((event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) && m_renderer) {
        m_renderer->setPalette(palette());
        m_daysPage->markDirty();
        if (m_overlayPage)
            m_overlayPage->markDirty();
    }
    return QFrame::event(event);
}

} // namespace Scheduling
