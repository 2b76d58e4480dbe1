/*
 * Reorders its list through an event filter on the contained widgets and takes external drops
 * through the drag events of the scroll area. At rest the layout holds the widgets first, then the
 * drop gap, then a stretch, and the index arithmetic depends on that order. Dragging a widget
 * takes it out of the layout and moves a placeholder instead; an external drag moves the drop gap.
 * Both share m_dragging and m_dropIndex, where -1 means that no place has been chosen.
 */
#include "korvel_widgets/widgets/reorderable_widget_container.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSpacerItem>

#include <algorithm>

ReorderableWidgetContainer::ReorderableWidgetContainer(QWidget* parent)
    : QScrollArea(parent)
    , m_content(new QWidget)
    , m_layout(new QBoxLayout(QBoxLayout::TopToBottom, m_content))
    , m_dropSpacer(nullptr)
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_dropSpacer = new QSpacerItem(0, m_layout->spacing() + 10, QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    m_layout->addItem(m_dropSpacer);
    m_layout->addStretch(1);
    setWidgetResizable(true);
    setWidget(m_content);
    setBackgroundRole(QPalette::Base);
}

ReorderableWidgetContainer::~ReorderableWidgetContainer()
{
    m_destroying = true;
    // A placeholder inside the layout is deleted with it. One that was created but not yet
    // inserted, as when a confined drag returns early, has no other owner and is deleted here.
    if (m_placeholder && m_layout->indexOf(m_placeholder) < 0)
        delete m_placeholder;
}

void ReorderableWidgetContainer::addWidget(ReorderableWidget* widget)
{
    // The drop gap and the stretch always stay last.
    m_layout->insertWidget(m_layout->count() - 2, widget);
    widget->installEventFilter(this);
}

QList<QWidget*> ReorderableWidgetContainer::widgets() const
{
    QList<QWidget*> result;
    for (int i = 0; i < m_layout->count(); ++i)
        if (QWidget* widget = m_layout->itemAt(i)->widget())
            result << widget;
    return result;
}

bool ReorderableWidgetContainer::acceptsFormat(const QString&) const
{
    return false;
}

bool ReorderableWidgetContainer::canAcceptDrop(const QMimeData* data) const
{
    if (!acceptDrops() || !data)
        return false;
    const QStringList formats = data->formats();
    return std::any_of(formats.begin(), formats.end(), [this](const QString& format) { return acceptsFormat(format); });
}

QWidget* ReorderableWidgetContainer::createDropWidget(const QMimeData*)
{
    return nullptr;
}

int ReorderableWidgetContainer::layoutIndexOf(QWidget* widget) const
{
    return m_destroying ? -1 : m_layout->indexOf(widget);
}

// Counts the widgets whose centre lies at or before the point; the closing stretch is left out. A
// gap's size is added to the point so that the gap doesn't influence the result: with a gap of 10
// in front of a widget 40 high, whose centre is then at 29, a point at 15 counts as 25 and gives
// index 0, as it would without the gap.
int ReorderableWidgetContainer::dropIndexAt(const QPoint& point) const
{
    const bool vertical = m_orientation == Qt::Vertical;
    int pos = vertical ? point.y() : point.x();
    int n = 0;
    for (int i = 0; i < m_layout->count() - 1; ++i) {
        QLayoutItem* item = m_layout->itemAt(i);
        const QRect geometry = item->geometry();
        if (item->spacerItem()) {
            // Gaps are no content.
            pos += vertical ? geometry.height() : geometry.width();
            continue;
        }
        if (pos < (vertical ? geometry.center().y() : geometry.center().x()))
            break;
        ++n;
    }
    return n;
}

void ReorderableWidgetContainer::moveItem(QSpacerItem* item, int index)
{
    // Removing comes first, so the index counts the layout without the item. The layout gives up
    // the item but doesn't delete it; for an item not in the layout the removal does nothing.
    m_layout->removeItem(item);
    m_layout->insertItem(index, item);
}

void ReorderableWidgetContainer::parkDropSpacer()
{
    // Back before the stretch, which is always last.
    m_layout->removeItem(m_dropSpacer);
    m_layout->insertItem(m_layout->count() - 1, m_dropSpacer);
}

bool ReorderableWidgetContainer::eventFilter(QObject* watched, QEvent* event)
{
    // Without this, a left press on a scroll bar would be consumed below.
    if (watched == horizontalScrollBar() || watched == verticalScrollBar())
        return QScrollArea::eventFilter(watched, event);
    // ReorderableWidget has no Q_OBJECT macro, so qobject_cast can't identify it.
    auto* reorderable = dynamic_cast<ReorderableWidget*>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        m_pressPos = mouse->position().toPoint();
        if (reorderable) {
            m_draggedIndex = layoutIndexOf(reorderable);
            reorderable->setCursor(Qt::ClosedHandCursor);
        }
        return true;
    }
    case QEvent::MouseMove: {
        if (m_draggedIndex == -1)
            break;
        if (!reorderable)
            return true;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint pos = mouse->position().toPoint();
        if (!m_dragging && (pos - m_pressPos).manhattanLength() < QApplication::startDragDistance())
            return true;
        // The position is relative to the widget, so the distance from the press maps to its new
        // top left corner in the content: pressed at y 5 and now at 30, a widget at 100 goes to
        // 125.
        const QPoint topLeft = reorderable->mapToParent(pos - m_pressPos);
        const int target = dropIndexAt(topLeft);
        if (!m_dragging) {
            // Out of the layout but still a child of the content, the widget can be moved freely.
            m_layout->removeWidget(reorderable);
            reorderable->raise();
            m_dragging = true;
            m_placeholder = new QSpacerItem(0, m_layout->spacing() + reorderable->height(), QSizePolicy::MinimumExpanding,
                                            QSizePolicy::Fixed);
        }
        if (m_confineDrag && (pos.y() < 0 || pos.y() >= height()))
            return true;
        // The lower bound of 0 keeps the range valid for std::clamp when the widget is taller than
        // the content.
        const int maxY = std::max(0, m_content->height() - reorderable->height());
        reorderable->move(0, std::clamp(topLeft.y(), 0, maxY));
        if (target != m_dropIndex) {
            m_dropIndex = target;
            moveItem(m_placeholder, m_dropIndex);
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            break;
        if (reorderable) {
            if (m_dragging) {
                // The placeholder has to go before the widget is inserted, since m_dropIndex
                // counts positions without it.
                m_layout->removeItem(m_placeholder);
                delete m_placeholder;
                m_placeholder = nullptr;
                m_layout->insertWidget(m_dropIndex, reorderable);
                if (m_draggedIndex != m_dropIndex)
                    emit widgetReordered(m_draggedIndex, m_dropIndex);
                m_dragging = false;
            }
            m_draggedIndex = -1;
            m_dropIndex = -1;
            reorderable->setCursor(Qt::OpenHandCursor);
        }
        return true;
    }
    default:
        break;
    }
    return QScrollArea::eventFilter(watched, event);
}

void ReorderableWidgetContainer::dragEnterEvent(QDragEnterEvent* event)
{
    if (acceptDrops() && canAcceptDrop(event->mimeData()))
        dragMoveEvent(event);
    else
        event->ignore();
}

void ReorderableWidgetContainer::dragMoveEvent(QDragMoveEvent* event)
{
    // Turns viewport into content coordinates: y 30 with the bar at 200 means 230.
    const QPoint point = event->position().toPoint() + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    m_dragging = true;
    const int index = dropIndexAt(point);
    if (index != m_dropIndex) {
        m_dropIndex = index;
        moveItem(m_dropSpacer, m_dropIndex);
    }
    event->accept();
}

void ReorderableWidgetContainer::dragLeaveEvent(QDragLeaveEvent*)
{
    if (!m_dragging)
        return;
    parkDropSpacer();
    m_dragging = false;
    m_dropIndex = -1;
}

void ReorderableWidgetContainer::dropEvent(QDropEvent* event)
{
    if (!acceptDrops() || !canAcceptDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    if (QWidget* widget = createDropWidget(event->mimeData())) {
        // The gap and the stretch don't count, so with 3 widgets the last index is 3, which
        // appends.
        const int last = m_layout->count() - 2;
        const int index = m_dropIndex < 0 ? last : std::min(m_dropIndex, last);
        m_layout->insertWidget(index, widget);
        widget->installEventFilter(this);
        emit widgetDropped(index);
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
    parkDropSpacer();
    m_dragging = false;
    m_dropIndex = -1;
}
