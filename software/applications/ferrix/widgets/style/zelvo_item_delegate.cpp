/*
 * Fades a row to half opacity when its index is not enabled.
 */
#include "widgets/style/zelvo_item_delegate.h"

void ZelvoItemDelegate::updateStyleOption(CardStyle& card, const QModelIndex& index) const
{
    if (!(index.flags() & Qt::ItemIsEnabled))
        card.opacity = 0.5;
}
