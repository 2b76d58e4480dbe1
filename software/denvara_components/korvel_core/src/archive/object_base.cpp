#include "archive/object_base.h"

#include <array>

#include "archive/node_pool.h"

namespace Archive {

void ObjectBase::read(InStream&) {}
void ObjectBase::write(OutStream&) const {}
int32_t ObjectBase::typeNumber() const { return TYPE_NUMBER; }
ObjectBase* ObjectBase::clone() const { return nullptr; }

namespace detail_object_base {

// Blocks of 16, 32, ... 256 bytes; larger objects go to the general allocator.
constexpr std::size_t Granule = 16;
constexpr std::size_t Classes = 16;
// What one thread keeps of one size at most.
constexpr std::size_t KeptBytesPerClass = std::size_t(512) << 10;

// One list of kept blocks per class, for the calling thread.
using KeptBlocks = detail::KeptBlockLists<Classes>;

KeptBlocks& keptBlocks() noexcept
{
    thread_local KeptBlocks blocks;
    return blocks;
}

// How many blocks one thread keeps of each class, worked out once rather than divided
// again at every free.
constexpr auto KeptCounts = [] {
    std::array<std::size_t, Classes> counts{};
    for (std::size_t index = 0; index < Classes; ++index)
        counts[index] = KeptBytesPerClass / ((index + 1) * Granule);
    return counts;
}();

// The size class of an object of `size` bytes; Classes when it is not kept.
constexpr std::size_t sizeClass(std::size_t size)
{
    return KORVEL_NODE_POOL_KEPT == 0 || size == 0 || size > Granule * Classes ? Classes : (size - 1) / Granule;
}

} // namespace detail_object_base

void* ObjectBase::operator new(std::size_t size)
{
    using namespace detail_object_base;
    const std::size_t index = sizeClass(size);
    if (index == Classes)
        return ::operator new(size);
    if (void* block = keptBlocks().take(index))
        return block;
    // Every block of a class has the class's size, so that any of them serves any object of it.
    return ::operator new((index + 1) * Granule);
}

void ObjectBase::operator delete(void* object, std::size_t size) noexcept
{
    using namespace detail_object_base;
    if (!object)
        return;
    const std::size_t index = sizeClass(size);
    if (index != Classes && keptBlocks().give(index, object, KeptCounts[index]))
        return;
    ::operator delete(object);
}

} // namespace Archive
