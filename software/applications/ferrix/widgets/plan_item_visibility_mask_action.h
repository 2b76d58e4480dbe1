#pragma once

#include <functional>
#include <memory>

#include <QIcon>
#include <QPointer>

#include "korvel_widgets/popover/popover_widget.h"

// The canvas tool bar's filter action: it opens the popover in which the user chooses
// which kinds of canvas item are hidden, and its icon shows whether any kind is hidden
// now. It owns the popover's content; the framework enables it only while it has one.
class PlanItemVisibilityMaskAction : public PopoverWidgetAction
{
    Q_OBJECT

public:
    // Whether the canvas item visibility masks hide some kind of item at the moment.
    using AnyKindHidden = std::function<bool()>;

    // content: the list of item kinds (owned; may be null, which leaves the action off);
    // anyKindHidden: asked on every refresh. The owner connects the masks' change signal
    // to onItemMaskChanged.
    PlanItemVisibilityMaskAction(QWidget* content, AnyKindHidden anyKindHidden, QObject* parent = nullptr);
    ~PlanItemVisibilityMaskAction() override;

    // Reads both drawings again (after a change of theme) and shows the right one.
    void updateIcon();
    bool isFilterActive() const;

public slots:
    // The icon refresh, on every change of the visibility masks.
    void onItemMaskChanged();

private:
    AnyKindHidden m_anyKindHidden;
    QPointer<QWidget> m_content;
    QIcon m_normalIcon;
    QIcon m_activeIcon;
};
