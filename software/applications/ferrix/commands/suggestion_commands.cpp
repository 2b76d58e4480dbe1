/*
 * Sets or clears one of two marks on a suggestion as an undoable step. prepare reads the stored
 * mark and keeps it as the value that undo writes back, then apply and revert both go through
 * store, with the new and the old value. The two subclasses differ only in title and flag.
 * suggestionMarkChanger wraps them in a callback that picks the subclass by mark and pushes it.
 */
#include "commands/suggestion_commands.h"

#include <utility>

#include <QtCore/QCoreApplication>

#include "appengine/services/editing_context.h"
#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "view_states/onboarding_state.h"

SuggestionFlagCommand::SuggestionFlagCommand(const QString& title, Flag flag, const QUuid& suggestionId, bool on,
                                             const EditingContext& editing)
    : ZelvoUndoCommand(title, editing), m_flag(flag), m_suggestionId(suggestionId), m_on(on)
{
}

bool SuggestionFlagCommand::storedFlag() const
{
    // Without the onboarding object both marks read as false, so clearing a mark in such a project
    // is refused by prepare and does not create the object.
    const auto state = Archive::get<OnboardingState>(OnboardingState::OBJECT_ID);
    if (!state)
        return false;
    return m_flag == Ignored ? state->isSuggestionIgnored(m_suggestionId) : state->isSuggestionDone(m_suggestionId);
}

bool SuggestionFlagCommand::prepare()
{
    // This has to be read before the first apply, because afterwards the archive already holds
    // m_on. With m_on true, a stored false goes ahead and undo writes false; a stored true is
    // refused.
    m_previous = storedFlag();
    return m_previous != m_on;
}

void SuggestionFlagCommand::store(bool on)
{
    auto state = Archive::edit<OnboardingState>(OnboardingState::OBJECT_ID);
    if (!state) {
        // A project made before suggestions were kept gets its onboarding state now.
        state = Archive::ObjectPtr<OnboardingState>::fromNewObject(new OnboardingState());
        Archive::ObjectId id = OnboardingState::OBJECT_ID;
        Archive::add(OnboardingState::ARRAY_ID, id, state);
    }
    if (m_flag == Ignored)
        state->setSuggestionIgnored(m_suggestionId, on);
    else
        state->setSuggestionDone(m_suggestionId, on);
}

void SuggestionFlagCommand::apply()
{
    store(m_on);
}

void SuggestionFlagCommand::revert()
{
    // Only the flag goes back here: revert does not itself remove an onboarding object that store
    // added during apply.
    store(m_previous);
}

SetSuggestionIgnoredCommand::SetSuggestionIgnoredCommand(const QUuid& suggestionId, bool ignored,
                                                         const EditingContext& editing)
    : SuggestionFlagCommand(QCoreApplication::translate("SetSuggestionIgnoredCommand", "Set Suggestion Ignored"),
                            Ignored, suggestionId, ignored, editing)
{
}

MarkSuggestionAsDoneCommand::MarkSuggestionAsDoneCommand(const QUuid& suggestionId, bool done,
                                                         const EditingContext& editing)
    : SuggestionFlagCommand(QCoreApplication::translate("MarkSuggestionAsDoneCommand", "Mark Suggestion As Done"),
                            Done, suggestionId, done, editing)
{
}

SuggestionLibrary::MarkChanger suggestionMarkChanger(std::function<const EditingContext*()> editing)
{
    return [editing = std::move(editing)](const QUuid& id, SuggestionLibrary::Mark mark, bool on) {
        // The source itself may be an empty function, and calling an empty std::function throws,
        // hence the test before the call.
        const EditingContext* context = editing ? editing() : nullptr;
        if (!context)
            return;
        // The command keeps its own copy of the context in ZelvoUndoCommand, so the pointer is not
        // kept beyond this call.
        if (mark == SuggestionLibrary::Mark::Ignored)
            context->undoManager()->push(new SetSuggestionIgnoredCommand(id, on, *context));
        else
            context->undoManager()->push(new MarkSuggestionAsDoneCommand(id, on, *context));
    };
}
