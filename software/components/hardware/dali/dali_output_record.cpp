#include "dali/dali_output_record.h"

namespace DaliOutput {

namespace dali_record_detail {

void put16le(Record& record, int offset, uint32_t value)
{
    record[offset] = static_cast<uint8_t>(value);
    record[offset + 1] = static_cast<uint8_t>(value >> 8);
}

int levelOffset(const Record& record)
{
    switch (record[2]) {
    case XyColour:
        return 9;
    case Rgbwaf:
        return 10;
    default:
        return 5;
    }
}

} // namespace dali_record_detail

using namespace dali_record_detail;

Record initUnsetTarget()
{
    Record record{};
    record[0] = record[1] = record[2] = record[3] = 0xFF;
    record[4] = 0;
    record[5] = 0xFF;
    return record;
}

void setLevel(Record& record, uint8_t level)
{
    record[2] = ArcLevel;
    record[4] = 0;
    record[5] = level;
}

void setXy(Record& record, uint16_t x, uint16_t y, uint8_t level, uint8_t red, uint8_t green, uint8_t blue)
{
    record[2] = XyColour;
    put16le(record, 5, x);
    put16le(record, 7, y);
    record[9] = level;
    record[10] = red;
    record[11] = green;
    record[12] = blue;
}

void setColourTemperature(Record& record, uint8_t level, uint32_t kelvin, uint8_t format)
{
    record[2] = ColourTemperature;
    record[5] = level;
    record[6] = format;
    if (format == 1) {
        put16le(record, 7, kelvin & 0xFFFF);
        put16le(record, 9, kelvin >> 16);
    } else {
        record[7] = static_cast<uint8_t>(kelvin);
    }
}

void setRgbwaf(Record& record, uint8_t red, uint8_t green, uint8_t blue, uint8_t white, uint8_t amber, uint8_t level)
{
    record[2] = Rgbwaf;
    record[5] = red;
    record[6] = green;
    record[7] = blue;
    record[8] = white;
    record[9] = amber;
    record[10] = level;
}

uint8_t levelOf(const Record& record)
{
    return record[levelOffset(record)];
}

void setLevelOf(Record& record, uint8_t level)
{
    record[levelOffset(record)] = level;
}

} // namespace DaliOutput
