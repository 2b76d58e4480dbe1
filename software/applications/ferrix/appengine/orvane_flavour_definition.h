#pragma once

#include "appengine/flavour_definition.h"
#include "core/software_version.h"

// The maker's own edition (kind 1).
class OrvaneFlavourDefinition : public FlavourDefinition
{
public:
    // The help link names the version it documents ("M.m"), fixed when the definition is
    // made; by default the running software's version.
    OrvaneFlavourDefinition();
    explicit OrvaneFlavourDefinition(const SoftwareVersion& version);

    uint8_t kind() const override { return Orvane; }
    void initialiseGuiFeatures(GuiFeatures& features) const override;
};

// "RUN", program positions "PG1" to "PG4".
class OrvaneRotaryDialProperties : public RotaryDialProperties
{
public:
    QString runLabel() const override;
    int programCount() const override;
    QString programLabel(int index) const override;
};

// "Input 1", "Output 1", ...
class OrvaneGpioProperties : public GpioProperties
{
public:
    QString inputLabel(int index) const override;
    QString outputLabel(int index) const override;
};
