// The processor integration's pages as a user meets them in the main window: the
// integrations helper opened from the main menu (its processor card shows in developer mode),
// the processor card's settings, then "Refresh NARV configuration" and a report's path typed,
// or a pairing's outcome.

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include "appengine/developer_mode.h"
#include "tests/app/card_action_driver.h"
#include "tests/app/helper_gui_driver.h"
#include "helpers/configure_integrations/configure_integrations_helper.h"
#include "helpers/processor_integration/brevan_result_page.h"
#include "helpers/processor_integration/narv_import_integration_report_page.h"
#include "helpers/processor_integration/narv_integration_report_preview_widget.h"
#include "korvel_widgets/input/file_path_widget.h"
#include "widgets/util/helper/helper_launch_actions.h"

namespace narv_report_problems_gui_test {
namespace {

using namespace helper_gui_driver;
using Helper = ConfigureIntegrationsHelper;

class NarvReportProblemsGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_developer = developerMode;
        developerMode = true;
        openNewProjectInShownWindow();
    }
    void TearDown() override
    {
        closeProjectUnasked();
        developerMode = m_developer;
    }

    // The processor's card made the project's integration, and its settings opened.
    static void openTheProcessorPage(Helper& helper)
    {
        IntegrationProtocolButton* card = helper.protocolsPage()->card(Integrations::Narv);
        ASSERT_NE(card, nullptr) << "developer mode shows the processor's card";
        click(card);
        ASSERT_NO_FATAL_FAILURE(card_action_driver::clickRowAction(*card, 0));
        ASSERT_EQ(helper.currentPageId(), Helper::Narv);
    }

    // Each problem the page lists shows its message whole: its row is as high as the
    // message's lines at the width it has, so that none ends in an ellipsis over the row and
    // column of the report it names.
    static ::testing::AssertionResult problemsShownWhole(QTreeWidget* tree)
    {
        QTreeWidgetItem* root = tree->topLevelItem(0);
        if (!root || root->childCount() == 0)
            return ::testing::AssertionFailure() << "no problem is listed";
        for (int row = 0; row < root->childCount(); ++row) {
            QTreeWidgetItem* item = root->child(row);
            const QRect shown = tree->visualItemRect(item);
            const QRect needed = tree->fontMetrics().boundingRect(QRect(0, 0, shown.width(), 100000),
                                                                  int(Qt::AlignLeft | Qt::TextWordWrap), item->text(0));
            if (needed.height() > shown.height())
                return ::testing::AssertionFailure()
                       << "\"" << item->text(0).toStdString() << "\" needs " << needed.height() << " of "
                       << shown.height() << " at a width of " << shown.width();
        }
        return ::testing::AssertionSuccess();
    }

    QTemporaryDir m_folder;
    bool m_developer = false;
};

// A report whose devices name no area is refused with one problem per device, each naming the
// report's row and column at its end. A device's long name took the message past the width of
// the list, and every row stayed one line high: the ends were cut to an ellipsis, the rows
// and columns with them. The messages now wrap onto the lines they need, on a large window and
// on a small one.
TEST_F(NarvReportProblemsGuiTest, EveryProblemOfAReportShowsWithItsRowAndColumn)
{
    const QString report = m_folder.filePath(QStringLiteral("Report.csv"));
    {
        QFile file(report);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray text = "Device Name,Href,Component,Component Href\n";
        for (int device = 1; device <= 3; ++device) {
            text += "Entrance hall north wing keypad beside the revolving doors under the gallery stair and second of "
                    "the pair mounted at shoulder height " +
                    QByteArray::number(device) + ",/device/" + QByteArray::number(device) + ",,\n";
        }
        ASSERT_EQ(file.write(text), text.size());
    }
    const bool ran = runFromMainMenu<Helper>(
        app().engine()->helpServices().helperLaunchActions()->action(HelperLaunchActions::ConfigureIntegration),
        [&](Helper& helper) {
            ASSERT_NO_FATAL_FAILURE(openTheProcessorPage(helper));
            auto* narv = helper.findChild<ConfigureNarvIntegrationPage*>();
            ASSERT_NE(narv, nullptr);
            click(narv->refreshCard());
            ASSERT_EQ(helper.currentPageId(), Helper::NarvImport);
            auto* page = helper.findChild<NarvImportIntegrationReportPage*>();
            QLineEdit* path = page->pathWidget()->lineEdit();
            typeOver(path, path, report);
            QCoreApplication::processEvents();
            QTreeWidget* problems = page->findChild<NarvIntegrationReportPreviewWidget*>()->errorTree();
            ASSERT_TRUE(problems->isVisible());
            EXPECT_FALSE(helper.finishButton()->isEnabled());
            EXPECT_EQ(helper.finishButton()->toolTip().toStdString(), "Encountered 3 errors when parsing the report");
            const QString last = problems->topLevelItem(0)->child(2)->text(0);
            EXPECT_TRUE(last.endsWith(QStringLiteral("row: 3 col: 0"))) << last.toStdString();
            EXPECT_TRUE(problemsShownWhole(problems));
            picture(QStringLiteral("narv_report_problems"));
            onSmallScreen([&] {
                EXPECT_TRUE(problemsShownWhole(problems)) << "on a small screen";
                picture(QStringLiteral("narv_report_problems_small"));
            });
            // Cancel back to the processor's page, to the protocols, then out, the choice of
            // protocol discarded.
            for (int page = 0; page < 3 && helper.isVisible(); ++page) {
                answerNextHelperMessage(QStringLiteral("Discard"));
                click(helper.cancelButton());
            }
        });
    EXPECT_TRUE(ran);
}

// A pairing that failed while the controller is away: Finish waits for the controller, and
// its tip says so. The page had no other button and Escape did nothing, so the helper could
// not be left until the controller came back; Cancel and Escape now lead back to the
// processor's page. A success shows Finish alone, as before.
TEST_F(NarvReportProblemsGuiTest, AFailedPairingCanBeLeftWhileTheControllerIsAway)
{
    const bool ran = runFromMainMenu<Helper>(
        app().engine()->helpServices().helperLaunchActions()->action(HelperLaunchActions::ConfigureIntegration),
        [&](Helper& helper) {
            ASSERT_NO_FATAL_FAILURE(openTheProcessorPage(helper));
            for (const bool escape : {false, true}) {
                SCOPED_TRACE(escape ? "Escape" : "Cancel");
                helper.pairingFinishPage()->setResult(false, QStringLiteral("Unable to connect. Pairing refused"));
                ASSERT_TRUE(helper.showPage(Helper::PairingFinish));
                EXPECT_FALSE(helper.finishButton()->isEnabled());
                EXPECT_EQ(helper.finishButton()->toolTip().toStdString(),
                          "Vantix Control is not online: wait until it is online again to go on.");
                ASSERT_TRUE(helper.cancelButton()->isVisible());
                EXPECT_TRUE(helper.cancelButton()->isEnabled());
                if (!escape)
                    picture(QStringLiteral("processor_pairing_failed"));
                if (escape)
                    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &helper, Qt::Key_Escape);
                else
                    click(helper.cancelButton());
                EXPECT_EQ(helper.currentPageId(), Helper::Narv);
            }
            helper.pairingFinishPage()->setResult(true, QStringLiteral("Connection established successfully"));
            ASSERT_TRUE(helper.showPage(Helper::PairingFinish));
            EXPECT_TRUE(helper.finishButton()->isEnabled());
            EXPECT_FALSE(helper.cancelButton()->isVisible()) << "a success has Finish alone";
            click(helper.finishButton());
            EXPECT_EQ(helper.currentPageId(), Helper::Narv);
            for (int page = 0; page < 3 && helper.isVisible(); ++page) {
                answerNextHelperMessage(QStringLiteral("Discard"));
                click(helper.cancelButton());
            }
        });
    EXPECT_TRUE(ran);
}

} // namespace
} // namespace narv_report_problems_gui_test
