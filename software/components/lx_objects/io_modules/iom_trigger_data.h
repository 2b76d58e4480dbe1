#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QVariant>

class InStream;
class OutStream;

// Binds a trigger, condition or action to an IO-module handler: the handler's type id
// (as the project's IoMTypeTracker numbers it), the instance whose handler serves it and
// the property values the user gave. It has no frame of its own and is streamed where
// the owner's stream form puts it.
struct IoMTriggerData
{
    static constexpr uint16_t NO_TYPE = 0xFFFF;
    static constexpr int32_t NO_INSTANCE = -1;

    uint16_t typeId = NO_TYPE;
    // ObjectId of the IoMInstance (array 41) that serves the owner.
    int32_t instanceId = NO_INSTANCE;
    QVariantMap properties;

    // typeId as uint16, instanceId as uint32, then the properties as a map (tag 8) of
    // string keys to variants; the same in every stream version. Reading replaces the
    // properties; a key stored twice keeps its later value.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const IoMTriggerData&) const = default;
};

// How a trigger, condition or action holds its IoMTriggerData: shared with whoever is
// reading it (the runtime takes its own reference while it reads, so an owner replacing
// the record never pulls it away underneath), but never shared between two owners: a
// copy of the holder gets a record of its own with the same values.
class IoMTriggerDataPtr
{
public:
    IoMTriggerDataPtr() = default;
    IoMTriggerDataPtr(const IoMTriggerDataPtr& other) : m_data(duplicate(other.get())) {}
    IoMTriggerDataPtr& operator=(const IoMTriggerDataPtr& other)
    {
        if (this != &other)
            m_data.store(duplicate(other.get()));
        return *this;
    }

    // A reference of the caller's own; null when there is no record.
    std::shared_ptr<IoMTriggerData> get() const { return m_data.load(); }
    void set(std::shared_ptr<IoMTriggerData> data) { m_data.store(std::move(data)); }
    void reset() { m_data.store(nullptr); }
    // A new unbound record (no type, no instance, no properties).
    void create() { m_data.store(std::make_shared<IoMTriggerData>()); }
    explicit operator bool() const { return get() != nullptr; }

    // The type id and instance id of the record, or NO_TYPE and NO_INSTANCE without one.
    uint16_t typeId() const;
    int32_t instanceId() const;

    // Equal when both are absent or both hold equal values.
    bool operator==(const IoMTriggerDataPtr& other) const;

private:
    static std::shared_ptr<IoMTriggerData> duplicate(const std::shared_ptr<IoMTriggerData>& data)
    {
        return data ? std::make_shared<IoMTriggerData>(*data) : nullptr;
    }

    std::atomic<std::shared_ptr<IoMTriggerData>> m_data;
};
