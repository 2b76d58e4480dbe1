#pragma once

// A scroll area that scrolls its one content widget along a single orientation and fits
// it to the viewport along the other, optionally scrolling by itself while something is
// dragged near its ends.

#include <QAbstractScrollArea>
#include <QPointer>

class QScrollBar;

class SemiScrollArea : public QAbstractScrollArea
{
public:
    SemiScrollArea(Qt::Orientation orientation, QWidget* parent = nullptr);

    QWidget* widget() const { return m_widget; }
    void setWidget(QWidget* widget);
    Qt::Orientation orientation() const { return m_orientation; }
    bool fillViewport() const { return m_fillViewport; }
    void setFillViewport(bool on);
    bool isOverscrolled() const { return m_overscrolled; }
    bool autoScrollEnabled() const { return m_autoScrollEnabled; }
    void setAutoScrollEnabled(bool on) { m_autoScrollEnabled = on; }
    bool autoScrolling() const { return m_autoScrollTimer != -1; }
    // The id of the running step timer, -1 when none: a timer event with it takes one step.
    int autoScrollTimerId() const { return m_autoScrollTimer; }

    void scrollToRange(int centre, int halfExtent);
    void ensureWidgetVisible(QWidget* child, int margin);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // Tab and Backtab that reach a field inside the content bring it into sight, as a
    // QScrollArea does: the keys otherwise went on into fields out of sight.
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QScrollBar* scrollBar() const;
    void layoutContent();
    void updateScrollBar();
    void positionContent();
    void autoScrollCheck(const QPoint& contentPoint);
    void stopAutoScroll();

    QPointer<QWidget> m_widget;
    Qt::Orientation m_orientation;
    bool m_fillViewport = false;
    bool m_overscrolled = false;
    bool m_autoScrollEnabled = false;
    int m_autoScrollMargin = 16;
    int m_autoScrollStep = 20;
    int m_autoScrollTimer = -1;
    bool m_autoScrollForward = true;
};
