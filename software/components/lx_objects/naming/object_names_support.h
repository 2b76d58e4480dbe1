#pragma once

// Helpers shared by the files of the ObjectNames functions; not for other callers.

#include <QtCore/QCoreApplication>
#include <QtCore/QString>

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "output/user_object_id.h"

namespace object_names_support {

// The object the calling thread sees, or null for INVALID_OBJECT and when there is no
// current database to read.
template <class T>
Archive::ConstObjectPtr<T> readObject(Archive::ObjectId objectId, Archive::DatabaseId database = Archive::CURRENT_DATABASE)
{
    if (objectId == Archive::INVALID_OBJECT)
        return {};
    if (database == Archive::CURRENT_DATABASE && Archive::currentDatabase() == Archive::NO_DATABASE)
        return {};
    return Archive::getCurrent<T>(objectId, database);
}

// A "%1" default text of the context "QObject", filled with the number in decimal.
inline QString numberedText(const char* text, int64_t number)
{
    return QCoreApplication::translate("QObject", text).arg(number);
}

inline QString prefixed(const QString& name, int64_t number, bool withNumber)
{
    return withNumber ? QString::number(number) + QStringLiteral(": ") + name : name;
}

// The common rule: the stored name or, when it is empty, the default; usedDefault says
// which; the number prefix on request.
template <class DefaultText>
QString storedOrDefault(const UserObjectId& id, bool withNumber, bool* usedDefault, DefaultText&& defaultText)
{
    QString name = id.name();
    if (usedDefault)
        *usedDefault = name.isEmpty();
    if (name.isEmpty())
        name = defaultText();
    return prefixed(name, id.number(), withNumber);
}

} // namespace object_names_support
