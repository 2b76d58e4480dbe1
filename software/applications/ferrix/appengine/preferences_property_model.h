#pragma once

#include "korvel_widgets/property/abstract_property_model.h"

class Preferences;

// What the preferences page shows of the user's preferences: the theme, the language, the
// beta-release notice and the default fade time, by their preference ids. Edits go straight
// to the preferences, not through the undo stack: they are no part of a project.
class PreferencesPropertyModel : public AbstractPropertyModel
{
public:
    // Not owned; outlives the model.
    explicit PreferencesPropertyModel(Preferences& preferences);

    QVariant value(int propertyId) const override;
    // True when the preference changed; false for the value it holds already and for an
    // id that is no preference.
    bool setValue(int propertyId, const QVariant& value) override;
    // Enabled and shown; the beta-release notice only while there is a feed to hear of
    // releases from.
    Flags flags(int propertyId) const override;
    // Theme, language, beta-release notice, default fade time.
    QList<int> propertyIds() const override;

private:
    Preferences& m_preferences;
};
