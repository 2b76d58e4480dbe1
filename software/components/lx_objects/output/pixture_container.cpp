#include "output/pixture_container.h"

#include <algorithm>
#include <cstring>

#include <QtCore/QtEndian>

#include "archive/legacy_streamed_data.h"
#include "output/fixture_model.h"
#include "output/free_user_numbers.h"
#include "output/stream_context.h"
#include "stream/binary_in_stream.h"
#include "stream/binary_out_stream.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/stream_errors.h"
#include "stream/stream_tags.h"
#include "stream/type_registry.h"

namespace pixture_container_detail {

// The fewest bytes of one framed record in either stream form, for checking counts.
constexpr quint64 MIN_RECORD_BYTES = 16;

Pixture readFramedPixture(InStream& in)
{
    Pixture pixture;
    in.openTag(Pixture::TYPE_NUMBER);
    pixture.read(in);
    in.closeTag(Pixture::TYPE_NUMBER);
    return pixture;
}

// Opens a vector or array of framed records and returns its count, checked against
// what the stream can still hold.
quint32 openRecordSequence(InStream& in, int tag)
{
    in.openTag(tag);
    quint32 count = in.readCount(MIN_RECORD_BYTES);
    return count;
}

// A full container is half a million records, so the binary stream moves the records
// of a block as one run of bytes: each record exactly as the field-by-field form writes
// it (its tag, the number, the extra byte as 16 bits, the two values, valueC widened to
// a double, the fixture type), big-endian.
constexpr qsizetype BINARY_RECORD_BYTES = 2 + 4 + 2 + 4 + 4 + 8 + 2;
// The first version whose records have that form.
constexpr uint16_t BINARY_RECORD_VERSION = 300;

void encodeRecord(const Pixture& pixture, uchar* to)
{
    qToBigEndian(quint16(Pixture::TYPE_NUMBER), to);
    qToBigEndian(quint32(pixture.userNumber), to + 2);
    qToBigEndian(quint16(pixture.extraByte), to + 6);
    qToBigEndian(qint32(pixture.valueA), to + 8);
    qToBigEndian(qint32(pixture.valueB), to + 12);
    const double wide = double(pixture.valueC);
    quint64 bits = 0;
    std::memcpy(&bits, &wide, sizeof bits);
    qToBigEndian(bits, to + 16);
    qToBigEndian(quint16(pixture.fixtureModelId), to + 24);
}

Pixture decodeRecord(const uchar* from)
{
    if (qFromBigEndian<quint16>(from) != quint16(Pixture::TYPE_NUMBER))
        StreamError::raiseTagMismatch(Archive::TypeRegistry::typeName(Pixture::TYPE_NUMBER));
    Pixture pixture;
    pixture.userNumber = qFromBigEndian<quint32>(from + 2) & 0xFFFFFFu;
    pixture.extraByte = qFromBigEndian<quint16>(from + 6) & 0xFFu;
    pixture.valueA = qFromBigEndian<qint32>(from + 8);
    pixture.valueB = qFromBigEndian<qint32>(from + 12);
    const quint64 bits = qFromBigEndian<quint64>(from + 16);
    double wide = 0;
    std::memcpy(&wide, &bits, sizeof wide);
    pixture.valueC = float(wide);
    pixture.fixtureModelId = qFromBigEndian<quint16>(from + 24);
    return pixture;
}

// Reads `count` framed records of the stream's version, handing each with its position
// to `take`.
template <typename Take>
void readRecords(InStream& in, quint32 count, Take take)
{
    auto* binary = dynamic_cast<BinaryInStream*>(&in);
    if (!binary || in.version() < BINARY_RECORD_VERSION) {
        for (quint32 i = 0; i < count; ++i)
            take(i, readFramedPixture(in));
        return;
    }
    in.checkCount(count, quint64(BINARY_RECORD_BYTES));
    constexpr quint32 chunkRecords = 4096;
    QByteArray chunk;
    for (quint32 first = 0; first < count; first += chunkRecords) {
        const quint32 records = std::min(chunkRecords, count - first);
        chunk.resize(qsizetype(records) * BINARY_RECORD_BYTES);
        in.readRaw(chunk.data(), chunk.size());
        const auto* bytes = reinterpret_cast<const uchar*>(chunk.constData());
        for (quint32 i = 0; i < records; ++i)
            take(first + i, decodeRecord(bytes + qsizetype(i) * BINARY_RECORD_BYTES));
    }
}

void writeRecords(OutStream& out, const std::vector<Pixture>& records)
{
    if (!dynamic_cast<BinaryOutStream*>(&out)) {
        for (const Pixture& pixture : records) {
            out.openTag(Pixture::TYPE_NUMBER, true);
            pixture.write(out);
            out.closeTag(Pixture::TYPE_NUMBER);
        }
        return;
    }
    QByteArray bytes(qsizetype(records.size()) * BINARY_RECORD_BYTES, Qt::Uninitialized);
    auto* to = reinterpret_cast<uchar*>(bytes.data());
    for (const Pixture& pixture : records) {
        encodeRecord(pixture, to);
        to += BINARY_RECORD_BYTES;
    }
    out.writeRaw(bytes.constData(), bytes.size());
}

} // namespace pixture_container_detail

// Pixture

void Pixture::read(InStream& in)
{
    const uint16_t version = in.version();
    if (version >= 68) {
        quint32 word = 0;
        in >> word;
        userNumber = word & 0xFFFFFFu;
    }
    if (version >= 198) {
        quint16 extra = 0;
        in >> extra;
        extraByte = extra & 0xFFu;
    }
    in >> valueA >> valueB;
    if (version >= 300) {
        in >> valueC;
    } else {
        quint16 narrow = 0;
        in >> narrow;
        valueC = float(narrow);
    }
    in >> fixtureModelId;
}

void Pixture::write(OutStream& out) const
{
    out << quint32(userNumber) << quint16(extraByte) << valueA << valueB << valueC << fixtureModelId;
}

// PixtureContainer

void PixtureContainer::place(int32_t block, int32_t slot, const Pixture& pixture)
{
    Block& target = m_blocks[size_t(block)];
    if (target.usedCount == 0) {
        target.records.assign(size_t(BLOCK_SIZE), Pixture());
        target.freeSlots.clear();
        target.freeSlots.resize(size_t(BLOCK_SIZE), true);
    }
    target.freeSlots.reset(size_t(slot));
    target.records[size_t(slot)] = pixture;
    ++target.usedCount;
    if (int16_t(slot) > target.highestUsed)
        target.highestUsed = int16_t(slot);
}

int32_t PixtureContainer::allocate(int32_t index, const Pixture& pixture, const FixtureModel* fixtureModel)
{
    int32_t block = -1;
    int32_t slot = -1;
    if (index == NO_INDEX) {
        for (int32_t b = 0; b < BLOCK_COUNT && block < 0; ++b) {
            const Block& candidate = m_blocks[size_t(b)];
            if (candidate.usedCount == 0) {
                block = b;
                slot = 0;
            } else if (candidate.usedCount < BLOCK_SIZE) {
                // A block whose count and free bits disagree is passed over like a full one.
                const size_t free = candidate.freeSlots.find_first();
                if (free != bitvector::npos && free < size_t(BLOCK_SIZE)) {
                    block = b;
                    slot = int32_t(free);
                }
            }
        }
        if (block < 0)
            return NO_INDEX;
    } else {
        if (index < 0 || index >= INDEX_LIMIT)
            return NO_INDEX;
        block = index / BLOCK_SIZE;
        slot = index % BLOCK_SIZE;
        const Block& target = m_blocks[size_t(block)];
        // Counting a slot twice would leave the block's count above its pixtures.
        if (target.usedCount != 0 && !safeBitTest(target.freeSlots, uint64_t(slot)))
            return NO_INDEX;
    }

    place(block, slot, pixture);
    if (fixtureModel)
        m_elementTotal += int32_t(fixtureModel->elements.size());
    return block * BLOCK_SIZE + slot;
}

const Pixture& PixtureContainer::pixel(int32_t index) const
{
    static const Pixture none;
    if (index < 0 || index >= INDEX_LIMIT)
        return none;
    const Block& block = m_blocks[size_t(index / BLOCK_SIZE)];
    const size_t slot = size_t(index % BLOCK_SIZE);
    if (block.usedCount == 0 || slot >= block.records.size())
        return none;
    return block.records[slot];
}

int32_t PixtureContainer::firstUsedSlot(const Block& block, int32_t from) const
{
    const size_t size = std::min(block.freeSlots.size(), size_t(BLOCK_SIZE));
    for (size_t slot = size_t(from); slot < size; ++slot)
        if (!block.freeSlots.test(slot))
            return int32_t(slot);
    return -1;
}

int32_t PixtureContainer::firstUsedIndex() const
{
    if (m_elementTotal == 0)
        return NO_INDEX;
    return nextUsedIndex(-1);
}

int32_t PixtureContainer::nextUsedIndex(int32_t index) const
{
    // -1 starts from the first index; every other index outside the container ends the walk.
    if (m_elementTotal == 0 || (index != -1 && (index < 0 || index >= INDEX_LIMIT - 1)))
        return NO_INDEX;
    const int32_t start = index + 1;
    for (int32_t b = start / BLOCK_SIZE; b < BLOCK_COUNT; ++b) {
        const Block& block = m_blocks[size_t(b)];
        if (block.usedCount == 0)
            continue;
        const int32_t from = b == start / BLOCK_SIZE ? start % BLOCK_SIZE : 0;
        const int32_t slot = firstUsedSlot(block, from);
        if (slot >= 0)
            return b * BLOCK_SIZE + slot;
    }
    return NO_INDEX;
}

uint32_t PixtureContainer::endIndex() const
{
    for (int32_t b = BLOCK_COUNT - 1; b >= 0; --b) {
        const Block& block = m_blocks[size_t(b)];
        if (block.usedCount != 0)
            return uint32_t(b * BLOCK_SIZE + block.highestUsed + 1);
    }
    return 0;
}

uint32_t PixtureContainer::usedTotal() const
{
    uint32_t total = 0;
    for (const Block& block : m_blocks)
        total += block.usedCount;
    return total;
}

void PixtureContainer::clearBlocks()
{
    for (Block& block : m_blocks)
        block = Block();
}

void PixtureContainer::setCapacity(uint32_t capacity)
{
    m_capacity = capacity;
    if (capacity < usedTotal()) {
        clearBlocks();
        m_elementTotal = 0;
    }
}

void PixtureContainer::read(InStream& in)
{
    const uint16_t version = in.version();
    clearBlocks();
    if (version >= 72)
        in >> m_capacity;

    if (version >= 198)
        readBlocks(in);
    else if (version >= 72)
        readFlatRecords(in);
    else
        readLegacyRecords(in);

    if (version >= 68)
        in >> m_elementTotal;
    if (version < 72)
        m_elementTotal = 0;
}

void PixtureContainer::readBlocks(InStream& in)
{
    using namespace pixture_container_detail;
    for (Block& block : m_blocks) {
        in >> block.usedCount;
        if (block.usedCount == 0)
            continue;

        block.records.assign(size_t(BLOCK_SIZE), Pixture());
        const quint32 count = openRecordSequence(in, StreamTag::Vector);
        // A block never holds more than its slots; further records are read and dropped.
        readRecords(in, count, [&block](quint32 i, const Pixture& pixture) {
            if (i < quint32(BLOCK_SIZE))
                block.records[i] = pixture;
        });
        in.closeTag(StreamTag::Vector);

        in >> block.freeSlots;
        // Slots the stream gave no bit for are free.
        block.freeSlots.resize(size_t(BLOCK_SIZE), true);
        in >> block.highestUsed;
    }
}

void PixtureContainer::readFlatRecords(InStream& in)
{
    using namespace pixture_container_detail;
    std::vector<Pixture> records;
    const quint32 count = openRecordSequence(in, StreamTag::Vector);
    records.reserve(std::min<quint32>(count, quint32(INDEX_LIMIT)));
    readRecords(in, count, [&records](quint32 i, const Pixture& pixture) {
        if (i < quint32(INDEX_LIMIT))
            records.push_back(pixture);
    });
    in.closeTag(StreamTag::Vector);

    bitvector freeIndexes;
    in >> freeIndexes;
    const size_t placed = std::min(records.size(), freeIndexes.size());
    for (size_t i = 0; i < placed; ++i)
        if (!freeIndexes.test(i))
            place(int32_t(i) / BLOCK_SIZE, int32_t(i) % BLOCK_SIZE, records[i]);
}

void PixtureContainer::readLegacyRecords(InStream& in)
{
    using namespace pixture_container_detail;
    const std::shared_ptr<LegacyStreamedData> legacy = LegacyStreamedData::fromStream(in);
    std::vector<Pixture>* buffer = nullptr;
    const quint32 count = openRecordSequence(in, StreamTag::Array);
    if (legacy && count > 0) {
        buffer = &legacy->section<PixtureContainerLegacy>().legacyPixels[objectIdBeingRead(in)];
        if (buffer->empty())
            buffer->assign(PixtureContainerLegacy::LEGACY_RECORD_COUNT, Pixture());
    }
    readRecords(in, count, [buffer](quint32 i, const Pixture& pixture) {
        if (buffer && i < PixtureContainerLegacy::LEGACY_RECORD_COUNT)
            (*buffer)[i] = pixture;
    });
    in.closeTag(StreamTag::Array);

    // The user numbers of the time; the upgrade numbers the pixtures afresh.
    FreeUserNumbers dropped;
    Archive::readFramed(in, dropped);
}

void PixtureContainer::write(OutStream& out) const
{
    out << m_capacity;
    for (const Block& block : m_blocks) {
        out << block.usedCount;
        if (block.usedCount == 0)
            continue;
        out.openTag(StreamTag::Vector, true);
        out << quint32(block.records.size());
        pixture_container_detail::writeRecords(out, block.records);
        out.closeTag(StreamTag::Vector);
        out << block.freeSlots << block.highestUsed;
    }
    out << m_elementTotal;
}
