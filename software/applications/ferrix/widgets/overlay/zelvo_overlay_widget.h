#pragma once

#include <QWidget>

// The framed panel in the middle of an overlay; subclasses give it their layout.
class ZelvoOverlayFrame : public QWidget
{
public:
    using QWidget::QWidget;

    // The corner radius at 96 dpi; drawing scales it to the screen.
    static constexpr int RADIUS = 6;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A panel shown inside its host widget instead of as a window of its own: it covers the
// host, dims it, takes the focus and shows its content in a framed panel in the middle.
// While it is up the host's window does not close.
class ZelvoOverlayWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ZelvoOverlayWidget(QWidget* host);

    void setFrameSizePolicy(QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical);
    ZelvoOverlayFrame* frame() const { return m_frame; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    ZelvoOverlayFrame* m_frame;
};

// The widget over which a dialog opened from the widget should lie: the nearest of the
// widget and its ancestors that is a window or an overlay (a sub-window); the widget
// itself when it has no parent.
QWidget* findDialogHostWidget(QWidget* widget);
