#pragma once

#include "app/zelvo_app.h"
#include "app/zelvo_app_engine.h"
#include "app/zelvo_gui.h"
#include "appengine/zelvo_selection_manager.h"

// The one application object of the test run (made by main.cpp), its engine and its main
// window, and what a test leaves behind on them.
namespace running_app {

inline ZelvoApp& app()
{
    return *ZelvoApp::applicationInstance;
}

inline ZelvoAppEngine& engine()
{
    return *app().engine();
}

inline ZelvoGui& window()
{
    return *app().mainWindow();
}

// Nothing selected and the project closed without asking about its changes, so that the
// next test starts from the window as the program opens it. The caller delivers what this
// posted.
inline void deselectAndCloseProject()
{
    engine().editingContext().selectionManager()->clearArray(-1);
    engine().editingContext().selectionManager()->publishChanges();
    if (app().project()) {
        app().setProjectModified(false);
        app().canCloseProject();
    }
}

} // namespace running_app
