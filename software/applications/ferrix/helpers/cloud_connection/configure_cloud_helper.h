#pragma once

#include "appengine/services/helper_context.h"
#include "widgets/util/helper/helper_widget.h"

class CloudConnectionHelperModule;
class LibraryServices;

// "Configure remote site...": the remote-site connection pages on a copy of the open
// project's connection; "Commit" stores the result in the project as one undo step, and
// Cancel leaves the project's connection as it was.
class ConfigureCloudHelper : public HelperWidget
{
    Q_OBJECT

public:
    using Services = LibraryServices;

    explicit ConfigureCloudHelper(const HelperContext<LibraryServices>& context, QWidget* parent = nullptr);
    ~ConfigureCloudHelper() override;

    void retranslateUi() override;
    bool initialise() override;

    CloudConnectionHelperModule* module() const { return m_module; }

private:
    CloudConnectionHelperModule* m_module;
};
