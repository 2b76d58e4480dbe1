/*
 * Pins down the text form of the archive stream from both sides: the exact characters the writer
 * produces and what the reader accepts or refuses. The tests share a fixture whose temporary
 * folder holds the files they write and read back through the helpers in stream_test. Writer tests
 * compare whole files or the body between the header lines and the closing line, while reader
 * tests put hand-written text behind those same header lines. Failures are compared as message
 * text, with "(nothing raised)" standing for a read that went through. The object types used here
 * must be in the type registry before a tag is written or read, which the fixture's set-up sees
 * to.
 */
#include <gtest/gtest.h>

#include <QtCore/QDate>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QTemporaryDir>

#include "stream/stream_errors.h"
#include "stream_test_support.h"

namespace stream_text_test {

using stream_test::Form;

// The array of one Function named Red with the byte 3 at ObjectId 0, in the text form.
const char* const kFunctionArrayText =
    "<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"yes\" ?>\n"
    "\n"
    "<StreamData version=\"\">\n"
    "<ArchiveStream version=\"791\">\n"
    "    <ArchiveArray>\n"
    "        <uint32>1</uint32>\n"
    "        <ObjectBase>\n"
    "            <uint32>0</uint32>\n"
    "            <uint32>16777217</uint32>\n"
    "            <uint32>1711276032</uint32>\n"
    "            <Function>\n"
    "                <string>Red</string>\n"
    "                <uint8>3</uint8>\n"
    "            </Function>\n"
    "        </ObjectBase>\n"
    "    </ArchiveArray>\n"
    "</ArchiveStream>\n";

// What a file without a header block starts with at version 791. bodyOf cuts exactly this many
// bytes off the front, and the reader tests prepend it to their own elements, so a change in the
// writer's header must be made here too.
const char* const kHeaderLines =
    "<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"yes\" ?>\n"
    "\n"
    "<StreamData version=\"\">\n"
    "<ArchiveStream version=\"791\">\n";

// Two object types registered under one name, as some edition classes are.
class SharedNameFirst : public Archive::ObjectBase
{
public:
    // Differs from the number of SharedNameSecond although both register the same name; the number
    // is what tells the two apart in a type attribute.
    static constexpr int32_t TYPE_NUMBER = 60201;
    int32_t typeNumber() const override { return TYPE_NUMBER; }
};

// The type whose element needs the attribute type="60202", because the bare name stands for
// SharedNameFirst. It carries a value so that a round trip can show that its own read and write
// ran.
class SharedNameSecond : public Archive::ObjectBase
{
public:
    static constexpr int32_t TYPE_NUMBER = 60202;
    int32_t typeNumber() const override { return TYPE_NUMBER; }
    void read(InStream& in) override { in >> level; }
    void write(OutStream& out) const override { out << level; }
    quint8 level = 0;
};

// Registers SharedNameFirst ahead of SharedNameSecond. The tests expect the bare SharedText
// element to mean the first and the second to be marked with its number, so keep this order.
void registerSharedNameTypes()
{
    // SetUp runs before each test while the registry is reached through static calls and outlives
    // the fixture, so the flag keeps the two types from being registered again.
    static std::once_flag registered;
    std::call_once(registered, [] {
        Archive::TypeRegistry::registerType(
            {SharedNameFirst::TYPE_NUMBER, QStringLiteral("SharedText"), &Archive::makeObject<SharedNameFirst>});
        Archive::TypeRegistry::registerType(
            {SharedNameSecond::TYPE_NUMBER, QStringLiteral("SharedText"), &Archive::makeObject<SharedNameSecond>});
    });
}

class StreamText : public ::testing::Test
{
protected:
    void SetUp() override
    {
        stream_test::registerStreamTestTypes();
        registerSharedNameTypes();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to
        // write into a folder that could not be made.
        ASSERT_TRUE(m_folder.isValid());
    }

    QString path(const char* name = "array.dolkt") const { return m_folder.filePath(QString::fromLatin1(name)); }

    // The body lines that the writer produces for what body writes.
    QByteArray bodyOf(const std::function<void(OutStream&)>& body)
    {
        // Goes through a complete file and then strips the header and the closing line by length,
        // without looking at what it strips. What stays keeps its indentation and line ends:
        // writing true leaves four blanks, <bool>1</bool> and a newline. The header itself is
        // checked by FunctionArrayIsTheDocumentedText.
        stream_test::writeStream(Form::Text, path("body"), body);
        QByteArray text = stream_test::fileBytes(path("body"));
        text.remove(0, qsizetype(strlen(kHeaderLines)));
        text.chop(qsizetype(strlen("</ArchiveStream>\n")));
        return text;
    }

    std::string readErrorOf(const QByteArray& text, const std::function<void(InStream&)>& read)
    {
        // The file is truncated on each write, so a shorter text leaves no tail of the one before
        // it. The result is the message of the error raised by opening the file or by the read
        // callback, or "(nothing raised)".
        stream_test::writeFileBytes(path("damaged"), text);
        return stream_test::runtimeErrorText([&] { stream_test::readStream(Form::Text, path("damaged"), read); });
    }

    // GoogleTest makes a new fixture for each test, so files are not shared between tests; the
    // folder is removed with the fixture.
    QTemporaryDir m_folder;
};

TEST_F(StreamText, FunctionArrayIsTheDocumentedText)
{
    stream_test::writeStream(Form::Text, path(), [](OutStream& out) {
        // The text form shows these words in decimal: 0x01000001 is 16777217 and 0x66000000 is
        // 1711276032, the numbers in kFunctionArrayText.
        stream_test::writeArray(out, {{0, 0x01000001, 0x66000000,
                                       std::make_shared<stream_test::TestFunction>(QStringLiteral("Red"), 3)}});
    });
    EXPECT_EQ(stream_test::fileBytes(path()).toStdString(), kFunctionArrayText);

    stream_test::readStream(Form::Text, path(), [](InStream& in) {
        EXPECT_EQ(in.version(), 791);
        const auto entries = stream_test::readArray(in);
        // Must be fatal, since the lines below index the first entry. Inside the lambda it leaves
        // just the lambda, not the test.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].sequence, 16777217u);
        EXPECT_EQ(entries[0].stamp, 1711276032u);
        const auto* function = dynamic_cast<const stream_test::TestFunction*>(entries[0].object.get());
        ASSERT_NE(function, nullptr);
        EXPECT_EQ(function->name, QStringLiteral("Red"));
        EXPECT_EQ(function->value, 3);
    });
}

TEST_F(StreamText, TruncatedExampleFailsWhereverTheArrayIsCut)
{
    const QByteArray whole(kFunctionArrayText);
    // The position just behind the array's closing tag. The loop stops one short of it, so the
    // longest cut lacks only the final ">". Longer cuts are left out because readArray has all it
    // needs by then.
    const qsizetype arrayEnd = whole.indexOf("</ArchiveArray>") + qsizetype(strlen("</ArchiveArray>"));
    for (qsizetype length = 0; length < arrayEnd; ++length) {
        stream_test::writeFileBytes(path(), whole.left(length));
        const std::string error = stream_test::runtimeErrorText(
            [&] { stream_test::readStream(Form::Text, path(), [](InStream& in) { stream_test::readArray(in); }); });
        // Only asks that something is raised: a cut in the header lines and one in the middle of a
        // value need not give the same message.
        EXPECT_NE(error, "(nothing raised)") << "text cut to " << length << " characters";
    }
}

TEST_F(StreamText, ValueLines)
{
    struct Row
    {
        const char* what;
        std::function<void(OutStream&)> write;
        const char* text;
    };
    // Entities are written without a semicolon, so the string "&amp" becomes "&ampamp": the
    // escaped ampersand, then the letters amp. A rectangle is written as x, y, width, height, and
    // the width is right - left + 1: 2147483647 + 2147483648 + 1 = 4294967296, which needs more
    // than 32 bits, while the height is -2 + 1 + 1 = 0. The lowest int is spelled -2147483647 - 1
    // because 2147483648 is no int literal. The float 16777215 has eight digits, so six-digit
    // output would lose its value.
    const Row rows[] = {
        {"markup in a string", [](OutStream& out) { out << QStringLiteral("a<b&c"); },
         "    <string>a&ltb&ampc</string>\n"},
        {"entity text in a string", [](OutStream& out) { out << QStringLiteral("&amp"); },
         "    <string>&ampamp</string>\n"},
        {"quotes in a string", [](OutStream& out) { out << QStringLiteral("\"'>"); },
         "    <string>&quot&apos&gt</string>\n"},
        {"int8", [](OutStream& out) { out << qint8(-5); }, "    <int8>-5</int8>\n"},
        {"bool", [](OutStream& out) { out << true; }, "    <bool>1</bool>\n"},
        {"date closes as QDateTime", [](OutStream& out) { out << QDate(2020, 1, 2); },
         "    <QDate>Thu Jan 2 2020</QDateTime>\n"},
        {"empty pointer", [](OutStream& out) { writeStreamValue(out, std::shared_ptr<Archive::ObjectBase>()); },
         "    <NULL></NULL>\n"},
        {"point under its own name", [](OutStream& out) { out << QPoint(-1, 2); }, "    <QPoint>-1,2</QPoint>\n"},
        {"rect", [](OutStream& out) { out << QRect(1, 2, 3, 4); }, "    <QRect>1,2,3,4</QRect>\n"},
        {"rect wider than an int holds",
         [](OutStream& out) { out << QRect(QPoint(-2147483647 - 1, -1), QPoint(2147483647, -2)); },
         "    <QRect>-2147483648,-1,4294967296,0</QRect>\n"},
        {"double at full precision", [](OutStream& out) { out << 0.1234567891; },
         "    <double>0.1234567891</double>\n"},
        {"float at full precision", [](OutStream& out) { out << 16777215.0f; }, "    <float>16777215</float>\n"},
        {"plain byte array", [](OutStream& out) { out << QByteArray("bytes"); },
         "    <QByteArray>bytes</QByteArray>\n"},
        {"byte array with markup", [](OutStream& out) { out << QByteArray("<\x01"); },
         "    <QByteArray encoding=\"hex\">3c01</QByteArray>\n"},
        {"string list with an empty entry", [](OutStream& out) { out << QStringList {QString(), QStringLiteral("b")}; },
         "    <QStringList>\n"
         "        <uint32>2</uint32>\n"
         "        <string></string>\n"
         "        <string>b</string>\n"
         "    </QStringList>\n"},
        {"variant int", [](OutStream& out) { out << QVariant(7); }, "    <QVariant>int:7</QVariant>\n"},
        {"variant string", [](OutStream& out) { out << QVariant(QStringLiteral("<")); },
         "    <QVariant>QString:&lt</QVariant>\n"},
        {"variant in its binary form", [](OutStream& out) { out << QVariant(QStringList {QString()}); },
         "    <QVariant>data:0000000b0000000001ffffffff</QVariant>\n"},
        {"bitvector", [](OutStream& out) { out << bitvector(9, 0x101); },
         "    <bitvector>\n"
         "        <uint32>9</uint32>\n"
         "        0101\n"
         "    </bitvector>\n"},
        {"second type under a shared name",
         [](OutStream& out) { writeStreamValue(out, std::make_shared<SharedNameSecond>()); },
         "    <SharedText type=\"60202\">\n"
         "        <uint8>0</uint8>\n"
         "    </SharedText>\n"},
        {"first type under a shared name",
         [](OutStream& out) { writeStreamValue(out, std::make_shared<SharedNameFirst>()); },
         "    <SharedText>\n"
         "    </SharedText>\n"},
    };
    // All rows fail at the same line, so the row's description is added to tell which one it was.
    for (const Row& row : rows)
        EXPECT_EQ(bodyOf(row.write).toStdString(), row.text) << row.what;
}

TEST_F(StreamText, HeaderChecks)
{
    const QByteArray declaration("<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"yes\" ?>\n");
    struct Row
    {
        const char* what;
        QByteArray text;
        const char* error;
    };
    // The read callback is empty, so these errors come from opening the file. The newest version
    // accepted defaults to the current one, 791, which makes 792 the first that is refused.
    const Row rows[] = {
        {"declaration with a trailing blank",
         "<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"yes\" ?> \n\n<StreamData version=\"\">\n"
         "<ArchiveStream version=\"791\">\n",
         StreamError::NotValidFormat},
        {"empty file", "", StreamError::NotValidFormat},
        {"version without quotes", declaration + "\n<StreamData version=\"\">\n<ArchiveStream version=791>\n",
         StreamError::VersionNotPresent},
        {"newer version", declaration + "\n<StreamData version=\"\">\n<ArchiveStream version=\"792\">\n",
         StreamError::FileVersionTooNew},
        {"current version", declaration + "\n<StreamData version=\"\">\n<ArchiveStream version=\"791\">\n",
         "(nothing raised)"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(readErrorOf(row.text, [](InStream&) {}), row.error) << row.what;
    // Does not use readErrorOf, which would create the file before reading it.
    EXPECT_EQ(stream_test::runtimeErrorText([&] { stream_test::readStream(Form::Text, path("missing"), [](InStream&) {}); }),
              StreamError::FileDoesNotExist);
}

TEST_F(StreamText, HeaderBlockIsPercentEncoded)
{
    // Holds a blank, a slash and the byte 0xFF, which is not valid UTF-8 on its own. They appear
    // as %20, %2F and %FF, and the round trip must give back the same bytes.
    const QByteArray header("a b/\xff");
    stream_test::writeStream(Form::Text, path(), [](OutStream&) {}, header);
    EXPECT_TRUE(stream_test::fileBytes(path()).contains("<StreamData version=\"a%20b%2F%FF\">\n"));
    QByteArray read;
    stream_test::readStream(Form::Text, path(), [](InStream&) {}, &read);
    EXPECT_EQ(read, header);
}

TEST_F(StreamText, ReadsTheOlderForms)
{
    // Ends without the closing ArchiveStream line; reading the values does not depend on it.
    const QByteArray body = QByteArray(kHeaderLines)
        + "    <QStringList></QStringList>\n"
          "    <QVariant></QVariant>\n"
          "    <uint32 note=\"attributes are ignored\">5</uint32>\n"
          "    <float>0.333333</float>\n"
          "    <QByteArray>plain</QByteArray>\n"
          "    <SharedText>\n"
          "    </SharedText>\n";
    stream_test::writeFileBytes(path(), body);
    stream_test::readStream(Form::Text, path(), [](InStream& in) {
        // The list and the variant start with values of their own because their elements are
        // empty: the read must leave the targets as they were, and a default-constructed target
        // could not show the difference from clearing it.
        QStringList list {QStringLiteral("kept")};
        QVariant variant(42);
        quint32 number = 0;
        float real = 0;
        QByteArray bytes;
        std::shared_ptr<Archive::ObjectBase> object;
        in >> list >> variant >> number >> real >> bytes;
        readStreamValue(in, object);
        EXPECT_EQ(list, QStringList {QStringLiteral("kept")});
        EXPECT_EQ(variant, QVariant(42));
        EXPECT_EQ(number, 5u);
        EXPECT_FLOAT_EQ(real, 0.333333f);
        EXPECT_EQ(bytes, QByteArray("plain"));
        ASSERT_NE(object, nullptr);
        // Without a type attribute the shared name resolves to SharedNameFirst.
        EXPECT_EQ(object->typeNumber(), SharedNameFirst::TYPE_NUMBER);
    });
}

TEST_F(StreamText, SharedNameReadsBackAsTheTypeWritten)
{
    stream_test::writeStream(Form::Text, path(), [](OutStream& out) {
        auto second = std::make_shared<SharedNameSecond>();
        // Differs from the default 0, so the check after reading proves that the level came from
        // the file.
        second->level = 9;
        writeStreamValue(out, std::shared_ptr<Archive::ObjectBase>(second));
    });
    stream_test::readStream(Form::Text, path(), [](InStream& in) {
        std::shared_ptr<Archive::ObjectBase> object;
        readStreamValue(in, object);
        const auto* second = dynamic_cast<const SharedNameSecond*>(object.get());
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->level, 9);
    });
}

TEST_F(StreamText, MismatchesAndDamage)
{
    struct Row
    {
        const char* what;
        const char* body;
        std::function<void(InStream&)> read;
        const char* error;
    };
    // A wrong closing tag gives the same message as a wrong opening one. In the type attribute row
    // 60201 belongs to SharedNameFirst while 60202 is asked for, yet the message names just the
    // shared name. The count 4000000000 still fits a quint32, so it parses as a number and has to
    // be refused for exceeding what the file can hold. The hexadecimal text "abc" leaves half a
    // byte over.
    const Row rows[] = {
        {"other opening tag", "<int32>1</int32>", [](InStream& in) { quint32 v; in >> v; },
         "Tag mismatch when trying to read opening tag uint32"},
        {"other closing tag", "<uint32>1</int32>", [](InStream& in) { quint32 v; in >> v; },
         "Tag mismatch when trying to read opening tag uint32"},
        {"type attribute of another type", "<SharedText type=\"60201\"></SharedText>",
         [](InStream& in) { in.openTag(SharedNameSecond::TYPE_NUMBER); },
         "Tag mismatch when trying to read opening tag SharedText"},
        {"unknown element", "<Nonsense></Nonsense>", [](InStream& in) { in.peekTag(); },
         "Bad registry lookup, string Nonsense"},
        {"not a number", "<uint32>five</uint32>", [](InStream& in) { quint32 v; in >> v; },
         StreamError::ReadingFromFile},
        {"value cut by the end of the file", "<uint32>5", [](InStream& in) { quint32 v; in >> v; },
         StreamError::ReadingFromFile},
        {"vector count beyond the file", "<vector><uint32>4000000000</uint32></vector>",
         [](InStream& in) { std::vector<quint32> v; in >> v; }, StreamError::ReadingFromFile},
        {"string list count beyond the file", "<QStringList><uint32>99999</uint32></QStringList>",
         [](InStream& in) { QStringList v; in >> v; }, StreamError::ReadingFromFile},
        {"bitvector bit count beyond the file", "<bitvector><uint32>4000000000</uint32>00</bitvector>",
         [](InStream& in) { bitvector v; in >> v; }, StreamError::ReadingFromFile},
        {"raw bytes that are not hexadecimal", "<bitvector><uint32>8</uint32>zz</bitvector>",
         [](InStream& in) { bitvector v; in >> v; }, StreamError::ReadingFromFile},
        {"variant of an unknown kind", "<QVariant>colour:red</QVariant>", [](InStream& in) { QVariant v; in >> v; },
         StreamError::ReadingFromFile},
        {"variant data that is cut short", "<QVariant>data:0000000a00ffff</QVariant>",
         [](InStream& in) { QVariant v; in >> v; }, StreamError::ReadingFromFile},
        {"byte array with odd hexadecimal digits", "<QByteArray encoding=\"hex\">abc</QByteArray>",
         [](InStream& in) { QByteArray v; in >> v; }, StreamError::ReadingFromFile},
    };
    // The bodies follow a valid header, so the error comes from the element and not from opening
    // the file.
    for (const Row& row : rows)
        EXPECT_EQ(readErrorOf(QByteArray(kHeaderLines) + row.body, row.read), row.error) << row.what;
}

} // namespace stream_text_test
