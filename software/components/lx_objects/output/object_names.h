#pragma once

// The display names moved beside the other naming tables; this include keeps working.
#include "naming/object_names.h"
