#include "widgets/simulation/simulated_date_time_edit.h"

#include <algorithm>
#include <cmath>

#include <QtGui/QAction>
#include <QtGui/QFontMetricsF>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTimeEdit>
#include <QtWidgets/QToolButton>

#include "appengine/simulation/simulated_absolute_time.h"
#include "appengine/style/zelvo_app_theme.h"
#include "appengine/style/zelvo_style.h"
#include "korvel_widgets/popover/popover_widget.h"
#include "views/calendar/calendar_widget.h"
#include "views/calendar/days_layout.h"
#include "views/calendar/navigation_bar.h"
#include "widgets/action_texts.h"
#include "widgets/schedule/schedule_renderers.h"

SimulatedDateTimeEdit::SimulatedDateTimeEdit(SimulatedAbsoluteTime& time, QWidget* parent)
    : TranslatableWidget<QWidget>(parent)
    , m_time(time)
    , m_commit(new QAction(this))
{
    setObjectName(QStringLiteral("simulatedDateTimeEdit"));
    connect(m_commit, &QAction::triggered, this, &SimulatedDateTimeEdit::commit);
    buildLayout();
    updateIcons();
    updateTimeFormat();
    retranslateUi();
}

SimulatedDateTimeEdit::~SimulatedDateTimeEdit() = default;

void SimulatedDateTimeEdit::buildLayout()
{
    auto* layout = new QGridLayout(this);

    m_label = new QLabel();
    m_label->setFont(ZelvoStyle::subtitleFont());
    layout->addWidget(m_label, 0, 0, 1, 2, Qt::AlignCenter);

    m_calendar = new Scheduling::CalendarWidget(std::make_unique<Scheduling::Calendar::MonthSelectNavigationBar>());
    m_calendar->setContentsMargins(0, 0, 0, 0);
    m_calendar->setRenderer(std::make_unique<ZelvoCalendarWidgetRenderer>());
    m_calendar->setMouseTracking(true);
    m_calendar->setHoverEnabled(true);
    m_calendar->setShowToday(false);
    m_calendar->setPageMargins(10, 10, 10, 10);
    m_calendar->setHeaderFormat(1);
    m_calendar->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    updateCellSize();
    layout->addWidget(m_calendar, 1, 0, 1, 2);

    m_timeEdit = new QTimeEdit();
    m_timeEdit->setFont(ZelvoStyle::titleFont());
    layout->addWidget(m_timeEdit, 2, 0, 1, 2, Qt::AlignCenter);

    const int iconSize = style()->pixelMetric(QStyle::PM_ToolBarIconSize, nullptr, this);
    m_resetButton = new QToolButton();
    m_resetButton->setDefaultAction(m_time.resetAction());
    m_resetButton->setIconSize(QSize(iconSize, iconSize));
    // Back to now also ends the editing.
    connect(m_resetButton, &QToolButton::clicked, this, [this] { PopoverWidget::closePopovers(this); });
    layout->addWidget(m_resetButton, 3, 0, Qt::AlignLeft);

    m_commitButton = new QToolButton();
    m_commitButton->setDefaultAction(m_commit);
    m_commitButton->setIconSize(QSize(iconSize, iconSize));
    layout->addWidget(m_commitButton, 3, 1, Qt::AlignRight);
}

// Square cells that hold the widest day number or a line of text, with 8 pixels around.
void SimulatedDateTimeEdit::updateCellSize()
{
    const QFontMetricsF metrics(font());
    qreal widest = 0;
    for (int day = 20; day <= 30; ++day)
        widest = std::max(widest, metrics.horizontalAdvance(QString::number(day)));
    const int side = int(std::ceil(std::max(widest, metrics.height()) + 2 * 8));
    m_calendar->setMinimumCellSize(QSize(side, side));
}

void SimulatedDateTimeEdit::updateIcons()
{
    const int iconSize = style()->pixelMetric(QStyle::PM_ToolBarIconSize, nullptr, this);
    if (Scheduling::Calendar::NavigationBar* bar = m_calendar->navigationBar()) {
        bar->previousAction()->setIcon(
            ZelvoStyle::tintedIcon(ZelvoStyle::ArrowLeft, iconSize, devicePixelRatioF(), palette()));
        bar->nextAction()->setIcon(
            ZelvoStyle::tintedIcon(ZelvoStyle::ArrowRight, iconSize, devicePixelRatioF(), palette()));
    }
    m_commit->setIcon(ZelvoAppTheme::icon(QStringLiteral("commit")));
}

// The long time format without its time-zone fields: the simulated time has no zone.
void SimulatedDateTimeEdit::updateTimeFormat()
{
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    m_timeEdit->setDisplayFormat(format.trimmed());
}

void SimulatedDateTimeEdit::retranslateUi()
{
    m_label->setText(tr("Set the date and time to simulate"));
    setActionTextAndToolTip(m_commit, tr("Commit"), tr("Set the simulated date and time"));
}

void SimulatedDateTimeEdit::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::LocaleChange:
        updateTimeFormat();
        break;
    case QEvent::FontChange:
        updateCellSize();
        break;
    case QEvent::StyleChange:
        updateIcons();
        break;
    default:
        break;
    }
    TranslatableWidget<QWidget>::changeEvent(event);
}

void SimulatedDateTimeEdit::showEvent(QShowEvent* event)
{
    const QDateTime now = m_time.currentDateTime();
    m_calendar->dateSelection()->setSelectedDate(now.date());
    m_calendar->monthAndYear()->setDate(now.date());
    m_timeEdit->setTime(now.time());
    m_timeEdit->setFocus();
    TranslatableWidget<QWidget>::showEvent(event);
}

// Return in the time field (which passes it on) or on the calendar sets the date and time
// as Commit does: the popover stayed open, and a click outside then abandoned what was typed.
void SimulatedDateTimeEdit::keyPressEvent(QKeyEvent* event)
{
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && plain) {
        event->accept();
        m_commit->trigger();
        return;
    }
    TranslatableWidget<QWidget>::keyPressEvent(event);
}

// Tab and Shift+Tab go round the popover's own controls as in a dialog. The popover is a
// panel over the window, and Tab from its last button went on to the window's controls
// behind it while it stayed open: Return there no longer set the time typed, and the click
// that then closed the popover abandoned it.
bool SimulatedDateTimeEdit::focusNextPrevChild(bool next)
{
    QList<QWidget*> chain;
    for (QWidget* widget = nextInFocusChain(); widget && widget != this; widget = widget->nextInFocusChain()) {
        if (isAncestorOf(widget) && widget->isVisibleTo(this) && widget->isEnabled() && !widget->focusProxy() &&
            (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
            chain.append(widget);
    }
    if (chain.isEmpty())
        return false;
    const qsizetype at = chain.indexOf(QApplication::focusWidget());
    const qsizetype count = chain.size();
    const qsizetype to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    chain.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void SimulatedDateTimeEdit::commit()
{
    m_time.setDateTime(m_calendar->dateSelection()->selectedDate(), m_timeEdit->time());
    PopoverWidget::closePopovers(this);
}
