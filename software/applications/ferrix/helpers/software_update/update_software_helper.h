#pragma once

#include <cstdint>

#include "widgets/util/helper/helper_pages.h"
#include "widgets/util/helper/helper_widget.h"

class FeedTextBrowser;
class SoftwareVersion;
class OnlineNotificationMonitor;
class QLabel;

// The offered releases, newest first; choosing one shows its details.
class AvailableSoftwareReleasesPage : public HelperMenuPage
{
    Q_OBJECT

public:
    AvailableSoftwareReleasesPage(HelperWidget* helper, const OnlineNotificationMonitor* monitor);
    void retranslateUi() override;

    // The version in one unsigned integer, major in the highest byte, the stage byte in the
    // lowest, and back.
    static uint32_t packVersion(const SoftwareVersion& version);
    static SoftwareVersion unpackVersion(uint32_t packed);
};

// Where one release can be downloaded (a link for the web browser) and its notes.
class SoftwareReleaseDetailsPage : public HelperPage
{
    Q_OBJECT

public:
    SoftwareReleaseDetailsPage(HelperWidget* helper, const OnlineNotificationMonitor* monitor);
    void setRelease(const SoftwareVersion& version);
    SoftwareVersion release() const;
    void retranslateUi() override;

    QLabel* titleLabel() const { return m_title; }
    QLabel* linkLabel() const { return m_link; }
    FeedTextBrowser* notesView() const { return m_notes; }

private:
    const OnlineNotificationMonitor* m_monitor;
    // Packed as the list page packs it (the header cannot name the version type).
    uint32_t m_version = 0;
    QLabel* m_title;
    QLabel* m_downloadCaption;
    QLabel* m_link;
    QLabel* m_notesCaption;
    FeedTextBrowser* m_notes;
};

// The update notice: the offered releases and, for the chosen one, its download page and
// notes. It downloads and installs nothing.
class UpdateSoftwareHelper : public HelperWidget
{
    Q_OBJECT

public:
    UpdateSoftwareHelper(const OnlineNotificationMonitor* monitor, QWidget* parent);
    void retranslateUi() override;
    QString finishButtonText() const override;
    SoftwareReleaseDetailsPage* detailsPage() const { return m_details; }

private:
    SoftwareReleaseDetailsPage* m_details;
};
