#pragma once

#include <functional>

#include <QtStateMachine/QAbstractTransition>


// A transition that fires on one kind of editor event.
class StateMachineEventTransition : public QAbstractTransition
{
    Q_OBJECT

public:
    StateMachineEventTransition(int eventType, QState* source);

    int eventType() const { return m_eventType; }

protected:
    bool eventTest(QEvent* event) override;
    void onTransition(QEvent* event) override;

private:
    int m_eventType;
};

// Fires on one kind of event when its confirmation function agrees. The function is asked
// only for events of that kind, while the machine selects its transitions, so it must
// answer at once: it never asks the user. A transition without a function fails with
// std::bad_function_call.
class ConfirmedEventTransition : public QAbstractTransition
{
    Q_OBJECT

public:
    ConfirmedEventTransition(int eventType, std::function<bool()> confirmation, QState* source);

protected:
    bool eventTest(QEvent* event) override;
    void onTransition(QEvent* event) override;

private:
    int m_eventType;
    std::function<bool()> m_confirmation;
};
