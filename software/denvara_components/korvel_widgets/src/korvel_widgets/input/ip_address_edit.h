#pragma once

#include <QLineEdit>
#include <QUndoCommand>

#include <array>

class QUndoStack;

// A line edit for one IPv4 address that works octet by octet (section 0 is the first octet),
// accepts only what can form a valid address and keeps an undo history of its own.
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

signals:
    // The user changed the address: a typed digit, clear, paste, undo or redo.
    void addressEdited();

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

    std::array<quint32, 4> m_octets{};
    int m_section = 0;
    int m_options = 0;
    bool m_keepSelection = false;
    // The focus came with a click into a field that showed no address.
    bool m_clickedIntoEmpty = false;
    QUndoStack* m_undoStack = nullptr;
};
