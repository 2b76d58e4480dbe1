/*
 * Checks how frame-array files are laid out, created, shared, replaced, sealed and renamed on
 * disk. The fixture gives a test a scratch project database and a temporary folder, and empties
 * the FrameArrayFiles registry before and after the test, because that registry is static and
 * outlives a single test. Typical tests store a FrameArray to get an id and a uuid, write frames
 * through a writer handle, drop that handle, then reopen the file by id or compare its raw bytes.
 * The order matters: while a writer handle is held, the main file cannot be opened for reading.
 * Layout tests work on MappedFile directly or on bytes written by hand, so they do not depend on
 * the registry.
 */
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/project_database.h"
#include "archive/typed_access.h"
#include "framebuilding/frame_array_files.h"
#include "output/frame_array.h"
#include "scratch_project_database.h"

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file. The comparisons
// with non-empty expected bytes therefore fail on a missing file without a separate check.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The fatal assertion returns from this helper alone, and the calling test goes on. The file is
// closed by the destructor, so the bytes are on disk when the function returns.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class FrameArrayFilesTest : public ::testing::Test
{
    // First, so that it outlives everything the test builds.
    ScratchProjectDatabase m_scratch;

protected:
    // The slash is needed because fileName puts the folder directly in front of the braced uuid.
    // The registry is emptied here too, in case something that ran earlier in the process left
    // entries.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path() + "/";
        FrameArrayFiles::closeAll();
    }

    // Runs before the members are destroyed, so the registry lets go of its files while the
    // temporary folder still exists.
    void TearDown() override
    {
        FrameArrayFiles::closeAll();
    }

    // A stored frame array; gives its id and main uuid.
    uint32_t addFrameArray(QUuid& mainUuid)
    {
        // The context is opened before the object is made and committed after the id and uuid are
        // read, so a test gets the id of a committed object and can look it up in later calls.
        Archive::EditContext context;
        auto frameArray = Archive::create<FrameArray>();
        const uint32_t id = uint32_t(frameArray->objectId());
        mainUuid = frameArray->fileUuid(FrameArray::MAIN_FILE_SLOT);
        context.commit();
        return id;
    }

    // Writes frames whose byte j of frame i is 16 * i + j.
    void writeNumberedFrames(uint32_t id, const QUuid& uuid, uint32_t length, uint32_t count)
    {
        // The writer handle is local, so returning from here ends the writing and the file can
        // then be opened for reading. With fewer than 16 frames of at most 16 bytes, the value's
        // two hex digits name its place: frame 2, byte 5 holds 0x25.
        std::shared_ptr<MappedFileRef> out;
        ASSERT_EQ(FrameArrayFiles::openForWriting(id, m_folder, uuid, length, count, out), 1);
        ASSERT_TRUE(out);
        for (uint32_t i = 0; i < count; ++i)
            for (uint32_t j = 0; j < length; ++j)
                out->file()->frame(i)[j] = uchar(16 * i + j);
    }

    // Deletes the folder and whatever the test left in it when the fixture is destroyed.
    QTemporaryDir m_dir;
    QString m_folder;
};

// Fixes the layout byte by byte: a 12-byte header of three 32-bit numbers, then the frames without
// padding. The magic is little-endian while the two sizes are big-endian, so one byte order for
// the whole header would break existing files.
TEST_F(FrameArrayFilesTest, NewFileHasTheHandCheckedLayout)
{
    const QUuid uuid("{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}");
    {
        MappedFile file;
        ASSERT_TRUE(file.create(m_folder, uuid, 6, 2, false));
        // A use count of -1 marks the one writer; readers count upwards from 0. Releasing the
        // writer's use also closes the file.
        EXPECT_EQ(file.useCount(), -1);
        // The last byte of the last frame lies at 12 + 1 * 6 + 5 = 23, the final byte of a 24-byte
        // file, so this also shows that the mapping covers the full length.
        file.frame(1)[5] = 0xAB;
        file.releaseUse();
        EXPECT_FALSE(file.isOpen());
    }
    const QByteArray expected = QByteArray::fromHex("9B668155"   // magic 0x5581669B, little-endian
                                                    "00000006"   // frame length 6, big-endian
                                                    "00000002"   // frame count 2, big-endian
                                                    "000000000000" // frame 0
                                                    "0000000000AB"); // frame 1, last byte written
    // The last argument chooses the extension: .fa for a main file, .ffa for a controller's
    // filtered copy.
    EXPECT_EQ(FrameArrayFiles::fileName(m_folder, uuid, false),
              m_folder + "{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}.fa");
    EXPECT_EQ(fileBytes(FrameArrayFiles::fileName(m_folder, uuid, false)), expected);
    EXPECT_EQ(FrameArrayFiles::fileName(m_folder, uuid, true), m_folder + "{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}.ffa");
}

// Positions run from 0 for the first frame to 0x10000 for the last, whatever the number of frames.
// Anything outside the frame or the data reads as 0 instead of failing.
TEST_F(FrameArrayFilesTest, WrittenFramesAreSampledByPosition)
{
    QUuid uuid;
    const uint32_t id = addFrameArray(uuid);
    writeNumberedFrames(id, uuid, 6, 3);
    FrameArrayFiles::closeAll();

    // The registry was emptied just before, so this has to find the file from the stored object's
    // id and the folder. The -1 asks for the main file; 0 to 39 would name a controller's copy.
    const auto handle = FrameArrayFiles::open(id, m_folder, -1);
    ASSERT_TRUE(handle);
    struct Row
    {
        uint32_t offset;
        int32_t position;
        uint8_t expected;
    } rows[] = {
        {0, 0, 0x00},       // first frame
        {2, 0x8000, 0x12},  // three frames, half way: frame 1
        {5, 0x10000, 0x25}, // the last frame
        {6, 0, 0},          // beyond the frame
        {0, -0x10000, 0},   // before the first frame
        {0, 0x30000, 0},    // beyond the data
    };
    for (const Row& row : rows)
        EXPECT_EQ(FrameArrayFiles::sampleByte(handle.get(), row.offset, row.position), row.expected)
            << "offset " << row.offset << " position " << row.position;
    EXPECT_EQ(FrameArrayFiles::sampleByte(nullptr, 0, 0), 0);
}

// In the layout with the other magic, the first size counts triples of bytes: 0x0A = 10 triples
// make a frame of 30 bytes, and two frames make the 60 bytes appended here. Byte 29 of the last
// frame is 30 + 29 = 59, which is also its value.
TEST_F(FrameArrayFilesTest, OldLayoutCountsTriples)
{
    const QUuid uuid = QUuid::createUuid();
    QByteArray bytes = QByteArray::fromHex("5A556966" "0000000A" "00000002");
    for (int i = 0; i < 60; ++i)
        bytes.append(char(i));
    writeBytes(FrameArrayFiles::fileName(m_folder, uuid, false), bytes);

    auto file = std::make_shared<MappedFile>();
    ASSERT_TRUE(file->openForReading(m_folder, uuid));
    EXPECT_EQ(file->frameLength(), 30u);
    const MappedFileRef handle(file);
    EXPECT_EQ(FrameArrayFiles::sampleByte(&handle, 29, 0x10000), 59);
    EXPECT_EQ(FrameArrayFiles::sampleByte(&handle, 30, 0), 0);
}

// The first row has believable sizes, one frame of one byte with that byte present, so the magic
// is the sole reason to refuse it. The second begins like a known magic but ends after three
// bytes, so the length has to be checked before the header is read.
TEST_F(FrameArrayFilesTest, FilesWithoutAKnownMagicAreRefused)
{
    struct Row
    {
        const char* what;
        QByteArray bytes;
    } rows[] = {
        {"wrong magic", QByteArray::fromHex("010203040000000100000001AA")},
        {"shorter than the header", QByteArray::fromHex("9B6681")},
    };
    for (const Row& row : rows) {
        const QUuid uuid = QUuid::createUuid();
        writeBytes(FrameArrayFiles::fileName(m_folder, uuid, false), row.bytes);
        MappedFile file;
        EXPECT_FALSE(file.openForReading(m_folder, uuid)) << row.what;
        EXPECT_FALSE(file.isOpen()) << row.what;
    }
}

TEST_F(FrameArrayFilesTest, ReadersBoundEveryAccessByTheBytesPresent)
{
    // The header promises 4 frames of 4 bytes, but only 6 data bytes are present.
    const QUuid uuid = QUuid::createUuid();
    writeBytes(FrameArrayFiles::fileName(m_folder, uuid, false),
               QByteArray::fromHex("9B668155" "00000004" "00000004" "010203040506"));
    // Six data bytes hold frame 0 whole and half of frame 1. Byte 1 of frame 1 is at 4 + 1 = 5 and
    // is present; byte 2 is at 6 and is not. Sampling can still use the half frame, but frame()
    // gives a null pointer unless the whole frame is there, since its callers index it freely.
    auto file = std::make_shared<MappedFile>();
    ASSERT_TRUE(file->openForReading(m_folder, uuid));
    const MappedFileRef handle(file);
    EXPECT_EQ(FrameArrayFiles::sampleByte(&handle, 1, 0x5555), 6);  // frame 1, byte 1: present
    EXPECT_EQ(FrameArrayFiles::sampleByte(&handle, 2, 0x5555), 0);  // frame 1, byte 2: not present
    EXPECT_EQ(file->frame(1), nullptr);
}

// When a file of the requested size already exists, create succeeds but maps nothing: the view is
// null and the use count stays 0. A caller must look at the view before writing, because the
// return value is the same in both cases. Byte 12, the first after the header, still holds the old
// 0x77.
TEST_F(FrameArrayFilesTest, CompleteFileIsNotRewritten)
{
    const QUuid uuid = QUuid::createUuid();
    {
        MappedFile file;
        ASSERT_TRUE(file.create(m_folder, uuid, 3, 2, false));
        file.frame(0)[0] = 0x77;
        file.releaseUse();
    }
    MappedFile again;
    ASSERT_TRUE(again.create(m_folder, uuid, 3, 2, false));
    EXPECT_EQ(again.view(), nullptr);
    EXPECT_EQ(again.useCount(), 0);
    EXPECT_EQ(uchar(fileBytes(FrameArrayFiles::fileName(m_folder, uuid, false)).at(12)), 0x77);

    // Another size is a new file.
    ASSERT_TRUE(again.create(m_folder, uuid, 3, 3, false));
    EXPECT_EQ(again.frame(0)[0], 0);
    again.releaseUse();
}

// The seal's digest is stored in files: its values are fixed. Bytes 37 i + 11 of the
// lengths around its blocks of 32 bytes and its steps of 8 bytes and of 1.
TEST(FrameArraySealTest, DigestHasItsFixedValues)
{
    // The array is longer than the largest tested length, 524327. That length is 2 * 262144 + 39,
    // and 262189 is 262144 + 45, where 45 = 32 + 8 + 5 takes one block, one step of 8 and five
    // single bytes after the large round part.
    std::vector<uchar> bytes(600000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uchar(i * 37 + 11);
    const std::pair<size_t, uint64_t> expected[] = {
        {0, 0x9090306C6E91ED59ull},      {1, 0x390BE085FB2F3D4Bull},      {7, 0xB26519947B0A8A8Cull},
        {8, 0xBC3E80B69CD430C4ull},      {9, 0x43B9ED2B4DCFA9DEull},      {31, 0xB55DAC899FD96B5Aull},
        {32, 0xA926FD50FCB207C6ull},     {33, 0x288404429B577C14ull},     {100, 0xD03FBBB4D168E521ull},
        {262144, 0x6E9782B15DA9912Bull}, {262189, 0x21F41EBC3EE7023Aull}, {524327, 0xC471A53545A9A5D4ull},
    };
    for (const auto& [size, digest] : expected)
        EXPECT_EQ(FrameArraySeal::digestOf(bytes.data(), size), digest) << size;
    // A file's digest joins two digests, the header's 12 bytes and the frames, in that order. The
    // frames can thus be digested apart from the header.
    EXPECT_EQ(FrameArraySeal::fileDigest(FrameArraySeal::digestOf(bytes.data(), 12),
                                         FrameArraySeal::digestOf(bytes.data() + 12, 1000)),
              0xB99F97FED1DF2717ull);
}

// Frames written in one write of all of them are sealed with the digest of the whole
// file's bytes.
TEST_F(FrameArrayFilesTest, FramesWrittenInOneWriteAreSealedWithTheirDigest)
{
    QUuid uuid;
    const uint32_t id = addFrameArray(uuid);
    constexpr uint32_t LENGTH = 3000;
    constexpr uint32_t COUNT = 250;
    std::vector<uchar> frames(size_t(LENGTH) * COUNT);
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = uchar(i * 37 + 11);
    {
        // completeWriting is called while the writer handle is still held, and the handle is
        // dropped at the end of this block. Only then is the registry emptied and the seal read
        // back from the file.
        std::shared_ptr<MappedFileRef> out;
        ASSERT_EQ(FrameArrayFiles::openForWriting(id, m_folder, uuid, LENGTH, COUNT, out, true), 1);
        ASSERT_TRUE(out->file()->writeData(0, frames.data(), frames.size()));
        ASSERT_TRUE(FrameArrayFiles::completeWriting(*out));
    }
    FrameArrayFiles::closeAll();
    const QString path = FrameArrayFiles::fileName(m_folder, uuid, false);
    // A successful read does not mean there is a seal; that is reported in the separate flag. A
    // folder without extended attributes therefore skips the rest instead of failing.
    FrameArraySeal::Seal seal;
    bool sealed = false;
    ASSERT_TRUE(FrameArraySeal::read(path, seal, sealed));
    if (!sealed)
        GTEST_SKIP() << "the folder takes no extended attributes: files are synced instead";
    const QByteArray bytes = fileBytes(path);
    ASSERT_EQ(bytes.size(), qsizetype(12 + frames.size()));
    EXPECT_EQ(std::memcmp(bytes.constData() + 12, frames.data(), frames.size()), 0);
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    EXPECT_EQ(seal.digest, FrameArraySeal::fileDigest(FrameArraySeal::digestOf(data, 12),
                                                      FrameArraySeal::digestOf(data + 12, frames.size())));
}

// The cap counts the header too: 1000 * 1932735 + 12 bytes fit, one more frame does not. A frame
// length of 0 must not be divided by and leaves the count alone. For the last row a 32-bit product
// would wrap to 1 and seem to fit, although a single frame is already beyond the cap.
TEST(FrameArrayFormatTest, RequestBeyondTheCapIsCutToWholeFrames)
{
    struct Row
    {
        uint32_t length;
        uint32_t count;
        uint32_t frames;
    } rows[] = {
        {6, 3, 3},
        {0, 7, 7},
        {1000, 1932735, 1932735},       // 1,932,735,012 bytes: within the cap
        {1000, 1932736, 1932735},       // one more frame would pass it
        {3 * 2000, 1000000, 322122},    // (1,932,735,283 - 12) / 6000
        {0xFFFFFFFF, 0xFFFFFFFF, 0},    // the product needs 64 bits
    };
    for (const Row& row : rows)
        EXPECT_EQ(FrameArrayFormat::framesWithinCap(row.length, row.count), row.frames)
            << row.length << " x " << row.count;

    // The header has to carry the cut count, not the requested one: 6000 is 0x1770 and 322122 is
    // 0x4EA4A.
    uchar header[12];
    FrameArrayFormat::writeHeader(header, 6000, FrameArrayFormat::framesWithinCap(6000, 1000000));
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(header), 12), QByteArray::fromHex("9B668155" "00001770" "0004EA4A"));
}

TEST_F(FrameArrayFilesTest, FullDiskFailsTheCreateAndLeavesNoFile)
{
    const QUuid uuid = QUuid::createUuid();
    const QString path = FrameArrayFiles::fileName(m_folder, uuid, false);
    // A file-size limit stands for a full disk: the reservation fails before the mapping.
    const QString folder = m_folder;
    // Runs in a child process, because the lowered limit would otherwise stay for the later tests.
    // SIGXFSZ is ignored so that growing past 65536 bytes gives an error instead of killing the
    // child; the file would need 12 + 3000 * 1000 bytes. _Exit skips destructors, so the child
    // does not delete the temporary folder that the parent still uses.
    const auto createOnFullDisk = [&] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit;
        limit.rlim_cur = limit.rlim_max = 65536;
        setrlimit(RLIMIT_FSIZE, &limit);
        MappedFile file;
        const bool created = file.create(folder, uuid, 3000, 1000, false);
        std::_Exit(!created && !QFile::exists(path) ? 0 : 1);
    };
    EXPECT_EXIT(createOnFullDisk(), ::testing::ExitedWithCode(0), "");
}

// Opening gives a null handle while the writer is held, so no reader sees half-written frames.
// Dropping the writer is enough to make the file readable.
TEST_F(FrameArrayFilesTest, MainFileBeingWrittenCannotBeOpened)
{
    QUuid uuid;
    const uint32_t id = addFrameArray(uuid);
    std::shared_ptr<MappedFileRef> writer;
    ASSERT_EQ(FrameArrayFiles::openForWriting(id, m_folder, uuid, 3, 2, writer), 1);
    EXPECT_FALSE(FrameArrayFiles::open(id, m_folder, -1));
    writer.reset();
    EXPECT_TRUE(FrameArrayFiles::open(id, m_folder, -1));
}

// The result 0 means that the file is already there and nothing needs rendering, as opposed to 1
// with a writer in the last argument. Callers must not use the handle after a 0. Even then the
// uuid gets registered for the id, as the last check shows.
TEST_F(FrameArrayFilesTest, RegisteredUuidHandsOutNothing)
{
    QUuid uuid;
    const uint32_t id = addFrameArray(uuid);
    writeNumberedFrames(id, uuid, 3, 2);
    std::shared_ptr<MappedFileRef> out;
    EXPECT_EQ(FrameArrayFiles::openForWriting(id, m_folder, uuid, 3, 2, out), 0);
    EXPECT_FALSE(out);

    // A file already on disk for an id without an entry is taken as it is.
    FrameArrayFiles::closeAll();
    EXPECT_EQ(FrameArrayFiles::openForWriting(id, m_folder, uuid, 3, 2, out), 0);
    EXPECT_FALSE(out);
    EXPECT_EQ(FrameArrayFiles::cachedUuid(id, -1), uuid);
}

// Writing under a new uuid makes that file the main one for the id. A reader of the old file keeps
// it on disk and readable: the last of its two frames still starts with 0x10. The file goes when
// that reader's handle is dropped.
TEST_F(FrameArrayFilesTest, ReplacedMainFileGoesWhenItsLastReaderCloses)
{
    QUuid first;
    const uint32_t id = addFrameArray(first);
    writeNumberedFrames(id, first, 3, 2);
    const QString firstPath = FrameArrayFiles::fileName(m_folder, first, false);

    auto reader = FrameArrayFiles::open(id, m_folder, -1);
    ASSERT_TRUE(reader);
    const QUuid second = QUuid::createUuid();
    std::shared_ptr<MappedFileRef> writer;
    ASSERT_EQ(FrameArrayFiles::openForWriting(id, m_folder, second, 3, 4, writer), 1);
    writer.reset();
    EXPECT_TRUE(QFile::exists(firstPath));
    EXPECT_EQ(FrameArrayFiles::sampleByte(reader.get(), 0, 0x10000), 0x10);
    reader.reset();
    EXPECT_FALSE(QFile::exists(firstPath));

    // Without readers the old file is deleted at once.
    const QUuid third = QUuid::createUuid();
    ASSERT_EQ(FrameArrayFiles::openForWriting(id, m_folder, third, 3, 1, writer), 1);
    writer.reset();
    EXPECT_FALSE(QFile::exists(FrameArrayFiles::fileName(m_folder, second, false)));
    EXPECT_TRUE(QFile::exists(FrameArrayFiles::fileName(m_folder, third, false)));
}

// Opens and drops 4 * 500 = 2000 handles concurrently while one is kept, so the count must come
// back to exactly 1. A lost update would leave the file open or close it under the keeper. The raw
// pointer is read after the last handle is gone, so the MappedFile has to outlive its handles.
TEST_F(FrameArrayFilesTest, HandlesDroppedOnManyThreadsCloseTheFile)
{
    QUuid uuid;
    const uint32_t id = addFrameArray(uuid);
    writeNumberedFrames(id, uuid, 3, 2);
    auto keeper = FrameArrayFiles::open(id, m_folder, -1);
    ASSERT_TRUE(keeper);
    MappedFile* file = keeper->file();

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                auto handle = FrameArrayFiles::open(id, m_folder, -1);
                if (handle)
                    FrameArrayFiles::sampleByte(handle.get(), 0, 0);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(file->useCount(), 1);
    keeper.reset();
    EXPECT_FALSE(file->isOpen());
}

// A run is a byte offset and a length within a frame, and the runs are packed one after another.
// The two runs of 3 give the new frame length of 6. Frame 1 starts at value 16, so its bytes 3 to
// 5 are 0x13 to 0x15.
TEST_F(FrameArrayFilesTest, FilteredCopyHoldsThePatchedPixelsOfEveryFrame)
{
    QUuid uuid;
    const uint32_t id = addFrameArray(uuid);
    writeNumberedFrames(id, uuid, 12, 2);  // four pixels
    // Pixels 1 and 3 are patched.
    const std::vector<FrameArrayFiles::ByteRun> runs{{3, 3}, {9, 3}};

    const QUuid slotUuid = QUuid::createUuid();
    ASSERT_TRUE(FrameArrayFiles::copyFilteredFrames(id, m_folder, slotUuid, 7, 6, runs));
    EXPECT_EQ(FrameArrayFiles::cachedUuid(id, 7), slotUuid);
    const QByteArray expected = QByteArray::fromHex("9B668155" "00000006" "00000002"
                                                    "030405" "090A0B"   // frame 0, pixels 1 and 3
                                                    "131415" "191A1B"); // frame 1
    EXPECT_EQ(fileBytes(FrameArrayFiles::fileName(m_folder, slotUuid, true)), expected);

    // A new slot uuid replaces the controller's previous copy.
    const QUuid newer = QUuid::createUuid();
    ASSERT_TRUE(FrameArrayFiles::copyFilteredFrames(id, m_folder, newer, 7, 6, runs));
    EXPECT_FALSE(QFile::exists(FrameArrayFiles::fileName(m_folder, slotUuid, true)));
    EXPECT_TRUE(QFile::exists(FrameArrayFiles::fileName(m_folder, newer, true)));

    // No entry, or a controller id outside 0 to 39: nothing is written.
    EXPECT_FALSE(FrameArrayFiles::copyFilteredFrames(id + 1, m_folder, QUuid::createUuid(), 7, 6, runs));
    EXPECT_FALSE(FrameArrayFiles::copyFilteredFrames(id, m_folder, QUuid::createUuid(), 40, 6, runs));
}

// Marking puts a d in front of both extensions, .fa to .dfa and .ffa to .dffa, and restoring takes
// it away. The filtered copy for controller 0 is there to show that copies are renamed along with
// the main file.
TEST_F(FrameArrayFilesTest, ObsoleteFilesAreRenamedAndRestored)
{
    QUuid uuid;
    const uint32_t id = addFrameArray(uuid);
    writeNumberedFrames(id, uuid, 3, 1);
    const QUuid slotUuid = QUuid::createUuid();
    ASSERT_TRUE(FrameArrayFiles::copyFilteredFrames(id, m_folder, slotUuid, 0, 3, {{0, 3}}));

    const QString braces = uuid.toString(QUuid::WithBraces);
    const QString slotBraces = slotUuid.toString(QUuid::WithBraces);
    FrameArrayFiles::markObsolete(id, m_folder);
    EXPECT_TRUE(QFile::exists(m_folder + braces + ".dfa"));
    EXPECT_TRUE(QFile::exists(m_folder + slotBraces + ".dffa"));
    EXPECT_FALSE(QFile::exists(m_folder + braces + ".fa"));
    FrameArrayFiles::restoreObsolete(id, m_folder);
    EXPECT_TRUE(QFile::exists(m_folder + braces + ".fa"));
    EXPECT_TRUE(QFile::exists(m_folder + slotBraces + ".ffa"));
}

} // namespace
