/*
 * Drives the project properties helper through its window with clicks and key presses, then
 * compares what the archive, the undo history and the working folder hold before, during and after
 * a run. Most tests pass a function to runFromMainMenu: checks inside it see the open pages and
 * the helper's own undo stack, while checks after it see what the closed helper left behind. One
 * pair of buttons serves the pages and the menu, so what a click does depends on the current page:
 * Commit, Import or Close on one, and dropping a page or the whole run on the other. The
 * certificate tests add PEM files made by openssl and follow them from a pending choice to the
 * installed file, and the last one works on the editor without the window.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtGui/QUndoStack>
#include <QtNetwork/QSslServer>
#include <QtNetwork/QSslSocket>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>

#include "archive/typed_access.h"
#include "helper_gui_driver.h"
#include "main_window_test_support.h"
#include "helpers/project_properties/project_locale_edit_page.h"
#include "helpers/project_properties/project_profile_properties_page.h"
#include "helpers/project_properties/project_properties_helper.h"
#include "helpers/project_properties/web_interface_properties_editor.h"
#include "helpers/project_properties/web_interface_properties_page.h"
#include "io/archive_project.h"
#include "korvel_widgets/commands/archive_command.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "korvel_widgets/input/file_path_widget.h"
#include "project/project_properties.h"
#include "property_models/project_property_models.h"
#include "test_certificates.h"
#include "widgets/information_popup_button.h"
#include "widgets/switch_control.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_launch_actions.h"
#include "widgets/util/helper/helper_undo_manager.h"

namespace project_properties_helper_gui_test {
namespace {

using namespace helper_gui_driver;
using Helper = ProjectPropertiesHelper;

// Looked up in the running engine on each call, so no test holds an action from an earlier lookup.
QAction* propertiesEntry()
{
    return app().engine()->helpServices().helperLaunchActions()->action(HelperLaunchActions::ProjectProperties);
}

// What the helper edits of the project's properties.
struct Stored
{
    // Both members are held by value, so a Stored taken before a run keeps its contents while the
    // project changes. The comparisons with "before" rest on this.
    ProjectProfile profile;
    LocaleData locale;
};

// Reads the archive, not the helper's models, so an edit shows here once it is committed and not
// while it is merely typed. If the project has no properties object the result is a default
// Stored, and a test then fails on a comparison rather than on a null pointer.
Stored stored()
{
    const auto properties = Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID);
    return properties ? Stored{properties->profile(), properties->locale} : Stored();
}

// Finds the button by its option value, so the wording and order of the menu can change without
// touching the tests. The menu page has to be the current one.
void chooseMenu(Helper& helper, ProjectPropertiesMenuPage::Option option)
{
    click(helper.menuPage()->button(QVariant::fromValue(option)));
}

// Types over the old text with key events because QLineEdit reports setText differently from user
// input. No Return is sent and the focus stays in the field, so the edit is still unfinished when
// this returns. An empty text sends no key and leaves the old text in place.
void replaceText(QLineEdit* edit, const QString& text)
{
    // Taking the focus also finishes the edit in whichever field had it before, which the cancel
    // test uses to hand over the author but not the name.
    edit->setFocus(Qt::MouseFocusReason);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Types a profile on the profile page; the notes go to the model when the focus leaves
// them, here for the Commit button.
void typeProfile(Helper& helper, const QString& name, const QString& author, const QString& notes)
{
    // The order matters: author takes the focus from name, and notes take it from author, so both
    // are finished when the notes are typed. On return the focus is still in the notes.
    ProjectProfilePropertiesWidget& widget = *helper.profilePage()->profileWidget();
    replaceText(widget.nameEdit(), name);
    replaceText(widget.authorEdit(), author);
    widget.notesEdit()->setFocus(Qt::MouseFocusReason);
    widget.notesEdit()->selectAll();
    // A line break has to be sent as the Return key, between the parts only: "Lobby first\nthen
    // hall" gives two parts and one Return, and a text without a break gives one part and none.
    const QStringList lines = notes.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(widget.notesEdit(), Qt::Key_Return);
        QTest::keyClicks(widget.notesEdit(), lines[i]);
    }
}

// The date order the project does not use, and the other clock.
LocaleData otherLocale(const LocaleData& locale)
{
    // Both fields are made to differ, so a lost commit or a missed rollback of either one is seen.
    // From "dd/MM/yyyy" with the 24 hour clock this gives "MM/dd/yyyy" with the 12 hour clock; a
    // format that is neither of the two gives "dd/MM/yyyy".
    const bool dayFirst = locale.dateFormat == QLatin1String("dd/MM/yyyy");
    LocaleData other;
    other.dateFormat = dayFirst ? QStringLiteral("MM/dd/yyyy") : QStringLiteral("dd/MM/yyyy");
    other.twelveHourClock = !locale.twelveHourClock;
    return other;
}

// On the locale page, by keyboard and mouse.
void chooseLocale(Helper& helper, const LocaleData& locale)
{
    chooseByKeyboard(helper.localePage()->dateFormatCombo(), locale.dateFormat);
    // A click toggles the switch, so it is sent only when the state differs; choosing the same
    // locale twice leaves the switch as it should be.
    if (helper.localePage()->clockSwitch()->isChecked() != locale.twelveHourClock)
        click(helper.localePage()->clockSwitch());
}

// Gives each test a new project in a shown window, since key presses and focus changes need real
// widgets on screen.
class ProjectPropertiesHelperGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        helper_gui_driver::openNewProjectInShownWindow();
        // The certificate paths are built by appending to this folder, and an empty one would make
        // them start at the root of the file system.
        ASSERT_FALSE(app().workingFolderPath().isEmpty());
    }
    // GoogleTest calls this after a fatal failure in the body or in SetUp too, so the project is
    // closed before the next test opens its own.
    void TearDown() override
    {
        helper_gui_driver::closeProjectUnasked();
    }
};

// Two commits and "Close" are one step of the project's history, undone and redone whole;
// Return in a field and Cancel on a page keep what the user expects.
TEST_F(ProjectPropertiesHelperGuiTest, ProfileAndLocaleCommitsThenCloseLeaveOneUndoStep)
{
    const Stored before = stored();
    const LocaleData chosen = otherLocale(before.locale);
    // Counts are compared with this number and not with zero, so steps already in the history do
    // not matter.
    const int steps = projectHistory().count();

    // A failed ASSERT inside the function returns from that function only, not from the test; the
    // result is therefore checked again after the run before anything else is read.
    const bool ran = runFromMainMenu<Helper>(propertiesEntry(), [&](Helper& helper) {
        EXPECT_EQ(helper.titleLabel()->text(), QStringLiteral("Project Properties"));
        EXPECT_EQ(helper.finishButton()->text(), QStringLiteral("Close"));
        picture(QStringLiteral("project_properties_menu"));

        // Unchanged texts are no edit.
        chooseMenu(helper, ProjectPropertiesMenuPage::Profile);
        // Fatal, because the next click would otherwise land on the menu, where the same button
        // reads "Close" and ends the run.
        ASSERT_EQ(helper.currentPageId(), Helper::PROFILE_PAGE_ID);
        EXPECT_EQ(helper.finishButton()->text(), QStringLiteral("Commit"));
        click(helper.finishButton());
        EXPECT_EQ(helper.currentPageId(), Helper::MENU_PAGE_ID);
        // This is the helper's own stack, apart from the project's history: a commit that changes
        // nothing must not put a command on it.
        EXPECT_EQ(helper.undoManager()->stack()->count(), 0) << "nothing differed";

        chooseMenu(helper, ProjectPropertiesMenuPage::Profile);
        typeProfile(helper, QStringLiteral("Atrium"), QStringLiteral("K. Ito"), QStringLiteral("Lobby first\nthen hall"));
        QLineEdit* name = helper.profilePage()->profileWidget()->nameEdit();
        // Moving the focus here takes it out of the notes, which hands them to the model; the
        // check of the model below depends on this step.
        name->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(name, Qt::Key_Return);
        EXPECT_EQ(helper.currentPageId(), Helper::PROFILE_PAGE_ID) << "Return does not press Commit";
        // The model is read here because the page is not committed yet, so the archive still has
        // the old notes.
        EXPECT_EQ(helper.profileModel()->profile().notes, QStringLiteral("Lobby first\nthen hall"))
            << "the notes left with the focus";
        picture(QStringLiteral("project_profile_page"));
        click(helper.finishButton());
        EXPECT_EQ(helper.currentPageId(), Helper::MENU_PAGE_ID);
        // A commit reaches the archive while the helper is still open. That is why cancelling the
        // run later has to take it back.
        EXPECT_EQ(stored().profile.name, QStringLiteral("Atrium"));

        // An abandoned locale edit is not shown again.
        chooseMenu(helper, ProjectPropertiesMenuPage::Locale);
        chooseLocale(helper, chosen);
        click(helper.cancelButton());
        chooseMenu(helper, ProjectPropertiesMenuPage::Locale);
        EXPECT_EQ(helper.localePage()->dateFormatCombo()->currentText(), before.locale.dateFormat);
        EXPECT_EQ(helper.localePage()->clockSwitch()->isChecked(), before.locale.twelveHourClock);

        // The cancel dropped the first choice and the page shows the old locale again, so the same
        // steps are needed a second time.
        chooseLocale(helper, chosen);
        EXPECT_EQ(helper.finishButton()->text(), QStringLiteral("Commit"));
        picture(QStringLiteral("project_locale_page"));
        click(helper.finishButton());
        EXPECT_EQ(helper.currentPageId(), Helper::MENU_PAGE_ID);
        EXPECT_EQ(stored().locale, chosen);
        // Back on the menu the button reads "Close", so this click ends the run and keeps both
        // commits.
        click(helper.finishButton());
    });
    ASSERT_TRUE(ran);

    const Stored after = stored();
    EXPECT_EQ(after.profile.name, QStringLiteral("Atrium"));
    EXPECT_EQ(after.profile.author, QStringLiteral("K. Ito"));
    EXPECT_EQ(after.profile.notes, QStringLiteral("Lobby first\nthen hall"));
    EXPECT_EQ(after.locale, chosen);
    // Fatal, because the undo below would otherwise take back some other step or just part of the
    // run.
    ASSERT_EQ(projectHistory().count(), steps + 1) << "one step for the whole run";
    EXPECT_EQ(projectHistory().undoText(), QStringLiteral("Edit Project Properties"));

    // A single undo has to restore the profile and the locale together, although they were
    // committed from two pages.
    projectHistory().undo();
    EXPECT_EQ(stored().profile, before.profile);
    EXPECT_EQ(stored().locale, before.locale);
    projectHistory().redo();
    EXPECT_EQ(stored().profile.name, QStringLiteral("Atrium"));
    EXPECT_EQ(stored().locale, chosen);
}

TEST_F(ProjectPropertiesHelperGuiTest, CancelRollsBackTheCommitsOfTheRun)
{
    const Stored before = stored();
    const int steps = projectHistory().count();
    const bool ran = runFromMainMenu<Helper>(propertiesEntry(), [&](Helper& helper) {
        chooseMenu(helper, ProjectPropertiesMenuPage::Profile);
        typeProfile(helper, QStringLiteral("Gallery"), QStringLiteral("R. Moss"), QStringLiteral("West wing"));
        click(helper.finishButton());
        chooseMenu(helper, ProjectPropertiesMenuPage::Locale);
        chooseLocale(helper, otherLocale(before.locale));
        click(helper.finishButton());
        // Shows that both commits had really arrived. Without these two checks the comparisons
        // after the run would also hold if nothing had ever been committed.
        ASSERT_EQ(stored().profile.name, QStringLiteral("Gallery"));
        ASSERT_EQ(stored().locale, otherLocale(before.locale));
        // Cancel on the menu ends the run and undoes its commits, whereas Cancel on a page just
        // drops that page's edit and returns to the menu.
        click(helper.cancelButton());
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(stored().profile, before.profile);
    EXPECT_EQ(stored().locale, before.locale);
    // The rollback must leave no step behind that a user could undo or redo.
    EXPECT_EQ(projectHistory().count(), steps);
}

// Text typed on the profile page and dropped with Cancel is not shown when the page opens
// again: each field shows the project's value, whether the text was typed while the focus
// is still in the field (no Return, no focus change) or the focus had left it.
TEST_F(ProjectPropertiesHelperGuiTest, ACancelledProfileEditIsNotShownAgain)
{
    const Stored before = stored();
    const int steps = projectHistory().count();
    const bool ran = runFromMainMenu<Helper>(propertiesEntry(), [&](Helper& helper) {
        // The same widget is used on both visits to the page, so text left in it by the first
        // visit would be seen by the second.
        ProjectProfilePropertiesWidget& widget = *helper.profilePage()->profileWidget();
        chooseMenu(helper, ProjectPropertiesMenuPage::Profile);
        // The author is handed to the model as the focus moves on; the name is still
        // being typed, so the model never saw it.
        replaceText(widget.authorEdit(), QStringLiteral("Nobody"));
        replaceText(widget.nameEdit(), QStringLiteral("Dropped"));
        // Without the focus in the name field the edit would already be finished, and the case of
        // text unknown to the model would go untested.
        ASSERT_TRUE(widget.nameEdit()->hasFocus());
        ASSERT_EQ(helper.profileModel()->profile().name, before.profile.name);
        click(helper.cancelButton());
        ASSERT_EQ(helper.currentPageId(), Helper::MENU_PAGE_ID);

        chooseMenu(helper, ProjectPropertiesMenuPage::Profile);
        ASSERT_EQ(helper.currentPageId(), Helper::PROFILE_PAGE_ID);
        // The name checks text that lived in the field alone, so reloading from a model that never
        // changed must still overwrite it. The author checks text that had already reached the
        // model.
        EXPECT_EQ(widget.nameEdit()->text(), before.profile.name);
        EXPECT_EQ(widget.authorEdit()->text(), before.profile.author);
        EXPECT_EQ(widget.notesEdit()->toPlainText(), before.profile.notes);
        picture(QStringLiteral("project_profile_page_after_cancel"));

        // Committed, the text is what the page shows the next time.
        replaceText(widget.nameEdit(), QStringLiteral("Kept"));
        click(helper.finishButton());
        chooseMenu(helper, ProjectPropertiesMenuPage::Profile);
        EXPECT_EQ(widget.nameEdit()->text(), QStringLiteral("Kept"));
        // Leaves the page for the menu; the next click closes the helper and keeps the earlier
        // commit.
        click(helper.cancelButton());
        click(helper.finishButton());
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(stored().profile.name, QStringLiteral("Kept"));
    EXPECT_EQ(stored().profile.author, before.profile.author);
    EXPECT_EQ(projectHistory().count(), steps + 1);
}

// A pattern the list does not offer stays the project's: nothing is selected, and a commit
// of an untouched page, or of a switch toggled back, changes nothing.
TEST_F(ProjectPropertiesHelperGuiTest, ALocaleOutsideTheListIsKeptByAnUntouchedCommit)
{
    LocaleData iso;
    iso.dateFormat = QStringLiteral("yyyy-MM-dd");
    // Pushed straight to the project's undo manager, since the page's list cannot produce this
    // format. It is a step of its own, so the count is taken after it.
    ASSERT_TRUE(app().engine()->editingContext().undoManager()->push(ProjectLocaleEditPage::createSetLocaleCommand(
        iso)));
    const int steps = projectHistory().count();
    const bool ran = runFromMainMenu<Helper>(propertiesEntry(), [&](Helper& helper) {
        chooseMenu(helper, ProjectPropertiesMenuPage::Locale);
        // An index of -1 is how QComboBox reports that no entry is selected.
        EXPECT_EQ(helper.localePage()->dateFormatCombo()->currentIndex(), -1);
        // The first click changes the clock and the second restores it, so the locale equals the
        // stored one again. The commit must then neither write an empty format from the unselected
        // list nor record a command.
        click(helper.localePage()->clockSwitch());
        click(helper.localePage()->clockSwitch());
        click(helper.finishButton());
        EXPECT_EQ(helper.undoManager()->stack()->count(), 0) << "no difference, no command";
        click(helper.finishButton());
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(stored().locale, iso);
    EXPECT_EQ(projectHistory().count(), steps);
}

// Save and Save As while the helper holds committed pages it has not finished are refused,
// and say so: the file would keep the profile that Cancel then takes back from the project.
// Save is reached by its key, which the helper lets through; Save As by its main menu entry's
// action (the helper covers the menu and leaves that entry no key). Once the helper is
// closed, Save As keeps its work.
TEST_F(ProjectPropertiesHelperGuiTest, SavesWhileTheHelperHoldsWorkAreRefusedAndSaid)
{
    // Removed with its contents at the end of the test. The file does not exist until a save
    // writes it, so its existence alone tells whether one did.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Properties.") + app().projectFileExtension());
    const Stored before = stored();
    // The ASSERT here leaves just this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop as well.
    const auto commitName = [](Helper& helper, const QString& name) {
        chooseMenu(helper, ProjectPropertiesMenuPage::Profile);
        replaceText(helper.profilePage()->profileWidget()->nameEdit(), name);
        click(helper.finishButton());
        ASSERT_EQ(helper.currentPageId(), Helper::MENU_PAGE_ID);
    };
    QAction* saveAs = KorvelApp::saveAsNewAction;
    // The test triggers the action directly, so this is the check that the user's main menu really
    // contains it.
    ASSERT_TRUE(window().mainMenu()->actions().contains(saveAs));
    EXPECT_EQ(saveAs->text(), QStringLiteral("Save Project as New..."));
    // One row for each way to save; the name goes into the trace so that a failure tells which row
    // it came from.
    const struct
    {
        const char* what;
        std::function<void()> save;
    } saves[] = {
        {"Save", [] { QTest::keySequence(QApplication::focusWidget(), QKeySequence::Save); }},
        {"Save As", [saveAs] { saveAs->trigger(); }},
    };
    for (const auto& row : saves) {
        SCOPED_TRACE(row.what);
        // Supplies the target path to a file dialog. If a save were not refused it would write
        // this file, and the existence check below would fail.
        main_window_test::FileDialogsAnswered answered(file);
        QString said;
        const bool ran = runFromMainMenu<Helper>(propertiesEntry(), [&](Helper& helper) {
            ASSERT_NO_FATAL_FAILURE(commitName(helper, QStringLiteral("Unfinished")));
            // The refusal depends on committed work being held, so the run has to have some at
            // this point.
            ASSERT_TRUE(helper.undoManager()->canUndo());
            // Set after the commit, so that just the save's messages are recorded. Texts are
            // appended, so a second box would make the comparison below fail as well.
            Korvel::setMessageBoxRunner([&said](QMessageBox& box) { said += box.informativeText(); });
            row.save();
            // Delivers what the save may have posted while the helper still holds its work; after
            // the cancel there would be nothing left to refuse.
            QCoreApplication::processEvents();
            click(helper.cancelButton());
        });
        ASSERT_TRUE(ran);
        EXPECT_EQ(said, QStringLiteral("Finish or cancel Project Properties first: its changes are not part of the "
                                       "project until Finish."));
        EXPECT_FALSE(QFileInfo::exists(file)) << "nothing was written";
        EXPECT_EQ(stored().profile.name, before.profile.name);
    }

    // The counterpart to the refused rows: the commit is kept by Finish, so the same action must
    // now save.
    ASSERT_TRUE(runFromMainMenu<Helper>(propertiesEntry(), [&](Helper& helper) {
        ASSERT_NO_FATAL_FAILURE(commitName(helper, QStringLiteral("Finished")));
        click(helper.finishButton());
    }));
    // Created after the run, so the boxes it lists come from this save alone.
    main_window_test::FileDialogsAnswered answered(file);
    saveAs->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(answered.boxes.isEmpty()) << answered.boxes.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(QFileInfo::exists(file)) << "saved once the helper was closed";
    // Saving as new also moves the project to the new file, so a later plain save goes there.
    EXPECT_EQ(app().projectFilePath(), file);
    EXPECT_EQ(stored().profile.name, QStringLiteral("Finished"));
}

// --- Certificates --------------------------------------------------------------------------

// The files of the certificate tests: the loopback authority's server pair and the files
// that must be refused, made with openssl.
class CertificateFiles
{
public:
    // Members are built before this body runs, so the temporary folder is there for the first
    // write. A constructor cannot stop the test, so a failure is left in error, which the
    // certificate tests check first.
    CertificateFiles() : pair({QStringLiteral("localhost")})
    {
        if (!pair.isValid()) {
            error = pair.error();
            return;
        }
        const QString curve = QStringLiteral("ec_paramgen_curve:prime256v1");
        // The chain stops at the first failing step and leaves that step's message in error. The
        // order matters, since a combined file reads keys made by an earlier step. The second key
        // is of the same kind as the first, so a mismatched file is wrong in nothing but the
        // pairing.
        const bool made =
            write("valid.pem", pair.certificate.toPem() + pair.key.toPem())
            && openssl({"genpkey", "-algorithm", "EC", "-pkeyopt", curve, "-out", path("other.key")})
            && write("mismatched.pem", pair.certificate.toPem() + read("other.key"))
            && write("certificate_only.pem", pair.certificate.toPem())
            && write("not_pem.pem", "This is a note, not a certificate.\n")
            && openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", path("rsa.key"), "-out",
                        path("rsa.crt"), "-days", "2", "-subj", "/CN=localhost"})
            && openssl({"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out",
                        path("rsa_other.key")})
            && write("rsa.pem", read("rsa.crt") + read("rsa.key"))
            && write("rsa_mismatched.pem", read("rsa.crt") + read("rsa_other.key")) && makeExpired();
        if (!made && error.isEmpty())
            error = QStringLiteral("the files were not made");
    }

    // Only builds the name; the file need not exist, which the "missing.pem" case uses.
    QString path(const char* name) const { return m_folder.filePath(QLatin1String(name)); }
    // A file that cannot be opened gives an empty array and sets no error.
    QByteArray read(const char* name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    net_test::TestCertificates pair;
    QString error;

private:
    // A certificate of 2020 with its own key, signed by an authority of its own.
    bool makeExpired()
    {
        // Works in three stages: a self-signed authority, a request with a new key, and the
        // signing of that request with a period long past. The result holds certificate and key
        // together, so the dates are the reason for its refusal and not a missing key.
        const QString curve = QStringLiteral("ec_paramgen_curve:prime256v1");
        // The openssl ca command takes its start and end dates outright, here 1 to 2 January 2020.
        // It needs a database, a serial number and a configuration, so these are written before it
        // runs. The policy demands a common name, which the request supplies.
        return openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", curve, "-nodes", "-keyout", path("old_ca.key"),
                        "-out", path("old_ca.crt"), "-days", "2", "-subj", "/CN=Old CA"})
            && openssl({"req", "-newkey", "ec", "-pkeyopt", curve, "-nodes", "-keyout", path("old.key"), "-out",
                        path("old.csr"), "-subj", "/CN=localhost"})
            && write("index.txt", "") && write("serial", "01\n")
            && write("ca.cnf", "[ca]\ndefault_ca=old\n[old]\ndatabase=" + path("index.txt").toUtf8()
                                   + "\nnew_certs_dir=" + m_folder.path().toUtf8() + "\nserial="
                                   + path("serial").toUtf8() + "\ndefault_md=sha256\npolicy=any\n[any]\n"
                                   + "commonName=supplied\n")
            && openssl({"ca", "-batch", "-config", path("ca.cnf"), "-cert", path("old_ca.crt"), "-keyfile",
                        path("old_ca.key"), "-in", path("old.csr"), "-out", path("old.crt"), "-notext",
                        "-startdate", "20200101000000Z", "-enddate", "20200102000000Z"})
            && write("expired.pem", read("old.crt") + read("old.key"));
    }

    // Replaces an existing file, and counts a short write as a failure. Empty content succeeds
    // because zero bytes written equals its size; the signing database starts that way.
    bool write(const char* name, const QByteArray& content)
    {
        QFile file(path(name));
        if (file.open(QIODevice::WriteOnly) && file.write(content) == content.size())
            return true;
        error = QStringLiteral("cannot write ") + QLatin1String(name);
        return false;
    }

    // Arguments go to the program as a list without a shell, so "/CN=Old CA" or a folder with
    // spaces needs no quoting.
    bool openssl(const QStringList& arguments)
    {
        QProcess process;
        // Puts the error output into the same stream, so the message built below contains what
        // openssl complained about.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("openssl"), arguments);
        // The wait fails if the program does not start or takes over 60 seconds. The exit status
        // is tested before the exit code because the code means nothing after a crash.
        if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
            return true;
        error = QStringLiteral("openssl ") + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ")
            + QString::fromLocal8Bit(process.readAll());
        return false;
    }

    // Deletes the files when the object goes, so it must outlive the runs that import them; the
    // fixture owns it for that reason.
    QTemporaryDir m_folder;
};

// The cast gives null if the page with this id has another type, and callers use the result
// unchecked.
BrowseForSslCertificatePage* filePage(Helper& helper)
{
    return qobject_cast<BrowseForSslCertificatePage*>(helper.page(Helper::CERTIFICATE_FILE_PAGE_ID));
}

WebInterfacePropertiesWidget* webWidget(Helper& helper)
{
    return qobject_cast<WebInterfacePropertiesPage*>(helper.page(Helper::WEB_INTERFACE_PAGE_ID))->propertiesWidget();
}

// Callers look at the Import button straight after this returns, without waiting, so the page's
// check has to have followed the last key by then.
void typePath(Helper& helper, const QString& path)
{
    QLineEdit* edit = filePage(helper)->pathWidget()->lineEdit();
    edit->setFocus(Qt::MouseFocusReason);
    edit->selectAll();
    QTest::keyClicks(edit, path);
}

// GoogleTest builds a new fixture for each test, so the openssl files are made afresh and no test
// sees another's changes to them.
class CertificatePagesGuiTest : public ProjectPropertiesHelperGuiTest
{
protected:
    // Spelled out here rather than asked of the editor, so the tests notice if the location moves;
    // the last test compares the two.
    QString certificatePath() const
    {
        return app().workingFolderPath() + QStringLiteral("/custom_certificate/certificate.pem");
    }
    // Empty when nothing is installed, so comparing it with a file's bytes also shows that a file
    // is there.
    QByteArray installed() const
    {
        QFile file(certificatePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // From the menu to the file page and back with the file imported, still uncommitted.
    static void importFile(Helper& helper, const QString& path)
    {
        // The web interface page has to be open already, so callers choose it in the menu first.
        // The finish button reads "Import" on the file page, so the click below makes the file
        // pending and does not install it.
        click(webWidget(helper)->setCard());
        ASSERT_EQ(helper.currentPageId(), Helper::CERTIFICATE_FILE_PAGE_ID);
        typePath(helper, path);
        ASSERT_TRUE(helper.finishButton()->isEnabled()) << path.toStdString();
        click(helper.finishButton());
        ASSERT_EQ(helper.currentPageId(), Helper::WEB_INTERFACE_PAGE_ID);
    }

    CertificateFiles files;
};

// Only a certificate with its own key, in date, can be imported; each refusal says why.
TEST_F(CertificatePagesGuiTest, TheFilePageImportsOnlyAMatchingPairInDate)
{
    ASSERT_TRUE(files.error.isEmpty()) << files.error.toStdString();
    struct Case
    {
        const char* file;
        const char* message;
    };
    // A null message marks a file that must be accepted. Accepted files come first, so the
    // refusals after them also show that an earlier approval does not linger.
    const Case cases[] = {
        {"valid.pem", nullptr},
        {"rsa.pem", nullptr},
        {"mismatched.pem", "The private key does not belong to the certificate."},
        {"rsa_mismatched.pem", "The private key does not belong to the certificate."},
        {"expired.pem", "The certificate has expired."},
        {"not_pem.pem", "The file holds no PEM certificate."},
        {"certificate_only.pem", "The file holds no unencrypted RSA or EC private key."},
        {"missing.pem", "The file cannot be read."},
    };
    const bool ran = runFromMainMenu<Helper>(propertiesEntry(), [&](Helper& helper) {
        chooseMenu(helper, ProjectPropertiesMenuPage::WebInterface);
        ASSERT_EQ(helper.currentPageId(), Helper::WEB_INTERFACE_PAGE_ID);
        EXPECT_EQ(webWidget(helper)->setCard()->text(), QStringLiteral("Set certificate"));
        EXPECT_FALSE(webWidget(helper)->clearCard()->isVisible()) << "nothing to clear";
        InformationPopupButton* information = webWidget(helper)->informationButton();
        EXPECT_TRUE(information->isVisible());
        EXPECT_TRUE(information->isEnabled()) << "it has its text";
        EXPECT_FALSE(information->button()->icon().isNull());
        picture(QStringLiteral("web_interface_page"));
        click(webWidget(helper)->setCard());
        ASSERT_EQ(helper.currentPageId(), Helper::CERTIFICATE_FILE_PAGE_ID);
        EXPECT_EQ(helper.finishButton()->text(), QStringLiteral("Import"));
        // With no path typed, the tooltip explains why the button cannot be used yet.
        EXPECT_EQ(helper.finishButton()->toolTip(), QStringLiteral("Choose a certificate file first."));
        QLabel* check = filePage(helper)->certificatePreview()->label();
        for (const Case& row : cases) {
            typePath(helper, files.path(row.file));
            if (!row.message) {
                EXPECT_TRUE(helper.finishButton()->isEnabled()) << row.file;
                EXPECT_FALSE(check->isVisible()) << row.file;
                EXPECT_TRUE(helper.finishButton()->toolTip().isEmpty()) << row.file;
                continue;
            }
            EXPECT_FALSE(helper.finishButton()->isEnabled()) << row.file;
            EXPECT_TRUE(check->isVisible()) << row.file;
            // Only the start is compared, so the label may add details after the sentence.
            EXPECT_TRUE(check->text().startsWith(QLatin1String(row.message))) << row.file << ": "
                                                                                << check->text().toStdString();
            // The tooltip must repeat the whole label, added details included, not just the
            // expected start.
            EXPECT_EQ(helper.finishButton()->toolTip(), check->text()) << row.file << ": the check's words";
            if (QLatin1String(row.file) == QLatin1String("mismatched.pem"))
                picture(QStringLiteral("certificate_file_page_refused"));
        }
        // Follows a refused path, so it shows that a refusal is lifted, and leaves an importable
        // file for the Cancel below to drop.
        typePath(helper, files.path("valid.pem"));
        picture(QStringLiteral("certificate_file_page"));
        // Cancelling the file page keeps nothing.
        click(helper.cancelButton());
        EXPECT_EQ(helper.currentPageId(), Helper::WEB_INTERFACE_PAGE_ID);
        // An empty optional means that no choice is pending, neither a new file nor a removal.
        EXPECT_FALSE(helper.webEditor()->pendingPath().has_value());
        EXPECT_EQ(webWidget(helper)->setCard()->text(), QStringLiteral("Set certificate"));
        click(helper.cancelButton());
        click(helper.finishButton());
    });
    ASSERT_TRUE(ran);
    EXPECT_FALSE(QFile::exists(certificatePath()));
}

// The committed pair is the project's private file, and a web server that presents it is
// trusted by a client that trusts the authority.
TEST_F(CertificatePagesGuiTest, ACommittedCertificateServesTlsOnLoopback)
{
    ASSERT_TRUE(files.error.isEmpty()) << files.error.toStdString();
    // Cleared first, so that the modified flag found after the run was raised by the run.
    app().setProjectModified(false);
    const bool ran = runFromMainMenu<Helper>(propertiesEntry(), [&](Helper& helper) {
        chooseMenu(helper, ProjectPropertiesMenuPage::WebInterface);
        importFile(helper, files.path("valid.pem"));
        EXPECT_EQ(webWidget(helper)->setCard()->text(), QStringLiteral("Edit certificate"));
        EXPECT_TRUE(webWidget(helper)->clearCard()->isVisible());
        EXPECT_FALSE(QFile::exists(certificatePath())) << "nothing is written before the commit";
        picture(QStringLiteral("web_interface_page_pending"));
        click(helper.finishButton());
        EXPECT_EQ(helper.currentPageId(), Helper::MENU_PAGE_ID);
        click(helper.finishButton());
    });
    ASSERT_TRUE(ran);
    deliverPosted();
    EXPECT_TRUE(app().project()->isModified());
    // Byte for byte, so the certificate and its key are installed together and unaltered.
    ASSERT_EQ(installed(), files.read("valid.pem"));
    // QFileInfo also reports permissions of the current user in separate bits, which would spoil
    // an exact comparison. The mask keeps the nine owner, group and other bits, of which just
    // owner read and write may be set.
    const QFileDevice::Permissions modeBits = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFileInfo(certificatePath()).permissions() & modeBits, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        << "the key is its owner's alone";
    // Hidden files are listed too, since a temporary file may have a name starting with a dot.
    const QStringList leftOver = QDir(QFileInfo(certificatePath()).path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(leftOver, QStringList{QStringLiteral("certificate.pem")}) << "no temporary file stays";

    // The installed file as a web server's pair.
    QSslConfiguration server = QSslConfiguration::defaultConfiguration();
    // The file is read as a list of certificates; value(0) gives a null certificate for an empty
    // list instead of failing on the index.
    server.setLocalCertificate(QSslCertificate::fromPath(certificatePath()).value(0));
    QFile keyFile(certificatePath());
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
    // The same file is read a second time for its key. The algorithm has to be named, and this
    // pair is EC.
    server.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec));
    // The server asks for no client certificate. The client's own check of the server is not
    // affected.
    server.setPeerVerifyMode(QSslSocket::VerifyNone);
    QSslServer listener;
    listener.setSslConfiguration(server);
    // Port 0 lets the system pick a free one, which the client then reads from the listener.
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    QSslSocket client;
    client.setSslConfiguration(files.pair.clientConfiguration());
    QList<QSslError> errors;
    // Errors are collected but not ignored, so a certificate that fails the client's check also
    // ends the handshake.
    QObject::connect(&client, &QSslSocket::sslErrors, [&](const QList<QSslError>& list) { errors += list; });
    // The address is numeric, but the certificate was issued for "localhost", so that name is
    // passed separately for the client to verify.
    client.connectToHostEncrypted(QStringLiteral("127.0.0.1"), listener.serverPort(), QStringLiteral("localhost"));
    // Both ends live in this thread, so the wait has to keep the event loop running; blocking on
    // the client alone would starve the server. A dropped connection ends the wait at once instead
    // of after 20 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return client.isEncrypted() || client.state() == QAbstractSocket::UnconnectedState; },
                                20000));
    EXPECT_TRUE(client.isEncrypted()) << client.errorString().toStdString();
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(client.peerCertificate(), files.pair.certificate);
}

// Replacing or clearing a certificate and cancelling leaves the installed one; clearing and
// committing removes it.
TEST_F(CertificatePagesGuiTest, CancelKeepsThePreviousCertificateAndClearRemovesIt)
{
    ASSERT_TRUE(files.error.isEmpty()) << files.error.toStdString();
    // The two finish clicks differ: the first commits the page and returns to the menu, the second
    // closes the helper.
    const auto commitFile = [&](const char* name) {
        return runFromMainMenu<Helper>(propertiesEntry(), [&](Helper& helper) {
            chooseMenu(helper, ProjectPropertiesMenuPage::WebInterface);
            importFile(helper, files.path(name));
            click(helper.finishButton());
            click(helper.finishButton());
        });
    };
    ASSERT_TRUE(commitFile("valid.pem"));
    ASSERT_EQ(installed(), files.read("valid.pem"));

    const bool ran = runFromMainMenu<Helper>(propertiesEntry(), [&](Helper& helper) {
        chooseMenu(helper, ProjectPropertiesMenuPage::WebInterface);
        EXPECT_EQ(webWidget(helper)->setCard()->text(), QStringLiteral("Edit certificate"));
        // A visit with nothing pending starts empty; a pending file is shown again.
        click(webWidget(helper)->setCard());
        // An installed certificate is not a pending one, so the file page does not offer its path.
        EXPECT_EQ(filePage(helper)->selectedPath(), QString());
        click(helper.cancelButton());
        importFile(helper, files.path("rsa.pem"));
        click(webWidget(helper)->setCard());
        // The path comes back because the import left it pending in the editor, even though the
        // page had been left in between.
        EXPECT_EQ(filePage(helper)->selectedPath(), files.path("rsa.pem"));
        // Leaves the file page and keeps the import pending; the next cancel leaves the web
        // interface page and drops it.
        click(helper.cancelButton());
        click(helper.cancelButton());
        EXPECT_EQ(helper.currentPageId(), Helper::MENU_PAGE_ID);

        chooseMenu(helper, ProjectPropertiesMenuPage::WebInterface);
        // Clearing is a pending choice as well: the cards change at once, but the installed file
        // stays until a commit.
        click(webWidget(helper)->clearCard());
        EXPECT_EQ(webWidget(helper)->setCard()->text(), QStringLiteral("Set certificate"));
        EXPECT_FALSE(webWidget(helper)->clearCard()->isVisible());
        click(helper.cancelButton());
        EXPECT_EQ(installed(), files.read("valid.pem")) << "cancelled: the previous certificate stays";

        chooseMenu(helper, ProjectPropertiesMenuPage::WebInterface);
        // The label is back to "Edit", so the cancelled removal was forgotten along with the page.
        EXPECT_EQ(webWidget(helper)->setCard()->text(), QStringLiteral("Edit certificate"));
        click(webWidget(helper)->clearCard());
        // Reset just before the commit, so the flag checked at the end can come from the removal
        // and not from earlier steps.
        app().setProjectModified(false);
        click(helper.finishButton());
        EXPECT_EQ(helper.currentPageId(), Helper::MENU_PAGE_ID);
        click(helper.finishButton());
    });
    ASSERT_TRUE(ran);
    EXPECT_FALSE(QFile::exists(certificatePath()));
    EXPECT_TRUE(app().project()->isModified());
}

// A certificate that cannot be written is reported on the page, which keeps the pending
// choice until it is cancelled.
TEST_F(CertificatePagesGuiTest, AFailedWriteIsShownAndKeepsThePendingChoice)
{
    ASSERT_TRUE(files.error.isEmpty()) << files.error.toStdString();
    // A file where the certificate's folder belongs: no folder can be made there.
    const QString folder = app().workingFolderPath() + QStringLiteral("/custom_certificate");
    {
        // The inner block closes the file before the helper tries to use its path.
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    const bool ran = runFromMainMenu<Helper>(propertiesEntry(), [&](Helper& helper) {
        chooseMenu(helper, ProjectPropertiesMenuPage::WebInterface);
        importFile(helper, files.path("valid.pem"));
        click(helper.finishButton());
        EXPECT_EQ(helper.currentPageId(), Helper::WEB_INTERFACE_PAGE_ID) << "the page stays";
        QLabel* error = webWidget(helper)->errorLabel();
        EXPECT_TRUE(error->isVisible());
        EXPECT_FALSE(error->text().isEmpty());
        // Equal only if the optional holds a value, so this also shows that the failed commit did
        // not clear the choice.
        EXPECT_EQ(helper.webEditor()->pendingPath(), files.path("valid.pem"));
        EXPECT_EQ(webWidget(helper)->setCard()->text(), QStringLiteral("Edit certificate"));
        picture(QStringLiteral("web_interface_page_error"));
        // Drops the pending choice and returns to the menu, where the next click can close the
        // helper.
        click(helper.cancelButton());
        EXPECT_FALSE(error->isVisible()) << "a revert forgets the error";
        click(helper.finishButton());
    });
    ASSERT_TRUE(ran);
    // The failed commit must not have replaced the file in its way with a folder.
    EXPECT_TRUE(QFileInfo(folder).isFile());
    QFile::remove(folder);
}

// What is written is what was checked: a file changed after its import is checked again
// when the page is committed, and refused without touching the installed certificate.
TEST_F(CertificatePagesGuiTest, TheEditorChecksTheFileAgainWhenItWrites)
{
    ASSERT_TRUE(files.error.isEmpty()) << files.error.toStdString();
    // Works on the working folder directly, with no helper or page in between, so the file can be
    // changed between choosing and writing.
    WebInterfacePropertiesEditor editor(app().workingFolderPath(), nullptr);
    EXPECT_EQ(editor.certificatePath(), certificatePath());
    ASSERT_TRUE(editor.setValue(WebInterfacePropertiesEditor::PendingCertificatePath, files.path("valid.pem")));
    ASSERT_TRUE(editor.apply()) << editor.errorText().toStdString();
    ASSERT_EQ(installed(), files.read("valid.pem"));

    QTemporaryDir scratch;
    const QString changing = scratch.filePath(QStringLiteral("changing.pem"));
    // A copy is changed, so the shared file stays as it was made.
    ASSERT_TRUE(QFile::copy(files.path("rsa.pem"), changing));
    // The file is still the good RSA pair at this moment; it is overwritten with the expired one
    // afterwards.
    editor.setValue(WebInterfacePropertiesEditor::PendingCertificatePath, changing);
    {
        // The block closes the file, which writes out its contents before the editor reads them.
        QFile file(changing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(files.read("expired.pem"));
    }
    EXPECT_FALSE(editor.apply());
    // The reason fits the new contents, which shows that they were read when applying and not
    // remembered from the choice.
    EXPECT_EQ(editor.errorText(), QStringLiteral("The certificate has expired."));
    EXPECT_EQ(editor.pendingPath(), changing) << "the choice stays pending";
    EXPECT_EQ(installed(), files.read("valid.pem"));

    // Without a project there is no folder to write to, least of all one at the root.
    WebInterfacePropertiesEditor homeless(QString(), nullptr);
    // An empty path stands for "no place to write", and applying must fail on it even though the
    // chosen file is good.
    EXPECT_TRUE(homeless.certificatePath().isEmpty());
    EXPECT_EQ(homeless.action(WebInterfacePropertiesEditor::SetCertificateAction)->text(),
              QStringLiteral("Set certificate"));
    homeless.setValue(WebInterfacePropertiesEditor::PendingCertificatePath, files.path("valid.pem"));
    EXPECT_FALSE(homeless.apply());
    // This is the path that appending to an empty folder name would give.
    EXPECT_FALSE(QFile::exists(QStringLiteral("/custom_certificate/certificate.pem")));
}

} // namespace
} // namespace project_properties_helper_gui_test
