/*
 * Feeds release notices and messages through the fixture's monitor and checks what
 * AnnouncementHelper makes of them: inbox rows, the page a row opens, and the read mark it leaves.
 * A feed set on the monitor shows up in the shared announcements store, and a helper built over
 * that store lists its entries. Opening a row, by call or by mouse click, switches the current
 * page and marks the entry read in the store. The tests therefore set the feed first, then build
 * and show the helper. Rows are looked up by title and read state by key, because inbox order and
 * store order need not agree.
 */
#include <gtest/gtest.h>

#include <optional>

#include <QtCore/QTemporaryDir>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QListView>
#include <QtWidgets/QTextBrowser>
#include <QtTest/QTest>

#include "appengine/style/zelvo_style.h"
#include "helpers/about/about_documents.h"
#include "helpers/announcements/announcement_helper.h"
#include "helpers/software_update/update_software_helper.h"
#include "update_notice_test_support.h"
#include "widgets/style/card_style.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_pages.h"
#include "widgets/util/helper/helper_rich_text_view.h"
#include "widgets/zelvo_header_label.h"

namespace update_notice_test {

// The title carries markup to prove that it is shown literally, while the body's markup is
// rendered. The store holds the release at 0 and the message at 1, as the two isRead checks rely
// on.
TEST_F(UpdateNoticeTest, TheInboxOpensAMessageAsEscapedTextAndTheReleaseNotice)
{
    ReleaseMessage message;
    message.title = QStringLiteral("<b>Service</b> window");
    message.subtitle = QStringLiteral("Sunday");
    message.content = QStringLiteral("<p>The portal is <i>down</i> for an hour.<img src=\"qrc:/icons/x.png\"></p>");
    NotificationFeed feed;
    feed.releases[v260] = release("https://example.test/2.6", "<p>notes</p>");
    feed.messages.push_back(message);
    monitor.setFeed(feed);
    // No events are processed between setFeed and this check, so the feed has to reach the store
    // within the call. The row loop's bound of 2 rests on this count.
    ASSERT_EQ(announcements.count(), 2);

    AnnouncementHelper helper(&announcements, nullptr, &host);
    helper.show();
    EXPECT_EQ(helper.currentPageId(), AnnouncementHelper::INBOX_PAGE);
    EXPECT_EQ(helper.messagePage(), nullptr) << "made when first needed";
    int messageRow = -1;
    for (int row = 0; row < 2; ++row) {
        if (helper.inboxPage()->view()->model()->index(row, 0).data().toString() == message.title)
            messageRow = row;
    }
    // Stops here when the title is missing: with -1, the later 1 - messageRow would ask for row 2
    // of a two-row inbox.
    ASSERT_NE(messageRow, -1);
    kit_test::saveWidgetPicture(&host, QStringLiteral("announcement_inbox"), QStringLiteral("default"));
    helper.openRow(messageRow);
    EXPECT_EQ(helper.currentPageId(), AnnouncementHelper::MESSAGE_PAGE);
    ReleaseMessagePage* page = helper.messagePage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->header()->titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(page->header()->titleLabel()->text(), message.title);
    EXPECT_EQ(page->header()->subtitleLabel()->text(), message.subtitle);
    QTextBrowser* body = page->textView()->browser();
    // Compares only the start because an image leaves an object replacement character in the plain
    // text after the sentence.
    EXPECT_TRUE(body->toPlainText().startsWith(QStringLiteral("The portal is down for an hour."))) << body->toPlainText().toStdString();
    // Rendering the browser makes it request the image, so the refused list is read only
    // afterwards.
    body->grab();
    EXPECT_FALSE(page->closedDocument().refused.isEmpty()) << "the picture was asked for, and refused";
    EXPECT_TRUE(announcements.isRead(announcements.at(1)->key()));
    helper.backButton()->click();
    // With two rows, 1 - messageRow is the other one: 0 gives 1, and 1 gives 0.
    helper.openRow(1 - messageRow);
    EXPECT_EQ(helper.currentPageId(), AnnouncementHelper::RELEASE_DETAILS_PAGE) << "one release opens on its page";
    EXPECT_FALSE(helper.hasPage(AnnouncementHelper::RELEASES_PAGE));
    EXPECT_TRUE(announcements.isRead(announcements.at(0)->key()));
}

namespace {

// A notification of a kind the inbox has no page for.
class PlainAnnouncement : public Announcement
{
public:
    // The function-local static is made once per run, so every instance reports the same kind, and
    // a freshly created UUID matches no kind the helper knows.
    static const QUuid& plainKind()
    {
        static const QUuid kind = QUuid::createUuid();
        return kind;
    }
    const QUuid& kind() const override { return plainKind(); }
    const QByteArray& digest() const override { return m_digest; }
    QString title() const override { return QStringLiteral("Plain"); }
    QString subtitle() const override { return QString(); }
    int64_t snoozeDuration() const override { return 0; }
    Priority priority() const override { return Normal; }
    bool isSticky() const override { return false; }

private:
    // Held as a member because digest() returns a reference, which must stay valid after the call.
    QByteArray m_digest = QByteArrayLiteral("plain");
};

// Leaving out the priority gives 0, an ordinary message; the tests pass 1 for one whose row must
// carry the coloured tag.
ReleaseMessage feedMessage(const char* title, const char* subtitle, const char* html, int priority = 0)
{
    ReleaseMessage message;
    message.title = QString::fromUtf8(title);
    message.subtitle = QString::fromUtf8(subtitle);
    message.content = QString::fromUtf8(html);
    message.priority = priority;
    return message;
}

// The inbox row whose title is the text given; -1 for none.
int inboxRow(AnnouncementHelper& helper, const QString& title)
{
    QAbstractItemModel* model = helper.inboxPage()->view()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        // Compares the display text and returns the first match, so titles within one test have to
        // differ.
        if (model->index(row, 0).data().toString() == title)
            return row;
    }
    return -1;
}

} // namespace

TEST_F(UpdateNoticeTest, InboxRowsAreBoldWhileUnreadMarkedWhenImportantAndShowTheirSecondText)
{
    NotificationFeed feed;
    feed.messages = {feedMessage("Quiet", "", "<p>a</p>"), feedMessage("Urgent", "Read me", "<p>b</p>", 1)};
    monitor.setFeed(feed);
    // Reads the first entry, Quiet, before the helper exists, so that its row starts out plain
    // while Urgent stays unread and bold.
    announcements.markRead(announcements.at(0)->key());
    AnnouncementHelper helper(&announcements, nullptr, &host);
    helper.show();
    EXPECT_EQ(helper.inboxPage()->header()->titleLabel()->text(), QStringLiteral("Inbox"));
    EXPECT_EQ(helper.titleLabel()->text(), QStringLiteral("Notifications"));
    const struct
    {
        const char* title;
        bool bold;
        bool marked;
        const char* second;
    } rows[] = {{"Quiet", false, false, ""}, {"Urgent", true, true, "Read me"}};
    QListView* view = helper.inboxPage()->view();
    for (const auto& row : rows) {
        const int at = inboxRow(helper, QString::fromUtf8(row.title));
        ASSERT_NE(at, -1) << row.title;
        // The delegate is asked for its card directly, without painting. The option needs the
        // view's font, palette and state as well as the row's own rectangle, as it would have in a
        // real paint.
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.rect = view->visualRect(view->model()->index(at, 0));
        const CardStyle card = helper.inboxPage()->delegate()->rowOptions(option, view->model()->index(at, 0));
        // Both sides are booleans, so this fails for a read row in bold as well as for an unread
        // row that is not.
        EXPECT_EQ(card.titleFont.weight() == QFont::Bold, row.bold) << row.title;
        EXPECT_EQ(card.has(CardStyle::LeftColourTag), row.marked) << row.title;
        if (row.marked) {
            EXPECT_EQ(card.leftBrush.color(), ZelvoStyle::colour(ZelvoStyle::Negative));
        }
        EXPECT_EQ(card.subtitle, QString::fromUtf8(row.second));
        // Tests the first character: an empty string starts with the terminator and gives false,
        // so Quiet must not be laid out with a second line.
        EXPECT_EQ(card.has(CardStyle::DetailedText), *row.second != 0) << row.title;
        EXPECT_TRUE(card.has(CardStyle::Arrow));
    }
}

TEST_F(UpdateNoticeTest, TheMessagePageIsMadeOnceAndShowsEachMessageInTurn)
{
    NotificationFeed feed;
    feed.messages = {feedMessage("First", "one", "<p>First body</p>"), feedMessage("Second", "two", "<p>Second body</p>")};
    monitor.setFeed(feed);
    AnnouncementHelper helper(&announcements, nullptr, &host);
    helper.show();
    helper.openRow(inboxRow(helper, QStringLiteral("First")));
    ReleaseMessagePage* page = helper.messagePage();
    ASSERT_NE(page, nullptr);
    QTextDocument* shown = page->textView()->browser()->document();
    // The browser shows the very document the page owns, so text written through page->document()
    // is what the user would see. The marker check depends on that.
    EXPECT_EQ(shown, page->document());
    // The same message again: the page and its text stay as they are.
    page->document()->setPlainText(QStringLiteral("marker"));
    helper.backButton()->click();
    helper.openRow(inboxRow(helper, QStringLiteral("First")));
    EXPECT_EQ(helper.messagePage(), page);
    EXPECT_EQ(page->document()->toPlainText(), QStringLiteral("marker")) << "not loaded again";
    helper.backButton()->click();
    helper.openRow(inboxRow(helper, QStringLiteral("Second")));
    EXPECT_EQ(helper.messagePage(), page);
    EXPECT_EQ(helper.currentPageId(), AnnouncementHelper::MESSAGE_PAGE);
    EXPECT_EQ(page->textView()->browser()->toPlainText(), QStringLiteral("Second body"));
    EXPECT_EQ(page->header()->titleLabel()->text(), QStringLiteral("Second"));
    EXPECT_EQ(page->header()->subtitleLabel()->text(), QStringLiteral("two"));
    // A null announcement empties the page, both its text and its title.
    page->setAnnouncement(nullptr);
    EXPECT_TRUE(page->document()->isEmpty());
    EXPECT_TRUE(page->title().isEmpty());
    // Closed with the focus in the text: the page's document goes before its view, which
    // must not touch it on the way out.
    page->textView()->browser()->setFocus();
    // Delivers the events pending from the focus change before the helper is destroyed at the end
    // of the scope.
    QCoreApplication::processEvents();
}

// Two releases share one notice, which opens the list instead of a details page. With the release
// notes and the plain notification that makes three entries from three sources.
TEST_F(UpdateNoticeTest, EachKindOfNotificationOpensItsPageAndIsMarkedRead)
{
    NotificationFeed feed;
    feed.releases[v260] = release("https://example.test/2.6");
    feed.releases[SoftwareVersion(2, 4, 3)] = release("https://example.test/2.4.3");
    monitor.setFeed(feed);
    ASSERT_EQ(monitor.availableReleases().size(), 2u);
    // Declared before the documents and the helper, so the folder is removed only after both are
    // destroyed.
    QTemporaryDir install;
    QFile notes(install.filePath(QStringLiteral("readme.html")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("<h2>Release notes body</h2>");
    // Closing flushes the buffered text, so a later reader of the file gets all of it.
    notes.close();
    AboutDocuments documents(&announcements, install.path());
    announcements.mergeFeed(std::make_unique<PlainAnnouncement>());
    ASSERT_EQ(announcements.count(), 3);

    const struct
    {
        QString title;
        // An empty optional stands for a notification without a page: the helper must stay on the
        // inbox and still mark it read.
        std::optional<HelperPageId> page;
    } rows[] = {
        {announcements.at(0)->title(), AnnouncementHelper::RELEASES_PAGE},
        {QStringLiteral("Release notes"), AnnouncementHelper::RELEASE_NOTES_PAGE},
        {QStringLiteral("Plain"), std::nullopt},
    };
    AnnouncementHelper helper(&announcements, &documents, &host);
    helper.show();
    for (const auto& row : rows) {
        // The previous row may have left another page open, so each pass starts again from the
        // inbox.
        helper.showPage(AnnouncementHelper::INBOX_PAGE);
        const int at = inboxRow(helper, row.title);
        ASSERT_NE(at, -1) << row.title.toStdString();
        const QModelIndex index = helper.inboxPage()->view()->model()->index(at, 0);
        const auto key = index.data(AnnouncementModel::KeyRole).value<Announcement::Key>();
        EXPECT_FALSE(announcements.isRead(key));
        QListView* view = helper.inboxPage()->view();
        // Item views take mouse input on their viewport, and visualRect is in viewport
        // coordinates, so its centre lands on the row.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        EXPECT_EQ(helper.currentPageId(), row.page ? *row.page : AnnouncementHelper::INBOX_PAGE) << row.title.toStdString();
        EXPECT_TRUE(announcements.isRead(key)) << row.title.toStdString();
    }
    // The cast is unchecked; it relies on the loop above having opened this page.
    auto* notesPage = static_cast<HelperDocumentPage*>(helper.page(AnnouncementHelper::RELEASE_NOTES_PAGE));
    EXPECT_EQ(notesPage->textView()->browser()->toPlainText(), QStringLiteral("Release notes body"));
    // From the list of releases, one opens on its details page.
    auto* list = static_cast<AvailableSoftwareReleasesPage*>(helper.page(AnnouncementHelper::RELEASES_PAGE));
    helper.showPage(AnnouncementHelper::RELEASES_PAGE);
    list->button(AvailableSoftwareReleasesPage::packVersion(v260))->click();
    EXPECT_EQ(helper.currentPageId(), AnnouncementHelper::RELEASE_DETAILS_PAGE);
    EXPECT_EQ(static_cast<SoftwareReleaseDetailsPage*>(helper.page(AnnouncementHelper::RELEASE_DETAILS_PAGE))->release(), v260);

    // A row whose notification has gone does nothing.
    helper.showPage(AnnouncementHelper::INBOX_PAGE);
    // The index comes from a separate model, which works because the notification is identified by
    // the key under KeyRole. A new UUID guarantees that no stored entry matches.
    QStandardItemModel stale;
    auto* item = new QStandardItem(QStringLiteral("Gone"));
    item->setData(QVariant::fromValue(Announcement::Key{QUuid::createUuid(), QByteArrayLiteral("x")}),
                  AnnouncementModel::KeyRole);
    // The model takes ownership of the item and deletes it.
    stale.appendRow(item);
    helper.onItemClicked(stale.index(0, 0));
    EXPECT_EQ(helper.currentPageId(), AnnouncementHelper::INBOX_PAGE);
}

} // namespace update_notice_test
