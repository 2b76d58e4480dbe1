#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "util/archive_model.h"

namespace Archive {
class ObjectChangeSignal;
}

namespace Zelvo {
class SchedulingEvent;
}

// The project's scheduling model over array 52. What an event targets decides its
// automatic end: until the next event of the same tag set (tag targets) or space (scene
// targets), capped by the tag set's time limit. Day-or-night and opening-times tag sets
// that show their default tag get generated instances in the gaps between their tag
// events, with event id = tag-set id + 1001.
class ZelvoSchedulingModel : public Scheduling::ArchiveModel
{
    Q_OBJECT

public:
    static constexpr Archive::ArrayId EventArray = 52;
    static constexpr int32_t GeneratedIdBase = 1001;

    explicit ZelvoSchedulingModel(AstronomicalEventCalculator& calculator, QObject* parent = nullptr);

    // The tag set a tag belongs to, -1 for none.
    virtual int32_t tagSetOfTag(int32_t tagId) const = 0;
    // The space index of a scene, -1 when the scene is missing.
    virtual int32_t spaceOfScene(int32_t sceneId) const = 0;

    // A change of the project properties: when the site or its time zone differs between
    // the stored and the new version, the instances are loaded again, since astronomical
    // times depend on it. The calculator's owner points it at the new site first.
    void onProjectPropertiesChanged(const Archive::ObjectChangeSignal& change);

protected:
    Scheduling::Instance makeInstance(const QDateTime& start, int64_t duration, const Scheduling::Event& event,
                                      const QDate& seriesDate) const override;
    int64_t automaticEndDuration(const Scheduling::Instance& instance) const override;
    bool hasAutomaticEnd(const Scheduling::Instance& instance) const override;
    std::optional<std::vector<QDate>> earlierOccurrences(const Scheduling::Event& event,
                                                         const QDate& from) const override;
    void afterEventChanges() override { fillDefaultTagGaps(); }
    void afterLoad() override { fillDefaultTagGaps(); }
    virtual void decorateInstance(Scheduling::Instance& instance, const Scheduling::Event& event) const;

    // The tag set's time limit in seconds for a tag event; 0 for none.
    uint32_t tagSetTimeLimit(const Scheduling::Event& event) const;
    void fillDefaultTagGaps();

private:
    // The stored project event behind an instance; null for generated instances.
    const Zelvo::SchedulingEvent* eventOf(const Scheduling::Instance& instance,
                                          Archive::ConstObjectPtr<Zelvo::SchedulingEvent>& holder) const;
    // The tag set (tags) or space (scenes) an event competes in; -1 for none.
    int32_t groupOf(const Zelvo::SchedulingEvent& event) const;
};
