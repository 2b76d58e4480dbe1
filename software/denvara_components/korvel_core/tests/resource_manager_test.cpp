/*
 * Checks the table that maps UUIDs to resource files, from taking a file in to copying it into a
 * project folder, packing it into an archive and resolving its path again. The tests write small
 * files into a temporary folder, hand them to a ResourceManager through importFile, addResource or
 * scanFolder, and read the entries back with find. Uses are counted per bit, and copying and
 * packing choose entries by a mask of those bits, so the tests that copy or pack set a use first.
 * The packed archive is built in memory and read back through libarchive directly, which keeps the
 * check apart from the class that wrote it.
 */
#include "io/resource_manager.h"

#include <archive.h>
#include <archive_entry.h>

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include "core/progress_handler.h"
#include "io/file_archive.h"

namespace resource_manager_test {

const QUuid UuidA = QUuid::fromString(QStringLiteral("{11111111-2222-4333-8444-555555555555}"));
const QUuid UuidB = QUuid::fromString(QStringLiteral("{aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee}"));

// Entry names and contents of a tar.gz, read straight through libarchive.
std::map<std::string, QByteArray> entriesOf(const QByteArray& bytes)
{
    std::map<std::string, QByteArray> entries;
    struct archive* handle = archive_read_new();
    archive_read_support_filter_all(handle);
    archive_read_support_format_all(handle);
    // libarchive reads from the caller's buffer without copying it, so the bytes must stay alive
    // until the handle is freed. If the open fails, the map stays empty.
    if (archive_read_open_memory(handle, bytes.constData(), size_t(bytes.size())) == ARCHIVE_OK) {
        struct archive_entry* entry = nullptr;
        // Anything but ARCHIVE_OK ends the loop, an error as well as the end of the archive, so a
        // damaged archive shows up as missing entries.
        while (archive_read_next_header(handle, &entry) == ARCHIVE_OK) {
            QByteArray data;
            char buffer[4096];
            la_ssize_t count = 0;
            // The count is 0 at the end of an entry and negative on failure; both stop the loop,
            // and an entry without content is stored as an empty array.
            while ((count = archive_read_data(handle, buffer, sizeof buffer)) > 0)
                data.append(buffer, qsizetype(count));
            entries[archive_entry_pathname(entry)] = data;
        }
    }
    archive_read_free(handle);
    return entries;
}

class ResourceManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Creates missing parent folders, replaces a file that is already there, and returns the full
    // path.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // An ASSERT macro returns without a value, so it would not compile in a function that
        // returns a QString.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The destructor closes the file on return, so its bytes are written out before the caller
        // reads them.
        return path;
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

TEST_F(ResourceManagerTest, FingerprintIsMd5OfTheFirstMibAndTheSizeText)
{
    // Hand-checked: MD5 over the bytes "hello" and then the text "5".
    QByteArray bytes = "hello";
    QBuffer device(&bytes);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    EXPECT_EQ(ResourceManager::fingerprint(device), QCryptographicHash::hash("hello5", QCryptographicHash::Md5));

    const QByteArray big(3 * 1024 * 1024, 'x');
    QByteArray laterChange = big;
    // The change lies at offset 2 MiB, outside the hashed first MiB, and leaves the size as it
    // was.
    laterChange[2 * 1024 * 1024] = 'y';
    const QString original = write(QStringLiteral("big.bin"), big);
    const QString changedLate = write(QStringLiteral("late.bin"), laterChange);
    // One byte more changes just the size text, from 3145728 to 3145729, which is enough for
    // another fingerprint.
    const QString longer = write(QStringLiteral("longer.bin"), big + 'x');
    EXPECT_EQ(ResourceManager::fingerprintFile(original), ResourceManager::fingerprintFile(changedLate))
        << "files that agree in their first MiB and their size";
    EXPECT_NE(ResourceManager::fingerprintFile(original), ResourceManager::fingerprintFile(longer));
    // The size that is hashed is that of the whole file, not of the 1 MiB taken from it.
    EXPECT_EQ(ResourceManager::fingerprintFile(original),
              QCryptographicHash::hash(big.left(1024 * 1024) + QByteArray::number(big.size()), QCryptographicHash::Md5));
    EXPECT_TRUE(ResourceManager::fingerprintFile(path(QStringLiteral("missing"))).isEmpty());
}

TEST_F(ResourceManagerTest, ImportingTheSameContentTwiceSharesOneResource)
{
    ResourceManager table;
    const QString first = write(QStringLiteral("a/plan.png"), "picture");
    const QString second = write(QStringLiteral("b/copy.png"), "picture");
    const QUuid uuid = table.importFile(first);
    EXPECT_FALSE(uuid.isNull());
    // The second import adds no entry: it finds the content under the first UUID, and the path
    // stays that of the first file.
    EXPECT_EQ(table.importFile(second), uuid);
    EXPECT_EQ(table.entries().size(), 1u);
    EXPECT_EQ(table.resourcePath(uuid), first);
    EXPECT_EQ(table.findByContent(second), uuid);
    EXPECT_TRUE(table.findByContent(write(QStringLiteral("other.png"), "other")).isNull());
}

TEST_F(ResourceManagerTest, EqualFingerprintsWithOtherContentStayApart)
{
    // Both share their first MiB and their size, so only the whole contents tell them apart.
    QByteArray bytes(1024 * 1024 + 10, 'm');
    const QString first = write(QStringLiteral("clip1.mov"), bytes);
    // The last byte has index 1048585, beyond the 1048576 bytes that the fingerprint covers.
    bytes[bytes.size() - 1] = 'n';
    const QString second = write(QStringLiteral("clip2.mov"), bytes);
    ASSERT_EQ(ResourceManager::fingerprintFile(first), ResourceManager::fingerprintFile(second));

    ResourceManager table;
    const QUuid a = table.importFile(first);
    const QUuid b = table.importFile(second);
    EXPECT_NE(a, b);
    EXPECT_EQ(table.findByContent(second), b);
    EXPECT_EQ(table.addResource(ResourceUsage::MediaClips, a, second).status, ResourceManager::Conflict)
        << "a UUID whose file is replaced by one of the same fingerprint but other content";
}

TEST_F(ResourceManagerTest, UnreadableFilesAreNeverTreatedAsOne)
{
    ResourceManager table;
    // A file that cannot be read still gets an entry, with an empty fingerprint. Two empty
    // fingerprints are equal, so they must not count as a match, or different missing files would
    // share one UUID.
    const QUuid a = table.importFile(path(QStringLiteral("gone1.png")));
    const QUuid b = table.importFile(path(QStringLiteral("gone2.png")));
    EXPECT_NE(a, b) << "no content to compare";
    EXPECT_TRUE(table.find(a)->fingerprint.isEmpty());
    EXPECT_TRUE(table.findByContent(path(QStringLiteral("gone1.png"))).isNull());
}

// The first argument of addResource is a set of usage bits. A null UUID gives Known and a missing
// file Unreadable, and neither leaves an entry, unlike importFile, which records a missing file
// too.
TEST_F(ResourceManagerTest, AddResourceStatuses)
{
    ResourceManager table;
    const QString image = write(QStringLiteral("bg.png"), "image");
    const QString sameImage = write(QStringLiteral("bg-copy.png"), "image");
    const QString changed = write(QStringLiteral("bg2.png"), "changed");

    EXPECT_EQ(table.addResource(2, QUuid(), image).status, ResourceManager::Known) << "null UUID";
    EXPECT_EQ(table.addResource(2, UuidA, path(QStringLiteral("nope"))).status, ResourceManager::Unreadable);
    EXPECT_TRUE(table.isEmpty());

    const auto added = table.addResource(2, UuidA, image);
    EXPECT_EQ(added.status, ResourceManager::Added);
    EXPECT_EQ(added.uuid, UuidA);
    EXPECT_EQ(table.find(UuidA)->usageFlags, 2u);
    // Another path with the same content is the same resource, so the usage bits are merged: 2 | 4
    // = 6.
    EXPECT_EQ(table.addResource(4, UuidA, sameImage).status, ResourceManager::Known);
    EXPECT_EQ(table.find(UuidA)->usageFlags, 6u);
    EXPECT_EQ(table.addResource(4, UuidA, changed).status, ResourceManager::Conflict);
    EXPECT_EQ(table.resourcePath(UuidA), image) << "the table keeps the first file";
    EXPECT_TRUE(table.resourcePath(UuidB).isEmpty());
}

// Each usage bit has its own counter, indexed by the bit's position: use 4 is 1 << 2 and is
// counted in useCounts[2]. The bit in usageFlags is cleared when the last use is released.
TEST_F(ResourceManagerTest, UseCounting)
{
    ResourceManager table;
    table.addResource(0, UuidA, write(QStringLiteral("clip.mov"), "clip"));
    table.setResourceUse(UuidA, 4, false);
    EXPECT_EQ(table.find(UuidA)->useCounts[2], 0u) << "a counter at 0 stays 0";
    EXPECT_FALSE(table.hasUse(UuidA, 4));

    table.setResourceUse(UuidA, 4, true);
    table.setResourceUse(UuidA, 4, true);
    table.setResourceUse(UuidA, 4, false);
    EXPECT_EQ(table.find(UuidA)->useCounts[2], 1u);
    EXPECT_EQ(table.find(UuidA)->usageFlags, 4u) << "two uses and one release keep the bit";
    // One matching bit of the mask is enough; bit 128 has no use here.
    EXPECT_TRUE(table.hasUse(UuidA, 4 | 128));
    EXPECT_FALSE(table.hasUse(UuidA, 2));
    table.setResourceUse(UuidA, 4, false);
    EXPECT_EQ(table.find(UuidA)->usageFlags, 0u);

    table.setResourceUse(UuidB, 4, true); // unknown: nothing
    table.setResourceUse(QUuid(), 4, true);
    EXPECT_EQ(table.entries().size(), 1u);
}

TEST_F(ResourceManagerTest, ArchiveNames)
{
    struct Row
    {
        QString file;
        QString expected;
    };
    const QString braced = UuidA.toString(QUuid::WithBraces);
    const Row rows[] = {
        {QStringLiteral("/x/plan.png"), braced + QStringLiteral(".png")},
        {QStringLiteral("/x/clip.tar.gz"), braced + QStringLiteral(".tar.gz")},
        {QStringLiteral("/x/noext"), braced},
        {QStringLiteral("/x/pic.") + QString::fromUtf16(u"\u56fe\u7247"), braced},
        {QStringLiteral("/x/a.j\u00e9g"), braced + QStringLiteral(".j\u00e9g")},
        {QStringLiteral("/x.d/file"), braced},
    };
    for (const Row& row : rows) {
        ResourceEntry entry;
        entry.uuid = UuidA;
        entry.externalPath = row.file;
        EXPECT_EQ(entry.archiveName(), row.expected) << row.file.toStdString();
    }
}

TEST_F(ResourceManagerTest, ScanFolderKnowsFilesNamedByUuid)
{
    const QString folder = path(QStringLiteral("resources"));
    // The scan takes a UUID with or without braces, and a suffix after it, even a double one.
    write(QStringLiteral("resources/") + UuidA.toString(QUuid::WithBraces) + QStringLiteral(".png.bak"), "a");
    write(QStringLiteral("resources/") + UuidB.toString(QUuid::WithoutBraces) + QStringLiteral(".jpg"), "b");
    write(QStringLiteral("resources/notes.txt"), "not a resource");
    // A folder is no resource even when its name is a UUID; the count of two below depends on its
    // being skipped.
    QDir().mkpath(folder + QStringLiteral("/") + QUuid::createUuid().toString());

    ResourceManager table;
    // The trailing slash must not lead to a doubled separator in the stored paths.
    table.scanFolder(folder + QStringLiteral("/"));
    ASSERT_EQ(table.entries().size(), 2u);
    const ResourceEntry* a = table.find(UuidA);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->inFolder);
    EXPECT_TRUE(a->externalPath.isEmpty());
    EXPECT_EQ(a->folderPath, QDir::cleanPath(folder + QStringLiteral("/") + UuidA.toString() + QStringLiteral(".png.bak")));
    EXPECT_EQ(a->archiveName(), UuidA.toString() + QStringLiteral(".png.bak")) << "both suffixes kept";
    EXPECT_EQ(a->fingerprint, ResourceManager::fingerprintFile(a->folderPath));
    EXPECT_NE(table.find(UuidB), nullptr);

    table.scanFolder(folder);
    EXPECT_EQ(table.entries().size(), 2u) << "known UUIDs are ignored";
}

TEST_F(ResourceManagerTest, CopyUsedIntoFolderAndRebase)
{
    ResourceManager table;
    const QString used = write(QStringLiteral("ext/used.png"), "used");
    const QString unused = write(QStringLiteral("ext/unused.png"), "unused");
    table.addResource(2, UuidA, used);
    table.setResourceUse(UuidA, 2, true);
    table.addResource(64, UuidB, unused);
    table.setResourceUse(UuidB, 64, true);

    // Nothing has created this folder yet, so the copying has to make it, its parent included.
    const QString folder = path(QStringLiteral("work/resources"));
    // The mask is 6: 6 & 2 is not 0, so UuidA is copied, while 6 & 64 is 0 and UuidB stays
    // external. A successful copy clears externalPath, and folderPath becomes the place of the
    // file.
    EXPECT_TRUE(table.copyUsedIntoFolder(folder, 2 | 4));
    const ResourceEntry* a = table.find(UuidA);
    EXPECT_TRUE(a->inFolder);
    EXPECT_TRUE(a->externalPath.isEmpty());
    EXPECT_EQ(a->folderPath, folder + QStringLiteral("/") + UuidA.toString() + QStringLiteral(".png"));
    EXPECT_TRUE(QFile::exists(a->folderPath));
    EXPECT_TRUE(QFile::exists(used)) << "the external file stays";
    EXPECT_FALSE(table.find(UuidB)->inFolder) << "outside the mask";
    EXPECT_EQ(table.find(UuidB)->externalPath, unused);

    // Rewrites the stored folder paths. One argument ends in a slash and the other does not, yet
    // the result has single separators.
    table.rebaseFolderPaths(path(QStringLiteral("work")), path(QStringLiteral("moved/")));
    EXPECT_EQ(table.find(UuidA)->folderPath,
              path(QStringLiteral("moved/resources/")) + UuidA.toString() + QStringLiteral(".png"));
    EXPECT_EQ(table.find(UuidB)->externalPath, unused) << "external files are untouched";

    // A later save with another mask marks the folder copy as not current.
    table.copyUsedIntoFolder(folder, 64);
    // The flag follows the latest mask, not whether a file is there: 64 & 2 is 0, so it is
    // cleared.
    EXPECT_FALSE(table.find(UuidA)->inFolder);
}

TEST_F(ResourceManagerTest, RebaseMovesEveryFolderCopyOfTheOldFolderOnly)
{
    ResourceManager table;
    const QUuid other = QUuid::createUuid();
    write(QStringLiteral("{p}/resources/") + UuidA.toString(), "a");
    const QString notCurrent = write(QStringLiteral("{p}/resources/") + UuidB.toString(), "b");
    // This name starts with the same characters as "{p}", so comparing plain text prefixes without
    // a separator would move its path as well.
    const QString sibling = write(QStringLiteral("{p}-x/resources/") + other.toString(), "c");
    table.scanFolder(path(QStringLiteral("{p}/resources")));
    table.scanFolder(path(QStringLiteral("{p}-x/resources")));
    // The scan has already recorded this file, so the call meets a known entry. Its use of 64 then
    // falls outside the mask 2, which clears inFolder but must not keep the path from being
    // rebased.
    table.addResource(64, UuidB, notCurrent);
    table.setResourceUse(UuidB, 64, true);
    table.copyUsedIntoFolder(path(QStringLiteral("{p}/resources")), 2);
    ASSERT_FALSE(table.find(UuidB)->inFolder) << "a copy that the last mask left out";

    table.rebaseFolderPaths(path(QStringLiteral("{p}")), path(QStringLiteral("{q}")));
    EXPECT_EQ(table.find(UuidA)->folderPath, path(QStringLiteral("{q}/resources/")) + UuidA.toString());
    EXPECT_EQ(table.find(UuidB)->folderPath, path(QStringLiteral("{q}/resources/")) + UuidB.toString())
        << "its old place goes away with the old folder";
    EXPECT_EQ(table.find(other)->folderPath, sibling) << "a folder whose name only starts alike";
}

TEST_F(ResourceManagerTest, CopyFailureKeepsTheExternalFile)
{
    ResourceManager table;
    const QString image = write(QStringLiteral("img.png"), "img");
    table.addResource(2, UuidA, image);
    table.setResourceUse(UuidA, 2, true);
    // Removed after addResource, which would answer Unreadable for a missing file and leave no
    // entry to copy.
    QFile::remove(image);
    EXPECT_FALSE(table.copyUsedIntoFolder(path(QStringLiteral("res")), 2));
    // A failed copy must leave the entry as it was, or the table would lose the path it knows.
    EXPECT_EQ(table.find(UuidA)->externalPath, image);
    EXPECT_FALSE(table.find(UuidA)->inFolder);
}

// A use inside the mask 4 packs a resource, the first UUID set packs one whatever its uses, and
// the second set keeps the entry in the archive but leaves it empty.
TEST_F(ResourceManagerTest, PacksUsedAlwaysIncludedAndOmittedResources)
{
    ResourceManager table;
    table.addResource(4, UuidA, write(QStringLiteral("clip.mov"), "clip bytes"));
    table.setResourceUse(UuidA, 4, true);
    table.addResource(32, UuidB, write(QStringLiteral("station.qml"), "station"));
    table.setResourceUse(UuidB, 32, true);
    const QUuid unusedUuid = table.importFile(write(QStringLiteral("unused.png"), "png"));

    QByteArray bytes;
    QBuffer device(&bytes);
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    FileArchive archive;
    ASSERT_TRUE(archive.open(FileArchive::Write, &device, FileArchive::TarGzip));
    QString error;
    ProgressHandler& progress = nullProgressHandler();
    ASSERT_TRUE(table.packResources(archive, QStringLiteral("resources"), 4, {unusedUuid}, {UuidA}, &progress, &error))
        << error.toStdString();
    // Closing writes the end of the archive, so the buffer is complete only after it.
    ASSERT_TRUE(archive.close());

    const auto entries = entriesOf(bytes);
    const std::string a = "resources/" + UuidA.toString().toStdString() + ".mov";
    const std::string unused = "resources/" + unusedUuid.toString().toStdString() + ".png";
    ASSERT_EQ(entries.size(), 2u) << "the station resource's use lies outside the mask";
    EXPECT_EQ(entries.at(a), QByteArray()) << "content omitted";
    EXPECT_EQ(entries.at(unused), QByteArray("png")) << "always included";
}

TEST_F(ResourceManagerTest, PackingFailsWithTheReasonWhenAResourceCannotBeAdded)
{
    ResourceManager table;
    const QString clip = write(QStringLiteral("clip.mov"), "clip");
    table.addResource(4, UuidA, clip);
    table.setResourceUse(UuidA, 4, true);
    QFile::remove(clip);

    QByteArray bytes;
    QBuffer device(&bytes);
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    FileArchive archive;
    ASSERT_TRUE(archive.open(FileArchive::Write, &device, FileArchive::TarGzip));
    QString error;
    // The progress pointer may be null. The reason comes back through the last argument and names
    // the file as well as what is wrong with it.
    EXPECT_FALSE(table.packResources(archive, QStringLiteral("resources/"), 4, {}, {}, nullptr, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("clip.mov"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("does not exist"))) << error.toStdString();
    archive.close();
}

TEST_F(ResourceManagerTest, CopiesKeepTheirOwnTable)
{
    ResourceManager table;
    table.addResource(2, UuidA, write(QStringLiteral("a.png"), "a"));
    // The copy needs lookup indexes of its own: one that still pointed into the source table would
    // make the changes below show up there.
    ResourceManager copy = table;
    copy.setResourceUse(UuidA, 2, true);
    copy.importFile(write(QStringLiteral("b.png"), "b"));
    EXPECT_EQ(table.entries().size(), 1u);
    EXPECT_FALSE(table.hasUse(UuidA, 2));
    EXPECT_TRUE(copy.hasUse(UuidA, 2));
    EXPECT_EQ(copy.find(UuidA)->uuid, UuidA) << "the copy's indexes point into its own entries";
}

// Files named by a project are opened only inside its resource folders.
TEST_F(ResourceManagerTest, ResolvedPathStaysInsideTheResourceFolders)
{
    const QString folder = path(QStringLiteral("work/resources"));
    const QString copy = write(QStringLiteral("work/resources/") + UuidA.toString() + QStringLiteral(".mp4"), "a");
    const QString outside = write(QStringLiteral("secret.txt"), "secret");
    const QUuid linked = QUuid::fromString(QStringLiteral("{22222222-2222-4333-8444-555555555555}"));
    // The link has a proper resource name, so refusing it has to depend on where it leads.
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/") + linked.toString() + QStringLiteral(".mp4")));
    const QUuid linkedFolder = QUuid::fromString(QStringLiteral("{33333333-2222-4333-8444-555555555555}"));
    QDir().mkpath(path(QStringLiteral("elsewhere")));
    write(QStringLiteral("elsewhere/") + linkedFolder.toString() + QStringLiteral(".mp4"), "c");

    ResourceManager table;
    table.scanFolder(folder);
    // A resource that a project object names by its own path: absolute, or climbing out.
    const QUuid named = QUuid::fromString(QStringLiteral("{44444444-2222-4333-8444-555555555555}"));
    const QUuid climbing = QUuid::fromString(QStringLiteral("{55555555-2222-4333-8444-555555555555}"));
    // How a path came in matters: one outside the resource folders is refused when addResource
    // took it, and accepted when importFile did.
    table.addResource(ResourceUsage::MediaClips, named, outside);
    // Two steps up from work/resources lead to secret.txt in the temporary folder, although the
    // text of the path begins with the resource folder.
    table.addResource(ResourceUsage::MediaClips, climbing, folder + QStringLiteral("/../../secret.txt"));
    const QString picked = write(QStringLiteral("picked/clip.mp4"), "picked");
    const QUuid imported = table.importFile(picked);

    struct Row
    {
        const char* what;
        QUuid uuid;
        QString expected;
    };
    // The folder copy is expected in canonical form, since the temporary folder may itself be
    // reached through a link. The picked file comes back as it was given.
    const Row rows[] = {
        {"a folder copy", UuidA, QFileInfo(copy).canonicalFilePath()},
        {"a link in the folder to a file outside", linked, QString()},
        {"an absolute path from the project", named, QString()},
        {"a path with .. from the project", climbing, QString()},
        {"a file the user picked", imported, picked},
        {"an unknown resource", UuidB, QString()},
    };
    for (const Row& row : rows) {
        QString error;
        EXPECT_EQ(table.resolvedPath(row.uuid, &error), row.expected) << row.what;
        // An error text must come with an empty path, and a resolved path without one.
        EXPECT_EQ(error.isEmpty(), !row.expected.isEmpty()) << row.what << ": " << error.toStdString();
    }

    // A resource folder reached through a link to another folder is no resource folder.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("elsewhere")), path(QStringLiteral("linked"))));
    // A second table, so that the link is the one folder it was given and the first table's
    // folders play no part.
    ResourceManager throughLink;
    throughLink.scanFolder(path(QStringLiteral("linked")));
    ASSERT_NE(throughLink.find(linkedFolder), nullptr);
    // The result is the canonical path under "elsewhere", not the one through the link.
    EXPECT_EQ(throughLink.resolvedPath(linkedFolder), QFileInfo(path(QStringLiteral("elsewhere/")) + linkedFolder.toString() + QStringLiteral(".mp4")).canonicalFilePath())
        << "the folder itself was given, so its files are the project's";

    // After the working folder moves, its copies resolve in the new place only.
    QDir().rename(path(QStringLiteral("work")), path(QStringLiteral("moved")));
    // The folder is renamed on disk before this, as a canonical path can be formed only for a file
    // that exists.
    table.rebaseFolderPaths(path(QStringLiteral("work")), path(QStringLiteral("moved")));
    EXPECT_EQ(table.resolvedPath(UuidA),
              QFileInfo(path(QStringLiteral("moved/resources/")) + UuidA.toString() + QStringLiteral(".mp4")).canonicalFilePath());
}

} // namespace resource_manager_test
