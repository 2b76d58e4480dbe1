#include "korvel_widgets/input/section_selecting_clicks.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QLineEdit>

namespace section_selecting_clicks_detail {

// Watches the edit's line edit, which takes the mouse; the edit follows the cursor to the
// section the click landed in before the release arrives.
class SectionSelectingClicks : public QObject
{
public:
    SectionSelectingClicks(QDateTimeEdit* edit, QLineEdit* line) : QObject(edit), m_edit(edit), m_line(line) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_line && event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !m_line->hasSelectedText()
            && m_edit->currentSection() != QDateTimeEdit::NoSection)
            m_edit->setSelectedSection(m_edit->currentSection());
        return false;
    }

private:
    QDateTimeEdit* m_edit;
    QLineEdit* m_line;
};

} // namespace section_selecting_clicks_detail

void selectSectionsOnClick(QDateTimeEdit* edit)
{
    if (!edit)
        return;
    // The line edit is the spin box's own child; it is not reachable through public API.
    auto* line = edit->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    if (!line)
        return;
    line->installEventFilter(new section_selecting_clicks_detail::SectionSelectingClicks(edit, line));
}
