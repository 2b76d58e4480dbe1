/*
 * Turns the state of monitored ballasts into display text and streams the ballast records. The
 * base class builds the text from the status byte; the plain ballast replaces an empty text by
 * "OK", and the emergency ballast adds its tests or emergency mode. Each concrete class lists its
 * streamed fields once, in a template that both read and write call, so the two directions cannot
 * drift apart. Members not listed there, such as the status byte, are not streamed.
 */
#include "dali/dali_monitoring.h"

#include <QtCore/QStringList>

#include "output/stream_field.h"

namespace DaliMonitoring {

namespace detail {

// The texts of the bits of a ballast's DALI status byte, in bit order; null where a bit
// has none.
constexpr std::array<const char*, 8> kStatusBitTexts = {
    "Control Gear Fault",         // 0
    "Lamp Failure",               // 1
    "Arc Power On",               // 2
    "Arc Power Outside Limits",   // 3
    "Fade Running",               // 4
    nullptr,                      // 5
    "Missing Short Address",      // 6
    "Awaiting Arc Power Command", // 7
};

constexpr const char* kCommunicationErrorText = "Communication Error";
constexpr const char* kOkText = "OK";
constexpr const char* kFunctionTestRunningText = "Function Test Running";
constexpr const char* kDurationTestRunningText = "Duration Test Running";
constexpr const char* kFunctionTestPendingText = "Function Test Pending";
constexpr const char* kDurationTestPendingText = "Duration Test Pending";
constexpr const char* kEmergencyText = "Emergency";

const QString kSeparator = QStringLiteral(", ");

} // namespace detail

AbstractBallastData::~AbstractBallastData() = default;

QString AbstractBallastData::statusText() const
{
    if (communicationError)
        return QString::fromLatin1(detail::kCommunicationErrorText);
    QStringList texts;
    for (std::size_t bit = 0; bit < detail::kStatusBitTexts.size(); ++bit) {
        // Status 0x06 gives "Lamp Failure, Arc Power On". Bit 5 is skipped because it has no text;
        // an empty entry would leave a stray separator in the result.
        if ((status >> bit & 1) && detail::kStatusBitTexts[bit])
            texts.append(QString::fromLatin1(detail::kStatusBitTexts[bit]));
    }
    return texts.join(detail::kSeparator);
}

// Self is deduced as const when writing and as non-const when reading, so one body serves both.
template <class Stream, class Self>
void BallastData::stream(Stream& s, Self& self)
{
    streamField(s, self.communicationError);
}

void BallastData::read(InStream& in)
{
    stream(in, *this);
}

void BallastData::write(OutStream& out) const
{
    stream(out, *this);
}

QString BallastData::statusText() const
{
    // The text is also empty for a status of 0x20, whose only bit has no text, so that reads "OK"
    // too.
    const QString text = AbstractBallastData::statusText();
    return text.isEmpty() ? QString::fromLatin1(detail::kOkText) : text;
}

template <class Stream, class Self>
void EmergencyBallastData::stream(Stream& s, Self& self)
{
    // The order of these calls is the stream format; moving one changes reading and writing alike.
    streamField(s, self.communicationError);
    streamField(s, self.firstTime);
    streamField(s, self.secondTime);
    streamField(s, self.reservedA);
    streamField(s, self.testFlags);
    streamField(s, self.reservedFlag);
    streamField(s, self.reservedB);
    streamField(s, self.reservedWordA);
    streamField(s, self.reservedC);
    streamField(s, self.reservedWordB);
    streamField(s, self.reservedD);
}

void EmergencyBallastData::read(InStream& in)
{
    stream(in, *this);
}

void EmergencyBallastData::write(OutStream& out) const
{
    stream(out, *this);
}

QString EmergencyBallastData::statusText() const
{
    QStringList texts;
    // The qualified call bypasses virtual dispatch; a plain statusText() would call this method
    // again without end. A communication error comes back as ordinary text here, so test texts can
    // still follow it.
    const QString base = AbstractBallastData::statusText();
    if (!base.isEmpty())
        texts.append(base);
    if (testFlags != 0) {
        // Only one running test is named, the function test first, whereas both pending tests can
        // appear. Flags 0x09 give "Function Test Running, Duration Test Pending".
        if (testFlags & FUNCTION_TEST_RUNNING)
            texts.append(QString::fromLatin1(detail::kFunctionTestRunningText));
        else if (testFlags & DURATION_TEST_RUNNING)
            texts.append(QString::fromLatin1(detail::kDurationTestRunningText));
        if (testFlags & FUNCTION_TEST_PENDING)
            texts.append(QString::fromLatin1(detail::kFunctionTestPendingText));
        if (testFlags & DURATION_TEST_PENDING)
            texts.append(QString::fromLatin1(detail::kDurationTestPendingText));
    } else if (emergencyMode & EMERGENCY_MODE) {
        texts.append(QString::fromLatin1(detail::kEmergencyText));
    } else if (base.isEmpty()) {
        // "OK" is added only when the base text is empty, so it never stands beside a fault.
        texts.append(QString::fromLatin1(detail::kOkText));
    }
    return texts.join(detail::kSeparator);
}

// All 64 words exist from the start, so a short address can index the vector directly.
InterfaceRecord::InterfaceRecord() : addressWords(SHORT_ADDRESS_COUNT, 0) {}

} // namespace DaliMonitoring
