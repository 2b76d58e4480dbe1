/*
 * Checks the update notice from the release feed to the opened link. Tests put releases into the
 * monitor with offer() or setFeed() and then build an UpdateSoftwareHelper over it, which picks
 * its first page from what is available: details for a single release, a list for several. The
 * remaining tests cover how versions are packed into the integers that key the list's buttons, and
 * how text from the feed is kept from loading resources or opening anything but https links. A
 * UrlOpenRecorder catches the addresses that would otherwise reach the desktop.
 */
#include <gtest/gtest.h>

#include <QtGui/QTextCharFormat>
#include <QtGui/QTextCursor>
#include <QtWidgets/QLabel>

#include "helpers/software_update/update_software_helper.h"
#include "update_notice_test_support.h"
#include "url_open_recorder.h"
#include "widgets/feed/feed_text_browser.h"
#include "widgets/style/card_style.h"
#include "widgets/util/helper/card_widgets.h"

namespace update_notice_test {

TEST_F(UpdateNoticeTest, OneOfferedReleaseOpensOnItsDetailsWithOnlyClose)
{
    offer({{v260, release("https://example.test/download", "<p>Faster <b>plans</b></p>")}});
    UpdateSoftwareHelper helper(&monitor, &host);
    helper.show();
    // With one release the list page is not added at all, so Back has nowhere to lead and stays
    // hidden.
    EXPECT_FALSE(helper.hasPage(0));
    EXPECT_EQ(helper.currentPageId(), 1);
    EXPECT_TRUE(shown(helper.finishButton()));
    EXPECT_EQ(helper.finishButton()->text(), QStringLiteral("Close"));
    EXPECT_FALSE(shown(helper.backButton()));
    EXPECT_EQ(helper.titleLabel()->text(), QStringLiteral("Update Vantix"));
    SoftwareReleaseDetailsPage* details = helper.detailsPage();
    EXPECT_EQ(details->titleLabel()->text(), QStringLiteral("2.6.0 is available to download"));
    EXPECT_EQ(details->linkLabel()->text(),
              QStringLiteral("<a href=\"https://example.test/download\">https://example.test/download</a>"));
    EXPECT_EQ(details->notesView()->toPlainText(), QStringLiteral("Faster plans")) << "the notes are shown as HTML";
    QTextCursor cursor(details->notesView()->document());
    // charFormat() describes the character before the cursor, so at the end it is that of the last
    // letter of "plans". Bold there proves the b tag was interpreted and not merely stripped.
    cursor.movePosition(QTextCursor::End);
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
    kit_test::saveWidgetPicture(&host, QStringLiteral("update_notice_single"), QStringLiteral("default"));
}

TEST_F(UpdateNoticeTest, SeveralReleasesOpenOnTheListAndBackReturnsToIt)
{
    offer({{v260, release("https://example.test/2.6")}, {beta, release("https://example.test/beta")}});
    // Two offered with the beta preference off is impossible from a feed: give both by hand.
    ASSERT_EQ(monitor.availableReleases().size(), 1u);
    // The beta is filtered out above, leaving one release. 2.6.0 and 2.4.3 both pass the filter,
    // so this feed gives the two that the list page needs.
    NotificationFeed feed;
    feed.releases[v260] = release("https://example.test/2.6");
    feed.releases[SoftwareVersion(2, 4, 3)] = release("https://example.test/2.4.3");
    monitor.setFeed(feed);
    ASSERT_EQ(monitor.availableReleases().size(), 2u);

    UpdateSoftwareHelper helper(&monitor, &host);
    helper.show();
    ASSERT_EQ(helper.currentPageId(), 0);
    auto* list = qobject_cast<AvailableSoftwareReleasesPage*>(helper.page(0));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    // The list's buttons are looked up by packed version, so the test finds the row without
    // relying on its position.
    CardButton* newest = list->button(AvailableSoftwareReleasesPage::packVersion(v260));
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->text(), QStringLiteral("2.6.0"));
    EXPECT_TRUE(newest->cardStyle().flags & CardStyle::Arrow);
    EXPECT_FALSE(shown(helper.backButton()));
    newest->click();
    EXPECT_EQ(helper.currentPageId(), 1);
    EXPECT_EQ(helper.detailsPage()->release(), v260);
    EXPECT_TRUE(shown(helper.backButton()));
    EXPECT_TRUE(shown(helper.finishButton()));
    helper.backButton()->click();
    EXPECT_EQ(helper.currentPageId(), 0);
}

TEST_F(UpdateNoticeTest, VersionsPackIntoOneIntegerAndBack)
{
    const SoftwareVersion rc2(2, 5, 0, SoftwareVersion::ReleaseCandidate | 2);
    EXPECT_EQ(AvailableSoftwareReleasesPage::packVersion(rc2), 33882178u);
    // The same number in hexadecimal shows the layout, one byte for each part: 02, 05 and 00 for
    // 2.5.0, then 42 for ReleaseCandidate | 2. The layout must stay reversible, since
    // unpackVersion() has to rebuild the version from it.
    EXPECT_EQ(AvailableSoftwareReleasesPage::packVersion(rc2), 0x02050042u);
    EXPECT_EQ(AvailableSoftwareReleasesPage::unpackVersion(33882178u), rc2);
    EXPECT_EQ(AvailableSoftwareReleasesPage::unpackVersion(AvailableSoftwareReleasesPage::packVersion(beta)), beta);
}

TEST_F(UpdateNoticeTest, TheDownloadLinkIsOneEscapedAnchorOpenedOnlyWhenItIsHttps)
{
    // One download address from the feed, and whether activating its link may open it.
    struct Row
    {
        const char* page;
        bool opened;
    };
    // The second address holds a quote and angle brackets, which would end the href and start an
    // img tag if put into the label unescaped. It is still https, so it must open as a single
    // link. The last three differ in scheme and are refused.
    const Row rows[] = {
        {"https://example.test/Neue Version/größer", true},
        {"https://example.test/a\"><img src=\"https://tracker.test/x.png\">", true},
        {"http://example.test/plain", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
    };
    for (const Row& row : rows) {
        // The recorder covers the refused schemes as well, so a wrongly opened address would be
        // counted. A new one for each row starts the count from zero.
        UrlOpenRecorder recorder({QStringLiteral("https"), QStringLiteral("http"), QStringLiteral("file"),
                                  QStringLiteral("javascript")});
        offer({{v260, release(row.page)}});
        UpdateSoftwareHelper helper(&monitor, &host);
        QLabel* link = helper.detailsPage()->linkLabel();
        // Read back from the monitor, because passing through QUrl can change how characters are
        // written compared with row.page.
        const QString address = monitor.downloadPage(v260).toString();
        EXPECT_FALSE(link->text().contains(QLatin1String("<img"))) << row.page;
        // With this off, QLabel emits linkActivated and opens nothing itself, which leaves the
        // decision to the connected code.
        EXPECT_FALSE(link->openExternalLinks());
        // An address that is not opened is no link: the label says why instead.
        if (row.opened) {
            EXPECT_EQ(link->textFormat(), Qt::RichText);
            EXPECT_EQ(link->text(), QStringLiteral("<a href=\"%1\">%1</a>").arg(address.toHtmlEscaped())) << row.page;
        } else {
            EXPECT_EQ(link->textFormat(), Qt::PlainText) << row.page;
            EXPECT_TRUE(link->text().contains(QLatin1String("not secure (https)"))) << row.page;
            EXPECT_FALSE(link->text().contains(address)) << row.page;
        }
        // Emitted for refused rows too, although their label has no link: the scheme must be
        // checked on activation and not only when the text is built.
        emit link->linkActivated(address);
        EXPECT_EQ(recorder.opened.size(), row.opened ? 1 : 0) << row.page;
    }
}

TEST_F(UpdateNoticeTest, FeedHtmlLoadsNoResourceAndOpensOnlyHttpsLinks)
{
    UrlOpenRecorder recorder({QStringLiteral("https"), QStringLiteral("http")});
    offer({{v260, release("https://example.test/",
                          "<p>Notes<img src=\"https://tracker.test/pixel.png\"></p>"
                          "<link rel=\"stylesheet\" href=\"https://tracker.test/s.css\">"
                          "<a href=\"http://example.test/\">plain</a> <a href=\"https://example.test/more\">more</a>")}});
    UpdateSoftwareHelper helper(&monitor, &host);
    helper.show();
    FeedTextBrowser* notes = helper.detailsPage()->notesView();
    // Rendering the view forces the document to be laid out, and that is when it asks for its
    // pictures.
    notes->grab();
    EXPECT_FALSE(notes->refusedResources().isEmpty()) << "the picture was asked for, and refused";
    for (const QUrl& refused : notes->refusedResources())
        EXPECT_TRUE(notes->loadResource(QTextDocument::ImageResource, refused).isNull());
    // QTextBrowser would otherwise navigate to a clicked link itself; with this off it only emits
    // anchorClicked.
    EXPECT_FALSE(notes->openLinks());
    emit notes->anchorClicked(QUrl(QStringLiteral("http://example.test/")));
    EXPECT_TRUE(recorder.opened.isEmpty());
    emit notes->anchorClicked(QUrl(QStringLiteral("https://example.test/more")));
    EXPECT_EQ(recorder.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.test/more"))});
    // QUrl lowercases the scheme while parsing, so "HTTPS" passes as https. The return value tells
    // whether the link was accepted.
    EXPECT_TRUE(openFeedLink(QUrl(QStringLiteral("HTTPS://example.test/"))));
    EXPECT_FALSE(openFeedLink(QUrl(QStringLiteral("mailto:someone@example.test"))));
}

} // namespace update_notice_test
