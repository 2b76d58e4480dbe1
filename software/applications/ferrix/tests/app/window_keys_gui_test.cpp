// The main window's file keys as a user presses them: Ctrl+Shift+S runs Save Project As New
// wherever the platform theme gives Save As no key, and the help centre, which edits
// nothing, closes on Escape and keeps the window's keys from the project beneath it.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "appengine/help_center.h"
#include "archive/archive_access.h"
#include "appengine/services/help_services.h"
#include "commands/space_commands.h"
#include "helpers/help_center/help_center_helper.h"
#include "korvel_widgets/app/korvel_app.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "review_pictures.h"
#include "tests/app/helper_gui_driver.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "tests/kit_test_support.h"
#include "widgets/util/helper/card_widgets.h"

namespace window_keys_gui_test {
namespace {

using namespace walkthrough_gui_driver;

// For as long as it lives: every file dialog's caption kept, and answered with the file.
class FileDialogsAsked
{
public:
    explicit FileDialogsAsked(const QString& file)
    {
        Korvel::setFileDialogRunner([this, file](const Korvel::FileDialogRequest& request) {
            captions << request.caption;
            return QStringList{file};
        });
        Korvel::setMessageBoxRunner([](QMessageBox&) {});
    }
    ~FileDialogsAsked()
    {
        Korvel::setFileDialogRunner({});
        Korvel::setMessageBoxRunner({});
    }
    FileDialogsAsked(const FileDialogsAsked&) = delete;
    FileDialogsAsked& operator=(const FileDialogsAsked&) = delete;

    QStringList captions;
};

// A key pressed where the keyboard focus is, or on the widget when nothing has it.
void press(QWidget* fallback, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : fallback, key, modifiers);
    deliverPosted();
}

class WindowKeysGuiTest : public WalkthroughWindowTest
{
protected:
    // An edit, so that Save has something to write.
    void editTheProject()
    {
        auto* space = new CreateSpaceCommand(0, QPointF(100, 100), QPolygonF(QRectF(0, 0, 300, 200)),
                                             engine().editingContext(), engine().nextSpaceColour(),
                                             engine().workspaceServices().preferences());
        ASSERT_TRUE(engine().editingContext().undoManager()->push(space));
        deliverPosted();
        ASSERT_TRUE(KorvelApp::saveAction->isEnabled());
    }

    static QAction* helpCentreEntry() { return engine().helpServices().helpCenter()->action(); }

    QTemporaryDir m_folder;
};

TEST_F(WindowKeysGuiTest, CtrlShiftSSavesTheProjectAsNew)
{
    ASSERT_TRUE(m_folder.isValid());
    const QString file = m_folder.filePath(QStringLiteral("Keyed.") + app().projectFileExtension());
    // The key the action shows beside its entry is the one that runs it.
    const QList<QKeySequence> themeKeys = QKeySequence::keyBindings(QKeySequence::SaveAs);
    const QKeySequence expected = themeKeys.isEmpty() ? QKeySequence(QStringLiteral("Ctrl+Shift+S")) : themeKeys.front();
    EXPECT_EQ(KorvelApp::saveAsNewAction->shortcut(), expected);
    ASSERT_TRUE(KorvelApp::saveAsNewAction->isEnabled());

    // Saved once, so that Save would write that file again without asking.
    const QString first = m_folder.filePath(QStringLiteral("First.") + app().projectFileExtension());
    {
        FileDialogsAsked asked(first);
        ASSERT_TRUE(app().saveProject());
    }
    ASSERT_EQ(app().projectFilePath(), first);
    const QUuid before = Archive::databaseUuid();

    FileDialogsAsked asked(file);
    QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget() : &window(), expected);
    deliverPosted();
    EXPECT_EQ(asked.captions.size(), 1) << "the new file is asked for";
    EXPECT_TRUE(QFileInfo::exists(file)) << "the project is saved as the file chosen";
    EXPECT_EQ(app().projectFilePath(), file);
    EXPECT_NE(Archive::databaseUuid(), before) << "as a new project";
}

// Escape closes the help centre from each of its pages. While it is open, Save and Save As
// New keep off the project behind it, which the user cannot see; once it is closed the same
// key saves.
TEST_F(WindowKeysGuiTest, TheHelpCentreClosesOnEscapeAndKeepsTheWindowsKeysFromTheProject)
{
    ASSERT_TRUE(m_folder.isValid());
    const QString file = m_folder.filePath(QStringLiteral("Behind.") + app().projectFileExtension());
    ASSERT_NO_FATAL_FAILURE(editTheProject());
    FileDialogsAsked asked(file);

    struct Case
    {
        const char* page;
        std::function<void(HelpCenterHelper&)> reach;
        HelperPageId shown;
    };
    const std::vector<Case> cases{
        {"home", [](HelpCenterHelper&) {}, HelpCenterHelper::HOME_PAGE},
        {"article", [](HelpCenterHelper& helper) { helper_gui_driver::click(helper.homePage()->findChild<CardButton*>(QStringLiteral("browseDocumentationButton"))); },
         HelpCenterHelper::ARTICLE_PAGE},
        {"walkthroughs", [](HelpCenterHelper& helper) { helper_gui_driver::click(helper.homePage()->findChild<CardButton*>(QStringLiteral("walkthroughsButton"))); },
         HelpCenterHelper::WALKTHROUGHS_PAGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        bool closedByEscape = false;
        const bool ran = helper_gui_driver::runFromMainMenu<HelpCenterHelper>(helpCentreEntry(), [&](HelpCenterHelper& helper) {
            c.reach(helper);
            deliverPosted();
            ASSERT_EQ(helper.currentPageId(), std::optional<HelperPageId>(c.shown));
            korvel::test::saveReviewPicture(&window(), kit_test::pictureName(QStringLiteral("help_centre_%1").arg(QLatin1String(c.page)),
                                                                             QStringLiteral("keys")));
            press(&helper, Qt::Key_S, Qt::ControlModifier);
            press(&helper, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
            EXPECT_TRUE(helper.isVisible());
            press(&helper, Qt::Key_Escape);
            closedByEscape = !helper.isVisible();
        });
        EXPECT_TRUE(ran) << "the main menu's Help Center opened it";
        EXPECT_TRUE(closedByEscape);
        EXPECT_TRUE(asked.captions.isEmpty()) << asked.captions.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(QFileInfo::exists(file)) << "nothing saved behind the help centre";
        EXPECT_TRUE(KorvelApp::saveAction->isEnabled()) << "the project is still unsaved";
    }

    press(&window(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QFileInfo::exists(file)) << "Ctrl+S saves once the help centre is closed";
}

} // namespace
} // namespace window_keys_gui_test
