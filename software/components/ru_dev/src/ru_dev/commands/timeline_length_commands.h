#pragma once

#include <cstdint>
#include <map>

#include "korvel_widgets/commands/archive_command.h"
#include "stream/bitvector.h"

// The length (ms) of timelines. Timelines already that long, and those whose last flag
// (1000 ms without flags) lies beyond the length, are left out.
class SetTimelineLengthCommand : public ArchiveCommand
{
public:
    SetTimelineLengthCommand(const bitvector& timelines, int32_t length, QUndoCommand* parent = nullptr);
    SetTimelineLengthCommand(uint32_t timelineId, int32_t length, QUndoCommand* parent = nullptr);

    bool prepare() override { return !m_lengths.empty(); }
    void apply() override { swap(); }
    void revert() override { swap(); }

    const std::map<uint32_t, int32_t>& lengths() const { return m_lengths; }

private:
    void enter(uint32_t timelineId, int32_t length);
    void swap();

    std::map<uint32_t, int32_t> m_lengths;
};
