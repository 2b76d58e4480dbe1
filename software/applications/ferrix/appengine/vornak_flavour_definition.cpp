/*
 * Supplies what sets this flavour apart: its web links, the GUI features it turns on or off, and
 * the dial's labels. The constructor hands links and dial properties to the base class, and the
 * features are set on the object the caller passes in.
 */
#include "appengine/vornak_flavour_definition.h"

#include "project/gui_features.h"

namespace vornak_flavour_detail {

// The partner's sites, opened in the user's browser; the program never contacts them.
constexpr const char* HELP_HOME = "https://help.trelvo.com/create/Content/Home.htm";
constexpr const char* WEB_HOST = "https://www.trelvo.com";
constexpr const char* FACEBOOK_PAGE = "https://www.facebook.com/trelvo";
constexpr const char* INSTAGRAM_PROFILE = "https://www.instagram.com/trelvo";
constexpr const char* LINKEDIN_PAGE = "https://www.linkedin.com/company/trelvo";

FlavourDefinition::Links links()
{
    // The values are matched by position, so their order must follow the members of
    // FlavourDefinition::Links; the last one is an empty QUrl.
    return {
        QUrl(QLatin1String(HELP_HOME)),
        QUrl(QLatin1String(WEB_HOST) + QStringLiteral("/support/technical-support")),
        QUrl(QLatin1String(FACEBOOK_PAGE)),
        QUrl(QLatin1String(INSTAGRAM_PROFILE)),
        QUrl(QLatin1String(LINKEDIN_PAGE)),
        QUrl(),
    };
}

} // namespace vornak_flavour_detail

VornakFlavourDefinition::VornakFlavourDefinition()
    : FlavourDefinition(new VornakRotaryDialProperties, nullptr, vornak_flavour_detail::links())
{
}

// Features not named here keep the state they already have.
void VornakFlavourDefinition::initialiseGuiFeatures(GuiFeatures& features) const
{
    for (GuiFeature feature : {GuiFeature::Stations, GuiFeature::Tags, GuiFeature::Scheduling,
                               GuiFeature::DynamicScene, GuiFeature::TimelineScene, GuiFeature::Interactions})
        features.setState(int32_t(feature), GuiFeatures::Enabled);
    features.setState(int32_t(GuiFeature::Dali), GuiFeatures::Disabled);
    features.setState(int32_t(GuiFeature::DigitalAnalogIo), GuiFeatures::Disabled);
}

QString VornakRotaryDialProperties::runLabel() const
{
    return QStringLiteral("RUN");
}

int VornakRotaryDialProperties::programCount() const
{
    return 4;
}

// The index counts from 0 and the label from 1: 0 gives "PROG 1" and 3 gives "PROG 4".
QString VornakRotaryDialProperties::programLabel(int index) const
{
    return QStringLiteral("PROG ") + QString::number(index + 1);
}
