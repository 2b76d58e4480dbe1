#include "korvel_widgets/input/korvel_tool_button.h"

#include <QAction>
#include <QActionEvent>

void KorvelToolButton::followDefaultAction()
{
    const QAction* action = defaultAction();
    if (action == nullptr || action->isVisible() == !isHidden())
        return;
    // A button without a parent would become a window of its own.
    if (action->isVisible() && isWindow())
        return;
    setVisible(action->isVisible());
}

bool KorvelToolButton::event(QEvent* event)
{
    // A show polishes the button before it is marked visible; hiding it then would be
    // undone by the show itself, so an invisible action hides the button once it is shown.
    if (event->type() == QEvent::Polish || event->type() == QEvent::Show) {
        const QAction* action = defaultAction();
        if (action != nullptr && !action->isVisible() && !isHidden())
            setVisible(false);
    }
    return QToolButton::event(event);
}

void KorvelToolButton::actionEvent(QActionEvent* event)
{
    if (event->action() == defaultAction())
        followDefaultAction();
    QToolButton::actionEvent(event);
}
