/*
 * Shows the stored announcements as an inbox, newest first, and opens a chosen one on a page that
 * suits its kind. A click or openRow leads to open(), which takes the key from the sorted row,
 * finds the announcement in the database, marks it read and then picks the page: a release
 * message, the details of one release, a list of releases, or just title and subtitle. The inbox
 * and message pages are made once, while the release pages are made when a release notice is
 * opened. Without a database the inbox stays empty and open() does nothing.
 */
#include "widgets/feed/announcement_helper.h"

#include <QtCore/QSortFilterProxyModel>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

#include "appengine/feed/announcement_database.h"
#include "appengine/feed/online_notification_monitor.h"
#include "appengine/zelvo_app_engine.h"
#include "widgets/feed/feed_text_browser.h"
#include "widgets/feed/update_software_helper.h"
#include "widgets/style/zelvo_item_delegate.h"
#include "widgets/style/zelvo_style.h"

namespace announcement_helper_detail {

// Unread rows carry a bold title.
class InboxDelegate : public ZelvoItemDelegate
{
public:
    using ZelvoItemDelegate::ZelvoItemDelegate;
    // The base class fills the card first, so that the bold title and the colour tag are laid over
    // its result rather than overwritten. A row without read data counts as unread.
    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override
    {
        ZelvoItemDelegate::updateStyleOption(card, index);
        card.titleFont.setBold(!index.data(AnnouncementModel::ReadRole).toBool());
        if (index.data(AnnouncementModel::PriorityRole).value<Announcement::Priority>() == Announcement::High)
        {
            card.flags |= CardStyle::LeftColourTag;
            card.leftBrush = card.palette.color(QPalette::Highlight);
        }
    }
};

void transparentBase(QWidget* widget)
{
    QPalette palette = widget->palette();
    // setColor works on the named group, so all three are set; otherwise the background would
    // return once the window loses focus or the widget is disabled.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, Qt::transparent);
    widget->setPalette(palette);
}

} // namespace announcement_helper_detail

ReleaseMessagePage::ReleaseMessagePage(HelperWidget* helper) : HelperPage(helper)
{
    setObjectName(QStringLiteral("releaseMessagePage"));
    m_title = new QLabel(this);
    m_title->setFont(ZelvoStyle::titleFont());
    m_title->setWordWrap(true);
    // Feed texts: shown as they stand, never read as markup.
    m_title->setTextFormat(Qt::PlainText);
    m_subtitle = new QLabel(this);
    m_subtitle->setFont(ZelvoStyle::subtitleFont());
    m_subtitle->setWordWrap(true);
    m_subtitle->setTextFormat(Qt::PlainText);
    m_content = new FeedTextBrowser(this);
    m_content->setObjectName(QStringLiteral("messageContent"));
    m_content->setFrameShape(QFrame::NoFrame);
    announcement_helper_detail::transparentBase(m_content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_subtitle);
    layout->addWidget(m_content, 1);
}

void ReleaseMessagePage::setMessage(const QString& title, const QString& subtitle, const QString& html)
{
    m_title->setText(title);
    m_subtitle->setText(subtitle);
    // An empty subtitle hides its label, so it leaves no gap above the content; a later message
    // with a subtitle shows it again.
    m_subtitle->setVisible(!subtitle.isEmpty());
    m_content->setHtml(html);
}

AnnouncementHelper::AnnouncementHelper(ZelvoAppEngine* engine, QWidget* parent)
    : AnnouncementHelper(engine ? engine->announcementDatabase() : nullptr, parent)
{
}

AnnouncementHelper::AnnouncementHelper(AnnouncementDatabase* database, QWidget* parent)
    : HelperWidget(parent), m_database(database)
{
    setObjectName(QStringLiteral("announcementHelper"));
    m_sorted = new QSortFilterProxyModel(this);
    m_sorted->setSortRole(AnnouncementModel::TimestampRole);
    if (m_database)
        m_sorted->setSourceModel(m_database->model());
    // Descending by time puts the newest row first; the proxy sorts again by itself when rows of
    // its source change.
    m_sorted->sort(0, Qt::DescendingOrder);
    m_delegate = new announcement_helper_detail::InboxDelegate(this);
    m_delegate->card.kind = CardStyle::TwoLineRow;
    m_delegate->card.flags = CardStyle::DetailedText | CardStyle::Arrow;
    m_delegate->secondTextRole = AnnouncementModel::SubtitleRole;

    m_inbox = new HelperListPage(this);
    m_inbox->setObjectName(QStringLiteral("announcementInbox"));
    m_inbox->setModel(m_sorted);
    m_inbox->setItemDelegate(m_delegate);
    m_inbox->setButtonMask(HelperNavigationMask(HelperNavigation::Finish));
    connect(m_inbox, &HelperListPage::clicked, this, &AnnouncementHelper::open);
    addPage(INBOX_PAGE, m_inbox);

    m_message = new ReleaseMessagePage(this);
    m_message->setButtonMask(HelperNavigation::Back | HelperNavigation::Finish);
    addPage(MESSAGE_PAGE, m_message);
    retranslateUi();
}

void AnnouncementHelper::retranslateUi()
{
    setTitle(tr("Notifications"));
    m_inbox->setTitle(tr("Notifications"));
    HelperWidget::retranslateUi();
}

QString AnnouncementHelper::finishButtonText() const
{
    return tr("Close");
}

void AnnouncementHelper::openRow(int row)
{
    // The row counts in the sorted order: 0 is the newest. A row out of range gives an invalid
    // index, which open() ignores.
    open(m_sorted->index(row, 0));
}

void AnnouncementHelper::open(const QModelIndex& index)
{
    if (!m_database || !index.isValid())
        return;
    // Held by value, so it stays usable whatever markRead does to the row.
    const auto key = index.data(AnnouncementModel::KeyRole).value<Announcement::Key>();
    Announcement* announcement = m_database->find(key);
    if (!announcement)
        return;
    m_database->markRead(key);
    // The page depends on the announcement's class; what matches neither cast ends at the plain
    // message at the bottom.
    if (auto* message = dynamic_cast<ReleaseMessageAnnouncement*>(announcement)) {
        m_message->setMessage(message->title(), message->subtitle(), message->content());
        showPage(MESSAGE_PAGE);
        return;
    }
    if (auto* notice = dynamic_cast<SoftwareReleaseAnnouncement*>(announcement)) {
        const OnlineNotificationMonitor* monitor = &notice->monitor();
        auto* details = new SoftwareReleaseDetailsPage(this, monitor);
        details->setButtonMask(HelperNavigation::Back | HelperNavigation::Finish);
        addPage(RELEASE_DETAILS_PAGE, details);
        // One release needs no choice and opens its details; three, or none, go through the list.
        if (monitor->availableReleases().size() == 1) {
            details->setRelease(monitor->availableReleases().front());
            showPage(RELEASE_DETAILS_PAGE);
            return;
        }
        auto* list = new AvailableSoftwareReleasesPage(this, monitor);
        list->setButtonMask(HelperNavigation::Back | HelperNavigation::Finish);
        addPage(RELEASES_PAGE, list);
        // The list reports the choice as a packed version number, which is unpacked before the
        // details page, already added, is filled and shown.
        connect(list, &AvailableSoftwareReleasesPage::activated, this, [this, details](const QVariant& data) {
            details->setRelease(AvailableSoftwareReleasesPage::unpackVersion(data.toUInt()));
            showPage(RELEASE_DETAILS_PAGE);
        });
        showPage(RELEASES_PAGE);
        return;
    }
    // The release notes: their title and subtitle say where the changelog is.
    m_message->setMessage(announcement->title(), announcement->subtitle(), QString());
    showPage(MESSAGE_PAGE);
}
