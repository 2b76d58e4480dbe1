// What the working folders of a project file come to in the program's data folder, in the
// real main window. File > Open of the file that is open unpacks it beside the folders in
// use; once the file is closed (File > Close) or the program ends (Exit), one folder of the
// file stays, with what the last open gathered, and the next open of the file finds it. A
// project saved over the file leaves no folder of the file's former project behind.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>
#include <QtGui/QAction>

#include "child_process_outcome.h"
#include "helper_gui_driver.h"
#include "io/archive_project.h"
#include "io/working_folder.h"
#include "korvel_widgets/app/korvel_app.h"
#include "tests/app/main_window_test_support.h"

namespace working_folders_gui_test {
namespace {

using helper_gui_driver::app;
using helper_gui_driver::deliverPosted;

// What only the working folder keeps beside the file's content, as the frame arrays rendered
// since the open (which the engine itself would remove from its folder, not knowing them).
const QString kGathered = QStringLiteral("gathered.bin");

class WorkingFoldersGuiTest : public main_window_test::BoxesAnsweredWindowTest
{
protected:
    static QString root() { return app().project()->workingFolderRoot(); }

    // The entries of the root that belong to the file, hidden ones too (the folders moved
    // aside on an open), once the removals handed to the thread pool have ended, as they
    // have when the program's end waits for its pool.
    static QStringList foldersOfTheFile(const QString& root, const QString& path)
    {
        WorkingFolder::waitForEarlierFoldersRemoved();
        const QString name = WorkingFolder::folderName(path, QUuid());
        const QString digits = name.mid(name.indexOf(QLatin1Char('}')) + 1);
        QStringList found;
        for (const QString& entry :
             QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
            if (entry.contains(digits))
                found << entry;
        }
        return found;
    }

    // The new project saved at path by Save As.
    void saveAs(const QString& path)
    {
        m_files = {path};
        main_window_test::chooseInTheMainMenu(KorvelApp::saveAsNewAction);
        ASSERT_EQ(app().projectFilePath(), path);
    }

    // File > Open of the file that is open, unchanged: nothing is asked.
    void openAgain(const QString& path)
    {
        const QString before = app().project()->folderPath();
        m_boxes.clear();
        m_files = {path};
        main_window_test::chooseInTheMainMenu(KorvelApp::openAction);
        ASSERT_EQ(m_boxes.size(), 0u) << m_boxes[0].text.toStdString();
        ASSERT_EQ(app().projectFilePath(), path);
        ASSERT_NE(app().project()->folderPath(), before) << "unpacked beside the folder in use";
    }

    // The file saved, opened again the given number of times, and something gathered in
    // the last open's folder; the folders of the file meanwhile.
    void saveAndOpenAgain(const QString& path, int times, QString& lastFolder)
    {
        ASSERT_NO_FATAL_FAILURE(saveAs(path));
        for (int time = 0; time < times; ++time)
            ASSERT_NO_FATAL_FAILURE(openAgain(path));
        lastFolder = app().project()->folderPath();
        QFile gathered(lastFolder + QLatin1Char('/') + kGathered);
        ASSERT_TRUE(gathered.open(QIODevice::WriteOnly));
        gathered.write("gathered");
        gathered.close();
        const QStringList open = foldersOfTheFile(root(), path);
        EXPECT_EQ(open.size(), times + 1) << "kept while the file is open: " << open.join(' ').toStdString();
    }

    // The one folder of the file left, under the file's own folder name, holds what the last
    // open gathered, and File > Open of the file unpacks into it and keeps it.
    void expectOneFolderFoundByTheNextOpen(const QString& root, const QString& path, const QUuid& uuid)
    {
        const QString own = WorkingFolder::folderName(path, uuid);
        EXPECT_EQ(foldersOfTheFile(root, path), QStringList{own});
        EXPECT_TRUE(QFileInfo::exists(root + own + QLatin1Char('/') + kGathered)) << "the newest folder stayed";
        m_files = {path};
        m_boxes.clear();
        main_window_test::chooseInTheMainMenu(KorvelApp::openAction);
        ASSERT_EQ(app().projectFilePath(), path)
            << (m_boxes.empty() ? std::string() : (m_boxes[0].text + QLatin1Char(' ') + m_boxes[0].informative).toStdString());
        EXPECT_EQ(QDir::cleanPath(app().project()->folderPath()), QDir::cleanPath(root + own));
        EXPECT_TRUE(QFileInfo::exists(app().project()->folderPath() + QLatin1Char('/') + kGathered))
            << "taken on by the open";
    }
};

// Opened again once and twice, then File > Close: one folder of the file stays.
TEST_F(WorkingFoldersGuiTest, AfterOpensOfTheOpenFileAndCloseOneFolderOfItStays)
{
    for (const int times : {1, 2}) {
        SCOPED_TRACE(times);
        const QString path = m_dir.filePath(QStringLiteral("closed %1.vnproj").arg(times));
        QString last;
        ASSERT_NO_FATAL_FAILURE(saveAndOpenAgain(path, times, last));
        const QUuid uuid = app().project()->projectUuid();
        const QString folders = root();
        main_window_test::chooseInTheMainMenu(KorvelApp::closeAction);
        ASSERT_EQ(app().project(), nullptr);
        ASSERT_NO_FATAL_FAILURE(expectOneFolderFoundByTheNextOpen(folders, path, uuid));
        helper_gui_driver::closeProjectUnasked();
        ASSERT_TRUE(app().onNewProject());
        deliverPosted();
    }
}

// A new project saved with Save As over a file that was open before, then File > Close: the
// folder the file's former project left goes, and the one folder of the file that stays is
// the new project's, which the next open finds.
TEST_F(WorkingFoldersGuiTest, AProjectSavedOverTheFileLeavesOnlyItsOwnFolderOfIt)
{
    const QString path = m_dir.filePath(QStringLiteral("saved over.vnproj"));
    ASSERT_NO_FATAL_FAILURE(saveAs(path));
    const QUuid former = app().project()->projectUuid();
    const QString folders = root();
    main_window_test::chooseInTheMainMenu(KorvelApp::closeAction);
    ASSERT_EQ(foldersOfTheFile(folders, path), QStringList{WorkingFolder::folderName(path, former)});

    ASSERT_TRUE(app().onNewProject());
    deliverPosted();
    m_files = {path};
    m_replies = {QStringLiteral("Overwrite")};
    main_window_test::chooseInTheMainMenu(KorvelApp::saveAsNewAction);
    ASSERT_EQ(app().projectFilePath(), path);
    const QUuid uuid = app().project()->projectUuid();
    ASSERT_NE(uuid, former);
    QFile gathered(app().project()->folderPath() + QLatin1Char('/') + kGathered);
    ASSERT_TRUE(gathered.open(QIODevice::WriteOnly));
    gathered.write("gathered");
    gathered.close();
    main_window_test::chooseInTheMainMenu(KorvelApp::closeAction);
    ASSERT_EQ(app().project(), nullptr);
    ASSERT_NO_FATAL_FAILURE(expectOneFolderFoundByTheNextOpen(folders, path, uuid));
}

// Opened again once and twice in a program that then ends by Exit, each in a process of its
// own with this test's data folder: what the program left there, once it ended, is one
// folder of the file, which the next open here finds.
TEST_F(WorkingFoldersGuiTest, AfterOpensOfTheOpenFileAndExitOneFolderOfItStays)
{
    const child_process_outcome::SharedWithChildren shared("WORKING_FOLDERS_GUI_TEST_FOLDER", m_dir.path());
    const bool child = shared.child();
    const QString dir = shared.folder();
    const QString dataHome = dir + QStringLiteral("/data");
    const QByteArray ownDataHome = qgetenv("XDG_DATA_HOME");
    for (const int times : {1, 2}) {
        SCOPED_TRACE(times);
        const QString path = dir + QStringLiteral("/ended %1.vnproj").arg(times);
        EXPECT_EXIT(child_process_outcome::endWithTheOutcome([&] {
                        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
                        QString last;
                        ASSERT_NO_FATAL_FAILURE(saveAndOpenAgain(path, times, last));
                        main_window_test::chooseInTheMainMenu(KorvelApp::exitAction);
                        EXPECT_EQ(app().project(), nullptr) << "Exit closed the project";
                        // As the program's end waits for its thread pool.
                        WorkingFolder::waitForEarlierFoldersRemoved();
                    }),
                    ::testing::ExitedWithCode(0), "");
        if (child)
            continue;
        // Read here, in the data folder the ended program used.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
        const QString folders = root();
        helper_gui_driver::closeProjectUnasked();
        const QStringList left = foldersOfTheFile(folders, path);
        ASSERT_EQ(left.size(), 1) << left.join(' ').toStdString();
        const QUuid uuid = QUuid::fromString(left[0].left(38));
        ASSERT_FALSE(uuid.isNull()) << left[0].toStdString();
        ASSERT_NO_FATAL_FAILURE(expectOneFolderFoundByTheNextOpen(folders, path, uuid));
        helper_gui_driver::closeProjectUnasked();
        qputenv("XDG_DATA_HOME", ownDataHome);
        ASSERT_TRUE(app().onNewProject());
        deliverPosted();
    }
}

} // namespace
} // namespace working_folders_gui_test
