/*
 * Tracks the item under the pressed mouse button and offers it as the selection and as the drag's
 * item, since the view selects nothing itself; clicks go to itemClicked.
 */
#include "widgets/painter_library_view.h"

#include <QtGui/QMouseEvent>

PainterLibraryView::PainterLibraryView(QWidget* parent) : ShrinkWrappedListView(parent)
{
    setMouseTracking(true);
    setFrameStyle(0);
    setDragEnabled(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFlexibleOrientations(2);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { itemClicked(index); });
}

void PainterLibraryView::mousePressEvent(QMouseEvent* event)
{
    ShrinkWrappedListView::mousePressEvent(event);
    // Invalid over empty space, which makes startDrag do nothing.
    m_pressedIndex = indexAt(event->position().toPoint());
}

void PainterLibraryView::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared before the base handles the release, so pressedIndex is already invalid when clicked
    // is emitted.
    m_pressedIndex = QPersistentModelIndex();
    ShrinkWrappedListView::mouseReleaseEvent(event);
}

QModelIndexList PainterLibraryView::selectedIndexes() const
{
    if (!m_pressedIndex.isValid())
        return {};
    return {QModelIndex(m_pressedIndex)};
}

void PainterLibraryView::startDrag(Qt::DropActions)
{
    if (m_pressedIndex.isValid() && (m_pressedIndex.flags() & Qt::ItemIsDragEnabled))
        startItemDrag(m_pressedIndex);
}
