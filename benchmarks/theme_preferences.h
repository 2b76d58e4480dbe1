#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>

#include "korvel_widgets/settings/preferences.h"
#include "korvel_widgets/settings/versioned_settings.h"

// The theme preference alone, kept in memory, for benchmarks that paint in the
// application's look ("dark" unless changed).
class ThemePreferences : public Preferences
{
public:
    ThemePreferences() : Preferences(currentSoftwareVersion())
    {
        registerPreference(0, QStringLiteral("Preference/System/Theme"), QStringLiteral("dark"));
    }

protected:
    void storeValue(uint, const QVariant&) override {}
    QVariant loadValue(uint, const QVariant& defaultValue) override { return defaultValue; }
};
