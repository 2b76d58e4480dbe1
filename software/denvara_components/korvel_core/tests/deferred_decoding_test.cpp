#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "stream/deferred_decoding.h"

namespace deferred_decoding_test {

// Jobs decode into storage of their own and are handed over in the order they were posted,
// whether workers or the finishing thread ran them; a failed decode is rethrown and nothing
// is handed over; a read that never finishes hands nothing over.
TEST(DeferredDecoding, HandsOverInOrderOnlyWhenEveryDecodeSucceeded)
{
    struct Row
    {
        const char* what;
        int workers;
        int failingJob;
        bool finished;
    };
    const Row rows[] = {
        {"no worker: the finishing thread decodes", 0, -1, true},
        {"one worker", 1, -1, true},
        {"several workers", 4, -1, true},
        {"a decode fails", 4, 17, true},
        {"the read failed before it finished", 4, -1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        constexpr int kJobs = 60;
        std::vector<int> decoded(kJobs, -1);
        std::vector<int> handed;
        std::atomic<int> decodes{0};
        bool threw = false;
        {
            DeferredDecoding decoding(row.workers);
            for (int job = 0; job < kJobs; ++job) {
                decoding.post(
                    [&, job] {
                        ++decodes;
                        if (job == row.failingJob)
                            throw std::runtime_error("damaged");
                        decoded[std::size_t(job)] = job * 3;
                    },
                    [&, job] { handed.push_back(decoded[std::size_t(job)]); });
            }
            if (row.finished) {
                try {
                    decoding.finish();
                } catch (const std::runtime_error& error) {
                    threw = true;
                    EXPECT_STREQ(error.what(), "damaged");
                }
            }
        }
        EXPECT_EQ(threw, row.failingJob >= 0);
        if (row.finished && row.failingJob < 0) {
            EXPECT_EQ(decodes.load(), kJobs);
            ASSERT_EQ(handed.size(), std::size_t(kJobs));
            for (int job = 0; job < kJobs; ++job)
                EXPECT_EQ(handed[std::size_t(job)], job * 3);
        } else {
            EXPECT_TRUE(handed.empty());
        }
    }
}

} // namespace deferred_decoding_test
