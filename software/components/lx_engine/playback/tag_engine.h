#pragma once

#include <cstdint>
#include <functional>

#include "stream/bitvector.h"

// How the schedule and the interaction sinks reach the tag engine.
class AbstractTagEngine
{
public:
    virtual void requestScene(uint32_t sceneId, int32_t fade, bool force, int64_t time) = 0;
    virtual void releaseRequestedScene(uint32_t sceneId, int32_t fade, int64_t time) = 0;
    virtual int32_t tagSetOf(uint32_t tagId) const = 0;
    virtual int32_t activeTagOf(uint32_t tagSetId) const = 0;
    virtual bool isTagActive(uint32_t tagId) const = 0;
    // A fade of OWN_TIME takes the set's fade time.
    virtual void activateTag(uint32_t tagId, int32_t fade, int64_t time) = 0;

protected:
    ~AbstractTagEngine() = default;
};

// Tags at run time. The engine core calls the operations below; here no tag is active and
// every operation does nothing, until the tag engine fills them.
class TagEngine : public AbstractTagEngine
{
public:
    TagEngine() = default;
    virtual ~TagEngine() = default;
    TagEngine(const TagEngine&) = delete;
    TagEngine& operator=(const TagEngine&) = delete;

    void requestScene(uint32_t, int32_t, bool, int64_t) override {}
    void releaseRequestedScene(uint32_t, int32_t, int64_t) override {}
    int32_t tagSetOf(uint32_t) const override { return -1; }
    int32_t activeTagOf(uint32_t) const override { return -1; }
    bool isTagActive(uint32_t) const override { return false; }
    void activateTag(uint32_t, int32_t, int64_t) override {}

    // Scenes are no longer chosen by tags until the next start.
    virtual void stop() {}
    // Starts choosing scenes again; the callback hands the local date and time to the
    // schedule.
    virtual void startSpaceAndSceneSupport(std::function<void()> dateTimeCallback) { (void)dateTimeCallback; }
    // The per-frame posting of pending change events to the user interface.
    virtual void postChanges() {}
    // Any thread: a copy of the set of active tags, under the tag lock.
    virtual void activeTags(bitvector& tags) const { tags.clear(); }
};
