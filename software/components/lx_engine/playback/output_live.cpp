#include "playback/output_live.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QObject>

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "output/kinet_power_supply.h"
#include "output/universe.h"
#include "playback/output_live_mask.h"
#include "playback/prefetch.h"

namespace {

// The receiver and the newest record of each universe that waits for it. One lock guards
// both, so that a post never reaches a receiver that setReceiver has already replaced: the
// receiver may be destroyed as soon as setReceiver(nullptr) returns.
struct LiveOutputMailbox
{
    struct Slot
    {
        std::unique_ptr<LiveOutputRecord> record;
        // The posted event that will fetch the record; null when none is pending.
        const OutputLive::DmxOutputEvent* event = nullptr;
    };

    // A record to fill: a spare when there is one. Called under the lock.
    std::unique_ptr<LiveOutputRecord> takeSpare()
    {
        if (spares.empty()) {
            made.fetch_add(1, std::memory_order_relaxed);
            return std::make_unique<LiveOutputRecord>();
        }
        std::unique_ptr<LiveOutputRecord> record = std::move(spares.back());
        spares.pop_back();
        return record;
    }
    // Keeps a record for later posts; beyond the cap (far above two records for every
    // universe of a project) it is freed. Called under the lock.
    void keepSpare(std::unique_ptr<LiveOutputRecord> record)
    {
        if (record && spares.size() < SPARE_CAP)
            spares.push_back(std::move(record));
    }

    static constexpr size_t SPARE_CAP = 4096;
    std::mutex mutex;
    QObject* receiver = nullptr;
    std::atomic<bool> hasReceiver{false};
    // The slots in key order, in one array rather than a tree: a flush looks up every
    // universe's slot, and after the engine thread slept each tree node was a wait of its
    // own; the array's few lines are soon all in cache. Slots are added only when a
    // universe first posts.
    class Slots
    {
    public:
        using Key = OutputLive::DmxOutputEvent::SlotKey;
        Slot* find(const Key& key)
        {
            const auto it = lowerBound(key);
            return it != m_slots.end() && it->first == key ? &it->second : nullptr;
        }
        void swap(Slots& other) noexcept { m_slots.swap(other.m_slots); }
        void reserve(std::size_t count) { m_slots.reserve(count); }
        // Where the slot of the key is, added when there is none; good until the next addition.
        std::size_t place(const Key& key)
        {
            auto it = lowerBound(key);
            if (it == m_slots.end() || it->first != key)
                it = m_slots.insert(it, {key, Slot{}});
            return static_cast<std::size_t>(it - m_slots.begin());
        }
        std::size_t size() const { return m_slots.size(); }
        Slot& at(std::size_t index) { return m_slots[index].second; }

    private:
        std::vector<std::pair<Key, Slot>>::iterator lowerBound(const Key& key)
        {
            return std::lower_bound(m_slots.begin(), m_slots.end(), key,
                                    [](const std::pair<Key, Slot>& slot, const Key& k) { return slot.first < k; });
        }
        std::vector<std::pair<Key, Slot>> m_slots;
    };
    Slots pending;
    // The universes reserve() made room for: the slots a new receiver starts with.
    std::size_t reservedUniverses = 0;
    std::vector<std::unique_ptr<LiveOutputRecord>> spares;
    std::atomic<uint64_t> posted{0};
    std::atomic<uint64_t> coalesced{0};
    std::atomic<uint64_t> made{0};
};

// The memory of handled events, for the next posts. Its own lock: an event is freed on
// the receiver's thread after its destructor has let go of the mailbox's.
struct EventBlocks
{
    static constexpr size_t CAP = 4096;
    std::mutex mutex;
    std::vector<void*> free;
    std::atomic<uint64_t> made{0};
};

EventBlocks& eventBlocks()
{
    static EventBlocks* blocks = new EventBlocks; // lives until the process ends
    return *blocks;
}

LiveOutputMailbox& mailbox()
{
    static LiveOutputMailbox* box = new LiveOutputMailbox; // lives until the process ends
    return *box;
}

// What tells two records of one controller apart: the kind and its address fields.
OutputLive::DmxOutputEvent::SlotKey slotKeyOf(int32_t controllerId, const LiveOutputRecord& record)
{
    const uint16_t kind = record.kind();
    const auto& b = record.bytes;
    uint64_t address = 0;
    switch (kind) {
    case UniverseAddress::Kinet: // port, power-supply id
        address = (uint64_t{b[68]} << 16) | (uint64_t{b[69]} << 8) | b[70];
        break;
    case UniverseAddress::WykDmx:
    case UniverseAddress::WykSdi: // sub-field, output number, block
        address = (uint64_t{b[66]} << 32) | (uint64_t{b[67]} << 24) | (uint64_t{b[68]} << 16) | (uint64_t{b[69]} << 8)
            | b[70];
        break;
    case UniverseAddress::Dvi:
    case UniverseAddress::KVessaQuibbet:
        break;
    default:
        address = (uint64_t{b[66]} << 8) | b[67];
        break;
    }
    return {(uint64_t{static_cast<uint32_t>(controllerId)} << 16) | kind, address};
}

QEvent::Type registeredLiveOutputEventType()
{
    return static_cast<QEvent::Type>(QEvent::registerEventType());
}

} // namespace

int LiveOutputRecord::levelOffset(uint16_t kind)
{
    switch (kind) {
    case UniverseAddress::Dmx:
    case UniverseAddress::Velloc:
    case UniverseAddress::ArtNet:
    case UniverseAddress::Sacn:
    case UniverseAddress::KuvDmx:
    case UniverseAddress::KVessaQuibbet:
        return 68;
    case UniverseAddress::Kinet:
        return 75;
    case UniverseAddress::Dvi:
        return 71;
    case UniverseAddress::WykDmx:
    case UniverseAddress::WykSdi:
        return 72;
    default:
        return -1;
    }
}

int LiveOutputRecord::levelCount(uint16_t kind)
{
    switch (kind) {
    case UniverseAddress::Dvi:
        return 450;
    case UniverseAddress::KVessaQuibbet:
        return 16;
    default:
        return levelOffset(kind) < 0 ? 0 : LEVEL_COUNT;
    }
}

namespace OutputLive {

QEvent::Type DmxOutputEvent::eventType()
{
    static const QEvent::Type type = registeredLiveOutputEventType();
    return type;
}

QEvent::Type DaliOutputEvent::eventType()
{
    static const QEvent::Type type = registeredLiveOutputEventType();
    return type;
}

DmxOutputEvent::DmxOutputEvent(int32_t controllerId, SlotKey slotKey)
    : QEvent(eventType())
    , m_controllerId(controllerId)
    , m_slotKey(slotKey)
{
}

void* DmxOutputEvent::operator new(size_t size)
{
    EventBlocks& blocks = eventBlocks();
    if (size == sizeof(DmxOutputEvent)) {
        std::lock_guard lock(blocks.mutex);
        if (!blocks.free.empty()) {
            void* memory = blocks.free.back();
            blocks.free.pop_back();
            return memory;
        }
    }
    blocks.made.fetch_add(1, std::memory_order_relaxed);
    return ::operator new(size);
}

void DmxOutputEvent::operator delete(void* memory, size_t size)
{
    if (!memory)
        return;
    EventBlocks& blocks = eventBlocks();
    if (size == sizeof(DmxOutputEvent)) {
        std::lock_guard lock(blocks.mutex);
        if (blocks.free.size() < EventBlocks::CAP) {
            blocks.free.push_back(memory);
            return;
        }
    }
    // The unsized form: the sized one is not declared where sized deallocation is off.
    ::operator delete(memory);
}

DmxOutputEvent::~DmxOutputEvent()
{
    LiveOutputMailbox& box = mailbox();
    std::lock_guard lock(box.mutex);
    LiveOutputMailbox::Slot* slot = box.pending.find(m_slotKey);
    if (slot && slot->event == this) {
        // Never taken: the record waits for the next post of its universe.
        slot->event = nullptr;
        box.keepSpare(std::move(slot->record));
    }
}

RecordPtr DmxOutputEvent::takeRecord()
{
    LiveOutputMailbox& box = mailbox();
    std::lock_guard lock(box.mutex);
    LiveOutputMailbox::Slot* slot = box.pending.find(m_slotKey);
    if (!slot || slot->event != this)
        return nullptr;
    slot->event = nullptr;
    return RecordPtr(slot->record.release());
}

void RecordReturn::operator()(LiveOutputRecord* record) const
{
    std::unique_ptr<LiveOutputRecord> owned(record);
    LiveOutputMailbox& box = mailbox();
    std::lock_guard lock(box.mutex);
    box.keepSpare(std::move(owned));
}

void setReceiver(QObject* receiver)
{
    LiveOutputMailbox::Slots dropped;
    LiveOutputMailbox& box = mailbox();
    {
        std::lock_guard lock(box.mutex);
        if (box.receiver == receiver)
            return;
        box.receiver = receiver;
        box.hasReceiver.store(receiver != nullptr, std::memory_order_release);
        // Events already queued for the old receiver find nothing to take.
        dropped.swap(box.pending);
        box.pending.reserve(box.reservedUniverses);
    }
}

void releaseReceiver(QObject* receiver)
{
    LiveOutputMailbox::Slots dropped;
    LiveOutputMailbox& box = mailbox();
    std::lock_guard lock(box.mutex);
    if (receiver == nullptr || box.receiver != receiver)
        return;
    box.receiver = nullptr;
    box.hasReceiver.store(false, std::memory_order_release);
    dropped.swap(box.pending);
    box.pending.reserve(box.reservedUniverses);
}

void reserve(std::size_t universes)
{
    {
        LiveOutputMailbox& box = mailbox();
        std::lock_guard lock(box.mutex);
        box.reservedUniverses = std::max(box.reservedUniverses, universes);
        box.pending.reserve(box.reservedUniverses);
        const std::size_t records = std::min(2 * universes, LiveOutputMailbox::SPARE_CAP);
        box.spares.reserve(LiveOutputMailbox::SPARE_CAP);
        while (box.made.load(std::memory_order_relaxed) < records) {
            box.made.fetch_add(1, std::memory_order_relaxed);
            box.spares.push_back(std::make_unique<LiveOutputRecord>());
        }
    }
    EventBlocks& blocks = eventBlocks();
    std::lock_guard lock(blocks.mutex);
    blocks.free.reserve(EventBlocks::CAP);
    const std::size_t events = std::min(universes, EventBlocks::CAP);
    while (blocks.made.load(std::memory_order_relaxed) < events) {
        blocks.made.fetch_add(1, std::memory_order_relaxed);
        blocks.free.push_back(::operator new(sizeof(DmxOutputEvent)));
    }
}

bool hasReceiver()
{
    return mailbox().hasReceiver.load(std::memory_order_acquire);
}

DmxPostBatch::DmxPostBatch()
{
    if (!hasReceiver())
        return;
    mailbox().mutex.lock();
    m_open = true;
}

DmxPostBatch::~DmxPostBatch()
{
    if (m_open)
        mailbox().mutex.unlock();
}

bool DmxPostBatch::post(int32_t controllerId, const LiveOutputRecord& record)
{
    LiveOutputMailbox& box = mailbox();
    if (!m_open || !box.receiver)
        return false;
    const DmxOutputEvent::SlotKey key = slotKeyOf(controllerId, record);
    const std::size_t index = box.pending.place(key);
    LiveOutputMailbox::Slot& slot = box.pending.at(index);
    if (!slot.record)
        slot.record = box.takeSpare();
    // A flush posts its universes in key order, so the next slot is most likely the next
    // post's: its record is asked for now, while this one is copied.
    if (index + 1 < box.pending.size()) {
        if (const LiveOutputRecord* following = box.pending.at(index + 1).record.get()) {
            const auto* bytes = reinterpret_cast<const char*>(following);
            for (std::size_t offset = 0; offset < sizeof(LiveOutputRecord); offset += 64)
                prefetchLineForWrite(bytes + offset);
        }
    }
    // Every byte is copied: nothing of the record's earlier use stays.
    *slot.record = record;
    // Counted under the lock, the only place they change: a plain increment, since a locked
    // one would wait for the copy above to reach memory.
    box.posted.store(box.posted.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    if (slot.event) {
        // The receiver has not fetched the previous record yet: it gets this one instead.
        box.coalesced.store(box.coalesced.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        return true;
    }
    auto* event = new DmxOutputEvent(controllerId, key);
    slot.event = event;
    QCoreApplication::postEvent(box.receiver, event);
    return true;
}

bool postDmxOutput(int32_t controllerId, const LiveOutputRecord& record)
{
    DmxPostBatch batch;
    return batch.post(controllerId, record);
}

bool postDaliEvent(const DaliRecord& record)
{
    if (!hasReceiver())
        return false;
    LiveOutputMailbox& box = mailbox();
    std::lock_guard lock(box.mutex);
    if (!box.receiver)
        return false;
    QCoreApplication::postEvent(box.receiver, new DaliOutputEvent(record));
    return true;
}

bool postDaliOutput(const DaliRecord& record)
{
    if (!hasReceiver())
        return false;
    if (!daliAddressLive(OutputLiveMask::instance()->maskForRemoteDevice(record[0]), record[1]))
        return false;
    return postDaliEvent(record);
}

bool daliAddressLive(const bitvector& mask, uint8_t addressByte)
{
    constexpr size_t SHORT_ADDRESSES = 64;
    const uint8_t form = addressByte >> 6;
    if (form == 0b10 || form == 0b11) {
        const size_t first = mask.find_first();
        return first != bitvector::npos && first < SHORT_ADDRESSES;
    }
    const size_t address = addressByte & 0x3F;
    return address < mask.size() && mask.test(address);
}

uint64_t postedCount()
{
    return mailbox().posted.load(std::memory_order_relaxed);
}

uint64_t coalescedCount()
{
    return mailbox().coalesced.load(std::memory_order_relaxed);
}

uint64_t recordsMade()
{
    return mailbox().made.load(std::memory_order_relaxed);
}

uint64_t eventsMade()
{
    return eventBlocks().made.load(std::memory_order_relaxed);
}

void initRecord(LiveOutputRecord& record, uint16_t kind, bool maskAllSet)
{
    put16(record, 0, kind);
    std::fill_n(record.bytes.begin() + LiveOutputRecord::MASK_OFFSET, LiveOutputRecord::MASK_BYTES,
                maskAllSet ? 0xFF : 0x00);
    const int offset = LiveOutputRecord::levelOffset(kind);
    if (offset >= 0)
        std::fill_n(record.bytes.begin() + offset, LiveOutputRecord::levelCount(kind), 0);
}

void fillAddress(LiveOutputRecord& record, int32_t universeId, uint8_t blockIndex)
{
    if (universeId < 0 || !Archive::findArray(Universe::ARRAY_ID))
        return;
    const Archive::ConstObjectPtr<Universe> universe = Archive::get<Universe>(static_cast<Archive::ObjectId>(universeId));
    if (!universe)
        return;
    const UniverseAddress& address = universe->address();
    switch (record.kind()) {
    case UniverseAddress::Dmx:
    case UniverseAddress::Velloc:
    case UniverseAddress::ArtNet:
    case UniverseAddress::Sacn:
        put16(record, 66, address.number());
        break;
    case UniverseAddress::Kinet: {
        record.bytes[68] = static_cast<uint8_t>(address.port());
        put16(record, 69, address.value());
        if (!Archive::findArray(KinetPowerSupply::ARRAY_ID))
            break;
        const auto supply = Archive::get<KinetPowerSupply>(address.value());
        if (supply) {
            record.bytes[66] = supply->protocolVersion();
            record.bytes[67] = supply->chromasic() ? 1 : 0;
            put32(record, 71, supply->ipAddress());
        }
        break;
    }
    case UniverseAddress::KuvDmx:
        put16(record, 66, address.device());
        break;
    case UniverseAddress::WykDmx:
    case UniverseAddress::WykSdi:
        put16(record, 66, address.device());
        put16(record, 68, address.number());
        record.bytes[70] = blockIndex;
        break;
    default:
        break;
    }
}

} // namespace OutputLive
