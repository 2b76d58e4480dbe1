#pragma once

#include <QtWidgets/QWidget>

class QScrollBar;
class TimelineElementTimeWidget;
class TimelineRowsWidget;
class TimelineWidget;
class TimescaleWidget;
class ZelvoAppEngine;

// The timeline editor of the context pane while a timeline scene is open: the time scale
// above the element area, the row headers beside it, the times of the selected elements at
// the right, with one vertical scroll bar for rows and headers.
class TimelineContextWidget : public QWidget
{
    Q_OBJECT

public:
    // The engine is not owned.
    explicit TimelineContextWidget(ZelvoAppEngine* engine, QWidget* parent = nullptr);

    int rowHeight() const { return m_rowHeight; }
    QScrollBar* scrollBar() const { return m_scrollBar; }
    TimelineRowsWidget* rowsWidget() const { return m_rows; }
    TimelineWidget* timelineWidget() const { return m_timeline; }
    TimescaleWidget* timescaleWidget() const { return m_timescale; }
    TimelineElementTimeWidget* elementTimeWidget() const { return m_times; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void updateScrollRange();

    ZelvoAppEngine* m_engine;
    int m_rowHeight;
    TimelineElementTimeWidget* m_times = nullptr;
    TimelineRowsWidget* m_rows = nullptr;
    TimelineWidget* m_timeline = nullptr;
    TimescaleWidget* m_timescale = nullptr;
    QScrollBar* m_scrollBar = nullptr;
};
