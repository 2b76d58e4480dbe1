/*
 * Paints the schedule views, their headers and the small calendar from the application palette and
 * the shared style metrics. For an event piece, paintItemPiece works out which edges are open, and
 * drawItem then draws the card, colour strip, icon, title and times in that order, each step
 * leaving less room for the next. itemLook looks up an instance's colour, icon and title, and
 * cutShortText repeats the same room calculation without painting, so the two paths have to change
 * together. The calendar renderer overrides backgrounds and labels with rounded areas and palette
 * roles of its own.
 */
#include "widgets/schedule/schedule_renderers.h"

#include <algorithm>
#include <cmath>

#include <QtCore/QLocale>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPaintDevice>
#include <QtGui/QStaticText>

#include "appengine/style/zelvo_app_theme.h"
#include "appengine/style/zelvo_style.h"
#include "archive/typed_access.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "model/view_item.h"
#include "naming/object_names.h"
#include "tags/tag_set.h"
#include "tags/tag_set_kinds.h"
#include "util/scheduling_event.h"
#include "views/calendar/calendar_pages.h"
#include "views/header_builders.h"
#include "views/view_transform.h"
#include "widgets/schedule/schedule_colours.h"

namespace schedule_renderers_detail {

// Keeps the painter's pen, brush and font as a drawing operation found them.
struct PainterKeeper
{
    // Covers pen, brush and font only. Clip and render hints are not restored, so code that
    // changes those must put them back itself, as drawItem does.
    explicit PainterKeeper(QPainter& painter)
        : painter(painter), pen(painter.pen()), brush(painter.brush()), font(painter.font())
    {
    }
    ~PainterKeeper()
    {
        painter.setPen(pen);
        painter.setBrush(brush);
        painter.setFont(font);
    }
    QPainter& painter;
    QPen pen;
    QBrush brush;
    QFont font;
};

QFont pointSizedFont(double points)
{
    // Rounds to whole points, so 8.5 becomes 9, whereas the style's itemFont keeps fractions of a
    // point.
    QFont font;
    font.setPointSize(int(std::lround(points)));
    return font;
}

// Hours and minutes as the time header labels them: the C locale's short format would
// read "09:00:00".
QString shortTime(const QTime& time)
{
    const QLocale locale = QLocale::system();
    return locale.toString(time, Scheduling::timeFormatWithoutSeconds(locale.timeFormat(QLocale::ShortFormat)));
}

// The icon's pixmap at its logical size, in the painter's device pixel ratio.
QPixmap iconPixmap(const QIcon& icon, int size, const QPainter& painter, QIcon::Mode mode)
{
    // A painter without a device counts as ratio 1. The ratio goes to the icon so that a size of
    // 16 at ratio 2 can yield a pixmap of 32 pixels that still measures 16 logically.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    return icon.pixmap(QSize(size, size), ratio, mode, QIcon::Off);
}

} // namespace schedule_renderers_detail

using schedule_renderers_detail::PainterKeeper;

// Returns the text's offset from the rectangle's top-left corner, not a painter position, so
// callers add rect.topLeft(). The font must be the one the text is painted in, or centred and
// right-aligned text lands off its place. Margins count only for the side the text is aligned to;
// centring ignores them. A text 40 wide in a rectangle 100 wide starts at 30 when centred, and at
// 58 when right-aligned with a right margin of 2.
QPointF scheduleLabelOffset(const QStaticText& text, Qt::Alignment alignment, const QFont& font, const QRectF& rect,
                            double left, double top, double right, double bottom)
{
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(text.text());
    QPointF offset(left, top);
    if (alignment & Qt::AlignHCenter)
        offset.setX((rect.width() - width) / 2);
    else if (alignment & Qt::AlignRight)
        offset.setX(rect.width() - width - right);
    if (alignment & Qt::AlignVCenter)
        offset.setY((rect.height() - metrics.height()) / 2);
    else if (alignment & Qt::AlignBottom)
        offset.setY(rect.height() - metrics.height() - bottom);
    return offset;
}

// ---------------------------------------------------------------------------------------

ZelvoScheduleRenderer::ZelvoScheduleRenderer(ScheduleColours& colours)
    : dateFormat(QLocale::system().dateFormat(QLocale::ShortFormat)),
      m_colours(colours),
      m_textFont(style.itemFont()),
      m_titleFont(style.boldItemFont())
{
}

QPen ZelvoScheduleRenderer::guidePen(int kind) const
{
    // Any kind other than major or minor gets Qt::NoPen and therefore draws nothing. Width 0
    // together with the cosmetic flag keeps the line one pixel wide under whatever transform the
    // painter has.
    QPen pen(QBrush(palette().color(QPalette::AlternateBase)), 0,
             kind == MajorLine ? Qt::SolidLine : kind == MinorLine ? Qt::DashLine : Qt::NoPen, Qt::SquareCap,
             Qt::BevelJoin);
    pen.setCosmetic(true);
    return pen;
}

void ZelvoScheduleRenderer::paintBackground(QPainter& painter, const QRectF& rect)
{
    PainterKeeper keep(painter);
    const QRect whole = rect.toRect();
    painter.fillRect(whole, palette().color(QPalette::Window));
    painter.setPen(QPen(palette().color(QPalette::AlternateBase), 1));
    painter.setBrush(Qt::NoBrush);
    // drawRect with a one-pixel pen covers one pixel more than the rectangle's size in each
    // direction. For a 100 by 50 area the outline is drawn as 99 by 49, which keeps its right and
    // bottom lines inside.
    painter.drawRect(whole.adjusted(0, 0, -1, -1));
}

void ZelvoScheduleRenderer::paintHeaderBackground(QPainter& painter, const QRectF& rect)
{
    paintBackground(painter, rect);
}

void ZelvoScheduleRenderer::paintMajorLines(QPainter& painter, const std::vector<QLineF>& lines)
{
    PainterKeeper keep(painter);
    painter.setPen(guidePen(MajorLine));
    painter.drawLines(lines.data(), int(lines.size()));
}

void ZelvoScheduleRenderer::paintMinorLines(QPainter& painter, const std::vector<QLineF>& lines)
{
    PainterKeeper keep(painter);
    painter.setPen(guidePen(MinorLine));
    painter.drawLines(lines.data(), int(lines.size()));
}

void ZelvoScheduleRenderer::paintArea4(QPainter& painter, const QRectF& rect)
{
    PainterKeeper keep(painter);
    painter.setPen(QPen(QBrush(palette().color(QPalette::Highlight)), 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(palette().color(QPalette::Window));
    // Moving each side in by 1, half the pen's width of 2, keeps the whole outline within the
    // area.
    painter.drawRect(rect.adjusted(1, 1, -1, -1));
}

QFont ZelvoScheduleRenderer::labelFont(int kind) const
{
    if (kind == Scheduling::ViewLayout::OrdinaryLabel)
        return schedule_renderers_detail::pointSizedFont(style.mediumPointSize);
    if (kind == Scheduling::ViewLayout::LargeLabel)
        return schedule_renderers_detail::pointSizedFont(style.largePointSize);
    // Other kinds fall back to the application's default font, not to a size from the style.
    return QFont();
}

void ZelvoScheduleRenderer::paintLabel0(QPainter& painter, const Scheduling::ViewLayout::Label& label,
                                        const QPointF& point)
{
    PainterKeeper keep(painter);
    // Uses the font of kind 0 whatever label.kind says.
    painter.setFont(labelFont(0));
    painter.setPen(palette().color(QPalette::Text));
    painter.drawStaticText(point, label.text);
}

double ZelvoScheduleRenderer::labelMargin() const
{
    return Korvel::dpiScaled(style.itemPadding);
}

void ZelvoScheduleRenderer::paintHeaderSeparator(QPainter& painter, const QLineF& line)
{
    paintHeaderSeparator(painter, line, MajorLine);
}

void ZelvoScheduleRenderer::paintHeaderSeparator(QPainter& painter, const QLineF& line, int kind)
{
    PainterKeeper keep(painter);
    painter.setPen(guidePen(kind));
    painter.drawLine(line);
}

void ZelvoScheduleRenderer::paintHeaderSection(QPainter& painter,
                                               const std::vector<Scheduling::ViewHeader::Label>& labels,
                                               const QRectF& rect, int orientation)
{
    PainterKeeper keep(painter);
    painter.setPen(palette().color(QPalette::Text));
    const double top = Korvel::dpiScaled(orientation == 1 ? style.horizontalHeaderTopMargin : style.verticalHeaderTopMargin);
    for (const auto& label : labels) {
        // One font serves both the painter and the offset calculation, so that the measured width
        // is the painted one. Each label is placed in the same rectangle, and only its alignment
        // keeps it apart from the others.
        const QFont font = labelFont(label.kind);
        painter.setFont(font);
        const QPointF offset = scheduleLabelOffset(label.text, label.alignment, font, rect, Korvel::dpiScaled(style.leftMargin),
                                                   top, Korvel::dpiScaled(style.rightMargin),
                                                   Korvel::dpiScaled(style.bottomMargin));
        painter.drawStaticText(rect.topLeft() + offset, label.text);
    }
}

void ZelvoScheduleRenderer::paintPreview(QPainter& painter, const QRectF& rect, bool accepted)
{
    QColor colour = accepted ? palette().color(QPalette::AlternateBase) : ZelvoStyle::colour(ZelvoStyle::Negative);
    // Half transparent, so that what lies under the preview shows through it.
    colour.setAlphaF(0.5);
    // The pen and brush stay set: the preview's pieces are drawn one after another.
    painter.setPen(QPen(colour, 1));
    painter.setBrush(colour);
    painter.drawRect(rect);
}

void ZelvoScheduleRenderer::paintGuide(QPainter& painter, const QLineF& line, QStyle::State state)
{
    PainterKeeper keep(painter);
    const bool enabled = state & QStyle::State_Enabled;
    const QPalette::ColorGroup group = enabled ? QPalette::Active : QPalette::Disabled;
    QPalette::ColorRole role = QPalette::Text;
    // Selection wins over hovering, and hovering counts only while the guide is enabled. The
    // colour group is chosen separately, so a selected but disabled guide takes the disabled
    // highlight.
    if (state & QStyle::State_Selected)
        role = QPalette::Highlight;
    else if ((state & QStyle::State_MouseOver) && enabled)
        role = QPalette::AlternateBase;
    painter.setPen(QPen(QBrush(palette().color(group, role)), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // A square cap reaches half the pen's width, here 1, beyond the end of the line. Moving the
    // start by 1 brings that cap back to where the line was meant to begin: a vertical line from y
    // 0 starts at 1 and its cap ends at 0. This relies on lines running downwards or to the right.
    QLineF moved = line;
    if (line.x1() == line.x2())
        moved.setP1(line.p1() + QPointF(0, 1));
    else
        moved.setP1(line.p1() + QPointF(1, 0));
    painter.drawLine(moved);
}

void ZelvoScheduleRenderer::paletteChanged()
{
    // These are the modes that drawItemIcon can ask for, all in the Off state. itemLook hands out
    // pointers to the two icon members, which are replaced in place here, so the pointers stay
    // usable.
    const QList<ZelvoAppTheme::IconVariant> variants = {
        {QIcon::Normal, QIcon::Off}, {QIcon::Disabled, QIcon::Off}, {QIcon::Selected, QIcon::Off}};
    repeatIcon = ZelvoAppTheme::icon(QStringLiteral("repeat"), variants);
    brokenRecurrenceIcon = ZelvoAppTheme::icon(QStringLiteral("broken_recurrence"), variants);
}

// Builds the card's closed outline. A corner is rounded only where both of its edges are drawn;
// next to an open edge it stays square, so that the card looks continued on that side. An open
// edge is still a straight side of the path and runs along the rectangle itself.
QPainterPath ZelvoScheduleRenderer::itemOutline(const QRectF& rect, int openEdges)
{
    const bool top = !(openEdges & TopEdge);
    const bool left = !(openEdges & LeftEdge);
    const bool bottom = !(openEdges & BottomEdge);
    const bool right = !(openEdges & RightEdge);
    // Half the card's one-pixel pen inside every edge that is drawn.
    const QRectF r = rect.adjusted(left ? 0.5 : 0, top ? 0.5 : 0, right ? -0.5 : 0, bottom ? -0.5 : 0);
    const double shorter = std::min(r.width(), r.height());
    double radius = Korvel::dpiScaled(6);
    // A small card gets half its shorter side as radius, so that two corners never overlap. At
    // scale 1 a closed card of 20 by 8 shrinks to 19 by 7 and gets 3.5; at a shorter side of 12
    // both rules give 6, so there is no jump.
    if (shorter <= Korvel::dpiScaled(12))
        radius = shorter / 2;
    // A card thinner than its pen has a negative side after the adjustment: 0.5 high with both
    // edges drawn becomes -0.5. The radius then falls to 0.
    radius = std::max(0.0, radius);
    const double d = 2 * radius;

    QPainterPath path;
    // Clockwise from the top-left corner.
    if (top && left) {
        path.moveTo(r.left(), r.top() + radius);
        // Angles count anticlockwise from three o'clock, so a sweep of -90 runs clockwise. Each
        // arc has to start where the line before it ends, here at 180 degrees on the left side,
        // because arcTo would join a gap with an extra line.
        path.arcTo(QRectF(r.left(), r.top(), d, d), 180, -90);
    } else {
        path.moveTo(r.topLeft());
    }
    if (top && right) {
        path.lineTo(r.right() - radius, r.top());
        path.arcTo(QRectF(r.right() - d, r.top(), d, d), 90, -90);
    } else {
        path.lineTo(r.topRight());
    }
    if (bottom && right) {
        path.lineTo(r.right(), r.bottom() - radius);
        path.arcTo(QRectF(r.right() - d, r.bottom() - d, d, d), 0, -90);
    } else {
        path.lineTo(r.bottomRight());
    }
    if (bottom && left) {
        path.lineTo(r.left() + radius, r.bottom());
        path.arcTo(QRectF(r.left(), r.bottom() - d, d, d), 270, -90);
    } else {
        path.lineTo(r.bottomLeft());
    }
    // Adds the left side, from the last corner back to the start.
    path.closeSubpath();
    return path;
}

// Turns the piece's kind into open-edge bits for drawItem. The same kind can open different edges
// depending on the view's orientation, which is why each test is given it. An item without an
// instance is drawn as a bare card.
void ZelvoScheduleRenderer::paintItemPiece(QPainter& painter, const QRectF& rect, const Scheduling::Views::Item& item)
{
    using Scheduling::Views::Item;
    const int o = orientation();
    int open = 0;
    if (Item::openBeforeHorizontal(item.pieceKind, o))
        open |= LeftEdge;
    if (Item::openAfterHorizontal(item.pieceKind, o))
        open |= RightEdge;
    if (Item::openBeforeVertical(item.pieceKind, o))
        open |= TopEdge;
    if (Item::openAfterVertical(item.pieceKind, o))
        open |= BottomEdge;
    drawItem(painter, rect, item.paintState & Item::ShownInPlace, item.isSelected(), item.isHovered(), open,
             item.instance ? &*item.instance : nullptr);
}

void ZelvoScheduleRenderer::drawItem(QPainter& painter, const QRectF& rect, bool enabled, bool selected, bool hovered,
                                     int openEdges, const Scheduling::Instance* instance)
{
    PainterKeeper keep(painter);
    const QPalette::ColorGroup group = enabled ? QPalette::Active : QPalette::Disabled;
    const QPainterPath outline = itemOutline(rect, openEdges);
    // PainterKeeper does not hold render hints, so antialiasing is noted here and set back once
    // the outline is drawn.
    const QPainter::RenderHints hints = painter.renderHints();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(palette().color(group, selected ? QPalette::Highlight : QPalette::AlternateBase), 1));
    QPalette::ColorRole fill = QPalette::Base;
    // Selection comes before hovering, and a disabled card shows no hover fill.
    if (selected)
        fill = QPalette::Highlight;
    else if (hovered && enabled)
        fill = QPalette::AlternateBase;
    painter.setBrush(palette().color(group, fill));
    painter.drawPath(outline);
    painter.setRenderHint(QPainter::Antialiasing, hints.testFlag(QPainter::Antialiasing));

    const ItemLook look = itemLook(instance);
    if (look.colour.isValid()) {
        // The clip set below is not covered by PainterKeeper either, so it needs a save and
        // restore of its own; otherwise the icon and texts would be cut to the strip.
        painter.save();
        QRectF clip = painter.hasClipping() ? painter.clipBoundingRect().intersected(rect) : rect;
        const double strip = Korvel::dpiScaled(10);
        if (clip.width() > strip)
            clip.setWidth(strip);
        painter.setClipRect(clip, Qt::IntersectClip);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(look.colour, 1));
        painter.setBrush(look.colour);
        // The strip is the card's outline drawn once more under the narrow clip, which gives it
        // the card's own rounded corners.
        painter.drawPath(outline);
        painter.restore();
    }

    painter.setPen(palette().color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    // Stays empty when no icon is drawn. Its width of 0 then lets textArea give the room to the
    // text.
    QRectF iconArea;
    if (look.icon)
        iconArea = drawItemIcon(painter, rect, *look.icon, enabled, selected);
    const QRectF text = textArea(rect, iconArea);
    if (instance) {
        drawItemTitle(painter, look.title, text);
        drawItemTimes(painter, *instance, openEdges, text);
    }
}

// Collects colour, icon and title for an instance. Whatever can't be found stays at its default:
// drawItem then leaves out the strip or icon, and cutShortText reports nothing for an empty title.
// Drawing and cutShortText both come through here, so they judge the same title.
ZelvoScheduleRenderer::ItemLook ZelvoScheduleRenderer::itemLook(const Scheduling::Instance* instance) const
{
    ItemLook look;
    if (!instance)
        return look;
    // Ids above 1000 carry a tag set's id plus 1001: 1001 stands for set 0 and 1005 for set 4. Ids
    // from 0 to 1000 are event ids, and negative ones give an empty look.
    if (instance->eventId > 1000) {
        // The schedule a tag set generates itself.
        const Archive::ObjectId tagSetId = Archive::ObjectId(instance->eventId - 1001);
        if (const auto tagSet = Archive::get<TagSet>(tagSetId)) {
            look.colour = m_colours.tagSetColour(tagSetId);
            const TagSet::Type type = tagSet->type();
            // These two types are named after their first tag. A set of another type gets its
            // colour but no title.
            if (type == TagSet::Type::DayNight || type == TagSet::Type::OpeningTimes)
                look.title = ObjectNames::tagName(tagSet->tagAt(0));
        }
    } else if (instance->eventId >= 0) {
        const Archive::ObjectId eventId = Archive::ObjectId(instance->eventId);
        if (const auto event = Archive::get<Zelvo::SchedulingEvent>(eventId)) {
            look.colour = m_colours.eventColour(eventId);
            // Every rule but Once brings an icon. The broken one appears only on the occurrence
            // whose series date has an exception; the others in the series keep the plain one.
            if (event->rule.type() != Scheduling::RecurrenceType::Once)
                look.icon = event->hasException(instance->seriesDate) ? &brokenRecurrenceIcon : &repeatIcon;
            if (event->targetArrayId == Zelvo::SchedulingEvent::TagArray)
                look.title = ObjectNames::tagName(event->targetObjectId);
            else if (event->targetArrayId == Zelvo::SchedulingEvent::SceneArray)
                look.title = ObjectNames::sceneName(event->targetObjectId);
        }
    }
    return look;
}

QRectF ZelvoScheduleRenderer::textArea(const QRectF& rect, const QRectF& iconArea) const
{
    // The 10 on the left is the width of the colour strip, followed by the padding. At scale 1 a
    // 200 by 60 card with an icon 16 wide loses 12 on the left, 22 on the right and 6 at the
    // bottom, which leaves 166 by 54. Both icon margins come off even without an icon. A compact
    // card keeps its full height because its text is centred vertically.
    return rect.adjusted(Korvel::dpiScaled(style.itemPadding + 10), 0,
                         -(iconArea.width() + Korvel::dpiScaled(2 * style.iconMargin)),
                         compact ? 0 : -Korvel::dpiScaled(6));
}

bool ZelvoScheduleRenderer::hasIconRoom(const QRectF& rect) const
{
    // At scale 1 this is 16 + 6 = 22. A card 22 high gets no icon and one 23 high does; its width
    // must exceed 32, since the colour strip's 10 is taken off first.
    const double room = Korvel::dpiScaled(style.iconSize + 2 * style.iconMargin);
    return room < rect.height() && room < rect.width() - Korvel::dpiScaled(10);
}

QRectF ZelvoScheduleRenderer::titleArea(const QRectF& area) const
{
    if (!compact)
        return area;
    // In a compact card the start time stands on the same line, left of the title. 23:59 serves as
    // the sample width for any time, measured in the bold title font although the time is drawn in
    // the regular one.
    const QFontMetricsF metrics(m_titleFont);
    const double gap = metrics.horizontalAdvance(schedule_renderers_detail::shortTime(QTime(23, 59)))
        + Korvel::dpiScaled(style.itemPadding);
    return area.adjusted(gap, 0, 0, 0);
}

// Returns the full title when the card can't show all of it, and an empty string when the title
// fits or there is none. Its tests mirror drawItemTitle and have to be changed along with it.
QString ZelvoScheduleRenderer::cutShortText(const QRectF& rect, const Scheduling::Views::Item& item) const
{
    if (!item.instance)
        return QString();
    const ItemLook look = itemLook(&*item.instance);
    if (look.title.isEmpty())
        return QString();
    // The same room the card gives its title when it is drawn.
    const double iconSide = Korvel::dpiScaled(style.iconSize);
    // Only the width matters to textArea, so the rectangle can sit at the origin.
    const QRectF iconArea = look.icon && hasIconRoom(rect) ? QRectF(0, 0, iconSide, iconSide) : QRectF();
    const QRectF area = textArea(rect, iconArea);
    const QFontMetricsF metrics(m_titleFont);
    // Too low for the title, the card leaves it out altogether.
    const bool shown = area.height() > metrics.height() && area.width() > 0;
    // In a narrow compact card the time can use up all the room and make this width negative. The
    // comparison then fails and the title is reported as cut.
    if (shown && metrics.horizontalAdvance(look.title) <= titleArea(area).width())
        return QString();
    return look.title;
}

// Returns the area the icon takes up, or an empty one when there is no room or no pixmap, so that
// the text can use the space.
QRectF ZelvoScheduleRenderer::drawItemIcon(QPainter& painter, const QRectF& rect, const QIcon& icon, bool enabled,
                                           bool selected) const
{
    if (!hasIconRoom(rect))
        return QRectF();
    // Disabled comes before selected, so a selected card that is disabled shows the disabled icon.
    const QIcon::Mode mode = !enabled ? QIcon::Disabled : selected ? QIcon::Selected : QIcon::Normal;
    const QPixmap pixmap =
        schedule_renderers_detail::iconPixmap(icon, int(std::lround(Korvel::dpiScaled(style.iconSize))), painter, mode);
    if (pixmap.isNull())
        return QRectF();
    // Sized from the pixmap that came back, since an icon may deliver less than was asked for. 32
    // pixels at ratio 2 make 16 logical ones.
    const QSizeF logical(std::round(pixmap.width() / pixmap.devicePixelRatio()),
                         std::round(pixmap.height() / pixmap.devicePixelRatio()));
    const double margin = Korvel::dpiScaled(style.iconMargin);
    const double x = rect.right() - margin - logical.width();
    // Centred in a compact card, otherwise in the bottom corner. At scale 1 a 200 by 60 card at
    // the origin has its 16-pixel icon at x 181 and y 41.
    const double y = compact ? rect.top() + (rect.height() - logical.height()) / 2 : rect.bottom() - margin - logical.height();
    const QRectF target(QPointF(x, y), logical);
    Korvel::drawPixmapScaled(&painter, target, pixmap);
    return target;
}

void ZelvoScheduleRenderer::drawItemTitle(QPainter& painter, const QString& title, const QRectF& area) const
{
    const QFontMetricsF metrics(m_titleFont);
    // Without height for a whole line the title is left out, not cut. cutShortText uses the same
    // condition.
    if (!(area.height() > metrics.height() && area.width() > 0))
        return;
    painter.setFont(m_titleFont);
    // Compact titles are clipped at the edge of their room, whereas the others end in an ellipsis.
    // The clip needs its own save and restore, as the caller's PainterKeeper doesn't undo it.
    if (compact) {
        painter.save();
        const QRectF room = titleArea(area);
        painter.setClipRect(room, Qt::IntersectClip);
        painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter, title);
        painter.restore();
        return;
    }
    const QString elided = metrics.elidedText(title, Qt::ElideRight, area.width());
    // The point given to drawText is the baseline, so the text's full height is added to the top
    // of the area.
    painter.drawText(QPointF(area.left(), area.top() + metrics.height()), elided);
}

QString ZelvoScheduleRenderer::dateTimeText(const QDateTime& dateTime) const
{
    return QLocale::system().toString(dateTime.date(), dateFormat) + QLatin1Char(' ')
        + schedule_renderers_detail::shortTime(dateTime.time());
}

// Writes the date beside a time where the piece alone doesn't make the day clear. The start gets
// its date when the piece continues from an earlier one. For an event from Monday 22:00 lasting
// 28800 seconds, a closed piece under the format "dddd" reads 22:00 - 06:00 in a 24-hour locale;
// if the piece is open at its end, the weekday comes before 06:00.
QString ZelvoScheduleRenderer::timesText(const Scheduling::Instance& instance, int openEdges) const
{
    using schedule_renderers_detail::shortTime;
    const QDateTime start = instance.start;
    const bool startsHere = !(openEdges & (TopEdge | LeftEdge));
    const bool endsHere = !(openEdges & (BottomEdge | RightEdge));
    const QString startText = startsHere ? shortTime(start.time()) : dateTimeText(start);
    const QDateTime end = start.addSecs(instance.duration);
    // A week of weekdays names no date: the end on the next day needs no weekday where
    // the piece itself ends there.
    const bool weekdayOnly = dateFormat == QLatin1String("dddd");
    // An event that ends exactly at midnight already ends on the next date, so it falls under this
    // rule too.
    const QString endText =
        end.date() > start.date() && !(weekdayOnly && endsHere) ? dateTimeText(end) : shortTime(end.time());
    return startText + QStringLiteral(" - ") + endText;
}

void ZelvoScheduleRenderer::drawItemTimes(QPainter& painter, const Scheduling::Instance& instance, int openEdges,
                                          const QRectF& area) const
{
    using schedule_renderers_detail::shortTime;
    painter.setFont(m_textFont);
    const QDateTime start = instance.start;
    // A compact card has one line only, so it shows the start time and leaves the rest of that
    // line to the title.
    if (compact) {
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, shortTime(start.time()));
        return;
    }
    const QString text = timesText(instance, openEdges);
    const QFontMetricsF metrics(m_textFont);
    // Starts below the title's line, which drawItemTitle places at the top of the same area.
    const QRectF room = area.adjusted(0, metrics.lineSpacing() + Korvel::dpiScaled(style.itemPadding), 0, 0);
    if (room.width() <= 0 || room.height() <= 0)
        return;
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    // The wrapped text can need more than the room it is given, and the bounding rectangle then
    // reaches beyond it. The flags must match those of drawText, or the check would measure a
    // different layout.
    const QRectF needed = metrics.boundingRect(room, flags, text);
    // A text that would be cut is left out: the title alone still names the event.
    if (!room.contains(needed))
        return;
    painter.drawText(room, flags, text);
}

// ---------------------------------------------------------------------------------------

void ZelvoCalendarWidgetRenderer::paintBackground(QPainter& painter, const QRectF& rect)
{
    ZelvoStyle::drawRoundedRect(&painter, rect, QPen(palette().color(QPalette::AlternateBase)),
                                QBrush(palette().color(QPalette::Base)), Korvel::dpiScaled(6));
}

void ZelvoCalendarWidgetRenderer::paintArea0(QPainter& painter, const QRectF& rect)
{
    ZelvoStyle::drawRoundedRect(&painter, rect, Qt::NoPen, QBrush(palette().color(QPalette::AlternateBase)),
                                Korvel::dpiScaled(6));
}

void ZelvoCalendarWidgetRenderer::paintArea4(QPainter& painter, const QRectF& rect)
{
    ZelvoStyle::drawRoundedRect(&painter, rect, QPen(palette().color(QPalette::Highlight)),
                                QBrush(palette().color(QPalette::Base)), Korvel::dpiScaled(6));
}

void ZelvoCalendarWidgetRenderer::drawAreaKind100(QPainter& painter, const QRectF& rect)
{
    ZelvoStyle::drawRoundedRect(&painter, rect, QPen(palette().color(QPalette::Highlight)),
                                QBrush(palette().color(QPalette::Highlight)), Korvel::dpiScaled(6));
}

void ZelvoCalendarWidgetRenderer::paintHeaderBackground(QPainter& painter, const QRectF& rect)
{
    painter.fillRect(rect, palette().color(QPalette::Base));
}

void ZelvoCalendarWidgetRenderer::paintCustomArea(QPainter& painter, int kind, const QRectF& rect)
{
    // Kinds other than these two leave the area unpainted.
    if (kind == Scheduling::Calendar::Page::SelectedCellArea)
        drawAreaKind100(painter, rect);
    else if (kind == 101)
        drawAreaKind101(painter, rect);
}

void ZelvoCalendarWidgetRenderer::drawText(QPainter& painter, const Scheduling::ViewLayout::Label& label,
                                           const QPointF& point, QPalette::ColorRole role)
{
    // Sets the colour but no font: the text comes out in the font the painter already holds,
    // unlike the base class's paintLabel0, which sets one.
    PainterKeeper keep(painter);
    painter.setPen(palette().color(role));
    painter.drawStaticText(point, label.text);
}

void ZelvoCalendarWidgetRenderer::paintLabel0(QPainter& painter, const Scheduling::ViewLayout::Label& label,
                                              const QPointF& point)
{
    drawText(painter, label, point, QPalette::Text);
}

void ZelvoCalendarWidgetRenderer::paintCustomLabel(QPainter& painter, const Scheduling::ViewLayout::Label& label,
                                                   int kind, const QPointF& point)
{
    // The months of a year take the kinds of the hovered and the selected day.
    using Days = Scheduling::Calendar::DaysOfMonthPage;
    using Months = Scheduling::Calendar::MonthsOfYearPage;
    // The switch below names only kinds of days and serves the months through their equal values.
    // If the two enums drift apart, this stops the build before months are painted in the wrong
    // colours.
    static_assert(int(Months::HoveredMonth) == int(Days::HoveredDay)
                  && int(Months::SelectedMonth) == int(Days::SelectedDay));
    switch (kind) {
    case Days::HoveredDay:
    case Days::WeekendDay:
    case Days::Today: drawText(painter, label, point, QPalette::Text); break;
    // Days outside the shown month are dimmed with the alternate colour.
    case Days::EarlierMonthDay:
    case Days::LaterMonthDay: drawText(painter, label, point, QPalette::AlternateBase); break;
    // Pairs with the Highlight fill that drawAreaKind100 puts under the selected cell.
    case Days::SelectedDay: drawText(painter, label, point, QPalette::HighlightedText); break;
    // A kind without a case here draws no text at all, so a new kind of label needs its own entry.
    default: break;
    }
}

void ZelvoCalendarWidgetRenderer::paintHeaderSection(QPainter& painter,
                                                     const std::vector<Scheduling::ViewHeader::Label>& labels,
                                                     const QRectF& rect, int)
{
    // front() below needs at least one label. Only the first is drawn here, where the base class
    // draws them all.
    if (labels.empty())
        return;
    const auto& first = labels.front();
    // Header labels have a type of their own, so text and alignment are copied into the kind of
    // label that paintLabel0 takes.
    Scheduling::ViewLayout::Label label;
    label.text = first.text;
    label.alignment = first.alignment;
    label.kind = 0;
    // With all margins 0, a label that isn't centred touches the edge of its section.
    const QPointF offset = scheduleLabelOffset(first.text, first.alignment, labelFont(first.kind), rect, 0, 0, 0, 0);
    paintLabel0(painter, label, rect.topLeft() + offset);
}
