#pragma once

#include <cstdint>
#include <functional>

#include <QByteArray>
#include <QString>
#include <QVariant>

#include "archive/archive_ids.h"

class ProgressHandler;

namespace Archive {

// The four optional callbacks a database receives when it is loaded.
struct DatabaseCallbacks
{
    // After every commit that had changes, after its change notifications, on the committing thread.
    std::function<void(DatabaseId)> postCommit;
    // By a save and by Save As: true before anything is written, false after everything was.
    std::function<void(DatabaseId, bool starting)> saveObserver;
    // By the array writer, once for each array it writes to a stream.
    std::function<void(DatabaseId, ArrayId, int32_t slotCount)> arrayWriteStarted;
    // By the array writer, once for each slot.
    std::function<void(DatabaseId, ArrayId, int32_t slotIndex)> slotWritten;
};

// What loadDatabase takes (in and out).
struct LoadParameters
{
    QString path;
    // A stream of a higher version is refused.
    uint16_t highestStreamVersion = 0;
    // True loads the stored database from path; false prepares a new one to be saved there.
    bool loadExisting = true;
    // Handed to every array load and kept as context value 2 of the streams.
    QVariant userData;
    const DatabaseCallbacks* callbacks = nullptr;
    ProgressHandler* progressHandler = nullptr;
    // Out: the version of the stream that was read.
    uint16_t streamVersionFound = 0;
    // In: the bytes the database stores with itself from now on; out: the bytes found.
    QByteArray headerBytes;
    // The folder is a copy that is made anew from elsewhere whenever it is opened (a
    // project's working folder, unpacked from its file): the database's saves stay whole
    // against a process that dies part way (journal and renames as always), but do not wait
    // for the disk to hold them, since nothing reads the folder after a crash of the system.
    bool scratch = false;
    // Every save of this database writes some of its arrays' files (a project's single
    // objects are always there): a folder that holds none of them, only its header file,
    // has lost them and is refused (FileOpenError naming the header file).
    bool mustHoldData = false;
    // The database's reader takes only the objects it looks for, whatever else its files
    // hold (a controller's override database): an object of a class that its array does not
    // store is read and left out instead of refusing the file as damaged.
    bool foreignObjectsLeftAside = false;
};

} // namespace Archive
