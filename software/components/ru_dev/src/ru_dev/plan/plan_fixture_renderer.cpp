#include "ru_dev/plan/plan_fixture_renderer.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <QtGui/QImage>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QPainterPathStroker>
#include <QtGui/QPolygonF>
#include <QtWidgets/QStyleOptionGraphicsItem>

#include "archive/typed_access.h"
#include "groups/space.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"
#include "ru_dev/plan/plan_feedback.h"
#include "ru_dev/plan/plan_fixture.h"

QT_BEGIN_NAMESPACE
// QtGui's own measure of a transformation's scale, the one its raster engine chooses a
// stroker by; exported, though not in a public header.
Q_GUI_EXPORT bool qt_scaleForTransform(const QTransform& transform, qreal* scale);
QT_END_NAMESPACE

namespace {

// A type whose default size was never set still shows as something one can point at.
constexpr int PLAN_RENDERER_FALLBACK_SIDE = 20;
// Cells narrower than this many device pixels are filled as plain rectangles.
constexpr double PLAN_RENDERER_SMALL_CELL = 3.0;
// An outline narrower than this many device pixels is drawn one pixel wide by the layer.
constexpr double PLAN_RENDERER_ONE_PIXEL_OUTLINE = PlanPixelPainter::ONE_PIXEL_OUTLINE;
// A live circle narrower than this many device pixels shows its colour without an outline,
// which would cover most of it.
constexpr double PLAN_RENDERER_BARE_LIVE_SIDE = 5.0;

QColor& planRendererHighlightColour()
{
    static QColor colour(Qt::blue);
    return colour;
}

bool planRendererRightAngle(double rotation)
{
    return std::fmod(rotation, 90.0) == 0.0;
}

int planRendererSide(int side)
{
    return side == FixtureModelSpec::NOT_INITIALISED || side <= 0 ? PLAN_RENDERER_FALLBACK_SIDE : side;
}

QSize planRendererSize(const QSize& size)
{
    return QSize(planRendererSide(size.width()), planRendererSide(size.height()));
}

double planRendererLevelOfDetail(const QPainter* painter)
{
    const double lod = QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter->worldTransform());
    return lod > 0 ? lod : 1.0;
}

double planRendererPolygonArea(const QPolygonF& polygon)
{
    double twice = 0;
    for (qsizetype i = 0, n = polygon.size(); i < n; ++i) {
        const QPointF& a = polygon[i];
        const QPointF& b = polygon[(i + 1) % n];
        twice += a.x() * b.y() - b.x() * a.y();
    }
    return std::abs(twice) / 2;
}

// Changes the pen only where it differs: the painter's saved states share it, and a change
// would copy it for every item painted.
void planRendererSetPen(QPen& pen, const QColor& colour, double width)
{
    if (pen.style() != Qt::SolidLine)
        pen.setStyle(Qt::SolidLine);
    if (pen.capStyle() != Qt::SquareCap)
        pen.setCapStyle(Qt::SquareCap);
    if (pen.joinStyle() != Qt::MiterJoin)
        pen.setJoinStyle(Qt::MiterJoin);
    if (pen.color() != colour)
        pen.setColor(colour);
    if (pen.widthF() != width)
        pen.setWidthF(width);
}

// At most this many outlines are kept for one brush: a composite fixture keeps one for each
// cell; a larger matrix strokes the rest as it always did.
constexpr size_t PLAN_RENDERER_KEPT_OUTLINES = 16;

bool planRendererSameRect(const QRectF& a, const QRectF& b)
{
    // QRectF's == forgives small differences; a kept outline is only the same for the
    // very same rectangle.
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

// Whether the raster engine strokes a pen of this width through its general stroker (and
// fills the outline that makes) rather than through its one-pixel line drawer. Answered
// only for an unturned square on an image or a window: a turned one, or another engine
// (a printer, a picture), keeps the painter's own stroke.
bool planRendererGeneralStroke(QPainter* painter, double width)
{
    if (width <= 0 || !painter->paintEngine() || painter->paintEngine()->type() != QPaintEngine::Raster)
        return false;
    const QTransform& device = painter->deviceTransform();
    if (device.type() > QTransform::TxScale)
        return false;
    qreal scale = 1;
    const bool uniform = qt_scaleForTransform(device, &scale);
    return uniform && width * scale > 1;
}

} // namespace

// --- ElementColourState --------------------------------------------------------------

void ElementColourState::updateFrom(const FeedbackElement& element)
{
    intensity = element.intensity();
    std::tie(colourTemperature, temperatureValid) = element.colourTemperature();
    if (element.hasBeamColour()) {
        colour = element.beamColour();
        colourValid = true;
    } else {
        std::tie(colour, colourValid) = element.mixedColour();
    }
    if (intensity == 0) {
        displayColour = QColor(Qt::black);
        return;
    }
    QColor shown;
    if (colourValid && colour.isValid()) {
        shown = colour;
    } else if (temperatureValid) {
        // 0 is amber-orange, 50 white, 100 sky blue.
        const double x = colourTemperature / 50.0;
        shown = QColor::fromRgbF(float(std::min(1.0, 2.0 - x)), float(1.0 - 0.5 * std::abs(1.0 - x)),
                                 float(std::min(1.0, x)), 1.0f);
    } else {
        shown = QColor(Qt::white);
    }
    if (intensity < 100)
        shown = QColor(shown.red() * intensity / 100, shown.green() * intensity / 100, shown.blue() * intensity / 100,
                       255);
    displayColour = shown;
}

// --- Brushes -------------------------------------------------------------------------

PlanFixtureBrush::PlanFixtureBrush() : m_pen(QBrush(Qt::black), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin) {}

void PlanFixtureBrush::setFromInstance(const FixtureInstance&) {}

void PlanFixtureBrush::setShape(int) {}

void PlanFixtureBrush::paintDecoration(QPainter*, const PlanFixtureOptions&) {}

void PlanFixtureBrush::setColour(const QColor& colour)
{
    m_pen = QPen(QBrush(colour.isValid() ? colour : QColor(Qt::black)), 0, Qt::SolidLine, Qt::SquareCap,
                 Qt::BevelJoin);
}

void PlanFixtureBrush::setHighlightColour(const QColor& colour)
{
    planRendererHighlightColour() = colour;
}

QColor PlanFixtureBrush::highlightColour()
{
    return planRendererHighlightColour();
}

void ZelvoPlanFixture::setFromInstance(const FixtureInstance& instance)
{
    setShape(instance.shape);
}

void ZelvoPlanFixture::setColour(const QColor& colour)
{
    if (!colour.isValid()) {
        m_fill = QColor(Qt::white);
        return;
    }
    m_fill = QColor::fromRgbF(0.25f * colour.redF() + 0.75f, 0.25f * colour.greenF() + 0.75f,
                              0.25f * colour.blueF() + 0.75f, 1.0f);
}

void ZelvoPlanFixture::setShapeFromType(const FixtureModel& model)
{
    setShape(model.spec.shape == FixtureModelSpec::Circular ? CIRCULAR : SQUARE);
}

void ZelvoPlanFixture::addShape(const QRectF& rect, QPainterPath& path) const
{
    if (m_shape == CIRCULAR)
        path.addEllipse(rect);
    else
        path.addRect(rect);
}

void ZelvoPlanFixture::drawInnerHighlight(QPainter* painter, const QRectF& rect, const PlanFixtureOptions& options,
                                          bool circular)
{
    const double lod = options.levelOfDetail;
    planRendererSetPen(m_highlightPen, options.selection, Korvel::dpiScaled(3) / lod);
    painter->setPen(m_highlightPen);
    painter->setBrush(Qt::NoBrush);
    const double inset = 1.0 / lod;
    const QRectF inner = rect.adjusted(inset, inset, -inset, -inset);
    if (circular)
        painter->drawEllipse(inner);
    else
        painter->drawRect(inner);
}

const QPainterPath* ZelvoPlanFixture::outlineStroke(const QRectF& rect, double width)
{
    if (width != m_outlineStrokeWidth) {
        m_outlineStrokes.clear();
        m_outlineStrokeWidth = width;
    }
    auto kept = std::find_if(m_outlineStrokes.begin(), m_outlineStrokes.end(),
                             [&](const OutlineStroke& stroke) { return planRendererSameRect(stroke.rect, rect); });
    if (kept == m_outlineStrokes.end()) {
        if (m_outlineStrokes.size() < PLAN_RENDERER_KEPT_OUTLINES && !rect.isNull())
            m_outlineStrokes.push_back({rect, QPainterPath(), false});
        return nullptr;
    }
    if (!kept->made) {
        // The same corners in the same order as the painter's own rectangle, stroked with
        // the same pen, give the outline the painter would make.
        QPainterPath outline;
        outline.moveTo(rect.x(), rect.y());
        outline.lineTo(rect.x() + rect.width(), rect.y());
        outline.lineTo(rect.x() + rect.width(), rect.y() + rect.height());
        outline.lineTo(rect.x(), rect.y() + rect.height());
        outline.lineTo(rect.x(), rect.y());
        kept->path = QPainterPathStroker(m_outlinePen).createStroke(outline);
        kept->made = true;
    }
    return &kept->path;
}

void ZelvoPlanFixture::drawOutline(QPainter* painter, const QRectF& rect, const PlanFixtureOptions& options,
                                   bool circular, const QColor& colour)
{
    const double width = Korvel::dpiScaled(1) / options.levelOfDetail;
    planRendererSetPen(m_outlinePen, colour, width);
    if (!circular && planRendererGeneralStroke(painter, width)) {
        if (const QPainterPath* stroke = outlineStroke(rect, width)) {
            if (m_outlineBrush.style() != Qt::SolidPattern || m_outlineBrush.color() != colour)
                m_outlineBrush = QBrush(colour);
            painter->fillPath(*stroke, m_outlineBrush);
            return;
        }
    }
    painter->setPen(m_outlinePen);
    painter->setBrush(Qt::NoBrush);
    if (circular)
        painter->drawEllipse(rect);
    else
        painter->drawRect(rect);
}

namespace {

// The fill of an element: its live colour, the selection's colour, the space's tint or white.
const QColor& planRendererFill(const PlanFixtureOptions& options, const ElementColourState& state,
                               const QColor& tint)
{
    if (options.flags & PlanFixtureOptions::Live)
        return state.displayColour;
    if (options.flags & PlanFixtureOptions::Selected)
        return options.selection;
    if ((options.flags & PlanFixtureOptions::UseBrushFill) && tint.isValid())
        return tint;
    static const QColor white(Qt::white);
    return white;
}

// The pixels of a square drawn with a one-pixel outline, as the painter lays them out: its
// outline falls on the pixel to the right of and below each edge, so the square covers the
// columns from the one its left edge lies in to the one its right edge lies in.
QRect planRendererPixelSquare(const QRectF& device)
{
    return QRect(QPoint(int(std::floor(device.left())), int(std::floor(device.top()))),
                 QPoint(int(std::floor(device.right())), int(std::floor(device.bottom()))));
}

// Fills the band of the given width just inside the rectangle, in four rectangles that
// never cover a pixel twice (so that a faded item blends each pixel once).
void planRendererFillBand(QPainter* painter, const QRect& outer, int width, const QColor& colour)
{
    const int w = std::min(width, (std::min(outer.width(), outer.height()) + 1) / 2);
    if (w <= 0)
        return;
    painter->fillRect(QRect(outer.left(), outer.top(), outer.width(), w), colour);
    painter->fillRect(QRect(outer.left(), outer.bottom() - w + 1, outer.width(), w), colour);
    const int middle = outer.height() - 2 * w;
    if (middle > 0) {
        painter->fillRect(QRect(outer.left(), outer.top() + w, w, middle), colour);
        painter->fillRect(QRect(outer.right() - w + 1, outer.top() + w, w, middle), colour);
    }
}

// Pictures of small elements, kept for each shape, size, place within the pixel and colours:
// a plan shows hundreds of elements of one size in a handful of colours, and copying a
// picture costs far less than filling and stroking an antialiased circle, or filling a
// square's outline, ring and inside row by row. Circles are antialiased as the painter draws
// them; squares are whole pixels.
struct PlanCirclePictureKey
{
    int shape;
    int width;
    int height;
    int offset;
    QRgb fill;
    QRgb outline;
    QRgb ring;
    bool operator==(const PlanCirclePictureKey&) const = default;
};

struct PlanCirclePictureHash
{
    size_t operator()(const PlanCirclePictureKey& key) const
    {
        size_t h = size_t(key.width) * 1000003u ^ size_t(key.height) * 7919u ^ size_t(key.offset) ^
                   size_t(key.shape) << 20;
        for (const QRgb value : {key.fill, key.outline, key.ring})
            h = h * 1000003u ^ value;
        return h;
    }
};

// Elements larger than this many device pixels are drawn as they are.
constexpr double PLAN_RENDERER_PICTURE_SIDE = 48.0;
// Steps of a pixel a circle's place and size are rounded to in its picture.
constexpr int PLAN_RENDERER_PICTURE_STEPS = 8;
// Pictures kept; a plan whose live colours run past it starts a new set.
constexpr size_t PLAN_RENDERER_KEPT_PICTURES = 2048;

std::unordered_map<PlanCirclePictureKey, QImage, PlanCirclePictureHash>& planRendererCirclePictures()
{
    static std::unordered_map<PlanCirclePictureKey, QImage, PlanCirclePictureHash> pictures;
    return pictures;
}

// The picture of a small circle at its device rectangle, and where it goes in the device.
const QImage& planRendererCirclePicture(const QRectF& device, const QColor& fill, const QColor& outline,
                                        double outlineWidth, const QColor& ring, double ringWidth, QPoint& at)
{
    // The picture starts a pixel left of and above the circle's outline, at a whole pixel;
    // the circle's place within it is rounded to an eighth of a pixel.
    const double steps = PLAN_RENDERER_PICTURE_STEPS;
    const int x0 = int(std::floor(device.left() - 0.5)) - 1;
    const int y0 = int(std::floor(device.top() - 0.5)) - 1;
    const int fx = std::clamp(int(std::lround((device.left() - x0) * steps)), 0, 3 * int(steps));
    const int fy = std::clamp(int(std::lround((device.top() - y0) * steps)), 0, 3 * int(steps));
    const int w = int(std::lround(device.width() * steps));
    const int h = int(std::lround(device.height() * steps));
    // The outline's width in eighths of a pixel.
    const int pen = int(std::lround(outlineWidth * 8));
    const PlanCirclePictureKey key{1,           w,
                                   h,           (pen << 12) | (fx * 64 + fy),
                                   fill.rgba(), outline.rgba(),
                                   ring.isValid() ? ring.rgba() : 0u};
    auto& pictures = planRendererCirclePictures();
    auto found = pictures.find(key);
    if (found == pictures.end()) {
        if (pictures.size() >= PLAN_RENDERER_KEPT_PICTURES)
            pictures.clear();
        const QRectF circle(fx / steps, fy / steps, w / steps, h / steps);
        QImage picture(int(std::ceil(circle.right() + 1.5)), int(std::ceil(circle.bottom() + 1.5)),
                       QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter own(&picture);
        own.setRenderHint(QPainter::Antialiasing, true);
        own.setPen(Qt::NoPen);
        own.setBrush(fill);
        own.drawEllipse(circle);
        own.setBrush(Qt::NoBrush);
        if (ring.isValid() && ringWidth > 0) {
            own.setPen(QPen(ring, ringWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            own.drawEllipse(circle.adjusted(1, 1, -1, -1));
        }
        if (outline.isValid()) {
            own.setPen(QPen(outline, pen / 8.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            own.drawEllipse(circle);
        }
        own.end();
        found = pictures.emplace(key, std::move(picture)).first;
    }
    at = QPoint(x0, y0);
    return found->second;
}

void planRendererPaintCirclePicture(QPainter* painter, const QRectF& device, const QColor& fill,
                                    const QColor& outline, double outlineWidth, const QColor& ring, double ringWidth)
{
    QPoint at;
    const QImage& picture = planRendererCirclePicture(device, fill, outline, outlineWidth, ring, ringWidth, at);
    painter->drawImage(at, picture);
}

// A square of whole pixels: its one-pixel outline, a ring of ringWidth pixels inside it and
// its fill.
void planRendererPaintSquarePicture(QPainter* painter, const QRect& outer, const QColor& fill, const QColor& outline,
                                    const QColor& ring, int ringWidth)
{
    const PlanCirclePictureKey key{0,           outer.width(),  outer.height(), ringWidth,
                                   fill.rgba(), outline.rgba(), ring.isValid() ? ring.rgba() : 0u};
    auto& pictures = planRendererCirclePictures();
    auto found = pictures.find(key);
    if (found == pictures.end()) {
        if (pictures.size() >= PLAN_RENDERER_KEPT_PICTURES)
            pictures.clear();
        const bool opaque = fill.alpha() == 255 && outline.alpha() == 255 && (ringWidth == 0 || ring.alpha() == 255);
        QImage picture(outer.size(), opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
        const QRgb colours[3] = {qPremultiply(outline.rgba()), qPremultiply(ring.rgba()), qPremultiply(fill.rgba())};
        const int w = outer.width();
        const int h = outer.height();
        for (int y = 0; y < h; ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < w; ++x) {
                // How far the pixel lies inside the square's edge: 0 the outline, then the
                // ring, then the fill.
                const int depth = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
                line[x] = colours[depth == 0 ? 0 : depth <= ringWidth ? 1 : 2];
            }
        }
        found = pictures.emplace(key, std::move(picture)).first;
    }
    painter->drawImage(outer.topLeft(), found->second);
}

} // namespace

void ZelvoPlanFixture::paintElement(QPainter* painter, const PlanFixtureOptions& options,
                                    const ElementColourState& state)
{
    const bool wasAntialiased = painter->testRenderHint(QPainter::Antialiasing);
    const bool circular = m_shape == CIRCULAR;
    const bool antialiased = circular || !planRendererRightAngle(options.rotation);
    if (antialiased != wasAntialiased)
        painter->setRenderHint(QPainter::Antialiasing, antialiased);
    const bool cell = options.flags & PlanFixtureOptions::CompositeCell;
    const bool large = !cell || std::min(options.size.width(), options.size.height()) * options.levelOfDetail >=
                                    PLAN_RENDERER_SMALL_CELL;
    const QRectF rect(options.position, options.size);

    const QColor& fill = planRendererFill(options, state, m_fill);
    // Every drawing below sets the pen and brush it needs: a plan paints thousands of
    // these, and each change of the painter's state costs more than the tiny shapes.
    if (circular && large) {
        if (m_fillBrush.style() != Qt::SolidPattern || m_fillBrush.color() != fill)
            m_fillBrush = QBrush(fill);
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_fillBrush);
        painter->drawEllipse(rect);
    } else {
        painter->fillRect(rect, fill);
    }

    const uint32_t selectedBit = cell ? PlanFixtureOptions::ElementSelected : PlanFixtureOptions::Selected;
    if ((options.flags & selectedBit) && (options.flags & PlanFixtureOptions::Live))
        drawInnerHighlight(painter, rect, options, circular);
    const bool hovered = !cell && (options.flags & PlanFixtureOptions::Hovered);
    const bool bare = circular && !cell && !hovered && (options.flags & PlanFixtureOptions::Live) &&
                      std::min(options.size.width(), options.size.height()) * options.levelOfDetail <
                          PLAN_RENDERER_BARE_LIVE_SIDE;
    if (large && !bare)
        drawOutline(painter, rect, options, circular, hovered ? planRendererHighlightColour() : QColor(Qt::black));
    if (antialiased != wasAntialiased)
        painter->setRenderHint(QPainter::Antialiasing, wasAntialiased);
}

namespace {

// The device rectangle the raster engine fills for a rectangle under a transformation that
// only moves or scales: mapped the way the engine maps it, so that its rounding to pixels is
// the engine's.
QRectF planRendererDeviceRect(const QTransform& toDevice, const QRectF& rect)
{
    switch (toDevice.type()) {
    case QTransform::TxNone:
        return rect;
    case QTransform::TxTranslate:
        return rect.translated(toDevice.dx(), toDevice.dy());
    default:
        return toDevice.mapRect(rect);
    }
}

} // namespace

bool ZelvoPlanFixture::paintElementAligned(QPainter* painter, const QTransform& toDevice,
                                           const PlanFixtureOptions& options, const ElementColourState& state)
{
    if ((options.flags & PlanFixtureOptions::CompositeCell) || toDevice.type() > QTransform::TxScale)
        return false;
    qreal scale = 1;
    if (!qt_scaleForTransform(toDevice, &scale))
        return false;
    const double width = Korvel::dpiScaled(1) / options.levelOfDetail;
    const QRectF rect(options.position, options.size);
    const bool selectedLive = (options.flags & PlanFixtureOptions::Selected) && (options.flags & PlanFixtureOptions::Live);
    const bool hovered = options.flags & PlanFixtureOptions::Hovered;
    const QColor& fill = planRendererFill(options, state, m_fill);
    const QColor& outline = hovered ? planRendererHighlightColour() : QColor(Qt::black);
    const bool wasAntialiased = painter->testRenderHint(QPainter::Antialiasing);
    if (wasAntialiased)
        painter->setRenderHint(QPainter::Antialiasing, false);

    bool painted = false;
    if (width * scale < PLAN_RENDERER_ONE_PIXEL_OUTLINE) {
        // A one-pixel outline: the square in whole pixels (fill, selection ring, outline), the
        // circle from its picture. An element a few pixels wide keeps its live colour in sight:
        // the ring narrows to one pixel, and where no ring fits the outline takes the
        // selection's colour.
        const QRectF device = planRendererDeviceRect(toDevice, rect);
        const QColor& highlight = options.selection;
        if (m_shape == CIRCULAR) {
            if (std::max(device.width(), device.height()) <= PLAN_RENDERER_PICTURE_SIDE) {
                const double ringWidth = std::min(3.0, std::min(device.width(), device.height()) / 4);
                const bool ring = selectedLive && ringWidth >= 1;
                const bool bare = (options.flags & PlanFixtureOptions::Live) && !selectedLive && !hovered &&
                                  std::min(device.width(), device.height()) < PLAN_RENDERER_BARE_LIVE_SIDE;
                const QColor& edge = bare ? QColor() : selectedLive && !ring && !hovered ? highlight : outline;
                planRendererPaintCirclePicture(painter, device, fill, edge, width * scale, ring ? highlight : QColor(),
                                               ringWidth);
                painted = true;
            }
        } else {
            const QRect outer = planRendererPixelSquare(device);
            const QRect inner = outer.adjusted(1, 1, -1, -1);
            const int ring = selectedLive ? std::clamp((std::min(inner.width(), inner.height()) - 1) / 2, 0, 2) : 0;
            const QColor& edge = selectedLive && ring == 0 && !hovered ? highlight : outline;
            if (inner.isEmpty()) {
                // Two pixels or less: the colour shows where it is live, the outline where not.
                painter->fillRect(outer, (options.flags & PlanFixtureOptions::Live) ? fill : edge);
            } else if (std::max(outer.width(), outer.height()) <= PLAN_RENDERER_PICTURE_SIDE) {
                planRendererPaintSquarePicture(painter, outer, fill, edge, ring > 0 ? highlight : QColor(), ring);
            } else if (painter->opacity() >= 1.0) {
                // Opaque: each colour over the one before, the fewest fills.
                painter->fillRect(outer, edge);
                if (ring > 0)
                    painter->fillRect(inner, highlight);
                painter->fillRect(inner.adjusted(ring, ring, -ring, -ring), fill);
            } else {
                // Faded: each pixel is blended once.
                planRendererFillBand(painter, outer, 1, edge);
                if (ring > 0)
                    planRendererFillBand(painter, inner, ring, highlight);
                painter->fillRect(inner.adjusted(ring, ring, -ring, -ring), fill);
            }
            painted = true;
        }
    } else if (m_shape != CIRCULAR && !selectedLive && rect.width() > width && rect.height() > width) {
        painter->fillRect(planRendererDeviceRect(toDevice, rect), fill);
        // The outline is the band between the square grown and shrunk by half the pen width,
        // as the stroke of a square cap and mitered corners covers it, in four rectangles.
        const double half = width / 2;
        const QRectF outer = planRendererDeviceRect(toDevice, rect.adjusted(-half, -half, half, half));
        const QRectF inner = planRendererDeviceRect(toDevice, rect.adjusted(half, half, -half, -half));
        painter->fillRect(QRectF(outer.topLeft(), QPointF(outer.right(), inner.top())), outline);
        painter->fillRect(QRectF(QPointF(outer.left(), inner.bottom()), outer.bottomRight()), outline);
        painter->fillRect(QRectF(QPointF(outer.left(), inner.top()), inner.bottomLeft()), outline);
        painter->fillRect(QRectF(inner.topRight(), QPointF(outer.right(), inner.bottom())), outline);
        painted = true;
    }
    if (wasAntialiased)
        painter->setRenderHint(QPainter::Antialiasing, true);
    return painted;
}

// --- PlanPixelPainter ----------------------------------------------------------------

namespace {

// A premultiplied pixel times alpha / 255, rounded, in two channels at a time.
inline uint32_t planPixelMultiply(uint32_t pixel, uint32_t alpha)
{
    uint32_t redBlue = (pixel & 0x00ff00ffu) * alpha;
    redBlue = ((redBlue + ((redBlue >> 8) & 0x00ff00ffu) + 0x00800080u) >> 8) & 0x00ff00ffu;
    uint32_t alphaGreen = ((pixel >> 8) & 0x00ff00ffu) * alpha;
    alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0x00ff00ffu) + 0x00800080u) & 0xff00ff00u;
    return redBlue | alphaGreen;
}

// A premultiplied pixel laid over another.
inline uint32_t planPixelOver(uint32_t source, uint32_t destination)
{
    const uint32_t alpha = source >> 24;
    if (alpha == 255)
        return source;
    return source + planPixelMultiply(destination, 255 - alpha);
}

} // namespace

PlanPixelPainter::PlanPixelPainter(QImage& image, double scale, const QPointF& offset, const QColor& selection)
    // The bits the image's painter paints into: the image is not shared while it is painted
    // on, and reading them so never copies it.
    : m_bits(const_cast<uchar*>(image.constBits())), m_stride(image.bytesPerLine()), m_scale(scale),
      m_offset(offset), m_selection(selection), m_highlight(planRendererHighlightColour())
{
}

QRectF PlanPixelPainter::deviceRect(const QRectF& rect) const
{
    return QRectF(rect.x() * m_scale + m_offset.x(), rect.y() * m_scale + m_offset.y(), rect.width() * m_scale,
                  rect.height() * m_scale);
}

QRect PlanPixelPainter::area(const PlanPixelLook& look) const
{
    // A circle's antialiased edge reaches half a pixel past its rectangle, a square's outline
    // the pixel below and right of its edges.
    const QRectF device = deviceRect(look.rect);
    return QRect(QPoint(int(std::floor(device.left())) - 1, int(std::floor(device.top())) - 1),
                 QPoint(int(std::floor(device.right())) + 1, int(std::floor(device.bottom())) + 1));
}

void PlanPixelPainter::fillSpan(int y, int left, int right, const QRect& clip, QRgb colour, uint32_t alpha)
{
    left = std::max(left, clip.left());
    right = std::min(right, clip.right());
    if (left > right)
        return;
    auto* line = reinterpret_cast<uint32_t*>(m_bits + y * m_stride);
    const uint32_t source = alpha == 255 ? colour : planPixelMultiply(colour, alpha);
    if (source >> 24 == 255) {
        std::fill(line + left, line + right + 1, source);
        return;
    }
    for (int x = left; x <= right; ++x)
        line[x] = planPixelOver(source, line[x]);
}

void PlanPixelPainter::blendPicture(const QImage& picture, const QPoint& at, const QRect& clip, uint32_t alpha)
{
    const QRect area = QRect(at, picture.size()) & clip;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* from = reinterpret_cast<const uint32_t*>(picture.constScanLine(y - at.y())) - at.x();
        auto* line = reinterpret_cast<uint32_t*>(m_bits + y * m_stride);
        for (int x = area.left(); x <= area.right(); ++x) {
            uint32_t source = from[x];
            if (source == 0)
                continue;
            if (alpha != 255)
                source = planPixelMultiply(source, alpha);
            line[x] = planPixelOver(source, line[x]);
        }
    }
}

bool PlanPixelPainter::paint(const PlanPixelLook& look, const QRect& clip)
{
    // The choices of paintElementAligned for a one-pixel outline.
    const QRectF device = deviceRect(look.rect);
    const bool live = look.flags & PlanFixtureOptions::Live;
    const bool selectedLive = live && (look.flags & PlanFixtureOptions::Selected);
    const bool hovered = look.flags & PlanFixtureOptions::Hovered;
    const bool selectedFill = !live && (look.flags & PlanFixtureOptions::Selected);
    const uint32_t alpha = look.opacity >= 1.0f ? 255u : uint32_t(std::lround(look.opacity * 255.0f));
    if (look.circular) {
        if (std::max(device.width(), device.height()) > PLAN_RENDERER_PICTURE_SIDE)
            return false;
        if (!area(look).intersects(clip))
            return true;
        const double ringWidth = std::min(3.0, std::min(device.width(), device.height()) / 4);
        const bool ring = selectedLive && ringWidth >= 1;
        const bool bare = live && !selectedLive && !hovered &&
                          std::min(device.width(), device.height()) < PLAN_RENDERER_BARE_LIVE_SIDE;
        const QColor black(Qt::black);
        const QColor& outline = hovered ? m_highlight : black;
        const QColor& edge = bare ? QColor() : selectedLive && !ring && !hovered ? m_selection : outline;
        QPoint at;
        const QImage& picture =
            planRendererCirclePicture(device, selectedFill ? m_selection : QColor::fromRgba(look.fill), edge,
                                      Korvel::dpiScaled(1), ring ? m_selection : QColor(), ringWidth, at);
        blendPicture(picture, at, clip, alpha);
        return true;
    }
    const QRect outer = planRendererPixelSquare(device) & clip;
    if (outer.isEmpty())
        return true;
    const QRect square = planRendererPixelSquare(device);
    const QRect inner = square.adjusted(1, 1, -1, -1);
    const int ring = selectedLive ? std::clamp((std::min(inner.width(), inner.height()) - 1) / 2, 0, 2) : 0;
    const QRgb black = 0xff000000u;
    const QRgb outline = hovered ? qPremultiply(m_highlight.rgba()) : black;
    const QRgb selection = qPremultiply(m_selection.rgba());
    const QRgb edge = selectedLive && ring == 0 && !hovered ? selection : outline;
    const QRgb fill = selectedFill ? selection : qPremultiply(look.fill);
    if (inner.isEmpty()) {
        // Two pixels or less: the colour shows where it is live, the outline where not.
        for (int y = outer.top(); y <= outer.bottom(); ++y)
            fillSpan(y, outer.left(), outer.right(), clip, live ? fill : edge, alpha);
        return true;
    }
    // Row by row, each pixel once: the outline on the square's edge, the ring the given
    // number of pixels inside it, the fill within.
    const int left = square.left();
    const int right = square.right();
    for (int y = outer.top(); y <= outer.bottom(); ++y) {
        const int depth = std::min(y - square.top(), square.bottom() - y);
        if (depth == 0) {
            fillSpan(y, left, right, clip, edge, alpha);
            continue;
        }
        fillSpan(y, left, left, clip, edge, alpha);
        fillSpan(y, right, right, clip, edge, alpha);
        if (depth <= ring) {
            fillSpan(y, left + 1, right - 1, clip, selection, alpha);
            continue;
        }
        // depth > ring: the ring's columns, then the fill between.
        const int ringEnd = std::min(left + ring, right - 1);
        const int ringStart = std::max(right - ring, ringEnd + 1);
        if (ring > 0) {
            fillSpan(y, left + 1, ringEnd, clip, selection, alpha);
            fillSpan(y, ringStart, right - 1, clip, selection, alpha);
        }
        fillSpan(y, ringEnd + 1, ringStart - 1, clip, fill, alpha);
    }
    return true;
}

void ZelvoPlanFixture::paintDecoration(QPainter* painter, const PlanFixtureOptions& options)
{
    const bool wasAntialiased = painter->testRenderHint(QPainter::Antialiasing);
    const bool antialiased = !planRendererRightAngle(options.rotation);
    if (antialiased && !wasAntialiased)
        painter->setRenderHint(QPainter::Antialiasing, true);
    bool ring = false;
    if ((options.flags & PlanFixtureOptions::Selected) && (options.flags & PlanFixtureOptions::Live)) {
        drawInnerHighlight(painter, options.rect, options, false);
        ring = true;
    }
    const bool small = std::min(options.size.width(), options.size.height()) * options.levelOfDetail <
                       PLAN_RENDERER_SMALL_CELL;
    if (options.flags & PlanFixtureOptions::Hovered)
        drawOutline(painter, options.rect, options, false, planRendererHighlightColour());
    else if (ring || small)
        drawOutline(painter, options.rect, options, false, QColor(Qt::black));
    if (antialiased && !wasAntialiased)
        painter->setRenderHint(QPainter::Antialiasing, false);
}

// --- PlanFixtureRenderer -------------------------------------------------------------

PlanFixtureRenderer::PlanFixtureRenderer(PlanFeedback* feedback, PlanFixture* owner)
    : m_feedback(feedback), m_owner(owner)
{
}

PlanFixtureOptions PlanFixtureRenderer::itemOptions(const QPalette& palette, bool selected, bool selectable,
                                                    bool turned) const
{
    PlanFixtureOptions options;
    options.flags = PlanFixtureOptions::UseBrushFill;
    if (selectable)
        options.flags |= PlanFixtureOptions::Selectable;
    if (selected)
        options.flags |= PlanFixtureOptions::Selected;
    if (m_live)
        options.flags |= PlanFixtureOptions::Live;
    if (m_highlight == HIGHLIGHT_HOVERED)
        options.flags |= PlanFixtureOptions::Hovered;
    options.rotation = m_owner && turned ? m_owner->rotation() : 0.0;
    options.levelOfDetail = 1;
    options.selection = palette.color(QPalette::Highlight);
    return options;
}

void PlanFixtureRenderer::paintItem(QPainter* painter, const QPalette& palette, bool selected, bool selectable)
{
    paint(painter, itemOptions(palette, selected, selectable));
}

bool PlanFixtureRenderer::paintItemAligned(QPainter* painter, const QTransform& toDevice, const QPalette& palette,
                                           bool selected, bool selectable)
{
    return paintAligned(painter, toDevice, itemOptions(palette, selected, selectable, false));
}

void PlanFixtureRenderer::setFeedbackEnabled(bool enabled)
{
    if (enabled == m_live)
        return;
    if (m_owner)
        m_owner->prepareGeometryChange();
    m_live = enabled;
    updateFeedback(true);
    if (m_owner)
        m_owner->repaint();
}

void PlanFixtureRenderer::setInstance(const FixtureInstance& instance)
{
    m_brush->setFromInstance(instance);
    const auto space = Archive::get<Space>(instance.location.spaceId);
    const QRgb rgba = space ? space->colour : 0;
    m_brush->setColour(rgba == 0 ? QColor() : QColor::fromRgba(rgba));
    resize(QSize(instance.width, instance.height));
}

// --- SimplePlanFixture ---------------------------------------------------------------

template <class Brush>
SimplePlanFixture<Brush>::SimplePlanFixture(PlanFeedback* feedback, PlanFixture* owner)
    : PlanFixtureRenderer(feedback, owner)
{
    m_brush = &m_ownBrush;
}

template <class Brush>
void SimplePlanFixture<Brush>::setLayout(const FixtureModel& model, const QSize& planSize,
                                         const std::vector<Archive::ObjectId>* elementIds)
{
    m_ownBrush.setShapeFromType(model);
    m_kind = model.spec.modelClass;
    resize(planSize);
    if (elementIds) {
        m_elementId = elementIds->empty() ? -1 : int32_t(elementIds->front());
        m_lastChangeCount = 0;
        m_state = ElementColourState();
    }
}

template <class Brush>
void SimplePlanFixture<Brush>::resize(const QSize& planSize)
{
    const QSize size = planRendererSize(planSize);
    m_rect = QRectF(-size.width() / 2.0, -size.height() / 2.0, size.width(), size.height());
    m_outline = QPainterPath();
    m_ownBrush.addShape(m_rect, m_outline);
}

template <class Brush>
int32_t SimplePlanFixture<Brush>::elementAt(const QPointF&, const QTransform&) const
{
    return m_elementId;
}

template <class Brush>
FeedbackElementBits SimplePlanFixture<Brush>::elementsInRect(const QRectF&, const QTransform&, int) const
{
    FeedbackElementBits bits;
    if (m_elementId >= 0 && m_elementId < FEEDBACK_MAX_ELEMENTS)
        bits.set(size_t(m_elementId));
    return bits;
}

template <class Brush>
bool SimplePlanFixture<Brush>::updateFeedback(bool force)
{
    if (!m_live || !m_feedback || m_elementId < 0)
        return false;
    FeedbackElement* element = m_feedback->element(m_elementId);
    if (!element)
        return false;
    const uint32_t count = element->changeCount();
    if (count == m_lastChangeCount && !force)
        return false;
    m_lastChangeCount = count;
    element->refresh();
    m_state.updateFrom(*element);
    return true;
}

template <class Brush>
void SimplePlanFixture<Brush>::paint(QPainter* painter, const PlanFixtureOptions& options)
{
    PlanFixtureOptions own = options;
    own.rect = m_rect;
    own.position = m_rect.topLeft();
    own.size = m_rect.size();
    own.levelOfDetail = planRendererLevelOfDetail(painter);
    m_ownBrush.paintElement(painter, own, m_state);
}

template <class Brush>
bool SimplePlanFixture<Brush>::paintAligned(QPainter* painter, const QTransform& toDevice,
                                            const PlanFixtureOptions& options)
{
    PlanFixtureOptions own = options;
    own.rect = m_rect;
    own.position = m_rect.topLeft();
    own.size = m_rect.size();
    const double lod = QStyleOptionGraphicsItem::levelOfDetailFromTransform(toDevice);
    own.levelOfDetail = lod > 0 ? lod : 1.0;
    return m_ownBrush.paintElementAligned(painter, toDevice, own, m_state);
}

template <class Brush>
bool SimplePlanFixture<Brush>::pixelLook(PlanPixelLook& look, bool selected) const
{
    look.rect = m_rect;
    look.circular = m_ownBrush.shape() == Brush::CIRCULAR;
    look.flags = (selected ? uint32_t(PlanFixtureOptions::Selected) : 0u) |
                 (m_live ? uint32_t(PlanFixtureOptions::Live) : 0u) |
                 (m_highlight == HIGHLIGHT_HOVERED ? uint32_t(PlanFixtureOptions::Hovered) : 0u);
    // The fill planRendererFill gives but for the selection's, which the paint knows.
    const QColor& tint = m_ownBrush.fill();
    look.fill = m_live ? m_state.displayColour.rgba() : tint.isValid() ? tint.rgba() : qRgba(255, 255, 255, 255);
    look.drawable = true;
    return true;
}

// --- CompositePlanFixture ------------------------------------------------------------

template <class Brush>
CompositePlanFixture<Brush>::CompositePlanFixture(PlanFeedback* feedback, PlanFixture* owner)
    : PlanFixtureRenderer(feedback, owner)
{
    m_brush = &m_ownBrush;
}

template <class Brush>
void CompositePlanFixture<Brush>::setLayout(const FixtureModel& model, const QSize& planSize,
                                            const std::vector<Archive::ObjectId>* elementIds)
{
    m_ownBrush.setShapeFromType(model);
    m_kind = model.spec.modelClass;
    m_cells = model.spec.geometry;
    resize(planSize);
    if (elementIds) {
        m_elementIds.assign(elementIds->begin(), elementIds->end());
        m_lastChangeCounts.assign(m_elementIds.size(), 0);
        m_states.assign(m_elementIds.size(), ElementColourState());
    }
}

template <class Brush>
QRectF CompositePlanFixture<Brush>::cellRect(size_t cell, bool truncate) const
{
    const auto [x, y] = m_cells[cell];
    double left = m_rect.left() + m_cellSize.width() * double(x) / 65536.0;
    double top = m_rect.top() + m_cellSize.height() * double(y) / 65536.0;
    if (truncate) {
        left = std::trunc(left);
        top = std::trunc(top);
    }
    return QRectF(QPointF(left, top), QSizeF(m_cellSize));
}

template <class Brush>
void CompositePlanFixture<Brush>::resize(const QSize& planSize)
{
    m_cellSize = planRendererSize(planSize);
    m_outline = QPainterPath();
    for (const auto& [x, y] : m_cells) {
        const QRectF cell(m_cellSize.width() * double(x) / 65536.0, m_cellSize.height() * double(y) / 65536.0,
                          m_cellSize.width(), m_cellSize.height());
        m_ownBrush.addShape(cell, m_outline);
    }
    m_rect = m_outline.boundingRect();
    const QPointF shift(-m_rect.width() / 2, -m_rect.height() / 2);
    m_rect.translate(shift);
    m_outline.translate(shift);
}

template <class Brush>
int32_t CompositePlanFixture<Brush>::elementAt(const QPointF& scenePoint, const QTransform& sceneTransform) const
{
    const QPointF point = sceneTransform.inverted().map(scenePoint);
    for (size_t i = 0; i < m_cells.size(); ++i) {
        if (cellRect(i, true).contains(point))
            return i < m_elementIds.size() ? int32_t(m_elementIds[i]) : -1;
    }
    return -1;
}

template <class Brush>
FeedbackElementBits CompositePlanFixture<Brush>::elementsInRect(const QRectF& sceneRect,
                                                                const QTransform& sceneTransform, int mode) const
{
    FeedbackElementBits bits;
    const QPolygonF area(sceneRect);
    for (size_t i = 0; i < m_cells.size() && i < m_elementIds.size(); ++i) {
        const int32_t id = m_elementIds[i];
        if (id < 0 || id >= FEEDBACK_MAX_ELEMENTS)
            continue;
        const QRectF cell = cellRect(i, false);
        bool hit = false;
        if (mode == 0) {
            hit = sceneRect.contains(sceneTransform.map(cell.topLeft())) &&
                  sceneRect.contains(sceneTransform.map(cell.topRight())) &&
                  sceneRect.contains(sceneTransform.map(cell.bottomLeft())) &&
                  sceneRect.contains(sceneTransform.map(cell.bottomRight()));
        } else {
            hit = planRendererPolygonArea(sceneTransform.map(QPolygonF(cell)).intersected(area)) > 0;
        }
        if (hit)
            bits.set(size_t(id));
    }
    return bits;
}

template <class Brush>
bool CompositePlanFixture<Brush>::updateFeedback(bool force)
{
    if (!m_live || !m_feedback)
        return false;
    bool changed = false;
    for (size_t i = 0; i < m_elementIds.size(); ++i) {
        FeedbackElement* element = m_feedback->element(m_elementIds[i]);
        if (!element)
            continue;
        const uint32_t count = element->changeCount();
        if (count == m_lastChangeCounts[i] && !force)
            continue;
        m_lastChangeCounts[i] = count;
        element->refresh();
        m_states[i].updateFrom(*element);
        changed = true;
    }
    return changed;
}

template <class Brush>
void CompositePlanFixture<Brush>::paint(QPainter* painter, const PlanFixtureOptions& options)
{
    static const ElementColourState dark;
    PlanFixtureOptions cell = options;
    cell.rect = m_rect;
    cell.size = QSizeF(m_cellSize);
    cell.levelOfDetail = planRendererLevelOfDetail(painter);
    const uint32_t baseFlags = options.flags | PlanFixtureOptions::CompositeCell;
    const bool perElement = (options.flags & PlanFixtureOptions::Selectable) && !m_elementIds.empty() && m_owner &&
                            m_owner->elementsSelectable();
    const QPointF origin = m_rect.topLeft();
    // Every cell asks for the same antialiasing: set once, not toggled per cell, since each
    // change makes the raster engine rebuild its clip.
    const bool wasAntialiased = painter->testRenderHint(QPainter::Antialiasing);
    const bool antialiased = m_ownBrush.shape() == Brush::CIRCULAR || !planRendererRightAngle(options.rotation);
    if (antialiased != wasAntialiased)
        painter->setRenderHint(QPainter::Antialiasing, antialiased);
    for (size_t i = 0; i < m_cells.size(); ++i) {
        cell.flags = baseFlags;
        if (perElement && i < m_elementIds.size() && m_owner->isElementSelected(m_elementIds[i]))
            cell.flags |= PlanFixtureOptions::ElementSelected;
        const auto [x, y] = m_cells[i];
        cell.position = origin + QPointF(m_cellSize.width() * double(x) / 65536.0,
                                         m_cellSize.height() * double(y) / 65536.0);
        m_ownBrush.paintElement(painter, cell, m_live && i < m_states.size() ? m_states[i] : dark);
    }
    // The decoration finds the antialiasing it would have found after the cells had put
    // theirs back, except that it is left on where the decoration turns it on anyway.
    const bool decorationAntialiased = wasAntialiased || !planRendererRightAngle(options.rotation);
    if (antialiased != decorationAntialiased)
        painter->setRenderHint(QPainter::Antialiasing, decorationAntialiased);
    cell.flags = options.flags;
    cell.position = QPointF(0, 0);
    m_ownBrush.paintDecoration(painter, cell);
    if (decorationAntialiased != wasAntialiased)
        painter->setRenderHint(QPainter::Antialiasing, wasAntialiased);
}

template class SimplePlanFixture<ZelvoPlanFixture>;
template class CompositePlanFixture<ZelvoPlanFixture>;
