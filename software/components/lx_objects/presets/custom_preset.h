#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include "archive/persistent_class.h"
#include "programming/colour_gradient.h"

class InStream;
class OutStream;

// One named value of a custom preset: a number carried with it and a payload of one of
// five kinds. A kind-4 value owns its gradient; copies copy it deeply.
class CustomPresetValue
{
public:
    enum Kind : int32_t {
        BOOL_VALUE = 0,
        FOUR_INTS = 1,
        THREE_DOUBLES_AND_BYTE = 2,
        THREE_BYTES = 3,
        GRADIENT = 4,
        NO_VALUE = 5,
    };

    // The stream tag of one value; the map's tag is 183 and the preset object's 182.
    static constexpr int TAG = 184;
    static constexpr int32_t TYPE_NUMBER = TAG;
    static constexpr const char* TYPE_NAME = "CustomPreset";

    CustomPresetValue() = default;
    CustomPresetValue(const CustomPresetValue& other);
    CustomPresetValue& operator=(const CustomPresetValue& other);
    CustomPresetValue(CustomPresetValue&&) noexcept = default;
    CustomPresetValue& operator=(CustomPresetValue&&) noexcept = default;

    // Same number, kind and payload of that kind (a NaN never equals anything); values of
    // no known kind are never equal. isSet is not compared.
    bool payloadEquals(const CustomPresetValue& other) const;

    // Unframed; the holder frames it with TAG.
    void read(InStream& in);
    void write(OutStream& out) const;

    uint16_t number = 0;
    int32_t kind = NO_VALUE;
    bool boolValue = false;
    std::array<int32_t, 4> ints{};
    std::array<double, 3> doubles{};
    uint8_t doublesByte = 0;
    std::array<uint8_t, 3> bytes{};
    std::unique_ptr<ColourGradient> gradient;   // kind 4 only
    // Not streamed: tells a merge that this value replaces the target's.
    bool isSet = true;
};

// Named values in name order.
class CustomPresetValueMap : public std::map<QString, CustomPresetValue>
{
public:
    static constexpr int TAG = 183;
    static constexpr int32_t TYPE_NUMBER = TAG;
    static constexpr const char* TYPE_NAME = "CustomPreset";

    using std::map<QString, CustomPresetValue>::map;

    // False only for maps with the same names holding equal values in the sense of
    // CustomPresetValue::payloadEquals.
    bool operator!=(const CustomPresetValueMap& other) const;
    bool operator==(const CustomPresetValueMap& other) const { return !(*this != other); }

    // The source's set values replace the target's; its unset ones keep the target's
    // value of that name, if any. Names only the target holds are dropped.
    static void merge(CustomPresetValueMap& target, const CustomPresetValueMap& source);

    // The map as a map container (tag 8), without the frame TAG that the owner adds.
    void read(InStream& in);
    void write(OutStream& out) const;
};

// An effect preset that the user defined: two texts and its named values.
class CustomPreset : public Archive::PersistentClass<CustomPreset, 182, "CustomPreset", 10>
{
public:
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    QString firstText;
    QString secondText;
    // Copied with the preset but never streamed.
    QByteArray unstreamedData;
    CustomPresetValueMap values;
};
