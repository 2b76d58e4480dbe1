/*
 * Builds a fixed palette as a one-column item model and draws its swatches in a separate step,
 * because they depend on the application's style. The constructor stores only the colours, so
 * icons appear after fill has run.
 */
#include "models/zelvo_item_colour_model.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>

#include "appengine/style/zelvo_style.h"

namespace zelvo_item_colour_model_detail {

// 0xAARRGGBB, in row order.
constexpr QRgb kItemColours[ZelvoItemColourModel::COLOUR_COUNT] = {
    0xFFEE1C25, 0xFFF58225, 0xFFFEF102, 0xFF70BE44, 0xFF03A45E,
    0xFF00ACAC, 0xFF0465B2, 0xFF21409A, 0xFF592F93, 0xFFA3218E,
};

} // namespace zelvo_item_colour_model_detail

ZelvoItemColourModel::ZelvoItemColourModel(QObject* parent) : QStandardItemModel(parent)
{
    for (const QRgb value : zelvo_item_colour_model_detail::kItemColours) {
        auto* item = new QStandardItem();
        item->setData(QColor::fromRgba(value), ColourRole);
        // The model takes ownership of the item.
        appendRow(item);
    }
}

void ZelvoItemColourModel::fill(QStandardItemModel& model)
{
    const int size = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
    for (int row = 0; row < model.rowCount(); ++row) {
        QStandardItem* item = model.item(row, 0);
        // fill accepts any standard item model, and a row there may have no item in column 0.
        if (!item)
            continue;
        const QColor colour = item->data(ColourRole).value<QColor>();
        item->setIcon(ZelvoStyle::colourSwatchIcon(colour, size));
    }
}
