#pragma once

#include <vector>

#include <QtCore/QObject>
#include <QtCore/QString>

#include "korvel_widgets/state/korvel_state.h"

class QAction;
class QToolBar;
class ZelvoState;

// The editor modes that are active, in the order they were entered: the main window's
// state tool bar shows the last one. Shared by every mode state of the machine.
class ZelvoStateStack : public QObject
{
    Q_OBJECT

public:
    ZelvoStateStack() = default;

    // The most recently entered mode still on the stack; null when it is empty.
    ZelvoState* top() const { return m_states.empty() ? nullptr : m_states.back(); }
    const std::vector<ZelvoState*>& states() const { return m_states; }

    void push(ZelvoState* state);
    // Just below the other one, which is on the stack. The top stays: nothing is announced,
    // so the tool bar keeps the buttons it shows (a walkthrough may be pointing at one).
    void pushBelow(ZelvoState* state, ZelvoState* other);
    // Every occurrence, keeping the order of the others; announced also when the state was
    // not there.
    void remove(ZelvoState* state);

signals:
    void stateChanged();

private:
    std::vector<ZelvoState*> m_states;
};

// The two user texts of a mode: a title and a tip.
class ZelvoStateText : public QObject
{
    Q_OBJECT

public:
    ZelvoStateText() = default;

    const QString& titleText() const { return m_titleText; }
    const QString& tipText() const { return m_tipText; }
    // Each announces only a text that differs from the one held.
    void setTitleText(const QString& text);
    void setTipText(const QString& text);

signals:
    void titleTextChanged(QString text);
    void tipTextChanged(QString text);

private:
    QString m_titleText;
    QString m_tipText;
};

// The base of every editor mode. While the mode is active it stands on the state stack,
// its actions are enabled and its selection filter is in force.
class ZelvoState : public KorvelState
{
    Q_OBJECT

public:
    ZelvoState(ZelvoStateStack* stack, const QString& name, QState* parent);

    const std::vector<QAction*>& actions() const { return m_actions; }
    ZelvoStateStack* stateStack() const { return m_stack; }

    // Each action in order, the widget the tool bar makes for it named after the action
    // (walkthroughs find the finish button by its name).
    void addActionsToToolBar(QToolBar* toolBar) const;

    virtual const ZelvoStateText& stateText() const = 0;
    virtual void updateActionTexts() {}
    virtual void installSelectionFilter() {}
    virtual void removeSelectionFilter() {}

protected:
    void onEntry(QEvent* event) override;
    void onExit(QEvent* event) override;

    // The action becomes a child of the state and the last of its actions.
    void addAction(QAction* action);
    // As the mode is entered: on top of the stack, as the innermost mode.
    virtual void pushOnStack();

private:
    ZelvoStateStack* m_stack;
    std::vector<QAction*> m_actions;
};

// A mode whose work is kept (commit) or thrown away (cancel) at its end. The owner of the
// work connects to committed() and cancelled().
class CommittableState : public ZelvoState
{
    Q_OBJECT

public:
    CommittableState(ZelvoStateStack* stack, const QString& name, QState* parent);

    QAction* commitAction() const { return m_commitAction; }
    QAction* cancelAction() const { return m_cancelAction; }

    void updateIcons();

signals:
    void committed();
    void cancelled();

private:
    QAction* m_commitAction;
    QAction* m_cancelAction;
};

// A mode that can only be abandoned; the subclass connects its cancel action.
class CancellableState : public ZelvoState
{
    Q_OBJECT

public:
    CancellableState(ZelvoStateStack* stack, const QString& name, QState* parent);

    QAction* cancelAction() const { return m_cancelAction; }

    void updateIcons();

private:
    QAction* m_cancelAction;
};

// A mode the user leaves when done; the subclass connects its finish action, which is
// named "finishAction".
class FinishableState : public ZelvoState
{
    Q_OBJECT

public:
    FinishableState(ZelvoStateStack* stack, const QString& name, QState* parent);

    QAction* finishAction() const { return m_finishAction; }

    void updateIcons();

private:
    QAction* m_finishAction;
};
