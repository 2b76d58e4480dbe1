#include <QtGui/QGuiApplication>
#include <QtQuick/QQuickWindow>

#include "lx_engine_registration.h"
#include "lx_objects_registration.h"
#include "stream/korvel_core_types.h"
#include "test_main.h"
#include "touch_engine_registration.h"

// Themes render through Qt Quick; the tests draw with the software scene graph on the
// offscreen platform, so they need neither a display nor OpenGL.
int main(int argc, char** argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // The tests replace theme files under the same resource paths within one second; Qt's
    // compiled-QML cache tells sources apart by path and time stamp, so it would hand one
    // test the theme of the test before.
    qputenv("QML_DISABLE_DISK_CACHE", "1");
    return korvel::test::runTestsIn<QGuiApplication>(
        argc, argv, {&registerKorvelCoreTypes, &registerLxObjectsTypes, &registerLxEngineTypes, &registerTouchEngineTypes});
}
