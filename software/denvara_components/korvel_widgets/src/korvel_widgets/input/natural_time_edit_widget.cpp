#include "korvel_widgets/input/natural_time_edit_widget.h"

#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

#include "os/time_format.h"

NaturalTimeEditWidget::NaturalTimeEditWidget(QWidget* parent) : NaturalTimeEditWidget(0, 2, parent)
{
}

NaturalTimeEditWidget::NaturalTimeEditWidget(millisecs time, int precision, QWidget* parent)
    : QLineEdit(parent), m_time(time), m_announcedTime(time), m_precision(precision), m_validator(new NaturalTimeValidator(this))
{
    setValidator(m_validator);
    connect(this, &QLineEdit::textEdited, this, &NaturalTimeEditWidget::onTextEdited);
    connect(this, &QLineEdit::editingFinished, this, &NaturalTimeEditWidget::onEditingFinished);
    showTime();
}

void NaturalTimeEditWidget::setPrecision(int precision)
{
    if (precision == m_precision)
        return;
    m_precision = precision;
    showTime();
}

void NaturalTimeEditWidget::clear()
{
    // Set, not cleared: QLineEdit::clear() is an edit that the field's own Undo takes back.
    QLineEdit::setText(QString());
    m_time = NoTime;
    m_announcedTime = NoTime;
}

void NaturalTimeEditWidget::setTime(millisecs newTime)
{
    m_time = newTime;
    m_announcedTime = newTime;
    // The user's half-typed text wins until editing ends.
    if (!m_editing)
        showTime();
}

void NaturalTimeEditWidget::setText(const QString&)
{
}

void NaturalTimeEditWidget::showTime()
{
    if (m_time == NoTime)
        QLineEdit::setText(QString());
    else
        QLineEdit::setText(formatTimecode(m_time, static_cast<unsigned>(m_precision), false, true));
}

bool NaturalTimeEditWidget::isTimeText(const QString& typed) const
{
    // The validator lets a text through as long as it could still become a time, and reads
    // one without a single digit ("h", ".", "ms") as 0: neither is a time the user gave.
    static const QRegularExpression digit(QStringLiteral("\\d"));
    QString text = typed;
    int pos = int(text.size());
    return text.contains(digit) && m_validator->validate(text, pos) == QValidator::Acceptable;
}

void NaturalTimeEditWidget::onTextEdited()
{
    m_editing = true;
    m_time = isTimeText(text()) ? m_validator->parsedTime() : NoTime;
    if (m_time != m_announcedTime) {
        m_announcedTime = m_time;
        emit timeChanged(m_time);
    }
}

void NaturalTimeEditWidget::onEditingFinished()
{
    m_editing = false;
    // Leaving the field completes an unfinished text (fixup) without a textEdited.
    if (m_time == NoTime && isTimeText(text()))
        m_time = m_validator->parsedTime();
    // Text that is no time stays as typed, for the user to correct; only a time is shown
    // in the field's own form.
    if (m_time != NoTime)
        showTime();
}

void NaturalTimeEditWidget::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    m_selectOnRelease = true;
}

void NaturalTimeEditWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QLineEdit::mouseReleaseEvent(event);
    // The first click into the field selects it all, ready to be typed over.
    if (m_selectOnRelease) {
        selectAll();
        m_selectOnRelease = false;
    }
}

void NaturalTimeEditWidget::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    m_announcedTime = m_time;
    if (!m_editing && m_time != NoTime)
        showTime();
}

QSize NaturalTimeEditWidget::sizeHint() const
{
    ensurePolished();
    const QFontMetrics metrics(font());
    const QMargins text = textMargins();
    const QMargins contents = contentsMargins();
    const int width = metrics.horizontalAdvance(QStringLiteral("00:00:00.000")) + 4 + text.left() + text.right()
                      + contents.left() + contents.right();
    const int height = std::max(metrics.height(), 14) + 2 + text.top() + text.bottom() + contents.top() + contents.bottom();
    QStyleOptionFrame option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, height), this);
}
