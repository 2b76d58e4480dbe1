/*
 * Feeds hand-written binary stream bytes to the readers and checks the values or the error text
 * that come out. The fixture registers the types and supplies a helper that puts a header and the
 * given hex into a file, runs a reader on it and turns a raised error into text. The inputs cover
 * unknown types, repeated keys, short arrays, stray bits and very deep nesting.
 */
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "stream/software_version_stream.h"
#include "stream_test_support.h"

namespace stream_containers_test {

using stream_test::Form;

// An object that holds one more of its kind, or nothing.
class NestingObject : public Archive::ObjectBase
{
public:
    // In hex this is EB8C, the tag that the nesting test repeats, so the two must change together.
    static constexpr int32_t TYPE_NUMBER = 60300;
    int32_t typeNumber() const override { return TYPE_NUMBER; }
    // Reading a child can create another NestingObject and come back here, so each level in the
    // stream costs stack.
    void read(InStream& in) override { readStreamValue(in, child); }
    void write(OutStream& out) const override { writeStreamValue(out, child); }
    std::shared_ptr<Archive::ObjectBase> child;
};

class StreamContainers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        stream_test::registerStreamTestTypes();
        static std::once_flag registered;
        // SetUp runs before each test; the static flag lets only the first run register the type.
        std::call_once(registered, [] {
            Archive::TypeRegistry::registerType(
                {NestingObject::TYPE_NUMBER, QStringLiteral("NestingObject"), &Archive::makeObject<NestingObject>});
        });
        ASSERT_TRUE(m_folder.isValid());
    }

    // Reads body bytes (behind a valid header) with read; gives the error text raised.
    std::string read(const char* hex, const std::function<void(InStream&)>& reader)
    {
        const QString path = m_folder.filePath(QStringLiteral("body"));
        // fromHex skips spaces, so the hex can be grouped by field.
        stream_test::writeFileBytes(path, QByteArray::fromHex("5C5CFF335C5C33FF 0317 FFFFFFFF") + QByteArray::fromHex(hex));
        return stream_test::runtimeErrorText([&] { stream_test::readStream(Form::Binary, path, reader); });
    }

    QTemporaryDir m_folder;
};

TEST_F(StreamContainers, PolymorphicPointerNeedsAKnownConcreteMatchingType)
{
    struct Row
    {
        const char* what;
        const char* hex;
        std::function<void(InStream&)> reader;
        const char* error;
    };
    const auto anyObject = [](InStream& in) {
        std::shared_ptr<Archive::ObjectBase> object;
        readStreamValue(in, object);
    };
    // Tags are two-byte numbers: EE47 is 60999, 0033 is 51, 0034 is 52. The third and last rows
    // read the same bytes, so only the pointer's type explains the third row's error.
    const Row rows[] = {
        {"unknown type", "EE47", anyObject, "Bad registry lookup, id 60999"},
        {"type without a factory", "0033", anyObject, "Trying to make an abstract object, id 51"},
        {"another class than the pointer holds", "0034",
         [](InStream& in) {
             std::unique_ptr<stream_test::TestFunction> function;
             readStreamValue(in, function);
         },
         "Tag mismatch when trying to read opening tag ObjectBase"},
        {"plain object", "0034", anyObject, "(nothing raised)"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(read(row.hex, row.reader), row.error) << row.what;
}

TEST_F(StreamContainers, ReadersReplaceWhatTheContainerHeld)
{
    read("0008 00000002 00000001 00000005 00000001 00000006"
         "0006 00000001 00000009"
         "0022 00000002 0102"
         "0018 00000001 FF",
         [](InStream& in) {
             // The old content differs from the new, so anything a reader leaves behind shows up.
             std::map<quint32, quint32> map {{7, 7}};
             std::vector<quint32> vector {1, 2, 3};
             std::array<quint8, 3> array {9, 9, 9};
             bitvector bits(40);
             bits.set();
             in >> map >> vector >> array >> bits;
             // A key read twice keeps the later entry.
             EXPECT_EQ(map, (std::map<quint32, quint32> {{1, 6}}));
             EXPECT_EQ(vector, std::vector<quint32> {9});
             // The stream gives two entries for three places; the third becomes 0 instead of
             // keeping its 9.
             EXPECT_EQ(array, (std::array<quint8, 3> {1, 2, 0}));
             // Stray bits above the length in a damaged stream are dropped.
             EXPECT_EQ(bits.size(), 1u);
             // Raw blocks would reveal bits beyond the size: FF cut to one bit leaves 1.
             std::vector<uint32_t> blocks(bits.num_blocks());
             boost::to_block_range(bits, blocks.begin());
             EXPECT_EQ(blocks, std::vector<uint32_t> {1});
         });
}

TEST_F(StreamContainers, SoftwareVersionKeepsLowBytesAndDropsAStageNumberWithoutStage)
{
    // 0000012C is 300, whose low byte is 44, and 00000181 keeps 81. The lone 5 carries no stage,
    // so it becomes 0.
    read("0000012C 00000001 00000002 00000005"
         "00000002 00000000 00000000 00000181",
         [](InStream& in) {
             SoftwareVersion release;
             SoftwareVersion candidate;
             in >> release >> candidate;
             EXPECT_EQ(release, SoftwareVersion(44, 1, 2, 0));
             EXPECT_EQ(candidate, SoftwareVersion(2, 0, 0, 0x81));
         });
}

TEST_F(StreamContainers, NestingIsBoundedInsteadOfExhaustingTheStack)
{
    const auto nested = [](int depth) { return QByteArray("EB8C").repeated(depth) + "0012"; };
    const auto readNested = [](InStream& in) {
        std::shared_ptr<Archive::ObjectBase> object;
        readStreamValue(in, object);
    };
    // The closing 0012 brings the chain to MAX_TAG_DEPTH tags, which still reads. The temporary
    // byte array lives until read returns, so constData stays valid.
    EXPECT_EQ(read(nested(InStream::MAX_TAG_DEPTH - 1).constData(), readNested), "(nothing raised)");
    EXPECT_EQ(read(nested(100000).constData(), readNested), "Error reading from file");
}

} // namespace stream_containers_test
