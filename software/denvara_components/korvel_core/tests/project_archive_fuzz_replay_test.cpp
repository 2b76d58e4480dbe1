#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "../fuzz/project_archive_fuzz_input.h"
#include "fuzz_replay_support.h"

namespace project_archive_fuzz_replay_test {

// The database folder fuzzer's inputs and this target's findings, each packed into a
// project file and opened: the archive unpacks, the database loads or is refused with its
// own error, and a refused open leaves nothing.
TEST(ProjectArchiveFuzzInputs, OpenOrAreRefusedWithTheDatabasesOwnError)
{
    const QStringList inputs =
        fuzz_replay::inputsOf(QStringLiteral("database_folder"), QStringLiteral("project_archive_findings"));
    ASSERT_FALSE(inputs.isEmpty());
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    for (const QString& input : inputs) {
        const QByteArray bytes = fuzz_replay::bytesOf(input);
        EXPECT_EQ(project_archive_fuzz::checkInput(scratch.path(), reinterpret_cast<const uint8_t*>(bytes.constData()),
                                                   size_t(bytes.size())),
                  std::string())
            << input.toStdString();
    }
}

} // namespace project_archive_fuzz_replay_test
