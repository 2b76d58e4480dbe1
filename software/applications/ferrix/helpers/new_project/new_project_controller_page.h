#pragma once

#include "helpers/commissioning/discovered_device_pages.h"

class ZelvoAppEngine;

// The new-project helper's "Device" page: the controllers found on the network (and, once
// a remote-site connection is set, those of the remote site), one of which the new
// project may be made for. Entering the page with nothing chosen and exactly one
// controller listed that is ready in every respect chooses it; the subtitle says more
// devices can be added later while any is listed.
class NewProjectControllerPage : public DiscoveredControllerHelperPage
{
    Q_OBJECT

public:
    NewProjectControllerPage(HelperWidget* helper, ZelvoAppEngine& engine);
    ~NewProjectControllerPage() override;

    void pageEntered() override;
    void updateSubtitle() override;
};
