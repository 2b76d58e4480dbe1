/*
 * Lets the user reorder widgets by dragging, driven by an event filter on the widgets added
 * through addWidget(). A press picks the item, a move sets its offset from the slot and may change
 * its place in the item list, and invalidate() then asks for a layout pass. That pass, in
 * setGeometry(), recomputes the centres and section limits the next move relies on, and shifts the
 * press position along with the slot. Release clears the offset, so the following pass puts the
 * widget into its slot.
 */
#include "korvel_widgets/widgets/drag_box_layout.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <cstdlib>
#include <vector>

QEvent::Type DragBoxLayoutChangeEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

DraggableWidgetItem::DraggableWidgetItem(QWidget* widget)
    : QWidgetItem(widget)
    , slotGeometry(widget->geometry())
{
}

// A move of the slot is balanced by the offset. A slot at x 100 with offset 30 shows the widget at
// 130; when the slot goes to 60, the offset grows by 40 to 70, and 60 + 70 is 130 again.
void DraggableWidgetItem::setGeometry(const QRect& rect)
{
    // While dragged the widget stays where it is on screen although its slot moves.
    if (!offset.isNull())
        offset += slotGeometry.topLeft() - rect.topLeft();
    slotGeometry = rect;
    QWidgetItem::setGeometry(rect.translated(offset));
}

DragBoxLayout::DragBoxLayout(QBoxLayout::Direction direction, QWidget* parent)
    : QBoxLayout(direction, parent)
{
}

bool DragBoxLayout::horizontal() const
{
    return direction() == LeftToRight || direction() == RightToLeft;
}

int DragBoxLayout::along(const QPoint& point) const
{
    return horizontal() ? point.x() : point.y();
}

void DragBoxLayout::addWidget(QWidget* widget)
{
    addChildWidget(widget);
    // The item type matters: press() and setGeometry() recognise draggable entries by casting to
    // it, so an item of another type can't be dragged.
    addItem(new DraggableWidgetItem(widget));
    widget->installEventFilter(this);
}

QLayoutItem* DragBoxLayout::takeAt(int index)
{
    QLayoutItem* item = QBoxLayout::takeAt(index);
    if (!item)
        return nullptr;
    // A dragged item that leaves the layout ends its drag here, so m_dragItem doesn't outlive its
    // place in the layout.
    if (item == m_dragItem) {
        DragBoxLayoutChangeEvent ended(DragBoxLayoutChangeEvent::DragEnded);
        QCoreApplication::sendEvent(item->widget(), &ended);
        m_dragItem = nullptr;
        m_dragging = false;
    }
    if (QWidget* widget = item->widget())
        widget->removeEventFilter(this);
    return item;
}

void DragBoxLayout::setGeometry(const QRect& rect)
{
    QBoxLayout::setGeometry(rect);
    m_centres.clear();
    const QMargins margins = contentsMargins();
    int sectionStart = 0;
    switch (direction()) {
    case LeftToRight:
        sectionStart = margins.left();
        break;
    case RightToLeft:
        sectionStart = margins.right();
        break;
    case TopToBottom:
        sectionStart = margins.top();
        break;
    case BottomToTop:
        sectionStart = margins.bottom();
        break;
    }
    // Widgets gathered since the last stop; their upper limit is known only when the next stop or
    // the end of the layout is reached.
    std::vector<DraggableWidgetItem*> section;
    const auto closeSection = [&section](int end) {
        for (DraggableWidgetItem* item : section)
            item->maximumPosition = end;
        section.clear();
    };
    for (int i = 0; i < count(); ++i) {
        QLayoutItem* item = itemAt(i);
        const QRect geometry = item->geometry();
        const int centre = along(geometry.center());
        if (dynamic_cast<DragStopLayoutItem*>(item)) {
            closeSection(centre);
            sectionStart = centre;
            continue;
        }
        const int extent = horizontal() ? geometry.width() : geometry.height();
        if (extent <= 0)
            continue;
        m_centres[centre] = i;
        if (auto* draggable = dynamic_cast<DraggableWidgetItem*>(item)) {
            draggable->minimumPosition = sectionStart;
            section.push_back(draggable);
            // Keeps the drag distance relative to the current slot. Pressed 10 into a slot at 100,
            // the reference is 110; once the slot is at 60 it is 70, and a pointer at 75 still
            // shows the widget at 65.
            if (draggable == m_dragItem)
                m_pressPosInParent = draggable->slotGeometry.topLeft() + m_pressPos;
        }
    }
    const QWidget* parent = parentWidget();
    closeSection(parent ? (horizontal() ? parent->width() : parent->height()) - 1 : INT_MAX);
}

bool DragBoxLayout::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return QBoxLayout::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            press(widget, mouse->position().toPoint());
        break;
    }
    case QEvent::MouseMove:
        if (m_dragItem && parentWidget())
            move(widget->mapTo(parentWidget(), static_cast<QMouseEvent*>(event)->position().toPoint()));
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            release();
        break;
    default:
        break;
    }
    return false;
}

void DragBoxLayout::press(QWidget* widget, const QPoint& pos)
{
    const int index = indexOf(widget);
    auto* item = index >= 0 ? dynamic_cast<DraggableWidgetItem*>(itemAt(index)) : nullptr;
    if (!item || !parentWidget())
        return;
    m_dragItem = item;
    DragBoxLayoutChangeEvent pickedUp(DragBoxLayoutChangeEvent::PickedUp);
    QCoreApplication::sendEvent(widget, &pickedUp);
    m_pressPos = pos;
    m_pressPosInParent = widget->mapTo(parentWidget(), pos);
    m_lastPosInParent = m_pressPosInParent;
    if (m_raiseDraggedWidget)
        widget->raise();
    emit dragStarted();
}

void DragBoxLayout::move(const QPoint& posInParent)
{
    const int cur = along(posInParent);
    const int pressed = along(m_pressPosInParent);
    const int last = along(m_lastPosInParent);
    const QRect slot = m_dragItem->slotGeometry;
    const int start = horizontal() ? slot.left() : slot.top();
    const int end = horizontal() ? slot.right() : slot.bottom();

    int d = cur - pressed;
    if (!m_dragging) {
        if (std::abs(d) < QApplication::startDragDistance())
            return;
        m_dragging = true;
    }
    if (cur == last)
        return;
    // Limits the shift to the section. With a slot from 100 to 149 and a maximum of 299, a shift
    // of 200 becomes 150. The minimum is applied last and so wins if both limits bind.
    if (end + d >= m_dragItem->maximumPosition)
        d = m_dragItem->maximumPosition - end;
    if (start + d < m_dragItem->minimumPosition)
        d = m_dragItem->minimumPosition - start;
    m_dragItem->offset = horizontal() ? QPoint(d, 0) : QPoint(0, d);

    const int current = indexOf(m_dragItem->widget());
    int target = -1;
    if (cur > last) {
        // Moving forward, the leading edge decides, and the last centre it has reached wins. With
        // centres 24, 74 and 124, a slot from 0 to 49 shifted by 30 has its end at 79, which gives
        // index 1.
        for (const auto& [centre, index] : m_centres)
            if (centre <= end + d)
                target = index;
        if (target > current) {
            // The base takeAt() is needed here: the override would end the drag and remove the
            // event filter.
            QLayoutItem* item = QBoxLayout::takeAt(current);
            insertItem(target, item);
        }
    } else {
        for (const auto& [centre, index] : m_centres) {
            if (centre > start + d) {
                target = index;
                break;
            }
        }
        if (target >= 0 && target < current) {
            QLayoutItem* item = QBoxLayout::takeAt(current);
            insertItem(target, item);
        }
    }
    invalidate();
    m_lastPosInParent = posInParent;
}

void DragBoxLayout::release()
{
    if (m_dragItem) {
        QWidget* widget = m_dragItem->widget();
        if (m_dragging) {
            // Sent while isDragging() still holds and before the offset is cleared; dragEnded()
            // comes after the drag state is reset.
            emit itemDropped(widget);
            m_dragItem->offset = QPoint();
        }
        DragBoxLayoutChangeEvent ended(DragBoxLayoutChangeEvent::DragEnded);
        QCoreApplication::sendEvent(widget, &ended);
        m_dragItem = nullptr;
    }
    m_dragging = false;
    invalidate();
    emit dragEnded();
}
