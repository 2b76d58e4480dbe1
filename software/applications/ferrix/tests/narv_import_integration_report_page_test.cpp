// The integration report page in a host helper: the preview reads the chosen report at
// once and again when it is saved on disk, lists the problems (quoting the file's cells
// as plain text), and the page remembers the path.

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTreeWidget>

#include "appengine_test_support.h"
#include "helpers/processor_integration/narv_import_integration_report_page.h"
#include "helpers/processor_integration/narv_integration_report_preview_widget.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "narv_test_support.h"
#include "kit_test_support.h"
#include "review_pictures.h"
#include "theme_test_support.h"
#include "appengine/style/zelvo_app_theme.h"
#include "widgets/util/helper/helper_widget.h"

namespace narv_import_integration_report_page_test {
namespace {

using narv_test::waitFor;

// The name-path separator of the reports: a backslash and a LEFT-TO-RIGHT MARK.
const QString Sep = QStringLiteral(u"\\\u200E");

// One area and a second one below it, whose name is the path from Building to Floor 1 joined by
// the separator. The parser finds no problem in it.
const QString validReport()
{
    return QStringLiteral("Area Name,href\nBuilding,/area/1\n") + QStringLiteral("Building") + Sep +
           QStringLiteral("Floor 1,/area/2\n");
}

// Two problems: an area without a name, and a device whose href is markup.
const QString faultyReport()
{
    // Rows count from 0 and include headers and the blank line. Row 0 is the area header, row 1
    // Building, row 2 the area without a name, reported at column 0. Row 3 is blank, row 4 the
    // device header, and row 5 the keypad, whose href is in column 1. Changing a line here moves
    // the places the tests expect.
    return QStringLiteral("Area Name,href\nBuilding,/area/1\n,/area/2\n\nDevice Name,Href\n") +
           QStringLiteral("Building") + Sep + QStringLiteral("Keypad,<b>bold</b>\n");
}

using kit_test::renderAt;

// A small host with an overview as page 3 and the report page as page 4. Next leads to the report,
// while Finish and Cancel both lead back, so one test can visit the page several times.
class ReportHost : public HelperWidget
{
public:
    explicit ReportHost(QWidget* parent) : HelperWidget(parent)
    {
        overview = new HelperInfoPage(this);
        overview->setTitle(QStringLiteral("Processor integration"));
        overview->setButtonMask(HelperNavigationMask(HelperNavigation::Next));
        overview->setNextAction([this] { showPage(4); });
        addPage(3, overview);
        page = new NarvImportIntegrationReportPage(this);
        page->setButtonMask(HelperNavigationMask(HelperNavigation::Finish) | HelperNavigation::Cancel);
        // Finish and Cancel share this action, so a test cannot tell them apart by the page it
        // lands on; the difference lies in what is remembered.
        const auto back = [this] {
            backToPage(3);
            return false;
        };
        page->setAcceptAction(back);
        page->setRejectAction(back);
        addPage(4, page);
    }
    QSize preferredSize() const override { return QSize(560, 420); }

    HelperInfoPage* overview;
    NarvImportIntegrationReportPage* page;
};

class ReportPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings are shared by the whole process, so a path remembered by an earlier test
        // would otherwise fill the field here.
        VersionedSettings::instance().remove(NarvImportIntegrationReportPage::settingsKey(), true);
        window.resize(900, 640);
        host = std::make_unique<ReportHost>(&window);
        window.show();
        host->show();
    }
    void TearDown() override
    {
        // The host goes before the key is removed, so nothing the page might still write can
        // outlast the test. Deleting the host also takes it out of the window, which then does not
        // delete it a second time.
        host.reset();
        VersionedSettings::instance().remove(NarvImportIntegrationReportPage::settingsKey(), true);
    }

    QString write(const QString& name, const QString& text)
    {
        const QString path = folder.filePath(name);
        // QSaveFile writes a temporary file and renames it over the old one on commit. The page
        // therefore sees its file replaced, not changed in place, and has to keep following the
        // path after that.
        QSaveFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        EXPECT_TRUE(file.commit());
        return path;
    }

    NarvIntegrationReportPreviewWidget* preview() const { return host->page->preview(); }
    QLineEdit* pathField() const { return host->page->pathWidget()->lineEdit(); }

    void typePath(const QString& path)
    {
        // With everything selected, the first key replaces the old path. The rest arrives letter
        // by letter, so the field passes through many paths that do not exist before the full one
        // stands.
        pathField()->selectAll();
        QTest::keyClicks(pathField(), path);
    }

    QStringList errorRows() const
    {
        QStringList rows;
        // The root item carries the summary and is not counted; its children are the problems, one
        // row each.
        for (int i = 0; i < preview()->rootItem()->childCount(); ++i)
            rows << preview()->rootItem()->child(i)->text(0);
        return rows;
    }

    void picture(const QString& name)
    {
        // Saves the window at both pixel ratios, under names such as processor_report_errors_x1
        // and processor_report_errors_x2.
        for (qreal ratio : {1.0, 2.0})
            korvel::test::saveReviewPicture(renderAt(&window, ratio), QStringLiteral("processor_%1_x%2").arg(name).arg(ratio));
    }

    // The application's light look, put back as it was afterwards.
    theme_test::ThemeStateGuard themeGuard;
    // The theme below is given the address of these preferences, so they must be declared before
    // it and outlive it.
    theme_test::MemoryPreferences preferences{QStringLiteral("light")};
    ZelvoAppTheme theme{&preferences};
    QTemporaryDir folder;
    // Declared before the host, which is its child, so the host is destroyed first even if
    // TearDown did not do it.
    QWidget window;
    std::unique_ptr<ReportHost> host;
};

TEST_F(ReportPageTest, ErrorsAreListedAsPlainTextWithTheirPlaces)
{
    QTest::mouseClick(host->nextButton(), Qt::LeftButton);
    ASSERT_EQ(host->currentPageId(), 4);
    EXPECT_EQ(host->page->pathWidget()->lineEdit()->text(), QString()) << "nothing remembered yet";
    EXPECT_FALSE(host->finishButton()->isEnabled());
    EXPECT_EQ(host->finishButton()->toolTip(), QStringLiteral("Choose the integration report first."));

    typePath(write(QStringLiteral("faulty.csv"), faultyReport()));
    ASSERT_TRUE(preview()->errorTree()->isVisible());
    // This refers to the parser's own list, which the next path replaces. Past that point the
    // errors are fetched again instead of being read through it.
    const std::vector<ReportError>& errors = preview()->parser().errors;
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errorRows(),
              (QStringList{QStringLiteral("A valid name/path is required for the object. row: 2 col: 0"),
                           errors[1].message + QStringLiteral(" row: 5 col: 1")}));
    EXPECT_TRUE(errors[1].message.contains(QStringLiteral("<b>bold</b>"))) << "the cell is quoted as it stands";
    EXPECT_EQ(preview()->rootItem()->text(0), QStringLiteral("Encountered 2 error(s) when parsing the report"));
    EXPECT_TRUE(preview()->rootItem()->toolTip(0).isEmpty()) << "no tool tip would render the cells as markup";
    // This kind of delegate draws item text as plain text, so a cell holding markup shows its
    // tags. The cast also accepts subclasses.
    EXPECT_NE(qobject_cast<QStyledItemDelegate*>(preview()->errorTree()->itemDelegate()), nullptr);
    EXPECT_FALSE(host->finishButton()->isEnabled());
    EXPECT_EQ(host->finishButton()->toolTip(), preview()->rootItem()->text(0)) << "the summary's words";
    picture(QStringLiteral("report_errors"));

    // A file that cannot be read is one error without a place.
    typePath(folder.filePath(QStringLiteral("missing.csv")));
    ASSERT_EQ(errorRows().size(), 1);
    // The row equals the bare message, so no row and column are appended to an error that has no
    // place in the file.
    EXPECT_EQ(errorRows()[0], preview()->parser().errors[0].message);
    EXPECT_TRUE(errorRows()[0].startsWith(QStringLiteral("Failed to open report. Error: ")));
    EXPECT_EQ(preview()->rootItem()->text(0), QStringLiteral("Encountered 1 error(s) when parsing the report"));
    // The page was invalid before and still is, so the tool tip cannot depend on a change of
    // validity alone; it has to follow each reading.
    EXPECT_EQ(host->finishButton()->toolTip(), preview()->rootItem()->text(0)) << "counted again, though still invalid";
}

TEST_F(ReportPageTest, SavingTheFileReadsItAgainAndChoosingItAgainDoesNot)
{
    QTest::mouseClick(host->nextButton(), Qt::LeftButton);
    const QString path = write(QStringLiteral("report.csv"), faultyReport());
    // Connected before the path is typed, so that it covers the first reading as well as the save.
    QSignalSpy validity(host->page, &HelperPage::validityChanged);
    typePath(path);
    EXPECT_FALSE(preview()->isValid());

    write(QStringLiteral("report.csv"), validReport());
    // The notice of a changed file arrives through the event loop, so this has to wait, whereas a
    // typed path is read at once.
    ASSERT_TRUE(waitFor([this] { return preview()->isValid(); })) << "the save is seen";
    EXPECT_FALSE(preview()->errorTree()->isVisible());
    EXPECT_TRUE(host->finishButton()->isEnabled());
    EXPECT_GE(validity.size(), 1);
    picture(QStringLiteral("report_valid"));

    EXPECT_TRUE(host->finishButton()->toolTip().isEmpty());
    write(QStringLiteral("report.csv"), faultyReport());
    // The first save replaced the file under the watched path. Seeing the second one proves that
    // watching goes on after a replacement.
    ASSERT_TRUE(waitFor([this] { return !preview()->isValid(); })) << "and the next save too";
    EXPECT_EQ(errorRows().size(), 2);
    EXPECT_EQ(host->finishButton()->toolTip(), QStringLiteral("Encountered 2 error(s) when parsing the report"));

    preview()->setFilePath(path);
    EXPECT_EQ(errorRows().size(), 2) << "the same path is not read again";

    // A save that mends one problem of two leaves the page invalid; the reason counts anew.
    write(QStringLiteral("report.csv"), QStringLiteral("Area Name,href\nBuilding,/area/1\n,/area/2\n"));
    // Validity stays false across this save, so the wait looks at the number of rows: only the
    // area without a name is left.
    ASSERT_TRUE(waitFor([this] { return errorRows().size() == 1; }));
    EXPECT_EQ(host->finishButton()->toolTip(), QStringLiteral("Encountered 1 error(s) when parsing the report"));
}

TEST_F(ReportPageTest, ThePathIsRememberedOnFinishAndCancelEmptiesThePage)
{
    QTest::mouseClick(host->nextButton(), Qt::LeftButton);
    const QString faulty = write(QStringLiteral("faulty.csv"), faultyReport());
    typePath(faulty);
    // Leaving by Cancel has to empty the page, since the same page object is shown again on the
    // next visit.
    QTest::mouseClick(host->cancelButton(), Qt::LeftButton);
    ASSERT_EQ(host->currentPageId(), 3);
    EXPECT_TRUE(VersionedSettings::instance().value(NarvImportIntegrationReportPage::settingsKey()).toString().isEmpty())
        << "cancel remembers nothing";
    EXPECT_TRUE(preview()->filePath().isEmpty());
    EXPECT_TRUE(errorRows().isEmpty());

    const QString valid = write(QStringLiteral("valid.csv"), validReport());
    QTest::mouseClick(host->nextButton(), Qt::LeftButton);
    typePath(valid);
    ASSERT_TRUE(host->finishButton()->isEnabled());
    // Finish is what writes the path to the settings; typing it did not.
    QTest::mouseClick(host->finishButton(), Qt::LeftButton);
    ASSERT_EQ(host->currentPageId(), 3);
    EXPECT_EQ(VersionedSettings::instance().value(NarvImportIntegrationReportPage::settingsKey()).toString(), valid);

    QTest::mouseClick(host->nextButton(), Qt::LeftButton);
    // Nothing is typed on this visit. The remembered path is put into the field and read as well,
    // so the page is valid straight away.
    EXPECT_EQ(pathField()->text(), valid) << "the next visit offers it again";
    EXPECT_TRUE(preview()->isValid());
    EXPECT_TRUE(host->finishButton()->isEnabled());

    // Emptying the field clears the list; a page without a path is never valid.
    pathField()->selectAll();
    QTest::keyClick(pathField(), Qt::Key_Delete);
    EXPECT_TRUE(errorRows().isEmpty());
    EXPECT_FALSE(host->finishButton()->isEnabled());

    // The field is empty at this point, and still neither emptying it nor leaving by Cancel
    // touches the stored path.
    QTest::mouseClick(host->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(VersionedSettings::instance().value(NarvImportIntegrationReportPage::settingsKey()).toString(), valid)
        << "cancel leaves the remembered path";
    EXPECT_FALSE(preview()->isValid());
}

} // namespace
} // namespace narv_import_integration_report_page_test
