/*
 * Sizes and centres a single owned item. Size limits are read from the item once and cached by
 * updateCache; invalidate drops the cache, and the size queries and setGeometry refill it on
 * demand. setGeometry then picks width and height separately, by whether the item's size policy
 * wants to grow in that direction.
 */
#include "korvel_widgets/layout/center_layout.h"

#include <QWidget>

#include <algorithm>

CenterLayout::CenterLayout(QWidget* parent)
    : QLayout(parent)
{
}

CenterLayout::~CenterLayout()
{
    delete m_item;
}

void CenterLayout::addItem(QLayoutItem* item)
{
    delete m_item;
    m_item = item;
    invalidate();
}

int CenterLayout::count() const
{
    return m_item ? 1 : 0;
}

QLayoutItem* CenterLayout::itemAt(int index) const
{
    return index == 0 ? m_item : nullptr;
}

// Ownership passes to the caller, so the item is forgotten here without being deleted.
QLayoutItem* CenterLayout::takeAt(int index)
{
    if (index != 0 || !m_item)
        return nullptr;
    QLayoutItem* item = m_item;
    m_item = nullptr;
    invalidate();
    return item;
}

Qt::Orientations CenterLayout::expandingDirections() const
{
    return {};
}

QSize CenterLayout::maximumSize() const
{
    return QLayout::maximumSize();
}

QSize CenterLayout::minimumSize() const
{
    if (!m_cacheValid)
        updateCache();
    return m_cachedMinimumSize;
}

QSize CenterLayout::sizeHint() const
{
    if (!m_cacheValid)
        updateCache();
    return m_cachedSizeHint;
}

void CenterLayout::invalidate()
{
    m_cacheValid = false;
    QLayout::invalidate();
}

void CenterLayout::setWidthFraction(double fraction)
{
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (fraction == m_widthFraction)
        return;
    m_widthFraction = fraction;
    invalidate();
}

// Contradictory limits are resolved in favour of the minimum: the maximum is raised to it first,
// then the hint is fitted between the two. The item's own sizes are stored without margins, the
// layout's with them.
void CenterLayout::updateCache() const
{
    const QMargins margins = contentsMargins();
    const QSize marginSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    if (m_item) {
        const QSize minimum = m_item->minimumSize();
        m_itemMaximumSize = m_item->maximumSize().expandedTo(minimum);
        m_itemSizeHint = m_item->sizeHint().expandedTo(minimum).boundedTo(m_itemMaximumSize);
        m_cachedMinimumSize = minimum + marginSize;
        m_cachedSizeHint = m_itemSizeHint + marginSize;
    } else {
        m_itemMaximumSize = QSize();
        m_itemSizeHint = QSize();
        m_cachedMinimumSize = marginSize;
        m_cachedSizeHint = marginSize;
    }
    m_cacheValid = true;
}

namespace center_layout_detail {

bool wantsToGrow(QSizePolicy::Policy policy)
{
    return (policy & (QSizePolicy::ExpandFlag | QSizePolicy::IgnoreFlag)) != 0;
}

// A growing item takes its share but not less than its hint: with hint 200 and fraction 0.5, 500
// available gives 250, while 300 gives 200 instead of 150. Other items keep their hint, cut to the
// space available.
int centredExtent(bool grows, int hint, int available, double fraction)
{
    if (grows)
        return std::max(hint, int(available * fraction));
    return std::min(available, hint);
}

} // namespace center_layout_detail

void CenterLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    if (!m_item)
        return;
    if (!m_cacheValid)
        updateCache();
    const QSize available = rect.marginsRemoved(contentsMargins()).size();
    // An item without a widget, such as a nested layout, gets the default policy, which is fixed,
    // and so keeps its hint.
    const QSizePolicy policy = m_item->widget() ? m_item->widget()->sizePolicy() : QSizePolicy();
    using center_layout_detail::centredExtent;
    using center_layout_detail::wantsToGrow;
    int w = centredExtent(wantsToGrow(policy.horizontalPolicy()), m_itemSizeHint.width(), available.width(), m_widthFraction);
    int h = centredExtent(wantsToGrow(policy.verticalPolicy()), m_itemSizeHint.height(), available.height(), m_heightFraction);
    // Applied last, so the item's maximum also limits a growing item.
    w = std::min(w, m_itemMaximumSize.width());
    h = std::min(h, m_itemMaximumSize.height());
    // As the top-level layout of its widget the rectangle starts at the origin; the item is
    // centred in the whole rectangle, margins included.
    m_item->setGeometry(QRect((rect.width() - w) / 2, (rect.height() - h) / 2, w, h));
}
