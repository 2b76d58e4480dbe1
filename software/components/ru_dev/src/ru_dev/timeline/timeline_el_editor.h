#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include <QtCore/QObject>
#include <QtCore/QString>

#include "archive/object_ptr.h"
#include "ru_dev/timeline/timeline_hit.h"
#include "stream/bitvector.h"

class Timeline;
class TimelineEl;
class TimelineFragment;
class TimelineRowModel;

// The selected elements of a timeline in ascending id order. Each iterator holds its own
// share of the timeline, so the timeline stays alive while the range is walked; the range
// stays valid while the selection is not changed.
class SelectedElementIterator
{
public:
    using difference_type = std::ptrdiff_t;
    using value_type = const TimelineFragment*;

    static constexpr uint64_t npos = ~uint64_t(0);

    SelectedElementIterator() = default;
    SelectedElementIterator(Archive::ConstObjectPtr<Timeline> timeline, const bitvector* selection, uint64_t position)
        : m_timeline(std::move(timeline)), m_selection(selection), m_position(position)
    {
    }

    // The element, null when the timeline has none under the id.
    const TimelineFragment* operator*() const;
    // Its record; throws "element doesn't exist" when there is none.
    const TimelineEl& elementData() const;
    uint32_t elementId() const { return uint32_t(m_position); }
    SelectedElementIterator& operator++();
    bool operator==(const SelectedElementIterator& other) const { return m_position == other.m_position; }

private:
    Archive::ConstObjectPtr<Timeline> m_timeline;
    const bitvector* m_selection = nullptr;
    uint64_t m_position = npos;
};

class SelectedElementRange
{
public:
    SelectedElementRange(SelectedElementIterator begin, SelectedElementIterator end)
        : m_begin(std::move(begin)), m_end(std::move(end))
    {
    }
    SelectedElementIterator begin() const { return m_begin; }
    SelectedElementIterator end() const { return m_end; }

private:
    SelectedElementIterator m_begin;
    SelectedElementIterator m_end;
};

// The controller through which the timeline widgets select and change the elements of
// the timeline that the row model shows: the selection, and the three drags (move the
// selection, drag its start edges, drag its end edges) with their limits and snapping.
// It never changes the project itself: every edit ends in one of its virtual operations,
// which the application's editor implements with the element commands and which do
// nothing here. Times in milliseconds. GUI thread only.
class TimelineElEditor : public QObject
{
    Q_OBJECT

public:
    class AbstractDragOperation
    {
    public:
        AbstractDragOperation(TimelineElEditor* editor, int64_t anchor, int64_t minDelta, int64_t maxDelta)
            : editor(editor), anchor(anchor), minDelta(minDelta), maxDelta(maxDelta)
        {
        }
        virtual ~AbstractDragOperation() = default;
        // The element's times displaced by delta.
        virtual ElementTimes target(uint32_t elementId, const TimelineElEditor& editor, int64_t delta) const = 0;

        TimelineElEditor* editor;
        int64_t anchor;
        int64_t minDelta;
        int64_t maxDelta;
        int64_t delta = 0;
    };
    class MoveOperation : public AbstractDragOperation
    {
    public:
        using AbstractDragOperation::AbstractDragOperation;
        ElementTimes target(uint32_t elementId, const TimelineElEditor& editor, int64_t delta) const override;
    };
    class SetStartOperation : public AbstractDragOperation
    {
    public:
        using AbstractDragOperation::AbstractDragOperation;
        ElementTimes target(uint32_t elementId, const TimelineElEditor& editor, int64_t delta) const override;
    };
    class SetEndOperation : public AbstractDragOperation
    {
    public:
        using AbstractDragOperation::AbstractDragOperation;
        ElementTimes target(uint32_t elementId, const TimelineElEditor& editor, int64_t delta) const override;
    };

    // Selection flags.
    static constexpr int SELECT = 1;
    static constexpr int DESELECT = 2;
    static constexpr int CLEAR = 4;
    // No element is made shorter by a drag.
    static constexpr int64_t MIN_LENGTH = 100;

    explicit TimelineElEditor(TimelineRowModel* model, QObject* parent = nullptr);
    ~TimelineElEditor() override;

    TimelineRowModel* rowModel() const { return m_model; }

    // --- Queries ----------------------------------------------------------------------------
    const bitvector& selection() const { return m_selection; }
    bool isSelected(uint32_t id) const { return id < m_selection.size() && m_selection.test(id); }
    bool hasSelection() const { return m_selection.any(); }
    bool hasDragOperation() const { return m_drag.has_value(); }
    bool isDragged(uint32_t id) const { return hasDragOperation() && isSelected(id); }
    // Asked only while a drag runs.
    ElementTimes dragTarget(uint32_t id) const;
    int32_t timelineId() const;
    std::chrono::milliseconds elementStart(uint32_t id) const;
    std::chrono::milliseconds elementEnd(uint32_t id) const;
    std::chrono::milliseconds elementFadeTime(uint32_t id) const;
    std::chrono::milliseconds elementReleaseTime(uint32_t id) const;
    const TimelineEl& elementData(uint32_t id) const;
    SelectedElementRange selectedElements() const;
    // Through the element searches; -1 (the length 0) without a selected element that
    // exists. The shortest length is end minus start in 32 bits, widened with its sign.
    int32_t earliestStartingElementId() const;
    int32_t latestEndingElementId() const;
    int64_t shortestSelectedLength() const;

    // --- Selection (each announces the change) ---------------------------------------------
    void select(uint32_t id, int flags);
    void setSelection(const bitvector& ids);
    void clearSelection();
    void selectAll();
    void deselect(const bitvector& ids);

    // --- Dragging ---------------------------------------------------------------------------
    void beginDrag(const Hit& hit);
    // The dragged time: the anchor plus the accepted displacement.
    std::chrono::milliseconds updateDrag(std::chrono::milliseconds requestedDelta, double pixelsPerMs);
    void finishDrag();
    void cancelDrag();
    // The time that a pointer at t stands for: a nearby element edge when snapping is on,
    // otherwise t on the grid of the zoom, inside the timeline.
    std::chrono::milliseconds snapTime(std::chrono::milliseconds t, double pixelsPerMs) const;

    // --- Edits of the selected elements (nothing here) --------------------------------------
    virtual bool isSnapEnabled() const;
    virtual void modifyElements(const QString& text, const std::function<void(unsigned, TimelineEl&)>& change,
                                int mergeKey);
    virtual bool setStartTime(int ms);
    virtual bool setEndTime(int ms);
    virtual bool setLength(int ms);
    virtual bool setFadeTime(int ms);
    virtual bool setReleaseTime(int ms);

signals:
    void selectionChanged();

protected:
    virtual void onTimelineChanged();
    virtual void onSelectionChanged();
    // The commits of finished drags, one entry per selected element in ascending id order.
    virtual bool moveElements(const std::vector<ElementTimes>& targets);
    virtual bool setStartTimes(const std::vector<ElementTimes>& targets);
    virtual bool setEndTimes(const std::vector<ElementTimes>& targets);

    // Takes count consecutive merge kinds; the first.
    int32_t takeMergeKinds(int32_t count);

private:
    using DragOperation = std::variant<MoveOperation, SetStartOperation, SetEndOperation>;

    void announceSelection();
    void handleTimelineChanged();
    const AbstractDragOperation& dragOperation() const;
    AbstractDragOperation& dragOperation();

    TimelineRowModel* m_model;
    bitvector m_selection;
    std::optional<DragOperation> m_drag;
    int32_t m_mergeKinds = 1;
};
