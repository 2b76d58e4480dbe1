#include "korvel_widgets/input/ip_address_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QUndoStack>

class IPAddressEdit::KeyPressCommand : public QUndoCommand
{
public:
    KeyPressCommand(IPAddressEdit* edit, int section, int newValue, int oldValue)
        : m_edit(edit)
        , m_section(section)
        , m_newValue(newValue)
        , m_oldValue(oldValue)
    {
    }
    void redo() override { apply(m_newValue); }
    void undo() override { apply(m_oldValue); }

private:
    // The text is not re-shown here: on push the edit already shows the typed digit, and
    // undo and redo re-show it after stepping the stack.
    void apply(int value)
    {
        m_edit->m_octets[m_section] = quint32(value);
        m_edit->m_keepSelection = true;
        m_edit->m_section = m_section;
        emit m_edit->addressEdited();
    }

    IPAddressEdit* m_edit;
    int m_section;
    int m_newValue;
    int m_oldValue;
};

class IPAddressEdit::ClearCommand : public QUndoCommand
{
public:
    ClearCommand(IPAddressEdit* edit, int section)
        : m_edit(edit)
        , m_section(section)
        , m_oldOctets(edit->m_octets)
    {
    }
    void redo() override
    {
        m_edit->m_octets = {};
        m_edit->m_section = 0;
        m_edit->showText();
        emit m_edit->addressEdited();
    }
    void undo() override
    {
        m_edit->m_octets = m_oldOctets;
        m_edit->m_section = m_section;
        m_edit->showText();
        emit m_edit->addressEdited();
    }

private:
    IPAddressEdit* m_edit;
    int m_section;
    std::array<quint32, 4> m_oldOctets;
};

class IPAddressEdit::PasteCommand : public QUndoCommand
{
public:
    PasteCommand(IPAddressEdit* edit, int section, const QString& pasted, const QString& previous)
        : m_edit(edit)
        , m_section(section)
        , m_pasted(pasted)
        , m_previous(previous)
    {
    }
    void redo() override
    {
        if (!m_edit->applyText(m_pasted, m_section))
            setObsolete(true);
    }
    void undo() override
    {
        m_edit->applyText(m_previous, m_section);
        m_edit->m_section = m_section;
        m_edit->selectSection(m_section);
    }

private:
    IPAddressEdit* m_edit;
    int m_section;
    QString m_pasted;
    QString m_previous;
};

IPAddressEdit::IPAddressEdit(QWidget* parent)
    : QLineEdit(parent)
    , m_undoStack(new QUndoStack(this))
{
    setDragEnabled(false);
    // A dropped text would bypass the octet rules.
    setAcceptDrops(false);
    showText();
}

void IPAddressEdit::setAddress(quint32 address)
{
    for (int i = 0; i < 4; ++i)
        m_octets[i] = (address >> (8 * (3 - i))) & 0xff;
    m_section = 0;
    showText();
    m_undoStack->clear();
}

quint32 IPAddressEdit::address() const
{
    return (m_octets[0] << 24) | (m_octets[1] << 16) | (m_octets[2] << 8) | m_octets[3];
}

void IPAddressEdit::setOption(int options, bool on)
{
    const int old = m_options;
    m_options = on ? (m_options | options) : (m_options & ~options);
    if ((old ^ m_options) & EmptyWhenZero)
        showText();
}

QString IPAddressEdit::addressText() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(m_octets[0]).arg(m_octets[1]).arg(m_octets[2]).arg(m_octets[3]);
}

void IPAddressEdit::showText()
{
    if ((m_options & EmptyWhenZero) && address() == 0 && !hasFocus()) {
        clear();
        return;
    }
    setText(addressText());
    if (hasFocus())
        selectSection(m_section);
}

int IPAddressEdit::sectionStart(int section) const
{
    const QString t = text();
    int pos = 0;
    for (int i = 0; i < section; ++i) {
        const int dot = t.indexOf(QLatin1Char('.'), pos);
        if (dot < 0)
            return int(t.size());
        pos = dot + 1;
    }
    return pos;
}

int IPAddressEdit::sectionEnd(int section) const
{
    const QString t = text();
    const int dot = t.indexOf(QLatin1Char('.'), sectionStart(section));
    return dot < 0 ? int(t.size()) : dot;
}

void IPAddressEdit::selectSection(int section)
{
    const int start = sectionStart(section);
    setSelection(start, sectionEnd(section) - start);
}

void IPAddressEdit::checkOctet()
{
    const int start = sectionStart(m_section);
    const int value = text().mid(start, sectionEnd(m_section) - start).toInt();
    if (quint32(value) != m_octets[m_section])
        m_undoStack->push(new KeyPressCommand(this, m_section, value, int(m_octets[m_section])));
}

bool IPAddressEdit::applyText(const QString& text, int section)
{
    static const QRegularExpression dotted(QStringLiteral(
        "^(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\."
        "(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)$"));
    static const QRegularExpression number(QStringLiteral("^[0-9]+$"));
    bool ok = false;
    const int value = number.match(text).hasMatch() ? text.toInt(&ok) : -1;
    if (ok && value >= 0 && value <= 255) {
        m_octets[section] = quint32(value);
    } else if (const QRegularExpressionMatch match = dotted.match(text); match.hasMatch()) {
        for (int i = 0; i < 4; ++i)
            m_octets[i] = match.captured(i + 1).toUInt();
        m_section = 0;
    } else {
        return false;
    }
    showText();
    emit addressEdited();
    return true;
}

void IPAddressEdit::undo()
{
    m_undoStack->undo();
    showText();
}

void IPAddressEdit::redo()
{
    m_undoStack->redo();
    showText();
}

void IPAddressEdit::copy()
{
    selectAll();
    QLineEdit::copy();
}

void IPAddressEdit::paste()
{
    // An empty field still stands for 0.0.0.0, so undo always has a whole address to go back to.
    const QString previous = text().isEmpty() ? addressText() : text();
    // Text copied from elsewhere often carries a line break or spaces around the address.
    const QString pasted = QApplication::clipboard()->text().trimmed();
    if (selectionSpansSections()) {
        // Over the whole text only a whole address is taken: a lone number would change one
        // octet of an address the user meant to replace.
        static const QRegularExpression number(QStringLiteral("^[0-9]+$"));
        if (number.match(pasted).hasMatch())
            return;
    } else if (hasSelectedText()) {
        m_section = sectionAt(selectionStart());
    }
    m_undoStack->push(new PasteCommand(this, m_section, pasted, previous));
}

void IPAddressEdit::mouseReleaseEvent(QMouseEvent* event)
{
    QLineEdit::mouseReleaseEvent(event);
    // A click that brought the focus to a field shown empty aims at no section: the new
    // address begins at its first one, wherever in the field the click landed.
    m_section = m_clickedIntoEmpty ? 0 : sectionAt(cursorPosition());
    m_clickedIntoEmpty = false;
    selectSection(m_section);
}

bool IPAddressEdit::selectionSpansSections() const
{
    return hasSelectedText() && selectedText().contains(QLatin1Char('.'));
}

int IPAddressEdit::sectionAt(int position) const
{
    return std::min(3, int(text().left(position).count(QLatin1Char('.'))));
}

void IPAddressEdit::typeDigit(QChar digit)
{
    if (selectionSpansSections()) {
        // Typed over the whole text (select all, or the selection a copy leaves), a digit
        // begins a new address in the first section; replacing the selection as plain text
        // would take the dots with it and leave a text that is no address.
        m_undoStack->beginMacro(QString());
        m_undoStack->push(new ClearCommand(this, m_section));
        selectSection(0);
        insert(QString(digit));
        checkOctet();
        m_undoStack->endMacro();
        return;
    }
    if (hasSelectedText()) {
        // The digit goes where the selection is, whichever section was current before.
        m_section = sectionAt(selectionStart());
    } else {
        const int start = sectionStart(m_section);
        const QString section = text().mid(start, sectionEnd(m_section) - start);
        const bool fits = section != QStringLiteral("0") && section.size() < 3 && (section + digit).toInt() < 256;
        if (!fits) {
            if (m_section == 3)
                return;
            ++m_section;
            selectSection(m_section);
        }
    }
    insert(QString(digit));
    checkOctet();
}

void IPAddressEdit::backspace()
{
    const int cursor = cursorPosition();
    if (cursor == 0)
        return;
    const QString t = text();
    if (selectionSpansSections()) {
        m_undoStack->push(new ClearCommand(this, m_section));
        return;
    }
    if (selectedText() == QStringLiteral("0") && m_section > 0) {
        --m_section;
        selectSection(m_section);
        insert(QStringLiteral("0"));
        selectSection(m_section);
        checkOctet();
        return;
    }
    if (!hasSelectedText() && t.at(cursor - 1) == QLatin1Char('.'))
        return;
    QLineEdit::backspace();
    const int after = cursorPosition();
    const QString now = text();
    const bool emptySection = (after == 0 || now.at(after - 1) == QLatin1Char('.'))
                              && (after == now.size() || now.at(after) == QLatin1Char('.'));
    if (emptySection) {
        insert(QStringLiteral("0"));
        selectSection(m_section);
    }
    checkOctet();
}

void IPAddressEdit::keyPressEvent(QKeyEvent* event)
{
    // Every key is taken: those not handled below are dropped so that the text always forms
    // an address.
    event->accept();
    if (event->matches(QKeySequence::Paste)) {
        paste();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    if (event->matches(QKeySequence::Undo)) {
        undo();
        return;
    }
    if (event->matches(QKeySequence::Redo)) {
        redo();
        return;
    }
    const int key = event->key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        typeDigit(QChar('0' + (key - Qt::Key_0)));
        return;
    }
    switch (key) {
    case Qt::Key_Period: {
        const int cursor = cursorPosition();
        if (cursor < text().size() && text().at(cursor) == QLatin1Char('.') && m_section < 3) {
            ++m_section;
            selectSection(m_section);
        }
        break;
    }
    case Qt::Key_Backspace:
        backspace();
        break;
    case Qt::Key_Left:
        if (m_section > 0)
            selectSection(--m_section);
        break;
    case Qt::Key_Right:
        if (m_section < 3)
            selectSection(++m_section);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit returnPressed();
        emit editingFinished();
        break;
    case Qt::Key_Escape:
        // Changes no octet: it goes on to the window, whose Cancel it is.
        event->ignore();
        break;
    default:
        break;
    }
}

void IPAddressEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if ((m_options & EmptyWhenZero) && address() == 0) {
        m_clickedIntoEmpty = event->reason() == Qt::MouseFocusReason;
        const bool wasBlocked = blockSignals(true);
        m_section = 0;
        showText();
        blockSignals(wasBlocked);
        selectSection(0);
    } else if (!m_keepSelection) {
        m_section = 0;
        selectSection(0);
    }
}

void IPAddressEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    deselect();
    if ((m_options & EmptyWhenZero) && address() == 0) {
        const bool wasBlocked = blockSignals(true);
        clear();
        blockSignals(wasBlocked);
    }
    m_keepSelection = false;
    m_clickedIntoEmpty = false;
}

void IPAddressEdit::contextMenuEvent(QContextMenuEvent* event)
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto add = [menu](const QString& text, const char* icon, QKeySequence::StandardKey key, bool enabled) {
        QAction* action = menu->addAction(QIcon::fromTheme(QLatin1String(icon)), text);
        action->setShortcut(key);
        action->setEnabled(enabled);
        return action;
    };
    connect(add(tr("&Undo"), "edit-undo", QKeySequence::Undo, m_undoStack->canUndo()), &QAction::triggered, this,
            &IPAddressEdit::undo);
    connect(add(tr("&Redo"), "edit-redo", QKeySequence::Redo, m_undoStack->canRedo()), &QAction::triggered, this,
            &IPAddressEdit::redo);
    menu->addSeparator();
    connect(add(tr("&Copy"), "edit-copy", QKeySequence::Copy, hasSelectedText()), &QAction::triggered, this,
            &IPAddressEdit::copy);
    const QMimeData* clipboard = QApplication::clipboard()->mimeData();
    connect(add(tr("&Paste"), "edit-paste", QKeySequence::Paste, clipboard && clipboard->hasText()), &QAction::triggered,
            this, &IPAddressEdit::paste);
    menu->addSeparator();
    connect(add(tr("Select All"), "edit-select-all", QKeySequence::SelectAll, !text().isEmpty()), &QAction::triggered,
            this, &QLineEdit::selectAll);
    menu->popup(event->globalPos());
}
