/*
 * Builds the update notice as a helper of one or two pages, fed from the release list of the
 * notification monitor. With exactly one release on offer the details page stands alone and is
 * filled at once; otherwise a list page comes first, and choosing a row fills the details page and
 * shows it. A version travels between the pages as one packed integer, which fits both the variant
 * of a list row and the field of the details page. The link is opened through openFeedLink rather
 * than by the label.
 */
#include "helpers/software_update/update_software_helper.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "appengine/feed/online_notification_monitor.h"
#include "appengine/style/zelvo_style.h"
#include "core/software_version.h"
#include "project/edition_constants.h"
#include "widgets/feed/feed_text_browser.h"
#include "widgets/style/card_style.h"

namespace update_software_helper_detail {

// The details page keeps id 1 even when no list page is registered under 0, so the code that shows
// it needs no case for a single release.
constexpr HelperPageId LIST_PAGE = 0;
constexpr HelperPageId DETAILS_PAGE = 1;

HelperNavigationMask navigationMask(int bits)
{
    return HelperNavigationMask::fromInt(bits);
}

} // namespace update_software_helper_detail

// --- AvailableSoftwareReleasesPage ------------------------------------------------------------

AvailableSoftwareReleasesPage::AvailableSoftwareReleasesPage(HelperWidget* helper,
                                                             const OnlineNotificationMonitor* monitor)
    : HelperMenuPage(helper)
{
    setObjectName(QStringLiteral("availableSoftwareReleasesPage"));
    // Each row carries its version as a uint32_t in a QVariant, which the activated handler in
    // UpdateSoftwareHelper reads back with toUInt().
    for (const SoftwareVersion& version : monitor->availableReleases())
        addItem({version.toString(false), QString(), 1, QVariant::fromValue(packVersion(version))});
    retranslateUi();
}

void AvailableSoftwareReleasesPage::retranslateUi()
{
    setTitle(tr("There are new releases of %1").arg(EditionConstants::productFullName));
    setSubtitle(tr("The following versions are available:"));
}

// Version 2.5.1 with stage byte 3 becomes 0x02050103. The casts come before the shifts, so the
// work is done in 32 unsigned bits and a major number of 128 or more does not reach a sign bit.
// Each part has to fit in eight bits, or it would spill into its neighbour.
uint32_t AvailableSoftwareReleasesPage::packVersion(const SoftwareVersion& version)
{
    return uint32_t(version.major()) << 24 | uint32_t(version.minor()) << 16 | uint32_t(version.patch()) << 8
           | version.stage();
}

// Narrowing to uint8_t drops the higher parts: 0x02050103 >> 16 is 0x0205, of which 5 remains as
// the minor number.
SoftwareVersion AvailableSoftwareReleasesPage::unpackVersion(uint32_t packed)
{
    return SoftwareVersion(uint8_t(packed >> 24), uint8_t(packed >> 16), uint8_t(packed >> 8), uint8_t(packed));
}

// --- SoftwareReleaseDetailsPage ---------------------------------------------------------------

SoftwareReleaseDetailsPage::SoftwareReleaseDetailsPage(HelperWidget* helper, const OnlineNotificationMonitor* monitor)
    : HelperPage(helper), m_monitor(monitor)
{
    setObjectName(QStringLiteral("softwareReleaseDetailsPage"));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("releaseTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(ZelvoStyle::titleFont());
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_downloadCaption = new QLabel(this);
    m_downloadCaption->setFont(ZelvoStyle::subtitleFont());
    m_link = new QLabel(this);
    m_link->setObjectName(QStringLiteral("downloadLink"));
    m_link->setTextFormat(Qt::RichText);
    m_link->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    // Handed to the browser by us, so that only https addresses leave the program.
    m_link->setOpenExternalLinks(false);
    m_link->setWordWrap(true);
    connect(m_link, &QLabel::linkActivated, this, [](const QString& link) { openFeedLink(QUrl(link)); });
    m_notesCaption = new QLabel(this);
    m_notesCaption->setFont(ZelvoStyle::subtitleFont());
    m_notes = new FeedTextBrowser(this);
    m_notes->setObjectName(QStringLiteral("releaseNotes"));
    m_notes->setFrameShape(QFrame::NoFrame);
    QPalette palette = m_notes->palette();
    // The base colour is stored per colour group, so it is cleared in all three; otherwise the
    // notes would get an opaque background again when the window loses focus or the view is
    // disabled.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, Qt::transparent);
    m_notes->setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_downloadCaption);
    layout->addWidget(m_link);
    layout->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    layout->addWidget(m_notesCaption);
    layout->addWidget(m_notes, 1);
    // Needs the three labels it writes to. Until setRelease() runs, the title names the version
    // unpacked from 0.
    retranslateUi();
}

// Can be called again for another release, so each call replaces the title, the notes and the
// link. The monitor is asked here, not at construction, and so has to outlive the page.
void SoftwareReleaseDetailsPage::setRelease(const SoftwareVersion& version)
{
    // Stored before retranslateUi(), which builds the title from release().
    m_version = AvailableSoftwareReleasesPage::packVersion(version);
    retranslateUi();
    m_notes->setHtml(m_monitor->releaseNotes(version));
    const QUrl page = m_monitor->downloadPage(version);
    // Only https addresses are handed to the browser: any other would show as a link whose
    // click does nothing. The page then says why there is nothing to open.
    if (!page.isValid() || page.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
        // Plain text, so that the message is not read as markup. The same label may show a link
        // for the next release, which is why the other branch sets rich text again.
        m_link->setTextFormat(Qt::PlainText);
        m_link->setText(page.isEmpty() ? tr("The release feed gives no download page for this release.")
                                       : tr("The release feed gives this release's download page at an address "
                                            "that is not secure (https), so it is not opened from here."));
        return;
    }
    // The address comes from the feed: escaped, so it stays one anchor whatever it holds.
    const QString address = page.toString().toHtmlEscaped();
    m_link->setTextFormat(Qt::RichText);
    // One arg() call fills both places of %1, the target and the visible text.
    m_link->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(address));
}

SoftwareVersion SoftwareReleaseDetailsPage::release() const
{
    return AvailableSoftwareReleasesPage::unpackVersion(m_version);
}

void SoftwareReleaseDetailsPage::retranslateUi()
{
    m_title->setText(tr("%1 is available to download").arg(release().toString(false)));
    m_downloadCaption->setText(tr("Download"));
    m_notesCaption->setText(tr("Release notes"));
}

// --- UpdateSoftwareHelper ---------------------------------------------------------------------

UpdateSoftwareHelper::UpdateSoftwareHelper(const OnlineNotificationMonitor* monitor, QWidget* parent)
    : HelperWidget(parent)
{
    using namespace update_software_helper_detail;
    setObjectName(QStringLiteral("updateSoftwareHelper"));
    const auto& offered = monitor->availableReleases();
    const bool single = offered.size() == 1;
    // Also taken when nothing is offered: the list page is then simply empty, and front() below is
    // not reached.
    if (!single) {
        auto* list = new AvailableSoftwareReleasesPage(this, monitor);
        list->setButtonMask(navigationMask(4));
        addPage(LIST_PAGE, list);
        // m_details is not set yet at this point. The handler reads it through this when a row is
        // chosen, which can happen only after the constructor has filled it in.
        connect(list, &AvailableSoftwareReleasesPage::activated, this, [this](const QVariant& data) {
            m_details->setRelease(AvailableSoftwareReleasesPage::unpackVersion(data.toUInt()));
            showPage(DETAILS_PAGE);
        });
    }
    m_details = new SoftwareReleaseDetailsPage(this, monitor);
    if (single)
        m_details->setRelease(offered.front());
    // As the only page, the details get the mask the list page has above; behind a list they get
    // 5.
    m_details->setButtonMask(navigationMask(single ? 4 : 5));
    addPage(DETAILS_PAGE, m_details);
    retranslateUi();
}

void UpdateSoftwareHelper::retranslateUi()
{
    setTitle(tr("Update %1").arg(EditionConstants::productName));
    HelperWidget::retranslateUi();
}

QString UpdateSoftwareHelper::finishButtonText() const
{
    return tr("Close");
}
