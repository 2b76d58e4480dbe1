/*
 * Holds the rows of the fixture library trees and answers their item roles. Each data() handles
 * the roles its own class knows and hands the rest to its base, so a request on a fixture type can
 * run through the shared row class down to the value table of TreeModelItem. Names live in that
 * table, while the other details come from members set in the constructor. The meta-type
 * registration has to run before a key can be read as a number through a QVariant.
 */
#include "models/fixture_library_items.h"

#include <algorithm>
#include <mutex>

void registerFixtureLibraryMetaTypes()
{
    static std::once_flag once;
    // Several model constructors call this, and Qt refuses a second converter for the same pair of
    // types with a warning, so the block runs once per process.
    std::call_once(once, [] {
        qRegisterMetaType<SortItem>("SortItem");
        qRegisterMetaType<FixtureModelKey>("FixtureModelKey");
        qRegisterMetaType<FixModelClass>("FixModelClass");
        // Code that only knows the 32-bit word (drags, QML) reads the key as a number.
        QMetaType::registerConverter<FixtureModelKey, uint>([](const FixtureModelKey& key) { return key.value(); });
    });
}

AbstractFixtureLibraryTreeItem::AbstractFixtureLibraryTreeItem(TreeModelItem* parent) : TreeModelItem(parent) {}

AbstractFixtureLibraryTreeItem::~AbstractFixtureLibraryTreeItem() = default;

QVariant AbstractFixtureLibraryTreeItem::data(int column, int role) const
{
    using namespace FixtureLibraryRole;
    switch (role) {
    case ItemTypeRole:
        return itemType();
    case SortItemRole:
        // Built on each request, so the sort text follows a later setDisplayText.
        return QVariant::fromValue(SortItem{displayText(), sortCategory()});
    default:
        return TreeModelItem::data(column, role);
    }
}

ManufacturerTreeModelItem::ManufacturerTreeModelItem(TreeModelItem* parent, uint16_t manufacturerId,
                                                     const QString& name)
    : AbstractFixtureLibraryTreeItem(parent), m_manufacturerId(manufacturerId)
{
    setDisplayText(name);
}

ManufacturerTreeModelItem::~ManufacturerTreeModelItem() = default;

QVariant ManufacturerTreeModelItem::data(int column, int role) const
{
    if (role == FixtureLibraryRole::ManufacturerIdRole)
        return uint(m_manufacturerId);
    return AbstractFixtureLibraryTreeItem::data(column, role);
}

int32_t ManufacturerTreeModelItem::sortCategory() const
{
    // Lower numbers sort first: manufacturer 800 gets 4 and stands ahead of 801, which gets 5,
    // whatever their names.
    switch (m_manufacturerId) {
    case 0:
        return 1;
    case FixtureModelKey::CUSTOM_MANUFACTURER:
        return 3;
    case 800:
        return 4;
    default:
        return 5;
    }
}

FixtureTreeModelItem::FixtureTreeModelItem(TreeModelItem* parent, const QString& name, const Fields& fields)
    : AbstractFixtureLibraryTreeItem(parent), m_fields(fields)
{
    setDisplayText(name);
}

FixtureTreeModelItem::~FixtureTreeModelItem() = default;

FixtureTreeModelItem::Fields FixtureTreeModelItem::fieldsOf(const FixtureModel& model)
{
    Fields fields;
    fields.key = model.spec.key;
    fields.modelClass = FixModelClass(model.spec.modelClass);
    fields.uuid = model.spec.uuid;
    fields.patchGroupCount = uint32_t(model.patchGroupTotals().size());
    // A negative count would wrap in the cast, -1 becoming 4294967295, so it is raised to 0 first.
    fields.footprint = uint32_t(std::max(0, model.channelCount(-1, true)));
    fields.colourLayout = model.isSimpleLedLayout();
    fields.singleCell = model.isSingleGroupSingleElement();
    fields.legacy = model.spec.legacy;
    return fields;
}

QVariant FixtureTreeModelItem::data(int column, int role) const
{
    using namespace FixtureLibraryRole;
    switch (role) {
    case FixtureModelKeyRole:
        return QVariant::fromValue(m_fields.key);
    case ModelIdRole:
        return uint(m_fields.key.modelId());
    case ModeIdRole:
        return uint(m_fields.key.modeId());
    case UuidRole:
        return m_fields.uuid;
    case ModelClassRole:
        return QVariant::fromValue(m_fields.modelClass);
    case ColourLayoutRole:
        return m_fields.colourLayout;
    case SingleCellRole:
        return m_fields.singleCell;
    case PatchGroupCountRole:
        // Zero is given as an invalid value, which lets the single-patch-group filter tell an
        // unknown count from a wrong one and keep the row.
        return m_fields.patchGroupCount == 0 ? QVariant() : QVariant(uint(m_fields.patchGroupCount));
    case FootprintRole:
        return uint(m_fields.footprint);
    case LegacyRole:
        return m_fields.legacy;
    case LibrarySourceRole:
        return int(m_fields.librarySource);
    default:
        return AbstractFixtureLibraryTreeItem::data(column, role);
    }
}
