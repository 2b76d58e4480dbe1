#include "helpers/commissioning/commissioning_helpers.h"

#include "appengine/zelvo_app_engine.h"
#include "property_models/engine_property_models.h"
#include "property_models/remote_device_property_model.h"

void installCommissioningHelpers(ZelvoAppEngine& engine)
{
    ZelvoAppEngine* owner = &engine;
    engine.controllerPropertyModel()->setHelperRunner(
        [owner](ControllerPropertyModel::ActionId id, const QString& serialNumber, const NodeKey& key) {
            runControllerHelper(*owner, id, serialNumber, key);
        });
}

void runControllerHelper(ZelvoAppEngine& engine, ControllerPropertyModel::ActionId id, const QString& serialNumber,
                         const NodeKey& key)
{
    Q_UNUSED(engine);
    Q_UNUSED(serialNumber);
    Q_UNUSED(key);
    switch (id) {
    default:
        break;
    }
}
