#pragma once

#include <QtCore/QString>

#include "archive/persistent_class.h"
#include "output/user_object_id.h"

// A named Lua script of the project (array 29) that script conditions and Run Script
// actions run by object id. Only the source is stored; nothing here runs it.
class TriggerScript : public Archive::PersistentClass<TriggerScript, 187, "TriggerScript", 29>
{
public:
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // The name, or "Trigger Script %1" with the number when the script has none.
    QString displayName() const;

    bool operator==(const TriggerScript& other) const { return id == other.id && source == other.source; }

    UserObjectId id;
    QString source;
};
