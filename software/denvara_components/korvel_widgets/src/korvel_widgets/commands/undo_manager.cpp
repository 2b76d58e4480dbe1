#include "korvel_widgets/commands/undo_manager.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QKeySequence>

#include "korvel_widgets/commands/stackable_command.h"

UndoManager::UndoManager()
{
    m_stacks.append(&m_baseStack);
    m_group.addStack(&m_baseStack);
    m_group.setActiveStack(&m_baseStack);

    m_undoAction.reset(m_group.createUndoAction(nullptr));
    m_undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_redoAction.reset(m_group.createRedoAction(nullptr));
    m_redoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});

    // Off, the group leaves the buttons its bare "Undo" and "Redo": they say why instead.
    // On, no tip of their own, so that they show the text the group gives them ("Undo
    // Move").
    const auto sayWhyWhenOff = [](QAction* action, bool on, const char* whyNot) {
        action->setToolTip(on ? QString() : QCoreApplication::translate("UndoManager", whyNot));
    };
    QObject::connect(&m_group, &QUndoGroup::canUndoChanged, m_undoAction.get(), [this, sayWhyWhenOff](bool on) {
        sayWhyWhenOff(m_undoAction.get(), on, QT_TRANSLATE_NOOP("UndoManager", "Nothing to undo"));
    });
    QObject::connect(&m_group, &QUndoGroup::canRedoChanged, m_redoAction.get(), [this, sayWhyWhenOff](bool on) {
        sayWhyWhenOff(m_redoAction.get(), on, QT_TRANSLATE_NOOP("UndoManager", "Nothing to redo"));
    });
    sayWhyWhenOff(m_undoAction.get(), m_group.canUndo(), QT_TRANSLATE_NOOP("UndoManager", "Nothing to undo"));
    sayWhyWhenOff(m_redoAction.get(), m_group.canRedo(), QT_TRANSLATE_NOOP("UndoManager", "Nothing to redo"));
}

UndoManager::~UndoManager() = default;

bool UndoManager::push(StackableCommand* command)
{
    return pushOn(m_group.activeStack(), command);
}

bool UndoManager::pushToBaseStack(StackableCommand* command)
{
    return pushOn(&m_baseStack, command);
}

bool UndoManager::pushOn(QUndoStack* stack, StackableCommand* command)
{
    std::unique_ptr<StackableCommand> owned(command);
    if (!owned || !owned->prepare())
        return false;
    if (!stack || stack == m_blockingStack)
        return false;
    // Shared, so that a command that never reports cannot be left pointing at this frame.
    const auto stored = std::make_shared<bool>(true);
    owned->setRunOutcome(stored);
    // The stack runs redo() and keeps the command, merges it into the previous one or,
    // when its first run stored nothing, deletes it as obsolete.
    stack->push(owned.release());
    return *stored;
}

void UndoManager::pushStack(QUndoStack* stack)
{
    if (!stack)
        return;
    m_stacks.append(stack);
    m_group.addStack(stack);
    m_group.setActiveStack(stack);
}

void UndoManager::popStack()
{
    if (m_stacks.size() < 2)
        return;
    QUndoStack* top = m_stacks.takeLast();
    // A stack pushed twice stays in the group while the list still holds it below.
    if (!m_stacks.contains(top))
        m_group.removeStack(top);
    m_group.setActiveStack(m_stacks.last());
}

// The framework has no themed icon lookup of its own: the application hands its theme's.
void UndoManager::updateIcons(const ThemeIconLookup& themeIcon)
{
    m_undoAction->setIcon(themeIcon(QStringLiteral("undo")));
    m_redoAction->setIcon(themeIcon(QStringLiteral("redo")));
}
