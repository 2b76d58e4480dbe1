#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "../fuzz/text_stream_fuzz_input.h"
#include "fuzz_replay_support.h"
#include "stream_test_support.h"

namespace text_stream_fuzz_replay_test {

TEST(TextStreamFuzzInputs, ReplayWithoutCrashing)
{
    binary_stream_fuzz::registerTypes();
    const QStringList inputs = fuzz_replay::inputsOf(QStringLiteral("text_stream"), QStringLiteral("text_stream_findings"));
    ASSERT_FALSE(inputs.isEmpty());
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString path = scratch.filePath(QStringLiteral("input"));
    int read = 0;
    for (const QString& input : inputs) {
        const QByteArray bytes = fuzz_replay::bytesOf(input);
        stream_test::writeFileBytes(
            path, text_stream_fuzz::fileForInput(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));
        // Reading may refuse the input; it must neither crash nor hang.
        read += text_stream_fuzz::readArrayFile(path) ? 1 : 0;
    }
    // The seeds are whole files that read.
    EXPECT_GE(read, 2);
}

} // namespace text_stream_fuzz_replay_test
