/*
 * Holds registered preferences in memory, reading them from the settings at registration and
 * writing each change through, with conversion between the type callers see and the type stored.
 * An id must be registered first: until then value gives an invalid variant and setValue does
 * nothing.
 */
#include "korvel_widgets/settings/preferences.h"

Preferences::Preferences(const SoftwareVersion& version, QObject* parent) : QObject(parent), m_settings(version) {}

void Preferences::registerPreference(uint id, const QString& key, const QVariant& defaultValue, int storageType)
{
    PreferenceEntry& entry = m_entries[id];
    entry.key = key;
    entry.defaultValue = defaultValue;
    entry.valueType = defaultValue.metaType().id();
    entry.storageType = storageType;
    // loadValue looks the entry up again by id and needs its key and valueType, so this step must
    // come last.
    entry.value = loadValue(id, defaultValue);
}

void Preferences::registerPreference(uint id, const QString& key, const QVariant& defaultValue)
{
    registerPreference(id, key, defaultValue, defaultValue.metaType().id());
}

QVariant Preferences::value(uint id) const
{
    const auto found = m_entries.find(id);
    return found == m_entries.end() ? QVariant() : found->second.value;
}

void Preferences::setValue(uint id, const QVariant& value)
{
    const auto found = m_entries.find(id);
    if (found == m_entries.end() || found->second.value == value)
        return;
    storeValue(id, value);
    // The cache is updated before the signal, so a listener that calls value already gets the new
    // one.
    found->second.value = value;
    found->second.valueType = value.metaType().id();
    emit valueChanged(id, value);
}

void Preferences::storeValue(uint id, const QVariant& value)
{
    const auto found = m_entries.find(id);
    if (found == m_entries.end())
        return;
    const PreferenceEntry& entry = found->second;
    if (value.metaType().id() == entry.storageType) {
        m_settings.setValue(entry.key, value);
        return;
    }
    // An int preference with string storage writes 5 as "5", and loadValue turns the text back
    // into 5.
    QVariant converted = value;
    converted.convert(QMetaType(entry.storageType));
    m_settings.setValue(entry.key, converted);
}

QVariant Preferences::loadValue(uint id, const QVariant& defaultValue)
{
    const auto found = m_entries.find(id);
    if (found == m_entries.end())
        return defaultValue;
    QVariant loaded = m_settings.value(found->second.key, defaultValue, true);
    if (loaded.metaType().id() != found->second.valueType)
        loaded.convert(QMetaType(found->second.valueType));
    return loaded;
}
