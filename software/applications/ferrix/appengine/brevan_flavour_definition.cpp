/*
 * Fixes the edition's choices: its dial and GPIO label objects go to the base class on
 * construction, and its feature states are written into the GuiFeatures object the caller passes
 * in.
 */
#include "appengine/brevan_flavour_definition.h"

#include "project/gui_features.h"

BrevanFlavourDefinition::BrevanFlavourDefinition()
    : FlavourDefinition(new BrevanRotaryDialProperties, new BrevanGpioProperties, Links{})
{
}

void BrevanFlavourDefinition::initialiseGuiFeatures(GuiFeatures& features) const
{
    // Features not named in this method keep the state they had on entry.
    features.setState(int32_t(GuiFeature::Dali), GuiFeatures::Disabled);
    features.setState(int32_t(GuiFeature::RemoteSiteIntegration), GuiFeatures::Disabled);
    features.setState(int32_t(GuiFeature::Tags), GuiFeatures::Disabled);
    features.setState(int32_t(GuiFeature::Stations), GuiFeatures::Disabled);
    features.setState(int32_t(GuiFeature::DynamicScene), GuiFeatures::Enabled);
    features.setState(int32_t(GuiFeature::TimelineScene), GuiFeatures::Enabled);
}

QString BrevanRotaryDialProperties::runLabel() const
{
    return QStringLiteral("Run");
}

int BrevanRotaryDialProperties::programCount() const
{
    return 4;
}

QString BrevanRotaryDialProperties::programLabel(int index) const
{
    // The index counts from 0, the label from 1: index 0 gives "PG1" and index 3 gives "PG4", the
    // last of the four programs.
    return QStringLiteral("PG") + QString::number(index + 1);
}

QString BrevanGpioProperties::inputLabel(int index) const
{
    return QStringLiteral("CCI ") + QString::number(index + 1);
}

QString BrevanGpioProperties::outputLabel(int index) const
{
    return QStringLiteral("CCO ") + QString::number(index + 1);
}
