#pragma once

#include <QtCore/QPersistentModelIndex>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractItemDelegate>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QStyleOptionViewItem>

// A list or tree view of choices, as the helper's list and tree pages show them: Space,
// Return or Enter on the current row does what a click on it does, so that a keyboard user
// can choose from the list and tick a row with a check mark. Return is taken by the list
// only when it chooses a row: with no current row it goes on to the helper as before
// (Finish). A held key chooses once.
template <class View>
class HelperChoiceView : public View
{
public:
    using View::View;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (isChoosingKey(*event) && this->state() != QAbstractItemView::EditingState) {
            const QModelIndex current = this->currentIndex();
            if (current.isValid() && (current.flags() & Qt::ItemIsEnabled)) {
                event->accept();
                if (!event->isAutoRepeat())
                    choose(current);
                return;
            }
            if (event->key() == Qt::Key_Space) {
                event->accept();
                return;
            }
        }
        View::keyPressEvent(event);
    }

private:
    // What a click on the row does: the delegate sees it first (a check mark toggles, as
    // the delegates do for Space), then the view announces the click.
    void choose(const QModelIndex& index)
    {
        const QPersistentModelIndex chosen(index);
        if (QAbstractItemDelegate* delegate = this->itemDelegateForIndex(index)) {
            QStyleOptionViewItem option;
            this->initViewItemOption(&option);
            option.rect = this->visualRect(index);
            option.state |= QStyle::State_HasFocus;
            QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            delegate->editorEvent(&space, this->model(), option, index);
        }
        // The toggle may have rebuilt the model; a row gone is no longer chosen.
        if (chosen.isValid())
            emit this->clicked(chosen);
    }

    static bool isChoosingKey(const QKeyEvent& event)
    {
        if ((event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        switch (event.key()) {
        case Qt::Key_Space:
        case Qt::Key_Select:
        case Qt::Key_Return:
        case Qt::Key_Enter: return true;
        default: return false;
        }
    }
};

