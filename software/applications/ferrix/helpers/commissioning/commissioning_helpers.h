#pragma once

#include <QtCore/QString>

#include "output/node_key.h"
#include "property_models/controller_property_model.h"
#include "widgets/patch/patch_widget.h"

class MainWindowHost;
class ServiceBundles;

// What the commissioning actions of the controller and remote-device pages open, and the
// main window's download runner and Patch tab hook (none without a window). The engine
// installs it once, after its bundles and its window exist; the runners keep a copy of the
// bundles' view.
//
// Every action of the controller page that opens a helper comes through
// runControllerHelper, one case per action id: a helper for a further action is added there
// and nowhere else. An action without a case does nothing.
void installCommissioningHelpers(const ServiceBundles& bundles, MainWindowHost* window);

// Runs the helper of one controller-page action modally over the main window, for the
// project's controller (its serial number and the key the page follows).
void runControllerHelper(const ServiceBundles& bundles, ControllerPropertyModel::ActionId id,
                         const QString& serialNumber, const NodeKey& key);

// Runs the helper the Patch tab asks for (assigning a controller, or discovering the
// fixtures of a universe by RDM or DALI) modally over the main window. One case per kind.
void runPatchHelper(const ServiceBundles& bundles, PatchWidget::HelperKind kind, Archive::ObjectId universeId);
