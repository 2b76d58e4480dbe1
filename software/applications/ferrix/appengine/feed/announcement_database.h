#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QtCore/QAbstractListModel>
#include <QtCore/QDateTime>
#include <QtCore/QObject>

#include "appengine/feed/announcement.h"

class AnnouncementDatabase;
class QAction;

// The notifications of this run as the inbox lists them, one row per entry in the order
// they arrived.
class AnnouncementModel : public QAbstractListModel
{
public:
    enum Role : int
    {
        KeyRole = 257,
        SubtitleRole = 258,
        TimestampRole = 259,
        ReadRole = 260,
        PriorityRole = 261,
    };
    explicit AnnouncementModel(AnnouncementDatabase* database);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    friend class AnnouncementDatabase;
    AnnouncementDatabase* m_database;
};

// The announcements of the current run, with the first-seen time and read state of each
// kept in the user's plain settings (not those of the software version), so a read
// notification stays read after an update and a new one shows up unread.
class AnnouncementDatabase : public QObject
{
public:
    struct Summary
    {
        QString text;
        int32_t priority = 0;
    };

    // Opens the inbox over the database, modally. The inbox is a helper, a floor above, and
    // shows the About documents' release notes, which are made after the database (they
    // join it): the engine hands over how to open it. Without one the action opens nothing.
    using InboxOpener = std::function<void()>;

    explicit AnnouncementDatabase(InboxOpener openInbox);
    ~AnnouncementDatabase() override;

    // Takes the announcement and appends it with its stored state.
    void mergeFeed(std::unique_ptr<Announcement> announcement);
    void markRead(const Announcement::Key& key);
    Announcement* find(const Announcement::Key& key) const;
    Announcement* at(int row) const;
    QDateTime timestamp(const Announcement::Key& key) const;
    bool isRead(const Announcement::Key& key) const;
    int count() const { return int(m_entries.size()); }
    int unreadCount() const;

    const Summary& summary() const;
    AnnouncementModel* model() const { return m_model; }
    // "Notifications": visible while there is an entry, its icon tells whether one is unread.
    QAction* action() const { return m_action; }
    void refreshIcon();
    void retranslate();

    // The settings group of an announcement: "Announcements/{kind}/digest in hex".
    static QString settingsGroup(const Announcement::Key& key);

private:
    friend class AnnouncementModel;
    struct Entry
    {
        std::unique_ptr<Announcement> announcement;
        QDateTime timestamp;
        uint32_t state = 0;
    };
    const Entry* entry(const Announcement::Key& key) const;
    void openHelper();
    void dropSummary() { m_summary.reset(); }

    InboxOpener m_openInbox;
    std::vector<Entry> m_entries;
    mutable std::optional<Summary> m_summary;
    AnnouncementModel* m_model;
    QAction* m_action;
};
