#pragma once

// A fingerprint of everything a parameter value's record does with streams: the binary
// and text bytes written at the current version, and what the reader makes of the same
// payload bytes at each version around the record gates (written back out, or the error
// it raised). The record tests pin the fingerprint of every kind, so a change to a record's
// field order, a field's stream type or a version gate shows up even where the round trip
// still comes back equal.

#include <exception>
#include <string>
#include <vector>

#include <QtCore/QByteArray>
#include <QtCore/QCryptographicHash>
#include <QtCore/QVariant>

#include "presets/parameter_value.h"
#include "stream_version_test_support.h"

namespace parameter_layout_test {

// Every version on either side of a record gate of kinds 1-303.
inline constexpr uint16_t LAYOUT_VERSIONS[] = {28,  56,  57,  62,  63,  83,  84,  85,  86,  88,  89,  90,  99,
                                               100, 102, 103, 104, 105, 108, 109, 110, 111, 119, 120, 121, 122,
                                               123, 182, 183, 198, 199, 304, 305, 350, 351, 352, 353, 355, 356,
                                               378, 379, 438, 439};

inline QByteArray layoutValueBytes(const ParameterValue& value)
{
    return lx_objects_test::binaryBytes([&](OutStream& out) { value.write(out); });
}

// The payload bytes of the value, read as a stream of the version holds them: before 100
// the owner has set the kind and put the palette on the stream; from 100 the envelope has
// the kind and, before 351, the palette; from 352 the template number.
inline std::string layoutReadAt(int32_t kind, const QByteArray& payload, uint16_t version,
                                const std::vector<RGBData>& palette)
{
    stream_version_test::StreamBytes bytes;
    if (version >= 100) {
        bytes.u32(uint32_t(kind));
        if (version < 351) {
            bytes.tag(6).u32(uint32_t(palette.size()));
            for (const RGBData& c : palette)
                bytes.u8(c.red).u8(c.green).u8(c.blue).u8(c.alpha).u8(c.level).u8(c.componentMask);
        }
        if (version >= 352)
            bytes.u16(7);
    }
    bytes.append(payload);
    ParameterValue value;
    value.setKind(kind);
    try {
        const bool whole = lx_objects_test::readBinary(bytes, version, [&](InStream& in) {
            if (version < 100)
                in.setContextValue(ParameterValue::LEGACY_PALETTE_CONTEXT, QVariant::fromValue(palette));
            value.read(in);
        });
        return (whole ? "whole " : "part ") + layoutValueBytes(value).toHex().toStdString();
    } catch (const std::exception& error) {
        return std::string("error ") + error.what();
    }
}

// The fingerprint of a value whose every field is set.
inline std::string layoutFingerprint(const ParameterValue& value, const std::vector<RGBData>& palette,
                                     std::string* details = nullptr)
{
    const QByteArray current = layoutValueBytes(value);
    std::string text = "current " + current.toHex().toStdString() + "\n";
    text += "text " + korvel::test::textRoundTrip([&](OutStream& out) { value.write(out); },
                                                  [](InStream& in) {
                                                      ParameterValue ignored;
                                                      ignored.read(in);
                                                  })
                          .toStdString()
            + "\n";
    const QByteArray payload = current.mid(6);   // past the kind and the template number
    for (const uint16_t version : LAYOUT_VERSIONS)
        text += std::to_string(version) + " " + layoutReadAt(value.kind(), payload, version, palette) + "\n";
    if (details)
        *details = text;
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Md5).toHex().toStdString();
}

struct LayoutRow
{
    int32_t kind;
    const char* fingerprint;
};

} // namespace parameter_layout_test
