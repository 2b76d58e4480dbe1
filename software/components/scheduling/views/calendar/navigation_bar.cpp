/*
 * Supplies tool bars that show a shared month value and step through it. A click on an arrow calls
 * the virtual showPrevious or showNext, which changes the value; valueChanged then comes back to
 * onValueChanged, which writes the title, so changes made elsewhere show up the same way. The
 * month-selecting bar has a second state, on while m_selectingYear holds a year: the arrows then
 * step that year and leave the shared value alone until a month is picked. m_busy marks the bar's
 * own changes to the months page so that they aren't taken for a pick.
 */
#include "views/calendar/navigation_bar.h"

#include <QtCore/QEvent>
#include <QtGui/QAction>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>

#include "core/calendar_texts.h"
#include "views/calendar/calendar_widget.h"

namespace Scheduling::Calendar {

NavigationBar::NavigationBar(QWidget* parent) : NavigationBar(std::make_shared<MonthAndYear>(), parent) {}

NavigationBar::NavigationBar(std::shared_ptr<MonthAndYear> value, QWidget* parent)
    : QToolBar(parent), m_previousAction(new QAction(this)), m_nextAction(new QAction(this)), m_monthAndYear(std::move(value))
{
    m_previousAction->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    m_nextAction->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    connect(m_previousAction, &QAction::triggered, this, [this] { showPrevious(); });
    connect(m_nextAction, &QAction::triggered, this, [this] { showNext(); });
    // Only connects: onValueChanged is pure virtual here, so a value that is already set can't be
    // shown before the derived part exists. BasicNavigationBar shows it from build().
    if (m_monthAndYear)
        connect(m_monthAndYear.get(), &MonthAndYear::valueChanged, this,
                [this](Korvel::Month month, int year) { onValueChanged(month, year); });
}

void NavigationBar::setValue(std::shared_ptr<MonthAndYear> value)
{
    // The old value may live on with other owners and would keep changing this bar's title.
    // Dropping the connection also means that handing over the same value twice leaves one
    // connection, not two.
    if (m_monthAndYear)
        disconnect(m_monthAndYear.get(), nullptr, this, nullptr);
    m_monthAndYear = std::move(value);
    if (!m_monthAndYear)
        return;
    connect(m_monthAndYear.get(), &MonthAndYear::valueChanged, this,
            [this](Korvel::Month month, int year) { onValueChanged(month, year); });
    onValueChanged(m_monthAndYear->month(), m_monthAndYear->year());
}

void NavigationBar::retranslateItems()
{
    for (const auto& item : m_translatables)
        item->retranslate();
}

BasicNavigationBar::BasicNavigationBar(QWidget* parent) : NavigationBar(parent), m_label(new QLabel(this))
{
    // Needs m_label to exist, because build() ends in retranslate(), which writes the title into
    // it.
    build();
}

BasicNavigationBar::BasicNavigationBar(std::shared_ptr<MonthAndYear> value, QWidget* parent)
    : NavigationBar(std::move(value), parent), m_label(new QLabel(this))
{
    build();
}

void BasicNavigationBar::build()
{
    // Two expanding spacers keep the title centred between the buttons.
    auto spacer = [this] {
        auto* widget = new QWidget(this);
        widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        return widget;
    };
    addAction(previousAction());
    addWidget(spacer());
    addWidget(m_label);
    addWidget(spacer());
    addAction(nextAction());
    retranslate();
}

bool BasicNavigationBar::event(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // Keeps the bar's own signals quiet while the texts change, then puts back the earlier
        // state, so a block set by a caller survives.
        const bool blocked = blockSignals(true);
        retranslate();
        blockSignals(blocked);
    }
    return NavigationBar::event(event);
}

void BasicNavigationBar::retranslate()
{
    nextAction()->setToolTip(tr("Next month"));
    previousAction()->setToolTip(tr("Previous month"));
    if (monthAndYear())
        onValueChanged(monthAndYear()->month(), monthAndYear()->year());
}

void BasicNavigationBar::onValueChanged(Korvel::Month month, int year)
{
    m_label->setText(monthNames(month) + QLatin1Char(' ') + QString::number(year));
}

QString BasicNavigationBar::text() const
{
    return m_label->text();
}

void BasicNavigationBar::showNext()
{
    // The label isn't touched here; it follows when the value emits valueChanged.
    if (monthAndYear())
        monthAndYear()->next();
}

void BasicNavigationBar::showPrevious()
{
    if (monthAndYear())
        monthAndYear()->previous();
}

MonthSelectNavigationBar::MonthSelectNavigationBar(QWidget* parent)
    : NavigationBar(parent), m_monthsPage(std::make_shared<MonthsOfYearPage>(QLocale::ShortFormat)), m_selectMonthAction(new QAction(this)),
      m_monthButton(new QToolButton(this)), m_yearLabel(new QLabel(this)), m_stack(new QStackedWidget(this))
{
    m_monthButton->setDefaultAction(m_selectMonthAction);
    m_monthButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_yearLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_stack->addWidget(m_monthButton);
    m_stack->addWidget(m_yearLabel);
    m_stack->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addAction(previousAction());
    addWidget(m_stack);
    addAction(nextAction());
    connect(m_selectMonthAction, &QAction::triggered, this, &MonthSelectNavigationBar::onSelectMonth);
    connect(m_monthsPage.get(), &MonthsOfYearPage::selectedMonthChanged, this, &MonthSelectNavigationBar::onSelectedMonthChanged);
    refreshToolTips();
}

void MonthSelectNavigationBar::setMonthText(Korvel::Month month, int year)
{
    m_selectMonthAction->setText(month == Korvel::NoMonth ? QString()
                                                          : monthNames(month) + QLatin1Char(' ') + QString::number(year));
}

void MonthSelectNavigationBar::refreshYearLabel()
{
    m_yearLabel->setText(m_selectingYear ? QString::number(*m_selectingYear) : QString());
}

void MonthSelectNavigationBar::refreshToolTips()
{
    // The arrows' meaning depends on m_selectingYear, so this has to run after that changes, as
    // onSelectMonth and onValueChanged do.
    if (m_selectingYear) {
        nextAction()->setToolTip(tr("Next year"));
        previousAction()->setToolTip(tr("Previous year"));
    } else {
        nextAction()->setToolTip(tr("Next month"));
        previousAction()->setToolTip(tr("Previous month"));
    }
    m_selectMonthAction->setToolTip(tr("Select month"));
}

void MonthSelectNavigationBar::onSelectMonth()
{
    if (monthAndYear()) {
        // If marking the shown month fires selectedMonthChanged, the flag stops
        // onSelectedMonthChanged from treating it as a pick and writing to the shared value.
        m_busy = true;
        if (monthAndYear()->month() != Korvel::NoMonth)
            m_monthsPage->setSelectedMonth(monthAndYear()->month());
        m_busy = false;
        m_selectingYear = monthAndYear()->year();
        refreshYearLabel();
    }
    if (calendarWidget())
        calendarWidget()->showPage(m_monthsPage);
    m_stack->setCurrentWidget(m_yearLabel);
    refreshToolTips();
}

void MonthSelectNavigationBar::step(int direction)
{
    if (!m_selectingYear) {
        if (monthAndYear())
            direction > 0 ? monthAndYear()->next() : monthAndYear()->previous();
        return;
    }
    *m_selectingYear += direction;
    refreshYearLabel();
    m_busy = true;
    // The shown month is marked only in its own year. With March 2024 shown, one step on gives
    // 2025 and clears the mark; one step back gives 2024 and marks March again.
    if (monthAndYear() && *m_selectingYear == monthAndYear()->year() && monthAndYear()->month() != Korvel::NoMonth)
        m_monthsPage->setSelectedMonth(monthAndYear()->month());
    else
        m_monthsPage->clearSelection();
    m_busy = false;
}

void MonthSelectNavigationBar::showNext()
{
    step(1);
}

void MonthSelectNavigationBar::showPrevious()
{
    step(-1);
}

void MonthSelectNavigationBar::onSelectedMonthChanged()
{
    if (m_busy || !monthAndYear())
        return;
    const auto selected = m_monthsPage->selectedMonth();
    if (!selected || !m_selectingYear)
        monthAndYear()->setCurrentMonth();
    else
        monthAndYear()->setValue(*selected, *m_selectingYear);
}

void MonthSelectNavigationBar::onValueChanged(Korvel::Month month, int year)
{
    // A changed value ends month picking, whoever set it: the month button and the days page
    // return. A pick takes this path too, since setValue emits from inside onSelectedMonthChanged
    // while m_busy is false.
    if (m_selectingYear && !m_busy) {
        m_stack->setCurrentWidget(m_monthButton);
        if (calendarWidget())
            calendarWidget()->showDaysPage();
        // Without the flag, a selectedMonthChanged caused by the clearing would find no selection
        // and send the shared value to the current month, undoing the pick.
        m_busy = true;
        m_monthsPage->clearSelection();
        m_busy = false;
        // Dropped before the tooltips refresh, so that they name months again.
        m_selectingYear.reset();
        refreshToolTips();
    }
    setMonthText(month, year);
}

void MonthSelectNavigationBar::retranslate()
{
    if (m_selectingYear)
        refreshYearLabel();
    else if (monthAndYear())
        setMonthText(monthAndYear()->month(), monthAndYear()->year());
    m_selectMonthAction->setToolTip(tr("Select month"));
    refreshToolTips();
}

bool MonthSelectNavigationBar::event(QEvent* event)
{
    // Polish arrives before the bar is first shown and fills in the month text, which the
    // constructor leaves empty. The blocker ends with this block, so the base class handles the
    // event with signals as they were.
    if (event->type() == QEvent::Polish || event->type() == QEvent::LanguageChange) {
        const QSignalBlocker blocker(this);
        retranslate();
        retranslateItems();
    }
    return QToolBar::event(event);
}

} // namespace Scheduling::Calendar
