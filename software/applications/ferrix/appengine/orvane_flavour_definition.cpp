/*
 * Supplies one edition's fixed data: its web links, its dial and GPIO labels, and the GUI features
 * it turns on. The version is worked into the links during construction, so they are settled
 * before the definition can be used, while feature states are written on request into the object
 * the caller passes.
 */
#include "appengine/orvane_flavour_definition.h"

#include "project/build_info.h"
#include "project/gui_features.h"

namespace orvane_flavour_detail {

// The maker's sites. Opened in the user's browser from the support pane; the program
// never contacts them itself.
constexpr const char* HELP_HOST = "https://help.orvane.com";
constexpr const char* WEB_HOST = "https://www.orvane.com";
constexpr const char* FACEBOOK_PAGE = "https://www.facebook.com/orvane";
constexpr const char* INSTAGRAM_PROFILE = "https://www.instagram.com/orvane";
constexpr const char* LINKEDIN_PAGE = "https://www.linkedin.com/company/orvane";

FlavourDefinition::Links links(const SoftwareVersion& version)
{
    // The one link that depends on the version: a formatted version of 2.5 puts a 2.5 folder
    // between the product's folder and Content.
    const QString help = QLatin1String(HELP_HOST) + QStringLiteral("/software_help/vantix/")
        + version.format(QStringLiteral("M.m")) + QStringLiteral("/Content/Home.htm");
    // Matched to the members of Links by position, so the order matters; the last link is left
    // empty.
    return {
        QUrl(help),
        QUrl(QLatin1String(WEB_HOST) + QStringLiteral("/support/vantix/")),
        QUrl(QLatin1String(FACEBOOK_PAGE)),
        QUrl(QLatin1String(INSTAGRAM_PROFILE)),
        QUrl(QLatin1String(LINKEDIN_PAGE)),
        QUrl(),
    };
}

} // namespace orvane_flavour_detail

OrvaneFlavourDefinition::OrvaneFlavourDefinition() : OrvaneFlavourDefinition(BuildInfo::softwareVersion()) {}

// The links come from a free function because they are needed before the base exists, when no
// member function may be called yet.
OrvaneFlavourDefinition::OrvaneFlavourDefinition(const SoftwareVersion& version)
    : FlavourDefinition(new OrvaneRotaryDialProperties, new OrvaneGpioProperties,
                        orvane_flavour_detail::links(version))
{
}

// This only enables: a feature not named here keeps the state it had in the passed object.
void OrvaneFlavourDefinition::initialiseGuiFeatures(GuiFeatures& features) const
{
    features.setState(int32_t(GuiFeature::Dali), GuiFeatures::Enabled);
    for (GuiFeature feature : {GuiFeature::Stations, GuiFeature::Tags, GuiFeature::Scheduling,
                               GuiFeature::DynamicScene, GuiFeature::TimelineScene})
        features.setState(int32_t(feature), GuiFeatures::Enabled);
    features.setState(int32_t(GuiFeature::Interactions), GuiFeatures::Enabled);
}

QString OrvaneRotaryDialProperties::runLabel() const
{
    return QStringLiteral("RUN");
}

int OrvaneRotaryDialProperties::programCount() const
{
    return 4;
}

// The index counts from 0: 0 gives "PG1" and 3, the last of the four programs, gives "PG4".
QString OrvaneRotaryDialProperties::programLabel(int index) const
{
    return QStringLiteral("PG") + QString::number(index + 1);
}

QString OrvaneGpioProperties::inputLabel(int index) const
{
    return QStringLiteral("Input ") + QString::number(index + 1);
}

QString OrvaneGpioProperties::outputLabel(int index) const
{
    return QStringLiteral("Output ") + QString::number(index + 1);
}
