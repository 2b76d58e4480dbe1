#pragma once

#include <cstdint>
#include <set>

#include <QtCore/QByteArray>
#include <QtCore/QUuid>

// What a save writes: a plain project file, or content for the controller with the
// object number targetNumber (its cue list, matrix effects and the ".migration" entry).
struct SaveRequest
{
    // The save mask of a database whose project properties hold their default.
    static constexpr uint32_t DEFAULT_USAGE_MASK = 386;
    // The resources that go to a controller: backgrounds, media clips and touch stations.
    static constexpr uint32_t CONTROLLER_USAGE_MASK = 38;

    // -1 for a plain project.
    int32_t targetNumber = -1;
    // Written into the manifest only; every caller passes -1.
    int32_t extraNumber = -1;
    // Usage bits of the resources that are packed.
    uint32_t resourceUsageMask = DEFAULT_USAGE_MASK;
    // Packed whatever their use.
    std::set<QUuid> alwaysIncluded;
    // Written as empty entries.
    std::set<QUuid> contentOmitted;
    // The project file itself: packed in gzip members, reusing those of the working
    // folder's last packing. Content for a controller keeps the single gzip stream.
    bool inMembers = false;

    bool isControllerContent() const { return targetNumber != -1; }

    static SaveRequest projectFile(uint32_t usageMask) { return {-1, -1, usageMask, {}, {}, false}; }
    // A project file for a controller that the user keeps on disk.
    static SaveRequest controllerProjectFile() { return {-1, -1, CONTROLLER_USAGE_MASK, {}, {}, false}; }
    // The content uploaded to the project's controller.
    static SaveRequest upload() { return {0, -1, CONTROLLER_USAGE_MASK, {}, {}, false}; }
};

// The ".migration" entry of controller content: 14 bytes, big-endian.
//
//   offset  size  field
//    0       4    magic "Vuzo" (56 75 7A 6F)
//    4       2    version 1
//    6       4    target number
//   10       4    extra number
struct MigrationRecord
{
    static constexpr uint32_t MAGIC = 0x56757A6Fu;
    static constexpr uint16_t VERSION = 1;
    static constexpr int SIZE = 14;

    int32_t targetNumber = -1;
    int32_t extraNumber = -1;

    QByteArray toBytes() const;
};
