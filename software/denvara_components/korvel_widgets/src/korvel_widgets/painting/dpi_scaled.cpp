/*
 * Scales lengths designed at 96 dpi by logicalDpi() / 96.0, so that at 144 dpi a length of 10
 * becomes 15.
 */
#include "korvel_widgets/painting/dpi_scaled.h"

#include <QGuiApplication>
#include <QScreen>

namespace Korvel {

int logicalDpi()
{
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        return 96;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? qRound(screen->logicalDotsPerInch()) : 96;
}

double dpiScaled(double length)
{
    static const double factor = logicalDpi() / 96.0;
    return length * factor;
}

} // namespace Korvel
