#pragma once

#include <functional>

#include <QtWidgets/QListView>

class QDrag;

// A list of cards from which the selected rows are dragged as copies.
class DraggableCardListView : public QListView
{
    Q_OBJECT

public:
    // What runs a started drag, for every list: by default QDrag::exec. A platform without
    // a drag loop of its own (the offscreen one of the tests) hands it to a runner that
    // delivers the drag events itself; an empty runner restores the default.
    using DragRunner =
        std::function<Qt::DropAction(QDrag& drag, Qt::DropActions supportedActions, Qt::DropAction defaultAction)>;
    static void setDragRunner(DragRunner runner);

    explicit DraggableCardListView(QWidget* parent = nullptr);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
};
