/*
 * Finds the text to show for a replication number: the stored object's own name or, lacking one, a
 * translated label.
 */
#include "project/project_replication.h"

#include <QtCore/QCoreApplication>

#include "archive/typed_access.h"

QString ProjectReplication::displayName(int32_t number, bool& isGenerated, Archive::DatabaseId databaseId)
{
    if (number == NO_REPLICATION)
        return QString();
    const auto replication = Archive::get<ProjectReplication>(Archive::ObjectId(number), databaseId);
    if (!replication)
        return QString();
    if (!replication->name.isEmpty()) {
        isGenerated = false;
        return replication->name;
    }
    // Reached only for an existing object without a name, so a caller that reads the flag after an
    // empty result must have set it beforehand.
    isGenerated = true;
    if (number == DEFAULT_REPLICATION)
        return QCoreApplication::translate("ProjectReplication", "Default");
    return QCoreApplication::translate("ProjectReplication", "Replication") + QLatin1Char(' ') + QString::number(number);
}
