/*
 * Gives the schedule interface its out-of-line destructor, the one virtual it does not leave pure.
 */
#include "appengine/schedule_comms_interface.h"

namespace Touch {

ScheduleCommsInterface::~ScheduleCommsInterface() = default;

} // namespace Touch
