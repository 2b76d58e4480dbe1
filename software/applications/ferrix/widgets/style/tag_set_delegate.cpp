/*
 * Turns the tag set whose id the index holds into the card's enabled state and left colour. A row
 * without a role or a known set leaves the card as it came.
 */
#include "widgets/style/tag_set_delegate.h"

#include <QtWidgets/QStyle>

#include "archive/typed_access.h"
#include "tags/tag_set.h"

TagSetDelegate::TagSetDelegate(QObject* parent) : AbstractZelvoItemDelegate(parent) {}

void TagSetDelegate::updateStyleOption(CardStyle& row, const QModelIndex& index) const
{
    if (tagSetRole == -1)
        return;
    const Archive::ObjectId id = index.data(tagSetRole).toInt();
    const auto tagSet = Archive::get<TagSet>(id);
    if (!tagSet)
        return;
    if (tagSet->enabled)
        row.state |= QStyle::State_Enabled;
    else
        row.state &= ~QStyle::State_Enabled;
    row.state &= ~QStyle::State_Editing;
    row.flags |= CardStyle::LeftColourTag;
    const QColor colour = QColor::fromRgba(tagSet->colour);
    // A stored colour of 0 is fully transparent and the strip would vanish, so the palette's
    // alternate base takes its place.
    row.leftBrush = QBrush(colour == QColor(Qt::transparent) ? QPalette().color(QPalette::AlternateBase) : colour);
}
