#pragma once

#include <functional>

class ScheduleViewState;

// Changes the project's calendar view state in an edit context of its own, outside the
// undo history: the calendar keeps what the user looks at, not what the user did. A
// failed write leaves the stored state as it was and is reported as the schedule
// helper's; false then.
bool editScheduleViewState(const std::function<void(ScheduleViewState& state)>& edit);
