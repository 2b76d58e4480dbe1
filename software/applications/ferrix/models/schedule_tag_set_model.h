#pragma once

#include <cstdint>

#include "stream/bitvector.h"
#include "util/zelvo_scheduling_model.h"

namespace Archive {
class ObjectChangeSignal;
}

class ScheduleViewState;
class TagSet;

namespace Zelvo {
class SchedulingEvent;
}

// The schedule behind the schedule views (the design application's and the simulated touch
// device's): the project's scheduled events, of which only those of the chosen tag sets and
// spaces are shown. Events of disabled tag sets, and of a set's default tag unless the set
// lets it be scheduled, are never shown. Instances of events that the user may not change
// are marked not editable. GUI thread only.
class ScheduleTagSetModel : public ZelvoSchedulingModel
{
    Q_OBJECT

public:
    ScheduleTagSetModel(AstronomicalEventCalculator* calculator, QObject* parent = nullptr);

    // The choice saved in the project, and today as the range. At project activation.
    void loadViewState();
    // A change of a view state: a new choice of the schedule view's reloads.
    void onViewStateChanged(const Archive::ObjectChangeSignal& change);

    // One tag set or space shown or hidden; reloads when that changed anything.
    void setTagSetVisible(int32_t tagSetId, bool visible);
    void setSpaceVisible(int32_t spaceId, bool visible);
    // The whole choice; reloads when it differs in size or in any bit.
    void setVisibleTagSets(const bitvector& tagSets);
    void setVisibleSpaces(const bitvector& spaces);

    const bitvector& visibleTagSets() const { return m_visibleTagSets; }
    const bitvector& visibleSpaces() const { return m_visibleSpaces; }

    int32_t tagSetOfTag(int32_t tagId) const override;
    int32_t spaceOfScene(int32_t sceneId) const override;

protected:
    bool acceptsEvent(const Scheduling::Event& event) const override;
    // Only the target of an event whose times stayed: whether it names another object.
    bool isObjectOnlyChange(const Scheduling::Event& stored, const Scheduling::Event& changed) const override;
    void decorateInstance(Scheduling::Instance& instance, const Scheduling::Event& event) const override;

private:
    // The stored tag set of the tag an event sets; null when it has none.
    Archive::ConstObjectPtr<TagSet> tagSetOfTagEvent(const Zelvo::SchedulingEvent& event) const;
    // Takes both sets of the view state; true when either differs from before.
    bool takeViewState(const ScheduleViewState& state);

    bitvector m_visibleTagSets;
    bitvector m_visibleSpaces;
};
