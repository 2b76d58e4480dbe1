/*
 * Checks painting helpers by drawing into images and reading the pixels back, along with the
 * scaling of lengths by screen resolution. The text tests divide an image into bands one line
 * spacing high and ask which of them hold ink, which shows how many lines were drawn and where.
 * The brush tests look at the tile's pixels and at the use counts of a texture cache that equal
 * brushes share.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include "korvel_widgets/painting/painting_utils.h"

namespace {

TEST(DpiScaling, NinetySixDpiLeavesLengthsAlone)
{
    // The attribute belongs to the whole application, so its value is kept and put back for the
    // checks and tests that follow.
    const bool was = QCoreApplication::testAttribute(Qt::AA_Use96Dpi);
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);
    EXPECT_EQ(Korvel::logicalDpi(), 96);
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi, was);
    // The test screen is a 96 dpi screen, so lengths are kept as designed.
    EXPECT_DOUBLE_EQ(Korvel::dpiScaled(10), 10.0 * Korvel::logicalDpi() / 96.0);
    // Holds only when the screen reports 96 dpi; the check above holds at any resolution.
    EXPECT_DOUBLE_EQ(Korvel::dpiScaled(10), 10.0);
}

// Text drawn black on white into an image of the rectangle plus room below it.
class ElidedTextTest : public ::testing::Test
{
protected:
    // The two limits are separate: rectLines sets the height of the rectangle, maxLines the count
    // passed to the function. The image is six lines high and wider than the rectangle, so ink
    // outside it can be seen. The painter ends on return, before the image is read.
    void draw(const QString& text, int flags, int maxLines, int rectLines)
    {
        image = QImage(300, int(spacing() * 6), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        rect = QRectF(0, 0, 200, spacing() * rectLines);
        drawElidedText(&painter, rect, text, flags, maxLines);
    }

    // Taken from the same font the painter uses, so bands and drawn lines agree. It may be
    // fractional.
    qreal spacing() const { return QFontMetricsF(font).lineSpacing(); }

    // True when some pixel of the line band at this index is not white.
    bool bandHasInk(int line) const
    {
        const int top = int(line * spacing());
        // The bottom row is excluded and equals the next band's top, so no row belongs to two
        // bands even when the spacing is fractional. The clamp keeps pixel() inside the image.
        const int bottom = std::min(image.height(), int((line + 1) * spacing()));
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    return true;
            }
        }
        return false;
    }

    QFont font = QFont(QStringLiteral("DejaVu Sans"), 10);
    QImage image;
    QRectF rect;
    const QString longText = QStringLiteral(
        "one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen "
        "seventeen eighteen nineteen twenty twentyone twentytwo twentythree twentyfour twentyfive");
};

TEST_F(ElidedTextTest, RectangleLowerThanOneLineStillGetsOneLine)
{
    image = QImage(300, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    // Half a line of height would round down to no lines at all; one must be drawn all the same.
    drawElidedText(&painter, QRectF(0, 0, 200, spacing() / 2), longText, Qt::AlignLeft, 3);
    painter.end();
    EXPECT_TRUE(bandHasInk(0));
}

TEST_F(ElidedTextTest, FiveLinesOfTextInThreeLinesEndInAnEllipsis)
{
    // Up to ten lines are allowed, but the rectangle has room for three, so the height is what
    // limits the text.
    draw(longText, Qt::AlignLeft | Qt::AlignTop, 10, 3);
    EXPECT_TRUE(bandHasInk(0));
    EXPECT_TRUE(bandHasInk(1));
    EXPECT_TRUE(bandHasInk(2));
    EXPECT_FALSE(bandHasInk(3));

    // The third line is the rest of the text from its start, elided to the width.
    QTextLayout layout(longText, font);
    // Repeats the word wrapping on its own to find where the third line starts; the text from
    // there on is what has to be elided.
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (int i = 0; i < 3; ++i)
        layout.createLine().setLineWidth(rect.width());
    layout.endLayout();
    const QString rest = longText.mid(layout.lineAt(2).textStart());
    const QString elided = QFontMetricsF(font).elidedText(rest, Qt::ElideRight, rect.width());
    // Makes sure the rest really is too long for one line; otherwise the image comparison could
    // pass with no ellipsis drawn.
    EXPECT_TRUE(elided.endsWith(QChar(0x2026)));

    QImage expected(image.size(), QImage::Format_RGB32);
    expected.fill(Qt::white);
    QPainter painter(&expected);
    painter.setFont(font);
    painter.drawText(QRectF(0, 2 * spacing(), rect.width(), spacing()), Qt::AlignLeft, elided);
    painter.end();
    // One row is left out at each end, because the expected image lacks the second line, whose ink
    // could reach into the edge of this band.
    const int top = int(2 * spacing()) + 1;
    const int bottom = int(3 * spacing()) - 1;
    EXPECT_EQ(image.copy(0, top, image.width(), bottom - top), expected.copy(0, top, image.width(), bottom - top));
}

TEST_F(ElidedTextTest, ShortLineAlignedToTheBottomSitsOnTheLastLine)
{
    // One line in a rectangle of three: aligned to the bottom it starts two line spacings down, in
    // band 2.
    draw(QStringLiteral("short"), Qt::AlignLeft | Qt::AlignBottom, 3, 3);
    EXPECT_FALSE(bandHasInk(0));
    EXPECT_FALSE(bandHasInk(1));
    EXPECT_TRUE(bandHasInk(2));
}

TEST_F(ElidedTextTest, VerticallyCentredLineSitsInTheMiddle)
{
    // Two spare lines are split evenly, so the text starts one spacing down, in band 1.
    draw(QStringLiteral("short"), Qt::AlignLeft | Qt::AlignVCenter, 3, 3);
    EXPECT_FALSE(bandHasInk(0));
    EXPECT_TRUE(bandHasInk(1));
    EXPECT_FALSE(bandHasInk(3));
}

TEST(CheckerboardBrushTest, TileHasTwoSquaresOfEachColour)
{
    const CheckerboardBrush brush = Korvel::checkerboardBrush(4);
    const QImage tile = brush.brush().texture().toImage();
    // A square of 4 gives a tile of 8 by 8, the smallest that repeats without a seam. Squares on a
    // diagonal share a colour.
    ASSERT_EQ(tile.size(), QSize(8, 8));
    EXPECT_EQ(tile.pixel(0, 0), qRgb(192, 192, 192));
    EXPECT_EQ(tile.pixel(3, 3), qRgb(192, 192, 192));
    EXPECT_EQ(tile.pixel(4, 0), qRgb(128, 128, 128));
    EXPECT_EQ(tile.pixel(0, 4), qRgb(128, 128, 128));
    EXPECT_EQ(tile.pixel(4, 4), qRgb(192, 192, 192));
    EXPECT_EQ(tile.pixel(7, 7), qRgb(192, 192, 192));
}

TEST(CheckerboardBrushTest, EqualBrushesShareOneTextureFreedWithTheLast)
{
    const QColor background(10, 20, 30);
    const QColor squares(200, 210, 220);
    // Brushes alive elsewhere may already hold textures, so the counts are compared with this
    // starting value.
    const int before = CheckerboardBrush::cachedTextureCount();
    {
        CheckerboardBrush first(background, squares, 6);
        CheckerboardBrush second(background, squares, 6);
        EXPECT_EQ(CheckerboardBrush::cachedTextureCount(), before + 1);
        EXPECT_EQ(CheckerboardBrush::textureUseCount(background, squares, 6), 2);
        // Equal cache keys mean both brushes hold the very same pixmap, not two with equal pixels.
        EXPECT_EQ(first.brush().texture().cacheKey(), second.brush().texture().cacheKey());
        {
            // Only the square size differs, 7 instead of 6, and that is enough for a texture of
            // its own.
            CheckerboardBrush other(background, squares, 7);
            EXPECT_EQ(CheckerboardBrush::cachedTextureCount(), before + 2);
            CheckerboardBrush copy = other;
            // A copy counts as a further user without adding a texture. When both leave the scope
            // the count falls to 0.
            EXPECT_EQ(CheckerboardBrush::textureUseCount(background, squares, 7), 2);
        }
        EXPECT_EQ(CheckerboardBrush::textureUseCount(background, squares, 7), 0);
    }
    EXPECT_EQ(CheckerboardBrush::cachedTextureCount(), before);
    EXPECT_EQ(CheckerboardBrush::textureUseCount(background, squares, 6), 0);
}

} // namespace
