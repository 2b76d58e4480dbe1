#pragma once

#include <array>

#include <QtCore/QCoreApplication>

class QAction;
class QObject;
class QToolBar;
class QWidget;

// The simulator's five transport actions, which the tool bars and the plan view place;
// the controls of the strategy in force decide which are visible and enabled. Play and
// Pause share Shift+Space and exactly one of them is shown. A kind out of range is
// ignored (null where an action is asked for).
class SimulatorActions
{
    Q_DECLARE_TR_FUNCTIONS(SimulatorActions)

public:
    enum Kind
    {
        Play = 0,
        Pause = 1,
        Backward = 2,
        Forward = 3,
        Stop = 4,
    };
    static constexpr int KindCount = 5;

    // All five disabled, Pause hidden; texts and icons come with retranslate and
    // updateIcons.
    SimulatorActions();
    ~SimulatorActions();
    SimulatorActions(const SimulatorActions&) = delete;
    SimulatorActions& operator=(const SimulatorActions&) = delete;

    QAction* action(int kind) const;
    void addToWidget(int kind, QWidget* widget) const;
    void setEnabled(int kind, bool enabled);
    // Showing Play hides Pause and showing Pause hides Play.
    void setVisible(int kind, bool visible);
    // The tool bar's button for the action; null when the action is not on it.
    QWidget* widgetForAction(int kind, QToolBar* toolBar) const;
    void disableAll();
    void disconnectAll(QObject* receiver);

    void retranslate();
    void updateIcons();

private:
    std::array<QAction*, KindCount> m_actions{};
};
