#pragma once

#include <QIcon>
#include <QMargins>

#include "korvel_widgets/popover/popover_widget.h"

// The application's look of every popover: a rounded frame in the highlight colour, a
// chevron in the margin band on the side of the arrow, and a close button in the top
// right corner of closable popovers. Installed once for the whole application by the
// main window.
class ZelvoPopoverWidgetDelegate : public Popover::WidgetDelegate
{
public:
    ZelvoPopoverWidgetDelegate();
    ~ZelvoPopoverWidgetDelegate() override;

    void setArrowEdge(int edge) override;
    QMargins contentsMargins(bool closable) override;
    bool closeButtonContains(const QRect& rect, const QPoint& pos) override;
    void paint(QPainter* painter, const QRect& rect, int arrowEdge, int arrowOffset, bool closable,
               bool closeHovered) override;

    // Reads the close drawing again: after a change of theme the resource scheme resolves
    // to the other theme's file.
    void loadCloseIcon();

    const QIcon& closeIcon() const { return m_closeIcon; }
    // Where the close button lies in a popover covering rect.
    QRect closeButtonRect(const QRect& rect) const;

private:
    QMargins m_margins;
    QIcon m_closeIcon;
};
