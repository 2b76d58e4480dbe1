#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QtCore/QLineF>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QFont>
#include <QtGui/QPalette>
#include <QtWidgets/QStyle>

#include "event/instance.h"
#include "views/view_header.h"
#include "views/view_layout.h"

class QPainter;

namespace Scheduling {

class ViewTransform;

namespace Views {
class GuideGeometry;
class Item;
class ItemCache;
class SpanGeometry;
} // namespace Views

// Paints a calendar view: fixes what is painted and in which order, and turns logical
// positions into pixels; every stroke is virtual so that a renderer can restyle it.
class AbstractRenderer
{
public:
    AbstractRenderer();
    virtual ~AbstractRenderer();

    virtual void paintBackground(QPainter& painter, const QRectF& rect);
    virtual void paintMajorLines(QPainter& painter, const std::vector<QLineF>& lines);
    virtual void paintMinorLines(QPainter& painter, const std::vector<QLineF>& lines);
    virtual void paintArea0(QPainter&, const QRectF&) {}
    virtual void paintArea1(QPainter&, const QRectF&) {}
    virtual void paintArea2(QPainter&, const QRectF&) {}
    virtual void paintArea3(QPainter&, const QRectF&) {}
    virtual void paintArea4(QPainter&, const QRectF&) {}
    virtual void paintArea6(QPainter&, const QRectF&) {}
    // Also area kind 5.
    virtual void paintHeaderBackground(QPainter& painter, const QRectF& rect);
    virtual void paintCustomArea(QPainter&, int, const QRectF&) {}
    virtual void paintLabel0(QPainter& painter, const ViewLayout::Label& label, const QPointF& point);
    virtual void paintLabel1(QPainter&, const ViewLayout::Label&, const QPointF&) {}
    virtual void paintCustomLabel(QPainter& painter, const ViewLayout::Label& label, int kind, const QPointF& point);
    virtual double labelMargin() const { return 0.0; }
    virtual void paintHeaderSeparator(QPainter& painter, const QLineF& line);
    // The kind of a grid line or header separator: major, or minor for a minor section.
    enum LineKind
    {
        MajorLine = 0,
        MinorLine = 1,
    };
    // The same with the line kind of the section that starts there. The default paints
    // it as the plain separator.
    virtual void paintHeaderSeparator(QPainter& painter, const QLineF& line, int kind);
    virtual void paintHeaderSection(QPainter& painter, const std::vector<ViewHeader::Label>& labels, const QRectF& rect,
                                    int orientation);
    virtual void paintItem(QPainter& painter, const QRectF& rect, uint8_t paintState, const Instance* instance);
    // One piece of an instance; renderers that draw a piece cut at the edge of what is
    // shown differently from a whole one read the piece kind here. The default paints it as
    // paintItem does.
    virtual void paintItemPiece(QPainter& painter, const QRectF& rect, const Views::Item& item);
    virtual void paintPreview(QPainter& painter, const QRectF& rect, bool accepted);
    // The whole text of a label the piece in the rectangle shows cut short, for its tool
    // tip; empty where everything it shows is whole (the default draws no labels).
    virtual QString cutShortText(const QRectF&, const Views::Item&) const { return QString(); }
    virtual void paintGuide(QPainter&, const QLineF&, QStyle::State) {}
    virtual void paletteChanged() {}
    virtual QFont labelFont(int kind) const;

    int orientation() const;
    void setViewTransform(std::shared_ptr<ViewTransform> transform);
    const std::shared_ptr<ViewTransform>& viewTransform() const { return m_transform; }
    void setPalette(const QPalette& palette);
    const QPalette& palette() const { return m_palette; }

    // The passes, each on the content rectangle (the viewport minus the headers).
    void paintLayout(QPainter& painter, const QRectF& rect, const ViewLayout& layout);
    void paintItems(QPainter& painter, const QRectF& rect, const Views::ItemCache& items);
    // Where the item's piece is drawn in the viewport; none where its lane does not fit.
    std::optional<QRectF> pieceRect(const Views::Item& item, const Views::ItemCache& items) const;
    void paintPreviewPass(QPainter& painter, const QRectF& rect, const Views::SpanGeometry& span);
    void paintGuides(QPainter& painter, const QRectF& rect, const Views::GuideGeometry& guides);
    // One header in the part of the viewport reserved for it.
    void paintHeader(QPainter& painter, const QRectF& area, const ViewHeader& header);

private:
    void paintAreas(QPainter& painter, const QRectF& rect, const ViewLayout& layout, int layer);

    QPalette m_palette;
    std::shared_ptr<ViewTransform> m_transform;
};

// The default look every view starts with.
class BasicRenderer : public AbstractRenderer
{
};

} // namespace Scheduling
