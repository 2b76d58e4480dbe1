#pragma once

#include "appengine/services/service_bundles.h"
#include "appengine/zelvo_app_engine.h"

// Tests that hold a whole engine make a helper's context from its bundles, as the hubs do.
template <class Services = void>
HelperContext<Services> helperContextOf(const ZelvoAppEngine& engine)
{
    return helperContextOf<Services>(engine.serviceBundles());
}
