#include "helpers/announcements/announcement_helper.h"

#include <optional>

#include <QtCore/QSortFilterProxyModel>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>

#include "appengine/feed/announcement_database.h"
#include "appengine/feed/online_notification_monitor.h"
#include "appengine/services/help_services.h"
#include "appengine/style/zelvo_style.h"
#include "helpers/about/about_documents.h"
#include "helpers/software_update/update_software_helper.h"
#include "widgets/style/card_style.h"
#include "widgets/zelvo_header_label.h"

// --- Inbox ------------------------------------------------------------------------------------

AnnouncementInboxItemDelegate::AnnouncementInboxItemDelegate(QObject* parent) : AbstractZelvoItemDelegate(parent)
{
    card.kind = CardStyle::TwoLineRow;
    card.flags |= CardStyle::Arrow;
    secondTextRole = AnnouncementModel::SubtitleRole;
}

void AnnouncementInboxItemDelegate::updateStyleOption(CardStyle& card, const QModelIndex& index) const
{
    card.subtitle = index.data(AnnouncementModel::SubtitleRole).toString();
    if (card.subtitle.isEmpty())
        card.flags &= ~CardStyle::DetailedText;
    else
        card.flags |= CardStyle::DetailedText;
    if (!index.data(AnnouncementModel::ReadRole).toBool())
        card.titleFont.setWeight(QFont::Bold);
    if (index.data(AnnouncementModel::PriorityRole).toInt() == Announcement::High) {
        card.flags |= CardStyle::LeftColourTag;
        card.leftBrush = ZelvoStyle::colour(ZelvoStyle::Negative);
    }
}

AnnouncementInboxPage::AnnouncementInboxPage(HelperWidget* helper, AnnouncementDatabase* database)
    : HelperListPage(helper)
    , m_sorted(new QSortFilterProxyModel(this))
    , m_delegate(new AnnouncementInboxItemDelegate(this))
{
    setObjectName(QStringLiteral("announcementInbox"));
    m_sorted->setSortRole(AnnouncementModel::TimestampRole);
    m_sorted->setDynamicSortFilter(true);
    if (database)
        m_sorted->setSourceModel(database->model());
    m_sorted->sort(0, Qt::DescendingOrder);
    setModel(m_sorted);
    setItemDelegate(m_delegate);
}

void AnnouncementInboxPage::retranslateUi()
{
    setTitle(tr("Inbox"));
}

// --- Message page -----------------------------------------------------------------------------

QVariant ReleaseMessagePage::ClosedDocument::loadResource(int, const QUrl& name)
{
    refused.append(name);
    return {};
}

ReleaseMessagePage::ReleaseMessagePage(HelperWidget* helper) : HelperDocumentPage(helper, this)
{
    setObjectName(QStringLiteral("releaseMessagePage"));
    // Feed texts: shown as they stand, never read as markup.
    header()->titleLabel()->setTextFormat(Qt::PlainText);
    header()->subtitleLabel()->setTextFormat(Qt::PlainText);
    header()->titleLabel()->setWordWrap(true);
    header()->subtitleLabel()->setWordWrap(true);
}

ReleaseMessagePage::~ReleaseMessagePage()
{
    // The document goes before the view that shows it.
    releaseDocument();
}

QString ReleaseMessagePage::title() const
{
    return m_announcement ? m_announcement->title() : QString();
}

QString ReleaseMessagePage::subtitle() const
{
    return m_announcement ? m_announcement->subtitle() : QString();
}

void ReleaseMessagePage::setAnnouncement(const ReleaseMessageAnnouncement* announcement)
{
    if (announcement == m_announcement)
        return;
    m_announcement = announcement;
    if (m_announcement)
        m_document.setHtml(m_announcement->content());
    else
        m_document.clear();
    retranslateUi();
}

// --- Helper -----------------------------------------------------------------------------------

AnnouncementHelper::AnnouncementHelper(const HelperContext<HelpServices>& context, QWidget* parent)
    : AnnouncementHelper(context.services().announcementDatabase(), context.services().aboutDocuments(), parent)
{
}

AnnouncementHelper::AnnouncementHelper(AnnouncementDatabase* database, AboutDocuments* documents, QWidget* parent)
    : HelperWidget(parent)
    , m_database(database)
    , m_documents(documents)
{
    setObjectName(QStringLiteral("announcementHelper"));
    m_inbox = new AnnouncementInboxPage(this, database);
    m_inbox->setButtonMask(HelperNavigationMask(HelperNavigation::Finish));
    connect(m_inbox, &HelperListPage::clicked, this, &AnnouncementHelper::onItemClicked);
    addPage(INBOX_PAGE, m_inbox);
    retranslateUi();
}

void AnnouncementHelper::retranslateUi()
{
    setTitle(tr("Notifications"));
    HelperWidget::retranslateUi();
}

QString AnnouncementHelper::finishButtonText() const
{
    return tr("Close");
}

void AnnouncementHelper::openRow(int row)
{
    onItemClicked(m_inbox->sortedModel()->index(row, 0));
}

HelperPageId AnnouncementHelper::openSoftwareRelease(const SoftwareReleaseAnnouncement& notice)
{
    if (!hasPage(RELEASE_DETAILS_PAGE)) {
        const OnlineNotificationMonitor* monitor = &notice.monitor();
        auto* details = new SoftwareReleaseDetailsPage(this, monitor);
        details->setButtonMask(HelperNavigation::Back | HelperNavigation::Finish);
        addPage(RELEASE_DETAILS_PAGE, details);
        const std::vector<SoftwareVersion>& releases = monitor->availableReleases();
        if (releases.size() == 1) {
            details->setRelease(releases.front());
        } else {
            auto* list = new AvailableSoftwareReleasesPage(this, monitor);
            list->setButtonMask(HelperNavigation::Back | HelperNavigation::Finish);
            addPage(RELEASES_PAGE, list);
            connect(list, &AvailableSoftwareReleasesPage::activated, this, [this, details](const QVariant& data) {
                details->setRelease(AvailableSoftwareReleasesPage::unpackVersion(data.toUInt()));
                showPage(RELEASE_DETAILS_PAGE);
            });
        }
    }
    return hasPage(RELEASES_PAGE) ? RELEASES_PAGE : RELEASE_DETAILS_PAGE;
}

void AnnouncementHelper::onItemClicked(const QModelIndex& index)
{
    if (!m_database)
        return;
    const QVariant keyData = index.data(AnnouncementModel::KeyRole);
    const Announcement::Key key =
        keyData.canConvert<Announcement::Key>() ? keyData.value<Announcement::Key>() : Announcement::Key{};
    Announcement* announcement = m_database->find(key);
    if (!announcement)
        return;

    std::optional<HelperPageId> target;
    if (announcement->kind() == SoftwareReleaseAnnouncement::KIND) {
        target = openSoftwareRelease(*static_cast<SoftwareReleaseAnnouncement*>(announcement));
    } else if (announcement->kind() == ReleaseNotesAnnouncement::KIND) {
        if (m_documents) {
            if (!hasPage(RELEASE_NOTES_PAGE)) {
                auto* notes = new HelperDocumentPage(this, &m_documents->releaseNotes());
                notes->setObjectName(QStringLiteral("releaseNotesPage"));
                notes->setButtonMask(HelperNavigation::Back | HelperNavigation::Finish);
                addPage(RELEASE_NOTES_PAGE, notes);
            }
            target = RELEASE_NOTES_PAGE;
        }
    } else if (announcement->kind() == ReleaseMessageAnnouncement::KIND) {
        if (!m_messagePage) {
            m_messagePage = new ReleaseMessagePage(this);
            m_messagePage->setButtonMask(HelperNavigation::Back | HelperNavigation::Finish);
            addPage(MESSAGE_PAGE, m_messagePage);
        }
        m_messagePage->setAnnouncement(static_cast<ReleaseMessageAnnouncement*>(announcement));
        target = MESSAGE_PAGE;
    }
    if (target)
        showPage(*target);
    m_database->markRead(key);
}
