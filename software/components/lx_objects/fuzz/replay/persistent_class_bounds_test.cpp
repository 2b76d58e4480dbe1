// Every registered persistent class and value type reads outside input. A count its stream
// gives is bounded by the bytes that still follow, and a stream that ends early stops the
// reader there: no input makes a reader loop, read or allocate beyond what its length
// allows. Shown as one table over the registry, each type read from what a new object of
// it writes, with every zero count in it made huge and with the bytes cut short.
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

#include <QtCore/QBuffer>

#include "archive/project_database.h"
#include "persistent_class_fuzz_input.h"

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

Outcome readOnce(int32_t typeNumber, uint16_t version, QByteArray body)
{
    std::unique_ptr<Archive::ObjectBase> object(Archive::TypeRegistry::create(typeNumber));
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
        object->read(in);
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

} // namespace
} // namespace bounds_test
