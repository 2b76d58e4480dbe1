#pragma once

// Painting services shared by the widgets: lengths designed at 96 dpi scaled to the
// screen in use, whole pixmaps drawn into a rectangle, text elided over several lines
// and the checkerboard backdrop drawn behind transparent colours.

#include <QBrush>
#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QRegion>
#include <QString>

class QImage;
class QPainter;

namespace Korvel {

// 96 with Qt::AA_Use96Dpi, else the primary screen's logical dpi (96 without a screen).
int logicalDpi();
// A length at 96 dpi scaled to the primary screen; the factor is fixed at the first call.
double dpiScaled(double length);
// Draws the whole pixmap scaled into the target rectangle.
void drawPixmapScaled(QPainter* painter, const QRectF& target, const QPixmap& pixmap);
// The image a painter paints into, for drawing straight into its pixels where painter calls
// would cost far more than the pixels they lay: null unless the painter is a raster one on a
// 32-bit image (premultiplied or opaque) whose clip, if any, is a rectangle. clip is set to
// the pixels the paint may change: the system clip (a window's areas being repainted), the
// painter's clip and the image.
QImage* painterPixels(QPainter* painter, QRegion& clip);

} // namespace Korvel

// Draws text over at most maxLines lines of the rectangle; the last line that is
// drawn is elided at the right when text remains.
void drawElidedText(QPainter* painter, const QRectF& rect, const QString& text, int flags, int maxLines);

// A brush textured with a two-colour checkerboard tile. Equal brushes share one
// texture pixmap, freed with the last brush that uses it.
class CheckerboardBrush
{
public:
    CheckerboardBrush(const QColor& background, const QColor& squares, quint32 squareSize);
    CheckerboardBrush(const CheckerboardBrush& other);
    CheckerboardBrush& operator=(const CheckerboardBrush& other);
    ~CheckerboardBrush();

    const QBrush& brush() const { return m_brush; }
    operator const QBrush&() const { return m_brush; }
    const QColor& background() const { return m_background; }
    const QColor& squares() const { return m_squares; }
    quint32 squareSize() const { return m_squareSize; }

    // Number of distinct textures held by the process-wide cache (for tests and diagnostics).
    static int cachedTextureCount();
    // Use count of the texture for these colours and size; 0 when none is cached.
    static int textureUseCount(const QColor& background, const QColor& squares, quint32 squareSize);

private:
    void acquire();
    void release();

    QBrush m_brush;
    QColor m_background;
    QColor m_squares;
    quint32 m_squareSize;
};

namespace Korvel {
// The standard backdrop: grey 128 with squares of grey 192.
CheckerboardBrush checkerboardBrush(quint32 squareSize);
} // namespace Korvel
