#pragma once

#include <cstdint>
#include <vector>

#include <QtCore/QString>

#include "script/script_variant.h"
#include "triggers/trigger_value_records.h"

// The text templates of trigger actions and the fixed-width text fields of the controller
// protocol, filled from and read into captured variables.

// An action's text template: its bytes, with one insertion record per variable part.
using TextTemplate = SerialString;

// How an insertion record is read: kind, position (template bytes consumed before it
// applies), width (0xFFFF = an unlimited text) and variable index (0xFFFF = the variable
// after the one used last). The fourth field of the record is not used here.
struct TemplateInsertion
{
    enum Kind : uint8_t
    {
        Binary = 0,
        Decimal = 1,
        LowerHex = 2,
        Text = 3,
        UpperHex = 4,
    };
    static constexpr uint16_t UNLIMITED = 0xFFFF;
    static constexpr uint16_t NEXT_VARIABLE = 0xFFFF;

    static uint8_t kind(const TriggerWildcard& record) { return record.fieldA; }
    static uint16_t position(const TriggerWildcard& record) { return record.fieldB; }
    static uint16_t width(const TriggerWildcard& record) { return record.fieldC; }
    static uint16_t variableIndex(const TriggerWildcard& record) { return record.fieldE; }
};

// Clears the output and writes the template into it with the variables inserted where its
// insertions say. Insertions that cannot be honoured (missing variable, failed conversion,
// unknown kind) are skipped; it never fails.
void fillTextTemplate(const TextTemplate& textTemplate, const std::vector<ScriptApi::Variant>& variables,
                      std::vector<uint8_t>& output);

// The UTF-8 form of the text in a field of length bytes, cut before a character that would
// be split and zero-filled after.
void copyToFixedField(const QString& text, uint8_t* field, int length);
// The field as UTF-8: the whole field when its last byte is not zero, else up to its first
// zero byte.
QString readFixedField(const uint8_t* field, int length);
// The UTF-8 form cut at size - 1 bytes (without regard to characters), zero-filled, and a
// terminating zero at size - 1; size 0 writes nothing.
void copyToCString(const QString& text, char* buffer, int size);
