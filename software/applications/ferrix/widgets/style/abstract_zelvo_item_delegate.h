#pragma once

#include <QtWidgets/QStyledItemDelegate>

#include "widgets/style/card_style.h"

// The base of the application's list delegates: every row is a card (see
// ZelvoStyle::drawItemRow) made from the base card, the row's title (textRole) and subtitle
// (secondTextRole). Subclasses set the base card up in their constructors and adjust each
// row's card in updateStyleOption. A title can be edited in place by a frameless line edit
// that sits exactly where the title was drawn.
class AbstractZelvoItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit AbstractZelvoItemDelegate(QObject* parent = nullptr);
    ~AbstractZelvoItemDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // Adjusts the card of one row.
    virtual void updateStyleOption(CardStyle& card, const QModelIndex& index) const = 0;
    virtual int defaultWidth(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    // The card a row is painted from.
    CardStyle rowOptions(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    int textRole = Qt::DisplayRole;
    int secondTextRole = Qt::DisplayRole;
    CardStyle card;
};
