#pragma once

#include <functional>

class PatchWidget;
class QWidget;

// What the helpers and panes ask of the application's main window, so that they need not
// know its class (ZelvoGui, in app/): the window that a helper opened without a parent
// shows over, the controller product the window names, and the two entries that the
// commissioning helpers fill.
class MainWindowHost
{
public:
    // The controller product that "Save Project for %1..." names.
    static constexpr const char* CONTROLLER_PRODUCT_NAME = "Vantix Control";

    // The main window (the first made of those alive); null before it is made and after it is gone.
    static QWidget* hostWindow() { return s_hostWindow; }

    // What "Download Project..." opens; the entry is enabled once it is set while no project is open.
    virtual void setDownloadProjectRunner(std::function<void()> runner) = 0;
    // Runs on the Patch tab's widget once it exists (at once when it does already).
    virtual void setPatchWidgetHook(std::function<void(PatchWidget&)> hook) = 0;

protected:
    explicit MainWindowHost(QWidget* window);
    ~MainWindowHost();

private:
    QWidget* m_window;
    static QWidget* s_hostWindow;
};
