/*
 * Runs whole project sessions against a test application: create, open, save, close, archive and
 * recover from failures, with real project files in a temporary folder. Dialogs never wait for a
 * user: answers are queued beforehand in boxAnswers and fileAnswers, and the boxes shown and file
 * requests made are recorded for checking. Lamps are the stored objects whose values prove which
 * state reached the disk. Switches on the application and on TestProject force failures, upgrades
 * and other versions; they must be set before the operation they influence, and static ones reset
 * afterwards.
 */
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDirIterator>
#include <QFile>
#include <QUndoStack>

#include "archive/archive_access.h"
#include "archive/database.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "review_pictures.h"
#include "test_app.h"

namespace widgets_test {
namespace {

using ProjectFlowTest = AppTest;

// An unreadable or missing file gives empty bytes, the same as an empty file.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sorted by name, which for one project is also sorted by age, since the stamp runs from year down
// to second. Backups of other projects in the folder are listed too.
QStringList backupsIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*_bak_*")}, QDir::Files, QDir::Name);
}

// The permission bits of a file, as its owner set them.
unsigned modeOf(const QString& path)
{
    // The mask removes the file type bits that st_mode also holds. A file that cannot be examined
    // gives 0, which does not match an expected 0600.
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? unsigned(info.st_mode) & 0777u : 0u;
}

// A tar.gz of one entry of the given type (a link when target is set), as a hostile
// project file could hold it.
QByteArray archiveOfOneEntry(const char* name, unsigned type, const char* target = nullptr)
{
    // libarchive packs straight into this memory, with no file involved. One entry without content
    // fits easily into 64 KiB.
    std::vector<char> buffer(size_t(1) << 16);
    size_t used = 0;
    struct archive* handle = archive_write_new();
    archive_write_add_filter_gzip(handle);
    archive_write_set_format_pax_restricted(handle);
    archive_write_open_memory(handle, buffer.data(), buffer.size(), &used);
    struct archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, name);
    archive_entry_set_filetype(entry, type);
    archive_entry_set_perm(entry, 0644);
    // The entry is a header without data, which is enough, because the name or the type is what
    // gets the file refused.
    archive_entry_set_size(entry, 0);
    if (target)
        archive_entry_set_symlink(entry, target);
    archive_write_header(handle, entry);
    archive_entry_free(entry);
    // Closing writes what the gzip filter still holds and the end of the archive, and brings the
    // used count up to date. The bytes may be copied only after it.
    archive_write_close(handle);
    archive_write_free(handle);
    return QByteArray(buffer.data(), qsizetype(used));
}

// Answers a message box by one of its standard buttons.
BoxAnswer answer(QMessageBox::StandardButton button)
{
    return {button, QString()};
}

// Answers by the label of a button that has no standard value, such as "Overwrite" or "Lose
// Changes". NoButton marks that the text decides.
BoxAnswer answer(const QString& text)
{
    return {QMessageBox::NoButton, text};
}

TEST_F(ProjectFlowTest, OpenEditUndoSaveCloseReopenCompare)
{
    const QString file = path(QStringLiteral("Hall.vnproj"));
    // The helper leaves the project open and unmodified, with one lamp of the given value.
    makeSavedProject(file, 5);
    EXPECT_FALSE(app().project()->isModified());
    // Despite its name this call also closes the project when nothing stands in the way, as the
    // null project after it shows.
    ASSERT_TRUE(app().canCloseProject());
    EXPECT_EQ(app().project(), nullptr);

    // Queued for the file dialog that onOpenProject is about to show.
    app().fileAnswers.push_back(file);
    ASSERT_TRUE(app().onOpenProject());
    EXPECT_EQ(app().projectFilePath(), file);
    EXPECT_FALSE(app().project()->isModified());
    // The working folder is unpacked anew at every open: its database's saves do not wait
    // for the disk (the project file's own save does).
    EXPECT_TRUE(Archive::resolveDatabase(app().project()->databaseId()).isScratch());
    EXPECT_TRUE(KorvelApp::closeAction->isEnabled());
    EXPECT_FALSE(KorvelApp::saveAction->isEnabled());
    const auto lamps = lampValues();
    ASSERT_EQ(lamps.size(), 1u);
    const Archive::ObjectId lamp = lamps.begin()->first;
    EXPECT_EQ(lamps.begin()->second, 5);

    UndoManager undo;
    ASSERT_TRUE(undo.push(new SetLampCommand(lamp, 6)));
    ASSERT_TRUE(undo.push(new SetLampCommand(lamp, 7)));
    EXPECT_TRUE(app().project()->isModified());
    // Undo steps back from 7 to 6, so the value to be saved is neither the one on disk nor the
    // last one set.
    undo.activeStack()->undo();
    EXPECT_EQ(lampValues().at(lamp), 6);
    ASSERT_TRUE(app().saveProject());
    EXPECT_FALSE(app().project()->isModified());
    ASSERT_TRUE(app().canCloseProject());
    // No box came up without a queued answer, so neither opening nor closing the saved project
    // asked anything.
    EXPECT_EQ(app().unansweredBoxes, 0);

    app().fileAnswers.push_back(file);
    ASSERT_TRUE(app().onOpenProject());
    EXPECT_EQ(lampValues().at(lamp), 6);
    // The activations are the project's creation, the first open and the reopen. The two closes in
    // between account for the deactivations.
    EXPECT_EQ(app().activations, 3);
    EXPECT_EQ(app().deactivations, 2);
    EXPECT_EQ(app().recentFiles()->list().value(0), QFileInfo(file).canonicalFilePath());
}

TEST_F(ProjectFlowTest, NewProjectStartsModifiedAndFirstSaveAsksForAPath)
{
    std::vector<bool> modified;
    // Receiver for the lambdas: the application outlives this test, and destroying this object
    // cuts the connections that refer to local variables.
    QObject context;
    QObject::connect(&app(), &KorvelApp::projectModifiedChanged, &context,
                     [&](bool value) { modified.push_back(value); });
    ASSERT_TRUE(app().onNewProject());
    EXPECT_TRUE(app().project()->isModified());
    ASSERT_FALSE(modified.empty());
    EXPECT_TRUE(modified.back());
    EXPECT_TRUE(app().projectFilePath().isEmpty());

    // Cancelled dialog: nothing saved, still modified.
    EXPECT_FALSE(app().saveProject());
    EXPECT_TRUE(app().project()->isModified());

    int saved = 0;
    QObject::connect(&app(), &KorvelApp::saveOperationCompleted, &context, [&] { ++saved; });
    app().fileAnswers.push_back(path(QStringLiteral("Fresh")));
    ASSERT_TRUE(app().saveProject());
    EXPECT_EQ(app().projectFilePath(), path(QStringLiteral("Fresh.vnproj"))) << "the extension is added";
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("Fresh.vnproj"))));
    EXPECT_EQ(saved, 1);
}

// Close and Exit keep a modified project whose save failed, with or without an error text.
TEST_F(ProjectFlowTest, FailedSaveKeepsTheProjectOpenOnClose)
{
    const QString file = path(QStringLiteral("Hall.vnproj"));
    makeSavedProject(file, 5);
    const QByteArray before = fileBytes(file);
    // Without the modified mark the close would ask nothing and the save would have nothing to
    // write.
    app().setProjectModified(true);

    // A save can fail with a reason or silently. Both must keep the project, but only the first
    // brings up a second box.
    for (const QString& text : {QStringLiteral("disk full"), QString()}) {
        SCOPED_TRACE(text.toStdString());
        TestProject::failSaves = true;
        TestProject::failText = text;
        app().shownBoxes.clear();
        // Answers the question whether to save the modified project; the save it starts then
        // fails.
        app().boxAnswers.push_back(answer(QMessageBox::Save));
        if (!text.isEmpty())
            app().boxAnswers.push_back(answer(QMessageBox::Cancel));
        EXPECT_FALSE(app().canCloseProject());
        ASSERT_NE(app().project(), nullptr);
        EXPECT_TRUE(app().project()->isModified());
        EXPECT_EQ(fileBytes(file), before) << "the old file is untouched";
        if (!text.isEmpty()) {
            // The failure names the file and its reason, and offers Save As (declined here).
            ASSERT_EQ(app().shownBoxes.size(), 2u);
            EXPECT_TRUE(app().shownBoxes[1].text.contains(Korvel::unbrokenPath(file)))
                << app().shownBoxes[1].text.toStdString();
            EXPECT_TRUE(app().shownBoxes[1].informative.startsWith(text));
        }

        // Exit goes through the same question, so the failed save has to stop it as well.
        app().boxAnswers.push_back(answer(QMessageBox::Save));
        EXPECT_FALSE(app().onExit());
        EXPECT_NE(app().project(), nullptr);
        // Answers left over from this round would otherwise be given to the first box of the next.
        app().boxAnswers.clear();
    }
    // The switch is static and would make saves fail in later tests too.
    TestProject::failSaves = false;
}

TEST_F(ProjectFlowTest, CloseWithCancelKeepsAndDiscardCloses)
{
    ASSERT_TRUE(app().onNewProject());
    // A new project counts as modified from the start, so closing, exiting and New each ask here,
    // and each Cancel uses up one queued answer.
    app().boxAnswers.push_back(answer(QMessageBox::Cancel));
    EXPECT_FALSE(app().canCloseProject());
    EXPECT_NE(app().project(), nullptr);
    app().boxAnswers.push_back(answer(QMessageBox::Cancel));
    EXPECT_FALSE(app().onExit()) << "the application keeps running";
    app().boxAnswers.push_back(answer(QMessageBox::Cancel));
    EXPECT_FALSE(app().onNewProject()) << "New does nothing after Cancel";
    // Still the activation of the first New; the cancelled second one got nowhere near creating a
    // project.
    EXPECT_EQ(app().activations, 1);

    app().boxAnswers.push_back(answer(QMessageBox::Discard));
    EXPECT_TRUE(app().canCloseProject());
    EXPECT_EQ(app().project(), nullptr);
    EXPECT_FALSE(KorvelApp::closeAction->isEnabled());
    EXPECT_FALSE(KorvelApp::saveAction->isEnabled());
    // The application announces the current database whenever it changes, and after the close the
    // last announcement must be that there is none.
    EXPECT_EQ(app().currentDatabases.back(), Archive::NO_DATABASE);
}

// The project file is written whole under another name and replaces the old one only
// then; backups are made and rotated only after that succeeded.
TEST_F(ProjectFlowTest, SaveNeverRemovesTheOldFileFirst)
{
    const QString file = path(QStringLiteral("Hall.vnproj"));
    makeSavedProject(file, 5);
    const QByteArray first = fileBytes(file);
    // The number of backups to keep.
    app().backups = 3;
    app().setProjectModified(true);

    TestProject::failSaves = true;
    EXPECT_FALSE(app().saveProject());
    // The failed save leaves the old file byte for byte the same, so the user still has the last
    // good state.
    EXPECT_EQ(fileBytes(file), first);
    EXPECT_TRUE(backupsIn(m_dir.path()).isEmpty()) << "no backup from a failed save";
    TestProject::failSaves = false;

    // Overwriting an existing file through Save As New keeps it until the new one exists.
    const QString other = path(QStringLiteral("Other.vnproj"));
    // A file the project does not own yet, so the choice leads to the overwrite question, and the
    // write fails only after the user agreed.
    QFile(file).copy(other);
    app().fileAnswers.push_back(other);
    app().boxAnswers.push_back(answer(QStringLiteral("Overwrite")));
    TestProject::failSaves = true;
    app().saveProjectAsNew();
    EXPECT_EQ(fileBytes(other), first) << "the overwritten file is still there after a failed write";
    TestProject::failSaves = false;
}

TEST_F(ProjectFlowTest, BackupsRotateAfterEachSave)
{
    const QString file = path(QStringLiteral("Hall.vnproj"));
    makeSavedProject(file, 5);
    app().backups = 3;
    // Five old backups, and files of other projects that pruning must leave alone.
    for (int day = 1; day <= 5; ++day)
        QFile(file).copy(path(QStringLiteral("Hall_bak_2024-01-0%1_10-00-00.vnproj").arg(day)));
    // This name begins with the same letters but belongs to a project called Hallway. The next
    // file matches the backup pattern up to the stamp, which is no date.
    QFile(file).copy(path(QStringLiteral("Hallway_bak_2024-01-01_10-00-00.vnproj")));
    QFile(file).copy(path(QStringLiteral("Hall_bak_notastamp.vnproj")));

    const QByteArray previous = fileBytes(file);
    // An unmodified project would not be written, and without a write there is no backup and no
    // pruning.
    app().setProjectModified(true);
    ASSERT_TRUE(app().saveProject());
    QStringList backups = backupsIn(m_dir.path());
    backups.removeAll(QStringLiteral("Hallway_bak_2024-01-01_10-00-00.vnproj"));
    backups.removeAll(QStringLiteral("Hall_bak_notastamp.vnproj"));
    // Five old backups and the new one make six, and the limit of 3 removes the three oldest,
    // those of the first, second and third of January.
    ASSERT_EQ(backups.size(), 3) << backups.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(backups[0], QStringLiteral("Hall_bak_2024-01-04_10-00-00.vnproj"));
    EXPECT_EQ(backups[1], QStringLiteral("Hall_bak_2024-01-05_10-00-00.vnproj"));
    // The backup holds the bytes from before the save, not a copy of what was just written.
    EXPECT_EQ(fileBytes(path(backups[2])), previous) << "the newest backup holds the file as it was";
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("Hallway_bak_2024-01-01_10-00-00.vnproj"))));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("Hall_bak_notastamp.vnproj"))));

    // Two saves within one second keep two backups under different names.
    app().backups = 10;
    for (int i = 0; i < 2; ++i) {
        // Each save clears the mark, so it has to be set again or the second save would write
        // nothing.
        app().setProjectModified(true);
        ASSERT_TRUE(app().saveProject());
    }
    // Three kept backups, two new ones and the two files left alone make seven. If both saves used
    // one name there would be six.
    EXPECT_EQ(backupsIn(m_dir.path()).size(), 7);

    // A limit of zero makes no new backup and removes the existing ones of this project, while the
    // two files that are not its backups stay.
    app().backups = 0;
    app().setProjectModified(true);
    ASSERT_TRUE(app().saveProject());
    EXPECT_EQ(backupsIn(m_dir.path()),
              QStringList({QStringLiteral("Hall_bak_notastamp.vnproj"),
                           QStringLiteral("Hallway_bak_2024-01-01_10-00-00.vnproj")}));
}

// Save with nothing changed since the file was written leaves the file and its backups
// alone; a change made by a command, or one committed to the database without one, is
// saved as before.
TEST_F(ProjectFlowTest, SaveWithNothingChangedWritesNothing)
{
    const QString file = path(QStringLiteral("Hall.vnproj"));
    makeSavedProject(file, 5);
    app().backups = 3;
    // Far in the past, so any write is bound to change the time, even two within one tick of the
    // file system's clock.
    const QDateTime old(QDate(2020, 1, 1), QTime(12, 0));
    const auto markOld = [&] {
        // Qt changes a file's time through an open file only. The content is not touched, so the
        // file still matches what was saved.
        QFile stamped(file);
        ASSERT_TRUE(stamped.open(QIODevice::ReadWrite));
        ASSERT_TRUE(stamped.setFileTime(old, QFileDevice::FileModificationTime));
    };
    markOld();
    const QByteArray saved = fileBytes(file);

    // The save reports success although it wrote nothing, because the file already holds the
    // current state.
    ASSERT_TRUE(app().saveProject());
    EXPECT_EQ(QFileInfo(file).lastModified(), old) << "not written again";
    EXPECT_EQ(fileBytes(file), saved);
    EXPECT_TRUE(backupsIn(m_dir.path()).isEmpty());

    app().setProjectModified(true);
    ASSERT_TRUE(app().saveProject());
    EXPECT_NE(QFileInfo(file).lastModified(), old) << "a modified project is saved";
    // One real write so far, so one backup; the skipped save left none.
    EXPECT_EQ(backupsIn(m_dir.path()).size(), 1);

    markOld();
    // Goes into the database without a command, so the modified mark stays off. Relying on that
    // mark alone would lose this lamp.
    addLamp(9);
    EXPECT_FALSE(app().project()->isModified());
    ASSERT_TRUE(app().saveProject());
    EXPECT_NE(QFileInfo(file).lastModified(), old) << "a database change is saved too";

    // A file that has gone is written again.
    QFile::remove(file);
    ASSERT_TRUE(app().saveProject());
    EXPECT_TRUE(QFileInfo::exists(file));
}

TEST_F(ProjectFlowTest, BackupNameFollowsTheFileName)
{
    const QDateTime time(QDate(2025, 3, 2), QTime(14, 5, 9));
    // The stamp goes between the base name and the extension, so the backup keeps its file type.
    // Month, day, hour, minute and second are padded to two digits, which keeps names in order of
    // time.
    EXPECT_EQ(KorvelApp::backupFileName(QStringLiteral("/p/Hall.ext"), time),
              QStringLiteral("/p/Hall_bak_2025-03-02_14-05-09.ext"));
    // The optional number tells apart backups made within the same second.
    EXPECT_EQ(KorvelApp::backupFileName(QStringLiteral("/p/Hall.ext"), time, 2),
              QStringLiteral("/p/Hall_bak_2025-03-02_14-05-09_2.ext"));
}

TEST_F(ProjectFlowTest, RecentOpenOfTheOpenFileAsksToRevert)
{
    const QString file = path(QStringLiteral("Hall.vnproj"));
    makeSavedProject(file, 5);
    const Archive::ObjectId lamp = lampValues().begin()->first;
    UndoManager undo;
    // The value 9 exists in the open project only; the file still holds 5, which is how the two
    // outcomes are told apart below.
    ASSERT_TRUE(undo.push(new SetLampCommand(lamp, 9)));

    app().boxAnswers.push_back(answer(QMessageBox::Cancel));
    // Cancel leaves the edit in place and the project open.
    EXPECT_FALSE(app().onOpenRecentProject(file));
    EXPECT_EQ(lampValues().at(lamp), 9);
    ASSERT_EQ(app().shownBoxes.size(), 1u);
    EXPECT_EQ(app().shownBoxes[0].title, QStringLiteral("Revert project"));

    app().boxAnswers.push_back(answer(QStringLiteral("Lose Changes")));
    // The same file is open already, so it is closed and read anew instead of the request being
    // ignored.
    EXPECT_TRUE(app().onOpenRecentProject(file));
    EXPECT_EQ(lampValues().at(lamp), 5) << "opened again from disk";
    EXPECT_FALSE(app().project()->isModified());
}

TEST_F(ProjectFlowTest, OpenDialogOnTheOpenFileRevertsWithoutAsking)
{
    const QString file = path(QStringLiteral("Hall.vnproj"));
    makeSavedProject(file, 5);
    // Picking the open file in the dialog also reads it again. The project has no changes, so
    // there is nothing to lose and no box appears.
    app().fileAnswers.push_back(file);
    EXPECT_TRUE(app().onOpenProject());
    EXPECT_TRUE(app().shownBoxes.empty());
    // The single deactivation shows the project really was closed and opened, not just left open.
    EXPECT_EQ(app().deactivations, 1);
}

// Every open of another file while the project is modified asks to save first.
TEST_F(ProjectFlowTest, FileOpenedEventAsksToSaveAModifiedProject)
{
    const QString other = path(QStringLiteral("Other.vnproj"));
    makeSavedProject(other, 1);
    // The other file's project is closed first, so that the new project is the one open when the
    // event arrives.
    ASSERT_TRUE(app().canCloseProject());
    ASSERT_TRUE(app().onNewProject());
    addLamp(42);

    app().boxAnswers.push_back(answer(QMessageBox::Cancel));
    // Stands for a file handed to the running application from outside, as by a double click. The
    // same event object is sent twice below.
    FileOpenedEvent event(other);
    // The event counts as handled even when the user cancels; the result does not say that a
    // project was opened.
    EXPECT_TRUE(app().event(&event));
    ASSERT_EQ(app().shownBoxes.size(), 1u);
    EXPECT_EQ(app().shownBoxes[0].title, QStringLiteral("Project is modified"));
    EXPECT_TRUE(app().projectFilePath().isEmpty()) << "Cancel keeps the new project";
    EXPECT_EQ(lampValues().begin()->second, 42);

    app().boxAnswers.push_back(answer(QMessageBox::Discard));
    // Discard drops lamp 42 with the unsaved project, and the file's own lamp of 1 is what
    // remains.
    EXPECT_TRUE(app().event(&event));
    EXPECT_EQ(app().projectFilePath(), other);
    EXPECT_EQ(lampValues().begin()->second, 1);

    // Braces are needed: with round brackets this line would declare a function instead of an
    // object.
    FileOpenedEvent empty{QString()};
    EXPECT_TRUE(app().event(&empty)) << "an empty path is accepted and does nothing";
    EXPECT_EQ(app().projectFilePath(), other);
}

TEST_F(ProjectFlowTest, FailedFileOpenedEventDisablesTheProjectActions)
{
    const QString missing = path(QStringLiteral("Missing.vnproj"));
    FileOpenedEvent event(missing);
    // A failed open is handled as well: the failure is told in a box and not through the return
    // value.
    EXPECT_TRUE(app().event(&event));
    ASSERT_EQ(app().shownBoxes.size(), 1u);
    EXPECT_EQ(app().shownBoxes[0].text, QStringLiteral("Failed to open the project: ") + Korvel::unbrokenPath(missing));
    EXPECT_EQ(app().shownBoxes[0].informative, QStringLiteral("The file does not exist."));
    EXPECT_EQ(app().project(), nullptr);
    EXPECT_FALSE(KorvelApp::closeAction->isEnabled());
    // The state without a project is announced even though none was open before, so parts of the
    // program that follow the database are brought in line.
    EXPECT_EQ(app().currentDatabases.back(), Archive::NO_DATABASE);
}

// A file that is no project, or one cut short, names the file and says, in words a user
// reads, what is wrong with it and, after it, the reason the reader found (which never
// repeats the sentence); the reader's technical text stays as the details, except for a
// file cut short, whose details say so in words a user reads, naming the file.
TEST_F(ProjectFlowTest, ADamagedFileIsNamedAndTheReaderReasonKeptAsDetail)
{
    const QString saved = path(QStringLiteral("Hall.vnproj"));
    makeSavedProject(saved, 5);
    // Closed first, so that a failed open has no earlier project to fall back on and no question
    // about one comes up.
    ASSERT_TRUE(app().canCloseProject());
    QFile whole(saved);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    whole.close();
    // One damaged file: its name, its bytes and the texts expected in the box.
    struct Case
    {
        const char* name;
        QByteArray content;
        const char* informative;
        const char* reason;
        // Empty for the reader's own text.
        const char* detailed;
    };
    // The second row ends in the middle of the packed data. The third loses only seven bytes, less
    // than gzip's eight-byte trailer, so a file whose packed data is otherwise all there still
    // counts as cut short.
    const Case cases[] = {
        {"Notes.vnproj", QByteArray("These are notes, not a project.\n"), "The file is damaged or is not a project.",
         "its packed content is damaged or cut short", ""},
        {"Cut.vnproj", bytes.left(bytes.size() / 2), "The file is cut short or damaged.",
         "it ends part way through its packed content", "Cut.vnproj ends before its content does, so it was cut short."},
        {"Stump.vnproj", bytes.left(bytes.size() - 7), "The file is cut short or damaged.",
         "it ends part way through its packed content",
         "Stump.vnproj ends before its content does, so it was cut short."},
    };
    for (const Case& c : cases) {
        const QString file = path(QString::fromLatin1(c.name));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.content);
        out.close();
        // Each row expects exactly one box, so those of the row before are removed.
        app().shownBoxes.clear();
        EXPECT_FALSE(app().onOpenRecentProject(file)) << c.name;
        EXPECT_EQ(app().project(), nullptr) << c.name;
        ASSERT_EQ(app().shownBoxes.size(), 1u) << c.name;
        const ShownBox& box = app().shownBoxes[0];
        // Only the end is compared with the path, since the words before it are not what this test
        // is about.
        EXPECT_TRUE(box.text.endsWith(Korvel::unbrokenPath(file))) << box.text.toStdString();
        // The sentence first; the reason the reader found follows on a line of its own, and
        // what stays of the file.
        EXPECT_EQ(box.informative, QString::fromLatin1(c.informative) + QStringLiteral("\nThe reason: ") +
                                       QString::fromLatin1(c.reason) + QStringLiteral(".\nThe file is left as it is."))
            << c.name << ": " << box.informative.toStdString();
        EXPECT_FALSE(box.detailed.isEmpty()) << c.name << ": the technical reason is kept";
        // Rows with an empty text leave the wording to the reader and merely need some detail to
        // be present.
        if (*c.detailed) {
            EXPECT_EQ(box.detailed, QString::fromLatin1(c.detailed)) << c.name;
        }
        // The name of the packing format means nothing to the user and must not slip into the main
        // text.
        EXPECT_FALSE(box.informative.contains(QLatin1String("gzip"))) << c.name;
    }
}

// A refused file says why in the words of the one sentence, not only in the details.
TEST_F(ProjectFlowTest, ARefusedFileSaysWhy)
{
    // One refused file and the reason the user is to read.
    struct Case
    {
        const char* name;
        QByteArray content;
        const char* reason;
    };
    // Most rows are well-formed archives whose single entry is forbidden by its type or its name.
    // The last is no archive at all and gets the reason for damaged content.
    const Case cases[] = {
        {"Link.vnproj", archiveOfOneEntry("archive.dolk", AE_IFLNK, "/etc"), "it holds a symbolic link, which no project holds"},
        // A link to a file beside it in the database's folder leads nowhere outside: told as
        // the link it is.
        {"Beside.vnproj", archiveOfOneEntry("archive.dolk/scene.dolk", AE_IFLNK, "palette.dolk"),
         "it holds a symbolic link, which no project holds"},
        {"Up.vnproj", archiveOfOneEntry("../up.txt", AE_IFREG), "it holds a file whose name leads outside the project"},
        {"Absolute.vnproj", archiveOfOneEntry("/tmp/absolute.txt", AE_IFREG),
         "it holds a file with an absolute name, which would lie outside the project"},
        {"Fifo.vnproj", archiveOfOneEntry("pipe", AE_IFIFO), "it holds a FIFO, which no project holds"},
        {"Noise.vnproj", QByteArray(4000, 'x'), "its packed content is damaged or cut short"},
    };
    for (const Case& c : cases) {
        const QString file = path(QString::fromLatin1(c.name));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.content);
        out.close();
        app().shownBoxes.clear();
        EXPECT_FALSE(app().onOpenRecentProject(file)) << c.name;
        ASSERT_EQ(app().shownBoxes.size(), 1u) << c.name;
        // The frame is the same for each row and the reason alone varies, so a link and a bad name
        // can be told apart without opening the details.
        EXPECT_EQ(app().shownBoxes[0].informative,
                  QStringLiteral("The file is damaged or is not a project.\nThe reason: %1.\nThe file is left as it is.")
                      .arg(QLatin1String(c.reason)))
            << c.name;
    }
    // The box as the user sees it, with the longest reason.
    const ShownBox& shown = app().shownBoxes[0];
    QMessageBox box;
    box.setWindowTitle(shown.title);
    box.setText(shown.text);
    box.setInformativeText(QStringLiteral("The file is damaged or is not a project.\nThe reason: %1.\nThe file is left "
                                          "as it is.")
                               .arg(QLatin1String(cases[3].reason)));
    box.setDetailedText(shown.detailed);
    box.show();
    korvel::test::saveReviewPicture(&box, QStringLiteral("refused_project_file_reason"));
}

// The project file holds keys and passwords: it and its backups are the owner's only,
// also the backup of a file that an earlier version saved readable by all.
TEST_F(ProjectFlowTest, TheProjectFileAndItsBackupsAreTheOwnersOnly)
{
    // Under this mask a new file would normally become 0644, readable by others. Finding 0600
    // therefore shows that the save sets the mode itself.
    const mode_t previous = ::umask(022);
    const QString file = path(QStringLiteral("Hall.vnproj"));
    makeSavedProject(file, 5);
    EXPECT_EQ(modeOf(file), 0600u);

    // Opens the file to group and others, so the next save starts from a readable one and has to
    // narrow both the new file and the backup made from the old.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    app().backups = 3;
    app().setProjectModified(true);
    ASSERT_TRUE(app().saveProject());
    EXPECT_EQ(modeOf(file), 0600u);
    const QStringList backups = backupsIn(m_dir.path());
    ASSERT_EQ(backups.size(), 1);
    // A backup that kept the mode of the file it came from would be 0644 here.
    EXPECT_EQ(modeOf(path(backups[0])), 0600u);
    ::umask(previous);
}

TEST_F(ProjectFlowTest, OlderArchiveVersionOffersABackup)
{
    const QString file = path(QStringLiteral("Hall.vnproj"));
    makeSavedProject(file, 5);
    ASSERT_TRUE(app().canCloseProject());
    // Raising the program's own stream version makes the file just saved look old, without needing
    // a file from an older program.
    app().archiveVersion = TestStreamVersion + 1;

    // Cancel: nothing stays open.
    app().boxAnswers.push_back(answer(QMessageBox::Cancel));
    EXPECT_FALSE(app().onOpenRecentProject(file));
    EXPECT_EQ(app().project(), nullptr);
    // The file had to be opened far enough to learn its version, so Cancel must also detach the
    // database again.
    EXPECT_EQ(Archive::currentDatabase(), Archive::NO_DATABASE);
    ASSERT_EQ(app().shownBoxes.size(), 1u);
    EXPECT_EQ(app().shownBoxes[0].title, QStringLiteral("Save a backup"));

    // Ignore: opened and modified.
    app().boxAnswers.push_back(answer(QMessageBox::Ignore));
    // The content now differs in version from the file, so the project counts as modified and the
    // close below has to be answered with Discard.
    EXPECT_TRUE(app().onOpenRecentProject(file));
    EXPECT_TRUE(app().project()->isModified());
    app().boxAnswers.push_back(answer(QMessageBox::Discard));
    ASSERT_TRUE(app().canCloseProject());

    // Save: the chosen backup file is a complete copy; an existing one is replaced.
    const QString backup = path(QStringLiteral("Hall.bck.vnproj"));
    // A file already standing at the chosen place, with content that cannot be mistaken for a
    // project.
    QFile stale(backup);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("stale");
    stale.close();
    // First the offer of a backup is accepted, then the overwriting. The path comes from the other
    // queue, between the two boxes.
    app().boxAnswers.push_back(answer(QMessageBox::Save));
    app().boxAnswers.push_back(answer(QStringLiteral("Overwrite")));
    app().fileAnswers.push_back(backup);
    EXPECT_TRUE(app().onOpenRecentProject(file));
    // The backup equals the old file, so it was copied from it as it was and not written in the
    // newer version.
    EXPECT_EQ(fileBytes(backup), fileBytes(file));
    // The mask keeps the bits of group and others, none of which may be set.
    EXPECT_EQ(modeOf(backup) & 077u, 0u) << "a copy of the project is its owner's only";
    ASSERT_FALSE(app().fileRequests.empty());
    EXPECT_TRUE(app().fileRequests.back().start.endsWith(QStringLiteral("Hall.bck_0.1.0.vnproj")))
        << app().fileRequests.back().start.toStdString();
    // Put back so that whatever opens a project after this sees matching versions.
    app().archiveVersion = TestStreamVersion;
}

// The backup offered before a file an older version saved is opened goes only where it is
// kept, and as another file: a place under the folder where projects are unpacked (which
// the program removes), the file being opened itself, the open project's own file and a
// folder that may not be written are each refused with the reason, nothing is written
// there, and the user chooses again. It had been copied there without a word, or lost
// with the next clean-up, or failed silently back into the dialog.
TEST_F(ProjectFlowTest, TheBackupOfAnOldFileGoesOnlyWhereItIsKept)
{
    const QString other = path(QStringLiteral("Other.vnproj"));
    makeSavedProject(other, 3);
    const QString file = path(QStringLiteral("Hall.vnproj"));
    makeSavedProject(file, 5);
    ASSERT_TRUE(app().canCloseProject());
    const QByteArray original = fileBytes(file);
    const QByteArray otherBytes = fileBytes(other);
    const QString locked = path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    // The owner may list and enter the folder but not create files in it.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // Permission bits do not hold back the root user, so the row with the locked folder is skipped
    // when the tests run as root.
    const bool modesHold = ::geteuid() != 0;
    // A folder there that the program would remove with the others.
    ASSERT_TRUE(QDir().mkpath(QDir(app().root).filePath(QStringLiteral("kept"))));
    // One refused place for the backup, with the text and the reason expected in its box.
    struct Row
    {
        const char* what;
        // Opens the second project before the old file, so that its path is the one in use.
        bool otherOpen;
        // The chosen file is there already: it is refused before any question whether to
        // overwrite it, which would ask about a file that is not written over anyway.
        bool exists;
        QString target;
        QString text;
        QString reason;
    };
    const std::vector<Row> rows = {
        {"under the folder where projects are unpacked", false, false,
         QDir(app().root).filePath(QStringLiteral("kept/Hall.bck.vnproj")),
         QStringLiteral("The folder you chose is not a place for project files."),
         QStringLiteral("a file saved there would be lost")},
        {"onto the file being opened", false, true, file,
         QStringLiteral("The backup cannot be saved as %1.").arg(Korvel::unbrokenPath(file)),
         QStringLiteral("It is the file being opened: its backup must be another file.")},
        {"onto the open project's file", true, true, other,
         QStringLiteral("The backup cannot be saved as %1.").arg(Korvel::unbrokenPath(other)),
         QStringLiteral("It is the file of the project that is open.")},
        {"into a folder that may not be written", false, false, locked + QStringLiteral("/Hall.bck.vnproj"),
         QStringLiteral("The backup %1 could not be written.")
             .arg(Korvel::unbrokenPath(locked + QStringLiteral("/Hall.bck.vnproj"))),
         QStringLiteral("You may not write in this folder.")},
    };
    // The place given as second choice in each row, which has to be accepted.
    const QString kept = path(QStringLiteral("Hall.bck.vnproj"));
    ShownBox pictured;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (!modesHold && row.target.startsWith(locked))
            continue;
        if (row.otherOpen) {
            app().fileAnswers.push_back(other);
            ASSERT_TRUE(app().onOpenProject());
        }
        // Removes the backup of the row before, which would otherwise be there already and bring
        // up the overwrite question.
        QFile::remove(kept);
        // Raised only after the other project is open, since that one would be offered a backup
        // too.
        app().archiveVersion = TestStreamVersion + 1;
        app().shownBoxes.clear();
        app().unansweredBoxes = 0;
        // Save accepts the offer of a backup, and the Ok added next dismisses the refusal. A box
        // beyond these two finds no answer and is counted as unanswered.
        app().boxAnswers = {answer(QMessageBox::Save)};
        app().boxAnswers.push_back(answer(QMessageBox::Ok));
        // The refused place comes first and the good one second, so the open succeeds only if the
        // user is asked again.
        app().fileAnswers = {row.target, kept};
        EXPECT_TRUE(app().onOpenRecentProject(file));
        app().archiveVersion = TestStreamVersion;
        EXPECT_EQ(app().projectFilePath(), file) << "opened once the backup was kept";
        ASSERT_GE(app().shownBoxes.size(), 2u);
        for (const ShownBox& shown : app().shownBoxes)
            EXPECT_NE(shown.title, QStringLiteral("Overwrite")) << "refused first, whether the file is there or not";
        // After the refusal comes a file dialog and no further box, so the refusal is the last one
        // recorded.
        const ShownBox& refusal = app().shownBoxes.back();
        EXPECT_EQ(refusal.title, QStringLiteral("Save a backup"));
        EXPECT_EQ(refusal.text, row.text);
        EXPECT_TRUE(refusal.informative.contains(row.reason)) << refusal.informative.toStdString();
        EXPECT_TRUE(refusal.informative.endsWith(QStringLiteral("Choose another place for the backup.")));
        if (&row == &rows.front())
            pictured = refusal;
        EXPECT_TRUE(app().fileAnswers.empty()) << "asked again for a place";
        EXPECT_EQ(fileBytes(kept), original) << "the backup made where it is kept";
        // Checked against bytes read before the loop; in the row that aims the backup at this very
        // file, a copy onto itself could have emptied it.
        EXPECT_EQ(fileBytes(file), original);
        EXPECT_EQ(fileBytes(other), otherBytes) << "the open project's file as it was";
        EXPECT_FALSE(QFileInfo::exists(QDir(app().root).filePath(QStringLiteral("kept/Hall.bck.vnproj"))));
        EXPECT_EQ(app().unansweredBoxes, 0);
        EXPECT_FALSE(QFileInfo::exists(locked + QStringLiteral("/Hall.bck.vnproj")));
        // The old file opened in this row counts as modified, so closing it asks.
        app().boxAnswers = {answer(QMessageBox::Discard)};
        ASSERT_TRUE(app().canCloseProject());
    }
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The refusal as the user sees it, with its longest reason.
    QMessageBox box;
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(pictured.title);
    box.setText(pictured.text);
    box.setInformativeText(pictured.informative);
    box.setStandardButtons(QMessageBox::Ok);
    box.show();
    korvel::test::saveReviewPicture(&box, QStringLiteral("backup_refused_place"));
}

TEST_F(ProjectFlowTest, NewerFileIsRefusedAndLeavesThePreviousProjectOpen)
{
    // Written by a newer program, whose streams are one version ahead.
    const QString file = path(QStringLiteral("Hall.vnproj"));
    // Three settings make the application write as a newer program would: the stream version it
    // writes, the one it can read, and the program version noted in the file. They go back before
    // the open, so the same application then meets a file ahead of it.
    app().archiveVersion = TestStreamVersion + 1;
    app().readableVersion = TestStreamVersion + 1;
    app().savingVersion = SoftwareVersion(250, 1, 0);
    makeSavedProject(file, 5);
    ASSERT_TRUE(app().canCloseProject());
    app().archiveVersion = TestStreamVersion;
    app().readableVersion = TestStreamVersion;
    app().savingVersion.reset();

    // An unsaved project that must survive the refusal.
    ASSERT_TRUE(app().onNewProject());
    const Archive::DatabaseId open = Archive::currentDatabase();
    // Put on the list by hand, so that its removal after the refusal can be seen.
    app().recentFiles()->add(file);
    app().boxAnswers.push_back(answer(QMessageBox::Discard));
    EXPECT_FALSE(app().onOpenRecentProject(file));
    // The first box asks about the unsaved project and is answered with Discard; the second is the
    // refusal.
    ASSERT_EQ(app().shownBoxes.size(), 2u);
    EXPECT_EQ(app().shownBoxes[1].title, QStringLiteral("Cannot open the project"));
    EXPECT_EQ(app().shownBoxes[1].text,
              QStringLiteral("The project %1 was saved in a newer version of korvel_widgets_tests.")
                  .arg(Korvel::unbrokenPath(file)));
    // The version named is the one stored in the file, so the user learns which program is needed.
    EXPECT_TRUE(app().shownBoxes[1].informative.startsWith(QStringLiteral("You must use version 250.1.0 or later to open it.")))
        << app().shownBoxes[1].informative.toStdString();
    EXPECT_TRUE(app().recentFiles()->list().isEmpty());
    // Although the user agreed to discard it, the project is not given up until the file has
    // proved readable.
    ASSERT_NE(app().project(), nullptr) << "the previous project stays open";
    // The refused file's database was looked at meanwhile, so the current one has to be put back.
    EXPECT_EQ(Archive::currentDatabase(), open);
    EXPECT_TRUE(app().projectFilePath().isEmpty());
    // The check gives the same finding as a plain text, without opening the project.
    EXPECT_EQ(app().openCheckProblem(file), QStringLiteral("it was saved by a newer version, 250.1.0"));
}

// Streams past the newest inside a database whose header says this version saved it: no
// program wrote that, so the open and the check refuse it as damage, naming the file, not
// as a newer version's project.
TEST_F(ProjectFlowTest, ANewerStreamInADatabaseOfThisVersionIsRefusedAsDamage)
{
    // The saving version is left alone here, unlike in the test before. The streams are one ahead
    // while the header names this version, and that contradiction is what marks the file as
    // damaged.
    const QString file = path(QStringLiteral("Hall.vnproj"));
    app().archiveVersion = TestStreamVersion + 1;
    app().readableVersion = TestStreamVersion + 1;
    makeSavedProject(file, 5);
    ASSERT_TRUE(app().canCloseProject());
    app().archiveVersion = TestStreamVersion;
    app().readableVersion = TestStreamVersion;

    ASSERT_TRUE(app().onNewProject());
    const Archive::DatabaseId open = Archive::currentDatabase();
    app().recentFiles()->add(file);
    app().shownBoxes.clear();
    app().boxAnswers.push_back(answer(QMessageBox::Discard));
    EXPECT_FALSE(app().onOpenRecentProject(file));
    ASSERT_EQ(app().shownBoxes.size(), 2u);
    const ShownBox& box = app().shownBoxes[1];
    EXPECT_EQ(box.text, QStringLiteral("Failed to open the project: ") + Korvel::unbrokenPath(file));
    EXPECT_TRUE(box.informative.startsWith(
        QStringLiteral("The project file is damaged: part of its content cannot be read. The file is left as it is.")))
        << box.informative.toStdString();
    // Telling the user to get a newer version would be wrong advice, since no newer version made
    // this file.
    EXPECT_FALSE(box.informative.contains(QLatin1String("newer version of"))) << box.informative.toStdString();
    EXPECT_TRUE(box.detailed.contains(QStringLiteral(
        "The reason: a file of its project database is missing or damaged: ")))
        << box.detailed.toStdString();
    EXPECT_TRUE(box.detailed.contains(QStringLiteral("says a newer version wrote it than the one that saved the project")))
        << box.detailed.toStdString();
    ASSERT_NE(app().project(), nullptr) << "the previous project stays open";
    EXPECT_EQ(Archive::currentDatabase(), open);
    const QString problem = app().openCheckProblem(file);
    // Start and end are compared apart, because the name of the damaged file stands between them.
    EXPECT_TRUE(problem.startsWith(QStringLiteral("a file of its project database is missing or damaged: ")))
        << problem.toStdString();
    EXPECT_TRUE(problem.endsWith(QStringLiteral(" says a newer version wrote it than the one that saved the project")))
        << problem.toStdString();
}

TEST_F(ProjectFlowTest, ActivationFailureLeavesNoProject)
{
    const QString file = path(QStringLiteral("Hall.vnproj"));
    makeSavedProject(file, 5);
    // The failure comes late, when the file has been read and the project is being made active, so
    // more has to be undone than after an unreadable file.
    app().activationThrows = true;
    app().fileAnswers.push_back(file);
    const int deactivations = app().deactivations;
    EXPECT_FALSE(app().onOpenProject());
    // The open project is closed first; the failed one is detached again.
    EXPECT_EQ(app().deactivations, deactivations + 2);
    // Here the earlier project is not kept: it was the same file and had been closed before the
    // activation.
    EXPECT_EQ(app().project(), nullptr);
    EXPECT_EQ(Archive::currentDatabase(), Archive::NO_DATABASE);
    ASSERT_FALSE(app().shownBoxes.empty());
    EXPECT_EQ(app().shownBoxes.back().title, QStringLiteral("Error"));
    EXPECT_EQ(app().shownBoxes.back().text, QStringLiteral("An error occurred while opening the project."));
    EXPECT_FALSE(KorvelApp::closeAction->isEnabled());

    // The file's folder an earlier open left is back in its place, and nothing lies aside,
    // before the failure is said: a program ended while it is shown leaves it whole.
    TestProject::keepFolders = true;
    // A shared_ptr runs its deleter even for a null pointer, which a unique_ptr would not. The
    // static switch is thus reset on each way out, also when an ASSERT returns early.
    const std::shared_ptr<void> restore(nullptr, [](void*) { TestProject::keepFolders = false; });
    app().fileAnswers.push_back(file);
    app().activationThrows = false;
    // A successful open first, so that a working folder is left behind for the failing one to
    // find.
    ASSERT_TRUE(app().onOpenProject());
    // Both paths are taken while the project is open, as there is no project to ask after the
    // close.
    const QString root = app().project()->workingFolderRoot();
    const QString folder = app().workingFolderPath();
    ASSERT_TRUE(app().canCloseProject());
    ASSERT_TRUE(QFileInfo(folder).isDir()) << "the open left the file's folder";
    QStringList whileShown;
    bool folderInPlace = false;
    // Replaces the usual runner to look at the disk at the moment the box is up, which no check
    // after the open could do. Rejecting the box lets the open finish.
    Korvel::setMessageBoxRunner([&](QMessageBox& box) {
        whileShown = QDir(root).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        folderInPlace = QFileInfo(folder).isDir();
        box.reject();
    });
    app().activationThrows = true;
    app().fileAnswers.push_back(file);
    EXPECT_FALSE(app().onOpenProject());
    // The temporary runner refers to local variables, so the scripted one is installed again
    // before they go.
    app().installDialogRunners();
    app().activationThrows = false;
    EXPECT_TRUE(folderInPlace);
    // An earlier folder may be set aside under such a name during the open. None may remain by the
    // time the failure is told.
    for (const QString& name : whileShown)
        EXPECT_FALSE(name.contains(QLatin1String(".earlier-"))) << name.toStdString();
}

TEST_F(ProjectFlowTest, ActivationThatChangesTheProjectMarksItModified)
{
    const QString file = path(QStringLiteral("Hall.vnproj"));
    makeSavedProject(file, 5);
    // The activation alters the project's content, so right after the open it already differs from
    // its file and must be offered for saving.
    app().activationChanges = true;
    app().fileAnswers.push_back(file);
    EXPECT_TRUE(app().onOpenProject());
    EXPECT_TRUE(app().project()->isModified());
    EXPECT_TRUE(KorvelApp::saveAction->isEnabled());
}

TEST_F(ProjectFlowTest, SaveAsNewMovesTheProjectToTheNewFile)
{
    const QString file = path(QStringLiteral("Hall.vnproj"));
    makeSavedProject(file, 5);
    const QByteArray original = fileBytes(file);
    // Identity, working folder and database number are noted beforehand: the first two must change
    // with the new file, the third must not.
    const QUuid oldUuid = app().project()->projectUuid();
    const QString oldFolder = app().workingFolderPath();
    const Archive::DatabaseId database = app().project()->databaseId();
    const Archive::ObjectId lamp = lampValues().begin()->first;
    UndoManager undo;
    // An edit that no file holds yet. It must arrive in the copy as 8, while the first file keeps
    // its 5.
    ASSERT_TRUE(undo.push(new SetLampCommand(lamp, 8)));

    const QString copy = path(QStringLiteral("Copy.vnproj"));
    app().fileAnswers.push_back(copy);
    app().saveProjectAsNew();
    EXPECT_EQ(app().projectFilePath(), copy);
    EXPECT_NE(app().project()->projectUuid(), oldUuid);
    EXPECT_NE(app().workingFolderPath(), oldFolder);
    // The project moved to another folder, so the old one must not be left behind with its
    // content.
    EXPECT_FALSE(QFileInfo::exists(oldFolder));
    // The database stays open under its number, so whatever refers to it keeps working across the
    // move.
    EXPECT_EQ(app().project()->databaseId(), database);
    EXPECT_FALSE(app().project()->isModified());
    EXPECT_EQ(fileBytes(file), original) << "the previous file is not touched";

    ASSERT_TRUE(app().canCloseProject());
    app().fileAnswers.push_back(copy);
    ASSERT_TRUE(app().onOpenProject());
    // The object keeps its id in the new file, so the lamp is found by the id taken before the
    // move.
    EXPECT_EQ(lampValues().at(lamp), 8);
}

TEST_F(ProjectFlowTest, ArchiveCopiesWithoutChangingTheOpenProject)
{
    const QString file = path(QStringLiteral("Hall.vnproj"));
    makeSavedProject(file, 5);

    // The framework's own copy step makes the archive fail without a message.
    app().fileAnswers.push_back(path(QStringLiteral("Hall.archive.vnproj")));
    app().onArchiveProject();
    EXPECT_TRUE(app().shownBoxes.empty());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Hall.archive.vnproj"))));
    ASSERT_FALSE(app().fileRequests.empty());
    // The suggestion is the project's name with ".archive" set before its extension, beside the
    // project.
    EXPECT_TRUE(app().fileRequests.back().start.endsWith(QStringLiteral("/Hall.archive.vnproj")));
    EXPECT_EQ(app().fileRequests.back().filter, QStringLiteral("Project archives (*.archive.vnproj)"));

    // Turns on a working copy step, after which the same request succeeds.
    app().copyDatabases = true;
    app().fileAnswers.push_back(path(QStringLiteral("Hall.archive.vnproj")));
    app().onArchiveProject();
    // Archiving differs from Save As New: the project stays with its own file and only a copy goes
    // to the archive.
    EXPECT_EQ(app().projectFilePath(), file);
    EXPECT_FALSE(app().project()->isModified());
    const int databases = app().project()->databaseId();
    // The copy has a database of its own, and the open project's one must be the current one again
    // afterwards.
    EXPECT_EQ(Archive::currentDatabase(), databases);
    ASSERT_TRUE(QFileInfo::exists(path(QStringLiteral("Hall.archive.vnproj"))));

    ASSERT_TRUE(app().canCloseProject());
    // The archive is opened as an ordinary project, which proves it complete on its own.
    app().fileAnswers.push_back(path(QStringLiteral("Hall.archive.vnproj")));
    ASSERT_TRUE(app().onOpenProject());
    EXPECT_EQ(lampValues().begin()->second, 5);
}

TEST_F(ProjectFlowTest, VersionChangeIsAnnouncedBeforeTheModifiedStateClears)
{
    const QString file = path(QStringLiteral("Hall.vnproj"));
    makeSavedProject(file, 5);
    // Made to differ from the running version, because the save announces a version change only
    // when there is one.
    app().project()->setSavedByVersion(SoftwareVersion(0, 0, 9));
    app().setProjectModified(true);
    // Both signals write into this one list, so it shows their order as well as their number.
    // Separate lists would lose the order.
    std::vector<QString> order;
    QObject context;
    QObject::connect(&app(), &KorvelApp::projectVersionChanged, &context,
                     [&](SoftwareVersion version) { order.push_back(version.toString()); });
    QObject::connect(&app(), &KorvelApp::projectModifiedChanged, &context,
                     [&](bool modified) { order.push_back(modified ? QStringLiteral("modified") : QStringLiteral("clean")); });
    ASSERT_TRUE(app().saveProject());
    // A listener told that the project is clean can therefore already ask for the new version.
    EXPECT_EQ(order, (std::vector<QString>{currentSoftwareVersion().toString(), QStringLiteral("clean")}));
}

TEST_F(ProjectFlowTest, UpgradeRunsInOneContextWithTheSetUp)
{
    const QString file = path(QStringLiteral("Hall.vnproj"));
    makeSavedProject(file, 5);
    ASSERT_TRUE(app().canCloseProject());
    // Adds a lamp of 6 during the upgrade, as an upgrade step would, so the lamps show whether the
    // upgrade's changes were kept.
    app().duringUpgrade = [](ArchiveProject& project) { addLampInContext(6, project.databaseId()); };

    // An upgrade that gives up stores nothing and opens nothing.
    app().upgradeOutcome = 2;
    app().fileAnswers.push_back(file);
    EXPECT_FALSE(app().onOpenProject());
    EXPECT_EQ(app().project(), nullptr);
    EXPECT_EQ(Archive::currentDatabase(), Archive::NO_DATABASE);
    // An upgrade that gives up is no error, so no box comes up, unlike in the next case.
    EXPECT_TRUE(app().shownBoxes.empty());

    // An archive error refuses the file as damaged, in the user's words; the error's own
    // text is in the details, and the file leaves the recent list.
    app().upgradeOutcome = 1;
    app().recentFiles()->add(file);
    app().fileAnswers.push_back(file);
    EXPECT_FALSE(app().onOpenProject());
    ASSERT_EQ(app().shownBoxes.size(), 1u);
    EXPECT_EQ(app().shownBoxes[0].title, QStringLiteral("Open project"));
    // An archive error during the upgrade is told just like a file that cannot be read, with the
    // path in the text.
    EXPECT_EQ(app().shownBoxes[0].text, QStringLiteral("Failed to open the project: ") + Korvel::unbrokenPath(file));
    EXPECT_EQ(app().shownBoxes[0].informative,
              QStringLiteral("The project file is damaged: parts of its content do not fit together. The file is left "
                             "as it is."));
    EXPECT_TRUE(app().shownBoxes[0].detailed.startsWith(
        QStringLiteral("There was an error detected while validating the project.\n")))
        << app().shownBoxes[0].detailed.toStdString();
    EXPECT_FALSE(app().shownBoxes[0].detailed.isEmpty());
    // The silent case keeps the entry out of question; here the file is known to be bad, so
    // offering it again would be no help.
    EXPECT_TRUE(app().recentFiles()->list().isEmpty());

    app().upgradeOutcome = 0;
    app().fileAnswers.push_back(file);
    ASSERT_TRUE(app().onOpenProject());
    std::vector<int> values;
    for (const auto& [id, value] : lampValues())
        values.push_back(value);
    // The upgrade ran three times, yet there is a single lamp of 6. The two failed runs stored
    // nothing in the file, and the third kept its lamp beside the saved 5.
    EXPECT_EQ(values, (std::vector<int>{5, 6}));
}

TEST_F(ProjectFlowTest, NewAndOpenDoNothingWhileAnotherIsRunning)
{
    // Both start as true, so they can turn false only if the nested calls really ran and were
    // refused.
    bool nestedNew = true;
    bool nestedOpen = true;
    // The upgrade step also runs for a new project, in the middle of onNewProject, which makes it
    // a place to call New and Open again from inside.
    app().duringUpgrade = [&](ArchiveProject&) {
        nestedNew = app().onNewProject();
        nestedOpen = app().onOpenRecentProject(path(QStringLiteral("Other.vnproj")));
    };
    ASSERT_TRUE(app().onNewProject());
    EXPECT_FALSE(nestedNew);
    EXPECT_FALSE(nestedOpen);
    // Only the outer New got as far as activating a project.
    EXPECT_EQ(app().activations, 1);
}

} // namespace
} // namespace widgets_test
