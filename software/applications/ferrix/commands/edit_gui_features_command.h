#pragma once

#include <map>

#include "korvel_widgets/commands/archive_command.h"
#include "project/gui_features.h"

// Sets the state of one project feature. A swap: apply writes the held states and keeps
// the ones they replaced, revert swaps them back. Refused when the feature already has the
// state; never merged, so that every change is its own undo step.
class EditGuiFeaturesCommand : public ArchiveCommand
{
public:
    EditGuiFeaturesCommand(GuiFeature feature, GuiFeatures::State state, QUndoCommand* parent = nullptr);

    bool prepare() override { return !m_states.empty(); }
    void apply() override { swap(); }
    void revert() override { swap(); }

    const std::map<GuiFeature, GuiFeatures::State>& states() const { return m_states; }

private:
    void swap();

    std::map<GuiFeature, GuiFeatures::State> m_states;
};
