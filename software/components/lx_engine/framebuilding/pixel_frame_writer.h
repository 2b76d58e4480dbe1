#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <QtCore/QString>
#include <QtCore/QUuid>

#include "archive/archive_ids.h"
#include "output/pixel_matrix.h"

class FixtureModelElement;
class MappedFileRef;

// Turns the colours of a pre-rendered effect into the bytes of a frame-array file: every
// pixel of a pixel matrix becomes one cyan-magenta-yellow triple per distinct fixture
// type among the elements placed there, already scaled into that type's DMX ranges, so
// that playback only copies bytes. The renderers hand over 255 minus red, green and blue.
//
// The layout is fixed when opening; setting a pixel touches no map and allocates nothing.
// One writer per rebuild, used by one thread. The file is written under a temporary name
// and takes its own name only with finish, so a render cut short is never taken for a
// complete file. Pixels are set into a buffer of a few consecutive frames that goes into
// the file in one write when a pixel of another frame is set and at finish, so a render
// frame after frame writes the file once, in large pieces.
class PixelFrameWriter
{
public:
    // DMX ranges of a fixture type's colour-mixing functions.
    struct ModelRanges
    {
        static constexpr uint32_t CYAN_INVERTED = 0x1;
        static constexpr uint32_t MAGENTA_INVERTED = 0x2;
        static constexpr uint32_t YELLOW_INVERTED = 0x4;

        uint16_t cyanLow = 0;
        uint16_t cyanHigh = 0;
        uint16_t magentaLow = 0;
        uint16_t magentaHigh = 0;
        uint16_t yellowLow = 0;
        uint16_t yellowHigh = 0;
        uint32_t flags = 0;
    };

    // The triples of one pixel: the k-th listed type owns triple firstTriple + k.
    struct PixelTriples
    {
        uint32_t firstTriple = 0;
        std::vector<uint32_t> modelIds;
    };

    // A pixel map flattened in map order: the element ids of pixel j are elementIds[starts[j]]
    // up to elementIds[starts[j + 1]]; starts holds one entry more than there are pixels.
    struct FlatPixels
    {
        std::vector<uint32_t> starts{0};
        std::vector<uint32_t> elementIds;

        static FlatPixels of(const PixelMatrix::PixelMap& pixels);
        size_t pixelCount() const { return starts.empty() ? 0 : starts.size() - 1; }
    };

    PixelFrameWriter() = default;
    PixelFrameWriter(const PixelFrameWriter&) = delete;
    PixelFrameWriter& operator=(const PixelFrameWriter&) = delete;
    ~PixelFrameWriter();

    // -1 when the writer already holds a file; otherwise what FrameArrayFiles::
    // openForWriting gives: 1 created (the writer holds it), 0 already present, -1 failed.
    int open(uint32_t frameArrayId, const QString& folder, const QUuid& fileUuid, const PixelMatrix::PixelMap& pixels,
             uint32_t frameCount, Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE);
    // The same for a map flattened already.
    int open(uint32_t frameArrayId, const QString& folder, const QUuid& fileUuid, const FlatPixels& pixels,
             uint32_t frameCount, Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE);
    // The triples of every pixel of the map, from the committed fixtures and fixture types,
    // without a file: what open lays the file out in, and what the filtered copies read it
    // by. Elements whose fixture or type is gone add nothing. Nothing while a file is held.
    void layOut(const PixelMatrix::PixelMap& pixels, Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE);
    void layOut(const FlatPixels& pixels, Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE);
    // Levels 0 to 255; nothing without a file or outside it.
    void setPixel(uint32_t pixelIndex, uint32_t frame, uint8_t cyan, uint8_t magenta, uint8_t yellow)
    {
        if (!m_data || pixelIndex >= m_runs.size() || frame >= m_frameCount)
            return;
        const TripleRun run = m_runs[pixelIndex];
        if (frame - m_bufferFirst >= m_bufferFrames && !bufferFrame(frame)) {
            // The last frame of a file shorter than its frame count: byte by byte.
            setPixelAtEnd(run, uint64_t(run.first) * 3 + uint64_t(frame) * m_frameBytes, cyan, magenta, yellow);
            return;
        }
        const uint32_t buffered = frame - m_bufferFirst;
        if (!m_frameKnown[buffered])
            clearFrame(buffered);
        uint8_t* out = m_buffer.get() + uint64_t(buffered) * m_frameBytes + uint64_t(run.first) * 3;
        const LevelTables* const* tables = m_tripleTables.data() + run.first;
        for (uint32_t k = 0; k < run.count; ++k, out += 3) {
            const LevelTables& t = *tables[k];
            out[0] = t.cyan[cyan];
            out[1] = t.magenta[magenta];
            out[2] = t.yellow[yellow];
        }
    }
    // Sets every pixel of one frame, as setPixel would one after the other, from levels
    // laid out pixel by pixel: cyan, magenta and yellow of pixel j at 3j, 3j + 1 and 3j + 2,
    // for as many pixels as the map has. A renderer that colours a whole frame first hands
    // it over here, and the frame's place is sought once rather than pixel by pixel.
    void setFrame(uint32_t frame, const uint8_t* levels);
    // Where a renderer may write the levels of frames first to first + frames - 1 of a map
    // of pixelCount pixels itself, laid out as setFrame takes them, frame after frame: when
    // the file's bytes are the levels as they are (one triple of one full-range type per
    // pixel) and the frames lie in the buffer together. Writing them there sets them, as
    // setFrame would, without the copy; the renderer must write every level of those frames
    // (what lies there before is not cleared). Null otherwise: the frames are set with
    // setFrame.
    uint8_t* framesInPlace(uint32_t first, uint32_t frames, size_t pixelCount);
    // Every frame is written: the file takes its final name. False without a file or when
    // writing the frames or the rename failed.
    bool finish();
    // Drops the file (an unfinished one is removed) and the tables.
    void release();

    bool hasFile() const { return m_file != nullptr; }
    uint32_t tripleCount() const { return m_tripleCount; }
    // Worked out from the layout on the first call after it.
    const std::vector<PixelTriples>& pixels() const;
    const std::map<uint32_t, ModelRanges>& models() const { return m_models; }

    // low + (((inverted ? 65536 - f : f) x (high - low) + 32768) >> 16), kept to 16 bits.
    static uint16_t rangeValueAt(uint32_t fraction, uint16_t low, uint16_t high, bool inverted);

private:
    // The bytes of every level 0..255 of each colour function in one fixture type's
    // ranges: rangeValueAt of the level's fraction, looked up per pixel instead of computed.
    struct LevelTables
    {
        uint8_t cyan[256];
        uint8_t magenta[256];
        uint8_t yellow[256];
    };

    // A pixel's triples, first and count, cut to those that lie within a frame.
    struct TripleRun
    {
        uint32_t first = 0;
        uint32_t count = 0;
    };

    // Pixels are laid out in order: each adds the triples of its distinct types after those
    // of the pixels before it.
    void addElementChannels(uint32_t pixelIndex, uint32_t modelId, const FixtureModelElement* modelElement);
    // The tables of each triple in frame order, fixed when the file is opened.
    void layOutTriples();
    void setPixelAtEnd(const TripleRun& run, uint64_t at, uint8_t cyan, uint8_t magenta, uint8_t yellow);
    // Writes the buffered frames into the file and takes the frames from `frame` on into
    // the buffer; false for a frame that is not whole, which is written in place.
    bool bufferFrame(uint32_t frame);
    // Writes the buffered frames into the file (a failure is kept for finish).
    void flushBuffer();
    // Zeroes buffered frame k, which nothing has set yet, for a write of part of it.
    void clearFrame(uint32_t k);

    std::shared_ptr<MappedFileRef> m_file;
    std::map<uint32_t, ModelRanges> m_models;
    // The type added or found last, which m_models holds.
    uint32_t m_lastModel = 0;
    bool m_lastModelKnown = false;
    uint32_t m_tripleCount = 0;
    // Per pixel its triples (first, count), and the type of every triple in frame order:
    // flat, so that laying out a pixel allocates nothing.
    std::vector<TripleRun> m_layout;
    std::vector<uint32_t> m_tripleModels;
    // pixels(), made from the two on demand.
    mutable std::vector<PixelTriples> m_pixels;
    mutable bool m_pixelsMade = false;

    std::map<uint32_t, LevelTables> m_tables;
    std::vector<const LevelTables*> m_tripleTables;
    // Per pixel, what setPixel writes, so that it walks no list and checks no bound per
    // triple.
    std::vector<TripleRun> m_runs;
    // The tables of every triple when each pixel has one triple of one and the same type,
    // in pixel order (as a matrix of one fixture type lays out): setFrame then maps the
    // levels straight through. Null otherwise.
    const LevelTables* m_uniformTables = nullptr;
    // The uniform tables give every level itself (ranges 0 to 255, none inverted): a frame
    // is then copied as it is.
    bool m_uniformIdentity = false;
    uint8_t* m_data = nullptr;
    uint64_t m_dataSize = 0;
    uint64_t m_frameBytes = 0;
    uint32_t m_frameCount = 0;
    // The frames whose every triple lies within the file's data; setPixel checks no byte
    // bound in them.
    uint32_t m_wholeFrames = 0;
    // The buffered frames m_bufferFirst onwards, m_bufferFrames of them (none at first).
    // The buffer is not zeroed when taken: a frame is zeroed only when part of it is set,
    // or at the write when nothing set it. Most renders set every frame whole, and the
    // buffer of a small file holds all of it. m_frameKnown says of each buffered frame
    // whether its bytes are what the file is to hold (read back, zeroed or set whole).
    std::unique_ptr<uint8_t[]> m_buffer;
    size_t m_bufferCapacity = 0;
    std::vector<uint8_t> m_frameKnown;
    // setFrame writes every byte of a frame: the triples of the pixels fill it.
    bool m_setFrameFillsFrame = false;
    uint32_t m_bufferFirst = 0;
    uint32_t m_bufferFrames = 0;
    // Frames below this have been written into the file: buffering them again reads them.
    uint32_t m_writtenEnd = 0;
    bool m_writeFailed = false;
};
