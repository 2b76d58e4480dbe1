#include "io/file_archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include "../fuzz/gzip_members_fuzz_input.h"
#include "deflated_bytes.h"
#include "folder_write_watch.h"
#include "io/file_archive_held.h"
#include "io/gzip_members.h"

namespace file_archive_test {

// Bytes in front of the archive, as a project file header would be.
const QByteArray Prefix = QByteArray("Dolk\x00\x04 twenty-nine header bytes", 29);

struct Listed
{
    std::string name;
    int type = 0;
    unsigned perm = 0;
    int64_t size = 0;
    QByteArray data;
};

// Every entry of an archive, read straight through libarchive without FileArchive.
std::vector<Listed> listEntries(const QByteArray& bytes)
{
    std::vector<Listed> listed;
    struct archive* handle = archive_read_new();
    archive_read_support_filter_all(handle);
    archive_read_support_format_all(handle);
    if (archive_read_open_memory(handle, bytes.constData(), size_t(bytes.size())) != ARCHIVE_OK) {
        archive_read_free(handle);
        return listed;
    }
    struct archive_entry* entry = nullptr;
    while (archive_read_next_header(handle, &entry) == ARCHIVE_OK) {
        Listed item;
        item.name = archive_entry_pathname(entry);
        item.type = int(archive_entry_filetype(entry));
        item.perm = unsigned(archive_entry_perm(entry));
        item.size = archive_entry_size(entry);
        char buffer[4096];
        la_ssize_t count = 0;
        while ((count = archive_read_data(handle, buffer, sizeof buffer)) > 0)
            item.data.append(buffer, int(count));
        listed.push_back(item);
    }
    archive_read_free(handle);
    return listed;
}

struct HostileEntry
{
    std::string name;
    unsigned type = AE_IFREG;
    unsigned perm = 0644;
    QByteArray data;
    std::string linkTarget;
    bool hardLink = false;
};

// A tar.gz made by libarchive itself, holding whatever entries a hostile archive could; a
// plain tar when not gzip.
QByteArray hostileArchive(const std::vector<HostileEntry>& entries, bool gzip = true)
{
    size_t room = size_t(1) << 20;
    for (const HostileEntry& item : entries)
        room += size_t(item.data.size()) + 2048;
    std::vector<char> buffer(room);
    size_t used = 0;
    struct archive* handle = archive_write_new();
    if (gzip)
        archive_write_add_filter_gzip(handle);
    archive_write_set_format_pax_restricted(handle);
    archive_write_open_memory(handle, buffer.data(), buffer.size(), &used);
    for (const HostileEntry& item : entries) {
        struct archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, item.name.c_str());
        archive_entry_set_filetype(entry, item.type);
        archive_entry_set_perm(entry, item.perm);
        archive_entry_set_size(entry, item.data.size());
        if (item.hardLink)
            archive_entry_set_hardlink(entry, item.linkTarget.c_str());
        else if (!item.linkTarget.empty())
            archive_entry_set_symlink(entry, item.linkTarget.c_str());
        archive_write_header(handle, entry);
        if (!item.data.isEmpty())
            archive_write_data(handle, item.data.constData(), size_t(item.data.size()));
        archive_entry_free(entry);
    }
    archive_write_close(handle);
    archive_write_free(handle);
    return QByteArray(buffer.data(), qsizetype(used));
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The bytes a gzip file unpacks to, member after member, and how many members it holds;
// an empty result when the data are not whole gzip members.
QByteArray gunzipMembers(const QByteArray& packed, int* memberCount = nullptr)
{
    QByteArray out;
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 16) != Z_OK)
        return QByteArray();
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    stream.avail_in = uInt(packed.size());
    int members = 0;
    char buffer[65536];
    while (stream.avail_in > 0) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        const int result = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        if (result == Z_STREAM_END) {
            ++members;
            inflateReset(&stream);
        } else if (result != Z_OK) {
            inflateEnd(&stream);
            return QByteArray();
        }
    }
    inflateEnd(&stream);
    if (memberCount)
        *memberCount = members;
    return out;
}

// Text of made-up words, different all through and compressible as a project's data is.
using gzip_members_fuzz::wordText;

class FileArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_source = m_dir.filePath(QStringLiteral("source"));
        m_target = m_dir.filePath(QStringLiteral("target"));
        QDir().mkpath(m_source);
        QDir().mkpath(m_target);
    }

    // The source tree: a file, a hidden file, a nested file, an empty folder.
    void makeSourceTree()
    {
        writeFile(m_source + QStringLiteral("/a.txt"), "alpha");
        writeFile(m_source + QStringLiteral("/.hidden"), "hidden");
        writeFile(m_source + QStringLiteral("/sub/deep/b.bin"), QByteArray(10000, 'b'));
        QDir().mkpath(m_source + QStringLiteral("/empty"));
    }

    // Packs behind the prefix into a buffer and returns all its bytes.
    QByteArray pack(int kind, const std::function<void(FileArchive&)>& add, int compression = 0)
    {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        buffer.write(Prefix);
        FileArchive archive;
        EXPECT_TRUE(archive.open(FileArchive::Write, &buffer, kind, compression)) << FileArchive::lastError();
        add(archive);
        EXPECT_TRUE(archive.close());
        return buffer.data();
    }

    // Packs the source folder in gzip members, reusing and then refilling the cache; no
    // prefix, so that other programs can read the result as it stands.
    QByteArray packInMembers(GzipMemberCache& cache, FileArchive* used = nullptr)
    {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        FileArchive local;
        FileArchive& archive = used ? *used : local;
        archive.setMemberPacking(&cache);
        EXPECT_TRUE(archive.open(FileArchive::Write, &buffer, FileArchive::TarGzip)) << FileArchive::lastError();
        EXPECT_TRUE(archive.addPath(m_source, QStringLiteral("archive.dolk")));
        EXPECT_TRUE(archive.close());
        return buffer.data();
    }

    QByteArray packInOneStream()
    {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        FileArchive archive;
        EXPECT_TRUE(archive.open(FileArchive::Write, &buffer, FileArchive::TarGzip));
        EXPECT_TRUE(archive.addPath(m_source, QStringLiteral("archive.dolk")));
        EXPECT_TRUE(archive.close());
        return buffer.data();
    }

    bool unpack(const QByteArray& bytes, int kind, FileArchive* configured = nullptr)
    {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        buffer.seek(Prefix.size());
        FileArchive local;
        FileArchive& archive = configured ? *configured : local;
        if (!archive.open(FileArchive::Read, &buffer, kind))
            return false;
        const bool ok = archive.extractAll(m_target);
        archive.close();
        return ok;
    }

    QTemporaryDir m_dir;
    QString m_source;
    QString m_target;
};

TEST_F(FileArchiveTest, EveryKindRoundTripsBehindAHeader)
{
    makeSourceTree();
    for (int kind : {FileArchive::TarGzip, FileArchive::Tar, FileArchive::Zip, FileArchive::SevenZip}) {
        SCOPED_TRACE(kind);
        QDir(m_target).removeRecursively();
        QDir().mkpath(m_target);
        const QByteArray bytes = pack(kind, [&](FileArchive& archive) {
            EXPECT_TRUE(archive.addPath(m_source, QStringLiteral("tree")));
            EXPECT_TRUE(archive.addData("in memory", QStringLiteral("notes/data.txt")));
            EXPECT_TRUE(archive.addEmptyFile(QStringLiteral("empty.txt")));
        });
        ASSERT_TRUE(bytes.startsWith(Prefix));
        // ZIP and 7-Zip readers seek; their offsets count from the archive's own start.
        ASSERT_TRUE(unpack(bytes, kind)) << FileArchive::lastError() << " " << FileArchive::lastErrorText().toStdString();
        EXPECT_EQ(readAll(m_target + QStringLiteral("/tree/a.txt")), "alpha");
        EXPECT_EQ(readAll(m_target + QStringLiteral("/tree/.hidden")), "hidden");
        EXPECT_EQ(readAll(m_target + QStringLiteral("/tree/sub/deep/b.bin")), QByteArray(10000, 'b'));
        EXPECT_TRUE(QFileInfo(m_target + QStringLiteral("/tree/empty")).isDir());
        EXPECT_EQ(readAll(m_target + QStringLiteral("/notes/data.txt")), "in memory");
        EXPECT_TRUE(QFileInfo(m_target + QStringLiteral("/empty.txt")).isFile());
        EXPECT_EQ(QFileInfo(m_target + QStringLiteral("/empty.txt")).size(), 0);
    }
}

// Each entry keeps its file's or folder's mode, narrowed to 0644 and 0755: an ordinary
// file packs as 0644, a private one stays private.
TEST_F(FileArchiveTest, WritesGnuTarEntriesThatKeepNarrowerModes)
{
    writeFile(m_source + QStringLiteral("/f"), "x");
    writeFile(m_source + QStringLiteral("/open"), "o");
    QFile::setPermissions(m_source + QStringLiteral("/f"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(m_source + QStringLiteral("/open"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                                   | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther);
    QFile::setPermissions(m_source, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                        | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    const QByteArray bytes = pack(FileArchive::TarGzip, [&](FileArchive& archive) {
        EXPECT_TRUE(archive.addFolder(m_source));
        EXPECT_TRUE(archive.addData("d", QStringLiteral("data")));
    });
    // A gzip stream (1F 8B) directly behind the prefix.
    EXPECT_EQ(bytes.mid(Prefix.size(), 2), QByteArray("\x1f\x8b"));
    std::map<std::string, Listed> entries;
    for (const Listed& entry : listEntries(bytes.mid(Prefix.size())))
        entries[entry.name] = entry;
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries["source/"].type, int(AE_IFDIR));
    EXPECT_EQ(entries["source/"].perm, 0755u);
    EXPECT_EQ(entries["source/f"].perm, 0600u);
    EXPECT_EQ(entries["source/f"].data, "x");
    EXPECT_EQ(entries["source/open"].perm, 0644u);
    EXPECT_EQ(entries["data"].perm, 0644u);

    // Owner-only masks, as content with secrets is packed: every member is the owner's.
    const QByteArray secret = pack(FileArchive::TarGzip, [&](FileArchive& archive) {
        archive.setPackedPermissionMasks(0600, 0700);
        EXPECT_TRUE(archive.addFolder(m_source));
        EXPECT_TRUE(archive.addData("d", QStringLiteral("data")));
        EXPECT_TRUE(archive.addEmptyFile(QStringLiteral("empty")));
    });
    std::map<std::string, unsigned> modes;
    for (const Listed& entry : listEntries(secret.mid(Prefix.size())))
        modes[entry.name] = entry.perm;
    EXPECT_EQ(modes, (std::map<std::string, unsigned>{
                         {"source/", 0700u}, {"source/f", 0600u}, {"source/open", 0600u}, {"data", 0600u}, {"empty", 0600u}}));

    // Unpacked with the masks that keep modes, the members stay the owner's.
    ASSERT_TRUE(unpack(secret, FileArchive::TarGzip));
    EXPECT_EQ(QFile::permissions(m_target + QStringLiteral("/source/open")),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

TEST_F(FileArchiveTest, EmptyFolderPacksToOneDirectoryEntry)
{
    const QByteArray bytes = pack(FileArchive::Tar, [&](FileArchive& archive) {
        EXPECT_TRUE(archive.addPath(m_source, QStringLiteral("only")));
    });
    const auto entries = listEntries(bytes.mid(Prefix.size()));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].type, int(AE_IFDIR));
    // No padding to a full output block behind the end of the archive: one 512-byte
    // header and the two 512-byte end blocks.
    EXPECT_EQ(bytes.size() - Prefix.size(), 3 * 512);
}

TEST_F(FileArchiveTest, BlockTotalRoundsEachEntryToWholeBlocks)
{
    writeFile(m_source + QStringLiteral("/one"), "1");
    writeFile(m_source + QStringLiteral("/many"), QByteArray(5000, 'm'));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    FileArchive archive;
    ASSERT_TRUE(archive.open(FileArchive::Write, &buffer, FileArchive::TarGzip));
    ASSERT_TRUE(archive.addFolder(m_source));
    ASSERT_TRUE(archive.addData(QByteArray(4096, 'd'), QStringLiteral("d")));
    ASSERT_TRUE(archive.close());
    EXPECT_EQ(archive.bytesAdded(), 1 + 5000 + 4096);
    EXPECT_EQ(archive.blockTotal(), 4096 + 8192 + 4096);
}

TEST_F(FileArchiveTest, MisuseSetsTheLastError)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    FileArchive archive;

    EXPECT_FALSE(archive.open(2, &buffer, FileArchive::Tar));
    EXPECT_EQ(FileArchive::lastError(), FileArchive::BadKindOrMode);
    EXPECT_FALSE(archive.open(FileArchive::Write, &buffer, 7));
    EXPECT_EQ(FileArchive::lastError(), FileArchive::BadKindOrMode);
    EXPECT_FALSE(archive.addData("x", QStringLiteral("x")));
    EXPECT_EQ(FileArchive::lastError(), FileArchive::WrongMode);

    ASSERT_TRUE(archive.open(FileArchive::Write, &buffer, FileArchive::Tar));
    EXPECT_FALSE(archive.open(FileArchive::Write, &buffer, FileArchive::Tar));
    EXPECT_EQ(FileArchive::lastError(), FileArchive::WrongMode);
    EXPECT_FALSE(archive.extractAll(m_target));
    EXPECT_EQ(FileArchive::lastError(), FileArchive::WrongMode);
    // Neither a file nor a folder: nothing is written.
    EXPECT_FALSE(archive.addPath(m_dir.filePath(QStringLiteral("missing")), QString()));
    EXPECT_EQ(FileArchive::lastError(), FileArchive::NotFileOrFolder);
    ASSERT_TRUE(archive.close());
    EXPECT_TRUE(listEntries(buffer.data()).empty());
    EXPECT_EQ(buffer.data().size(), 2 * 512);

    // Re-opened for reading, adding is refused.
    buffer.seek(0);
    ASSERT_TRUE(archive.open(FileArchive::Read, &buffer, FileArchive::Tar));
    EXPECT_FALSE(archive.addEmptyFile(QStringLiteral("x")));
    EXPECT_EQ(FileArchive::lastError(), FileArchive::WrongMode);
    EXPECT_TRUE(archive.close());

    // A device that is not open fails the open.
    QBuffer closed;
    EXPECT_FALSE(archive.open(FileArchive::Write, &closed, FileArchive::Tar));
    EXPECT_EQ(FileArchive::lastError(), 9);
}

TEST_F(FileArchiveTest, StoredGzipKeepsTheDataReadable)
{
    const QByteArray data = QByteArray("compress me ").repeated(1000);
    const QByteArray stored = pack(FileArchive::TarGzip, [&](FileArchive& archive) {
        EXPECT_TRUE(archive.addData(data, QStringLiteral("d")));
    }, FileArchive::NoCompression);
    const QByteArray packed = pack(FileArchive::TarGzip, [&](FileArchive& archive) {
        EXPECT_TRUE(archive.addData(data, QStringLiteral("d")));
    });
    EXPECT_TRUE(stored.contains(data));
    EXPECT_FALSE(packed.contains(data.left(200)));
    EXPECT_LT(packed.size(), stored.size());
    const auto entries = listEntries(stored.mid(Prefix.size()));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].data, data);
}

TEST_F(FileArchiveTest, NoCompressionOutsideGzipStopsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_DEATH(
        {
            FileArchive archive;
            archive.open(FileArchive::Write, &buffer, FileArchive::Zip, FileArchive::NoCompression);
        },
        "Assert: 'formatSupportsCompressionMode\\(format, compression\\)' is FALSE");
}

TEST_F(FileArchiveTest, RefusesNamesOutsideTheTargetFolder)
{
    const std::vector<std::string> refused = {"/etc/evil", "../evil", "a/../../evil", "./../evil", "a/b/../../../evil"};
    for (const std::string& name : refused) {
        SCOPED_TRACE(name);
        const QByteArray bytes = Prefix + hostileArchive({{"fine.txt", AE_IFREG, 0644, "ok", {}, false},
                                                          {name, AE_IFREG, 0644, "evil", {}, false}});
        EXPECT_FALSE(unpack(bytes, FileArchive::TarGzip));
        EXPECT_EQ(FileArchive::lastError(), FileArchive::CannotCreate);
        EXPECT_TRUE(FileArchive::lastErrorText().contains(QString::fromStdString(name)));
        EXPECT_EQ(FileArchive::lastErrorReason(),
                  name[0] == '/' ? QStringLiteral("it holds a file with an absolute name, which would lie outside the project")
                                 : QStringLiteral("it holds a file whose name leads outside the project"));
        EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("evil"))));
    }
    // A name that only looks like it leaves but stays inside is unpacked.
    const QByteArray inside = Prefix + hostileArchive({{"a/../b.txt", AE_IFREG, 0644, "b", {}, false}});
    EXPECT_TRUE(unpack(inside, FileArchive::TarGzip));
    EXPECT_EQ(readAll(m_target + QStringLiteral("/b.txt")), "b");
}

// Links already in the target folder, to a file and to a folder outside it: the entries of
// their names replace the links, and nothing is written where the links led.
TEST_F(FileArchiveTest, ReplacesLinksInTheTargetFolderWithoutFollowingThem)
{
    const QString outside = m_dir.filePath(QStringLiteral("outside"));
    writeFile(outside + QStringLiteral("/kept.txt"), "kept");
    writeFile(outside + QStringLiteral("/inner.txt"), "outside");
    QDir().mkpath(m_target);
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/kept.txt"), m_target + QStringLiteral("/data.txt")));
    ASSERT_TRUE(QFile::link(outside, m_target + QStringLiteral("/sub")));

    const QByteArray bytes = Prefix
                             + hostileArchive({{"data.txt", AE_IFREG, 0644, "new", {}, false},
                                               {"sub", AE_IFDIR, 0755, {}, {}, false},
                                               {"sub/inner.txt", AE_IFREG, 0644, "inside", {}, false}});
    ASSERT_TRUE(unpack(bytes, FileArchive::TarGzip)) << FileArchive::lastErrorText().toStdString();
    EXPECT_FALSE(QFileInfo(m_target + QStringLiteral("/data.txt")).isSymLink());
    EXPECT_FALSE(QFileInfo(m_target + QStringLiteral("/sub")).isSymLink());
    EXPECT_EQ(readAll(m_target + QStringLiteral("/data.txt")), "new");
    EXPECT_EQ(readAll(m_target + QStringLiteral("/sub/inner.txt")), "inside");
    EXPECT_EQ(readAll(outside + QStringLiteral("/kept.txt")), "kept");
    EXPECT_EQ(readAll(outside + QStringLiteral("/inner.txt")), "outside");
}

// Links, FIFOs and devices are never created, nor silently left out: the archive is
// refused with a text that names the entry.
TEST_F(FileArchiveTest, RefusesLinksAndSpecialEntriesByName)
{
    writeFile(m_dir.filePath(QStringLiteral("secret")), "secret");
    const std::string secret = m_dir.filePath(QStringLiteral("secret")).toStdString();
    struct Row
    {
        HostileEntry entry;
        const char* kind;
        const char* reason;
    };
    const Row rows[] = {
        {{"sym", AE_IFLNK, 0777, {}, secret, false}, "a symbolic link", "it holds a symbolic link, which no project holds"},
        // A link to a file beside it inside the database's folder leads nowhere outside, and
        // is told as the link it is.
        {{"archive.dolk/scene.dolk", AE_IFLNK, 0777, {}, "palette.dolk", false}, "a symbolic link",
         "it holds a symbolic link, which no project holds"},
        {{"hard", AE_IFREG, 0644, {}, "fine.txt", true}, "a hard link", "it holds a link to another file"},
        {{"pipe", AE_IFIFO, 0644, {}, {}, false}, "a FIFO", "it holds a FIFO, which no project holds"},
        {{"tty", AE_IFCHR, 0644, {}, {}, false}, "a device", "it holds a device, which no project holds"},
        {{"disk", AE_IFBLK, 0644, {}, {}, false}, "a device", "it holds a device, which no project holds"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.entry.name);
        QDir(m_target).removeRecursively();
        const QByteArray bytes = Prefix + hostileArchive({{"fine.txt", AE_IFREG, 0644, "ok", {}, false}, row.entry});
        EXPECT_FALSE(unpack(bytes, FileArchive::TarGzip));
        EXPECT_EQ(FileArchive::lastError(), FileArchive::RefusedEntry);
        EXPECT_EQ(FileArchive::lastErrorText(), QStringLiteral("The archive entry \"%1\" is %2, which is not unpacked")
                                                    .arg(QString::fromStdString(row.entry.name), QLatin1String(row.kind)));
        EXPECT_EQ(FileArchive::lastErrorReason(), QLatin1String(row.reason));
        EXPECT_FALSE(QFileInfo::exists(m_target + QStringLiteral("/fine.txt"))) << "nothing is unpacked first";
        const QFileInfo created(m_target + QLatin1Char('/') + QString::fromStdString(row.entry.name));
        EXPECT_FALSE(created.exists() || created.isSymLink());
    }
}

// The checked content is written by several workers side by side, a large file in parts
// on several of them: every file ends as the archive's last word on it, whatever the order
// the parts were written in, within folders the archive names or not, whether the content
// was held whole or read a second time.
TEST_F(FileArchiveTest, FilesWrittenSideBySideEndAsTheArchiveGivesThem)
{
    QByteArray large(9 << 20, '\0');
    for (int i = 0; i < large.size(); ++i)
        large[i] = char((i * 7 + i / 4099) & 0xFF);
    const QByteArray bytes = Prefix + hostileArchive({{"named/", AE_IFDIR, 0755, {}, {}, false},
                                                      {"named/large.bin", AE_IFREG, 0644, large, {}, false},
                                                      {"twice.txt", AE_IFREG, 0644, "the first", {}, false},
                                                      {"unnamed/deep/empty", AE_IFREG, 0600, {}, {}, false},
                                                      {"unnamed/deep/small.txt", AE_IFREG, 0640, "small", {}, false},
                                                      {"twice.txt", AE_IFREG, 0600, "the last", {}, false}});
    for (const int64_t held : {FileArchive::DEFAULT_MAX_HELD_BYTES, int64_t(1) << 20}) {
        SCOPED_TRACE(held);
        QDir(m_target).removeRecursively();
        FileArchive archive;
        archive.setHeldBytesLimit(held);
        ASSERT_TRUE(unpack(bytes, FileArchive::TarGzip, &archive)) << FileArchive::lastErrorText().toStdString();
        EXPECT_EQ(readAll(m_target + QStringLiteral("/named/large.bin")), large);
        EXPECT_EQ(readAll(m_target + QStringLiteral("/twice.txt")), "the last");
        EXPECT_EQ(QFile::permissions(m_target + QStringLiteral("/twice.txt")),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
        EXPECT_TRUE(QFileInfo(m_target + QStringLiteral("/unnamed/deep/empty")).isFile());
        EXPECT_EQ(QFileInfo(m_target + QStringLiteral("/unnamed/deep/empty")).size(), 0);
        EXPECT_EQ(readAll(m_target + QStringLiteral("/unnamed/deep/small.txt")), "small");
        EXPECT_EQ(QDir(m_target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("named"), QStringLiteral("twice.txt"), QStringLiteral("unnamed")}))
            << "no scratch is left";
    }
}

// Names the caller keeps in the target folder (a lock) are refused, also when spelt
// another way or used as a folder; the same name deeper down is an ordinary file.
TEST_F(FileArchiveTest, RefusesReservedNames)
{
    for (const char* name : {".lock", "./.lock", "sub/../.lock", ".lock/inside"}) {
        SCOPED_TRACE(name);
        QDir(m_target).removeRecursively();
        FileArchive archive;
        archive.setReservedNames({QStringLiteral(".lock")});
        const QByteArray bytes = Prefix + hostileArchive({{name, AE_IFREG, 0644, "mine", {}, false}});
        EXPECT_FALSE(unpack(bytes, FileArchive::TarGzip, &archive));
        EXPECT_EQ(FileArchive::lastError(), FileArchive::RefusedEntry);
        EXPECT_TRUE(FileArchive::lastErrorText().contains(QStringLiteral("\"%1\"").arg(QLatin1String(name))))
            << FileArchive::lastErrorText().toStdString();
        EXPECT_EQ(FileArchive::lastErrorReason(),
                  QStringLiteral("it holds a file that would replace one the program keeps beside the project"));
        EXPECT_FALSE(QFileInfo::exists(m_target + QStringLiteral("/.lock")));
    }
    QDir(m_target).removeRecursively();
    FileArchive archive;
    archive.setReservedNames({QStringLiteral(".lock")});
    ASSERT_TRUE(unpack(Prefix + hostileArchive({{"sub/.lock", AE_IFREG, 0644, "deeper", {}, false}}),
                       FileArchive::TarGzip, &archive));
    EXPECT_EQ(readAll(m_target + QStringLiteral("/sub/.lock")), "deeper");
}

// Data that expands far beyond its packed size (a gzip bomb) is refused once past the
// threshold, naming the entry; data that packs poorly unpacks under the same limits.
TEST_F(FileArchiveTest, BoundsHowFarTheDataExpands)
{
    const QByteArray bomb = Prefix + hostileArchive({{"zeros", AE_IFREG, 0644, QByteArray(3 << 20, '\0'), {}, false}});
    FileArchive limited;
    limited.setExpansionLimit(200, 1 << 20);
    EXPECT_FALSE(unpack(bomb, FileArchive::TarGzip, &limited));
    EXPECT_EQ(FileArchive::lastError(), FileArchive::TooLarge);
    EXPECT_EQ(FileArchive::lastErrorText(),
              QStringLiteral("The archive entry \"zeros\" unpacks to more than 200 times the size of the packed data"));
    EXPECT_EQ(FileArchive::lastErrorReason(), QStringLiteral("it would unpack to more than 200 times its own size"));
    EXPECT_FALSE(QFileInfo::exists(m_target + QStringLiteral("/zeros")));

    QDir(m_target).removeRecursively();
    QByteArray noise(3 << 20, '\0');
    uint32_t state = 12345;
    for (char& byte : noise) {
        state = state * 1664525u + 1013904223u;
        byte = char(state >> 24);
    }
    FileArchive sameLimits;
    sameLimits.setExpansionLimit(200, 1 << 20);
    ASSERT_TRUE(unpack(Prefix + hostileArchive({{"noise", AE_IFREG, 0644, noise, {}, false}}), FileArchive::TarGzip,
                       &sameLimits))
        << FileArchive::lastErrorText().toStdString();
    EXPECT_EQ(readAll(m_target + QStringLiteral("/noise")), noise);

    // Below the threshold the expansion is not judged.
    QDir(m_target).removeRecursively();
    FileArchive highThreshold;
    highThreshold.setExpansionLimit(200, 8 << 20);
    EXPECT_TRUE(unpack(bomb, FileArchive::TarGzip, &highThreshold));
}

TEST_F(FileArchiveTest, MasksEntryModes)
{
    const QByteArray bytes = Prefix
                             + hostileArchive({{"open", AE_IFDIR, 07777, {}, {}, false},
                                               {"open/run", AE_IFREG, 06777, "x", {}, false},
                                               {"open/mine", AE_IFREG, 0600, "y", {}, false},
                                               {"open/locked", AE_IFREG, 0000, "z", {}, false},
                                               {"open/readonly", AE_IFREG, 0444, "r", {}, false}});
    ASSERT_TRUE(unpack(bytes, FileArchive::TarGzip));
    const auto ownerAll = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser
                          | QFile::ExeUser;
    EXPECT_EQ(QFile::permissions(m_target + QStringLiteral("/open")),
              ownerAll | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    EXPECT_EQ(QFile::permissions(m_target + QStringLiteral("/open/run")),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup
                  | QFile::ReadOther);
    const auto ownerReadWrite = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    EXPECT_EQ(QFile::permissions(m_target + QStringLiteral("/open/mine")), ownerReadWrite);
    // The owner keeps reading and writing whatever an entry says, as with folders.
    EXPECT_EQ(QFile::permissions(m_target + QStringLiteral("/open/locked")), ownerReadWrite);
    EXPECT_EQ(QFile::permissions(m_target + QStringLiteral("/open/readonly")),
              ownerReadWrite | QFile::ReadGroup | QFile::ReadOther);
    EXPECT_EQ(readAll(m_target + QStringLiteral("/open/locked")), QByteArray("z"));

    // Narrower masks, as a private folder uses them.
    QDir(m_target).removeRecursively();
    FileArchive narrow;
    narrow.setPermissionMasks(0600, 0700);
    ASSERT_TRUE(unpack(bytes, FileArchive::TarGzip, &narrow));
    EXPECT_EQ(QFile::permissions(m_target + QStringLiteral("/open")), ownerAll);
    EXPECT_EQ(QFile::permissions(m_target + QStringLiteral("/open/run")),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(QFile::permissions(m_target + QStringLiteral("/open/readonly")), ownerReadWrite);

    // A folder that the archive names no entry for is made private too.
    QDir(m_target).removeRecursively();
    FileArchive unnamed;
    unnamed.setPermissionMasks(0600, 0700);
    ASSERT_TRUE(unpack(Prefix + hostileArchive({{"made/x", AE_IFREG, 0644, "x", {}, false}}), FileArchive::TarGzip,
                       &unnamed));
    EXPECT_EQ(QFile::permissions(m_target + QStringLiteral("/made")), ownerAll);
}

TEST_F(FileArchiveTest, BoundsEntryCountAndUnpackedSize)
{
    const QByteArray bytes = Prefix
                             + hostileArchive({{"1", AE_IFREG, 0644, QByteArray(600, '1'), {}, false},
                                               {"2", AE_IFREG, 0644, QByteArray(600, '2'), {}, false},
                                               {"3", AE_IFREG, 0644, QByteArray(600, '3'), {}, false}});
    FileArchive fewEntries;
    fewEntries.setExtractLimits(2, 1 << 20);
    EXPECT_FALSE(unpack(bytes, FileArchive::TarGzip, &fewEntries));
    EXPECT_EQ(FileArchive::lastError(), FileArchive::TooManyEntries);
    EXPECT_FALSE(FileArchive::lastErrorText().isEmpty());
    EXPECT_EQ(FileArchive::lastErrorReason(), QStringLiteral("it holds more than 2 entries"));
    // Refused at the limit's entry before anything is unpacked: not the limit's worth of
    // files first, to be removed again.
    EXPECT_TRUE(QDir(m_target).isEmpty()) << QDir(m_target).entryList().join(QLatin1Char(' ')).toStdString();

    QDir(m_target).removeRecursively();
    FileArchive fewBytes;
    fewBytes.setExtractLimits(100, 1000);
    EXPECT_FALSE(unpack(bytes, FileArchive::TarGzip, &fewBytes));
    EXPECT_EQ(FileArchive::lastError(), FileArchive::TooLarge);
    EXPECT_TRUE(QDir(m_target).isEmpty());
    EXPECT_EQ(FileArchive::lastErrorReason(),
              QStringLiteral("it would unpack to more than %1 bytes").arg(QLocale().toString(1000)));
    EXPECT_FALSE(QFileInfo::exists(m_target + QStringLiteral("/2")));

    QDir(m_target).removeRecursively();
    FileArchive enough;
    enough.setExtractLimits(3, 1800);
    EXPECT_TRUE(unpack(bytes, FileArchive::TarGzip, &enough));
}

TEST_F(FileArchiveTest, DamagedArchiveFailsWithTheLibraryError)
{
    QByteArray bytes = pack(FileArchive::TarGzip, [&](FileArchive& archive) {
        EXPECT_TRUE(archive.addData(QByteArray(20000, 'z'), QStringLiteral("z")));
    });
    bytes.truncate(bytes.size() - 10);
    EXPECT_FALSE(unpack(bytes, FileArchive::TarGzip));
    EXPECT_NE(FileArchive::lastError(), FileArchive::NoError);
}

TEST_F(FileArchiveTest, ExtractFileUnpacksAWholeArchiveFile)
{
    writeFile(m_source + QStringLiteral("/x/y.txt"), "why");
    const QString path = m_dir.filePath(QStringLiteral("packed.tar"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        FileArchive archive;
        ASSERT_TRUE(archive.open(FileArchive::Write, &file, FileArchive::Tar));
        ASSERT_TRUE(archive.addFolder(m_source));
        ASSERT_TRUE(archive.close());
    }
    EXPECT_TRUE(FileArchive::extractFile(m_target, path, FileArchive::Tar));
    EXPECT_EQ(FileArchive::lastError(), FileArchive::NoError);
    EXPECT_EQ(readAll(m_target + QStringLiteral("/source/x/y.txt")), "why");

    EXPECT_FALSE(FileArchive::extractFile(m_target, m_dir.filePath(QStringLiteral("none.tar")), FileArchive::Tar));
    EXPECT_EQ(FileArchive::lastError(), FileArchive::CannotCreate);
}

TEST_F(FileArchiveTest, ZipBehindAHeaderIsReadThroughItsCentralDirectory)
{
    // The Unix permissions of a ZIP entry live only in the central directory at the end
    // of the archive, which the reader finds by seeking; a reader that fails to seek falls
    // back to the local headers and loses them.
    std::vector<char> zip(1 << 20);
    size_t used = 0;
    struct archive* handle = archive_write_new();
    archive_write_set_format_zip(handle);
    archive_write_open_memory(handle, zip.data(), zip.size(), &used);
    struct archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, "private.txt");
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0600);
    archive_entry_set_size(entry, 3);
    archive_write_header(handle, entry);
    archive_write_data(handle, "abc", 3);
    archive_entry_free(entry);
    archive_write_close(handle);
    archive_write_free(handle);

    FileArchive archive;
    archive.setPermissionMasks(0777, 0777);
    ASSERT_TRUE(unpack(Prefix + QByteArray(zip.data(), qsizetype(used)), FileArchive::Zip, &archive));
    EXPECT_EQ(readAll(m_target + QStringLiteral("/private.txt")), "abc");
    EXPECT_EQ(QFile::permissions(m_target + QStringLiteral("/private.txt")),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

} // namespace file_archive_test

namespace file_archive_test {

// Six mebibytes of varied text beside the small files: several members.
constexpr int LargeFileBytes = 6 << 20;

TEST_F(FileArchiveTest, MemberPackingUnpacksToTheTarOfOneStream)
{
    makeSourceTree();
    writeFile(m_source + QStringLiteral("/large.dolk"), wordText(LargeFileBytes, 7));
    GzipMemberCache cache;
    const QByteArray members = packInMembers(cache);
    const QByteArray single = packInOneStream();

    int memberCount = 0;
    int singleCount = 0;
    const QByteArray tar = gunzipMembers(members, &memberCount);
    EXPECT_EQ(tar, gunzipMembers(single, &singleCount)) << "the same tar bytes either way";
    EXPECT_EQ(singleCount, 1);
    EXPECT_GE(memberCount, 3);
    EXPECT_EQ(cache.size(), size_t(memberCount)) << "the cache holds this packing's members";

    // Our own reader, behind a header as in a project file.
    ASSERT_TRUE(unpack(Prefix + members, FileArchive::TarGzip)) << FileArchive::lastErrorText().toStdString();
    EXPECT_EQ(readAll(m_target + QStringLiteral("/archive.dolk/large.dolk")), wordText(LargeFileBytes, 7));
    EXPECT_EQ(readAll(m_target + QStringLiteral("/archive.dolk/sub/deep/b.bin")), QByteArray(10000, 'b'));
    EXPECT_TRUE(QFileInfo(m_target + QStringLiteral("/archive.dolk/empty")).isDir());
}

TEST_F(FileArchiveTest, MemberPackingReusesTheMembersOfUnchangedContent)
{
    makeSourceTree();
    const QString large = m_source + QStringLiteral("/large.dolk");
    QByteArray text = wordText(LargeFileBytes, 11);
    writeFile(large, text);
    GzipMemberCache cache;
    FileArchive first;
    const QByteArray packed = packInMembers(cache, &first);
    EXPECT_EQ(first.reusedMembers(), 0);
    const int total = first.compressedMembers();

    FileArchive again;
    EXPECT_EQ(packInMembers(cache, &again), packed) << "nothing changed: the same bytes";
    EXPECT_EQ(again.compressedMembers(), 0);
    EXPECT_EQ(again.reusedMembers(), total);

    // A changed byte in the middle, and bytes inserted at the start: the cuts follow the
    // content, so only the members around each change are compressed again.
    text[LargeFileBytes / 2] = '#';
    text.prepend("inserted before everything else ");
    writeFile(large, text);
    FileArchive edited;
    const QByteArray changed = packInMembers(cache, &edited);
    EXPECT_LE(edited.compressedMembers(), 3) << "of " << total;
    EXPECT_GE(edited.reusedMembers(), total - 3);
    ASSERT_TRUE(unpack(Prefix + changed, FileArchive::TarGzip));
    EXPECT_EQ(readAll(m_target + QStringLiteral("/archive.dolk/large.dolk")), text);
}

// A folder is packed with its small files first, by size, then its folders: the small files
// that change on most saves then lie in one piece of the stream, and a save that changes
// all of them compresses that piece again rather than one piece of each large neighbour.
TEST_F(FileArchiveTest, SmallFilesArePackedTogetherBeforeLargeOnes)
{
    writeFile(m_source + QStringLiteral("/b_large.dolk"), wordText(LargeFileBytes, 3));
    writeFile(m_source + QStringLiteral("/d_large.dolk"), wordText(LargeFileBytes, 5));
    const auto writeSmall = [this](uint32_t seed) {
        writeFile(m_source + QStringLiteral("/a_small.dolk"), wordText(900, seed));
        writeFile(m_source + QStringLiteral("/c_small.dolk"), wordText(300, seed + 1));
        writeFile(m_source + QStringLiteral("/e_small.dolk"), wordText(600, seed + 2));
    };
    writeSmall(20);
    writeFile(m_source + QStringLiteral("/0_folder/inside.dolk"), "x");

    GzipMemberCache cache;
    FileArchive first;
    const QByteArray packed = packInMembers(cache, &first);
    std::vector<std::string> names;
    for (const Listed& entry : listEntries(packed))
        names.push_back(entry.name);
    const std::vector<std::string> expected = {"archive.dolk/",
                                               "archive.dolk/c_small.dolk",
                                               "archive.dolk/e_small.dolk",
                                               "archive.dolk/a_small.dolk",
                                               "archive.dolk/b_large.dolk",
                                               "archive.dolk/d_large.dolk",
                                               "archive.dolk/0_folder/",
                                               "archive.dolk/0_folder/inside.dolk"};
    EXPECT_EQ(names, expected);

    // Each small file changed, each keeping its size.
    writeSmall(40);
    FileArchive edited;
    const QByteArray changed = packInMembers(cache, &edited);
    EXPECT_LE(edited.compressedMembers(), 1) << "of " << first.compressedMembers();
    ASSERT_TRUE(unpack(Prefix + changed, FileArchive::TarGzip));
    EXPECT_EQ(readAll(m_target + QStringLiteral("/archive.dolk/c_small.dolk")), wordText(300, 41));
}

// Another program given the packed members: its answer and output, or a skip when it is
// not installed.
struct ToolRun
{
    bool found = false;
    int exitCode = -1;
    QByteArray output;
};

ToolRun runTool(const QString& program, const QStringList& arguments)
{
    ToolRun run;
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return run;
    run.found = true;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(path, arguments);
    if (!process.waitForFinished(60000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = process.readAll();
    return run;
}

TEST_F(FileArchiveTest, MemberPackedArchivesAreReadByGzipBsdtarAndPython)
{
    makeSourceTree();
    writeFile(m_source + QStringLiteral("/large.dolk"), wordText(LargeFileBytes, 3));
    GzipMemberCache cache;
    const QString file = m_dir.filePath(QStringLiteral("members.tar.gz"));
    writeFile(file, packInMembers(cache));

    const ToolRun gzip = runTool(QStringLiteral("gzip"), {QStringLiteral("-t"), file});
    const ToolRun bsdtar = runTool(QStringLiteral("bsdtar"), {QStringLiteral("-tzf"), file});
    const QString script = QStringLiteral(
        "import sys, tarfile\n"
        "with tarfile.open(sys.argv[1]) as t:\n"
        "    for m in t.getmembers():\n"
        "        d = t.extractfile(m).read() if m.isfile() else b''\n"
        "        print(m.name, len(d))\n");
    const ToolRun python = runTool(QStringLiteral("python3"), {QStringLiteral("-c"), script, file});
    if (!gzip.found || !bsdtar.found || !python.found)
        GTEST_SKIP() << "gzip, bsdtar and python3 are needed";

    EXPECT_EQ(gzip.exitCode, 0) << gzip.output.toStdString();
    EXPECT_EQ(bsdtar.exitCode, 0) << bsdtar.output.toStdString();
    EXPECT_TRUE(bsdtar.output.contains("archive.dolk/large.dolk"));
    EXPECT_TRUE(bsdtar.output.contains("archive.dolk/sub/deep/b.bin"));
    EXPECT_EQ(python.exitCode, 0) << python.output.toStdString();
    EXPECT_TRUE(python.output.contains("archive.dolk/large.dolk " + QByteArray::number(LargeFileBytes)))
        << python.output.toStdString();
    EXPECT_TRUE(python.output.contains("archive.dolk/sub/deep/b.bin 10000"));
}

// Unpacking keeps the members, so that the first packing of an opened project compresses
// nothing that did not change. Old files are read as before: one stream, or none at all.
TEST_F(FileArchiveTest, UnpackingKeepsTheMembersForTheNextPacking)
{
    writeFile(m_source + QStringLiteral("/large.dolk"), wordText(LargeFileBytes, 5));
    GzipMemberCache written;
    FileArchive packing;
    const QByteArray packed = packInMembers(written, &packing);

    GzipMemberCache opened;
    FileArchive reader;
    reader.setMemberPacking(&opened);
    ASSERT_TRUE(unpack(Prefix + packed, FileArchive::TarGzip, &reader));
    EXPECT_EQ(opened.size(), written.size());

    m_source = m_target + QStringLiteral("/archive.dolk");
    FileArchive repacking;
    EXPECT_EQ(packInMembers(opened, &repacking), packed);
    EXPECT_EQ(repacking.compressedMembers(), 0);

    // A single stream keeps nothing (it is no piece of ours); an uncompressed tar is read too.
    for (const int kind : {int(FileArchive::TarGzip), int(FileArchive::Tar)}) {
        QDir(m_target).removeRecursively();
        const QByteArray old = pack(kind, [&](FileArchive& archive) {
            EXPECT_TRUE(archive.addData(wordText(LargeFileBytes, 6), QStringLiteral("old.dolk")));
        });
        GzipMemberCache cache;
        FileArchive oldReader;
        oldReader.setMemberPacking(&cache);
        ASSERT_TRUE(unpack(old, FileArchive::TarGzip, &oldReader)) << kind;
        EXPECT_EQ(readAll(m_target + QStringLiteral("/old.dolk")), wordText(LargeFileBytes, 6));
        EXPECT_EQ(cache.size(), 0u);
    }
}

} // namespace file_archive_test

namespace file_archive_test {

// The unpacked length of each gzip member of packed, in order.
std::vector<int> memberLengths(const QByteArray& packed)
{
    std::vector<int> lengths;
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 16) != Z_OK)
        return lengths;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    stream.avail_in = uInt(packed.size());
    char buffer[65536];
    int length = 0;
    while (stream.avail_in > 0) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        const int result = inflate(&stream, Z_NO_FLUSH);
        length += int(sizeof buffer - stream.avail_out);
        if (result == Z_STREAM_END) {
            lengths.push_back(length);
            length = 0;
            inflateReset(&stream);
        } else if (result != Z_OK) {
            break;
        }
    }
    inflateEnd(&stream);
    return lengths;
}

// The tar bytes as a packing of an older build wrote them: a plain gzip member (zlib's
// header, no mark) for each piece of the given lengths, the rest in one last member.
QByteArray olderPacking(const QByteArray& tar, const std::vector<int>& lengths)
{
    QByteArray out;
    int at = 0;
    const auto member = [&out, &tar](int from, int length) {
        out.append(korvel::test::deflatedBytes(tar.mid(from, length), Z_DEFAULT_COMPRESSION, 15 + 16));
    };
    for (const int length : lengths) {
        if (at + length >= tar.size())
            break;
        member(at, length);
        at += length;
    }
    member(at, int(tar.size()) - at);
    return out;
}

// A name longer than a tar header holds: the entry gets a header of its own for the name.
const QString LongName = QStringLiteral("a file whose name is longer than the hundred bytes a tar header holds, "
                                        "so that an extension header comes in front of its data.dolk");

class FirstPackingAfterUnpackTest : public FileArchiveTest
{
protected:
    // Small files, a large one, and one behind a long name.
    void makeProjectLikeTree()
    {
        makeSourceTree();
        writeFile(m_source + QStringLiteral("/large.dolk"), wordText(LargeFileBytes, 21));
        writeFile(m_source + QStringLiteral("/sub/") + LongName, wordText(1 << 20, 22));
        for (int i = 0; i < 12; ++i)
            writeFile(m_source + QStringLiteral("/small%1.dolk").arg(i), wordText(3000 + 977 * i, 30 + uint32_t(i)));
    }

    // Unpacks bytes (no prefix) into a fresh target folder, keeping its members in cache;
    // the unpacking holds at most held bytes of content from its checking pass.
    void unpackKeeping(const QByteArray& bytes, GzipMemberCache& cache,
                       int64_t held = FileArchive::DEFAULT_MAX_HELD_BYTES)
    {
        QDir(m_target).removeRecursively();
        FileArchive reader;
        reader.setMemberPacking(&cache);
        reader.setHeldBytesLimit(held);
        ASSERT_TRUE(unpack(Prefix + bytes, FileArchive::TarGzip, &reader)) << FileArchive::lastErrorText().toStdString();
        m_source = m_target + QStringLiteral("/archive.dolk");
    }

    // The packing of the unpacked folder as a packing that knows nothing before it makes it.
    QByteArray packedFromScratch()
    {
        GzipMemberCache nothing;
        return packInMembers(nothing);
    }
};

// Whether the files are written from what the checking pass held or from a second read
// of the archive (all of it, or what did not fit), each is known where it lay.
TEST_F(FirstPackingAfterUnpackTest, ReadsNothingItUnpackedAndWritesTheBytesOfAFullPacking)
{
    makeProjectLikeTree();
    const QString original = m_source;
    for (const int64_t held : {FileArchive::DEFAULT_MAX_HELD_BYTES, int64_t(3) << 20, int64_t(1)}) {
        SCOPED_TRACE(held);
        m_source = original;
        GzipMemberCache written;
        FileArchive packing;
        const QByteArray packed = packInMembers(written, &packing);
        const int total = packing.compressedMembers();
        ASSERT_GE(total, 10);

        GzipMemberCache opened;
        unpackKeeping(packed, opened, held);
        EXPECT_EQ(opened.size(), written.size());
        FileArchive repacking;
        EXPECT_EQ(packInMembers(opened, &repacking), packed);
        EXPECT_EQ(repacking.compressedMembers(), 0);
        // Only pieces that run from one file into the next are read, not those inside a
        // file, the long-named one's included.
        EXPECT_GE(repacking.skippedMembers(), total - 4) << "of " << total;
    }
}

TEST_F(FirstPackingAfterUnpackTest, AFileChangedSinceTheUnpackIsReadAgain)
{
    enum Change
    {
        ByteInPlaceWithTimesPutBack,
        ReplacedBySameBytes,
        Grown,
        LongNamedRewritten,
    };
    struct Row
    {
        const char* what;
        Change change;
        // Whether anything must be compressed again.
        bool compresses;
    };
    const Row rows[] = {
        {"one byte changed in place, its times put back", ByteInPlaceWithTimesPutBack, true},
        {"replaced by another file of the same bytes", ReplacedBySameBytes, false},
        {"grown at its end", Grown, true},
        {"the long-named file rewritten in place", LongNamedRewritten, true},
    };
    makeProjectLikeTree();
    const QString original = m_source;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        m_source = original;
        GzipMemberCache written;
        const QByteArray packed = packInMembers(written);
        GzipMemberCache opened;
        unpackKeeping(packed, opened);
        const QString large = m_source + QStringLiteral("/large.dolk");
        QByteArray expected = readAll(large);
        QString changed = large;
        switch (row.change) {
        case ByteInPlaceWithTimesPutBack: {
            struct stat before {};
            ASSERT_EQ(::stat(QFile::encodeName(large).constData(), &before), 0);
            expected[LargeFileBytes / 2] = '#';
            QFile file(large);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.seek(LargeFileBytes / 2));
            ASSERT_EQ(file.write("#", 1), 1);
            file.close();
            const struct timespec times[2] = {before.st_atim, before.st_mtim};
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(large).constData(), times, 0), 0);
            break;
        }
        case ReplacedBySameBytes:
            ASSERT_TRUE(QFile::rename(large, m_dir.filePath(QStringLiteral("kept.dolk"))));
            writeFile(large, expected);
            break;
        case Grown: {
            expected.append("appended after the unpack");
            QFile file(large);
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write("appended after the unpack");
            break;
        }
        case LongNamedRewritten: {
            changed = m_source + QStringLiteral("/sub/") + LongName;
            expected = readAll(changed);
            expected[100] = '#';
            QFile file(changed);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.seek(100));
            ASSERT_EQ(file.write("#", 1), 1);
            break;
        }
        }
        FileArchive repacking;
        const QByteArray repacked = packInMembers(opened, &repacking);
        EXPECT_EQ(repacked, packedFromScratch());
        EXPECT_EQ(repacking.compressedMembers() > 0, row.compresses);
        EXPECT_LE(repacking.compressedMembers(), 2);
        // What the new file unpacks to holds the change.
        GzipMemberCache again;
        const QString entry = changed.mid(m_source.size());
        unpackKeeping(repacked, again);
        EXPECT_EQ(readAll(m_source + entry), expected);
    }
}

// A file whose members another build wrote keeps nothing: their bytes and cuts may not be
// what this build's packing makes of the same content, so its first packing compresses
// everything, as a full packing does, and writes the same bytes.
TEST_F(FirstPackingAfterUnpackTest, AFileOfAnOlderBuildPaysOnceAndWritesTheBytesOfAFullPacking)
{
    makeProjectLikeTree();
    GzipMemberCache written;
    FileArchive packing;
    const QByteArray packed = packInMembers(written, &packing);
    const int total = packing.compressedMembers();
    const QByteArray tar = gunzipMembers(packed);
    ASSERT_FALSE(tar.isEmpty());
    struct Row
    {
        const char* what;
        std::vector<int> lengths;
    };
    const Row rows[] = {
        {"unmarked members cut where this build cuts", memberLengths(packed)},
        {"unmarked members of other lengths", std::vector<int>(64, 200 * 1024)},
        {"one stream", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QByteArray older = olderPacking(tar, row.lengths);
        ASSERT_EQ(gunzipMembers(older), tar);
        GzipMemberCache opened;
        unpackKeeping(older, opened);
        EXPECT_EQ(opened.size(), 0u);
        FileArchive repacking;
        EXPECT_EQ(packInMembers(opened, &repacking), packed);
        EXPECT_EQ(repacking.compressedMembers(), total);
        EXPECT_EQ(repacking.skippedMembers(), 0);
    }
}

TEST_F(FileArchiveTest, MemberHeaderCarriesThePackingMark)
{
    // The header checked by hand: magic, deflate, FLG.FEXTRA, no time, default level,
    // Unix; an extra field of 5 bytes, the subfield "Km" of one byte, version 1.
    const QByteArray expected("\x1f\x8b\x08\x04\x00\x00\x00\x00\x00\x03\x05\x00Km\x01\x00\x01", 17);
    writeFile(m_source + QStringLiteral("/a.txt"), "alpha");
    GzipMemberCache cache;
    const QByteArray packed = packInMembers(cache);
    EXPECT_EQ(packed.left(17), expected);
    // The trailer: the CRC-32 and length of the tar bytes.
    const QByteArray tar = gunzipMembers(packed);
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(tar.constData()), uInt(tar.size())));
    const uint32_t size = uint32_t(tar.size());
    const char trailer[8] = {char(crc), char(crc >> 8), char(crc >> 16), char(crc >> 24),
                             char(size), char(size >> 8), char(size >> 16), char(size >> 24)};
    EXPECT_EQ(packed.right(8), QByteArray(trailer, 8));
}

// The tree of a folder, each entry by its relative name with its mode and contents.
std::map<QString, std::pair<QFileDevice::Permissions, QByteArray>> treeOf(const QString& root)
{
    std::map<QString, std::pair<QFileDevice::Permissions, QByteArray>> tree;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        tree[path.mid(root.size() + 1)] = {info.permissions(), info.isDir() ? QByteArray("<folder>") : readAll(path)};
    }
    return tree;
}

// The checking pass refuses an archive before anything is written: the target folder is
// not touched at all, not even by a scratch folder that would be removed again. Each
// hostile archive is refused with its reason, also when it is larger than what the
// checking pass holds in memory (the rest read a second time only for a sound archive).
TEST_F(FileArchiveTest, ARefusedArchiveTouchesNothingInTheTargetFolder)
{
    std::vector<HostileEntry> many;
    for (int i = 0; i < 60; ++i)
        many.push_back({"e/" + std::to_string(i) + "/f", AE_IFREG, 0644, QByteArray(100, 'm'), {}, false});
    std::vector<HostileEntry> fine;
    for (int i = 0; i < 20; ++i)
        fine.push_back({"fine/" + std::to_string(i), AE_IFREG, 0644, wordText(3000, uint32_t(i)), {}, false});
    const auto after = [&](HostileEntry last) {
        std::vector<HostileEntry> entries = fine;
        entries.push_back(std::move(last));
        return entries;
    };
    QByteArray cutShort = Prefix + hostileArchive(fine);
    cutShort.truncate(cutShort.size() - 30);
    struct Row
    {
        const char* what;
        QByteArray bytes;
        int64_t maxEntries;
        int64_t maxBytes;
        int64_t expansionFrom;
        int error;
    };
    const Row rows[] = {
        {"more entries than allowed", Prefix + hostileArchive(many), 50, 1 << 30, 256 << 20, FileArchive::TooManyEntries},
        {"a gzip bomb", Prefix + hostileArchive({{"zeros", AE_IFREG, 0644, QByteArray(3 << 20, '\0'), {}, false}}),
         1000, 1 << 30, 1 << 20, FileArchive::TooLarge},
        {"more bytes than allowed", Prefix + hostileArchive(fine), 1000, 50000, 256 << 20, FileArchive::TooLarge},
        {"a name outside the folder", Prefix + hostileArchive(after({"../evil", AE_IFREG, 0644, "x", {}, false})),
         1000, 1 << 30, 256 << 20, FileArchive::CannotCreate},
        {"an absolute name", Prefix + hostileArchive(after({"/tmp/evil", AE_IFREG, 0644, "x", {}, false})), 1000,
         1 << 30, 256 << 20, FileArchive::CannotCreate},
        {"a symbolic link", Prefix + hostileArchive(after({"link", AE_IFLNK, 0777, {}, "/etc/passwd", false})), 1000,
         1 << 30, 256 << 20, FileArchive::RefusedEntry},
        {"a hard link", Prefix + hostileArchive(after({"hard", AE_IFREG, 0644, {}, "fine/1", true})), 1000, 1 << 30,
         256 << 20, FileArchive::RefusedEntry},
        {"a FIFO", Prefix + hostileArchive(after({"pipe", AE_IFIFO, 0644, {}, {}, false})), 1000, 1 << 30, 256 << 20,
         FileArchive::RefusedEntry},
        {"a device", Prefix + hostileArchive(after({"disk", AE_IFBLK, 0644, {}, {}, false})), 1000, 1 << 30,
         256 << 20, FileArchive::RefusedEntry},
        {"the reserved name", Prefix + hostileArchive(after({".lock", AE_IFREG, 0644, "x", {}, false})), 1000,
         1 << 30, 256 << 20, FileArchive::RefusedEntry},
    };
    for (const int64_t held : {FileArchive::DEFAULT_MAX_HELD_BYTES, int64_t(4096)}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.what) + (held < FileArchive::DEFAULT_MAX_HELD_BYTES ? ", little held" : ""));
            korvel::test::FolderWriteWatch watch(m_target);
            ASSERT_TRUE(watch.isWatching());
            FileArchive archive;
            archive.setExtractLimits(row.maxEntries, row.maxBytes);
            archive.setExpansionLimit(200, row.expansionFrom);
            archive.setReservedNames({QStringLiteral(".lock")});
            archive.setHeldBytesLimit(held);
            EXPECT_FALSE(unpack(row.bytes, FileArchive::TarGzip, &archive));
            EXPECT_EQ(FileArchive::lastError(), row.error) << FileArchive::lastErrorText().toStdString();
            EXPECT_FALSE(FileArchive::lastErrorReason().isEmpty());
            EXPECT_NE(FileArchive::lastErrorReason(), QStringLiteral("its content could not be written to the working folder"));
            EXPECT_EQ(watch.touchedNames(), QStringList());
            EXPECT_TRUE(QDir(m_target).isEmpty());
        }
        // Data that end before their gzip trailer are refused before anything is written.
        korvel::test::FolderWriteWatch watch(m_target);
        FileArchive archive;
        archive.setHeldBytesLimit(held);
        EXPECT_FALSE(unpack(cutShort, FileArchive::TarGzip, &archive));
        EXPECT_EQ(FileArchive::lastErrorReason(), FileArchive::cutShortReason());
        EXPECT_EQ(watch.touchedNames(), QStringList());
    }
}

// An archive larger than what the checking pass holds unpacks to the same files and modes,
// the rest read a second time; the members are kept from that read as from one.
TEST_F(FileArchiveTest, AnArchiveLargerThanWhatIsHeldUnpacksTheSame)
{
    makeSourceTree();
    writeFile(m_source + QStringLiteral("/large.dolk"), wordText(3 << 20, 3));
    for (int i = 0; i < 30; ++i)
        writeFile(m_source + QStringLiteral("/many/%1.dolk").arg(i), wordText(5000 + i, uint32_t(i)));
    QFile::setPermissions(m_source + QStringLiteral("/many/3.dolk"), QFile::ReadOwner | QFile::ReadUser);
    GzipMemberCache written;
    const QByteArray packed = Prefix + packInMembers(written);

    GzipMemberCache wholeMembers;
    FileArchive whole;
    whole.setMemberPacking(&wholeMembers);
    ASSERT_TRUE(unpack(packed, FileArchive::TarGzip, &whole)) << FileArchive::lastErrorText().toStdString();
    const auto expected = treeOf(m_target);
    ASSERT_GT(expected.size(), 35u);

    for (const int64_t held : {int64_t(1), int64_t(20000), int64_t(2) << 20}) {
        SCOPED_TRACE(held);
        QDir(m_target).removeRecursively();
        GzipMemberCache members;
        FileArchive archive;
        archive.setHeldBytesLimit(held);
        archive.setMemberPacking(&members);
        ASSERT_TRUE(unpack(packed, FileArchive::TarGzip, &archive)) << FileArchive::lastErrorText().toStdString();
        EXPECT_EQ(FileArchive::lastError(), FileArchive::NoError);
        EXPECT_TRUE(treeOf(m_target) == expected);
        EXPECT_EQ(members.size(), wholeMembers.size());
    }
}

// Files larger than the pieces the held content is written in, and given back in, unpack
// whole, beside small ones and when the next unpacking runs on the memory kept from the
// last one (given back as it was written).
TEST_F(FileArchiveTest, LargeFilesUnpackWholeAsTheirHeldMemoryIsGivenBack)
{
    writeFile(m_source + QStringLiteral("/a.txt"), "alpha");
    writeFile(m_source + QStringLiteral("/large.dolk"), wordText((9 << 20) + 17, 1));
    writeFile(m_source + QStringLiteral("/b.txt"), wordText(3000, 2));
    writeFile(m_source + QStringLiteral("/sub/whole_pieces.dolk"), wordText(4 << 20, 3));
    writeFile(m_source + QStringLiteral("/sub/c.txt"), "gamma");
    const auto contents = [](const QString& root) {
        std::map<QString, QByteArray> files;
        for (const auto& [name, entry] : treeOf(root))
            files[name] = entry.second;
        return files;
    };
    const auto expected = contents(m_source);
    GzipMemberCache cache;
    const QByteArray inMembers = Prefix + packInMembers(cache);
    const QByteArray inOneStream = Prefix + packInOneStream();
    for (const QByteArray* packed : {&inMembers, &inOneStream, &inMembers}) {
        SCOPED_TRACE(packed == &inMembers ? "in members" : "in one stream");
        QDir(m_target).removeRecursively();
        ASSERT_TRUE(unpack(*packed, FileArchive::TarGzip)) << FileArchive::lastErrorText().toStdString();
        EXPECT_TRUE(contents(m_target + QStringLiteral("/archive.dolk")) == expected);
    }
}

// The memory that held an unpacking's content is kept for the next unpacking that holds as
// much, unless the archive is told to give it back; the next unpacking takes what was kept
// either way, so with it off nothing stays behind.
TEST_F(FileArchiveTest, HeldMemoryIsKeptForTheNextUnpackingUnlessTurnedOff)
{
    makeSourceTree();
    const QByteArray packed = pack(FileArchive::TarGzip, [&](FileArchive& archive) {
        EXPECT_TRUE(archive.addPath(m_source, QStringLiteral("archive.dolk")));
    });
    // Above every other bound of these tests: the memory kept is the largest one's.
    constexpr int64_t held = FileArchive::DEFAULT_MAX_HELD_BYTES + 4096;
    for (const bool kept : {true, false}) {
        SCOPED_TRACE(kept);
        QDir(m_target).removeRecursively();
        FileArchive archive;
        archive.setHeldBytesLimit(held);
        archive.setHeldMemoryKept(kept);
        ASSERT_TRUE(unpack(packed, FileArchive::TarGzip, &archive)) << FileArchive::lastErrorText().toStdString();
        EXPECT_EQ(readAll(m_target + QStringLiteral("/archive.dolk/a.txt")), QByteArray("alpha"));
        EXPECT_EQ(file_archive_detail::HeldArena::spareCapacity(), kept ? std::size_t(held) : 0u);
    }
}

} // namespace file_archive_test

namespace file_archive_test {

// Bytes packed in members as a project file's packing writes them, and where each member
// begins.
struct MemberPacked
{
    QByteArray bytes;
    std::vector<qsizetype> starts;

    qsizetype end(std::size_t member) const { return member + 1 < starts.size() ? starts[member + 1] : bytes.size(); }
    // The bytes with member `member` replaced.
    QByteArray replacing(std::size_t member, const QByteArray& by) const
    {
        return bytes.left(starts[member]) + by + bytes.mid(end(member));
    }
};

MemberPacked packInMembersOf(const QByteArray& content, int level = -1)
{
    gzip_members_fuzz::Packed packed = gzip_members_fuzz::packInMembers(content, level);
    EXPECT_TRUE(packed.whole);
    return MemberPacked{std::move(packed.bytes), std::move(packed.starts)};
}

// A member behind the header of this build's packing, whatever it holds, its trailer
// giving claimedLength as its length.
QByteArray markedMember(const QByteArray& content, uint32_t claimedLength)
{
    const QByteArray header = packInMembersOf("x").bytes.left(17);
    const QByteArray raw = korvel::test::deflatedBytes(content, Z_DEFAULT_COMPRESSION, -15);
    const uint32_t crc = uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(content.constData()), uInt(content.size())));
    const char trailer[8] = {char(crc), char(crc >> 8), char(crc >> 16), char(crc >> 24), char(claimedLength),
                             char(claimedLength >> 8), char(claimedLength >> 16), char(claimedLength >> 24)};
    return header + raw + QByteArray(trailer, 8);
}

// A plain gzip member of the bytes, as zlib writes one.
QByteArray plainMember(const QByteArray& content)
{
    return olderPacking(content, {});
}

using gzip_members_fuzz::ReaderOutcome;
using gzip_members_fuzz::ReaderThreads;
using gzip_members_fuzz::readThrough;

// Members of this build's packing are unpacked on several threads: whatever the data hold,
// the reader fails with the same text, and gives the same bytes and keeps the same members
// and pieces, as reading member after member on one thread. The damage is in the middle of
// data that are otherwise unpacked in parallel, and so are the bytes that look like a
// member's header in stored content. (Damage in the first of one thread's steps is the
// fuzz target's: there the four threads give the whole members before it first, one
// thread nothing of that step, and both fail alike.)
TEST(GzipMemberReaderTest, UnpacksOnSeveralThreadsAsOnOne)
{
    const QByteArray content = wordText(6 << 20, 77);
    const MemberPacked packed = packInMembersOf(content);
    ASSERT_GT(packed.starts.size(), 12u);
    const std::size_t middle = packed.starts.size() / 2;
    const qsizetype start = packed.starts[middle];
    const qsizetype end = packed.end(middle);
    const QByteArray memberContent = gunzipMembers(packed.bytes.mid(start, end - start));
    const auto changed = [&](qsizetype at) {
        QByteArray bytes = packed.bytes;
        bytes[at] = char(bytes[at] ^ 0x5A);
        return bytes;
    };
    // Stored content that holds members of this build: their headers lie among stored bytes.
    const MemberPacked stored = packInMembersOf(packed.bytes.left(3 << 20) + content.left(1 << 20), 0);
    struct Case
    {
        const char* what;
        QByteArray bytes;
        bool fails;
    };
    const Case cases[] = {
        {"whole", packed.bytes, false},
        {"damaged data in a member", changed(start + (end - start) / 2), true},
        {"a wrong checksum in a trailer", changed(end - 8), true},
        {"a wrong length in a trailer", changed(end - 3), true},
        {"cut inside a member", packed.bytes.left(start + (end - start) / 2), true},
        {"cut behind a member", packed.bytes.left(end), false},
        {"cut inside a header", packed.bytes.left(start + 9), true},
        {"other bytes behind the last member", packed.bytes + "not a member", false},
        {"a damaged member behind the last", packed.bytes + QByteArray("\x1f\x8b\x08\x00garbage", 12), true},
        {"a member of another writer", packed.replacing(middle, plainMember(memberContent)), false},
        {"a member of ours longer than any piece",
         packed.replacing(middle, markedMember(content.left(3 << 20), 3u << 20)), false},
        {"a member whose trailer claims less than it holds",
         packed.replacing(middle, markedMember(QByteArray(8 << 20, '\0'), 1u << 20)), true},
        {"a member whose trailer claims more than it holds",
         packed.replacing(middle, markedMember(memberContent, uint32_t(memberContent.size()) + 1)), true},
        {"stored members holding member headers", stored.bytes, false},
        {"one stream", olderPacking(content, {}), false},
        {"no gzip at all", content.left(300000), false},
        {"nothing", QByteArray(), false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        // Where a read fails, what it had unpacked in that step is not given: the bytes
        // before a failure depend on the room given.
        for (const std::size_t room : {std::size_t(0), std::size_t(100003)}) {
            SCOPED_TRACE(room);
            const ReaderOutcome oneThread = readThrough(row.bytes, 1, room);
            EXPECT_EQ(!oneThread.error.empty(), row.fails) << oneThread.error;
            const ReaderOutcome fourThreads = readThrough(row.bytes, 4, room);
            EXPECT_EQ(fourThreads.error, oneThread.error);
            EXPECT_EQ(fourThreads.bytes.size(), oneThread.bytes.size());
            EXPECT_TRUE(fourThreads.bytes == oneThread.bytes);
            EXPECT_EQ(fourThreads.members.size(), oneThread.members.size());
            EXPECT_TRUE(fourThreads.members == oneThread.members);
            EXPECT_TRUE(fourThreads.pieces == oneThread.pieces);
        }
    }
    // What the members hold, and all of them kept.
    const ReaderOutcome whole = readThrough(packed.bytes, 4, 0);
    EXPECT_TRUE(whole.bytes == content);
    EXPECT_EQ(whole.members.size(), packed.starts.size());
    EXPECT_EQ(readThrough(stored.bytes, 4, 0).members.size(), stored.starts.size());
}

// Where the caller says the next reads will go, members unpacked on several threads are
// unpacked there ahead and given in place: the bytes, the failure and the members kept are
// those of one thread, also when the placing stops part way (the members placed but not
// begun are then read member after member into what each read is given) and when the reads
// go on without memory of their own, which stops the placing.
TEST(GzipMemberReaderTest, MembersPlacedWhereTheyWillBeReadGiveWhatOneThreadGives)
{
    const QByteArray content = wordText(6 << 20, 91);
    const MemberPacked packed = packInMembersOf(content);
    ASSERT_GT(packed.starts.size(), 12u);
    const std::size_t middle = packed.starts.size() / 2;
    QByteArray damaged = packed.bytes;
    const qsizetype inMiddle = packed.starts[middle] + (packed.end(middle) - packed.starts[middle]) / 2;
    damaged[inMiddle] = char(damaged[inMiddle] ^ 0x5A);

    // The memory the reads go into, one after the other, as the held arena gives it; no
    // member may be placed over another that is not yet read.
    struct Memory final : GzipMemberReader::Placement
    {
        std::vector<char> bytes = std::vector<char>(8 << 20);
        std::size_t used = 0;
        int placed = 0;
        bool overlapped = false;
        std::vector<std::pair<std::size_t, std::size_t>> unread;
        char* placeAt(std::size_t ahead, std::size_t length) override
        {
            if (used + ahead + length > bytes.size())
                return nullptr;
            const std::size_t start = used + ahead;
            std::erase_if(unread, [this](const auto& range) { return range.second <= used; });
            for (const auto& [first, end] : unread)
                overlapped = overlapped || (start < end && first < start + length);
            unread.emplace_back(start, start + length);
            ++placed;
            return bytes.data() + start;
        }
    };
    struct Row
    {
        const char* what;
        QByteArray bytes;
        bool stopPart;
        // From the 20th read on, the reads give no memory of their own (as the archive's
        // end drains the rest): members placed ahead would land over placed bytes not yet read.
        bool windowlessPart = false;
    };
    const Row rows[] = {
        {"whole", packed.bytes, false},
        {"whole, the placing stopped part way", packed.bytes, true},
        {"whole, read on without memory part way", packed.bytes, false, true},
        {"a damaged member", damaged, false},
        {"a damaged member, the placing stopped part way", damaged, true},
        {"a damaged member, read on without memory part way", damaged, false, true},
        {"cut inside a member", packed.bytes.left(inMiddle), false},
    };
    constexpr std::size_t kRoom = 100003;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ReaderOutcome oneThread = readThrough(row.bytes, 1, kRoom);
        qsizetype at = 0;
        const auto source = [&](char* buffer, std::size_t capacity) -> int64_t {
            const auto count = std::min<qsizetype>(qsizetype(capacity), row.bytes.size() - at);
            std::memcpy(buffer, row.bytes.constData() + at, std::size_t(count));
            at += count;
            return count;
        };
        Memory memory;
        std::unique_ptr<GzipMemberReader> reader;
        {
            const ReaderThreads threadsSet(4);
            reader = std::make_unique<GzipMemberReader>(source, true);
        }
        reader->setPlacement(&memory);
        ReaderOutcome outcome;
        for (int reads = 0;; ++reads) {
            if (row.stopPart && reads == 20)
                reader->stopPlacing();
            const bool windowless = row.windowlessPart && reads >= 20;
            char* const into = windowless ? nullptr : memory.bytes.data() + memory.used;
            const char* data = nullptr;
            const int64_t count =
                reader->read(&data, into, windowless ? 0 : std::min(kRoom, memory.bytes.size() - memory.used));
            if (count < 0) {
                outcome.error = reader->errorText();
                break;
            }
            if (count == 0)
                break;
            outcome.bytes.append(data, qsizetype(count));
            if (!windowless) {
                ASSERT_EQ(data, into);
                memory.used += std::size_t(count);
            }
        }
        reader->stopPlacing();
        for (const auto& [key, member] : reader->takeMembers())
            outcome.members.emplace(std::tuple(key.length, key.crc, key.adler), member);
        EXPECT_GT(memory.placed, 0);
        EXPECT_FALSE(memory.overlapped);
        EXPECT_EQ(outcome.error, oneThread.error);
        // Where a damaged member stops the reading, how much of it was given before depends on
        // the sizes of the reads, which the reads without memory change.
        if (!row.windowlessPart || oneThread.error.empty()) {
            EXPECT_TRUE(outcome.bytes == oneThread.bytes);
        }
        EXPECT_TRUE(outcome.members == oneThread.members);
        if (oneThread.error.empty()) {
            EXPECT_TRUE(outcome.bytes == content);
        }
    }
}

// An archive packed in members with something hostile in its middle (a bad entry, a limit
// passed there, a damaged or lying member) is refused as when read on one thread: with the
// same texts and reason, and nothing made in the target folder, also when the rest of the
// archive is read a second time for what was not held.
TEST_F(FileArchiveTest, AHostileMemberPackedArchiveIsRefusedAsOnOneThread)
{
    std::vector<HostileEntry> before;
    for (int i = 0; i < 60; ++i)
        before.push_back({"before/" + std::to_string(i), AE_IFREG, 0644, wordText(60000, uint32_t(100 + i)), {}, false});
    std::vector<HostileEntry> behind;
    for (int i = 0; i < 30; ++i)
        behind.push_back({"behind/" + std::to_string(i), AE_IFREG, 0644, wordText(60000, uint32_t(200 + i)), {}, false});
    const auto around = [&](std::vector<HostileEntry> middle) {
        std::vector<HostileEntry> entries = before;
        entries.insert(entries.end(), middle.begin(), middle.end());
        entries.insert(entries.end(), behind.begin(), behind.end());
        return packInMembersOf(hostileArchive(entries, false));
    };
    const MemberPacked fine = around({});
    // A gzip bomb as this build's packing would write one: members of a mebibyte of zeros.
    const MemberPacked zeros = around({{"zeros", AE_IFREG, 0644, QByteArray(24 << 20, '\0'), {}, false}});
    ASSERT_GT(fine.starts.size(), 6u);
    const std::size_t middle = fine.starts.size() / 2;
    const qsizetype start = fine.starts[middle];
    const qsizetype end = fine.end(middle);
    QByteArray damaged = fine.bytes;
    damaged[start + (end - start) / 2] = char(damaged[start + (end - start) / 2] ^ 0x5A);
    const QByteArray memberContent = gunzipMembers(fine.bytes.mid(start, end - start));
    struct Row
    {
        const char* what;
        QByteArray bytes;
        int64_t maxEntries;
        int64_t maxBytes;
        int error;
        QString reason;
        int64_t maxExpansion = 200;
    };
    const Row rows[] = {
        {"a name outside the folder", around({{"../evil", AE_IFREG, 0644, "x", {}, false}}).bytes, 1000, 1 << 30,
         FileArchive::CannotCreate, {}},
        {"a symbolic link", around({{"link", AE_IFLNK, 0777, {}, "/etc/passwd", false}}).bytes, 1000, 1 << 30,
         FileArchive::RefusedEntry, {}},
        {"more entries than allowed", fine.bytes, 50, 1 << 30, FileArchive::TooManyEntries, {}},
        {"more bytes than allowed", fine.bytes, 1000, 3 << 20, FileArchive::TooLarge, {}},
        {"members of ours unpacking past the size limit", zeros.bytes, 1000, 16 << 20, FileArchive::TooLarge, {}},
        {"members of ours expanding past the limit", zeros.bytes, 1000, 1 << 30, FileArchive::TooLarge,
         QStringLiteral("it would unpack to more than 10 times its own size"), 10},
        {"a damaged member", damaged, 1000, 1 << 30, -1, FileArchive::damagedDataReason()},
        {"cut inside a member", fine.bytes.left(start + (end - start) / 2), 1000, 1 << 30, -1,
         FileArchive::cutShortReason()},
        {"a member whose trailer claims less than it holds",
         fine.replacing(middle, markedMember(memberContent + QByteArray(4 << 20, '\0'), 1u << 20)), 1000, 1 << 30, -1,
         {}},
    };
    for (const int64_t held : {FileArchive::DEFAULT_MAX_HELD_BYTES, int64_t(4096)}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.what) + (held < FileArchive::DEFAULT_MAX_HELD_BYTES ? ", little held" : ""));
            QString texts[2];
            for (const int threads : {1, 4}) {
                const ReaderThreads threadsSet(threads);
                korvel::test::FolderWriteWatch watch(m_target);
                ASSERT_TRUE(watch.isWatching());
                GzipMemberCache members;
                FileArchive archive;
                archive.setMemberPacking(&members);
                archive.setExtractLimits(row.maxEntries, row.maxBytes);
                archive.setExpansionLimit(row.maxExpansion, 1 << 20);
                archive.setHeldBytesLimit(held);
                EXPECT_FALSE(unpack(Prefix + row.bytes, FileArchive::TarGzip, &archive));
                if (row.error >= 0) {
                    EXPECT_EQ(FileArchive::lastError(), row.error) << FileArchive::lastErrorText().toStdString();
                }
                if (!row.reason.isEmpty()) {
                    EXPECT_EQ(FileArchive::lastErrorReason(), row.reason);
                }
                EXPECT_FALSE(FileArchive::lastErrorReason().isEmpty());
                texts[threads == 1 ? 0 : 1] = FileArchive::lastErrorText() + QLatin1Char('|') + FileArchive::lastErrorReason();
                EXPECT_EQ(watch.touchedNames(), QStringList());
                EXPECT_TRUE(QDir(m_target).isEmpty());
            }
            EXPECT_EQ(texts[1], texts[0]);
        }
    }
    // The same archive without its hostile part unpacks, on several threads, to what one gives.
    const ReaderThreads threadsSet(4);
    GzipMemberCache members;
    FileArchive archive;
    archive.setMemberPacking(&members);
    ASSERT_TRUE(unpack(Prefix + fine.bytes, FileArchive::TarGzip, &archive)) << FileArchive::lastErrorText().toStdString();
    EXPECT_EQ(readAll(m_target + QStringLiteral("/behind/29")), wordText(60000, 229));
    EXPECT_EQ(members.size(), fine.starts.size());
}

} // namespace file_archive_test
