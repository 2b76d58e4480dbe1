#pragma once

#include <memory>

#include <QtWidgets/QApplication>

// Views, scenes and widgets need a GUI application; the benchmarks run without a display.
// One application serves every benchmark of a run, whichever asks first.
inline void ensureGuiApplication()
{
    static std::unique_ptr<QApplication> application;
    if (application || QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "korvel_benchmarks";
    static char* argv[] = {name, nullptr};
    application = std::make_unique<QApplication>(argc, argv);
}
