/*
 * Arranges owned items in wrapping lines. One routine, layoutLines, serves both measuring and
 * placing, so heightForWidth and setGeometry break lines at the same points for the same width.
 * Gaps come from spacingFor, which falls back from the layout's own value to its parent and then
 * to the style.
 */
#include "korvel_widgets/layout/flow_layout.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

FlowLayout::FlowLayout(QWidget* parent, int margin, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent)
    , m_horizontalSpacing(horizontalSpacing)
    , m_verticalSpacing(verticalSpacing)
{
    // A negative margin makes QLayout use the style's margin.
    setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::~FlowLayout()
{
    // takeAt returns null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    // Only the width matters for this dry run; the zero height is not used when breaking lines.
    return layoutLines(QRect(0, 0, width, 0), false);
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    layoutLines(rect, true);
}

// Wide enough for the widest item and high enough for the tallest, plus margins. The height that
// wrapping needs is reported through heightForWidth instead.
QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const
{
    return minimumSize();
}

int FlowLayout::spacingFor(const QLayoutItem* item, int ownSpacing, QStyle::PixelMetric metric, Qt::Orientation orientation) const
{
    if (ownSpacing >= 0)
        return ownSpacing;
    // Here -1 means undecided. A style may return it from pixelMetric when it has no uniform
    // spacing, and a parent that is neither widget nor layout leaves it as is; layoutSpacing is
    // then asked.
    int spacing = -1;
    if (QObject* owner = parent()) {
        if (owner->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(owner);
            spacing = widget->style()->pixelMetric(metric, nullptr, widget);
        } else if (auto* layout = qobject_cast<QLayout*>(owner)) {
            spacing = layout->spacing();
        }
    }
    if (spacing == -1) {
        QWidget* widget = item->widget();
        QStyle* style = widget ? widget->style() : QApplication::style();
        spacing = style->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, orientation);
    }
    return spacing;
}

int FlowLayout::layoutLines(const QRect& rect, bool place) const
{
    const QMargins margins = contentsMargins();
    const QRect area = rect.marginsRemoved(margins);
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    // With width 100, no margins, spacing 10 and three 40 x 20 items, the first two sit at x 0 and
    // 50. The third would start at 100, so it wraps to y 30, and the height returned is 50.
    for (QLayoutItem* item : m_items) {
        const int spaceX = spacingFor(item, m_horizontalSpacing, QStyle::PM_LayoutHorizontalSpacing, Qt::Horizontal);
        const int spaceY = spacingFor(item, m_verticalSpacing, QStyle::PM_LayoutVerticalSpacing, Qt::Vertical);
        const QSize hint = item->sizeHint();
        // A new line starts only after something was placed on the current one, so an item
        // wider than the line sits at the start of a line of its own and overflows.
        if (x + hint.width() > area.right() && lineHeight > 0) {
            x = area.x();
            y += lineHeight + spaceY;
            // Zero also marks the new line as empty for the wrap test.
            lineHeight = 0;
        }
        if (place)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + spaceX;
        lineHeight = std::max(lineHeight, hint.height());
    }
    // y already includes the top margin, so only the bottom one is added; subtracting the
    // rectangle's top turns a position into a height.
    return y + lineHeight + margins.bottom() - rect.y();
}
