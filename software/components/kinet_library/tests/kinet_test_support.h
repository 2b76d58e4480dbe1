#pragma once

#include <QAbstractItemModelTester>

#include "archive/archive_access.h"
#include "archive/project_database.h"

namespace kinet_test {

inline void attachTester(QAbstractItemModel* model)
{
    new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::Fatal, model);
}

// A project database made current for one test and destroyed after it.
class CurrentProject
{
public:
    CurrentProject()
        : id(Archive::createDatabase(Archive::projectDatabaseDescriptor(), Archive::projectArrayDescriptors()))
    {
        Archive::setCurrentDatabase(id);
    }
    ~CurrentProject()
    {
        Archive::setCurrentDatabase(Archive::NO_DATABASE);
        Archive::destroyDatabase(id);
    }
    CurrentProject(const CurrentProject&) = delete;
    CurrentProject& operator=(const CurrentProject&) = delete;

    const Archive::DatabaseId id;
};

} // namespace kinet_test
