#pragma once

#include <QtWidgets/QWidget>

#include "appengine/services/editing_context.h"

class QScrollBar;
class QSplitter;
class SemiScrollArea;
class SimulationServices;
class SpaceGroupCache;
class SpaceMetaData;
class TimeCursor;
class TimelineElementTimeWidget;
class TimelineRowsWidget;
class TimelineWidget;
class TimescaleWidget;

// The timeline editor of the context pane while a timeline scene is open: the time scale
// above the element area, the row headers beside it, the times of the selected elements at
// the right (scrolled on their own where the pane is low), with one vertical scroll bar for
// rows and headers.
class TimelineContextWidget : public QWidget
{
    Q_OBJECT

public:
    // The simulation gives the time cursor and the element painter; none is owned.
    TimelineContextWidget(const EditingContext& editing, const SimulationServices& simulation, SpaceMetaData* spaces,
                          SpaceGroupCache* spaceGroups, QWidget* parent = nullptr);

    int rowHeight() const { return m_rowHeight; }
    QScrollBar* scrollBar() const { return m_scrollBar; }
    TimelineRowsWidget* rowsWidget() const { return m_rows; }
    TimelineWidget* timelineWidget() const { return m_timeline; }
    TimescaleWidget* timescaleWidget() const { return m_timescale; }
    TimelineElementTimeWidget* elementTimeWidget() const { return m_times; }
    SemiScrollArea* elementTimeScroller() const { return m_timesArea; }
    // The handle between the row headers and the element area.
    QSplitter* splitter() const { return m_splitter; }
    // The row headers have the width the user gave them (by a drag now, or kept from an
    // earlier run): they no longer follow their names.
    void keepHeadersAsSized() { m_headersSizedByUser = true; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void updateScrollRange();
    // The row headers as wide as their names need, within a quarter of the pane, until the
    // user moves the handle between them and the element area.
    void fitHeadersToNames();

    EditingContext m_editing;
    TimeCursor* m_timeCursor;
    int m_rowHeight;
    TimelineElementTimeWidget* m_times = nullptr;
    SemiScrollArea* m_timesArea = nullptr;
    TimelineRowsWidget* m_rows = nullptr;
    TimelineWidget* m_timeline = nullptr;
    TimescaleWidget* m_timescale = nullptr;
    QScrollBar* m_scrollBar = nullptr;
    QSplitter* m_splitter = nullptr;
    bool m_headersSizedByUser = false;
};
