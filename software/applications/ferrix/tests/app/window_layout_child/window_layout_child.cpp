// The program as a user starts it, for the window tests that follow what it keeps from one
// run to the next: one run arranges the main window and ends through Exit, a later run
// reports the window it opened with. Each run is a process of its own, started by the test
// with the user's folders pointed into a folder of the test's.
//
//   window_layout_child arrange <file> <x> <y> <width> <height> <browser width> <panel height>
//   window_layout_child report <file>
//
// "arrange" opens a new project, shows the browser instead of the properties pane, places and sizes the window, drags the
// two splitter handles until the browser and the bottom panel have the sizes given (as near
// as the panes let them come), writes the layout it then has to the file and ends the
// program with the Exit action, as the File menu's entry does. "report" opens a new project
// and writes the layout it opened with. A layout is one line: the window's x, y, width and
// height, the browser's width and the bottom panel's height. The exit code is 0 when the run
// did what it was told.

#include <functional>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QStringList>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QSplitter>

#include "app/program_entry.h"
#include "app/zelvo_app.h"
#include "app/zelvo_app_engine.h"
#include "app/zelvo_gui.h"
#include "appengine/walkthrough/walkthrough.h"
#include "appengine/zelvo_preferences.h"
#include "appengine/zelvo_state_machine.h"
#include "commands/operations/zelvo_project_initialiser.h"
#include "tests/controller_comms_test_settings.h"
#include "interface/interface_constants.h"

namespace {

constexpr int FAILED = 3;

void deliverPosted()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Delivers what is posted until the condition holds; false when it did not within a
// deadline far beyond what a start or a layout takes.
bool settleUntil(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(60000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        deliverPosted();
    }
    deliverPosted();
    return true;
}

int paneSize(QSplitter* splitter)
{
    const QList<int> sizes = splitter->sizes();
    return sizes.size() == 2 ? sizes[1] : -1;
}

// The handle between the splitter's two panes dragged, as by the user, until the second
// pane has the size (or as near as the panes' least sizes let it come).
void dragHandle(QSplitter* splitter, int wanted)
{
    QSplitterHandle* handle = splitter->handle(1);
    const bool horizontal = splitter->orientation() == Qt::Horizontal;
    const int by = paneSize(splitter) - wanted;
    const QPoint from = handle->rect().center();
    const QPoint to = from + (horizontal ? QPoint(by, 0) : QPoint(0, by));
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(handle, from + (to - from) * i / 4);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, to);
    deliverPosted();
}

// A new project open in the shown window, its project page laid out.
bool openNewProject(ZelvoApp& app)
{
    ZelvoGui* window = app.mainWindow();
    if (!window || !settleUntil([window] { return window->isVisible(); }))
        return false;
    if (!app.onNewProject())
        return false;
    deliverPosted();
    ZelvoStateMachine::flushQueuedCalls(app.engine()->editingContext().stateMachine());
    return settleUntil([window] { return window->contextSplitter()->isVisible(); });
}

// The window's frame position (what a move places), its size and the two panes' sizes.
bool writeLayout(ZelvoGui& window, const QString& file)
{
    const QString line = QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                             .arg(window.pos().x())
                             .arg(window.pos().y())
                             .arg(window.width())
                             .arg(window.height())
                             .arg(paneSize(window.browserSplitter()))
                             .arg(paneSize(window.contextSplitter()));
    QFile out(file);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(line.toUtf8()) == line.toUtf8().size();
}

bool arrange(ZelvoApp& app, const QString& file, const QStringList& numbers)
{
    if (numbers.size() != 6 || !openNewProject(app))
        return false;
    int values[6] = {};
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        values[i] = numbers[i].toInt(&ok);
        if (!ok)
            return false;
    }
    ZelvoGui* window = app.mainWindow();
    // The browser beside the plan and the properties pane hidden, so that a small window has
    // room for the browser.
    ZelvoPreferences* preferences = app.engine()->workspaceServices().preferences();
    preferences->setValue(ZelvoPreferences::PropertiesVisible, false);
    preferences->setValue(ZelvoPreferences::BrowserVisible, true);
    window->move(values[0], values[1]);
    window->resize(values[2], values[3]);
    if (!settleUntil([window] { return window->browser()->isVisible(); }))
        return false;
    dragHandle(window->browserSplitter(), values[4]);
    dragHandle(window->contextSplitter(), values[5]);
    if (!writeLayout(*window, file))
        return false;
    // Nothing was edited that the question about unsaved changes would ask for.
    app.setProjectModified(false);
    KorvelApp::exitAction->trigger();
    return true;
}

bool report(ZelvoApp& app, const QString& file)
{
    if (!openNewProject(app) || !writeLayout(*app.mainWindow(), file))
        return false;
    app.setProjectModified(false);
    KorvelApp::exitAction->trigger();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const QStringList arguments = [argc, argv] {
        QStringList all;
        for (int i = 1; i < argc; ++i)
            all << QString::fromLocal8Bit(argv[i]);
        return all;
    }();
    if (arguments.isEmpty())
        return FAILED;

    {
        QSettings comms(QString::fromLatin1(ZelvoApp::ORGANISATION_NAME), QString::fromLatin1(ZelvoApp::APPLICATION_NAME));
        controller_comms_test::keepOffNetwork(comms);
    }

    bool done = false;
    // Started as the program's entry starts it, with only the program's name on its command
    // line; the session runs after the launch the application posted for itself, as the
    // event loop delivers it.
    const int result = runProgram(1, argv, [&arguments, &done](ZelvoApp& app) {
        app.setNewProjectRunner(&ZelvoApp::defaultProjectInitialiser);
        if (app.engine())
            markWalkthroughSeen(*app.engine()->helpServices().walkthroughSettings(),
                                InterfaceConstants::guiTourWalkthroughId);
        const QString role = arguments.first();
        if (role == QLatin1String("arrange") && arguments.size() == 8)
            done = arrange(app, arguments[1], arguments.mid(2));
        else if (role == QLatin1String("report") && arguments.size() == 2)
            done = report(app, arguments[1]);
        return done ? 0 : FAILED;
    });
    return done && result == 0 ? 0 : FAILED;
}
