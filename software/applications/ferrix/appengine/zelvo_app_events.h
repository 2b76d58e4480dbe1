#pragma once

#include <QEvent>

// The application object's own posted events. Every type number is registered with Qt
// on first use (thread-safe, once per type) and never stored.

// Posted by the application object's constructor at high priority, so that the launch
// runs before any file given on the command line is opened.
class ApplicationLaunchedEvent : public QEvent
{
public:
    ApplicationLaunchedEvent() : QEvent(eventType()) {}
    static QEvent::Type eventType();

    bool launched = true;
};

// Posted by editors that change the project outside an undo command: marks it modified.
class SetProjectModifiedEvent : public QEvent
{
public:
    SetProjectModifiedEvent() : QEvent(eventType()) {}
    static QEvent::Type eventType();
};

// Posted by a helper window when it is shown: the main window's project page is disabled
// while it is open.
class ShowHelperEvent : public QEvent
{
public:
    ShowHelperEvent() : QEvent(eventType()) {}
    static QEvent::Type eventType();
};

// Posted by a helper window when it is hidden: the project page is enabled again.
class HideHelperEvent : public QEvent
{
public:
    HideHelperEvent() : QEvent(eventType()) {}
    static QEvent::Type eventType();
};
