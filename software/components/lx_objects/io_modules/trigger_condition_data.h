#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include <QtCore/QString>

#include "core/dali_command_value.h"
#include "io_modules/iom_trigger_data.h"
#include "io_modules/trigger_value_records.h"
#include "output/rd_key.h"

// The test that a trigger condition (array 17) carries, kept apart from the condition
// object so that the condition's clone and the usage tracker share one definition of
// its defaults, its copy and what it refers to.
class TriggerConditionData
{
public:
    static constexpr int PARAMETER_BYTES = 20;

    // The kinds this record itself interprets; 0-22 are condition kinds, NO_KIND none.
    static constexpr int32_t DALI_INTERFACE_KIND = 13;
    static constexpr int32_t DALI_COMMAND_KIND = 14;
    static constexpr int32_t IO_MODULE_KIND = 16;
    static constexpr int32_t NO_KIND = 23;

    TriggerConditionData() = default;
    // A copy never shares the IO-module binding: it gets a record of its own with the
    // same values, so editing one condition's properties cannot change another's.
    TriggerConditionData(const TriggerConditionData& other);
    TriggerConditionData& operator=(const TriggerConditionData& other);

    // Kind 2.
    DateTimeMask dateMask;
    // The remote device that feeds the condition; no device by default.
    RDKey source;
    // Kind 21.
    SerialString message;
    // The quick script of kind 5.
    QString text;
    // Laid out by kind: kind 13 keeps a DALI interface id in its first 32-bit word, kind
    // 14 a DaliCommandValue from its first byte. Multi-byte words are little-endian.
    std::array<uint8_t, PARAMETER_BYTES> parameters{};
    int32_t kind = NO_KIND;

    // The binding to an IO module (kind 16); null when there is none. Other threads may
    // read it while the owner replaces it, so it is only taken and stored whole.
    std::shared_ptr<IoMTriggerData> ioModuleData() const { return m_ioModuleData.load(); }
    void setIoModuleData(std::shared_ptr<IoMTriggerData> data) { m_ioModuleData.store(std::move(data)); }

    // The 32-bit word at word index 0-4 of the parameters.
    int32_t parameterWord(int index) const;
    void setParameterWord(int index, int32_t word);
    // The DALI command that kind 14 keeps at the start of the parameters.
    DaliCommandValue daliCommand() const;
    void setDaliCommand(const DaliCommandValue& command);

    // What the condition refers to, for the usage tracker: the DALI interface of kinds 13
    // and 14 (-1 when none or for another kind), and the IO-module instance (-1) and
    // template (0xFFFF) of the binding, or none when unbound.
    int32_t daliInterfaceParameter() const;
    int32_t ioModuleInstanceId() const;
    uint16_t ioModuleTemplateId() const;

private:
    std::atomic<std::shared_ptr<IoMTriggerData>> m_ioModuleData;
};
