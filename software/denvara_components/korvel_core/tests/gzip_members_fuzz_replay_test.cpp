#include <gtest/gtest.h>

#include "../fuzz/gzip_members_fuzz_input.h"
#include "fuzz_replay_support.h"

namespace gzip_members_fuzz_replay_test {

// Every kept input of the fuzz target reads the same on four threads as on one.
TEST(GzipMembersFuzzInputs, ReadAlikeOnFourThreadsAndOnOne)
{
    const QStringList inputs =
        fuzz_replay::inputsOf(QStringLiteral("gzip_members"), QStringLiteral("gzip_members_findings"));
    ASSERT_FALSE(inputs.isEmpty());
    for (const QString& input : inputs) {
        const QByteArray bytes = fuzz_replay::bytesOf(input);
        EXPECT_EQ(gzip_members_fuzz::checkInput(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                                std::size_t(bytes.size())),
                  std::string())
            << input.toStdString();
    }
}

// The streams the inputs start from are what they are meant to be: several members of
// this build's packing each, which the reader keeps.
TEST(GzipMembersFuzzInputs, StartFromStreamsOfSeveralKeptMembers)
{
    const std::vector<gzip_members_fuzz::Packed>& streams = gzip_members_fuzz::baseStreams();
    for (std::size_t i = 0; i < streams.size(); ++i) {
        SCOPED_TRACE(i);
        const gzip_members_fuzz::Packed& stream = streams[i];
        EXPECT_TRUE(stream.whole);
        EXPECT_GE(stream.starts.size(), 3u);
        const gzip_members_fuzz::ReaderOutcome read = gzip_members_fuzz::readThrough(stream.bytes, 4, 0);
        EXPECT_EQ(read.error, std::string());
        EXPECT_EQ(read.members.size(), stream.starts.size());
    }
}

} // namespace gzip_members_fuzz_replay_test
