#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include "views/abstract_renderer.h"
#include "views/view_header.h"
#include "views/view_transform.h"

using namespace Scheduling;

namespace {

// Counts what the passes hand to the strokes.
class CountingRenderer : public BasicRenderer
{
public:
    void paintHeaderBackground(QPainter&, const QRectF&) override { ++headerBackgrounds; }
    void paintHeaderSection(QPainter&, const std::vector<ViewHeader::Label>&, const QRectF& rect, int) override
    {
        sections.push_back(rect);
    }
    void paintHeaderSeparator(QPainter&, const QLineF&) override { ++separators; }
    void paintMajorLines(QPainter&, const std::vector<QLineF>& lines) override { majorLines = lines; }
    void paintLabel0(QPainter&, const ViewLayout::Label&, const QPointF& point) override { labels.push_back(point); }

    int headerBackgrounds = 0;
    int separators = 0;
    std::vector<QRectF> sections;
    std::vector<QLineF> majorLines;
    std::vector<QPointF> labels;
};

struct Canvas
{
    Canvas() : image(200, 200, QImage::Format_RGB32), painter(&image) {}
    QImage image;
    QPainter painter;
};

} // namespace

TEST(RendererTest, HeaderWithoutSectionsPaintsOnlyItsBackground)
{
    Canvas canvas;
    CountingRenderer renderer;
    ViewHeader header(1);
    header.setExtent(20);
    renderer.paintHeader(canvas.painter, QRectF(0, 0, 200, 200), header);
    EXPECT_EQ(renderer.headerBackgrounds, 1);
    EXPECT_TRUE(renderer.sections.empty());
    EXPECT_EQ(renderer.separators, 0);
}

TEST(RendererTest, HeaderSectionsRunToTheNextSectionAndTheFarEdge)
{
    Canvas canvas;
    CountingRenderer renderer;
    auto transform = std::make_shared<ViewTransform>(2);
    QTransform t;
    t.scale(50, 1);
    transform->setTransform(t);
    renderer.setViewTransform(transform);
    ViewHeader header(1);
    header.setExtent(20);
    for (int column : {0, 1, 2})
        header.addSection({column, {}, false});
    renderer.paintHeader(canvas.painter, QRectF(30, 0, 170, 200), header);
    ASSERT_EQ(renderer.sections.size(), 3u);
    EXPECT_EQ(renderer.sections[0], QRectF(30, 0, 50, 20));
    EXPECT_EQ(renderer.sections[2], QRectF(130, 0, 70, 20));
    EXPECT_EQ(renderer.separators, 2);
}

TEST(RendererTest, LinesOnePixelPastTheEdgeAndLabelsOutsideTheRectangle)
{
    Canvas canvas;
    CountingRenderer renderer;
    auto transform = std::make_shared<ViewTransform>(2);
    QTransform t;
    t.scale(10, 10);
    transform->setTransform(t);
    renderer.setViewTransform(transform);
    ViewLayout layout;
    // A 100 x 100 rectangle: a line at 100 lies one pixel past its last pixel row.
    layout.majorRows = {5, 10, 11};
    layout.majorColumns = {10};
    ViewLayout::Label inside;
    inside.position = QPoint(9, 9);
    ViewLayout::Label outside;
    outside.position = QPoint(11, 0);
    layout.labels = {inside, outside};
    renderer.paintLayout(canvas.painter, QRectF(0, 0, 100, 100), layout);
    ASSERT_EQ(renderer.majorLines.size(), 3u);
    EXPECT_EQ(renderer.majorLines[1], QLineF(0, 100, 100, 100));
    EXPECT_EQ(renderer.majorLines[2], QLineF(100, 0, 100, 100));
    ASSERT_EQ(renderer.labels.size(), 1u) << "an anchor outside the rectangle is not drawn";
    EXPECT_EQ(renderer.labels[0], QPointF(90, 90));
}

TEST(ViewLayoutTest, StepsAndHeaderLines)
{
    ViewLayout layout;
    layout.addMajorRows(10, 3);
    EXPECT_EQ(layout.majorRows, (std::vector<int>{3, 6, 9}));
    layout.addMajorColumns(3, 0);
    EXPECT_EQ(layout.majorColumns, (std::vector<int>{1, 2}));
    ViewHeader left(2);
    left.addSection({0, {}, false});
    left.addSection({15, {}, true});
    layout.addHeaderLines(left);
    EXPECT_EQ(layout.majorRows.back(), 0);
    EXPECT_EQ(layout.minorRows, (std::vector<int>{15}));
}
