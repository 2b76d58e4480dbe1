#pragma once

#include "korvel_widgets/settings/preferences.h"
#include "korvel_widgets/settings/versioned_settings.h"

// The theme preference only, kept in memory and set to the dark theme, for the benchmarks
// that paint through the application's look.
class DarkThemePreferences : public Preferences
{
public:
    DarkThemePreferences() : Preferences(currentSoftwareVersion())
    {
        registerPreference(0, QStringLiteral("Preference/System/Theme"), QStringLiteral("dark"));
    }

protected:
    void storeValue(uint, const QVariant&) override {}
    QVariant loadValue(uint, const QVariant& defaultValue) override { return defaultValue; }
};
