/*
 * Carries changes from the playback engine's thread to the plan's repaint signal. engineHook marks
 * an element and raises a shared count, and engineFrameDone turns a non-zero count into a posted
 * event. That event and the timer both end in announce, which refreshes the marked elements and
 * emits feedbackChanged. The two threads meet only in the atomic slots, the count, the posted flag
 * and the elements themselves. Replaced elements pass through m_retired, so freeRetired has to run
 * regularly for their memory to come back.
 */
#include "ru_dev/plan/plan_feedback.h"

#include <chrono>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QTimerEvent>

#include "archive/typed_access.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_model.h"
#include "playback/playback_api.h"
#include "playback/playback_engine.h"
#include "ru_dev/plan/plan_feedback_resources.h"

namespace {

// Callers test an id here before using it as a slot index or narrowing it to int32_t. Negative ids
// and FEEDBACK_MAX_ELEMENTS itself both fail.
bool planFeedbackIdInRange(int64_t id)
{
    return id >= 0 && id < FEEDBACK_MAX_ELEMENTS;
}

// The event the engine thread posts at the end of a frame that changed something.
const QEvent::Type PLAN_FEEDBACK_FRAME_EVENT = QEvent::Type(QEvent::registerEventType());

} // namespace

PlanFeedback::PlanFeedback(PlanFeedbackResources* context) : m_context(context)
{
    // Relaxed order is enough because the hook is not installed until start, so no other thread
    // reads the slots yet.
    for (auto& slot : m_slots)
        slot.store(nullptr, std::memory_order_relaxed);
    m_hook.function = &PlanFeedback::engineHook;
    m_hook.frameDone = &PlanFeedback::engineFrameDone;
    m_hook.context = this;
}

PlanFeedback::~PlanFeedback()
{
    stop();
    // The elements go, and the engine posts to this object: a frame that read the hook before
    // it went ends first.
    PlaybackEngine& engine = PlaybackEngine::instance();
    // stop waits for the engine only when retired elements are left, so this wait covers a stop
    // that had none. On the playback thread it is skipped, as the thread would be waiting for
    // itself.
    if (m_engineMayCall && engine.isRunning() && !engine.isPlaybackThread())
        PlaybackAPI::waitForEngine();
    clearSlots();
}

// Deletes at once instead of retiring, so it must not run while a hook call can still hold a
// pointer read from a slot.
void PlanFeedback::clearSlots()
{
    for (auto& slot : m_slots)
        delete slot.exchange(nullptr, std::memory_order_acq_rel);
}

// Follows element to fixture to model and returns null when a link is missing or the index lies
// past the model's elements. The id must already be range-checked, since it is narrowed here.
std::unique_ptr<FeedbackElement> PlanFeedback::makeElement(Archive::ObjectId elementId) const
{
    const auto element = Archive::get<FixtureElement>(elementId);
    if (!element)
        return nullptr;
    const auto fixture = Archive::get<Fixture>(element->fixtureId());
    if (!fixture)
        return nullptr;
    const auto model = Archive::get<FixtureModel>(fixture->fixtureType);
    if (!model || element->elementIndex() >= model->elements.size())
        return nullptr;
    return createFeedbackElement(int32_t(elementId), model->elements[element->elementIndex()], m_context,
                                 const_cast<FeedbackElementBits*>(&m_animated), model->spec.modelClass,
                                 model->hueTables);
}

// A null element empties the slot. With an id out of range, the element passed in is deleted on
// return.
void PlanFeedback::setSlot(int32_t elementId, std::unique_ptr<FeedbackElement> element)
{
    if (!planFeedbackIdInRange(elementId))
        return;
    FeedbackElement* old = m_slots[size_t(elementId)].exchange(element.release(), std::memory_order_acq_rel);
    if (old)
        retire(std::unique_ptr<FeedbackElement>(old));
}

// The caller owns the result but should hand it to retire, not delete it, while the engine may be
// marking it.
std::unique_ptr<FeedbackElement> PlanFeedback::takeSlot(int32_t elementId)
{
    if (!planFeedbackIdInRange(elementId))
        return nullptr;
    return std::unique_ptr<FeedbackElement>(m_slots[size_t(elementId)].exchange(nullptr, std::memory_order_acq_rel));
}

void PlanFeedback::retire(std::unique_ptr<FeedbackElement> element)
{
    if (!element)
        return;
    // The stamp is read after the element has left its slot; an earlier reading could let it be
    // freed a frame too soon.
    m_retired.push_back({std::move(element), PlaybackEngine::instance().frameCounter()});
}

void PlanFeedback::freeRetired(bool wait)
{
    if (m_retired.empty())
        return;
    PlaybackEngine& engine = PlaybackEngine::instance();
    if (!engine.isRunning()) {
        m_retired.clear();
        return;
    }
    if (wait && !engine.isPlaybackThread()) {
        PlaybackAPI::waitForEngine();
        m_retired.clear();
        return;
    }
    // The counter moves when a frame begins: two moves past the stamp mean the frame that
    // was running when the element left its slot has ended.
    const uint32_t now = engine.frameCounter();
    // Unsigned subtraction survives the counter's wrap: a stamp of 4294967295 and a counter of 1
    // give 2, so the element goes. With stamp 41 it is kept at 42 and freed at 43.
    std::erase_if(m_retired, [now](const Retired& r) { return uint32_t(now - r.frame) >= 2; });
}

void PlanFeedback::start()
{
    // A start without a stop first takes the hook away and lets the engine finish its
    // frame before the elements it may be marking go.
    if (PlayParam::changeHook() == &m_hook) {
        PlayParam::setChangeHook(nullptr);
        PlaybackEngine& engine = PlaybackEngine::instance();
        if (engine.isRunning() && !engine.isPlaybackThread())
            PlaybackAPI::waitForEngine();
    }
    freeRetired(true);
    clearSlots();
    m_animated.reset();
    // Each project reads the gobo folders afresh: pictures may have come with the library
    // since the last.
    if (m_context)
        m_context->forget();
    auto it = Archive::iterate<Fixture>();
    while (it.advance()) {
        const Fixture& fixture = *it;
        const auto model = Archive::get<FixtureModel>(fixture.fixtureType);
        if (!model)
            continue;
        for (size_t i = 0; i < fixture.elementIds.size() && i < model->elements.size(); ++i) {
            const Archive::ObjectId id = fixture.elementIds[i];
            if (!planFeedbackIdInRange(id))
                continue;
            m_slots[size_t(id)].store(createFeedbackElement(int32_t(id), model->elements[i], m_context, &m_animated,
                                                            model->spec.modelClass, model->hueTables)
                                          .release(),
                                      std::memory_order_release);
        }
    }
    // Installed after the slots are filled, so the first hooked changes find their elements.
    PlayParam::setChangeHook(&m_hook);
    if (m_timerId == 0)
        m_timerId = startTimer(TIMER_INTERVAL_MS, Qt::CoarseTimer);
}

void PlanFeedback::stop()
{
    if (m_timerId != 0) {
        killTimer(m_timerId);
        // Zero also marks the feedback as stopped: a frame event still queued then only clears its
        // posted flag.
        m_timerId = 0;
    }
    if (PlayParam::changeHook() == &m_hook) {
        PlayParam::setChangeHook(nullptr);
        m_engineMayCall = true;
    }
    // A count left standing would carry over and cause an announcement after the next start.
    m_changeCounter.store(0, std::memory_order_release);
    freeRetired(true);
    m_animated.reset();
}

void PlanFeedback::applyChanges(const Archive::ArrayChangeSet& changes)
{
    freeRetired(false);
    // Each change retires at most one element, so the list does not reallocate inside the loop.
    m_retired.reserve(m_retired.size() + changes.size());
    for (const Archive::ArrayObjectChange& change : changes) {
        if (!planFeedbackIdInRange(change.objectId))
            continue;
        const auto id = int32_t(change.objectId);
        if (!change.oldObject) {
            setSlot(id, makeElement(change.objectId));
        } else if (!change.newObject) {
            retire(takeSlot(id));
            m_animated.reset(size_t(id));
        } else {
            // Built before the old element leaves, which keeps the slot empty only briefly; hook
            // calls that find it empty are dropped. If no new element can be made, the slot stays
            // empty and the old one is still retired.
            std::unique_ptr<FeedbackElement> fresh = makeElement(change.objectId);
            std::unique_ptr<FeedbackElement> old = takeSlot(id);
            if (fresh && old)
                fresh->setChangeCount(old->changeCount());
            m_animated.reset(size_t(id));
            m_slots[size_t(id)].store(fresh.release(), std::memory_order_release);
            retire(std::move(old));
        }
    }
}

// The slot keeps ownership, so the pointer should not be held across applyChanges or start.
FeedbackElement* PlanFeedback::element(int32_t elementId) const
{
    if (!planFeedbackIdInRange(elementId))
        return nullptr;
    return m_slots[size_t(elementId)].load(std::memory_order_acquire);
}

void PlanFeedback::engineHook(int32_t elementId, int32_t parameterId, void* context)
{
    auto* self = static_cast<PlanFeedback*>(context);
    if (!self || !planFeedbackIdInRange(elementId))
        return;
    FeedbackElement* element = self->m_slots[size_t(elementId)].load(std::memory_order_acquire);
    // The mark is set before the count rises, so a thread that sees the count also finds the mark.
    if (element && element->markChanged(parameterId))
        self->m_changeCounter.fetch_add(1, std::memory_order_acq_rel);
}

void PlanFeedback::engineFrameDone(void* context)
{
    auto* self = static_cast<PlanFeedback*>(context);
    if (!self || self->m_changeCounter.load(std::memory_order_acquire) == 0)
        return;
    // Only the call that flips the flag from false to true posts. The count is left alone, so
    // while announcements are held back, later frames keep posting until one gets through.
    if (!self->m_framePosted.exchange(true, std::memory_order_acq_rel))
        QCoreApplication::postEvent(self, new QEvent(PLAN_FEEDBACK_FRAME_EVENT));
}

bool PlanFeedback::event(QEvent* event)
{
    if (event->type() != PLAN_FEEDBACK_FRAME_EVENT)
        return QObject::event(event);
    forceFrameEvent();
    return true;
}

void PlanFeedback::forceFrameEvent()
{
    // Cleared first: a frame that ends while this one is handled posts again.
    m_framePosted.store(false, std::memory_order_release);
    if (m_timerId == 0 || resting() || m_changeCounter.load(std::memory_order_acquire) == 0)
        return;
    // Zeroed before the refresh: a change marked during it raises the count again, where zeroing
    // afterwards would lose that announcement.
    m_changeCounter.store(0, std::memory_order_release);
    freeRetired(false);
    announce();
}

void PlanFeedback::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId || m_timerId == 0) {
        QObject::timerEvent(event);
        return;
    }
    forceTimerTick();
}

void PlanFeedback::forceTimerTick()
{
    if (m_timerId == 0)
        return;
    bool ticked = false;
    if (m_animated.any()) {
        // _Find_next returns size() when no set bit is left, which ends the loop. A bit whose slot
        // is empty is skipped and does not count as a tick.
        for (size_t id = m_animated._Find_first(); id < m_animated.size(); id = m_animated._Find_next(id)) {
            if (FeedbackElement* element = m_slots[id].load(std::memory_order_acquire)) {
                element->tick();
                ticked = true;
            }
        }
    }
    freeRetired(false);
    // Animation steps are shown with the next announcement when this one would go over the
    // share; changes stay counted until then.
    if (resting())
        return;
    // The exchange stands first so that it runs even when something ticked; otherwise the count
    // would survive and trigger a second announcement for the same changes.
    if (m_changeCounter.exchange(0, std::memory_order_acq_rel) != 0 || ticked)
        announce();
}

void PlanFeedback::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

int64_t PlanFeedback::now() const
{
    if (m_clock)
        return m_clock();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool PlanFeedback::resting() const
{
    if (m_announcedWork <= 0)
        return false;
    // With 2 ms of work the rest lasts 2 * 100 / 25 = 8 ms, counted from the announcement's
    // beginning; at exactly 8 ms it is over.
    return now() - m_announcedAt < m_announcedWork * 100 / GUI_SHARE_PERCENT;
}

void PlanFeedback::refreshChanged()
{
    m_readings.clear();
    // Pointers left from the previous call may belong to deleted elements, so they are dropped
    // unread.
    m_changed.clear();
    for (auto& slot : m_slots) {
        FeedbackElement* element = slot.load(std::memory_order_acquire);
        if (element && element->dirtyMask() != 0) {
            m_readings.add(*element);
            m_changed.push_back(element);
        }
    }
    if (m_changed.empty())
        return;
    // Taken once after all changed elements are added and before any refresh, so they share one
    // set of readings.
    m_readings.take();
    const FeedbackReadings::Scope current(&m_readings);
    for (FeedbackElement* element : m_changed)
        element->refresh();
}

void PlanFeedback::announce()
{
    const int64_t start = now();
    refreshChanged();
    emit feedbackChanged();
    m_announcedAt = start;
    // Slots connected directly to the signal run inside the emit, so their time is included.
    m_announcedWork = now() - start;
    m_awaitingRepaint = true;
}

void PlanFeedback::addGuiWork(int64_t nanoseconds)
{
    // Zero or negative reports do not use up the one report an announcement accepts.
    if (!m_awaitingRepaint || nanoseconds <= 0)
        return;
    m_awaitingRepaint = false;
    // A 3 ms repaint after 2 ms of announcing makes 5 ms, stretching the rest from 8 to 20 ms.
    m_announcedWork += nanoseconds;
}
