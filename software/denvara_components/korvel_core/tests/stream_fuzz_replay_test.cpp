#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include "../fuzz/binary_stream_fuzz_input.h"
#include "stream/binary_out_stream.h"
#include "source_paths.h"
#include "stream/stream_errors.h"
#include "stream_test_support.h"

namespace stream_fuzz_replay_test {

// Inputs on which the binary stream fuzzer once found a crash or an oversized allocation.
QString findingsFolder()
{
    return QDir(korvel::test::sourceFolder(__FILE__)).filePath(QStringLiteral("data/stream_fuzz"));
}

// A fuzz input (a whole file) holding one object that reads every value kind, whose
// variant is the given raw data-stream bytes.
QByteArray everyKindInputWithVariant(const QByteArray& variant)
{
    QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("file"));
    {
        BinaryOutStream out(currentStreamVersion);
        out.open(path);
        out.openTag(51, true);
        out << quint32(1);
        out.openTag(52, true);
        out << quint32(0) << quint32(1) << quint32(0);
        out.openTag(binary_stream_fuzz::EveryKindObject::TYPE_NUMBER, true);
        out << qint8(0) << qint16(0) << qint32(0) << qint64(0) << quint8(0) << quint16(0) << quint32(0) << quint64(0)
            << long(0) << static_cast<unsigned long>(0) << 0.0f << 0.0 << false << QString() << QByteArray()
            << QStringList();
        out.writeRaw(variant.constData(), variant.size());
        out.close();
    }
    // An even first byte: the rest is the whole file.
    return QByteArray(1, '\0') + stream_test::fileBytes(path);
}

// The user-type form of a variant naming `name`, followed by `value`.
QByteArray userTypeVariant(const char* name, const QByteArray& value)
{
    const QByteArray named = QByteArray(name) + '\0';
    QByteArray bytes = QByteArray::fromHex("00000400 00");
    const quint32 length = quint32(named.size());
    bytes += char(length >> 24);
    bytes += char(length >> 16);
    bytes += char(length >> 8);
    bytes += char(length);
    return bytes + named + value;
}

// Reads an input as the fuzzer does; the text of the error that refused it.
std::string refusalOf(const QByteArray& input)
{
    QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("input"));
    stream_test::writeFileBytes(
        path, binary_stream_fuzz::fileForInput(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size())));
    try {
        BinaryInStream in;
        QByteArray header;
        in.open(path, currentStreamVersion, &header);
        binary_stream_fuzz::readArrayElement(in);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return std::string();
}

TEST(StreamFuzzFindings, VariantsNamingQtContainersOrVariantAreRefused)
{
    binary_stream_fuzz::registerTypes();
    // Well formed, but in the user-type form only the program's own types are read.
    const QByteArray oneInt = QByteArray::fromHex("00000001 00000002 00 00000007");
    EXPECT_EQ(refusalOf(everyKindInputWithVariant(userTypeVariant("QVariantList", oneInt))),
              StreamError::ReadingFromFile);
    EXPECT_EQ(refusalOf(everyKindInputWithVariant(userTypeVariant("QStringList", QByteArray::fromHex("00000000")))),
              StreamError::ReadingFromFile);
    EXPECT_EQ(refusalOf(everyKindInputWithVariant(userTypeVariant("QVariantMap", QByteArray::fromHex("00000000")))),
              StreamError::ReadingFromFile);
    EXPECT_EQ(refusalOf(everyKindInputWithVariant(userTypeVariant("QVariant", QByteArray::fromHex("00000002 00 00000007")))),
              StreamError::ReadingFromFile);

    // Found by the fuzzer: a list count that Qt's own reader would have reserved room for.
    const QByteArray finding =
        stream_test::fileBytes(QDir(findingsFolder()).filePath(QStringLiteral("variant_user_type_qt_list.bin")));
    ASSERT_FALSE(finding.isEmpty());
    EXPECT_EQ(refusalOf(finding), StreamError::ReadingFromFile);

    // Variants nested far beyond any stack, each naming QVariant.
    QByteArray deep;
    const QByteArray level = userTypeVariant("QVariant", QByteArray());
    deep.reserve(level.size() * 150000 + 16);
    for (int i = 0; i < 150000; ++i)
        deep += level;
    deep += QByteArray::fromHex("00000002 00 00000007");
    EXPECT_EQ(refusalOf(everyKindInputWithVariant(deep)), StreamError::ReadingFromFile);
}

TEST(StreamFuzzFindings, ReplayWithoutCrashing)
{
    binary_stream_fuzz::registerTypes();
    const QDir folder(findingsFolder());
    const QDir corpus(QDir(korvel::test::sourceFolder(__FILE__)).filePath(QStringLiteral("../fuzz/corpus/binary_stream")));
    QStringList inputs;
    for (const QString& name : corpus.entryList(QDir::Files, QDir::Name))
        inputs << corpus.filePath(name);
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name))
        inputs << folder.filePath(name);
    ASSERT_FALSE(inputs.isEmpty()) << "no findings under " << findingsFolder().toStdString();

    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString path = scratch.filePath(QStringLiteral("input"));
    for (const QString& name : inputs) {
        const QByteArray input = stream_test::fileBytes(name);
        stream_test::writeFileBytes(
            path, binary_stream_fuzz::fileForInput(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size())));
        // Reading may refuse the input; it must neither crash nor hang.
        binary_stream_fuzz::readArrayFile(path);
        SUCCEED() << name.toStdString();
    }
}

} // namespace stream_fuzz_replay_test
