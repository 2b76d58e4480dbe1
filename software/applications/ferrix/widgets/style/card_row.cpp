#include "widgets/style/card_row.h"

#include <algorithm>
#include <cmath>

#include <QtCore/QModelIndex>
#include <QtGui/QFontMetrics>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QStyleOptionViewItem>
#include <QtWidgets/QWidget>

#include "korvel_widgets/painting/painting_utils.h"

namespace card_row_detail {

double scaled(double length)
{
    return Korvel::dpiScaled(length);
}

bool isCardEnabled(const CardStyle& card)
{
    return card.state & QStyle::State_Enabled;
}

QPalette::ColorGroup cardGroup(const CardStyle& card)
{
    return isCardEnabled(card) ? QPalette::Active : QPalette::Disabled;
}

QColor cardColour(const CardStyle& card, QPalette::ColorRole role)
{
    return card.palette.color(cardGroup(card), role);
}

// A text elided to the rectangle's width (plus the one pixel QFontMetricsF keeps back) and
// drawn in one line; the rectangle the text took is returned.
QRectF drawElidedLine(QPainter* painter, const QRectF& rect, const QString& text, const QFont& font,
                      const QColor& colour, int elideMode, int flags)
{
    const QFontMetricsF metrics(font);
    const QString elided = metrics.elidedText(text, Qt::TextElideMode(elideMode), int(rect.width() + 1));
    painter->setFont(font);
    painter->setPen(colour);
    QRectF drawn;
    painter->drawText(rect, flags, elided, &drawn);
    return drawn;
}

// The dot after the title, sitting on the middle of the title's lower-case letters.
void drawHotspot(QPainter* painter, const CardStyle& card, const QRectF& titleDrawn)
{
    const QFontMetricsF metrics(card.titleFont);
    const QPointF centre(titleDrawn.right() + scaled(8),
                         titleDrawn.bottom() - metrics.leading() - metrics.descent() - metrics.xHeight() / 2);
    ZelvoStyle::drawDot(painter, centre, ZelvoStyle::colour(ZelvoStyle::Negative));
}

QIcon::Mode iconMode(const CardStyle& card)
{
    if (!isCardEnabled(card))
        return QIcon::Disabled;
    return (card.state & QStyle::State_Selected) ? QIcon::Selected : QIcon::Normal;
}

void drawCardIcon(QPainter* painter, const CardStyle& card)
{
    if (card.icon.isNull())
        return;
    const QIcon::State iconState = (card.state & QStyle::State_On) ? QIcon::On : QIcon::Off;
    const QPixmap pixmap = card.icon.pixmap(card.iconSize, card.devicePixelRatio, iconMode(card), iconState);
    if (pixmap.isNull())
        return;
    const QSizeF logical = QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
    const QSize size(qRound(logical.width()), qRound(logical.height()));
    const QRectF& r = card.rect;
    const double x = card.kind == CardStyle::Tile ? r.x() + (r.width() - size.width()) / 2 : r.x() + scaled(20);
    const double y = r.y() + (r.height() - size.height()) / 2;
    Korvel::drawPixmapScaled(painter, QRectF(QPointF(x, y), QSizeF(size)), pixmap);
}

void drawCardActions(QPainter* painter, const CardStyle& card)
{
    if (card.actions.isEmpty())
        return;
    const QStyle* style = cardDrawingStyle(card);
    const RowActionLayout layout = rowActionLayout(card);
    const QRectF& r = card.rect;
    const double first = layout.spacing / 2.0 + r.right() - scaled(24) - (card.has(CardStyle::Arrow) ? scaled(25) : 0) -
                         layout.totalWidth;
    const double y = r.y() + (r.height() - layout.buttonSize.height()) / 2;
    const int iconExtent = style->pixelMetric(QStyle::PM_ToolBarIconSize);
    for (int i = 0; i < card.actions.size(); ++i) {
        const CardStyle::Action& action = card.actions[i];
        QStyleOptionToolButton button;
        button.rect = QRectF(first + i * (layout.buttonSize.width() + layout.spacing), y, layout.buttonSize.width(),
                             layout.buttonSize.height())
                          .toRect();
        button.palette = card.palette;
        int state = action.state;
        if (!(state & QStyle::State_Enabled))
            state &= ~QStyle::State_MouseOver;
        button.state = QStyle::State(state) | QStyle::State_AutoRaise;
        button.iconSize = QSize(iconExtent, iconExtent);
        button.icon = action.icon;
        button.subControls = QStyle::SC_ToolButton;
        button.toolButtonStyle = Qt::ToolButtonIconOnly;
        style->drawComplexControl(QStyle::CC_ToolButton, &button, painter);
    }
}

bool subtitleShown(const CardStyle& card)
{
    if (!card.has(CardStyle::DetailedText))
        return false;
    return card.kind != CardStyle::Row || card.subtitlePlacement == CardStyle::RightColumn;
}

void drawRowTexts(QPainter* painter, const CardStyle& card, const QColor& titleColour, const QColor& subtitleColour)
{
    const QRectF& r = card.rect;
    const bool withSubtitle = subtitleShown(card);
    const bool rightColumn = withSubtitle && card.subtitlePlacement == CardStyle::RightColumn;
    const bool below = withSubtitle && !rightColumn;
    const double left = rowTextLeft(card);
    const double right = rowTextRight(card);
    double column = 0;
    if (rightColumn) {
        const int c = int((r.width() - left - right - scaled(9)) / 3);
        column = scaled(9) + c;
    }
    const double belowReserve = below ? r.height() - 35 : 0;
    const QRectF titleRect = r.adjusted(left, 0, -(column + right), -belowReserve);
    const int titleFlags = Qt::AlignLeft | (below ? Qt::AlignBottom : Qt::AlignVCenter);
    const QRectF drawn =
        drawElidedLine(painter, titleRect, card.title, card.titleFont, titleColour, card.elideMode, titleFlags);
    if (card.has(CardStyle::Hotspot))
        drawHotspot(painter, card, drawn);
    if (!withSubtitle)
        return;

    if (rightColumn) {
        drawElidedLine(painter, r.adjusted(r.width() - column, 0, -right, 0), card.subtitle, card.subtitleFont,
                       subtitleColour, card.elideMode, Qt::AlignRight | Qt::AlignVCenter | Qt::AlignBaseline);
        return;
    }
    const QRectF area = r.adjusted(left, titleRect.height(), -right, 0);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::AlignBaseline;
    if (card.kind != CardStyle::TwoLineRow || card.has(CardStyle::SingleLineDetailedText)) {
        drawElidedLine(painter, area, card.subtitle, card.subtitleFont, subtitleColour, card.elideMode, flags);
        return;
    }
    const double spacing = QFontMetricsF(card.subtitleFont).lineSpacing();
    double y = area.top();
    for (const QString& line : card.subtitle.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        drawElidedLine(painter, QRectF(area.left(), y, area.width(), spacing), line, card.subtitleFont, subtitleColour,
                       card.elideMode, flags);
        y += spacing;
    }
}

// The icon of a tile in the room between its title and its subtitle. A tile given less
// height than it asks for (a row of tiles in a short pane, at double size) shrinks its
// picture to that room, and shows none where there is no room, rather than drawing it under
// the texts.
void drawTileIcon(QPainter* painter, const CardStyle& card, const QRectF& room)
{
    if (card.icon.isNull() || room.height() <= 0)
        return;
    const QIcon::State iconState = (card.state & QStyle::State_On) ? QIcon::On : QIcon::Off;
    const QPixmap pixmap = card.icon.pixmap(card.iconSize, card.devicePixelRatio, iconMode(card), iconState);
    if (pixmap.isNull())
        return;
    QSizeF size = QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
    if (size.height() > room.height())
        size *= room.height() / size.height();
    if (size.height() < scaled(12))
        return;
    const QSize drawn(qRound(size.width()), qRound(size.height()));
    const double x = card.rect.x() + (card.rect.width() - drawn.width()) / 2;
    const double y = room.y() + (room.height() - drawn.height()) / 2;
    Korvel::drawPixmapScaled(painter, QRectF(QPointF(x, y), QSizeF(drawn)), pixmap);
}

// The title above the icon and the subtitle below it, both centred.
void drawTile(QPainter* painter, const CardStyle& card, const QColor& titleColour, const QColor& subtitleColour)
{
    const QRectF& r = card.rect;
    const double h =
        std::max(2 * QFontMetricsF(card.subtitleFont).height(), QFontMetricsF(card.titleFont).height());
    // At the tile's natural height the room is the icon's own height.
    const double above = scaled(10) + h + scaled(9);
    const double below = card.has(CardStyle::DetailedText) ? above : scaled(10) + scaled(9);
    drawTileIcon(painter, card, QRectF(r.x(), r.y() + above, r.width(), r.height() - above - below));
    const QRectF titleRect(r.x() + scaled(24), r.y() + scaled(10), r.width() - scaled(48), h);
    const QRectF drawn =
        drawElidedLine(painter, titleRect, card.title, card.titleFont, titleColour, card.elideMode, Qt::AlignCenter);
    if (card.has(CardStyle::Hotspot))
        drawHotspot(painter, card, drawn);
    if (card.has(CardStyle::DetailedText)) {
        painter->setFont(card.subtitleFont);
        painter->setPen(subtitleColour);
        drawElidedText(painter, QRectF(r.x() + scaled(24), r.bottom() - scaled(10) - h, r.width() - scaled(48), h),
                       card.subtitle, Qt::AlignCenter, 2);
    }
}

bool anyActionHovered(const CardStyle& card)
{
    return std::any_of(card.actions.begin(), card.actions.end(),
                       [](const CardStyle::Action& action) { return action.state & QStyle::State_MouseOver; });
}

} // namespace card_row_detail

using card_row_detail::cardColour;
using card_row_detail::scaled;

const QStyle* cardDrawingStyle(const CardStyle& card)
{
    if (card.style)
        return card.style;
    return QApplication::style();
}

const ZelvoStyle* zelvoStyleOf(const QWidget* widget)
{
    if (widget) {
        if (const auto* style = qobject_cast<const ZelvoStyle*>(widget->style()))
            return style;
    }
    return ZelvoStyle::current();
}

double rowTextLeft(const CardStyle& card)
{
    const double iconPart = card.has(CardStyle::Decoration) ? scaled(29) + card.iconSize.width() : scaled(20);
    return iconPart + scaled(4);
}

double rowTextRight(const CardStyle& card)
{
    double reserve = scaled(20) + scaled(4);
    if (card.has(CardStyle::Arrow))
        reserve += scaled(25);
    if (card.has(CardStyle::Hotspot))
        reserve += scaled(12);
    if (!card.actions.isEmpty())
        reserve += scaled(9) + rowActionLayout(card).totalWidth;
    return reserve;
}

double rowTextTop(const CardStyle& card)
{
    return card.kind == CardStyle::TallCard ? card.rect.height() - 70 : 0;
}

RowActionLayout rowActionLayout(const CardStyle& card)
{
    const QStyle* style = cardDrawingStyle(card);
    RowActionLayout layout;
    const int extent = style->pixelMetric(QStyle::PM_ToolBarIconSize);
    QStyleOptionToolButton option;
    option.iconSize = QSize(extent, extent);
    option.toolButtonStyle = Qt::ToolButtonIconOnly;
    layout.buttonSize = style->sizeFromContents(QStyle::CT_ToolButton, &option, QSize(extent, extent));
    layout.spacing = style->pixelMetric(QStyle::PM_ToolBarItemSpacing);
    layout.totalWidth = int(card.actions.size()) * (layout.buttonSize.width() + layout.spacing);
    return layout;
}

CardStyle makeRowCard(const QStyleOptionViewItem& option, const QModelIndex& index, const CardStyle& base,
                      int textRole, int secondTextRole)
{
    CardStyle card = base;
    card.rect = option.rect;
    card.devicePixelRatio = option.widget ? option.widget->devicePixelRatioF() : 1.0;
    card.style = zelvoStyleOf(option.widget);
    card.palette = option.palette;
    card.state = int(option.state);
    card.checkState = int(option.checkState);
    card.iconSize = option.decorationSize;
    if (card.has(CardStyle::Decoration))
        card.icon = index.data(Qt::DecorationRole).value<QIcon>();
    card.title = index.data(textRole).toString();
    if (card.has(CardStyle::DetailedText))
        card.subtitle = textRole == secondTextRole ? card.title : index.data(secondTextRole).toString();
    return card;
}

// --- ZelvoStyle's card operations ------------------------------------------------------

void ZelvoStyle::drawRoundedRect(QPainter* painter, const QRectF& rect, const QPen& pen, const QBrush& brush,
                                 qreal radius)
{
    const QPen oldPen = painter->pen();
    const QBrush oldBrush = painter->brush();
    const QPainter::RenderHints oldHints = painter->renderHints();
    painter->setRenderHint(QPainter::Antialiasing);
    const qreal inset = pen.style() == Qt::NoPen ? 0.0 : pen.widthF() / 2.0;
    painter->setPen(pen);
    painter->setBrush(brush);
    painter->drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius, radius, Qt::AbsoluteSize);
    painter->setPen(oldPen);
    painter->setBrush(oldBrush);
    painter->setRenderHints(painter->renderHints(), false);
    painter->setRenderHints(oldHints, true);
}

int ZelvoStyle::smallMargin()
{
    return int(Korvel::dpiScaled(6));
}

int ZelvoStyle::tinyMargin()
{
    return int(Korvel::dpiScaled(4));
}

int ZelvoStyle::wideMargin()
{
    return int(Korvel::dpiScaled(20));
}

void ZelvoStyle::drawItemRow(QPainter* painter, const CardStyle& card)
{
    using namespace card_row_detail;
    const qreal oldOpacity = painter->opacity();
    painter->setOpacity(card.opacity);

    const bool editing = card.state & QStyle::State_Editing;
    const bool selected = (card.state & QStyle::State_Selected) && !editing;
    const bool hovered = !editing && (card.state & QStyle::State_Enabled) && (card.state & QStyle::State_MouseOver) &&
                         !anyActionHovered(card);

    const double inset = scaled(4);
    const QRectF body = card.rect.adjusted(inset, inset, -inset, -inset);
    const QColor border = card.borderColour.isValid()
                              ? card.borderColour
                              : card.palette.color(selected ? QPalette::Highlight : QPalette::AlternateBase);
    QColor fill;
    if (selected)
        fill = cardColour(card, QPalette::Highlight);
    else if (card.backgroundColour.isValid())
        fill = card.backgroundColour;
    else
        fill = cardColour(card, hovered ? QPalette::AlternateBase : QPalette::Base);
    const qreal radius = scaled(6);
    drawRoundedRect(painter, body, stylePen(border, 1), fill, radius);

    // The colour tags are the body's own rounded shape cut to a strip, so they follow its
    // corners.
    const double tag = scaled(10);
    const auto drawTag = [&](const QRectF& clip, const QBrush& brush) {
        painter->save();
        painter->setClipRect(clip, Qt::IntersectClip);
        painter->setBrushOrigin(clip.topLeft());
        drawRoundedRect(painter, body, Qt::NoPen, brush, radius);
        painter->restore();
    };
    if (card.has(CardStyle::LeftColourTag) && card.leftBrush.style() != Qt::NoBrush)
        drawTag(body.adjusted(0, 0, -(body.width() - tag), 0), card.leftBrush);
    if (card.has(CardStyle::RightColourTag) && card.rightBrush.style() != Qt::NoBrush)
        drawTag(body.adjusted(body.width() - tag, 0, 0, 0), card.rightBrush);

    if ((card.state & QStyle::State_HasFocus) || card.outlineColour.isValid()) {
        const QColor outline =
            card.outlineColour.isValid() ? card.outlineColour : cardColour(card, QPalette::Button);
        drawRoundedRect(painter, card.rect, stylePen(outline, 1), Qt::NoBrush, scaled(10));
    }

    const QColor text = cardColour(card, selected ? QPalette::HighlightedText : QPalette::Text);
    const QColor titleColour = card.titleColour.isValid() ? card.titleColour : text;
    const QColor subtitleColour = card.subtitleColour.isValid() ? card.subtitleColour : text;

    if (card.kind == CardStyle::Tile) {
        drawTile(painter, card, titleColour, subtitleColour);
    } else {
        CardStyle lowered = card;
        lowered.rect.setTop(card.rect.top() + rowTextTop(card));
        drawCardIcon(painter, lowered);
        drawCardActions(painter, lowered);
        if (!editing)
            drawRowTexts(painter, lowered, titleColour, subtitleColour);
        if (card.has(CardStyle::Arrow)) {
            const QRectF& r = lowered.rect;
            drawChevron(painter, ArrowRight, QRectF(r.right() - scaled(4) - 32, r.y() + (r.height() - 16) / 2, 8, 16),
                        stylePen(titleColour, 2));
        }
    }
    painter->setOpacity(oldOpacity);
}

QSize ZelvoStyle::itemRowSize(const CardStyle& card)
{
    if (card.kind == CardStyle::Tile) {
        const QFontMetricsF title(card.titleFont);
        const QFontMetricsF subtitle(card.subtitleFont);
        const double width =
            std::max<double>(card.iconSize.width(), title.horizontalAdvance(card.title)) + 2 * scaled(24);
        const double textHeight = std::max(2 * subtitle.height(), title.height());
        const double height = card.iconSize.height() + 2 * textHeight + 2 * scaled(9) + 2 * scaled(10);
        return QSize(int(std::ceil(width)), int(std::ceil(height)));
    }
    const int width = int(rowTextLeft(card) + rowTextRight(card)) + QFontMetrics(card.titleFont).horizontalAdvance(card.title);
    double height = 70;
    switch (card.kind) {
    case CardStyle::CompactRow:
        height = 34;
        break;
    case CardStyle::Row:
        height = 44;
        break;
    case CardStyle::TallCard:
        height = 150;
        break;
    default:
        break;
    }
    height = scaled(height);
    if (card.kind == CardStyle::TwoLineRow && !card.has(CardStyle::SingleLineDetailedText))
        height += QFontMetricsF(card.subtitleFont).lineSpacing() * card.subtitle.count(QLatin1Char('\n'));
    return QSize(width, int(height));
}

std::pair<int, QRect> ZelvoStyle::hitTestRowAction(const CardStyle& card, const QPoint& point)
{
    const std::pair<int, QRect> none{-1, QRect()};
    if (card.actions.isEmpty())
        return none;
    const RowActionLayout layout = rowActionLayout(card);
    const QRectF& r = card.rect;
    const double y0 = r.y() + (r.height() - layout.buttonSize.height()) / 2;
    if (point.y() < y0 || point.y() >= y0 + layout.buttonSize.height())
        return none;
    const double x0 = r.right() - scaled(24) - (card.has(CardStyle::Arrow) ? scaled(25) : 0) - layout.totalWidth;
    if (point.x() < x0)
        return none;
    const int step = layout.buttonSize.width() + layout.spacing;
    const int e = int((point.x() - x0) / step);
    if (e >= card.actions.size())
        return none;
    return {card.actions[e].id, QRectF(QPointF(x0 + e * step, y0), QSizeF(layout.buttonSize)).toRect()};
}
