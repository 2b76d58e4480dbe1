#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QString>

#include "event/instance.h"
#include "event/scheduling_types.h"

namespace Scheduling::Views {

// One piece of one instance in a calendar view, in logical cells. An instance that
// spans several columns is shown by several items, each knowing the others.
class Item
{
public:
    // Which ends of its instance a piece holds.
    enum PieceKind : int
    {
        Whole = 0,
        WholeAlternative = 1,
        FirstPiece = 2,
        MiddlePiece = 3,
        LastPiece = 4,
    };

    // Paint state flags.
    enum PaintFlag : uint8_t
    {
        ShownInPlace = 0x01,
        Reserved = 0x02,
        Selected = 0x04,
        Hovered = 0x08,
    };

    Item() = default;
    Item(int x, int y, int length, const std::optional<Instance>& instance, int pieceKind = Whole)
        : x(x), y(y), length(length), instance(instance), pieceKind(pieceKind)
    {
    }

    // Orientation 1: time runs horizontally; 2: vertically.
    QRect rect(int orientation) const
    {
        return orientation == 1 ? QRect(x, y, length, 1) : QRect(x, y, 1, length);
    }
    // Edges included.
    bool contains(const QPoint& point, int orientation) const
    {
        const QRect r = rect(orientation);
        return point.x() >= r.left() && point.x() <= r.left() + r.width() && point.y() >= r.top()
            && point.y() <= r.top() + r.height();
    }
    int startAlong(int orientation) const { return orientation == 1 ? x : y; }
    int endAlong(int orientation) const { return startAlong(orientation) + length; }
    QDateTime instanceStart() const { return instance ? instance->start : QDateTime(); }
    int64_t instanceDuration() const { return instance ? instance->duration : 0; }
    bool showsStart() const
    {
        return pieceKind == Whole || pieceKind == WholeAlternative || pieceKind == FirstPiece;
    }
    bool showsEnd() const { return pieceKind == Whole || pieceKind == WholeAlternative || pieceKind == LastPiece; }

    static bool openAfterHorizontal(int kind, int orientation)
    {
        return orientation == 1 && (kind == FirstPiece || kind == MiddlePiece);
    }
    static bool openBeforeHorizontal(int kind, int orientation)
    {
        return orientation == 1 && (kind == MiddlePiece || kind == LastPiece);
    }
    static bool openAfterVertical(int kind, int orientation)
    {
        return orientation == 2 && (kind == FirstPiece || kind == MiddlePiece);
    }
    static bool openBeforeVertical(int kind, int orientation)
    {
        return orientation == 2 && (kind == MiddlePiece || kind == LastPiece);
    }

    // Whether the item starts (ends) in its own column: it holds that end of its instance.
    bool startsInColumn() const { return showsStart(); }
    bool endsInColumn() const { return showsEnd(); }

    bool isVisible() const { return paintState & ShownInPlace; }
    bool isSelected() const { return paintState & Selected; }
    bool isHovered() const { return paintState & Hovered; }
    void setPaintFlag(PaintFlag flag, bool on)
    {
        paintState = on ? uint8_t(paintState | flag) : uint8_t(paintState & ~flag);
    }

    int x = 0;
    int y = 0;
    int length = 1;
    std::optional<Instance> instance;
    int pieceKind = Whole;
    // The same instance's items in other columns (not owned).
    std::vector<Item*> siblings;
    uint8_t paintState = ShownInPlace;
    int lane = 0;
};

} // namespace Scheduling::Views

namespace Scheduling {

// The range's two dates in the system locale's format, joined by "-".
QString dateRangeText(const DateRange& range, QLocale::FormatType format);

} // namespace Scheduling
