/*
 * Exercises the file helpers on real files: cleaning names, copying and removing trees, reading
 * exact ranges and turning error codes into text. The fixture gives each of its tests a temporary
 * folder of its own, and its helpers take paths relative to that folder. Many tests put a link or
 * an existing file in the way and then check two things, the returned result and what is left on
 * disk, above all that nothing beyond a link was touched. One test also changes the current
 * folder, which is shared by the whole process.
 */
#include "os/file_system/file_system.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <fcntl.h>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "os/file_system/file_utils.h"

namespace file_system_test {

namespace fs = std::filesystem;

// A new fixture object is made for each test, so no test sees another's files; the folder is
// deleted along with m_root.
class FileSystemTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_root.isValid()); }

    QString path(const QString& relative) const { return m_root.filePath(relative); }

    // Creates the parent folders and replaces an existing file. A failed ASSERT here leaves only
    // this helper, not the calling test.
    void write(const QString& relative, const QByteArray& content)
    {
        const QString full = path(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(full).path()));
        QFile file(full);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Returns a marker text when the file cannot be opened, so that a file which is absent is not
    // mistaken for an empty one.
    QByteArray read(const QString& relative) const
    {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Stores the target text as given, so it may be relative or point to nothing. A relative
    // target is resolved from the link's own folder, not from the current one.
    void link(const QString& target, const QString& relative)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path(relative)).path()));
        fs::create_symlink(fs::path(target.toStdString()), fs::path(path(relative).toStdString()));
    }

    // Reads the stored text itself, without resolving it, so a relative link that was turned into
    // an absolute one would be noticed.
    static QString linkText(const QString& full) { return QString::fromStdString(fs::read_symlink(full.toStdString()).string()); }

    bool isLink(const QString& relative) const { return QFileInfo(path(relative)).isSymLink(); }
    // QFileInfo::exists() follows links and is false for a broken one, so the link itself has to
    // be asked about separately.
    bool exists(const QString& relative) const { return QFileInfo(path(relative)).exists() || isLink(relative); }

    // A tree with a hidden file and a sub-folder.
    void makeSourceTree()
    {
        write("src/a.txt", "alpha");
        write("src/.hidden", "secret");
        write("src/sub/c.txt", "charlie");
        ASSERT_TRUE(QDir().mkpath(path("src/empty")));
    }

    QTemporaryDir m_root;
};

// Runs a call with another current folder, where a relative path would land.
class CurrentFolder
{
public:
    // The old folder is saved in the initialiser, before the body changes it. The destructor
    // restores it, so a test that returns early does not leave later ones in a deleted folder.
    explicit CurrentFolder(const QString& folder) : m_previous(QDir::currentPath()) { QDir::setCurrent(folder); }
    ~CurrentFolder() { QDir::setCurrent(m_previous); }

private:
    QString m_previous;
};

} // namespace file_system_test

using file_system_test::FileSystemTest;

TEST(FileSystem, SanitiseFileName)
{
    struct Case
    {
        QString input;
        QChar replacement;
        QString expected;
        const char* checks;
    };
    // The expected results fix the order of the steps: control characters go first, then one
    // leading dot, then a name still made of dots is replaced. So ".." becomes "." and then "_",
    // while "..x" ends as ".x". Some literals are split because a hex escape takes in every hex
    // digit after it: "\x01d" would be one character.
    const Case cases[] = {
        {"a:b?.txt", '_', "a_b_.txt", "reserved characters are replaced"},
        {"\\/?|*^<>:\"", '_', "__________", "all ten reserved characters"},
        {"a/b", '-', "a-b", "the replacement is the caller's"},
        {".hidden", '_', "hidden", "one leading dot goes"},
        {"..x", '_', ".x", "only one leading dot goes"},
        {"/etc", '_', "_etc", "a leading slash is only replaced"},
        {"Fixture Ü 1.txt", '_', "Fixture Ü 1.txt", "ordinary names stay"},
        {"a\tb\nc\x01" "d\x7f" "e", '_', "abcde", "control characters are removed"},
        {QString("file") + QChar(0) + "name", '_', "filename", "a NUL is removed"},
        {"\x01.hidden", '_', "hidden", "control characters go before the leading dot"},
        {".", '_', "", "a lone dot"},
        {"..", '_', "_", "never the parent folder"},
        {"...", '_', "__", "never the current folder or its parent"},
        {"...", '.', "", "not even when the replacement is a dot"},
        {"", '_', "", "empty stays empty"},
    };
    for (const Case& c : cases) {
        QString name = c.input;
        // The name is both changed in place and returned, so the two are checked separately.
        const QString result = FileSystem::sanitiseFileName(name, c.replacement);
        EXPECT_EQ(result, c.expected) << c.checks;
        EXPECT_EQ(name, c.expected) << c.checks << ": changed in place";
    }
}

TEST(FileUtils, ErrorStringFollowsTheFileDeviceErrorCodes)
{
    struct Case
    {
        int code;
        const char* expected;
    };
    // 15 is the first number after CopyError, and -1 lies below NoError; both must give the
    // fallback text.
    const Case cases[] = {
        {QFileDevice::NoError, "No error occurred"},
        {QFileDevice::ReadError, "An error occurred when reading from the file"},
        {QFileDevice::OpenError, "The file could not be opened"},
        {QFileDevice::UnspecifiedError, "An unspecified error occurred"},
        {QFileDevice::RemoveError, "The file could not be removed"},
        {QFileDevice::PositionError, "The position in the file could not be changed"},
        {QFileDevice::PermissionsError, "The file could not be accessed"},
        {QFileDevice::CopyError, "The file could not be copied"},
        {15, "Unknown error"},
        {-1, "Unknown error"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileUtils::errorString(c.code), QString::fromUtf8(c.expected)) << "code " << c.code;
}

TEST_F(FileSystemTest, CopiesAFolderWithHiddenAndEmptyEntries)
{
    makeSourceTree();
    // The folder "out" does not exist yet, so the copy has to create the parents of its
    // destination too.
    EXPECT_TRUE(FileSystem::copyRecursively(path("src"), path("out/copy"), true));
    EXPECT_EQ(read("out/copy/a.txt"), "alpha");
    EXPECT_EQ(read("out/copy/.hidden"), "secret");
    EXPECT_EQ(read("out/copy/sub/c.txt"), "charlie");
    EXPECT_TRUE(QFileInfo(path("out/copy/empty")).isDir());
    EXPECT_EQ(read("src/a.txt"), "alpha") << "the source stays";
}

TEST_F(FileSystemTest, CopiesASingleFileButNeverOverAnExistingOne)
{
    write("one.txt", "new");
    write("taken.txt", "old");
    EXPECT_TRUE(FileSystem::copyRecursively(path("one.txt"), path("two.txt"), true));
    EXPECT_EQ(read("two.txt"), "new");
    EXPECT_FALSE(FileSystem::copyRecursively(path("one.txt"), path("taken.txt"), true));
    EXPECT_EQ(read("taken.txt"), "old");
    EXPECT_FALSE(FileSystem::copyRecursively(path("missing"), path("three"), true));
    EXPECT_FALSE(exists("three"));
}

TEST_F(FileSystemTest, AFailedEntryEndsTheCopyOnlyWhenStopOnErrorIsSet)
{
    makeSourceTree();
    write("dest/a.txt", "old");
    // The same name conflict gives false here and true for dest3 below: without stopOnError a
    // failed entry is skipped and not reported in the result. A caller who needs a complete copy
    // has to pass true.
    EXPECT_FALSE(FileSystem::copyRecursively(path("src"), path("dest"), true));

    EXPECT_TRUE(FileSystem::copyRecursively(path("src"), path("dest2/x"), false)) << "nothing fails here";
    write("dest3/a.txt", "old");
    EXPECT_TRUE(FileSystem::copyRecursively(path("src"), path("dest3"), false));
    EXPECT_EQ(read("dest3/a.txt"), "old");
    EXPECT_EQ(read("dest3/.hidden"), "secret");
    EXPECT_EQ(read("dest3/sub/c.txt"), "charlie");
}

TEST_F(FileSystemTest, CopiesLinksAsLinksAndNeverTheirTargets)
{
    write("outside/secret.txt", "outside");
    write("src/a.txt", "alpha");
    link(path("outside/secret.txt"), "src/absolute");
    // Relative to src, this leads to the same file as the absolute link. The copy must keep the
    // text as it is, not the resolved path.
    link("../outside/secret.txt", "src/relative");
    link(path("outside"), "src/folder");
    link(path("nowhere"), "src/broken");

    EXPECT_TRUE(FileSystem::copyRecursively(path("src"), path("dest"), true));
    EXPECT_EQ(read("dest/a.txt"), "alpha");
    for (const char* name : {"absolute", "relative", "folder", "broken"}) {
        const QString entry = QStringLiteral("dest/") + name;
        ASSERT_TRUE(isLink(entry)) << name;
        EXPECT_EQ(linkText(path(entry)), linkText(path(QStringLiteral("src/") + name))) << name;
    }
    // Had a link been followed while writing, new entries would have turned up in this folder.
    EXPECT_EQ(QDir(path("outside")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"secret.txt"});

    EXPECT_TRUE(FileSystem::copyRecursively(path("src/folder"), path("rootlink"), true));
    EXPECT_TRUE(isLink("rootlink")) << "a link given as the source is copied as a link too";
}

TEST_F(FileSystemTest, NeverCopiesThroughALinkInTheDestinationTree)
{
    write("src/sub/c.txt", "charlie");
    write("src/b.txt", "bravo");
    ASSERT_TRUE(QDir().mkpath(path("outside")));
    // The source has a real folder where the destination has a link. Merging the two would write
    // c.txt into "outside", so the whole sub-folder is left out while its neighbour b.txt is still
    // copied.
    link(path("outside"), "dest/sub");

    EXPECT_TRUE(FileSystem::copyRecursively(path("src"), path("dest"), false));
    EXPECT_FALSE(exists("outside/c.txt"));
    EXPECT_TRUE(isLink("dest/sub"));
    EXPECT_EQ(read("dest/b.txt"), "bravo");
}

TEST_F(FileSystemTest, CopyingAFolderIntoItselfEnds)
{
    write("src/a.txt", "alpha");
    write("src/sub/c.txt", "charlie");
    // The destination lies inside the source. A copy that listed src after creating src/copy could
    // find its own output and descend into it again and again.
    EXPECT_TRUE(FileSystem::copyRecursively(path("src"), path("src/copy"), true));
    EXPECT_EQ(read("src/copy/a.txt"), "alpha");
    EXPECT_EQ(read("src/copy/sub/c.txt"), "charlie");
    EXPECT_FALSE(exists("src/copy/copy"));
}

TEST_F(FileSystemTest, RemovesAFolderWithReadOnlyAndHiddenEntries)
{
    makeSourceTree();
    write("src/sub/locked.txt", "locked");
    ASSERT_TRUE(QFile::setPermissions(path("src/sub/locked.txt"), QFile::ReadOwner));
    write("alone.txt", "x");
    ASSERT_TRUE(QFile::setPermissions(path("alone.txt"), QFile::ReadOwner | QFile::ReadGroup));

    EXPECT_TRUE(FileSystem::removeRecursively(path("alone.txt"), false));
    EXPECT_FALSE(exists("alone.txt"));
    EXPECT_TRUE(FileSystem::removeRecursively(path("src"), false));
    EXPECT_FALSE(exists("src"));
    EXPECT_FALSE(FileSystem::removeRecursively(path("src"), false)) << "a missing path";
}

TEST_F(FileSystemTest, KeepFolderEmptiesTheFolderAndLeavesIt)
{
    makeSourceTree();
    EXPECT_TRUE(FileSystem::removeRecursively(path("src"), true));
    EXPECT_TRUE(QFileInfo(path("src")).isDir());
    // Hidden and System are named because the default filter of isEmpty() does not count such
    // entries, and a leftover .hidden would go unnoticed.
    EXPECT_TRUE(QDir(path("src")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

TEST_F(FileSystemTest, RemovesLinksAsLinksAndNeverTheirTargets)
{
    write("outside/keep.txt", "keep");
    write("outside/deeper/keep.txt", "keep");
    write("tree/a.txt", "alpha");
    link(path("outside"), "tree/folder");
    link(path("outside/keep.txt"), "tree/sub/file");
    link(path("nowhere"), "tree/broken");
    link(path("outside"), "rootlink");

    // Deleting through any of the three links would reach "outside" or fail on the broken one;
    // only the links themselves may go.
    EXPECT_TRUE(FileSystem::removeRecursively(path("tree"), false));
    EXPECT_FALSE(exists("tree"));
    EXPECT_TRUE(FileSystem::removeRecursively(path("rootlink"), false));
    EXPECT_FALSE(exists("rootlink"));
    EXPECT_EQ(read("outside/keep.txt"), "keep");
    EXPECT_EQ(read("outside/deeper/keep.txt"), "keep");
}

TEST_F(FileSystemTest, ReadsExactlyTheRangeAskedOrFails)
{
    QByteArray content;
    // Each byte equals its offset, so data read from a wrong position would differ from the
    // expected slice.
    for (int i = 0; i < 100; ++i)
        content.append(char(i));
    write("data.bin", content);
    const int fd = ::open(QFile::encodeName(path("data.bin")).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);

    char buffer[16] = {};
    // Ends exactly at the last byte: 90 + 10 = 100, the size of the file.
    EXPECT_TRUE(FileSystem::readFullyAt(fd, buffer, 10, 90));
    EXPECT_EQ(QByteArray(buffer, 10), content.mid(90, 10));
    // An empty range succeeds even at offset 500, far past the end, since there is nothing to
    // read.
    EXPECT_TRUE(FileSystem::readFullyAt(fd, buffer, 0, 500));
    // A range past the end is a failure, not a shorter read.
    EXPECT_FALSE(FileSystem::readFullyAt(fd, buffer, 11, 90));
    EXPECT_FALSE(FileSystem::readFullyAt(fd, buffer, 1, 100));
    ::close(fd);

    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // A pipe has no positions to read from, so this covers an error from the system and not just a
    // range that is too long.
    EXPECT_FALSE(FileSystem::readFullyAt(pipeEnds[0], buffer, 1, 0));
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

TEST_F(FileSystemTest, RelativePathsAreRefusedAndReported)
{
    write("work/victim.txt", "still here");
    write("work/folder/inner.txt", "still here");
    // Makes "work" the current folder, so a relative path that was accepted would hit the files
    // created above. It is destroyed before the fixture, so the old folder is back before the
    // temporary one is deleted.
    const file_system_test::CurrentFolder current(path("work"));

    testing::internal::CaptureStderr();
    EXPECT_FALSE(FileSystem::removeRecursively("victim.txt", false));
    EXPECT_FALSE(FileSystem::removeRecursively("", true));
    EXPECT_FALSE(FileSystem::copyRecursively("folder", path("copy"), true));
    // Here only the destination is relative; both ends have to be absolute. An accepted "copy"
    // would land in work/copy, which is checked below.
    EXPECT_FALSE(FileSystem::copyRecursively(path("work/folder"), "copy", true));
    const std::string output = testing::internal::GetCapturedStderr();

    EXPECT_EQ(read("work/victim.txt"), "still here");
    EXPECT_EQ(read("work/folder/inner.txt"), "still here");
    EXPECT_FALSE(exists("copy"));
    EXPECT_FALSE(exists("work/copy"));
    // The line number is left open, so that edits to the source do not break the test; the report
    // names the file that refused the path.
    EXPECT_THAT(output, testing::ContainsRegex("Error Tried to delete non-absolute path victim.txt at line [0-9]+ in file .*file_system.cpp\n"));
    EXPECT_THAT(output, testing::HasSubstr("Error Tried to copy non-absolute path folder at line"));
    EXPECT_THAT(output, testing::HasSubstr("Error Tried to copy non-absolute path copy at line"));
}
