/*
 * Takes the triple positions from a PixelFrameWriter laid out without a file, then picks the byte
 * ranges of a frame that a set of patched elements needs. Pixels are matched by their place in the
 * map, so filteredRuns must get the same map that of was given.
 */
#include "framebuilding/pixel_triple_layout.h"

#include <algorithm>

#include "framebuilding/pixel_frame_writer.h"

PixelTripleLayout PixelTripleLayout::of(const PixelMatrix::PixelMap& pixels, Archive::DatabaseId databaseId)
{
    PixelFrameWriter writer;
    writer.layOut(pixels, databaseId);
    PixelTripleLayout layout;
    layout.tripleCount = writer.tripleCount();
    layout.pixels.reserve(writer.pixels().size());
    // A pixel without triples sits where the next triple would.
    uint32_t next = 0;
    for (const PixelFrameWriter::PixelTriples& pixel : writer.pixels()) {
        const uint32_t count = uint32_t(pixel.modelIds.size());
        const uint32_t first = count ? pixel.firstTriple : next;
        layout.pixels.push_back(Span{first, count});
        next = first + count;
    }
    return layout;
}

std::vector<FrameArrayFiles::ByteRun> PixelTripleLayout::filteredRuns(const PixelMatrix::PixelMap& pixels,
                                                                      const bitvector& patched,
                                                                      uint32_t& filteredLength) const
{
    std::vector<FrameArrayFiles::ByteRun> runs;
    filteredLength = 0;
    size_t index = 0;
    for (const auto& [position, pairs] : pixels) {
        // A pixel beyond the layout gets an empty span and is passed over like one without
        // triples.
        const Span span = index < this->pixels.size() ? this->pixels[index] : Span{};
        ++index;
        if (span.count == 0)
            continue;
        // One patched element is enough to take all triples of the pixel; ids beyond the bit
        // vector count as unpatched.
        const bool included = std::any_of(pairs.begin(), pairs.end(), [&](const PixelMatrix::Key& pair) {
            return pair.second < patched.size() && patched.test(pair.second);
        });
        if (!included)
            continue;
        const uint32_t offset = 3 * span.first;
        const uint32_t length = 3 * span.count;
        // Spans {0, 2} and {2, 1} give offsets 0 and 6 with lengths 6 and 3: the second starts
        // where the first ends, so one run (0, 9) remains.
        if (!runs.empty() && runs.back().first + runs.back().second == offset)
            runs.back().second += length;
        else
            runs.emplace_back(offset, length);
        filteredLength += length;
    }
    return runs;
}
