#pragma once

#include <mutex>

// The process-wide recursive mutex of text slots and text buffers. The engine holds it
// while the element players refresh, so a text never changes under a frame.
std::recursive_mutex& globalValueMutex();
