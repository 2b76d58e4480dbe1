/*
 * Edits a duration split into a spin box of days and a time edit for the rest of the day. setValue
 * divides the seconds between the two fields with their signals blocked, and value joins them
 * again; nothing else stores the duration. Other changes go out as valueChanged or editingFinished
 * with the joined value. A refused number of days is kept as the shown or hidden state of
 * m_refusal.
 */
#include "widgets/schedule_values/duration_edit.h"

#include <QtCore/QTimeZone>
#include <QtGui/QHideEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTimeEdit>

#include "widgets/negative_text.h"
#include "widgets/schedule_values/refusing_spin_box.h"

namespace duration_edit_detail {

constexpr int64_t SECONDS_PER_DAY = 86400;
// The refusal text in retranslateUi writes this bound out as 366, so the two have to change
// together.
constexpr int MAX_DAYS = 366;

} // namespace duration_edit_detail

DurationEdit::DurationEdit(QWidget* parent)
    : TranslatableWidget(parent), m_days(new RefusingSpinBox([this](bool refused) { setRefused(refused); }, this)),
      m_time(new QTimeEdit(this)), m_refusal(new QLabel(this))
{
    m_days->setRange(0, duration_edit_detail::MAX_DAYS);
    m_time->setDisplayFormat(QStringLiteral("HH:mm"));
    m_time->setTimeSpec(Qt::UTC);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_days);
    layout->addWidget(m_time);
    m_refusal->setWordWrap(true);
    m_refusal->hide();
    useNegativeColour(m_refusal);
    layout->addWidget(m_refusal);
    layout->addStretch(0);
    setFocusProxy(m_days);

    connect(m_days, &QSpinBox::editingFinished, this, [this] { emit editingFinished(value()); });
    connect(m_time, &QTimeEdit::editingFinished, this, [this] { emit editingFinished(value()); });
    connect(m_days, &QSpinBox::valueChanged, this, [this] { emit valueChanged(value()); });
    connect(m_time, &QTimeEdit::timeChanged, this, [this] { emit valueChanged(value()); });
}

DurationEdit::~DurationEdit()
{
    // This drops the handlers because the constructor connected them with this object as their
    // context.
    m_days->disconnect(this);
    m_time->disconnect(this);
}

bool DurationEdit::isRefused() const
{
    return !m_refusal->isHidden();
}

void DurationEdit::setRefused(bool refused)
{
    if (refused == isRefused())
        return;
    m_refusal->setHidden(!refused);
    emit refusalChanged();
}

void DurationEdit::hideEvent(QHideEvent* event)
{
    TranslatableWidget::hideEvent(event);
    if (!event->spontaneous())
        setRefused(false);
}

// For example, 93600 seconds become 1 day and 7200 seconds, shown as 02:00, and value gives 86400
// + 7200 = 93600 back. More than 366 days are cut by the spin box's range while the time of day
// stays: 367 days read back as 366.
void DurationEdit::setValue(std::chrono::seconds value)
{
    const int64_t seconds = value.count();
    const bool daysBlocked = m_days->blockSignals(true);
    const bool timeBlocked = m_time->blockSignals(true);
    m_days->setValue(int(seconds / duration_edit_detail::SECONDS_PER_DAY));
    m_time->setTime(QTime(0, 0).addSecs(int(seconds % duration_edit_detail::SECONDS_PER_DAY)));
    m_time->blockSignals(timeBlocked);
    m_days->blockSignals(daysBlocked);
}

std::chrono::seconds DurationEdit::value() const
{
    const QTime time = m_time->time();
    const int64_t ofDay = time.isValid() ? time.msecsSinceStartOfDay() / 1000 : 0;
    return std::chrono::seconds(int64_t(m_days->value()) * duration_edit_detail::SECONDS_PER_DAY + ofDay);
}

void DurationEdit::setDaysHidden(bool hidden)
{
    // Hiding the spin box alone sends no hide event to this widget, so hideEvent would not take
    // the refusal back. The number of days stays in the box, and value still adds it.
    if (hidden)
        setRefused(false);
    m_days->setHidden(hidden);
}

void DurationEdit::retranslateUi()
{
    m_days->setSuffix(tr(" days"));
    m_refusal->setText(tr("A duration holds 0 to 366 days: type a number of days in that range."));
}
