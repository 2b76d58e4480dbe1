#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QStringList>

// The most-recently-used list of project files: new entries go to the front, an entry
// used again moves to the front, and the list never grows past its maximum.
class RecentFiles : public QObject
{
    Q_OBJECT

public:
    explicit RecentFiles(int maxCount, QObject* parent = nullptr);

    // Always true.
    virtual bool add(const QString& path);
    // False, and no signal, when no entry matches.
    virtual bool remove(const QString& path);
    virtual void clear();

    QStringList list() const { return m_files; }
    int maxCount() const { return m_maxCount; }
    Qt::CaseSensitivity caseSensitivity() const { return m_caseSensitivity; }
    void setCaseSensitivity(Qt::CaseSensitivity sensitivity) { m_caseSensitivity = sensitivity; }

    // The canonical path of an existing file, else the cleaned text.
    static QString normalisePath(const QString& path);

signals:
    void changed();
    // A recent file chosen by the user.
    void triggered(QString path);

protected:
    QStringList m_files;

private:
    int m_maxCount;
    Qt::CaseSensitivity m_caseSensitivity = Qt::CaseSensitive;
};

// A recent-files list kept in the versioned settings, entry n (from 1) under the key
// prefix followed by n. Entries whose files no longer exist are dropped at load.
class PersistentRecentFiles : public RecentFiles
{
public:
    PersistentRecentFiles(const QString& settingsKey, int maxCount, QObject* parent = nullptr);

    // Replaces the list by the stored entries whose files exist. No signal.
    void load();
    void save();

    bool add(const QString& path) override;
    bool remove(const QString& path) override;
    void clear() override;

    const QString& settingsKey() const { return m_settingsKey; }

private:
    QString entryKey(int n) const;

    QString m_settingsKey;
};

// The recent files for a list view, with an optional browse row standing in for an
// empty list.
class RecentFilesModel : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int PathRole = Qt::UserRole + 1;
    static constexpr int FirstRowValueRole = Qt::UserRole + 2;

    explicit RecentFilesModel(RecentFiles* files, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    bool showBrowse() const { return m_showBrowse; }
    void setShowBrowse(bool show);

private:
    RecentFiles* m_files;
    uint32_t m_firstRowValue = 0;
    bool m_showBrowse = true;
};
