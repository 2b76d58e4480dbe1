#include "appengine/compiled_resources.h"

#include <QtCore/QDir>

// Q_INIT_RESOURCE names a function at global scope, so it cannot be used from inside a
// namespace.
void registerCompiledResources()
{
    Q_INIT_RESOURCE(korvel_widgets_icons);
    // The application's themes, shared icons and fonts.
    Q_INIT_RESOURCE(ferrix_resources);
    Q_INIT_RESOURCE(ferrix_fonts);
    Q_INIT_RESOURCE(ferrix_station_models);
    // The documents of the simulated station windows.
    Q_INIT_RESOURCE(ferrix_qml);
}
