/*
 * Copies the record of a trigger condition's test and reads typed values out of its raw parameter
 * bytes. Words and the DALI command overlay the same block from byte 0, so writing word 0 also
 * changes the start of the command. The field kind decides which reading applies; the setters
 * leave it alone, so the caller keeps the two in step.
 */
#include "io_modules/trigger_condition_data.h"

#include <algorithm>

#include "os/failed_check.h"

TriggerConditionData::TriggerConditionData(const TriggerConditionData& other)
    : dateMask(other.dateMask),
      source(other.source),
      message(other.message),
      text(other.text),
      parameters(other.parameters),
      kind(other.kind)
{
    // One load serves both the null test and the copy, so a replacement by another thread in
    // between cannot matter.
    if (const std::shared_ptr<IoMTriggerData> data = other.ioModuleData())
        m_ioModuleData.store(std::make_shared<IoMTriggerData>(*data));
}

TriggerConditionData& TriggerConditionData::operator=(const TriggerConditionData& other)
{
    // Without this test, self-assignment would swap the binding for a new record and detach
    // holders of the old one.
    if (this == &other)
        return *this;
    dateMask = other.dateMask;
    source = other.source;
    message = other.message;
    text = other.text;
    parameters = other.parameters;
    kind = other.kind;
    const std::shared_ptr<IoMTriggerData> data = other.ioModuleData();
    // An unbound source clears this binding too.
    setIoModuleData(data ? std::make_shared<IoMTriggerData>(*data) : nullptr);
    return *this;
}

int32_t TriggerConditionData::parameterWord(int index) const
{
    KORVEL_ASSERT(index >= 0 && index < PARAMETER_BYTES / 4);
    const auto* word = parameters.data() + 4 * index;
    // Bytes 01 02 00 00 give 513. Widening to unsigned first keeps a top byte of 128 or more from
    // shifting into the sign bit of an int.
    return int32_t(uint32_t(word[0]) | uint32_t(word[1]) << 8 | uint32_t(word[2]) << 16 | uint32_t(word[3]) << 24);
}

void TriggerConditionData::setParameterWord(int index, int32_t word)
{
    KORVEL_ASSERT(index >= 0 && index < PARAMETER_BYTES / 4);
    for (int b = 0; b < 4; ++b)
        parameters[size_t(4 * index + b)] = uint8_t(uint32_t(word) >> (8 * b));
}

DaliCommandValue TriggerConditionData::daliCommand() const
{
    DaliCommandValue command;
    std::copy_n(parameters.begin(), DaliCommandValue::SIZE, command.bytes.begin());
    return command;
}

void TriggerConditionData::setDaliCommand(const DaliCommandValue& command)
{
    std::copy(command.bytes.begin(), command.bytes.end(), parameters.begin());
}

int32_t TriggerConditionData::daliInterfaceParameter() const
{
    switch (kind) {
    case DALI_INTERFACE_KIND:
        return parameterWord(0);
    case DALI_COMMAND_KIND: {
        const uint8_t daliInterface = daliCommand().daliInterface();
        // The command's own unset mark becomes -1, the same "none" that other kinds return.
        return daliInterface == DaliCommandValue::UNSET ? -1 : int32_t(daliInterface);
    }
    default:
        return -1;
    }
}

int32_t TriggerConditionData::ioModuleInstanceId() const
{
    const std::shared_ptr<IoMTriggerData> data = ioModuleData();
    return data ? int32_t(data->instanceId) : -1;
}

uint16_t TriggerConditionData::ioModuleTemplateId() const
{
    const std::shared_ptr<IoMTriggerData> data = ioModuleData();
    return data ? data->templateId : IoMTriggerData::NO_TEMPLATE;
}
