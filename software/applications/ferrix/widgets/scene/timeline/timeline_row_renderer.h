#pragma once

#include <cstdint>

class QRectF;

class QPainter;
class TimelineElEditor;
class TimelineRowModel;
class TimePositionMapper;
class FixOrGroupKey;

// Draws the elements of one row of the timeline's element area against the visible window;
// dragged elements are drawn again at half opacity where the drag would put them.
class TimelineRowRenderer
{
public:
    TimelineRowRenderer(QPainter& painter, TimelineRowModel& rowModel, const TimePositionMapper& mapper,
                        const TimelineElEditor& editor, int rowTop, int rowHeight);

    void draw(const FixOrGroupKey& key);

private:
    void drawElement(uint32_t elementId, const QRectF& rect, int64_t clipOffset, bool dragged);

    QPainter& m_painter;
    TimelineRowModel& m_rowModel;
    const TimePositionMapper& m_mapper;
    const TimelineElEditor& m_editor;
    int m_rowTop;
    int m_rowHeight;
};
