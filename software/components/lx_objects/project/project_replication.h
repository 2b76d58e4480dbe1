#pragma once

#include <cstdint>
#include <type_traits>

#include <QtCore/QString>
#include <QtCore/QUuid>

#include "archive/persistent_class.h"
#include "output/stream_field.h"

// One replication of the project: a copy of it that runs on another set of controllers.
// Stored in array 42 with the replication number as ObjectId; replication 0 is the default
// one and carries the UUID of the project's database.
class ProjectReplication : public Archive::PersistentClass<ProjectReplication, 336, "ProjectReplication", 42>
{
public:
    static constexpr int32_t DEFAULT_REPLICATION = 0;
    static constexpr int32_t NO_REPLICATION = -1;

    void read(InStream& in) override { stream(in, *this); }
    void write(OutStream& out) const override { stream(out, *this); }

    template <typename Stream, typename Replication>
        requires std::is_same_v<std::remove_const_t<Replication>, ProjectReplication>
    static void stream(Stream& s, Replication& replication)
    {
        streamField(s, replication.name);
        streamField(s, replication.replicationUuid);
    }

    // The replication's own name when it has one (isGenerated false); otherwise the
    // translated "Default" for replication 0 and "Replication n" for any other
    // (isGenerated true). Empty, with isGenerated untouched, for NO_REPLICATION or a number
    // without an object.
    static QString displayName(int32_t number, bool& isGenerated,
                               Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE);

    QString name;
    QUuid replicationUuid;
};
