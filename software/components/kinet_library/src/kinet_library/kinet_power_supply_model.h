#pragma once

#include <cstdint>
#include <map>

#include <QMetaType>

#include "korvel_widgets/models/archive_object_model.h"
#include "stream/bitvector.h"

class KinetUsageLookup;

// Finds the row that shows a power supply.
class KinetPowerSupplyMapperInterface
{
public:
    virtual ~KinetPowerSupplyMapperInterface() = default;
    // Column 0 of the supply's row; invalid when it has none.
    virtual QModelIndex indexOfPowerSupply(Archive::ObjectId objectId) const = 0;
};

Q_DECLARE_INTERFACE(KinetPowerSupplyMapperInterface, "KinetPowerSupplyMapperInterface")

// The open project's KiNET power supplies (array 21) as a table of number, type, name and
// address, with the set of universe numbers patched to each supply's ports. The cells are
// edited through four setters that refuse here; the application supplies them.
class KinetPowerSupplyModel : public ArchiveObjectModel, public KinetPowerSupplyMapperInterface
{
    Q_OBJECT
    Q_INTERFACES(KinetPowerSupplyMapperInterface)

public:
    static constexpr int UniverseSetRole = Qt::UserRole + 3;
    static constexpr int NameOrTypeRole = Qt::UserRole + 2;

    // The usage lookup answers from the project's usage index; without one nothing is in
    // use. The lookup outlives the model.
    explicit KinetPowerSupplyModel(const KinetUsageLookup* usage = nullptr, QObject* parent = nullptr);
    ~KinetPowerSupplyModel() override;

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    virtual bool setIpAddress(const QModelIndex& index, uint32_t address);
    virtual bool setName(const QModelIndex& index, const QString& name);
    virtual bool setType(const QModelIndex& index, const QString& type);
    virtual bool setNumber(const QModelIndex& index, uint32_t number);

    QModelIndex indexOfPowerSupply(Archive::ObjectId objectId) const override;

    // After a project has been activated: one row per supply, with its universe set.
    void reset();
    void onKinetPowerSupplyArrayChanged(const Archive::ArrayChangeSignal& change);
    void onUniverseArrayChanged(const Archive::ArrayChangeSignal& change);
    void updateUniverseSet(Archive::ObjectId powerSupplyId);

    // Null when the supply has no patched universe.
    const bitvector* universeSet(Archive::ObjectId powerSupplyId) const;

private:
    const KinetUsageLookup* m_usage;
    std::map<Archive::ObjectId, bitvector> m_universeSets;
};

Q_DECLARE_METATYPE(bitvector)
