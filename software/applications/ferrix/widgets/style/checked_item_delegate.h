#pragma once

#include <QtGui/QIcon>

#include "widgets/style/abstract_zelvo_item_delegate.h"

// Rows with a check mark in front of the title: for a user-checkable row, the mark shows the
// row's check state (an unchecked row shows none), and a click or Space toggles it.
class CheckedItemDelegate : public AbstractZelvoItemDelegate
{
    Q_OBJECT

public:
    explicit CheckedItemDelegate(QObject* parent = nullptr);

    // Again after a change of theme.
    void loadIcons();

    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override;

    // Checked rows become unchecked, anything else checked. The event is never consumed, so
    // that the view still selects the row.
    static void handleCheckClick(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                 const QModelIndex& index);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    QIcon m_checkMark;
    QIcon m_partialMark;
};
