#pragma once

#include <QtWidgets/QWidget>

class CheckedItemDelegate;
class PlanItemVisibilityMasks;
class ShrinkWrappedListView;

// The content of the canvas filter's popover: one checkable row per kind of canvas item
// over the engine's visibility masks, which keep the choice and apply it to the canvas.
class PlanItemVisibilityMaskWidget : public QWidget
{
    Q_OBJECT

public:
    // The masks are not owned; with none the list is empty.
    explicit PlanItemVisibilityMaskWidget(PlanItemVisibilityMasks* masks, QWidget* parent = nullptr);

    ShrinkWrappedListView* listView() const { return m_list; }
    CheckedItemDelegate* delegate() const { return m_delegate; }

protected:
    void changeEvent(QEvent* event) override;

private:

    ShrinkWrappedListView* m_list;
    CheckedItemDelegate* m_delegate;
};
