/*
 * Files settings under a group named after the running version and falls back on the groups of
 * older versions. Construction settles the group and then lists the older groups once, newest
 * first; lookups, removals and key listings walk that list. A value found in an older group may be
 * copied into the running version's group, so reading can write to the store. Paths are built from
 * the top level, so a group opened on the shared QSettings object has to be closed again before
 * the next lookup.
 */
#include "korvel_widgets/settings/versioned_settings.h"

#include <algorithm>

#ifndef KORVEL_SOFTWARE_VERSION
// Used when the build defines no version; all zeros count as none, so keys go to the top level.
#define KORVEL_SOFTWARE_VERSION "0.0.0"
#endif

namespace {

const QString kInheritsOlderVersions = QStringLiteral("InheritsOlderVersions");
const QString kClearSettingsOnStartup = QStringLiteral("ClearSettingsOnStartup");

// An empty part adds no slash, so keys without a version stay at the top level; "2.1.0" and "Size"
// give "2.1.0/Size".
QString joinSettingsPath(const QString& a, const QString& b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return a + QLatin1Char('/') + b;
}

// Built on first use, so it is ready even for a caller that runs during static initialisation.
SoftwareVersion& runningVersion()
{
    static SoftwareVersion version = SoftwareVersion::fromString(QStringLiteral(KORVEL_SOFTWARE_VERSION));
    return version;
}

} // namespace

const SoftwareVersion& currentSoftwareVersion()
{
    return runningVersion();
}

void setCurrentSoftwareVersion(const SoftwareVersion& version)
{
    runningVersion() = version;
}

VersionedSettings::VersionedSettings(const QString& organisation, const QString& application,
                                     const SoftwareVersion& version, QObject* parent)
    : QObject(parent), m_settings(organisation, application), m_version(version)
{
    startUp();
}

VersionedSettings::VersionedSettings(const SoftwareVersion& version, QObject* parent)
    : QObject(parent), m_version(version)
{
    startUp();
}

VersionedSettings& VersionedSettings::instance()
{
    // The object keeps its own copy of the version and settles its group once, so
    // setCurrentSoftwareVersion() after the first call leaves this instance on the old group.
    static VersionedSettings* settings = new VersionedSettings(currentSoftwareVersion());
    return *settings;
}

void VersionedSettings::startUp()
{
    if (!m_version.isEmpty())
        m_currentGroup = m_version.toString(true);
    loadOlderVersions();

    const QVariant clear = m_settings.value(currentPath(kClearSettingsOnStartup));
    if (!clear.isNull() && clear.toBool()) {
        // clear() wipes the whole store whatever group is entered: every version's
        // groups and every other key.
        if (!m_currentGroup.isEmpty())
            m_settings.beginGroup(m_currentGroup);
        m_settings.clear();
        if (!m_currentGroup.isEmpty())
            m_settings.endGroup();
        // Written after the wipe, so the next start does not clear again. The second flag makes a
        // later version end its search at this group.
        m_settings.setValue(currentPath(kClearSettingsOnStartup), false);
        m_settings.setValue(currentPath(kInheritsOlderVersions), false);
    }
}

void VersionedSettings::loadOlderVersions()
{
    m_olderVersions.clear();
    if (m_version.isEmpty())
        return;
    const QStringList groups = m_settings.childGroups();
    for (const QString& name : groups) {
        const SoftwareVersion version = SoftwareVersion::fromString(name);
        // Groups whose name yields no version, and those of the running or a newer version, are
        // not inherited from.
        if (version.isEmpty() || !(version < m_version))
            continue;
        const bool known = std::any_of(m_olderVersions.begin(), m_olderVersions.end(),
                                       [&](const OlderVersionGroup& entry) { return entry.version == version; });
        if (known)
            continue;
        OlderVersionGroup entry;
        entry.version = version;
        entry.group = version.toString(true);
        const QVariant inherits = m_settings.value(joinSettingsPath(entry.group, kInheritsOlderVersions));
        // A group without the flag lets the search go on past it.
        entry.inheritsOlderVersions = inherits.isNull() ? true : inherits.toBool();
        // Inserting before the first older entry keeps the list newest first whatever order
        // childGroups() gives: 1.5.0, 2.1.0, 2.0.3 end up as 2.1.0, 2.0.3, 1.5.0.
        const auto position = std::find_if(m_olderVersions.begin(), m_olderVersions.end(),
                                           [&](const OlderVersionGroup& other) { return other.version < version; });
        m_olderVersions.insert(position, entry);
    }
}

QString VersionedSettings::currentPath(const QString& key) const
{
    return joinSettingsPath(m_currentGroup, key);
}

QVariant VersionedSettings::value(const QString& key, const QVariant& defaultValue, bool inherit)
{
    const QString path = currentPath(key);
    QVariant found = m_settings.value(path);
    // A stored null counts as absent.
    if (found.isNull() && inherit) {
        for (const OlderVersionGroup& entry : m_olderVersions) {
            const QVariant older = m_settings.value(joinSettingsPath(entry.group, key));
            if (!older.isNull()) {
                // Carried forward once; found in the running version's group from now on.
                m_settings.setValue(path, older);
                found = older;
                break;
            }
            // Tested after the group itself was searched. With the flag false in 2.0.0 and 1.0.0
            // behind it, a key held only by 1.0.0 gives the default.
            if (!entry.inheritsOlderVersions)
                break;
        }
    }
    // The default is handed back without being stored.
    return found.isNull() ? defaultValue : found;
}

void VersionedSettings::setValue(const QString& key, const QVariant& value)
{
    m_settings.setValue(currentPath(key), value);
}

void VersionedSettings::remove(const QString& key, bool allVersions)
{
    m_settings.remove(currentPath(key));
    // Older groups may still hold the key in this case, and a later value() with inheritance can
    // bring it back.
    if (!allVersions)
        return;
    // Covers the groups behind one that stops inheritance as well, since the list holds them too.
    for (const OlderVersionGroup& entry : m_olderVersions)
        m_settings.remove(joinSettingsPath(entry.group, key));
}

void VersionedSettings::removeGroup(const QString& group, bool allVersions)
{
    auto removeIn = [this, &group](const QString& versionGroup) {
        const QString path = joinSettingsPath(versionGroup, group);
        if (path.isEmpty()) {
            // No version and no group: the whole top level.
            m_settings.remove(QString());
            return;
        }
        m_settings.beginGroup(path);
        // An empty key tells QSettings to remove everything in the open group, subgroups included.
        m_settings.remove(QString());
        m_settings.endGroup();
    };
    removeIn(m_currentGroup);
    if (!allVersions)
        return;
    for (const OlderVersionGroup& entry : m_olderVersions)
        removeIn(entry.group);
}

// Lists the running version's keys below the group and then, by the mode, those of older versions.
// With "Width" in the running version and "Width" and "Height" in 2.0.0, AllVersions gives both
// and OlderVersionsIfEmpty only "Width". The lister decides whether nested keys count.
template <class KeyLister>
QStringList VersionedSettings::collectKeys(const QString& group, KeyInheritance mode, KeyLister list,
                                           bool copyForward)
{
    auto keysBelow = [this, &group, &list](const QString& versionGroup) {
        const QString path = joinSettingsPath(versionGroup, group);
        if (path.isEmpty())
            return list(m_settings);
        m_settings.beginGroup(path);
        const QStringList keys = list(m_settings);
        m_settings.endGroup();
        return keys;
    };

    QStringList result;
    QStringList names;
    for (const QString& key : keysBelow(m_currentGroup)) {
        result.append(joinSettingsPath(group, key));
        names.append(key);
    }

    const bool walk = mode == AllVersions || (mode == OlderVersionsIfEmpty && result.isEmpty());
    if (!walk)
        return result;
    for (const OlderVersionGroup& entry : m_olderVersions) {
        for (const QString& key : keysBelow(entry.group)) {
            const QString relative = joinSettingsPath(group, key);
            const bool listed = copyForward ? names.contains(key, Qt::CaseSensitive)
                                            : result.contains(relative, Qt::CaseSensitive);
            if (listed)
                continue;
            const QVariant stored = m_settings.value(joinSettingsPath(entry.group, relative));
            // value() would treat a null as absent, so an older group's null is not listed either.
            if (stored.isNull())
                continue;
            if (copyForward)
                m_settings.setValue(currentPath(relative), stored);
            result.append(relative);
            names.append(key);
        }
        // Tested after each group, so an older version with nothing usable passes the search on to
        // the next one.
        if (mode == OlderVersionsIfEmpty && !result.isEmpty())
            break;
        if (!entry.inheritsOlderVersions)
            break;
    }
    return result;
}

QStringList VersionedSettings::allKeys(const QString& group, KeyInheritance mode)
{
    // Includes keys in nested groups and leaves the store unchanged.
    return collectKeys(group, mode, [](QSettings& settings) { return settings.allKeys(); }, false);
}

QStringList VersionedSettings::keysToMigrate(const QString& group, KeyInheritance mode)
{
    return allKeys(group, mode);
}

QStringList VersionedSettings::childKeys(const QString& group, KeyInheritance mode)
{
    // Lists direct keys only, and copies the values it adds from older groups into the running
    // version's group.
    return collectKeys(group, mode, [](QSettings& settings) { return settings.childKeys(); }, true);
}
