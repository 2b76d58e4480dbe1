#pragma once

#include <cstdint>

#include "util/zelvo_scheduling_model.h"

// The model the schedule engine owns: the tag sets come from the engine's own lookup,
// and a tag event whose tag belongs to no tag set is ignored.
class SchedulePlaybackModel : public ZelvoSchedulingModel
{
    Q_OBJECT

public:
    // What the playback side knows of tags and scenes.
    class Lookup
    {
    public:
        virtual ~Lookup() = default;
        virtual int32_t tagSetOfTag(int32_t tagId) const = 0;
        virtual int32_t spaceOfScene(int32_t sceneId) const = 0;
    };

    SchedulePlaybackModel(AstronomicalEventCalculator& calculator, const Lookup& lookup);

    int32_t tagSetOfTag(int32_t tagId) const override { return m_lookup.tagSetOfTag(tagId); }
    int32_t spaceOfScene(int32_t sceneId) const override { return m_lookup.spaceOfScene(sceneId); }

protected:
    bool acceptsEvent(const Scheduling::Event& event) const override;

private:
    const Lookup& m_lookup;
};
