#pragma once

#include <memory>

#include <QtWidgets/QApplication>

// The application of a run: made by the first benchmark that needs one, ended by main
// once the benchmarks have run, while Qt's own globals still stand (ended among the static
// destructors, it crashed on leaving).
inline std::unique_ptr<QApplication>& guiApplication()
{
    static std::unique_ptr<QApplication> application;
    return application;
}

// Views, scenes and widgets need a GUI application; the benchmarks run without a display.
// One application serves every benchmark of a run, whichever asks first.
inline void ensureGuiApplication()
{
    std::unique_ptr<QApplication>& application = guiApplication();
    if (application || QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "korvel_benchmarks";
    static char* argv[] = {name, nullptr};
    application = std::make_unique<QApplication>(argc, argv);
}
