/*
 * Drives the help centre against real HTML files in a temporary folder tree, so link following,
 * page refusal and history run through actual file lookups. The fixture writes a program folder
 * with help pages and one page outside it, then shows a host window that the helpers take as
 * parent. Most tests build a HelpCenterHelper directly and press its buttons or emit its browser's
 * signals. The last two also use HelpCenter, which owns the action, the context stack and the
 * guard against a second opening. Where a call blocks on a dialog, a zero timer is queued
 * beforehand to answer it from inside.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtTest/QTest>

#include "appengine/help_center.h"
#include "helpers/help_center/help_center_helper.h"
#include "kit_test_support.h"
#include "url_open_recorder.h"
#include "widgets/overlay/zelvo_message_overlay_dialog.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/zelvo_header_label.h"
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QDialogButtonBox>

namespace help_center_test {

// The parent folders are made first because QFile::open creates a file but no directories.
// ASSERT_TRUE returns from this function alone, so after a failed open the calling test still runs
// on.
void write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// A program folder of its own with a help folder beside it, and a second folder outside.
class HelpCenterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app = root.filePath(QStringLiteral("bin"));
        QDir().mkpath(app);
        // The outside links climb two levels: from bin/help, "../../outside/secret.htm" resolves
        // to outside/secret.htm under the temporary root. That page is written below, so a refusal
        // to show it cannot come from a missing file.
        write(app + QStringLiteral("/help/Default.htm"),
              "<h1>Home</h1><a href=\"second.htm\">next</a> <a href=\"https://example.test/web\">web</a> "
              "<a href=\"../../outside/secret.htm\">outside</a> <img src=\"pic.png\"> <img src=\"../../outside/p.png\">");
        write(app + QStringLiteral("/help/second.htm"), "<h1>Second</h1>");
        write(root.filePath(QStringLiteral("outside/secret.htm")), "<h1>Secret</h1>");
        host.resize(760, 560);
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs against a
        // host that did not become active.
        ASSERT_TRUE(kit_test::showActive(&host));
    }

    QString helpFolder() const { return HelpCenter::helpFolder(app); }
    // The h1 is a text block of its own and toPlainText puts a newline between blocks, so the
    // first line is the heading. An empty document gives an empty string.
    static QString heading(HelpCenterHelper& helper)
    {
        return helper.articlePage()->browser()->toPlainText().section(QLatin1Char('\n'), 0, 0);
    }
    // Asks whether the button would be visible once its window is, so the answer reflects what the
    // page hides and not whether the window is on screen.
    static bool shown(QPushButton* button) { return button->isVisibleTo(button->window()); }

    // Deletes the whole tree when destroyed. Members go in reverse order, so the host window is
    // gone before the files are.
    QTemporaryDir root;
    QString app;
    QWidget host;
};


TEST_F(HelpCenterTest, TheHelpFolderIsFoundBesideTheProgramOrOneLevelUpButNeverInTheCurrentFolder)
{
    // The expected path is canonical because the temporary directory may be reached through a
    // symbolic link, and a plain string comparison would then fail.
    EXPECT_EQ(helpFolder(), QDir(app + QStringLiteral("/help")).canonicalPath());
    EXPECT_EQ(HelpCenter::homeUrl(helpFolder()),
              QUrl::fromLocalFile(QDir(app + QStringLiteral("/help")).canonicalPath() + QStringLiteral("/Default.htm")));
    // bin/tools has no help folder but its parent bin does, so the lookup must yield the same
    // folder as for bin itself.
    const QString nested = root.filePath(QStringLiteral("bin/tools"));
    QDir().mkpath(nested);
    EXPECT_EQ(HelpCenter::helpFolder(nested), helpFolder()) << "one level up";

    // A program without help, started in a folder that has one: no home document at all.
    const QString bare = root.filePath(QStringLiteral("elsewhere/deep/bin"));
    QDir().mkpath(bare);
    // The current folder belongs to the whole process. It is put back at the end so that later
    // tests resolve relative paths as before.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(app));
    EXPECT_TRUE(HelpCenter::helpFolder(bare).isEmpty());
    EXPECT_TRUE(HelpCenter::homeUrl(HelpCenter::helpFolder(bare)).isEmpty());
    HelpCenterHelper helper(HelpServices(HelpServices::Members{}), nullptr, &host, HelpCenter::helpFolder(bare));
    EXPECT_TRUE(helper.initialise());
    // With bin as the current folder this relative address would match the existing
    // bin/help/Default.htm. An empty browser therefore shows that relative addresses are not
    // resolved against the current folder.
    helper.articlePage()->setSource(QUrl(QStringLiteral("help/Default.htm")));
    EXPECT_TRUE(helper.articlePage()->browser()->toPlainText().isEmpty()) << "nothing from the current folder";
    ASSERT_TRUE(QDir::setCurrent(previous));
}

TEST_F(HelpCenterTest, BrowsingShowsTheHomeDocumentWithBackCloseAndHomeAndBackWalksTheArticleHistoryFirst)
{
    HelpCenterHelper helper(HelpServices(HelpServices::Members{}), nullptr, &host, helpFolder());
    helper.show();
    EXPECT_EQ(helper.currentPageId(), HelpCenterHelper::HOME_PAGE);
    EXPECT_EQ(helper.titleLabel()->text(), QStringLiteral("Help Center"));
    EXPECT_EQ(helper.finishButton()->text(), QStringLiteral("Close"));
    EXPECT_FALSE(shown(helper.backButton()));
    EXPECT_EQ(helper.homePage()->browseButton()->text(), QStringLiteral("Browse the documentation"));
    kit_test::saveWidgetPicture(&host, QStringLiteral("help_centre_home"), QStringLiteral("default"));

    helper.homePage()->browseButton()->click();
    EXPECT_EQ(helper.currentPageId(), HelpCenterHelper::ARTICLE_PAGE);
    EXPECT_EQ(heading(helper), QStringLiteral("Home"));
    EXPECT_TRUE(shown(helper.backButton()));
    EXPECT_TRUE(shown(helper.finishButton()));
    EXPECT_TRUE(shown(helper.homeButton()));
    kit_test::saveWidgetPicture(&host, QStringLiteral("help_centre_article"), QStringLiteral("default"));

    // Emitting the signal takes the same route as a click on the link, without having to find the
    // link's position on screen.
    emit helper.articlePage()->browser()->anchorClicked(QUrl(QStringLiteral("second.htm")));
    EXPECT_EQ(heading(helper), QStringLiteral("Second"));
    // The state reads 1 once a link has been followed, 2 after going back from it, and 0 when
    // there is no history.
    EXPECT_EQ(helper.articlePage()->historyState(), 1);
    helper.backButton()->click();
    EXPECT_EQ(helper.currentPageId(), HelpCenterHelper::ARTICLE_PAGE) << "Back goes through the article history first";
    EXPECT_EQ(heading(helper), QStringLiteral("Home"));
    EXPECT_EQ(helper.articlePage()->historyState(), 2);
    // The article history has nothing earlier left, so this second press leaves the article page
    // for the home page.
    helper.backButton()->click();
    EXPECT_EQ(helper.currentPageId(), HelpCenterHelper::HOME_PAGE);
}

TEST_F(HelpCenterTest, OnlyHelpFolderPagesAndPicturesAreShownAndWebLinksGoToTheBrowser)
{
    // The file scheme is listed too, so the later check for an empty record also covers an outside
    // page handed on as a file address.
    UrlOpenRecorder recorder({QStringLiteral("https"), QStringLiteral("http"), QStringLiteral("file")});
    HelpCenterHelper helper(HelpServices(HelpServices::Members{}), nullptr, &host, helpFolder());
    helper.showHomeDocument();
    HelpTextBrowser* browser = helper.articlePage()->browser();
    const QUrl home = browser->source();
    emit browser->anchorClicked(QUrl(QStringLiteral("../../outside/secret.htm")));
    EXPECT_EQ(browser->source(), home) << "a page outside the help folder is not followed";
    // Covers the second way in: an absolute address set directly on the page, without passing
    // through the link handler.
    helper.articlePage()->setSource(QUrl::fromLocalFile(root.filePath(QStringLiteral("outside/secret.htm"))));
    EXPECT_EQ(heading(helper), QStringLiteral("Home"));
    EXPECT_TRUE(browser->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("../../outside/p.png"))).isNull());
    // The same call succeeds for a page inside the folder, so the null result above is not just
    // loadResource failing for everything.
    EXPECT_FALSE(browser->loadResource(QTextDocument::HtmlResource, QUrl(QStringLiteral("second.htm"))).isNull());
    EXPECT_TRUE(recorder.opened.isEmpty()) << "nothing outside is opened either";
    emit browser->anchorClicked(QUrl(QStringLiteral("https://example.test/web")));
    EXPECT_EQ(recorder.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.test/web"))});
    EXPECT_EQ(browser->source(), home);
}

TEST_F(HelpCenterTest, InitialisingLoadsTheHomeDocumentWithoutHistory)
{
    HelpCenterHelper helper(HelpServices(HelpServices::Members{}), nullptr, &host, helpFolder());
    // Construction loads nothing; the home document arrives with initialise(), which counts as a
    // starting point and not as a step in the history.
    EXPECT_TRUE(helper.articlePage()->source().isEmpty());
    EXPECT_TRUE(helper.initialise());
    EXPECT_EQ(heading(helper), QStringLiteral("Home"));
    EXPECT_EQ(helper.articlePage()->historyState(), 0);
}

TEST_F(HelpCenterTest, TheWalkthroughsPageAsksBeforeResettingAndTheActionIsOffUntilTheWindowOffersIt)
{
    HelpCenterHelper helper(HelpServices(HelpServices::Members{}), nullptr, &host, helpFolder());
    helper.show();
    helper.homePage()->walkthroughsButton()->click();
    EXPECT_EQ(helper.currentPageId(), HelpCenterHelper::WALKTHROUGHS_PAGE);
    EXPECT_TRUE(shown(helper.backButton()));
    WalkthroughsPage* page = helper.walkthroughsPage();
    EXPECT_EQ(page->resetButton()->text(), QStringLiteral("Reset all walkthroughs"));
    // Answered with Cancel, then closed without a choice: both end the question, and
    // without walkthrough settings there is nothing that could be reset.
    QStringList asked;
    for (bool cancel : {true, false}) {
        // Queued before resetWalkthroughs() because that call does not return until the question
        // is closed. The timer fires while it waits and plays the user. An ASSERT in here leaves
        // the lambda, not the test.
        QTimer::singleShot(0, &host, [this, cancel, &asked] {
            auto* dialog = host.findChild<ZelvoMessageOverlayDialog*>();
            ASSERT_NE(dialog, nullptr);
            asked << dialog->header()->titleLabel()->text();
            QStringList buttons;
            for (QAbstractButton* button : dialog->buttonBox()->buttons())
                buttons << button->text();
            EXPECT_EQ(buttons.size(), 2);
            EXPECT_TRUE(buttons.contains(QStringLiteral("Cancel")) && buttons.contains(QStringLiteral("Reset")));
            for (QAbstractButton* button : dialog->buttonBox()->buttons()) {
                if (cancel && button->text() == QStringLiteral("Cancel"))
                    button->click();
            }
            if (!cancel)
                dialog->hide();
        });
        page->resetWalkthroughs();
    }
    // Two equal entries, one for each pass of the loop: the question came up again after being
    // cancelled.
    EXPECT_EQ(asked, QStringList(2, QStringLiteral("Do you want to reset all of the walkthrough triggers?")));

    HelpCenter centre(nullptr);
    EXPECT_FALSE(centre.action()->isEnabled());
    EXPECT_FALSE(centre.action()->isVisible());
    // HelpContents is a standard key that differs by platform, so the test compares with the enum
    // and not with a fixed key.
    EXPECT_EQ(centre.action()->shortcut(), QKeySequence(QKeySequence::HelpContents));
    EXPECT_EQ(centre.action()->text(), QStringLiteral("Help Center"));
    // Popping an empty stack must be harmless. Afterwards the last context pushed is the first
    // removed, which leaves "scene_editor".
    centre.popContext();
    EXPECT_TRUE(centre.contexts().isEmpty());
    centre.pushContext(QStringLiteral("scene_editor"));
    centre.pushContext(QStringLiteral("other"));
    centre.popContext();
    EXPECT_EQ(centre.contexts(), QStringList{QStringLiteral("scene_editor")});
}

TEST_F(HelpCenterTest, ASecondOpeningFromInsideTheDialogDoesNothingAndTheFocusComesBack)
{
    auto* entry = new QLineEdit(&host);
    entry->show();
    entry->setFocus();
    // Focus is granted by the window system some time after setFocus(), hence the wait of up to
    // two seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return entry->hasFocus(); }, 2000));
    // The help centre over no services: the documents alone.
    HelpCenter centre(
        [](const QUrl& address) { openHelpCentre(HelpServices(HelpServices::Members{}), nullptr, address); });
    int inside = 0;
    // openHelp() blocks while the dialog is open, so the checks from inside must be queued before
    // it is called.
    QTimer::singleShot(0, &host, [&] {
        EXPECT_TRUE(centre.isBusy());
        centre.openHelp(); // returns at once
        ++inside;
        // The helper may be a window of its own or a child of the host, so both places are
        // searched. If it were not rejected, the outer openHelp() would never return.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* helper = qobject_cast<HelpCenterHelper*>(widget))
                helper->reject();
        }
        for (QWidget* widget : host.findChildren<HelpCenterHelper*>())
            static_cast<HelpCenterHelper*>(widget)->reject();
    });
    centre.openHelp();
    EXPECT_EQ(inside, 1);
    EXPECT_FALSE(centre.isBusy());
    // focusWidget() is the child the host remembers, even while its window is inactive. hasFocus()
    // also needs an active window, so the host is activated before that is checked.
    EXPECT_EQ(host.focusWidget(), entry);
    host.activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return entry->hasFocus(); }, 2000));
}

} // namespace help_center_test
