#pragma once

// A bar painted with a colour gradient that edits one channel of a colour as a level
// from 0 to 1, horizontally or vertically.

#include <QColor>
#include <QGradientStops>
#include <QWidget>

class ColourSlider : public QWidget
{
    Q_OBJECT
public:
    enum Component : int
    {
        Red = 0,
        Green = 1,
        Blue = 2,
        Hue = 3,
        Saturation = 4,
        Intensity = 5,
        Cyan = 6,
        Magenta = 7,
        Yellow = 8,
        Alpha = 9,
        Temperature = 10,
        NoComponent = 11,
    };
    Q_ENUM(Component)

    explicit ColourSlider(QWidget* parent = nullptr);
    ColourSlider(Component component, Qt::Orientation orientation, QWidget* parent = nullptr);

    Component component() const { return m_component; }
    void setComponent(Component component);
    float level() const { return m_level; }
    Qt::Orientation orientation() const { return m_orientation; }
    const QColor& colour() const { return m_colour; }
    void setColour(const QColor& colour);
    const QGradientStops& gradientStops() const { return m_stops; }
    const QGradientStops& disabledGradientStops() const { return m_disabledStops; }
    // Only a Temperature slider takes stops from its owner; the others build their own.
    void setGradientStops(const QGradientStops& stops);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The free space at each end of the bar, where a handle at 0 or 1 reaches over.
    int handleMargin() const;
    // The painted bar: inset across by a pixel and along by the handle margin.
    QRect barRect() const;

public slots:
    void setLevel(float level);
    void clearLevel();

signals:
    void pressed();
    void released();
    void levelChanged(float level);
    void levelChanged(ColourSlider::Component component, float level);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void rebuildStops();
    void rebuildDisabledStops();
    void trackPointer(const QPoint& position);
    void emitLevel();
    QSize hintFor(double length) const;

    int handlePosition() const;
    bool hasTransparentStops() const;

    Component m_component = NoComponent;
    float m_level = -1.0f;
    Qt::Orientation m_orientation = Qt::Vertical;
    QColor m_colour;
    QGradientStops m_stops;
    QGradientStops m_disabledStops;
};
