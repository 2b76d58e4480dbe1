/*
 * Shows a fixed choice of preferences as properties, reading and writing the Preferences object
 * directly and keeping no copy of its own.
 */
#include "appengine/preferences_property_model.h"

#include "appengine/zelvo_preferences.h"
#include "project/edition_constants.h"

PreferencesPropertyModel::PreferencesPropertyModel(Preferences& preferences) : m_preferences(preferences) {}

QVariant PreferencesPropertyModel::value(int propertyId) const
{
    return propertyId < 0 ? QVariant() : m_preferences.value(uint(propertyId));
}

bool PreferencesPropertyModel::setValue(int propertyId, const QVariant& value)
{
    // A negative id would turn into a large unsigned one in the cast below.
    if (propertyId < 0)
        return false;
    const QVariant before = m_preferences.value(uint(propertyId));
    if (!before.isValid())
        return false;
    m_preferences.setValue(uint(propertyId), value);
    // Compares what the preferences hold afterwards, not the value passed in, so a write that
    // leaves the stored value as it was reports false.
    return m_preferences.value(uint(propertyId)) != before;
}

AbstractPropertyModel::Flags PreferencesPropertyModel::flags(int propertyId) const
{
    Flags flags = AbstractPropertyModel::flags(propertyId);
    if (propertyId == int(ZelvoPreferences::NotifyBetaReleases))
        flags.setFlag(Visible, !EditionConstants::notificationFeedUrl().isEmpty());
    return flags;
}

QList<int> PreferencesPropertyModel::propertyIds() const
{
    return {int(ZelvoPreferences::Theme), int(ZelvoPreferences::Language), int(ZelvoPreferences::NotifyBetaReleases),
            int(ZelvoPreferences::DefaultFadeTime)};
}
