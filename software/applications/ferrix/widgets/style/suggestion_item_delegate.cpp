#include "widgets/style/suggestion_item_delegate.h"

#include <QtCore/QUuid>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QStyleOptionViewItem>

#include "korvel_widgets/painting/painting_utils.h"
#include "widgets/style/zelvo_style.h"

SuggestionItemDelegate::SuggestionItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent), m_titleFont(ZelvoStyle::subtitleFont()), m_textFont(ZelvoStyle::smallFont())
{
    setActionText();
}

void SuggestionItemDelegate::setActionText()
{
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
    const QBrush fill = palette.brush(linked && (option.state & QStyle::State_MouseOver) ? QPalette::AlternateBase
                                                                                          : QPalette::Base);
    ZelvoStyle::drawRoundedRect(painter, rect.adjusted(inset, inset, -inset, -inset),
                                ZelvoStyle::stylePen(palette.color(QPalette::AlternateBase), 1), fill, dpiScaled(6));
    if (option.state & QStyle::State_HasFocus)
        ZelvoStyle::drawRoundedRect(painter, rect, ZelvoStyle::stylePen(palette.color(QPalette::Button), 1),
                                    Qt::NoBrush, dpiScaled(10));

    painter->save();
    const QSize decoration = option.decorationSize;
    const double titleHeight = QFontMetricsF(m_titleFont).height();
    const double x = rect.x() + dpiScaled(24);
    const double top = rect.y() + dpiScaled(10);
    painter->setPen(palette.color(QPalette::Text));
    painter->setFont(m_titleFont);
    drawElidedText(painter,
                   QRectF(x, top, rect.width() - dpiScaled(48) - dpiScaled(9) - decoration.width(), 2 * titleHeight),
                   index.data(Qt::DisplayRole).toString(), Qt::AlignLeft | Qt::AlignVCenter, 2);

    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    if (!icon.isNull()) {
        const QIcon::State state = index.data(DoneStateRole).toInt() == 1 ? QIcon::On : QIcon::Off;
        const QPixmap pixmap = icon.pixmap(decoration, painter->device()->devicePixelRatioF(), QIcon::Normal, state);
        const QSizeF size = QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
        Korvel::drawPixmapScaled(painter,
                                 QRectF(QPointF(rect.right() - dpiScaled(24) - size.width(),
                                                top + (2 * titleHeight - size.height()) / 2),
                                        size),
                                 pixmap);
    }

    painter->setFont(m_textFont);
    const double gap = dpiScaled(9) + dpiScaled(10);
    const QRectF helpRect(x, top + 2 * titleHeight + dpiScaled(9), rect.width() - dpiScaled(48),
                          rect.height() - 2 * titleHeight - decoration.height() - 2 * gap);
    drawElidedText(painter, helpRect, index.data(HelpTextRole).toString(), Qt::AlignLeft | Qt::AlignTop, 1000);
    if (linked) {
        painter->drawText(QRectF(x, rect.bottom() - dpiScaled(10) - decoration.height(), rect.width() - dpiScaled(48),
                                 decoration.height()),
                          Qt::AlignLeft | Qt::AlignTop, m_actionText);
    }
    painter->restore();
}

QSize SuggestionItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(int(Korvel::dpiScaled(200)), int(Korvel::dpiScaled(2 * option.decorationSize.height() + 29)));
}
