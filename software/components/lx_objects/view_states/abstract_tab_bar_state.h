#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <QtCore/QPointF>

#include "archive/object_base.h"
#include "archive/persistent_class.h"

class InStream;
class OutStream;

// The bases of the view states that the user interface saves with a project (array 35,
// one object per view at a fixed ObjectId): the tabs of a tabbed view, and for the plan
// views a transform per plan.

// The objects a view has open as tabs and the current one.
class AbstractTabBarState : public Archive::ObjectBase
{
public:
    static constexpr Archive::ArrayId ARRAY_ID = 35;

    void read(InStream& in) override = 0;
    void write(OutStream& out) const override = 0;
    int32_t typeNumber() const override = 0;

    // Takes the id out of the tabs. When it was current, the tab now at its place
    // becomes current, or the one before it when the last tab was closed, or none when
    // no tab is left. An id that is not open changes nothing.
    void closeTab(uint32_t id);

    // Object ids open as tabs, in tab order.
    std::vector<uint32_t> openIds;
    // INVALID_OBJECT for none.
    uint32_t currentId = Archive::INVALID_OBJECT;

protected:
    // The tab-bar form that every derived state starts with: the open ids, the current id.
    void readTabs(InStream& in);
    void writeTabs(OutStream& out) const;
};

// How one plan was last shown.
struct PlanTransformData : Archive::PersistentValue<165, "PlanTransformData">
{
    // Streams before version 32 hold no flag; it reads as true.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const PlanTransformData&) const = default;

    int32_t zoom = 100;
    QPointF offset{0, 0};
    bool flag = false;
};

using PlanTransforms = std::map<uint32_t, PlanTransformData>;

// A tabbed plan view: its tabs and a transform per plan.
class AbstractPlanState : public AbstractTabBarState
{
public:
    // The tab-bar form, then the plan transforms.
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    PlanTransforms planTransforms;
};
