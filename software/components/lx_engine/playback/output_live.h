#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>

#include <QEvent>

#include "stream/bitvector.h"

class QObject;

// A universe's output of one frame as it leaves the engine: a fixed-size record with the
// address kind, a 512-bit channel mask and the levels, all multi-byte fields big-endian.
// One record layout serves every protocol (the largest, KiNET, needs 75 + 512 bytes), so
// that the receiver copies it without looking at its kind.
struct LiveOutputRecord
{
    static constexpr int SIZE = 587;
    static constexpr int MASK_OFFSET = 2;
    static constexpr int MASK_BYTES = 64;
    static constexpr int LEVEL_COUNT = 512;

    // Always zero-initialised: no byte of an earlier use ever reaches a peer.
    std::array<uint8_t, SIZE> bytes{};

    uint16_t kind() const { return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]); }
    // Where the levels of the kind start; -1 for a kind without levels of its own.
    static int levelOffset(uint16_t kind);
    // How many levels the kind carries (512 for most, 450 for DVI, 16 for kVessa Quibbet).
    static int levelCount(uint16_t kind);
};

// The road of live output from the engine to the controllers: one process-wide receiver
// (the controller communication object while live output runs) gets one event per
// universe record. Records posted faster than the receiver takes them are coalesced, so
// the receiver only ever sees the newest record of a universe.
//
// The records themselves are reused: a post copies the caller's record into the one that
// waits for the receiver (or into a spare), and a record the receiver took goes back to
// the spares when it lets go of it. Once every universe has had its two records, a frame's
// output allocates none.
namespace OutputLive {

constexpr int DALI_RECORD_SIZE = 13;
using DaliRecord = std::array<uint8_t, DALI_RECORD_SIZE>;

// Hands a record the receiver is done with back to the spares.
struct RecordReturn
{
    void operator()(LiveOutputRecord* record) const;
};
using RecordPtr = std::unique_ptr<LiveOutputRecord, RecordReturn>;

// Carries one universe's newest record to the receiver. The record is fetched with
// takeRecord when the event is handled: a newer record of the same universe posted in the
// meantime replaces the pending one instead of queueing a second event.
//
// Qt deletes a posted event once it is handled; the event's memory then goes back to a
// free list that the next post takes from, so that once every universe has had an event
// in flight a frame's output allocates no event either.
class DmxOutputEvent final : public QEvent
{
public:
    using SlotKey = std::pair<uint64_t, uint64_t>;
    static QEvent::Type eventType();

    ~DmxOutputEvent() override;
    static void* operator new(size_t size);
    static void operator delete(void* memory, size_t size);
    int32_t controllerId() const { return m_controllerId; }
    // The universe's newest record, handed over until the receiver lets go of it; null
    // when it was taken already or the receiver changed since the event was posted.
    RecordPtr takeRecord();

private:
    friend class DmxPostBatch;
    DmxOutputEvent(int32_t controllerId, SlotKey slotKey);

    int32_t m_controllerId;
    SlotKey m_slotKey;
};

class DaliOutputEvent : public QEvent
{
public:
    static QEvent::Type eventType();
    explicit DaliOutputEvent(const DaliRecord& record) : QEvent(eventType()), record(record) {}
    DaliRecord record;
};

// Replaces the receiver (null: none). Once it returns, no event is posted to the previous
// receiver any more, and the records still pending for it are dropped.
void setReceiver(QObject* receiver);
// Clears the receiver when it is this one (a receiver that goes away leaves a newer one
// in place).
void releaseReceiver(QObject* receiver);
bool hasReceiver();
// Makes ahead what the posts of `universes` universes take (a slot, a pending and a taken
// record and an event block for each), so that no flush allocates for them; the engine asks
// for it when it loads a project. Kept until the process ends, like the records themselves.
void reserve(std::size_t universes);
// Hands a copy of the record to the receiver; false, posting nothing, without a receiver.
// The caller keeps its record and may fill it again for the next universe.
bool postDmxOutput(int32_t controllerId, const LiveOutputRecord& record);
// The posts of one flush under one taking of the mailbox's lock: taking and letting go of
// it for every universe made each post wait until the record copied before it had reached
// memory, and a flush after the engine thread slept finds every record out of cache.
// Nothing else may take the mailbox's lock on the thread while a batch is open (no
// postDmxOutput, no database lock: the receiver's thread may hold one while it waits for
// the mailbox); a driver's flush opens one around its universes and does nothing else.
class DmxPostBatch
{
public:
    // Takes the lock when there is a receiver.
    DmxPostBatch();
    ~DmxPostBatch();
    DmxPostBatch(const DmxPostBatch&) = delete;
    DmxPostBatch& operator=(const DmxPostBatch&) = delete;

    // Whether there is a receiver to post to.
    bool isOpen() const { return m_open; }
    // As postDmxOutput.
    bool post(int32_t controllerId, const LiveOutputRecord& record);

private:
    bool m_open = false;
};
// Posts a copy of a DALI output record; false without a receiver.
bool postDaliEvent(const DaliRecord& record);
// Posts a copy of the record when a receiver is registered and the live-output mask of the
// remote device in byte 0 lets its address (byte 1) through; false otherwise.
bool postDaliOutput(const DaliRecord& record);
// Whether a mask of DALI short addresses (bit n: address n) lets a frame for the address
// byte through. A short address (top bits 01) and an address byte without a form (00)
// pass when the bit of their low six bits is set. A group (10) or broadcast (11) reaches
// ballasts this mask cannot name one by one, so it passes when any of the 64 short
// addresses is set: its low bits are a group number, never a ballast's bit.
bool daliAddressLive(const bitvector& mask, uint8_t addressByte);
// Records posted and records that replaced a pending one, since the process started.
uint64_t postedCount();
uint64_t coalescedCount();
// Records the mailbox has made since the process started: once every universe has its
// pending and its taken record, posting makes none.
uint64_t recordsMade();
// Event blocks made since the process started: once every universe has had an event in
// flight, posting makes none.
uint64_t eventsMade();

// Writes the kind, fills the mask with 0xFF or 0x00 and zeroes the kind's level area.
void initRecord(LiveOutputRecord& record, uint16_t kind, bool maskAllSet);
// Writes the address fields of the record's kind from the stored universe; nothing when
// the universe does not exist.
void fillAddress(LiveOutputRecord& record, int32_t universeId, uint8_t blockIndex);

// Big-endian field writers shared by the drivers.
inline void put16(LiveOutputRecord& record, int offset, uint32_t value)
{
    record.bytes[offset] = static_cast<uint8_t>(value >> 8);
    record.bytes[offset + 1] = static_cast<uint8_t>(value);
}
inline void put32(LiveOutputRecord& record, int offset, uint32_t value)
{
    put16(record, offset, value >> 16);
    put16(record, offset + 2, value);
}

} // namespace OutputLive
