#pragma once

#include "widgets/util/helper/helper_widget.h"

class CloudConnectionHelperModule;
class ZelvoAppEngine;

// "Configure remote site...": the remote-site connection pages on a copy of the open
// project's connection; "Commit" stores the result in the project as one undo step, and
// Cancel leaves the project's connection as it was.
class ConfigureCloudHelper : public HelperWidget
{
    Q_OBJECT

public:
    explicit ConfigureCloudHelper(ZelvoAppEngine& engine, QWidget* parent = nullptr);
    ~ConfigureCloudHelper() override;

    void retranslateUi() override;
    bool initialise() override;

    CloudConnectionHelperModule* module() const { return m_module; }

private:
    CloudConnectionHelperModule* m_module;
};
