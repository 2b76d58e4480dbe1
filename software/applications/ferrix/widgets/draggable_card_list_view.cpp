/*
 * Runs the drag of a card list from the selected rows to the drop. startDrag gathers the draggable
 * rows, lets the model pack them, and hands the QDrag to the installed runner or to QDrag::exec.
 */
#include "widgets/draggable_card_list_view.h"

#include <QtGui/QDrag>

namespace draggable_card_list_view_detail {

DraggableCardListView::DragRunner& dragRunner()
{
    // One runner for the whole process, empty until setDragRunner fills it.
    static DraggableCardListView::DragRunner runner;
    return runner;
}

} // namespace draggable_card_list_view_detail

void DraggableCardListView::setDragRunner(DragRunner runner)
{
    draggable_card_list_view_detail::dragRunner() = std::move(runner);
}

DraggableCardListView::DraggableCardListView(QWidget* parent) : QListView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
}

void DraggableCardListView::startDrag(Qt::DropActions)
{
    if (!model())
        return;
    QModelIndexList dragged;
    for (const QModelIndex& index : selectedIndexes()) {
        // Of three selected rows with one not draggable, two go into the drag; with none left no
        // drag starts.
        if (model()->flags(index) & Qt::ItemIsDragEnabled)
            dragged.append(index);
    }
    if (dragged.isEmpty())
        return;
    QMimeData* data = model()->mimeData(dragged);
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    if (const DragRunner& runner = draggable_card_list_view_detail::dragRunner())
        runner(*drag, Qt::CopyAction, Qt::CopyAction);
    else
        drag->exec(Qt::CopyAction, Qt::CopyAction);
    delete drag;
}
