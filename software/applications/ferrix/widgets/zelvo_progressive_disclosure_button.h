#pragma once

#include "korvel_widgets/widgets/progressive_disclosure_button.h"

// The framework's expand/collapse button in the application's look: a tool-button panel
// under the mouse, and the label in the Link colour while it has the focus, which is its
// only focus mark.
class ZelvoProgressiveDisclosureButton : public ProgressiveDisclosureButton
{
public:
    using ProgressiveDisclosureButton::ProgressiveDisclosureButton;

protected:
    void drawBackground(QPainter* painter, const QStyleOptionButton& option) override;
    void drawLabel(QPainter* painter, const QStyleOptionButton& option) override;
    void drawFocus(QPainter* painter) override;
};
