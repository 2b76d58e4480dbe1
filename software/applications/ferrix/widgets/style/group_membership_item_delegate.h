#pragma once

#include <QtGui/QIcon>

#include "widgets/style/abstract_zelvo_item_delegate.h"

// Compact rows of the groups an object may belong to: a check box drawn by the style, the
// group's colour as the left tag (role 256) and its name. A click or Space toggles the
// membership and is consumed.
class GroupMembershipItemDelegate : public AbstractZelvoItemDelegate
{
    Q_OBJECT

public:
    explicit GroupMembershipItemDelegate(QObject* parent = nullptr);

    // Again after a change of theme.
    void loadIcons();
    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    QIcon m_unchecked;
    QIcon m_checked;
    QIcon m_partial;
};
