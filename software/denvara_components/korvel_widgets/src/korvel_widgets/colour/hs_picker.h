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
    // The cached disc (colour, grey), or null before the first paint.
    const std::pair<QPixmap, QPixmap>* discPixmaps() const { return m_discPixmaps.get(); }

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
    void ensureDisc();
    void select(QMouseEvent* event, bool press);

    std::unique_ptr<std::pair<QPixmap, QPixmap>> m_discPixmaps;
    int m_radius = 0;
    bool m_painting = false;
    bool m_pointerWarped = false;
    float m_hue = -1.0f;
    float m_saturation = 0.0f;
    QList<HSPickerOverlay*> m_overlays;
};
