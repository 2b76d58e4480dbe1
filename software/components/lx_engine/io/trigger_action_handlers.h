#pragma once

class TriggerManager;

// Installs the handler of every action type that has one. The process-wide manager calls it
// once when it is made; tests that build a manager of their own install what they need.
void installTriggerActionHandlers(TriggerManager& manager);
