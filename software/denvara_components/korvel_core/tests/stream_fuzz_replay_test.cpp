#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include "../fuzz/binary_stream_fuzz_input.h"
#include "stream_test_support.h"

namespace stream_fuzz_replay_test {

// Inputs on which the binary stream fuzzer once found a crash or an oversized allocation.
QString findingsFolder()
{
    return QFileInfo(QString::fromUtf8(__FILE__)).absoluteDir().filePath(QStringLiteral("data/stream_fuzz"));
}

TEST(StreamFuzzFindings, ReplayWithoutCrashing)
{
    binary_stream_fuzz::registerTypes();
    const QDir folder(findingsFolder());
    const QStringList inputs = folder.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(inputs.isEmpty()) << "no findings under " << findingsFolder().toStdString();

    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString path = scratch.filePath(QStringLiteral("input"));
    for (const QString& name : inputs) {
        const QByteArray input = stream_test::fileBytes(folder.filePath(name));
        stream_test::writeFileBytes(
            path, binary_stream_fuzz::fileForInput(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size())));
        // Reading may refuse the input; it must neither crash nor hang.
        binary_stream_fuzz::readArrayFile(path);
        SUCCEED() << name.toStdString();
    }
}

} // namespace stream_fuzz_replay_test
