/*
 * Holds what sets one edition apart and picks the edition to use. createFlavourDefinition builds a
 * subclass. The shared methods here call its kind() for the name and its initialiseGuiFeatures()
 * for the feature defaults.
 */
#include "appengine/flavour_definition.h"

#include "appengine/brevan_flavour_definition.h"
#include "appengine/orvane_flavour_definition.h"
#include "appengine/vornak_flavour_definition.h"
#include "project/edition_constants.h"
#include "project/gui_features.h"
#include "project/project_defaults.h"

// Both raw pointers go straight into unique_ptr members, so the caller must not delete them.
FlavourDefinition::FlavourDefinition(RotaryDialProperties* rotary, GpioProperties* gpio, Links links)
    : m_rotary(rotary), m_gpio(gpio), m_links(std::move(links))
{
}

FlavourDefinition::~FlavourDefinition() = default;

QString FlavourDefinition::flavourName(int kind)
{
    return EditionConstants::editionName(kind);
}

QString FlavourDefinition::flavourName() const
{
    return flavourName(kind());
}

void FlavourDefinition::ensureGuiFeatures(Archive::DatabaseId databaseId) const
{
    ProjectDefaults::ensureGuiFeatures(databaseId, [this](GuiFeatures& features) { initialiseGuiFeatures(features); });
}

QUrl FlavourDefinition::link(int index) const
{
    // Checked before the cast to size_t, which would turn -1 into a huge index; 6 is already out
    // of range.
    if (index < 0 || index >= LINK_COUNT)
        return {};
    return m_links[size_t(index)];
}

std::unique_ptr<FlavourDefinition> createFlavourDefinition(const QString& flavourId, bool developerMode)
{
    if (developerMode) {
        if (flavourId == QLatin1String("brevan"))
            return std::make_unique<BrevanFlavourDefinition>();
        if (flavourId == QLatin1String("orvane"))
            return std::make_unique<OrvaneFlavourDefinition>();
        if (flavourId == QLatin1String("vornak"))
            return std::make_unique<VornakFlavourDefinition>();
    }
    // Reached without developer mode, and also with it when the id is empty or unknown.
    return std::make_unique<OrvaneFlavourDefinition>();
}
