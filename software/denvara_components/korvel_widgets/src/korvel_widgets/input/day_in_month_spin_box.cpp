#include "korvel_widgets/input/day_in_month_spin_box.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSpinBox>

#include "core/calendar.h"
#include "korvel_widgets/input/mixed_value_box.h"

namespace day_in_month_spin_box_detail {

class DaySpinBox final : public QSpinBox
{
public:
    explicit DaySpinBox(DayInMonthSpinBox* owner) : QSpinBox(owner), m_owner(owner) {}

    QValidator::State validate(QString& text, int& pos) const override
    {
        return standingNumber(*this, text, QSpinBox::validate(text, pos));
    }
    // Asked only of text that is no day of the month, as it is confirmed.
    void fixup(QString& input) const override
    {
        QSpinBox::fixup(input);
        emit m_owner->dayRefused();
    }

private:
    DayInMonthSpinBox* m_owner;
};

} // namespace day_in_month_spin_box_detail

DayInMonthSpinBox::DayInMonthSpinBox(QWidget* parent)
    : QWidget(parent), m_spinBox(new day_in_month_spin_box_detail::DaySpinBox(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_spinBox);
    m_spinBox->setWrapping(true);
    m_spinBox->setKeyboardTracking(false);
    m_spinBox->setValue(1);
    connect(m_spinBox, &QSpinBox::valueChanged, this, &DayInMonthSpinBox::dayChanged);
    updateRange();
}

void DayInMonthSpinBox::setMonth(Korvel::Month month)
{
    if (month == m_month)
        return;
    m_month = month;
    updateRange();
}

void DayInMonthSpinBox::setFebruaryHas29Days(bool on)
{
    if (on == m_februaryHas29Days)
        return;
    m_februaryHas29Days = on;
    if (m_month == Korvel::February)
        updateRange();
}

int DayInMonthSpinBox::day() const
{
    return m_spinBox->value();
}

void DayInMonthSpinBox::setDay(int day)
{
    const QSignalBlocker blocker(m_spinBox);
    m_spinBox->setValue(day);
}

void DayInMonthSpinBox::updateRange()
{
    int days = daysInMonth(m_month, m_februaryHas29Days);
    if (days < 0)
        days = 31;
    const int before = m_spinBox->value();
    // A wrapping spin box would put a day beyond the new range back to 1; the day is
    // moved to the month's last instead, and announced once.
    {
        const QSignalBlocker blocker(m_spinBox);
        m_spinBox->setRange(1, days);
        if (before > days)
            m_spinBox->setValue(days);
    }
    if (m_spinBox->value() != before)
        emit dayChanged(m_spinBox->value());
}
