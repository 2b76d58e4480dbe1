/*
 * Streams the save records and adds new ones under rising numbers, so the last map entry is the
 * newest.
 */
#include "project/project_provenance.h"

#include "stream/stream_containers.h"

void ProvenanceRecord::read(InStream& in)
{
    QByteArray versionBytes;
    in >> versionBytes >> buildRevision >> streamVersion >> osName;
    softwareVersion = SoftwareVersion::fromByteArray(versionBytes);
}

void ProvenanceRecord::write(OutStream& out) const
{
    out << softwareVersion.toByteArray() << buildRevision << streamVersion << osName;
}

void ProjectProvenance::read(InStream& in)
{
    in >> records;
}

void ProjectProvenance::write(OutStream& out) const
{
    out << records;
}

void ProjectProvenance::addRecord(const ProvenanceRecord& record)
{
    // Taken before the erase: when record 7 equals the new one, 7 is dropped and 8 stored, where a
    // key taken afterwards could be 7 again.
    const uint32_t key = lastRecordId() + 1;
    if (!records.empty() && records.rbegin()->second == record)
        records.erase(std::prev(records.end()));
    records[key] = record;
}
