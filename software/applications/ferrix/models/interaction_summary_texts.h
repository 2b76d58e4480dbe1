#pragma once

#include <cstdint>
#include <memory>

#include <QtCore/QString>

class FlavourDefinition;
class InteractionTransformDefinition;
class QUuid;
struct InteractionPropertyKey;

// The sentences that lists, summary pages and confirmations show for interaction bindings:
// their transforms, their inputs and outputs, the objects that provide them and what is
// wrong with a binding. They only read the current database; anything they do not
// recognise reads "???". Translated in the context "Interactions".

// One line per transform; empty for a definition that is not one of the transform kinds.
QString transformDescriptionText(const std::shared_ptr<const InteractionTransformDefinition>& definition);

// Names one input or output of a binding, such as "Intensity Master in Lobby".
QString interactionSummaryText(const InteractionPropertyKey& key, const FlavourDefinition& edition);

// The binding's input, " - " and its output; empty for id 0xFFFFFFFF or a binding that is
// not in the current database.
QString interactionDescriptionText(uint32_t bindingId, const FlavourDefinition& edition);

// The phrases of the problem flags (InteractionBinding::validate), joined by one blank;
// while an end is missing only the missing ends are named.
QString interactionValidationText(uint32_t problems);

// One property instance of the property instance list, such as "Lobby" or
// "Remote DALI 1 Port 1 - DALI Group 3".
QString interactionOutputSummaryText(const InteractionPropertyKey& key, const FlavourDefinition& edition);

// One property provider of the provider list.
QString interactionInputSourceText(const QUuid& propertyId, int32_t arrayId, int32_t objectId);
