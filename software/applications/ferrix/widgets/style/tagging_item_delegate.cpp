/*
 * Paints and measures the tags views' items from one shared base card. Both paint and sizeHint
 * take a copy of it, let the subclass's updateCard adjust the copy, and then branch on arrayIdOf:
 * tag sets get a header drawn here, other items an ordinary card row. Chip widths come from
 * measured labels, which are cached between calls. The header's insets and its size hint are
 * worked out separately and have to be changed together.
 */
#include "widgets/style/tagging_item_delegate.h"

#include <algorithm>

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QStyleOptionViewItem>

#include "korvel_widgets/painting/painting_utils.h"
#include "widgets/style/card_row.h"

TaggingItemDelegate::TaggingItemDelegate(QObject* parent) : QStyledItemDelegate(parent)
{
    card.kind = CardStyle::Row;
}

void TaggingItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    CardStyle row = makeRowCard(option, index, card, Qt::DisplayRole, Qt::DisplayRole);
    updateCard(row, index);
    if (arrayIdOf(index) == TAG_SET_ARRAY)
        paintHeader(painter, row);
    else
        ZelvoStyle::drawItemRow(painter, row);
}

void TaggingItemDelegate::paintHeader(QPainter* painter, const CardStyle& header) const
{
    const QColor lineColour =
        header.checkState != 0 ? header.backgroundColour : header.palette.color(QPalette::AlternateBase);
    // Without scaling, w is 2, a is 4 and r is 6. The line's centre then lies 5 from the edge, so
    // its stroke covers 4 to 6.
    const int w = int(Korvel::dpiScaled(2));
    const double a = Korvel::dpiScaled(4);
    const double r = w + a;
    const QRectF& rect = header.rect;
    const QFontMetricsF metrics(header.titleFont);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setFont(header.titleFont);
    QRectF titleRect;
    int flags = 0;
    if (layoutMode == SideHeaders) {
        // The right inset is 2 + 6 + 9 = 17 unscaled, which leaves a gap of 11 between the title
        // and the vertical line.
        titleRect = rect.adjusted(a, r, -(w + r + Korvel::dpiScaled(9)), -r);
        flags = Qt::AlignRight | Qt::AlignVCenter;
    } else {
        titleRect = rect.adjusted(a, r, -a, -(r + w));
        flags = Qt::AlignLeft | Qt::AlignTop;
    }
    painter->setPen(header.palette.color(QPalette::Text));
    // The extra 1 makes up for the fraction int() drops, so a title that just fits is not elided.
    painter->drawText(titleRect, flags,
                      metrics.elidedText(header.title, Qt::TextElideMode(header.elideMode), int(titleRect.width() + 1)));
    painter->setPen(ZelvoStyle::stylePen(lineColour, w));
    if (layoutMode == SideHeaders) {
        const double x = rect.right() - (w / 2.0 + a);
        painter->drawLine(QPointF(x, rect.top() + a), QPointF(x, rect.bottom() - a));
    } else {
        const double y = rect.bottom() - (w / 2.0 + a);
        painter->drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
    }
    painter->restore();
}

double TaggingItemDelegate::labelWidth(const QFont& font, const QString& label) const
{
    // A bound well above any project's tags, so that labels typed and dropped over a long
    // session cannot grow the cache without end.
    constexpr qsizetype MAX_CACHED_LABELS = 20000;
    // Entries are keyed by the label alone, so a change of font makes all of them wrong and the
    // cache starts again.
    if (font != m_measuredFont || m_labelWidths.size() >= MAX_CACHED_LABELS) {
        m_labelWidths.clear();
        m_measuredFont = font;
    }
    const auto found = m_labelWidths.constFind(label);
    if (found != m_labelWidths.constEnd())
        return found.value();
    const double width = QFontMetricsF(font).horizontalAdvance(label);
    m_labelWidths.insert(label, width);
    return width;
}

QSize TaggingItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    using Korvel::dpiScaled;
    const int arrayId = arrayIdOf(index);
    int width = int(dpiScaled(100));
    if (arrayId == TAG_ARRAY) {
        const double text = labelWidth(option.font, index.data(Qt::DisplayRole).toString());
        // Padding of 4 + 20 on both sides makes 48 unscaled: a label 90 wide gives 138, and one
        // 400 wide is capped at 250 and gives 298.
        width = int(2 * (dpiScaled(4) + dpiScaled(20)) + std::min(dpiScaled(250), text));
    } else if (arrayId == TAG_SET_ARRAY) {
        width = int(dpiScaled(200));
    }
    // The height depends on the kind and the title font, both of which updateCard may change, so
    // it has to run first.
    CardStyle row = card;
    updateCard(row, index);
    if (arrayId == TAG_SET_ARRAY && layoutMode == TopHeaders) {
        const int two = int(dpiScaled(2));
        // Agrees with paintHeader's insets for top headers: 6 above the title and 8 below,
        // together 3 * 2 + 2 * 4 = 14 more than the font's height.
        return QSize(width, int(QFontMetricsF(row.titleFont).height() + 3 * two + 2 * dpiScaled(4)));
    }
    static constexpr int heights[] = {34, 44, 70, 150};
    // The kind indexes the table, so a value outside 0 to 3 falls back to 70.
    const int height = row.kind >= 0 && row.kind < 4 ? heights[row.kind] : 70;
    return QSize(width, int(dpiScaled(height)));
}
