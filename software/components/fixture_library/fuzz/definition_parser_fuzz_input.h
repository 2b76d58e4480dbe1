#pragma once

// What the fixture definition fuzzer reads, shared with the test that replays its corpus
// and findings: one definition text parsed against the shipped function list.

#include <string>

#include <QtCore/QBuffer>
#include <QtCore/QFile>

#include "fixture_library/fixture_library_parser.h"

namespace definition_parser_fuzz {

struct FunctionList
{
    std::vector<Function> functions;
    FixtureLibraryParser::FunctionIds ids;
};

// The function list of a "functions.txt" file and the ten hue-table functions after it,
// as the library lays them out.
inline FunctionList readFunctions(const QString& path)
{
    FunctionList result;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        FixtureLibraryParser::parseFunctions(file, [&result](const Function& function) {
            result.ids[function.name] = uint16_t(result.functions.size());
            result.functions.push_back(function);
        });
    }
    for (int n = 0; n < 10; ++n) {
        const QString name = QStringLiteral("Hue Table %1").arg(n);
        result.ids[name] = uint16_t(result.functions.size());
        result.functions.emplace_back(name, 128);
    }
    return result;
}

inline const FixtureLibraryTypes::Manufacturer* anyManufacturer(uint16_t id)
{
    static const FixtureLibraryTypes::Manufacturer known{0, 0x7FF0, QStringLiteral("Generic")};
    return id == 0 ? &known : nullptr;
}

inline std::pair<FixtureModel, QString> parseOnce(const QByteArray& text, const FunctionList& functions)
{
    QByteArray bytes = text;
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    FixtureLibraryParser::ParseFixtureModelParams params;
    params.functions = &functions.functions;
    params.functionIds = &functions.ids;
    params.manufacturerLookup = anyManufacturer;
    return FixtureLibraryParser::parseFixtureModel(device, params);
}

// Parses the input twice: it must come back, and alike both times (the parser keeps no
// state between reads). An empty string when it did; otherwise what differed.
inline std::string checkInput(const uint8_t* data, size_t size, const FunctionList& functions)
{
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto [first, firstError] = parseOnce(text, functions);
    const auto [second, secondError] = parseOnce(text, functions);
    if (firstError != secondError)
        return "two reads gave different errors: " + firstError.toStdString() + " / " + secondError.toStdString();
    if (firstError.isEmpty() && first.elements.size() != second.elements.size())
        return "two reads gave different element counts";
    return std::string();
}

} // namespace definition_parser_fuzz
