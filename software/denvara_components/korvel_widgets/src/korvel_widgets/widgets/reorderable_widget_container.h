#pragma once

#include <QScrollArea>

class QBoxLayout;
class QMimeData;
class QSpacerItem;

// A widget that can be dragged to another place in a ReorderableWidgetContainer.
class ReorderableWidget : public QWidget
{
public:
    using QWidget::QWidget;
};

// A scroll area holding a list of ReorderableWidgets. Dragging one opens a gap where it would
// land; on release it goes there. External drops are accepted in the formats a subclass
// chooses, and a subclass makes the widget a drop creates.
class ReorderableWidgetContainer : public QScrollArea
{
    Q_OBJECT

public:
    explicit ReorderableWidgetContainer(QWidget* parent = nullptr);
    ~ReorderableWidgetContainer() override;

    // Appends a widget after the others.
    void addWidget(ReorderableWidget* widget);
    // The widgets in list order.
    QList<QWidget*> widgets() const;
    QBoxLayout* listLayout() const { return m_layout; }
    QWidget* content() const { return m_content; }
    void setConfineDrag(bool confine) { m_confineDrag = confine; }
    bool isDragging() const { return m_dragging; }

    virtual bool acceptsFormat(const QString& format) const;
    virtual bool canAcceptDrop(const QMimeData* data) const;
    virtual QWidget* createDropWidget(const QMimeData* data);

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void widgetReordered(int oldIndex, int newIndex);
    void widgetDropped(int index);
    // For subclasses that remove widgets; the container itself never emits it.
    void widgetRemoved(int index, const ReorderableWidget* widget);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    int dropIndexAt(const QPoint& point) const;
    int layoutIndexOf(QWidget* widget) const;
    void moveItem(QSpacerItem* item, int index);
    void parkDropSpacer();

    QWidget* m_content;
    QBoxLayout* m_layout;
    QPoint m_pressPos;
    bool m_dragging = false;
    int m_draggedIndex = -1;
    int m_dropIndex = -1;
    QSpacerItem* m_placeholder = nullptr;
    QSpacerItem* m_dropSpacer;
    Qt::Orientation m_orientation = Qt::Vertical;
    bool m_confineDrag = false;
    bool m_destroying = false;
};
