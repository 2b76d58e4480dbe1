/*
 * Writes patch records into the universes and takes them out again, with a PatchChangeCollector
 * noting what has to be recomputed. patchRecords runs findPatchConflict over the whole container
 * before its first write, so a refusal leaves the universes as they were; unpatchRecords makes no
 * such check. Saved levels link the two directions: removal appends channel levels in container
 * order and insertion takes them from the front, so both need the records in the same order.
 */
#include "ru_dev/operations/patch_operations.h"

#include <algorithm>
#include <map>
#include <string>

#include "archive/typed_access.h"
#include "output/fixture_element.h"
#include "output/patch_record.h"
#include "output/universe.h"

namespace patch_operations_detail {

using PellixOperations::PatchConflict;
using PellixOperations::PatchProblem;
using PellixOperations::PatchRecordContainer;
using Entry = PatchRecordContainer::Entry;

constexpr uint8_t FULL_LEVEL = 255;

// A secondary patch's records name no fixture element; these operations leave them be.
bool isFixtureRecord(const Entry& entry)
{
    return entry.sourceId >= 0 && entry.elementId >= 0;
}

// The universe keeps the element, not the fixture: the element identifies it.
PatchRecord universeRecord(const Entry& entry)
{
    // Insertion and removal both build their record here, so the one taken out matches the one put
    // in field by field.
    return PatchRecord(uint32_t(entry.elementId), uint32_t(entry.patchPoint), entry.firstChannel,
                       entry.channelCount);
}

bool overlaps(uint32_t firstStart, uint32_t firstCount, uint32_t secondStart, uint32_t secondCount)
{
    // Ranges are half open, so neighbours do not collide: 10 channels from 0 and 5 channels from
    // 10 fail the second test, as 10 < 10 is false.
    return firstStart < secondStart + secondCount && secondStart < firstStart + firstCount;
}

// -1 for an element that is gone: its record still takes its channels, so it counts as
// another fixture's.
int32_t fixtureOfElement(uint32_t elementId)
{
    const auto element = Archive::getCurrent<FixtureElement>(Archive::ObjectId(elementId));
    return element ? int32_t(element->fixtureId()) : -1;
}

Archive::ConstObjectPtr<Universe> currentUniverse(int32_t universeId)
{
    // A negative id counts as a missing universe and is never converted to an object id.
    if (universeId < 0)
        return {};
    return Archive::getCurrent<Universe>(Archive::ObjectId(universeId));
}

bool keepsOwnLevels(const Universe& universe)
{
    return universe.address().kind() == UniverseAddress::Sacn;
}

void saveAndClearLevels(Universe& universe, const Entry& entry, PellixOperations::ChannelLevels& levels)
{
    const int end = std::min(entry.firstChannel + entry.channelCount, Universe::CHANNEL_BYTE_COUNT);
    for (int channel = entry.firstChannel; channel < end; ++channel) {
        // The level is saved before it is overwritten, and the order of these appends is the order
        // in which patchRecords reads them back.
        levels.push_back(universe.channelBytes()[size_t(channel)]);
        universe.setChannelByte(channel, FULL_LEVEL);
    }
}

const char* problemText(PatchProblem problem)
{
    switch (problem) {
    case PatchProblem::MissingUniverse:
        return "its universe does not exist";
    case PatchProblem::BeyondUniverse:
        return "it runs past the end of its universe";
    case PatchProblem::Overlap:
        return "it overlaps another fixture";
    case PatchProblem::None:
        break;
    }
    return "";
}

std::string refusalText(const PatchConflict& conflict)
{
    const Entry& entry = conflict.entry;
    // Channels are stored from 0 and shown from 1, so first channel 0 reads as "channel 1".
    return "A patch of fixture " + std::to_string(entry.sourceId) + " (element " + std::to_string(entry.elementId)
         + ") at channel " + std::to_string(entry.firstChannel + 1) + " of universe "
         + std::to_string(entry.universeId) + " was refused: " + problemText(conflict.problem) + ".";
}

} // namespace patch_operations_detail

namespace PellixOperations {

PatchConflict findPatchConflict(const PatchRecordContainer& records)
{
    using namespace patch_operations_detail;
    // The container's earlier records, by universe, as the fixture patched at them.
    std::map<int32_t, std::vector<Entry>> earlier;
    for (const Entry& entry : records) {
        if (!isFixtureRecord(entry))
            continue;
        const auto universe = currentUniverse(entry.universeId);
        if (!universe)
            return {PatchProblem::MissingUniverse, entry};
        // In a universe of 512 channels, 2 channels from 510 end at 512 and fit; 3 channels would
        // reach 513 and are refused.
        if (int(entry.firstChannel) + int(entry.channelCount) > universe->address().channelCount())
            return {PatchProblem::BeyondUniverse, entry};
        for (const PatchRecord& record : universe->patch()) {
            // The record's fixtureId holds an element id, as universeRecord writes it, so it is
            // mapped to its fixture before the comparison. Overlaps within one fixture are
            // allowed. An element that is gone gives -1, which never equals the source id of a
            // fixture record and so is a conflict.
            if (record.fixtureId == PatchRecord::NO_FIXTURE
                || !overlaps(entry.firstChannel, entry.channelCount, record.startChannel, record.channelCount))
                continue;
            if (fixtureOfElement(record.fixtureId) != entry.sourceId)
                return {PatchProblem::Overlap, entry};
        }
        // Nothing is written during the check, so the universe's patch does not show the
        // container's own records yet. If fixture 1 takes channels 0 to 9 and fixture 2 starts at
        // 5 in the same container, this comparison finds it and reports the later record.
        auto& sameUniverse = earlier[entry.universeId];
        for (const Entry& other : sameUniverse)
            if (other.sourceId != entry.sourceId
                && overlaps(entry.firstChannel, entry.channelCount, other.firstChannel, other.channelCount))
                return {PatchProblem::Overlap, entry};
        sameUniverse.push_back(entry);
    }
    return {};
}

PatchRefused::PatchRefused(const PatchConflict& conflict)
    : std::runtime_error(patch_operations_detail::refusalText(conflict)), m_conflict(conflict)
{
}

void patchRecords(const PatchRecordContainer& records, const ChannelLevels* savedLevels, TimelineBuildMap& builds)
{
    using namespace patch_operations_detail;
    if (records.empty())
        return;
    const PatchConflict conflict = findPatchConflict(records);
    if (conflict.problem != PatchProblem::None)
        throw PatchRefused(conflict);

    PatchChangeCollector collector;
    bool changed = false;
    // Runs on across all records: if the first sACN record takes 3 levels, the next one starts at
    // index 3. Records on other universes take none, and once the list is used up the remaining
    // channels keep their levels.
    size_t nextLevel = 0;
    for (const Entry& entry : records) {
        if (!isFixtureRecord(entry))
            continue;
        // The check above has found this universe, so the result is used without a test.
        const auto universe = Archive::edit<Universe>(Archive::ObjectId(entry.universeId));
        universe->insertPatchRecord(universeRecord(entry));
        if (savedLevels && keepsOwnLevels(*universe))
            for (int channel = 0; channel < entry.channelCount && nextLevel < savedLevels->size(); ++channel)
                universe->setChannelByte(entry.firstChannel + channel, (*savedLevels)[nextLevel++]);
        collector.add(entry);
        changed = true;
    }
    // A container with nothing but secondary patch records stops here; finish would otherwise
    // queue the keys that the collector starts with.
    if (changed)
        collector.finish(builds);
}

void unpatchRecords(const PatchRecordContainer& records, ChannelLevels* savedLevels, TimelineBuildMap& builds)
{
    using namespace patch_operations_detail;
    PatchChangeCollector collector;
    bool changed = false;
    for (const Entry& entry : records) {
        if (!isFixtureRecord(entry))
            continue;
        changed = true;
        // A missing universe is no error here, unlike in patchRecords, so a removal still goes
        // through after its universe was deleted.
        if (currentUniverse(entry.universeId)) {
            const auto universe = Archive::edit<Universe>(Archive::ObjectId(entry.universeId));
            universe->removePatchRecord(universeRecord(entry));
            // Without a level list the channels keep their levels and are not set to full.
            if (savedLevels && keepsOwnLevels(*universe))
                saveAndClearLevels(*universe, entry, *savedLevels);
        }
        // The fixture's timelines need rendering again even when its universe went.
        collector.add(entry);
    }
    if (changed)
        collector.finish(builds);
}

} // namespace PellixOperations
