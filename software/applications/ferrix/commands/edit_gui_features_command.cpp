#include "commands/edit_gui_features_command.h"

#include <QtCore/QCoreApplication>

#include "archive/typed_access.h"

EditGuiFeaturesCommand::EditGuiFeaturesCommand(GuiFeature feature, GuiFeatures::State state, QUndoCommand* parent)
    : ArchiveCommand(QCoreApplication::translate("EditGuiFeaturesCommand", "Edit Features"), parent)
{
    const auto features = Archive::get<GuiFeatures>(GuiFeatures::OBJECT_ID);
    const GuiFeatures::State current = features ? features->state(int32_t(feature)) : GuiFeatures::Disabled;
    if (features && current != state)
        m_states[feature] = state;
}

void EditGuiFeaturesCommand::swap()
{
    auto features = Archive::edit<GuiFeatures>(GuiFeatures::OBJECT_ID);
    if (!features)
        return;
    std::map<GuiFeature, GuiFeatures::State> replaced;
    for (const auto& [feature, state] : m_states) {
        replaced[feature] = features->state(int32_t(feature));
        features->setState(int32_t(feature), state);
    }
    whenCommitted([this, replaced = std::move(replaced)]() mutable { m_states = std::move(replaced); });
}
