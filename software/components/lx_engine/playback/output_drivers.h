#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "playback/drivers/output_driver.h"

class FixtureModelElement;
class PatchRecord;
class PlayFixElement;
class Universe;

// The output drivers of one controller: one driver per address kind its universes use,
// counted so that the driver goes when its last universe goes. Universe operations find
// the driver by the universe's address kind; a kind without a driver does nothing.
class OutputDrivers
{
public:
    explicit OutputDrivers(int32_t controllerId);
    virtual ~OutputDrivers();
    OutputDrivers(const OutputDrivers&) = delete;
    OutputDrivers& operator=(const OutputDrivers&) = delete;

    int32_t controllerId() const { return m_controllerId; }

    // Adds the universe to the driver of its kind, creating the driver on first use.
    void create(const Universe& universe, bool flag = false);
    void removeUniverse(const Universe& universe);
    void refreshAll();
    void patchElement(const Universe& universe, const FixtureModelElement& definition, const PatchRecord& record,
                      PlayFixElement& player);
    void unpatchRange(const Universe& universe, const PatchRecord& record);
    void swapChannels(const Universe& universe, UniverseChannels& channels);
    const std::vector<OutputChannel>* channels(const Universe& universe) const;
    bool parkChannel(const Universe& universe, int32_t channel, uint8_t level);
    void unparkChannel(const Universe& universe, int32_t channel);
    OutputDriver* driver(uint16_t kind) const;
    int32_t universeCount(uint16_t kind) const;

    // Flushes every driver in ascending kind order; true when any had output.
    virtual bool flushAll();
    // By universe id, reading the stored universe (the road of the channel queries).
    virtual const std::vector<OutputChannel>* channels(int32_t universeId) const;
    virtual bool parkChannel(int32_t universeId, int32_t channel, uint8_t level);
    virtual void unparkChannel(int32_t universeId, int32_t channel);

    // A new driver of the kind; null for kinds that have none (Velloc, DVI, DALI, kVessa).
    static std::unique_ptr<OutputDriver> makeDriver(uint16_t kind, int32_t controllerId);

private:
    struct Entry
    {
        std::unique_ptr<OutputDriver> driver;
        int32_t universes = 0;
    };
    int32_t m_controllerId;
    std::map<uint16_t, Entry> m_drivers;
};
