#pragma once

#include <array>
#include <utility>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QVariant>

#include "app/zelvo_app.h"
#include "app/zelvo_app_engine.h"
#include "app/zelvo_gui.h"
#include "appengine/zelvo_preferences.h"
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

// What the window posted, and the widgets it let go of deleted.
inline void deliverPosted()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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

// The user's choice of side panes (browser, properties, tools) as it was when this was
// made, put back when it goes. The tour shows every pane and the toggles stay where a test
// left them; a pane kept shown by an earlier test makes the window too narrow for the
// others, and the properties pane may then be the one that makes way.
class PanesKept
{
public:
    PanesKept()
    {
        for (auto& [id, value] : m_kept)
            value = preferences().value(id);
    }
    ~PanesKept()
    {
        for (const auto& [id, value] : m_kept)
            preferences().setValue(id, value);
    }
    PanesKept(const PanesKept&) = delete;
    PanesKept& operator=(const PanesKept&) = delete;

private:
    static ZelvoPreferences& preferences() { return *engine().workspaceServices().preferences(); }

    std::array<std::pair<uint, QVariant>, 3> m_kept{{{ZelvoPreferences::BrowserVisible, {}},
                                                     {ZelvoPreferences::PropertiesVisible, {}},
                                                     {ZelvoPreferences::ToolsVisible, {}}}};
};

} // namespace running_app
