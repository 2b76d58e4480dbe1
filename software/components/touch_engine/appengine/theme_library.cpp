/*
 * Collects the themes found in the project folder and the search folders, and answers questions
 * about them by UUID or by position. A theme is a folder with a manifest and a resource file, or
 * an archive of one, which is unpacked into a temporary folder below the working root. A change of
 * folders discards the list and scans again, and the first theme found with a UUID wins. The
 * working root has to be set before the folders, because setting it forgets them and archives are
 * passed over without it. Paths given out for previews and resources are checked against the
 * theme's folder on each request.
 */
#include "appengine/theme_library.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTemporaryDir>

#include "io/file_archive.h"
#include "io/project_folder_names.h"
#include "os/file_system/file_system.h"

Q_LOGGING_CATEGORY(themeLibraryLog, "touch.themes")

namespace {

const QString MANIFEST = QString::fromLatin1(ThemeLibrary::MANIFEST_FILE_NAME);
const QString RESOURCE = QString::fromLatin1(ThemeLibrary::RESOURCE_FILE_NAME);

// A plain file: a link could name a file anywhere.
bool isPlainFile(const QString& path)
{
    // isFile follows links and is true for a link to a file, hence the second test.
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink();
}

// The archive kind from its first bytes: ZIP and 7-Zip by their signatures, anything
// else read as tar, gzip-compressed or not.
int archiveKindOf(const QString& path)
{
    // Opens a handle of its own, so the one unpack passes to the archive reader is still at the
    // start of the file.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileArchive::TarGzip;
    // Six bytes cover the longest signature compared below. A shorter file gives fewer bytes and
    // can still match ZIP, but not 7-Zip, which needs all six.
    const QByteArray head = file.read(6);
    if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06"))
        return FileArchive::Zip;
    if (head == QByteArray("7z\xBC\xAF\x27\x1C", 6))
        return FileArchive::SevenZip;
    return FileArchive::TarGzip;
}

// Unpacked files get the permissions of our own files, whatever the archive said.
void normalisePermissions(const QString& folder)
{
    const auto folderPermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                   | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                   | QFileDevice::ExeOther;
    const auto filePermissions =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // Hidden and system entries are asked for explicitly; without those flags they would be left
    // out and keep the permissions from the archive.
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        const QFileInfo info = entries.fileInfo();
        // setPermissions acts on the target of a link, which may lie outside the folder.
        if (info.isSymLink())
            continue;
        QFile::setPermissions(path, info.isDir() ? folderPermissions : filePermissions);
    }
}

} // namespace

ThemeLibrary::ThemeLibrary(bool developerMode)
    : m_developerMode(developerMode)
{
}

ThemeLibrary::~ThemeLibrary()
{
    clear();
}

void ThemeLibrary::setWorkingRoot(const QString& root)
{
    // Setting the same root again keeps the themes and the unpacked files.
    if (root == m_workingRoot)
        return;
    // Also forgets the project and search folders, so the caller sets them again after a change of
    // root.
    clear();
    m_workingRoot = root;
    prepareWorkingFolder();
}

void ThemeLibrary::prepareWorkingFolder()
{
    // clear has left m_workingFolder empty, and it stays so: plain theme folders still load,
    // archives do not.
    if (m_workingRoot.isEmpty())
        return;
    m_workingFolder = m_workingRoot + QStringLiteral("/themes/");
    QDir folder(m_workingFolder);
    // Whatever an earlier run left is deleted. For the root "/data" that is all of
    // "/data/themes/", so nothing else may be kept there.
    if (folder.exists())
        folder.removeRecursively();
    FileSystem::makeOwnerOnlyFolders(m_workingFolder);
}

// Dropping the QTemporaryDir objects deletes the unpacked files from disk, so the themes whose
// paths lead there go first. Pointers from findByUuid and themeAt are dangling after this.
void ThemeLibrary::discardThemes()
{
    m_themes.clear();
    m_unpackedFolders.clear();
    m_unreadable.clear();
}

void ThemeLibrary::clear()
{
    discardThemes();
    m_projectFolder.clear();
    m_searchFolders.clear();
    // QDir takes an empty path as the current directory, so without this test removeRecursively
    // would delete that.
    if (!m_workingFolder.isEmpty()) {
        QDir(m_workingFolder).removeRecursively();
        m_workingFolder.clear();
    }
}

void ThemeLibrary::setProjectFolder(const QString& folder)
{
    if (folder == m_projectFolder)
        return;
    m_projectFolder = folder;
    reload();
}

void ThemeLibrary::setSearchFolders(const QStringList& folders)
{
    if (folders == m_searchFolders)
        return;
    m_searchFolders = folders;
    reload();
}

// The project's own themes are added first and therefore win over a theme with the same UUID in a
// search folder. Among the search folders the earlier one wins.
void ThemeLibrary::reload()
{
    discardThemes();
    if (!m_projectFolder.isEmpty())
        addFolders({m_projectFolder + QLatin1Char('/') + QLatin1String(ProjectFolderNames::themesFolderName)
                    + QLatin1Char('/')});
    addFolders(m_searchFolders);
}

// Applies to archives unpacked from now on; themes already listed are not scanned again.
void ThemeLibrary::setArchiveLimits(int64_t maxEntries, int64_t maxUnpackedBytes)
{
    m_maxArchiveEntries = maxEntries;
    m_maxUnpackedBytes = maxUnpackedBytes;
}

void ThemeLibrary::addFolders(const QStringList& folders)
{
    for (const QString& folder : folders) {
        // Sorted by name, so that of two themes with one UUID the same one wins every time.
        const QFileInfoList entries =
            QDir(folder).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& entry : entries) {
            // Anything that is not a folder is tried as an archive, whatever its extension.
            // Subfolders are not searched further: each must be a theme itself.
            if (entry.isDir())
                addFolder(entry.absoluteFilePath());
            else
                addArchive(entry.absoluteFilePath());
        }
    }
}

// False covers a duplicate or unwanted theme as well as a broken one. Unlike archives, folders
// that fail are neither logged nor listed as unreadable.
bool ThemeLibrary::addFolder(const QString& path)
{
    return addTheme(path) == Outcome::Added;
}

ThemeLibrary::Outcome ThemeLibrary::addTheme(const QString& path)
{
    const QDir folder(path);
    if (!isPlainFile(folder.filePath(MANIFEST)) || !isPlainFile(folder.filePath(RESOURCE)))
        return Outcome::NoThemeFiles;
    ThemeInfo theme;
    if (const Outcome read = readManifest(path, theme); read != Outcome::Added)
        return read;
    auto& byUuid = m_themes.get<ByUuid>();
    // Checked before the insertion, so the theme already listed stays and the newcomer is dropped,
    // even if its revision is higher.
    if (byUuid.find(theme.uuid) != byUuid.end())
        return Outcome::Skipped;
    m_themes.get<ByPosition>().push_back(std::move(theme));
    return Outcome::Added;
}

void ThemeLibrary::addArchive(const QString& filePath)
{
    if (m_workingFolder.isEmpty() || !QFileInfo(m_workingFolder).isDir())
        return;
    // Qt replaces the XXXXXX with a unique name. Until the folder is moved into m_unpackedFolders
    // this local pointer owns it, so every other way out of the method deletes the unpacked files.
    auto folder = std::make_unique<QTemporaryDir>(QDir(m_workingFolder).absolutePath() + QStringLiteral("/XXXXXX"));
    if (!folder->isValid())
        return;
    if (!unpack(filePath, folder->path())) {
        noteUnreadable(filePath, UnreadableTheme::CannotUnpack);
        return;
    }
    switch (addTheme(folder->path())) {
    case Outcome::Added:
        // Kept for as long as the theme is listed, since the theme's path points into it.
        m_unpackedFolders.push_back(std::move(folder));
        break;
    case Outcome::NoThemeFiles:
        noteUnreadable(filePath, UnreadableTheme::NoThemeFiles);
        break;
    case Outcome::InvalidManifest:
        noteUnreadable(filePath, UnreadableTheme::InvalidManifest);
        break;
    // The archive was readable, but its theme is a duplicate or has a status not wanted here, so
    // it is not reported.
    case Outcome::Skipped:
        break;
    }
}

void ThemeLibrary::noteUnreadable(const QString& filePath, UnreadableTheme::Reason reason)
{
    // Indexed by the value of the reason, so the texts must keep the order of
    // UnreadableTheme::Reason, and a new reason needs its text at the same place.
    static const char* const why[] = {"it cannot be unpacked", "it holds no theme.json and theme.rcc",
                                      "its theme.json is not a JSON object"};
    qCWarning(themeLibraryLog).noquote() << "Skipped the theme archive" << filePath << "because" << why[reason];
    m_unreadable.push_back({filePath, reason});
}

bool ThemeLibrary::unpack(const QString& archivePath, const QString& folder) const
{
    QFile file(archivePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Archives come from outside: the archive reader refuses names that leave the folder,
    // links and devices, and is held to bounds of its own here.
    FileArchive archive;
    // Set before extractAll, which is what they bound.
    archive.setExtractLimits(m_maxArchiveEntries, m_maxUnpackedBytes);
    archive.setPermissionMasks(0644, 0755);
    if (!archive.open(FileArchive::Read, &file, archiveKindOf(archivePath)))
        return false;
    const bool ok = archive.extractAll(folder);
    archive.close();
    if (ok)
        normalisePermissions(folder);
    // After a failure the folder may hold part of the files; addArchive then drops it with its
    // temporary folder.
    return ok;
}

// Only a file that cannot be opened or is not a JSON object is invalid. Absent fields take
// defaults: revision 0, empty texts, no skins. The theme may be left partly filled unless the
// result is Added.
ThemeLibrary::Outcome ThemeLibrary::readManifest(const QString& folder, ThemeInfo& theme) const
{
    QFile file(QDir(folder).filePath(MANIFEST));
    if (!file.open(QIODevice::ReadOnly))
        return Outcome::InvalidManifest;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return Outcome::InvalidManifest;
    const QJsonObject manifest = document.object();

    // A missing status, or one that is not a string, reads as empty and counts as a release. So
    // "release" and no status are accepted, "beta" only in developer mode, and "debug" is skipped
    // even there.
    const QString status = manifest.value(QStringLiteral("status")).toString();
    if (status == QStringLiteral("beta")) {
        if (!m_developerMode)
            return Outcome::Skipped;
    } else if (!status.isEmpty() && status != QStringLiteral("release")) {
        // "debug" and anything unknown.
        return Outcome::Skipped;
    }

    // A missing or malformed uuid gives the null QUuid, which addTheme then compares like any
    // other.
    theme.uuid = QUuid::fromString(manifest.value(QStringLiteral("uuid")).toString());
    theme.revision = manifest.value(QStringLiteral("revision")).toInt(0);
    theme.name = manifest.value(QStringLiteral("name")).toString();
    theme.preview = manifest.value(QStringLiteral("preview")).toString();
    for (const QJsonValue& value : manifest.value(QStringLiteral("skins")).toArray()) {
        const QJsonObject skin = value.toObject();
        const QString name = skin.value(QStringLiteral("name")).toString();
        const auto id = static_cast<uint8_t>(skin.value(QStringLiteral("id")).toInt(0));
        theme.skins.push_back({id, name});
        // emplace keeps the first preview when an id occurs twice, in line with skinName, which
        // returns the first name with that id.
        theme.skinPreviews.emplace(id, skin.value(QStringLiteral("preview")).toString());
    }
    const QJsonValue orientation = manifest.value(QStringLiteral("orientationOverride"));
    theme.orientationOverride = Touch::Unspecified;
    // The comparison is case-sensitive: "Portrait" sets the override, while "portrait" leaves it
    // unspecified.
    if (orientation.isString()) {
        if (orientation.toString() == QStringLiteral("Portrait"))
            theme.orientationOverride = Touch::Portrait;
        else if (orientation.toString() == QStringLiteral("Landscape"))
            theme.orientationOverride = Touch::Landscape;
    }
    theme.path = folder;
    return Outcome::Added;
}

bool ThemeLibrary::contains(const QUuid& uuid) const
{
    return findByUuid(uuid) != nullptr;
}

// The pointer leads into m_themes and holds only until the themes are discarded, which each change
// of folders does.
const ThemeInfo* ThemeLibrary::findByUuid(const QUuid& uuid) const
{
    const auto& byUuid = m_themes.get<ByUuid>();
    const auto found = byUuid.find(uuid);
    return found == byUuid.end() ? nullptr : &*found;
}

// First in the UUID index, which need not be the theme at position 0. The null UUID is returned
// when the library is empty.
QUuid ThemeLibrary::firstThemeUuid() const
{
    const auto& byUuid = m_themes.get<ByUuid>();
    return byUuid.empty() ? QUuid() : byUuid.begin()->uuid;
}

const ThemeInfo* ThemeLibrary::themeAt(int position) const
{
    if (position < 0 || position >= count())
        return nullptr;
    return &m_themes.get<ByPosition>()[std::size_t(position)];
}

int ThemeLibrary::count() const
{
    return int(m_themes.size());
}

// An unknown theme and an unknown skin both give an empty string.
QString ThemeLibrary::skinName(const QUuid& uuid, uint8_t skinId) const
{
    if (const ThemeInfo* theme = findByUuid(uuid)) {
        for (const SkinInfo& skin : theme->skins) {
            if (skin.id == skinId)
                return skin.name;
        }
    }
    return {};
}

// The preview names are passed on as the manifest wrote them; previewFilePath and fileInsideFolder
// do the checking.
ThemeFiles ThemeLibrary::themeFiles(const QUuid& uuid) const
{
    const ThemeInfo* theme = findByUuid(uuid);
    if (!theme)
        return {};
    return {theme->path, theme->preview, theme->skinPreviews};
}

QString ThemeLibrary::previewFilePath(const ThemeFiles& files)
{
    // The preview's name comes from the manifest: never a file outside the theme folder.
    return fileInsideFolder(files.path, files.preview);
}

QString ThemeLibrary::fileInsideFolder(const QString& folder, const QString& fileName)
{
    if (folder.isEmpty() || fileName.isEmpty())
        return {};
    const QString path = folder + QLatin1Char('/') + fileName;
    // Canonical paths have links and ".." resolved, and are empty for something that does not
    // exist.
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalFile = QFileInfo(path).canonicalFilePath();
    // The added slash makes the prefix end at a folder boundary: with the folder "/t/a",
    // "img/x.png" passes, but "../ab/x.png" resolves to "/t/ab/x.png" and is refused.
    if (canonicalFolder.isEmpty() || !isPlainFile(path)
        || !canonicalFile.startsWith(canonicalFolder + QLatin1Char('/')))
        return {};
    return path;
}

QString ThemeLibrary::rccFilePath(const QUuid& uuid) const
{
    const ThemeInfo* theme = findByUuid(uuid);
    if (!theme || theme->path.isEmpty())
        return {};
    const QString path = theme->path + QLatin1Char('/') + RESOURCE;
    // Registered resources run as the theme's code: only a plain file that really lies in
    // the theme's own folder, never one a link or a later swap points elsewhere.
    const QString folder = QFileInfo(theme->path).canonicalFilePath();
    const QString file = QFileInfo(path).canonicalFilePath();
    // Stricter than fileInsideFolder: the resolved file must lie directly in the theme folder, not
    // in a subfolder. addTheme made the plain file test too, but the file may have changed since
    // the scan.
    if (!isPlainFile(path) || folder.isEmpty() || QFileInfo(file).absolutePath() != folder)
        return {};
    return path;
}
