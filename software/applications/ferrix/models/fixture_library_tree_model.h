#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <QtCore/QStringList>

#include "fixture_library/fixture_library_model.h"
#include "korvel_widgets/models/tree_model.h"
#include "models/fixture_library_items.h"

class FixtureLibrary;
class ManufacturerTreeModelItem;
class VersionedSettings;

// The whole fixture library as a tree: manufacturers, and under each one row per fixture
// type (every mode its own row), in the library's order; views sort and filter it through
// FixtureLibrarySortFilterModel. Also keeps the user's favourite fixture types, stored in
// the per-user settings. The library owns it (FixtureLibrary::setLibraryModel) and asks
// for a rebuild whenever its content changes. GUI thread only.
class FixtureLibraryTreeModel : public TreeModel, public FixtureLibraryModel
{
    Q_OBJECT

public:
    // The favourites that adding keeps at most; a longer stored list is left as it is.
    static constexpr int MAX_FAVOURITES = 50;
    // Manufacturer whose rows are shown as "Generic DALI" whatever the library calls it.
    static constexpr uint16_t GENERIC_DALI_MANUFACTURER = 1024;

    // The favourites are read from settings, or from the application's store when null.
    // The tree stays empty until the first rebuild.
    explicit FixtureLibraryTreeModel(const FixtureLibrary* library, QObject* parent = nullptr,
                                     VersionedSettings* settings = nullptr);
    ~FixtureLibraryTreeModel() override;

    void rebuild() override;
    void saveFavourites() override;

    // Column 0 of the manufacturer's row; invalid when it has none.
    QModelIndex manufacturerIndex(uint16_t manufacturerId) const;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Only FavouriteRole on a fixture-type row; no change is announced.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

    const std::vector<FixtureModelKey>& favourites() const { return m_favourites; }

private:
    VersionedSettings& settings() const;
    void loadFavourites();

    VersionedSettings* m_settings;
    std::map<uint16_t, ManufacturerTreeModelItem*> m_manufacturers;
    // Oldest first, no key twice.
    std::vector<FixtureModelKey> m_favourites;
};
