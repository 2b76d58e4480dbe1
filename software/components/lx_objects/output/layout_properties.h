#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include <QtCore/QPoint>
#include <QtCore/QSize>

#include "archive/persistent_class.h"
#include "output/background_element.h"

// The drawing settings of a canvas: its size and colour, the background elements shown
// behind the plan and the grid. Layouts hold one; so do the project's own canvas
// settings.
struct LayoutProperties : Archive::PersistentValue<169, "LayoutProperties">
{
    static constexpr uint32_t DEFAULT_BACKGROUND_COLOUR = 0xFFFFFFFF;
    static constexpr uint32_t DEFAULT_GRID_COLOUR = 0xFFA0A0A4;

    LayoutProperties() = default;

    // Old streams' backgrounds go to the loader's collector under the ArrayId and
    // ObjectId of the object being read (stream context values 1 and 0).
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const LayoutProperties&) const = default;

    QSize size{8000, 6000};
    uint32_t backgroundColour = DEFAULT_BACKGROUND_COLOUR;
    // ObjectIds of background elements (array 51).
    std::vector<uint32_t> backgroundElements;
    bool gridVisible = true;
    uint32_t gridColour = DEFAULT_GRID_COLOUR;
    // Spacing of the major grid lines and subdivisions between them, horizontal and
    // vertical.
    QPoint gridSpacing{240, 240};
    QPoint gridSubdivisions{4, 4};
    bool extraBool = false;
};

// What old canvas settings leave for the project upgrade, keyed by the ArrayId and
// ObjectId of the object that held them.
struct LayoutPropertiesLegacy
{
    using OwnerKey = std::pair<Archive::ArrayId, Archive::ObjectId>;

    // A background of the time before the resource files were renamed: its resource
    // key and its value.
    struct ResourceKeyBackground
    {
        int32_t resourceKey = -1;
        uint8_t value = 0;
        bool operator==(const ResourceKeyBackground&) const = default;
    };

    // Streams 62 to 302: a description of the background element to make.
    std::map<OwnerKey, BackgroundElement> legacyBackgrounds;
    // Streams 13 to 61.
    std::map<OwnerKey, ResourceKeyBackground> resourceKeyBackgrounds;
};
