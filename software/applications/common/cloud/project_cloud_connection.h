#pragma once

#include <memory>

#include "archive/archive_ids.h"
#include "archive/object_base.h"

class CloudConnection;

// The project's live remote-site connection (object 34 of the unstored array 37). The
// project keeps the connection's portal, API domain and site in its properties; this
// object holds the connection itself for the running application.
//
// It stores nothing: its stream operations do nothing and it answers the plain object
// type number, so neither a saved project nor a copy on disk ever carries the user id or
// the bearer token. A copy made by an edit context holds a clone of the connection with
// a network manager of its own; the copy and the stored object never share a connection.
class ProjectCloudConnection : public Archive::ObjectBase
{
public:
    static constexpr Archive::ArrayId ARRAY_ID = 37;
    static constexpr Archive::ObjectId OBJECT_ID = 34;

    ProjectCloudConnection() = default;
    ProjectCloudConnection(const ProjectCloudConnection& other);
    ProjectCloudConnection& operator=(const ProjectCloudConnection&) = delete;
    ~ProjectCloudConnection() override;

    ObjectBase* clone() const override { return new ProjectCloudConnection(*this); }

    // Null while the project has no connection.
    std::shared_ptr<CloudConnection> connection;
};
