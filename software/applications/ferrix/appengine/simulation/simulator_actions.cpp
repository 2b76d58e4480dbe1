/*
 * Makes the five transport actions once and changes them in place, so the widgets that show them
 * follow each change. A fixed table gives texts and icons by kind, while the controls in force set
 * enabled and visible states through the setters. The reason for an off action is kept
 * untranslated, so that retranslate can build its tool tip again in the new language.
 */
#include "appengine/simulation/simulator_actions.h"

#include <QtGui/QAction>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QWidget>

#include "appengine/style/zelvo_app_theme.h"
#include "widgets/action_texts.h"

namespace {

struct ActionText
{
    const char* text;
    const char* description;
    const char* icon;
    bool disabledImage;
};

// Indexed by Kind, so the rows must keep the order of the enum. The macro only marks the strings
// for translation; tr looks them up in retranslate.
const ActionText actionTexts[SimulatorActions::KindCount] = {
    {QT_TRANSLATE_NOOP("SimulatorActions", "Play"), QT_TRANSLATE_NOOP("SimulatorActions", "Start simulation"),
     "media_play", false},
    {QT_TRANSLATE_NOOP("SimulatorActions", "Pause"), QT_TRANSLATE_NOOP("SimulatorActions", "Pause simulation"),
     "media_pause", false},
    {QT_TRANSLATE_NOOP("SimulatorActions", "Backward"), QT_TRANSLATE_NOOP("SimulatorActions", "Jump back 10 seconds"),
     "media_fast_backward", true},
    {QT_TRANSLATE_NOOP("SimulatorActions", "Forward"),
     QT_TRANSLATE_NOOP("SimulatorActions", "Jump forward 10 seconds"), "media_fast_forward", true},
    {QT_TRANSLATE_NOOP("SimulatorActions", "Stop"), QT_TRANSLATE_NOOP("SimulatorActions", "Stop simulation"),
     "media_stop", true},
};

bool validKind(int kind)
{
    return kind >= 0 && kind < SimulatorActions::KindCount;
}

} // namespace

// Why an action is off: Play and Pause, unless told otherwise, only without a simulation to
// run, the others until the simulation runs.
QString SimulatorActions::whyOff(int kind) const
{
    // The index is not checked here: callers pass a kind that validKind accepted or that a loop to
    // KindCount made.
    if (const char* why = m_whyOff[size_t(kind)])
        return tr(why);
    return kind == Play || kind == Pause ? tr("Open a project first.") : tr("Start the simulation first.");
}

SimulatorActions::SimulatorActions()
{
    for (QAction*& action : m_actions) {
        // Made without a parent, so the destructor has to delete them.
        action = new QAction();
        action->setEnabled(false);
    }
    // Qt triggers neither of two available actions with the same shortcut, so one of the pair has
    // to stay hidden.
    const QKeySequence playPause(Qt::SHIFT | Qt::Key_Space);
    m_actions[Play]->setShortcut(playPause);
    m_actions[Pause]->setShortcut(playPause);
    m_actions[Pause]->setVisible(false);
}

SimulatorActions::~SimulatorActions()
{
    for (auto it = m_actions.rbegin(); it != m_actions.rend(); ++it)
        delete *it;
}

QAction* SimulatorActions::action(int kind) const
{
    return validKind(kind) ? m_actions[size_t(kind)] : nullptr;
}

void SimulatorActions::addToWidget(int kind, QWidget* widget) const
{
    if (validKind(kind) && widget)
        widget->addAction(m_actions[size_t(kind)]);
}

void SimulatorActions::setEnabled(int kind, bool enabled, const char* whyOff)
{
    if (!validKind(kind))
        return;
    // Only the pointer is kept, so the reason must outlive its use, as a string literal does.
    // Enabling drops it, and a later disable without a reason gives the usual one again.
    m_whyOff[size_t(kind)] = enabled ? nullptr : whyOff;
    setEnabledOrSayWhy(m_actions[size_t(kind)], enabled, this->whyOff(kind));
}

void SimulatorActions::setVisible(int kind, bool visible)
{
    if (!validKind(kind))
        return;
    m_actions[size_t(kind)]->setVisible(visible);
    // Only showing one touches the other: hiding Play does not bring Pause up.
    if (visible && kind == Play)
        m_actions[Pause]->setVisible(false);
    else if (visible && kind == Pause)
        m_actions[Play]->setVisible(false);
}

QWidget* SimulatorActions::widgetForAction(int kind, QToolBar* toolBar) const
{
    if (!validKind(kind) || !toolBar)
        return nullptr;
    return toolBar->widgetForAction(m_actions[size_t(kind)]);
}

void SimulatorActions::disableAll()
{
    for (int kind = 0; kind < KindCount; ++kind)
        setEnabled(kind, false);
}

void SimulatorActions::disconnectAll(QObject* receiver)
{
    // Null signal and slot cut all that leads from the action to this receiver; connections to
    // other receivers, such as the controller's own on Stop, stay.
    for (QAction* action : m_actions)
        QObject::disconnect(action, nullptr, receiver, nullptr);
}

void SimulatorActions::retranslate()
{
    for (int kind = 0; kind < KindCount; ++kind) {
        QAction* action = m_actions[size_t(kind)];
        setActionTextAndToolTip(action, tr(actionTexts[kind].text), tr(actionTexts[kind].description));
        // Off from the start, before it had a text: it says why from now on.
        if (!action->isEnabled())
            setEnabledOrSayWhy(action, false, whyOff(kind));
    }
}

void SimulatorActions::updateIcons()
{
    for (int kind = 0; kind < KindCount; ++kind) {
        const ActionText& entry = actionTexts[kind];
        QList<ZelvoAppTheme::IconVariant> variants{{QIcon::Normal, QIcon::Off}};
        // Play and Pause have the flag unset and ask for the normal image only.
        if (entry.disabledImage)
            variants.append({QIcon::Disabled, QIcon::Off});
        m_actions[size_t(kind)]->setIcon(ZelvoAppTheme::icon(QString::fromLatin1(entry.icon), variants));
    }
}
