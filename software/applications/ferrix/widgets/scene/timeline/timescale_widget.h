#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include <QtWidgets/QWidget>

#include "ru_dev/timeline/timescale_model.h"

class TimeCursor;
class TimelineElEditor;

// The strip above the timeline's element area: an overview bar of the whole timeline with
// the visible window between two round handles (drag a handle to move one end, the window
// to scroll it), and below it the ruler of the visible window with the time cursor. Clicking
// or dragging anywhere else sets the time cursor.
class TimescaleWidget : public QWidget
{
    Q_OBJECT

public:
    enum Mode
    {
        NoMode = 0,
        StartHandle = 1,
        EndHandle = 2,
        Window = 3,
        Cursor = 4,
    };

    // The steps are the application's one table of them (InterfaceConstants::timescaleSteps).

    TimescaleWidget(TimescaleModel* model, TimelineElEditor* editor, TimeCursor* timeCursor,
                    QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

    int mode() const { return m_mode; }
    // The step pair for labels that each take `labelMs` milliseconds; none above the table.
    static std::optional<std::pair<int64_t, int64_t>> stepFor(int64_t labelMs);
    // The milliseconds one label occupies on the ruler at the current window and width.
    int64_t labelSpan() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    double barX(int64_t t) const;
    int64_t timeAtBar(double x) const;
    double rulerX(int64_t t) const;
    void hover(const QPointF& pos);
    void moveCursorTo(double x);

    TimescaleModel* m_model;
    TimelineElEditor* m_editor;
    TimeCursor* m_timeCursor;
    TimePositionMapper m_mapper;
    int m_mode = NoMode;
    double m_grabOffset = 0;
    double m_labelWidth = 0;
};
