#include "framebuilding/pixel_frame_writer.h"

#include <algorithm>
#include <cstring>

#include "archive/typed_access.h"
#include "framebuilding/frame_array_files.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_model.h"
#include "output/fixture_model_element.h"

namespace PixelFrameWriterDetail {

// The first range of a colour-mixing function; false when the element lacks the function
// or the function has no range.
bool firstRange(const FixtureModelElement& element, uint32_t function, uint16_t& low, uint16_t& high, bool& inverted)
{
    const Parameter* parameter = element.parameter(function);
    if (!parameter || parameter->ranges.empty())
        return false;
    const ParamRange& range = parameter->ranges.front();
    low = range.low;
    high = range.high;
    inverted = range.isInverted();
    return true;
}

// The frames buffered between writes to the file take about this many bytes: few enough
// to stay in the processor's cache, many enough that each write is large.
constexpr uint64_t BUFFER_BYTES = 64 * 1024;
// A file of frames up to this size is buffered whole and goes into the file in one
// write, which lets the file be sealed instead of synced to the disk when it takes its
// name (see FrameArraySeal).
constexpr uint64_t WHOLE_FILE_BYTES = 24 * 1024 * 1024;

// 0..255 as a 16-bit fraction; 255 gives 65536.
constexpr uint32_t levelFraction(uint8_t level)
{
    return uint32_t(level) * 65536u / 255u;
}

} // namespace PixelFrameWriterDetail

PixelFrameWriter::~PixelFrameWriter()
{
    release();
}

uint16_t PixelFrameWriter::rangeValueAt(uint32_t fraction, uint16_t low, uint16_t high, bool inverted)
{
    const int64_t f = inverted ? int64_t(65536) - int64_t(fraction) : int64_t(fraction);
    return uint16_t(int64_t(low) + ((f * (int64_t(high) - int64_t(low)) + 32768) >> 16));
}

PixelFrameWriter::FlatPixels PixelFrameWriter::FlatPixels::of(const PixelMatrix::PixelMap& pixels)
{
    FlatPixels flat;
    flat.starts.reserve(pixels.size() + 1);
    for (const auto& [position, pairs] : pixels) {
        for (const PixelMatrix::Key& pair : pairs)
            flat.elementIds.push_back(pair.second);
        flat.starts.push_back(uint32_t(flat.elementIds.size()));
    }
    return flat;
}

int PixelFrameWriter::open(uint32_t frameArrayId, const QString& folder, const QUuid& fileUuid,
                           const PixelMatrix::PixelMap& pixels, uint32_t frameCount, Archive::DatabaseId databaseId)
{
    if (m_file)
        return -1;
    return open(frameArrayId, folder, fileUuid, FlatPixels::of(pixels), frameCount, databaseId);
}

int PixelFrameWriter::open(uint32_t frameArrayId, const QString& folder, const QUuid& fileUuid,
                           const FlatPixels& pixels, uint32_t frameCount, Archive::DatabaseId databaseId)
{
    if (m_file)
        return -1;
    layOut(pixels, databaseId);
    const int result = FrameArrayFiles::openForWriting(frameArrayId, folder, fileUuid, m_tripleCount * 3, frameCount,
                                                       m_file, true);
    if (result != 1) {
        m_file.reset();
        return result;
    }
    layOutTriples();
    return result;
}

void PixelFrameWriter::layOut(const PixelMatrix::PixelMap& pixels, Archive::DatabaseId databaseId)
{
    if (m_file)
        return;
    layOut(FlatPixels::of(pixels), databaseId);
}

void PixelFrameWriter::layOut(const FlatPixels& pixels, Archive::DatabaseId databaseId)
{
    // The triples' ranges of an open file point into the tables.
    if (m_file)
        return;
    m_models.clear();
    m_lastModelKnown = false;
    m_layout.assign(pixels.pixelCount(), TripleRun());
    m_tripleModels.clear();
    m_pixels.clear();
    m_pixelsMade = false;
    m_tripleCount = 0;
    // The elements are read in one pass, then the fixtures in one (one per run of elements
    // of a fixture: they lie next to each other), then each fixture type once: the types
    // of a matrix are few. A lookup per element would take the database's lock, count a
    // use of the object and test its class each time.
    const size_t pixelCount = pixels.pixelCount();
    std::vector<Archive::ObjectId> ids(pixels.elementIds.size());
    for (size_t e = 0; e < ids.size(); ++e) {
        const int32_t elementId = int32_t(pixels.elementIds[e]);
        ids[e] = elementId < 0 ? Archive::INVALID_OBJECT : Archive::ObjectId(elementId);
    }
    // Per element its fixture and its index there; the fixture INVALID_OBJECT where the
    // element is missing.
    struct ElementSeen
    {
        Archive::ObjectId fixtureId = Archive::INVALID_OBJECT;
        uint32_t elementIndex = 0;
        bool present = false;
    };
    std::vector<ElementSeen> elements(ids.size());
    Archive::visitMany<FixtureElement>(
        ids, false,
        [&](size_t e, const FixtureElement* element) {
            if (element)
                elements[e] = {element->fixtureId(), element->elementIndex(), true};
        },
        databaseId);
    // ids now takes the fixture of each run; runOf the run of each element.
    std::vector<uint32_t> runOf(elements.size(), 0);
    ids.clear();
    for (size_t e = 0; e < elements.size(); ++e) {
        if (!elements[e].present)
            continue;
        const Archive::ObjectId fixtureId = elements[e].fixtureId;
        if (ids.empty() || ids.back() != fixtureId)
            ids.push_back(fixtureId);
        runOf[e] = uint32_t(ids.size() - 1);
    }
    // The type of each run's fixture; INVALID_OBJECT where the fixture is missing (a
    // fixture without a type finds no model either).
    std::vector<Archive::ObjectId> runTypes(ids.size(), Archive::INVALID_OBJECT);
    Archive::visitMany<Fixture>(
        ids, true,
        [&](size_t run, const Fixture* fixture) {
            if (fixture)
                runTypes[run] = fixture->fixtureType;
        },
        databaseId);
    struct TypeSeen
    {
        Archive::ObjectId id;
        Archive::ConstObjectPtr<FixtureModel> model;
    };
    std::vector<TypeSeen> types;
    std::vector<const FixtureModel*> runModels(ids.size(), nullptr);
    for (size_t run = 0; run < ids.size(); ++run) {
        const Archive::ObjectId typeId = runTypes[run];
        if (typeId == Archive::INVALID_OBJECT)
            continue;
        const auto seen = std::find_if(types.begin(), types.end(), [typeId](const TypeSeen& t) { return t.id == typeId; });
        if (seen != types.end()) {
            runModels[run] = seen->model.get();
        } else {
            types.push_back({typeId, Archive::getCurrent<FixtureModel>(typeId, databaseId)});
            runModels[run] = types.back().model.get();
        }
    }
    for (uint32_t index = 0; index < pixelCount; ++index) {
        for (uint32_t e = pixels.starts[index]; e < pixels.starts[index + 1] && e < elements.size(); ++e) {
            const ElementSeen& element = elements[e];
            const FixtureModel* model = element.present ? runModels[runOf[e]] : nullptr;
            if (!model)
                continue;
            const uint32_t elementIndex = element.elementIndex & 0xFFFFu;
            const FixtureModelElement* modelElement =
                elementIndex < model->elements.size() ? &model->elements[elementIndex] : nullptr;
            addElementChannels(index, uint32_t(model->objectId()), modelElement);
        }
    }
}

void PixelFrameWriter::addElementChannels(uint32_t pixelIndex, uint32_t modelId, const FixtureModelElement* modelElement)
{
    using namespace PixelFrameWriterDetail;
    if (pixelIndex >= m_layout.size())
        return;
    // Neighbouring pixels mostly share their type: the type added or found last is not
    // sought again.
    if (!(m_lastModelKnown && m_lastModel == modelId) && !m_models.count(modelId)) {
        if (!modelElement
            || !(modelElement->flags & (FixtureModelElement::CmyMixing | FixtureModelElement::VirtualColour)))
            return;
        ModelRanges ranges;
        bool inverted[3] = {};
        // A type that declares colour mixing without all three functions has no range to
        // scale into: its elements add nothing.
        if (!firstRange(*modelElement, FixtureModelElement::Cyan, ranges.cyanLow, ranges.cyanHigh, inverted[0])
            || !firstRange(*modelElement, FixtureModelElement::Magenta, ranges.magentaLow, ranges.magentaHigh,
                           inverted[1])
            || !firstRange(*modelElement, FixtureModelElement::Yellow, ranges.yellowLow, ranges.yellowHigh,
                           inverted[2]))
            return;
        ranges.flags = (inverted[0] ? ModelRanges::CYAN_INVERTED : 0) | (inverted[1] ? ModelRanges::MAGENTA_INVERTED : 0)
                       | (inverted[2] ? ModelRanges::YELLOW_INVERTED : 0);
        m_models.emplace(modelId, ranges);
    }
    m_lastModel = modelId;
    m_lastModelKnown = true;
    TripleRun& pixel = m_layout[pixelIndex];
    if (pixel.count == 0) {
        pixel.first = m_tripleCount++;
        pixel.count = 1;
        m_tripleModels.push_back(modelId);
        return;
    }
    for (uint32_t k = 0; k < pixel.count; ++k)
        if (m_tripleModels[pixel.first + k] == modelId)
            return;
    ++m_tripleCount;
    ++pixel.count;
    m_tripleModels.push_back(modelId);
}

const std::vector<PixelFrameWriter::PixelTriples>& PixelFrameWriter::pixels() const
{
    if (!m_pixelsMade) {
        m_pixels.assign(m_layout.size(), PixelTriples());
        for (size_t i = 0; i < m_layout.size(); ++i) {
            m_pixels[i].firstTriple = m_layout[i].first;
            m_pixels[i].modelIds.assign(m_tripleModels.begin() + m_layout[i].first,
                                        m_tripleModels.begin() + m_layout[i].first + m_layout[i].count);
        }
        m_pixelsMade = true;
    }
    return m_pixels;
}

void PixelFrameWriter::layOutTriples()
{
    using namespace PixelFrameWriterDetail;
    m_tables.clear();
    for (const auto& [modelId, r] : m_models) {
        LevelTables& tables = m_tables[modelId];
        for (uint32_t level = 0; level < 256; ++level) {
            const uint32_t f = levelFraction(uint8_t(level));
            tables.cyan[level] = uint8_t(rangeValueAt(f, r.cyanLow, r.cyanHigh, r.flags & ModelRanges::CYAN_INVERTED));
            tables.magenta[level] =
                uint8_t(rangeValueAt(f, r.magentaLow, r.magentaHigh, r.flags & ModelRanges::MAGENTA_INVERTED));
            tables.yellow[level] =
                uint8_t(rangeValueAt(f, r.yellowLow, r.yellowHigh, r.flags & ModelRanges::YELLOW_INVERTED));
        }
    }
    m_tripleTables.assign(m_tripleCount, nullptr);
    // Triples of one type mostly follow one another: its tables are sought once per run.
    const LevelTables* held = nullptr;
    uint32_t heldModel = 0;
    for (size_t k = 0; k < m_tripleModels.size() && k < m_tripleCount; ++k) {
        if (!held || heldModel != m_tripleModels[k]) {
            heldModel = m_tripleModels[k];
            held = &m_tables.at(heldModel);
        }
        m_tripleTables[k] = held;
    }

    const MappedFile* file = m_file ? m_file->file() : nullptr;
    m_data = file && file->view() ? file->view() + FrameArrayFormat::HEADER_SIZE : nullptr;
    m_dataSize = file ? file->dataSize() : 0;
    // The older layout counts triples in its length field; frameLength gives bytes.
    m_frameBytes = file ? file->frameLength() : 0;
    m_frameCount = file ? file->frameCount() : 0;

    // A triple starting within the frame is written (a frame length that is no multiple of
    // three lets the last one run over into the next frame, as the byte checks allow).
    const uint64_t triplesStarting = (m_frameBytes + 2) / 3;
    // The frames whose every triple lies within the file's data.
    const uint64_t frameReach = triplesStarting * 3;
    if (m_frameBytes == 0 || m_dataSize < frameReach)
        m_wholeFrames = 0;
    else
        m_wholeFrames = uint32_t(std::min<uint64_t>(m_frameCount, (m_dataSize - frameReach) / m_frameBytes + 1));
    m_runs.assign(m_layout.size(), TripleRun());
    bool uniform = !m_tripleTables.empty() && m_frameBytes == uint64_t(m_layout.size()) * 3;
    for (size_t i = 0; i < m_layout.size(); ++i) {
        const TripleRun& pixel = m_layout[i];
        const uint64_t first = pixel.first;
        const uint64_t end = std::min<uint64_t>({first + pixel.count, triplesStarting, m_tripleCount});
        m_runs[i] = TripleRun{pixel.first, end > first ? uint32_t(end - first) : 0};
        uniform = uniform && m_runs[i].first == i && m_runs[i].count == 1
                  && m_tripleTables[i] == m_tripleTables.front();
    }
    uint64_t setTriples = 0;
    for (const TripleRun& run : m_runs)
        setTriples += run.count;
    m_setFrameFillsFrame = m_frameBytes > 0 && setTriples * 3 == m_frameBytes;
    m_uniformTables = uniform ? m_tripleTables.front() : nullptr;
    m_uniformIdentity = false;
    if (m_uniformTables) {
        m_uniformIdentity = true;
        for (uint32_t level = 0; level < 256; ++level)
            m_uniformIdentity = m_uniformIdentity && m_uniformTables->cyan[level] == level
                                && m_uniformTables->magenta[level] == level && m_uniformTables->yellow[level] == level;
    }
}

void PixelFrameWriter::setFrame(uint32_t frame, const uint8_t* levels)
{
    if (!m_data || frame >= m_frameCount)
        return;
    const size_t count = m_runs.size();
    if (frame - m_bufferFirst >= m_bufferFrames && !bufferFrame(frame)) {
        for (size_t j = 0; j < count; ++j, levels += 3)
            setPixel(uint32_t(j), frame, levels[0], levels[1], levels[2]);
        return;
    }
    const uint32_t buffered = frame - m_bufferFirst;
    if (m_setFrameFillsFrame)
        m_frameKnown[buffered] = 1;
    else if (!m_frameKnown[buffered])
        clearFrame(buffered);
    uint8_t* const out = m_buffer.get() + uint64_t(buffered) * m_frameBytes;
    if (m_uniformIdentity) {
        std::memcpy(out, levels, count * 3);
        return;
    }
    if (m_uniformTables) {
        const LevelTables& t = *m_uniformTables;
        for (size_t b = 0; b < count * 3; b += 3) {
            out[b] = t.cyan[levels[b]];
            out[b + 1] = t.magenta[levels[b + 1]];
            out[b + 2] = t.yellow[levels[b + 2]];
        }
        return;
    }
    for (size_t j = 0; j < count; ++j, levels += 3) {
        const TripleRun run = m_runs[j];
        uint8_t* to = out + uint64_t(run.first) * 3;
        const LevelTables* const* tables = m_tripleTables.data() + run.first;
        for (uint32_t k = 0; k < run.count; ++k, to += 3) {
            const LevelTables& t = *tables[k];
            to[0] = t.cyan[levels[0]];
            to[1] = t.magenta[levels[1]];
            to[2] = t.yellow[levels[2]];
        }
    }
}

uint8_t* PixelFrameWriter::framesInPlace(uint32_t first, uint32_t frames, size_t pixelCount)
{
    if (!m_data || !m_uniformIdentity || pixelCount != m_runs.size() || frames == 0 || first >= m_frameCount
        || frames > m_frameCount - first)
        return nullptr;
    if (first - m_bufferFirst >= m_bufferFrames && !bufferFrame(first))
        return nullptr;
    if (first - m_bufferFirst + frames > m_bufferFrames)
        return nullptr;
    // The renderer writes every level of these frames.
    std::fill_n(m_frameKnown.begin() + (first - m_bufferFirst), frames, uint8_t(1));
    return m_buffer.get() + uint64_t(first - m_bufferFirst) * m_frameBytes;
}

bool PixelFrameWriter::bufferFrame(uint32_t frame)
{
    using namespace PixelFrameWriterDetail;
    flushBuffer();
    m_bufferFrames = 0;
    // A frame length that is no multiple of three lets triples run over into the next
    // frame: such files are written in place.
    if (frame >= m_wholeFrames || m_frameBytes % 3 != 0)
        return false;
    const bool whole = m_wholeFrames == m_frameCount && uint64_t(m_frameCount) * m_frameBytes == m_dataSize
                       && m_dataSize <= WHOLE_FILE_BYTES;
    const uint64_t bufferBytes = whole ? m_dataSize : BUFFER_BYTES;
    const uint32_t frames = uint32_t(
        std::min<uint64_t>(std::max<uint64_t>(bufferBytes / m_frameBytes, 1), uint64_t(m_wholeFrames - frame)));
    // What earlier writes put in the file stays; the rest of a new file is zero.
    const uint32_t read = frame < m_writtenEnd ? std::min(frames, m_writtenEnd - frame) : 0;
    const size_t readBytes = size_t(read * m_frameBytes);
    const size_t size = size_t(frames * m_frameBytes);
    if (m_bufferCapacity < size) {
        // Left uninitialised: see m_frameKnown.
        m_buffer.reset(new uint8_t[size]);
        m_bufferCapacity = size;
#ifndef NDEBUG
        // Checked builds fill it with bytes no file takes by chance, so that a frame
        // written without being cleared shows in the tests.
        std::memset(m_buffer.get(), 0xA5, size);
#endif
    }
    m_frameKnown.assign(frames, 0);
    std::fill_n(m_frameKnown.begin(), read, uint8_t(1));
    if (read > 0)
        std::memcpy(m_buffer.get(), m_data + uint64_t(frame) * m_frameBytes, readBytes);
    m_bufferFirst = frame;
    m_bufferFrames = frames;
    return true;
}

void PixelFrameWriter::flushBuffer()
{
    if (m_bufferFrames == 0 || !m_file)
        return;
    for (uint32_t k = 0; k < m_bufferFrames; ++k)
        if (!m_frameKnown[k])
            clearFrame(k);
    if (!m_file->file()->writeData(uint64_t(m_bufferFirst) * m_frameBytes, m_buffer.get(),
                                   size_t(uint64_t(m_bufferFrames) * m_frameBytes)))
        m_writeFailed = true;
    m_writtenEnd = std::max(m_writtenEnd, m_bufferFirst + m_bufferFrames);
    m_bufferFrames = 0;
}

void PixelFrameWriter::clearFrame(uint32_t k)
{
    std::memset(m_buffer.get() + uint64_t(k) * m_frameBytes, 0, size_t(m_frameBytes));
    m_frameKnown[k] = 1;
}

void PixelFrameWriter::setPixelAtEnd(const TripleRun& run, uint64_t at, uint8_t cyan, uint8_t magenta, uint8_t yellow)
{
    for (uint32_t k = 0; k < run.count; ++k, at += 3) {
        if (at + 3 > m_dataSize)
            return;
        const LevelTables& t = *m_tripleTables[run.first + k];
        m_data[at] = t.cyan[cyan];
        m_data[at + 1] = t.magenta[magenta];
        m_data[at + 2] = t.yellow[yellow];
    }
}

bool PixelFrameWriter::finish()
{
    flushBuffer();
    return m_file && !m_writeFailed && FrameArrayFiles::completeWriting(*m_file);
}

void PixelFrameWriter::release()
{
    m_data = nullptr;
    m_dataSize = 0;
    m_frameBytes = 0;
    m_frameCount = 0;
    m_wholeFrames = 0;
    // Frames still buffered belong to a file that was not finished, which is dropped.
    m_buffer.reset();
    m_bufferCapacity = 0;
    m_frameKnown.clear();
    m_setFrameFillsFrame = false;
    m_bufferFirst = 0;
    m_bufferFrames = 0;
    m_writtenEnd = 0;
    m_writeFailed = false;
    m_file.reset();
    m_tripleTables.clear();
    m_runs.clear();
    m_uniformTables = nullptr;
    m_uniformIdentity = false;
    m_tables.clear();
    m_layout.clear();
    m_tripleModels.clear();
    m_pixels.clear();
    m_pixelsMade = false;
    m_models.clear();
    m_lastModelKnown = false;
    m_tripleCount = 0;
}
