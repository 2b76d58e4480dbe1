/*
 * Checks the About dialog and the documents it shows, from the files in an installation folder to
 * the buttons a user clicks. The tests build a scratch installation, hand its program folder to
 * AboutDocuments, and give those documents together with a flavour to an AboutHelper whose parent
 * is a shown host window. Documents and flavour are declared ahead of the helper, so they outlive
 * it. Stored announcements live in QSettings, which outlasts a single test, so the fixture removes
 * that group before and after each one.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtGui/QAction>
#include <QtGui/QPalette>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QToolButton>
#include <QtTest/QTest>

#include "appengine/feed/announcement.h"
#include "appengine/feed/announcement_database.h"
#include "appengine/orvane_flavour_definition.h"
#include "helpers/about/about_documents.h"
#include "helpers/about/about_helper.h"
#include "kit_test_support.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "project/build_info.h"
#include "url_open_recorder.h"
#include "widgets/svg_view.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_pages.h"
#include "widgets/util/helper/helper_rich_text_view.h"
#include "widgets/zelvo_header_label.h"

namespace about_helper_test {

// Where a table row puts an installed document, relative to the program folder. Failure messages
// print the values as numbers, so "1/0" means notes Beside and features Nowhere.
enum Place
{
    Nowhere,
    Beside,
    OneUp,
};

// Creates the parent folders first, because QFile::open makes no directories; if that fails, the
// open fails and the result is false. A short write counts as a failure too.
bool writeAboutFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Without QIODevice::Text the bytes reach the disk unchanged, which the licence test needs for
    // its mix of CR LF and LF.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// An installation in a scratch folder: the program's folder is "<scratch>/bin".
class AboutInstall
{
public:
    // The program folder exists from the start, even in rows that place no file at all.
    AboutInstall() { QDir().mkpath(programFolder()); }
    QString programFolder() const { return m_dir.filePath(QStringLiteral("bin")); }
    // Nowhere writes nothing and still returns true, so a table row can pass its Place straight to
    // ASSERT_TRUE. Beside puts the file into bin, OneUp into the scratch folder that holds bin.
    bool place(const char* name, Place where, const QByteArray& html)
    {
        if (where == Nowhere)
            return true;
        const QString folder = where == Beside ? programFolder() : m_dir.path();
        return writeAboutFile(QDir(folder).filePath(QString::fromLatin1(name)), html);
    }

private:
    // Deletes the folder and its contents on destruction, so an install made inside a loop starts
    // empty in each pass.
    QTemporaryDir m_dir;
};

// An edition whose social links a test chooses.
class LinkedFlavour : public FlavourDefinition
{
public:
    // Just the links vary between tests; the dial properties are the Orvane ones and kind()
    // answers Orvane as well.
    explicit LinkedFlavour(Links links) : FlavourDefinition(new OrvaneRotaryDialProperties, nullptr, std::move(links)) {}
    uint8_t kind() const override { return Orvane; }
    void initialiseGuiFeatures(GuiFeatures&) const override {}
};

class AboutHelperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings().remove(QStringLiteral("Announcements"));
        host.resize(900, 700);
        // A fatal failure in SetUp makes gtest skip the test body, so no test clicks in a window
        // that never came up.
        ASSERT_TRUE(kit_test::showActive(&host));
    }
    void TearDown() override { QSettings().remove(QStringLiteral("Announcements")); }

    AnnouncementDatabase announcements{nullptr};
    // Parent of the helpers. They are locals of the test bodies and die before the fixture, so
    // each one leaves its parent before the host would delete its children.
    QWidget host;
};

TEST_F(AboutHelperTest, InstalledNotesAreFoundBesideTheProgramOrOneFolderUpAndTheReleaseNotesJoinTheInbox)
{
    // The last row, with notes Nowhere and features Beside, shows that the two files are looked up
    // independently: the new features are available while the inbox stays empty.
    const struct
    {
        Place notes;
        Place features;
    } rows[] = {{Nowhere, Nowhere}, {Beside, Nowhere}, {OneUp, OneUp}, {Nowhere, Beside}};
    for (const auto& row : rows) {
        // With a cleared store and a new database in each pass, the count checked below comes from
        // this row's install alone.
        QSettings().remove(QStringLiteral("Announcements"));
        AnnouncementDatabase database(nullptr);
        AboutInstall install;
        ASSERT_TRUE(install.place(AboutDocuments::RELEASE_NOTES_FILE, row.notes, "<h2>Notes</h2>"));
        ASSERT_TRUE(install.place(AboutDocuments::NEW_FEATURES_FILE, row.features, "<h2>New</h2>"));
        // No call here adds the notes to the database; creating the documents object and asking it
        // for its documents is enough for the entry to appear.
        AboutDocuments documents(&database, install.programFolder());
        const std::string where = std::to_string(row.notes) + "/" + std::to_string(row.features);
        EXPECT_EQ(documents.releaseNotes().isAvailable(), row.notes != Nowhere) << where;
        EXPECT_EQ(documents.newFeatures().isAvailable(), row.features != Nowhere) << where;
        EXPECT_EQ(documents.releaseNotes().title(), QStringLiteral("Release notes"));
        EXPECT_EQ(documents.newFeatures().title(),
                  QStringLiteral("What's new in ") + currentSoftwareVersion().format(QStringLiteral("M.m")));
        // The notes appear in the inbox only when there is something to open.
        ASSERT_EQ(database.count(), row.notes != Nowhere ? 1 : 0) << where;
        if (row.notes != Nowhere) {
            // Reached only after a count of 1 was asserted, so at(0) is a real entry and not the
            // null given for an index past the end.
            EXPECT_EQ(database.at(0)->kind(), ReleaseNotesAnnouncement::KIND);
            EXPECT_EQ(documents.releaseNotes().document()->toPlainText(), QStringLiteral("Notes"));
        }
    }
}

TEST_F(AboutHelperTest, TheLicenceTextHasASectionPerResourceWithCrLfAsBreaksAndEscapedText)
{
    QTemporaryDir dir;
    const QString eula = dir.filePath(QStringLiteral("eula.txt"));
    const QString sources = dir.filePath(QStringLiteral("source_licenses.txt"));
    const QString missing = dir.filePath(QStringLiteral("missing.txt"));
    // The mixed line endings matter: a CR LF becomes a break tag while a lone LF stays as it is,
    // and inside a pre element that LF still breaks the line.
    ASSERT_TRUE(writeAboutFile(eula, "First\r\nSecond\nThird"));
    // The angle brackets and the ampersand must come out as entities, or the rich text parser
    // would take the address for a tag.
    ASSERT_TRUE(writeAboutFile(sources, "See <https://www.gnu.org/licenses/> & more\r\n"));
    // The four rows are the combinations of present and missing files. A missing file leaves its
    // section out, but the document stays available, even in the last row where both are missing.
    const struct
    {
        QString eula;
        QString sources;
        bool eulaShown;
        bool sourcesShown;
    } rows[] = {{eula, sources, true, true}, {missing, sources, false, true}, {eula, missing, true, false},
                {missing, missing, false, false}};
    for (const auto& row : rows) {
        LicenceDocument licences(row.eula, row.sources);
        EXPECT_EQ(licences.title(), QStringLiteral("Licences"));
        EXPECT_TRUE(licences.isAvailable());
        const QString html = licences.html();
        // The link names format.css, the resource name under which the palette test later reads
        // the generated style sheet.
        EXPECT_TRUE(html.startsWith(QStringLiteral("<html><head><link rel='stylesheet' type='text/css' href='format.css'>")));
        EXPECT_TRUE(html.endsWith(QStringLiteral("</body></html>")));
        EXPECT_EQ(html.contains(QStringLiteral("<h3>End User Licence Agreement</h3><pre>First<br/>Second\nThird</pre>")),
                  row.eulaShown)
            << html.toStdString();
        EXPECT_EQ(html.contains(QStringLiteral("<h3>Other licences</h3><div>") + AboutDocuments::copyrightNotice() +
                                QStringLiteral("</div><div>Portions of the software are covered under the following "
                                               "licences:</div><pre>See &lt;https://www.gnu.org/licenses/&gt; &amp; "
                                               "more<br/></pre>")),
                  row.sourcesShown)
            << html.toStdString();
        // Escaped, the address in angle brackets stays readable.
        if (row.sourcesShown) {
            EXPECT_TRUE(licences.document()->toPlainText().contains(QStringLiteral("<https://www.gnu.org/licenses/>")));
        }
    }
    // The program's own notices name every library it links.
    const QString shipped = LicenceDocument().document()->toPlainText();
    // The default constructor gets no paths from the test, so this text comes from the sources the
    // class picks itself.
    for (const char* library : {"Qt 6", "FFmpeg", "Lua", "fmt", "libarchive", "zlib", "Boost Software License"})
        EXPECT_TRUE(shipped.contains(QLatin1String(library))) << library;
    EXPECT_TRUE(shipped.contains(QStringLiteral("GNU LESSER GENERAL PUBLIC LICENSE")));
}

TEST_F(AboutHelperTest, CardsLeadToThePagesOfTheInstalledDocumentsAndTheLicencesAlways)
{
    const OrvaneFlavourDefinition flavour;
    // These rows leave three, one and two cards in turn, since the licences need no installed
    // file.
    const struct
    {
        Place notes;
        Place features;
    } rows[] = {{Beside, Beside}, {Nowhere, Nowhere}, {Nowhere, OneUp}};
    for (const auto& row : rows) {
        AboutInstall install;
        ASSERT_TRUE(install.place(AboutDocuments::RELEASE_NOTES_FILE, row.notes, "<h2>Notes</h2>"));
        ASSERT_TRUE(install.place(AboutDocuments::NEW_FEATURES_FILE, row.features, "<h2>New things</h2>"));
        // Documents are found without a database too; there is then simply no inbox for the
        // release notes to join.
        AboutDocuments documents(nullptr, install.programFolder());
        AboutHelper helper(documents, flavour, &host);
        helper.show();
        // Lets the show and layout events run, so the cards have their visibility and size before
        // they are clicked at their centres.
        QCoreApplication::processEvents();
        EXPECT_EQ(helper.titleLabel()->text(), QStringLiteral("About Vantix"));
        EXPECT_EQ(helper.finishButton()->text(), QStringLiteral("Close"));
        AboutPage* about = helper.aboutPage();
        EXPECT_EQ(helper.currentPageId(), AboutHelper::ABOUT_PAGE);
        EXPECT_EQ(about->versionLabel()->text(), currentSoftwareVersion().toString() + QStringLiteral(" (Revision ") +
                                                     BuildInfo::sourceRevision() + QStringLiteral(")"));
        // The expected text goes through the same default QLocale as the label, so the check holds
        // whatever locale the test machine uses.
        EXPECT_EQ(about->buildLabel()->text(),
                  QStringLiteral("Built on ") + QLocale().toString(BuildInfo::buildDay(), QLocale::LongFormat) +
                      QLatin1Char(' ') + QLocale().toString(BuildInfo::buildTimeOfDay(), QLocale::ShortFormat));
        EXPECT_TRUE(about->copyrightLabel()->text().contains(QStringLiteral("Orvane Dederuva")));

        // What each card must lead to. The present flag stands for two things at once: the card is
        // visible and the helper has the page.
        const struct
        {
            CardButton* card;
            HelperPageId page;
            bool present;
            QString text;
            QString title;
        } cards[] = {
            {about->releaseNotesCard(), AboutHelper::RELEASE_NOTES_PAGE, row.notes != Nowhere, QStringLiteral("Notes"),
             QStringLiteral("Release notes")},
            {about->whatsNewCard(), AboutHelper::NEW_FEATURES_PAGE, row.features != Nowhere,
             QStringLiteral("New things"), AboutDocuments::whatsNewTitle()},
            {about->licencesCard(), AboutHelper::LICENCES_PAGE, true, QStringLiteral("GNU LESSER GENERAL PUBLIC"),
             QStringLiteral("Licences")},
        };
        for (const auto& card : cards) {
            EXPECT_EQ(card.card->isVisible(), card.present) << card.page;
            EXPECT_EQ(helper.hasPage(card.page), card.present) << card.page;
            // Tested ahead of the skip below, so the hidden cards are covered as well.
            EXPECT_TRUE(card.card->cardStyle().flags & CardStyle::Arrow);
            // An absent document ends here, because the steps below need a visible card and a page
            // that this helper does not have.
            if (!card.present)
                continue;
            QTest::mouseClick(card.card, Qt::LeftButton, {}, card.card->rect().center());
            ASSERT_EQ(helper.currentPageId(), card.page);
            // The cast is unchecked: it relies on the three ids of the table belonging to
            // HelperDocumentPage objects.
            auto* page = static_cast<HelperDocumentPage*>(helper.page(card.page));
            EXPECT_EQ(page->header()->titleLabel()->text(), card.title);
            EXPECT_TRUE(page->textView()->browser()->toPlainText().contains(card.text)) << card.page;
            // The remaining cards sit on the About page, so the next pass can click only after
            // this return.
            QTest::mouseClick(helper.backButton(), Qt::LeftButton);
            EXPECT_EQ(helper.currentPageId(), AboutHelper::ABOUT_PAGE);
        }
    }
}

TEST_F(AboutHelperTest, OnlyUsableSocialLinksGetButtonsAndLinksOpenOnlyWhenTheyAreHttps)
{
    // Plain http and file are listed beside https so that such a link, if it were opened, would
    // show up in recorder.opened and fail the comparison.
    UrlOpenRecorder recorder({QStringLiteral("https"), QStringLiteral("http"), QStringLiteral("file")});
    const struct
    {
        // The position decides the network: in these rows the third link belongs to Facebook, the
        // fourth to Instagram, the fifth to LinkedIn and the sixth to Twitter. An empty QUrl gives
        // no button.
        FlavourDefinition::Links links;
        QStringList buttons;
    } rows[] = {
        {{}, {}},
        {{QUrl(), QUrl(), QUrl(QStringLiteral("https://facebook.test/v")), QUrl(), QUrl(QStringLiteral("https://in.test/v")),
          QUrl()},
         {QStringLiteral("facebookButton"), QStringLiteral("linkedInButton")}},
        {{QUrl(), QUrl(), QUrl(QStringLiteral("http://facebook.test/v")), QUrl(QStringLiteral("https://insta.test/v")),
          QUrl(), QUrl(QStringLiteral("https://bird.test/v"))},
         {QStringLiteral("facebookButton"), QStringLiteral("instagramButton"), QStringLiteral("twitterButton")}},
    };
    // Installed documents play no part here, so the folder need not exist.
    AboutDocuments documents(nullptr, QDir::tempPath() + QStringLiteral("/no_such_install"));
    for (const auto& row : rows) {
        recorder.opened.clear();
        const LinkedFlavour flavour(row.links);
        AboutHelper helper(documents, flavour, &host);
        helper.show();
        QCoreApplication::processEvents();
        QStringList names;
        QList<QUrl> expected;
        for (QToolButton* button : helper.aboutPage()->socialButtons()) {
            names << button->objectName();
            EXPECT_TRUE(button->autoRaise());
            EXPECT_FALSE(button->icon().isNull()) << button->objectName().toStdString();
            QTest::mouseClick(button, Qt::LeftButton);
            // The tool tip holds the button's address, from which the expected list is built. In
            // the last row Facebook's link is plain http, so three clicks must open two pages.
            const QUrl link(button->toolTip());
            if (link.scheme() == QLatin1String("https"))
                expected << link;
        }
        EXPECT_EQ(names, row.buttons);
        EXPECT_EQ(recorder.opened, expected) << "a plain http link is not opened";
    }

    // In a document a jump to an anchor scrolls, and only https leaves for the browser.
    const OrvaneFlavourDefinition flavour;
    AboutHelper helper(documents, flavour, &host);
    helper.show();
    helper.showPage(AboutHelper::LICENCES_PAGE);
    recorder.opened.clear();
    QTextBrowser* browser = static_cast<HelperDocumentPage*>(helper.page(AboutHelper::LICENCES_PAGE))->textView()->browser();
    // Emitting the signal directly runs the link handler with addresses that need not occur in the
    // licence text.
    for (const char* link : {"#top", "http://example.test/", "file:///etc/passwd", "https://example.test/licence"})
        emit browser->anchorClicked(QUrl(QString::fromLatin1(link)));
    EXPECT_EQ(recorder.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.test/licence"))});
    // A handler that called setSource() would replace the licence text with the link's target; the
    // empty source shows that none of the four links did so.
    EXPECT_EQ(browser->source(), QUrl()) << "the browser itself followed nothing";
    // The helper goes with the focus in the licence text, whose document dies first.
    browser->setFocus();
    // Delivers the focus change before the locals are destroyed, so the helper really is torn down
    // with a focused browser.
    QCoreApplication::processEvents();
}

TEST_F(AboutHelperTest, APaletteChangeRebuildsAVisitedLicenceTextWithTheNewHeadingColour)
{
    const OrvaneFlavourDefinition flavour;
    AboutDocuments documents(nullptr, QDir::tempPath() + QStringLiteral("/no_such_install"));
    const QPalette before = QApplication::palette();
    AboutHelper helper(documents, flavour, &host);
    helper.show();
    // Opening the page first gives the licence text a version built with the old palette, which
    // the change then has to refresh.
    QTest::mouseClick(helper.aboutPage()->licencesCard(), Qt::LeftButton);
    ASSERT_EQ(helper.currentPageId(), AboutHelper::LICENCES_PAGE);
    // Asks for the document on each call instead of keeping a pointer, because a rebuild may
    // replace it.
    const auto css = [&] {
        return helper.licences()
            .document()
            ->resource(QTextDocument::StyleSheetResource, QUrl(QStringLiteral("format.css")))
            .toString();
    };
    EXPECT_TRUE(css().contains(QStringLiteral("H3 { color: ") + before.color(QPalette::Link).name() + QStringLiteral(" }")))
        << css().toStdString();
    EXPECT_TRUE(css().contains(QStringLiteral("DIV { margin-bottom: 10px; } PRE { white-space: pre-wrap } H3")));

    QPalette changed = before;
    // These parts give the colour name #123456, the string expected below.
    changed.setColor(QPalette::Link, QColor(0x12, 0x34, 0x56));
    QApplication::setPalette(changed);
    // Delivers what the palette change posted, so the rebuild has happened before the style sheet
    // is read again.
    QCoreApplication::sendPostedEvents();
    // Read before the old palette returns, since putting it back changes the heading colour once
    // more.
    const QString after = css();
    // The palette belongs to the whole application, and later tests in the process use it too.
    QApplication::setPalette(before);
    EXPECT_TRUE(after.contains(QStringLiteral("H3 { color: #123456 }"))) << after.toStdString();
}

} // namespace about_helper_test
