#pragma once

#include <map>

#include <QObject>
#include <QString>
#include <QVariant>

#include "korvel_widgets/settings/versioned_settings.h"

// The user preferences by numeric id. The application registers each id with its
// settings key, default value and the type in which it is stored; the value is loaded at
// registration, kept in memory, written through to the versioned settings on change and
// announced by valueChanged. The framework defines no ids of its own.
class Preferences : public QObject
{
    Q_OBJECT

public:
    struct PreferenceEntry
    {
        QString key;
        QVariant value;
        QVariant defaultValue;
        // The type handed out: the default's type, then the type of each value set.
        int valueType = 0;
        // The type written to the settings.
        int storageType = 0;
    };

    explicit Preferences(const SoftwareVersion& version, QObject* parent = nullptr);

    // Registering an id again overwrites its entry the same way. No signal.
    void registerPreference(uint id, const QString& key, const QVariant& defaultValue, int storageType);
    void registerPreference(uint id, const QString& key, const QVariant& defaultValue);

    // Invalid for an id never registered.
    QVariant value(uint id) const;
    // Nothing for an unchanged value or an id never registered.
    void setValue(uint id, const QVariant& value);

    VersionedSettings& settings() { return m_settings; }

signals:
    void valueChanged(uint id, QVariant value);
    // Declared for applications that enable and disable preferences.
    void enabledChanged(uint id, bool enabled);

protected:
    virtual void storeValue(uint id, const QVariant& value);
    virtual QVariant loadValue(uint id, const QVariant& defaultValue);

private:
    std::map<uint, PreferenceEntry> m_entries;
    VersionedSettings m_settings;
};
