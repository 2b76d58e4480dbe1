#pragma once

#include <functional>
#include <vector>

#include <QObject>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include "core/software_version.h"

class QRect;
class QSize;
class QWidget;

// The per-user settings store, every key filed under a group named after a software
// version. A key the running version has never written is looked for in the groups of
// older versions, newest first, and carried forward into the running version's group
// when found there. "InheritsOlderVersions" false in a group stops that search at the
// group; "ClearSettingsOnStartup" true in the running version's group wipes the store at
// the next construction.
//
// A version whose major, minor and patch are all 0 is no version: keys then live at the
// top level and nothing is inherited.
class VersionedSettings : public QObject
{
    Q_OBJECT

public:
    enum KeyInheritance {
        CurrentVersionOnly = 0,
        // Older versions only while nothing was found yet.
        OlderVersionsIfEmpty = 1,
        // Every reachable older version.
        AllVersions = 2,
    };

    // One older version with a group in the store.
    struct OlderVersionGroup
    {
        SoftwareVersion version;
        // Re-derived in the dotted form from the version, not the stored group name.
        QString group;
        bool inheritsOlderVersions = true;
    };

    VersionedSettings(const QString& organisation, const QString& application, const SoftwareVersion& version,
                      QObject* parent = nullptr);
    // The application's default store (the running application's organisation and
    // application names, user scope, native format).
    explicit VersionedSettings(const SoftwareVersion& version, QObject* parent = nullptr);

    // The process-wide instance over the default store and the running program's
    // version, made on the first call and never destroyed. GUI thread only.
    static VersionedSettings& instance();

    QVariant value(const QString& key, const QVariant& defaultValue = QVariant(), bool inherit = true);
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key, bool allVersions);
    void removeGroup(const QString& group, bool allVersions);
    QStringList allKeys(const QString& group, KeyInheritance mode);
    QStringList childKeys(const QString& group, KeyInheritance mode);
    // The keys below the group, each as the group, "/" and the key, that a carry-over into
    // another store must copy: those of the running version's group and, by the mode, of
    // the older version groups. Nothing is copied forward by asking.
    QStringList keysToMigrate(const QString& group, KeyInheritance mode);

    // Moves and sizes a window as the user left it: as he set it on a screen of the size the
    // window opens on (kept under "Geometry/" + name + "/Screens/" + the screen's logical
    // width "x" height + "/"), else as he last set it on any screen ("Geometry/" + name + "/":
    // "Position", "Size", "Maximised"), each found with inheritance from older versions.
    // Without a stored value the default rectangle holds; an empty default is the widget's
    // size hint (1024 x 768 at 96 dpi when it has none) fitted onto the screen of the
    // reference widget (else the widget's parent). A rectangle on no attached screen is
    // centred on the primary one; one larger than its screen's available area, or reaching
    // past it, is fitted into that area; and a child window that would lie off its parent's
    // screen is centred on the parent. The window's place is noted as the program's own
    // (see saveWindowGeometry).
    void restoreWindowGeometry(QWidget* widget, const QString& name, const QRect& defaultRect,
                               QWidget* referenceWidget = nullptr);
    // Stores the window's position, size and maximised state under both sets of keys (for
    // any screen, and for a screen of the size of the one it is on) when the user set them:
    // a window still where the program placed it (fitted to a smaller screen, say) stores
    // nothing, so that what the user set comes back on the screen he set it on. A maximised
    // window keeps its normal rectangle, so un-maximising it next time gives back the
    // window the user had.
    static void saveWindowGeometry(VersionedSettings& settings, QWidget* widget, const QString& name);
    // The program's own change of a restored window's place or size (fitting its frame into
    // the screen, growing it to its least size): a window still as placed before it stays
    // the program's, one the user had moved stays his.
    static void adjustPlacedWindow(QWidget* widget, const std::function<void()>& adjust);
    // The key group of what the user set on a screen of the size: "Screens/" + the screen's
    // logical width "x" height + "/", below the window's prefix.
    static QString screenGeometryGroup(const QSize& screen);
    // The key prefix of a window's geometry: "Geometry/" + name + "/", or "Geometry/".
    static QString windowGeometryPrefix(const QString& name);

    const QString& currentGroup() const { return m_currentGroup; }
    const SoftwareVersion& version() const { return m_version; }
    const std::vector<OlderVersionGroup>& olderVersions() const { return m_olderVersions; }
    QSettings& settings() { return m_settings; }

private:
    void startUp();
    void loadOlderVersions();
    // currentGroup/key, or key alone without a version.
    QString currentPath(const QString& key) const;
    template <class KeyLister>
    QStringList collectKeys(const QString& group, KeyInheritance mode, KeyLister list, bool copyForward);

    QSettings m_settings;
    SoftwareVersion m_version;
    QString m_currentGroup;
    std::vector<OlderVersionGroup> m_olderVersions;
};

// The running program's own version: stamps settings groups, preferences and saved
// projects. Set once by the application at start-up, before the settings are first used;
// the empty version until then.
const SoftwareVersion& currentSoftwareVersion();
void setCurrentSoftwareVersion(const SoftwareVersion& version);
