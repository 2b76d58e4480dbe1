/*
 * Streams a folder field by field in one fixed order, and keeps tags added through addEntry unique
 * by looking for an equal one before it inserts.
 */
#include "project/object_folder.h"

#include "stream/object_tag_stream.h"
#include "stream/stream_containers.h"

void ObjectFolder::read(InStream& in)
{
    in >> name >> entries >> storedId;
    readNumberList(in, storedIds);
}

void ObjectFolder::write(OutStream& out) const
{
    out << name << entries << quint32(storedId);
    writeNumberList(out, storedIds);
}

InStream& ObjectFolder::readNumberList(InStream& in, QList<quint32>& numbers)
{
    return in >> numbers;
}

void ObjectFolder::writeNumberList(OutStream& out, const QList<quint32>& numbers)
{
    out << numbers;
}

int ObjectFolder::addEntry(const ObjectTag& tag, int position)
{
    const qsizetype existing = entries.indexOf(tag);
    if (existing >= 0)
        return int(existing);
    // With three entries, position 5 or -1 becomes 3 and appends, while 3 itself is already the
    // end and passes unchanged.
    if (position < 0 || position > entries.size())
        position = int(entries.size());
    entries.insert(position, tag);
    return position;
}

int ObjectFolder::removeEntry(const ObjectTag& tag)
{
    const qsizetype existing = entries.indexOf(tag);
    if (existing >= 0)
        entries.removeAt(existing);
    return int(existing);
}
