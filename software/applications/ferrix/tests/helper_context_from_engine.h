#pragma once

#include "app/zelvo_app_engine.h"
#include "appengine/services/service_bundles.h"

// Tests that hold a whole engine make a helper's context from its bundles, as the hubs do.
template <class Services = void>
HelperContext<Services> helperContextOf(const ZelvoAppEngine& engine)
{
    return helperContextOf<Services>(engine.serviceBundles());
}
