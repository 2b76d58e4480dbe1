#pragma once

#include <cstdint>
#include <map>

#include <QtCore/QObject>
#include <QtCore/QString>

#include "korvel_widgets/models/tree_model.h"
#include "models/fixture_library_items.h"

class FixtureLibrary;
struct FixtureIndexRow;
class OnlineFixtureLibrary;

// A fixture type of the online index: a model row (with one row per mode below it) or a
// single mode. ItemTypeRole answers whether the online definition is newer than the local
// one, FavouriteRole the mode name.
class OnlineLibraryTreeModelItem : public FixtureTreeModelItem
{
    Q_OBJECT

public:
    OnlineLibraryTreeModelItem(TreeModelItem* parent, const QString& name, const Fields& fields,
                               const QString& modeName, bool updateAvailable);
    ~OnlineLibraryTreeModelItem() override;

    QVariant data(int column, int role) const override;

    const QString& modeName() const { return m_modeName; }
    bool updateAvailable() const { return m_updateAvailable; }
    void setUpdateAvailable(bool available) { m_updateAvailable = available; }

private:
    QString m_modeName;
    bool m_updateAvailable;
};

// The fixture types the online library offers, by manufacturer, for the download helper:
// whether each is held locally and whether the online one is newer, with a tri-state
// check box on every row. Ticking a row ticks everything below it; the model reports
// whether nothing, something or everything is ticked. Built once from the open index.
class OnlineFixtureLibraryModel : public TreeModel
{
    Q_OBJECT

public:
    enum Column
    {
        FixturesColumn = 0,
        FileNameColumn,
        UpdateColumn,
        COLUMN_COUNT
    };

    OnlineFixtureLibraryModel(FixtureLibrary* library, OnlineFixtureLibrary* online, QObject* parent = nullptr);
    ~OnlineFixtureLibraryModel() override;

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // 0 nothing ticked, 1 some, 2 all.
    uint allItemsCheckState() const { return m_allItemsCheckState; }
    void setAllItemsCheckState(uint state);

signals:
    void allItemsCheckedStateChanged(uint state);

private:
    void build();
    void addRow(const FixtureIndexRow& row, const FixtureModelKey& key, const QString& updateText, bool update);
    // Stores the state on every row below the item, announcing each level.
    void checkChildren(TreeModelItem* item, uint state);
    void updateAncestors(TreeModelItem* item);
    void updateAllItemsState(uint state);
    QModelIndex indexOfItem(TreeModelItem* item, int column = 0) const;
    static uint checkStateOf(const TreeModelItem* item);

    FixtureLibrary* m_library;
    OnlineFixtureLibrary* m_online;
    std::map<uint16_t, ManufacturerTreeModelItem*> m_manufacturers;
    uint m_allItemsCheckState = 0;
};
