#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QtCore/QString>

// One open stage of a ProgressHandler.
struct ProgressStage
{
    // The step now being worked on, counted from 0. In a stage of known length it stays
    // below stepCount except in the final report made when the stage ends.
    uint64_t position = 0;
    uint64_t stepCount = 0;
    // Empty for a stage of equal steps.
    std::vector<uint64_t> stepWeights;
    // The sum of the weights of all earlier steps, one per step; empty for equal steps.
    std::vector<uint64_t> weightOffsets;
    // stepCount for equal steps, the sum of the weights for weighted steps, 0 when unknown.
    uint64_t totalWeight = 0;
    // 0 for a stage of known length; otherwise 1 plus the stages begun inside it and not
    // yet ended, which are not recorded as stages of their own.
    uint32_t indeterminateDepth = 0;
};

// Reports how far a long operation has got. The operation describes its work as nested
// stages; the handler folds them into one fraction (done, total) for the progress
// callback and passes a main and a detail text to the text callback. Reports are held
// back for a delay after the outermost stage began, so that short operations show
// nothing. A handler without a progress callback records no stages and reports nothing.
//
// A handler belongs to the one thread that runs the operation; only the cancel flag
// may be shared with other threads.
class ProgressHandler
{
public:
    using ProgressCallback = void (*)(uint64_t done, uint64_t total, void* userData);
    using TextCallback = void (*)(const QString& text, const QString& detail, void* userData);
    using Clock = std::chrono::steady_clock;
    using ClockFunction = std::function<Clock::time_point()>;

    ProgressHandler(ProgressCallback progressCallback, TextCallback textCallback, void* userData);
    // Tells a display to close with (1, 1) when an operation is left with stages still open.
    // Virtual: applications hand out handlers of their own kinds through a base pointer.
    virtual ~ProgressHandler();

    ProgressHandler(const ProgressHandler&) = delete;
    ProgressHandler& operator=(const ProgressHandler&) = delete;

    // The delay counts only when the stage begun is the outermost one; 0 means none.
    void beginStage(uint64_t stepCount, uint32_t delayMs);
    void beginWeightedStage(const std::vector<uint64_t>& stepWeights, uint32_t delayMs);
    void beginIndeterminateStage(uint32_t delayMs);
    void endStage();

    void advance(uint64_t steps);
    // Position 0 cannot be set again; a position past the end of a stage of known length
    // is ignored.
    void setPosition(uint64_t position);

    void setText(const QString& text);
    void setDetailText(const QString& detail);
    const QString& text() const { return m_text; }
    const QString& detailText() const { return m_detail; }
    // While frozen, text changes are dropped: an operation nested in a larger one (closing
    // the previous project while opening the next) keeps the outer operation's texts on show.
    void setTextsFrozen(bool frozen) { m_textsFrozen = frozen; }
    bool textsFrozen() const { return m_textsFrozen; }

    void cancel();
    // From now on the handler reads and sets the caller's flag instead of its own.
    void setCancelFlag(std::shared_ptr<std::atomic_bool> flag);
    bool isCancelled() const;

    // Replaces the monotonic clock behind the report delay, so the delay can be driven
    // without waiting. An empty function restores the steady clock.
    void setClock(ClockFunction clock);

    // Runs the steps in order as one stage of equal steps without delay; a null handler
    // runs them without progress. A throwing step ends the stage and the exception
    // reaches the caller.
    static void runSteps(ProgressHandler* handler, const std::vector<std::function<void()>>& steps);

private:
    bool absorbedByIndeterminateStage();
    void onStageBegun(uint32_t delayMs);
    bool withinReportDelay();
    void reportProgress();
    void reportTexts();
    Clock::time_point now() const;

    ProgressCallback m_progressCallback;
    TextCallback m_textCallback;
    void* m_userData;
    std::vector<ProgressStage> m_stages;
    QString m_text;
    QString m_detail;
    Clock::time_point m_startTime;
    int64_t m_reportDelay = 0;
    bool m_textsPending = false;
    bool m_textsFrozen = false;
    std::shared_ptr<std::atomic_bool> m_cancelFlag;
    ClockFunction m_clock;
};

// Ends the innermost stage of a handler (null allowed) when it goes out of scope, so a
// stage also ends when an exception leaves the operation.
class ProgressStageGuard
{
public:
    explicit ProgressStageGuard(ProgressHandler* handler) : m_handler(handler) {}
    ~ProgressStageGuard()
    {
        if (m_handler)
            m_handler->endStage();
    }

    ProgressStageGuard(const ProgressStageGuard&) = delete;
    ProgressStageGuard& operator=(const ProgressStageGuard&) = delete;

private:
    ProgressHandler* m_handler;
};

// Freezes a handler's texts for its lifetime, also when an exception leaves the scope.
class ProgressTextFreeze
{
public:
    explicit ProgressTextFreeze(ProgressHandler& handler) : m_handler(handler), m_wasFrozen(handler.textsFrozen())
    {
        m_handler.setTextsFrozen(true);
    }
    ~ProgressTextFreeze() { m_handler.setTextsFrozen(m_wasFrozen); }

    ProgressTextFreeze(const ProgressTextFreeze&) = delete;
    ProgressTextFreeze& operator=(const ProgressTextFreeze&) = delete;

private:
    ProgressHandler& m_handler;
    bool m_wasFrozen;
};

// A handler without callbacks for callers that have nothing to show. There is one per
// thread: the texts it stores would otherwise be written by several threads at once.
ProgressHandler& nullProgressHandler();
