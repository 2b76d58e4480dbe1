/*
 * Checks how themes are found, listed, unpacked and registered as Qt resources. Theme folders and
 * archives are written into a scratch folder for each test, with the helpers below and the bsdtar
 * program, and are then offered to a ThemeLibrary. The library reads each manifest, lists a UUID
 * once and unpacks archives below its working root, which has to be set before archives are
 * offered. ThemeManager takes the theme chosen by UUID from the library and makes its resource
 * file available under a path named after that UUID.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <iterator>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>

#include "appengine/theme_library.h"
#include "appengine/theme_manager.h"
#include "warning_log.h"

namespace touch_engine_test {

namespace {

// Their order matters to the tests that ask for the lowest UUID: B (1f...) comes before A (3b...),
// and A before C (7a...). A null UUID is lower than all three.
const QString UUID_A = QStringLiteral("3b9c1a40-0000-4000-8000-00000000000a");
const QString UUID_B = QStringLiteral("1f2e3d4c-0000-4000-8000-00000000000b");
const QString UUID_C = QStringLiteral("7a000000-0000-4000-8000-00000000000c");

// The UUID is passed on as text, so a test can give it in another notation or an invalid one. The
// preview named here is not created by writeTheme; a test that needs the picture writes it itself.
QJsonObject manifest(const QString& uuid, const QString& name)
{
    return QJsonObject{{"uuid", uuid}, {"name", name}, {"revision", 3}, {"preview", "preview.png"}};
}

// A theme folder: the manifest given and the resource file compiled for the tests.
QString writeTheme(const QString& folder, const QByteArray& manifestText, bool withRcc = true)
{
    QDir().mkpath(folder);
    QFile json(folder + "/theme.json");
    EXPECT_TRUE(json.open(QIODevice::WriteOnly));
    json.write(manifestText);
    json.close();
    if (withRcc) {
        // QFile::copy does not overwrite an existing file, so an earlier copy has to go first for
        // a folder to be written twice.
        QFile::remove(folder + "/theme.rcc");
        EXPECT_TRUE(QFile::copy(QStringLiteral(TOUCH_ENGINE_TEST_THEME_RCC), folder + "/theme.rcc"));
        // The copy takes over the permissions of its source; setting them here gives the same
        // owner access whatever the compiled file had.
        QFile::setPermissions(folder + "/theme.rcc", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return folder;
}

QString writeTheme(const QString& folder, const QJsonObject& object)
{
    return writeTheme(folder, QJsonDocument(object).toJson());
}

// Runs bsdtar with the arguments; the archives of the tests are made by it, hostile ones
// included.
void bsdtar(const QStringList& arguments)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("bsdtar"));
    // An ASSERT in a helper returns from the helper only. The calling test goes on, though it is
    // already marked as failed.
    ASSERT_FALSE(program.isEmpty()) << "bsdtar (Debian package libarchive-tools) is needed";
    QProcess process;
    // The arguments are passed as a list without a shell, so archive names with spaces need no
    // quoting.
    process.start(program, arguments);
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

// Returns the entry names as they are stored in the archive, one per line of bsdtar's output, and
// an empty list when nothing was printed.
QStringList archiveNames(const QString& archive)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(QStringLiteral("bsdtar")), {QStringLiteral("-tf"), archive});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Hidden folders are included, so a temporary folder with a leading dot would be counted as a
// leftover too.
QStringList subFolders(const QString& folder)
{
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

class ThemeLibraryTest : public ::testing::Test
{
protected:
    QString path(const QString& relative) const { return m_scratch.path() + QLatin1Char('/') + relative; }

    // A fresh folder for each test, removed with all its content when the fixture is destroyed.
    QTemporaryDir m_scratch;
};

TEST_F(ThemeLibraryTest, ManifestStatusDecidesWhetherAThemeIsListed)
{
    const struct
    {
        const char* what;
        QJsonValue status;
        bool listed;
        bool listedInDeveloperMode;
    } cases[] = {
        {"no status", QJsonValue(QJsonValue::Undefined), true, true},
        {"empty", "", true, true},
        {"release", "release", true, true},
        {"Release is not release", "Release", false, false},
        {"beta", "beta", false, true},
        {"debug", "debug", false, false},
        {"unknown", "alpha", false, false},
    };
    for (const auto& row : cases) {
        QJsonObject object = manifest(UUID_A, "T");
        // An undefined value stands for a manifest without the key, which differs from the empty
        // string of the next case.
        if (!row.status.isUndefined())
            object.insert("status", row.status);
        const QString folder = writeTheme(path(row.what), object);
        for (const bool developer : {false, true}) {
            // Each mode gets a library of its own. In a shared one the second attempt would meet a
            // UUID that is already listed, and its result would say nothing about the status.
            ThemeLibrary library(developer);
            EXPECT_EQ(library.addFolder(folder), developer ? row.listedInDeveloperMode : row.listed)
                << row.what << " developer " << developer;
        }
    }
}

TEST_F(ThemeLibraryTest, ManifestFieldsAreReadWithTheirDefaults)
{
    // The UUID is given in upper case and in braces, and is still found below by its plain form.
    QJsonObject object{{"uuid", "{" + UUID_A.toUpper() + "}"},
                       {"name", "Slate"},
                       {"revision", "7"},
                       {"orientationOverride", "Portrait"},
                       {"skins", QJsonArray{QJsonObject{{"id", 2}, {"name", "Dark"}, {"preview", "dark.png"}},
                                            QJsonObject{{"id", 258}, {"name", "Dim"}, {"preview", "dim.png"}},
                                            QJsonObject{{"name", "Plain"}}}}};
    ThemeLibrary library(false);
    ASSERT_TRUE(library.addFolder(writeTheme(path("slate"), object)));
    const ThemeInfo* theme = library.findByUuid(QUuid::fromString(UUID_A));
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->name, "Slate");
    EXPECT_EQ(theme->revision, 0) << "a revision that is not a number";
    EXPECT_EQ(theme->orientationOverride, Touch::Portrait);
    EXPECT_EQ(theme->path, path("slate"));
    ASSERT_EQ(theme->skins.size(), 3u);
    // The manifest's 258 is 0x102, and its low byte is 2. This makes "Dim" a second skin with the
    // id of "Dark".
    EXPECT_EQ(theme->skins[1].id, 2) << "ids are 8 bits";
    EXPECT_EQ(theme->skins[2].id, 0) << "absent id";
    // Two skins with id 2: the first one's name and preview.
    EXPECT_EQ(library.skinName(theme->uuid, 2), "Dark");
    // The preview map keeps the first entry of an id as well, so name and picture come from the
    // same skin.
    EXPECT_EQ(theme->skinPreviews.at(2), "dark.png");
    EXPECT_TRUE(library.skinName(theme->uuid, 9).isEmpty());
    EXPECT_TRUE(library.skinName(QUuid::fromString(UUID_B), 2).isEmpty());

    // The words are compared with their case: "portrait" is not accepted where "Portrait" is. A
    // number or a missing key gives Unspecified as well, and the theme is listed all the same.
    const struct
    {
        QJsonValue value;
        Touch::Orientation expected;
    } orientations[] = {{"Landscape", Touch::Landscape}, {"portrait", Touch::Unspecified}, {1, Touch::Unspecified},
                        {QJsonValue(QJsonValue::Undefined), Touch::Unspecified}};
    int n = 0;
    for (const auto& row : orientations) {
        QJsonObject other = manifest(QUuid::createUuid().toString(), "O");
        if (!row.value.isUndefined())
            other.insert("orientationOverride", row.value);
        ThemeLibrary single(false);
        ASSERT_TRUE(single.addFolder(writeTheme(path(QStringLiteral("o%1").arg(n++)), other)));
        EXPECT_EQ(single.themeAt(0)->orientationOverride, row.expected) << row.value.toVariant().toString().toStdString();
    }
}

TEST_F(ThemeLibraryTest, FoldersThatAreNoThemeAreSkippedAndTheFirstOfAUuidWins)
{
    // The leading letters fix the order in which the folders are met, which decides who is first
    // for a shared UUID and which row a theme gets.
    writeTheme(path("themes/a-first"), manifest(UUID_A, "first"));
    writeTheme(path("themes/b-second"), manifest(UUID_A, "second"));
    writeTheme(path("themes/c-no-rcc"), QJsonDocument(manifest(UUID_B, "x")).toJson(), false);
    writeTheme(path("themes/d-broken"), QByteArray("{\"uuid\": "));
    writeTheme(path("themes/e-array"), QByteArray("[1, 2]"));
    // Text that is no UUID is read as the null UUID and does not keep the theme out. The empty
    // text of the next folder gives null again, so that one counts as a duplicate.
    writeTheme(path("themes/f-null-uuid"), manifest("not a uuid", "null one"));
    writeTheme(path("themes/g-null-again"), manifest("", "null two"));
    writeTheme(path("themes/h-c"), manifest(UUID_C, "c"));
    writeTheme(path("themes/.hidden"), manifest(UUID_B, "hidden"));

    ThemeLibrary library(false);
    library.addFolders({path("themes")});
    // Listed are a, f and h. Folder b repeats the UUID of a, and g that of f; c has no resource
    // file, d is broken JSON, e is an array instead of an object, and the hidden folder is not
    // visited.
    ASSERT_EQ(library.count(), 3);
    EXPECT_EQ(library.themeAt(0)->name, "first");
    EXPECT_EQ(library.themeAt(1)->name, "null one");
    EXPECT_TRUE(library.themeAt(1)->uuid.isNull());
    EXPECT_EQ(library.themeAt(2)->name, "c");
    EXPECT_EQ(library.themeAt(3), nullptr);
    EXPECT_EQ(library.themeAt(-1), nullptr);
    // UUID_B occurs in the folder without a resource file and in the hidden one, so its absence
    // confirms that both were passed over.
    EXPECT_FALSE(library.contains(QUuid::fromString(UUID_B)));
    // The lowest UUID, not the first added.
    EXPECT_TRUE(library.firstThemeUuid().isNull());

    // C is added before A, and A is still the answer because it is the lower one.
    ThemeLibrary other(false);
    other.addFolder(path("themes/h-c"));
    other.addFolder(path("themes/a-first"));
    EXPECT_EQ(other.firstThemeUuid(), QUuid::fromString(UUID_A));
    // An empty library also answers null, so a null result does not tell it from one whose lowest
    // theme has a null UUID.
    EXPECT_TRUE(ThemeLibrary(false).firstThemeUuid().isNull());

    const ThemeFiles files = library.themeFiles(QUuid::fromString(UUID_A));
    EXPECT_EQ(files.path, path("themes/a-first"));
    // The file is looked up at each call: the same ThemeFiles value gives nothing now and the path
    // once the picture has been written.
    EXPECT_TRUE(ThemeLibrary::previewFilePath(files).isEmpty()) << "the manifest's preview is not there";
    QFile preview(path("themes/a-first/preview.png"));
    ASSERT_TRUE(preview.open(QIODevice::WriteOnly));
    preview.close();
    EXPECT_EQ(ThemeLibrary::previewFilePath(files), path("themes/a-first/preview.png"));
    EXPECT_TRUE(library.themeFiles(QUuid::fromString(UUID_B)).path.isEmpty());
    EXPECT_EQ(library.rccFilePath(QUuid::fromString(UUID_A)), path("themes/a-first/theme.rcc"));
    EXPECT_TRUE(library.rccFilePath(QUuid::fromString(UUID_B)).isEmpty());
}

TEST_F(ThemeLibraryTest, APreviewNamedOutsideTheThemeFolderIsNeverOffered)
{
    QDir().mkpath(path("outside"));
    // These files really exist, so a refusal below is due to where they are and not to a missing
    // file.
    for (const char* name : {"outside/secret.png", "outside/linked.png"}) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString folder = writeTheme(path("themes/t"), manifest(UUID_A, "t"));
    QDir().mkpath(folder + "/images");
    QFile inside(folder + "/images/preview.png");
    ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    inside.close();
    // The link lies inside the theme folder but leads out of it, so its own path looks right and
    // only the resolved one shows the difference.
    ASSERT_TRUE(QFile::link(path("outside/linked.png"), folder + "/link.png"));

    // A path with ".." is fine as long as it ends inside the folder, as in the second case. From
    // themes/t the two steps up of the third case reach the scratch folder and then "outside". A
    // folder or an empty name is no picture either.
    const struct
    {
        QString preview;
        bool offered;
    } cases[] = {
        {QStringLiteral("images/preview.png"), true},
        {QStringLiteral("images/../images/preview.png"), true},
        {QStringLiteral("../../outside/secret.png"), false},
        {QStringLiteral("images/../../../outside/secret.png"), false},
        {path("outside/secret.png"), false},
        {QStringLiteral("link.png"), false},
        {QStringLiteral("images"), false},
        {QString(), false},
    };
    for (const auto& entry : cases) {
        // The value is built by hand, so previewFilePath is tested without a library having read
        // the manifest.
        const ThemeFiles files{folder, entry.preview, {}};
        const QString offered = ThemeLibrary::previewFilePath(files);
        EXPECT_EQ(!offered.isEmpty(), entry.offered) << entry.preview.toStdString();
        if (entry.offered) {
            // The offered path may still contain "..", so both sides are resolved before they are
            // compared.
            EXPECT_EQ(QFileInfo(offered).canonicalFilePath(), QFileInfo(folder + "/images/preview.png").canonicalFilePath());
        }
    }
}

TEST_F(ThemeLibraryTest, AResourceFileOutsideTheThemesOwnFolderIsNeverOffered)
{
    const QString folder = writeTheme(path("linked"), manifest(UUID_A, "linked"));
    // The real file is replaced by a link to an equal one elsewhere. The content would be valid;
    // only the place it resolves to keeps the theme out.
    QFile::remove(folder + "/theme.rcc");
    QFile::copy(QStringLiteral(TOUCH_ENGINE_TEST_THEME_RCC), path("elsewhere.rcc"));
    ASSERT_TRUE(QFile::link(path("elsewhere.rcc"), folder + "/theme.rcc"));
    ThemeLibrary library(false);
    EXPECT_FALSE(library.addFolder(folder));

    // Swapped for a link after the theme was listed.
    const QString swapped = writeTheme(path("swapped"), manifest(UUID_B, "swapped"));
    ASSERT_TRUE(library.addFolder(swapped));
    QFile::remove(swapped + "/theme.rcc");
    ASSERT_TRUE(QFile::link(path("elsewhere.rcc"), swapped + "/theme.rcc"));
    // The place of the file is checked again at each request, so having been listed once is not
    // enough.
    EXPECT_TRUE(library.rccFilePath(QUuid::fromString(UUID_B)).isEmpty());
}

TEST_F(ThemeLibraryTest, ArchivesOfEveryKindAreUnpackedUnderTheWorkingRoot)
{
    const QString source = writeTheme(path("source"), manifest(UUID_A, "packed"));
    QDir().mkpath(path("installed"));
    const struct
    {
        const char* file;
        QStringList options;
    } kinds[] = {
        {"a.tar.gz", {"-czf"}},
        {"b.tar", {"-cf"}},
        {"c.zip", {"--format", "zip", "-cf"}},
        {"d.7z", {"--format", "7zip", "-cf"}},
    };
    // -C changes into the source folder first, so both files sit at the top of the archive,
    // without a folder above them.
    for (const auto& kind : kinds)
        bsdtar(kind.options + QStringList{path("installed/") + kind.file, "-C", source, "theme.json", "theme.rcc"});

    for (const auto& kind : kinds) {
        ThemeLibrary library(false);
        library.setWorkingRoot(path("project"));
        library.addArchive(path("installed/") + kind.file);
        ASSERT_EQ(library.count(), 1) << kind.file;
        EXPECT_EQ(library.themeAt(0)->name, "packed") << kind.file;
        EXPECT_TRUE(library.themeAt(0)->path.startsWith(path("project/themes/"))) << kind.file;
        EXPECT_TRUE(QFileInfo(library.rccFilePath(QUuid::fromString(UUID_A))).isFile()) << kind.file;
    }

    // Without a working root archives are not read.
    ThemeLibrary library(false);
    // The folder holds nothing but archives, so the count of 0 shows that they are passed over
    // when there is nowhere to unpack them.
    library.addFolders({path("installed")});
    EXPECT_EQ(library.count(), 0);

    // A new root removes the old root's unpacked themes.
    library.setWorkingRoot(path("first"));
    library.addFolders({path("installed")});
    EXPECT_EQ(library.count(), 1) << "four archives of one theme";
    EXPECT_EQ(subFolders(path("first/themes")).size(), 1u) << "the three duplicates were removed at once";
    // Copies the path, because the theme entry it comes from is dropped by the change of root on
    // the next line.
    const QString unpacked = library.themeAt(0)->path;
    library.setWorkingRoot(path("second"));
    // Themes that lived under the old root leave the list along with their files, and the archives
    // are not read again by the change itself.
    EXPECT_EQ(library.count(), 0);
    EXPECT_FALSE(QFileInfo::exists(unpacked));
    EXPECT_FALSE(QFileInfo::exists(path("first/themes")));
    EXPECT_TRUE(QFileInfo(path("second/themes")).isDir());
    // An empty root takes away the folder of the root before it, just as a new one does, and sets
    // up no other.
    library.setWorkingRoot(QString());
    EXPECT_FALSE(QFileInfo::exists(path("second/themes")));
}

TEST_F(ThemeLibraryTest, HostileArchivesAddNothingAndWriteNothingOutside)
{
    const QString source = writeTheme(path("source"), manifest(UUID_A, "hostile"));
    // This folder is named but never created, so its mere existence at the end would show that
    // something was written there. The link made below points to it while it is missing.
    const QString outside = path("outside");
    QDir().mkpath(path("installed"));
    // Entries that climb out of the folder.
    bsdtar({"-cf", path("installed/dotdot.tar"), "-P", "-s", ",^,../../../outside/,", "-C", source, "theme.json",
            "theme.rcc"});
    // Entries with absolute names.
    bsdtar({"-cf", path("installed/absolute.tar"), "-P", "-s", ",^," + outside + "/,", "-C", source, "theme.json",
            "theme.rcc"});
    // A link to a folder outside, and a theme file reached through it.
    QDir().mkpath(path("linked"));
    writeTheme(path("linked"), manifest(UUID_A, "linked"));
    QFile::link(outside, path("linked/escape"));
    bsdtar({"-cf", path("installed/symlink.tar"), "-C", path("linked"), "theme.json", "theme.rcc", "escape"});
    // Confirms that the archives really carry such names. Had bsdtar shortened them, the checks
    // below would pass without having tested anything.
    ASSERT_TRUE(archiveNames(path("installed/dotdot.tar")).first().startsWith("../"));
    ASSERT_TRUE(archiveNames(path("installed/absolute.tar")).first().startsWith(outside));

    ThemeLibrary library(false);
    library.setWorkingRoot(path("project/root"));
    library.addFolders({path("installed")});
    // The third archive holds a complete theme beside its link entry and is still not listed: one
    // such entry refuses the archive as a whole.
    EXPECT_EQ(library.count(), 0);
    EXPECT_FALSE(QFileInfo::exists(outside));
    EXPECT_TRUE(subFolders(path("project/root/themes")).isEmpty()) << "every temporary folder was removed";
    // From a folder below project/root/themes three steps up lead to "project", so an entry that
    // climbs would show up here as "outside" beside "root".
    EXPECT_EQ(QDir(path("project")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"root"});
}

TEST_F(ThemeLibraryTest, UnpackedFilesTakeNoPermissionsFromTheArchive)
{
    const QString source = writeTheme(path("source"), manifest(UUID_A, "setuid"));
    // The two modes lie on either side of the expected one: 04777 sets the setuid bit and opens
    // the file to everyone, 0600 closes it to all but the owner. Both files must come out as 0644.
    ASSERT_EQ(::chmod(QFile::encodeName(source + "/theme.rcc").constData(), 04777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(source + "/theme.json").constData(), 0600), 0);
    bsdtar({"-cf", path("setuid.tar"), "-C", source, "theme.json", "theme.rcc"});

    ThemeLibrary library(false);
    library.setWorkingRoot(path("project"));
    library.addArchive(path("setuid.tar"));
    ASSERT_EQ(library.count(), 1);
    struct stat rcc{};
    ASSERT_EQ(::stat(QFile::encodeName(library.themeAt(0)->path + "/theme.rcc").constData(), &rcc), 0);
    // The mask 07777 keeps the setuid, setgid and sticky bits in the comparison, which 0777 would
    // hide.
    EXPECT_EQ(rcc.st_mode & 07777, 0644u);
    struct stat json{};
    ASSERT_EQ(::stat(QFile::encodeName(library.themeAt(0)->path + "/theme.json").constData(), &json), 0);
    EXPECT_EQ(json.st_mode & 07777, 0644u);
}

TEST_F(ThemeLibraryTest, ArchivesBeyondTheBoundsAreRefused)
{
    const QString source = writeTheme(path("source"), manifest(UUID_A, "big"));
    QDir().mkpath(source + "/images");
    for (int n = 0; n < 5; ++n) {
        QFile image(source + QStringLiteral("/images/%1.png").arg(n));
        image.open(QIODevice::WriteOnly);
        image.write(QByteArray(100, 'x'));
    }
    bsdtar({"-czf", path("big.tar.gz"), "-C", source, "."});
    // The sum of the file sizes, where 500 stands for the five images of 100 bytes each. Folders
    // add nothing to it.
    const qint64 unpackedSize = QFileInfo(source + "/theme.rcc").size() + QFileInfo(source + "/theme.json").size() + 500;

    const struct
    {
        const char* what;
        int64_t maxEntries;
        int64_t maxBytes;
        bool added;
    } cases[] = {
        {"within both bounds", 20, unpackedSize, true},
        {"too many entries", 5, unpackedSize, false},
        {"too many bytes", 20, unpackedSize - 1, false},
    };
    // The byte bound is inclusive: the exact sum is accepted and one byte less is refused. Seven
    // files alone exceed the five entries allowed in the second case, while twenty leave room for
    // the folders too.
    for (const auto& row : cases) {
        ThemeLibrary library(false);
        library.setWorkingRoot(path("project"));
        library.setArchiveLimits(row.maxEntries, row.maxBytes);
        library.addArchive(path("big.tar.gz"));
        EXPECT_EQ(library.count(), row.added ? 1 : 0) << row.what;
        // A refused archive leaves no folder behind. The cases share one working root, so the zero
        // also requires that the theme unpacked by the first case is gone by then.
        EXPECT_EQ(subFolders(path("project/themes")).size(), row.added ? 1u : 0u) << row.what;
    }
}

TEST_F(ThemeLibraryTest, TheManagerRegistersTheChosenThemeUnderItsUuid)
{
    // The manifest gives the UUID in braces and upper case, but the resource path below uses the
    // plain lower case form.
    writeTheme(path("themes/a"), manifest("{" + UUID_A.toUpper() + "}", "A"));
    writeTheme(path("themes/b"), manifest(UUID_B, "B"));
    ThemeLibrary library(false);
    library.addFolders({path("themes")});
    // QFile reaches Qt resources through the ":/" prefix, while the QML engine needs the "qrc:"
    // scheme for the same path, as used further down.
    const QString windowA = ":/" + UUID_A + "/ProjectWindow.qml";
    const QString windowB = ":/" + UUID_B + "/ProjectWindow.qml";

    Touch::ThemeManager manager(&library);
    EXPECT_TRUE(manager.resourceRoot().isEmpty());
    manager.setTheme(QUuid::fromString(UUID_A));
    EXPECT_EQ(manager.resourceRoot(), "/" + UUID_A);
    EXPECT_EQ(manager.currentTheme(), QUuid::fromString(UUID_A));
    EXPECT_TRUE(QFile::exists(windowA));

    // The engine loads the theme's window from there.
    QQmlEngine engine;
    QQmlComponent component(&engine, QUrl("qrc:" + manager.resourceRoot() + "/ProjectWindow.qml"));
    std::unique_ptr<QObject> window(component.create());
    ASSERT_TRUE(window) << component.errorString().toStdString();
    EXPECT_EQ(window->objectName(), "testThemeWindow");
    // The window was created from the theme's resources, so it is destroyed before the theme is
    // unloaded.
    window.reset();

    manager.unloadTheme();
    EXPECT_FALSE(QFile::exists(windowA));
    EXPECT_TRUE(manager.resourceRoot().isEmpty());
    EXPECT_TRUE(manager.currentTheme().isNull());
    // Unloading with no theme set must be allowed; it has nothing to take away.
    manager.unloadTheme();

    // A theme the library lacks: the lowest UUID is registered, the current theme is null.
    manager.setTheme(QUuid::fromString(UUID_C));
    // The fallback can be recognised by this pair of values: the current theme is null although a
    // resource root is set.
    EXPECT_TRUE(manager.currentTheme().isNull());
    EXPECT_EQ(manager.resourceRoot(), "/" + UUID_B);
    EXPECT_TRUE(QFile::exists(windowB));
    manager.unloadTheme();
    EXPECT_FALSE(QFile::exists(windowB));

    // A change of theme takes the one before away: one theme's resources at a time.
    manager.setTheme(QUuid::fromString(UUID_A));
    manager.setTheme(QUuid::fromString(UUID_B));
    EXPECT_FALSE(QFile::exists(windowA)) << "the theme shown before is gone";
    EXPECT_TRUE(QFile::exists(windowB));
    manager.unloadTheme();
    EXPECT_FALSE(QFile::exists(windowB));

    // An empty library registers nothing.
    ThemeLibrary empty(false);
    Touch::ThemeManager none(&empty);
    none.setTheme(QUuid::fromString(UUID_A));
    EXPECT_TRUE(none.resourceRoot().isEmpty());
    EXPECT_TRUE(none.rccFile().isEmpty());
}

// A project's own themes are listed ahead of the installed ones and win a shared UUID; a
// new project folder lists the library afresh, and the same folder again rereads nothing.
TEST_F(ThemeLibraryTest, AProjectFolderListsItsOwnThemesFirst)
{
    writeTheme(path("installed/clarity"), manifest(UUID_A, "Installed Clarity"));
    writeTheme(path("installed/slate"), manifest(UUID_B, "Slate"));
    writeTheme(path("first/themes/clarity"), manifest(UUID_A, "Project Clarity"));
    writeTheme(path("first/themes/own"), manifest(UUID_C, "Own"));

    ThemeLibrary library(false);
    library.setSearchFolders({path("installed")});
    EXPECT_EQ(library.count(), 2);
    library.setProjectFolder(path("first"));
    EXPECT_EQ(library.projectFolder(), path("first"));
    // The project brings A and C and the installed folder adds B; the installed A loses to the
    // project's A. Rows 0 and 1 are thus the project's, and Slate is row 2.
    ASSERT_EQ(library.count(), 3);
    EXPECT_EQ(library.findByUuid(QUuid::fromString(UUID_A))->name, QStringLiteral("Project Clarity"));
    EXPECT_TRUE(library.contains(QUuid::fromString(UUID_C)));
    EXPECT_EQ(library.themeAt(2)->name, QStringLiteral("Slate")) << "the installed ones come last";
    // The default goes by UUID and not by position: Slate is listed last and is still chosen,
    // because B is the lowest of the three.
    EXPECT_EQ(library.defaultThemeId(), QUuid::fromString(UUID_B)) << "the lowest UUID";

    // Unchanged folders leave the list as it is, even when the disk changed meanwhile.
    writeTheme(path("first/themes/later"), manifest("5c000000-0000-4000-8000-000000000005", "Later"));
    library.setProjectFolder(path("first"));
    library.setSearchFolders({path("installed")});
    EXPECT_EQ(library.count(), 3);

    // Another project, and then none: only the installed themes stay.
    QDir().mkpath(path("second"));
    library.setProjectFolder(path("second"));
    // The second project folder has no "themes" folder inside, which simply means that it adds
    // none.
    EXPECT_EQ(library.count(), 2);
    EXPECT_EQ(library.findByUuid(QUuid::fromString(UUID_A))->name, QStringLiteral("Installed Clarity"));
    EXPECT_FALSE(library.contains(QUuid::fromString(UUID_C)));
    library.setProjectFolder(path("first"));
    // Reading the first project again now finds the theme written meanwhile: Clarity, Own and
    // Later from the project, and Slate from the installed ones.
    EXPECT_EQ(library.count(), 4) << "a different folder is read again";
    library.setProjectFolder(QString());
    EXPECT_EQ(library.count(), 2);
    EXPECT_TRUE(QFileInfo::exists(path("first/themes/own/theme.json"))) << "the project's files stay";

    library.clear();
    EXPECT_EQ(library.count(), 0);
    // Clearing drops the search folders along with the themes, so they have to be set again before
    // anything is listed.
    EXPECT_TRUE(library.searchFolders().isEmpty());
    EXPECT_TRUE(library.defaultThemeId().isNull());
}

// An archive whose content cannot be read is skipped, logged and kept with the reason;
// one the library chooses not to list (a debug theme, a second theme of a UUID) is no
// failure. Listing afresh forgets the failures of the old listing.
TEST_F(ThemeLibraryTest, UnreadableArchivesAreLoggedAndKeptWithTheirReason)
{
    writeTheme(path("good"), manifest(UUID_A, "Good"));
    QJsonObject debug = manifest(UUID_B, "Debug");
    debug.insert("status", "debug");
    writeTheme(path("debug"), debug);
    writeTheme(path("broken manifest"), QByteArray("{\"uuid\": "));
    writeTheme(path("no rcc"), QJsonDocument(manifest(UUID_C, "No rcc")).toJson(), false);
    QDir().mkpath(path("installed"));
    // The leading letters of the archive names fix the order of reading, on which the expected
    // list of failures further down depends. They also make "a good" the listed one and its copy
    // the duplicate.
    bsdtar({"-czf", path("installed/a good.tar.gz"), "-C", path("good"), "theme.json", "theme.rcc"});
    bsdtar({"-czf", path("installed/b copy of good.tar.gz"), "-C", path("good"), "theme.json", "theme.rcc"});
    bsdtar({"-cf", path("installed/c debug.tar"), "-C", path("debug"), "theme.json", "theme.rcc"});
    bsdtar({"--format", "zip", "-cf", path("installed/d broken manifest.zip"), "-C", path("broken manifest"),
            "theme.json", "theme.rcc"});
    // The source folder has no resource file, so the manifest is packed alone. It is a valid one,
    // which makes the missing file the only reason for the failure.
    bsdtar({"-czf", path("installed/e no rcc.tar.gz"), "-C", path("no rcc"), "theme.json"});
    QFile full(path("installed/a good.tar.gz"));
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    QFile cut(path("installed/f cut short.tar.gz"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // The first half of a valid archive starts with a proper header, so the failure comes while
    // unpacking and not from an unknown format.
    cut.write(full.read(full.size() / 2));
    cut.close();
    QFile notes(path("installed/g notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not an archive at all\n");
    notes.close();

    ThemeLibrary library(false);
    library.setWorkingRoot(path("root"));
    // Has to exist before the search folders are set, because setting them reads the archives and
    // writes the warnings at once.
    WarningLog log;
    library.setSearchFolders({path("installed")});
    ASSERT_EQ(library.count(), 1);
    EXPECT_EQ(library.themeAt(0)->name, "Good");

    const struct
    {
        const char* file;
        UnreadableTheme::Reason reason;
    } expected[] = {
        {"d broken manifest.zip", UnreadableTheme::InvalidManifest},
        {"e no rcc.tar.gz", UnreadableTheme::NoThemeFiles},
        {"f cut short.tar.gz", UnreadableTheme::CannotUnpack},
        {"g notes.txt", UnreadableTheme::CannotUnpack},
    };
    const std::vector<UnreadableTheme>& unreadable = library.unreadableThemes();
    // Seven files give four failures: "a good" is listed, its copy and the debug theme are left
    // out by choice, and the remaining four could not be read. The log is printed if the number
    // differs.
    ASSERT_EQ(unreadable.size(), std::size(expected)) << log.joined().toStdString();
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(unreadable[i].filePath, path("installed/") + expected[i].file) << expected[i].file;
        EXPECT_EQ(unreadable[i].reason, expected[i].reason) << expected[i].file;
        // The warning must name the full path, so that whoever reads the log can find the archive.
        EXPECT_TRUE(log.joined().contains(path("installed/") + expected[i].file)) << log.joined().toStdString();
    }
    EXPECT_EQ(subFolders(path("root/themes")).size(), 1u) << "only the listed theme stays unpacked";

    // Listed afresh from another folder, the old failures are gone.
    QDir().mkpath(path("empty"));
    library.setSearchFolders({path("empty")});
    EXPECT_TRUE(library.unreadableThemes().empty());
    library.setSearchFolders({path("installed")});
    EXPECT_EQ(library.unreadableThemes().size(), std::size(expected)) << "read again, not added twice";
    library.setWorkingRoot(QString());
    // Without a working root archives are not read at all, so none of them can count as
    // unreadable, although the search folder still holds them.
    EXPECT_TRUE(library.unreadableThemes().empty());
}

} // namespace touch_engine_test
