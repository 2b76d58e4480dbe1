#pragma once

#include <cstdint>

#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include "korvel_widgets/models/tree_model.h"
#include "output/fixture_model.h"
#include "output/fixture_model_key.h"

// The class of a fixture type as the definition keyword "class" numbers it.
using FixModelClass = ModelClass;

// The roles of the fixture library trees (the local library and the online one) and of
// the proxy that sorts and filters them.
namespace FixtureLibraryRole {
enum : int
{
    ManufacturerIdRole = Qt::UserRole + 1, // uint
    FixtureModelKeyRole,                   // FixtureModelKey
    ModelIdRole,                           // uint
    ModeIdRole,                            // uint
    UuidRole,                              // QUuid
    ModelClassRole,                        // FixModelClass
    ColourLayoutRole,                      // bool
    SingleCellRole,                        // bool
    PatchGroupCountRole,                   // uint, invalid when 0
    FootprintRole,                         // uint
    LegacyRole,                            // bool
    ItemTypeRole,                          // int: 0 manufacturer, 1 fixture type
    FavouriteRole,                         // bool, answered by the model
    SortItemRole,                          // SortItem
    LibrarySourceRole,                     // int, -1 when only the project defines it
};
} // namespace FixtureLibraryRole

// What the library proxies sort by: a category first (lower first), then the text.
struct SortItem
{
    static constexpr int32_t NO_CATEGORY = 0x7FFFFFFF;

    QString text;
    int32_t category = NO_CATEGORY;
};

Q_DECLARE_METATYPE(SortItem)

// Registers SortItem, FixtureModelKey and FixModelClass with the meta-type system under
// their names, and the FixtureModelKey to uint conversion that drags read the key with.
// Safe to call more than once.
void registerFixtureLibraryMetaTypes();

// A row of a fixture library tree. Rows show their column-0 display text, stored in the
// item's value table.
class AbstractFixtureLibraryTreeItem : public QObject, public TreeModelItem
{
    Q_OBJECT

public:
    enum ItemType
    {
        ManufacturerItem = 0,
        FixtureItem = 1,
    };

    explicit AbstractFixtureLibraryTreeItem(TreeModelItem* parent);
    ~AbstractFixtureLibraryTreeItem() override;

    Qt::ItemFlags flags() const override { return Qt::ItemIsEnabled; }
    QVariant data(int column, int role) const override;

    virtual int itemType() const = 0;
    // The first sort key: manufacturers by their id's group, fixture types 0.
    virtual int32_t sortCategory() const = 0;

    QString displayText() const { return TreeModelItem::data(0, Qt::DisplayRole).toString(); }
    void setDisplayText(const QString& text) { setData(0, Qt::DisplayRole, text); }
};

class ManufacturerTreeModelItem : public AbstractFixtureLibraryTreeItem
{
    Q_OBJECT

public:
    ManufacturerTreeModelItem(TreeModelItem* parent, uint16_t manufacturerId, const QString& name);
    ~ManufacturerTreeModelItem() override;

    QVariant data(int column, int role) const override;
    int itemType() const override { return ManufacturerItem; }
    // 1 for manufacturer 0, 3 for the custom fixtures (100), 4 for 800, 5 for the others.
    int32_t sortCategory() const override;

    uint16_t manufacturerId() const { return m_manufacturerId; }

private:
    uint16_t m_manufacturerId;
};

// One fixture type (one mode of one model).
class FixtureTreeModelItem : public AbstractFixtureLibraryTreeItem
{
    Q_OBJECT

public:
    // What a row tells about its fixture type.
    struct Fields
    {
        FixtureModelKey key;
        FixModelClass modelClass = ModelClassUnknown;
        QUuid uuid;
        uint32_t patchGroupCount = 0;
        uint32_t footprint = 0;
        bool colourLayout = false;
        bool singleCell = false;
        bool legacy = false;
        int32_t librarySource = -1;
    };

    FixtureTreeModelItem(TreeModelItem* parent, const QString& name, const Fields& fields);
    ~FixtureTreeModelItem() override;

    // The fields of a fixture type as the library holds it; the library source is left
    // to the caller, who knows where the type came from.
    static Fields fieldsOf(const FixtureModel& model);

    Qt::ItemFlags flags() const override
    {
        return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
    }
    QVariant data(int column, int role) const override;
    int itemType() const override { return FixtureItem; }
    int32_t sortCategory() const override { return 0; }

    const Fields& fields() const { return m_fields; }

private:
    Fields m_fields;
};
