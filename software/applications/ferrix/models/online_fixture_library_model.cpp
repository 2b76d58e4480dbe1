#include "models/online_fixture_library_model.h"

#include "fixture_library/fixture_index.h"
#include "fixture_library/fixture_library.h"
#include "fixture_library/online_fixture_library.h"

namespace online_fixture_library_model_detail {

constexpr uint16_t UNKNOWN_REVISION = 0xFFFF;

void setCheckState(TreeModelItem* item, uint state)
{
    item->setData(0, Qt::CheckStateRole, int(state));
}

// Whether the online definition should replace the local one. The local type keeps its
// definition revision in the personality field of its description.
bool isNewer(uint16_t localRevision, uint16_t localGenerator, int64_t revision, int64_t generator)
{
    if (localRevision == UNKNOWN_REVISION || localGenerator == UNKNOWN_REVISION)
        return true;
    if (revision > localRevision && generator >= localGenerator)
        return true;
    return revision == localRevision && generator > localGenerator;
}

} // namespace online_fixture_library_model_detail

OnlineLibraryTreeModelItem::OnlineLibraryTreeModelItem(TreeModelItem* parent, const QString& name,
                                                       const Fields& fields, const QString& modeName,
                                                       bool updateAvailable)
    : FixtureTreeModelItem(parent, name, fields), m_modeName(modeName), m_updateAvailable(updateAvailable)
{
}

OnlineLibraryTreeModelItem::~OnlineLibraryTreeModelItem() = default;

QVariant OnlineLibraryTreeModelItem::data(int column, int role) const
{
    switch (role) {
    case FixtureLibraryRole::ItemTypeRole:
        return m_updateAvailable;
    case FixtureLibraryRole::FavouriteRole:
        return m_modeName;
    default:
        return FixtureTreeModelItem::data(column, role);
    }
}

OnlineFixtureLibraryModel::OnlineFixtureLibraryModel(FixtureLibrary* library, OnlineFixtureLibrary* online,
                                                     QObject* parent)
    : TreeModel(parent), m_library(library), m_online(online)
{
    registerFixtureLibraryMetaTypes();
    build();
}

OnlineFixtureLibraryModel::~OnlineFixtureLibraryModel() = default;

int OnlineFixtureLibraryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() && parent.column() != 0 ? 0 : COLUMN_COUNT;
}

QVariant OnlineFixtureLibraryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || section < 0 || section >= COLUMN_COUNT)
        return TreeModel::headerData(section, orientation, role);
    switch (section) {
    case FixturesColumn:
        return tr("Fixtures");
    case FileNameColumn:
        return tr("File Name");
    default:
        return tr("Update Available");
    }
}

Qt::ItemFlags OnlineFixtureLibraryModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == FixturesColumn)
        return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsAutoTristate;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void OnlineFixtureLibraryModel::build()
{
    using namespace online_fixture_library_model_detail;
    beginResetModel();
    root()->removeChildren();
    m_manufacturers.clear();
    for (const FixtureIndexRow& row : m_online->fixtures()) {
        const FixtureModelKey key((row.manufacturerId & FixtureModelKey::MANUFACTURER_MASK) |
                                  (row.modelId & FixtureModelKey::MODEL_MASK) << FixtureModelKey::MODEL_SHIFT |
                                  row.modeId << FixtureModelKey::MODE_SHIFT);
        QString updateText;
        bool update = false;
        if (m_library->contains(key)) {
            const FixtureModelSpec local = m_library->fixtureModelInfo(key);
            update = isNewer(local.personality, local.generator, row.revision, row.generatorRevision);
            updateText = update ? tr("Local*") : tr("Local");
        }
        addRow(row, key, updateText, update);
    }
    endResetModel();
}

void OnlineFixtureLibraryModel::addRow(const FixtureIndexRow& row, const FixtureModelKey& key,
                                       const QString& updateText, bool update)
{
    using namespace online_fixture_library_model_detail;
    const auto manufacturerId = uint16_t(row.manufacturerId);
    auto found = m_manufacturers.find(manufacturerId);
    if (found == m_manufacturers.end()) {
        auto* manufacturer =
            new ManufacturerTreeModelItem(root(), manufacturerId, m_library->manufacturerName(manufacturerId));
        setCheckState(manufacturer, 0);
        found = m_manufacturers.emplace(manufacturerId, manufacturer).first;
    }
    TreeModelItem* parent = found->second;
    bool underModelRow = false;
    for (int i = 0; i < parent->childCount(); ++i) {
        auto* child = static_cast<OnlineLibraryTreeModelItem*>(parent->child(i));
        if (child->fields().key.modelId() != key.modelId())
            continue;
        if (child->childCount() == 0) {
            // The model's first mode becomes a mode row under it.
            FixtureTreeModelItem::Fields fields = child->fields();
            fields.modelClass = FixModelClass(row.modelClass);
            auto* mode = new OnlineLibraryTreeModelItem(child, child->modeName(), fields, child->modeName(),
                                                        child->updateAvailable());
            mode->setData(FileNameColumn, Qt::DisplayRole, child->TreeModelItem::data(FileNameColumn, Qt::DisplayRole));
            mode->setData(UpdateColumn, Qt::DisplayRole, child->TreeModelItem::data(UpdateColumn, Qt::DisplayRole));
            setCheckState(mode, 0);
            QString name = row.name;
            if (!row.modeName.isEmpty())
                name.remove(row.modeName, Qt::CaseSensitive);
            child->setDisplayText(name.trimmed());
            child->setData(FileNameColumn, Qt::DisplayRole, QString());
            child->setData(UpdateColumn, Qt::DisplayRole, QString());
            child->setUpdateAvailable(false);
            setCheckState(child, 0);
        }
        parent = child;
        underModelRow = true;
        break;
    }
    FixtureTreeModelItem::Fields fields;
    fields.key = key;
    fields.modelClass = FixModelClass(row.modelClass);
    fields.uuid = QUuid();
    fields.librarySource = 0;
    auto* item = new OnlineLibraryTreeModelItem(parent, underModelRow ? row.modeName : row.name, fields, row.modeName,
                                                update);
    item->setData(FileNameColumn, Qt::DisplayRole, row.fileName);
    item->setData(UpdateColumn, Qt::DisplayRole, updateText);
    setCheckState(item, 0);
}

QModelIndex OnlineFixtureLibraryModel::indexOfItem(TreeModelItem* item, int column) const
{
    if (!item || item == const_cast<OnlineFixtureLibraryModel*>(this)->root())
        return {};
    return createIndex(item->row(), column, item);
}

uint OnlineFixtureLibraryModel::checkStateOf(const TreeModelItem* item)
{
    return item->data(0, Qt::CheckStateRole).toUInt();
}

bool OnlineFixtureLibraryModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    using namespace online_fixture_library_model_detail;
    if (role != Qt::CheckStateRole || index.column() != FixturesColumn ||
        !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    auto* item = static_cast<TreeModelItem*>(index.internalPointer());
    const uint state = value.toUInt();
    setCheckState(item, state);
    if (item->childCount() > 0) {
        checkChildren(item, state);
        updateAncestors(item);
    } else {
        emit dataChanged(index, index, {Qt::CheckStateRole});
        updateAncestors(item->parent());
    }
    updateAllItemsState(state);
    return true;
}

void OnlineFixtureLibraryModel::checkChildren(TreeModelItem* item, uint state)
{
    using namespace online_fixture_library_model_detail;
    for (int i = 0; i < item->childCount(); ++i) {
        TreeModelItem* child = item->child(i);
        setCheckState(child, state);
        if (child->childCount() > 0)
            checkChildren(child, state);
    }
    emit dataChanged(indexOfItem(item->child(0)), indexOfItem(item->child(item->childCount() - 1)),
                     {Qt::CheckStateRole});
}

void OnlineFixtureLibraryModel::updateAncestors(TreeModelItem* item)
{
    using namespace online_fixture_library_model_detail;
    for (; item && item != root(); item = item->parent()) {
        bool allChecked = true;
        bool anyChecked = false;
        for (int i = 0; i < item->childCount(); ++i) {
            const uint childState = checkStateOf(item->child(i));
            allChecked = allChecked && childState == 2;
            anyChecked = anyChecked || childState == 1 || childState == 2;
        }
        setCheckState(item, allChecked ? 2 : anyChecked ? 1 : 0);
        const QModelIndex at = indexOfItem(item);
        emit dataChanged(at, at, {Qt::CheckStateRole});
    }
}

void OnlineFixtureLibraryModel::updateAllItemsState(uint state)
{
    uint next = m_allItemsCheckState;
    if (m_allItemsCheckState == 2 && state == 0) {
        next = 1;
    } else if (m_allItemsCheckState == 0 && state == 2) {
        next = 1;
    } else if (m_allItemsCheckState == 1) {
        bool allChecked = true;
        bool noneChecked = true;
        for (const auto& [id, manufacturer] : m_manufacturers) {
            const uint manufacturerState = checkStateOf(manufacturer);
            allChecked = allChecked && manufacturerState == 2;
            noneChecked = noneChecked && manufacturerState == 0;
        }
        if (noneChecked)
            next = 0;
        else if (allChecked)
            next = 2;
    }
    if (next == m_allItemsCheckState)
        return;
    m_allItemsCheckState = next;
    emit allItemsCheckedStateChanged(next);
}

void OnlineFixtureLibraryModel::setAllItemsCheckState(uint state)
{
    m_allItemsCheckState = state;
    for (const auto& [id, manufacturer] : m_manufacturers)
        setData(indexOfItem(manufacturer), state, Qt::CheckStateRole);
}
