#include "korvel_widgets/input/section_selecting_clicks.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QLineEdit>

SectionSelectingClicks::SectionSelectingClicks(QCoreApplication* application) : QObject(application)
{
    if (application)
        application->installEventFilter(this);
}

bool SectionSelectingClicks::eventFilter(QObject* watched, QEvent* event)
{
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
