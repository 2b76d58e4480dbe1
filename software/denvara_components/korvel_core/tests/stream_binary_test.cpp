#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QRectF>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTime>
#include <QtCore/QUuid>
#include <QtCore/QVariant>
#include <QtCore/QStringList>

#include "core/date_time.h"
#include "stream/object_tag_stream.h"
#include "stream/software_version_stream.h"
#include "stream/stream_errors.h"
#include "stream_test_support.h"

// A value of a type of its own, which the data stream frames by its version's number for
// such types.
struct StreamBinaryTestLevel
{
    qint32 level = 0;
    friend QDataStream& operator<<(QDataStream& out, const StreamBinaryTestLevel& value) { return out << value.level; }
    friend QDataStream& operator>>(QDataStream& in, StreamBinaryTestLevel& value) { return in >> value.level; }
};
Q_DECLARE_METATYPE(StreamBinaryTestLevel)

namespace stream_binary_test {

using stream_test::Form;

// One Function named Red with the byte 3 at ObjectId 0, after its first commit.
const QByteArray kFunctionArrayFile = QByteArray::fromHex(
    "5C5CFF335C5C33FF" // magic
    "0317"             // stream version 791
    "FFFFFFFF"         // null header block
    "0033"             // open tag 51, the array element
    "00000001"         // one slot
    "0034"             // open tag 52, the slot element
    "00000000"         // ObjectId 0
    "01000001"         // sequence word of a first add
    "66000000"         // stamp
    "007B"             // open tag 123, the object's type
    "00000006005200650064" // string Red
    "03");             // uint8 3

// A file header with a null header block, then the body.
QByteArray withHeader(const QByteArray& body, const char* version = "0317")
{
    return QByteArray::fromHex(QByteArray("5C5CFF335C5C33FF") + version + "FFFFFFFF") + body;
}

class StreamBinary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        stream_test::registerStreamTestTypes();
        ASSERT_TRUE(m_folder.isValid());
    }

    QString path(const char* name = "array.dolk") const { return m_folder.filePath(QString::fromLatin1(name)); }

    // The body bytes that the writer produces for what body writes.
    QByteArray bodyOf(const std::function<void(OutStream&)>& body)
    {
        stream_test::writeStream(Form::Binary, path("body"), body);
        return stream_test::fileBytes(path("body")).mid(14);
    }

    // The error that reading body bytes behind a valid header raises.
    std::string readErrorOf(const QByteArray& body, const std::function<void(InStream&)>& read)
    {
        stream_test::writeFileBytes(path("damaged"), withHeader(body));
        return stream_test::runtimeErrorText([&] { stream_test::readStream(Form::Binary, path("damaged"), read); });
    }

    QTemporaryDir m_folder;
};

TEST_F(StreamBinary, FunctionArrayIsTheDocumentedFortySevenBytes)
{
    stream_test::writeStream(Form::Binary, path(), [](OutStream& out) {
        stream_test::writeArray(out, {{0, 0x01000001, 0x66000000,
                                       std::make_shared<stream_test::TestFunction>(QStringLiteral("Red"), 3)}});
    });
    const QByteArray written = stream_test::fileBytes(path());
    EXPECT_EQ(written.size(), 47);
    EXPECT_EQ(written.toHex(' '), kFunctionArrayFile.toHex(' '));

    stream_test::readStream(Form::Binary, path(), [](InStream& in) {
        EXPECT_EQ(in.version(), 791);
        const auto entries = stream_test::readArray(in);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].objectId, 0u);
        EXPECT_EQ(entries[0].sequence, 0x01000001u);
        EXPECT_EQ(entries[0].stamp, 0x66000000u);
        const auto* function = dynamic_cast<const stream_test::TestFunction*>(entries[0].object.get());
        ASSERT_NE(function, nullptr);
        EXPECT_EQ(function->name, QStringLiteral("Red"));
        EXPECT_EQ(function->value, 3);
    });
}

TEST_F(StreamBinary, TruncatedExampleFailsAtEveryLength)
{
    for (int length = 0; length < kFunctionArrayFile.size(); ++length) {
        stream_test::writeFileBytes(path(), kFunctionArrayFile.left(length));
        const std::string error = stream_test::runtimeErrorText(
            [&] { stream_test::readStream(Form::Binary, path(), [](InStream& in) { stream_test::readArray(in); }); });
        const char* expected = length < 8 ? StreamError::NotValidFormat
            : length < 14                 ? StreamError::ReadingFileHeader
                                          : StreamError::ReadingFromFile;
        EXPECT_EQ(error, expected) << "file cut to " << length << " bytes";
    }
}

TEST_F(StreamBinary, HeaderChecks)
{
    struct Row
    {
        const char* what;
        QByteArray file;
        uint16_t highestVersion;
        const char* error;
    };
    const Row rows[] = {
        {"shorter than the magic", QByteArray::fromHex("5C5CFF"), 791, StreamError::NotValidFormat},
        {"another magic", withHeader({}).replace(0, 1, "\x5D"), 791, StreamError::NotValidFormat},
        {"version but no header block", QByteArray::fromHex("5C5CFF335C5C33FF0317"), 791, StreamError::ReadingFileHeader},
        {"header block longer than the file", QByteArray::fromHex("5C5CFF335C5C33FF0317000000FF41"), 791,
         StreamError::ReadingFileHeader},
        {"version one above the highest accepted", withHeader({}, "0318"), 791, StreamError::FileVersionTooNew},
        {"version equal to the highest accepted", withHeader({}, "0317"), 791, "(nothing raised)"},
        {"version 0xFFFF", withHeader({}, "FFFF"), 791, StreamError::FileVersionTooNew},
    };
    for (const Row& row : rows) {
        stream_test::writeFileBytes(path(), row.file);
        EXPECT_EQ(stream_test::runtimeErrorText([&] {
                      stream_test::readStream(Form::Binary, path(), [](InStream&) {}, nullptr, row.highestVersion);
                  }),
                  row.error)
            << row.what;
    }

    EXPECT_EQ(stream_test::runtimeErrorText([&] {
                  stream_test::readStream(Form::Binary, path("missing"), [](InStream&) {});
              }),
              StreamError::FileDoesNotExist);
    EXPECT_EQ(stream_test::runtimeErrorText([&] {
                  stream_test::writeStream(Form::Binary, path("no/such/folder/file"), [](OutStream&) {});
              }),
              StreamError::UnableToOpenFile);
}

TEST_F(StreamBinary, NewerVersionCarriesBothVersions)
{
    stream_test::writeStream(Form::Binary, path(), [](OutStream&) {}, QByteArray(), 792);
    try {
        stream_test::readStream(Form::Binary, path(), [](InStream&) {});
        ADD_FAILURE() << "a newer stream was accepted";
    } catch (const version_exception& error) {
        EXPECT_STREQ(error.what(), "File version too new");
        EXPECT_EQ(error.supportedVersion(), 791);
        EXPECT_EQ(error.fileVersion(), 792);
    }
}

TEST_F(StreamBinary, HeaderBlockRoundTrips)
{
    for (const QByteArray& header : {QByteArray(), QByteArray(""), QByteArray("\x00 header \xff", 10)}) {
        stream_test::writeStream(Form::Binary, path(), [](OutStream&) {}, header);
        QByteArray read("something");
        stream_test::readStream(Form::Binary, path(), [](InStream&) {}, &read);
        EXPECT_EQ(read, header);
        EXPECT_EQ(read.isNull(), header.isNull());
    }
}

TEST_F(StreamBinary, ValueEncodings)
{
    struct Row
    {
        const char* what;
        std::function<void(OutStream&)> write;
        const char* hex;
    };
    const QUuid uuid(QStringLiteral("{67c8770b-44f1-410a-ab9a-f9b5446f13ee}"));
    bitvector thirtyThree(33);
    thirtyThree.set(0);
    thirtyThree.set(9);
    thirtyThree.set(32);
    const Row rows[] = {
        {"int8 -5", [](OutStream& out) { out << qint8(-5); }, "FB"},
        {"bool true", [](OutStream& out) { out << true; }, "01"},
        {"int16", [](OutStream& out) { out << qint16(-2); }, "FFFE"},
        {"uint32", [](OutStream& out) { out << quint32(0x01020304); }, "01020304"},
        {"uint64", [](OutStream& out) { out << quint64(1); }, "0000000000000001"},
        {"long", [](OutStream& out) { out << long(-1); }, "FFFFFFFFFFFFFFFF"},
        {"float as a double", [](OutStream& out) { out << 1.5f; }, "3FF8000000000000"},
        {"double", [](OutStream& out) { out << -2.0; }, "C000000000000000"},
        {"string", [](OutStream& out) { out << QStringLiteral("Red"); }, "00000006 0052 0065 0064"},
        {"null string", [](OutStream& out) { out << QString(); }, "FFFFFFFF"},
        {"empty string", [](OutStream& out) { out << QString(QLatin1StringView("")); }, "00000000"},
        {"null byte array", [](OutStream& out) { out << QByteArray(); }, "FFFFFFFF"},
        {"byte array", [](OutStream& out) { out << QByteArray("ab"); }, "00000002 6162"},
        {"string list", [](OutStream& out) { out << QStringList {QStringLiteral("a"), QString()}; },
         "00000002 00000002 0061 FFFFFFFF"},
        {"uuid in RFC order", [&](OutStream& out) { out << uuid; }, "67c8770b44f1410aab9af9b5446f13ee"},
        {"point", [](OutStream& out) { out << QPoint(1, -2); }, "00000001 FFFFFFFE"},
        {"rect as its edges", [](OutStream& out) { out << QRect(1, 2, 3, 4); }, "00000001 00000002 00000003 00000005"},
        {"rectf as x, y, width, height", [](OutStream& out) { out << QRectF(1, 2, 3, 4); },
         "3FF0000000000000 4000000000000000 4008000000000000 4010000000000000"},
        {"date as a 64-bit Julian day", [](OutStream& out) { out << QDate(2020, 1, 2); }, "00000000002584E3"},
        {"time as milliseconds", [](OutStream& out) { out << QTime(1, 2, 3); }, "0038CEF8"},
        {"variant int with its Qt 5 type id", [](OutStream& out) { out << QVariant(5); }, "00000002 00 00000005"},
        {"variant float", [](OutStream& out) { out << QVariant(1.5f); }, "00000026 00 3FF8000000000000"},
        {"variant string list", [](OutStream& out) { out << QVariant(QStringList {QStringLiteral("a")}); },
         "0000000B 00 00000001 00000002 0061"},
        {"invalid variant", [](OutStream& out) { out << QVariant(); }, "00000000 01"},
        {"raw bytes", [](OutStream& out) { out.writeRaw("\x01\x02", 2); }, "0102"},
        {"empty vector", [](OutStream& out) { out << std::vector<quint32>(); }, "0006 00000000"},
        {"vector of bare uint32", [](OutStream& out) { out << std::vector<quint32> {7}; }, "0006 00000001 00000007"},
        {"map holding vectors",
         [](OutStream& out) { out << std::map<quint32, std::vector<quint32>> {{2, {5}}}; },
         "0008 00000001 00000002 0006 00000001 00000005"},
        {"pair", [](OutStream& out) { out << std::pair<quint8, quint8>(1, 2); }, "0010 01 02"},
        {"optional absent", [](OutStream& out) { out << std::optional<quint8>(); }, "0025 00"},
        {"optional present", [](OutStream& out) { out << std::optional<quint8>(9); }, "0025 01 09"},
        {"bitset of 10 bits", [](OutStream& out) { out << std::bitset<10>(0x301); }, "0013 01 03"},
        {"empty polymorphic pointer",
         [](OutStream& out) { writeStreamValue(out, std::shared_ptr<Archive::ObjectBase>()); }, "0012"},
        {"bitvector of no bits", [](OutStream& out) { out << bitvector(); }, "0018 00000000"},
        {"bitvector of 33 bits", [&](OutStream& out) { out << thirtyThree; }, "0018 00000021 0102000001"},
        {"unset DateTime", [](OutStream& out) { out << DateTime {}; }, "0023 FFFFFF07FFFFFF"},
        {"object tag as array, object, database", [](OutStream& out) { writeStreamValue(out, ObjectTag {2, 7, 9}); },
         "0037 00000007 00000009 00000002"},
        {"software version", [](OutStream& out) { out << SoftwareVersion(2, 1, 1, 67); },
         "00000002 00000001 00000001 00000043"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(bodyOf(row.write).toHex(' '), QByteArray::fromHex(row.hex).toHex(' ')) << row.what;
}

TEST_F(StreamBinary, DamagedCountsRaiseTheReadErrorBeforeSizingAnything)
{
    struct Row
    {
        const char* what;
        const char* hex;
        std::function<void(InStream&)> read;
    };
    const Row rows[] = {
        {"string longer than the file", "7FFFFFFE 0041", [](InStream& in) { QString v; in >> v; }},
        {"string of an odd byte count", "00000003 004100", [](InStream& in) { QString v; in >> v; }},
        {"byte array longer than the file", "FFFFFFFE 41", [](InStream& in) { QByteArray v; in >> v; }},
        {"string list count", "FFFFFFF0 00000000", [](InStream& in) { QStringList v; in >> v; }},
        {"vector count", "0006 FFFFFFFF 00000001", [](InStream& in) { std::vector<quint32> v; in >> v; }},
        {"vector of strings count", "0006 40000000 00000000",
         [](InStream& in) { std::vector<QString> v; in >> v; }},
        {"map count", "0008 10000000 00000001 00000002",
         [](InStream& in) { std::map<quint32, quint32> v; in >> v; }},
        {"set count", "0009 10000000 00", [](InStream& in) { std::set<quint8> v; in >> v; }},
        {"array longer than its length", "0022 00000004 01020304",
         [](InStream& in) { std::array<quint8, 3> v; in >> v; }},
        {"bitvector bit count", "0018 FFFFFFFF 00", [](InStream& in) { bitvector v; in >> v; }},
        {"variant list count", "00000009 00 FFFFFFFF", [](InStream& in) { QVariant v; in >> v; }},
        {"variant map count", "00000008 00 0FFFFFFF", [](InStream& in) { QVariant v; in >> v; }},
        {"variant string list count", "0000000B 00 7FFFFFFF", [](InStream& in) { QVariant v; in >> v; }},
        {"variant string count", "0000000A 00 7FFFFFFE", [](InStream& in) { QVariant v; in >> v; }},
        {"time-zone id longer than the file", "00000000002584E3 00000000 03 7FFFFFF0",
         [](InStream& in) { QDateTime v; in >> v; }},
        {"variant bit array count", "0000000D 00 FFFFFFF0 00", [](InStream& in) { QVariant v; in >> v; }},
        {"variant url count", "00000011 00 7FFFFFF0 00", [](InStream& in) { QVariant v; in >> v; }},
        {"variant JSON string count", "0000002D 00 03 7FFFFFF0", [](InStream& in) { QVariant v; in >> v; }},
        {"variant user type name count", "00000400 00 7FFFFFFE", [](InStream& in) { QVariant v; in >> v; }},
        {"variant of an unknown user type", "00000400 00 00000004 4E6F7400", [](InStream& in) { QVariant v; in >> v; }},
        {"variant easing curve, whose reader trusts the stream", "0000001D 00 0000000000000000 0000000000000000",
         [](InStream& in) { QVariant v; in >> v; }},
        {"variant polygon, whose reader trusts its count", "00000047 00 FFFFFFFF",
         [](InStream& in) { QVariant v; in >> v; }},
        {"variant type id from nowhere", "00ABCDEF 00", [](InStream& in) { QVariant v; in >> v; }},
        {"raw bytes past the end", "01", [](InStream& in) {
             char buffer[4] = {};
             in.readRaw(buffer, 4);
             in.closeTag(0);
         }},
    };
    for (const Row& row : rows)
        EXPECT_EQ(readErrorOf(QByteArray::fromHex(row.hex), row.read), StreamError::ReadingFromFile) << row.what;

    // Variants nested deeper than any real value refuse instead of recursing on.
    QByteArray nested;
    for (int i = 0; i < 200; ++i)
        nested += QByteArray::fromHex("00000009 00 00000001");
    EXPECT_EQ(readErrorOf(nested, [](InStream& in) { QVariant v; in >> v; }), StreamError::ReadingFromFile);
}

// A value that runs past the end stops the reading there and then, from a file and from a
// device alike: a reader looping on a damaged count must not go on through made-up zeros.
TEST_F(StreamBinary, ReadPastTheEndRaisesAtOnce)
{
    struct Row
    {
        const char* kind;
        QByteArray shortBody; // the value's bytes, one or more short
        std::function<void(InStream&)> read;
    };
    const std::vector<Row> rows = {
        {"uint8", "", [](InStream& in) { quint8 v = 0; in >> v; }},
        {"bool", "", [](InStream& in) { bool v = false; in >> v; }},
        {"int16", "00", [](InStream& in) { qint16 v = 0; in >> v; }},
        {"uint32", "000000", [](InStream& in) { quint32 v = 0; in >> v; }},
        {"int32", "0001", [](InStream& in) { qint32 v = 0; in >> v; }},
        {"uint64", "00000000000000", [](InStream& in) { quint64 v = 0; in >> v; }},
        {"double", "3FF00000", [](InStream& in) { double v = 0; in >> v; }},
        {"float", "3FF00000", [](InStream& in) { float v = 0; in >> v; }},
        {"string", "0000000400", [](InStream& in) { QString v; in >> v; }},
        {"QByteArray", "00000003AABB", [](InStream& in) { QByteArray v; in >> v; }},
        {"QUuid", "00112233445566778899AABBCCDDEE", [](InStream& in) { QUuid v; in >> v; }},
        {"QPoint", "00000001", [](InStream& in) { QPoint v; in >> v; }},
        {"QDate", "0000", [](InStream& in) { QDate v; in >> v; }},
        {"raw bytes", "AABB", [](InStream& in) { char b[3]; in.readRaw(b, 3); }},
        {"count", "00", [](InStream& in) { in.readCount(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        const QByteArray body = QByteArray::fromHex(row.shortBody);
        stream_test::writeFileBytes(path(), withHeader(body));
        stream_test::readStream(Form::Binary, path(), [&](InStream& in) {
            EXPECT_EQ(stream_test::runtimeErrorText([&] { row.read(in); }), StreamError::ReadingFromFile);
        });
        QBuffer device;
        device.setData(body);
        device.open(QIODevice::ReadOnly);
        BinaryInStream in;
        in.setDevice(&device);
        EXPECT_EQ(stream_test::runtimeErrorText([&] { row.read(in); }), StreamError::ReadingFromFile);
    }
}

// A count is bounded by the bytes that still follow: one item more than they can hold is
// refused before a single item is read, and one that fits passes.
TEST_F(StreamBinary, CountsAreBoundedByWhatFollows)
{
    stream_test::writeFileBytes(path(), withHeader(QByteArray::fromHex("00000002" "AABBCCDD" "11223344")));
    stream_test::readStream(Form::Binary, path(), [](InStream& in) {
        EXPECT_EQ(in.readCount(4), 2u);
    });
    stream_test::readStream(Form::Binary, path(), [](InStream& in) {
        EXPECT_EQ(stream_test::runtimeErrorText([&] { in.readCount(5); }), StreamError::ReadingFromFile);
    });
    stream_test::writeFileBytes(path(), withHeader(QByteArray::fromHex("FFFFFFF0" "AABBCCDD")));
    stream_test::readStream(Form::Binary, path(), [](InStream& in) {
        EXPECT_EQ(stream_test::runtimeErrorText([&] { in.readCount(); }), StreamError::ReadingFromFile);
    });
    stream_test::writeFileBytes(path(), withHeader(QByteArray::fromHex("03" "AABBCC")));
    stream_test::readStream(Form::Binary, path(), [](InStream& in) {
        EXPECT_EQ(in.readCount<quint8>(1), 3u);
    });
}

// A size given as a product (a width times a height times the bytes of a pixel) is bounded
// like a count, and a product that wraps past 64 bits is refused rather than taken for the
// small number it wraps to.
TEST_F(StreamBinary, SizesAreBoundedByWhatFollowsAndNeverWrap)
{
    stream_test::writeFileBytes(path(), withHeader(QByteArray(24, '\x5A')));
    struct Row
    {
        const char* what;
        quint64 first;
        quint64 second;
        quint64 third;
        quint64 size; // of a size that passes
        bool refused;
    };
    constexpr quint64 two32 = quint64(1) << 32;
    const Row rows[] = {
        {"3 x 2 x 4 bytes, all that follows", 3, 2, 4, 24, false},
        {"24 x 1 x 1", 24, 1, 1, 24, false},
        {"5 x 5 x 1: a byte more than follows", 5, 5, 1, 0, true},
        {"a zero height with a huge width", 0, 0xFFFFFFFFFFFFFFFFull, 4, 0, false},
        {"23,000 x 23,000 x 4 bytes", 23000, 23000, 4, 0, true},
        {"2^32 x 2^32 x 1, which wraps to 0", two32, two32, 1, 0, true},
        {"(2^32 + 1) x (2^32 - 1) x 1, which wraps to 2^64 - 1", two32 + 1, two32 - 1, 1, 0, true},
        {"2^31 x 2^31 x 4, which wraps to 0 only with the last", two32 / 2, two32 / 2, 4, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        stream_test::readStream(Form::Binary, path(), [&](InStream& in) {
            if (row.refused) {
                EXPECT_EQ(stream_test::runtimeErrorText([&] { in.checkSize({row.first, row.second, row.third}); }),
                          StreamError::ReadingFromFile);
            } else {
                EXPECT_EQ(in.checkSize({row.first, row.second, row.third}), row.size);
            }
        });
    }
}

TEST_F(StreamBinary, PeekLeavesTheTagForOpen)
{
    stream_test::writeFileBytes(path(), withHeader(QByteArray::fromHex("0033 0034")));
    stream_test::readStream(Form::Binary, path(), [](InStream& in) {
        EXPECT_EQ(in.peekTag(), 51);
        EXPECT_EQ(in.peekTag(), 51);
        in.openTag(51);
        EXPECT_EQ(in.peekTag(), 52);
        EXPECT_EQ(stream_test::runtimeErrorText([&] { in.openTag(53); }),
                  "Tag mismatch when trying to read opening tag DirectoryBase");
    });
    stream_test::writeFileBytes(path(), withHeader(QByteArray::fromHex("0033")));
    stream_test::readStream(Form::Binary, path(), [](InStream& in) {
        in.openTag(51);
        EXPECT_EQ(stream_test::runtimeErrorText([&] { in.peekTag(); }), StreamError::ReadingFromFile);
    });
}

TEST_F(StreamBinary, WriteFailureReachesTheCodeThatCloses)
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "needs a device that refuses writes";
    BinaryOutStream out(currentStreamVersion);
    out.open(QStringLiteral("/dev/full"));
    out << QByteArray(64 * 1024, 'x');
    EXPECT_EQ(stream_test::runtimeErrorText([&] { out.close(); }), StreamError::WritingToFile);
}

TEST_F(StreamBinary, DeviceStreamsAndStreamState)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        BinaryOutStream out(currentStreamVersion);
        EXPECT_FALSE(out.isOpen());
        out.setDevice(&buffer);
        EXPECT_FALSE(out.isOpen()); // a writer on a device is not "open"
        out << quint16(0xBEEF) << QStringLiteral("x");
        out.close();
    }
    EXPECT_EQ(buffer.data().toHex(), QByteArray("beef000000020078"));
    // Values after the header-less start take the data stream's own form.
    const QVariant payload = QVariant::fromValue(stream_test::VariantPayload {3, QStringLiteral("p")});
    const QVariant list(QVariantList {1, payload});
    {
        BinaryOutStream out(currentStreamVersion);
        buffer.seek(buffer.size());
        out.setDevice(&buffer);
        out << list;
    }

    buffer.seek(0);
    BinaryInStream in;
    EXPECT_FALSE(in.isOpen());
    EXPECT_EQ(in.version(), 0xFFFF);
    in.setDevice(&buffer);
    EXPECT_TRUE(in.isOpen());
    quint16 word = 0;
    QString text;
    in >> word >> text;
    EXPECT_EQ(word, 0xBEEF);
    EXPECT_EQ(text, QStringLiteral("x"));
    QVariant readList;
    in >> readList;
    EXPECT_EQ(readList, list);

    EXPECT_TRUE(in.contextValue(0).isNull());
    in.setContextValue(2, 42);
    EXPECT_TRUE(in.contextValue(1).isNull());
    EXPECT_EQ(in.contextValue(2).toInt(), 42);
    EXPECT_TRUE(in.contextValue(-1).isNull());
}

} // namespace stream_binary_test

namespace stream_binary_test {

// Numbers gathered past the writer's buffer, interleaved with values the data stream
// writes itself: the same bytes as a plain data stream, and they read back.
TEST_F(StreamBinary, LongMixedStreamMatchesTheDataStreamAndReadsBack)
{
    constexpr int Count = 200000;
    const auto textAt = [](int i) { return QStringLiteral("name %1").arg(i); };
    QByteArray expected;
    {
        QDataStream reference(&expected, QIODevice::WriteOnly);
        reference.setVersion(BinaryOutStream::DATA_STREAM_VERSION);
        for (int i = 0; i < Count; ++i) {
            reference << quint16(i) << qint32(-i) << quint8(i) << bool(i & 1) << qint64(i) * 3;
            if (i % 997 == 0)
                reference << textAt(i) << double(i) / 4;
        }
    }
    BinaryOutStream out(currentStreamVersion);
    out.open(path());
    for (int i = 0; i < Count; ++i) {
        out << quint16(i) << qint32(-i) << quint8(i) << bool(i & 1) << qint64(i) * 3;
        if (i % 997 == 0)
            out << textAt(i) << double(i) / 4;
    }
    out.close();
    EXPECT_TRUE(stream_test::fileBytes(path()).mid(14) == expected);

    stream_test::readStream(Form::Binary, path(), [&](InStream& in) {
        int wrong = 0;
        for (int i = 0; i < Count; ++i) {
            quint16 a = 0;
            qint32 b = 0;
            quint8 c = 0;
            bool d = false;
            qint64 e = 0;
            in >> a >> b >> c >> d >> e;
            if (a != quint16(i) || b != -i || c != quint8(i) || d != bool(i & 1) || e != qint64(i) * 3)
                ++wrong;
            if (i % 997 == 0) {
                QString text;
                double value = 0;
                in >> text >> value;
                if (text != textAt(i) || value != double(i) / 4)
                    ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(in.bytesLeft(), 0);
    });
}

// A part of a file made in memory (a save that writes a changed object into its file in
// place) has the bytes that the same values take in the file, for the values whose form
// the data stream's version decides as much as for numbers and tags.
TEST_F(StreamBinary, AFilesPartMadeInMemoryHasTheFilesBytes)
{
    const auto values = [](OutStream& out) {
        out.openTag(52, true);
        out << quint32(7) << QStringLiteral("Red") << QDateTime(QDate(2026, 12, 29), QTime(10, 20, 30, 400), Qt::UTC)
            << QVariant(QStringLiteral("text")) << QVariant(qint64(-5))
            << QUuid(QStringLiteral("{67c8770b-44f1-410a-ab9a-f9b5446f13ee}")) << float(0.25) << double(1.5)
            << QRectF(1, 2, 3, 4) << QStringList{QStringLiteral("a"), QStringLiteral("b")}
            << QVariant::fromValue(StreamBinaryTestLevel{42});
        out.closeTag(52);
    };
    BinaryOutStream file(currentStreamVersion);
    file.open(path());
    values(file);
    file.close();

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    BinaryOutStream part(currentStreamVersion);
    part.setDeviceInFileForm(&buffer);
    values(part);
    part.close();
    EXPECT_EQ(buffer.data(), stream_test::fileBytes(path()).mid(14));
}

} // namespace stream_binary_test
