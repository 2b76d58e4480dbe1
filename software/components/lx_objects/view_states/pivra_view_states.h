#pragma once

#include <cstdint>
#include <map>

#include "archive/persistent_class.h"
#include "project/location_data.h"
#include "view_states/abstract_tab_bar_state.h"

// The view states that one edition's project model saves with its projects.
namespace Pivra {

// The project view: values by key, the current key and a switch, which this program only
// keeps, copies and streams.
class ProjectViewState : public Archive::PersistentClass<ProjectViewState, 353, "Pivra">
{
public:
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    std::map<uint16_t, int32_t> entries;
    uint16_t current = 1;
    bool flag = true;
};

// The panorama (plan) view: a plan view state like the layouts view's.
class PanoramaViewState
    : public Archive::PersistentClass<PanoramaViewState, 352, "Pivra", Archive::NO_ARRAY,
                                      AbstractPlanState>
{
};

// The schedule view: the site whose astronomical times the schedule shows.
class ScheduleViewState : public Archive::PersistentClass<ScheduleViewState, 379, "Pivra">
{
public:
    // The location, framed by its number.
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    LocationData location;
};

} // namespace Pivra
