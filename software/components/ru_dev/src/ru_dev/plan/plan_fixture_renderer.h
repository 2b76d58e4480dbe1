#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <QtCore/QPointF>
#include <QtCore/QRect>
#include <QtCore/QRectF>
#include <QtCore/QSize>
#include <QtCore/QSizeF>
#include <QtGui/QBrush>
#include <QtGui/QColor>
#include <QtGui/QPainterPath>
#include <QtGui/QPalette>
#include <QtGui/QPen>
#include <QtGui/QRgb>
#include <QtGui/QTransform>

#include "archive/archive_ids.h"
#include "ru_dev/plan/feedback_element.h"

class FixtureInstance;
class FixtureModel;
class PlanFeedback;
class PlanFixture;
class QImage;
class QPainter;

// The live colour of one drawn element, as the renderers keep it between refreshes.
struct ElementColourState
{
    uint8_t intensity = 0;
    uint8_t colourTemperature = 0;
    bool temperatureValid = false;
    QColor colour;
    bool colourValid = false;
    QColor displayColour = QColor(Qt::black);

    // Takes the element's state and works out the colour that is painted.
    void updateFrom(const FeedbackElement& element);
};

// What one paint of a fixture or of one of its cells needs to know.
struct PlanFixtureOptions
{
    enum Flag : uint32_t
    {
        Selectable = 0x1,
        Selected = 0x2,
        ElementSelected = 0x4,
        CompositeCell = 0x8,
        UseBrushFill = 0x20,
        Live = 0x80,
        Hovered = 0x200,
    };

    QRectF rect;
    QPointF position;
    QSizeF size;
    double rotation = 0;
    double levelOfDetail = 1;
    // The palette's highlight: the selection's colour.
    QColor selection;
    uint32_t flags = 0;
};

// An unturned single-shape fixture as the plan's fixture layer draws it straight into the
// pixels of an image: taken from the fixture after each change it reports, so that a repaint
// of thousands of fixtures reads one small record for each and calls nothing per fixture.
struct PlanPixelLook
{
    // The element's rectangle in the scene.
    QRectF rect;
    // The live colour where live, else the space's tint or white; a selected fixture that is
    // not live is filled with the selection's colour, which the paint gives.
    QRgb fill = 0;
    // PlanFixtureOptions' Selected, Live and Hovered.
    uint32_t flags = 0;
    float opacity = 1;
    bool circular = false;
    // Whether the fixture can be drawn this way at all.
    bool drawable = false;
};

// Draws fixtures straight into the pixels of a 32-bit image (premultiplied or opaque), for a
// plan shown at a zoom where a fixture's outline is one device pixel: what paintElementAligned
// paints with a painter, pixel for pixel, but without a painter call per fixture. A plan
// shown whole paints thousands of fixtures a few pixels wide, where each painter call costs
// more than the pixels it lays.
class PlanPixelPainter
{
public:
    // An outline narrower than this many device pixels is laid one pixel wide (a screen of
    // 100 or 120 dots per inch asks for 1.04 or 1.25): the painter would lay it one or two
    // pixels wide by where each edge falls.
    static constexpr double ONE_PIXEL_OUTLINE = 1.5;

    // scale and offset map the scene to the image's pixels; selection is the palette's
    // highlight.
    PlanPixelPainter(QImage& image, double scale, const QPointF& offset, const QColor& selection);

    // The pixels a drawing of the fixture may change.
    QRect area(const PlanPixelLook& look) const;
    // Draws the fixture, cut to clip (in the image's pixels, within the image). False, with
    // nothing drawn, for what only the painter draws: a circle larger than its kept pictures.
    bool paint(const PlanPixelLook& look, const QRect& clip);

private:
    QRectF deviceRect(const QRectF& rect) const;
    void fillSpan(int y, int left, int right, const QRect& clip, QRgb colour, uint32_t alpha);
    void blendPicture(const QImage& picture, const QPoint& at, const QRect& clip, uint32_t alpha);

    uchar* m_bits = nullptr;
    qsizetype m_stride = 0;
    double m_scale = 1;
    QPointF m_offset;
    QColor m_selection;
    QColor m_highlight;
};

// How a fixture's cells and outlines are painted. The base paints nothing.
class PlanFixtureBrush
{
public:
    PlanFixtureBrush();
    virtual ~PlanFixtureBrush() = default;

    virtual void setFromInstance(const FixtureInstance& instance);
    virtual void setShape(int shape);
    virtual void paintDecoration(QPainter* painter, const PlanFixtureOptions& options);
    virtual void setColour(const QColor& colour);

    const QPen& pen() const { return m_pen; }

    // The colour hovered fixtures are outlined in; the canvas sets the theme's.
    static void setHighlightColour(const QColor& colour);
    static QColor highlightColour();

protected:
    QPen m_pen;
};

// The plan's brush: a square or circular shape filled with the space's tint.
class ZelvoPlanFixture : public PlanFixtureBrush
{
public:
    static constexpr int SQUARE = 0;
    static constexpr int CIRCULAR = 1;

    void setFromInstance(const FixtureInstance& instance) override;
    void setShape(int shape) override { m_shape = shape == CIRCULAR ? CIRCULAR : SQUARE; }
    void paintDecoration(QPainter* painter, const PlanFixtureOptions& options) override;
    // A quarter of the colour over white; white for an invalid colour.
    void setColour(const QColor& colour) override;

    void paintElement(QPainter* painter, const PlanFixtureOptions& options, const ElementColourState& state);
    // paintElement for a whole unturned element on a painter without a transformation, where
    // toDevice maps the element to device pixels: a square's fill, selection ring and outline
    // as rectangles of pixels, a small circle from a kept picture. With a one-pixel outline
    // this is also the plan's simpler drawing at low detail (a selected live element keeps its
    // colour in sight); an outline under one and a half pixels counts as one. False (nothing
    // painted) for what only paintElement draws: cells, turned elements, large circles, and a
    // selected live square or a circle whose outline is wider.
    bool paintElementAligned(QPainter* painter, const QTransform& toDevice, const PlanFixtureOptions& options,
                             const ElementColourState& state);
    void addShape(const QRectF& rect, QPainterPath& path) const;
    void setShapeFromType(const FixtureModel& model);

    int shape() const { return m_shape; }
    const QColor& fill() const { return m_fill; }

private:
    void drawInnerHighlight(QPainter* painter, const QRectF& rect, const PlanFixtureOptions& options, bool circular);
    void drawOutline(QPainter* painter, const QRectF& rect, const PlanFixtureOptions& options, bool circular,
                     const QColor& colour);
    const QPainterPath* outlineStroke(const QRectF& rect, double width);

    // The outline of a square as the painter's general stroker makes it, kept for each
    // rectangle and pen width painted: stroking is a large part of a plan's frame, and a
    // shape of one size at one zoom gives the same outline every time. It is made at the
    // second paint at one zoom, so that a running zoom, which paints each zoom once, makes
    // none.
    struct OutlineStroke
    {
        QRectF rect;
        QPainterPath path;
        bool made = false;
    };

    int m_shape = SQUARE;
    QColor m_fill;
    // Reused by every paint so that painting allocates no pens.
    QPen m_outlinePen;
    QPen m_highlightPen;
    QBrush m_fillBrush;
    QBrush m_outlineBrush;
    double m_outlineStrokeWidth = 0;
    std::vector<OutlineStroke> m_outlineStrokes;
};

// Geometry, hit testing and painting of one fixture item, with its live colours.
class PlanFixtureRenderer
{
public:
    static constexpr int HIGHLIGHT_NONE = 0;
    static constexpr int HIGHLIGHT_HOVERED = 3;

    PlanFixtureRenderer(PlanFeedback* feedback, PlanFixture* owner);
    virtual ~PlanFixtureRenderer() = default;
    PlanFixtureRenderer(const PlanFixtureRenderer&) = delete;
    PlanFixtureRenderer& operator=(const PlanFixtureRenderer&) = delete;

    // elementIds may be null (a preview without a fixture).
    virtual void setLayout(const FixtureModel& model, const QSize& planSize,
                           const std::vector<Archive::ObjectId>* elementIds) = 0;
    virtual void resize(const QSize& planSize) = 0;
    virtual bool isComposite() const = 0;
    virtual int32_t elementAt(const QPointF& scenePoint, const QTransform& sceneTransform) const = 0;
    // Mode 0: cells wholly inside; mode 1: cells that overlap the rectangle.
    virtual FeedbackElementBits elementsInRect(const QRectF& sceneRect, const QTransform& sceneTransform,
                                               int mode) const = 0;
    virtual bool updateFeedback(bool force) = 0;
    virtual void paint(QPainter* painter, const PlanFixtureOptions& options) = 0;
    // paint on a painter without a transformation, for a fixture that toDevice maps to the
    // device unturned; false (nothing painted) where only paint can.
    virtual bool paintAligned(QPainter*, const QTransform&, const PlanFixtureOptions&) { return false; }
    // The look the fixture layer draws straight into an image's pixels, with the selected look
    // given; false where the fixture cannot be drawn that way (cells).
    virtual bool pixelLook(PlanPixelLook&, bool) const { return false; }

    QRectF boundingRect() const { return m_live ? m_rect.adjusted(-1, -1, 1, 1) : m_rect; }
    const QPainterPath& outline() const { return m_outline; }
    void paintItem(QPainter* painter, const QPalette& palette, bool selected, bool selectable);
    bool paintItemAligned(QPainter* painter, const QTransform& toDevice, const QPalette& palette, bool selected,
                          bool selectable);
    void setFeedbackEnabled(bool enabled);
    void setInstance(const FixtureInstance& instance);

    bool feedbackEnabled() const { return m_live; }
    int highlightMode() const { return m_highlight; }
    void setHighlightMode(int mode) { m_highlight = mode; }
    int32_t kind() const { return m_kind; }
    PlanFixtureBrush* brush() const { return m_brush; }
    PlanFixture* owner() const { return m_owner; }

protected:
    // The options an item is painted with: its selection, live colour, hover and turn (left
    // at none for an item painted unturned).
    PlanFixtureOptions itemOptions(const QPalette& palette, bool selected, bool selectable, bool turned = true) const;

    PlanFeedback* m_feedback = nullptr;
    int32_t m_kind = 0;
    QRectF m_rect;
    QPainterPath m_outline;
    bool m_live = false;
    int m_highlight = HIGHLIGHT_NONE;
    PlanFixtureBrush* m_brush = nullptr;
    PlanFixture* m_owner = nullptr;
};

// A fixture drawn as one shape with one live colour.
template <class Brush>
class SimplePlanFixture : public PlanFixtureRenderer
{
public:
    SimplePlanFixture(PlanFeedback* feedback, PlanFixture* owner);

    void setLayout(const FixtureModel& model, const QSize& planSize,
                   const std::vector<Archive::ObjectId>* elementIds) override;
    void resize(const QSize& planSize) override;
    bool isComposite() const override { return false; }
    int32_t elementAt(const QPointF& scenePoint, const QTransform& sceneTransform) const override;
    FeedbackElementBits elementsInRect(const QRectF& sceneRect, const QTransform& sceneTransform,
                                       int mode) const override;
    bool updateFeedback(bool force) override;
    void paint(QPainter* painter, const PlanFixtureOptions& options) override;
    bool paintAligned(QPainter* painter, const QTransform& toDevice, const PlanFixtureOptions& options) override;
    bool pixelLook(PlanPixelLook& look, bool selected) const override;

    Brush& ownBrush() { return m_ownBrush; }
    int32_t elementId() const { return m_elementId; }
    const ElementColourState& colourState() const { return m_state; }

private:
    Brush m_ownBrush;
    int32_t m_elementId = -1;
    uint32_t m_lastChangeCount = 0;
    ElementColourState m_state;
};

// A fixture drawn as equal cells, one per element (pixels of a strip or a matrix).
template <class Brush>
class CompositePlanFixture : public PlanFixtureRenderer
{
public:
    CompositePlanFixture(PlanFeedback* feedback, PlanFixture* owner);

    void setLayout(const FixtureModel& model, const QSize& planSize,
                   const std::vector<Archive::ObjectId>* elementIds) override;
    void resize(const QSize& planSize) override;
    bool isComposite() const override { return true; }
    int32_t elementAt(const QPointF& scenePoint, const QTransform& sceneTransform) const override;
    FeedbackElementBits elementsInRect(const QRectF& sceneRect, const QTransform& sceneTransform,
                                       int mode) const override;
    bool updateFeedback(bool force) override;
    void paint(QPainter* painter, const PlanFixtureOptions& options) override;

    Brush& ownBrush() { return m_ownBrush; }
    const std::vector<std::pair<int32_t, int32_t>>& cells() const { return m_cells; }
    QSize cellSize() const { return m_cellSize; }
    const std::vector<int32_t>& elementIds() const { return m_elementIds; }
    const ElementColourState& colourState(size_t cell) const { return m_states.at(cell); }

private:
    QRectF cellRect(size_t cell, bool truncate) const;

    Brush m_ownBrush;
    std::vector<std::pair<int32_t, int32_t>> m_cells;
    QSize m_cellSize;
    std::vector<int32_t> m_elementIds;
    std::vector<uint32_t> m_lastChangeCounts;
    std::vector<ElementColourState> m_states;
};

extern template class SimplePlanFixture<ZelvoPlanFixture>;
extern template class CompositePlanFixture<ZelvoPlanFixture>;
