/*
 * Shows a simulated clock's time and rate and lets the user change both. The clock object holds
 * the state: the buttons trigger actions that only call setRate(), and the label and the actions'
 * enabled state follow when the clock emits rateChanged. The time arrives the same way through
 * timeChanged, while setting it is left to the editor in the popover. Actions must exist before
 * the layout that puts them on buttons, and the date format before the first time is shown.
 */
#include "widgets/simulation/simulated_absolute_time_widget.h"

#include <algorithm>

#include <QtCore/QLocale>
#include <QtGui/QAction>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>

#include "appengine/simulation/simulated_absolute_time.h"
#include "appengine/style/zelvo_app_theme.h"
#include "appengine/style/zelvo_style.h"
#include "korvel_widgets/popover/popover_widget.h"
#include "widgets/action_texts.h"
#include "widgets/simulation/simulated_date_time_edit.h"

// Must stay sorted: the step methods search it by bisection, and updateRateActions() takes its
// first and last entries as the limits.
const QList<uint> SimulatedAbsoluteTimeWidget::rateSteps{1, 10, 30, 60, 120, 240, 480, 900, 1800, 3600};

namespace {

// Used both for drawing the arrows and for the size of their buttons' icons, so that the two
// agree.
constexpr int StepIconSize = 18;

} // namespace

SimulatedAbsoluteTimeWidget::SimulatedAbsoluteTimeWidget(SimulatedAbsoluteTime& time, QWidget* parent)
    : TranslatableWidget<QWidget>(parent)
    , m_time(time)
{
    setObjectName(QStringLiteral("simulatedAbsoluteTimeWidget"));
    createActions();
    // Created without a parent, hence the explicit delete in the destructor.
    m_editor = new SimulatedDateTimeEdit(m_time);
    m_dateTimeAction->setPopoverWidget(m_editor);
    buildLayout();
    updateIcons();
    updateDateTimeFormat();
    // The clock's signals report only later changes, so its present time and rate are shown once
    // by hand.
    showDateTime(m_time.currentDateTime());
    showRate(m_time.rate());
    connect(&m_time, &SimulatedAbsoluteTime::timeChanged, this, &SimulatedAbsoluteTimeWidget::showDateTime);
    connect(&m_time, &SimulatedAbsoluteTime::rateChanged, this, &SimulatedAbsoluteTimeWidget::showRate);
    retranslateUi();
}

// The editor is the popover's content, not a child of this widget.
SimulatedAbsoluteTimeWidget::~SimulatedAbsoluteTimeWidget()
{
    // Runs before the base class destroys this widget's children, so the popover action still
    // exists when its content goes.
    delete m_editor;
}

// The actions are children of this widget and go with it. They call the same public methods that
// other code can call, so a click and a direct call take one path.
void SimulatedAbsoluteTimeWidget::createActions()
{
    m_dateTimeAction = new PopoverWidgetAction(this);
    m_dateTimeAction->setObjectName(QStringLiteral("simulatedDateTimeAction"));
    m_increase = new QAction(this);
    m_decrease = new QAction(this);
    m_reset = new QAction(this);
    connect(m_increase, &QAction::triggered, this, &SimulatedAbsoluteTimeWidget::increaseRate);
    connect(m_decrease, &QAction::triggered, this, &SimulatedAbsoluteTimeWidget::decreaseRate);
    connect(m_reset, &QAction::triggered, this, &SimulatedAbsoluteTimeWidget::resetRate);
}

void SimulatedAbsoluteTimeWidget::buildLayout()
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const int spacing = style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, this);

    // The popover opens above: the clock sits on a tool bar at the bottom of the window.
    m_dateTimeAction->setEdge(Qt::TopEdge);
    QWidget* dateTimeButton = m_dateTimeAction->requestWidget(this);
    layout->addWidget(dateTimeButton);
    layout->addSpacing(spacing);

    // Created without a parent, like the buttons below; adding it to the layout makes it a child
    // of this widget.
    m_rateLabel = new QLabel();
    m_rateLabel->setObjectName(QStringLiteral("simulatedRateLabel"));
    m_rateLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // As wide as the widest rate, so the tool bar does not shift as the digits change.
    m_rateLabel->setMinimumWidth(m_rateLabel->fontMetrics().horizontalAdvance(tr("Rate") + QStringLiteral(": 0000×")));
    layout->addWidget(m_rateLabel);

    // With a default action a button takes its icon, tool tip and enabled state from the action
    // and follows its changes, so the rest of the class deals with the actions alone.
    const auto button = [](QAction* action, const QSize& iconSize) {
        auto* toolButton = new QToolButton();
        toolButton->setDefaultAction(action);
        toolButton->setIconSize(iconSize);
        toolButton->setAutoRaise(true);
        return toolButton;
    };
    m_decreaseButton = button(m_decrease, QSize(StepIconSize, StepIconSize));
    m_increaseButton = button(m_increase, QSize(StepIconSize, StepIconSize));
    const int toolBarIcon = style()->pixelMetric(QStyle::PM_ToolBarIconSize, nullptr, this);
    m_resetButton = button(m_reset, QSize(toolBarIcon, toolBarIcon));
    layout->addWidget(m_decreaseButton);
    layout->addWidget(m_increaseButton);
    layout->addSpacing(spacing);
    layout->addWidget(m_resetButton);
}

// The arrows are drawn in colours of the current palette and at the current pixel ratio, so they
// have to be made anew when the palette changes.
void SimulatedAbsoluteTimeWidget::updateIcons()
{
    const qreal ratio = devicePixelRatioF();
    m_decrease->setIcon(ZelvoStyle::tintedIcon(ZelvoStyle::ArrowLeft, StepIconSize, ratio, palette()));
    m_increase->setIcon(ZelvoStyle::tintedIcon(ZelvoStyle::ArrowRight, StepIconSize, ratio, palette()));
    m_reset->setIcon(ZelvoAppTheme::icon(QStringLiteral("reset")));
}

void SimulatedAbsoluteTimeWidget::updateDateTimeFormat()
{
    // The simulated time is a local wall-clock value carried as UTC; its zone field would
    // name UTC for a local time, so the time-zone letters are left out as in the editor.
    const QLocale locale = QLocale::system();
    // Removing every t and then trimming turns a format such as "HH:mm:ss t" into "HH:mm:ss",
    // without the blank that stood before the zone.
    QString time = locale.timeFormat(QLocale::LongFormat);
    time.remove(QLatin1Char('t'));
    // Kept in a member, so that showDateTime() need not build the format again at each change of
    // the time.
    m_dateTimeFormat = locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + time.trimmed();
}

void SimulatedAbsoluteTimeWidget::showDateTime(const QDateTime& dateTime)
{
    m_dateTimeAction->setText(QLocale::system().toString(dateTime, m_dateTimeFormat));
}

// A rate of 60 reads "Rate: 60×". The actions are updated here too, so that label and buttons
// change together.
void SimulatedAbsoluteTimeWidget::showRate(uint rate)
{
    m_rateLabel->setText(tr("Rate") + QStringLiteral(": ") + QString::number(rate) + QChar(0x00D7));
    updateRateActions();
}

// A step that cannot change the rate is off, and says why: at either end of the steps, or
// already at the real rate, its click did nothing.
void SimulatedAbsoluteTimeWidget::updateRateActions()
{
    // At 1 only the increase is on; at 3600 only the increase is off. A rate between two steps,
    // such as 45, leaves all three on.
    const uint rate = m_time.rate();
    setEnabledOrSayWhy(m_increase, rate < rateSteps.last(),
                       tr("The simulation runs at its highest rate, %1×.").arg(rateSteps.last()));
    setEnabledOrSayWhy(m_decrease, rate > rateSteps.first(),
                       tr("The simulation runs at its lowest rate, %1×.").arg(rateSteps.first()));
    setEnabledOrSayWhy(m_reset, rate != 1, tr("The simulation runs at the real rate, 1×."));
}

void SimulatedAbsoluteTimeWidget::increaseRate()
{
    const uint rate = m_time.rate();
    // Finds the first step above the rate: 30 goes to 60, and 45, which is no step, to 60 as well.
    // At 3600 there is none and the rate stays, which also covers direct calls that bypass the
    // disabled action.
    const auto next = std::upper_bound(rateSteps.begin(), rateSteps.end(), rate);
    if (next != rateSteps.end())
        m_time.setRate(*next);
}

void SimulatedAbsoluteTimeWidget::decreaseRate()
{
    const uint rate = m_time.rate();
    // Finds the first step not below the rate and takes the one before it: 60 finds 60 and goes to
    // 30, and 45 also finds 60 and goes to 30. An upper bound would find 120 for 60 and step back
    // to 60, changing nothing. At 1 there is no step before.
    const auto first = std::lower_bound(rateSteps.begin(), rateSteps.end(), rate);
    if (first != rateSteps.begin())
        m_time.setRate(*(first - 1));
}

void SimulatedAbsoluteTimeWidget::resetRate()
{
    m_time.setRate(1);
}

// The date button is left out, since its text is the time and holds no translated words.
void SimulatedAbsoluteTimeWidget::retranslateUi()
{
    setActionTextAndToolTip(m_increase, tr("Increase rate"), tr("Increase the simulation rate"));
    setActionTextAndToolTip(m_decrease, tr("Decrease rate"), tr("Decrease the simulation rate"));
    setActionTextAndToolTip(m_reset, tr("Reset rate"), tr("Reset the simulation rate"));
    // The whys, in the new language too.
    showRate(m_time.rate());
}

// The icons depend on the palette and the date format on the locale, so each is renewed on its own
// event. Every event then goes on to the base class.
void SimulatedAbsoluteTimeWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        updateIcons();
    else if (event->type() == QEvent::LocaleChange)
        updateDateTimeFormat();
    TranslatableWidget<QWidget>::changeEvent(event);
}
