// Files the program refuses, in the real main window. File > Open while a project is open:
// the open project's own file damaged since it was opened, a file cut short, a project
// database that does not load; the project that is open stays as it was, its unsaved
// changes too, and the refused open leaves nothing behind in the program's data folder.
// Save As: a folder that may not be written, and the question before a file is replaced.
// Save after the open, when the file's place changed since: the project stays modified, the
// file as it was, and a save once the place is good holds every change. Save As onto a
// folder's name, and into the folders where the program unpacks projects, which it removes.
// Save onto a disk that refuses the write. Save Project for the controller into a place that
// refuses the file. Every other road that would put another project in place of the open
// one (File > New, File > Open, Open Recent, a path handed to the program), failing or
// cancelled on its way: the open project stays whole, with its unsaved change, its title,
// its plan, its undo and the engine that plays it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <map>
#include <vector>

#include <linux/capability.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>

#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLockFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtCore/QUuid>
#include <QtGui/QAction>
#include <QtGui/QUndoStack>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include "child_process_outcome.h"
#include "review_pictures.h"
#include "tests/kit_test_support.h"
#include "folder_content.h"
#include "appengine/flavour_definition.h"
#include "appengine/main_window_host.h"
#include "appengine/zelvo_preferences.h"
#include "appengine/simulation/simulation_controller.h"
#include "canvas/zelvo_plan_scene.h"
#include "commands/operations/zelvo_project_initialiser.h"
#include "helpers/new_project/new_project_helper.h"
#include "helpers/project_properties/project_profile_properties_page.h"
#include "io/file_archive.h"
#include "io/working_folder.h"
#include "output/fixture_instance.h"
#include "playback/override_values.h"
#include "playback/playback_api.h"
#include "ru_dev/plan/plan_feedback.h"
#include "project/project_properties.h"
#include "project/save_info.h"
#include "stream/binary_out_stream.h"
#include "widgets/recent_file_menu.h"
#include "archive/archive_access.h"
#include "archive/staged_files.h"
#include "commands/space_commands.h"
#include "groups/space.h"
#include "helper_gui_driver.h"
#include "io/archive_project.h"
#include "korvel_widgets/app/korvel_app.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/dialogs/file_dialogs.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "korvel_widgets/settings/recent_files.h"
#include "project_file_test_support.h"
#include "tests/app/main_window_test_support.h"

namespace file_refusals_gui_test {
namespace {

// What a refused open says of the open project that was never saved.
const QString kNeverSavedStaysOpen =
    QStringLiteral("The project that is open stays open as it was. It has never been saved: Save As keeps it in a file.");

using helper_gui_driver::app;
using helper_gui_driver::deliverPosted;
using helper_gui_driver::window;

using main_window_test::ShownBox;
using main_window_test::dataFolderEntries;
using main_window_test::dataFolderEntriesAddedSince;
using main_window_test::drawASpace;

class FileRefusalsGuiTest : public main_window_test::BoxesAnsweredWindowTest
{
protected:
    QString file(const QString& name) const { return m_dir.filePath(name); }

    static int spaceCount() { return Archive::objectCount(Space::ARRAY_ID); }

    // The project saved at path by Save As, closed, and opened again from File > Open.
    void saveAndOpenAgain(const QString& path)
    {
        m_files = {path};
        KorvelApp::saveAsNewAction->trigger();
        deliverPosted();
        ASSERT_EQ(app().projectFilePath(), path);
        reopen(path);
    }
    void reopen(const QString& path);

    // Ctrl+S pressed in the main window, made active first (a box pictured took that).
    static void pressSave()
    {
        ASSERT_TRUE(kit_test::showActive(&window()));
        QTest::keyClick(&window(), Qt::Key_S, Qt::ControlModifier);
        deliverPosted();
    }

    // Once the disk takes it again: Ctrl+S saves without a box, the mark goes, and the file
    // opened again holds the space drawn since `spaces`.
    void saveKeepsTheChange(const QString& path, int spaces)
    {
        m_boxes.clear();
        ASSERT_NO_FATAL_FAILURE(pressSave());
        EXPECT_EQ(m_boxes.size(), 0u);
        EXPECT_FALSE(window().isWindowModified());
        ASSERT_NO_FATAL_FAILURE(reopen(path));
        EXPECT_EQ(spaceCount(), spaces + 1) << "the file holds the change";
    }
};

using main_window_test::chooseInTheMainMenu;

// File, Open... clicked in the main window's menu.
void openFromTheMainMenu()
{
    chooseInTheMainMenu(KorvelApp::openAction);
}

// The main menu's entry whose text begins so; null when there is none.
QAction* mainMenuEntry(const QString& start)
{
    for (QAction* action : window().mainMenu()->actions()) {
        if (action->text().startsWith(start))
            return action;
    }
    return nullptr;
}

void FileRefusalsGuiTest::reopen(const QString& path)
{
    running_app::deselectAndCloseProject();
    deliverPosted();
    ASSERT_EQ(app().project(), nullptr);
    m_files = {path};
    ASSERT_NO_FATAL_FAILURE(openFromTheMainMenu());
    ASSERT_EQ(app().projectFilePath(), path);
}

// For as long as it lives, the calling thread writes only where the modes let it, root too:
// root's right to override them is taken from the thread's effective capabilities (each
// thread has its own) and given back after. Without that right to begin with, the modes
// hold anyway.
class ModesHoldForRoot
{
public:
    ModesHoldForRoot()
    {
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_reduced = ::syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~ModesHoldForRoot()
    {
        if (m_reduced)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    ModesHoldForRoot(const ModesHoldForRoot&) = delete;
    ModesHoldForRoot& operator=(const ModesHoldForRoot&) = delete;

    // Whether the modes now hold for this thread.
    bool holding() const { return m_reduced || ::geteuid() != 0; }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_reduced = false;
};

// Writes the bytes to the path as another program does: a new file put in place of the old.
bool replaceOnDisk(const QString& path, const QByteArray& bytes)
{
    QSaveFile replaced(path);
    return replaced.open(QIODevice::WriteOnly) && replaced.write(bytes) == bytes.size() && replaced.commit();
}

// A way a folder refuses a new file, and what a message says of it.
struct FolderBlock
{
    const char* what;
    // Makes the folder at the path refuse a new file.
    std::function<bool(const QString&)> block;
    // Root writes whatever the modes say: the way holds only where that right is set aside.
    bool modesMustHold;
    QString words;
};

const std::vector<FolderBlock>& folderBlocks()
{
    static const std::vector<FolderBlock> ways = {
        {"a folder the user may not write in",
         [](const QString& folder) {
             return QDir().mkpath(folder)
                    && QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
         },
         true, QStringLiteral("You may not write in this folder.")},
        {"a file where the folder should be", [](const QString& folder) { return replaceOnDisk(folder, "a file"); },
         false, QStringLiteral("A part of the path is a file, not a folder.")},
    };
    return ways;
}

// `attempt` run with `folder` made to refuse a new file the given way, and root's right to
// write anywhere set aside where the way needs it; false (nothing run) where that right
// cannot be set aside. The folder is writable again after.
bool blockedWhile(const FolderBlock& way, const QString& folder, const std::function<void()>& attempt)
{
    EXPECT_TRUE(QDir().mkpath(QFileInfo(folder).absolutePath()));
    EXPECT_TRUE(way.block(folder));
    const std::shared_ptr<void> writable(nullptr, [folder](void*) {
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    });
    const ModesHoldForRoot modes;
    if (way.modesMustHold && !modes.holding())
        return false;
    attempt();
    return true;
}

QByteArray contentOf(const QString& path)
{
    QFile read(path);
    return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
}

// The project opened from reopen.vnproj, with a change not yet saved; another program puts
// the file's first half in its place; File > Open of the same path. The file is refused
// before the project is closed: the project stays open with its change, the message says
// so and offers Save As, and Save As keeps the project in a new file that opens with the
// change.
TEST_F(FileRefusalsGuiTest, TheOpenProjectsOwnFileDamagedSinceItWasOpenedIsRefusedAndTheProjectStays)
{
    const QString reopen = file(QStringLiteral("reopen.vnproj"));
    m_files = {reopen, reopen};
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    ASSERT_EQ(app().projectFilePath(), reopen);
    const int spaces = spaceCount();
    ASSERT_NO_FATAL_FAILURE(drawASpace());
    ASSERT_EQ(spaceCount(), spaces + 1);
    ASSERT_TRUE(window().isWindowModified());

    const QByteArray whole = contentOf(reopen);
    ASSERT_GT(whole.size(), 2000);
    ASSERT_TRUE(replaceOnDisk(reopen, whole.left(whole.size() / 2)));
    const QStringList before = dataFolderEntries();

    m_files = {reopen};
    m_replies = {QStringLiteral("Discard"), QStringLiteral("Close")};
    m_pictureName = QString();
    ASSERT_NO_FATAL_FAILURE(openFromTheMainMenu());
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[0].title, QStringLiteral("Project is modified"));
    const ShownBox& refusal = m_boxes[1];
    EXPECT_EQ(refusal.text, QStringLiteral("Failed to open the project: ") + Korvel::unbrokenPath(reopen));
    EXPECT_TRUE(refusal.informative.startsWith(QStringLiteral("The file is cut short or damaged.")))
        << refusal.informative.toStdString();
    EXPECT_TRUE(refusal.informative.contains(QStringLiteral("The project stays open as it was.")))
        << refusal.informative.toStdString();
    EXPECT_TRUE(refusal.buttons.contains(QStringLiteral("Save As..."))) << refusal.buttons.join(' ').toStdString();

    ASSERT_NE(app().project(), nullptr) << "the project stays open";
    EXPECT_EQ(app().projectFilePath(), reopen);
    EXPECT_EQ(spaceCount(), spaces + 1) << "with its unsaved change";
    EXPECT_TRUE(window().isWindowModified());
    EXPECT_TRUE(KorvelApp::saveAsNewAction->isEnabled());
    EXPECT_EQ(dataFolderEntriesAddedSince(before), QStringList()) << "the refused open left nothing behind";
    EXPECT_EQ(contentOf(reopen), whole.left(whole.size() / 2)) << "the damaged file is left as it is";

    // The same again, answered with Save As; pictured at both screen sizes.
    const QString kept = file(QStringLiteral("kept.vnproj"));
    helper_gui_driver::onSmallScreen([&] {
        m_files = {reopen};
        m_replies = {QStringLiteral("Discard"), QStringLiteral("Close")};
        m_pictureName = QStringLiteral("open_refused_own_file_small");
        openFromTheMainMenu();
    });
    m_boxes.clear();
    m_files = {reopen, kept};
    m_replies = {QStringLiteral("Discard"), QStringLiteral("Save As...")};
    m_pictureName = QStringLiteral("open_refused_own_file");
    ASSERT_NO_FATAL_FAILURE(openFromTheMainMenu());
    ASSERT_EQ(m_boxes.size(), 2u) << "no question after Save As";
    EXPECT_EQ(app().projectFilePath(), kept) << "saved where the user chose";
    EXPECT_FALSE(window().isWindowModified());

    running_app::deselectAndCloseProject();
    deliverPosted();
    m_files = {kept};
    ASSERT_NO_FATAL_FAILURE(openFromTheMainMenu());
    ASSERT_EQ(app().projectFilePath(), kept);
    EXPECT_EQ(spaceCount(), spaces + 1) << "the copy holds the change";
}

// The open project saved and unchanged; another program puts the file's first half in its
// place; File > Open of the same path is refused and the project stays open. Save stayed off
// ("There are no unsaved changes"), so only Save As could keep a good copy: the open project
// is now the only one, so Save is on, says so in the refusal, and writes it over the damaged
// file, which opens again whole.
TEST_F(FileRefusalsGuiTest, AfterItsOwnFileIsFoundDamagedSaveWritesTheOpenProjectOverIt)
{
    const QString path = file(QStringLiteral("own.vnproj"));
    m_files = {path, path};
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    ASSERT_NO_FATAL_FAILURE(drawASpace());
    pressSave();
    const int spaces = spaceCount();
    ASSERT_FALSE(window().isWindowModified());
    ASSERT_FALSE(KorvelApp::saveAction->isEnabled()) << "saved: nothing to save";

    const QByteArray whole = contentOf(path);
    ASSERT_GT(whole.size(), 2000);
    const QByteArray damaged = whole.left(whole.size() / 2);
    ASSERT_TRUE(replaceOnDisk(path, damaged));
    m_boxes.clear();
    m_files = {path};
    m_replies = {QStringLiteral("Close")};
    ASSERT_NO_FATAL_FAILURE(openFromTheMainMenu());
    ASSERT_EQ(m_boxes.size(), 1u) << "no question first: nothing was unsaved";
    // The refusal names the copy of the damaged file that Save keeps beside it, whatever the
    // backup count (none by default).
    ASSERT_EQ(app().backupCount(), 0);
    const QString said = m_boxes[0].informative;
    const QString start =
        QStringLiteral("The project stays open as it was. Save keeps a copy of the file as it was found, named ");
    ASSERT_TRUE(said.contains(start)) << said.toStdString();
    const QString backupName = said.mid(said.indexOf(start) + start.size()).section(QLatin1Char(' '), 0, 0);
    EXPECT_TRUE(backupName.startsWith(QStringLiteral("own_damaged_")) && backupName.endsWith(QStringLiteral(".vnproj")))
        << backupName.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral(" beside it, and then writes the project over the file; Save As keeps "
                                             "the project under another name or in another folder.")))
        << said.toStdString();
    const QString backup = QFileInfo(path).dir().filePath(backupName);
    EXPECT_FALSE(QFileInfo::exists(backup)) << "nothing is kept before the save";
    ASSERT_EQ(app().projectFilePath(), path);
    EXPECT_TRUE(KorvelApp::saveAction->isEnabled()) << KorvelApp::saveAction->toolTip().toStdString();
    EXPECT_TRUE(window().isWindowModified()) << "the file no longer holds what is open";

    // An undo and a redo of an earlier step leave it so: the file on disk is still damaged.
    QUndoStack* undo = app().engine()->editingContext().undoManager()->activeStack();
    ASSERT_TRUE(undo->canUndo());
    const int index = undo->index();
    ASSERT_TRUE(kit_test::showActive(&window()));
    QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&window(), Qt::Key_Y, Qt::ControlModifier);
    deliverPosted();
    ASSERT_EQ(undo->index(), index) << "undone and done again";
    EXPECT_TRUE(KorvelApp::saveAction->isEnabled());

    m_boxes.clear();
    ASSERT_NO_FATAL_FAILURE(pressSave());
    EXPECT_EQ(m_boxes.size(), 0u);
    EXPECT_FALSE(window().isWindowModified());
    EXPECT_NE(contentOf(path), damaged) << "written over";
    EXPECT_EQ(contentOf(backup), damaged) << "the damaged bytes kept where the refusal said";
    ASSERT_NO_FATAL_FAILURE(reopen(path));
    EXPECT_EQ(app().projectFilePath(), path);
    EXPECT_EQ(spaceCount(), spaces) << "the file holds the open project";

    // The next save writes the good file again and keeps no more copies; the kept one stays.
    ASSERT_NO_FATAL_FAILURE(drawASpace());
    ASSERT_NO_FATAL_FAILURE(pressSave());
    EXPECT_EQ(contentOf(backup), damaged);
    QStringList kept = QFileInfo(path).dir().entryList({QStringLiteral("own_*")}, QDir::Files);
    EXPECT_EQ(kept, QStringList{backupName});
}

// The file's bytes as the test's run keeps them in its folder, for its child processes.
QByteArray keptBytes(const QString& dir, const QString& name)
{
    return contentOf(dir + QLatin1Char('/') + name);
}

// The copies of the damaged file beside it, by name.
QStringList damagedCopiesBeside(const QString& path)
{
    const QFileInfo file(path);
    return file.dir().entryList({file.completeBaseName() + QStringLiteral("_damaged_*")}, QDir::Files, QDir::Name);
}

// Save over the open project's own file found damaged, ended by a kill right after it kept
// the damaged bytes and before it wrote, each time in a program of its own (a child process
// that saved the project, opened it, found the file damaged since and pressed Ctrl+S). The
// same damaged bytes again keep one copy beside the file, the one the first save made, and
// the refusal names it; other damaged bytes keep a copy of their own. A save that is not
// ended then writes the file and keeps no copy more.
TEST_F(FileRefusalsGuiTest, SavesOverTheSameDamagedBytesKeepOneCopyOfThem)
{
    const child_process_outcome::SharedWithChildren shared("FILE_REFUSALS_GUI_TEST_DAMAGED_FOLDER", m_dir.path());
    const bool child = shared.child();
    const QString dir = shared.folder();
    const QString path = dir + QStringLiteral("/own.vnproj");
    if (!child) {
        // One good file and two ways of damaging it, the same for every child.
        m_files = {path};
        KorvelApp::saveAsNewAction->trigger();
        deliverPosted();
        ASSERT_EQ(app().projectFilePath(), path);
        helper_gui_driver::closeProjectUnasked();
        const QByteArray good = contentOf(path);
        ASSERT_GT(good.size(), 2000);
        ASSERT_TRUE(replaceOnDisk(dir + QStringLiteral("/good.bin"), good));
        ASSERT_TRUE(replaceOnDisk(dir + QStringLiteral("/first half.bin"), good.left(good.size() / 2)));
        ASSERT_TRUE(replaceOnDisk(dir + QStringLiteral("/first third.bin"), good.left(good.size() / 3)));
    }
    // In the child: the good file opened, then damaged so, then opened again, refused and
    // saved over; the refusal names the copy that Save keeps.
    const auto savedOverDamaged = [&](const QString& damage, QString& named) {
        ASSERT_TRUE(replaceOnDisk(path, keptBytes(dir, QStringLiteral("good.bin"))));
        m_replies = {QStringLiteral("Discard")};
        m_files = {path};
        ASSERT_NO_FATAL_FAILURE(openFromTheMainMenu());
        ASSERT_EQ(app().projectFilePath(), path);
        ASSERT_TRUE(replaceOnDisk(path, keptBytes(dir, damage)));
        m_boxes.clear();
        m_replies = {QStringLiteral("Close")};
        m_files = {path};
        ASSERT_NO_FATAL_FAILURE(openFromTheMainMenu());
        ASSERT_EQ(m_boxes.size(), 1u);
        const QString said = m_boxes[0].informative;
        const QString start = QStringLiteral("Save keeps a copy of the file as it was found, named ");
        ASSERT_TRUE(said.contains(start)) << said.toStdString();
        named = said.mid(said.indexOf(start) + start.size()).section(QLatin1Char(' '), 0, 0);
        ASSERT_NO_FATAL_FAILURE(pressSave());
    };
    const auto killedSave = [&](const QString& damage) {
        EXPECT_EXIT(
            {
                KorvelApp::afterDamagedFileKeptForTesting = [] { ::kill(::getpid(), SIGKILL); };
                QString named;
                savedOverDamaged(damage, named);
                // Only a save that was not ended comes here: the parent sees no kill.
                std::_Exit(0);
            },
            ::testing::KilledBySignal(SIGKILL), "");
    };
    struct Round
    {
        const char* what;
        QString damage;
        // The damaged copies beside the file after it.
        int copies;
    };
    const std::vector<Round> rounds = {
        {"the first save over the first half, ended", QStringLiteral("first half.bin"), 1},
        {"the same bytes again, ended", QStringLiteral("first half.bin"), 1},
        {"and again", QStringLiteral("first half.bin"), 1},
        {"other damaged bytes, ended", QStringLiteral("first third.bin"), 2},
        {"those again, ended", QStringLiteral("first third.bin"), 2},
    };
    QStringList before;
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.what);
        killedSave(round.damage);
        if (child)
            continue;
        const QStringList copies = damagedCopiesBeside(path);
        ASSERT_EQ(copies.size(), round.copies) << copies.join(' ').toStdString();
        for (const QString& copy : before)
            EXPECT_TRUE(copies.contains(copy)) << copy.toStdString() << " stays";
        QStringList added = copies;
        for (const QString& copy : before)
            added.removeAll(copy);
        if (!added.isEmpty()) {
            ASSERT_EQ(added.size(), 1);
            EXPECT_EQ(contentOf(QFileInfo(path).dir().filePath(added[0])), keptBytes(dir, round.damage));
        }
        before = copies;
        EXPECT_EQ(contentOf(path), keptBytes(dir, round.damage)) << "the file as it was: the save ended before it wrote";
    }
    if (child)
        return;

    // Here, not ended: the refusal names the copy that is there, Save keeps no other and
    // writes the file, which opens whole.
    QString named;
    ASSERT_NO_FATAL_FAILURE(savedOverDamaged(QStringLiteral("first half.bin"), named));
    const QStringList copies = damagedCopiesBeside(path);
    EXPECT_EQ(copies, before);
    ASSERT_TRUE(copies.contains(named)) << named.toStdString();
    EXPECT_EQ(contentOf(QFileInfo(path).dir().filePath(named)), keptBytes(dir, QStringLiteral("first half.bin")));
    EXPECT_NE(contentOf(path), keptBytes(dir, QStringLiteral("first half.bin"))) << "written over";
    EXPECT_FALSE(window().isWindowModified());
    ASSERT_NO_FATAL_FAILURE(reopen(path));
}

// A good file opened while the disk under the program's data folder is full (every write
// of the unpacking fails with ENOSPC): the refusal says the disk is full, where, and that the
// file is not damaged; the open project stays, nothing of the open is left, and the file
// opens once the disk takes it.
TEST_F(FileRefusalsGuiTest, AFullDiskUnderTheOpenSaysSoAndThatTheFileIsNotDamaged)
{
    const QString good = file(QStringLiteral("good.vnproj"));
    m_files = {good};
    ASSERT_TRUE(app().saveProject());
    const QByteArray bytes = contentOf(good);
    const QString other = file(QStringLiteral("other.vnproj"));
    m_files = {other};
    KorvelApp::saveAsNewAction->trigger();
    deliverPosted();
    ASSERT_EQ(app().projectFilePath(), other);
    ASSERT_NO_FATAL_FAILURE(drawASpace());
    const int spaces = spaceCount();
    const QStringList before = dataFolderEntries();

    FileArchive::setWriteErrorForTesting([](const QString&) { return ENOSPC; });
    const std::shared_ptr<void> restore(nullptr, [](void*) { FileArchive::setWriteErrorForTesting(nullptr); });
    // Pictured in both themes, through the program's own preference, put back after.
    ZelvoPreferences& preferences = *app().engine()->workspaceServices().preferences();
    const QVariant theme = preferences.value(ZelvoPreferences::Theme);
    for (const QString& look : {QStringLiteral("light"), QStringLiteral("dark")}) {
        if (korvel::test::reviewPictureFolder().isEmpty())
            break;
        preferences.setValue(ZelvoPreferences::Theme, look);
        deliverPosted();
        m_files = {good};
        m_replies = {QStringLiteral("Discard"), QStringLiteral("OK")};
        m_pictureName = QStringLiteral("open_refused_full_disk_") + look;
        openFromTheMainMenu();
    }
    preferences.setValue(ZelvoPreferences::Theme, theme);
    deliverPosted();
    m_boxes.clear();
    m_files = {good};
    m_replies = {QStringLiteral("Discard"), QStringLiteral("OK")};
    ASSERT_NO_FATAL_FAILURE(openFromTheMainMenu());
    ASSERT_EQ(m_boxes.size(), 2u);
    const ShownBox& refusal = m_boxes[1];
    EXPECT_EQ(refusal.text, QStringLiteral("Failed to open the project: ") + Korvel::unbrokenPath(good));
    const QString root = Korvel::unbrokenPath(QDir::cleanPath(app().project()->workingFolderRoot()));
    EXPECT_EQ(refusal.informative.toStdString(),
              (QStringLiteral("The disk is full.\nThe program unpacks the project into %1 to open it, and it could "
                              "not write there.\nThe file is not damaged and is left as it is: it opens once the "
                              "program can write there.\n\nThe project that is open stays open as it was, with its "
                              "unsaved changes.")
                   .arg(root))
                  .toStdString());
    EXPECT_FALSE(refusal.informative.contains(QStringLiteral("damaged or")));
    EXPECT_EQ(app().projectFilePath(), other) << "the open project stays";
    EXPECT_EQ(spaceCount(), spaces);
    EXPECT_EQ(dataFolderEntriesAddedSince(before), QStringList()) << "nothing of the refused open is left";
    EXPECT_EQ(contentOf(good), bytes);

    FileArchive::setWriteErrorForTesting(nullptr);
    m_boxes.clear();
    m_files = {good};
    m_replies = {QStringLiteral("Discard")};
    ASSERT_NO_FATAL_FAILURE(openFromTheMainMenu());
    EXPECT_EQ(app().projectFilePath(), good) << "opens once the disk takes it";
}

// The open project's own file, unchanged on disk, opened again from File > Open: the
// project is replaced by the file's content, and the working folder it lived in is free for
// the next open. The file's own folder holds the file's lock while the project lives beside
// it, so that the opens take turns in the two folders beside it.
TEST_F(FileRefusalsGuiTest, TheOpenProjectsOwnGoodFileOpensAgainFromDisk)
{
    const QString reopen = file(QStringLiteral("again.vnproj"));
    m_files = {reopen, reopen};
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    const int spaces = spaceCount();
    ASSERT_NO_FATAL_FAILURE(drawASpace());
    QStringList afterFirst;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        m_boxes.clear();
        m_files = {reopen};
        m_replies = {QStringLiteral("Discard")};
        ASSERT_NO_FATAL_FAILURE(openFromTheMainMenu());
        EXPECT_EQ(m_boxes.size(), 1u) << "only the question about the change";
        ASSERT_EQ(app().projectFilePath(), reopen);
        EXPECT_EQ(spaceCount(), spaces) << "the file's content";
        EXPECT_FALSE(window().isWindowModified());
        ASSERT_NO_FATAL_FAILURE(drawASpace());
        if (round == 1) {
            afterFirst = dataFolderEntries();
        } else if (round > 1) {
            EXPECT_EQ(dataFolderEntriesAddedSince(afterFirst), QStringList()) << "the opens take turns in two folders";
        }
    }
}

// Files refused after their header was read, while another project is open, from File >
// Open: the open project stays, the message says in words what is wrong with the file and
// offers no Save As (the open project's own file is good), and nothing the open made is left
// in the data folder.
TEST_F(FileRefusalsGuiTest, AFileRefusedAfterItsHeaderLeavesNothingInTheDataFolder)
{
    const QString saved = file(QStringLiteral("whole.vnproj"));
    m_files = {saved};
    ASSERT_TRUE(app().saveProject());
    const QByteArray whole = contentOf(saved);
    ASSERT_GT(whole.size(), 2000);
    const int8_t edition = int8_t(app().flavour().editionId());
    struct Row
    {
        const char* what;
        QByteArray content;
        // The start of the message's informative text.
        QString words;
        const char* picture;
    };
    const Row rows[] = {
        {"a project cut short", whole.left(whole.size() / 2), QStringLiteral("The file is cut short or damaged."),
         nullptr},
        {"a database folder holding only a text file",
         project_file_test::projectFileOf(edition,
                                          {{QStringLiteral("archive.dolk/notes.txt"), "These are notes, not a project."}}),
         QStringLiteral("The project file is damaged: part of its content cannot be read. The file is left as it "
                        "is."),
         "open_refused_database"},
    };
    const int spaces = spaceCount();
    ASSERT_NO_FATAL_FAILURE(drawASpace());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_FALSE(row.content.isEmpty());
        const QString refused = file(QStringLiteral("refused %1.vnproj").arg(&row - rows));
        ASSERT_TRUE(replaceOnDisk(refused, row.content));
        const QStringList before = dataFolderEntries();
        m_boxes.clear();
        m_files = {refused};
        m_replies = {QStringLiteral("Discard")};
        m_pictureName = row.picture ? QString::fromLatin1(row.picture) : QString();
        ASSERT_NO_FATAL_FAILURE(openFromTheMainMenu());
        ASSERT_EQ(m_boxes.size(), 2u);
        const ShownBox& refusal = m_boxes[1];
        EXPECT_EQ(refusal.text, QStringLiteral("Failed to open the project: ") + Korvel::unbrokenPath(refused));
        EXPECT_TRUE(refusal.informative.startsWith(row.words)) << refusal.informative.toStdString();
        EXPECT_FALSE(refusal.informative.contains(QStringLiteral("error"), Qt::CaseInsensitive))
            << refusal.informative.toStdString();
        EXPECT_FALSE(refusal.buttons.contains(QStringLiteral("Save As...")));
        EXPECT_EQ(dataFolderEntriesAddedSince(before), QStringList()) << "nothing of the refused open is kept";
        EXPECT_EQ(app().projectFilePath(), saved) << "the open project stays";
        EXPECT_EQ(spaceCount(), spaces + 1) << "with its unsaved change";
        EXPECT_TRUE(window().isWindowModified());
    }
}

// A new project, never saved, with a space drawn; File > Open of a file refused before or
// after it unpacks, the question about the changes answered with Discard: the refusal says
// the project stays open and offers Save As, which the project never had. Close leaves it
// open with its change and still without a file; Save As asks where and saves it there, and
// the file opened again holds the change.
TEST_F(FileRefusalsGuiTest, ARefusedOpenOverANeverSavedProjectSaysItStaysAndOffersSaveAs)
{
    ASSERT_TRUE(app().projectFilePath().isEmpty()) << "the test starts from a new project";
    const int8_t edition = int8_t(app().flavour().editionId());
    // Content that does not compress, so that the file's first half ends inside its archive.
    QByteArray noise(20000, '\0');
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    QByteArray cutShort = project_file_test::projectFileOf(edition, {{QStringLiteral("archive.dolk/a"), noise}});
    cutShort = cutShort.left(cutShort.size() / 2);
    const struct
    {
        const char* what;
        QByteArray content;
        QString words;
    } rows[] = {
        {"cut short", cutShort, QStringLiteral("The file is cut short or damaged.")},
        {"a database folder holding only a text file",
         project_file_test::projectFileOf(edition, {{QStringLiteral("archive.dolk/notes.txt"), "Notes."}}),
         QStringLiteral("The project file is damaged: part of its content cannot be read.")},
    };
    const int spaces = spaceCount();
    ASSERT_NO_FATAL_FAILURE(drawASpace());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_FALSE(row.content.isEmpty());
        const QString refused = file(QStringLiteral("refused %1.vnproj").arg(&row - rows));
        ASSERT_TRUE(replaceOnDisk(refused, row.content));
        m_boxes.clear();
        m_files = {refused};
        m_replies = {QStringLiteral("Discard"), QStringLiteral("Close")};
        m_pictureName = &row == rows ? QStringLiteral("open_refused_never_saved") : QString();
        ASSERT_NO_FATAL_FAILURE(openFromTheMainMenu());
        ASSERT_EQ(m_boxes.size(), 2u);
        EXPECT_EQ(m_boxes[0].title, QStringLiteral("Project is modified"));
        const ShownBox& refusal = m_boxes[1];
        EXPECT_TRUE(refusal.informative.startsWith(row.words)) << refusal.informative.toStdString();
        EXPECT_TRUE(refusal.informative.endsWith(kNeverSavedStaysOpen)) << refusal.informative.toStdString();
        EXPECT_TRUE(refusal.buttons.contains(QStringLiteral("Save As..."))) << refusal.buttons.join(' ').toStdString();
        ASSERT_NE(app().project(), nullptr) << "the project stays open";
        EXPECT_TRUE(app().projectFilePath().isEmpty()) << "still without a file";
        EXPECT_EQ(spaceCount(), spaces + 1) << "with its unsaved change";
        EXPECT_TRUE(window().isWindowModified());
    }
    helper_gui_driver::onSmallScreen([&] {
        m_files = {file(QStringLiteral("refused 0.vnproj"))};
        m_replies = {QStringLiteral("Discard"), QStringLiteral("Close")};
        m_pictureName = QStringLiteral("open_refused_never_saved_small");
        openFromTheMainMenu();
    });

    // Save As: the place asked for, the project saved there.
    const QString kept = file(QStringLiteral("kept.vnproj"));
    m_boxes.clear();
    m_files = {file(QStringLiteral("refused 1.vnproj")), kept};
    m_replies = {QStringLiteral("Discard"), QStringLiteral("Save As...")};
    ASSERT_NO_FATAL_FAILURE(openFromTheMainMenu());
    EXPECT_EQ(m_boxes.size(), 2u) << "no question after Save As";
    EXPECT_TRUE(m_files.empty()) << "the place was asked for";
    EXPECT_EQ(app().projectFilePath(), kept);
    EXPECT_FALSE(window().isWindowModified());
    ASSERT_NO_FATAL_FAILURE(reopen(kept));
    EXPECT_EQ(spaceCount(), spaces + 1) << "the file holds the change";
}


// A project saved, closed, and its file damaged since; File > Open of it. The working folder
// the earlier open left for the file stays as it was, free, whether the file is refused
// before it unpacks or after (its archive whole, its database missing or damaged: the file's
// blocks never written, so zeros behind its header, or an archive of nothing), and the good
// file opens again over it.
TEST_F(FileRefusalsGuiTest, ARefusedReopenLeavesTheFilesOldWorkingFolderWhole)
{
    const QString path = file(QStringLiteral("Earlier.vnproj"));
    m_files = {path};
    ASSERT_TRUE(app().saveProject());
    ASSERT_NO_FATAL_FAILURE(drawASpace());
    ASSERT_TRUE(app().saveProject());
    const int spaces = spaceCount();
    const QString folder =
        QDir(app().project()->workingFolderRoot()).filePath(WorkingFolder::folderName(path, app().project()->projectUuid()));
    const QByteArray whole = contentOf(path);
    ASSERT_GT(whole.size(), 2000);
    const QByteArray header = whole.left(ProjectFileHeader::WRITTEN_SIZE);
    running_app::deselectAndCloseProject();
    deliverPosted();
    ASSERT_EQ(app().project(), nullptr);
    ASSERT_TRUE(QFileInfo(folder).isDir()) << "the open left the file's folder";

    const struct
    {
        const char* what;
        QByteArray content;
    } rows[] = {
        {"cut short", whole.left(whole.size() / 2)},
        {"a database folder holding only a text file",
         project_file_test::archivedAfter(header, {{QStringLiteral("archive.dolk/notes.txt"), "These are notes."}})},
        {"its header followed by zeros of its size", header + QByteArray(whole.size() - header.size(), '\0')},
        {"its header followed by one zero block", header + QByteArray(512, '\0')},
        {"its header followed by an empty archive", project_file_test::archivedAfter(header, {})},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_GT(row.content.size(), header.size());
        const std::map<QString, QByteArray> left = korvel::test::folderContent(folder);
        ASSERT_TRUE(std::any_of(left.begin(), left.end(),
                                [](const auto& entry) { return entry.first.startsWith(QStringLiteral("archive.dolk/")); }))
            << "the folder holds its database";
        ASSERT_TRUE(replaceOnDisk(path, row.content));
        m_boxes.clear();
        m_files = {path};
        m_replies = {QStringLiteral("OK")};
        // The folder is back in its place, and nothing lies aside, while the refusal is up:
        // a program ended then leaves it whole.
        std::map<QString, QByteArray> whileShown;
        QStringList asideWhileShown;
        Korvel::setMessageBoxRunner([&](QMessageBox& box) {
            whileShown = korvel::test::folderContent(folder);
            asideWhileShown = QDir(QFileInfo(folder).absolutePath())
                                  .entryList({QStringLiteral(".*.earlier-*")}, QDir::Dirs | QDir::Hidden);
            answer(box);
        });
        const std::shared_ptr<void> runner(nullptr, [this](void*) {
            Korvel::setMessageBoxRunner([this](QMessageBox& box) { answer(box); });
        });
        ASSERT_NO_FATAL_FAILURE(openFromTheMainMenu());
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].text, QStringLiteral("Failed to open the project: ") + Korvel::unbrokenPath(path));
        EXPECT_EQ(app().project(), nullptr);
        EXPECT_EQ(korvel::test::folderContent(folder), left) << "the folder is as the earlier open left it";
        EXPECT_TRUE(whileShown == left) << "and was so while the refusal was shown";
        EXPECT_EQ(asideWhileShown.join(QLatin1Char(' ')).toStdString(), "");
        QLockFile free(folder + QLatin1Char('/') + QLatin1String(WorkingFolder::LOCK_FILE_NAME));
        EXPECT_TRUE(free.tryLock(0)) << "and free";
        free.unlock();

        // The good file again: it opens, with the space, and what is left of the folder
        // before it goes once the open is done.
        ASSERT_TRUE(replaceOnDisk(path, whole));
        m_files = {path};
        ASSERT_NO_FATAL_FAILURE(openFromTheMainMenu());
        ASSERT_EQ(app().projectFilePath(), path);
        EXPECT_EQ(spaceCount(), spaces);
        running_app::deselectAndCloseProject();
        deliverPosted();
        WorkingFolder::waitForEarlierFoldersRemoved();
        const QStringList aside = QDir(QFileInfo(folder).absolutePath())
                                      .entryList({QLatin1Char('.') + QFileInfo(folder).fileName() + QStringLiteral("*")},
                                                 QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_TRUE(aside.isEmpty()) << "the rest of the earlier folder is gone: " << aside.join(QLatin1Char(' ')).toStdString();
    }
}

// A good project that another instance of the program has open, its working folder locked as
// a running instance holds it; File > Open of it here. The question's default was Break
// Lock, so that Return broke the lock, and the break could only fail while the other
// instance runs ("the lock could not be broken"). The question now says that the instance
// runs before the user chooses, its Break Lock is off and says why, and Return answers
// Cancel: the open ends there, the open project stays, and the other instance's folder is
// left alone.
TEST_F(FileRefusalsGuiTest, TheLockOfARunningInstanceIsSaidBeforeTheUserChoosesAndReturnKeepsIt)
{
    const QString own = file(QStringLiteral("Own.vnproj"));
    m_files = {own};
    ASSERT_TRUE(app().saveProject());
    const QString held = file(QStringLiteral("Held.vnproj"));
    ASSERT_TRUE(QFile::copy(own, held));
    const QString heldFolder =
        QDir(app().project()->workingFolderRoot()).filePath(WorkingFolder::folderName(held, app().project()->projectUuid()));
    ASSERT_TRUE(QDir().mkpath(heldFolder));
    const QString marker = heldFolder + QStringLiteral("/theirs.txt");
    ASSERT_TRUE(replaceOnDisk(marker, "the other instance's"));
    QLockFile otherInstance(heldFolder + QLatin1Char('/') + QLatin1String(WorkingFolder::LOCK_FILE_NAME));
    ASSERT_TRUE(otherInstance.lock());
    ASSERT_NO_FATAL_FAILURE(drawASpace());
    const int spaces = spaceCount();

    // The question about the lock is a modal box of its own: read, then answered with Return.
    struct Asked
    {
        QString title;
        QString text;
        QString informative;
        QString defaultButton;
        bool breakLockOn = true;
        QString breakLockTip;
    } asked;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box->windowTitle() != QStringLiteral("Project is locked"))
            return;
        answer.stop();
        asked.title = box->windowTitle();
        asked.text = box->text();
        asked.informative = box->informativeText();
        asked.defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == QStringLiteral("Break Lock")) {
                asked.breakLockOn = button->isEnabled();
                asked.breakLockTip = button->toolTip();
            }
        }
        korvel::test::saveReviewPicture(box, kit_test::pictureName(QStringLiteral("open_lock_of_a_running_instance"),
                                                                   QStringLiteral("dialog")));
        QTest::keyClick(box, Qt::Key_Return);
    });
    m_boxes.clear();
    m_files = {held};
    m_replies = {QStringLiteral("Discard")};
    answer.start(0);
    ASSERT_NO_FATAL_FAILURE(openFromTheMainMenu());
    answer.stop();
    EXPECT_EQ(asked.title, QStringLiteral("Project is locked"));
    EXPECT_EQ(asked.text, QStringLiteral("This project is open in another instance of Vantix, which is still running "
                                         "and holds its lock."));
    EXPECT_TRUE(asked.informative.startsWith(QStringLiteral("The lock cannot be broken while that instance runs.")))
        << asked.informative.toStdString();
    EXPECT_EQ(asked.defaultButton, QStringLiteral("Cancel"));
    EXPECT_FALSE(asked.breakLockOn) << "breaking it could only fail";
    EXPECT_FALSE(asked.breakLockTip.isEmpty());
    EXPECT_EQ(app().projectFilePath(), own) << "the open project stays";
    EXPECT_EQ(spaceCount(), spaces);
    EXPECT_TRUE(window().isWindowModified());
    EXPECT_TRUE(otherInstance.isLocked());
    EXPECT_EQ(contentOf(marker), QByteArray("the other instance's")) << "their folder is left alone";
}

// Save Project as New into a folder that cannot be written: the message names the folder
// and says why in words (no error number), and its Save As saves the project elsewhere.
TEST_F(FileRefusalsGuiTest, SaveAsIntoAFolderThatCannotBeWrittenSaysWhyInWords)
{
    for (const FolderBlock& way : folderBlocks()) {
        SCOPED_TRACE(way.what);
        const int index = int(&way - folderBlocks().data());
        const QString folder = file(QStringLiteral("site %1/plans").arg(index));
        const QString refused = folder + QStringLiteral("/Lobby.vnproj");
        const QString elsewhere = file(QStringLiteral("Lobby %1.vnproj").arg(index));
        m_boxes.clear();
        m_files = {refused, elsewhere};
        m_replies = {QStringLiteral("Save As...")};
        m_pictureName = index == 0 ? QStringLiteral("save_as_folder_not_writable") : QString();
        if (!blockedWhile(way, folder, [] {
                KorvelApp::saveAsNewAction->trigger();
                deliverPosted();
            }))
            GTEST_SKIP() << "root's right to write anywhere cannot be set aside here";
        ASSERT_EQ(m_boxes.size(), 1u);
        const ShownBox& shown = m_boxes[0];
        EXPECT_EQ(shown.text, QStringLiteral("There was an error when saving the project. The folder %1 could not be "
                                             "written.")
                                  .arg(Korvel::unbrokenPath(folder)));
        EXPECT_TRUE(shown.informative.startsWith(way.words + QLatin1Char('\n'))) << shown.informative.toStdString();
        EXPECT_FALSE(shown.informative.contains(QStringLiteral("Error"))) << shown.informative.toStdString();
        EXPECT_FALSE(QFileInfo::exists(refused));
        EXPECT_EQ(app().projectFilePath(), elsewhere) << "Save As saved it elsewhere";
        EXPECT_TRUE(QFileInfo(elsewhere).isFile());
    }
}

// Save As onto a file that exists asks first; Return answers that question with Cancel, so
// a stray key press replaces no file. A click on Overwrite replaces it.
TEST_F(FileRefusalsGuiTest, ReturnOnTheOverwriteQuestionLeavesTheFileAsItWas)
{
    const QString existing = file(QStringLiteral("Foyer.vnproj"));
    ASSERT_TRUE(replaceOnDisk(existing, "the user's own file"));
    QStringList asked;
    QString defaultButton;
    Korvel::setMessageBoxRunner([&](QMessageBox& box) {
        asked << box.windowTitle();
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        for (QPushButton* button : box.findChildren<QPushButton*>()) {
            if (button->isDefault())
                defaultButton = button->text();
        }
        korvel::test::saveReviewPicture(&box, kit_test::pictureName(QStringLiteral("save_as_overwrite"),
                                                                    QStringLiteral("box")));
        QTest::keyClick(&box, Qt::Key_Return);
        if (box.isVisible())
            box.hide();
    });
    m_files = {existing};
    KorvelApp::saveAsNewAction->trigger();
    deliverPosted();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Overwrite")});
    EXPECT_EQ(defaultButton, QStringLiteral("Cancel"));
    EXPECT_EQ(contentOf(existing), QByteArray("the user's own file")) << "Return replaced nothing";
    EXPECT_NE(app().projectFilePath(), existing);

    Korvel::setMessageBoxRunner([this](QMessageBox& box) { answer(box); });
    m_files = {existing};
    m_replies = {QStringLiteral("Overwrite")};
    KorvelApp::saveAsNewAction->trigger();
    deliverPosted();
    EXPECT_EQ(app().projectFilePath(), existing);
    EXPECT_NE(contentOf(existing), QByteArray("the user's own file"));
}

// Ctrl+S after the open, when the file's place has changed since: the message names the
// file and says why in words, the title keeps its mark of unsaved changes and Save stays
// on, and the file (or what took its place) is as it was. Once the place is good again,
// Ctrl+S saves, and the file opens with the change.
TEST_F(FileRefusalsGuiTest, SaveAfterTheFilesPlaceChangedSaysWhyAndKeepsTheChange)
{
    struct Row
    {
        const char* what;
        // Changes the place of the file at the path; then makes it good again.
        std::function<bool(const QString&)> block;
        std::function<bool(const QString&)> unblock;
        bool modesMustHold;
        QString words;
    };
    const auto folderOf = [](const QString& path) { return QFileInfo(path).absolutePath(); };
    const Row rows[] = {
        {"its folder made read-only",
         [&](const QString& path) {
             return QFile::setPermissions(folderOf(path), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
         },
         [&](const QString& path) {
             return QFile::setPermissions(folderOf(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                              | QFileDevice::ExeOwner);
         },
         true, QStringLiteral("You may not write in this folder.")},
        {"a folder made where the file was",
         [](const QString& path) { return QFile::remove(path) && QDir().mkdir(path); },
         [](const QString& path) { return QDir().rmdir(path); }, false,
         QStringLiteral("A folder has taken the file's name.")},
        {"a file put where its folder was",
         [&](const QString& path) {
             return QDir().rename(folderOf(path), folderOf(path) + QStringLiteral(" moved"))
                    && replaceOnDisk(folderOf(path), "a file");
         },
         [&](const QString& path) {
             return QFile::remove(folderOf(path))
                    && QDir().rename(folderOf(path) + QStringLiteral(" moved"), folderOf(path));
         },
         false, QStringLiteral("A part of the path is a file, not a folder.")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QString path = file(QStringLiteral("site %1/Lobby.vnproj").arg(&row - rows));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        ASSERT_NO_FATAL_FAILURE(saveAndOpenAgain(path));
        const int spaces = spaceCount();
        ASSERT_NO_FATAL_FAILURE(drawASpace());
        ASSERT_TRUE(window().isWindowModified());
        ASSERT_TRUE(row.block(path));
        const QFileInfo blocked(path);
        const QByteArray left = contentOf(path);

        m_boxes.clear();
        m_replies = {QStringLiteral("Cancel")};
        {
            const ModesHoldForRoot modes;
            if (row.modesMustHold && !modes.holding()) {
                row.unblock(path);
                GTEST_SKIP() << "root's right to write anywhere cannot be set aside here";
            }
            ASSERT_NO_FATAL_FAILURE(pressSave());
        }
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].text, QStringLiteral("There was an error when saving the project. The file %1 could not "
                                                  "be written.")
                                       .arg(Korvel::unbrokenPath(path)));
        EXPECT_TRUE(m_boxes[0].informative.startsWith(row.words + QLatin1Char('\n')))
            << m_boxes[0].informative.toStdString();
        EXPECT_TRUE(m_boxes[0].buttons.contains(QStringLiteral("Save As...")));
        EXPECT_TRUE(window().isWindowModified()) << "the title keeps its mark";
        EXPECT_TRUE(KorvelApp::saveAction->isEnabled());
        EXPECT_EQ(app().projectFilePath(), path);
        EXPECT_EQ(QFileInfo(path).exists(), blocked.exists());
        EXPECT_EQ(QFileInfo(path).isDir(), blocked.isDir());
        EXPECT_EQ(contentOf(path), left) << "what is at the path is as it was";

        ASSERT_TRUE(row.unblock(path));
        ASSERT_NO_FATAL_FAILURE(saveKeepsTheChange(path, spaces));
    }
}

// A path handed to the program (its command line, the desktop's open) that is no project
// file: the message says what is there instead, and that the project that is open, never
// saved, stays. A folder of a project's name had read as a damaged file.
TEST_F(FileRefusalsGuiTest, APathHandedToTheProgramThatIsNoFileSaysWhatIsThere)
{
    const QString folder = file(QStringLiteral("Folder.vnproj"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct
    {
        QString path;
        QString words;
    } rows[] = {
        {file(QStringLiteral("Missing.vnproj")), QStringLiteral("The file does not exist.")},
        {folder, QStringLiteral("It is a folder, not a project file.")},
    };
    ASSERT_NO_FATAL_FAILURE(drawASpace());
    const int spaces = spaceCount();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        m_boxes.clear();
        // The open project's changes are asked about first, as before every open.
        m_replies = {QStringLiteral("Discard"), QStringLiteral("Close")};
        m_pictureName = row.path == folder ? QStringLiteral("open_folder_path") : QString();
        QCoreApplication::postEvent(&app(), new FileOpenedEvent(row.path));
        deliverPosted();
        ASSERT_EQ(m_boxes.size(), 2u);
        EXPECT_EQ(m_boxes[1].text, QStringLiteral("Failed to open the project: ") + Korvel::unbrokenPath(row.path));
        EXPECT_EQ(m_boxes[1].informative, row.words + QStringLiteral("\n\n") + kNeverSavedStaysOpen);
        ASSERT_NE(app().project(), nullptr) << "the open project stays, with its changes";
        EXPECT_EQ(spaceCount(), spaces);
        EXPECT_TRUE(window().isWindowModified());
    }
}

// For as long as it lives, no file the program writes may grow past nothing: each write is
// refused as a full disk refuses it, without one. SIGXFSZ is ignored, so that the write
// fails instead of ending the program.
class FileSizeLimited
{
public:
    FileSizeLimited()
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        m_signalKept = ::sigaction(SIGXFSZ, &ignore, &m_signal) == 0;
        rlimit none{};
        m_limitKept = ::getrlimit(RLIMIT_FSIZE, &m_limit) == 0;
        none = m_limit;
        none.rlim_cur = 0;
        m_limited = m_limitKept && m_signalKept && ::setrlimit(RLIMIT_FSIZE, &none) == 0;
    }
    ~FileSizeLimited()
    {
        if (m_limitKept)
            ::setrlimit(RLIMIT_FSIZE, &m_limit);
        if (m_signalKept)
            ::sigaction(SIGXFSZ, &m_signal, nullptr);
    }
    FileSizeLimited(const FileSizeLimited&) = delete;
    FileSizeLimited& operator=(const FileSizeLimited&) = delete;

    bool limited() const { return m_limited; }

private:
    struct sigaction m_signal {};
    rlimit m_limit{};
    bool m_signalKept = false;
    bool m_limitKept = false;
    bool m_limited = false;
};

// For as long as it lives, every file of the folder (the open project's working folder) that
// a save writes anew is written onto /dev/full, which refuses each write as a full disk does:
// the name a save writes it under first is a link there.
class FolderOnAFullDisk
{
public:
    explicit FolderOnAFullDisk(const QString& folder)
    {
        if (!QFileInfo(QStringLiteral("/dev/full")).exists())
            return;
        QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString link = files.next() + QLatin1String(Archive::StagedFiles::TemporarySuffix);
            if (QFile::link(QStringLiteral("/dev/full"), link))
                m_links << link;
        }
    }
    ~FolderOnAFullDisk()
    {
        for (const QString& link : m_links)
            QFile::remove(link);
    }
    FolderOnAFullDisk(const FolderOnAFullDisk&) = delete;
    FolderOnAFullDisk& operator=(const FolderOnAFullDisk&) = delete;

    bool full() const { return !m_links.isEmpty(); }

private:
    QStringList m_links;
};

// Ctrl+S while the disk refuses what the save writes, a full disk or a file larger than the
// system allows: the message says why in words and where the program writes, the file stays
// as it was, the title keeps its mark, and a save once the disk takes it again keeps the
// change. It had said only "File save error".
TEST_F(FileRefusalsGuiTest, SaveOntoADiskThatRefusesTheWriteSaysWhy)
{
    struct Row
    {
        const char* what;
        // Refuses the writes of the save while it runs; false where it cannot be done here.
        std::function<bool(const std::function<void()>&)> refused;
        QString words;
        const char* picture;
    };
    const Row rows[] = {
        {"a full disk",
         [](const std::function<void()>& save) {
             const FolderOnAFullDisk disk(app().workingFolderPath());
             if (!disk.full())
                 return false;
             save();
             return true;
         },
         QStringLiteral("The disk is full."), "save_on_full_disk"},
        {"a file larger than the system allows",
         [](const std::function<void()>& save) {
             const FileSizeLimited limit;
             if (!limit.limited())
                 return false;
             save();
             return true;
         },
         QStringLiteral("The file is larger than this disk or the system allows."), nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QString path = file(QStringLiteral("Refused %1.vnproj").arg(&row - rows));
        ASSERT_NO_FATAL_FAILURE(saveAndOpenAgain(path));
        const int spaces = spaceCount();
        ASSERT_NO_FATAL_FAILURE(drawASpace());
        const QByteArray saved = contentOf(path);
        m_boxes.clear();
        m_pictureName = row.picture ? QString::fromLatin1(row.picture) : QString();
        ASSERT_TRUE(kit_test::showActive(&window()));
        if (!row.refused([] {
                QTest::keyClick(&window(), Qt::Key_S, Qt::ControlModifier);
                deliverPosted();
            })) {
            ADD_FAILURE() << "the disk could not be made to refuse the writes here";
            continue;
        }
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].text, QStringLiteral("There was an error when saving the project."));
        const QString& said = m_boxes[0].informative;
        EXPECT_TRUE(said.startsWith(row.words + QLatin1Char('\n'))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("The program keeps the open project in %1 and writes it there first.")
                                      .arg(Korvel::unbrokenPath(QDir::cleanPath(app().project()->workingFolderRoot())))))
            << said.toStdString();
        EXPECT_TRUE(said.endsWith(
            QStringLiteral("Nothing was saved: the project stays open with its changes, and the file is as it was.")))
            << said.toStdString();
        EXPECT_EQ(contentOf(path), saved) << "the file is whole";
        EXPECT_TRUE(window().isWindowModified()) << "the title keeps its mark";

        ASSERT_NO_FATAL_FAILURE(saveKeepsTheChange(path, spaces));
    }
}

// Save As onto the name of a folder, chosen with the extension or without it: the folder is
// named as such and nothing is asked about overwriting it; the project stays in its own
// file with its change, which a Save As to a free name then keeps.
TEST_F(FileRefusalsGuiTest, SaveAsOntoAFoldersNameSaysItIsAFolder)
{
    const QString own = file(QStringLiteral("Atrium.vnproj"));
    ASSERT_NO_FATAL_FAILURE(saveAndOpenAgain(own));
    const int spaces = spaceCount();
    ASSERT_NO_FATAL_FAILURE(drawASpace());
    const QString folder = file(QStringLiteral("Taken.vnproj"));
    ASSERT_TRUE(QDir().mkdir(folder));
    struct Row
    {
        const char* what;
        QString chosen;
        const char* picture;
    };
    const Row rows[] = {
        {"the folder's own name", folder, "save_as_onto_folder"},
        {"the name without the extension", file(QStringLiteral("Taken")), nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        m_boxes.clear();
        m_files = {row.chosen};
        m_replies = {QStringLiteral("OK")};
        m_pictureName = row.picture ? QString::fromLatin1(row.picture) : QString();
        KorvelApp::saveAsNewAction->trigger();
        deliverPosted();
        ASSERT_EQ(m_boxes.size(), 1u) << "no question about overwriting a folder";
        EXPECT_EQ(m_boxes[0].text, QStringLiteral("Taken.vnproj is a folder."));
        EXPECT_TRUE(m_boxes[0].informative.contains(QStringLiteral("Nothing was saved")))
            << m_boxes[0].informative.toStdString();
        EXPECT_TRUE(QFileInfo(folder).isDir());
        EXPECT_TRUE(QDir(folder).isEmpty()) << "nothing was put in the folder";
        EXPECT_EQ(app().projectFilePath(), own);
        EXPECT_TRUE(window().isWindowModified());
        EXPECT_TRUE(KorvelApp::saveAction->isEnabled());
    }
    const QString kept = file(QStringLiteral("Atrium kept.vnproj"));
    m_files = {kept};
    KorvelApp::saveAsNewAction->trigger();
    deliverPosted();
    ASSERT_NO_FATAL_FAILURE(reopen(kept));
    EXPECT_EQ(spaceCount(), spaces + 1);
}

// A project file saved into a folder where the program unpacks projects would go when that
// folder is removed: the open project's own working folder, a folder still to be made
// beside it, and a new project's first save into its own. The save is refused in words,
// nothing is written there, and the message's Save As keeps the project elsewhere.
TEST_F(FileRefusalsGuiTest, AProjectFileIsNotSavedWhereTheProgramUnpacksProjects)
{
    struct Row
    {
        const char* what;
        bool newProject;
        // Where the file is chosen, from the open project's working folder.
        std::function<QString(const QString&)> chosen;
        const char* picture;
    };
    const Row rows[] = {
        {"Save As into the open project's working folder", false,
         [](const QString& working) { return working + QStringLiteral("/Lobby.vnproj"); }, "save_in_working_folder"},
        {"Save As into a folder still to be made beside it", false,
         [](const QString& working) { return working + QStringLiteral(" new/Lobby.vnproj"); }, nullptr},
        {"a new project's first save into its working folder", true,
         [](const QString& working) { return working + QStringLiteral("/Lobby.vnproj"); }, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QString own = file(QStringLiteral("Own %1.vnproj").arg(&row - rows));
        if (row.newProject) {
            running_app::deselectAndCloseProject();
            ASSERT_TRUE(app().onNewProject());
            deliverPosted();
        } else {
            ASSERT_NO_FATAL_FAILURE(saveAndOpenAgain(own));
        }
        const int spaces = spaceCount();
        ASSERT_NO_FATAL_FAILURE(drawASpace());
        const QString refused = row.chosen(app().workingFolderPath());
        const QString elsewhere = file(QStringLiteral("Elsewhere %1.vnproj").arg(&row - rows));
        m_boxes.clear();
        m_files = {refused, elsewhere};
        m_replies = {QStringLiteral("Save As...")};
        m_pictureName = row.picture ? QString::fromLatin1(row.picture) : QString();
        if (row.newProject) {
            ASSERT_NO_FATAL_FAILURE(pressSave());
        } else {
            KorvelApp::saveAsNewAction->trigger();
            deliverPosted();
        }
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].text, QStringLiteral("There was an error when saving the project. The folder you chose "
                                                  "is not a place for project files."));
        EXPECT_TRUE(m_boxes[0].informative.contains(QStringLiteral("a file saved there would be lost")))
            << m_boxes[0].informative.toStdString();
        EXPECT_FALSE(QFileInfo::exists(refused)) << "nothing was written there";
        EXPECT_EQ(app().projectFilePath(), elsewhere) << "Save As saved it elsewhere";
        EXPECT_FALSE(window().isWindowModified());
        ASSERT_NO_FATAL_FAILURE(reopen(elsewhere));
        EXPECT_EQ(spaceCount(), spaces + 1);
    }
}

// Save Project for the controller into a place that refuses the file: the message names the
// file and says why in words, and nothing is left there. It had said nothing, and the user
// would carry a file that was never written to the controller.
TEST_F(FileRefusalsGuiTest, SaveForTheControllerThatCannotBeWrittenSaysWhy)
{
    ASSERT_NO_FATAL_FAILURE(saveAndOpenAgain(file(QStringLiteral("Hall.vnproj"))));
    QAction* entry = mainMenuEntry(QStringLiteral("Save Project for "));
    ASSERT_NE(entry, nullptr);
    for (const FolderBlock& way : folderBlocks()) {
        SCOPED_TRACE(way.what);
        const int index = int(&way - folderBlocks().data());
        const QString folder = file(QStringLiteral("controller %1").arg(index));
        const QString refused = folder + QStringLiteral("/Hall.upload.vnproj");
        m_boxes.clear();
        m_files = {refused};
        m_replies = {QStringLiteral("OK")};
        m_pictureName = index == 0 ? QStringLiteral("save_for_controller_refused") : QString();
        if (!blockedWhile(way, folder, [&] { chooseInTheMainMenu(entry); }))
            GTEST_SKIP() << "root's right to write anywhere cannot be set aside here";
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].title, QStringLiteral("Failed to save project"));
        EXPECT_EQ(m_boxes[0].text, QStringLiteral("The project for %1 could not be saved as Hall.upload.vnproj.")
                                       .arg(QString::fromLatin1(MainWindowHost::CONTROLLER_PRODUCT_NAME)));
        EXPECT_TRUE(m_boxes[0].informative.startsWith(way.words + QLatin1Char('\n')))
            << m_boxes[0].informative.toStdString();
        EXPECT_FALSE(QFileInfo::exists(refused));
    }
}


// --- What replaces the open project, failing or cancelled -----------------------------------

constexpr int32_t kFull = 0x10000;

// The project a replacement is tried against, as the user has it open: saved with a fixture
// on the plan, opened from File > Open, and a space drawn since that is not saved.
struct OpenProject
{
    QString path;
    // The spaces the file holds; the drawn one is one more.
    int spaces = 0;
    int32_t drawnSpace = -1;
    int32_t fixture = -1;
    int32_t instance = -1;
    QString title;
};

ZelvoPlanScene& planScene()
{
    return *app().engine()->canvasServices().planScene();
}

// The id of the space added last.
int32_t lastSpace()
{
    int32_t last = -1;
    for (auto it = Archive::iterateCurrent<Space>(); it.advance();)
        last = std::max(last, int32_t(it.current().objectId()));
    return last;
}

// Whether the engine plays the open project: played from the simulator's tool bar, the
// fixture lit red by an override shows red on the plan, whose colours follow the engine.
void expectThePlanPlaysTheFixture(int32_t fixture, int32_t instance)
{
    ASSERT_NO_FATAL_FAILURE(main_window_test::clickSimulatorButton(SimulatorActions::Play));
    ASSERT_TRUE(app().engine()->simulationServices().simulationController()->projectSimulationInForce());
    OverrideValues red;
    red.intensity = kFull;
    red.red = kFull;
    red.colourTemperature = kFull / 2;
    PlaybackAPI::setFixtureOverride(fixture, red);
    PlaybackAPI::waitForEngine();
    PlaybackAPI::waitForEngine();
    // What the engine's end of frame and the feedback's timer would bring, brought now.
    PlanFeedback* feedback = app().engine()->canvasServices().planFeedback();
    ASSERT_NE(feedback, nullptr);
    ASSERT_TRUE(feedback->isRunning());
    feedback->forceFrameEvent();
    feedback->forceTimerTick();
    deliverPosted();
    const auto lit = [&] {
        const QColor live = main_window_test::planColourOf(Archive::ObjectId(instance));
        return live.isValid() && live.red() > 200 && live.green() < 60 && live.blue() < 60;
    };
    EXPECT_TRUE(lit()) << "the plan shows what the engine plays: "
                       << main_window_test::describe(main_window_test::planColourOf(Archive::ObjectId(instance)))
                              .toStdString();
    PlaybackAPI::clearOverrides(0);
    main_window_test::clickSimulatorButton(SimulatorActions::Stop);
    deliverPosted();
}

class ReplacementRefusalsGuiTest : public FileRefusalsGuiTest
{
protected:
    // The project saved at the name with an RGB fixture, opened again from File > Open, and a
    // space drawn since.
    void openWithAnUnsavedSpace(const QString& name)
    {
        ASSERT_TRUE(main_window_test::placeRgbFixtures({QPoint(200, 200)}));
        ASSERT_NO_FATAL_FAILURE(saveAndOpenAgain(file(name)));
        m_open.path = file(name);
        m_open.spaces = spaceCount();
        for (auto it = Archive::iterateCurrent<FixtureInstance>(); it.advance();) {
            m_open.instance = int32_t(it.current().objectId());
            m_open.fixture = int32_t(it->fixtureId);
        }
        ASSERT_GE(m_open.instance, 0);
        ASSERT_NO_FATAL_FAILURE(drawASpace());
        m_open.drawnSpace = lastSpace();
        ASSERT_EQ(spaceCount(), m_open.spaces + 1);
        ASSERT_TRUE(window().isWindowModified());
        m_open.title = window().QWidget::windowTitle();
        ASSERT_TRUE(m_open.title.startsWith(QFileInfo(name).fileName() + QStringLiteral("[*]")))
            << m_open.title.toStdString();
    }

    // The open project as it was: its file, its unsaved space (marked unsaved, Save on), the
    // title, the project page with the space and the fixture on the plan.
    void expectTheOpenProjectWhole()
    {
        ASSERT_NE(app().project(), nullptr) << "the open project stays open";
        EXPECT_EQ(app().projectFilePath(), m_open.path);
        EXPECT_EQ(spaceCount(), m_open.spaces + 1) << "with its unsaved space";
        EXPECT_TRUE(app().project()->isModified());
        EXPECT_TRUE(window().isWindowModified()) << "and its mark of unsaved changes";
        EXPECT_TRUE(KorvelApp::saveAction->isEnabled());
        EXPECT_TRUE(KorvelApp::closeAction->isEnabled());
        EXPECT_EQ(window().QWidget::windowTitle(), m_open.title);
        EXPECT_FALSE(window().isLandingPageShown());
        EXPECT_NE(planScene().spaceItem(m_open.drawnSpace), nullptr) << "the plan shows the space";
        EXPECT_NE(planScene().fixtureItem(m_open.instance), nullptr) << "and the fixture";
    }

    // Undo takes the drawn space away, from the plan too, and Redo puts it back unsaved.
    void expectUndoAndRedoOfTheSpace()
    {
        UndoManager* undo = app().engine()->editingContext().undoManager();
        ASSERT_TRUE(undo->undoAction()->isEnabled());
        undo->undoAction()->trigger();
        deliverPosted();
        EXPECT_EQ(spaceCount(), m_open.spaces);
        EXPECT_EQ(planScene().spaceItem(m_open.drawnSpace), nullptr);
        ASSERT_TRUE(undo->redoAction()->isEnabled());
        undo->redoAction()->trigger();
        deliverPosted();
        EXPECT_EQ(spaceCount(), m_open.spaces + 1);
        EXPECT_NE(planScene().spaceItem(lastSpace()), nullptr);
        EXPECT_TRUE(window().isWindowModified());
        m_open.drawnSpace = lastSpace();
    }

    OpenProject m_open;
};

// A file the open is pointed at that cannot replace the project, and what the refusal says.
struct RefusedSource
{
    const char* what;
    QString name;
    // Puts it at the path, from the open project's whole file.
    std::function<bool(const QString& path, const QByteArray& whole)> make;
    bool modesMustHold;
    // The refusal's text and the start of its informative text, of the path.
    std::function<QString(const QString&)> text;
    QString words;
};

// Every road that opens another project file in place of the open one, each pointed at a
// file that cannot be opened (gone, a folder, unreadable, damaged, of a newer format or a
// newer database than this build reads), after the question about the unsaved change is
// answered Discard: the refusal names the file and says why, and the open project stays
// whole: its file, its unsaved space and mark, the title, the plan, undo and redo, and the
// engine that plays it.
TEST_F(ReplacementRefusalsGuiTest, EveryOpenOfAFileThatFailsLeavesTheOpenProjectWhole)
{
    ASSERT_NO_FATAL_FAILURE(openWithAnUnsavedSpace(QStringLiteral("Own.vnproj")));
    const QByteArray whole = contentOf(m_open.path);
    ASSERT_GT(whole.size(), 2000);
    const auto failedToOpen = [](const QString& path) {
        return QStringLiteral("Failed to open the project: ") + Korvel::unbrokenPath(path);
    };
    const std::vector<RefusedSource> sources = {
        {"a file that is gone", QStringLiteral("Gone.vnproj"), [](const QString&, const QByteArray&) { return true; },
         false, failedToOpen, QStringLiteral("The file does not exist.")},
        {"a folder", QStringLiteral("Folder.vnproj"),
         [](const QString& path, const QByteArray&) { return QDir().mkpath(path); }, false, failedToOpen,
         QStringLiteral("It is a folder, not a project file.")},
        {"a file the user may not read", QStringLiteral("Locked.vnproj"),
         [](const QString& path, const QByteArray& bytes) {
             return replaceOnDisk(path, bytes) && QFile::setPermissions(path, QFileDevice::Permissions());
         },
         true, failedToOpen, QStringLiteral("The file cannot be read.\nYou may not read this file.")},
        {"a file cut short", QStringLiteral("Short.vnproj"),
         [](const QString& path, const QByteArray& bytes) { return replaceOnDisk(path, bytes.left(bytes.size() / 2)); },
         false, failedToOpen, QStringLiteral("The file is cut short or damaged.")},
        {"a file of a newer format", QStringLiteral("Newer format.vnproj"),
         [](const QString& path, const QByteArray& bytes) {
             QByteArray newer = bytes;
             newer[4] = char(0);
             newer[5] = char(ProjectFileHeader::WRITTEN_VERSION + 1);
             return replaceOnDisk(path, newer);
         },
         false,
         [](const QString& path) {
             return app().uiText(KorvelApp::UiText::SavedByNewerVersion).arg(Korvel::unbrokenPath(path));
         },
         QStringLiteral("Its file format is newer than this version reads: open it with the newer version that "
                        "saved it.")},
        {"a file with a newer database", QStringLiteral("Newer database.vnproj"),
         [this](const QString& path, const QByteArray& bytes) {
             const QByteArray newer = project_file_test::withDatabaseVersion(bytes, file(QStringLiteral("unpacked newer")), 0x7fff,
                                                                             SoftwareVersion(250, 0, 0));
             return !newer.isEmpty() && replaceOnDisk(path, newer);
         },
         false,
         [](const QString& path) {
             return app().uiText(KorvelApp::UiText::SavedByNewerVersion).arg(Korvel::unbrokenPath(path));
         },
         QStringLiteral("You must use version 250.0.0 or later to open it.")},
        // This version's header over database files of a newer stream: no program saved
        // that, so it is damage, not the newer version's file.
        {"a file of this version with a newer database inside", QStringLiteral("Newer inside.vnproj"),
         [this](const QString& path, const QByteArray& bytes) {
             const QByteArray newer = project_file_test::withDatabaseVersion(bytes, file(QStringLiteral("unpacked newer inside")), 0x7fff);
             return !newer.isEmpty() && replaceOnDisk(path, newer);
         },
         false, failedToOpen,
         QStringLiteral("The project file is damaged: part of its content cannot be read. The file is left as it is.")},
    };
    struct Road
    {
        const char* what;
        std::function<void(const QString&)> open;
    };
    const Road roads[] = {
        {"File > Open", [this](const QString& path) {
             m_files = {path};
             openFromTheMainMenu();
         }},
        {"Open Recent",
         [](const QString& path) {
             app().recentFiles()->add(path);
             QAction* entry = nullptr;
             for (QAction* action : window().openRecentMenu()->actions()) {
                 if (action->data().toString() == RecentFiles::normalisePath(path))
                     entry = action;
             }
             ASSERT_NE(entry, nullptr) << "the file is a recent one";
             entry->trigger();
             deliverPosted();
         }},
        {"a path handed to the program",
         [](const QString& path) {
             QCoreApplication::postEvent(&app(), new FileOpenedEvent(path));
             deliverPosted();
         }},
    };
    for (const RefusedSource& source : sources) {
        SCOPED_TRACE(source.what);
        const QString path = file(source.name);
        ASSERT_TRUE(source.make(path, whole));
        const std::shared_ptr<void> readable(nullptr, [path](void*) {
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        });
        for (const Road& road : roads) {
            SCOPED_TRACE(road.what);
            m_boxes.clear();
            m_replies = {QStringLiteral("Discard"), QStringLiteral("OK")};
            m_pictureName = &road != roads                                       ? QString()
                            : source.name == QStringLiteral("Newer format.vnproj") ? QStringLiteral("open_newer_format")
                            : source.name == QStringLiteral("Locked.vnproj")       ? QStringLiteral("open_unreadable")
                                                                                   : QString();
            {
                const ModesHoldForRoot modes;
                if (source.modesMustHold && !modes.holding())
                    continue;
                ASSERT_NO_FATAL_FAILURE(road.open(path));
            }
            ASSERT_EQ(m_boxes.size(), 2u);
            EXPECT_EQ(m_boxes[0].title, QStringLiteral("Project is modified"));
            EXPECT_EQ(m_boxes[1].text, source.text(path));
            EXPECT_TRUE(m_boxes[1].informative.startsWith(source.words)) << m_boxes[1].informative.toStdString();
            EXPECT_TRUE(m_replies.empty()) << "every box answered";
            ASSERT_NO_FATAL_FAILURE(expectTheOpenProjectWhole());
            ASSERT_NO_FATAL_FAILURE(expectUndoAndRedoOfTheSpace());
        }
    }
    ASSERT_NO_FATAL_FAILURE(expectThePlanPlaysTheFixture(m_open.fixture, m_open.instance));
}


// Every road that replaces the open project asks about its unsaved change first. Answered
// Cancel, and answered Save where the save fails (its folder may not be written), nothing
// further is asked or done: no file is chosen, no helper shows, the other project (a good
// file) is not opened, and the open project stays whole.
TEST_F(ReplacementRefusalsGuiTest, TheSaveQuestionCancelledOrItsSaveFailingReplacesNothing)
{
    const QString folder = file(QStringLiteral("site"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_NO_FATAL_FAILURE(openWithAnUnsavedSpace(QStringLiteral("site/Own.vnproj")));
    const QString other = file(QStringLiteral("Other.vnproj"));
    ASSERT_TRUE(QFile::copy(m_open.path, other));
    int helpersAsked = 0;
    app().setNewProjectRunner([&] {
        ++helpersAsked;
        return ZelvoApp::defaultProjectInitialiser();
    });
    const std::shared_ptr<void> runner(nullptr,
                                       [](void*) { app().setNewProjectRunner(&ZelvoApp::defaultProjectInitialiser); });
    struct Road
    {
        const char* what;
        std::function<void()> replace;
    };
    const Road roads[] = {
        {"File > New", [] { chooseInTheMainMenu(KorvelApp::newAction); }},
        {"File > Open", [] { openFromTheMainMenu(); }},
        {"Open Recent of another project",
         [&] {
             app().recentFiles()->add(other);
             for (QAction* action : window().openRecentMenu()->actions()) {
                 if (action->data().toString() == RecentFiles::normalisePath(other))
                     return action->trigger();
             }
             ADD_FAILURE() << "no recent entry";
         }},
        {"a path handed to the program",
         [&] { QCoreApplication::postEvent(&app(), new FileOpenedEvent(other)); }},
    };
    const QByteArray saved = contentOf(m_open.path);
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        for (const bool saveFails : {false, true}) {
            SCOPED_TRACE(saveFails ? "Save, which fails" : "Cancel");
            m_boxes.clear();
            m_files = {other};
            m_replies = saveFails ? std::deque<QString>{QStringLiteral("Save"), QStringLiteral("Cancel")}
                                  : std::deque<QString>{QStringLiteral("Cancel")};
            helpersAsked = 0;
            if (saveFails) {
                const bool ran = blockedWhile(folderBlocks()[0], folder, [&] {
                    road.replace();
                    deliverPosted();
                });
                if (!ran)
                    continue;
            } else {
                road.replace();
                deliverPosted();
            }
            ASSERT_EQ(m_boxes.size(), saveFails ? 2u : 1u);
            EXPECT_EQ(m_boxes[0].title, QStringLiteral("Project is modified"));
            if (saveFails) {
                EXPECT_EQ(m_boxes[1].title, QStringLiteral("Failed to save project"));
            }
            EXPECT_EQ(m_files.size(), 1u) << "no file was chosen";
            EXPECT_EQ(helpersAsked, 0) << "no helper showed";
            EXPECT_EQ(contentOf(m_open.path), saved);
            ASSERT_NO_FATAL_FAILURE(expectTheOpenProjectWhole());
        }
    }
    ASSERT_NO_FATAL_FAILURE(expectUndoAndRedoOfTheSpace());
    ASSERT_NO_FATAL_FAILURE(expectThePlanPlaysTheFixture(m_open.fixture, m_open.instance));
}

// File > New after Discard, its helper cancelled on each of its pages, and a new project
// whose working folder cannot be made: the open project stays whole, and the failure names
// the folder and says why.
TEST_F(ReplacementRefusalsGuiTest, NewCancelledOnEachPageOrFailingLeavesTheOpenProjectWhole)
{
    ASSERT_NO_FATAL_FAILURE(openWithAnUnsavedSpace(QStringLiteral("Own.vnproj")));
    using Helper = NewProjectHelper;
    // Cancelled on the profile, fixtures, canvas, location and controller pages, with a name
    // typed (which Cancel asks about). The helper itself, which the test run otherwise leaves out.
    app().setNewProjectRunner({});
    const std::shared_ptr<void> runner(nullptr,
                                       [](void*) { app().setNewProjectRunner(&ZelvoApp::defaultProjectInitialiser); });
    for (int nexts = 0; nexts < 5; ++nexts) {
        SCOPED_TRACE(nexts);
        m_boxes.clear();
        m_replies = {QStringLiteral("Discard")};
        const bool ran = helper_gui_driver::runFromMainMenu<Helper>(KorvelApp::newAction, [&](Helper& helper) {
            helper_gui_driver::replaceText(helper.profilePage()->profileWidget()->nameEdit(),
                                           QStringLiteral("Never made"));
            for (int step = 0; step < nexts; ++step)
                helper_gui_driver::click(helper.nextButton());
            helper_gui_driver::answerNextHelperMessage(QStringLiteral("Discard"));
            helper_gui_driver::click(helper.cancelButton());
            EXPECT_FALSE(helper.isVisible());
        });
        ASSERT_TRUE(ran);
        ASSERT_EQ(m_boxes.size(), 1u);
        ASSERT_NO_FATAL_FAILURE(expectTheOpenProjectWhole());
        EXPECT_NE(Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID)->profile().name,
                  QStringLiteral("Never made"));
    }

    // The folder where every project is unpacked refuses a new one.
    app().setNewProjectRunner(&ZelvoApp::defaultProjectInitialiser);
    const QString root = QDir::cleanPath(app().project()->workingFolderRoot());
    m_boxes.clear();
    m_replies = {QStringLiteral("Discard"), QStringLiteral("OK")};
    const ModesHoldForRoot modes;
    ASSERT_TRUE(QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const std::shared_ptr<void> writable(nullptr, [root](void*) {
        QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    });
    if (!modes.holding())
        GTEST_SKIP() << "root's right to write anywhere cannot be set aside here";
    chooseInTheMainMenu(KorvelApp::newAction);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1].text, QStringLiteral("Failed to create the project"));
    EXPECT_TRUE(m_boxes[1].informative.contains(QStringLiteral("You may not write in this folder.")))
        << m_boxes[1].informative.toStdString();
    ASSERT_NO_FATAL_FAILURE(expectTheOpenProjectWhole());
    ASSERT_NO_FATAL_FAILURE(expectUndoAndRedoOfTheSpace());
    ASSERT_NO_FATAL_FAILURE(expectThePlanPlaysTheFixture(m_open.fixture, m_open.instance));
}

// The questions on the way of an open, answered so that nothing opens: the lock of another
// instance kept, the backup offered before a file an older version saved is opened (Cancel,
// or Save and then no place chosen), and the open project's own file, gone since, chosen again under Open Recent
// (Lose Changes, then the refusal): the open project stays whole.
TEST_F(ReplacementRefusalsGuiTest, AnOpenStoppedOnItsWayLeavesTheOpenProjectWhole)
{
    ASSERT_NO_FATAL_FAILURE(openWithAnUnsavedSpace(QStringLiteral("Own.vnproj")));
    const QString older = file(QStringLiteral("Older.vnproj"));
    const QByteArray made =
        project_file_test::withDatabaseVersion(contentOf(m_open.path), file(QStringLiteral("unpacked older")), ZelvoApp::ARCHIVE_VERSION - 1);
    ASSERT_FALSE(made.isEmpty());
    ASSERT_TRUE(replaceOnDisk(older, made));
    struct Row
    {
        const char* what;
        std::function<void()> open;
        std::deque<QString> replies;
        QStringList titles;
    };
    // Another project whose working folder another instance of the program holds locked.
    const QString held = file(QStringLiteral("Held.vnproj"));
    ASSERT_TRUE(QFile::copy(m_open.path, held));
    const QString heldFolder = QDir(app().project()->workingFolderRoot())
                                   .filePath(WorkingFolder::folderName(held, app().project()->projectUuid()));
    ASSERT_TRUE(QDir().mkpath(heldFolder));
    QLockFile otherInstance(heldFolder + QLatin1Char('/') + QLatin1String(WorkingFolder::LOCK_FILE_NAME));
    ASSERT_TRUE(otherInstance.lock());
    const Row rows[] = {
        {"another project that another instance holds, its lock kept",
         [&] {
             m_files = {held};
             QString lockTitle;
             {
                 const main_window_test::LockQuestionCancelled cancelled;
                 openFromTheMainMenu();
                 lockTitle = cancelled.title();
             }
             EXPECT_EQ(lockTitle, QStringLiteral("Project is locked"));
             EXPECT_TRUE(QFileInfo(heldFolder).isDir()) << "the other instance's folder is left alone";
         },
         {QStringLiteral("Discard")},
         {QStringLiteral("Project is modified")}},
        {"the backup of an older file cancelled", [&] {
             m_files = {older};
             openFromTheMainMenu();
         },
         {QStringLiteral("Discard"), QStringLiteral("Cancel")},
         {QStringLiteral("Project is modified"), QStringLiteral("Save a backup")}},
        {"the backup of an older file saved nowhere", [&] {
             m_files = {older};
             openFromTheMainMenu();
         },
         {QStringLiteral("Discard"), QStringLiteral("Save")},
         {QStringLiteral("Project is modified"), QStringLiteral("Save a backup")}},
        {"the open project's own file, gone, under Open Recent",
         [&] {
             ASSERT_TRUE(QFile::rename(m_open.path, m_open.path + QStringLiteral(".away")));
             main_window_test::openRecent(m_open.path);
             deliverPosted();
             ASSERT_TRUE(QFile::rename(m_open.path + QStringLiteral(".away"), m_open.path));
         },
         {QStringLiteral("Lose Changes"), QStringLiteral("Close")},
         {QStringLiteral("Revert project"), QStringLiteral("Open project")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        m_boxes.clear();
        m_replies = row.replies;
        ASSERT_NO_FATAL_FAILURE(row.open());
        deliverPosted();
        QStringList titles;
        for (const ShownBox& box : m_boxes)
            titles << box.title;
        EXPECT_EQ(titles, row.titles);
        EXPECT_TRUE(m_replies.empty());
        ASSERT_NO_FATAL_FAILURE(expectTheOpenProjectWhole());
        ASSERT_NO_FATAL_FAILURE(expectUndoAndRedoOfTheSpace());
    }
    ASSERT_NO_FATAL_FAILURE(expectThePlanPlaysTheFixture(m_open.fixture, m_open.instance));
}

// With no project open, a card of the landing page whose file cannot be opened (gone, a
// folder, of a newer format): the refusal names the file, and the window stays as it was,
// the landing page with the project's entries off and the title without a project.
TEST_F(ReplacementRefusalsGuiTest, ARecentCardOfAFileThatCannotOpenLeavesTheLandingPageAsItWas)
{
    const QString saved = file(QStringLiteral("Saved.vnproj"));
    m_files = {saved};
    ASSERT_TRUE(app().saveProject());
    QByteArray newer = contentOf(saved);
    newer[5] = char(ProjectFileHeader::WRITTEN_VERSION + 1);
    running_app::deselectAndCloseProject();
    deliverPosted();
    ASSERT_TRUE(window().isLandingPageShown());
    const QString title = window().QWidget::windowTitle();
    const QString folder = file(QStringLiteral("Folder.vnproj"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString newerFile = file(QStringLiteral("Newer.vnproj"));
    ASSERT_TRUE(replaceOnDisk(newerFile, newer));
    for (const QString& path : {file(QStringLiteral("Gone.vnproj")), folder, newerFile}) {
        SCOPED_TRACE(path.toStdString());
        app().recentFiles()->add(path);
        deliverPosted();
        m_boxes.clear();
        m_replies = {QStringLiteral("OK")};
        ASSERT_NO_FATAL_FAILURE(main_window_test::openByRecentCard(RecentFiles::normalisePath(path)));
        deliverPosted();
        ASSERT_EQ(m_boxes.size(), 1u) << "no question without a project";
        EXPECT_TRUE(m_boxes[0].text.contains(Korvel::unbrokenPath(path))) << m_boxes[0].text.toStdString();
        EXPECT_EQ(app().project(), nullptr);
        EXPECT_TRUE(window().isLandingPageShown());
        EXPECT_FALSE(KorvelApp::saveAction->isEnabled());
        EXPECT_FALSE(KorvelApp::saveAsNewAction->isEnabled());
        EXPECT_FALSE(KorvelApp::closeAction->isEnabled());
        EXPECT_EQ(window().QWidget::windowTitle(), title);
    }
}
} // namespace
} // namespace file_refusals_gui_test
