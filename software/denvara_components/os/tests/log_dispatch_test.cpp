/*
 * Checks how a log entry travels from logLine, logPrintf, logMessage or logDispatch through
 * formatting to the registered sinks. The sink list outlives a single test, so the fixture takes
 * the debugger-output sink out beforehand and afterwards removes whatever the test registered
 * through add(). Collector is the usual probe and keeps what reaches it for comparison; small
 * local structs act as sinks where a test needs one that logs, removes itself or watches for
 * overlap. Sinks refer to locals of the test body by raw pointer, so those objects must stay in
 * place while entries are sent.
 */
#include "os/log_dispatch.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <future>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "os/log_message.h"

namespace log_dispatch_test {

struct Entry
{
    int32_t level;
    int64_t time;
    std::string text;
};

// Keeps what it receives.
struct Collector
{
    std::vector<Entry> entries;

    static void collect(int32_t level, int64_t time, const char* text, void* userData)
    {
        // Copies the text into a std::string, so an entry can be compared after its dispatch has
        // ended. There is no lock here: when another thread logs, the test must wait for it before
        // reading.
        static_cast<Collector*>(userData)->entries.push_back({level, time, text});
    }
    // Callback and collector address together identify a registration, so a second call gives a
    // sink that removeLogSink matches with the first.
    LogSink sink() { return LogSink{&Collector::collect, this}; }
};

// Registers the given sinks alone for one test: the debugger-output sink that
// the test executable adds is taken out meanwhile.
class LogDispatchTest : public testing::Test
{
protected:
    // The result tells whether the sink was registered at all, so TearDown adds it back only where
    // it was found.
    void SetUp() override { m_hadDebugOutputSink = removeLogSink(debugOutputLogSink()); }
    void TearDown() override
    {
        // A test may have removed a sink already; removeLogSink then returns false, which is
        // ignored. This loop has to come before the debug sink is restored, because one test adds
        // that very sink through add() and the loop would take it out again.
        for (const LogSink& sink : m_added)
            removeLogSink(sink);
        if (m_hadDebugOutputSink)
            addLogSink(debugOutputLogSink());
    }

    void add(const LogSink& sink)
    {
        // A failed ASSERT leaves only this function, not the test, and the sink is then not
        // recorded for removal.
        ASSERT_TRUE(addLogSink(sink));
        m_added.push_back(sink);
    }

private:
    bool m_hadDebugOutputSink = false;
    std::vector<LogSink> m_added;
};

// No format checking, so that a format the C library refuses can be passed.
int32_t dispatchUnchecked(int32_t level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int32_t result = logDispatch(level, true, format, args);
    va_end(args);
    return result;
}

} // namespace log_dispatch_test

using log_dispatch_test::Collector;
using log_dispatch_test::LogDispatchTest;

TEST_F(LogDispatchTest, LinesEndWithExactlyOneNewline)
{
    Collector collector;
    add(collector.sink());
    EXPECT_EQ(logLine(120, "fade %d%%", 50), 0);
    logLine(121, "done\n");
    // The level is 104 plus the channel: channel 0 arrives as 104, channel 3 as 107.
    logPrintf(0, "partial");
    logPrintf(3, "rest\n");

    ASSERT_EQ(collector.entries.size(), 4u);
    EXPECT_EQ(collector.entries[0].text, "fade 50%\n");
    EXPECT_EQ(collector.entries[0].level, 120);
    EXPECT_EQ(collector.entries[1].text, "done\n");
    EXPECT_EQ(collector.entries[2].text, "partial") << "channel output adds no newline";
    EXPECT_EQ(collector.entries[2].level, 104);
    EXPECT_EQ(collector.entries[3].level, 107);
}

TEST_F(LogDispatchTest, LongEntriesAreCutTo511CharactersWithoutANewline)
{
    Collector collector;
    add(collector.sink());
    struct Case
    {
        size_t length;
        size_t deliveredLength;
        bool newlineAdded;
    };
    // The limit of 511 characters includes the newline. A text of 510 leaves room for it, one of
    // 511 leaves none, and one of 2000 is cut to 511 and goes without it too.
    const Case cases[] = {{509, 509, true}, {510, 510, true}, {511, 511, false}, {2000, 511, false}};
    for (const Case& c : cases) {
        collector.entries.clear();
        logLine(1, "%s", std::string(c.length, 'x').c_str());
        ASSERT_EQ(collector.entries.size(), 1u);
        const std::string expected = std::string(c.deliveredLength, 'x') + (c.newlineAdded ? "\n" : "");
        EXPECT_EQ(collector.entries[0].text, expected) << c.length << " characters";
    }
}

TEST_F(LogDispatchTest, FailedOrEmptyFormattingDeliversNothing)
{
    Collector collector;
    add(collector.sink());
    // Empty text is no error and returns 0, while failed formatting returns -1. The field width
    // below is one more than a 32-bit int can hold.
    EXPECT_EQ(logLine(1, "%s", ""), 0);
    EXPECT_EQ(log_dispatch_test::dispatchUnchecked(1, "%2147483648d", 1), -1);
    EXPECT_TRUE(collector.entries.empty());
}

TEST_F(LogDispatchTest, EverySinkGetsTheSameEntryInRegistrationOrder)
{
    Collector first;
    Collector second;
    // Registered in the reverse of their declaration; the probe further down is added after both.
    add(second.sink());
    add(first.sink());
    // The entry's time is in whole seconds, so it must lie between these two readings, which are
    // often equal.
    const int64_t before = std::time(nullptr);
    logLine(133, "hello");
    const int64_t after = std::time(nullptr);

    ASSERT_EQ(first.entries.size(), 1u);
    ASSERT_EQ(second.entries.size(), 1u);
    EXPECT_EQ(first.entries[0].text, second.entries[0].text);
    EXPECT_EQ(first.entries[0].level, second.entries[0].level);
    EXPECT_EQ(first.entries[0].time, second.entries[0].time);
    EXPECT_GE(first.entries[0].time, before);
    EXPECT_LE(first.entries[0].time, after);

    // Order: a sink that records which collector has entries when it runs.
    struct OrderProbe
    {
        Collector* earlier;
        bool sawEarlierEntry = false;
        static void probe(int32_t, int64_t, const char*, void* userData)
        {
            auto* self = static_cast<OrderProbe*>(userData);
            // The earlier collector already holds "hello", so it has 2 entries only if "again"
            // reached it before this sink ran; otherwise it would still have 1.
            self->sawEarlierEntry = self->earlier->entries.size() == 2;
        }
    } probe{&first};
    add(LogSink{&OrderProbe::probe, &probe});
    logLine(133, "again");
    EXPECT_TRUE(probe.sawEarlierEntry) << "sinks run in the order they were added";
}

TEST_F(LogDispatchTest, SinksAreAddedOnceAndRemovedForLaterEntries)
{
    Collector collector;
    add(collector.sink());
    // Called directly because add() would fail the test on a refusal.
    EXPECT_FALSE(addLogSink(collector.sink())) << "already registered";
    EXPECT_FALSE(addLogSink(LogSink{nullptr, &collector})) << "no callback";
    logLine(1, "one");
    ASSERT_TRUE(removeLogSink(collector.sink()));
    EXPECT_FALSE(removeLogSink(collector.sink()));
    logLine(1, "two");
    ASSERT_EQ(collector.entries.size(), 1u);
    EXPECT_EQ(collector.entries[0].text, "one\n");
}

TEST_F(LogDispatchTest, ASinkMayRemoveItselfWhileTheEntryGoesRound)
{
    struct SelfRemover
    {
        int calls = 0;
        static void run(int32_t, int64_t, const char*, void* userData)
        {
            auto* self = static_cast<SelfRemover*>(userData);
            ++self->calls;
            // An equal sink built from the same callback and pointer is enough to remove the
            // registration. This happens in the middle of a dispatch: "x" must still reach the
            // next sink, and "y" no longer comes here.
            removeLogSink(LogSink{&SelfRemover::run, self});
        }
    } remover;
    Collector after;
    add(LogSink{&SelfRemover::run, &remover});
    add(after.sink());
    logLine(1, "x");
    logLine(1, "y");
    EXPECT_EQ(remover.calls, 1);
    EXPECT_EQ(after.entries.size(), 2u) << "the sink after it still gets every entry";
}

TEST_F(LogDispatchTest, ASinkMayLogOnItsOwnThread)
{
    struct Echo
    {
        Collector* collector;
        bool echoing = false;
        static void run(int32_t level, int64_t, const char* text, void* userData)
        {
            auto* self = static_cast<Echo*>(userData);
            // The nested logLine comes back to this sink before it returns. The flag and the level
            // check both stop it there, so one entry gives one echo and no endless recursion.
            if (self->echoing || level != 1)
                return;
            self->echoing = true;
            logLine(2, "echo of %s", text);
            self->echoing = false;
        }
    };
    Collector collector;
    Echo echo{&collector};
    // The echo sink must be registered ahead of the collector: it logs "echo of first" before the
    // outer entry has moved on, so the collector sees the nested entry first.
    add(LogSink{&Echo::run, &echo});
    add(collector.sink());

    // A dispatch lock that is not recursive would hang here. The hung thread
    // keeps the lock for good and every later entry would hang too, so the run
    // ends at once instead.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    // Detached because joining a deadlocked thread would hang the test as well. The thread shares
    // ownership of the promise, so it never depends on this function's copy.
    std::thread([done] {
        logLine(1, "first");
        done->set_value();
    }).detach();
    if (finished.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        std::fprintf(stderr, "Logging from inside a sink deadlocked\n");
        // Ends the process without running static destructors or exit handlers, which could wait
        // for the held lock if they logged.
        std::_Exit(1);
    }

    // The future became ready only after logLine had returned, so the other thread has finished
    // with the collector and reading it here is no race.
    ASSERT_EQ(collector.entries.size(), 2u);
    EXPECT_EQ(collector.entries[0].text, "echo of first\n") << "the nested entry is delivered first";
    EXPECT_EQ(collector.entries[1].text, "first\n");
}

TEST_F(LogDispatchTest, DeliveriesFromManyThreadsNeverOverlap)
{
    struct Serialised
    {
        std::atomic<int> inside{0};
        std::atomic<bool> overlapped{false};
        int count = 0;
        static void run(int32_t, int64_t, const char*, void* userData)
        {
            auto* self = static_cast<Serialised*>(userData);
            // fetch_add returns the count before the addition, so anything but 0 means that
            // another delivery is still inside.
            if (self->inside.fetch_add(1) != 0)
                self->overlapped = true;
            // A plain int on purpose: it relies on the dispatcher letting one delivery in at a
            // time. The yield after it gives other threads a chance to get in if they could.
            ++self->count;
            std::this_thread::yield();
            self->inside.fetch_sub(1);
        }
    } sink;
    add(LogSink{&Serialised::run, &sink});

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 250; ++i)
                logLine(t, "thread %d entry %d", t, i);
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(sink.overlapped.load());
    // 4 threads with 250 entries each; the joins above make the plain count readable here.
    EXPECT_EQ(sink.count, 1000);
}

TEST_F(LogDispatchTest, TheDebugOutputSinkHeadsEachLineWithItsLevel)
{
    add(debugOutputLogSink());
    logLine(0, "sync"); // ends any line an earlier entry left open

    // Capturing starts after "sync", so that line stays out of the compared output.
    testing::internal::CaptureStderr();
    logMessage(0, 2, "controller %s connected", "A");
    logPrintf(0, "part one, ");
    logPrintf(0, "part two\n");
    const std::string output = testing::internal::GetCapturedStderr();
    // The header appears only where a line begins. "part one, " leaves its line open, so "part
    // two" continues it without a second "[log 104]".
    EXPECT_EQ(output, "[log 132] controller A connected\n[log 104] part one, part two\n");
}

TEST_F(LogDispatchTest, LogMessageCombinesCategoryAndSeverityIntoTheLevel)
{
    Collector collector;
    add(collector.sink());
    struct Case
    {
        unsigned category;
        int severity;
        int32_t level;
    };
    // The level is 130 + 8 * category + severity: category 5 with severity 4 gives 130 + 40 + 4 =
    // 174.
    const Case cases[] = {{0, 2, 132}, {6, 0, 178}, {5, 4, 174}, {4, 2, 164}};
    for (const Case& c : cases) {
        collector.entries.clear();
        EXPECT_EQ(logMessage(c.category, c.severity, "entry %u", c.category), 0);
        ASSERT_EQ(collector.entries.size(), 1u);
        EXPECT_EQ(collector.entries[0].level, c.level) << "category " << c.category << ", severity " << c.severity;
        EXPECT_EQ(collector.entries[0].text, "entry " + std::to_string(c.category) + "\n");
    }

    collector.entries.clear();
    logMessage(0, 2, "already ended\n");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-zero-length"
    EXPECT_EQ(logMessage(0, 2, ""), 0);
#pragma GCC diagnostic pop
    ASSERT_EQ(collector.entries.size(), 1u) << "an empty format delivers nothing";
    EXPECT_EQ(collector.entries[0].text, "already ended\n");
}
