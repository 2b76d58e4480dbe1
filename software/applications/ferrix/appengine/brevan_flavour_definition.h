#pragma once

#include "appengine/flavour_definition.h"

// The partner edition "brevan" (kind 3), without online links.
class BrevanFlavourDefinition : public FlavourDefinition
{
public:
    BrevanFlavourDefinition();

    uint8_t kind() const override { return Brevan; }
    void initialiseGuiFeatures(GuiFeatures& features) const override;
};

// "Run", program positions "PG1" to "PG4".
class BrevanRotaryDialProperties : public RotaryDialProperties
{
public:
    QString runLabel() const override;
    int programCount() const override;
    QString programLabel(int index) const override;
};

// Contact-closure inputs and outputs: "CCI 1", "CCO 1", ...
class BrevanGpioProperties : public GpioProperties
{
public:
    QString inputLabel(int index) const override;
    QString outputLabel(int index) const override;
};
