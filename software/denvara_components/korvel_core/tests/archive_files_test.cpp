// The files of one array: the array element, file and block-file naming, which
// blocks a save rewrites, and what loading refuses.

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <QSize>
#include <QVariant>

#include "archive/sequence_word.h"
#include "archive_files_test_support.h"
#include "stream/binary_out_stream.h"
#include "stream/stream_errors.h"
#include "stream/stream_tags.h"

namespace {

using files_test::Block;
using files_test::FilesFixture;
using files_test::Lamp;
using files_test::Note;

// Records the context values it finds while it reads, then puts something else in
// value 2, as a reader with a use of its own for it may.
class ContextProbe : public Archive::PersistentClass<ContextProbe, 60405, "FilesTestContextProbe", 1>
{
public:
    struct Seen
    {
        QVariant objectId;
        QVariant arrayId;
        QVariant loadContext;
    };
    static inline std::vector<Seen> seen;

    void read(InStream& in) override
    {
        seen.push_back({in.contextValue(0), in.contextValue(1), in.contextValue(2)});
        in.setContextValue(2, QVariant(QSize(3, 4)));
    }
};

void registerProbe()
{
    static std::once_flag registered;
    std::call_once(registered,
                   [] { Archive::TypeRegistry::registerType(Archive::persistentClassRegistration<ContextProbe>()); });
}

QByteArray bigEndian32(uint32_t value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (24 - 8 * i)) & 0xFF);
    return bytes;
}

// Slots for a hand-made array element: ObjectId, whether a Lamp follows, its value.
struct HandSlot
{
    quint32 objectId;
    bool hasLamp;
    qint32 value;
};

// Writes an array file by hand, with a slot count that need not match the handSlots.
void writeArrayFile(const QString& file, quint32 slotCount, const std::vector<HandSlot>& handSlots,
                    uint16_t version = currentStreamVersion)
{
    BinaryOutStream out(version);
    out.open(file);
    out.openTag(StreamTag::ArchiveArray, true);
    out << slotCount;
    for (const HandSlot& slot : handSlots) {
        out.openTag(StreamTag::ObjectBase, true);
        out << slot.objectId << quint32(Archive::SequenceWord::FirstAddition) << quint32(1000);
        if (slot.hasLamp) {
            out.openTag(Lamp::TYPE_NUMBER, true);
            out << slot.value;
            out.closeTag(Lamp::TYPE_NUMBER);
        } else {
            out.openTag(StreamTag::Null, false);
            out.closeTag(StreamTag::Null);
        }
        out.closeTag(StreamTag::ObjectBase);
    }
    out.closeTag(StreamTag::ArchiveArray);
    out.close();
}

class ArchiveFilesTest : public FilesFixture
{
protected:
    // A stored, empty database folder whose lamp file the test then replaces.
    void storeEmptyDatabase()
    {
        prepareNew(path());
        Archive::saveDatabase(m_databaseId);
    }

    QString lampFile() const { return path() + QStringLiteral("/lamp.dolk"); }
};

TEST_F(ArchiveFilesTest, HandCheckedBytesOfASmallArrayFile)
{
    prepareNew(path());
    add<Lamp>(7);
    const Archive::ObjectId removed = add<Lamp>(9);
    removeObject<Lamp>(removed);
    Archive::saveDatabase(m_databaseId);

    const Archive::Array& lamps = database().requireArray(LampArray);
    const uint32_t stamp0 = lamps.storedSlot(0).stamp();
    const uint32_t stamp1 = lamps.storedSlot(1).stamp();
    QByteArray expected = QByteArray::fromHex("5C5CFF335C5C33FF" // magic
                                              "0317"             // stream version 791
                                              "FFFFFFFF"         // no header block: a null byte array
                                              "0033"             // open tag 51, the array element
                                              "00000002");       // two handSlots
    expected += QByteArray::fromHex("0034"                      // open tag 52, slot 0
                                    "00000000"                  // ObjectId 0
                                    "01000001")                 // sequence word of a first addition
        + bigEndian32(stamp0)                                   // commit time
        + QByteArray::fromHex("EBF1"                            // open tag 60401, the object's type
                              "00000007");                      // its int32; close tags write nothing
    expected += QByteArray::fromHex("0034"                      // slot 1
                                    "00000001"                  // ObjectId 1
                                    "01000002")                 // added, then removed
        + bigEndian32(stamp1)
        + QByteArray::fromHex("0012");                          // open tag 18, no object
    EXPECT_EQ(fileBytes(lampFile()).toHex(), expected.toHex());
}

TEST_F(ArchiveFilesTest, BlockFileNames)
{
    struct Row
    {
        Archive::ObjectId first;
        uint32_t blockSize;
        const char* name;
    };
    const Row rows[] = {
        {0, 1, "0"}, {7, 1, "7"}, {0, 100, "0-99"}, {100, 100, "100-199"}, {4000000000u, 2, "4000000000-4000000001"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Archive::Array::blockFileBaseName(row.first, row.blockSize), QString::fromLatin1(row.name));

    struct SizeRow
    {
        const char* fileName;
        uint32_t blockSize;
    };
    const SizeRow sizes[] = {
        {"0-99.dolk", 100}, {"100-199.dolkt", 100}, {"5.dolk", 1},   {"0-0.dolk", 1},
        {"9-2.dolk", 1},    {"a-b.dolk", 1},       {"1-2-3.dolk", 1}, {"0-4294967295.dolk", 1},
    };
    for (const SizeRow& row : sizes)
        EXPECT_EQ(Archive::Array::blockSizeFromFileName(QString::fromLatin1(row.fileName)), row.blockSize)
            << row.fileName;
}

TEST_F(ArchiveFilesTest, ASaveRewritesOnlyTheDirtyBlock)
{
    std::vector<std::pair<Archive::ArrayId, int32_t>> arraysWritten;
    std::set<int32_t> blockSlotsWritten;
    Archive::DatabaseCallbacks callbacks;
    callbacks.arrayWriteStarted = [&](Archive::DatabaseId, Archive::ArrayId arrayId, int32_t count) {
        arraysWritten.emplace_back(arrayId, count);
    };
    callbacks.slotWritten = [&](Archive::DatabaseId, Archive::ArrayId arrayId, int32_t slot) {
        if (arrayId == BlockArray)
            blockSlotsWritten.insert(slot);
    };
    prepareNew(path(), &callbacks);
    for (int i = 0; i < 150; ++i)
        add<Block>(i);
    add<Lamp>(1);
    Archive::saveDatabase(m_databaseId);
    // The note array never changed, so it has no file.
    EXPECT_EQ(filesUnder(path()).join(QLatin1Char(' ')).toStdString(),
              ".pellix_project block/0-99.dolk block/100-199.dolk lamp.dolk");

    arraysWritten.clear();
    blockSlotsWritten.clear();
    change<Block>(100, 1000);
    Archive::saveDatabase(m_databaseId);
    // The last block ends with the array, inside its file's range.
    EXPECT_EQ(arraysWritten, (std::vector<std::pair<Archive::ArrayId, int32_t>>{{BlockArray, 50}}));
    ASSERT_EQ(blockSlotsWritten.size(), 50u);
    EXPECT_EQ(*blockSlotsWritten.begin(), 100);
    EXPECT_FALSE(database().requireArray(BlockArray).isDirty(100)) << "a save clears the marks";

    // An array whose only change is its first object is written too.
    arraysWritten.clear();
    change<Lamp>(0, 2);
    Archive::saveDatabase(m_databaseId);
    EXPECT_EQ(arraysWritten, (std::vector<std::pair<Archive::ArrayId, int32_t>>{{LampArray, 1}}));

    const Archive::DatabaseId copy = loadCopy(path());
    EXPECT_EQ(contents(copy), contents(m_databaseId));
}

TEST_F(ArchiveFilesTest, LoadingAnOlderStreamMarksEveryObjectDirty)
{
    prepareNew(path());
    add<Lamp>(1);
    add<Lamp>(2);
    add<Note>(3);
    Archive::saveDatabase(m_databaseId);
    const Archive::DatabaseId current = loadCopy(path());
    EXPECT_FALSE(database(current).requireArray(LampArray).isDirty(0));
    EXPECT_FALSE(database(current).requireArray(LampArray).isDirty(1));

    const QString older = path(QStringLiteral("older"));
    Archive::saveDatabaseAs(older, currentStreamVersion - 1, 0, 0, nullptr, m_databaseId);
    Archive::LoadParameters found;
    const Archive::DatabaseId copy = loadCopy(older, &found);
    EXPECT_EQ(found.streamVersionFound, currentStreamVersion - 1);
    const Archive::Array& lamps = database(copy).requireArray(LampArray);
    EXPECT_TRUE(lamps.isDirty(0));
    EXPECT_TRUE(lamps.isDirty(1));
    EXPECT_TRUE(database(copy).requireArray(NoteArray).isDirty(0));
    EXPECT_EQ(contents(current), contents(copy));
}

// The failure of a load, as the caller sees it: code, damaged file and the reader's text.
struct LoadFailure
{
    int32_t code = -1;
    QString file;
    std::string damage;
};

LoadFailure loadFailureOf(const std::function<void()>& load)
{
    LoadFailure failure;
    try {
        load();
        ADD_FAILURE() << "the load did not fail";
    } catch (const Archive::archive_exception& error) {
        failure = {error.code(), error.damagedFile(), error.damage()};
    } catch (const std::exception& error) {
        ADD_FAILURE() << "the load raised another kind of error: " << error.what();
    }
    return failure;
}

// Every refusal of a damaged array file is the database's own error, naming the file; the
// damage a stream finds is a failure to read the database's files, with the stream's text.
TEST_F(ArchiveFilesTest, DamagedArrayFilesAreRefused)
{
    struct Row
    {
        const char* what;
        quint32 slotCount;
        std::vector<HandSlot> handSlots;
        int32_t code;
        // What the stream said; empty where the database itself refused.
        std::string damage;
    };
    const Row rows[] = {
        {"two objects for one ObjectId", 2, {{3, true, 1}, {3, true, 2}}, Archive::ErrorCode::ArrayLoadError, ""},
        {"an empty slot over an object", 2, {{3, true, 1}, {3, false, 0}}, Archive::ErrorCode::ArrayLoadError, ""},
        {"an ObjectId at the capacity", 1, {{1000, true, 1}}, Archive::ErrorCode::ArrayLoadError, ""},
        {"an empty slot far beyond the capacity", 1, {{0xFFFFFFFEu, false, 0}}, Archive::ErrorCode::ArrayLoadError,
         ""},
        {"more handSlots counted than the file holds", 0x10000000u, {{0, true, 1}}, Archive::ErrorCode::FileOpenError,
         StreamError::ReadingFromFile},
        {"a count slightly above the handSlots", 3, {{0, true, 1}, {1, true, 2}}, Archive::ErrorCode::FileOpenError,
         StreamError::ReadingFromFile},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        storeEmptyDatabase();
        writeArrayFile(lampFile(), row.slotCount, row.handSlots);
        const Archive::DatabaseId copy = createDatabase();
        Archive::LoadParameters parameters;
        parameters.path = path();
        parameters.highestStreamVersion = currentStreamVersion;
        const LoadFailure failure = loadFailureOf([&] { Archive::loadDatabase(parameters, copy); });
        EXPECT_EQ(failure.code, row.code);
        EXPECT_EQ(failure.file, QStringLiteral("lamp.dolk"));
        EXPECT_EQ(failure.damage, row.damage);
        // Nothing was grown to hold what the file claims.
        EXPECT_LE(database(copy).requireArray(LampArray).slotCount(), 1000);
        Archive::destroyDatabase(copy);
        Archive::destroyDatabase(m_databaseId);
        QDir(path()).removeRecursively();
        m_databaseId = createDatabase();
    }
}

// What stands where an array's file belongs and is not that array's: a file of objects of
// another array's class, a folder by the file's name (empty or not), a folder among the
// block files. Each is refused naming the entry, where a load that passed them by would
// leave the array without its objects and say nothing.
TEST_F(ArchiveFilesTest, EntriesThatAreNotTheArraysFilesAreRefused)
{
    prepareNew(path());
    add<Lamp>(1);
    add<Block>(2);
    Archive::saveDatabase(m_databaseId);
    const QByteArray lamps = fileBytes(lampFile());
    const QString blockFile = path() + QStringLiteral("/block/0-99.dolk");
    const QByteArray blocks = fileBytes(blockFile);
    ASSERT_FALSE(lamps.isEmpty());
    ASSERT_FALSE(blocks.isEmpty());
    const auto asFolder = [](const QString& file, bool holdingAFile) {
        QFile::remove(file);
        QDir().mkpath(file);
        if (holdingAFile)
            writeBytes(file + QStringLiteral("/0.dolk"), QByteArray("lamp"));
    };
    struct Row
    {
        const char* what;
        std::function<void()> damage;
        int32_t code;
        QString file;
        std::string said;
    };
    const std::string foreign = QString::fromLatin1(Archive::ForeignObjectDamage)
                                    .arg(QString::fromLatin1(files_test::Block::TYPE_NAME))
                                    .toStdString();
    const Row rows[] = {
        {"the lamps' file holding the blocks' bytes", [&] { writeBytes(lampFile(), blocks); },
         Archive::ErrorCode::ArrayLoadError, QStringLiteral("lamp.dolk"), foreign},
        {"a block file holding the lamps' bytes", [&] { writeBytes(blockFile, lamps); },
         Archive::ErrorCode::ArrayLoadError, QStringLiteral("block/0-99.dolk"),
         QString::fromLatin1(Archive::ForeignObjectDamage)
             .arg(QString::fromLatin1(files_test::Lamp::TYPE_NAME))
             .toStdString()},
        {"an empty folder named lamp.dolk", [&] { asFolder(lampFile(), false); }, Archive::ErrorCode::FileOpenError,
         QStringLiteral("lamp.dolk"), Archive::NotAFileDamage},
        {"a folder named lamp.dolk holding a file", [&] { asFolder(lampFile(), true); },
         Archive::ErrorCode::FileOpenError, QStringLiteral("lamp.dolk"), Archive::NotAFileDamage},
        {"a folder among the block files", [&] { asFolder(blockFile, false); }, Archive::ErrorCode::FileOpenError,
         QStringLiteral("block/0-99.dolk"), Archive::NotAFileDamage},
        {"a folder by the name of the notes' text file", [&] { asFolder(path() + QStringLiteral("/note.dolkt"), true); },
         Archive::ErrorCode::FileOpenError, QStringLiteral("note.dolkt"), Archive::NotAFileDamage},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.damage();
        const LoadFailure failure = loadFailureOf([&] { loadCopy(path()); });
        EXPECT_EQ(failure.code, row.code);
        EXPECT_EQ(failure.file, row.file);
        EXPECT_EQ(failure.damage, row.said);
        // Put back as the save wrote it.
        QDir(lampFile()).removeRecursively();
        QDir(blockFile).removeRecursively();
        QDir(path() + QStringLiteral("/note.dolkt")).removeRecursively();
        writeBytes(lampFile(), lamps);
        writeBytes(blockFile, blocks);
    }
    const Archive::DatabaseId whole = loadCopy(path());
    EXPECT_EQ(Archive::objectCount(LampArray, whole), 1);
    EXPECT_EQ(Archive::objectCount(BlockArray, whole), 1);
}

// A class of the block array whose objects files up to version 66 kept as object 1 of the
// lamp array, as a project's single view state once sat in its misc array.
class MovedKeeper : public Archive::PersistentClass<MovedKeeper, 60470, "FilesTestMovedKeeper", 2>
{
public:
    static constexpr Archive::OlderPlace OLDER_PLACES[] = {{1, 1, 66}};

    void read(InStream& in) override { in >> value; }
    void write(OutStream& out) const override { out << value; }

    qint32 value = 0;
};

void registerMovedKeeper()
{
    static std::once_flag registered;
    std::call_once(registered,
                   [] { Archive::TypeRegistry::registerType(Archive::persistentClassRegistration<MovedKeeper>()); });
}

// The registry's answer for each place, by version: the class's own array always, an older
// place only for the object and the versions it names, any other array never.
TEST(TypeRegistryPlaces, AClassIsStoredInItsArrayAndInItsOlderPlacesUpToTheirLastVersion)
{
    registerMovedKeeper();
    struct Row
    {
        int32_t arrayId;
        uint32_t objectId;
        uint16_t version;
        bool stored;
    };
    const Row rows[] = {
        {2, 0, currentStreamVersion, true}, {2, 7, 1, true},  {1, 1, 66, true},  {1, 1, 0, true},
        {1, 1, 67, false},                  {1, 0, 66, false}, {1, 2, 60, false}, {3, 1, 66, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Archive::TypeRegistry::isStoredAt(MovedKeeper::TYPE_NUMBER, row.arrayId, row.objectId, row.version),
                  row.stored)
            << "array " << row.arrayId << ", object " << row.objectId << ", version " << row.version;
    }
    // A class without older places is stored in its array alone, in files of every version.
    EXPECT_TRUE(Archive::TypeRegistry::isStoredAt(Lamp::TYPE_NUMBER, 1, 1, 10));
    EXPECT_FALSE(Archive::TypeRegistry::isStoredAt(Lamp::TYPE_NUMBER, 2, 1, 10));
}

// Writes a lamp array file by hand, each slot an object of the given class holding one int32.
void writeObjectsFile(const QString& file, uint16_t version,
                      const std::vector<std::tuple<quint32, int32_t, qint32>>& objects)
{
    BinaryOutStream out(version);
    out.open(file);
    out.openTag(StreamTag::ArchiveArray, true);
    out << quint32(objects.size());
    for (const auto& [objectId, typeNumber, value] : objects) {
        out.openTag(StreamTag::ObjectBase, true);
        out << objectId << quint32(Archive::SequenceWord::FirstAddition) << quint32(1000);
        out.openTag(typeNumber, true);
        out << value;
        out.closeTag(typeNumber);
        out.closeTag(StreamTag::ObjectBase);
    }
    out.closeTag(StreamTag::ArchiveArray);
    out.close();
}

// The array reader takes an object in an older place of its class from a file of a version
// that kept it there (and only there), refuses it elsewhere as another file's object, and a
// database that takes only the objects it looks for reads past what is not its arrays'.
TEST_F(ArchiveFilesTest, AnObjectInAnOlderPlaceOfItsClassIsTakenFromFilesOfThoseVersions)
{
    registerMovedKeeper();
    const std::string foreign = QString::fromLatin1(Archive::ForeignObjectDamage)
                                    .arg(QString::fromLatin1(MovedKeeper::TYPE_NAME))
                                    .toStdString();
    struct Row
    {
        const char* what;
        uint16_t version;
        quint32 objectId;
        bool leftAside;
        // Empty where the file loads.
        std::string damage;
    };
    const Row rows[] = {
        {"object 1 of a version-66 file", 66, 1, false, ""},
        {"object 1 of a version-1 file", 1, 1, false, ""},
        {"object 1 of a version-67 file", 67, 1, false, foreign},
        {"object 1 of a current file", currentStreamVersion, 1, false, foreign},
        {"object 2 of a version-66 file", 66, 2, false, foreign},
        {"object 1 of a current file, the database leaving it aside", currentStreamVersion, 1, true, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        storeEmptyDatabase();
        writeObjectsFile(lampFile(), row.version,
                         {{0, Lamp::TYPE_NUMBER, 5}, {row.objectId, MovedKeeper::TYPE_NUMBER, 42}, {3, Lamp::TYPE_NUMBER, 6}});
        const Archive::DatabaseId copy = createDatabase();
        Archive::LoadParameters parameters;
        parameters.path = path();
        parameters.highestStreamVersion = currentStreamVersion;
        parameters.foreignObjectsLeftAside = row.leftAside;
        if (!row.damage.empty()) {
            const LoadFailure failure = loadFailureOf([&] { Archive::loadDatabase(parameters, copy); });
            EXPECT_EQ(failure.code, Archive::ErrorCode::ArrayLoadError);
            EXPECT_EQ(failure.file, QStringLiteral("lamp.dolk"));
            EXPECT_EQ(failure.damage, row.damage);
        } else {
            ASSERT_NO_THROW(Archive::loadDatabase(parameters, copy));
            const auto kept = Archive::get(LampArray, row.objectId, copy);
            if (row.leftAside) {
                EXPECT_FALSE(kept) << "read past and left out";
            } else {
                const auto* keeper = dynamic_cast<const MovedKeeper*>(kept.get());
                ASSERT_NE(keeper, nullptr);
                EXPECT_EQ(keeper->value, 42);
            }
            // The objects around it are read whole.
            EXPECT_EQ(Archive::get<Lamp>(0, copy)->value, 5);
            EXPECT_EQ(Archive::get<Lamp>(3, copy)->value, 6);
        }
        Archive::destroyDatabase(copy);
        Archive::destroyDatabase(m_databaseId);
        QDir(path()).removeRecursively();
        m_databaseId = createDatabase();
    }
}

// A folder that holds its header file and none of its arrays' files loads as an empty
// database, unless the caller knows that every save of its database writes some: then it
// is refused naming the header file, the only one there. A missing file of one array, with
// the others there, loads as before.
TEST_F(ArchiveFilesTest, AFolderOfOnlyItsHeaderIsRefusedWhereDataMustBeThere)
{
    storeEmptyDatabase();
    ASSERT_TRUE(QFileInfo(path() + QStringLiteral("/.pellix_project")).isFile());
    const auto loadWith = [&](bool mustHoldData) {
        const Archive::DatabaseId id = createDatabase();
        Archive::LoadParameters parameters;
        parameters.path = path();
        parameters.highestStreamVersion = currentStreamVersion;
        parameters.mustHoldData = mustHoldData;
        Archive::loadDatabase(parameters, id);
        return id;
    };
    EXPECT_NO_THROW(Archive::destroyDatabase(loadWith(false)));
    const LoadFailure failure = loadFailureOf([&] { loadWith(true); });
    EXPECT_EQ(failure.code, Archive::ErrorCode::FileOpenError);
    EXPECT_EQ(failure.file, QStringLiteral(".pellix_project"));
    EXPECT_EQ(failure.damage, Archive::NoDataFilesDamage);

    Archive::destroyDatabase(m_databaseId);
    m_databaseId = createDatabase();
    Archive::LoadParameters existing;
    existing.path = path();
    existing.highestStreamVersion = currentStreamVersion;
    Archive::loadDatabase(existing, m_databaseId);
    add<Lamp>(4);
    Archive::saveDatabase(m_databaseId);
    ASSERT_FALSE(QFileInfo::exists(path() + QStringLiteral("/block")));
    const Archive::DatabaseId lampsOnly = loadWith(true);
    EXPECT_EQ(Archive::objectCount(LampArray, lampsOnly), 1);
    EXPECT_EQ(Archive::objectCount(BlockArray, lampsOnly), 0);
}

TEST_F(ArchiveFilesTest, TruncatedFilesAndNewerVersionsGiveTheirErrors)
{
    prepareNew(path());
    for (int i = 0; i < 5; ++i)
        add<Lamp>(i);
    Archive::saveDatabase(m_databaseId);
    const QByteArray whole = fileBytes(lampFile());

    // Cut inside an object, inside the array's count, inside the header's text, inside the magic.
    const struct
    {
        int cut;
        const char* damage;
    } cuts[] = {
        {int(whole.size()) - 1, StreamError::ReadingFromFile},
        {30, StreamError::ReadingFromFile},
        {12, StreamError::ReadingFileHeader},
        {3, StreamError::NotValidFormat},
    };
    for (const auto& row : cuts) {
        SCOPED_TRACE(row.cut);
        writeBytes(lampFile(), whole.left(row.cut));
        const LoadFailure failure = loadFailureOf([&] { loadCopy(path()); });
        EXPECT_EQ(failure.code, Archive::ErrorCode::FileOpenError);
        EXPECT_EQ(failure.file, QStringLiteral("lamp.dolk"));
        EXPECT_EQ(failure.damage, row.damage);
    }

    // A newer program's file is no damage: the caller tells it apart, to say which version reads it.
    writeBytes(lampFile(), whole);
    EXPECT_THROW(loadCopy(path(), nullptr, currentStreamVersion - 1), version_exception);
}

TEST_F(ArchiveFilesTest, ATransientArrayNeitherWritesNorReads)
{
    prepareNew(path());
    add<files_test::Scratch>(5);
    Archive::saveDatabase(m_databaseId, Archive::SaveOption::WriteEverything);
    for (const QString& file : filesUnder(path()))
        EXPECT_FALSE(file.startsWith(QStringLiteral("scratch"))) << file.toStdString();

    // Even a file under its name is not read.
    writeArrayFile(path() + QStringLiteral("/scratch.dolk"), 1, {{0, true, 1}});
    const Archive::DatabaseId copy = loadCopy(path());
    EXPECT_EQ(database(copy).requireArray(ScratchArray).slotCount(), 0);
}

TEST_F(ArchiveFilesTest, BlockFoldersAreReadWhateverTheirBlockSizeAndFormat)
{
    prepareNew(path());
    for (int i = 0; i < 12; ++i)
        add<Block>(i * 10);
    Archive::Array& blocks = database().requireArray(BlockArray);
    blocks.setBlockSize(5);
    blocks.setFormat(0);
    Archive::saveDatabase(m_databaseId);
    EXPECT_TRUE(QFile::exists(path() + QStringLiteral("/block/10-14.dolkt")));

    const Archive::DatabaseId copy = loadCopy(path());
    const Archive::Array& loaded = database(copy).requireArray(BlockArray);
    EXPECT_EQ(loaded.blockSize(), 5u) << "the block size comes from the names";
    EXPECT_FALSE(loaded.isBinary());
    EXPECT_EQ(contents(copy), contents(m_databaseId));
    // Block files are listed by name ("10-14" before "5-9"), so ids arrive out of order;
    // the allocator still hands out the next free id after the highest.
    Archive::ObjectId next = Archive::INVALID_OBJECT;
    {
        Archive::EditContext context(copy);
        auto object = Archive::ObjectPtr<Block>::fromNewObject(new Block());
        Archive::add(BlockArray, next, object, copy);
        context.commit();
    }
    EXPECT_EQ(next, 12u);
}

TEST_F(ArchiveFilesTest, ReadersSeeTheObjectIdTheArrayIdAndTheLoadContext)
{
    registerProbe();
    storeEmptyDatabase();
    {
        BinaryOutStream out(currentStreamVersion);
        out.open(lampFile());
        out.openTag(StreamTag::ArchiveArray, true);
        out << quint32(2);
        for (quint32 objectId : {4u, 6u}) {
            out.openTag(StreamTag::ObjectBase, true);
            out << objectId << quint32(Archive::SequenceWord::FirstAddition) << quint32(0);
            out.openTag(ContextProbe::TYPE_NUMBER, true);
            out.closeTag(ContextProbe::TYPE_NUMBER);
            out.closeTag(StreamTag::ObjectBase);
        }
        out.closeTag(StreamTag::ArchiveArray);
        out.close();
    }
    ContextProbe::seen.clear();
    const Archive::DatabaseId copy = createDatabase();
    Archive::LoadParameters parameters;
    parameters.path = path();
    parameters.highestStreamVersion = currentStreamVersion;
    parameters.userData = QVariant(QStringLiteral("load context"));
    Archive::loadDatabase(parameters, copy);

    ASSERT_EQ(ContextProbe::seen.size(), 2u);
    EXPECT_EQ(ContextProbe::seen[0].objectId.toUInt(), 4u);
    EXPECT_EQ(ContextProbe::seen[1].objectId.toUInt(), 6u);
    EXPECT_EQ(ContextProbe::seen[0].arrayId.toInt(), LampArray);
    // The second object sees the load context although the first reader replaced it.
    EXPECT_EQ(ContextProbe::seen[0].loadContext.toString(), QStringLiteral("load context"));
    EXPECT_EQ(ContextProbe::seen[1].loadContext.toString(), QStringLiteral("load context"));
    const Archive::Array& lamps = database(copy).requireArray(LampArray);
    EXPECT_EQ(lamps.objectCount(), 2);
    EXPECT_FALSE(lamps.holdsObject(5));
    EXPECT_EQ(Archive::get(LampArray, 6, copy)->objectId(), 6u);
}

} // namespace
