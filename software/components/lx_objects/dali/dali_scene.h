#pragma once

#include <cstdint>
#include <map>

#include <QtCore/QString>

#include "archive/archive_directory.h"
#include "archive/persistent_class.h"

class InStream;
class OutStream;

// The DALI arc level of each fixture for one DALI scene number. The scene's number is
// its entry in the DALI scene directory; commissioning stores the levels into the
// ballasts.
class DaliScene : public Archive::PersistentClass<DaliScene, 133, "DaliScene", 13>
{
public:
    // The level by which DALI leaves a device out of a scene.
    static constexpr uint8_t MASK = 255;

    DaliScene() = default;

    // The name, then the levels; no version gates.
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // MASK for a fixture that takes no part in the scene.
    uint8_t level(uint32_t fixtureId) const;

    QString name;
    // By fixture ObjectId (array 2).
    std::map<uint32_t, uint8_t> levels;
};

template <>
struct Archive::DirectoryTraits<DaliScene, 13>
{
    static constexpr int32_t TYPE_NUMBER = 201;
    static constexpr const char* TYPE_NAME = "DaliSceneDirectory";
};

// Numbers the DALI scenes with the DALI scene numbers 0-15; one per project.
using DaliSceneDirectory = Archive::ArchiveDirectory<DaliScene, 13>;

// The DALI scene directory is one of the project's single objects of array 0.
inline constexpr Archive::ArrayId DALI_SCENE_DIRECTORY_ARRAY_ID = 0;
inline constexpr Archive::ObjectId DALI_SCENE_DIRECTORY_OBJECT_ID = 8;
