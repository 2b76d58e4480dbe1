#pragma once

#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QStyle>

#include "appengine/style/zelvo_style.h"
#include "widgets/style/abstract_zelvo_item_delegate.h"

// A card delegate of the fixture-library pages whose rows carry buttons: a left press or
// double click on an enabled button triggers it, and any other press on the row does
// nothing, so the lists never select. Base is AbstractZelvoItemDelegate or a delegate made
// from it.
template <class Base>
class RowActionDelegate : public Base
{
public:
    using Base::Base;

    // An enabled button of the row was pressed; true when the press was handled.
    virtual bool onActionTriggered(const QModelIndex& index) = 0;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
            return Base::editorEvent(event, model, option, index);
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const CardStyle row = this->rowOptions(option, index);
        const int id = ZelvoStyle::hitTestRowAction(row, mouse->position().toPoint()).first;
        for (const CardStyle::Action& action : row.actions) {
            if (action.id == id && (action.state & QStyle::State_Enabled))
                return onActionTriggered(index);
        }
        return false;
    }
};
