#pragma once

// Shared pieces of the fixture library tests: the test data folder, the function list of
// the test library and a one-call parse of a definition text.

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <vector>

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include "fixture_library/fixture_library_parser.h"
#include "source_paths.h"

// Texts print as text in failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace fixture_library_test {

inline QString dataPath(const QString& relative)
{
    return QDir(korvel::test::sourceFolder(__FILE__)).filePath(QStringLiteral("data/") + relative);
}

inline QByteArray readData(const QString& relative)
{
    QFile file(dataPath(relative));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(relative);
    return file.readAll();
}

struct FunctionList
{
    std::vector<Function> functions;
    FixtureLibraryParser::FunctionIds ids;
};

// The test library's "functions.txt" followed by the ten hue-table functions, as the
// library lays them out.
inline const FunctionList& libraryFunctions()
{
    static const FunctionList list = [] {
        FunctionList result;
        QFile file(dataPath(QStringLiteral("library/system/fixtures/functions.txt")));
        file.open(QIODevice::ReadOnly);
        FixtureLibraryParser::parseFunctions(file, [&result](const Function& function) {
            result.ids[function.name] = uint16_t(result.functions.size());
            result.functions.push_back(function);
        });
        for (int n = 0; n < 10; ++n) {
            const QString name = QStringLiteral("Hue Table %1").arg(n);
            result.ids[name] = uint16_t(result.functions.size());
            result.functions.emplace_back(name, 128);
        }
        return result;
    }();
    return list;
}

inline uint16_t functionId(const char* name)
{
    return libraryFunctions().ids.at(QString::fromLatin1(name));
}

inline const FixtureLibraryTypes::Manufacturer* acmeManufacturer(uint16_t id)
{
    static const FixtureLibraryTypes::Manufacturer acme{3, 0x1A2B, QStringLiteral("Acme Lighting")};
    return id == 3 ? &acme : nullptr;
}

inline std::pair<FixtureModel, QString> parseWith(const QByteArray& text, const FunctionList& functions,
                                                  FixtureLibraryParser::FixtureModelLookup lookup = {})
{
    QByteArray bytes = text;
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    FixtureLibraryParser::ParseFixtureModelParams params;
    params.functions = &functions.functions;
    params.functionIds = &functions.ids;
    params.fixtureModelLookup = std::move(lookup);
    params.manufacturerLookup = acmeManufacturer;
    return FixtureLibraryParser::parseFixtureModel(device, params);
}

inline std::pair<FixtureModel, QString> parse(const QByteArray& text,
                                              FixtureLibraryParser::FixtureModelLookup lookup = {})
{
    return parseWith(text, libraryFunctions(), std::move(lookup));
}

// A definition head that passes the whole-type check once an element follows.
inline QByteArray head(const char* modelClass = "led")
{
    return QByteArray("fixture = Test\nmanuid = 3\nmodelid = 1\nclass = ") + modelClass + "\n";
}

// Copies a data folder into dir, keeping its layout.
inline void copyFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(source);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(source, target);
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
}

} // namespace fixture_library_test
