#pragma once

class TriggerManager;

// Installs the handlers of Run Script, Set Text Slot, Set Timecode, the IO-module action,
// Set Volume, Log Message and the three remote-site actions.
void installScriptActions(TriggerManager& manager);
