#pragma once

#include <QBoxLayout>
#include <QEvent>
#include <QSpacerItem>
#include <QWidgetItem>
#include <climits>
#include <map>

// Tells a widget of a DragBoxLayout that it was picked up (0) or that its drag ended (1).
class DragBoxLayoutChangeEvent : public QEvent
{
public:
    enum Change { PickedUp = 0, DragEnded = 1 };

    explicit DragBoxLayoutChangeEvent(int change)
        : QEvent(eventType())
        , m_change(change)
    {
    }
    int change() const { return m_change; }
    // Registered on first use, the same for the whole process.
    static QEvent::Type eventType();

private:
    int m_change;
};

// The item DragBoxLayout makes for each widget: the layout assigns it a slot, and while the
// widget is dragged it is shown displaced from that slot.
class DraggableWidgetItem : public QWidgetItem
{
public:
    explicit DraggableWidgetItem(QWidget* widget);

    QRect geometry() const override { return slotGeometry; }
    void setGeometry(const QRect& rect) override;

    QRect slotGeometry;
    QPoint offset;
    int minimumPosition = INT_MIN;
    int maximumPosition = INT_MAX;
};

// Divides a DragBoxLayout into sections; a widget can only be dragged within its own.
class DragStopLayoutItem : public QSpacerItem
{
public:
    DragStopLayoutItem()
        : QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum)
    {
    }
};

// A box layout whose widgets can be picked up and dragged along the layout direction; the
// others make way as the dragged one passes their centres, and on release it snaps into its
// slot.
class DragBoxLayout : public QBoxLayout
{
    Q_OBJECT

public:
    explicit DragBoxLayout(QBoxLayout::Direction direction, QWidget* parent = nullptr);

    void addWidget(QWidget* widget);
    QLayoutItem* takeAt(int index) override;
    void setGeometry(const QRect& rect) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void setRaiseDraggedWidget(bool raise) { m_raiseDraggedWidget = raise; }
    bool isDragging() const { return m_dragging; }
    DraggableWidgetItem* dragItem() const { return m_dragItem; }

signals:
    void dragStarted();
    void itemDropped(QWidget* widget);
    void dragEnded();

private:
    bool horizontal() const;
    int along(const QPoint& point) const;
    void press(QWidget* widget, const QPoint& pos);
    void move(const QPoint& posInParent);
    void release();

    bool m_raiseDraggedWidget = true;
    std::map<int, int> m_centres;
    DraggableWidgetItem* m_dragItem = nullptr;
    bool m_dragging = false;
    QPoint m_pressPos;
    QPoint m_pressPosInParent;
    QPoint m_lastPosInParent;
};
