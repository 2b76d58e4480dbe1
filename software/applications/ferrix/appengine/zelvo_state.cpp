#include "appengine/zelvo_state.h"

#include <algorithm>

#include <QtGui/QAction>
#include <QtGui/QIcon>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QWidget>

#include "appengine/style/zelvo_app_theme.h"

namespace zelvo_state_detail {

// The application theme's drawing, with its own disabled look.
QIcon modeIcon(const char* name)
{
    return ZelvoAppTheme::icon(QString::fromLatin1(name));
}

} // namespace zelvo_state_detail

// --- ZelvoStateStack --------------------------------------------------------------------------

void ZelvoStateStack::push(ZelvoState* state)
{
    m_states.push_back(state);
    emit stateChanged();
}

void ZelvoStateStack::pushBelow(ZelvoState* state, ZelvoState* other)
{
    m_states.insert(std::find(m_states.begin(), m_states.end(), other), state);
}

void ZelvoStateStack::remove(ZelvoState* state)
{
    m_states.erase(std::remove(m_states.begin(), m_states.end(), state), m_states.end());
    emit stateChanged();
}

// --- ZelvoStateText ---------------------------------------------------------------------------

void ZelvoStateText::setTitleText(const QString& text)
{
    if (text == m_titleText)
        return;
    m_titleText = text;
    emit titleTextChanged(text);
}

void ZelvoStateText::setTipText(const QString& text)
{
    if (text == m_tipText)
        return;
    m_tipText = text;
    emit tipTextChanged(text);
}

// --- ZelvoState -------------------------------------------------------------------------------

ZelvoState::ZelvoState(ZelvoStateStack* stack, const QString& name, QState* parent)
    : KorvelState(name, parent)
    , m_stack(stack)
{
}

void ZelvoState::addAction(QAction* action)
{
    action->setParent(this);
    m_actions.push_back(action);
}

void ZelvoState::addActionsToToolBar(QToolBar* toolBar) const
{
    for (QAction* action : m_actions) {
        toolBar->addAction(action);
        if (QWidget* widget = toolBar->widgetForAction(action))
            widget->setObjectName(action->objectName());
    }
}

void ZelvoState::onEntry(QEvent* event)
{
    KorvelState::onEntry(event);
    pushOnStack();
    for (QAction* action : m_actions)
        action->setEnabled(true);
    installSelectionFilter();
}

void ZelvoState::pushOnStack()
{
    m_stack->push(this);
}

void ZelvoState::onExit(QEvent* event)
{
    m_stack->remove(this);
    for (QAction* action : m_actions)
        action->setEnabled(false);
    removeSelectionFilter();
    KorvelState::onExit(event);
}

// --- The three action bases -------------------------------------------------------------------

CommittableState::CommittableState(ZelvoStateStack* stack, const QString& name, QState* parent)
    : ZelvoState(stack, name, parent)
    , m_commitAction(new QAction(this))
    , m_cancelAction(new QAction(this))
{
    addAction(m_commitAction);
    addAction(m_cancelAction);
    connect(m_commitAction, &QAction::triggered, this, &CommittableState::committed);
    connect(m_cancelAction, &QAction::triggered, this, &CommittableState::cancelled);
}

void CommittableState::updateIcons()
{
    m_commitAction->setIcon(zelvo_state_detail::modeIcon("commit"));
    m_cancelAction->setIcon(zelvo_state_detail::modeIcon("cancel"));
}

CancellableState::CancellableState(ZelvoStateStack* stack, const QString& name, QState* parent)
    : ZelvoState(stack, name, parent)
    , m_cancelAction(new QAction(this))
{
    addAction(m_cancelAction);
}

void CancellableState::updateIcons()
{
    m_cancelAction->setIcon(zelvo_state_detail::modeIcon("cancel"));
}

FinishableState::FinishableState(ZelvoStateStack* stack, const QString& name, QState* parent)
    : ZelvoState(stack, name, parent)
    , m_finishAction(new QAction(this))
{
    m_finishAction->setObjectName(QStringLiteral("finishAction"));
    addAction(m_finishAction);
}

void FinishableState::updateIcons()
{
    m_finishAction->setIcon(zelvo_state_detail::modeIcon("finish"));
}
