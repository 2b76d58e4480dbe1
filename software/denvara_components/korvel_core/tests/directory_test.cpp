// Directory objects: the stream form of the two maps, the object wrapping, cloning,
// the registry's DirectoryBase, and a directory stored in a database.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>

#include <QBuffer>

#include "archive/archive_directory.h"
#include "archive_files_test_support.h"
#include "stream/binary_in_stream.h"
#include "stream/binary_out_stream.h"
#include "stream/stream_containers.h"
#include "stream/stream_errors.h"

namespace {

class Gadget;
using GadgetDirectory = Archive::ArchiveDirectory<Gadget, 7>;

} // namespace

template <>
struct Archive::DirectoryTraits<Gadget, 7>
{
    static constexpr int32_t TYPE_NUMBER = 60420;
    static constexpr const char* TYPE_NAME = "TestGadgetDirectory";
};

namespace {

void registerGadgetDirectory()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        // Stored in the lamp array of the database of files_test::FilesFixture.
        Archive::TypeRegistry::registerType(Archive::archiveDirectoryRegistration<Gadget, 7>(1));
    });
}

// The bytes an object's framed write gives on a device stream.
QByteArray framedBytes(const Archive::ObjectBase& object)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    BinaryOutStream out(currentStreamVersion);
    out.setDevice(&buffer);
    writeStreamValue(out, object);
    out.close();
    return buffer.data();
}

// Reads a directory (framed by its type) from bytes.
void readDirectory(const QByteArray& bytes, GadgetDirectory& directory)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    BinaryInStream in;
    in.setDevice(&buffer);
    readStreamValue(in, directory);
    in.close();
}

TEST(DirectoryTest, HandCheckedBytes)
{
    GadgetDirectory empty;
    EXPECT_EQ(framedBytes(empty).toHex(), QByteArray("ec04"       // the directory's own type, 60420
                                                     "0034"       // open tag 52: ObjectBase, empty
                                                     "0035"       // open tag 53: DirectoryBase
                                                     "0008"       // the number map
                                                     "00000000"   // no entries
                                                     "0008"       // the object map
                                                     "00000000")); // no entries; close tags write nothing

    GadgetDirectory one;
    one.numberMap[1.5] = 3;
    one.objectMap[3] = 1.5;
    EXPECT_EQ(framedBytes(one).toHex(), QByteArray("ec04" "0034" "0035"
                                                   "0008" "00000001" "3ff8000000000000" "00000003"
                                                   "0008" "00000001" "00000003" "3ff8000000000000"));
}

TEST(DirectoryTest, ReadingKeepsTheLaterOfTwoEqualKeysAndRefusesNaN)
{
    GadgetDirectory directory;
    directory.numberMap[99] = 99; // cleared by the read
    readDirectory(QByteArray::fromHex("ec04" "0034" "0035"
                                      "0008" "00000003"
                                      "4000000000000000" "00000005"   // 2.0 -> 5
                                      "3ff0000000000000" "00000001"   // 1.0 -> 1
                                      "4000000000000000" "00000006"   // 2.0 -> 6, wins
                                      "0008" "00000002"
                                      "00000006" "4000000000000000"   // 6 -> 2.0
                                      "00000006" "4008000000000000"), // 6 -> 3.0, wins
                  directory);
    EXPECT_EQ(directory.numberMap, (std::map<decimal, Archive::ObjectId>{{1.0, 1}, {2.0, 6}}));
    EXPECT_EQ(directory.objectMap, (std::map<Archive::ObjectId, decimal>{{6, 3.0}}));

    GadgetDirectory damaged;
    try {
        readDirectory(QByteArray::fromHex("ec04" "0034" "0035" "0008" "00000001" "7ff8000000000000" "00000001"
                                          "0008" "00000000"),
                      damaged);
        ADD_FAILURE() << "a NaN number was accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), StreamError::ReadingFromFile);
    }
    // A count the stream cannot hold is refused before anything is read.
    EXPECT_THROW(readDirectory(QByteArray::fromHex("ec04" "0034" "0035" "0008" "7fffffff" "0008" "00000000"), damaged),
                 std::runtime_error);
}

TEST(DirectoryTest, ACloneIsIndependentAndBelongsToNoArray)
{
    GadgetDirectory source;
    source.setObjectId(8);
    source.numberMap[4.25] = 2;
    source.objectMap[2] = 4.25;
    std::unique_ptr<GadgetDirectory> clone(source.clone());
    EXPECT_EQ(clone->objectId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(clone->typeNumber(), 60420);
    EXPECT_EQ(clone->numberMap, source.numberMap);
    clone->numberMap[5.0] = 9;
    clone->objectMap.erase(2);
    EXPECT_EQ(source.numberMap.size(), 1u);
    EXPECT_EQ(source.objectMap.size(), 1u);
    // The directory is an ObjectBase at the object's own address.
    const Archive::ObjectBase* asObject = &source;
    EXPECT_EQ(static_cast<const void*>(asObject), static_cast<const void*>(&source));
}

TEST(DirectoryTest, TheRegistryMakesADirectoryBase)
{
    registerGadgetDirectory();
    std::unique_ptr<Archive::ObjectBase> base(Archive::TypeRegistry::create(53));
    ASSERT_TRUE(base);
    EXPECT_EQ(base->typeNumber(), 53);
    auto* held = dynamic_cast<Archive::ValueObject<DirectoryBase>*>(base.get());
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(held->value.numberMap.empty());
    EXPECT_TRUE(held->value.objectMap.empty());

    std::unique_ptr<Archive::ObjectBase> directory(Archive::TypeRegistry::create(60420));
    EXPECT_NE(dynamic_cast<GadgetDirectory*>(directory.get()), nullptr);
    EXPECT_EQ(Archive::TypeRegistry::typeName(60420), QStringLiteral("TestGadgetDirectory"));
}

class DirectoryInDatabaseTest : public files_test::FilesFixture
{
};

TEST_F(DirectoryInDatabaseTest, StoredAndLoadedInBothFormats)
{
    registerGadgetDirectory();
    prepareNew(path());
    Archive::ObjectId objectId = Archive::INVALID_OBJECT;
    {
        Archive::EditContext context(m_databaseId);
        auto directory = Archive::ObjectPtr<GadgetDirectory>::fromNewObject(new GadgetDirectory());
        for (Archive::ObjectId id = 0; id < 4; ++id) {
            directory->numberMap[id * 10.5] = id;
            directory->objectMap[id] = id * 10.5;
        }
        Archive::add(LampArray, objectId, directory, m_databaseId);
        context.commit();
    }
    Archive::saveDatabase(m_databaseId);
    Archive::saveDatabaseAs(path(QStringLiteral("text")), currentStreamVersion, Archive::SaveAsOption::Text, 0,
                            nullptr, m_databaseId);

    for (const QString& at : {path(), path(QStringLiteral("text"))}) {
        SCOPED_TRACE(at.toStdString());
        const Archive::DatabaseId copy = loadCopy(at);
        const auto loaded = Archive::ConstObjectPtr<GadgetDirectory>::castFrom(Archive::get(LampArray, objectId, copy));
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->objectId(), objectId);
        EXPECT_EQ(loaded->numberMap.size(), 4u);
        EXPECT_EQ(loaded->numberMap.at(31.5), 3u);
        EXPECT_EQ(loaded->objectMap.at(2), 21.0);
    }
}

} // namespace
