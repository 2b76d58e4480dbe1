#pragma once

#include "commands/zelvo_undo_command.h"
#include "interactions/interaction_binding.h"
#include "ru_dev/commands/undo_snapshot.h"
#include "stream/bitvector.h"

// Adds one interaction binding (array 53) under a new id. The command holds its own copy of
// the binding, which shares the transform with the one it was given.
class CreateInteractionBindingCommand : public ZelvoUndoCommand
{
public:
    CreateInteractionBindingCommand(const InteractionBinding& binding, const EditingContext& editing);

    void apply() override;
    void revert() override { apply(); }

private:
    InteractionBinding m_binding;
    UndoSnapshot m_snapshot;
};

// Deletes interaction bindings by id.
class DeleteInteractionBindingsCommand : public ZelvoUndoCommand
{
public:
    DeleteInteractionBindingsCommand(const bitvector& bindings, const EditingContext& editing);

    bool prepare() override { return m_bindings.any(); }
    void apply() override;
    void revert() override { apply(); }

private:
    bitvector m_bindings;
    UndoSnapshot m_snapshot;
};

// Replaces what one interaction binding connects: its source and target properties and its
// transform, which the binding then shares with the content it was given.
class ReplaceInteractionBindingCommand : public ZelvoUndoCommand
{
public:
    ReplaceInteractionBindingCommand(int32_t bindingId, const InteractionBinding& content,
                                     const EditingContext& editing);

    bool prepare() override { return m_bindingId != -1; }
    void apply() override;
    void revert() override { apply(); }

private:
    int32_t m_bindingId;
    InteractionBinding m_content;
    UndoSnapshot m_snapshot;
};
