#pragma once

#include <cstdint>

#include <QtCore/QString>

#include "archive/persistent_class.h"
#include "output/user_object_id.h"

// A named, numbered group that triggers and actions address for playback. Array 54.
class PlaybackGroup : public Archive::PersistentClass<PlaybackGroup, 620, "PlaybackGroup", 54>
{
public:
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // The group's name, or "Group %1" with its number when it has none (usedDefault then
    // true); with withNumber "<number>: " ahead. Empty for -1 or an id without a group in
    // the calling thread's view of the database.
    static QString displayName(int32_t groupId, bool withNumber, bool* usedDefault = nullptr,
                               Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE);
    // The same for a group at hand.
    QString displayName(bool withNumber, bool* usedDefault = nullptr) const;

    UserObjectId id;
};
