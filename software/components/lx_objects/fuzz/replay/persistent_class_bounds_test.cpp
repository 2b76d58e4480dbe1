// Every registered persistent class and value type reads outside input. A count its stream
// gives is bounded by the bytes that still follow, and a stream that ends early stops the
// reader there: no input makes a reader loop, read or allocate beyond what its length
// allows. Shown as one table over the registry, each type read from what a new object of
// it writes, with every zero count in it made huge and with the bytes cut short. A size
// (a width times a height, a length times an element's size) is bounded the same way:
// every small number in what a new or a filled object writes, alone and in pairs, is made
// a size of gigabytes.
//
// How much work a read did is measured, not timed: the device counts the reads the stream
// makes of it and the test's allocator the bytes the reader asks for, both against an
// allowance that grows with the input's length. A reader that ran through a damaged count
// would pass either long before its loop was done.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <QtCore/QBuffer>
#include <QtCore/QtEndian>

#include "archive/persistent_class.h"
#include "archive/project_database.h"
#include "core/image.h"
#include "persistent_class_fuzz_input.h"
#include "record_type_traits.h"

namespace bounds_test {

// Bytes of memory a read may ask for in all, while one is watched.
std::atomic<bool> watching{false};
std::atomic<std::size_t> allocated{0};
std::size_t allowance = 0;
std::atomic<bool> allowanceExceeded{false};

void* allocate(std::size_t size)
{
    if (watching.load(std::memory_order_relaxed)) {
        if (allocated.fetch_add(size, std::memory_order_relaxed) + size > allowance) {
            allowanceExceeded = true;
            throw std::bad_alloc();
        }
    }
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

} // namespace bounds_test

// This executable's allocator, every ordinary form of it, so that what a read asks for can
// be counted (the aligned forms stay the library's, with their own deletes).
void* operator new(std::size_t size)
{
    return bounds_test::allocate(size);
}
void* operator new[](std::size_t size)
{
    return bounds_test::allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return bounds_test::allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return bounds_test::allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace bounds_test {
namespace {

// A memory device that counts what the stream reads of it and, past its allowance, ends
// as if the data did.
class CountingDevice : public QBuffer
{
public:
    CountingDevice(QByteArray* bytes, qint64 readAllowance) : QBuffer(bytes), m_allowance(readAllowance) {}

    bool exceeded() const { return m_exceeded; }

protected:
    qint64 readData(char* data, qint64 length) override
    {
        if (++m_reads > m_allowance) {
            m_exceeded = true;
            return -1;
        }
        return QBuffer::readData(data, length);
    }

private:
    qint64 m_allowance;
    qint64 m_reads = 0;
    bool m_exceeded = false;
};

// Reads per byte of input and bytes of memory per byte of input a reader may take, on top
// of a fixed amount: far above what any reader needs, far below what a count of 2^32
// would make it do.
constexpr qint64 ReadsPerByte = 16;
constexpr qint64 FixedReads = 256;
constexpr std::size_t MemoryPerByte = 4096;
constexpr std::size_t FixedMemory = std::size_t(4) << 20;

enum class Outcome { Read, Refused, TooManyReads, TooMuchMemory, OtherError };

const char* outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Read: return "read";
    case Outcome::Refused: return "refused";
    case Outcome::TooManyReads: return "read on past its allowance";
    case Outcome::TooMuchMemory: return "asked for memory past its allowance";
    case Outcome::OtherError: return "raised something other than the stream error";
    }
    return "?";
}

Outcome readOnce(Archive::ObjectBase& object, uint16_t version, QByteArray body)
{
    CountingDevice device(&body, FixedReads + ReadsPerByte * body.size());
    device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    BinaryInStream in;
    in.setDevice(&device);
    in.setVersion(version);
    allocated = 0;
    allowanceExceeded = false;
    allowance = FixedMemory + MemoryPerByte * std::size_t(body.size());
    Outcome outcome = Outcome::Read;
    watching = true;
    try {
        object.read(in);
    } catch (const std::bad_alloc&) {
        outcome = Outcome::OtherError;
    } catch (const std::runtime_error&) {
        outcome = Outcome::Refused;
    } catch (...) {
        outcome = Outcome::OtherError;
    }
    watching = false;
    if (device.exceeded())
        return Outcome::TooManyReads;
    if (allowanceExceeded)
        return Outcome::TooMuchMemory;
    return outcome;
}

Outcome readOnce(int32_t typeNumber, uint16_t version, const QByteArray& body)
{
    std::unique_ptr<Archive::ObjectBase> object(Archive::TypeRegistry::create(typeNumber));
    return readOnce(*object, version, body);
}

std::string caseName(const Archive::TypeRegistration& type, uint16_t version, const char* what)
{
    return type.name.toStdString() + " (" + std::to_string(type.typeNumber) + ") at version "
        + std::to_string(version) + ", " + what;
}

// The stream versions the readers are tried at: the current layout and older ones, whose
// readers take counts of their own.
const uint16_t Versions[] = {currentStreamVersion, 364, 300, 160, 119, 60, 20};

// Every 32-bit and 16-bit zero in what a new object writes is made a huge count in turn:
// where it is a count the reader must refuse the stream or read it within its allowance,
// and where it is some other field, read it as a value.
TEST(PersistentClassBounds, AHugeCountAnywhereIsBoundedByTheStream)
{
    const auto& types = persistent_class_fuzz::creatableTypes();
    ASSERT_FALSE(types.empty());
    for (const Archive::TypeRegistration& type : types) {
        std::unique_ptr<Archive::ObjectBase> object(Archive::TypeRegistry::create(type.typeNumber));
        const QByteArray written = persistent_class_fuzz::written(*object);
        for (const uint16_t version : Versions) {
            for (qsizetype at = 0; at + 2 <= written.size(); ++at) {
                for (const QByteArray& huge : {QByteArray::fromHex("FFFFFFF0"), QByteArray::fromHex("FFF0")}) {
                    if (at + huge.size() > written.size()
                        || written.mid(at, huge.size()) != QByteArray(huge.size(), '\0'))
                        continue;
                    QByteArray damaged = written;
                    damaged.replace(at, huge.size(), huge);
                    const Outcome outcome = readOnce(type.typeNumber, version, damaged);
                    EXPECT_TRUE(outcome == Outcome::Read || outcome == Outcome::Refused)
                        << caseName(type, version, "huge count at byte ") << at << ": " << outcomeName(outcome);
                }
            }
        }
    }
}

// What a filled object writes, for the types whose new objects hold no size to damage: the
// particle system with a picture of 3 x 2 ARGB pixels.
std::vector<QByteArray> filledWritings(int32_t typeNumber)
{
    std::vector<QByteArray> writings;
    if (typeNumber == Archive::valueTypeNumber<ParticleSystem>()) {
        Archive::ValueObject<ParticleSystem> filled;
        filled.value.image = Image(3, 2, Image::FormatArgb32);
        std::fill_n(filled.value.image.planeData(0), filled.value.image.planeSize(0), uint8_t(0x5A));
        writings.push_back(persistent_class_fuzz::written(filled));
    }
    return writings;
}

// A big-endian 32-bit number of 1 to 0xFFFF at that byte: what a width, a height, a length
// or a plane count of a small object looks like.
bool smallNumberAt(const QByteArray& bytes, qsizetype at)
{
    if (at < 0 || at + 4 > bytes.size())
        return false;
    const quint32 value = qFromBigEndian<quint32>(bytes.constData() + at);
    return value != 0 && value <= 0xFFFF;
}

struct Damage
{
    std::string what;
    QByteArray bytes;
};

// Every small 32-bit number made a size of gigabytes, alone (23,040 and 2^31 - 16) and
// with the small number after it (23,040 x 23,040: a picture of 2 GiB in ARGB), and every
// small 16-bit number made 0xFFF0.
std::vector<Damage> sizeDamages(const QByteArray& written)
{
    constexpr quint32 side = 23040;
    std::vector<Damage> damages;
    const auto with = [&](std::string what, qsizetype at, std::initializer_list<quint32> values) {
        QByteArray damaged = written;
        qsizetype offset = at;
        for (const quint32 value : values) {
            qToBigEndian<quint32>(value, damaged.data() + offset);
            offset += 4;
        }
        damages.push_back({std::move(what) + " at byte " + std::to_string(at), std::move(damaged)});
    };
    for (qsizetype at = 0; at + 2 <= written.size(); ++at) {
        if (smallNumberAt(written, at)) {
            with("a size of 23,040", at, {side});
            with("a size of 2^31 - 16", at, {0x7FFFFFF0u});
            if (smallNumberAt(written, at + 4))
                with("two sizes of 23,040", at, {side, side});
        }
        const quint16 value16 = qFromBigEndian<quint16>(written.constData() + at);
        if (value16 != 0 && value16 <= 0xFF) {
            QByteArray damaged = written;
            qToBigEndian<quint16>(0xFFF0, damaged.data() + at);
            damages.push_back({"a 16-bit size of 0xFFF0 at byte " + std::to_string(at), std::move(damaged)});
        }
    }
    return damages;
}

// Every small number in what a new object, or a filled one, writes is made a huge size in
// turn, alone and beside the next: where it sizes something, the reader must refuse the
// stream or read it within its allowance, and where it is some other field, read it as a
// value.
TEST(PersistentClassBounds, AHugeSizeAnywhereIsBoundedByTheStream)
{
    const auto& types = persistent_class_fuzz::creatableTypes();
    ASSERT_FALSE(types.empty());
    for (const Archive::TypeRegistration& type : types) {
        std::unique_ptr<Archive::ObjectBase> object(Archive::TypeRegistry::create(type.typeNumber));
        std::vector<QByteArray> writings = filledWritings(type.typeNumber);
        writings.insert(writings.begin(), persistent_class_fuzz::written(*object));
        for (const QByteArray& written : writings) {
            const std::vector<Damage> damages = sizeDamages(written);
            for (const uint16_t version : Versions) {
                for (const Damage& damage : damages) {
                    const Outcome outcome = readOnce(type.typeNumber, version, damage.bytes);
                    EXPECT_TRUE(outcome == Outcome::Read || outcome == Outcome::Refused)
                        << caseName(type, version, damage.what.c_str()) << " of " << written.size() << " bytes: "
                        << outcomeName(outcome);
                }
            }
        }
    }
}

// The particle system's picture claiming 23,040 x 23,040 ARGB pixels (2 GiB) in a record
// that holds 24 bytes of them is refused, within the memory its length allows.
TEST(PersistentClassBounds, AParticlePictureLargerThanItsRecordIsRefused)
{
    persistent_class_fuzz::creatableTypes();
    const std::vector<QByteArray> filled = filledWritings(Archive::valueTypeNumber<ParticleSystem>());
    ASSERT_EQ(filled.size(), 1u);
    // Width 3, height 2, format 5 and the 24 bytes of the pixels.
    const QByteArray picture = QByteArray::fromHex("00000003" "00000002" "00000005" "00000018") + QByteArray(24, 0x5A);
    const qsizetype at = filled[0].indexOf(picture);
    ASSERT_GE(at, 0);
    ASSERT_LT(filled[0].indexOf(picture, at + 1), 0);
    for (const uint16_t version : {currentStreamVersion, uint16_t(89)}) {
        SCOPED_TRACE(version);
        QByteArray damaged = filled[0];
        qToBigEndian<quint32>(23040, damaged.data() + at);
        qToBigEndian<quint32>(23040, damaged.data() + at + 4);
        EXPECT_EQ(readOnce(Archive::valueTypeNumber<ParticleSystem>(), version, damaged), Outcome::Refused);
        // The picture's record alone, about forty bytes.
        const QByteArray record = damaged.mid(at, picture.size());
        class PictureOnly : public Archive::ObjectBase
        {
        public:
            void read(InStream& in) override { ParticleSystem::readImage(in, image); }
            Image image;
        } pictureOnly;
        EXPECT_EQ(readOnce(pictureOnly, version, record), Outcome::Refused);
        EXPECT_LT(allocated.load(), std::size_t(1) << 20);
    }
}

// Cut anywhere short of its end, what a new object writes is refused at once, whatever the
// version it is read at.
TEST(PersistentClassBounds, AStreamCutShortIsRefused)
{
    const auto& types = persistent_class_fuzz::creatableTypes();
    ASSERT_FALSE(types.empty());
    for (const Archive::TypeRegistration& type : types) {
        std::unique_ptr<Archive::ObjectBase> object(Archive::TypeRegistry::create(type.typeNumber));
        const QByteArray written = persistent_class_fuzz::written(*object);
        for (qsizetype length = 0; length < written.size(); ++length) {
            const Outcome outcome = readOnce(type.typeNumber, currentStreamVersion, written.left(length));
            EXPECT_EQ(outcome, Outcome::Refused)
                << caseName(type, currentStreamVersion, "cut to ") << length << " of " << written.size()
                << " bytes: " << outcomeName(outcome);
        }
        for (const uint16_t version : Versions) {
            // Older readers may take less than the current layout: cut from what they take.
            for (qsizetype length = 0; length < written.size(); ++length) {
                const Outcome outcome = readOnce(type.typeNumber, version, written.left(length));
                EXPECT_TRUE(outcome == Outcome::Read || outcome == Outcome::Refused)
                    << caseName(type, version, "cut to ") << length << ": " << outcomeName(outcome);
            }
        }
    }
}

// An array file is refused when it holds an object of a class its array does not store:
// every array of the project that is saved and loaded must be the registered array of some
// class the registry makes, or every file of it would be refused.
TEST(PersistentClassBounds, EveryStoredProjectArrayHasAClassOfItsOwn)
{
    const auto& types = persistent_class_fuzz::creatableTypes();
    for (const Archive::ArrayDescriptor& array : Archive::projectArrayDescriptors()) {
        if (array.arrayId < 0 || (array.flags & Archive::ArrayDescriptor::BlockSizeMask)
                                     == Archive::ArrayDescriptor::TransientBlockSize)
            continue;
        const bool stored = std::any_of(types.begin(), types.end(), [&](const Archive::TypeRegistration& type) {
            return Archive::TypeRegistry::storedIn(type.typeNumber) == array.arrayId;
        });
        EXPECT_TRUE(stored) << array.name.toStdString() << " (" << array.arrayId << ")";
    }
}

// The allowances catch what they are for: a reader that loops on a count it never checked.
TEST(PersistentClassBounds, TheAllowancesCatchAnUncheckedCount)
{
    class Unchecked : public Archive::ObjectBase
    {
    public:
        void read(InStream& in) override
        {
            quint32 count = 0;
            in >> count;
            for (quint32 i = 0; i < count; ++i)
                items.push_back(i);
        }
        std::vector<quint32> items;
    };
    QByteArray body = QByteArray::fromHex("FFFFFFF0");
    CountingDevice device(&body, FixedReads + ReadsPerByte * body.size());
    device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    BinaryInStream in;
    in.setDevice(&device);
    Unchecked unchecked;
    allocated = 0;
    allowanceExceeded = false;
    allowance = FixedMemory + MemoryPerByte * std::size_t(body.size());
    watching = true;
    EXPECT_THROW(unchecked.read(in), std::bad_alloc);
    watching = false;
    EXPECT_TRUE(allowanceExceeded);
}

// ... and a reader that makes a picture of the size it read before it looks at the bytes
// that should fill it: the damaged sizes find it, and the allocator tells.
TEST(PersistentClassBounds, TheSizeDamagesCatchAnUncheckedSize)
{
    class Unchecked : public Archive::ObjectBase
    {
    public:
        void read(InStream& in) override
        {
            qint32 width = 0;
            qint32 height = 0;
            in >> width >> height;
            Image made(width, height, Image::FormatArgb32);
            QByteArray bytes;
            in >> bytes;
            if (!made.isNull() && made.planeSize(0) == bytes.size())
                image = made;
        }
        Image image;
    };
    const QByteArray written = QByteArray::fromHex("00000003" "00000002" "00000018") + QByteArray(24, 0x5A);
    bool caught = false;
    for (const Damage& damage : sizeDamages(written)) {
        Unchecked unchecked;
        if (readOnce(unchecked, currentStreamVersion, damage.bytes) == Outcome::TooMuchMemory)
            caught = true;
    }
    EXPECT_TRUE(caught);
    Unchecked whole;
    EXPECT_EQ(readOnce(whole, currentStreamVersion, written), Outcome::Read);
    EXPECT_FALSE(whole.image.isNull());
}

} // namespace
} // namespace bounds_test
