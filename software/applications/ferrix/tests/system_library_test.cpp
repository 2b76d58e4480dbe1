#include <gtest/gtest.h>

#include <map>
#include <set>

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>

#include "fixture_library/annotated_message_handler.h"
#include "fixture_library/fixture_library.h"
#include "fixture_library/fixture_library_files.h"
#include "fixture_library/fixture_library_parser.h"
#include "framebuilding/emitter_table.h"
#include "output/fixture_definition_vocabulary.h"
#include "project/application_folders.h"

// The system fixture library the program ships, as the build copies it beside the test
// program, which is where the application looks for it.

namespace system_library_test {

QString systemFolder()
{
    return ApplicationFolders::applicationDataFolder(QStringLiteral("system_library"));
}

QString tablePath(const char* table)
{
    return systemFolder() + QString::fromLatin1(table);
}

// The lines of a text file that say something: not empty once trimmed and, unless the
// file's reader keeps them, without what follows "//".
QStringList meaningfulLines(const QString& path, bool cutComments)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
    QStringList lines;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const QString prepared = cutComments ? FixtureLibraryParser::prepareLine(line) : line.trimmed();
        if (!prepared.isEmpty() && !prepared.startsWith(QLatin1String("//")))
            lines << prepared;
    }
    return lines;
}

// Every definition file: the files in the sub-folders of the system fixtures folder.
QStringList definitionFiles()
{
    QStringList files;
    const QString fixtures = systemFolder() + QStringLiteral("/fixtures");
    QDirIterator folders(fixtures, QDir::Dirs | QDir::NoDotAndDotDot);
    while (folders.hasNext()) {
        QDirIterator it(folders.next(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    files.sort();
    return files;
}

// The library as the application engine fills it from the system folder alone.
class ShippedSystemLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(systemFolder().isEmpty()) << "no system_library beside the test program";
        library = std::make_unique<FixtureLibrary>(systemFolder(), scratch.filePath(QStringLiteral("user")),
                                                   scratch.filePath(QStringLiteral("downloads")));
        library->loadLibrary(&messages);
    }

    // Positions below this come from "functions.txt"; the library appends its hue-table
    // functions after them.
    size_t listedFunctionCount() const { return library->functions().size() - 10; }

    QTemporaryDir scratch;
    MultipleAnnotatedMessageHandler messages;
    std::unique_ptr<FixtureLibrary> library;
};

} // namespace system_library_test

using system_library_test::ShippedSystemLibrary;

TEST_F(ShippedSystemLibrary, EveryLineOfTheSideListsIsRead)
{
    using system_library_test::meaningfulLines;
    using system_library_test::tablePath;

    int functions = 0;
    QFile functionsFile(tablePath(FixtureLibraryFiles::functionsFilePath));
    ASSERT_TRUE(functionsFile.open(QIODevice::ReadOnly));
    FixtureLibraryParser::parseFunctions(functionsFile, [&functions](const Function&) { ++functions; });
    EXPECT_EQ(functions, meaningfulLines(functionsFile.fileName(), true).size());

    int manufacturers = 0;
    QFile manufacturersFile(tablePath(FixtureLibraryFiles::manufacturersFilePath));
    ASSERT_TRUE(manufacturersFile.open(QIODevice::ReadOnly));
    FixtureLibraryParser::parseManufacturers(manufacturersFile,
                                             [&manufacturers](const FixtureLibraryTypes::Manufacturer&) { ++manufacturers; });
    EXPECT_EQ(manufacturers, meaningfulLines(manufacturersFile.fileName(), true).size());

    // The emitter file adds to the built-in emitters and restates none of them.
    EmitterTable builtIn;
    builtIn.load(QString(), QString(), QString());
    EmitterTable shipped;
    shipped.load(system_library_test::systemFolder(), QString(), QString());
    const QStringList emitterLines = meaningfulLines(tablePath(FixtureLibraryFiles::hueComponentsFilePath), false);
    EXPECT_EQ(shipped.entries().size(), builtIn.entries().size() + size_t(emitterLines.size()));
    for (const auto& [name, values] : builtIn.entries())
        EXPECT_EQ(*shipped.find(name), values) << name.toStdString();
}

TEST_F(ShippedSystemLibrary, TheFunctionListNumbersTheBuiltInFunctionsAsANewProjectDoes)
{
    const std::vector<Function>& functions = library->functions();
    for (const auto& row : FixtureDefinitionVocabulary::builtInFunctions()) {
        ASSERT_LT(size_t(row.number), functions.size());
        EXPECT_EQ(functions[row.number].name, QString::fromLatin1(row.name)) << "function " << row.number;
        EXPECT_EQ(functions[row.number].category, 1 << row.kind) << row.name;
    }

    struct Row
    {
        const char* name;
        int32_t category;
    };
    const Row further[] = {{"Shutter", 1}, {"Zoom", 16}, {"Focus", 16}, {"UV", 128}, {"Beam Fx <>", 8}, {"Beam Fx <> 2", 8}};
    for (const Row& row : further) {
        const uint16_t id = library->functionId(QString::fromLatin1(row.name));
        ASSERT_LT(id, listedFunctionCount()) << row.name;
        EXPECT_GE(id, FixtureDefinitionVocabulary::builtInFunctions().size()) << row.name << " comes after the built-in ones";
        EXPECT_EQ(library->functions()[id].category, row.category) << row.name;
    }

    std::set<QString> names;
    for (size_t id = 0; id < listedFunctionCount(); ++id)
        EXPECT_TRUE(names.insert(functions[id].name).second) << functions[id].name.toStdString() << " twice";
}

TEST_F(ShippedSystemLibrary, TheManufacturersNameTheIdsTheProgramKeeps)
{
    const std::pair<uint16_t, const char*> rows[] = {{0, "Generic"}, {100, "Custom Fixtures"}, {800, "Aliases"}};
    for (const auto& [id, name] : rows) {
        const FixtureLibraryTypes::Manufacturer* manufacturer = library->manufacturer(id);
        ASSERT_NE(manufacturer, nullptr) << id;
        EXPECT_EQ(manufacturer->name, QString::fromLatin1(name));
        EXPECT_EQ(manufacturer->estaId, 0xFFFF) << name;
    }
}

// Each definition on its own through the parser: no message, the generic manufacturer, a
// key and a UUID of its own, and only functions that "functions.txt" lists (the parser
// adds some parameters by itself, which the list must hold as well).
TEST_F(ShippedSystemLibrary, EveryDefinitionParsesWithoutAMessageAndNamesOnlyListedFunctions)
{
    FixtureLibraryParser::ParseFixtureModelParams params;
    params.functions = &library->functions();
    params.functionIds = &library->functionIds();
    params.manufacturerLookup = [this](uint16_t id) { return library->manufacturer(id); };

    const QStringList files = system_library_test::definitionFiles();
    ASSERT_FALSE(files.isEmpty());
    std::set<uint32_t> keys;
    std::set<QUuid> uuids;
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const auto [model, error] = FixtureLibraryParser::parseFixtureModel(file, params);
        EXPECT_EQ(error.toStdString(), "");
        EXPECT_EQ(model.spec.key.manufacturerId(), 0);
        EXPECT_TRUE(model.spec.key.isValid());
        EXPECT_TRUE(keys.insert(model.spec.key.value()).second) << "key " << model.spec.key.toString().toStdString();
        EXPECT_FALSE(model.spec.uuid.isNull());
        EXPECT_TRUE(uuids.insert(model.spec.uuid).second);
        for (const FixtureModelElement& element : model.elements) {
            for (const auto& [functionId, parameter] : element.parameters)
                EXPECT_LT(functionId, listedFunctionCount()) << "function " << functionId << " in " << element.name.toStdString();
        }
    }
}

// The loaded library, type by type: the definitions with their hue-table variants, which
// the library makes of the types that mix white or amber into red, green and blue.
TEST_F(ShippedSystemLibrary, TheLibraryHoldsEveryGenericTypeWithoutAMessage)
{
    for (const auto& [message, annotation] : messages.messages())
        ADD_FAILURE() << message.toStdString() << " in "
                      << annotation.value<FixtureLibrary::LoadErrorLocation>().location.toStdString();

    struct Row
    {
        const char* key;
        const char* name;
        int32_t modelClass;
        size_t elements;
        int channels;
        bool legacy;
        size_t hueTables;
    };
    const Row rows[] = {
        {"fmk:0/900/0", "Dimmer 8-bit", ModelClassConventional, 1, 1, false, 0},
        {"fmk:0/900/1", "Dimmer 16-bit", ModelClassConventional, 1, 2, false, 0},
        {"fmk:0/901/0", "RGB", ModelClassLed, 1, 3, false, 0},
        {"fmk:0/902/0", "RGBW", ModelClassLed, 1, 4, true, 0},
        {"fmk:0/902/64", "RGBW", ModelClassLed, 1, 4, false, 4},
        {"fmk:0/903/0", "RGBA", ModelClassLed, 1, 4, true, 0},
        {"fmk:0/903/64", "RGBA", ModelClassLed, 1, 4, false, 4},
        {"fmk:0/904/0", "RGBAW+UV", ModelClassLed, 1, 6, true, 0},
        {"fmk:0/904/64", "RGBAW+UV", ModelClassLed, 1, 6, false, 5},
        {"fmk:0/905/0", "CMY with Intensity", ModelClassWash, 1, 4, false, 0},
        {"fmk:0/906/0", "Tunable White", ModelClassLed, 1, 2, false, 0},
        {"fmk:0/907/0", "Moving Head", ModelClassSpot, 1, 8, false, 0},
        {"fmk:0/908/0", "RGB Pixel Strip 16", ModelClassLed, 16, 48, false, 0},
        // A DALI type's patch points are short addresses: one each, whatever it carries.
        {"fmk:0/909/0", "DALI Dimmer", ModelClassDali, 1, 1, false, 0},
        {"fmk:0/910/0", "DALI Tunable White", ModelClassDali, 1, 1, false, 0},
        {"fmk:0/911/0", "DALI Colour", ModelClassDali, 1, 1, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        FixtureModelKey key;
        ASSERT_TRUE(key.fromString(QString::fromLatin1(row.key)));
        const FixtureModel* model = library->findFixtureModel(key);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->spec.name, QString::fromLatin1(row.name));
        EXPECT_EQ(model->manufacturerName, QStringLiteral("Generic"));
        EXPECT_EQ(model->spec.modelClass, row.modelClass);
        EXPECT_EQ(model->elements.size(), row.elements);
        EXPECT_EQ(model->channelCount(-1, true), row.channels);
        EXPECT_EQ(model->spec.legacy, row.legacy);
        EXPECT_EQ(model->hueTables.size(), row.hueTables);
        EXPECT_EQ(library->sourceOf(key), int(LibrarySource::SystemFolder));
    }
    EXPECT_EQ(library->entries().size(), std::size(rows)) << "no definition replaced another";

    const FixtureModel* strip = library->findFixtureModel(FixtureModelKey(0, 908, 0));
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->elements.back().name, QStringLiteral("Pixel 16"));
}

// Every light source a shipped type names, as a hue table or as a colour function of its
// own, has a colour to be drawn in.
TEST_F(ShippedSystemLibrary, EveryEmitterOfTheShippedTypesHasAColour)
{
    EmitterTable table;
    table.load(system_library_test::systemFolder(), QString(), QString());
    std::set<std::string> named;
    for (const FixtureLibraryEntry* entry : library->entries()) {
        const FixtureModel& model = entry->current().model;
        for (const HueTable& hueTable : model.hueTables)
            named.insert(hueTable.name.toStdString());
        for (const FixtureModelElement& element : model.elements) {
            for (const auto& [functionId, parameter] : element.parameters) {
                const Function& function = library->functions()[functionId];
                if (!parameter.isVirtual && (function.category & 128) && !model.hasHueTable(functionId))
                    named.insert(function.name.toStdString());
            }
        }
    }
    EXPECT_EQ(named, (std::set<std::string>{"Amber", "Blue", "Cool White", "Green", "Red", "UV", "Warm White", "White"}));
    for (const std::string& name : named)
        EXPECT_NE(table.find(QString::fromStdString(name)), nullptr) << name;
}

// The channels of each definition in DMX order, as a fixture of it must be wired: the
// function of each channel, a leading "-" where the channel runs against its function
// (red, green and blue are the inverses of cyan, magenta and yellow).
TEST_F(ShippedSystemLibrary, EachDefinitionLaysOutItsChannelsInOrder)
{
    const std::pair<FixtureModelKey, const char*> rows[] = {
        {FixtureModelKey(0, 900, 0), "Intensity"},
        {FixtureModelKey(0, 900, 1), "Intensity,Intensity"},
        {FixtureModelKey(0, 901, 0), "-Cyan,-Magenta,-Yellow"},
        {FixtureModelKey(0, 902, 0), "-Cyan,-Magenta,-Yellow,White"},
        {FixtureModelKey(0, 903, 0), "-Cyan,-Magenta,-Yellow,Amber"},
        {FixtureModelKey(0, 904, 0), "-Cyan,-Magenta,-Yellow,Amber,White,UV"},
        {FixtureModelKey(0, 905, 0), "Intensity,Cyan,Magenta,Yellow"},
        {FixtureModelKey(0, 906, 0), "Warm White,Cool White"},
        {FixtureModelKey(0, 907, 0), "Pan,Pan,Tilt,Tilt,Colour,Gobo,Strobe,Intensity"},
        {FixtureModelKey(0, 908, 0), "-Cyan,-Magenta,-Yellow"},
    };
    for (const auto& [key, expected] : rows) {
        const FixtureModel* model = library->findFixtureModel(key);
        ASSERT_NE(model, nullptr) << key.toString().toStdString();
        for (const FixtureModelElement& element : model->elements) {
            QStringList channels(element.channelCount(-1, true));
            for (const auto& [functionId, parameter] : element.parameters) {
                if (parameter.isVirtual)
                    continue;
                const QString name = (parameter.ranges.front().isInverted() ? QStringLiteral("-") : QString())
                                     + library->functions()[functionId].name;
                const int width = parameter.type >= 2 ? 2 : 1;
                for (int channel = parameter.patchOffset; channel < parameter.patchOffset + width; ++channel)
                    channels[channel] = name;
            }
            EXPECT_EQ(channels.join(',').toStdString(), expected)
                << key.toString().toStdString() << " " << element.name.toStdString();
        }
    }

    // The moving head's beam: the sweep of pan and tilt, and a shutter that the program
    // reads by its range labels.
    const FixtureModelElement& head = library->findFixtureModel(FixtureModelKey(0, 907, 0))->elements.front();
    EXPECT_EQ(head.panDeflection, 540);
    EXPECT_EQ(head.tiltDeflection, 270);
    QStringList shutter;
    for (const ParamRange& range : head.parameter(library->functionId(QStringLiteral("Strobe")))->ranges)
        shutter << range.label();
    EXPECT_EQ(shutter.join(',').toStdString(), "closed,open,strobe");
}

// The DALI types, as the DALI output reads them: one short address (patch point) that
// carries the non-derived functions of the type, by which the output picks a plain level,
// a colour temperature or a colour for the ballast.
TEST_F(ShippedSystemLibrary, EachDaliTypeDrivesOneShortAddressWithItsFunctions)
{
    const std::pair<FixtureModelKey, std::set<QString>> rows[] = {
        {FixtureModelKey(0, 909, 0), {QStringLiteral("Intensity")}},
        {FixtureModelKey(0, 910, 0), {QStringLiteral("Intensity"), QStringLiteral("Colour Temperature")}},
        {FixtureModelKey(0, 911, 0),
         {QStringLiteral("Intensity"), QStringLiteral("Cyan"), QStringLiteral("Magenta"), QStringLiteral("Yellow")}},
    };
    for (const auto& [key, functions] : rows) {
        SCOPED_TRACE(key.toString().toStdString());
        const FixtureModel* model = library->findFixtureModel(key);
        ASSERT_NE(model, nullptr);
        ASSERT_EQ(model->elements.size(), 1u);
        const FixtureModelElement& element = model->elements.front();
        EXPECT_TRUE(element.flags & FixtureModelElement::ChannelPerPatchPoint);
        ASSERT_EQ(element.patchPoints.size(), 1u);
        EXPECT_EQ(element.patchPoints.front().channels, 1);
        std::set<QString> carried;
        for (const auto& [functionId, parameter] : element.parameters) {
            if (parameter.isVirtual)
                continue;
            EXPECT_EQ(parameter.patchOffset, 0) << library->functions()[functionId].name.toStdString();
            carried.insert(library->functions()[functionId].name);
        }
        EXPECT_EQ(carried, functions);
    }
}
