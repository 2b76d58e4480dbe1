#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <QAbstractListModel>
#include <QSortFilterProxyModel>

#include "output/kinet_power_supply.h"

class QIODevice;

// The KiNET power-supply types the program knows: read once from the built-in table,
// with the types of the open project's supplies that the table lacks appended while the
// project is open. Names are compared in normalised form.
class KinetPowerSupplyLibrary : public QAbstractListModel
{
public:
    static constexpr const char* BuiltInTable = ":/kinet/power_supplies.txt";

    explicit KinetPowerSupplyLibrary(const QString& resourcePath = QString::fromLatin1(BuiltInTable));
    ~KinetPowerSupplyLibrary() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Replaces the whole content inside one model reset.
    void load(QIODevice& device);

    QModelIndex find(const QString& name) const;
    QModelIndex findBySerialPrefix(uint16_t prefix) const;
    const KinetPowerSupplyType* typeAt(int row) const;

    void addProjectTypes();
    void removeProjectTypes();

    static QString normalisedName(const QString& name);

private:
    std::vector<KinetPowerSupplyType> m_types;
    std::map<uint16_t, int> m_rowsBySerialPrefix;
    std::map<QString, int> m_rowsByName;
    int m_builtInCount = 0;
};

// The library in natural name order.
class KinetPowerSupplyLibrarySortProxy : public QSortFilterProxyModel
{
public:
    explicit KinetPowerSupplyLibrarySortProxy(QObject* parent = nullptr);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};
