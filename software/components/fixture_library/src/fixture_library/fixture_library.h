#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QtCore/QFileInfo>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include "fixture_library/fixture_library_parser.h"
#include "fixture_library/fixture_library_types.h"
#include "fixture_library/model_id_pool.h"
#include "output/fixture_model.h"
#include "output/function.h"

class AnnotatedMessageHandler;
class FixtureLibraryModel;
class QBuffer;
class QIODevice;

// One stored version of a fixture type and the file it was read from (empty for built-in
// data and project types).
struct FixtureLibraryVersion
{
    FixtureModel model;
    QString path;
};

// One fixture type as the library knows it, with one version per place it came from.
// The current version is the one of the lowest source; an entry always has one.
struct FixtureLibraryEntry
{
    const FixtureLibraryVersion& current() const { return versions.begin()->second; }

    FixtureModelKey key;
    QUuid uuid;
    std::map<LibrarySource, FixtureLibraryVersion> versions;
};

// The name of a fixture type as lists show it, with " (Legacy)" for legacy types when
// asked.
QString displayName(const FixtureModelSpec& spec, bool withLegacyMark);

// Every fixture type the application knows, with the manufacturers and functions that
// definitions refer to. Lookups answer with the version of the highest-priority source.
// Lives on the GUI thread; pointers returned by lookups stay valid until the library
// next changes.
class FixtureLibrary
{
public:
    // Where a load error arose: inside built-in or scrambled data (the type's name), or
    // in a readable file (its path).
    struct LoadErrorLocation
    {
        bool internal = false;
        QString location;
    };

    FixtureLibrary(const QString& systemFolder, const QString& userFolder, const QString& downloadsFolder);
    ~FixtureLibrary();

    FixtureLibrary(const FixtureLibrary&) = delete;
    FixtureLibrary& operator=(const FixtureLibrary&) = delete;

    // --- Lookups ---------------------------------------------------------------------
    const FixtureModel* findFixtureModel(const FixtureModelKey& key) const;
    const FixtureModel* findFixtureModelByUuid(const QUuid& uuid) const;
    const FixtureModel* findFixtureModelByKey(const GlobalFixtureModelKey& key) const;
    FixtureModelSpec fixtureModelInfo(const FixtureModelKey& key) const;
    FixtureModelSpec modelInfoForRdmKey(const RdmKey& rdmKey) const;
    QString manufacturerName(uint16_t id) const;
    QString manufacturerNameForRdmKey(const RdmKey& rdmKey) const;
    const FixtureLibraryTypes::Manufacturer* manufacturer(uint16_t id) const;
    QString filePath(const FixtureModelKey& key) const;
    int sourceOf(const FixtureModelKey& key) const;
    int librarySourceOf(const FixtureModelKey& key) const;
    bool contains(const FixtureModelKey& key) const;
    // The entries in key order.
    std::vector<const FixtureLibraryEntry*> entries() const;
    const std::vector<Function>& functions() const { return m_functions; }
    const FixtureLibraryParser::FunctionIds& functionIds() const { return m_functionIds; }
    // NO_FUNCTION when the name is unknown.
    uint16_t functionId(const QString& name) const;

    FixtureLibraryModel* libraryModel() const { return m_model.get(); }
    // Replaces the library's model (the application's tree model).
    void setLibraryModel(std::unique_ptr<FixtureLibraryModel> model);

    // --- Primitives --------------------------------------------------------------------
    void addFixtureModel(const FixtureModel& model, LibrarySource source, const QString& path);
    void replaceFixtureModel(const FixtureModel& model, LibrarySource source, const QString& path);
    void addOrReplaceFixtureModel(const FixtureModel& model, LibrarySource source, const QString& path);
    void registerRdmKeys(const FixtureModelSpec& spec);
    void addManufacturer(const FixtureLibraryTypes::Manufacturer& manufacturer);

    // --- Project steps -----------------------------------------------------------------
    // Takes the current project's fixture types in and hands out the model ids of custom
    // fixtures and aliases. A pool that runs out is reported to the handler (may be null).
    void activateProject(AnnotatedMessageHandler* handler = nullptr);
    void deactivateProject();

    // --- Loading -----------------------------------------------------------------------
    void loadLibrary(AnnotatedMessageHandler* handler);
    void loadSideFile(const QString& fileName, const std::function<void(QIODevice*)>& loader);
    void loadManufacturers(QIODevice* device);
    void loadFunctions(QIODevice* device);
    void loadFolder(const QString& folder, LibrarySource source, AnnotatedMessageHandler* handler);
    static void collectFiles(const QFileInfo& folder, QList<QFileInfo>& files);
    std::optional<FixtureModel> loadDefinitionFile(const QFileInfo& file, LibrarySource source,
                                                   AnnotatedMessageHandler* handler);
    static std::unique_ptr<QBuffer> readScrambled(QIODevice* device);
    void loadMultiFixtureBuffer(const QByteArray& text, int64_t modificationTime, LibrarySource source,
                                AnnotatedMessageHandler* handler);
    std::optional<FixtureModel> loadFixtureModel(QIODevice* device, LibrarySource source, const QString* path,
                                                 bool internal, AnnotatedMessageHandler* handler);
    void addHueTableVariant(FixtureModel& model, LibrarySource source, const QString& path);
    LoadErrorLocation makeLoadErrorLocation(bool internal, const FixtureModel& model, const QString* path) const;
    static void reportLoadError(const QString& message, const LoadErrorLocation& location,
                                AnnotatedMessageHandler* handler);
    bool addDownloadedFixture(const QString& path);

    const QString& systemFixturesFolder() const { return m_systemFixturesFolder; }
    const QString& userFixturesFolder() const { return m_userFixturesFolder; }
    const QString& downloadFixturesFolder() const { return m_downloadFixturesFolder; }
    const QString& aliasesFolder() const { return m_aliasesFolder; }

private:
    using EntryList = std::list<FixtureLibraryEntry>;

    FixtureLibraryEntry* findEntryByKey(const FixtureModelKey& key) const;
    FixtureLibraryEntry* findEntryByUuid(const QUuid& uuid) const;
    // The identity rule: by UUID when the type has one, else by key.
    FixtureLibraryEntry* findEntryFor(const FixtureModelSpec& spec) const;
    void insertEntry(FixtureLibraryEntry entry);
    void reKey(FixtureLibraryEntry& entry, const FixtureModelKey& key);
    void removeEntry(FixtureLibraryEntry& entry);
    // Re-keys a project type's parameters from the project's function ids to the library's.
    void mapProjectFunctions(FixtureModel& model);
    void assignModelIds(AnnotatedMessageHandler* handler);
    ModelIdPool* poolFor(uint16_t manufacturerId);
    FixtureLibraryParser::ParseFixtureModelParams parseParams() const;
    // Appends the "uuid" line to a custom fixture or alias file; false with the message
    // reported when it cannot.
    bool writeMissingUuid(const QString& path, const QUuid& uuid, const LoadErrorLocation& location,
                          AnnotatedMessageHandler* handler);

    QString m_systemFixturesFolder;
    QString m_userFixturesFolder;
    QString m_downloadFixturesFolder;
    QString m_aliasesFolder;

    std::map<uint16_t, FixtureLibraryTypes::Manufacturer> m_manufacturers;
    std::multimap<uint16_t, uint16_t> m_manufacturersByEstaId;

    std::vector<Function> m_functions;
    FixtureLibraryParser::FunctionIds m_functionIds;

    // Entries live in a list so that the two indexes can point at them; a multimap keeps
    // equal keys in insertion order.
    EntryList m_entries;
    std::multimap<QUuid, FixtureLibraryEntry*> m_entriesByUuid;
    std::multimap<uint32_t, FixtureLibraryEntry*> m_entriesByKey;

    std::map<RdmKey, GlobalFixtureModelKey> m_rdmMap;
    std::list<FixtureModelKey> m_projectKeys;
    ModelIdPool m_customFixtureIds;
    ModelIdPool m_aliasIds;

    std::unique_ptr<FixtureLibraryModel> m_model;
};

Q_DECLARE_METATYPE(FixtureLibrary::LoadErrorLocation)
