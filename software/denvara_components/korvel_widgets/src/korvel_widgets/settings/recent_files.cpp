/*
 * Keeps a list of recently used paths in memory, newest first, can mirror it into the versioned
 * settings, and shows it through a list model. Paths are normalised before they are compared, so
 * different spellings of an existing file meet in one entry. The persistent list lets the base
 * class change the shared list first and then writes it out; it starts empty until load() is
 * called. The model keeps no copy of the paths and resets itself when the list announces a change.
 */
#include "korvel_widgets/settings/recent_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QSignalBlocker>

#include "korvel_widgets/settings/versioned_settings.h"

namespace {

qsizetype indexOfPath(const QStringList& files, const QString& path, Qt::CaseSensitivity sensitivity)
{
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (files.at(i).compare(path, sensitivity) == 0)
            return i;
    }
    return -1;
}

} // namespace

RecentFiles::RecentFiles(int maxCount, QObject* parent) : QObject(parent), m_maxCount(maxCount) {}

QString RecentFiles::normalisePath(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists()) {
        // canonicalFilePath() resolves symbolic links and is empty when the file is gone, so a
        // file that vanishes after the exists() test still falls through to the cleaned text. For
        // a missing file "a//b/../c" becomes "a/c", still relative.
        const QString canonical = info.canonicalFilePath();
        if (!canonical.isEmpty())
            return canonical;
    }
    return QDir::cleanPath(path);
}

bool RecentFiles::add(const QString& path)
{
    const QString normalised = normalisePath(path);
    const qsizetype found = indexOfPath(m_files, normalised, m_caseSensitivity);
    if (found >= 0)
        m_files.removeAt(found);
    m_files.prepend(normalised);
    // A moved entry leaves the size as it was, so only a new one can push the list over the limit.
    // With a maximum of 3 and the entries A, B, C, adding D gives D, A, B, while adding C gives C,
    // A, B.
    if (found < 0 && m_files.size() > m_maxCount)
        m_files.removeLast();
    emit changed();
    return true;
}

bool RecentFiles::remove(const QString& path)
{
    const qsizetype found = indexOfPath(m_files, normalisePath(path), m_caseSensitivity);
    if (found < 0)
        return false;
    m_files.removeAt(found);
    emit changed();
    return true;
}

void RecentFiles::clear()
{
    if (m_files.isEmpty())
        return;
    m_files.clear();
    emit changed();
}

PersistentRecentFiles::PersistentRecentFiles(const QString& settingsKey, int maxCount, QObject* parent)
    : RecentFiles(maxCount, parent), m_settingsKey(settingsKey)
{
}

QString PersistentRecentFiles::entryKey(int n) const
{
    return QCoreApplication::translate("PersistentRecentFiles", "%1%2").arg(m_settingsKey).arg(n);
}

void PersistentRecentFiles::load()
{
    m_files.clear();
    VersionedSettings& settings = VersionedSettings::instance();
    for (int n = 1; n <= maxCount(); ++n) {
        // Reading with inheritance also copies an entry found only under an older version into the
        // running version's group.
        const QVariant stored = settings.value(entryKey(n), QVariant(), true);
        if (stored.isNull() || stored.metaType().id() != QMetaType::QString)
            continue;
        const QString path = stored.toString();
        // Skipped entries leave no gap: if 1 and 3 are usable and 2 is not, the list holds two
        // paths. The stored numbering stays as it is until the next save().
        if (QFileInfo::exists(path))
            m_files.append(path);
    }
}

void PersistentRecentFiles::save()
{
    VersionedSettings& settings = VersionedSettings::instance();
    int n = 1;
    for (const QString& path : std::as_const(m_files))
        settings.setValue(entryKey(n++), path);
    // Removed from every version's group, so that inheritance cannot hand an entry back.
    for (; n <= maxCount(); ++n)
        settings.remove(entryKey(n), true);
}

bool PersistentRecentFiles::add(const QString& path)
{
    // changed() is emitted inside the base call, so its listeners run before the settings are
    // written.
    const bool added = RecentFiles::add(path);
    save();
    return added;
}

bool PersistentRecentFiles::remove(const QString& path)
{
    if (!RecentFiles::remove(path))
        return false;
    save();
    return true;
}

void PersistentRecentFiles::clear()
{
    // The save follows even when the list was already empty and no signal was sent, which also
    // erases stored entries that load() dropped or that were never loaded.
    RecentFiles::clear();
    save();
}

RecentFilesModel::RecentFilesModel(RecentFiles* files, QObject* parent) : QAbstractListModel(parent), m_files(files)
{
    connect(m_files, &RecentFiles::changed, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int RecentFilesModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    const int count = int(m_files->list().size());
    if (count == 0)
        return m_showBrowse ? 1 : 0;
    return count;
}

int RecentFilesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant RecentFilesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const QStringList files = m_files->list();
    // The browse row is recognised by the empty list alone; it has no path, so PathRole gives an
    // empty string.
    const bool browseRow = files.isEmpty();
    if (!browseRow && index.row() >= files.size())
        return QVariant();
    const QString path = browseRow ? QString() : files.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return browseRow ? tr("Browse for an existing file...") : QFileInfo(path).fileName();
    case Qt::DecorationRole:
        return browseRow ? QVariant(QIcon(QStringLiteral(":/icons/32x32/open_project.png"))) : QVariant();
    case PathRole:
        return path;
    case FirstRowValueRole:
        // 0 counts as not set. The value belongs to the row, not to a path, so it stays on top
        // when another file moves to the front.
        if (index.row() == 0 && m_firstRowValue != 0)
            return QVariant::fromValue(uint(m_firstRowValue));
        return QVariant();
    default:
        return QVariant();
    }
}

bool RecentFilesModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != FirstRowValueRole || !index.isValid() || index.row() != 0)
        return QAbstractListModel::setData(index, value, role);
    m_firstRowValue = value.toUInt();
    emit dataChanged(index, index);
    return true;
}

bool RecentFilesModel::removeRows(int row, int count, const QModelIndex& parent)
{
    // A copy taken before the loop, so that the row numbers keep pointing at the intended paths
    // while remove() shortens the list itself.
    const QStringList files = m_files->list();
    if (parent.isValid() || row < 0 || count <= 0 || row + count > files.size())
        return false;
    // Without the blocker, changed() would trigger the model's own reset in the middle of the row
    // removal.
    const QSignalBlocker blocker(m_files);
    beginRemoveRows(parent, row, row + count - 1);
    for (int i = row; i < row + count; ++i)
        m_files->remove(files.at(i));
    endRemoveRows();
    return true;
}

void RecentFilesModel::setShowBrowse(bool show)
{
    if (show == m_showBrowse)
        return;
    m_showBrowse = show;
    // With files in the list the browse row is not shown either way, so the views need no reset.
    if (m_files->list().isEmpty()) {
        beginResetModel();
        endResetModel();
    }
}
