/*
 * Runs a real FixtureLibrary over a copy of the test data and checks what ends up loaded, from
 * where, and which messages the load produces. The fixture class rebuilds the folder tree for each
 * test, and its load() creates a library over that tree, so a test changes the files first and
 * then loads, or loads twice to imitate two program starts. Definitions come from a scrambled
 * built-in file, a system folder, a user folder and a downloads folder, and the checks follow how
 * these sources override one another. Two tests construct the library directly because they feed
 * it a buffer or device themselves.
 */
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "fixture_library/annotated_message_handler.h"
#include "fixture_library/fixture_library.h"
#include "fixture_library/scrambled_text.h"
#include "fixture_library_test_support.h"

namespace fixture_library_loading_test {

using namespace fixture_library_test;

// A file that cannot be opened gives an empty array, the same result as a file without content, so
// a caller cannot tell the two apart from the return value.
QByteArray fileContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The test library copied into a temporary folder, with its scrambled files written by
// the library's own writer.
class FixtureLibraryLoading : public ::testing::Test
{
protected:
    // The assertions are fatal: when one fails here, GoogleTest does not run the test body, so no
    // test works on a half-built tree. The folder is checked first because the paths after it are
    // built from its location. Both scrambled files start as plain text in the test data and must
    // be written after the copy, since they go into folders of the copied tree.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        copyFolder(dataPath(QStringLiteral("library")), m_folder.path());
        ASSERT_TRUE(ScrambledText::writeFile(path("system/fixtures/fixture_library.dat"),
                                             readData(QStringLiteral("built_in_library.txt"))));
        ASSERT_TRUE(ScrambledText::writeFile(path("user/Fixtures/scrambled_custom.dat"),
                                             readData(QStringLiteral("scrambled_custom.txt"))));
    }

    // Joins a relative path to the temporary folder and neither creates nor checks anything, which
    // is why tests can also use it for places that do not exist, such as "empty_system" or
    // "no/such/folder/custom.txt".
    QString path(const char* relative) const { return m_folder.filePath(QString::fromLatin1(relative)); }

    // Each call builds a new library over the same folders, so nothing held in memory carries over
    // from an earlier call; what a second call shares with the first is the files on disk. Tests
    // that do not look at messages leave the handler null.
    std::unique_ptr<FixtureLibrary> load(MultipleAnnotatedMessageHandler* handler = nullptr)
    {
        auto library = std::make_unique<FixtureLibrary>(path("system"), path("user"), path("downloads"));
        library->loadLibrary(handler);
        return library;
    }

    // GoogleTest creates a new fixture object for each test and QTemporaryDir deletes its folder
    // on destruction, so files that one test adds or rewrites cannot reach another.
    QTemporaryDir m_folder;
};

TEST_F(FixtureLibraryLoading, SourcesOfTheWholeLibrary)
{
    MultipleAnnotatedMessageHandler handler;
    const std::unique_ptr<FixtureLibrary> library = load(&handler);

    // The source is an int rather than a LibrarySource so that -1 can stand for a key that must
    // not be loaded. In those rows the name is unused.
    struct Row
    {
        FixtureModelKey key;
        int source; // -1: not loaded
        const char* name;
    };
    // A key is built from the manufacturer id, the model id and the mode, in that order. Keys (3,
    // 5, 1) and (3, 5, 65) are one fixture: 65 is mode 1 plus 64, the hue-table variant of the
    // same definition, hence the equal names.
    const Row rows[] = {
        {FixtureModelKey(0, 12, 5), LibrarySource::SystemLibrary, "Generic Dimmer"},
        {FixtureModelKey(0, 12, 7), -1, ""},
        {FixtureModelKey(0, 20, 127), -1, ""},
        {FixtureModelKey(3, 5, 2), LibrarySource::SystemFolder, "Acme Spot 575"},
        {FixtureModelKey(3, 5, 1), LibrarySource::SystemFolder, "Acme Bar 4"},
        {FixtureModelKey(3, 5, 65), LibrarySource::SystemFolder, "Acme Bar 4"},
        // Known from the built-in file, the system folder and the downloads.
        {FixtureModelKey(42, 1, 0), LibrarySource::Downloaded, "Brightline Dimmer"},
        // Directly in the system folder: ignored; directly in the user's folder: read.
        {FixtureModelKey(42, 2, 0), -1, ""},
        {FixtureModelKey(42, 3, 0), LibrarySource::CustomFixture, "Loose Custom Dimmer"},
        {FixtureModelKey(42, 4, 0), LibrarySource::CustomFixture, "Custom Strip Dimmer"},
        // Suffixes compare case-sensitively: "TXT" and "Txt" are no definitions.
        {FixtureModelKey(42, 5, 0), -1, ""},
        {FixtureModelKey(42, 6, 0), -1, ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(library->sourceOf(row.key), row.source) << qPrintable(row.key.toString());
        // A row with source -1 has no model behind it, so the name may be looked up through the
        // returned pointer just for the loaded rows.
        if (row.source >= 0) {
            EXPECT_EQ(library->findFixtureModel(row.key)->spec.name, QString::fromLatin1(row.name));
        }
    }
    // Every place the dimmer came from is kept.
    const FixtureLibraryEntry* dimmer = nullptr;
    // The lookup by key gives one model, but the versions from the separate sources hang on the
    // entry, so the entry itself has to be found.
    for (const FixtureLibraryEntry* entry : library->entries()) {
        if (entry->key == FixtureModelKey(42, 1, 0))
            dimmer = entry;
    }
    ASSERT_NE(dimmer, nullptr);
    std::vector<int> sources;
    for (const auto& [source, version] : dimmer->versions)
        sources.push_back(source);
    // The comparison is for the whole list, so an extra source fails as well as a missing one, and
    // the numbers must come out in ascending order.
    EXPECT_EQ(sources, (std::vector<int>{4, 5, 6}));
    // A definition out of the built-in file has no path of its own, although its time stamp,
    // checked below, is still that of the built-in file.
    EXPECT_EQ(dimmer->versions.at(LibrarySource::SystemLibrary).path, QString());
    EXPECT_EQ(dimmer->versions.at(LibrarySource::SystemFolder).path,
              QFileInfo(path("system/fixtures/brightline/dimmer.txt")).absoluteFilePath());
    // A download without personality or generator gets 0; the system copy keeps all ones.
    EXPECT_EQ(dimmer->versions.at(LibrarySource::Downloaded).model.spec.personality, 0);
    EXPECT_EQ(dimmer->versions.at(LibrarySource::Downloaded).model.spec.generator, 0);
    EXPECT_EQ(dimmer->versions.at(LibrarySource::SystemFolder).model.spec.personality, 0xFFFF);
    // Types carry their file's modification time and their manufacturer's name.
    EXPECT_EQ(dimmer->versions.at(LibrarySource::SystemFolder).model.spec.extraValue,
              uint64_t(QFileInfo(path("system/fixtures/brightline/dimmer.txt")).lastModified().toSecsSinceEpoch()));
    EXPECT_EQ(dimmer->versions.at(LibrarySource::SystemLibrary).model.spec.extraValue,
              uint64_t(QFileInfo(path("system/fixtures/fixture_library.dat")).lastModified().toSecsSinceEpoch()));
    // The downloads list renamed manufacturer 42 after the system list had named it.
    EXPECT_EQ(dimmer->current().model.manufacturerName, QStringLiteral("Brightline Inc."));
    // The model and personality parts of this key are 0, so the manufacturer is found by the first
    // part, the ESTA id, alone.
    EXPECT_EQ(library->manufacturerNameForRdmKey(RdmKey(0x4C4C, 0, 0)), QStringLiteral("Brightline Inc."));

    // Only the broken built-in definition and the alias of a missing type complain.
    ASSERT_EQ(handler.messages().size(), 2u);
    EXPECT_EQ(handler.messages()[0].first, QStringLiteral("Line 4: Invalid model class"));
    // The second half of a message tells where the error is. For a built-in definition "internal"
    // is set and the location is a descriptive text; for a file on disk it is not set and the
    // location is the absolute path.
    const auto internal = handler.messages()[0].second.value<FixtureLibrary::LoadErrorLocation>();
    EXPECT_TRUE(internal.internal);
    EXPECT_EQ(internal.location, QStringLiteral("Generic - Generic Broken"));
    EXPECT_EQ(handler.messages()[1].first, QStringLiteral("Line 3: Alias is based on a fixture that is not present"));
    const auto file = handler.messages()[1].second.value<FixtureLibrary::LoadErrorLocation>();
    EXPECT_FALSE(file.internal);
    EXPECT_EQ(file.location, QFileInfo(path("user/Aliases/broken/missing_base.txt")).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(path("user/Gobos")).isDir());
}

// A function's id is its index in the list. The 29 system functions take 0 to 28, the new user
// function 29 and the ten hue tables 30 to 39, which makes 40. A user function with a known name
// changes the existing entry instead of adding one, so the ids after it do not shift.
TEST_F(FixtureLibraryLoading, FunctionListsOfEveryFolder)
{
    const std::unique_ptr<FixtureLibrary> library = load();
    const std::vector<Function>& functions = library->functions();
    // 29 system functions, one new user function, ten hue tables.
    ASSERT_EQ(functions.size(), 40u);
    // The user's letter wins; the function keeps its system position.
    EXPECT_EQ(library->functionId(QStringLiteral("Gobo")), 9);
    EXPECT_EQ(functions[9].category, 16);
    EXPECT_EQ(library->functionId(QStringLiteral("Water Jet")), 29);
    EXPECT_EQ(library->functionId(QStringLiteral("Hue Table 0")), 30);
    EXPECT_EQ(functions[39].name, QStringLiteral("Hue Table 9"));
    EXPECT_EQ(functions[39].category, 128);
    EXPECT_EQ(library->functionId(QStringLiteral("Not A Function")), FixtureLibraryParser::NO_FUNCTION);
}

TEST_F(FixtureLibraryLoading, HueTableVariantOfALegacyColourType)
{
    const std::unique_ptr<FixtureLibrary> library = load();
    const FixtureModel* legacy = library->findFixtureModel(FixtureModelKey(3, 5, 1));
    // Mode 65 cannot be written in a definition, since a "modeid" line is refused above 63. The
    // library makes this model itself from mode 1 by adding 64.
    const FixtureModel* variant = library->findFixtureModel(FixtureModelKey(3, 5, 65));
    ASSERT_NE(legacy, nullptr);
    ASSERT_NE(variant, nullptr);
    EXPECT_TRUE(legacy->spec.legacy);
    EXPECT_EQ(displayName(legacy->spec, true), QStringLiteral("Acme Bar 4 (Legacy)"));
    EXPECT_FALSE(variant->spec.legacy);
    // The test file's UUID starts with all ones on purpose: it shows that the step from legacy
    // type to variant stays within the first 32-bit field. ffffffff becomes 00000000 and nothing
    // is carried into the 1234 behind it.
    EXPECT_EQ(legacy->spec.uuid, QUuid(QStringLiteral("{ffffffff-1234-4567-89ab-cdef01234567}")));
    // The first field wraps to 0; the rest stays.
    EXPECT_EQ(variant->spec.uuid, QUuid(QStringLiteral("{00000000-1234-4567-89ab-cdef01234567}")));
    EXPECT_FALSE(variant->hueTables.empty());
    // The variant was stored first, so the RDM key leads to it.
    EXPECT_EQ(library->modelInfoForRdmKey(RdmKey(0x1A2B, 0x20, 1)).key, FixtureModelKey(3, 5, 65));
    // The variant has no file of its own, so it reports the definition it was made from.
    EXPECT_EQ(library->filePath(FixtureModelKey(3, 5, 65)),
              QFileInfo(path("system/fixtures/acme/led_bar.txt")).absoluteFilePath());
}

TEST_F(FixtureLibraryLoading, HueTableDefinitionFile)
{
    const std::unique_ptr<FixtureLibrary> library = load();
    const FixtureModel* strip = library->findFixtureModel(FixtureModelKey(3, 6, 0));
    ASSERT_NE(strip, nullptr);
    EXPECT_FALSE(strip->spec.legacy);
    // This definition brings its own hue tables, so it is not a legacy type and gets no second
    // model at mode 0 + 64.
    EXPECT_FALSE(library->contains(FixtureModelKey(3, 6, 64)));
    ASSERT_EQ(strip->hueTables.size(), 3u);
    EXPECT_EQ(strip->hueTables[1].name, QStringLiteral("Green"));
    EXPECT_EQ(strip->hueTables[1].white, 200);
    // Levels are eight bits wide, so larger numbers wrap: entry 300 of the first table holds 300 -
    // 256 = 44, and the same entry of the second holds 600 - 512 = 88.
    EXPECT_EQ(strip->hueTables[0].levels[300], 300 & 255);
    EXPECT_EQ(strip->hueTables[1].levels[300], (600) & 255);
    EXPECT_EQ(strip->hueTables[2].levels[2047], 0);
    ASSERT_EQ(strip->elements.size(), 2u);
    EXPECT_EQ(strip->elements[1].name, QStringLiteral("Pixel 2"));
    EXPECT_TRUE(strip->elements[0].flags & FixtureModelElement::InvertIntensity);
    EXPECT_TRUE(strip->elements[0].flags & FixtureModelElement::HueTableMixing);
    EXPECT_EQ(strip->patchMap, (std::vector<PatchMapEntry>{{0, 1}, {0, 0}}));
    EXPECT_EQ(strip->spec.geometry, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {6553, 0}}));
    // Dimensions are stored in tenths, so 250 stands for 25.0.
    EXPECT_EQ(strip->spec.elementHeight, 250);
}

TEST_F(FixtureLibraryLoading, AliasesAndCustomFixtures)
{
    const std::unique_ptr<FixtureLibrary> library = load();
    // The alias is looked up by UUID because its key does not identify it: aliases and custom
    // fixtures share the custom manufacturer key.
    const FixtureModel* alias = library->findFixtureModelByUuid(QUuid(QStringLiteral("{0a1a5000-0000-4000-8000-000000000001}")));
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(alias->spec.name, QStringLiteral("Stage Left Spot"));
    EXPECT_EQ(alias->spec.key, FixtureModelKey::customManufacturerKey());
    EXPECT_EQ(alias->manufacturerName, QStringLiteral("Custom"));
    EXPECT_EQ(alias->elements, library->findFixtureModel(FixtureModelKey(3, 5, 2))->elements);

    // These two also share the custom key, and their UUIDs are not known beforehand, so they are
    // searched by name. A name that is not found leaves its pointer null for the assertions after
    // the loop.
    const FixtureModel* wash = nullptr;
    const FixtureModel* scrambled = nullptr;
    for (const FixtureLibraryEntry* entry : library->entries()) {
        if (entry->current().model.spec.name == QLatin1String("My Wash"))
            wash = &entry->current().model;
        if (entry->current().model.spec.name == QLatin1String("Scrambled Custom"))
            scrambled = &entry->current().model;
    }
    ASSERT_NE(wash, nullptr);
    ASSERT_NE(scrambled, nullptr);
    EXPECT_EQ(wash->spec.key, FixtureModelKey::customManufacturerKey());
    EXPECT_FALSE(wash->spec.uuid.isNull());
    EXPECT_FALSE(scrambled->spec.uuid.isNull());
}

TEST_F(FixtureLibraryLoading, MissingUuidIsWrittenOnceAndKept)
{
    const QString washPath = path("user/Fixtures/my_wash.txt");
    const QByteArray before = fileContent(washPath);
    // The test needs a file whose last line is not ended, because the expected text further down
    // contains the line end that must be added before the new line.
    ASSERT_FALSE(before.endsWith('\n'));

    QUuid washUuid;
    QUuid scrambledUuid;
    // The first pass makes the library supply the missing UUIDs and remembers them; the second
    // loads the same files again with a new library and must see the same values.
    for (int start = 0; start < 2; ++start) {
        const std::unique_ptr<FixtureLibrary> library = load();
        for (const FixtureLibraryEntry* entry : library->entries()) {
            const FixtureModelSpec& spec = entry->current().model.spec;
            if (spec.name == QLatin1String("My Wash")) {
                if (start == 0)
                    washUuid = spec.uuid;
                EXPECT_EQ(spec.uuid, washUuid) << "start " << start;
            }
            if (spec.name == QLatin1String("Scrambled Custom")) {
                if (start == 0)
                    scrambledUuid = spec.uuid;
                // Scrambled files are not rewritten; their UUID is derived the same way each time.
                EXPECT_EQ(spec.uuid, scrambledUuid) << "start " << start;
            }
        }
    }
    // The UUID is still null here if no entry had the expected name, so this also proves that the
    // checks inside the loop ran.
    ASSERT_FALSE(washUuid.isNull());
    // The last line was ended before the new one, which holds the braced UUID.
    const QByteArray expected = before + "\r\nuuid = " + washUuid.toString(QUuid::WithBraces).toLatin1() + "\r\n";
    EXPECT_EQ(fileContent(washPath), expected);
    EXPECT_FALSE(scrambledUuid.isNull());
}

TEST_F(FixtureLibraryLoading, UuidThatCannotBeWrittenIsReported)
{
    FixtureLibrary library(path("system"), path("user"), path("downloads"));
    // The library is loaded first so that the function names used by the definition are known;
    // otherwise parsing could fail before the UUID matters.
    library.loadLibrary(nullptr);
    QByteArray text = readData(QStringLiteral("scrambled_custom.txt"));
    QBuffer device(&text);
    device.open(QIODevice::ReadOnly);
    const QString nowhere = path("no/such/folder/custom.txt");
    MultipleAnnotatedMessageHandler handler;
    // The definition itself is read from the buffer, and the path is where the missing UUID would
    // have to be stored. As its folder does not exist, writing fails and the model is refused
    // rather than loaded with an unsaved UUID.
    EXPECT_FALSE(library.loadFixtureModel(&device, LibrarySource::CustomFixture, &nowhere, false, &handler));
    ASSERT_EQ(handler.messages().size(), 1u);
    EXPECT_EQ(handler.messages()[0].first, QStringLiteral("Failed to open fixture or alias file to add missing UUID"));
    EXPECT_EQ(handler.messages()[0].second.value<FixtureLibrary::LoadErrorLocation>().location, nowhere);
}

TEST_F(FixtureLibraryLoading, MultiDefinitionTextSplitsOnlyAtFixtureLines)
{
    // None of these folders exists, so the library has no function names yet. They are loaded by
    // hand below, since "parameter = Intensity" is an error without them.
    FixtureLibrary library(path("empty_system"), path("empty_user"), path("empty_downloads"));
    library.loadLibrary(nullptr);
    QFile functions(dataPath(QStringLiteral("library/system/fixtures/functions.txt")));
    ASSERT_TRUE(functions.open(QIODevice::ReadOnly));
    library.loadFunctions(&functions);

    const QByteArray body = "manuid = 3\nclass = led\npatchgroup = fixture\nparameter = Intensity\nrange = 0, 255, %\n";
    MultipleAnnotatedMessageHandler handler;
    // The "version" line in front of the first "fixture" line causes no message. The 77 is handed
    // on to each definition as its extraValue, the place where a normal load puts the file time.
    library.loadMultiFixtureBuffer("version = 4\nfixture = A\nmodelid = 1\n" + body + "fixture = B\nmodelid = 2\n" + body,
                                   77, LibrarySource::SystemLibrary, &handler);
    EXPECT_TRUE(handler.messages().empty());
    EXPECT_EQ(library.sourceOf(FixtureModelKey(3, 1, 0)), int(LibrarySource::SystemLibrary));
    EXPECT_EQ(library.findFixtureModel(FixtureModelKey(3, 2, 0))->spec.extraValue, 77u);

    // Without a blank before "=" the line belongs to the definition before it.
    library.loadMultiFixtureBuffer("fixture = C\nmodelid = 3\n" + body + "fixture= D\nmodelid = 4\n" + body, 0,
                                   LibrarySource::SystemLibrary, &handler);
    ASSERT_EQ(handler.messages().size(), 1u);
    EXPECT_EQ(handler.messages()[0].first, QStringLiteral("Line 8: Duplicate fixture keyword found"));
    EXPECT_FALSE(library.contains(FixtureModelKey(3, 3, 0)));
    EXPECT_FALSE(library.contains(FixtureModelKey(3, 4, 0)));
}

TEST_F(FixtureLibraryLoading, LaterFileOfAFolderReplacesAnEarlierOne)
{
    const QString folder = path("downloads/fixtures/twins");
    QDir().mkpath(folder);
    const QByteArray text = "manuid = 3\nmodelid = 8\nclass = led\npatchgroup = fixture\nparameter = Intensity\n"
                            "range = 0, 255, %\n";
    // The three files differ in their name line alone and share one key, so the name shows which
    // of them won. Each QFile closes at the end of its pass, which puts the text on disk before
    // the load.
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("fixture = Twin ") + name + "\n" + text);
    }
    // An unsorted listing follows the file system's order, which differs between machines. The
    // expected winner is therefore taken from such a listing and not assumed to be "c.txt".
    const QFileInfoList listed = QDir(folder).entryInfoList(QDir::Files, QDir::Unsorted);
    ASSERT_EQ(listed.size(), 3);

    const std::unique_ptr<FixtureLibrary> library = load();
    const FixtureModelKey key(3, 8, 0);
    EXPECT_EQ(library->filePath(key), listed.last().absoluteFilePath());
    EXPECT_EQ(library->findFixtureModel(key)->spec.name, QStringLiteral("Twin ") + listed.last().fileName());
}

TEST_F(FixtureLibraryLoading, SingleDownloads)
{
    // The library is loaded before the new file exists, so the model can get in through
    // addDownloadedFixture() alone.
    const std::unique_ptr<FixtureLibrary> library = load();
    const QString download = path("downloads/fixtures/acme/new_dimmer.txt");
    QDir().mkpath(QFileInfo(download).absolutePath());
    QFile file(download);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("fixture = New Dimmer\nmanuid = 3\nmodelid = 9\nclass = conventional\npatchgroup = intensity\n"
               "parameter = Intensity\nrange = 0, 255, %\n");
    // Closing flushes the buffered text; without it the library could read an empty or partial
    // file.
    file.close();
    EXPECT_TRUE(library->addDownloadedFixture(download));
    EXPECT_EQ(library->sourceOf(FixtureModelKey(3, 9, 0)), int(LibrarySource::Downloaded));
    EXPECT_EQ(library->filePath(FixtureModelKey(3, 9, 0)), download);
    EXPECT_EQ(library->findFixtureModel(FixtureModelKey(3, 9, 0))->spec.personality, 0);

    // A path without a file and the list of manufacturers are both refused by the return value.
    EXPECT_FALSE(library->addDownloadedFixture(path("downloads/fixtures/acme/absent.txt")));
    EXPECT_FALSE(library->addDownloadedFixture(path("downloads/fixtures/manufacturers.txt")));
}

} // namespace fixture_library_loading_test
