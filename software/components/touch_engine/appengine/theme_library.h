#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/random_access_index.hpp>
#include <boost/multi_index_container.hpp>

#include "stations/touch_types.h"

class QTemporaryDir;

// One skin a theme offers.
struct SkinInfo
{
    uint8_t id = 0;
    QString name;
};

// One theme: its manifest and the folder it lives in.
struct ThemeInfo
{
    QUuid uuid;
    int revision = 0;
    QString name;
    // In manifest order; an id may appear twice.
    std::vector<SkinInfo> skins;
    Touch::Orientation orientationOverride = Touch::Unspecified;
    QString path;
    // The preview image's file name inside the theme folder.
    QString preview;
    // Skin id -> its preview image's file name; the first preview of an id wins.
    std::map<uint8_t, QString> skinPreviews;
};

// The files of a theme that the design side shows.
struct ThemeFiles
{
    QString path;
    QString preview;
    std::map<uint8_t, QString> skinPreviews;
};

// A theme archive that was found but is not listed, because its content could not be read.
struct UnreadableTheme
{
    enum Reason
    {
        // Not an archive of a kind the reader knows, damaged, or beyond the bounds.
        CannotUnpack,
        // Unpacked, but without "theme.json" and "theme.rcc" at its top.
        NoThemeFiles,
        // Its "theme.json" is not a JSON object.
        InvalidManifest,
    };
    QString filePath;
    Reason reason = CannotUnpack;
};

// The touch themes of the open project and those installed with the application: theme
// folders holding "theme.json" and "theme.rcc", or archives of one, unpacked under the
// working root. The project's own themes (its "themes/" folder) are listed first, then
// those of the search folders, so a project keeps the version of a theme it carries.
// Themes are listed in the order they were found and found by UUID; the first theme of a
// UUID wins. What is not a valid theme is not listed; an archive whose content cannot be
// read is also logged and kept in unreadableThemes, so that the user can be told which.
// Archives are read only while a working root is set.
class ThemeLibrary
{
public:
    static constexpr const char* MANIFEST_FILE_NAME = "theme.json";
    static constexpr const char* RESOURCE_FILE_NAME = "theme.rcc";
    // Bounds of one theme archive: a theme is QML and images, far below either.
    static constexpr int64_t DEFAULT_MAX_ARCHIVE_ENTRIES = 10'000;
    static constexpr int64_t DEFAULT_MAX_UNPACKED_BYTES = int64_t(512) << 20;

    // Beta themes are listed only in developer mode.
    explicit ThemeLibrary(bool developerMode);
    ~ThemeLibrary();

    ThemeLibrary(const ThemeLibrary&) = delete;
    ThemeLibrary& operator=(const ThemeLibrary&) = delete;

    // A new root empties the library and makes the root's "themes" folder afresh; an
    // empty root leaves archives unread.
    void setWorkingRoot(const QString& root);
    const QString& workingRoot() const { return m_workingRoot; }
    // Sub-folders are theme folders, files theme archives.
    void addFolders(const QStringList& folders);
    bool addFolder(const QString& path);
    void addArchive(const QString& filePath);
    // Empty, without project or search folders.
    void clear();

    // The archives added since the themes were last discarded whose content could not be
    // read, in the order they were met. A refused status or a second theme of a UUID is
    // no failure.
    const std::vector<UnreadableTheme>& unreadableThemes() const { return m_unreadable; }

    // The open project's working folder: a different folder discards every theme and
    // unpacked archive and lists the themes of folder + "/themes/" (none for an empty
    // folder) ahead of those of the search folders. The same folder again does nothing.
    void setProjectFolder(const QString& folder);
    const QString& projectFolder() const { return m_projectFolder; }
    // The folders of installed themes, listed after the project's; a different list lists
    // the library afresh.
    void setSearchFolders(const QStringList& folders);
    const QStringList& searchFolders() const { return m_searchFolders; }

    // Bounds of the archives added from now on.
    void setArchiveLimits(int64_t maxEntries, int64_t maxUnpackedBytes);

    bool contains(const QUuid& uuid) const;
    const ThemeInfo* findByUuid(const QUuid& uuid) const;
    // The lowest UUID present; null when empty.
    QUuid firstThemeUuid() const;
    // The theme a station gets when its own is not in the library: the first one.
    QUuid defaultThemeId() const { return firstThemeUuid(); }
    const ThemeInfo* themeAt(int position) const;
    int count() const;
    // The name of the theme's first skin with the id; empty when either is absent.
    QString skinName(const QUuid& uuid, uint8_t skinId) const;
    // Empty when the theme is absent.
    ThemeFiles themeFiles(const QUuid& uuid) const;
    // The theme's preview image, through fileInsideFolder: empty when the manifest names no
    // file, or one outside the theme folder.
    static QString previewFilePath(const ThemeFiles& files);
    // The named file of a theme folder, when it is a plain file that really lies inside the
    // folder (no "..", absolute name or link leading out); empty otherwise. Manifests are
    // outside input, so their file names are opened only through this.
    static QString fileInsideFolder(const QString& folder, const QString& fileName);
    // The theme's resource file; empty when the theme is absent, or when the file is not
    // a plain file inside the theme's own folder.
    QString rccFilePath(const QUuid& uuid) const;

private:
    struct ByPosition
    {
    };
    struct ByUuid
    {
    };
    using Themes = boost::multi_index::multi_index_container<
        ThemeInfo,
        boost::multi_index::indexed_by<
            boost::multi_index::random_access<boost::multi_index::tag<ByPosition>>,
            boost::multi_index::ordered_unique<boost::multi_index::tag<ByUuid>,
                                               boost::multi_index::member<ThemeInfo, QUuid, &ThemeInfo::uuid>>>>;

    // How one folder fared as a theme.
    enum class Outcome
    {
        Added,
        NoThemeFiles,
        InvalidManifest,
        // A status this library does not list, or a UUID it holds already.
        Skipped,
    };

    void prepareWorkingFolder();
    Outcome addTheme(const QString& path);
    void noteUnreadable(const QString& filePath, UnreadableTheme::Reason reason);
    // Forgets the themes and removes the unpacked archives; the working folder stays.
    void discardThemes();
    // The project's themes, then the search folders'.
    void reload();
    // Added for a manifest that is read and whose status is listed.
    Outcome readManifest(const QString& folder, ThemeInfo& theme) const;
    bool unpack(const QString& archivePath, const QString& folder) const;

    bool m_developerMode;
    QString m_workingRoot;
    QString m_workingFolder;
    QString m_projectFolder;
    QStringList m_searchFolders;
    Themes m_themes;
    std::vector<std::unique_ptr<QTemporaryDir>> m_unpackedFolders;
    std::vector<UnreadableTheme> m_unreadable;
    int64_t m_maxArchiveEntries = DEFAULT_MAX_ARCHIVE_ENTRIES;
    int64_t m_maxUnpackedBytes = DEFAULT_MAX_UNPACKED_BYTES;
};
