#pragma once

#include <cstdint>
#include <memory>
#include <string>

// OS id of the calling thread (never 0).
uint32_t currentThreadId();
