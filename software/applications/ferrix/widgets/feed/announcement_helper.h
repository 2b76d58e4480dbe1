#pragma once

#include "widgets/util/helper/helper_pages.h"
#include "widgets/util/helper/helper_widget.h"

class AnnouncementDatabase;
class FeedTextBrowser;
class QLabel;
class QSortFilterProxyModel;
class ZelvoAppEngine;
class ZelvoItemDelegate;

// One release message: its title over its HTML body, shown without loading anything.
class ReleaseMessagePage : public HelperPage
{
    Q_OBJECT

public:
    explicit ReleaseMessagePage(HelperWidget* helper);
    void setMessage(const QString& title, const QString& subtitle, const QString& html);
    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    FeedTextBrowser* contentView() const { return m_content; }

private:
    QLabel* m_title;
    QLabel* m_subtitle;
    FeedTextBrowser* m_content;
};

// The notifications inbox: every announcement of the run, newest first; opening one
// marks it read and shows it (a release message's body, or the offered releases).
class AnnouncementHelper : public HelperWidget
{
    Q_OBJECT

public:
    AnnouncementHelper(ZelvoAppEngine* engine, QWidget* parent);
    AnnouncementHelper(AnnouncementDatabase* database, QWidget* parent);
    void retranslateUi() override;
    QString finishButtonText() const override;

    HelperListPage* inboxPage() const { return m_inbox; }
    ReleaseMessagePage* messagePage() const { return m_message; }
    // Opens the announcement of the inbox row (in the sorted order).
    void openRow(int row);

    static constexpr HelperPageId INBOX_PAGE = 0;
    static constexpr HelperPageId MESSAGE_PAGE = 1;
    static constexpr HelperPageId RELEASES_PAGE = 2;
    static constexpr HelperPageId RELEASE_DETAILS_PAGE = 3;

private:
    void open(const QModelIndex& index);

    AnnouncementDatabase* m_database;
    QSortFilterProxyModel* m_sorted;
    ZelvoItemDelegate* m_delegate;
    HelperListPage* m_inbox;
    ReleaseMessagePage* m_message;
};
