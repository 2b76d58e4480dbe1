#pragma once

#include <QtCore/QObject>

class QTimer;

// The 100 ms tick that moves the timeline cursor along with a simulated timeline. It can
// also be fired at once, so that a jump shows where it landed without waiting for the
// next tick. GUI thread only.
class ForceableTimer : public QObject
{
    Q_OBJECT

public:
    explicit ForceableTimer(QObject* parent = nullptr);

    void start();
    void stop();
    // Emits timeout now, synchronously, whether the tick runs or not; the tick is left as
    // it was.
    void force();
    bool isActive() const;

signals:
    void timeout();

private:
    QTimer* m_timer;
};
