// The engine's intensity masters: group faders (kind 1) and space masters (kind 3), faded
// once per frame and attached to the element players they scale.
#include <QCoreApplication>

#include "archive/archive_access.h"
#include "groups/group.h"
#include "playback/engine_events.h"
#include "playback/play_fix_element.h"
#include "playback/playback_engine.h"
#include "playback/space_engine.h"

namespace group_fader_detail {

using namespace GroupFaderKeys;

// Set, raise and lower change nothing for the ignored kind.
bool ignored(GroupFaderKey key)
{
    return kindOf(key) == IGNORED;
}

// Begins a new fade at the level the fader has right now, not at its old target, so a change in
// the middle of a fade carries on without a jump. The target is left to the caller.
void restart(GroupFader& fader, int64_t time, int32_t fade, int32_t delay)
{
    fader.startLevel = fader.level;
    fader.startTime = time;
    fader.fade = fade;
    fader.delay = delay;
}

// The level at engine time `now` of a fader that is not at its target.
int32_t levelAt(const GroupFader& fader, int64_t now)
{
    // A start time still ahead counts like a running delay: the fader holds the level it started
    // from.
    if (now < fader.startTime)
        return fader.startLevel;
    const int32_t elapsed = static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(fader.startTime));
    if (elapsed < fader.delay)
        return fader.startLevel;
    const int32_t intoFade = elapsed - fader.delay;
    // A fade of 0 jumps to the target as soon as the delay is over, and the test also keeps the
    // division below from dividing by 0.
    if (fader.fade != 0 && intoFade < fader.fade) {
        // 16.16 fixed point in 64 bits. From 0x10000 to 0 with fade 1000 and delay 500, elapsed
        // 750 gives intoFade 250, fraction 0x4000 and step -0x4000, so the level is 0xC000.
        const int64_t fraction = (int64_t{intoFade} << 16) / fader.fade;
        const int64_t step = ((int64_t{fader.target} - fader.startLevel) * fraction + 0x8000) >> 16;
        return static_cast<int32_t>(static_cast<uint32_t>(fader.startLevel) + static_cast<uint32_t>(step));
    }
    return fader.target;
}

// Maps 0..0x10000 to the full 16-bit range with rounding: 0x10000 becomes 0xFFFF and 0x8000 stays
// 0x8000. A plain cast would turn full into 0.
uint16_t scaledTo16(int32_t level)
{
    return static_cast<uint16_t>((int64_t{level} * 0xFFFF + 0x8000) / 0x10000);
}

} // namespace group_fader_detail

// Creates the fader if the key has none, aims it at the level and hooks it to the players. The
// level itself moves only in stepGroupFaders.
void PlaybackEngine::setIntensityMaster(GroupFaderKey key, int64_t time, int32_t level, int32_t fade, int32_t delay)
{
    using namespace group_fader_detail;
    if (ignored(key))
        return;
    std::lock_guard lock(m_groupFaderMutex);
    GroupFader& fader = m_groupFaders[key];
    fader.target = level;
    restart(fader, time, fade, delay);
    addGroupFader(key, fader);
}

// Adds to the target, not to the level reached so far, so two raises during one fade add up.
void PlaybackEngine::increaseIntensityMaster(GroupFaderKey key, int64_t time, int32_t amount, int32_t fade, int32_t delay)
{
    using namespace group_fader_detail;
    if (ignored(key))
        return;
    std::lock_guard lock(m_groupFaderMutex);
    auto it = m_groupFaders.find(key);
    if (it == m_groupFaders.end())
        return; // at full already
    GroupFader& fader = it->second;
    // Summed in 64 bits and capped at full: 0xC000 raised by 0x8000 gives 0x14000, which becomes
    // 0x10000.
    const int64_t sum = int64_t{fader.target} + amount;
    fader.target = sum > EngineFixed::ONE ? EngineFixed::ONE : static_cast<int32_t>(sum);
    restart(fader, time, fade, delay);
}

// Lowers the target in the same way. A key without a fader stands for full, so the first lowering
// has to create the fader and attach it.
void PlaybackEngine::decreaseIntensityMaster(GroupFaderKey key, int64_t time, int32_t amount, int32_t fade, int32_t delay)
{
    using namespace group_fader_detail;
    if (ignored(key))
        return;
    std::lock_guard lock(m_groupFaderMutex);
    auto it = m_groupFaders.find(key);
    if (it == m_groupFaders.end()) {
        GroupFader& fader = m_groupFaders[key];
        fader.target = EngineFixed::ONE - amount;
        restart(fader, time, fade, delay);
        addGroupFader(key, fader);
        return;
    }
    GroupFader& fader = it->second;
    // Stops at 0: a target of 0x2000 lowered by 0x3000 becomes 0, not negative.
    fader.target = amount < fader.target ? fader.target - amount : 0;
    restart(fader, time, fade, delay);
}

// Reports the level reached so far, not the target, rounded to whole percent. A key without a
// fader reads as 100.
int32_t PlaybackEngine::intensityMasterPercent(GroupFaderKey key) const
{
    std::lock_guard lock(m_groupFaderMutex);
    auto it = m_groupFaders.find(key);
    const int64_t level = it == m_groupFaders.end() ? EngineFixed::ONE : it->second.level;
    return static_cast<int32_t>((level * 100 + 0x8000) / 0x10000);
}

// Moves the faders to their level at `now`, drops those that have arrived at full and reports the
// changes. Changes are collected in bit sets under the lock and sent out after it is released.
void PlaybackEngine::stepGroupFaders(int64_t now)
{
    using namespace group_fader_detail;
    {
        // Most frames have no master at all: nothing to step, nothing to report.
        std::lock_guard lock(m_groupFaderMutex);
        if (m_groupFaders.empty())
            return;
    }
    // Sizes the group set by the slots of the group array. Without that array the set is empty and
    // the bounds test in `mark` drops every group, though its fader still moves.
    const int32_t groupSlots =
        Archive::findArray(Group::ARRAY_ID) ? Archive::slotCount(Group::ARRAY_ID) : 0;
    bitvector groups(static_cast<size_t>(groupSlots > 0 ? groupSlots : 0));
    bitvector spaces(SpaceEngine::SPACE_COUNT);
    std::array<uint16_t, SpaceEngine::SPACE_COUNT> spaceLevels{};

    const auto mark = [&](GroupFaderKey key, const GroupFader& fader) {
        if (kindOf(key) == GROUP) {
            if (groupOf(key) < groups.size())
                groups.set(groupOf(key));
        } else if (kindOf(key) == SPACE && spaceOf(key) < spaces.size()) {
            spaces.set(spaceOf(key));
            spaceLevels[spaceOf(key)] = scaledTo16(fader.level);
        }
    };

    {
        std::lock_guard lock(m_groupFaderMutex);
        for (auto it = m_groupFaders.begin(); it != m_groupFaders.end();) {
            const GroupFaderKey key = it->first;
            GroupFader& fader = it->second;
            bool remove = false;
            // A fader at rest below full is neither stepped nor reported again, but it stays in
            // the map because it still scales its players.
            if (fader.level == fader.target) {
                remove = fader.target == EngineFixed::ONE;
                if (!remove) {
                    ++it;
                    continue;
                }
            } else {
                fader.level = levelAt(fader, now);
                remove = fader.level == fader.target && fader.target == EngineFixed::ONE;
            }
            // Marked before the removal, so the last step to full is reported too.
            mark(key, fader);
            if (remove) {
                // The players hold the fader's address, so they must let go of it before erase
                // destroys it.
                removeGroupFader(key, fader);
                it = m_groupFaders.erase(it);
            } else {
                ++it;
            }
        }
    }

    QCoreApplication* application = QCoreApplication::instance();
    if (groups.any() && application)
        QCoreApplication::postEvent(application, new PlaybackAPI::GroupFaderChangeEvent(groups, GROUP));
    if (spaces.any()) {
        m_spaceEngine->setIntensityMastersChanged(spaces);
        // The event is created only when there is an application to post it to, since postEvent
        // takes ownership of it.
        if (application) {
            auto* event = new PlaybackAPI::GroupFaderChangeEvent(spaces, SPACE);
            event->levels = spaceLevels;
            QCoreApplication::postEvent(application, event);
        }
    }
}

// Hands the fader's address to the players that exist at this moment, so the map entry must stay
// where it is until removeGroupFader has run.
void PlaybackEngine::addGroupFader(GroupFaderKey key, GroupFader& fader)
{
    using namespace GroupFaderKeys;
    if (kindOf(key) == GROUP) {
        for (uint32_t element : elementsOfGroup(static_cast<int32_t>(groupOf(key)))) {
            if (PlayFixElement* player = m_players.at(element))
                player->addMaster(&fader);
        }
    } else if (kindOf(key) == SPACE) {
        m_spaceEngine->initialiseGroupFader(static_cast<int32_t>(spaceOf(key)), &fader, [this, &fader](uint32_t element) {
            if (PlayFixElement* player = m_players.at(element))
                player->addMaster(&fader);
        });
    }
}

void PlaybackEngine::removeGroupFader(GroupFaderKey key, GroupFader& fader)
{
    using namespace GroupFaderKeys;
    if (kindOf(key) == GROUP) {
        for (uint32_t element : elementsOfGroup(static_cast<int32_t>(groupOf(key)))) {
            if (PlayFixElement* player = m_players.at(element))
                player->removeMaster(&fader);
        }
    } else if (kindOf(key) == SPACE) {
        m_spaceEngine->cleanupGroupFader(static_cast<int32_t>(spaceOf(key)), &fader, [this, &fader](uint32_t element) {
            if (PlayFixElement* player = m_players.at(element))
                player->removeMaster(&fader);
        });
    }
}

// Unhooks or hooks the space faders without erasing them, so level, target and running fade
// survive a detach followed by an attach. It takes no lock itself.
void PlaybackEngine::reattachSpaceMasters(bool attach)
{
    for (auto& [key, fader] : m_groupFaders) {
        if (GroupFaderKeys::kindOf(key) != GroupFaderKeys::SPACE)
            continue;
        if (attach)
            addGroupFader(key, fader);
        else
            removeGroupFader(key, fader);
    }
}

// Null means no fader, which counts as full. The pointer is valid only until stepGroupFaders
// erases the entry.
const GroupFader* PlaybackEngine::groupFader(GroupFaderKey key) const
{
    auto it = m_groupFaders.find(key);
    return it == m_groupFaders.end() ? nullptr : &it->second;
}
