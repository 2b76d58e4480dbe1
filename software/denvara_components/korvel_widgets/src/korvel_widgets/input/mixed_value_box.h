#pragma once

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QValidator>

// Text that reads as a number (a sign, digits, decimals), whether or not a box can take it.
inline bool readsAsNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*-?\\d{0,9}([.,]\\d{0,3})?\\s*$"));
    return !text.trimmed().isEmpty() && number.match(text).hasMatch();
}

// The state of a number box's text, of which `state` is the box's own: a key that would take
// the number out of the range (the last 0 of "150" in a box of 1 to 100) is not refused
// unseen, for then the box kept 15 and confirmed a number the user never typed. Text that
// reads as a number after the prefix and suffix stands as typed (Intermediate), to be put
// back whole when it is confirmed (fixup), which the box's owner is to be told.
template <class Box>
QValidator::State standingNumber(const Box& box, QString text, QValidator::State state)
{
    if (state != QValidator::Invalid)
        return state;
    if (!box.prefix().isEmpty() && text.startsWith(box.prefix()))
        text.remove(0, box.prefix().size());
    if (!box.suffix().isEmpty() && text.endsWith(box.suffix()))
        text.chop(box.suffix().size());
    return readsAsNumber(text) ? QValidator::Intermediate : state;
}

// Asked of a box whether its empty text stands for values that differ.
class MixedValuesShown
{
public:
    virtual ~MixedValuesShown() = default;
    // Cleared by its page for objects whose values differ, and nothing typed in since (or
    // what was typed erased again).
    virtual bool showsMixedValues() const = 0;
};

// A spin box that a page clears (clear()) while the selected objects differ in its value.
// Left or confirmed blank then, also once something typed in was erased, it stays blank and
// confirms nothing: no editingFinished, no valueChanged, no refusal, so that the number the
// box holds out of sight never reaches the objects. Text typed there that is no number of
// the range changes nothing either: the box goes blank again and refused() tells the owner.
// Escape gives up what was typed and leaves the box blank. A number typed and confirmed is
// the box's own from then on, as a shown value is.
// A key that would take the number out of the range (the last 0 of "150" in a box of 1 to
// 100, a third decimal) stands as typed (standingNumber) and is put back whole when it is
// confirmed (fixup), which the box's owner is told as any other refusal. A box that follows
// the keys (keyboard tracking) has taken the number of the first keys on the way ("15"),
// and its owner with it: that is the number it keeps. A box that takes its number once
// confirmed keeps the one before the typing.
template <class Box>
class MixedValueBox : public Box, public MixedValuesShown
{
public:
    using Box::Box;

    bool showsMixedValues() const override { return m_cleared && Box::cleanText().isEmpty(); }

    void clear() override
    {
        Box::clear();
        m_cleared = true;
    }

    QValidator::State validate(QString& text, int& pos) const override
    {
        const QValidator::State state = Box::validate(text, pos);
        // A value the page shows ends the mixed state; what the user types ends it only once
        // it is confirmed.
        if (state == QValidator::Acceptable && !Box::lineEdit()->isModified())
            m_cleared = false;
        return standingNumber(*this, text, state);
    }

protected:
    // Said when text typed into a box showing mixed values was no number of its range.
    virtual void refused() {}
    // True while a box showing mixed values takes back what was typed: its own fixup then
    // says nothing, refused() says it after.
    bool takingBackMixed() const { return m_takingBack; }
    bool isCleared() const { return m_cleared; }
    void setCleared(bool cleared) { m_cleared = cleared; }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            confirm([&] { Box::keyPressEvent(event); });
        } else if (event->key() == Qt::Key_Escape && m_cleared && !Box::cleanText().isEmpty()) {
            // What was typed is given up: the box stands for the differing values again.
            clear();
            event->accept();
        } else {
            Box::keyPressEvent(event);
        }
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        confirm([&] { Box::focusOutEvent(event); });
    }

private:
    template <class Confirm>
    void confirm(const Confirm& base)
    {
        if (!m_cleared) {
            base();
            return;
        }
        if (Box::hasAcceptableInput()) {
            // Before the edit goes out: a page that shows mixed values again after it clears
            // the box anew.
            m_cleared = false;
            takeTyped();
            base();
            return;
        }
        const bool typed = !Box::cleanText().isEmpty();
        m_takingBack = true;
        {
            const QSignalBlocker blocker(this);
            base();
            clear();
        }
        m_takingBack = false;
        if (typed)
            refused();
    }

    // A cleared box that does not follow the keyboard ignores what is typed into it when it is
    // confirmed (Qt keeps it cleared until a value is set), and a number equal to the one it
    // holds out of sight would change nothing: a value other than the typed one is set
    // silently first, and the typed text put back, so that confirming announces the typed one.
    void takeTyped()
    {
        if (Box::keyboardTracking())
            return;
        QLineEdit* edit = Box::lineEdit();
        const QString text = edit->text();
        const int cursor = edit->cursorPosition();
        const auto typed = Box::valueFromText(Box::cleanText());
        {
            const QSignalBlocker blocker(this);
            Box::setValue(typed == Box::minimum() ? Box::maximum() : Box::minimum());
        }
        edit->setText(text);
        edit->setCursorPosition(cursor);
    }

    mutable bool m_cleared = false;
    bool m_takingBack = false;
};
