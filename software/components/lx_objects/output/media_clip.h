#pragma once

#include <cstdint>
#include <map>

#include <QtCore/QString>
#include <QtCore/QUuid>

#include "archive/persistent_class.h"
#include "output/dmx_recording_universe_map.h"
#include "output/user_object_id.h"
#include "stream/bitvector.h"

// A video or image file imported into the project; the file itself is a project
// resource. Array 7.
class MediaClip : public Archive::PersistentClass<MediaClip, 180, "MediaClip", 7>
{
public:
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    UserObjectId id;
    QUuid mediaResource;
    QString sourcePath;
};

// What media clips of streams 15-61 leave for the project upgrade: their former numeric
// media reference by the clip's ObjectId.
struct MediaClipLegacySection
{
    std::map<Archive::ObjectId, uint32_t> formerReferences;
};

// Recorded DMX data imported into the project; the data itself is a project resource.
// Array 55.
class DmxRecording : public Archive::PersistentClass<DmxRecording, 621, "DmxRecording", 55>,
                     public DmxRecordingUniverseMap
{
public:
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // Erases the map entries under the recorded indexes that hold the universe.
    void removeUniverse(uint32_t universeId) { DmxRecordingUniverseMap::removeUniverse(recordedUniverses, universeId); }

    QString name;
    QString infoText;
    uint64_t sizeValue = 0;
    uint16_t codeValue = 0xFFFF;
    bitvector recordedUniverses;
    double measureValue = 0.0;
    QUuid recordingUuid;
    QUuid dataResource;
    QString sourceText;
};
