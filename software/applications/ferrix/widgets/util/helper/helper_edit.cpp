#include "widgets/util/helper/helper_edit.h"

#include <QtCore/QString>

#include "archive/archive_exception.h"
#include "korvel_widgets/commands/archive_command.h"

bool runHelperEdit(const QString& operation, const std::function<void()>& change)
{
    try {
        change();
        return true;
    } catch (const Archive::archive_exception& error) {
        if (Korvel::archiveErrorHook)
            Korvel::archiveErrorHook(operation, error);
    } catch (...) {
        if (Korvel::unknownErrorHook)
            Korvel::unknownErrorHook(operation);
    }
    return false;
}
