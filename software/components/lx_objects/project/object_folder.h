#pragma once

#include <cstdint>

#include <QtCore/QList>
#include <QtCore/QString>

#include "archive/object_tag.h"
#include "archive/persistent_class.h"

class InStream;
class OutStream;

// A named folder of references to project objects in the user's order, for example the
// media clips imported into it (each held as database 0, array 7 and the clip's ObjectId).
// Stored in array 28; new projects hold folders 0 to 3.
class ObjectFolder : public Archive::PersistentClass<ObjectFolder, 179, "ObjectFolder", 28>
{
public:
    // The name, the entries as a list of framed tags, the stored id, the stored id list.
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // The list of numbers that ends the folder's stream form: a QList value (tag 31) of
    // uint32. The reader replaces what the list held.
    static InStream& readNumberList(InStream& in, QList<quint32>& numbers);
    static void writeNumberList(OutStream& out, const QList<quint32>& numbers);

    // The position of an equal entry when the folder holds one (nothing changes);
    // otherwise inserts the tag before `position` (-1 or beyond the end appends) and
    // gives where it now stands.
    int addEntry(const ObjectTag& tag, int position = -1);
    // Removes the first equal entry and gives its former position; -1 when there is none.
    int removeEntry(const ObjectTag& tag);

    QString name;
    QList<ObjectTag> entries;
    // Kept, copied and streamed only; every folder the program makes leaves them as they
    // are.
    uint32_t storedId = Archive::INVALID_OBJECT;
    QList<quint32> storedIds;
};
