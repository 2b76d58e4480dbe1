/*
 * Checks how an Image gets its pixel planes and where fitRect places a rectangle on a target. An
 * image either allocates one zeroed plane from a width, a height and a format, or borrows planes
 * that stay the caller's. Both ways answer arguments they refuse with a null image, which reports
 * no planes. Copies point at the same bytes as their source. fitRect overwrites the rectangle it
 * is given, so its tests work on copies and compare position and size afterwards.
 */
#include "core/fit_rect.h"
#include "core/image.h"

#include <gtest/gtest.h>

#include <QtCore/QRectF>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace image_test {

TEST(Image, AllocatingConstruction)
{
    // Rows are padded to 4 bytes: 5 pixels of 8 bits are 40 bits, which take two words, so 8
    // bytes. The limits are probed from several sides. A width of 0x04000000 at 32 bits makes 2^31
    // bits, one more than a signed 32-bit count holds. Nine rows of 0x0FFFFFFC bytes make
    // 2415919068 bytes, while eight would stay below 2^31. One pixel by 0x10000000 rows is refused
    // although it needs only 1 GiB, so a total below 2 GB is not enough to be accepted.
    const struct
    {
        const char* what;
        int32_t width;
        int32_t height;
        int32_t format;
        bool null;
        int32_t bytesPerLine;
        // What a reader measures the plane's bytes by before the image is made.
        int64_t rowBytes;
    } cases[] = {
        {"8-bit, 3 wide: rows padded to a word", 3, 2, 24, false, 4, 4},
        {"8-bit, 4 wide", 4, 2, 24, false, 4, 4},
        {"8-bit, 5 wide", 5, 1, 24, false, 8, 8},
        {"32-bit, 3 wide", 3, 2, 4, false, 12, 12},
        {"32-bit with alpha", 7, 3, 5, false, 28, 28},
        {"no width", 0, 5, 4, true, 0, 0},
        {"no height", 5, 0, 4, true, 0, 20},
        {"negative width", -1, 5, 4, true, 0, 0},
        {"negative height", 5, -1, 24, true, 0, 8},
        {"unknown format", 3, 3, 7, true, 0, 0},
        {"no format", 3, 3, 0, true, 0, 0},
        {"planar formats do not allocate", 3, 3, 25, true, 0, 0},
        {"too many rows", 1, 0x10000000, 24, true, 0, 4},
        {"the widest row, too many of them", 0x03FFFFFF, 9, 4, true, 0, 0x0FFFFFFC},
        {"a row too wide for its padding", 0x04000000, 1, 4, true, 0, 0},
        {"more than 2 GB in all", 65536, 65536, 4, true, 0, 262144},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        // rowBytes sees width and format but no height, so images refused for their height still
        // expect a length here: 5 wide in format 24 gives 8 even with height -1.
        EXPECT_EQ(Image::rowBytes(row.width, row.format), row.rowBytes);
        const Image image(row.width, row.height, row.format);
        EXPECT_EQ(image.isNull(), row.null);
        if (row.null) {
            EXPECT_EQ(image.planeCount(), 0);
            EXPECT_EQ(image.planeData(0), nullptr);
            EXPECT_EQ(image.planeSize(0), 0);
            // A refused image forgets the format it was asked for and reports 0.
            EXPECT_EQ(image.format(), 0);
            continue;
        }
        EXPECT_EQ(image.planeCount(), 1);
        EXPECT_EQ(image.width(), row.width);
        EXPECT_EQ(image.height(), row.height);
        EXPECT_EQ(image.format(), row.format);
        EXPECT_EQ(image.bytesPerLine(0), row.bytesPerLine);
        // Widened before the multiplication, so the expected size is not computed in 32 bits.
        EXPECT_EQ(image.planeSize(0), int64_t(row.height) * row.bytesPerLine);
        const uint8_t* data = image.planeData(0);
        // ASSERT leaves the test on null, because the scan below reads through the pointer.
        ASSERT_NE(data, nullptr);
        // The padding is zeroed as well: for 3 by 2 at 8 bits the scan covers 8 bytes, of which 6
        // are pixels.
        EXPECT_TRUE(std::all_of(data, data + image.planeSize(0), [](uint8_t byte) { return byte == 0; }));
    }
}

TEST(Image, CopiesShareThePixels)
{
    const Image original(4, 4, Image::FormatArgb32);
    const Image copy = original;
    ASSERT_EQ(copy.planeData(0), original.planeData(0));
    // Writing works through a const Image: const covers the image object, not the bytes its plane
    // pointer leads to.
    copy.planeData(0)[5] = 0xAB;
    EXPECT_EQ(original.planeData(0)[5], 0xAB);

    Image assigned;
    assigned = original;
    EXPECT_EQ(assigned.planeData(0), original.planeData(0));
}

TEST(Image, DefaultImageIsEmpty)
{
    const Image image;
    EXPECT_TRUE(image.isNull());
    EXPECT_EQ(image.planeCount(), 0);
    EXPECT_EQ(image.planeData(0), nullptr);
    EXPECT_EQ(image.planeSize(0), 0);
    EXPECT_EQ(image.bytesPerLine(0), 0);
    // Default images do not share internals with each other.
    EXPECT_EQ(image.width(), 0);
}

TEST(Image, PlaneIndexOutOfRange)
{
    const Image image(3, 3, Image::FormatGrey8);
    // 1 is the first index past the only plane of a packed image, and 3 is past the last plane
    // even of a planar one.
    for (const int index : {-1, 1, 3}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(image.planeData(index), nullptr);
        EXPECT_EQ(image.planeSize(index), 0);
        EXPECT_EQ(image.bytesPerLine(index), 0);
    }
}

TEST(Image, BorrowsOnePlane)
{
    // This constructor takes no row length, so the caller's buffer must follow the one the image
    // works out: 3 pixels of 4 bytes, 12 per row.
    std::vector<uint8_t> pixels(12 * 2, 0x11);
    const Image image(pixels.data(), 3, 2, Image::FormatRgb32);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.planeData(0), pixels.data());
    EXPECT_EQ(image.bytesPerLine(0), 12);
    EXPECT_EQ(image.planeSize(0), 24);
    // The bytes stay the caller's: nothing was cleared or copied.
    EXPECT_EQ(image.planeData(0)[0], 0x11);

    // The huge sizes go far beyond the 24 bytes behind the pointer, so they have to be refused by
    // arithmetic, before a pixel is touched.
    const struct
    {
        const char* what;
        uint8_t* data;
        int32_t width;
        int32_t height;
        int32_t format;
    } rejected[] = {
        {"null data", nullptr, 3, 2, 4},
        {"no width", pixels.data(), 0, 2, 4},
        {"no height", pixels.data(), 3, 0, 4},
        {"planar format", pixels.data(), 3, 2, 25},
        {"unknown format", pixels.data(), 3, 2, 6},
        {"too many rows", pixels.data(), 1, 0x10000000, 24},
        {"a row of more than 2^31 bits", pixels.data(), 0x04000000, 1, 4},
        {"more than 2 GB in all", pixels.data(), 65536, 65536, 4},
    };
    for (const auto& row : rejected) {
        SCOPED_TRACE(row.what);
        const Image empty(row.data, row.width, row.height, row.format);
        EXPECT_TRUE(empty.isNull());
        EXPECT_EQ(empty.planeData(0), nullptr);
    }
}

TEST(Image, BorrowsPlanesOfPlanarFormats)
{
    uint8_t y[64] = {};
    uint8_t u[16] = {};
    uint8_t v[16] = {};
    for (const int32_t format : {Image::FormatYuv420, Image::FormatYuv422, Image::FormatYuv444}) {
        SCOPED_TRACE(format);
        // Row lengths are taken as given: 4 is accepted for the second and third plane in all
        // three formats.
        const Image image({y, u, v}, 8, 8, {8, 4, 4}, format);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.planeCount(), 3);
        EXPECT_EQ(image.planeData(0), y);
        EXPECT_EQ(image.planeData(1), u);
        EXPECT_EQ(image.planeData(2), v);
        EXPECT_EQ(image.planeData(3), nullptr);
        EXPECT_EQ(image.bytesPerLine(1), 4);
        // Plane sizes are known only for the packed formats.
        EXPECT_EQ(image.planeSize(0), 0);
        EXPECT_EQ(image.planeSize(1), 0);
    }

    // Three planes with only two row lengths are refused. So is a packed format given as planes,
    // the counterpart of the planar format refused with a single pointer above.
    EXPECT_TRUE(Image({y, u, v}, 8, 8, {8, 4}, Image::FormatYuv420).isNull());
    EXPECT_TRUE(Image({y, u, v}, 8, 8, {8, 4, 4}, Image::FormatRgb32).isNull());
    EXPECT_TRUE(Image({y}, 8, 8, {8}, 28).isNull());
    // No planes at all: nothing to borrow, so the image stays null.
    EXPECT_TRUE(Image({}, 8, 8, {}, Image::FormatYuv420).isNull());
}

// Modes 1 and 2 scale by one factor for both sides, the smaller or the larger of the two side
// ratios. Fitting 400 by 50 into 200 by 100 has ratios 0.5 and 2; 0.5 gives 200 by 25, centred at
// y = (100 - 25) / 2 = 37.5. Covering with 10 by 40 takes 20 over 2.5, giving 200 by 800 at y =
// -350. The rectangle's old position plays no part.
TEST(ImageFitRect, SizesAndCentresOnTheTarget)
{
    const QRectF target(0, 0, 200, 100);
    const struct
    {
        const char* what;
        int mode;
        QRectF rect;
        QRectF expected;
    } cases[] = {
        {"fit a square inside", 1, QRectF(10, 10, 50, 50), QRectF(50, 0, 100, 100)},
        {"fit a wide rectangle inside", 1, QRectF(0, 0, 400, 50), QRectF(0, 37.5, 200, 25)},
        {"fit shrinks too", 1, QRectF(0, 0, 1000, 1000), QRectF(50, 0, 100, 100)},
        {"cover with a square", 2, QRectF(10, 10, 50, 50), QRectF(0, -50, 200, 200)},
        {"cover with a tall rectangle", 2, QRectF(0, 0, 10, 40), QRectF(0, -350, 200, 800)},
        {"stretch", 3, QRectF(-5, 7, 50, 10), target},
        {"keep the size", 0, QRectF(10, 10, 50, 50), QRectF(75, 25, 50, 50)},
        {"unknown modes keep the size", 9, QRectF(300, 300, 20, 40), QRectF(90, 30, 20, 40)},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        QRectF rect = row.rect;
        fitRect(target, row.mode, rect);
        EXPECT_DOUBLE_EQ(rect.x(), row.expected.x());
        EXPECT_DOUBLE_EQ(rect.y(), row.expected.y());
        EXPECT_DOUBLE_EQ(rect.width(), row.expected.width());
        EXPECT_DOUBLE_EQ(rect.height(), row.expected.height());
    }
}

TEST(ImageFitRect, RectangleWithoutAreaTakesTheTargetSize)
{
    // No aspect ratio to keep; dividing by the zero side must not give infinities.
    const QRectF target(10, 20, 200, 100);
    for (const int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        QRectF rect(0, 0, 0, 50);
        fitRect(target, mode, rect);
        // This target does not start at the origin, so the result must take over its position
        // along with its size.
        EXPECT_EQ(rect, target);
    }
}

} // namespace image_test
