// The lock of a project file between two running instances of the program, each in a
// process of its own with the same user's data folder. Every road by which a file becomes
// the open project here (New then Save, New then Save As, Save As under another name, the
// command line, a recent file, File > Open, a reopen of the open file) holds the file's
// lock: the other instance's open of the file is met by "Project is locked", and Save As
// lets go of the file it leaves. A file that the other instance holds open is written over
// by no road here (Save As, the first Save of a new project, Save Project for the
// controller, Archive Project, the backup offered before an older file opens) and opened
// behind its lock by none (File > Open, a recent file, the command line), under whatever
// name of it: each says why, in the lock's words, and the file keeps its bytes; nor does
// Save Project for the controller write over the file of the project open here. Of two
// instances that Save As under one new name at once, exactly one saves.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <string>

#include <unistd.h>

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include "app/zelvo_app.h"
#include "appengine/zelvo_preferences.h"
#include "helper_gui_driver.h"
#include "korvel_widgets/app/korvel_app.h"
#include "korvel_widgets/dialogs/file_dialogs.h"
#include "korvel_widgets/settings/recent_files.h"
#include "other_instance.h"
#include "project_file_test_support.h"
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

// Every box of a Save As answered: Overwrite where it is asked, else Cancel.
void answerOverwriteElseCancel(QMessageBox& box, QStringList& titles)
{
    titles << box.windowTitle();
    for (QAbstractButton* button : box.buttons()) {
        if (button->text() == QStringLiteral("Overwrite"))
            return button->click();
    }
    if (QAbstractButton* cancel = box.button(QMessageBox::Cancel))
        cancel->click();
}

// The other instance's side of two Save As of new projects under one new name at once: its
// new project is ready, it says so and waits for the word on its input, then saves with
// Save As onto the file handed to it and says what came of it, keeping what it saved until
// the test's instance lets it go.
TEST_F(ProjectLockOtherInstance, DISABLED_SavesAsNew)
{
    const QString path = qEnvironmentVariable(other_instance::FILE_VARIABLE);
    ASSERT_FALSE(path.isEmpty());
    helper_gui_driver::closeProjectUnasked();
    ASSERT_TRUE(app().onNewProject());
    deliverPosted();
    QStringList titles;
    Korvel::setMessageBoxRunner([&titles](QMessageBox& box) { answerOverwriteElseCancel(box, titles); });
    m_files = {path};
    std::printf("%s%s\n", other_instance::SAYS, qPrintable(other_instance::READY));
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    KorvelApp::saveAsNewAction->trigger();
    deliverPosted();
    const bool saved = app().projectFilePath() == path;
    std::printf("%s%s\n", other_instance::SAYS, qPrintable(saved ? other_instance::SAVED : other_instance::REFUSED));
    std::printf("boxes: %s\n", qPrintable(titles.join(QStringLiteral(" / "))));
    std::fflush(stdout);
    std::getline(std::cin, line);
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

// The other instance holds a project file open, and every name of that file is the file: the
// same path, a symbolic link to it, a hard link to it, a path through "..", one with a
// doubled slash and one relative to the current folder. Through each, no road here writes
// over it (Save As, the first Save of a new project, Save Project for the controller,
// Archive Project, the backup offered before an older file is opened): each says so before
// any question whether to write over it, names the file and gives the lock's words, and the
// file keeps its bytes. Nor does any road here open it behind the lock (File > Open, a
// recent file, the command line): each meets "Project is locked". Once the other instance
// has closed, Save As onto it saves.
TEST_F(ProjectLockRoadsGuiTest, AFileAnotherInstanceHoldsIsNotWrittenOverUnderAnyNameOfIt)
{
    // Named as an archive is, so that Archive Project's name for it is the file itself.
    const QString held = file(QStringLiteral("held.archive.vnproj"));
    ASSERT_NO_FATAL_FAILURE(savedAndClosed(held));
    const QByteArray bytes = contentOf(held);
    ASSERT_FALSE(bytes.isEmpty());
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    // An older version's file, whose open offers a backup of it first.
    const QString older = file(QStringLiteral("older.vnproj"));
    {
        const QByteArray made = project_file_test::withDatabaseVersion(bytes, file(QStringLiteral("unpacked older")),
                                                                       ZelvoApp::ARCHIVE_VERSION - 1);
        ASSERT_FALSE(made.isEmpty());
        QFile write(older);
        ASSERT_TRUE(write.open(QIODevice::WriteOnly));
        ASSERT_EQ(write.write(made), made.size());
    }
    ASSERT_TRUE(QDir().mkpath(file(QStringLiteral("sub"))));
    ASSERT_TRUE(QFile::link(held, file(QStringLiteral("link.archive.vnproj"))));
    ASSERT_EQ(::link(QFile::encodeName(held).constData(), QFile::encodeName(file(QStringLiteral("hard.archive.vnproj"))).constData()),
              0);
    // The relative name is of the test's folder, made the current one for the test.
    const QString formerCurrent = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    const auto restoreCurrent = qScopeGuard([&] { QDir::setCurrent(formerCurrent); });

    OtherInstance other;
    other.start(held, true);
    ASSERT_EQ(other.outcome(), other_instance::OPENED) << other.output().toStdString();

    const struct
    {
        const char* what;
        QString path;
    } spellings[] = {
        {"the same path", held},
        {"a symbolic link", file(QStringLiteral("link.archive.vnproj"))},
        {"a hard link", file(QStringLiteral("hard.archive.vnproj"))},
        {"a path through ..", m_dir.path() + QStringLiteral("/sub/../held.archive.vnproj")},
        {"a doubled slash", m_dir.path() + QStringLiteral("//held.archive.vnproj")},
        {"a relative path", QStringLiteral("held.archive.vnproj")},
    };
    struct Road
    {
        const char* what;
        // Runs it onto the path.
        std::function<void(const QString& path)> road;
        // The box that refuses it: its title, and its text and informative text of the path.
        QString title;
        std::function<QString(const QString&)> text;
        std::function<QString(const QString&)> informative;
    };
    const auto onANewProject = [&](QAction* action) {
        return [&, action](const QString& path) {
            ASSERT_NO_FATAL_FAILURE(newProject());
            m_files = {path};
            m_replies = {QStringLiteral("Cancel")};
            action->trigger();
            deliverPosted();
        };
    };
    const auto saveRefused = [](const QString& path) {
        return QStringLiteral("There was an error when saving the project. The file %1 could not be written.")
            .arg(Korvel::unbrokenPath(path));
    };
    const auto heldThenSaveAs = [](const QString&) {
        return KorvelApp::heldFileReason() + QLatin1Char('\n')
               + QStringLiteral("Save the project under another name or in another folder to keep your changes.");
    };
    const Road writing[] = {
        {"Save As", onANewProject(KorvelApp::saveAsNewAction), QStringLiteral("Failed to save project"), saveRefused,
         heldThenSaveAs},
        {"the first Save of a new project", onANewProject(KorvelApp::saveAction),
         QStringLiteral("Failed to save project"), saveRefused, heldThenSaveAs},
        {"Save Project for the controller",
         [&](const QString& path) {
             ASSERT_NO_FATAL_FAILURE(newProject());
             m_files = {path};
             m_replies = {QStringLiteral("OK")};
             window().saveForControllerAction()->trigger();
             deliverPosted();
         },
         QStringLiteral("Failed to save project"),
         [](const QString& path) {
             return QStringLiteral("The project for Vantix Control could not be saved as %1.").arg(QFileInfo(path).fileName());
         },
         [](const QString&) { return KorvelApp::heldFileReason() + QStringLiteral("\nNothing was written."); }},
        {"Archive Project",
         [&](const QString& path) {
             ASSERT_NO_FATAL_FAILURE(newProject());
             m_files = {path};
             // The refusal's box has only the button that its own loop gives it.
             m_replies = {};
             KorvelApp::archiveAction->trigger();
             deliverPosted();
         },
         QStringLiteral("Archive Project"),
         [](const QString&) { return QStringLiteral("There was an error when saving the project."); },
         [](const QString& path) { return KorvelApp::heldFileRefusal(path); }},
        {"the backup offered before an older file opens",
         [&](const QString& path) {
             helper_gui_driver::closeProjectUnasked();
             // The backup's place is asked again after the refusal: no place is chosen then.
             m_files = {older, path};
             m_replies = {QStringLiteral("Save"), QStringLiteral("OK")};
             main_window_test::chooseInTheMainMenu(KorvelApp::openAction);
             deliverPosted();
         },
         QStringLiteral("Save a backup"),
         [](const QString& path) {
             return QStringLiteral("The backup cannot be saved as %1.").arg(Korvel::unbrokenPath(path));
         },
         [](const QString&) { return KorvelApp::heldFileReason() + QStringLiteral("\nChoose another place for the backup."); }},
    };
    const struct
    {
        const char* what;
        std::function<void(const QString& path)> road;
    } opening[] = {
        {"File > Open", [&](const QString& path) { openFromTheMainMenu(path); }},
        {"a recent file",
         [&](const QString& path) {
             main_window_test::openRecent(path);
             deliverPosted();
         }},
        {"the command line",
         [&](const QString& path) {
             QCoreApplication::postEvent(&app(), new FileOpenedEvent(path));
             deliverPosted();
         }},
    };
    for (const auto& spelling : spellings) {
        SCOPED_TRACE(spelling.what);
        for (const Road& road : writing) {
            SCOPED_TRACE(road.what);
            m_boxes.clear();
            ASSERT_NO_FATAL_FAILURE(road.road(spelling.path));
            QStringList titles;
            for (const ShownBox& box : m_boxes) {
                if (box.title != QStringLiteral("Project is modified"))
                    titles << box.title;
            }
            // The refusal alone: no question whether to write over the file comes before it.
            const QStringList expected = road.title == QStringLiteral("Save a backup")
                                             ? QStringList({road.title, road.title}) // the offer, then its refusal
                                             : QStringList{road.title};
            EXPECT_EQ(titles.join(QStringLiteral(" / ")).toStdString(), expected.join(QStringLiteral(" / ")).toStdString());
            ASSERT_FALSE(m_boxes.empty());
            const ShownBox& refusal = m_boxes.back();
            EXPECT_EQ(refusal.text.toStdString(), road.text(spelling.path).toStdString());
            EXPECT_EQ(refusal.informative.toStdString(), road.informative(spelling.path).toStdString());
            EXPECT_TRUE(m_replies.empty());
            EXPECT_EQ(QCryptographicHash::hash(contentOf(held), QCryptographicHash::Sha256), digest)
                << "the other instance's file is as it was";
            EXPECT_TRUE(app().projectFilePath().isEmpty()) << "the project here has no file";
        }
        for (const auto& road : opening) {
            SCOPED_TRACE(road.what);
            helper_gui_driver::closeProjectUnasked();
            m_boxes.clear();
            m_replies = {};
            QString lockTitle;
            {
                const main_window_test::LockQuestionCancelled cancelled;
                ASSERT_NO_FATAL_FAILURE(road.road(spelling.path));
                lockTitle = cancelled.title();
            }
            EXPECT_EQ(lockTitle, QStringLiteral("Project is locked"));
            for (const ShownBox& box : m_boxes)
                ADD_FAILURE() << "a box: " << box.title.toStdString() << " / " << box.text.toStdString();
            EXPECT_EQ(app().project(), nullptr) << "nothing was opened";
            EXPECT_EQ(QCryptographicHash::hash(contentOf(held), QCryptographicHash::Sha256), digest);
        }
    }
    // The refusals, for review in both themes, when pictures are wanted.
    if (!korvel::test::reviewPictureFolder().isEmpty()) {
        ZelvoPreferences& preferences = *running_app::engine().workspaceServices().preferences();
        const QVariant before = preferences.value(ZelvoPreferences::Theme);
        for (const QString& theme : {QStringLiteral("dark"), QStringLiteral("light")}) {
            preferences.setValue(ZelvoPreferences::Theme, theme);
            deliverPosted();
            for (const Road& road : writing) {
                m_pictureName = QStringLiteral("lock_refusal_%1_%2")
                                    .arg(QString::fromLatin1(road.what).replace(QLatin1Char(' '), QLatin1Char('_')), theme);
                ASSERT_NO_FATAL_FAILURE(road.road(held));
                m_pictureName.clear();
            }
        }
        preferences.setValue(ZelvoPreferences::Theme, before);
        deliverPosted();
    }
    ASSERT_NO_FATAL_FAILURE(newProject());
    EXPECT_TRUE(other.letGo()) << other.output().toStdString();

    m_boxes.clear();
    m_files = {held};
    m_replies = {QStringLiteral("Overwrite")};
    KorvelApp::saveAsNewAction->trigger();
    deliverPosted();
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].title, QStringLiteral("Overwrite"));
    EXPECT_EQ(app().projectFilePath(), held) << "once the other instance has closed, the file is free";
    EXPECT_NE(contentOf(held), bytes);

    // Nor is the file of the project open here written over with the controller's content.
    const QByteArray own = contentOf(held);
    // Under another name of it too. (The save put a new file in its place: the hard link
    // names the other instance's former file now, no longer this one.)
    for (const QString& name : {held, file(QStringLiteral("link.archive.vnproj")),
                                m_dir.path() + QStringLiteral("/sub/../held.archive.vnproj")}) {
        SCOPED_TRACE(name.toStdString());
        m_boxes.clear();
        m_files = {name};
        m_replies = {QStringLiteral("OK")};
        window().saveForControllerAction()->trigger();
        deliverPosted();
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_TRUE(m_boxes[0].informative.startsWith(QStringLiteral("It is the file of the project that is open.")))
            << m_boxes[0].informative.toStdString();
        EXPECT_EQ(contentOf(held), own);
    }
}

// Two instances save their new projects with Save As under one new name at the same moment,
// round after round: exactly one is told that it saved and holds the file; the other is
// refused in the lock's words and keeps its project without a file. The file is the one
// that saved it.
TEST_F(ProjectLockRoadsGuiTest, OfTwoInstancesSavingAsUnderOneNewNameAtOnceExactlyOneSaves)
{
    QStringList titles;
    Korvel::setMessageBoxRunner([&titles](QMessageBox& box) { answerOverwriteElseCancel(box, titles); });
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const QString path = file(QStringLiteral("together %1.vnproj").arg(round));
        ASSERT_NO_FATAL_FAILURE(newProject());
        titles.clear();
        OtherInstance other;
        other.startSavingAs(path);
        ASSERT_EQ(other.outcome(), other_instance::READY) << other.output().toStdString();
        // Both begin once the other has its project ready: the word goes, and this one saves.
        m_files = {path};
        other.go();
        KorvelApp::saveAsNewAction->trigger();
        deliverPosted();
        const bool savedHere = app().projectFilePath() == path;
        const QString there = other.outcome();
        ASSERT_TRUE(there == other_instance::SAVED || there == other_instance::REFUSED) << other.output().toStdString();
        const bool savedThere = there == other_instance::SAVED;
        EXPECT_NE(savedHere, savedThere) << "exactly one saves; here: " << titles.join(QStringLiteral(" / ")).toStdString()
                                         << "\n" << other.output().toStdString();
        if (savedThere) {
            EXPECT_TRUE(titles.contains(QStringLiteral("Failed to save project")))
                << titles.join(QStringLiteral(" / ")).toStdString();
            // Held there: this instance's open of it meets its lock.
            EXPECT_TRUE(app().fileHeldByAnInstance(path, false));
        } else if (savedHere) {
            EXPECT_EQ(otherInstanceOpens(path), other_instance::LOCKED);
        }
        EXPECT_TRUE(other.letGo()) << other.output().toStdString();
        // What its boxes were, once it has said all.
        if (savedHere) {
            EXPECT_TRUE(other.output().contains(QStringLiteral("Failed to save project"))) << other.output().toStdString();
        }
        helper_gui_driver::closeProjectUnasked();
    }
    Korvel::setMessageBoxRunner([this](QMessageBox& box) { answer(box); });
}

} // namespace
} // namespace project_lock_roads_gui_test
