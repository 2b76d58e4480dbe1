/*
 * Checks the application object by calling it directly and reading what it returns or records:
 * texts, tool tips, shown boxes and counts of archive edits. Calls that would need a user take
 * their answers from a queue filled beforehand. The threading tests share one pattern: a worker
 * thread posts or commits and is joined, the test sees that nothing has run yet, and
 * processEvents() then delivers the work on the test's own thread. The damaged-copy test stands
 * apart, needing no application object, just files in temporary directories.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QTemporaryDir>

#include <unistd.h>

#include "test_app.h"

namespace widgets_test {
namespace {

using KorvelAppTest = AppTest;

TEST_F(KorvelAppTest, UiTexts)
{
    EXPECT_EQ(app().uiText(KorvelApp::UiText::ProjectFileType), QStringLiteral("korvel_widgets_tests projects"));
    // The text holds a place marker that the caller fills with arg(), so the project path is put
    // in after the lookup.
    EXPECT_EQ(app().uiText(KorvelApp::UiText::SavedByNewerVersion).arg(QStringLiteral("/p/x")),
              QStringLiteral("The project /p/x was saved in a newer version of korvel_widgets_tests."));
    EXPECT_EQ(app().uiText(KorvelApp::UiText::AboutAction), QStringLiteral("About"));
    EXPECT_EQ(app().uiText(static_cast<KorvelApp::UiText>(40)), QStringLiteral("???"));
    EXPECT_EQ(app().archiveSuffix(), QStringLiteral("archive"));
}

// Which file beside a damaged one is a copy of its bytes that a save keeps again: only a
// file of its own under a damaged copy's name for that file, holding the same bytes.
TEST(DamagedFileCopies, OnlyAFileUnderACopysNameWithTheSameBytesIsOne)
{
    // The 18 characters repeated 100 times give 1,800 bytes. The altered byte is at index 900,
    // where an "h" stood, so size, beginning and end all agree and just a comparison of the whole
    // content tells the two apart.
    const QByteArray damaged = QByteArray("half of a project ").repeated(100);
    QByteArray sameSizeOtherBytes = damaged;
    sameSizeOtherBytes[damaged.size() / 2] = '!';
    struct Row
    {
        const char* what;
        QString name;
        // Written with these bytes, or, when null, made a link to the damaged file.
        QByteArray bytes;
        bool symbolicLink;
        bool copy;
    };
    const std::vector<Row> rows = {
        {"a copy", QStringLiteral("Hall_damaged_2025-03-02_14-05-09.vnproj"), damaged, false, true},
        {"a copy with a count", QStringLiteral("Hall_damaged_2025-03-02_14-05-09_3.vnproj"), damaged, false, true},
        {"a second name of the file (a save ended after the link)", QStringLiteral("Hall_damaged_2025-03-02_14-05-10.vnproj"),
         QByteArray(), false, true},
        {"a symbolic link to the file", QStringLiteral("Hall_damaged_2025-03-02_14-05-11.vnproj"), QByteArray(), true,
         false},
        {"a copy of other bytes of the same size", QStringLiteral("Hall_damaged_2025-03-02_14-05-12.vnproj"),
         sameSizeOtherBytes, false, false},
        {"a copy of fewer bytes", QStringLiteral("Hall_damaged_2025-03-02_14-05-13.vnproj"), damaged.left(10), false,
         false},
        {"a backup", QStringLiteral("Hall_bak_2025-03-02_14-05-09.vnproj"), damaged, false, false},
        {"another file's copy", QStringLiteral("Hall 2_damaged_2025-03-02_14-05-09.vnproj"), damaged, false, false},
        {"another extension", QStringLiteral("Hall_damaged_2025-03-02_14-05-09.bak"), damaged, false, false},
        {"a name cut short", QStringLiteral("Hall_damaged_2025-03-02.vnproj"), damaged, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new directory for each row leaves the candidate as the one file beside Hall.vnproj, so
        // a copy written for an earlier row cannot answer for a later one.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Hall.vnproj"));
        const QString candidate = dir.filePath(row.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
        file.close();
        // Tested before the bytes, because the symbolic link's row has null bytes too and would
        // otherwise become a hard link.
        if (row.symbolicLink) {
            ASSERT_TRUE(QFile::link(path, candidate));
        } else if (row.bytes.isNull()) {
            // A hard link gives the same file a second name, which counts as a copy: its bytes
            // stay reachable when the first name is replaced. A symbolic link would merely lead to
            // whatever then has that name. QFile::link makes symbolic links on Unix, hence the
            // system call.
            ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(candidate).constData()), 0);
        } else {
            // The file closes at the end of this block, which flushes the bytes before they are
            // compared below.
            QFile copy(candidate);
            ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
            copy.write(row.bytes);
        }
        // An empty answer means no copy; QString's comparison treats null and empty as equal.
        EXPECT_EQ(KorvelApp::identicalDamagedCopy(path), row.copy ? candidate : QString());
        // Named first, as the refusal named it: the same answer.
        EXPECT_EQ(KorvelApp::identicalDamagedCopy(path, candidate), row.copy ? candidate : QString());
    }

    // Of two copies, the one named first; without the file, none.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Hall.vnproj"));
    for (const QString& name : {QStringLiteral("Hall.vnproj"), QStringLiteral("Hall_damaged_2025-03-02_14-05-09.vnproj"),
                                QStringLiteral("Hall_damaged_2025-03-03_09-00-00.vnproj")}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    const QString later = dir.filePath(QStringLiteral("Hall_damaged_2025-03-03_09-00-00.vnproj"));
    // Both copies qualify here, so getting the later one back shows that the second argument
    // decides between them.
    EXPECT_EQ(KorvelApp::identicalDamagedCopy(path, later), later);
    // The two copies remain on disk, but with the damaged file gone there are no bytes to compare
    // them with, so even the named one is refused.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(KorvelApp::identicalDamagedCopy(path, later), QString());
}

TEST_F(KorvelAppTest, ArchiveErrorDetailsNameTheIdsOrInvalid)
{
    // The constructor takes object, array and database in that order, while the message lists them
    // the other way round: 5, 1 becomes "Database 1 Array 5". The invalid object id is written as
    // a word, not as its number.
    const Archive::archive_exception error(Archive::ErrorCode::FindError, Archive::INVALID_OBJECT, 5, 1);
    const QString details = KorvelApp::archiveErrorDetails(error);
    EXPECT_EQ(details, Archive::errorMessage(Archive::ErrorCode::FindError) +
                           QStringLiteral("\nDatabase 1 Array 5 Object INVALID"));

    app().showArchiveError(QStringLiteral("Edit error"), QStringLiteral("text"), error);
    // Stops the test when no box was recorded, since indexing the empty list on the next line
    // would be undefined.
    ASSERT_EQ(app().shownBoxes.size(), 1u);
    EXPECT_EQ(app().shownBoxes[0].informative, details);
}

TEST_F(KorvelAppTest, FileActionsHaveTheirShortcutsInTheirToolTips)
{
    // Without a shortcut no tool tip is set; Qt then shows the plain text.
    EXPECT_EQ(KorvelApp::archiveAction->toolTip(), QStringLiteral("Archive Project"));
    const QKeySequence save(QKeySequence::Save);
    // With no key for Save, the expected text below would end in bare spaces and the comparison
    // would say nothing about shortcuts.
    ASSERT_FALSE(save.isEmpty());
    EXPECT_EQ(KorvelApp::saveAction->toolTip(),
              QStringLiteral("Save Project   ") + save.toString(QKeySequence::NativeText));
    // Save As has a key where the platform theme gives it none.
    const QList<QKeySequence> themeKeys = QKeySequence::keyBindings(QKeySequence::SaveAs);
    const QKeySequence saveAs =
        themeKeys.isEmpty() ? QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S) : themeKeys.front();
    EXPECT_EQ(KorvelApp::saveAsNewAction->shortcut(), saveAs);
    EXPECT_EQ(KorvelApp::saveAsNewAction->toolTip(),
              QStringLiteral("Save Project As New   ") + saveAs.toString(QKeySequence::NativeText));
    EXPECT_EQ(KorvelApp::exitAction->menuRole(), QAction::QuitRole);
    EXPECT_EQ(KorvelApp::aboutAction->text(), QStringLiteral("About"));
    EXPECT_TRUE(KorvelApp::newAction->isEnabled());
    EXPECT_FALSE(KorvelApp::archiveAction->isEnabled());
}

TEST_F(KorvelAppTest, RunOnMainEventRunsOnTheGuiThreadAndReleasesAWaitingSender)
{
    std::thread::id ranOn;
    // The event holds just a pointer to this promise, so the promise has to live until
    // processEvents() has run the event.
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread sender([&] {
        QCoreApplication::postEvent(&app(), new RunOnMainEvent([&] { ranOn = std::this_thread::get_id(); }, &done));
    });
    // After the join the event is certainly queued. The timeout that follows therefore shows that
    // it waits for the event loop, not that the sender was slow. A wait of zero seconds merely
    // polls.
    sender.join();
    EXPECT_EQ(finished.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(KorvelAppTest, CommitOnAnotherThreadReachesOnArchiveEditOnce)
{
    ASSERT_TRUE(app().onNewProject());
    const Archive::DatabaseId database = app().project()->databaseId();
    // Counting from here leaves out edits reported while the project was being created.
    const int before = app().archiveEdits;
    std::thread worker([database] {
        Archive::EditContext context(database);
        auto lamp = Archive::ObjectPtr<Lamp>::fromNewObject(new Lamp());
        Archive::ObjectId objectId = Archive::INVALID_OBJECT;
        Archive::add(LampArray, objectId, lamp, database);
        context.commit();
    });
    worker.join();
    EXPECT_EQ(app().archiveEdits, before) << "not on the worker thread";
    QCoreApplication::processEvents();
    EXPECT_EQ(app().archiveEdits, before + 1);

    // With no project open the callback does nothing.
    Archive::DatabaseCallbacks callbacks = app().databaseCallbacks();
    // The answer has to be queued before canCloseProject(), which asks about the unsaved lamp.
    app().boxAnswers.push_back({QMessageBox::Discard, QString()});
    ASSERT_TRUE(app().canCloseProject());
    // The callbacks were taken while the project was open and are called after it closed, as a
    // late commit would. Events are processed once more so that a wrongly posted one would show in
    // the count.
    callbacks.postCommit(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(app().archiveEdits, before + 1);
}

TEST_F(KorvelAppTest, CommitsOfAnotherThreadMadeBeforeTheGuiThreadTurnsReachOnArchiveEditOnce)
{
    ASSERT_TRUE(app().onNewProject());
    const Archive::DatabaseId database = app().project()->databaseId();
    // Joins its worker before returning, so all the commits are finished before this thread
    // processes a single event. That makes the merging of several commits into one call repeatable
    // instead of a matter of timing.
    const auto commitLamps = [database](int count) {
        std::thread worker([database, count] {
            for (int i = 0; i < count; ++i) {
                Archive::EditContext context(database);
                auto lamp = Archive::ObjectPtr<Lamp>::fromNewObject(new Lamp());
                lamp->value = 100 + i;
                Archive::ObjectId objectId = Archive::INVALID_OBJECT;
                Archive::add(LampArray, objectId, lamp, database);
                context.commit();
            }
        });
        worker.join();
    };
    const int before = app().archiveEdits;
    commitLamps(3);
    QCoreApplication::processEvents();
    EXPECT_EQ(app().archiveEdits, before + 1) << "one call catches up with the three commits";
    // All three lamps are there although one call was made, so merging the calls loses no data.
    EXPECT_EQ(lampValues().size(), 3u);

    // The call that caught up lets the next commit ask for its own.
    commitLamps(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(app().archiveEdits, before + 2);
    // A second turn of the event loop would deliver a leftover event; the unchanged count shows
    // there is none.
    QCoreApplication::processEvents();
    EXPECT_EQ(app().archiveEdits, before + 2);
}

TEST_F(KorvelAppTest, SecondRegistrationForAnArrayReplacesTheFirst)
{
    int first = 0;
    int second = 0;
    int object = 0;
    app().registrations.append(KorvelApp::TransponderRegistration(
        LampArray, [&](const Archive::ArrayChangeSignal&) { ++first; }));
    app().registrations.append(KorvelApp::TransponderRegistration(
        LampArray, [&](const Archive::ArrayChangeSignal&) { ++second; }));
    // This one names object 0 of the same array, so it does not replace the array's registration:
    // one added lamp raises both second and object to 1.
    app().registrations.append(KorvelApp::TransponderRegistration(
        LampArray, 0, [&](const Archive::ObjectChangeSignal&) { ++object; }));
    ASSERT_TRUE(app().onNewProject());
    addLamp(1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(object, 1);

    // A registration by slot: the application's slot is connected instead of a handler.
    KorvelApp::TransponderRegistration bySlot(LampArray, {});
    // SLOT() turns the signature into text that Qt looks up at run time, so a misspelt name or
    // argument type compiles and shows up just as a missing call.
    bySlot.slotSignature = SLOT(onLampArrayChanged(Archive::ArrayChangeSignal));
    app().registrations = {bySlot};
    // The project is already open, so the changed list takes effect through this call. Had the old
    // connection survived it, the second lamp would raise second to 2.
    app().hookArchiveSignals();
    addLamp(2);
    EXPECT_EQ(app().lampSlotCalls, 1);
    EXPECT_EQ(second, 1) << "the replaced transponder is gone";
}

} // namespace
} // namespace widgets_test
