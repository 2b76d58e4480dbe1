#pragma once

// Registers the stream value kinds and the framework's own persistent types with the type
// registry. Call once at start-up, before the first stream is opened; later calls do
// nothing.
void registerKorvelCoreTypes();
