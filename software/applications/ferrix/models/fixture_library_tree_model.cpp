/*
 * Builds the library tree from the library's entries and keeps the list of favourites beside it.
 * rebuild() drops the rows and makes them anew, while the favourites are held as keys, not rows,
 * and so outlast it. They are read in the constructor, changed in memory through setData() and
 * written to the settings only by saveFavourites().
 */
#include "models/fixture_library_tree_model.h"

#include <algorithm>

#include "appengine/zelvo_mime_data.h"
#include "fixture_library/fixture_library.h"
#include "korvel_widgets/settings/versioned_settings.h"

namespace {

const QString favouritesKey = QStringLiteral("fixtures/favourites");
// Where older versions kept the favourites, one numbered key each from 1.
const QString oldFavouritesGroup = QStringLiteral("fixtures/FavouriteFixtures/");

// A key with no model and no mode stands for every type of its manufacturer.
bool isManufacturerOnly(FixtureModelKey key)
{
    // Setting the manufacturer bits leaves only the remaining bits to decide whether the result
    // equals NULL_KEY.
    return (key.value() | FixtureModelKey::MANUFACTURER_MASK) == FixtureModelKey::NULL_KEY;
}

// Whether removing the favourite removed takes stored along.
bool removes(FixtureModelKey removed, FixtureModelKey stored)
{
    if (stored == removed)
        return true;
    // Removing the manufacturer-only key of manufacturer 7 drops every stored favourite of
    // manufacturer 7; a full key drops just itself.
    return isManufacturerOnly(removed) && stored.manufacturerId() == removed.manufacturerId();
}

} // namespace

FixtureLibraryTreeModel::FixtureLibraryTreeModel(const FixtureLibrary* library, QObject* parent,
                                                 VersionedSettings* settings)
    : TreeModel(parent), FixtureLibraryModel(library), m_settings(settings)
{
    registerFixtureLibraryMetaTypes();
    loadFavourites();
}

FixtureLibraryTreeModel::~FixtureLibraryTreeModel() = default;

VersionedSettings& FixtureLibraryTreeModel::settings() const
{
    return m_settings ? *m_settings : VersionedSettings::instance();
}

void FixtureLibraryTreeModel::loadFavourites()
{
    auto keep = [this](const QString& text) {
        FixtureModelKey key;
        // Text that does not parse and keys already present are skipped, which keeps the list free
        // of duplicates and in stored order.
        if (key.fromString(text) && std::find(m_favourites.begin(), m_favourites.end(), key) == m_favourites.end())
            m_favourites.push_back(key);
    };
    const QVariant stored = settings().value(favouritesKey);
    // A stored list wins even when empty, so the numbered keys are looked at only while the new
    // key is absent or unreadable as a list.
    if (stored.isValid() && stored.canConvert<QStringList>()) {
        for (const QString& text : stored.toStringList())
            keep(text);
        return;
    }
    bool migrated = false;
    for (int i = 1; i <= MAX_FAVOURITES; ++i) {
        const QVariant old = settings().value(oldFavouritesGroup + QString::number(i));
        if (old.isValid()) {
            keep(old.toString());
            migrated = true;
        }
    }
    // chopped(1) drops the trailing slash, which the numbered keys need but the group name does
    // not.
    if (migrated)
        settings().removeGroup(oldFavouritesGroup.chopped(1), false);
}

void FixtureLibraryTreeModel::saveFavourites()
{
    QStringList texts;
    texts.reserve(qsizetype(m_favourites.size()));
    for (FixtureModelKey key : m_favourites)
        texts.append(key.toString());
    settings().setValue(favouritesKey, texts);
}

void FixtureLibraryTreeModel::rebuild()
{
    beginResetModel();
    root()->removeChildren();
    // The map points at the rows just removed, so it must be emptied before the loop looks
    // anything up.
    m_manufacturers.clear();
    for (const FixtureLibraryEntry* entry : library()->entries()) {
        const FixtureModel& model = entry->current().model;
        // Types of this class go under manufacturer 0, whatever manufacturer their key names.
        const uint16_t manufacturerId =
            model.spec.modelClass == ModelClassKvessa ? uint16_t(0) : entry->key.manufacturerId();
        auto found = m_manufacturers.find(manufacturerId);
        // A manufacturer gets its row with its first entry, so none stands without a type below
        // it.
        if (found == m_manufacturers.end()) {
            const QString name = manufacturerId == GENERIC_DALI_MANUFACTURER ? tr("Generic DALI")
                                                                             : library()->manufacturerName(manufacturerId);
            found = m_manufacturers.emplace(manufacturerId, new ManufacturerTreeModelItem(root(), manufacturerId, name))
                        .first;
        }
        FixtureTreeModelItem::Fields fields = FixtureTreeModelItem::fieldsOf(model);
        // The entry's key replaces the one fieldsOf took from the model, so favourites are matched
        // by the key the library uses.
        fields.key = entry->key;
        fields.uuid = entry->uuid;
        fields.librarySource = library()->librarySourceOf(entry->key);
        new FixtureTreeModelItem(found->second, model.spec.name, fields);
    }
    endResetModel();
}

QModelIndex FixtureLibraryTreeModel::manufacturerIndex(uint16_t manufacturerId) const
{
    const auto found = m_manufacturers.find(manufacturerId);
    if (found == m_manufacturers.end())
        return {};
    // QObject is the item's first base and TreeModelItem the second, so their addresses differ.
    // createIndex stores a bare void pointer; without the cast it would hold the QObject address,
    // wrong for code that reads it back as a TreeModelItem.
    return createIndex(found->second->row(), 0, static_cast<TreeModelItem*>(found->second));
}

QVariant FixtureLibraryTreeModel::data(const QModelIndex& index, int role) const
{
    if (role != FixtureLibraryRole::FavouriteRole)
        return TreeModel::data(index, role);
    const QVariant key = index.data(FixtureLibraryRole::FixtureModelKeyRole);
    // A row that gives no key is no favourite.
    if (!key.isValid())
        return false;
    return std::find(m_favourites.begin(), m_favourites.end(), key.value<FixtureModelKey>()) != m_favourites.end();
}

bool FixtureLibraryTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != FixtureLibraryRole::FavouriteRole || !index.isValid())
        return TreeModel::setData(index, value, role);
    const QVariant keyValue = index.data(FixtureLibraryRole::FixtureModelKeyRole);
    if (!keyValue.isValid())
        return TreeModel::setData(index, value, role);
    const FixtureModelKey key = keyValue.value<FixtureModelKey>();
    if (value.toBool()) {
        // A favourite marked again stays where it is rather than filling a second place.
        if (std::find(m_favourites.begin(), m_favourites.end(), key) != m_favourites.end())
            return true;
        // With 50 stored, a new one pushes out the first, which is the oldest, and the size is 50
        // again.
        if (m_favourites.size() == size_t(MAX_FAVOURITES))
            m_favourites.erase(m_favourites.begin());
        m_favourites.push_back(key);
    } else {
        std::erase_if(m_favourites, [key](FixtureModelKey stored) { return removes(key, stored); });
    }
    return true;
}

QStringList FixtureLibraryTreeModel::mimeTypes() const
{
    return {QLatin1String(ZelvoMimeTypes::FixtureTypeKey)};
}

QMimeData* FixtureLibraryTreeModel::mimeData(const QModelIndexList& indexes) const
{
    return fixtureTypeKeyMimeData(indexes);
}
