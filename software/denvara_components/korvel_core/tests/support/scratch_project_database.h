#pragma once

#include "archive/archive_access.h"
#include "archive/object_ptr.h"
#include "archive/project_database.h"

// A project database that is the current one for as long as the object lives: a test
// builds its project in it, and it goes, with everything in it, after the test. Declared
// as a fixture's first member, it outlives whatever the fixture's other members hold.
class ScratchProjectDatabase
{
public:
    ScratchProjectDatabase()
        : m_previous(Archive::currentDatabase()),
          m_database(Archive::createDatabase(Archive::projectDatabaseDescriptor(), Archive::projectArrayDescriptors()))
    {
        Archive::setCurrentDatabase(m_database);
    }
    ~ScratchProjectDatabase()
    {
        Archive::setCurrentDatabase(m_previous);
        Archive::destroyDatabase(m_database);
    }
    ScratchProjectDatabase(const ScratchProjectDatabase&) = delete;
    ScratchProjectDatabase& operator=(const ScratchProjectDatabase&) = delete;

    Archive::DatabaseId id() const { return m_database; }

private:
    Archive::DatabaseId m_previous;
    Archive::DatabaseId m_database;
};

// Adds a new object under the given id of its array, in the open edit context.
template <class T>
void addNewObject(Archive::ObjectId id, T* object)
{
    auto handle = Archive::ObjectPtr<T>::fromNewObject(object);
    Archive::add(T::ARRAY_ID, id, handle);
}
