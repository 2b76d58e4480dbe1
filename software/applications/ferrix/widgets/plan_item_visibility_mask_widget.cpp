#include "widgets/plan_item_visibility_mask_widget.h"

#include <QtCore/QEvent>
#include <QtWidgets/QVBoxLayout>

#include "appengine/style/zelvo_style.h"
#include "canvas/plan_item_masks.h"
#include "korvel_widgets/widgets/shrink_wrapped_views.h"
#include "widgets/style/checked_item_delegate.h"

namespace {

// Rows as wide as their mark and name, so that the list, and the popover with it, fits the
// longest kind's name in any language and theme.
class KindItemDelegate : public CheckedItemDelegate
{
public:
    using CheckedItemDelegate::CheckedItemDelegate;

    int defaultWidth(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return ZelvoStyle::itemRowSize(rowOptions(option, index)).width();
    }
};

} // namespace

PlanItemVisibilityMaskWidget::PlanItemVisibilityMaskWidget(PlanItemVisibilityMasks* masks, QWidget* parent)
    : QWidget(parent), m_list(new ShrinkWrappedListView(this)), m_delegate(new KindItemDelegate(this))
{
    setObjectName(QStringLiteral("planItemVisibilityMaskWidget"));
    // As wide as the widest row and exactly as tall as the rows; the popover around it fits
    // them. Its rows never need scrolling, so no scroll bar takes room.
    m_list->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_delegate->card.kind = CardStyle::Row;
    m_delegate->loadIcons();
    m_list->setItemDelegate(m_delegate);
    if (masks)
        m_list->setModel(masks);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addWidget(m_list);
}

void PlanItemVisibilityMaskWidget::changeEvent(QEvent* event)
{
    // The check marks are drawn in the colours of the theme in force.
    if (event->type() == QEvent::StyleChange) {
        m_delegate->loadIcons();
        m_list->updateGeometry();
        m_list->viewport()->update();
        event->accept();
        return;
    }
    QWidget::changeEvent(event);
}
