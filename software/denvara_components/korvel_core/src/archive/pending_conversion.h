#pragma once

#include <map>
#include <memory>
#include <utility>

#include "archive/archive_ids.h"

namespace Archive {

// The record that the project upgrade builds from the project's scenes and that
// the activation of the project applies afterwards: two ordered maps of ObjectIds.
// The engine that builds it names what they pair; a project whose record needs
// other value types gives its own record to PendingConversion.
struct PendingSceneConversion
{
    std::map<ObjectId, ObjectId> first;
    std::map<ObjectId, ObjectId> second;
};

// Holds at most one pending record between the upgrade that sets it and the
// activation that takes it. The project embeds one.
template <class Record = PendingSceneConversion>
class PendingConversion
{
public:
    PendingConversion() = default;
    PendingConversion(const PendingConversion&) = delete;
    PendingConversion& operator=(const PendingConversion&) = delete;

    // Takes ownership, destroying any record held before.
    void set(std::unique_ptr<Record> record) { m_record = std::move(record); }
    // Gives up ownership; none is held afterwards.
    std::unique_ptr<Record> take() { return std::exchange(m_record, nullptr); }
    bool isPending() const { return m_record != nullptr; }

private:
    std::unique_ptr<Record> m_record;
};

} // namespace Archive
