#include "korvel_widgets/input/ip_address_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QToolTip>
#include <QUndoStack>

namespace {

// Four octets of one to three digits, with dots between them; an octet may carry leading
// zeros, as addresses listed in a table often do.
const QRegularExpression& dottedAddress()
{
    static const QRegularExpression dotted(QStringLiteral(
        "^(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\."
        "(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)$"));
    return dotted;
}

const QRegularExpression& wholeNumber()
{
    static const QRegularExpression number(QStringLiteral("^[0-9]+$"));
    return number;
}

// Text copied from elsewhere often carries a line break or spaces around the address, or
// spaces around its dots ("10. 0. 0. 1"); a space between two digits stays, as it says no
// address.
QString withoutSpacesAroundDots(const QString& text)
{
    static const QRegularExpression spacedDot(QStringLiteral("\\s*\\.\\s*"));
    QString plain = text.trimmed();
    plain.replace(spacedDot, QStringLiteral("."));
    return plain;
}

// A pasted text as a refusal quotes it: on one line, and short enough to read under a field.
QString quoted(const QString& text)
{
    QString shown = text.simplified();
    if (shown.size() > 40)
        shown = shown.left(39) + QChar(0x2026);
    return QChar(0x201C) + shown + QChar(0x201D);
}

} // namespace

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
    clearRefusal();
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

void IPAddressEdit::moveToSection(int section)
{
    m_section = section;
    showText();
    selectSection(section);
}

void IPAddressEdit::refuse(const QString& why, bool holdKeys)
{
    m_holdingKeys = holdKeys;
    const bool changed = why != m_refusal;
    m_refusal = why;
    sayRefusal();
    if (changed)
        emit refusalChanged();
}

void IPAddressEdit::clearRefusal()
{
    m_holdingKeys = false;
    if (m_refusal.isEmpty())
        return;
    if (QToolTip::isVisible() && QToolTip::text() == m_refusal)
        QToolTip::hideText();
    m_refusal.clear();
    emit refusalChanged();
}

void IPAddressEdit::sayRefusal()
{
    // Under the field, where the eye is while typing; a tip, as the field has no line of its
    // own to say it on.
    if (isVisible() && !m_refusal.isEmpty())
        QToolTip::showText(mapToGlobal(QPoint(0, height())), m_refusal, this);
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
    bool ok = false;
    const int value = wholeNumber().match(text).hasMatch() ? text.toInt(&ok) : -1;
    if (ok && value >= 0 && value <= 255) {
        m_octets[section] = quint32(value);
    } else if (const QRegularExpressionMatch match = dottedAddress().match(text); match.hasMatch()) {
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

QString IPAddressEdit::pasteRefusal(const QString& pasted) const
{
    const QString example = QStringLiteral("192.168.1.10");
    if (wholeNumber().match(pasted).hasMatch()) {
        // Over the whole text only a whole address is taken: a lone number would change one
        // octet of an address the user meant to replace.
        if (selectionSpansSections())
            return tr("%1 is one number, not a whole address: paste an address such as %2, or select one of "
                      "the four numbers to paste over it.")
                .arg(quoted(pasted), example);
        if (pasted.size() > 3 || pasted.toInt() > 255)
            return tr("%1 is more than 255: each of the four numbers of an address is 0 to 255.").arg(quoted(pasted));
        return QString();
    }
    if (dottedAddress().match(pasted).hasMatch())
        return QString();
    static const QRegularExpression withPort(QStringLiteral("^([0-9.]+):[0-9]+$"));
    if (const QRegularExpressionMatch match = withPort.match(pasted);
        match.hasMatch() && dottedAddress().match(match.captured(1)).hasMatch())
        return tr("%1 has a port after the address: this field takes the address alone, such as %2.")
            .arg(quoted(pasted), match.captured(1));
    if (pasted.isEmpty())
        return tr("There is no text to paste: copy an address such as %1 first.").arg(example);
    return tr("%1 is not an IPv4 address: an address is four numbers from 0 to 255 with dots between them, "
              "such as %2.")
        .arg(quoted(pasted), example);
}

void IPAddressEdit::undo()
{
    clearRefusal();
    m_undoStack->undo();
    showText();
}

void IPAddressEdit::redo()
{
    clearRefusal();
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
    const QString pasted = withoutSpacesAroundDots(QApplication::clipboard()->text());
    if (const QString why = pasteRefusal(pasted); !why.isEmpty()) {
        // Nothing of it is taken, so the field keeps the address it had; keys typed after it
        // are the user's own again.
        refuse(why, false);
        return;
    }
    clearRefusal();
    if (!selectionSpansSections() && hasSelectedText())
        m_section = sectionAt(selectionStart());
    m_undoStack->push(new PasteCommand(this, m_section, pasted, previous));
}

void IPAddressEdit::mouseReleaseEvent(QMouseEvent* event)
{
    QLineEdit::mouseReleaseEvent(event);
    clearRefusal();
    // A click that brought the focus to a field shown empty aims at no section: the new
    // address begins at its first one, wherever in the field the click landed.
    m_section = m_clickedIntoEmpty ? 0 : sectionAt(cursorPosition());
    m_clickedIntoEmpty = false;
    moveToSection(m_section);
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
    // Typed over a selection (a section, or the whole text), a digit begins that number or
    // address anew: only keys that would build on the refused text are held back.
    if (m_holdingKeys && !hasSelectedText()) {
        sayRefusal();
        return;
    }
    if (selectionSpansSections()) {
        // Typed over the whole text (select all, or the selection a copy leaves), a digit
        // begins a new address in the first section; replacing the selection as plain text
        // would take the dots with it and leave a text that is no address.
        clearRefusal();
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
        if (section.size() >= 3) {
            // Three digits make an octet ("192", or "001" typed with its zeros): the next digit
            // begins the next one, so that an address typed without dots still comes out whole.
            if (m_section == 3) {
                refuse(tr("An address has four numbers: %1 has all four.").arg(addressText()), true);
                return;
            }
            moveToSection(m_section + 1);
        } else if ((section + digit).toInt() > 255) {
            // Moving the digit on to the next octet would make of 300.1.2.3 the address
            // 30.0.1.23, which nobody typed.
            refuse(tr("%1 is more than 255: each of the four numbers of an address is 0 to 255.").arg(section + digit),
                   true);
            return;
        }
    }
    clearRefusal();
    // A leading zero stays in sight while its octet is typed ("0" then "5" reads "05"); the
    // octet shows without it once the section is left.
    insert(QString(digit));
    checkOctet();
}

void IPAddressEdit::backspace()
{
    // A correction: the keys after it are the user's own again.
    clearRefusal();
    const int cursor = cursorPosition();
    if (cursor == 0)
        return;
    const QString t = text();
    if (selectionSpansSections()) {
        m_undoStack->push(new ClearCommand(this, m_section));
        return;
    }
    const bool atDot = !hasSelectedText() && t.at(cursor - 1) == QLatin1Char('.');
    if ((selectedText() == QStringLiteral("0") || atDot) && m_section > 0) {
        // Over the 0 that stands for an emptied section, or at a dot, Backspace goes on into
        // the section before, as the text would, and takes its last digit: not the whole octet.
        moveToSection(m_section - 1);
        deselect();
        setCursorPosition(sectionEnd(m_section));
    } else if (atDot) {
        return;
    }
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
    if (m_holdingKeys && (event->matches(QKeySequence::SelectAll) || event->matches(QKeySequence::Undo)
                          || event->matches(QKeySequence::Redo))) {
        clearRefusal();
    }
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
        if (m_holdingKeys) {
            sayRefusal();
            break;
        }
        const int cursor = cursorPosition();
        if (cursor < text().size() && text().at(cursor) == QLatin1Char('.') && m_section < 3) {
            clearRefusal();
            moveToSection(m_section + 1);
        } else if (m_section == 3 && !selectionSpansSections()) {
            // A fifth number would have gone on into the fourth ("1.2.3.4.5" as 1.2.3.45).
            refuse(tr("An address has four numbers: %1 has all four.").arg(addressText()), true);
        }
        break;
    }
    case Qt::Key_Backspace:
        backspace();
        break;
    case Qt::Key_Left:
        clearRefusal();
        if (m_section > 0)
            moveToSection(m_section - 1);
        break;
    case Qt::Key_Right:
        clearRefusal();
        if (m_section < 3)
            moveToSection(m_section + 1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return would take an address other than the one typed: the field keeps saying why
        // until the user corrects it or leaves the field with the address it shows.
        if (!m_refusal.isEmpty()) {
            sayRefusal();
            break;
        }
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
    // Left, the field stands for the address it shows, as a spin box does.
    clearRefusal();
    deselect();
    if ((m_options & EmptyWhenZero) && address() == 0) {
        const bool wasBlocked = blockSignals(true);
        clear();
        blockSignals(wasBlocked);
    } else if (text() != addressText()) {
        // A section left with the leading zeros it was typed with.
        showText();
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
