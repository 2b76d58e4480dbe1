/*
 * Draws suggestion cards with a title, a help text, an icon and, when a walkthrough is attached,
 * an action line, and finds how wide a card must be for its texts. Painting and measuring share
 * areas(), so a width that fittingWidth accepts is judged by the very rectangles paint fills.
 * fittingWidth tries growing widths through textsFit and remembers the answers. Fonts are set once
 * in the constructor and used for both.
 */
#include "widgets/style/suggestion_item_delegate.h"

#include <algorithm>
#include <utility>

#include <QtCore/QUuid>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QStyleOptionViewItem>

#include "appengine/style/zelvo_style.h"
#include "korvel_widgets/painting/painting_utils.h"

SuggestionItemDelegate::SuggestionItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent), m_titleFont(ZelvoStyle::subtitleFont()), m_textFont(ZelvoStyle::smallFont())
{
    setActionText();
}

void SuggestionItemDelegate::setActionText()
{
    // Kept as a string, so a change of language shows only after this has run again.
    m_actionText = tr("Show me how...");
}

void SuggestionItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    using Korvel::dpiScaled;
    const QUuid walkthrough = index.data(WalkthroughRole).toUuid();
    const bool linked = !walkthrough.isNull();
    const QPalette& palette = option.palette;
    const QRectF rect = option.rect;
    const double inset = dpiScaled(4);
    // Only a card with a walkthrough lights up under the mouse, as a sign that it can be clicked.
    const QBrush fill = palette.brush(linked && (option.state & QStyle::State_MouseOver) ? QPalette::AlternateBase
                                                                                          : QPalette::Base);
    ZelvoStyle::drawRoundedRect(painter, rect.adjusted(inset, inset, -inset, -inset),
                                ZelvoStyle::stylePen(palette.color(QPalette::AlternateBase), 1), fill, dpiScaled(6));
    // The focus ring runs along the full rectangle, outside the card, which is inset by 4.
    if (option.state & QStyle::State_HasFocus)
        ZelvoStyle::drawRoundedRect(painter, rect, ZelvoStyle::stylePen(palette.color(QPalette::Button), 1),
                                    Qt::NoBrush, dpiScaled(10));

    // Pen and font change from here on; the view goes on using the same painter for the next item.
    painter->save();
    const QSize decoration = option.decorationSize;
    const Areas where = areas(rect, decoration);
    const double titleHeight = QFontMetricsF(m_titleFont).height();
    const double top = where.title.top();
    painter->setPen(palette.color(QPalette::Text));
    painter->setFont(m_titleFont);
    drawElidedText(painter, where.title, index.data(Qt::DisplayRole).toString(), Qt::AlignLeft | Qt::AlignVCenter, 2);

    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    if (!icon.isNull()) {
        const QIcon::State state = index.data(DoneStateRole).toInt() == 1 ? QIcon::On : QIcon::Off;
        const QPixmap pixmap = icon.pixmap(decoration, painter->device()->devicePixelRatioF(), QIcon::Normal, state);
        // The pixmap's size is in device pixels; dividing by its ratio gives the logical size
        // needed for placing it.
        const QSizeF size = QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
        Korvel::drawPixmapScaled(painter,
                                 QRectF(QPointF(rect.right() - dpiScaled(24) - size.width(),
                                                top + (2 * titleHeight - size.height()) / 2),
                                        size),
                                 pixmap);
    }

    painter->setFont(m_textFont);
    drawElidedText(painter, where.help, index.data(HelpTextRole).toString(), Qt::AlignLeft | Qt::AlignTop, 1000);
    if (linked)
        painter->drawText(where.action, Qt::AlignLeft | Qt::AlignTop, m_actionText);
    painter->restore();
}

SuggestionItemDelegate::Areas SuggestionItemDelegate::areas(const QRectF& rect, const QSize& decoration) const
{
    using Korvel::dpiScaled;
    const double titleHeight = QFontMetricsF(m_titleFont).height();
    const double x = rect.x() + dpiScaled(24);
    const double top = rect.y() + dpiScaled(10);
    // Taken twice below: 10 above the title and 9 under it, then 9 above the action and 10 under
    // it. The help text gets the height that remains.
    const double gap = dpiScaled(9) + dpiScaled(10);
    Areas result;
    result.title = QRectF(x, top, rect.width() - dpiScaled(48) - dpiScaled(9) - decoration.width(), 2 * titleHeight);
    result.help = QRectF(x, top + 2 * titleHeight + dpiScaled(9), rect.width() - dpiScaled(48),
                         rect.height() - 2 * titleHeight - decoration.height() - 2 * gap);
    result.action = QRectF(x, rect.bottom() - dpiScaled(10) - decoration.height(), rect.width() - dpiScaled(48),
                           decoration.height());
    return result;
}

namespace suggestion_item_delegate_detail {

// How many lines the text takes, wrapped at words to the width.
int wrappedLines(const QFont& font, const QString& text, double width)
{
    // An empty text takes no room, so a card without help text can still fit.
    if (text.isEmpty())
        return 0;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the next line is created, as it decides where this one
        // ends.
        line.setLineWidth(width);
        // A word wider than the line does not fit however many lines there are.
        if (line.naturalTextWidth() > width + 0.5) {
            // The layout has to be closed on this way out as well. 1000 is more lines than either
            // text is allowed, so the caller sees a misfit and tries a wider card.
            layout.endLayout();
            return 1000;
        }
        ++lines;
    }
    layout.endLayout();
    return lines;
}

} // namespace suggestion_item_delegate_detail

// The title is limited by its lines, the help text by its height. With a line spacing of 14 and 66
// of height, four help lines (56) fit and five (70) do not. The half pixel absorbs rounding.
bool SuggestionItemDelegate::textsFit(const QRectF& rect, const QSize& decoration, const QModelIndex& index) const
{
    using suggestion_item_delegate_detail::wrappedLines;
    const Areas where = areas(rect, decoration);
    if (wrappedLines(m_titleFont, index.data(Qt::DisplayRole).toString(), where.title.width()) > 2)
        return false;
    const double spacing = QFontMetricsF(m_textFont).lineSpacing();
    const int lines = wrappedLines(m_textFont, index.data(HelpTextRole).toString(), where.help.width());
    return lines * spacing <= where.help.height() + 0.5;
}

QSize SuggestionItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    using Korvel::dpiScaled;
    // The height follows from the decoration alone and never from the texts, so a long text can
    // only be given room by a wider card. A decoration 64 high gives 157 before scaling.
    return QSize(std::max(int(dpiScaled(200)), m_cardWidth), int(dpiScaled(2 * option.decorationSize.height() + 29)));
}

// Returns the narrowest width tried at which both texts fit at the given height. At scale 1 it
// tries 200, 210 and so on; at 400 it stops and returns that width even if the texts still do not
// fit, so the result is no promise that nothing is elided.
int SuggestionItemDelegate::fittingWidth(const QModelIndex& index, int height, const QSize& decoration) const
{
    // Each try lays the texts out anew, and the row is fitted again whenever a suggestion's
    // state changes (several times as a project opens): a card's width is looked for once.
    FitKey key{index.data(Qt::DisplayRole).toString(), index.data(HelpTextRole).toString(), height, decoration};
    if (const auto known = m_fittingWidths.constFind(key); known != m_fittingWidths.cend())
        return known.value();
    const int usual = int(Korvel::dpiScaled(200));
    const int step = int(Korvel::dpiScaled(10));
    int width = usual;
    while (width < 2 * usual && !textsFit(QRectF(0, 0, width, height), decoration, index))
        width += step;
    // The texts of a language or two, at the heights the row has had.
    constexpr qsizetype kKept = 256;
    // Dropping everything costs only new measuring, and it keeps the table from growing without
    // end.
    if (m_fittingWidths.size() >= kKept)
        m_fittingWidths.clear();
    // The key is moved from here and must not be used afterwards.
    m_fittingWidths.insert(std::move(key), width);
    return width;
}
