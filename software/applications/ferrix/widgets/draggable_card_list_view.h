#pragma once

#include <QtWidgets/QListView>

// A list of cards from which the selected rows are dragged as copies.
class DraggableCardListView : public QListView
{
    Q_OBJECT

public:
    explicit DraggableCardListView(QWidget* parent = nullptr);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
};
