/*
 * Checks how ProgressHandler turns nested stages into progress and text callbacks, by comparing
 * the exact reports with expected lists. The handler passes its user pointer to two static
 * functions of Recorder, which append what arrives to lists that the tests read afterwards. The
 * fixture's tests replace the handler's clock with a variable, so delays are measured without
 * waiting; the plain tests build their own handlers, to leave out a callback or to watch
 * destruction. Stages end in the reverse order of their begins, because endStage names none and
 * closes the innermost.
 */
#include "core/progress_handler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace progress_handler_test {

using Report = std::pair<uint64_t, uint64_t>;
using Reports = std::vector<Report>;

// Records every callback in the order it came, so tests can check what a display saw.
struct Recorder
{
    Reports progress;
    std::vector<std::pair<QString, QString>> texts;
    // Both callbacks write here, since the separate lists cannot show whether a text came before
    // or after a progress report.
    std::vector<std::string> events;

    static void onProgress(uint64_t done, uint64_t total, void* userData)
    {
        auto* self = static_cast<Recorder*>(userData);
        self->progress.emplace_back(done, total);
        self->events.push_back("progress " + std::to_string(done) + "/" + std::to_string(total));
    }

    static void onText(const QString& text, const QString& detail, void* userData)
    {
        auto* self = static_cast<Recorder*>(userData);
        self->texts.emplace_back(text, detail);
        self->events.push_back("text " + text.toStdString() + "|" + detail.toStdString());
    }
};

class ProgressHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lambda reads the member at each call, so for the handler time stands still until
        // passMs moves it.
        handler.setClock([this] { return now; });
    }

    void passMs(int ms) { now += std::chrono::milliseconds(ms); }

    // Declared before the handler, as members are destroyed in reverse order: a handler with open
    // stages reports once more from its destructor, and the recorder must then still exist.
    Recorder recorder;
    ProgressHandler::Clock::time_point now{};
    ProgressHandler handler{&Recorder::onProgress, &Recorder::onText, &recorder};
};

// Folding multiplies the lengths: with 1 of 4 outer steps and 5 of 10 inner ones done, the
// position is 1 * 10 + 5 = 15 of 4 * 10 = 40.
TEST_F(ProgressHandlerTest, NestedEqualStagesFoldIntoOneFraction)
{
    handler.beginStage(4, 0);
    handler.advance(1);
    handler.beginStage(10, 0);
    handler.advance(5);
    EXPECT_EQ(recorder.progress.back(), Report(15, 40));
    handler.endStage();
    handler.endStage();
    // The inner begin is not reported; its end shows the outer step as done.
    EXPECT_EQ(recorder.progress, (Reports{{0, 4}, {1, 4}, {15, 40}, {20, 40}, {4, 4}}));
}

// The weights 1 and 3 make a length of 4, and the first advance completes the step of weight 1.
// The inner stage then divides the step of weight 3 into 2: 1 * 2 + 3 * 1 = 5 of 4 * 2 = 8.
TEST_F(ProgressHandlerTest, WeightedStageScalesItsInnerStage)
{
    handler.beginWeightedStage({1, 3}, 0);
    handler.advance(1);
    handler.beginStage(2, 0);
    handler.advance(1);
    EXPECT_EQ(recorder.progress.back(), Report(5, 8));
    // The inner end completes the whole fold (8 of 8) with two stages open: not reported.
    handler.endStage();
    handler.endStage();
    EXPECT_EQ(recorder.progress, (Reports{{0, 4}, {1, 4}, {5, 8}, {4, 4}}));
}

TEST_F(ProgressHandlerTest, StageOfNoStepsReportsZeroOfZeroAndCannotAdvance)
{
    handler.beginStage(0, 0);
    handler.advance(3);
    handler.setPosition(1);
    handler.endStage();
    EXPECT_EQ(recorder.progress, (Reports{{0, 0}, {0, 0}}));

    recorder.progress.clear();
    handler.beginWeightedStage({}, 0);
    handler.advance(1);
    handler.endStage();
    EXPECT_EQ(recorder.progress, (Reports{{0, 0}, {0, 0}}));
}

// Moving stops at 2 of 3, because the position counts finished steps and reaching the full length
// is left to endStage.
TEST_F(ProgressHandlerTest, PositionStaysWithinAStageOfKnownLength)
{
    handler.beginStage(3, 0);
    handler.setPosition(0);  // position 0 cannot be set again
    handler.advance(10);     // stops at the last step
    handler.advance(1);      // no change, no report
    handler.setPosition(3);  // past the last step: ignored
    handler.setPosition(1);  // moving back is allowed
    EXPECT_EQ(recorder.progress, (Reports{{0, 3}, {2, 3}, {1, 3}}));
}

TEST_F(ProgressHandlerTest, IndeterminateStageAbsorbsInnerStagesAndIsNotClamped)
{
    handler.beginStage(4, 0);
    handler.advance(2);
    handler.beginIndeterminateStage(0);
    handler.advance(100);
    handler.advance(1000);
    EXPECT_EQ(recorder.progress.back(), Report(1100, 0)) << "the outer stages do not count";

    // Not recorded as a stage: the advance moves the indeterminate stage, the first end
    // only lowers its depth.
    handler.beginStage(10, 0);
    handler.advance(1);
    EXPECT_EQ(recorder.progress.back(), Report(1101, 0));
    const size_t reportsBefore = recorder.progress.size();
    handler.endStage();
    EXPECT_EQ(recorder.progress.size(), reportsBefore);

    // Its real end makes what was reached its whole length: three quarters overall.
    handler.endStage();
    // The length is now 1101, so the fold gives 2 * 1101 + 1101 of 4 * 1101.
    EXPECT_EQ(recorder.progress.back(), Report(3 * 1101, 4 * 1101));
    handler.endStage();
    EXPECT_EQ(recorder.progress.back(), Report(4, 4));
}

TEST_F(ProgressHandlerTest, SingleIndeterminateStageReportsItsStartAndEnd)
{
    handler.beginIndeterminateStage(0);
    handler.setPosition(7);
    handler.endStage();
    EXPECT_EQ(recorder.progress, (Reports{{0, 0}, {7, 0}, {7, 7}}));
}

// The outer delay runs from its begin: 500 + 499 ms is too early, and one more millisecond is
// enough, so the limit itself counts as reached. Steps made in silence are not lost, as the first
// report shows 3 of 10.
TEST_F(ProgressHandlerTest, DelayHoldsBackReportsAndPendingTextsFollowEveryReport)
{
    handler.beginStage(10, 1000);
    handler.setText(QStringLiteral("Saving"));
    passMs(500);
    handler.advance(1);
    // An inner stage's own delay does not count.
    handler.beginStage(2, 0);
    handler.endStage();
    passMs(499);
    handler.advance(1);
    EXPECT_TRUE(recorder.events.empty());

    passMs(1);
    handler.advance(1);
    handler.setDetailText(QStringLiteral("project.dolk"));
    // The detail text went out when it was set, and this report sends it again ahead of the
    // numbers, which is why the expected list holds it twice.
    handler.advance(1);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{
                                   "text Saving|",
                                   "progress 3/10",
                                   "text Saving|project.dolk",
                                   "text Saving|project.dolk",
                                   "progress 4/10",
                               }));
}

// The indeterminate stage has no delay and began 5000 ms ago, yet the 1000 ms of the absorbed
// stage count from its own begin. The silent advances still add up to 3.
TEST_F(ProgressHandlerTest, DelayRestartsWhenAStageIsAbsorbedIntoASingleIndeterminateStage)
{
    handler.beginIndeterminateStage(0);
    passMs(5000);
    handler.beginStage(3, 1000);
    handler.advance(1);
    passMs(999);
    handler.advance(1);
    EXPECT_EQ(recorder.progress, (Reports{{0, 0}}));
    passMs(1);
    handler.advance(1);
    EXPECT_EQ(recorder.progress.back(), Report(3, 0));
}

// With no stage open, each text goes out at once. The begin then repeats the current pair after
// its own report of 0 of 2.
TEST_F(ProgressHandlerTest, TextsAreReportedWithoutDelayAndAgainWhenTheOutermostStageBegins)
{
    handler.setText(QStringLiteral("Opening"));
    handler.setDetailText(QStringLiteral("plan"));
    handler.beginStage(2, 0);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{
                                   "text Opening|",
                                   "text Opening|plan",
                                   "progress 0/2",
                                   "text Opening|plan",
                               }));
}

TEST(ProgressHandler, HandlerWithoutProgressCallbackRecordsNothingButStoresTexts)
{
    Recorder recorder;
    {
        ProgressHandler handler(nullptr, &Recorder::onText, &recorder);
        handler.beginStage(3, 0);
        handler.advance(1);
        handler.setText(QStringLiteral("Packing"));
        handler.endStage();
        handler.beginStage(3, 0);  // left open: still nothing to close on destruction
        EXPECT_EQ(handler.text(), QStringLiteral("Packing"));
    }
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"text Packing|"}));

    ProgressHandler& shared = nullProgressHandler();
    shared.beginStage(2, 0);
    shared.setDetailText(QStringLiteral("detail"));
    shared.endStage();
    EXPECT_EQ(shared.detailText(), QStringLiteral("detail"));
}

TEST(ProgressHandler, FrozenTextsIgnoreChangesUntilTheFreezeEnds)
{
    Recorder recorder;
    ProgressHandler handler(nullptr, &Recorder::onText, &recorder);
    handler.setText(QStringLiteral("Opening"));
    try {
        // Unwinding destroys this guard before the catch block runs, so the freeze is over when
        // the checks are made.
        const ProgressTextFreeze freeze(handler);
        handler.setText(QStringLiteral("Closing"));
        handler.setDetailText(QStringLiteral("plan"));
        throw std::runtime_error("nested operation failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(handler.text(), QStringLiteral("Opening"));
    EXPECT_FALSE(handler.textsFrozen());
    // Changes made during the freeze are dropped, not kept for later: this report joins the old
    // text "Opening" with the new detail.
    handler.setDetailText(QStringLiteral("fixtures"));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"text Opening|", "text Opening|fixtures"}));
}

TEST(ProgressHandler, DestructionWithOpenStagesTellsTheDisplayToClose)
{
    Recorder recorder;
    {
        ProgressHandler handler(&Recorder::onProgress, nullptr, &recorder);
        handler.beginStage(2, 0);
        handler.beginStage(5, 0);
        // Forgets the reports so far, so that the list holds just what the destructor sends: a
        // single 1 of 1, although two stages are open.
        recorder.progress.clear();
    }
    EXPECT_EQ(recorder.progress, (Reports{{1, 1}}));

    recorder.progress.clear();
    {
        ProgressHandler handler(&Recorder::onProgress, nullptr, &recorder);
        handler.beginStage(2, 0);
        handler.endStage();
        recorder.progress.clear();
    }
    EXPECT_TRUE(recorder.progress.empty());
}

TEST(ProgressHandler, SharedCancelFlagIsSeenByBothHandlers)
{
    ProgressHandler first(nullptr, nullptr, nullptr);
    ProgressHandler second(nullptr, nullptr, nullptr);
    EXPECT_FALSE(first.isCancelled());

    auto flag = std::make_shared<std::atomic_bool>(false);
    first.setCancelFlag(flag);
    second.setCancelFlag(flag);
    second.cancel();
    EXPECT_TRUE(first.isCancelled());
    EXPECT_TRUE(second.isCancelled());
    EXPECT_TRUE(flag->load());

    ProgressHandler own(nullptr, nullptr, nullptr);
    first.cancel();
    EXPECT_FALSE(own.isCancelled()) << "each handler starts with a flag of its own";
}

TEST(ProgressHandler, RunStepsReportsOneStepPerFunction)
{
    Recorder recorder;
    ProgressHandler handler(&Recorder::onProgress, nullptr, &recorder);
    std::vector<int> ran;
    ProgressHandler::runSteps(&handler, {[&] { ran.push_back(1); }, [&] { ran.push_back(2); }, [&] { ran.push_back(3); }});
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(recorder.progress, (Reports{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));

    ran.clear();
    ProgressHandler::runSteps(nullptr, {[&] { ran.push_back(1); }, [&] { ran.push_back(2); }});
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST(ProgressHandler, RunStepsEndsItsStageWhenAStepThrows)
{
    Recorder recorder;
    ProgressHandler handler(&Recorder::onProgress, nullptr, &recorder);
    handler.beginStage(2, 0);

    int ran = 0;
    EXPECT_THROW(ProgressHandler::runSteps(&handler, {[&] { ++ran; }, [] { throw std::runtime_error("disk full"); }, [&] { ++ran; }}),
                 std::runtime_error);
    EXPECT_EQ(ran, 1);
    // Calling an empty std::function throws std::bad_function_call, and the stage must be closed
    // on that way out too.
    EXPECT_THROW(ProgressHandler::runSteps(&handler, {std::function<void()>()}), std::bad_function_call);

    // Only the outer stage is left open, so the advance moves it.
    recorder.progress.clear();
    // An inner stage left open would turn this into a folded fraction, such as one over 2 * 3 = 6,
    // instead of 1 of 2.
    handler.advance(1);
    EXPECT_EQ(recorder.progress, (Reports{{1, 2}}));
    handler.endStage();

    // A guard over no handler does nothing.
    EXPECT_NO_THROW({ ProgressStageGuard guard(nullptr); });
}

} // namespace progress_handler_test
