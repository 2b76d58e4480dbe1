#pragma once

#include <functional>

#include <QtCore/QUuid>

#include "appengine/suggestion_library.h"
#include "commands/zelvo_undo_command.h"

// The project's own marks on a suggestion, kept in its onboarding state (array 35,
// object 13): one command sets one flag of one suggestion and its undo puts the previous
// flag back. A command that would change nothing is refused.
class SuggestionFlagCommand : public ZelvoUndoCommand
{
public:
    enum Flag
    {
        Ignored,
        Done,
    };

    SuggestionFlagCommand(const QString& title, Flag flag, const QUuid& suggestionId, bool on,
                          const EditingContext& editing);

    bool prepare() override;
    void apply() override;
    void revert() override;

private:
    // The flag as the committed onboarding state holds it; false without that object.
    bool storedFlag() const;
    void store(bool on);

    Flag m_flag;
    QUuid m_suggestionId;
    bool m_on;
    bool m_previous = false;
};

// "Set Suggestion Ignored": the suggestion is ignored (or no longer ignored) in this project.
class SetSuggestionIgnoredCommand : public SuggestionFlagCommand
{
public:
    SetSuggestionIgnoredCommand(const QUuid& suggestionId, bool ignored, const EditingContext& editing);
};

// "Mark Suggestion As Done": the suggestion counts as done (or not) in this project.
class MarkSuggestionAsDoneCommand : public SuggestionFlagCommand
{
public:
    MarkSuggestionAsDoneCommand(const QUuid& suggestionId, bool done, const EditingContext& editing);
};

// How the suggestion library changes the project's marks, handed to it by the engine: the
// command of the mark, pushed on the undo manager of the editing context the source answers
// at the time. The context is made after the library; while it answers null the change goes
// nowhere.
SuggestionLibrary::MarkChanger suggestionMarkChanger(std::function<const EditingContext*()> editing);
