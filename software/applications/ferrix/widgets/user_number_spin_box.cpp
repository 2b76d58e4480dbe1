#include "widgets/user_number_spin_box.h"

#include <QtCore/QSignalBlocker>

#include "appengine/usage_tracker.h"
#include "korvel_widgets/input/mixed_value_box.h"
#include "widgets/spin_box_refusal.h"

UserNumberSpinBox::UserNumberSpinBox(QWidget* parent) : QSpinBox(parent)
{
    setRange(1, MAXIMUM_NUMBER);
    setKeyboardTracking(false);
    // Return on a taken number: the page decides what the box shows then (its own number
    // again, or the typed one to correct), the box says why the number was not taken.
    connect(this, &QSpinBox::editingFinished, this, [this] {
        if (isTaken())
            say(refusedText(value(), NONE));
    });
}

void UserNumberSpinBox::showNumber(const QVariant& number)
{
    const QSignalBlocker blocker(this);
    if (number.isValid()) {
        setOwnNumber(int32_t(number.toUInt()));
        setValue(int(number.toUInt()));
    } else {
        setOwnNumber(NONE);
        setValue(minimum());
        clear();
    }
}

QString UserNumberSpinBox::refusedText(int typed, int own)
{
    return own == NONE ? tr("Number %1 is in use.").arg(typed)
                       : tr("Number %1 is in use: the number stays %2.").arg(typed).arg(own);
}

bool UserNumberSpinBox::isTaken() const
{
    // Without an own number the lowest stands in, and is not refused again once put back.
    const int own = m_ownNumber == NONE ? minimum() : m_ownNumber;
    return isBound() && value() != own && !UsageTracker::isNumberFree(m_array, uint32_t(value()), m_parentId);
}

void UserNumberSpinBox::say(const QString& text)
{
    m_lastRefusal = text;
    sayUnderField(this, text, [this, text] { return m_lastRefusal == text; });
}

UserNumberSpinBox::~UserNumberSpinBox() = default;

void UserNumberSpinBox::fixup(QString& input) const
{
    QSpinBox::fixup(input);
    emit const_cast<UserNumberSpinBox*>(this)->inputRefused();
}

QValidator::State UserNumberSpinBox::validate(QString& text, int& pos) const
{
    return standingNumber(*this, text, QSpinBox::validate(text, pos));
}

void UserNumberSpinBox::stepBy(int steps)
{
    if (!isBound() || steps == 0)
        return;
    // A number typed and not yet confirmed is stepped from.
    if (hasAcceptableInput()) {
        const QSignalBlocker blocker(this);
        interpretText();
    }
    const bool up = steps > 0;
    const int64_t current = value();
    const int64_t top = maximum();
    const int64_t own = m_ownNumber;
    const int64_t next = UsageTracker::nextFreeNumber(m_array, uint32_t(current), up, m_parentId);

    // The object's own number is free for it, although the pool counts it as taken: it is
    // the candidate when it lies between here and the next free number, or when the search
    // for that number wrapped round the range.
    int64_t candidate = next;
    if (own != NONE) {
        if (up && current < own && (own < next || next == 1))
            candidate = own;
        else if (!up && current > own && (own > next || next == top))
            candidate = own;
    }
    const bool ahead = up ? candidate > current : candidate < current;
    if (!ahead) {
        // Stepping wraps round the range only onto an own number at either end.
        if (own != 1 && own != top)
            return;
        candidate = own;
    }
    if (candidate == 0 || candidate == current)
        return;
    setValue(int(candidate));
    emit editingFinished();
    selectAll();
}

void UserNumberSpinBox::focusOutEvent(QFocusEvent* event)
{
    // Text that is no number at all is put back below, by the own number or by the box.
    const bool noNumber = !hasAcceptableInput();
    // The box does not follow the keys: a number typed is its own before it is checked.
    if (!noNumber)
        interpretText();
    // Taken by another object, or the object's own: either way its own number is what stays,
    // and a number of another object's is said to be in use.
    if (isTaken()) {
        // Left by Tab or a click, the box puts its own number back and says why, in a tip
        // that outlasts the focus moving on.
        say(refusedText(value(), m_ownNumber));
    }
    if (isBound() && !UsageTracker::isNumberFree(m_array, uint32_t(value()), m_parentId))
        setValue(m_ownNumber);
    QSpinBox::focusOutEvent(event);
    if (noNumber)
        emit inputRefused();
}
