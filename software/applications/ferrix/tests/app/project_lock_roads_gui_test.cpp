// The lock of a project file between two running instances of the program, each in a
// process of its own with the same user's data folder. Every road by which a file becomes
// the open project here (New then Save, New then Save As, Save As under another name, the
// command line, a recent file, File > Open, a reopen of the open file) holds the file's
// lock: the other instance's open of the file is met by "Project is locked", and Save As
// lets go of the file it leaves. A file that the other instance holds open is written over
// by no road here (Save As, the first Save of a new project, Save Project for the
// controller): each says why, in the lock's words, and the file keeps its bytes; nor does
// Save Project for the controller write over the file of the project open here.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <string>

#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include "helper_gui_driver.h"
#include "korvel_widgets/app/korvel_app.h"
#include "korvel_widgets/settings/recent_files.h"
#include "other_instance.h"
#include "tests/app/main_window_test_support.h"
#include "widgets/recent_file_menu.h"

namespace project_lock_roads_gui_test {
namespace {

using helper_gui_driver::app;
using helper_gui_driver::deliverPosted;
using helper_gui_driver::window;
using main_window_test::ShownBox;
using other_instance::OtherInstance;

QByteArray contentOf(const QString& path)
{
    QFile read(path);
    return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
}

// The other instance's side: its window opens the file handed to it as the command line
// hands one (`ferrix FILE`), the question about the project it has open answered with
// Discard and the lock question with Cancel; it says what came of it and, when told to
// hold, keeps the project open until the test's instance lets it go. Run only as the other
// instance (other_instance.h), never in the test's own run.
class ProjectLockOtherInstance : public main_window_test::BoxesAnsweredWindowTest
{
protected:
    void SetUp() override
    {
        // The same user's data folder as the instance that started this one: the working
        // folders of both, and their locks, lie there.
        m_dataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", qgetenv(other_instance::DATA_HOME_VARIABLE));
        BoxesAnsweredWindowTest::SetUp();
    }
    void TearDown() override
    {
        BoxesAnsweredWindowTest::TearDown();
        qputenv("XDG_DATA_HOME", m_dataHome);
    }

private:
    QByteArray m_dataHome;
};

TEST_F(ProjectLockOtherInstance, DISABLED_Opens)
{
    const QString path = qEnvironmentVariable(other_instance::FILE_VARIABLE);
    ASSERT_FALSE(path.isEmpty());
    QString lockTitle;
    QTimer cancelTheLock;
    QObject::connect(&cancelTheLock, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box->windowTitle() != QStringLiteral("Project is locked") || !box->button(QMessageBox::Cancel))
            return;
        lockTitle = box->windowTitle();
        box->button(QMessageBox::Cancel)->click();
    });
    m_replies = {QStringLiteral("Discard")};
    cancelTheLock.start(0);
    QCoreApplication::postEvent(&app(), new FileOpenedEvent(path));
    deliverPosted();
    cancelTheLock.stop();
    const QString outcome = !lockTitle.isEmpty()                ? other_instance::LOCKED
                            : app().projectFilePath() == path ? other_instance::OPENED
                                                              : other_instance::REFUSED;
    std::printf("%s%s\n", other_instance::SAYS, qPrintable(outcome));
    for (const ShownBox& box : m_boxes)
        std::printf("box: %s / %s / %s\n", qPrintable(box.title), qPrintable(box.text), qPrintable(box.informative));
    std::fflush(stdout);
    if (qEnvironmentVariable(other_instance::HOLD_VARIABLE) == QStringLiteral("1")) {
        // Held until the test's instance closes this one's input.
        std::string line;
        std::getline(std::cin, line);
    }
}

class ProjectLockRoadsGuiTest : public main_window_test::BoxesAnsweredWindowTest
{
protected:
    QString file(const QString& name) const { return m_dir.filePath(name); }

    // What another instance's open of the file comes to; it ends after.
    static QString otherInstanceOpens(const QString& path)
    {
        OtherInstance other;
        other.start(path, false);
        const QString outcome = other.outcome();
        EXPECT_TRUE(other.letGo()) << other.output().toStdString();
        EXPECT_FALSE(outcome.isEmpty()) << other.output().toStdString();
        return outcome;
    }

    // A new project in place of the open one, whose changes are dropped unasked.
    static void newProject()
    {
        helper_gui_driver::closeProjectUnasked();
        ASSERT_TRUE(app().onNewProject());
        deliverPosted();
    }

    // A new project saved at path with Save As, and closed.
    void savedAndClosed(const QString& path)
    {
        ASSERT_NO_FATAL_FAILURE(newProject());
        m_files = {path};
        KorvelApp::saveAsNewAction->trigger();
        deliverPosted();
        ASSERT_EQ(app().projectFilePath(), path);
        helper_gui_driver::closeProjectUnasked();
        ASSERT_EQ(app().project(), nullptr);
    }

    void openFromTheMainMenu(const QString& path)
    {
        m_files = {path};
        main_window_test::chooseInTheMainMenu(KorvelApp::openAction);
        deliverPosted();
    }
};

// Each road makes the file at the path the open project of this instance; another instance
// then opens it. It finds the lock held ("Project is locked") on every road, and a file
// that Save As left is free again. Once this instance has closed the project, the other
// instance opens the file.
TEST_F(ProjectLockRoadsGuiTest, EveryRoadByWhichAFileBecomesTheOpenProjectHoldsItsLock)
{
    struct Road
    {
        const char* what;
        std::function<void(const QString& path)> road;
        // A file this instance had open before the road, which it has let go of.
        QString left;
    };
    const QString former = file(QStringLiteral("former.vnproj"));
    const Road roads[] = {
        {"New, then Save",
         [&](const QString& path) {
             ASSERT_NO_FATAL_FAILURE(newProject());
             m_files = {path};
             KorvelApp::saveAction->trigger();
             deliverPosted();
         },
         QString()},
        {"New, then Save As",
         [&](const QString& path) {
             ASSERT_NO_FATAL_FAILURE(newProject());
             m_files = {path};
             KorvelApp::saveAsNewAction->trigger();
             deliverPosted();
         },
         QString()},
        {"Save As of an open project under another name",
         [&](const QString& path) {
             ASSERT_NO_FATAL_FAILURE(savedAndClosed(former));
             ASSERT_NO_FATAL_FAILURE(openFromTheMainMenu(former));
             ASSERT_EQ(app().projectFilePath(), former);
             m_files = {path};
             KorvelApp::saveAsNewAction->trigger();
             deliverPosted();
         },
         former},
        {"the command line",
         [&](const QString& path) {
             ASSERT_NO_FATAL_FAILURE(savedAndClosed(path));
             QCoreApplication::postEvent(&app(), new FileOpenedEvent(path));
             deliverPosted();
         },
         QString()},
        {"a recent file",
         [&](const QString& path) {
             ASSERT_NO_FATAL_FAILURE(savedAndClosed(path));
             main_window_test::openRecent(path);
             deliverPosted();
         },
         QString()},
        {"File > Open",
         [&](const QString& path) {
             ASSERT_NO_FATAL_FAILURE(savedAndClosed(path));
             ASSERT_NO_FATAL_FAILURE(openFromTheMainMenu(path));
         },
         QString()},
        {"File > Open of the open project's file",
         [&](const QString& path) {
             ASSERT_NO_FATAL_FAILURE(savedAndClosed(path));
             for (int open = 0; open < 2; ++open)
                 ASSERT_NO_FATAL_FAILURE(openFromTheMainMenu(path));
         },
         QString()},
        {"File > Open of the open project's file, twice",
         [&](const QString& path) {
             ASSERT_NO_FATAL_FAILURE(savedAndClosed(path));
             for (int open = 0; open < 3; ++open)
                 ASSERT_NO_FATAL_FAILURE(openFromTheMainMenu(path));
         },
         QString()},
        {"New, Save, then File > Open of its file",
         [&](const QString& path) {
             ASSERT_NO_FATAL_FAILURE(newProject());
             m_files = {path};
             KorvelApp::saveAction->trigger();
             deliverPosted();
             ASSERT_NO_FATAL_FAILURE(openFromTheMainMenu(path));
         },
         QString()},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        const QString path = file(QStringLiteral("road %1.vnproj").arg(&road - roads));
        m_boxes.clear();
        m_replies = {};
        ASSERT_NO_FATAL_FAILURE(road.road(path));
        ASSERT_EQ(app().projectFilePath(), path);
        for (const ShownBox& box : m_boxes)
            ADD_FAILURE() << "a box: " << box.title.toStdString() << " / " << box.text.toStdString();
        EXPECT_EQ(otherInstanceOpens(path), other_instance::LOCKED);
        EXPECT_EQ(app().projectFilePath(), path) << "the project here stays open";
        if (!road.left.isEmpty()) {
            EXPECT_EQ(otherInstanceOpens(road.left), other_instance::OPENED) << "the file left is free";
        }
        if (&road == roads) {
            helper_gui_driver::closeProjectUnasked();
            EXPECT_EQ(otherInstanceOpens(path), other_instance::OPENED) << "closed here, the file is free";
        }
    }
}

// The other instance holds a project file open. Save As onto it, the first Save of a new
// project onto it and Save Project for the controller onto it are refused, each saying that
// another instance holds it, and the file keeps its bytes. Once the other instance has
// closed, Save As onto it saves.
TEST_F(ProjectLockRoadsGuiTest, AFileAnotherInstanceHoldsIsNotWrittenOver)
{
    const QString held = file(QStringLiteral("held.vnproj"));
    ASSERT_NO_FATAL_FAILURE(savedAndClosed(held));
    const QByteArray bytes = contentOf(held);
    ASSERT_FALSE(bytes.isEmpty());
    OtherInstance other;
    other.start(held, true);
    ASSERT_EQ(other.outcome(), other_instance::OPENED) << other.output().toStdString();

    struct Road
    {
        const char* what;
        QAction* action;
        // The box that refuses it: its title and the start of its text.
        QString title;
        QString text;
        // Its button that ends it.
        QString ending;
    };
    const Road roads[] = {
        {"Save As", KorvelApp::saveAsNewAction, QStringLiteral("Failed to save project"),
         QStringLiteral("There was an error when saving the project. The file "), QStringLiteral("Cancel")},
        {"the first Save of a new project", KorvelApp::saveAction, QStringLiteral("Failed to save project"),
         QStringLiteral("There was an error when saving the project. The file "), QStringLiteral("Cancel")},
        {"Save Project for the controller", window().saveForControllerAction(), QStringLiteral("Failed to save project"),
         QStringLiteral("The project for Vantix Control could not be saved as held.vnproj."), QStringLiteral("OK")},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        ASSERT_NO_FATAL_FAILURE(newProject());
        m_boxes.clear();
        m_files = {held};
        m_replies = {QStringLiteral("Overwrite"), road.ending};
        road.action->trigger();
        deliverPosted();
        ASSERT_EQ(m_boxes.size(), 2u);
        EXPECT_EQ(m_boxes[0].title, QStringLiteral("Overwrite"));
        EXPECT_EQ(m_boxes[1].title, road.title);
        EXPECT_TRUE(m_boxes[1].text.startsWith(road.text)) << m_boxes[1].text.toStdString();
        EXPECT_TRUE(m_boxes[1].informative.startsWith(KorvelApp::heldFileReason()))
            << m_boxes[1].informative.toStdString();
        EXPECT_TRUE(m_boxes[1].informative.contains(
            QStringLiteral("open in another instance of Vantix, which is still running and holds its lock")));
        EXPECT_EQ(contentOf(held), bytes) << "the other instance's file is as it was";
        EXPECT_TRUE(app().projectFilePath().isEmpty()) << "the project here has no file";
    }
    EXPECT_TRUE(other.letGo()) << other.output().toStdString();

    m_boxes.clear();
    m_files = {held};
    m_replies = {QStringLiteral("Overwrite")};
    KorvelApp::saveAsNewAction->trigger();
    deliverPosted();
    EXPECT_EQ(app().projectFilePath(), held) << "once the other instance has closed, the file is free";
    EXPECT_NE(contentOf(held), bytes);

    // Nor is the file of the project open here written over with the controller's content.
    const QByteArray own = contentOf(held);
    m_boxes.clear();
    m_files = {held};
    m_replies = {QStringLiteral("Overwrite"), QStringLiteral("OK")};
    window().saveForControllerAction()->trigger();
    deliverPosted();
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_TRUE(m_boxes[1].informative.startsWith(QStringLiteral("It is the file of the project that is open.")))
        << m_boxes[1].informative.toStdString();
    EXPECT_EQ(contentOf(held), own);
}

} // namespace
} // namespace project_lock_roads_gui_test
