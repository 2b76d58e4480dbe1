#include "core/progress_handler.h"

#include <limits>
#include <numeric>
#include <utility>

#include "os/failed_check.h"

ProgressHandler::ProgressHandler(ProgressCallback progressCallback, TextCallback textCallback, void* userData)
    : m_progressCallback(progressCallback)
    , m_textCallback(textCallback)
    , m_userData(userData)
    , m_cancelFlag(std::make_shared<std::atomic_bool>(false))
{
}

ProgressHandler::~ProgressHandler()
{
    if (m_progressCallback && !m_stages.empty())
        m_progressCallback(1, 1, m_userData);
}

bool ProgressHandler::absorbedByIndeterminateStage()
{
    // A stage of unknown length cannot give its inner stages a share, so they only count
    // as depth until they end.
    if (m_stages.empty() || m_stages.back().indeterminateDepth == 0)
        return false;
    ++m_stages.back().indeterminateDepth;
    return true;
}

void ProgressHandler::beginStage(uint64_t stepCount, uint32_t delayMs)
{
    if (!m_progressCallback)
        return;
    if (!absorbedByIndeterminateStage()) {
        ProgressStage stage;
        stage.stepCount = stepCount;
        stage.totalWeight = stepCount;
        m_stages.push_back(std::move(stage));
    }
    onStageBegun(delayMs);
}

void ProgressHandler::beginWeightedStage(const std::vector<uint64_t>& stepWeights, uint32_t delayMs)
{
    if (!m_progressCallback)
        return;
    if (!absorbedByIndeterminateStage()) {
        ProgressStage stage;
        stage.stepCount = stepWeights.size();
        stage.stepWeights = stepWeights;
        stage.weightOffsets.resize(stepWeights.size());
        std::exclusive_scan(stepWeights.begin(), stepWeights.end(), stage.weightOffsets.begin(), uint64_t(0));
        stage.totalWeight = std::accumulate(stepWeights.begin(), stepWeights.end(), uint64_t(0));
        m_stages.push_back(std::move(stage));
    }
    onStageBegun(delayMs);
}

void ProgressHandler::beginIndeterminateStage(uint32_t delayMs)
{
    if (!m_progressCallback)
        return;
    if (!absorbedByIndeterminateStage()) {
        ProgressStage stage;
        stage.indeterminateDepth = 1;
        m_stages.push_back(std::move(stage));
    }
    onStageBegun(delayMs);
}

void ProgressHandler::onStageBegun(uint32_t delayMs)
{
    if (m_stages.size() != 1)
        return;
    m_reportDelay = delayMs;
    m_startTime = now();
    reportProgress();
    if (m_textCallback)
        reportTexts();
}

void ProgressHandler::endStage()
{
    if (!m_progressCallback || m_stages.empty())
        return;
    ProgressStage& stage = m_stages.back();
    if (stage.indeterminateDepth > 0) {
        if (--stage.indeterminateDepth > 0)
            return;
        // Whatever was reached becomes the whole of the stage, so it reports as complete.
        stage.stepCount = stage.position;
        stage.totalWeight = stage.position;
    } else {
        stage.position = stage.stepCount;
    }
    reportProgress();
    m_stages.pop_back();
}

void ProgressHandler::advance(uint64_t steps)
{
    if (!m_progressCallback || steps == 0 || m_stages.empty())
        return;
    ProgressStage& stage = m_stages.back();
    uint64_t position;
    if (stage.indeterminateDepth > 0) {
        const uint64_t room = std::numeric_limits<uint64_t>::max() - stage.position;
        position = steps > room ? std::numeric_limits<uint64_t>::max() : stage.position + steps;
    } else {
        // A stage of no steps has no last step; its position stays at 0 so that the fold
        // never indexes a step that does not exist.
        const uint64_t last = stage.stepCount > 0 ? stage.stepCount - 1 : 0;
        position = (stage.position >= last || steps >= last - stage.position) ? last : stage.position + steps;
    }
    if (position == stage.position)
        return;
    stage.position = position;
    reportProgress();
}

void ProgressHandler::setPosition(uint64_t position)
{
    if (!m_progressCallback || position == 0 || m_stages.empty())
        return;
    ProgressStage& stage = m_stages.back();
    if (stage.indeterminateDepth > 0 || position < stage.stepCount) {
        stage.position = position;
        reportProgress();
    }
}

void ProgressHandler::setText(const QString& text)
{
    if (m_textsFrozen)
        return;
    m_text = text;
    if (m_textCallback)
        reportTexts();
}

void ProgressHandler::setDetailText(const QString& detail)
{
    if (m_textsFrozen)
        return;
    m_detail = detail;
    if (m_textCallback)
        reportTexts();
}

void ProgressHandler::cancel()
{
    m_cancelFlag->exchange(true);
}

void ProgressHandler::setCancelFlag(std::shared_ptr<std::atomic_bool> flag)
{
    KORVEL_ASSERT(flag != nullptr);
    m_cancelFlag = std::move(flag);
}

bool ProgressHandler::isCancelled() const
{
    return m_cancelFlag->load();
}

void ProgressHandler::setClock(ClockFunction clock)
{
    m_clock = std::move(clock);
}

ProgressHandler::Clock::time_point ProgressHandler::now() const
{
    return m_clock ? m_clock() : Clock::now();
}

bool ProgressHandler::withinReportDelay()
{
    if (m_reportDelay <= 0)
        return false;
    if (now() - m_startTime < std::chrono::milliseconds(m_reportDelay))
        return true;
    // Once passed, the delay cannot apply again until the next outermost stage sets it,
    // so later reports need not read the clock.
    m_reportDelay = 0;
    return false;
}

void ProgressHandler::reportTexts()
{
    if (withinReportDelay()) {
        // Never cleared: once held back, texts go out again before every later progress report.
        m_textsPending = true;
        return;
    }
    if (m_textCallback)
        m_textCallback(m_text, m_detail, m_userData);
}

void ProgressHandler::reportProgress()
{
    if (!m_stages.empty() && withinReportDelay())
        return;
    if (m_textsPending)
        reportTexts();

    uint64_t done = 0;
    uint64_t total = 1;
    uint64_t scale = 1;
    for (const ProgressStage& stage : m_stages) {
        if (stage.indeterminateDepth > 0) {
            done = stage.position;
            total = 0;
            break;
        }
        const uint64_t weight = stage.totalWeight;
        done *= weight;
        total *= weight;
        if (stage.position >= stage.stepCount) {
            done += weight * scale;
            break;
        }
        const uint64_t step = stage.position;
        const bool weighted = !stage.stepWeights.empty();
        if (step > 0)
            done += scale * (weighted ? stage.weightOffsets[step] : step);
        if (weighted)
            scale *= stage.stepWeights[step];
    }

    // A start or a completion seen through nested stages would make a display jump to
    // an end, so only a single stage reports them.
    if ((done != 0 && done != total) || m_stages.size() <= 1)
        m_progressCallback(done, total, m_userData);
}

void ProgressHandler::runSteps(ProgressHandler* handler, const std::vector<std::function<void()>>& steps)
{
    if (handler)
        handler->beginStage(steps.size(), 0);
    ProgressStageGuard guard(handler);
    for (const std::function<void()>& step : steps) {
        step();
        if (handler)
            handler->advance(1);
    }
}

ProgressHandler& nullProgressHandler()
{
    thread_local ProgressHandler handler(nullptr, nullptr, nullptr);
    return handler;
}
