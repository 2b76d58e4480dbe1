#include "widgets/plan_item_visibility_mask_action.h"

#include <QWidget>

PlanItemVisibilityMaskAction::PlanItemVisibilityMaskAction(QWidget* content, AnyKindHidden anyKindHidden,
                                                           QObject* parent)
    : PopoverWidgetAction(parent), m_anyKindHidden(std::move(anyKindHidden)), m_content(content)
{
    if (content)
        setPopoverWidget(content);
    updateIcon();
}

PlanItemVisibilityMaskAction::~PlanItemVisibilityMaskAction()
{
    // The content may sit in an open popover rather than with us.
    if (!m_content)
        return;
    for (PopoverWidget* popover : PopoverWidget::openPopovers()) {
        if (popover->content() == m_content.data()) {
            PopoverWidget::closePopovers(m_content.data());
            break;
        }
    }
    delete m_content.data();
}

bool PlanItemVisibilityMaskAction::isFilterActive() const
{
    return m_anyKindHidden && m_anyKindHidden();
}

void PlanItemVisibilityMaskAction::updateIcon()
{
    m_normalIcon = QIcon();
    m_normalIcon.addFile(QStringLiteral("ovnr:/icons/filter.svg"), QSize(), QIcon::Normal, QIcon::Off);
    m_activeIcon = QIcon();
    m_activeIcon.addFile(QStringLiteral("ovnr:/icons/filter_active.svg"), QSize(), QIcon::Normal, QIcon::On);
    onItemMaskChanged();
}

void PlanItemVisibilityMaskAction::onItemMaskChanged()
{
    setIcon(isFilterActive() ? m_activeIcon : m_normalIcon);
}
