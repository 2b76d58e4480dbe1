#include "korvel_widgets/input/section_selecting_clicks.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QLineEdit>

namespace section_selecting_clicks_detail {

// The date or time edit's own line edit, the one that holds its text.
QLineEdit* lineOf(const QDateTimeEdit* edit)
{
    return edit->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
}

// Whether the selection is the whole of the edit's current section, as a click, Tab or the
// edit's own move to the next section leaves it.
bool selectsCurrentSection(const QDateTimeEdit* edit, const QLineEdit* line)
{
    return line->hasSelectedText() && line->selectedText() == edit->sectionText(edit->currentSection());
}

// True when the key was taken care of here (the separator passed over); false lets the edit
// have it, in the section selected here when it needed one. The edit's cursor is moved only
// where no section is being typed into: moving it off a section interprets what it holds.
bool typeIntoSection(QDateTimeEdit* edit, const QKeyEvent& key)
{
    const QString typed = key.text();
    if (edit->isReadOnly() || typed.size() != 1 || !typed.at(0).isPrint()
        || (key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)))
        return false;
    QLineEdit* line = lineOf(edit);
    if (!line || edit->sectionCount() < 2)
        return false;
    const QString text = line->text();
    if (!typed.at(0).isLetterOrNumber()) {
        // The separator before a section that the edit moved on to by itself, once the
        // section before it was full: typed as the user reads the value, it is passed over.
        const int start = line->selectionStart();
        return selectsCurrentSection(edit, line) && edit->currentSectionIndex() > 0 && start > 0
               && text.mid(start - 1, 1) == typed;
    }
    if (line->hasSelectedText()) {
        if (selectsCurrentSection(edit, line))
            return false;
        // Over several sections (all of it selected): into the first of them.
        line->setCursorPosition(line->selectionStart());
        edit->setSelectedSection(edit->currentSection());
        return false;
    }
    // At the start of a section (after Home, or the separator before it): into that section.
    const int at = line->cursorPosition();
    if (at < text.size() && text.at(at).isLetterOrNumber() && (at == 0 || !text.at(at - 1).isLetterOrNumber()))
        edit->setSelectedSection(edit->currentSection());
    return false;
}

} // namespace section_selecting_clicks_detail

SectionSelectingClicks::SectionSelectingClicks(QCoreApplication* application) : QObject(application)
{
    if (application)
        application->installEventFilter(this);
}

bool SectionSelectingClicks::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // The edit takes the keys itself and hands them to its line edit.
        auto* edit = qobject_cast<QDateTimeEdit*>(watched);
        return edit && section_selecting_clicks_detail::typeIntoSection(edit, *static_cast<QKeyEvent*>(event));
    }
    // The edit follows the cursor to the section the click landed in before the release
    // arrives; the release then selects that section, unless the press dragged a selection.
    if (event->type() != QEvent::MouseButtonRelease || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
        return false;
    // The line edit is the date edit's own child, the one that takes the mouse.
    auto* line = qobject_cast<QLineEdit*>(watched);
    auto* edit = line ? qobject_cast<QDateTimeEdit*>(line->parent()) : nullptr;
    if (edit && !line->hasSelectedText() && edit->currentSection() != QDateTimeEdit::NoSection)
        edit->setSelectedSection(edit->currentSection());
    return false;
}
