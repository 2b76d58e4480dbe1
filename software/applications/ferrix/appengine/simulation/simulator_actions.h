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
    // Off, the tool tip says why: the reason given (untranslated, in this class's context),
    // else the usual one of the kind.
    void setEnabled(int kind, bool enabled, const char* whyOff = nullptr);
    // Showing Play hides Pause and showing Pause hides Play.
    void setVisible(int kind, bool visible);
    // The tool bar's button for the action; null when the action is not on it.
    QWidget* widgetForAction(int kind, QToolBar* toolBar) const;
    void disableAll();
    void disconnectAll(QObject* receiver);

    void retranslate();
    void updateIcons();

private:
    QString whyOff(int kind) const;

    std::array<QAction*, KindCount> m_actions{};
    // The reason each off action gives in place of its usual one; null for the usual.
    std::array<const char*, KindCount> m_whyOff{};
};
