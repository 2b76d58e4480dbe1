/*
 * Replays stored inputs through the fuzz target's own check as an ordinary test, with one scratch
 * folder shared by the whole loop.
 */
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "../fuzz/database_folder_fuzz_input.h"
#include "fuzz_replay_support.h"

namespace database_folder_fuzz_replay_test {

TEST(DatabaseFolderFuzzInputs, LoadSaveAndReloadAlike)
{
    const QStringList inputs =
        fuzz_replay::inputsOf(QStringLiteral("database_folder"), QStringLiteral("database_folder_findings"));
    // With no inputs the loop below would run zero times and the test would pass unchecked.
    ASSERT_FALSE(inputs.isEmpty());
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    for (const QString& input : inputs) {
        const QByteArray bytes = fuzz_replay::bytesOf(input);
        // EXPECT rather than ASSERT, so one failing input is named and the rest still run.
        EXPECT_EQ(database_folder_fuzz::checkInput(scratch.path(), reinterpret_cast<const uint8_t*>(bytes.constData()),
                                                   size_t(bytes.size())),
                  std::string())
            << input.toStdString();
    }
}

} // namespace database_folder_fuzz_replay_test
