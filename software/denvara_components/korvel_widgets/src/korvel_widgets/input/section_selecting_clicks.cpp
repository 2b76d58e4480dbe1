#include "korvel_widgets/input/section_selecting_clicks.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QLineEdit>

namespace section_selecting_clicks_detail {

// The edit follows the cursor to the section the click landed in before the release
// arrives; the release then selects that section, unless the press dragged a selection.
void selectClickedSection(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonRelease || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
        return;
    // The line edit is the date edit's own child, the one that takes the mouse.
    auto* line = qobject_cast<QLineEdit*>(watched);
    auto* edit = line ? qobject_cast<QDateTimeEdit*>(line->parent()) : nullptr;
    if (!edit || line->hasSelectedText() || edit->currentSection() == QDateTimeEdit::NoSection)
        return;
    edit->setSelectedSection(edit->currentSection());
}

// The watcher of one edit's line edit.
class OneEdit : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        selectClickedSection(watched, event);
        return false;
    }
};

} // namespace section_selecting_clicks_detail

SectionSelectingClicks::SectionSelectingClicks(QCoreApplication* application) : QObject(application)
{
    if (application)
        application->installEventFilter(this);
}

bool SectionSelectingClicks::eventFilter(QObject* watched, QEvent* event)
{
    section_selecting_clicks_detail::selectClickedSection(watched, event);
    return false;
}

void selectSectionsOnClick(QDateTimeEdit* edit)
{
    if (!edit)
        return;
    // The line edit is the spin box's own child; it is not reachable through public API.
    auto* line = edit->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    if (!line)
        return;
    line->installEventFilter(new section_selecting_clicks_detail::OneEdit(edit));
}
