#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QtWidgets/QToolBar>

#include "views/calendar/calendar_pages.h"

class QAction;
class QLabel;
class QStackedWidget;
class QToolButton;

namespace Scheduling {

class CalendarWidget;

namespace Calendar {

// Something on a navigation bar that carries translatable text of its own.
class TranslatableItem
{
public:
    virtual ~TranslatableItem() = default;
    virtual void retranslate() = 0;
};

// A tool bar above a calendar page with previous and next actions.
class NavigationBar : public QToolBar
{
    Q_OBJECT

public:
    // With a month value of its own, unset until the host hands over the shared one.
    explicit NavigationBar(QWidget* parent = nullptr);
    NavigationBar(std::shared_ptr<MonthAndYear> value, QWidget* parent);

    virtual void onValueChanged(Korvel::Month month, int year) = 0;
    virtual void showNext() = 0;
    virtual void showPrevious() = 0;
    virtual void retranslate() {}

    // Follows the new value (none makes the buttons do nothing) and shows it at once.
    void setValue(std::shared_ptr<MonthAndYear> value);
    const std::shared_ptr<MonthAndYear>& monthAndYear() const { return m_monthAndYear; }
    void setCalendarWidget(CalendarWidget* widget) { m_calendarWidget = widget; }
    CalendarWidget* calendarWidget() const { return m_calendarWidget; }
    void addTranslatableItem(std::unique_ptr<TranslatableItem> item) { m_translatables.push_back(std::move(item)); }
    void retranslateItems();

    QAction* nextAction() const { return m_nextAction; }
    QAction* previousAction() const { return m_previousAction; }

private:
    QAction* m_previousAction;
    QAction* m_nextAction;
    std::shared_ptr<MonthAndYear> m_monthAndYear;
    CalendarWidget* m_calendarWidget = nullptr;
    std::vector<std::unique_ptr<TranslatableItem>> m_translatables;
};

// Previous, the month and year as text, next.
class BasicNavigationBar : public NavigationBar
{
    Q_OBJECT

public:
    explicit BasicNavigationBar(QWidget* parent = nullptr);
    BasicNavigationBar(std::shared_ptr<MonthAndYear> value, QWidget* parent);

    void onValueChanged(Korvel::Month month, int year) override;
    void showNext() override;
    void showPrevious() override;
    void retranslate() override;
    QString text() const;

protected:
    bool event(QEvent* event) override;

private:
    void build();

private:
    QLabel* m_label;
};

// Previous and next around a button naming the shown month; the button switches to
// picking a month of a year, where previous and next step years.
class MonthSelectNavigationBar : public NavigationBar
{
    Q_OBJECT

public:
    explicit MonthSelectNavigationBar(QWidget* parent = nullptr);

    void onValueChanged(Korvel::Month month, int year) override;
    void showNext() override;
    void showPrevious() override;
    void retranslate() override;

    std::optional<int> selectingYear() const { return m_selectingYear; }
    const std::shared_ptr<MonthsOfYearPage>& monthsPage() const { return m_monthsPage; }
    QAction* selectMonthAction() const { return m_selectMonthAction; }
    QToolButton* monthButton() const { return m_monthButton; }
    QLabel* yearLabel() const { return m_yearLabel; }
    QStackedWidget* stack() const { return m_stack; }

protected:
    bool event(QEvent* event) override;

private:
    void onSelectMonth();
    void onSelectedMonthChanged();
    void setMonthText(Korvel::Month month, int year);
    void refreshYearLabel();
    void refreshToolTips();
    void step(int direction);

    std::optional<int> m_selectingYear;
    bool m_busy = false;
    std::shared_ptr<MonthsOfYearPage> m_monthsPage;
    QAction* m_selectMonthAction;
    QToolButton* m_monthButton;
    QLabel* m_yearLabel;
    QStackedWidget* m_stack;
};

} // namespace Calendar
} // namespace Scheduling
