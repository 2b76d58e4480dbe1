#include "cloud/project_cloud_connection.h"

#include "cloud/cloud_connection.h"

ProjectCloudConnection::ProjectCloudConnection(const ProjectCloudConnection& other)
    : ObjectBase(other), connection(other.connection ? shareCloudConnection(other.connection->clone()) : nullptr)
{
}

ProjectCloudConnection::~ProjectCloudConnection() = default;
