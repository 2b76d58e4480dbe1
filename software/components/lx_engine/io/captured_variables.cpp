#include "io/captured_variables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include <QtCore/QByteArray>

namespace captured_variables_detail {

// The last `width` digits of the number zero-padded to width, or nothing when the width
// is 0 or wider than the formatted number.
bool formattedDigits(uint8_t kind, uint16_t width, int32_t value, std::string& digits)
{
    const char* conversion = kind == TemplateInsertion::Decimal ? "u" : kind == TemplateInsertion::LowerHex ? "x" : "X";
    char format[16];
    std::snprintf(format, sizeof format, "%%0%d%s", int(width), conversion);
    char buffer[16];
    const int written = std::snprintf(buffer, sizeof buffer, format, static_cast<unsigned>(value));
    const int length = std::min<int>(written, int(sizeof buffer) - 1);
    if (width == 0 || width > length)
        return false;
    digits.assign(buffer + (length - width), width);
    return true;
}

} // namespace captured_variables_detail

using namespace captured_variables_detail;

void fillTextTemplate(const TextTemplate& textTemplate, const std::vector<ScriptApi::Variant>& variables,
                      std::vector<uint8_t>& output)
{
    output.clear();
    const std::vector<uint8_t>& bytes = textTemplate.bytes;
    const std::vector<TriggerWildcard>& insertions = textTemplate.wildcards;
    output.reserve(bytes.size() + insertions.size());

    size_t p = 0;
    uint32_t consumed = 0;
    size_t running = 0;
    size_t cursor = 0;
    auto advance = [&](uint32_t count) {
        p += count;
        consumed += count;
    };
    while (p < bytes.size()) {
        if (cursor >= insertions.size() || TemplateInsertion::position(insertions[cursor]) != consumed) {
            output.push_back(bytes[p]);
            advance(1);
            continue;
        }
        const TriggerWildcard& insertion = insertions[cursor++];
        const uint16_t requested = TemplateInsertion::variableIndex(insertion);
        const size_t index = requested == TemplateInsertion::NEXT_VARIABLE ? running : requested;
        if (index >= variables.size())
            continue;
        running = index + 1;
        const ScriptApi::Variant& variable = variables[index];
        const uint16_t width = TemplateInsertion::width(insertion);
        switch (TemplateInsertion::kind(insertion)) {
        case TemplateInsertion::Binary: {
            int32_t value = 0;
            if (!variable.toInteger(value)) {
                advance(width);
                break;
            }
            const int n = std::min<int>(width, 4);
            for (int i = n - 1; i >= 0; --i)
                output.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
            advance(uint32_t(n));
            break;
        }
        case TemplateInsertion::Decimal:
        case TemplateInsertion::LowerHex:
        case TemplateInsertion::UpperHex: {
            int32_t value = 0;
            if (!variable.toInteger(value)) {
                advance(width);
                break;
            }
            std::string digits;
            if (formattedDigits(TemplateInsertion::kind(insertion), width, value, digits)) {
                output.insert(output.end(), digits.begin(), digits.end());
                advance(width);
            }
            break;
        }
        case TemplateInsertion::Text: {
            std::string text;
            const bool unlimited = width == TemplateInsertion::UNLIMITED;
            if (!variable.toText(text)) {
                advance(unlimited ? 1 : width);
                break;
            }
            const size_t count = unlimited ? text.size() : std::min<size_t>(width, text.size());
            output.insert(output.end(), text.begin(), text.begin() + ptrdiff_t(count));
            advance(unlimited ? 1 : uint32_t(count));
            break;
        }
        default:
            break;
        }
    }
}

void copyToFixedField(const QString& text, uint8_t* field, int length)
{
    if (length <= 0)
        return;
    const QByteArray utf8 = text.toUtf8();
    int count = int(utf8.size());
    if (count > length) {
        count = length;
        while (count > 0 && (uint8_t(utf8[count]) & 0xC0) == 0x80)
            --count;
    }
    std::memcpy(field, utf8.constData(), size_t(count));
    std::memset(field + count, 0, size_t(length - count));
}

QString readFixedField(const uint8_t* field, int length)
{
    if (length <= 0)
        return {};
    int count = length;
    if (field[length - 1] == 0)
        count = int(std::find(field, field + length, uint8_t(0)) - field);
    return QString::fromUtf8(reinterpret_cast<const char*>(field), count);
}

void copyToCString(const QString& text, char* buffer, int size)
{
    if (size <= 0)
        return;
    const QByteArray utf8 = text.toUtf8();
    const int count = std::min<int>(int(utf8.size()), size - 1);
    std::memcpy(buffer, utf8.constData(), size_t(count));
    std::memset(buffer + count, 0, size_t(size - count));
}
