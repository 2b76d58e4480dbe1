#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <QtCore/QString>

#include "archive/object_base.h"
#include "archive/persistent_class.h"
#include "core/date_time.h"
#include "dali/dali_test_settings.h"

class InStream;
class OutStream;

// What the monitoring of a DALI bus learns of its ballasts. These records are made by
// the registry while a stream is read; they are not project objects.
namespace DaliMonitoring {

inline constexpr const char* TYPE_NAME = "DaliMonitoring";

// The status of one monitored ballast. The registry creates the records as objects, so
// they stand on Archive::ObjectBase; they never live in an array.
class AbstractBallastData : public Archive::ObjectBase
{
public:
    static constexpr int32_t TYPE_NUMBER = 214;
    static constexpr const char* TYPE_NAME = DaliMonitoring::TYPE_NAME;

    void read(InStream& in) override = 0;
    void write(OutStream& out) const override = 0;
    int32_t typeNumber() const override = 0;
    ~AbstractBallastData() override;
    // The records cannot be copied as objects: no clone is made.
    ObjectBase* clone() const override { return nullptr; }

    // "Communication Error" alone when the ballast does not answer, else the texts of
    // the set status bits in bit order, joined by ", "; empty when none has a text.
    virtual QString statusText() const;

    bool communicationError = false;
    int32_t reservedNumber = -1;
    std::array<uint8_t, 8> reservedBytes{0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00};
    // The ballast's DALI status byte.
    uint8_t status = 0;
    DateTime reservedTime;
    uint8_t reservedByte = 255;
};

class BallastData final : public AbstractBallastData
{
public:
    static constexpr int32_t TYPE_NUMBER = 215;

    // The one stream routine of both directions.
    template <class Stream, class Self>
    static void stream(Stream& s, Self& self);

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    int32_t typeNumber() const override { return TYPE_NUMBER; }

    // The base text, "OK" when that is empty.
    QString statusText() const override;
};

class EmergencyBallastData final : public AbstractBallastData
{
public:
    static constexpr int32_t TYPE_NUMBER = 216;

    // testFlags bits.
    static constexpr uint8_t FUNCTION_TEST_RUNNING = 0x01;
    static constexpr uint8_t DURATION_TEST_RUNNING = 0x02;
    static constexpr uint8_t FUNCTION_TEST_PENDING = 0x04;
    static constexpr uint8_t DURATION_TEST_PENDING = 0x08;
    // emergencyMode bit.
    static constexpr uint8_t EMERGENCY_MODE = 0x04;

    template <class Stream, class Self>
    static void stream(Stream& s, Self& self);

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    int32_t typeNumber() const override { return TYPE_NUMBER; }

    // The base text, then the running and pending tests, or "Emergency" in emergency
    // mode with no test flag; "OK" when nothing else applies.
    QString statusText() const override;

    DateTime firstTime;
    DateTime secondTime;
    uint8_t reservedA = 0;
    uint8_t testFlags = 0;
    bool reservedFlag = false;
    uint8_t reservedB = 0;
    uint16_t reservedWordA = 0;
    uint8_t reservedC = 0;
    uint16_t reservedWordB = 0;
    uint8_t reservedD = 255;
    uint8_t emergencyMode = 0;
};

// The monitoring state of one DALI interface. It is only ever built by its constructor:
// it has no stream form.
struct InterfaceRecord : Archive::PersistentValue<213, "DaliMonitoring">
{
    static constexpr int SHORT_ADDRESS_COUNT = 64;

    InterfaceRecord();

    // One per short address.
    std::vector<uint64_t> addressWords;
    std::map<uint8_t, std::shared_ptr<AbstractBallastData>> ballasts;
    std::map<uint8_t, std::shared_ptr<AbstractBallastData>> emergencyBallasts;
    DaliTestSettings testSettings;
    std::array<DateTime, 4> times;
    uint32_t reservedNumber = 0;
    uint8_t reservedByte = 0;
    DateTime lastTime;
    std::list<uint32_t> pending;
    int32_t reservedIndex = -1;
    std::pair<int64_t, uint8_t> firstMark{-1, SHORT_ADDRESS_COUNT};
    std::pair<int64_t, uint8_t> secondMark{-1, SHORT_ADDRESS_COUNT};
};

} // namespace DaliMonitoring
