#pragma once

#include <QtGui/QStandardItemModel>

// The ten colours that the group and space pages offer in their colour boxes: one column
// of items without text, each with its colour under ColourRole and, once filled, a swatch
// icon of it.
class ZelvoItemColourModel : public QStandardItemModel
{
    Q_OBJECT

public:
    static constexpr int ColourRole = Qt::UserRole + 1;
    static constexpr int COLOUR_COUNT = 10;

    explicit ZelvoItemColourModel(QObject* parent = nullptr);

    // Gives every row a swatch of its colour at the style's small icon size; again on every
    // theme change, so that the outline follows the theme.
    static void fill(QStandardItemModel& model);
};
