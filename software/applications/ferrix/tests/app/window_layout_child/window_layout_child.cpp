// The program as a user starts it, for the window tests that follow what it keeps from one
// run to the next: one run arranges the main window and ends through Exit, a later run
// reports the window it opened with. Each run is a process of its own, started by the test
// with the user's folders pointed into a folder of the test's (and, by the test, on a screen
// of the size it chooses).
//
//   window_layout_child arrange <file> <x> <y> <width> <height> <browser width> <panel height>
//                               <universe list width> <bottom tab> <track names width>
//   window_layout_child place <file> <x> <y> <width> <height> [browser | properties]
//   window_layout_child report <file> [picture name]
//
// "arrange" opens a new project, shows the browser instead of the properties pane, places and
// sizes the window, drags the two splitter handles until the browser and the bottom panel
// have the sizes given, turns the bottom panel to Patch and drags the handle beside its
// universe list until the list has the width given, opens a timeline scene in the editor
// and drags the handle beside its track names until they have the width given (each as
// near as the panes let them come) and leaves the editor with Cancel, chooses the bottom tab
// given (its index: 0 Home, 1 Patch, 2 Control, 3 Network), writes the layout it then has to
// the file and ends the program with the Exit action, as the File menu's entry does.
// "place" opens a new project, shows the browser instead of the properties pane as
// "arrange" does (with a pane named, both, the one named turned on last), places and sizes
// the window (and nothing else), writes the
// layout (the track names' width 0) and ends through Exit. "report" opens a new project
// and writes the layout it opened with; it turns the panel to Patch to measure the list,
// and back, and opens a timeline to measure its track names; given a name, it first
// pictures the window as it opened (when KORVEL_WIDGET_SHOTS names a folder). A
// layout is one line: the window's x, y, width and height, the browser's width, the bottom
// panel's height, the universe list's width, the bottom tab's index, the track names'
// width, then the window's frame (x, y, width, height), the screen's available area (x,
// y, width, height) and whether the browser and the properties pane show (1 or 0). The
// exit code is 0 when the run did what it was told.

#include <functional>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QStringList>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtGui/QScreen>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTabBar>

#include "app/program_entry.h"
#include "app/zelvo_app.h"
#include "app/zelvo_app_engine.h"
#include "app/zelvo_gui.h"
#include "appengine/scene_editor.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "output/space_location.h"
#include "scenes/scene.h"
#include "tests/scene_command_members.h"
#include "widgets/scene/scene_editor_context_widget.h"
#include "widgets/scene/timeline/timeline_context_widget.h"
#include "appengine/walkthrough/walkthrough.h"
#include "appengine/zelvo_preferences.h"
#include "appengine/zelvo_state_machine.h"
#include "commands/operations/zelvo_project_initialiser.h"
#include "tests/controller_comms_test_settings.h"
#include "interface/interface_constants.h"
#include "widgets/context_widget.h"
#include "widgets/patch/patch_widget.h"
#include "widgets/zelvo_tab_widget.h"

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

int paneSize(QSplitter* splitter, int pane = 1)
{
    const QList<int> sizes = splitter->sizes();
    return sizes.size() == 2 ? sizes[pane] : -1;
}

// The handle between the splitter's two panes dragged, as by the user, until the pane has
// the size (or as near as the panes' least sizes let it come).
void dragHandle(QSplitter* splitter, int wanted, int pane = 1)
{
    QSplitterHandle* handle = splitter->handle(1);
    const bool horizontal = splitter->orientation() == Qt::Horizontal;
    const int by = pane == 1 ? paneSize(splitter, 1) - wanted : wanted - paneSize(splitter, 0);
    // The pointer's way in the splitter, which stays where the handle moves under it.
    const QPoint from = handle->mapTo(splitter, handle->rect().center());
    const QPoint to = from + (horizontal ? QPoint(by, 0) : QPoint(0, by));
    QTest::mousePress(handle, Qt::LeftButton, {}, handle->mapFrom(splitter, from));
    for (int i = 1; i <= 4; ++i) {
        QTest::mouseMove(handle, handle->mapFrom(splitter, from + (to - from) * i / 4));
        deliverPosted();
    }
    QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFrom(splitter, to));
    deliverPosted();
}

ZelvoTabWidget* bottomTabs(ZelvoGui& window)
{
    return window.contextWidget()->selectionContext()->tabWidget();
}

// The bottom panel's tab clicked as the user clicks it; false when there is no such tab.
bool clickTab(ZelvoGui& window, int index)
{
    ZelvoTabWidget* tabs = bottomTabs(window);
    QTabBar* bar = tabs->tabBar();
    if (index < 0 || index >= bar->count())
        return false;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    return settleUntil([tabs, index] { return tabs->indexOf(tabs->currentWidget()) == index; });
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

// A new timeline scene open in the editor, its pane laid out; null when it did not open.
TimelineContextWidget* openTimeline(ZelvoApp& app)
{
    ZelvoAppEngine& engine = *app.engine();
    auto* create = new CreateSceneCommand(Scene::Timeline, SpaceLocation(0, QPointF(200, 200)), false,
                                          engine.editingContext(), scene_command_test::sceneCommandMembersOf(engine));
    if (!engine.editingContext().undoManager()->push(create))
        return nullptr;
    SceneEditor* editor = engine.editingContext().sceneEditor();
    editor->editScene(int32_t(create->sceneId()));
    deliverPosted();
    ZelvoStateMachine::flushQueuedCalls(engine.editingContext().stateMachine());
    auto* scenes = qobject_cast<SceneEditorContextWidget*>(app.mainWindow()->contextWidget()->sceneEditorContext());
    TimelineContextWidget* timeline = scenes ? scenes->timelinePage() : nullptr;
    if (!timeline || !settleUntil([timeline] { return timeline->isVisible() && timeline->splitter()->width() > 0; }))
        return nullptr;
    return timeline;
}

// The editor left with Cancel, as its button does, and the selection's panel back.
bool leaveTimeline(ZelvoApp& app)
{
    SceneEditor* editor = app.engine()->editingContext().sceneEditor();
    editor->cancelAction()->trigger();
    deliverPosted();
    ZelvoStateMachine::flushQueuedCalls(app.engine()->editingContext().stateMachine());
    ZelvoGui* window = app.mainWindow();
    return settleUntil([editor, window] {
        return editor->currentSceneId() == Archive::INVALID_OBJECT
               && window->contextWidget()->selectionContext()->isVisible();
    });
}

// The layout the window shows, with the universe list measured on the Patch tab; the tab
// shown before is chosen again.
bool writeLayout(ZelvoGui& window, const QString& file, int trackNames)
{
    ZelvoTabWidget* tabs = bottomTabs(window);
    const int tab = tabs->indexOf(tabs->currentWidget());
    QSplitter* universes = window.contextWidget()->selectionContext()->patchWidget()->splitter();
    if (!clickTab(window, 1) || !settleUntil([universes] { return universes->isVisible(); }))
        return false;
    const int universeList = paneSize(universes, 0);
    if (!clickTab(window, tab))
        return false;
    const QRect frame = window.frameGeometry();
    const QRect available = window.screen()->availableGeometry();
    QString line;
    for (int value : {window.pos().x(), window.pos().y(), window.width(), window.height(),
                      paneSize(window.browserSplitter()), paneSize(window.contextSplitter()), universeList, tab,
                      trackNames, frame.x(), frame.y(), frame.width(), frame.height(), available.x(), available.y(),
                      available.width(), available.height(), int(window.browser()->isVisible()),
                      int(window.propertiesPane()->isVisible())})
        line += QString::number(value) + QLatin1Char(' ');
    line += QLatin1Char('\n');
    QFile out(file);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(line.toUtf8()) == line.toUtf8().size();
}

// The numbers of a command line, each a whole number; empty when any is not or when there
// are not as many as wanted.
std::vector<int> numbersOf(const QStringList& numbers, int count)
{
    std::vector<int> values;
    if (numbers.size() != count)
        return values;
    for (const QString& number : numbers) {
        bool ok = false;
        values.push_back(number.toInt(&ok));
        if (!ok)
            return {};
    }
    return values;
}

// A new project open with the browser beside the plan and the properties pane hidden (so
// that a small window has room for the browser), the window moved and sized as the user
// moves and sizes it. With both panes (a pane's preference id) the properties pane shows
// too, the pane named turned on after the other.
ZelvoGui* openAndPlace(ZelvoApp& app, const std::vector<int>& values, uint bothPanes = 0)
{
    if (values.size() < 4 || !openNewProject(app))
        return nullptr;
    ZelvoGui* window = app.mainWindow();
    ZelvoPreferences* preferences = app.engine()->workspaceServices().preferences();
    const uint last = bothPanes ? bothPanes : uint(ZelvoPreferences::BrowserVisible);
    const uint first = last == ZelvoPreferences::BrowserVisible ? ZelvoPreferences::PropertiesVisible
                                                                 : ZelvoPreferences::BrowserVisible;
    preferences->setValue(ZelvoPreferences::PropertiesVisible, false);
    preferences->setValue(ZelvoPreferences::BrowserVisible, false);
    if (bothPanes)
        preferences->setValue(first, true);
    preferences->setValue(last, true);
    window->move(values[0], values[1]);
    window->resize(values[2], values[3]);
    return window;
}

bool arrange(ZelvoApp& app, const QString& file, const QStringList& numbers)
{
    const std::vector<int> values = numbersOf(numbers, 9);
    ZelvoGui* window = openAndPlace(app, values);
    if (!window)
        return false;
    if (!settleUntil([window] { return window->browser()->isVisible(); }))
        return false;
    dragHandle(window->browserSplitter(), values[4]);
    dragHandle(window->contextSplitter(), values[5]);
    TimelineContextWidget* timeline = openTimeline(app);
    if (!timeline)
        return false;
    dragHandle(timeline->splitter(), values[8], 0);
    const int trackNames = paneSize(timeline->splitter(), 0);
    if (!leaveTimeline(app))
        return false;
    QSplitter* universes = window->contextWidget()->selectionContext()->patchWidget()->splitter();
    if (!clickTab(*window, 1) || !settleUntil([universes] { return universes->isVisible(); }))
        return false;
    dragHandle(universes, values[6], 0);
    if (!clickTab(*window, values[7]) || !writeLayout(*window, file, trackNames))
        return false;
    // Nothing was edited that the question about unsaved changes would ask for.
    app.setProjectModified(false);
    KorvelApp::exitAction->trigger();
    return true;
}

// The window placed as the user places it, nothing else changed.
bool place(ZelvoApp& app, const QString& file, const QStringList& numbers, uint bothPanes)
{
    const std::vector<int> values = numbersOf(numbers, 4);
    ZelvoGui* window = openAndPlace(app, values, bothPanes);
    if (!window)
        return false;
    const QSize wanted(values[2], values[3]);
    if (!settleUntil([window, wanted] { return window->size() == wanted; }) || !writeLayout(*window, file, 0))
        return false;
    app.setProjectModified(false);
    KorvelApp::exitAction->trigger();
    return true;
}

// Pictures of the window as it opened, for a person to look at, in the dark and the light
// theme, when KORVEL_WIDGET_SHOTS names a folder: "<name>_<theme>@<scale>x.png". The theme
// the user had is chosen again after.
bool picture(ZelvoApp& app, const QString& name)
{
    const QString folder = qEnvironmentVariable("KORVEL_WIDGET_SHOTS");
    if (name.isEmpty() || folder.isEmpty())
        return true;
    ZelvoGui* window = app.mainWindow();
    ZelvoPreferences* preferences = app.engine()->workspaceServices().preferences();
    const QVariant before = preferences->value(ZelvoPreferences::Theme);
    bool written = QDir().mkpath(folder);
    for (const char* theme : {"dark", "light"}) {
        preferences->setValue(ZelvoPreferences::Theme, QString::fromLatin1(theme));
        deliverPosted();
        const QString path = QDir(folder).filePath(
            QStringLiteral("%1_%2@%3x.png").arg(name, QLatin1String(theme)).arg(window->devicePixelRatioF()));
        written = written && window->grab().save(path);
    }
    preferences->setValue(ZelvoPreferences::Theme, before);
    deliverPosted();
    return written;
}

bool report(ZelvoApp& app, const QString& file, const QString& pictureName)
{
    if (!openNewProject(app) || !picture(app, pictureName))
        return false;
    // The track names measured first: the editor leaves the bottom panel on a tab of its own
    // choosing, and the tab the start showed is what the report tells.
    ZelvoTabWidget* tabs = bottomTabs(*app.mainWindow());
    const int tab = tabs->indexOf(tabs->currentWidget());
    TimelineContextWidget* timeline = openTimeline(app);
    if (!timeline)
        return false;
    const int trackNames = paneSize(timeline->splitter(), 0);
    if (!leaveTimeline(app) || !clickTab(*app.mainWindow(), tab) || !writeLayout(*app.mainWindow(), file, trackNames))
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
        if (role == QLatin1String("arrange") && arguments.size() == 11)
            done = arrange(app, arguments[1], arguments.mid(2));
        else if (role == QLatin1String("place") && arguments.size() == 6)
            done = place(app, arguments[1], arguments.mid(2), 0);
        else if (role == QLatin1String("place") && arguments.size() == 7 && arguments[6] == QLatin1String("browser"))
            done = place(app, arguments[1], arguments.mid(2, 4), ZelvoPreferences::BrowserVisible);
        else if (role == QLatin1String("place") && arguments.size() == 7 && arguments[6] == QLatin1String("properties"))
            done = place(app, arguments[1], arguments.mid(2, 4), ZelvoPreferences::PropertiesVisible);
        else if (role == QLatin1String("report") && (arguments.size() == 2 || arguments.size() == 3))
            done = report(app, arguments[1], arguments.value(2));
        return done ? 0 : FAILED;
    });
    return done && result == 0 ? 0 : FAILED;
}
