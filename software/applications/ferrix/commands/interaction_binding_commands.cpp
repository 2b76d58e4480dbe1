/*
 * Adds, deletes and rewrites interaction bindings, each as one edit run through the command's
 * snapshot. Undo comes in through the same apply, so the edits contain no reverse code. Creation
 * and deletion also keep the use count of the Interactions feature in step with the number of
 * bindings.
 */
#include "commands/interaction_binding_commands.h"

#include <QtCore/QObject>

#include "appengine/usage_bits.h"
#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "project/gui_features.h"
#include "ru_dev/operations/existing_objects.h"

// --- Create -------------------------------------------------------------------------------

CreateInteractionBindingCommand::CreateInteractionBindingCommand(const InteractionBinding& binding,
                                                                 const EditingContext& editing)
    : ZelvoUndoCommand(QObject::tr("Create Interaction"), editing), m_binding(binding)
{
}

void CreateInteractionBindingCommand::apply()
{
    m_snapshot.run(*this, [this] {
        // The archive gets a fresh copy, so later edits of the stored binding's own fields do not
        // reach m_binding.
        auto binding = Archive::ObjectPtr<InteractionBinding>::fromNewObject(new InteractionBinding(m_binding));
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::add(InteractionBinding::ARRAY_ID, id, binding);
        // One use is counted for each binding, and deletion must give back exactly one for each:
        // removing three bindings releases three uses.
        UsageTracker::addGuiFeatureUse(int32_t(GuiFeature::Interactions));
    });
}

// --- Delete -------------------------------------------------------------------------------

DeleteInteractionBindingsCommand::DeleteInteractionBindingsCommand(const bitvector& bindings,
                                                                   const EditingContext& editing)
    : ZelvoUndoCommand(QObject::tr("Delete Interactions"), editing), m_bindings(bindings)
{
}

// The use is released inside the same edit as the removal, so that both belong to one undo step.
void DeleteInteractionBindingsCommand::apply()
{
    m_snapshot.run(*this, [this] {
        UsageBits::forEachBit(m_bindings, [](uint32_t bindingId) {
            Archive::remove(InteractionBinding::ARRAY_ID,
                            PellixOperations::currentExisting<InteractionBinding>(bindingId));
            UsageTracker::releaseGuiFeatureUse(int32_t(GuiFeature::Interactions));
        });
    });
}

// --- Replace ------------------------------------------------------------------------------

ReplaceInteractionBindingCommand::ReplaceInteractionBindingCommand(int32_t bindingId,
                                                                   const InteractionBinding& content,
                                                                   const EditingContext& editing)
    : ZelvoUndoCommand(QObject::tr("Edit Interaction"), editing), m_bindingId(bindingId), m_content(content)
{
}

// The binding keeps its id and the number of bindings does not change, so the feature's use count
// is left alone.
void ReplaceInteractionBindingCommand::apply()
{
    m_snapshot.run(*this, [this] {
        auto binding = PellixOperations::editExisting<InteractionBinding>(uint32_t(m_bindingId));
        binding->setSourceKey(m_content.sourceKey());
        binding->setTargetKey(m_content.targetKey());
        // Last: a key that is not valid releases the transform it finds.
        binding->setTransform(m_content.transform());
    });
}
