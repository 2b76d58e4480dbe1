/*
 * Holds the fixture types gathered from several sources and finds them by key, UUID or RDM key.
 * Entries live in m_entries, and two indexes point into it, so inserting, removing and re-keying
 * go through helpers that keep the three in step. An entry has at most one version per source.
 * activateProject() adds the project's types and then hands out model ids to custom fixtures and
 * aliases; deactivateProject() takes both back. Both finish by rebuilding the library model.
 */
#include "fixture_library/fixture_library.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QDir>

#include "archive/typed_access.h"
#include "fixture_library/annotated_message_handler.h"
#include "fixture_library/fixture_library_model.h"

namespace {

// These two manufacturers get their model ids per project, from the pools that poolFor() returns.
constexpr uint16_t CUSTOM_FIXTURE_MANUFACTURER = FixtureModelKey::CUSTOM_MANUFACTURER;
constexpr uint16_t ALIAS_MANUFACTURER = 800;

} // namespace

namespace {

// The answer for an unknown type: no key and no UUID (a new spec is given a fresh UUID).
FixtureModelSpec unknownSpec()
{
    FixtureModelSpec spec;
    spec.uuid = QUuid();
    return spec;
}

} // namespace

QString displayName(const FixtureModelSpec& spec, bool withLegacyMark)
{
    if (spec.legacy && withLegacyMark)
        return spec.name + QLatin1String(FixtureModelSpec::LEGACY_SUFFIX);
    return spec.name;
}

// The folder is "fixtures" under the system and downloads roots but "Fixtures" under the user
// root; on a case-sensitive file system the difference counts.
FixtureLibrary::FixtureLibrary(const QString& systemFolder, const QString& userFolder, const QString& downloadsFolder)
    : m_systemFixturesFolder(systemFolder + QStringLiteral("/fixtures"))
    , m_userFixturesFolder(userFolder + QStringLiteral("/Fixtures"))
    , m_downloadFixturesFolder(downloadsFolder + QStringLiteral("/fixtures"))
    , m_aliasesFolder(userFolder + QStringLiteral("/Aliases"))
    , m_model(std::make_unique<FixtureLibraryModel>(this))
{
    QDir user(userFolder);
    user.mkpath(QStringLiteral("Fixtures"));
    user.mkpath(QStringLiteral("Gobos"));
}

// Defined where FixtureLibraryModel is a complete type, which the owning pointer needs to delete
// it.
FixtureLibrary::~FixtureLibrary() = default;

// Takes ownership and destroys the previous model. The argument must not be null, because the
// project steps call m_model without a test.
void FixtureLibrary::setLibraryModel(std::unique_ptr<FixtureLibraryModel> model)
{
    m_model = std::move(model);
}

// --- Entries --------------------------------------------------------------------------

FixtureLibraryEntry* FixtureLibrary::findEntryByKey(const FixtureModelKey& key) const
{
    // Entries that still wait for a model id can share a manufacturer-only key; the lookup then
    // returns just one of them.
    const auto found = m_entriesByKey.find(key.value());
    return found == m_entriesByKey.end() ? nullptr : found->second;
}

FixtureLibraryEntry* FixtureLibrary::findEntryByUuid(const QUuid& uuid) const
{
    const auto found = m_entriesByUuid.find(uuid);
    return found == m_entriesByUuid.end() ? nullptr : found->second;
}

// The UUID decides whenever there is one. The key is not tried as a second choice, since the key
// of such a type can change from project to project.
FixtureLibraryEntry* FixtureLibrary::findEntryFor(const FixtureModelSpec& spec) const
{
    return spec.uuid.isNull() ? findEntryByKey(spec.key) : findEntryByUuid(spec.uuid);
}

void FixtureLibrary::insertEntry(FixtureLibraryEntry entry)
{
    // The indexes store the address of the list element, so entries must stay in a container that
    // never moves them. From here on only the stored entry may be read, as the argument has been
    // moved from.
    FixtureLibraryEntry& stored = m_entries.emplace_back(std::move(entry));
    m_entriesByKey.emplace(stored.key.value(), &stored);
    m_entriesByUuid.emplace(stored.uuid, &stored);
}

// Changes the key of an entry together with its place in the key index. Writing entry.key directly
// would leave the index pointing from the old key.
void FixtureLibrary::reKey(FixtureLibraryEntry& entry, const FixtureModelKey& key)
{
    auto [first, last] = m_entriesByKey.equal_range(entry.key.value());
    for (auto it = first; it != last; ++it) {
        // Compared by address because other entries may have the same key; erasing by key alone
        // would drop those too.
        if (it->second == &entry) {
            m_entriesByKey.erase(it);
            break;
        }
    }
    // Only after the old index row is gone, since that row is found through the old key.
    entry.key = key;
    m_entriesByKey.emplace(key.value(), &entry);
}

// Takes the entry out of both indexes first, while its key and UUID can still be read. The
// reference is dangling once this returns.
void FixtureLibrary::removeEntry(FixtureLibraryEntry& entry)
{
    const auto eraseFrom = [&entry](auto& index, const auto& value) {
        auto [first, last] = index.equal_range(value);
        for (auto it = first; it != last; ++it) {
            if (it->second == &entry) {
                index.erase(it);
                return;
            }
        }
    };
    eraseFrom(m_entriesByKey, entry.key.value());
    eraseFrom(m_entriesByUuid, entry.uuid);
    m_entries.remove_if([&entry](const FixtureLibraryEntry& e) { return &e == &entry; });
}

// --- Lookups ----------------------------------------------------------------------------

const FixtureModel* FixtureLibrary::findFixtureModel(const FixtureModelKey& key) const
{
    const FixtureLibraryEntry* entry = findEntryByKey(key);
    return entry ? &entry->current().model : nullptr;
}

const FixtureModel* FixtureLibrary::findFixtureModelByUuid(const QUuid& uuid) const
{
    const FixtureLibraryEntry* entry = findEntryByUuid(uuid);
    return entry ? &entry->current().model : nullptr;
}

const FixtureModel* FixtureLibrary::findFixtureModelByKey(const GlobalFixtureModelKey& key) const
{
    // The global key holds either a model key or a UUID, so whatever is not a model key is read as
    // a UUID.
    if (const auto* modelKey = std::get_if<FixtureModelKey>(&key))
        return findFixtureModel(*modelKey);
    return findFixtureModelByUuid(std::get<QUuid>(key));
}

FixtureModelSpec FixtureLibrary::fixtureModelInfo(const FixtureModelKey& key) const
{
    const FixtureModel* model = findFixtureModel(key);
    return model ? model->spec : unknownSpec();
}

FixtureModelSpec FixtureLibrary::modelInfoForRdmKey(const RdmKey& rdmKey) const
{
    const auto found = m_rdmMap.find(rdmKey);
    if (found == m_rdmMap.end())
        return unknownSpec();
    const FixtureModel* model = findFixtureModelByKey(found->second);
    // A mapping can outlive its type, because removing an entry leaves m_rdmMap alone; the model
    // is therefore tested as well.
    return model ? model->spec : unknownSpec();
}

const FixtureLibraryTypes::Manufacturer* FixtureLibrary::manufacturer(uint16_t id) const
{
    const auto found = m_manufacturers.find(id);
    return found == m_manufacturers.end() ? nullptr : &found->second;
}

QString FixtureLibrary::manufacturerName(uint16_t id) const
{
    if (const FixtureLibraryTypes::Manufacturer* known = manufacturer(id))
        return known->name;
    return QStringLiteral("Unknown manufacturer (Id %1)").arg(id);
}

// Tries the mapped fixture type first and then the ESTA id. A mapped type whose key is not set
// falls through to the second step, and an empty string means that neither knew the manufacturer.
QString FixtureLibrary::manufacturerNameForRdmKey(const RdmKey& rdmKey) const
{
    const auto mapped = m_rdmMap.find(rdmKey);
    if (mapped != m_rdmMap.end()) {
        const FixtureModel* model = findFixtureModelByKey(mapped->second);
        if (model && model->spec.key.isSet())
            return manufacturerName(model->spec.key.manufacturerId());
    }
    const auto byEsta = m_manufacturersByEstaId.find(rdmKey.manufacturerId);
    if (byEsta != m_manufacturersByEstaId.end())
        return manufacturerName(byEsta->second);
    return QString();
}

QString FixtureLibrary::filePath(const FixtureModelKey& key) const
{
    const FixtureLibraryEntry* entry = findEntryByKey(key);
    if (!entry)
        return QString();
    // The first version from one of the four listed sources wins. Project versions are passed
    // over, as they are stored with an empty path.
    for (const auto& [source, version] : entry->versions) {
        if (source == LibrarySource::Alias || source == LibrarySource::CustomFixture
            || source == LibrarySource::Downloaded || source == LibrarySource::SystemFolder)
            return version.path;
    }
    return QString();
}

int FixtureLibrary::sourceOf(const FixtureModelKey& key) const
{
    const FixtureLibraryEntry* entry = findEntryByKey(key);
    // Reading begin() without a test relies on the rule that an entry has at least one version: it
    // is created with one, and deactivateProject() removes it when the last is gone.
    return entry ? int(entry->versions.begin()->first) : -1;
}

int FixtureLibrary::librarySourceOf(const FixtureModelKey& key) const
{
    const FixtureLibraryEntry* entry = findEntryByKey(key);
    if (!entry)
        return -1;
    // Steps over Project and whatever sorts before it. A type known only from the project thus
    // gives -1, although sourceOf() reports a source for it.
    const auto above = entry->versions.upper_bound(LibrarySource::Project);
    return above == entry->versions.end() ? -1 : int(above->first);
}

bool FixtureLibrary::contains(const FixtureModelKey& key) const
{
    return findEntryByKey(key) != nullptr;
}

std::vector<const FixtureLibraryEntry*> FixtureLibrary::entries() const
{
    std::vector<const FixtureLibraryEntry*> result;
    result.reserve(m_entriesByKey.size());
    for (const auto& [key, entry] : m_entriesByKey)
        result.push_back(entry);
    return result;
}

uint16_t FixtureLibrary::functionId(const QString& name) const
{
    return FixtureLibraryParser::functionIdByName(name, m_functionIds);
}

// --- Primitives ---------------------------------------------------------------------------

void FixtureLibrary::addFixtureModel(const FixtureModel& model, LibrarySource source, const QString& path)
{
    if (FixtureLibraryEntry* entry = findEntryFor(model.spec)) {
        // A version from the same source is overwritten, while those of other sources stay. The
        // entry keeps the key and UUID it was created with.
        entry->versions.insert_or_assign(source, FixtureLibraryVersion{model, path});
    } else {
        FixtureLibraryEntry created;
        created.key = model.spec.key;
        created.uuid = model.spec.uuid;
        created.versions.emplace(source, FixtureLibraryVersion{model, path});
        insertEntry(std::move(created));
    }
    // Done for new and for known types, since a further version may bring RDM keys of its own.
    registerRdmKeys(model.spec);
}

// Exchanges the version of one source and nothing else. A model without elements, an unknown type
// or a source the entry does not have leaves the library unchanged, without a message.
void FixtureLibrary::replaceFixtureModel(const FixtureModel& model, LibrarySource source, const QString& path)
{
    if (model.elements.empty())
        return;
    FixtureLibraryEntry* entry = findEntryFor(model.spec);
    if (!entry)
        return;
    const auto stored = entry->versions.find(source);
    if (stored == entry->versions.end())
        return;
    // Must be read before the assignment below overwrites it.
    const FixtureModelKey storedKey = stored->second.model.spec.key;
    stored->second.model = model;
    stored->second.path = path;
    // For a type with a UUID the model id may have been handed out for this project. If the stored
    // key has model id 5 and the new model brings another key, the version keeps 5 and still
    // agrees with what the project uses.
    if (!model.spec.uuid.isNull() && storedKey != model.spec.key)
        stored->second.model.spec.key = storedKey;
}

void FixtureLibrary::addOrReplaceFixtureModel(const FixtureModel& model, LibrarySource source, const QString& path)
{
    const FixtureLibraryEntry* entry = findEntryFor(model.spec);
    if (entry && entry->versions.contains(source))
        replaceFixtureModel(model, source, path);
    else
        addFixtureModel(model, source, path);
}

void FixtureLibrary::registerRdmKeys(const FixtureModelSpec& spec)
{
    // Points to the UUID when there is one, so the mapping survives a change of the key.
    const GlobalFixtureModelKey target = spec.uuid.isNull() ? GlobalFixtureModelKey(spec.key)
                                                            : GlobalFixtureModelKey(spec.uuid);
    for (const RdmKey& rdmKey : spec.rdmKeys)
        m_rdmMap.try_emplace(rdmKey, target);
}

// Adds a manufacturer or updates the one with the same id, and keeps the ESTA index in step with
// the change.
void FixtureLibrary::addManufacturer(const FixtureLibraryTypes::Manufacturer& manufacturer)
{
    auto [stored, inserted] = m_manufacturers.try_emplace(manufacturer.id, manufacturer);
    if (inserted) {
        m_manufacturersByEstaId.emplace(manufacturer.estaId, manufacturer.id);
        return;
    }
    if (stored->second == manufacturer)
        return;
    // Uses the old ESTA id, so it has to run before that is overwritten. If manufacturer 7 changes
    // from ESTA id 100 to 200, the row 100 to 7 goes and 200 to 7 is added, while others listed
    // under 100 stay.
    auto [first, last] = m_manufacturersByEstaId.equal_range(stored->second.estaId);
    for (auto it = first; it != last; ++it) {
        if (it->second == manufacturer.id) {
            m_manufacturersByEstaId.erase(it);
            break;
        }
    }
    stored->second.estaId = manufacturer.estaId;
    stored->second.name = manufacturer.name;
    m_manufacturersByEstaId.emplace(manufacturer.estaId, manufacturer.id);
}

// --- Project steps ------------------------------------------------------------------------

ModelIdPool* FixtureLibrary::poolFor(uint16_t manufacturerId)
{
    // Null tells the caller that the manufacturer's keys are fixed and take no id from a pool. The
    // pools remain members of the library.
    if (manufacturerId == CUSTOM_FIXTURE_MANUFACTURER)
        return &m_customFixtureIds;
    if (manufacturerId == ALIAS_MANUFACTURER)
        return &m_aliasIds;
    return nullptr;
}

// Rewrites the function ids of a project model to library ids. The two numberings are separate, so
// functions are matched by name.
void FixtureLibrary::mapProjectFunctions(FixtureModel& model)
{
    const auto libraryIdOf = [this](uint32_t projectId) -> std::optional<uint32_t> {
        const Archive::ConstObjectPtr<Function> function = Archive::getCurrent<Function>(projectId);
        if (!function)
            return std::nullopt;
        for (size_t i = 0; i < m_functions.size(); ++i) {
            if (m_functions[i].name == function->name)
                return uint32_t(i);
        }
        // An id is the index in m_functions, so a function missing from a list of 40 is appended
        // with id 40. Removing or reordering functions would break the ids already stored in
        // models.
        m_functions.push_back(Function(function->name, function->category));
        return uint32_t(m_functions.size() - 1);
    };

    for (FixtureModelElement& element : model.elements) {
        // The parameters are moved out first because old and new ids can overlap: with 3 becoming
        // 5 and 5 becoming 9, changing them in place would collide. The clear() puts the
        // moved-from map into a known state.
        std::map<uint32_t, Parameter> projectParameters = std::move(element.parameters);
        element.parameters.clear();
        for (auto& [projectId, parameter] : projectParameters) {
            const std::optional<uint32_t> libraryId = libraryIdOf(projectId);
            if (!libraryId) {
                // The project names a function it does not hold; keeping the number would
                // give the parameter an unrelated library function.
                qWarning("Fixture type %s: parameter of unknown function %u dropped",
                         qUtf8Printable(model.spec.name), projectId);
                continue;
            }
            // If two project functions lead to the same library function, the one with the lower
            // project id is kept, as the map is walked in ascending order.
            element.parameters.try_emplace(*libraryId, std::move(parameter));
        }
    }
    for (HueTable& table : model.hueTables) {
        if (const std::optional<uint32_t> libraryId = libraryIdOf(table.functionId))
            table.functionId = *libraryId;
    }
}

// Adds the project's fixture types as Project versions. The ids that the project already uses are
// taken from the pools in this loop, before assignModelIds() gives free ones to the remaining
// types.
void FixtureLibrary::activateProject(AnnotatedMessageHandler* handler)
{
    auto it = Archive::iterate<FixtureModel>();
    while (it.advance()) {
        const FixtureModel& projectModel = *it.current();
        // A type whose key the library already has gets no project version.
        if (contains(projectModel.spec.key))
            continue;
        // Function ids are changed next, which must not touch the object held by the project.
        FixtureModel copy = projectModel;
        mapProjectFunctions(copy);

        const uint16_t manufacturerId = copy.spec.key.manufacturerId();
        if (ModelIdPool* pool = poolFor(manufacturerId)) {
            if (!copy.spec.uuid.isNull()) {
                // The library may know this UUID under a key without a model id. It takes over the
                // key saved in the project, so that lookups by that key find it.
                if (FixtureLibraryEntry* entry = findEntryByUuid(copy.spec.uuid))
                    reKey(*entry, copy.spec.key);
            }
            pool->take(copy.spec.key.modelId());
        }

        const FixtureLibraryEntry* entry = findEntryFor(copy.spec);
        if (entry && entry->versions.contains(LibrarySource::Project))
            replaceFixtureModel(copy, LibrarySource::Project, QString());
        else
            addFixtureModel(copy, LibrarySource::Project, QString());
        // Remembered so that deactivateProject() can find these versions again.
        m_projectKeys.push_back(copy.spec.key);
    }
    // Must follow the loop: an id handed out earlier could be one that a later project type
    // already carries.
    assignModelIds(handler);
    m_model->rebuild();
}

// Gives a model id to each entry that has a UUID and a pool but no valid key yet. The handler may
// be null; a type that gets no id is then only logged, and the rest are still served.
void FixtureLibrary::assignModelIds(AnnotatedMessageHandler* handler)
{
    std::vector<FixtureLibraryEntry*> waiting;
    for (const auto& [uuid, entry] : m_entriesByUuid) {
        if (uuid.isNull() || entry->key.isValid())
            continue;
        if (poolFor(entry->key.manufacturerId()))
            waiting.push_back(entry);
    }
    for (FixtureLibraryEntry* entry : waiting) {
        const uint16_t manufacturerId = entry->key.manufacturerId();
        // The pool is not tested for null because the list holds only entries whose manufacturer
        // has one.
        const int modelId = poolFor(manufacturerId)->take(ModelIdPool::ANY_ID);
        if (modelId < 0) {
            // The key's model field is full: the type stays without a key for this project.
            const QString message = QCoreApplication::translate("FixtureLibrary",
                                                                "No model id left for custom fixture or alias %1")
                                        .arg(entry->current().model.spec.name);
            qWarning("%s", qUtf8Printable(message));
            if (handler)
                handler->reportAnnotated(message,
                                         QVariant::fromValue(LoadErrorLocation{false, entry->current().path}));
            continue;
        }
        const FixtureModelKey key(manufacturerId, uint32_t(modelId), 0);
        for (auto& [source, version] : entry->versions) {
            // Only these two sources take the new key; other versions keep the key they came with.
            if (source == LibrarySource::Alias || source == LibrarySource::CustomFixture)
                version.model.spec.key = key;
        }
        // Brings the entry and the key index in line with the versions changed above.
        reKey(*entry, key);
    }
}

void FixtureLibrary::deactivateProject()
{
    // Comes first, while the project's entries and keys are still in place; the steps below
    // withdraw them.
    m_model->saveFavourites();

    for (const FixtureModelKey& key : m_projectKeys) {
        auto [first, last] = m_entriesByKey.equal_range(key.value());
        for (auto it = first; it != last; ++it) {
            FixtureLibraryEntry& entry = *it->second;
            // Several entries can share a key, so the search goes on until one really had a
            // Project version.
            if (entry.versions.erase(LibrarySource::Project) == 0)
                continue;
            // An entry must not stay without versions, because sourceOf() reads the first one
            // unchecked.
            if (entry.versions.empty())
                removeEntry(entry);
            // Needed after a removal: the entry and the iterator pointing to its index row are no
            // longer valid.
            break;
        }
    }
    m_projectKeys.clear();

    // Only custom fixtures and aliases get their ids per project; types of other
    // manufacturers keep their keys and stay reachable by key.
    std::vector<FixtureLibraryEntry*> reset;
    for (const auto& [uuid, entry] : m_entriesByUuid) {
        // Types without a UUID are left out, as the key is all they can be found by.
        if (!uuid.isNull() && poolFor(entry->key.manufacturerId()))
            reset.push_back(entry);
    }
    for (FixtureLibraryEntry* entry : reset) {
        for (auto& [source, version] : entry->versions) {
            if (source == LibrarySource::Alias || source == LibrarySource::CustomFixture)
                version.model.spec.key = FixtureModelKey::customManufacturerKey();
        }
        // Works on a copy, since reKey() needs the old key in the entry to find its index row. The
        // manufacturer part stays, so the next activation picks the same pool again and sees a key
        // without a model id.
        FixtureModelKey key = entry->key;
        key.makeManufacturerOnly();
        reKey(*entry, key);
    }

    // Every id is free again for the next project, now that the entries have given up theirs.
    m_customFixtureIds.clear();
    m_aliasIds.clear();
    m_model->rebuild();
}
