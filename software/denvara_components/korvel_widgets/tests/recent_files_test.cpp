/*
 * Exercises a bounded list of recent paths, its persistent form and the item model over it. Paths
 * go in through add, the newest moves to the front, and each test compares the whole list and
 * counts the changed signal to see which calls announce something. The persistent form reads and
 * writes the settings singleton, which outlives any one test, so the fixture empties its keys
 * before and after each of them.
 */
#include <gtest/gtest.h>

#include <QIcon>

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QSettings>
#include <QTemporaryDir>

#include "korvel_widgets/settings/recent_files.h"
#include "korvel_widgets/settings/versioned_settings.h"

namespace {

const QString RecentKey = QStringLiteral("recent_test/File");

class RecentFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, so no test runs without a folder to put its
        // files in.
        ASSERT_TRUE(m_dir.isValid());
        clearStore();
    }
    void TearDown() override { clearStore(); }

    static void clearStore()
    {
        // The group is removed twice, once through the versioned interface and once by its full
        // key under 1.0.0, so that neither place hands entries to the next test.
        VersionedSettings::instance().removeGroup(QStringLiteral("recent_test"), true);
        VersionedSettings::instance().settings().remove(QStringLiteral("1.0.0/recent_test"));
    }

    // Creates an empty file and returns its canonical path.
    QString touch(const QString& name)
    {
        QFile file(m_dir.filePath(name));
        // EXPECT and not ASSERT, since ASSERT returns without a value and this method returns a
        // string.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        // Must come after the file exists: canonicalFilePath is empty for a missing file. It also
        // resolves links, so the result still compares equal when the temporary folder is reached
        // through one.
        return QFileInfo(file.fileName()).canonicalFilePath();
    }

    QTemporaryDir m_dir;
};

TEST_F(RecentFilesTest, NewestFirstAndBounded)
{
    RecentFiles files(5);
    int changes = 0;
    QObject::connect(&files, &RecentFiles::changed, [&] { ++changes; });
    for (int i = 1; i <= 5; ++i)
        files.add(QStringLiteral("/p/%1.vnproj").arg(i));
    // The list goes from 5 4 3 2 1 to 3 5 4 2 1; adding 6 then pushes out 1, the oldest. Five
    // adds, this move and the sixth path make the 7 changes.
    files.add(QStringLiteral("/p/3.vnproj"));
    EXPECT_EQ(files.list().size(), 5) << "moving an entry drops nothing";
    EXPECT_EQ(files.list().first(), QStringLiteral("/p/3.vnproj"));
    files.add(QStringLiteral("/p/6.vnproj"));
    EXPECT_EQ(files.list(), QStringList({"/p/6.vnproj", "/p/3.vnproj", "/p/5.vnproj", "/p/4.vnproj", "/p/2.vnproj"}));
    EXPECT_EQ(changes, 7);

    EXPECT_FALSE(files.remove(QStringLiteral("/p/1.vnproj")));
    EXPECT_EQ(changes, 7);
    EXPECT_TRUE(files.remove(QStringLiteral("/p/./x/../3.vnproj"))) << "cleaned before comparing";
    files.clear();
    files.clear();
    EXPECT_EQ(changes, 9) << "clearing an empty list announces nothing";
}

TEST_F(RecentFilesTest, ExistingFileIsFoundThroughAnyPathToIt)
{
    const QString file = touch(QStringLiteral("Hall.vnproj"));
    // The folder has to exist for "sub/.." to be resolved on disk.
    QDir().mkpath(m_dir.filePath(QStringLiteral("sub")));
    RecentFiles files(5);
    files.add(file);
    files.add(m_dir.filePath(QStringLiteral("sub/../Hall.vnproj")));
    EXPECT_EQ(files.list(), QStringList({file}));

    files.setCaseSensitivity(Qt::CaseInsensitive);
    files.add(QStringLiteral("/p/Case.vnproj"));
    files.add(QStringLiteral("/P/CASE.vnproj"));
    EXPECT_EQ(files.list(), QStringList({"/P/CASE.vnproj", file})) << "the new text replaces the stored one";
}

TEST_F(RecentFilesTest, PersistentListSavesLoadsAndForgetsRemovedEntries)
{
    QStringList paths;
    // Prepending gives the order the list itself has: paths[0] is 5.vnproj and paths[4] is
    // 1.vnproj.
    for (int i = 1; i <= 5; ++i)
        paths.prepend(touch(QStringLiteral("%1.vnproj").arg(i)));
    {
        PersistentRecentFiles files(RecentKey, 5);
        for (int i = 1; i <= 5; ++i)
            files.add(m_dir.filePath(QStringLiteral("%1.vnproj").arg(i)));
        // Takes out 2.vnproj and 1.vnproj. Three entries remain, so the numbered keys 4 and 5 must
        // be gone from the store once the block has ended.
        files.remove(paths[3]);
        files.remove(paths[4]);
    }
    VersionedSettings& settings = VersionedSettings::instance();
    EXPECT_FALSE(settings.settings().contains(settings.currentGroup() + QLatin1Char('/') + RecentKey + "4"));
    EXPECT_FALSE(settings.settings().contains(settings.currentGroup() + QLatin1Char('/') + RecentKey + "5"));

    PersistentRecentFiles restarted(RecentKey, 5);
    restarted.load();
    EXPECT_EQ(restarted.list(), paths.mid(0, 3));

    // A deleted file and a value that is not a text are dropped at the next load.
    QFile::remove(paths[1]);
    // Key 3 held paths[2]; with paths[1] deleted from disk as well, only paths[0] survives the
    // load. Saving that one entry must then clear the leftover key 2.
    settings.setValue(RecentKey + QStringLiteral("3"), 42);
    PersistentRecentFiles again(RecentKey, 5);
    again.load();
    EXPECT_EQ(again.list(), QStringList({paths[0]}));
    again.save();
    EXPECT_FALSE(settings.settings().contains(settings.currentGroup() + QLatin1Char('/') + RecentKey + "2"));
}

TEST_F(RecentFilesTest, ModelShowsFileNamesOrTheBrowseRow)
{
    RecentFiles files(5);
    RecentFilesModel model(&files);
    // An empty list still gives one row, the browse row, which has an icon and an empty path.
    ASSERT_EQ(model.rowCount(), 1);
    const QModelIndex browse = model.index(0, 0);
    EXPECT_EQ(model.data(browse).toString(), QStringLiteral("Browse for an existing file..."));
    EXPECT_EQ(model.data(browse, Qt::DecorationRole).metaType(), QMetaType::fromType<QIcon>());
    EXPECT_EQ(model.data(browse, RecentFilesModel::PathRole).toString(), QString());
    model.setShowBrowse(false);
    EXPECT_EQ(model.rowCount(), 0);

    for (const char* name : {"/p/a.vnproj", "/p/b.vnproj", "/p/c.vnproj", "/p/d.vnproj"})
        files.add(QString::fromLatin1(name));
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("d.vnproj"));
    EXPECT_EQ(model.data(model.index(0, 0), RecentFilesModel::PathRole).toString(), QStringLiteral("/p/d.vnproj"));
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::DecorationRole).isValid());

    EXPECT_FALSE(model.data(model.index(0, 0), RecentFilesModel::FirstRowValueRole).isValid());
    EXPECT_TRUE(model.setData(model.index(0, 0), 7u, RecentFilesModel::FirstRowValueRole));
    EXPECT_EQ(model.data(model.index(0, 0), RecentFilesModel::FirstRowValueRole).toUInt(), 7u);
    // Only row 0 takes a value for this role.
    EXPECT_FALSE(model.setData(model.index(1, 0), 7u, RecentFilesModel::FirstRowValueRole));

    int changes = 0;
    QObject::connect(&files, &RecentFiles::changed, [&] { ++changes; });
    // Rows 1 and 2 are c and b, so d and a stay. Removal through the model leaves the changed
    // signal silent. A second call would reach row 2 of a list that now has two rows, and is
    // refused whole.
    EXPECT_TRUE(model.removeRows(1, 2));
    EXPECT_EQ(files.list(), QStringList({"/p/d.vnproj", "/p/a.vnproj"}));
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(model.removeRows(1, 2)) << "rows past the paths";
}

} // namespace
