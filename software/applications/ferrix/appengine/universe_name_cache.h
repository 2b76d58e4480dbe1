#pragma once

#include <cstdint>
#include <map>

#include <QtCore/QObject>
#include <QtCore/QString>

#include "archive/archive_ids.h"

enum class UniverseListName : uint8_t;

namespace Archive {
class ArrayChangeSignal;
class ObjectChangeSignal;
} // namespace Archive

class Universe;

// The display texts of the project's output universes: a name (the protocol with the
// universe, or the owning device with its port) and a shorter owner text. They are
// computed on first request and kept per universe id; universeNameChanged tells the views
// that a universe's texts must be asked for again. GUI thread only.
class UniverseNameCache : public QObject
{
    Q_OBJECT

public:
    explicit UniverseNameCache(QObject* parent = nullptr);

    // Computed and kept on the first request; empty for an id without an entry (which is
    // not created).
    QString universeName(Archive::ObjectId universeId);
    QString ownerName(Archive::ObjectId universeId);

    // An entry with empty texts for every universe of the current database, then the
    // remote-interface flags.
    void rebuild();
    void clear();
    void invalidate(Archive::ObjectId universeId);
    void retranslate();

    void onControllerChanged(const Archive::ObjectChangeSignal& signal);
    void onRemoteDevicesChanged(const Archive::ArrayChangeSignal& signal);
    // A KiNET universe's name follows its power supply's name, number and address.
    void onKinetPowerSuppliesChanged(const Archive::ArrayChangeSignal& signal);
    void onUniversesChanged(const Archive::ArrayChangeSignal& signal);

    bool hasEntry(Archive::ObjectId universeId) const { return m_entries.count(universeId) != 0; }
    bool remoteDaliPresent() const { return m_remoteDaliPresent; }
    bool remoteDmxPresent() const { return m_remoteDmxPresent; }

signals:
    void universeNameChanged(Archive::ObjectId universeId);

private:
    struct Entry
    {
        QString name;
        QString owner;
    };

    Entry* computedEntry(Archive::ObjectId universeId);
    void computeTexts(const Universe& universe, Entry& entry) const;
    void updateRemoteFlags();
    // Every universe whose kind is named so, in ascending id order.
    void invalidateNamedAs(UniverseListName naming);

    std::map<Archive::ObjectId, Entry> m_entries;
    bool m_remoteDaliPresent = false;
    bool m_remoteDmxPresent = false;
};
