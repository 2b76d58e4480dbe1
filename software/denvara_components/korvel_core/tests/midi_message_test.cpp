/*
 * Checks MidiMessage as a streamed value: its defaults, its exact bytes, and its way through the
 * binary and text forms. framedBytes and readFramedBytes are opposites working on a buffer in
 * memory, so only the round trip needs files. Reading goes into an existing message, so several
 * tests start from one with old data in it.
 */
#include "core/midi_message.h"

#include <functional>

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QTemporaryDir>

#include "archive/persistent_class.h"
#include "stream/stream_errors.h"
#include "stream/type_registry.h"
#include "stream_test_support.h"

namespace midi_message_test {

using stream_test::Form;

// The text form names the frame by its registered name.
QByteArray framedBytes(const MidiMessage& message)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    BinaryOutStream out(currentStreamVersion);
    out.setDevice(&buffer);
    Archive::writeFramed(out, message);
    return buffer.data();
}

// The message is taken by value and read into, so a caller can pass one with old contents and see
// what is left of them.
MidiMessage readFramedBytes(const QByteArray& bytes, MidiMessage message = MidiMessage())
{
    // QBuffer works on the array it is pointed at and does not copy it, so this local has to
    // outlive the buffer.
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    BinaryInStream in;
    in.setDevice(&buffer);
    // The bytes carry no version, so the reader must be told the one they were written with.
    in.setVersion(currentStreamVersion);
    Archive::readFramed(in, message);
    // Catches a reader that stops short of the end of the frame.
    EXPECT_TRUE(buffer.atEnd());
    return message;
}

MidiMessage noteOn()
{
    MidiMessage message;
    message.firstByte = 0x90;
    message.secondByte = 0x3C;
    // The zero in the middle would cut the data short if it were handled as text.
    message.data = {0x7F, 0x00, 0x42};
    return message;
}

TEST(MidiMessage, NewMessageHasNoStatus)
{
    const MidiMessage message;
    EXPECT_EQ(message.firstByte, 255);
    EXPECT_EQ(message.secondByte, 0);
    EXPECT_TRUE(message.data.empty());
    // This is the 00A3 that opens each frame below; with another number, streams already written
    // could not be read.
    EXPECT_EQ(MidiMessage::TYPE_NUMBER, 163);
}

TEST(MidiMessage, BinaryFormIsTwoBytesThenAByteVector)
{
    EXPECT_EQ(framedBytes(noteOn()).toHex(' '), QByteArray::fromHex("00A3"     // frame 163
                                                                    "90"       // first byte
                                                                    "3C"       // second byte
                                                                    "0006"     // vector
                                                                    "00000003" // three bytes
                                                                    "7F0042")
                                                    .toHex(' '));
    // An empty vector still writes its tag and count: 2 + 1 + 1 + 2 + 4 = 10 bytes.
    EXPECT_EQ(framedBytes(MidiMessage()).toHex(' '), QByteArray::fromHex("00A3 FF 00 0006 00000000").toHex(' '));
}

TEST(MidiMessage, ReadingReplacesTheData)
{
    MidiMessage stale;
    // Longer than the data of either message read over it, so any leftover would spoil the
    // comparison.
    stale.data = {1, 2, 3, 4, 5};
    EXPECT_EQ(readFramedBytes(framedBytes(noteOn()), stale), noteOn());
    EXPECT_EQ(readFramedBytes(framedBytes(MidiMessage()), stale), MidiMessage());
}

TEST(MidiMessage, ACountBeyondTheStreamIsRefused)
{
    // The count claims 2147483647 bytes where one follows.
    const QByteArray damaged = QByteArray::fromHex("00A3 90 3C 0006 7FFFFFFF 01");
    const std::string error = stream_test::runtimeErrorText([&] { readFramedBytes(damaged); });
    EXPECT_EQ(error, StreamError::ReadingFromFile);
}

TEST(MidiMessage, RoundTripsInBothForms)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const MidiMessage messages[] = {MidiMessage(), noteOn()};
    for (Form form : {Form::Binary, Form::Text}) {
        SCOPED_TRACE(stream_test::formName(form));
        // Named after the form, so the two forms use separate files.
        const QString path = folder.filePath(QString::fromLatin1(stream_test::formName(form)));
        stream_test::writeStream(form, path, [&](OutStream& out) {
            for (const MidiMessage& message : messages)
                Archive::writeFramed(out, message);
        });
        stream_test::readStream(form, path, [&](InStream& in) {
            for (const MidiMessage& message : messages) {
                MidiMessage read;
                // Must be gone after reading, even when the message read is empty.
                read.data = {9};
                Archive::readFramed(in, read);
                EXPECT_EQ(read, message);
            }
        });
    }
}

} // namespace midi_message_test
