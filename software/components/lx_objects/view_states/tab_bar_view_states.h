#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "view_states/abstract_tab_bar_state.h"

// The saved states of the tabbed views: layouts, pixel matrices, DALI, IO modules,
// timelines and triggers. Each lives at a fixed ObjectId of array 35.

// The layouts view.
class LayoutManagerState
    : public Archive::PersistentClass<LayoutManagerState, 261, "LayoutManagerState", 35, AbstractPlanState>
{
public:
    static constexpr Archive::ObjectId OBJECT_ID = 2;
};

// The pixel-matrix view.
class PixelMatrixViewState
    : public Archive::PersistentClass<PixelMatrixViewState, 265, "PixelMatrixViewState", 35, AbstractPlanState>
{
public:
    static constexpr Archive::ObjectId OBJECT_ID = 6;
};

// The DALI view.
class DaliViewState : public Archive::PersistentClass<DaliViewState, 266, "DaliViewState", 35, AbstractTabBarState>
{
public:
    static constexpr Archive::ObjectId OBJECT_ID = 7;

    void read(InStream& in) override { readTabs(in); }
    void write(OutStream& out) const override { writeTabs(out); }
};

// The IO-module view of older projects.
class IoMManagerState
    : public Archive::PersistentClass<IoMManagerState, 330, "IoMManagerState", 35, AbstractTabBarState>
{
public:
    static constexpr Archive::ObjectId OBJECT_ID = 10;

    void read(InStream& in) override { readTabs(in); }
    void write(OutStream& out) const override { writeTabs(out); }
};

// How one timeline was last shown; both values unset (the largest int32) for a new entry.
struct TimelineTransformData : Archive::PersistentValue<192, "TimelineTransformData">
{
    static constexpr int32_t UNSET = 2147483647;

    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const TimelineTransformData&) const = default;

    int32_t first = UNSET;
    int32_t second = UNSET;
};

// The timeline view: its tabs, a transform per timeline and two lists of row values.
class TimelineViewState
    : public Archive::PersistentClass<TimelineViewState, 267, "TimelineViewState", 35, AbstractTabBarState>
{
public:
    static constexpr Archive::ObjectId OBJECT_ID = 8;

    // The tab-bar form, the transforms, then from version 106 the 16-bit row values and
    // from version 180 the 32-bit values.
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    std::optional<TimelineTransformData> transformFor(uint32_t timelineId) const;
    void setTransform(uint32_t timelineId, const TimelineTransformData& data);

    // The 16-bit row values, widened.
    std::vector<uint32_t> rowValues() const;
    // Keeps the low 16 bits of each value.
    void setRowValues(const std::vector<uint32_t>& values);

    std::map<uint32_t, TimelineTransformData> timelineTransforms;
    std::vector<uint16_t> rows;
    std::vector<uint32_t> values;
};

// The editor position of one script.
struct SourceCodeEditorData : Archive::PersistentValue<285, "SourceCodeEditorData">
{
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const SourceCodeEditorData&) const = default;

    int32_t first = 0;
    int32_t second = -1;
    int32_t third = -1;
};

// The trigger view: its tabs, a list of values and the script editors' positions.
class TriggerViewState
    : public Archive::PersistentClass<TriggerViewState, 268, "TriggerViewState", 35, AbstractTabBarState>
{
public:
    static constexpr Archive::ObjectId OBJECT_ID = 9;

    // The tab-bar form, the values, then from version 101 the editor positions.
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    std::vector<int32_t> values;
    std::map<uint32_t, SourceCodeEditorData> editors;
};
