#pragma once

#include <functional>
#include <utility>

#include <QtCore/QRegularExpression>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>

#include "korvel_widgets/input/mixed_value_box.h"

// Text that reads as a number (a sign, digits, decimals), whether or not a box can take it:
// what a number box lets stand as typed, to be given up whole when it is confirmed, rather
// than refuse it key by key.
inline bool readsAsNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*-?\\d{0,9}([.,]\\d{0,3})?\\s*$"));
    return !text.trimmed().isEmpty() && number.match(text).hasMatch();
}

// A spin box that tells when it puts typed text back: text that is no number in range is
// replaced by the last number when the field is left or confirmed, as a spin box does, and
// the owner is told (true), so that what was typed does not vanish unexplained; typing in the
// field again takes the refusal back (false). Cleared for objects whose values differ, it
// confirms nothing while left blank (MixedValueBox), and text there that is no number in
// range leaves it blank again, told to the owner the same way. Box is QSpinBox or
// QDoubleSpinBox.
// A key that would take the number out of the range (the last 0 of "150" in a box of 1 to
// 100, a third decimal) is not refused unseen, for then the box kept 15 and confirmed a
// number the user never typed: the text stands as typed and is put back whole when it is
// confirmed, said as any other refusal. A box that follows the keys (keyboard tracking)
// has taken the number of the first keys on the way ("1", "15"), and its owner with it:
// that is the number it keeps and says. An owner that takes the number only when it is
// confirmed turns the tracking off, and the number it keeps is the one before the typing.
template <class Box>
class RefusingBox : public MixedValueBox<Box>
{
public:
    RefusingBox(std::function<void(bool)> refused, QWidget* parent)
        : MixedValueBox<Box>(parent), m_refused(std::move(refused))
    {
        QObject::connect(this->lineEdit(), &QLineEdit::textEdited, this, [this] { m_refused(false); });
    }
    QValidator::State validate(QString& text, int& pos) const override
    {
        const QValidator::State state = MixedValueBox<Box>::validate(text, pos);
        if (state != QValidator::Invalid)
            return state;
        return readsAsNumber(numberIn(text)) ? QValidator::Intermediate : state;
    }
    void fixup(QString& input) const override
    {
        if (!this->takingBackMixed())
            m_refused(true);
        Box::fixup(input);
    }

protected:
    void refused() override { m_refused(true); }

    // The typed text without the box's prefix and suffix.
    QString numberIn(QString text) const
    {
        if (!this->prefix().isEmpty() && text.startsWith(this->prefix()))
            text.remove(0, this->prefix().size());
        if (!this->suffix().isEmpty() && text.endsWith(this->suffix()))
            text.chop(this->suffix().size());
        return text;
    }

private:
    std::function<void(bool)> m_refused;
};

using RefusingSpinBox = RefusingBox<QSpinBox>;
using RefusingDoubleSpinBox = RefusingBox<QDoubleSpinBox>;
