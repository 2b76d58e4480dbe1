#pragma once

#include <cstdint>
#include <vector>

#include "archive/archive_ids.h"
#include "framebuilding/frame_array_files.h"
#include "output/pixel_matrix.h"
#include "stream/bitvector.h"

// Where the triples of each pixel lie in a frame of a pixel-matrix frame array, as the
// frame writer lays the main file out (PixelFrameWriter::layOut decides): a pixel gets one
// triple per distinct colour-mixing fixture type among its elements (in the order the
// types first appear there), none when none of its elements mixes colour. The filtered
// copies of a controller take their bytes from this layout.
struct PixelTripleLayout
{
    struct Span
    {
        uint32_t first = 0;
        uint32_t count = 0;
    };

    // One per pixel of the map, in map order.
    std::vector<Span> pixels;
    uint32_t tripleCount = 0;

    // The frame writer's layout of the map.
    static PixelTripleLayout of(const PixelMatrix::PixelMap& pixels,
                                Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE);

    // The byte runs of the pixels that hold a patched fixture element, joined where they
    // touch, and the filtered frame length.
    std::vector<FrameArrayFiles::ByteRun> filteredRuns(const PixelMatrix::PixelMap& pixels, const bitvector& patched,
                                                       uint32_t& filteredLength) const;
};
