/*
 * Adds one block of rows to the list of stream type registrations that the caller is building.
 * Each row comes from a template helper that needs only the type, except the trigger directory,
 * which is also given array numbers. The rows are built in a local array and copied to the end of
 * the caller's vector, and the IO-module resource keys are then registered separately with Qt.
 */
#include "lx_objects_trigger_registration.h"

#include "archive/persistent_class.h"
#include "interactions/interaction_binding.h"
#include "interactions/interaction_transform_definition.h"
#include "io_modules/io_module.h"
#include "io_modules/iom_configuration.h"
#include "io_modules/iom_instance.h"
#include "io_modules/iom_resource_keys.h"
#include "io_modules/iom_type_key.h"
#include "io_modules/iom_type_tracker.h"
#include "triggers/trigger.h"
#include "triggers/trigger_action.h"
#include "triggers/trigger_condition.h"
#include "triggers/trigger_script.h"
#include "triggers/trigger_value_records.h"

// Entries already in the vector stay in front. Nothing looks for duplicates, so a second call on
// the same vector would append every row again.
void appendTriggerAndIoModuleRegistrations(std::vector<Archive::TypeRegistration>& registrations)
{
    using namespace Archive;
    // The rows reach the vector in exactly this order, as nothing here sorts them, so a new type
    // must go where the component's ascending type numbers put it. Trigger has two rows: one for
    // the class, one for its directory.
    const TypeRegistration rows[] = {
        persistentClassRegistration<Trigger>(),
        archiveDirectoryRegistration<Trigger, 16>(TRIGGER_DIRECTORY_ARRAY_ID),
        persistentClassRegistration<TriggerCondition>(),
        persistentClassRegistration<TriggerAction>(),
        persistentClassRegistration<TriggerScript>(),
        valueTypeRegistration<DateTimeMask>(),
        valueTypeRegistration<SerialString>(),
        valueTypeRegistration<TriggerWildcard>(),
        persistentClassRegistration<InteractionBinding>(),
        persistentClassRegistration<FlipBoolTransformDefinition>(),
        persistentClassRegistration<FractionPairTransformDefinition>(),
        persistentClassRegistration<FractionRaiseLowerTransformDefinition>(),
        persistentClassRegistration<FractionThresholdTransformDefinition>(),
        persistentClassRegistration<SceneAdvanceTransformDefinition>(),
        persistentClassRegistration<SceneEqualityTransformDefinition>(),
        persistentClassRegistration<SceneLookupTransformDefinition>(),
        persistentClassRegistration<SceneNumberTransformDefinition>(),
        persistentClassRegistration<ScenePairTransformDefinition>(),
        persistentClassRegistration<TagAdvanceTransformDefinition>(),
        persistentClassRegistration<TagEqualityTransformDefinition>(),
        persistentClassRegistration<TagFractionTransformDefinition>(),
        persistentClassRegistration<TagLookupTransformDefinition>(),
        persistentClassRegistration<TagPairTransformDefinition>(),
        persistentClassRegistration<IoModule>(),
        valueTypeRegistration<IoMPropertyEditorTemplate>(),
        valueTypeRegistration<IoMPropertyTemplate>(),
        valueTypeRegistration<IoMTriggerConditionActionTemplate>(),
        valueTypeRegistration<IoMConfiguration>(),
        persistentClassRegistration<IoMInstance>(),
        persistentClassRegistration<IoMTypeTracker>(),
        valueTypeRegistration<IoMTypeKey>(),
    };
    // The range comes from the array's own bounds, so a new row needs no count changed.
    registrations.insert(registrations.end(), std::begin(rows), std::end(rows));
    // Not stream types: the IO-module resource keys travel in QVariants and Qt data
    // streams, so they are known to the meta-type system by the time types register.
    registerIoResourceKeyMetaTypes();
}
