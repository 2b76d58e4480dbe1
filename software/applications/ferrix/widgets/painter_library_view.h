#pragma once

#include <QtCore/QPersistentModelIndex>

#include "korvel_widgets/widgets/shrink_wrapped_views.h"

// The list of a painter's library (fixtures, scenes, stations): a click hands the item to
// the painter, and a drag carries the pressed item. Nothing is ever selected; the item
// under the pressed button stands in for the selection while the button is down.
class PainterLibraryView : public ShrinkWrappedListView
{
    Q_OBJECT

public:
    explicit PainterLibraryView(QWidget* parent = nullptr);

    // The item under the pressed button; invalid while no button is down.
    QModelIndex pressedIndex() const { return m_pressedIndex; }

protected:
    virtual void itemClicked(const QModelIndex& index) = 0;
    virtual void startItemDrag(const QModelIndex& index) = 0;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    QModelIndexList selectedIndexes() const override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    // Persistent, so that rows removed while the button is down leave no stale index.
    QPersistentModelIndex m_pressedIndex;
};
