#pragma once

// A colour disc on which the user picks a hue (the angle around the centre, 0 straight
// up, growing clockwise) and a saturation (the distance from the centre).

#include <memory>
#include <utility>

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QWidget>

class HSPicker;

// Something drawn over the disc, in the picker's own coordinates.
class HSPickerOverlay : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void paint(QPainter& painter, const HSPicker& picker) = 0;

signals:
    void changed();
};

class HSPicker : public QWidget
{
    Q_OBJECT
public:
    explicit HSPicker(QWidget* parent = nullptr);
    ~HSPicker() override;

    // hue in degrees (0 to 360), saturation 0 to 255; larger values are clamped.
    virtual void setHueSaturation(uint hue, uint saturation);
    void clearSelection();
    void addOverlay(HSPickerOverlay* overlay);

    float hue() const { return m_hue; }
    float saturation() const { return m_saturation; }
    int radius() const { return m_radius; }
    QPoint pointFor(float hue, float saturation) const;
    // The cached disc (colour, grey) at the device pixel ratio of the last paint, or null
    // before the first paint.
    const std::pair<QPixmap, QPixmap>* discPixmaps() const { return m_discPixmaps.get(); }
    // The free band round the disc, wide enough for a marker on the rim to stay inside.
    int discMargin() const;

    // A selection marker: a light ring between two dark edges, so that it shows on every
    // colour; a disabled marker is drawn faded.
    static void drawMarker(QPainter& painter, const QRectF& rect, bool enabled);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }

signals:
    void colourSelectInProgress(uint hue, uint sat);
    void colourSelectFinished(uint hue, uint sat);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int discDiameter() const;
    void ensureDisc(qreal pixelRatio);
    void select(QMouseEvent* event, bool press);

    std::unique_ptr<std::pair<QPixmap, QPixmap>> m_discPixmaps;
    int m_radius = 0;
    int m_discDiameter = 0;
    qreal m_discPixelRatio = 0;
    bool m_painting = false;
    bool m_pointerWarped = false;
    float m_hue = -1.0f;
    float m_saturation = 0.0f;
    QList<HSPickerOverlay*> m_overlays;
};
