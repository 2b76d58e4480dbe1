/*
 * Defines the single process-wide flag, which is off until set.
 */
#include "appengine/developer_mode.h"

bool developerMode = false;
