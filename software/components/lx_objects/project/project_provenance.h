#pragma once

#include <cstdint>
#include <map>

#include <QtCore/QString>

#include "archive/persistent_class.h"
#include "core/software_version.h"

class InStream;
class OutStream;

// The software that saved a project once.
struct ProvenanceRecord : Archive::PersistentValue<366, "ProvenanceRecord">
{
    // The version as its four bytes, the revision, the stream version, the system name.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const ProvenanceRecord&) const = default;

    SoftwareVersion softwareVersion;
    // The source revision of the saving build.
    QString buildRevision;
    // The object-stream version the saving software writes.
    uint16_t streamVersion = 0;
    // The operating system's product name at saving time.
    QString osName;
};

// Which software saved the project: one numbered record per save, where a save by the
// same software as the newest record replaces it under a new number. The newest number
// orders saves of one project (the project file header and controllers carry it). The
// project singleton at ObjectId 15 of array 0.
class ProjectProvenance : public Archive::PersistentClass<ProjectProvenance, 365, "ProjectProvenance", 0>
{
public:
    static constexpr Archive::ObjectId OBJECT_ID = 15;

    // A map of record number to framed record; reading replaces what the map held.
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // Stores the record under the newest number + 1 (1 for the first), first dropping the
    // newest record when it equals the new one.
    void addRecord(const ProvenanceRecord& record);
    // The newest number; 0 when there is no record.
    uint32_t lastRecordId() const { return records.empty() ? 0 : records.rbegin()->first; }

    std::map<uint32_t, ProvenanceRecord> records;
};
