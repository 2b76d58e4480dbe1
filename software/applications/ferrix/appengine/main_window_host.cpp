#include "appengine/main_window_host.h"

QWidget* MainWindowHost::s_hostWindow = nullptr;

MainWindowHost::MainWindowHost(QWidget* window) : m_window(window)
{
    s_hostWindow = window;
}

MainWindowHost::~MainWindowHost()
{
    if (s_hostWindow == m_window)
        s_hostWindow = nullptr;
}
