/*
 * Fits a tool bar into the width it is given by dropping separators first and button gaps second.
 * A resize leads to followWidth(), which compares the new width with two thresholds derived from
 * fullWidth(). That width adds back whatever is hidden at the moment, so the thresholds do not
 * depend on the state they decide. The two shown flags record that state and must change together
 * with the actions' visibility and the layout's spacing.
 */
#include "widgets/util/compact_tool_bar.h"

#include <QtGui/QAction>
#include <QtGui/QActionEvent>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QLayout>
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

int CompactToolBar::gapSpacing() const
{
    // Asked of the style, not of the layout, whose spacing is 0 while the gaps are hidden.
    return style()->pixelMetric(QStyle::PM_ToolBarItemSpacing, nullptr, this);
}

int CompactToolBar::gapsExtent() const
{
    int buttons = 0;
    for (const QAction* action : actions())
        buttons += !action->isSeparator() && action->isVisible() ? 1 : 0;
    // Five visible buttons have four gaps; without buttons the count stays 0 instead of going to
    // -1.
    return qMax(0, buttons - 1) * gapSpacing();
}

int CompactToolBar::separatorsExtent() const
{
    int width = 0;
    // Hidden separators count too, as fullWidth() needs their room just while they are hidden.
    for (const QAction* action : actions())
        width += action->isSeparator() ? separatorExtent() : 0;
    return width;
}

int CompactToolBar::fullWidth() const
{
    // The hint counts the separators and the gaps only while they show.
    int width = sizeHint().width();
    if (!m_separatorsShown)
        width += separatorsExtent();
    if (!m_gapsShown)
        width += gapsExtent();
    return width;
}

QSize CompactToolBar::minimumSizeHint() const
{
    QSize least = sizeHint();
    least.setWidth(fullWidth() - separatorsExtent() - gapsExtent());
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

void CompactToolBar::showGaps(bool shown)
{
    if (shown == m_gapsShown)
        return;
    m_gapsShown = shown;
    if (layout())
        layout()->setSpacing(shown ? gapSpacing() : 0);
}

void CompactToolBar::followWidth()
{
    const int full = fullWidth();
    // With a full width of 300, separators taking 30 and gaps 20, the separators go below 300, the
    // gaps below 270, and the minimum is 250.
    showSeparators(width() >= full);
    showGaps(width() >= full - separatorsExtent());
}

void CompactToolBar::changeEvent(QEvent* event)
{
    QToolBar::changeEvent(event);
    // A new style brings its own spacing, which a tight bar gives up again.
    if (event->type() == QEvent::StyleChange && !m_gapsShown && layout())
        layout()->setSpacing(0);
}

void CompactToolBar::resizeEvent(QResizeEvent* event)
{
    // Settled before the base class handles the resize, so that it works with the separators and
    // spacing of the new width.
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
