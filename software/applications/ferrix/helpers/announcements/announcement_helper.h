#pragma once

#include <QtGui/QTextDocument>

#include "appengine/services/helper_context.h"
#include "widgets/lazily_loaded_document.h"
#include "widgets/style/abstract_zelvo_item_delegate.h"
#include "widgets/util/helper/helper_pages.h"
#include "widgets/util/helper/helper_widget.h"

class AboutDocuments;
class AnnouncementDatabase;
class AvailableSoftwareReleasesPage;
class HelpServices;
class QSortFilterProxyModel;
class ReleaseMessageAnnouncement;
class SoftwareReleaseAnnouncement;
class SoftwareReleaseDetailsPage;

// An inbox row: the title over the announcement's second text, bold while unread, with a
// red strip on the left when it is important and the arrow that says it opens.
class AnnouncementInboxItemDelegate : public AbstractZelvoItemDelegate
{
    Q_OBJECT

public:
    explicit AnnouncementInboxItemDelegate(QObject* parent = nullptr);
    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override;
};

// The inbox list: every announcement of the database, newest first, kept in order as they
// arrive or change.
class AnnouncementInboxPage : public HelperListPage
{
    Q_OBJECT

public:
    AnnouncementInboxPage(HelperWidget* helper, AnnouncementDatabase* database);
    void retranslateUi() override;

    QSortFilterProxyModel* sortedModel() const { return m_sorted; }
    AnnouncementInboxItemDelegate* delegate() const { return m_delegate; }

private:
    QSortFilterProxyModel* m_sorted;
    AnnouncementInboxItemDelegate* m_delegate;
};

// One message of the release feed: its title and second text in the header over its HTML.
// The page is its own document provider. The HTML comes from the network, so its document
// loads no resource of any kind (no pictures, no style sheets, local or remote), and its
// links open only when they are https addresses.
class ReleaseMessagePage : public HelperDocumentPage, public AbstractDocumentProvider
{
    Q_OBJECT

public:
    explicit ReleaseMessagePage(HelperWidget* helper);
    ~ReleaseMessagePage() override;

    // Shows another message; the one already shown changes nothing. Null clears the page.
    void setAnnouncement(const ReleaseMessageAnnouncement* announcement);
    const ReleaseMessageAnnouncement* announcement() const { return m_announcement; }

    QString title() const override;
    QString subtitle() const override;
    QTextDocument* document() override { return &m_document; }

    // A text document that asks for nothing beyond its own text.
    class ClosedDocument : public QTextDocument
    {
    public:
        using QTextDocument::QTextDocument;
        // Every resource the text asked for, for tests.
        QList<QUrl> refused;

    protected:
        QVariant loadResource(int type, const QUrl& name) override;
    };
    const ClosedDocument& closedDocument() const { return m_document; }

private:
    const ReleaseMessageAnnouncement* m_announcement = nullptr;
    ClosedDocument m_document;
};

// The notifications inbox. Opening an entry marks it read and shows its page: the offered
// releases (a list when there are several), the release notes of the installed version, or
// a feed message. Pages other than the inbox are made when first needed and kept.
class AnnouncementHelper : public HelperWidget
{
    Q_OBJECT

public:
    static constexpr HelperPageId INBOX_PAGE = 0;
    static constexpr HelperPageId RELEASES_PAGE = 1;
    static constexpr HelperPageId RELEASE_DETAILS_PAGE = 2;
    static constexpr HelperPageId RELEASE_NOTES_PAGE = 3;
    static constexpr HelperPageId MESSAGE_PAGE = 4;

    using Services = HelpServices;

    AnnouncementHelper(const HelperContext<HelpServices>& context, QWidget* parent);
    // The same over a database and notes of one's own; without notes the release notes
    // open no page.
    AnnouncementHelper(AnnouncementDatabase* database, AboutDocuments* documents, QWidget* parent);

    void retranslateUi() override;
    QString finishButtonText() const override;

    AnnouncementInboxPage* inboxPage() const { return m_inbox; }
    // Null until first opened.
    ReleaseMessagePage* messagePage() const { return m_messagePage; }
    // Opens the announcement of the inbox row (in the sorted order), as a click does.
    void openRow(int row);
    void onItemClicked(const QModelIndex& index);

private:
    HelperPageId openSoftwareRelease(const SoftwareReleaseAnnouncement& notice);

    AnnouncementDatabase* m_database;
    AboutDocuments* m_documents;
    AnnouncementInboxPage* m_inbox;
    ReleaseMessagePage* m_messagePage = nullptr;
};
