#pragma once

#include <QtCore/QSize>
#include <QtWidgets/QWidget>

// Where the arc starts, in sixteenths of a degree, for an animation frame (0 to 5760): a
// quarter circle starting at 12 o'clock for frame 0, moving clockwise as the frame grows.
int rebuildProgressArcStart(int angle);

// The spinning arc that RebuildProgressAction places in each tool bar. Its tool tip tells
// how many build tasks remain.
class RebuildProgressWidget : public QWidget
{
    Q_OBJECT

public:
    explicit RebuildProgressWidget(QWidget* parent = nullptr);

    int angle() const { return m_angle; }
    // One animation frame: stores it and schedules a repaint.
    void setAngle(int angle);

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int32_t m_angle = 0;
    mutable QSize m_sizeHint;
};
