#pragma once

#include <cstdint>
#include <vector>

#include <QtCore/QObject>

#include "archive/archive_ids.h"
#include "archive/array_change.h"
#include "comms/node_controller.h"
#include "output/node_key.h"
#include "playback/output_live.h"

class KinetPowerSupply;
class QTimer;

// What is highlighted on a DALI bus: one bit per short address (channel n is bit n mod 32
// of word n / 32). GUI thread only.
class ChannelHighlightBuffer : public QObject
{
    Q_OBJECT

public:
    explicit ChannelHighlightBuffer(uint channelCount, QObject* parent = nullptr);

    uint channelCount() const { return m_channelCount; }
    void setChannel(uint address, bool set);
    void toggleChannel(uint address);
    void clear();
    bool isChannelSet(uint address) const;
    bool isEmpty() const;

signals:
    void bufferChanged(uint address, bool set);
    void bufferCleared();

private:
    uint m_channelCount;
    std::vector<uint32_t> m_words;
};

// Drives the set channels of a buffer on one controller while active, following every
// change of the buffer. GUI thread only.
class ChannelHighlighter : public QObject
{
    Q_OBJECT

public:
    explicit ChannelHighlighter(ChannelHighlightBuffer* buffer, QObject* parent = nullptr);

    void setActive(bool on);
    bool isActive() const { return m_active; }
    void setNodeKey(const NodeKey& key);
    const NodeKey& nodeKey() const { return m_key; }
    ChannelHighlightBuffer* buffer() const { return m_buffer; }

    virtual void setChannel(uint address, bool on) = 0;
    virtual void clearAll() = 0;

signals:
    void activeChanged(bool active);

protected:
    void onBufferChanged(uint address, bool set);
    void highlightAll();

private:
    ChannelHighlightBuffer* m_buffer;
    NodeKey m_key;
    bool m_active = false;
};

// Highlights DALI ballasts: a set short address is driven to 254, a cleared one to 0, and
// clearing drops what is queued for the bus and sends a broadcast level 0.
class DaliBallastHighlighter : public ChannelHighlighter
{
    Q_OBJECT

public:
    DaliBallastHighlighter(ChannelHighlightBuffer* buffer, NodeController* nodeController, QObject* parent = nullptr);

    void setBus(const NodeController::DaliBus& bus, int line);
    const NodeController::DaliBus& bus() const { return m_bus; }
    int line() const { return m_line; }

    void setChannel(uint address, bool on) override;
    void clearAll() override;

private:
    NodeController* m_nodeController;
    NodeController::DaliBus m_bus{100, 1};
    int m_line = 0;
    uint8_t m_target;
};

// The live-output record that highlights channels of the patch model's current universe
// (not DALI and not kVessa Quibbet, which are highlighted otherwise). GUI thread only.
class DmxChannelHighlightBuffer : public QObject
{
    Q_OBJECT

public:
    // The bytes of a fixture's patch that highlight it, from its first channel (0-based
    // within the universe's channel data).
    struct PatchRange
    {
        uint32_t firstChannel = 0;
        std::vector<uint8_t> bytes;
    };

    // patchModel: the patch view model, whose universeAboutToChange() and
    // universeChanged(Archive::ObjectId) the buffer follows; may be null.
    explicit DmxChannelHighlightBuffer(QObject* patchModel, QObject* parent = nullptr);

    void setChannels(const PatchRange& range, bool on);
    void clearChannels();
    void onPowerSupplyChanged(const Archive::ArrayChange<KinetPowerSupply>& change);

    const LiveOutputRecord& record() const { return m_record; }
    Archive::ObjectId universeId() const { return m_universeId; }
    int protocol() const { return m_protocol; }

signals:
    void bufferChanged();

public slots:
    void onUniverseAboutToChange();
    void onUniverseChanged(Archive::ObjectId universeId);

private:
    void setMask(uint8_t value);

    Archive::ObjectId m_universeId = Archive::INVALID_OBJECT;
    int m_protocol = -1;
    LiveOutputRecord m_record;
};

// Sends the DMX highlight record to one controller: at once on every change and again
// every 500 ms while active, so that the controller keeps it; a release record (mask
// bytes zero) when it stops. GUI thread only.
class DmxChannelHighlighter : public QObject
{
    Q_OBJECT

public:
    static constexpr int REPEAT_MS = 500;

    DmxChannelHighlighter(DmxChannelHighlightBuffer* buffer, NodeController* nodeController,
                          QObject* parent = nullptr);

    void setNodeKey(const NodeKey& key) { m_key = key; }
    const NodeKey& nodeKey() const { return m_key; }
    void setActive(bool on);
    bool isActive() const { return m_active; }
    void resend();
    QTimer* timer() const { return m_timer; }
    // Runs the pending repeat at once, as the timer running out would. Exists for tests, so
    // that a repeat need not cost the real interval; returns the interval that was running,
    // 0 when no repeat is pending.
    int forceRepeat();

private:
    DmxChannelHighlightBuffer* m_buffer;
    NodeController* m_nodeController;
    NodeKey m_key;
    bool m_active = false;
    QTimer* m_timer;
};
