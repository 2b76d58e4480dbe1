/*
 * Decides which library rows a view sees and in what order. filterAcceptsRow looks at one source
 * row at a time: it seeks a search match among the ancestors, then accepts() tests the row and,
 * where needed, the rows below it, with passesAttributes() applying the options. The setters
 * return early when nothing changes and otherwise make the proxy evaluate its rows again.
 * Filtering and sorting both read the source model, so text added by data() affects neither.
 */
#include "models/fixture_library_sort_filter_model.h"

#include "core/natural_compare.h"
#include "models/fixture_library_items.h"
#include "output/fixture_model.h"

namespace {

SortItem sortItemOf(const QModelIndex& index)
{
    const QVariant value = index.data(FixtureLibraryRole::SortItemRole);
    if (value.canConvert<SortItem>())
        return value.value<SortItem>();
    // The default category is the largest int32_t, so a row without a sort item lands after those
    // with a lower one.
    return SortItem();
}

// Valid and true.
bool isSet(const QModelIndex& index, int role)
{
    const QVariant value = index.data(role);
    return value.isValid() && value.toBool();
}

} // namespace

FixtureLibrarySortFilterModel::FixtureLibrarySortFilterModel(QAbstractItemModel* source, QObject* parent)
    : QSortFilterProxyModel(parent)
{
    registerFixtureLibraryMetaTypes();
    setSourceModel(source);
    setFilterCaseSensitivity(Qt::CaseInsensitive);
    setFilterKeyColumn(0);
    invalidate();
    setSortRole(FixtureLibraryRole::SortItemRole);
    setFilterRole(Qt::DisplayRole);
    // Until a column is given here the proxy keeps the source order; from then on it also sorts
    // rows that arrive later.
    sort(0, Qt::AscendingOrder);
}

void FixtureLibrarySortFilterModel::setFilterFlag(uint32_t flag, bool enabled)
{
    const uint32_t flags = enabled ? m_flags | flag : m_flags & ~flag;
    if (flags == m_flags)
        return;
    m_flags = flags;
    invalidateFilter();
}

void FixtureLibrarySortFilterModel::setFootprint(unsigned channelCount)
{
    if (channelCount == m_footprint)
        return;
    m_footprint = channelCount;
    invalidate();
}

void FixtureLibrarySortFilterModel::setAllowedClasses(const std::vector<int>& classes)
{
    uint32_t mask = 0;
    // Class 3 sets bit 3, adding 8 to the mask. The modulo keeps the shift below 32, from where it
    // would be undefined, so numbers 32 apart share a bit.
    for (int modelClass : classes)
        mask |= 1u << (unsigned(modelClass) % 32);
    if (mask == m_classMask)
        return;
    m_classMask = mask;
    invalidate();
}

QVariant FixtureLibrarySortFilterModel::data(const QModelIndex& index, int role) const
{
    QVariant value = QSortFilterProxyModel::data(index, role);
    if (role == Qt::DisplayRole && index.column() == 0 && index.parent().isValid() && !(m_flags & ColourLayoutOnly)
        && isSet(index, FixtureLibraryRole::LegacyRole))
        value = value.toString() + QLatin1String(FixtureModelSpec::LEGACY_SUFFIX);
    return value;
}

bool FixtureLibrarySortFilterModel::matchesPattern(int sourceRow, const QModelIndex& sourceParent) const
{
    return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}

bool FixtureLibrarySortFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if ((m_flags & HideAllWithoutSearchText) && filterRegularExpression().pattern().isEmpty())
        return false;
    bool matched = false;
    // A match on any ancestor counts for the row, so searching for a manufacturer's name brings up
    // its types too.
    for (QModelIndex ancestor = sourceParent; ancestor.isValid(); ancestor = ancestor.parent()) {
        if (matchesPattern(ancestor.row(), ancestor.parent())) {
            matched = true;
            break;
        }
    }
    return accepts(sourceRow, sourceParent, matched);
}

bool FixtureLibrarySortFilterModel::accepts(int sourceRow, const QModelIndex& sourceParent, bool matched) const
{
    const QAbstractItemModel* source = sourceModel();
    matched = matched || matchesPattern(sourceRow, sourceParent);
    const QModelIndex index = source->index(sourceRow, filterKeyColumn(), sourceParent);
    const int children = source->rowCount(index);
    // A top-level row is not shown on its own merit, even when its name matches; with no passing
    // row below, it stays hidden. A nested row without children that fails here is rejected
    // because the loop has nothing to visit.
    if (!sourceParent.isValid() || !(matched && passesAttributes(index))) {
        // A manufacturer (or a model group that fails on its own) is shown for a row below.
        for (int child = 0; child < children; ++child) {
            // The match is handed down, so a child of a matching row needs only to pass the
            // attributes.
            if (accepts(child, index, matched))
                return true;
        }
        return false;
    }
    return true;
}

bool FixtureLibrarySortFilterModel::passesAttributes(const QModelIndex& index) const
{
    using namespace FixtureLibraryRole;
    if ((m_flags & ColourLayoutOnly) && !isSet(index, ColourLayoutRole))
        return false;
    if ((m_flags & SingleCellOnly) && !isSet(index, SingleCellRole))
        return false;
    if (m_flags & SinglePatchGroupOnly) {
        const QVariant patchGroups = index.data(PatchGroupCountRole);
        if (patchGroups.isValid() && patchGroups.toUInt() != 1)
            return false;
    }
    const QVariant classValue = index.data(ModelClassRole);
    // A row with no class is treated as unknown, which the class mask lets through.
    const int modelClass = classValue.isValid() ? classValue.toInt() : ModelClassUnknown;
    // This class is hidden whatever the flags, mask or footprint.
    if (modelClass == ModelClassKvessa)
        return false;
    if (m_classMask != 0 && modelClass != ModelClassUnknown && !(m_classMask & (1u << (unsigned(modelClass) % 32))))
        return false;
    if (m_footprint != 0) {
        const QVariant footprint = index.data(FootprintRole);
        // Unlike a missing class or patch group count, a missing footprint fails the test.
        if (!footprint.isValid() || footprint.toUInt() != m_footprint)
            return false;
    }
    if (!(m_flags & ShowLegacy) && isSet(index, LegacyRole))
        return false;
    return true;
}

bool FixtureLibrarySortFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const SortItem a = sortItemOf(left);
    const SortItem b = sortItemOf(right);
    if (a.category != b.category)
        return a.category < b.category;
    return naturalCompareStrict(a.text, b.text) < 0;
}
