#pragma once

#include <cstdint>

#include <QtWidgets/QWidget>

#include "korvel_widgets/widgets/translatable_widget.h"
#include "ru_dev/timeline/timeline_hit.h"
#include "ru_dev/timeline/timescale_model.h"

class QAction;
class TimeCursor;
class TimelineElEditor;
class TimelineElementPainter;
class TimelineRowModel;

// The element area of the timeline editor: one band per row, the elements as boxes against
// the visible window and the time cursor's line. Mouse and keys become selection changes and
// drags of the element editor, or placements of the element painter while it is active.
class TimelineWidget : public TranslatableWidget<QWidget>
{
    Q_OBJECT

public:
    TimelineWidget(TimelineRowModel* rowModel, TimelineElEditor* editor, TimelineElementPainter* painter,
                   TimescaleModel* timescaleModel, TimeCursor* timeCursor, int rowHeight, QWidget* parent = nullptr);

    void setScrollOffset(int px);
    int scrollOffset() const { return m_scrollOffset; }
    int rowHeight() const { return m_rowHeight; }
    QAction* selectAllAction() const { return m_selectAllAction; }
    const TimePositionMapper& mapper() const { return m_mapper; }
    void retranslateUi() override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int rowAt(double y) const;
    bool painterActive() const;
    bool passedDragThreshold(double x);
    void cursorFollowsSelection();
    // Select all is on while something on the timeline is not selected yet.
    void updateSelectAllAction();
    void updatePainterHover(const QPointF& pos);
    void hover(const QPointF& pos);

    struct PendingSelection
    {
        int32_t elementId = -1;
        int32_t flags = 0;
        int64_t cursorTime = 0;
        bool pending = false;
    };

    TimelineRowModel* m_rowModel;
    TimelineElEditor* m_editor;
    TimelineElementPainter* m_painter;
    TimescaleModel* m_timescale;
    TimeCursor* m_timeCursor;
    TimePositionMapper m_mapper;
    QAction* m_selectAllAction;
    int m_rowHeight;
    int m_scrollOffset = 0;
    PendingSelection m_pending;
    QPointF m_pressPos;
    bool m_pressed = false;
    Hit m_hoverHit;
};
