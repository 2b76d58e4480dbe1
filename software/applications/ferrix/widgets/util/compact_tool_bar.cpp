#include "widgets/util/compact_tool_bar.h"

#include <QtGui/QAction>
#include <QtGui/QActionEvent>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QStyle>

CompactToolBar::CompactToolBar(QWidget* parent) : QToolBar(parent)
{
    // Shrinkable to its least width (all buttons, no separators), never below it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

int CompactToolBar::separatorExtent() const
{
    return style()->pixelMetric(QStyle::PM_ToolBarSeparatorExtent, nullptr, this) +
           style()->pixelMetric(QStyle::PM_ToolBarItemSpacing, nullptr, this);
}

int CompactToolBar::fullWidth() const
{
    // The hint counts the separators only while they show.
    int width = sizeHint().width();
    if (!m_separatorsShown) {
        for (const QAction* action : actions())
            width += action->isSeparator() ? separatorExtent() : 0;
    }
    return width;
}

QSize CompactToolBar::minimumSizeHint() const
{
    QSize least = sizeHint();
    least.setWidth(fullWidth());
    for (const QAction* action : actions())
        least.rwidth() -= action->isSeparator() ? separatorExtent() : 0;
    return least;
}

void CompactToolBar::showSeparators(bool shown)
{
    if (shown == m_separatorsShown)
        return;
    m_switching = true;
    m_separatorsShown = shown;
    for (QAction* action : actions()) {
        if (action->isSeparator())
            action->setVisible(shown);
    }
    m_switching = false;
}

void CompactToolBar::followWidth()
{
    showSeparators(width() >= fullWidth());
}

void CompactToolBar::resizeEvent(QResizeEvent* event)
{
    followWidth();
    QToolBar::resizeEvent(event);
}

void CompactToolBar::actionEvent(QActionEvent* event)
{
    QToolBar::actionEvent(event);
    // A separator added while the bar is tight hides with the others.
    if (!m_switching && event->type() == QEvent::ActionAdded && event->action()->isSeparator() && !m_separatorsShown)
        event->action()->setVisible(false);
}
