#pragma once

#include <cstdint>
#include <vector>

#include <QtCore/QSortFilterProxyModel>

// The proxy every view shows a fixture library tree through (the local library or the
// online one, both answering the roles of FixtureLibraryRole). Sorts rows by category,
// then in natural order; shows the fixture types that match the search text (or sit
// under a matching manufacturer or model) and pass the attribute options, class mask and
// footprint, and a manufacturer only while a row below it is shown. Legacy types carry
// " (Legacy)" in their display text.
class FixtureLibrarySortFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    enum FilterFlag : uint32_t
    {
        // An empty search text hides every row.
        HideAllWithoutSearchText = 1,
        // Only types whose colour layout suits a DALI colour fixture; no legacy suffix.
        ColourLayoutOnly = 2,
        // Only types with one element in one patch group.
        SingleCellOnly = 4,
        // Types known to have other than one patch group are hidden.
        SinglePatchGroupOnly = 8,
        // Legacy types are shown; otherwise hidden.
        ShowLegacy = 16,
    };

    explicit FixtureLibrarySortFilterModel(QAbstractItemModel* source, QObject* parent = nullptr);

    void setFilterFlag(uint32_t flag, bool enabled);
    // Channels a type must have; 0 takes every footprint.
    void setFootprint(unsigned channelCount);
    // FixModelClass numbers; empty allows every class.
    void setAllowedClasses(const std::vector<int>& classes);

    uint32_t filterFlags() const { return m_flags; }
    uint32_t allowedClassMask() const { return m_classMask; }
    unsigned footprint() const { return m_footprint; }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    // The search-text test of the row alone.
    bool matchesPattern(int sourceRow, const QModelIndex& sourceParent) const;
    bool accepts(int sourceRow, const QModelIndex& sourceParent, bool matched) const;
    bool passesAttributes(const QModelIndex& sourceIndex) const;

    uint32_t m_flags = 0;
    uint32_t m_classMask = 0;
    unsigned m_footprint = 0;
};
