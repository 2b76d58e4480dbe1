#pragma once

#include <QSlider>

#include <limits>

// A slider with an optional default value: a thin line marks where it lies, the handle
// snaps to it while dragged or clicked near it (unless Alt is held) and a double click on
// the handle returns to it.
class KorvelSlider : public QSlider
{
    Q_OBJECT

public:
    static constexpr int NoDefault = std::numeric_limits<int>::min();

    explicit KorvelSlider(QWidget* parent = nullptr);
    KorvelSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

    int defaultValue() const { return m_defaultValue; }
    // NoDefault removes the default.
    void setDefaultValue(int value);

    // The value under a handle position along the slider (widget pixels), snapped to the
    // default when near it and `snap` is set.
    int valueFromPixel(int position, bool snap);
    // Pixels along the slider where the handle starts when it shows the default; -1 when
    // there is no default in the range.
    int defaultPosition();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void sliderChange(SliderChange change) override;

private:
    enum PressedControl
    {
        PressedNone = 0,
        PressedGroove = 1,
        PressedHandle = 2,
    };

    void updateStatusTip();
    int pick(const QPoint& point) const { return orientation() == Qt::Horizontal ? point.x() : point.y(); }

    int m_defaultValue = NoDefault;
    int m_pressedControl = PressedNone;
    int m_clickOffset = 0;
    int m_defaultPosition = -1;
};
