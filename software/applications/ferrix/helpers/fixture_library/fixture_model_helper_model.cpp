#include "helpers/fixture_library/fixture_model_helper_model.h"

#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <QtCore/QVariant>

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "fixture_library/fixture_library.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "models/fixture_library_items.h"
#include "output/fixture_model.h"

namespace fixture_model_helper_model_detail {

// The generic types that a first new project starts with, as far as the library has them.
constexpr uint32_t DEFAULT_KEYS[] = {
    0x00028000, 0x80058000, 0x80060000, 0x80088000, 0x000D0000, 0x002E0000, 0x00068000, 0x00458000, 0x00468000,
};

// Usage kind of fixture types (their array).
constexpr int32_t FIXTURE_MODEL_KIND = 34;

QString trimmedGroup(QString group)
{
    while (group.endsWith(QLatin1Char('/')))
        group.chop(1);
    return group;
}

} // namespace fixture_model_helper_model_detail

QString globalFixtureModelKeyToString(const GlobalFixtureModelKey& key)
{
    if (const auto* modelKey = std::get_if<FixtureModelKey>(&key))
        return modelKey->toString();
    return std::get<QUuid>(key).toString(QUuid::WithBraces);
}

std::optional<GlobalFixtureModelKey> fixtureKeyOfIndex(const QModelIndex& index)
{
    if (!index.isValid())
        return std::nullopt;
    const QVariant keyValue = index.data(FixtureLibraryRole::FixtureModelKeyRole);
    if (keyValue.canConvert<FixtureModelKey>()) {
        const auto key = keyValue.value<FixtureModelKey>();
        if (key.isValid())
            return GlobalFixtureModelKey(key);
    }
    const auto uuid = index.data(FixtureLibraryRole::UuidRole).value<QUuid>();
    if (!uuid.isNull())
        return GlobalFixtureModelKey(uuid);
    return std::nullopt;
}

FixtureModelHelperModel::FixtureModelHelperModel(const FixtureLibrary* library, QObject* parent)
    : QAbstractListModel(parent), m_library(library)
{
    // The key travels in the rows' data under its own name.
    static const bool registered = [] {
        registerFixtureLibraryTypes();
        return true;
    }();
    Q_UNUSED(registered);
}

FixtureModelHelperModel::~FixtureModelHelperModel() = default;

int FixtureModelHelperModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    int rows = 0;
    for (const auto& [key, flags] : m_entries) {
        if (!(flags & Removed))
            ++rows;
    }
    return rows;
}

std::map<GlobalFixtureModelKey, uint32_t>::const_iterator FixtureModelHelperModel::entryOfRow(int row) const
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->second & Removed)
            continue;
        if (row-- == 0)
            return it;
    }
    return m_entries.end();
}

QVariant FixtureModelHelperModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto entry = entryOfRow(index.row());
    if (entry == m_entries.end())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        if (const FixtureModel* model = findLibraryEntry(entry->first))
            return model->spec.name;
        return {};
    case KeyRole:
        return QVariant::fromValue(entry->first);
    case UsedRole:
        return bool(entry->second & Used);
    default:
        return {};
    }
}

const FixtureModel* FixtureModelHelperModel::findLibraryEntry(const GlobalFixtureModelKey& key) const
{
    if (!m_library)
        return nullptr;
    if (const auto* modelKey = std::get_if<FixtureModelKey>(&key))
        return m_library->findFixtureModel(*modelKey);
    return m_library->findFixtureModelByUuid(std::get<QUuid>(key));
}

void FixtureModelHelperModel::setSelected(const GlobalFixtureModelKey& key, bool select)
{
    const auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        if (!select)
            return;
        beginResetModel();
        m_entries.emplace(key, Added);
        endResetModel();
        return;
    }
    if (select) {
        beginResetModel();
        it->second &= ~uint32_t(Removed);
        endResetModel();
        return;
    }
    // A type the project uses stays selected.
    if (it->second & Used)
        return;
    beginResetModel();
    if (it->second & Added)
        m_entries.erase(it);
    else
        it->second |= Removed;
    endResetModel();
}

void FixtureModelHelperModel::selectKeys(const std::vector<FixtureModelKey>& keys)
{
    beginResetModel();
    for (const FixtureModelKey& key : keys) {
        const auto [it, inserted] = m_entries.emplace(GlobalFixtureModelKey(key), Added);
        if (!inserted)
            it->second &= ~uint32_t(Removed);
    }
    endResetModel();
}

bool FixtureModelHelperModel::isSelected(const GlobalFixtureModelKey& key) const
{
    const auto it = m_entries.find(key);
    return it != m_entries.end() && !(it->second & Removed);
}

bool FixtureModelHelperModel::isUsedInProject(const GlobalFixtureModelKey& key) const
{
    const auto it = m_entries.find(key);
    return it != m_entries.end() && (it->second & Used);
}

std::vector<GlobalFixtureModelKey> FixtureModelHelperModel::keysWithFlags(uint32_t mask) const
{
    std::vector<GlobalFixtureModelKey> keys;
    for (const auto& [key, flags] : m_entries) {
        if (flags & mask)
            keys.push_back(key);
    }
    return keys;
}

void FixtureModelHelperModel::clear()
{
    if (m_entries.empty())
        return;
    beginResetModel();
    m_entries.clear();
    endResetModel();
}

void FixtureModelHelperModel::loadFromProject()
{
    using namespace fixture_model_helper_model_detail;
    beginResetModel();
    m_entries.clear();
    for (auto it = Archive::iterate<FixtureModel>(); it.advance();) {
        const FixtureModelKey key = it->spec.key;
        auto [entry, inserted] = m_entries.emplace(GlobalFixtureModelKey(key), 0u);
        const int32_t id = UsageTracker::fixtureModelIdOfKey(key.value());
        if (id != -1 && UsageTracker::isUsed(FIXTURE_MODEL_KIND, id))
            entry->second |= Used;
    }
    endResetModel();
}

void FixtureModelHelperModel::loadFromSettings(const QString& group)
{
    using namespace fixture_model_helper_model_detail;
    beginResetModel();
    m_entries.clear();
    const QString name = trimmedGroup(group);
    VersionedSettings& settings = VersionedSettings::instance();
    const QStringList keys = settings.childKeys(name, VersionedSettings::OlderVersionsIfEmpty);
    for (const QString& settingsKey : keys) {
        // Listed as paths below the root: the group, a slash and the index.
        const QString text = settings.value(settingsKey, QVariant(), true).toString();
        if (text.startsWith(QLatin1Char('{'))) {
            const QUuid uuid(text);
            if (!uuid.isNull() && m_library && m_library->findFixtureModelByUuid(uuid))
                m_entries.emplace(GlobalFixtureModelKey(uuid), Added);
            continue;
        }
        FixtureModelKey key;
        if (key.fromString(text) && m_library && m_library->findFixtureModel(key))
            m_entries.emplace(GlobalFixtureModelKey(key), Added);
    }
    if (keys.isEmpty())
        insertDefaults();
    endResetModel();
}

void FixtureModelHelperModel::insertDefaults()
{
    using namespace fixture_model_helper_model_detail;
    for (const uint32_t value : DEFAULT_KEYS) {
        const FixtureModelKey key(value);
        if (m_library && m_library->findFixtureModel(key))
            m_entries.emplace(GlobalFixtureModelKey(key), Added);
    }
}

void FixtureModelHelperModel::selectDefaultFixtureModels()
{
    beginResetModel();
    insertDefaults();
    endResetModel();
}

void FixtureModelHelperModel::saveToSettings(const QString& group) const
{
    using namespace fixture_model_helper_model_detail;
    const QString name = trimmedGroup(group);
    VersionedSettings& settings = VersionedSettings::instance();
    settings.removeGroup(name, false);
    if (m_entries.empty()) {
        settings.setValue(name + QStringLiteral("/0"), QStringLiteral("None"));
        return;
    }
    int i = 0;
    for (const auto& [key, flags] : m_entries) {
        if (!(flags & Removed))
            settings.setValue(name + QLatin1Char('/') + QString::number(i), globalFixtureModelKeyToString(key));
        ++i;
    }
}
