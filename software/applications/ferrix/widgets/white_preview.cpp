#include "widgets/white_preview.h"

#include <QPainter>

QPixmap renderWhitePreview(const RGBData& colour, int width, int height)
{
    // The brightness goes through the 16.16 fraction the engine uses, so that the preview
    // shows the level the output gets (1 becomes 0, 64 becomes 63).
    const uint32_t brightness = (colour.brightnessLevel() * 255u) >> 16;
    const int t = colour.level;
    const int base[3] = {t < 128 ? 255 : 510 - 2 * t, t < 128 ? t + 128 : 383 - t, t < 128 ? 2 * t : 255};
    const QColor fill(int(base[0] * brightness / 255), int(base[1] * brightness / 255), int(base[2] * brightness / 255),
                      255);
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::black));
    painter.setBrush(fill);
    painter.drawRect(0, 0, width - 1, height - 1);
    return pixmap;
}
