/*
 * Turns three actions into changes of one held date and announces them through dateSelected. The
 * actions and moveBy all end in setDate, the one place that stores the date and emits. The step
 * sets both how far moveBy goes and which tooltips retranslate picks.
 */
#include "helpers/schedule/date_move_actions.h"

#include <QtGui/QAction>
#include <QtWidgets/QStyle>
#include <QtWidgets/QWidget>

#include "appengine/style/zelvo_style.h"
#include "widgets/action_texts.h"

DateMoveActions::DateMoveActions() : m_today(new QAction()), m_next(new QAction()), m_previous(new QAction())
{
    connect(m_today, &QAction::triggered, this, [this] { setDate(QDate::currentDate()); });
    connect(m_next, &QAction::triggered, this, [this] { moveBy(1); });
    connect(m_previous, &QAction::triggered, this, [this] { moveBy(-1); });
    retranslate();
}

DateMoveActions::~DateMoveActions()
{
    // The actions are created without a parent, so they are freed here; deleting a QAction also
    // takes it off its widgets.
    delete m_today;
    delete m_next;
    delete m_previous;
}

void DateMoveActions::setDate(const QDate& date)
{
    // An unchanged date emits nothing: Today does not signal while today is already held.
    if (date == m_date)
        return;
    m_date = date;
    emit dateSelected(m_date);
}

void DateMoveActions::setStep(Step step)
{
    if (step == m_step)
        return;
    m_step = step;
    retranslate();
}

void DateMoveActions::moveBy(int steps)
{
    QDate moved = m_date;
    switch (m_step) {
    case Day: moved = m_date.addDays(steps); break;
    // 7LL makes the product 64-bit, so a large count cannot overflow int.
    case Week: moved = m_date.addDays(7LL * steps); break;
    // addMonths clamps to the month's last day: 31 January plus 1 gives 28 or 29 February, and a
    // step back from there does not return to the 31st.
    case Month: moved = m_date.addMonths(steps); break;
    }
    setDate(moved);
}

void DateMoveActions::addActionTo(QWidget* widget, Which which)
{
    switch (which) {
    case TodayAction: widget->addAction(m_today); break;
    case NextAction: widget->addAction(m_next); break;
    case PreviousAction: widget->addAction(m_previous); break;
    }
}

void DateMoveActions::retranslate()
{
    setActionTextAndToolTip(m_today, tr("Today"), tr("Go to today"));
    const QString next = m_step == Day ? tr("Go to next day") : m_step == Week ? tr("Go to next week") : tr("Go to next month");
    const QString previous = m_step == Day    ? tr("Go to previous day")
                             : m_step == Week ? tr("Go to previous week")
                                              : tr("Go to previous month");
    setActionTextAndToolTip(m_next, tr("Next"), next);
    setActionTextAndToolTip(m_previous, tr("Previous"), previous);
}

void DateMoveActions::updateIcons(double devicePixelRatio, QStyle* style)
{
    const int size = style ? style->pixelMetric(QStyle::PM_ToolBarIconSize) : 16;
    const QPalette palette = style ? style->standardPalette() : QPalette();
    m_previous->setIcon(ZelvoStyle::tintedIcon(ZelvoStyle::ArrowLeft, size, devicePixelRatio, palette));
    m_next->setIcon(ZelvoStyle::tintedIcon(ZelvoStyle::ArrowRight, size, devicePixelRatio, palette));
}
