#include "appengine/main_window_host.h"

#include <algorithm>
#include <vector>

QWidget* MainWindowHost::s_hostWindow = nullptr;

namespace {

// Every main window alive, the first made first. The application makes one and it stays the
// helpers' host: a second one (made for a moment, as tests do) neither takes its place nor
// leaves it without a host when it goes.
std::vector<QWidget*>& windowsAlive()
{
    static std::vector<QWidget*> windows;
    return windows;
}

} // namespace

MainWindowHost::MainWindowHost(QWidget* window) : m_window(window)
{
    windowsAlive().push_back(window);
    s_hostWindow = windowsAlive().front();
}

MainWindowHost::~MainWindowHost()
{
    std::vector<QWidget*>& windows = windowsAlive();
    windows.erase(std::remove(windows.begin(), windows.end(), m_window), windows.end());
    s_hostWindow = windows.empty() ? nullptr : windows.front();
}
