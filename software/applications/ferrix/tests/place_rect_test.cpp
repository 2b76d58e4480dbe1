#include <gtest/gtest.h>

#include "widgets/place_rect.h"

namespace {

// Alignment words: horizontal in the low byte, vertical in the high byte.
constexpr uint16_t align(int horizontal, int vertical)
{
    return uint16_t(horizontal | (vertical << 8));
}

TEST(PlaceRectTest, PutsTheBoxPointOnTheAnchorPointAndCorrectsOverflowByShiftOrFlip)
{
    const QSizeF box(100, 40);
    const QSizeF container(800, 600);
    const struct
    {
        const char* name;
        QRectF anchor;
        uint16_t boxAlignment;
        uint16_t anchorAlignment;
        QPointF expected;
    } rows[] = {
        // Left of the target, vertically centred: box end/centre on anchor start/centre.
        {"left of the target", {300, 200, 50, 20}, align(2, 1), align(0, 1), {200, 190}},
        // Above, centred: box centre/end on anchor centre/start.
        {"above the target", {300, 200, 50, 20}, align(1, 2), align(1, 0), {275, 160}},
        {"at the centre", {0, 0, 800, 600}, align(1, 1), align(1, 1), {350, 280}},
        // Out on the left: vertical centre/centre is not beside, so it flips to the right
        // side: anchor point by the box's end (350), offset by the anchor's start (0).
        {"flipped to the right", {50, 200, 50, 20}, align(2, 1), align(0, 1), {100, 190}},
        // Right of a target near the right edge flips to its left.
        {"flipped to the left", {720, 200, 50, 20}, align(0, 1), align(2, 1), {620, 190}},
        // Above a target at the top: vertical overflow, horizontal centre/centre: flip below.
        {"flipped below", {300, 10, 50, 20}, align(1, 2), align(1, 0), {275, 30}},
        // Left of a target near the top: the vertical overflow is shifted (the box lies
        // wholly left of the target).
        {"shifted down", {300, 5, 50, 10}, align(2, 1), align(0, 1), {200, 0}},
        // Above a target near the right edge: the horizontal overflow is shifted.
        {"shifted left", {780, 300, 20, 20}, align(1, 2), align(1, 0), {700, 260}},
        // A corner: box end/end on anchor start/start, out on both axes; both would shift,
        // so horizontal shifts and vertical flips.
        {"both shift: the vertical flips", {20, 10, 40, 40}, align(2, 2), align(0, 0), {0, 50}},
        // Choices above 2 count as 0.
        {"unknown choices are starts", {300, 200, 50, 20}, align(7, 9), align(3, 0), {300, 200}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(placeRect(box, row.boxAlignment, row.anchor, row.anchorAlignment, container), row.expected);
    }
}

} // namespace
