#pragma once

#include <cstdint>
#include <vector>

#include "framebuilding/frame_array_files.h"
#include "output/pixel_matrix.h"
#include "stream/bitvector.h"

// Where the triples of each pixel lie in a frame of a pixel-matrix frame array: a pixel
// gets one triple per distinct colour-mixing fixture type among its elements (in the order
// the types first appear there), none when none of its elements mixes colour. The
// filtered copies of a controller must take their bytes from this layout, since the main
// file is written in it.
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

    // From the committed fixtures and fixture types; elements whose fixture or type is
    // gone, or whose index lies beyond the type's entries, add nothing.
    static PixelTripleLayout of(const PixelMatrix::PixelMap& pixels);

    // The byte runs of the pixels that hold a patched fixture element, joined where they
    // touch, and the filtered frame length.
    std::vector<FrameArrayFiles::ByteRun> filteredRuns(const PixelMatrix::PixelMap& pixels, const bitvector& patched,
                                                       uint32_t& filteredLength) const;
};
