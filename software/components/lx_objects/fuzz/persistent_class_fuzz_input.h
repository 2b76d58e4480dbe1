#pragma once

// What the persistent class fuzzer does, shared with the test that replays its corpus
// and findings. Every persistent class and value type that the project's components
// register is a reader of outside input: an input names one of them (two bytes), the
// stream version its body is read at (two bytes) and the body. What the reader accepts
// is written, read back and written again; the two writings must be the same bytes, and
// the text form must be read and written again unchanged.

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include "archive/object_base.h"
#include "lx_objects_registration.h"
#include "scheduling_registration.h"
#include "stream/korvel_core_types.h"
#include "stream/type_registry.h"
#include "stream_test_io.h"

namespace persistent_class_fuzz {

// The registered types that the registry can make, in ascending type number.
inline const std::vector<Archive::TypeRegistration>& creatableTypes()
{
    static const std::vector<Archive::TypeRegistration> types = [] {
        registerKorvelCoreTypes();
        registerSchedulingTypes();
        registerLxObjectsTypes();
        std::vector<Archive::TypeRegistration> all = schedulingTypeRegistrations();
        for (const Archive::TypeRegistration& registration : lxObjectsTypeRegistrations())
            all.push_back(registration);
        std::erase_if(all, [](const Archive::TypeRegistration& r) { return r.factory == nullptr; });
        std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.typeNumber < b.typeNumber; });
        return all;
    }();
    return types;
}

inline QByteArray written(const Archive::ObjectBase& object)
{
    return korvel::test::binaryBytes([&](OutStream& out) { object.write(out); });
}

// An input: the type number (big-endian; a number of no creatable type picks one by
// its remainder), the stream version (modulo the current one plus one), then the body.
inline QByteArray inputFor(int32_t typeNumber, uint16_t version, const QByteArray& body)
{
    QByteArray input;
    input += char((typeNumber >> 8) & 0xFF);
    input += char(typeNumber & 0xFF);
    input += char(version >> 8);
    input += char(version & 0xFF);
    return input + body;
}

// Empty when all is well, else what went wrong.
inline std::string checkInput(const uint8_t* data, size_t size)
{
    const auto& types = creatableTypes();
    if (size < 4 || types.empty())
        return std::string();
    const int32_t number = int32_t((unsigned(data[0]) << 8) | data[1]);
    const auto exact = std::find_if(types.begin(), types.end(), [&](const auto& r) { return r.typeNumber == number; });
    const Archive::TypeRegistration& type = exact != types.end() ? *exact : types[size_t(number) % types.size()];
    const auto version = uint16_t(((unsigned(data[2]) << 8) | data[3]) % (unsigned(currentStreamVersion) + 1));
    const QByteArray body(reinterpret_cast<const char*>(data + 4), qsizetype(size - 4));
    const std::string what = type.name.toStdString() + " (" + std::to_string(type.typeNumber) + "): ";

    std::unique_ptr<Archive::ObjectBase> first(Archive::TypeRegistry::create(type.typeNumber));
    try {
        korvel::test::readBinary(body, version, [&](InStream& in) { first->read(in); });
    } catch (const std::runtime_error&) {
        return std::string(); // refused: fine
    }
    const QByteArray once = written(*first);

    std::unique_ptr<Archive::ObjectBase> second(Archive::TypeRegistry::create(type.typeNumber));
    try {
        if (!korvel::test::readBinary(once, currentStreamVersion, [&](InStream& in) { second->read(in); }))
            return what + "its own writing is not read to the end";
    } catch (const std::exception& error) {
        return what + "its own writing is refused: " + error.what();
    }
    const QByteArray twice = written(*second);
    if (twice != once)
        return what + "written again differently: " + once.toHex().toStdString() + " then "
            + twice.toHex().toStdString();

    // The text form may merge values that the binary form keeps apart (an empty and a
    // null string read back alike), so it must only be stable: what it reads back
    // writes the same text again.
    std::unique_ptr<Archive::ObjectBase> text(Archive::TypeRegistry::create(type.typeNumber));
    std::unique_ptr<Archive::ObjectBase> textAgain(Archive::TypeRegistry::create(type.typeNumber));
    QString firstText;
    QString secondText;
    try {
        firstText = korvel::test::textRoundTrip([&](OutStream& out) { second->write(out); },
                                                [&](InStream& in) { text->read(in); });
        secondText = korvel::test::textRoundTrip([&](OutStream& out) { text->write(out); },
                                                 [&](InStream& in) { textAgain->read(in); });
    } catch (const std::exception& error) {
        return what + "its text form is refused: " + error.what();
    }
    if (secondText != firstText)
        return what + "its text form is written again differently:\n" + firstText.toStdString() + "then\n"
            + secondText.toStdString();
    if (written(*textAgain) != written(*text))
        return what + "what its text form reads writes differently";
    return std::string();
}

} // namespace persistent_class_fuzz
