#pragma once

#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtWidgets/QWidget>

#include "korvel_widgets/widgets/translatable_widget.h"

class WalkthroughExecutor;
class WalkthroughToolTip;

// The layer over the main window that shows the running walkthrough's current step: the
// window dimmed but for the step's target, and the tool tip beside the target, placed by
// the step's two anchors. Mouse events pass
// through it; the window hands it every event first (handleEvent), so that, while the
// target is on this window, a click on the tool tip reaches the tool tip and a click beside
// both the tool tip and the target ends the walkthrough.
class WalkthroughOverlay : public TranslatableWidget<QWidget>
{
    Q_OBJECT

public:
    WalkthroughOverlay(WalkthroughExecutor* executor, QWidget* parent);

    WalkthroughToolTip* toolTip() const { return m_toolTip; }
    // Overlay coordinates; null while the target is gone, hidden or in another window.
    QRect targetRect() const { return m_targetRect; }
    QRectF toolTipRect() const { return m_toolTipRect; }

    void placeToolTip();
    void updateTexts();
    void onStepChanged();
    // True when the event is consumed.
    bool handleEvent(QObject* receiver, QEvent* event);

    void retranslateUi() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    WalkthroughExecutor* m_executor;
    WalkthroughToolTip* m_toolTip;
    QRect m_targetRect;
    QRectF m_toolTipRect;
};
