#include "core/event_wait.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

void processEventsUntil(const std::function<bool()>& done, int lookEveryMs)
{
    if (done())
        return;
    QTimer wake;
    wake.start(lookEveryMs);
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}
