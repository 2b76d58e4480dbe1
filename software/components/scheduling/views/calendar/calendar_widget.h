#pragma once

#include <memory>

#include <QtCore/QSizeF>
#include <QtWidgets/QFrame>

#include "views/calendar/calendar_pages.h"

namespace Scheduling {

class AbstractRenderer;

namespace Calendar {
class NavigationBar;
} // namespace Calendar

// A month calendar: a navigation bar above a page view showing the days of one month;
// another page (the months of a year) can take the days page's place for a while.
class CalendarWidget : public QFrame
{
    Q_OBJECT

public:
    explicit CalendarWidget(QWidget* parent = nullptr);
    CalendarWidget(std::unique_ptr<Calendar::NavigationBar> navigationBar, QWidget* parent = nullptr);
    ~CalendarWidget() override;

    // Every page draws through it.
    void setRenderer(std::unique_ptr<AbstractRenderer> renderer);
    void setPageMargins(int left, int top, int right, int bottom);
    // The day names above the days: 0 none, 1 a letter, 2 short names, 3 long names.
    void setHeaderFormat(int format);
    void setShowToday(bool show);
    void setMinimumCellSize(const QSize& size);
    void setHoverEnabled(bool enabled);
    // Shows the page in the days page's place until showDaysPage.
    void showPage(std::shared_ptr<Calendar::Page> page);
    void showDaysPage();
    static QSizeF dayNumberCellSize(const QFont& font);

    const std::shared_ptr<Calendar::MonthAndYear>& monthAndYear() const { return m_monthAndYear; }
    Calendar::DaysOfMonthPage* daysPage() const { return m_daysPage.get(); }
    Calendar::Page* overlayPage() const { return m_overlayPage.get(); }
    Calendar::DateSelection* dateSelection() const { return m_selection; }
    Calendar::NavigationBar* navigationBar() const { return m_navigationBar; }
    Calendar::PageView* pageView() const { return m_pageView; }
    const std::shared_ptr<AbstractRenderer>& renderer() const { return m_renderer; }

signals:
    void currentPageChanged(int year, Korvel::Month month);
    void selectionChanged();

protected:
    bool event(QEvent* event) override;

private:
    std::shared_ptr<Calendar::MonthAndYear> m_monthAndYear;
    std::shared_ptr<Calendar::DaysOfMonthPage> m_daysPage;
    std::shared_ptr<Calendar::Page> m_overlayPage;
    Calendar::DateSelection* m_selection;
    std::shared_ptr<AbstractRenderer> m_renderer;
    Calendar::NavigationBar* m_navigationBar;
    Calendar::PageView* m_pageView;
};

} // namespace Scheduling
