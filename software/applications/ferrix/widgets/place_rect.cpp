/*
 * Solves the placement separately for each axis, then lets each axis's overflow and the other
 * axis's alignment decide between shifting and flipping.
 */
#include "widgets/place_rect.h"

namespace place_rect_detail {

int choiceOf(int value)
{
    return value >= 0 && value <= 2 ? value : 0;
}

struct Axis
{
    double anchorStart;
    double anchorLength;
    double boxLength;
    double containerLength;
    int box;
    int anchor;

    double position() const { return anchorStart + anchorLength * anchor / 2.0 - boxLength * box / 2.0; }
    // The box's alignment picks the rectangle's point, the rectangle's the box's offset.
    double flipped() const { return anchorStart + anchorLength * box / 2.0 - boxLength * anchor / 2.0; }
    // The signed distance by which the box sticks out, negative at the start and positive at the
    // end; subtracting it from the position brings that edge back to the container's.
    double overflow(double at) const
    {
        if (at < 0)
            return at;
        if (at + boxLength > containerLength)
            return at + boxLength - containerLength;
        return 0;
    }
    // Wholly before (box end on anchor start) or after (box start on anchor end).
    bool besideTheAnchor() const { return (box == 2 && anchor == 0) || (box == 0 && anchor == 2); }
};

} // namespace place_rect_detail

QPointF placeRect(const QSizeF& boxSize, uint16_t boxAlignment, const QRectF& anchor, uint16_t anchorAlignment,
                  const QSizeF& container)
{
    using place_rect_detail::Axis;
    using place_rect_detail::choiceOf;
    const Axis horizontal{anchor.left(), anchor.width(), boxSize.width(), container.width(),
                          choiceOf(boxAlignment & 0xff), choiceOf(anchorAlignment & 0xff)};
    const Axis vertical{anchor.top(), anchor.height(), boxSize.height(), container.height(),
                        choiceOf(boxAlignment >> 8), choiceOf(anchorAlignment >> 8)};
    double x = horizontal.position();
    double y = vertical.position();
    const double overX = horizontal.overflow(x);
    const double overY = vertical.overflow(y);
    // Shifting along one axis cannot cover the anchor if the box is clear of it on the other. A
    // box 100 wide set under an anchor at x 150, in a container 200 wide, overflows by 50 and
    // moves to x 100.
    const bool shiftX = overX != 0 && vertical.besideTheAnchor();
    bool shiftY = overY != 0 && horizontal.besideTheAnchor();
    if (shiftX && shiftY)
        shiftY = false;
    if (overX != 0)
        x = shiftX ? x - overX : horizontal.flipped();
    // A box 20 high under an anchor from 170 to 190, left edges aligned, would end at 210 in a
    // container 200 high; it flips to 150 and ends where the anchor starts.
    if (overY != 0)
        y = shiftY ? y - overY : vertical.flipped();
    return QPointF(x, y);
}
