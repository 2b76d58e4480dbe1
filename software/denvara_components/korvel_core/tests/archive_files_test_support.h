/*
 * Gives tests a small four-array database that can be saved to disk, read back and compared. SetUp
 * registers the types and creates the database, prepareNew binds it to a folder, and add, change
 * and removeObject each commit one edit on m_databaseId. loadCopy reads a folder into a second
 * database, and contents turns either one into a list of records, so a round trip is checked by
 * comparing two lists. The byte and folder helpers let a test inspect or replace files between a
 * save and a load. TearDown then destroys the databases, because SetUp refuses to start while one
 * is current.
 */
#pragma once

// Persistent test classes that stream a value, and a database fixture with a
// temporary folder, shared by the tests of array and database files.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <mutex>
#include <tuple>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "archive/archive_access.h"
#include "archive/array.h"
#include "archive/database.h"
#include "archive/database_files.h"
#include "archive/edit_context.h"
#include "archive/persistent_class.h"
#include "archive/typed_access.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/type_registry.h"
#include "stream/version_exception.h"

namespace files_test {

// An object of array 1 that streams one int32.
class Lamp : public Archive::PersistentClass<Lamp, 60401, "FilesTestLamp", 1>
{
public:
    void read(InStream& in) override { in >> value; }
    void write(OutStream& out) const override { out << value; }

    qint32 value = 0;
};

// An object of array 2 (block files) with a value and a text.
class Block : public Archive::PersistentClass<Block, 60402, "FilesTestBlock", 2>
{
public:
    // Fields are read in the order write puts them out. A change to one side needs the same change
    // on the other, or the label would be read from the wrong bytes.
    void read(InStream& in) override { in >> value >> label; }
    void write(OutStream& out) const override { out << value << label; }

    qint32 value = 0;
    // contents() records only value, so a label that differs between two databases does not show
    // in that comparison.
    QString label;
};

// An object of array 3 (text files).
class Note : public Archive::PersistentClass<Note, 60403, "FilesTestNote", 3>
{
public:
    void read(InStream& in) override { in >> value; }
    void write(OutStream& out) const override { out << value; }

    qint32 value = 0;
};

// An object of the transient array 4.
class Scratch : public Archive::PersistentClass<Scratch, 60404, "FilesTestScratch", 4>
{
public:
    void read(InStream& in) override { in >> value; }
    void write(OutStream& out) const override { out << value; }

    qint32 value = 0;
};

inline void registerFilesTestTypes()
{
    // A static local of an inline function is one object for the whole program, so several test
    // sources linked together still register each type once.
    static std::once_flag registered;
    std::call_once(registered, [] {
        Archive::TypeRegistry::registerType(Archive::persistentClassRegistration<Lamp>());
        Archive::TypeRegistry::registerType(Archive::persistentClassRegistration<Block>());
        Archive::TypeRegistry::registerType(Archive::persistentClassRegistration<Note>());
        Archive::TypeRegistry::registerType(Archive::persistentClassRegistration<Scratch>());
    });
}

// Expects `statement` to raise the archive error `code`.
#define EXPECT_FILES_ARCHIVE_ERROR(statement, expectedCode)                                             \
    do {                                                                                                \
        try {                                                                                           \
            statement;                                                                                  \
            ADD_FAILURE() << "no archive error from " #statement;                                       \
        } catch (const Archive::archive_exception& error) {                                             \
            EXPECT_EQ(error.code(), (expectedCode)) << error.what();                                    \
        }                                                                                               \
    } while (0)

// One stored slot: array, ObjectId, sequence word, stamp, value (-1 for an empty slot).
using SlotRecord = std::tuple<Archive::ArrayId, Archive::ObjectId, uint32_t, uint32_t, int>;

// A database of four arrays in the declaration order 2, 1, 3, 4: 1 "lamp" (one
// binary file, 1000 slots), 2 "block" (binary block files of 100 slots, 1000
// slots), 3 "note" (one text file, 50 slots), 4 "scratch" (transient).
class FilesFixture : public ::testing::Test
{
protected:
    // These ids must match the last template argument of the classes above, since add, change and
    // removeObject pick the array through T::ARRAY_ID.
    static constexpr Archive::ArrayId LampArray = 1;
    static constexpr Archive::ArrayId BlockArray = 2;
    static constexpr Archive::ArrayId NoteArray = 3;
    static constexpr Archive::ArrayId ScratchArray = 4;

    void SetUp() override
    {
        registerFilesTestTypes();
        ASSERT_TRUE(m_dir.isValid());
        // A fatal failure here skips the test body, but TearDown still runs and sweeps up the
        // leftovers, so one careless test does not block all later ones.
        ASSERT_EQ(Archive::currentDatabase(), Archive::NO_DATABASE) << "a test left a database behind";
        m_databaseId = createDatabase();
    }

    void TearDown() override
    {
        // The sweep covers ids 1 to 15, including copies a test never destroyed. The existence
        // check is needed because tests may destroy some themselves. A test that reaches id 16 has
        // to clean up on its own.
        for (Archive::DatabaseId id = 1; id < 16; ++id) {
            if (Archive::databaseExists(id))
                Archive::destroyDatabase(id);
        }
    }

    static Archive::DatabaseDescriptor descriptor()
    {
        Archive::DatabaseDescriptor d;
        d.name = QStringLiteral("FilesTest");
        d.binaryExtension = QStringLiteral("dolk");
        d.textExtension = QStringLiteral("dolkt");
        d.headerFileName = QStringLiteral(".pellix_project");
        d.streamVersion = currentStreamVersion;
        return d;
    }

    static Archive::ArrayDescriptorList arrays()
    {
        // The flag word also carries the number of slots per block file: with 100, objects 0 to
        // 149 go to 0-99.dolk and 100-199.dolk. Lamps and notes add no number and get a single
        // file each. The row with id -1 closes the list.
        return {{BlockArray, Archive::ArrayDescriptor::Binary | 100, QStringLiteral("block"), 1000},
                {LampArray, Archive::ArrayDescriptor::Binary, QStringLiteral("lamp"), 1000},
                {NoteArray, Archive::ArrayDescriptor::Text, QStringLiteral("note"), 50},
                {ScratchArray, Archive::ArrayDescriptor::BinaryTransient, QStringLiteral("scratch"), 10},
                {-1, 0, QString(), 0}};
    }

    static Archive::DatabaseId createDatabase(const Archive::DatabaseDescriptor& d = descriptor())
    {
        return Archive::createDatabase(d, arrays());
    }

    // Only composes a name inside the temporary folder; nothing is created on disk.
    QString path(const QString& name = QStringLiteral("project")) const { return m_dir.filePath(name); }

    Archive::Database& database(Archive::DatabaseId id = Archive::CURRENT_DATABASE)
    {
        return Archive::resolveDatabase(id);
    }

    // Prepares the fixture's database as a new one at `at`.
    void prepareNew(const QString& at, const Archive::DatabaseCallbacks* callbacks = nullptr, bool scratch = false)
    {
        Archive::LoadParameters parameters;
        parameters.path = at;
        parameters.scratch = scratch;
        parameters.highestStreamVersion = currentStreamVersion;
        // Turns the load call into the setup of a new database, so no stored files are expected at
        // the path.
        parameters.loadExisting = false;
        parameters.headerBytes = QByteArray("header of the test");
        parameters.callbacks = callbacks;
        Archive::loadDatabase(parameters, m_databaseId);
    }

    // Loads the stored database at `at` into a new database and returns its id.
    Archive::DatabaseId loadCopy(const QString& at, Archive::LoadParameters* out = nullptr,
                                 uint16_t highestVersion = currentStreamVersion)
    {
        // If the load below throws, the caller never learns this id, and the database stays until
        // TearDown destroys it.
        const Archive::DatabaseId id = createDatabase();
        Archive::LoadParameters parameters;
        parameters.path = at;
        parameters.highestStreamVersion = highestVersion;
        Archive::loadDatabase(parameters, id);
        // Copied only after a successful load, because loading fills in results such as
        // streamVersionFound. What the caller had in the structure beforehand is not used.
        if (out)
            *out = parameters;
        return id;
    }

    // Adds and commits one object to the current database; returns its ObjectId.
    template <class T>
    Archive::ObjectId add(int value, Archive::ObjectId objectId = Archive::INVALID_OBJECT)
    {
        Archive::EditContext context(m_databaseId);
        auto object = Archive::ObjectPtr<T>::fromNewObject(new T());
        object->value = value;
        // With INVALID_OBJECT the archive picks the id and writes it back into objectId, which is
        // then returned. In an empty array the first add gives 0 and the second gives 1.
        Archive::add(T::ARRAY_ID, objectId, object, m_databaseId);
        context.commit();
        return objectId;
    }

    // Returns void because ASSERT_TRUE needs it. When the cast yields no object, the helper leaves
    // before the commit, while the calling test carries on.
    template <class T>
    void change(Archive::ObjectId objectId, int value)
    {
        Archive::EditContext context(m_databaseId);
        auto object = Archive::ObjectPtr<T>::castFrom(Archive::edit(T::ARRAY_ID, objectId, m_databaseId));
        ASSERT_TRUE(object);
        object->value = value;
        context.commit();
    }

    // Removal leaves the slot in place without an object and with an advanced sequence word, so
    // contents() still lists it, with value -1.
    template <class T>
    void removeObject(Archive::ObjectId objectId)
    {
        Archive::EditContext context(m_databaseId);
        Archive::remove(T::ARRAY_ID, Archive::get(T::ARRAY_ID, objectId, m_databaseId), m_databaseId);
        context.commit();
    }

    // Every slot of every persistent array, with the value of its object.
    static std::vector<SlotRecord> contents(Archive::DatabaseId id)
    {
        std::vector<SlotRecord> records;
        Archive::Database& db = Archive::resolveDatabase(id);
        for (Archive::ArrayId arrayId : db.declarationOrder()) {
            const Archive::Array& array = db.requireArray(arrayId);
            // Runs over slots rather than objects, so emptied slots are compared too, along with
            // their sequence words and stamps.
            for (Archive::ObjectId objectId = 0; objectId < Archive::ObjectId(array.slotCount()); ++objectId) {
                const auto& slot = array.storedSlot(objectId);
                // -1 stands for an empty slot and -2 for an object of a class not listed below.
                // Test values should avoid both, or the records become ambiguous.
                int value = -1;
                if (slot.hasObject()) {
                    const Archive::ObjectBase* object = slot.baseObject();
                    if (auto* lamp = dynamic_cast<const Lamp*>(object))
                        value = lamp->value;
                    else if (auto* block = dynamic_cast<const Block*>(object))
                        value = block->value;
                    else if (auto* note = dynamic_cast<const Note*>(object))
                        value = note->value;
                    else if (auto* scratch = dynamic_cast<const Scratch*>(object))
                        value = scratch->value;
                    else
                        value = -2;
                }
                records.emplace_back(arrayId, objectId, slot.sequence(), slot.stamp(), value);
            }
        }
        return records;
    }

    static QByteArray fileBytes(const QString& file)
    {
        QFile f(file);
        // A file that cannot be opened gives the same empty result as an empty file, so callers
        // that depend on the bytes should check for emptiness first.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return f.readAll();
    }

    static void writeBytes(const QString& file, const QByteArray& bytes)
    {
        // Truncating matters when a shorter content replaces a longer one, as when a file is cut
        // to its first 3 bytes: no old tail may remain. The parent folder must already exist.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    // Every file under a folder, relative to it, sorted.
    static QStringList filesUnder(const QString& folder)
    {
        QStringList files;
        const QDir root(folder);
        // Held in a std::function so that the lambda can call itself for subfolders. Empty folders
        // add nothing to the list.
        const std::function<void(const QString&)> walk = [&](const QString& sub) {
            const QDir dir(root.filePath(sub));
            // Hidden entries are asked for because the header file's name starts with a dot.
            // Sorting happens within each folder, and a subfolder's files appear at that folder's
            // place.
            for (const QFileInfo& entry :
                 dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
                const QString relative = sub.isEmpty() ? entry.fileName() : sub + QLatin1Char('/') + entry.fileName();
                if (entry.isDir())
                    walk(relative);
                else
                    files << relative;
            }
        };
        walk(QString());
        return files;
    }

    // Each test gets its own fixture object and so a fresh folder, which is deleted after TearDown
    // has destroyed the databases.
    QTemporaryDir m_dir;
    // The helpers edit this database. A test that destroys it midway must assign a new id before
    // using them again.
    Archive::DatabaseId m_databaseId = Archive::NO_DATABASE;
};

} // namespace files_test
