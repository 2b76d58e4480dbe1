#pragma once

#include <QtCore/QPersistentModelIndex>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractItemDelegate>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QStyleOptionViewItem>

// A list or tree view of choices, as the helper's list and tree pages show them: Space on
// the current row does what a click on it does, and so do Return and Enter once the user's
// keys moved the current row there (an arrow, Home, End, a page key), so
// that a keyboard user can choose from the list and tick a row with a check mark. The row a
// page opens on is current without the user's choosing it: there, and with no current row,
// Return goes on to the helper as before (Finish). A held key chooses once.
template <class View>
class HelperChoiceView : public View
{
public:
    using View::View;

protected:
    // The helper gives a page's list the focus as Tab would, and the view then makes its
    // first row current: only the keys pressed in the list since say the user chose where.
    void focusInEvent(QFocusEvent* event) override
    {
        m_reachedByKeys = false;
        View::focusInEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (isChoosingKey(*event) && this->state() != QAbstractItemView::EditingState
            && (m_reachedByKeys || !returnKey)) {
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
        const QModelIndex before = this->currentIndex();
        View::keyPressEvent(event);
        if (this->currentIndex() != before)
            m_reachedByKeys = true;
    }

private:
    // Whether the current row is where the user's keys in the list put it.
    bool m_reachedByKeys = false;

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

