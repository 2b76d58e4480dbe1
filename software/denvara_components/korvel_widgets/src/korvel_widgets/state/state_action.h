#pragma once

#include <QAction>
#include <QEvent>

class QAbstractState;

// A checkable action that drives one state of a state machine and follows it: toggling
// the action posts an event to the machine; entering and leaving the state checks and
// unchecks the action without posting anything back.
class StateAction : public QAction
{
    Q_OBJECT

public:
    StateAction(QAbstractState* state, QObject* parent = nullptr);

    // The action is checkable exactly when the unchecked type is not 0 (none).
    void setStates(int checkedType, int uncheckedType);

    QAbstractState* state() const { return m_state; }
    int checkedEventType() const { return m_checkedType; }
    int uncheckedEventType() const { return m_uncheckedType; }

signals:
    void aboutToPostEvent(QEvent::Type type);

private:
    void onToggled(bool checked);
    void follow(bool checked);

    QAbstractState* m_state;
    int m_checkedType = 0;
    int m_uncheckedType = 0;
    bool m_reacting = true;
};
