/*
 * Checks the SQLite index that maps a fixture's manufacturer, model and mode ids to its definition
 * file. The test class builds a new database from SQL text before each test, and the tests open it
 * through FixtureIndex. They cover reading all rows, looking up one key, keeping connections apart
 * and failing to open. Without the sqlite3 tool the tests are skipped.
 */
#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>

#include "fixture_library/fixture_index.h"
#include "fixture_library_test_support.h"

namespace fixture_index_test {

using namespace fixture_library_test;

class FixtureIndexTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (sqlite.isEmpty())
            GTEST_SKIP() << "the sqlite3 tool is not installed";
        m_path = m_folder.filePath(QStringLiteral("fixture_index.sqlite"));
        // The index is built from its SQL text by the same tool the library server uses.
        QProcess process;
        // The tool reads its statements from standard input and creates the database at the path
        // given as its argument.
        process.setStandardInputFile(dataPath(QStringLiteral("fixture_index.sql")));
        process.start(sqlite, {m_path});
        // Also false if the process did not start or is still running after 30 seconds. A failed
        // assertion here keeps the test body from running.
        ASSERT_TRUE(process.waitForFinished(30000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    }

    // Each test has its own folder, which is deleted with the test object.
    QTemporaryDir m_folder;
    QString m_path;
};

TEST_F(FixtureIndexTest, ListsEveryRow)
{
    FixtureIndex index;
    ASSERT_TRUE(index.open(m_path)) << qPrintable(index.errorText());
    EXPECT_TRUE(index.isOpen());
    const std::vector<FixtureIndexRow> rows = index.fixtures();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].manufacturerId, 3u);
    EXPECT_EQ(rows[0].modelId, 5u);
    EXPECT_EQ(rows[0].modeId, 2u);
    EXPECT_EQ(rows[0].name, QStringLiteral("Acme Spot 575"));
    EXPECT_EQ(rows[0].fileName, QStringLiteral("spot_16ch.txt"));
    EXPECT_EQ(rows[0].revision, 4);
    EXPECT_EQ(rows[0].generatorRevision, 519);
    EXPECT_EQ(rows[0].modelClass, 5);
    EXPECT_EQ(rows[0].modeName, QStringLiteral("Standard"));
    EXPECT_EQ(rows[3].name, QStringLiteral("O'Neil Par"));
}

TEST_F(FixtureIndexTest, FindsTheFileOfAKeyWithBoundIds)
{
    FixtureIndex index;
    ASSERT_TRUE(index.open(m_path));
    EXPECT_EQ(index.fileName(FixtureModelKey(3, 5, 1)), QStringLiteral("led_bar.txt"));
    EXPECT_EQ(index.fileName(FixtureModelKey(42, 1, 0)), QStringLiteral("dimmer.txt"));
    // Bits 0, 15 and 25 set: manufacturer 1, model 1, mode 1.
    EXPECT_EQ(index.fileName(FixtureModelKey(0x02008001u)), QStringLiteral("par's.txt"));
    EXPECT_EQ(index.fileName(FixtureModelKey(3, 5, 3)), QString());
    EXPECT_EQ(index.definitionFile(QStringLiteral("/library"), FixtureModelKey(3, 5, 1)),
              QStringLiteral("/library/fixtures/led_bar.txt"));
    // An unknown key gives an empty path, not the bare fixtures folder.
    EXPECT_EQ(index.definitionFile(QStringLiteral("/library"), FixtureModelKey(3, 5, 3)), QString());
}

TEST_F(FixtureIndexTest, OwnReadOnlyConnection)
{
    FixtureIndex first;
    FixtureIndex second;
    ASSERT_TRUE(first.open(m_path));
    ASSERT_TRUE(second.open(m_path));
    // Qt replaces an existing connection when another is added under the same name, so two open
    // indexes need different names.
    EXPECT_NE(first.connectionName(), second.connectionName());
    // Qt's default connection is left to others.
    EXPECT_FALSE(QSqlDatabase::contains(QLatin1String(QSqlDatabase::defaultConnection)));
    {
        // The inner block destroys these two objects before first.close() below. Qt expects no
        // database or query object to use a connection when it is removed.
        QSqlDatabase database = QSqlDatabase::database(first.connectionName());
        QSqlQuery query(database);
        EXPECT_FALSE(query.exec(QStringLiteral("DELETE FROM fixtures")));
    }
    EXPECT_EQ(second.fixtures().size(), 4u);
    first.close();
    EXPECT_FALSE(first.isOpen());
    EXPECT_FALSE(QSqlDatabase::contains(first.connectionName()));
    EXPECT_EQ(first.fileName(FixtureModelKey(3, 5, 1)), QString());
    EXPECT_TRUE(first.fixtures().empty());
}

TEST_F(FixtureIndexTest, MissingOrDamagedFilesDoNotOpen)
{
    FixtureIndex index;
    EXPECT_FALSE(index.open(m_folder.filePath(QStringLiteral("absent.sqlite"))));
    // SQLite creates a missing file when it opens one for writing, so this shows that the failed
    // attempt left nothing behind.
    EXPECT_FALSE(QFileInfo::exists(m_folder.filePath(QStringLiteral("absent.sqlite"))));
    EXPECT_FALSE(index.errorText().isEmpty());

    const QString damaged = m_folder.filePath(QStringLiteral("damaged.sqlite"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    EXPECT_FALSE(index.open(damaged));
    EXPECT_FALSE(index.isOpen());
    // SQLite reads a file's contents only when it is first needed, so the damage shows up in a
    // query and not in opening the connection.
    EXPECT_TRUE(index.errorText().startsWith(QStringLiteral("SQL query failed: ")));
}

} // namespace fixture_index_test
