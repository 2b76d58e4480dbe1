/*
 * Applies a caller's change to the one stored calendar view state inside an archive edit context,
 * where a missing object becomes an exception and a failure goes to the application's error hook.
 */
#include "widgets/schedule/schedule_view_state_edit.h"

#include <QtCore/QCoreApplication>

#include "archive/archive_exception.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "korvel_widgets/commands/archive_command.h"
#include "view_states/project_view_states.h"

bool editScheduleViewState(const std::function<void(ScheduleViewState& state)>& edit)
{
    return Archive::editInContext(
        [&] {
            auto state = Archive::edit<ScheduleViewState>(ScheduleViewState::OBJECT_ID);
            if (!state)
                throw Archive::archive_exception(Archive::ErrorCode::FindError, ScheduleViewState::OBJECT_ID, ScheduleViewState::ARRAY_ID);
            // Reached only with a state, since a missing one has thrown above.
            edit(*state);
        },
        [] {
            // The hook is optional; with none set, nothing is announced here.
            if (Korvel::unknownErrorHook)
                Korvel::unknownErrorHook(QCoreApplication::translate("CalendarPage", "Schedule helper"));
        });
}
