/*
 * Keeps the notifications with their read state, mirrors that state in the settings and presents
 * it through a list model, an action and a summary text. Merging restores or creates the stored
 * state and appends a row; marking as read updates the entry, the settings and the model. The
 * model has no rows of its own but reads the database's entries, so a change to them has to be
 * announced through the model, whose signals also discard the cached summary. State 0 means unread
 * and 1 read.
 */
#include "appengine/feed/announcement_database.h"

#include <algorithm>
#include <utility>

#include <QtCore/QCoreApplication>
#include <QtCore/QSettings>
#include <QtGui/QAction>

#include "appengine/style/zelvo_app_theme.h"
#include "widgets/action_texts.h"

AnnouncementModel::AnnouncementModel(AnnouncementDatabase* database) : QAbstractListModel(database), m_database(database)
{
}

int AnnouncementModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: the rows belong to the invalid root index, and a valid parent, being a row
    // itself, has no children.
    return parent.isValid() ? 0 : int(m_database->m_entries.size());
}

QVariant AnnouncementModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_database->m_entries.size()))
        return {};
    const auto& entry = m_database->m_entries[size_t(index.row())];
    const Announcement& announcement = *entry.announcement;
    switch (role) {
    case Qt::DisplayRole:
        return announcement.title();
    case KeyRole:
        return QVariant::fromValue(announcement.key());
    case SubtitleRole:
        return announcement.subtitle();
    case TimestampRole:
        return entry.timestamp;
    case ReadRole:
        return entry.state == 1;
    case PriorityRole:
        return QVariant::fromValue(announcement.priority());
    default:
        return {};
    }
}

AnnouncementDatabase::AnnouncementDatabase(InboxOpener openInbox) : m_openInbox(std::move(openInbox))
{
    Announcement::registerMetaTypes();
    m_action = new QAction(this);
    // Hidden while there is nothing to show; the first merged announcement makes it visible.
    m_action->setVisible(false);
    connect(m_action, &QAction::triggered, this, &AnnouncementDatabase::openHelper);
    m_action->setIcon(ZelvoAppTheme::icon(QStringLiteral("notifications")));
    m_model = new AnnouncementModel(this);
    // Through these four connections a change announced by the model discards the cached summary,
    // so the methods that change entries need not do it themselves.
    connect(m_model, &QAbstractItemModel::modelReset, this, &AnnouncementDatabase::dropSummary);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &AnnouncementDatabase::dropSummary);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &AnnouncementDatabase::dropSummary);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &AnnouncementDatabase::dropSummary);
    retranslate();
}

AnnouncementDatabase::~AnnouncementDatabase() = default;

// The path has to come out the same in each run, or the stored state is not found again. Hex keeps
// the raw digest bytes out of the key: a SHA-1 digest of 20 bytes becomes 40 digits.
QString AnnouncementDatabase::settingsGroup(const Announcement::Key& key)
{
    return QStringLiteral("Announcements/") + key.kind.toString(QUuid::WithBraces).toLower() + QLatin1Char('/')
           + QString::fromLatin1(key.digest.toHex());
}

void AnnouncementDatabase::mergeFeed(std::unique_ptr<Announcement> announcement)
{
    if (!announcement)
        return;
    QSettings settings;
    settings.beginGroup(settingsGroup(announcement->key()));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Entry entry;
    const QDateTime stored = settings.value(QStringLiteral("Timestamp")).toDateTime();
    // No stored time means this announcement was not recorded before: it starts unread, stamped
    // with the current time. Later runs take the other branch and show that first time again.
    if (stored.isNull()) {
        settings.setValue(QStringLiteral("Timestamp"), now);
        settings.setValue(QStringLiteral("State"), 0u);
        entry.timestamp = now;
        entry.state = 0;
    } else {
        entry.timestamp = stored;
        entry.state = settings.value(QStringLiteral("State"), 0u).toUInt();
        const QDateTime snoozeUntil = settings.value(QStringLiteral("SnoozeUntil")).toDateTime();
        // A snooze that has run out makes the announcement unread again. One read with 604800
        // seconds of snooze and merged eight days later has passed its limit, so the limit is
        // removed and state 0 is stored; merged after two days, it stays read.
        if (snoozeUntil.isValid() && snoozeUntil <= now) {
            settings.remove(QStringLiteral("SnoozeUntil"));
            entry.state = 0;
            settings.setValue(QStringLiteral("State"), 0u);
        }
    }
    entry.announcement = std::move(announcement);
    // The new row's number is the old size: with 3 entries it is row 3. The entry must be added
    // between the begin and end calls, because rowCount() reads the list directly and views expect
    // it to grow exactly there.
    const int row = int(m_entries.size());
    m_model->beginInsertRows({}, row, row);
    m_entries.push_back(std::move(entry));
    m_model->endInsertRows();
    refreshIcon();
    m_action->setVisible(true);
}

void AnnouncementDatabase::markRead(const Announcement::Key& key)
{
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [&key](const Entry& entry) { return entry.announcement->key() == key; });
    // An unknown key changes nothing. For an entry already read, returning here also keeps the end
    // of its snooze where it is instead of pushing it back.
    if (found == m_entries.end() || found->state == 1)
        return;
    QSettings settings;
    settings.beginGroup(settingsGroup(key));
    found->state = 1;
    settings.setValue(QStringLiteral("State"), 1u);
    const int64_t snooze = found->announcement->snoozeDuration();
    // Without a positive duration no end is stored, and the announcement stays read in later runs.
    if (snooze > 0)
        settings.setValue(QStringLiteral("SnoozeUntil"), QDateTime::currentDateTimeUtc().addSecs(snooze));
    const QModelIndex index = m_model->index(int(found - m_entries.begin()));
    // Besides updating the views, this signal discards the cached summary, whose text depends on
    // the unread count.
    emit m_model->dataChanged(index, index, {AnnouncementModel::ReadRole});
    refreshIcon();
    m_action->setVisible(!m_entries.empty());
}

// The result points into the entry list and may dangle once another entry is added, so it is for
// immediate use.
const AnnouncementDatabase::Entry* AnnouncementDatabase::entry(const Announcement::Key& key) const
{
    for (const Entry& entry : m_entries) {
        if (entry.announcement->key() == key)
            return &entry;
    }
    return nullptr;
}

Announcement* AnnouncementDatabase::find(const Announcement::Key& key) const
{
    const Entry* found = entry(key);
    // The announcement is held by its own pointer, so its address stays the same when the list
    // grows and moves its entries.
    return found ? found->announcement.get() : nullptr;
}

Announcement* AnnouncementDatabase::at(int row) const
{
    if (row < 0 || row >= int(m_entries.size()))
        return nullptr;
    return m_entries[size_t(row)].announcement.get();
}

QDateTime AnnouncementDatabase::timestamp(const Announcement::Key& key) const
{
    const Entry* found = entry(key);
    return found ? found->timestamp : QDateTime();
}

bool AnnouncementDatabase::isRead(const Announcement::Key& key) const
{
    const Entry* found = entry(key);
    return found && found->state == 1;
}

int AnnouncementDatabase::unreadCount() const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& entry) { return entry.state == 0; }));
}

// Builds the text on the first call and keeps it until it is dropped. An unread high-priority
// entry comes first, then a sticky one, even if read, and last the bare number of unread entries;
// with none of these the text stays empty.
const AnnouncementDatabase::Summary& AnnouncementDatabase::summary() const
{
    if (m_summary)
        return *m_summary;
    const int unread = unreadCount();
    const auto description = [](const Announcement& announcement) {
        QString text = announcement.title();
        const QString subtitle = announcement.subtitle();
        if (!subtitle.isEmpty())
            text += QLatin1Char('\n') + subtitle;
        return text;
    };
    // The number is passed as translate's last argument, which replaces %n and lets the
    // translation choose the plural form.
    const auto more = [](int n) { return QCoreApplication::translate("AnnouncementDatabase", "%n more unread notification(s)", nullptr, n); };
    const auto plain = [](int n) { return QCoreApplication::translate("AnnouncementDatabase", "%n unread notification(s)", nullptr, n); };
    Summary summary;
    const auto high = std::find_if(m_entries.begin(), m_entries.end(), [](const Entry& entry) {
        return entry.state == 0 && entry.announcement->priority() == Announcement::High;
    });
    const auto sticky = std::find_if(m_entries.begin(), m_entries.end(),
                                     [](const Entry& entry) { return entry.announcement->isSticky(); });
    if (high != m_entries.end()) {
        summary.text = description(*high->announcement);
        // The entry described is itself unread and is taken off the count: with 3 unread, the text
        // ends with 2 more.
        if (unread > 1)
            summary.text += QStringLiteral("\n\n") + more(unread - 1);
        summary.priority = 1;
    } else if (sticky != m_entries.end()) {
        summary.text = description(*sticky->announcement);
        // A sticky entry that is read is not in the unread count, so the full number is given: 2
        // unread are reported as 2. An unread one is included, so the next branch takes it off,
        // and 2 unread are reported as 1 more.
        if (sticky->state == 1 && unread > 0)
            summary.text += QStringLiteral("\n\n") + plain(unread);
        else if (sticky->state == 0 && unread > 1)
            summary.text += QStringLiteral("\n\n") + more(unread - 1);
        summary.priority = sticky->announcement->priority();
    } else if (unread > 0) {
        summary.text = plain(unread);
    }
    m_summary = summary;
    return *m_summary;
}

void AnnouncementDatabase::refreshIcon()
{
    m_action->setIcon(ZelvoAppTheme::icon(unreadCount() > 0 ? QStringLiteral("notifications_new")
                                                            : QStringLiteral("notifications")));
}

void AnnouncementDatabase::retranslate()
{
    setActionTextAndToolTip(m_action, QCoreApplication::translate("AnnouncementDatabase", "Notifications"), QString());
    // The cached summary holds translated text, and a language change sends no model signal that
    // would discard it.
    dropSummary();
}

void AnnouncementDatabase::openHelper()
{
    // Without an opener, triggering the action does nothing.
    if (m_openInbox)
        m_openInbox();
}
