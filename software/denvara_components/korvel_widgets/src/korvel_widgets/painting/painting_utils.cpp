/*
 * Provides painting helpers and a brush class backed by a shared texture cache. The helpers work
 * on the painter they are given and keep no state besides the dpi factor. Each CheckerboardBrush
 * registers with the cache when it is built or copied and signs off when it is destroyed or
 * reassigned; the cache counts these users per pair of colours and square size, and drops a
 * texture when its count reaches zero.
 */
#include "korvel_widgets/painting/painting_utils.h"

#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QScreen>
#include <QTextLayout>
#include <QTextOption>

namespace Korvel {

int logicalDpi()
{
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        return 96;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 96;
    return qRound(screen->logicalDotsPerInch());
}

double dpiScaled(double length)
{
    static double factor = 1.0;
    static std::once_flag computed;
    // A first call made while there is no primary screen fixes the factor at 1.0 for good.
    std::call_once(computed, [] { factor = logicalDpi() / 96.0; });
    return length * factor;
}

void drawPixmapScaled(QPainter* painter, const QRectF& target, const QPixmap& pixmap)
{
    // A null source rectangle makes Qt take the whole pixmap.
    painter->drawPixmap(target, pixmap, QRectF());
}

QImage* painterPixels(QPainter* painter, QRegion& clip)
{
    QPaintEngine* engine = painter->paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster)
        return nullptr;
    QPaintDevice* target = engine->paintDevice();
    if (!target || target->devType() != QInternal::Image)
        return nullptr;
    auto* image = static_cast<QImage*>(target);
    if (image->format() != QImage::Format_ARGB32_Premultiplied && image->format() != QImage::Format_RGB32)
        return nullptr;
    const QRegion system = engine->systemClip();
    // An empty system clip means that none is set, so the whole image counts. The clip is written
    // before the last refusal below, so callers may use it only with a non-null result.
    clip = system.isEmpty() ? QRegion(image->rect()) : system & image->rect();
    if (painter->hasClipping()) {
        if (painter->clipRegion().rectCount() > 1)
            return nullptr;
        // The raster engine fills the pixels whose centres lie inside a clip.
        const QRectF area = painter->deviceTransform().mapRect(painter->clipBoundingRect());
        // A span from 10.2 to 20.7 gives ceil(9.7) = 10 and ceil(20.2) - 1 = 20, the pixels whose
        // centres run from 10.5 to 20.5. The 1 is taken off because a QRect built from two points
        // includes the second one.
        clip &= QRect(QPoint(int(std::ceil(area.left() - 0.5)), int(std::ceil(area.top() - 0.5))),
                      QPoint(int(std::ceil(area.right() - 0.5)) - 1, int(std::ceil(area.bottom() - 0.5)) - 1));
    }
    return image;
}

} // namespace Korvel

void drawElidedText(QPainter* painter, const QRectF& rect, const QString& text, int flags, int maxLines)
{
    const QFontMetricsF metrics(painter->font());
    const qreal spacing = metrics.lineSpacing();
    // A height of 50 with a line spacing of 16 fits three lines, so a maxLines of 5 becomes 3. A
    // rectangle lower than one line still gets one.
    const int fitting = spacing > 0 ? int(std::floor(rect.height() / spacing)) : 1;
    maxLines = std::min(maxLines, fitting);
    if (maxLines < 2)
        maxLines = 1;

    QTextLayout layout(text, painter->font());
    QTextOption option;
    option.setAlignment(Qt::Alignment(flags));
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    // Layout ends at the line limit or when the text is used up; text beyond the limit is picked
    // up again by the elision below.
    while (layout.lineCount() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(rect.width());
    }
    layout.endLayout();

    const int lines = layout.lineCount();
    qreal y = rect.top();
    const qreal linesHeight = lines * spacing;
    // Lines taller than the rectangle stay at its top, so that the start of the text remains
    // visible.
    if ((flags & (Qt::AlignBottom | Qt::AlignVCenter | Qt::AlignBaseline)) && linesHeight <= rect.height()) {
        if (flags & Qt::AlignBottom)
            y = rect.bottom() - linesHeight;
        else if (flags & Qt::AlignVCenter)
            y = rect.top() + (rect.height() - linesHeight) / 2;
    }

    for (int i = 0; i < lines; ++i) {
        const QTextLine line = layout.lineAt(i);
        // A line is drawn as laid out only if another one follows and two lines still fit below y.
        // Otherwise it becomes the last one.
        if (i + 1 < lines && rect.bottom() - y >= 2 * spacing) {
            line.draw(painter, QPointF(rect.left(), y));
            y += spacing;
            continue;
        }
        // The rest runs from this line's start to the end of the whole text, not of the line, so
        // the ellipsis appears whenever later words do not fit.
        const QString rest = text.mid(line.textStart());
        const QString elided = metrics.elidedText(rest, Qt::ElideRight, rect.width());
        // The mask drops the vertical alignment, which y already accounts for.
        painter->drawText(QRectF(rect.left(), y, rect.width(), spacing), flags & 0x1f, elided);
        break;
    }
}

namespace {

using CheckerboardKey = std::tuple<QColor, QColor, quint32>;

// Ordered by the colours' rgba values, then the square size; equal colours by QColor equality.
struct CheckerboardKeyLess
{
    bool operator()(const CheckerboardKey& a, const CheckerboardKey& b) const
    {
        const auto& [ab, as, an] = a;
        const auto& [bb, bs, bn] = b;
        if (!(ab == bb))
            return ab.rgba() < bb.rgba();
        if (!(as == bs))
            return as.rgba() < bs.rgba();
        return an < bn;
    }
};

// The cache owns the pixmap; the count is the number of CheckerboardBrush objects using it.
struct CheckerboardTexture
{
    QPixmap* pixmap = nullptr;
    int useCount = 0;
};

class ColourBrushCache
{
public:
    ColourBrushCache() { alive = true; }
    ~ColourBrushCache()
    {
        alive = false;
        for (auto& [key, texture] : textures)
            delete texture.pixmap;
    }

    // Being a plain static bool, the flag can still be read after the cache object has been
    // destroyed, which release() depends on.
    static inline bool alive = false;
    std::map<CheckerboardKey, CheckerboardTexture, CheckerboardKeyLess> textures;
};

ColourBrushCache& colourBrushCache()
{
    static ColourBrushCache cache;
    return cache;
}

} // namespace

CheckerboardBrush::CheckerboardBrush(const QColor& background, const QColor& squares, quint32 squareSize)
    : m_background(background), m_squares(squares), m_squareSize(squareSize)
{
    acquire();
}

CheckerboardBrush::CheckerboardBrush(const CheckerboardBrush& other)
    : m_background(other.m_background), m_squares(other.m_squares), m_squareSize(other.m_squareSize)
{
    acquire();
}

CheckerboardBrush& CheckerboardBrush::operator=(const CheckerboardBrush& other)
{
    if (this != &other) {
        // Releasing comes before the members change, because release() finds the texture by the
        // current colours and size. If both brushes share a texture, the other's use keeps it
        // cached meanwhile.
        release();
        m_background = other.m_background;
        m_squares = other.m_squares;
        m_squareSize = other.m_squareSize;
        acquire();
    }
    return *this;
}

CheckerboardBrush::~CheckerboardBrush()
{
    release();
}

void CheckerboardBrush::acquire()
{
    ColourBrushCache& cache = colourBrushCache();
    const CheckerboardKey key(m_background, m_squares, m_squareSize);
    auto it = cache.textures.find(key);
    if (it == cache.textures.end()) {
        const int size = int(m_squareSize);
        // For a square size of 8 the tile is 16 by 16 pixels, with squares at (0, 0) and (8, 8)
        // and background in the other two quarters; repeating it gives the full pattern.
        auto* pixmap = new QPixmap(2 * size, 2 * size);
        pixmap->fill(m_background);
        QPainter painter(pixmap);
        painter.fillRect(QRect(0, 0, size, size), m_squares);
        painter.fillRect(QRect(size, size, pixmap->width() - size, pixmap->height() - size), m_squares);
        // Painting has to end before the pixmap is handed to the brush below.
        painter.end();
        it = cache.textures.emplace(key, CheckerboardTexture{pixmap, 0}).first;
    }
    ++it->second.useCount;
    m_brush = QBrush(*it->second.pixmap);
}

void CheckerboardBrush::release()
{
    // Brushes that outlive the cache during process exit leave it alone.
    if (!ColourBrushCache::alive)
        return;
    ColourBrushCache& cache = colourBrushCache();
    auto it = cache.textures.find(CheckerboardKey(m_background, m_squares, m_squareSize));
    // The brush lets go of its share of the pixmap before the cached one may be deleted.
    m_brush = QBrush();
    if (it == cache.textures.end())
        return;
    if (--it->second.useCount <= 0) {
        delete it->second.pixmap;
        cache.textures.erase(it);
    }
}

int CheckerboardBrush::cachedTextureCount()
{
    return int(colourBrushCache().textures.size());
}

int CheckerboardBrush::textureUseCount(const QColor& background, const QColor& squares, quint32 squareSize)
{
    const auto& textures = colourBrushCache().textures;
    // A plain lookup, so asking for a texture does not create an entry.
    auto it = textures.find(CheckerboardKey(background, squares, squareSize));
    return it == textures.end() ? 0 : it->second.useCount;
}

namespace Korvel {

CheckerboardBrush checkerboardBrush(quint32 squareSize)
{
    // The returned brush counts as a user, so keeping one alive spares later calls of the same
    // size from painting the tile again.
    return CheckerboardBrush(QColor(128, 128, 128), QColor(192, 192, 192), squareSize);
}

} // namespace Korvel
