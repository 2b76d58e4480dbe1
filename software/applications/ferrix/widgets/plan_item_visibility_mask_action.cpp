#include "widgets/plan_item_visibility_mask_action.h"

#include <QWidget>

#include "appengine/style/zelvo_app_theme.h"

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
    // Through the theme, so that the action shown off draws the theme's disabled drawings.
    m_normalIcon = ZelvoAppTheme::icon(QStringLiteral("filter"));
    m_activeIcon = ZelvoAppTheme::icon(QStringLiteral("filter_active"));
    onItemMaskChanged();
}

void PlanItemVisibilityMaskAction::onItemMaskChanged()
{
    setIcon(isFilterActive() ? m_activeIcon : m_normalIcon);
}
