#pragma once

#include "appengine/flavour_definition.h"

// The partner edition "vornak" (kind 4). Its controllers carry no GPIO labels.
class VornakFlavourDefinition : public FlavourDefinition
{
public:
    VornakFlavourDefinition();

    uint8_t kind() const override { return Vornak; }
    void initialiseGuiFeatures(GuiFeatures& features) const override;
};

// "RUN", program positions "PROG 1" to "PROG 4".
class VornakRotaryDialProperties : public RotaryDialProperties
{
public:
    QString runLabel() const override;
    int programCount() const override;
    QString programLabel(int index) const override;
};
