#pragma once

#include <QLineEdit>
#include <QUndoCommand>

#include <array>

class QUndoStack;

// A line edit for one IPv4 address that works octet by octet (section 0 is the first octet),
// accepts only what can form a valid address and keeps an undo history of its own.
// What it cannot hold (a number above 255, a fifth number, a pasted text that is no address)
// it refuses in words, said under the field and kept in refusal(), rather than storing some
// other address made of the same keys.
class IPAddressEdit : public QLineEdit
{
    Q_OBJECT

public:
    enum Option {
        // 0.0.0.0 reads as an empty field while the edit has no focus: empty means no address.
        EmptyWhenZero = 4,
    };

    explicit IPAddressEdit(QWidget* parent = nullptr);

    // First octet in the most significant byte. Clears the undo history; emits nothing.
    void setAddress(quint32 address);
    quint32 address() const;
    void setOption(int options, bool on);
    int options() const { return m_options; }
    int currentSection() const { return m_section; }
    QUndoStack* undoStack() const { return m_undoStack; }
    // Why the field shows other than what was last typed or pasted into it; empty when it
    // shows what was. It stands until the user's next correction (Backspace, an arrow, a
    // click, select all, paste, undo or redo), a new address set, or the field left.
    QString refusal() const { return m_refusal; }

signals:
    // The user changed the address: a typed digit, clear, paste, undo or redo.
    void addressEdited();
    // refusal() came, went or changed its words.
    void refusalChanged();

public slots:
    void undo();
    void redo();
    void copy();
    void paste();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    class KeyPressCommand;
    class ClearCommand;
    class PasteCommand;

    QString addressText() const;
    void showText();
    void selectSection(int section);
    // Makes the section current and selects it; the section left shows its number without
    // the leading zeros it was typed with.
    void moveToSection(int section);
    // After a refused key, the digits and dots that follow it are refused too: taken, they
    // would build an address the user did not type from the rest of the keys.
    void refuse(const QString& why, bool holdKeys);
    void clearRefusal();
    void sayRefusal();
    int sectionStart(int section) const;
    int sectionEnd(int section) const;
    // The section that holds the text position.
    int sectionAt(int position) const;
    // A selection with a dot in it: more than one section, normally the whole text.
    bool selectionSpansSections() const;
    void checkOctet();
    void typeDigit(QChar digit);
    void backspace();
    bool applyText(const QString& text, int section);
    // Why a pasted text is not taken; empty when it is.
    QString pasteRefusal(const QString& pasted) const;

    std::array<quint32, 4> m_octets{};
    int m_section = 0;
    int m_options = 0;
    bool m_keepSelection = false;
    // The focus came with a click into a field that showed no address.
    bool m_clickedIntoEmpty = false;
    QUndoStack* m_undoStack = nullptr;
    QString m_refusal;
    bool m_holdingKeys = false;
};
