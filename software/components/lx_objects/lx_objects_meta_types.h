#pragma once

// Registers the Qt meta types of the project's value types under the names that older
// code and queued connections use (change signals, colours, gradients, resource keys),
// so that they can be carried in QVariant and across threads by name. Idempotent.
void registerLegacyMetaTypes();
