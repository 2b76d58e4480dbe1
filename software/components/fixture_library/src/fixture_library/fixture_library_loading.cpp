// Filling the fixture library from its folders: side lists, the built-in library file,
// the definition folders, aliases and single downloads.

#include <set>

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMap>
#include <QtCore/QSaveFile>

#include "fixture_library/annotated_message_handler.h"
#include "fixture_library/fixture_library.h"
#include "fixture_library/fixture_library_files.h"
#include "fixture_library/fixture_library_model.h"
#include "fixture_library/scrambled_text.h"
#include "output/fixture_definition_vocabulary.h"

namespace {

// The side tables lie among the definition files but are none.
bool isSideTable(const QString& fileName)
{
    // Only the bare name is compared, so a file called functions.txt is passed over in whatever
    // sub-folder it lies.
    for (const char* table : FixtureLibraryFiles::tablePaths) {
        if (fileName == FixtureLibraryFiles::tableFileName(table))
            return true;
    }
    return false;
}

// Custom fixtures in scrambled files cannot be given a "uuid" line; their UUID is derived
// from where they lie, so that they keep their identity from one start to the next.
const QUuid internalCustomFixtureNamespace(0x3c1e0b52, 0x8d4f, 0x4a61, 0x9b, 0x27, 0x5e, 0x10, 0xc4, 0x7a, 0x92, 0x3d);

int64_t modificationTime(const QFileInfo& file)
{
    return file.lastModified().toSecsSinceEpoch();
}

QString translateLibrary(const char* text)
{
    return QCoreApplication::translate("FixtureLibrary", text);
}

// Walks depth first and appends files as it meets them. The canonical path resolves links, so two
// routes to one folder give the same string and the second visit returns at once.
void collectFilesOnce(const QFileInfo& folder, QList<QFileInfo>& files, std::set<QString>& visited)
{
    // A folder reached twice (through a link) would otherwise be walked without end.
    if (!visited.insert(folder.canonicalFilePath()).second)
        return;
    const QFileInfoList entries =
        QDir(folder.absoluteFilePath()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir())
            collectFilesOnce(entry, files, visited);
        else
            files.append(entry);
    }
}

// The files of a folder's sub-folders, and its own files when asked for.
QList<QFileInfo> folderFiles(const QString& folder, bool includeOwnFiles)
{
    QList<QFileInfo> files;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir())
            FixtureLibrary::collectFiles(entry, files);
        else if (includeOwnFiles)
            files.append(entry);
    }
    return files;
}

} // namespace

void FixtureLibrary::collectFiles(const QFileInfo& folder, QList<QFileInfo>& files)
{
    // The set lives for one call, so repeats are caught within one tree but not across the
    // separate calls that folderFiles makes for each sub-folder.
    std::set<QString> visited;
    collectFilesOnce(folder, files, visited);
}

FixtureLibraryParser::ParseFixtureModelParams FixtureLibrary::parseParams() const
{
    FixtureLibraryParser::ParseFixtureModelParams params;
    // The pointers and the captured this refer to the library's live tables, so the parameters
    // must not outlive the library. The lookups see just what has been loaded up to the moment of
    // the parse, which makes the order in loadLibrary matter.
    params.functions = &m_functions;
    params.functionIds = &m_functionIds;
    params.fixtureModelLookup = [this](FixtureModelKey key) { return findFixtureModel(key); };
    params.manufacturerLookup = [this](uint16_t id) { return manufacturer(id); };
    return params;
}

void FixtureLibrary::loadLibrary(AnnotatedMessageHandler* handler)
{
    // Both lists come before the definitions: the parser is given the function tables, and
    // loadFixtureModel copies the manufacturer's name into each type it accepts.
    loadSideFile(FixtureLibraryFiles::tableFileName(FixtureLibraryFiles::manufacturersFilePath), [this](QIODevice* device) { loadManufacturers(device); });
    loadSideFile(FixtureLibraryFiles::tableFileName(FixtureLibraryFiles::functionsFilePath), [this](QIODevice* device) { loadFunctions(device); });

    // These names must exist before the first definition is loaded, because addHueTableVariant
    // looks them up. The id is the position in m_functions: with 200 functions already held, "Hue
    // Table 0" gets 200 and "Hue Table 9" gets 209. A name that was already mapped is pointed at
    // the new slot.
    for (int n = 0; n < 10; ++n) {
        const QString name = QStringLiteral("Hue Table %1").arg(n);
        m_functions.emplace_back(name, 128);
        m_functionIds.insert_or_assign(name, uint16_t(m_functions.size() - 1));
    }

    // When the built-in file cannot be opened, nothing is reported and the folders below are still
    // loaded.
    QFile builtIn(m_systemFixturesFolder + QStringLiteral("/fixture_library.dat"));
    if (builtIn.open(QIODevice::ReadOnly)) {
        const std::unique_ptr<QBuffer> text = readScrambled(&builtIn);
        const int64_t time = modificationTime(QFileInfo(builtIn));
        builtIn.close();
        // data() returns the whole content whatever the buffer's position, so the end position
        // left by readScrambled does not matter here.
        loadMultiFixtureBuffer(text->data(), time, LibrarySource::SystemLibrary, handler);
    }

    // The order of these calls does not set the priority. An entry keeps its versions sorted by
    // LibrarySource, and the lowest one is current whenever it was added.
    loadFolder(m_systemFixturesFolder, LibrarySource::SystemFolder, handler);
    loadFolder(m_downloadFixturesFolder, LibrarySource::Downloaded, handler);
    loadFolder(m_userFixturesFolder, LibrarySource::CustomFixture, handler);

    // Aliases come last so that the types loaded above can already be found through the parser's
    // lookup. They bypass loadDefinitionFile, so scrambled files are not accepted and no hue table
    // variant is made for them.
    for (const QFileInfo& file : folderFiles(m_aliasesFolder, true)) {
        if (file.suffix() != QLatin1String("txt"))
            continue;
        QFile device(file.absoluteFilePath());
        if (!device.open(QIODevice::ReadOnly))
            continue;
        const QString path = file.absoluteFilePath();
        std::optional<FixtureModel> model = loadFixtureModel(&device, LibrarySource::Alias, &path, false, handler);
        if (!model)
            continue;
        model->spec.extraValue = uint64_t(modificationTime(file));
        addOrReplaceFixtureModel(*model, LibrarySource::Alias, path);
    }

    // One rebuild after all sources, so the model is filled once from the finished library.
    m_model->rebuild();
}

void FixtureLibrary::loadSideFile(const QString& fileName, const std::function<void(QIODevice*)>& loader)
{
    // Each folder's copy is read, not just the first one found. For functions this means that a
    // category in the user folder's file overrides the one from the system folder.
    for (const QString& folder : {m_systemFixturesFolder, m_downloadFixturesFolder, m_userFixturesFolder}) {
        QFile file(folder + QLatin1Char('/') + fileName);
        if (file.open(QIODevice::ReadOnly))
            loader(&file);
    }
}

void FixtureLibrary::loadManufacturers(QIODevice* device)
{
    FixtureLibraryParser::parseManufacturers(
        *device, [this](const FixtureLibraryTypes::Manufacturer& manufacturer) { addManufacturer(manufacturer); });
}

void FixtureLibrary::loadFunctions(QIODevice* device)
{
    FixtureLibraryParser::parseFunctions(*device, [this](const Function& function) {
        const auto known = m_functionIds.find(function.name);
        // A known name keeps its id and takes just the new category, so ids already handed out
        // stay valid. The range check covers a mapped id without a slot in m_functions; such a
        // name is appended and mapped again.
        if (known != m_functionIds.end() && known->second < m_functions.size()) {
            m_functions[known->second].category = function.category;
            return;
        }
        m_functions.push_back(function);
        // The id is the index of the element just added, so the fifth function gets id 4. The
        // 16-bit cast limits the table to 65536 functions.
        m_functionIds.insert_or_assign(function.name, uint16_t(m_functions.size() - 1));
    });
}

void FixtureLibrary::loadFolder(const QString& folder, LibrarySource source, AnnotatedMessageHandler* handler)
{
    // Files lying directly in the folder count for custom fixtures only. In the system and
    // download folders a definition has to be in a sub-folder to be picked up.
    for (const QFileInfo& file : folderFiles(folder, source == LibrarySource::CustomFixture)) {
        std::optional<FixtureModel> model = loadDefinitionFile(file, source, handler);
        if (model)
            addOrReplaceFixtureModel(*model, source, file.absoluteFilePath());
    }
}

std::optional<FixtureModel> FixtureLibrary::loadDefinitionFile(const QFileInfo& file, LibrarySource source,
                                                               AnnotatedMessageHandler* handler)
{
    const QString suffix = file.suffix();
    // The suffix decides the format and is compared with case, so a file ending in ".TXT" is
    // skipped without a report.
    const bool scrambled = suffix == QLatin1String("dat");
    if (!scrambled && suffix != QLatin1String("txt"))
        return std::nullopt;
    if (isSideTable(file.fileName()))
        return std::nullopt;

    const QString path = file.absoluteFilePath();
    QFile device(path);
    if (!device.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<FixtureModel> model;
    if (scrambled) {
        const std::unique_ptr<QBuffer> text = readScrambled(&device);
        // readScrambled leaves the position at the end; without this step the parser would find
        // nothing to read.
        text->seek(0);
        model = loadFixtureModel(text.get(), source, &path, true, handler);
    } else {
        model = loadFixtureModel(&device, source, &path, false, handler);
    }
    if (!model)
        return std::nullopt;

    // The file's time in seconds since the epoch is kept with the type, replacing whatever the
    // parse left in this field.
    model->spec.extraValue = uint64_t(modificationTime(file));
    // A custom fixture drops the key from its file for the common custom key; its model id is
    // handed out later by activateProject. A file in the custom folder with another manufacturer
    // keeps its key, and neither case gets a hue table variant.
    if (source == LibrarySource::CustomFixture && model->spec.key.manufacturerId() == FixtureModelKey::CUSTOM_MANUFACTURER)
        model->spec.key = FixtureModelKey::customManufacturerKey();
    else if (source == LibrarySource::Downloaded || source == LibrarySource::SystemFolder
             || source == LibrarySource::SystemLibrary)
        addHueTableVariant(*model, source, path);
    return model;
}

std::unique_ptr<QBuffer> FixtureLibrary::readScrambled(QIODevice* device)
{
    const QByteArray stored = device->readAll();
    auto buffer = std::make_unique<QBuffer>();
    // The data has to be set before the buffer is opened, because QBuffer refuses new content
    // while open.
    buffer->setData(ScrambledText::transform(stored));
    buffer->open(QIODevice::ReadWrite);
    // Callers that read through the device must seek to 0 first; data() works as it is.
    buffer->seek(buffer->size());
    return buffer;
}

void FixtureLibrary::loadMultiFixtureBuffer(const QByteArray& text, int64_t modificationTime, LibrarySource source,
                                            AnnotatedMessageHandler* handler)
{
    static const QByteArray marker("fixture =");
    // Each part runs from one marker to the next. With markers at 0 and 500 in a text of 900
    // bytes, the parts are 0 to 499 and 500 to 899. Anything before the first marker is ignored,
    // and a text without a marker loads nothing.
    qsizetype current = text.indexOf(marker);
    while (current >= 0) {
        // Searching from current + 1 keeps the same marker from being found again, which would
        // stop the loop from advancing.
        const qsizetype next = text.indexOf(marker, current + 1);
        const qsizetype end = next < 0 ? text.size() : next;
        if (end > current) {
            // A view into the text, not a copy.
            QByteArray part = QByteArray::fromRawData(text.constData() + current, end - current);
            QBuffer device(&part);
            device.open(QIODevice::ReadOnly);
            std::optional<FixtureModel> model = loadFixtureModel(&device, source, nullptr, true, handler);
            if (model) {
                // The parts have no time of their own, so each type takes that of the whole file.
                model->spec.extraValue = uint64_t(modificationTime);
                addHueTableVariant(*model, source, QString());
                addFixtureModel(*model, source, QString());
            }
        }
        current = next;
    }
}

bool FixtureLibrary::writeMissingUuid(const QString& path, const QUuid& uuid, const LoadErrorLocation& location,
                                      AnnotatedMessageHandler* handler)
{
    QFile original(path);
    QSaveFile file(path);
    if (!original.open(QIODevice::ReadOnly) || !file.open(QIODevice::WriteOnly)) {
        reportLoadError(translateLibrary("Failed to open fixture or alias file to add missing UUID"), location, handler);
        return false;
    }
    // The whole file is written again under a temporary name and swapped in, so a
    // failure leaves the definition as it was; a last line without its end is ended
    // first so that the new line stands on its own.
    QByteArray content = original.readAll();
    // Testing for '\n' alone accepts both line-end styles. An empty file gets no extra line end,
    // so the UUID line becomes its first.
    if (!content.isEmpty() && !content.endsWith('\n'))
        content.append("\r\n");
    // The chain stops at the first failure, so commit, which replaces the original, runs only
    // after both writes have succeeded.
    const bool written = file.write(content) == content.size()
                         && writeDefinitionKeywordLine(file, int(DefinitionKeyword::Uuid),
                                                       uuid.toString(QUuid::WithBraces))
                         && file.commit();
    if (!written) {
        file.cancelWriting();
        reportLoadError(translateLibrary("Failed to add missing UUID to custom fixture or alias"), location, handler);
        return false;
    }
    return true;
}

std::optional<FixtureModel> FixtureLibrary::loadFixtureModel(QIODevice* device, LibrarySource source,
                                                             const QString* path, bool internal,
                                                             AnnotatedMessageHandler* handler)
{
    auto [model, error] = FixtureLibraryParser::parseFixtureModel(*device, parseParams());
    // The error text is the sign of failure. The model may then be only partly filled, yet its key
    // and name still serve to describe the location.
    if (!error.isEmpty()) {
        reportLoadError(error, makeLoadErrorLocation(internal, model, path), handler);
        return std::nullopt;
    }

    FixtureModelSpec& spec = model.spec;
    // Types of other manufacturers may keep a null UUID; the library then identifies them by key.
    if (spec.key.manufacturerId() == FixtureModelKey::CUSTOM_MANUFACTURER && spec.uuid.isNull()) {
        if (internal) {
            // A version 5 UUID depends only on its namespace and name, so equal input gives the
            // same UUID at each start. The path separates types of the same name in different
            // files; a type from the built-in library has no path and rests on its name alone.
            // Moving or renaming a scrambled file therefore changes the identity.
            const QString name = (path ? *path : QString()) + QLatin1Char('\n') + spec.name;
            spec.uuid = QUuid::createUuidV5(internalCustomFixtureNamespace, name);
        } else {
            // A random UUID lasts only if it is stored. When the line cannot be written the type
            // is refused, since it would otherwise come back with a different identity at the next
            // start.
            spec.uuid = QUuid::createUuid();
            if (path && !writeMissingUuid(*path, spec.uuid, makeLoadErrorLocation(internal, model, path), handler))
                return std::nullopt;
        }
    }

    // Only downloads are adjusted; from other sources the value 0xFFFF passes through unchanged.
    if (source == LibrarySource::Downloaded) {
        if (spec.personality == 0xFFFF)
            spec.personality = 0;
        if (spec.generator == 0xFFFF)
            spec.generator = 0;
    }

    // Types that isLegacyModel recognises are left out without a report. The replacement key is
    // needed just to make the call.
    FixtureModelKey replacement;
    if (FixtureModelKey::isLegacyModel(spec.key, replacement))
        return std::nullopt;

    model.manufacturerName = manufacturerName(spec.key.manufacturerId());
    // A structured binding is not moved implicitly on return, so without std::move the whole model
    // would be copied.
    return std::move(model);
}

// Adds a converted copy beside a type with a legacy colour element and marks the type itself as
// legacy, so both remain selectable. Types without such an element are left untouched.
void FixtureLibrary::addHueTableVariant(FixtureModel& model, LibrarySource source, const QString& path)
{
    if (!model.hasLegacyColourElement())
        return;
    QMap<QString, uint16_t> hueFunctions;
    for (int n = 0; n < 10; ++n) {
        const QString name = QStringLiteral("Hue Table %1").arg(n);
        const auto found = m_functionIds.find(name);
        // Names without a function id are left out of the map rather than entered with a
        // placeholder.
        if (found != m_functionIds.end())
            hueFunctions.insert(name, found->second);
    }
    FixtureModel variant = model;
    if (variant.convertToHueTables(hueFunctions)) {
        if (!variant.spec.uuid.isNull()) {
            // The variant's UUID is the type's with its first field one higher, wrapping
            // without carry into the rest.
            QUuid uuid = variant.spec.uuid;
            // The new value sets the variant apart from its original, as entries are matched by
            // UUID. It is also repeatable: 0x000000FF becomes 0x00000100 at each load, and
            // 0xFFFFFFFF becomes 0. A null UUID stays null.
            uuid.data1 = uuid.data1 + 1;
            variant.spec.uuid = uuid;
        }
        addFixtureModel(variant, source, path);
    }
    // Set after the copy was taken, so the variant does not inherit the mark, and set even when
    // the conversion fails.
    model.spec.legacy = true;
}

FixtureLibrary::LoadErrorLocation FixtureLibrary::makeLoadErrorLocation(bool internal, const FixtureModel& model,
                                                                        const QString* path) const
{
    if (internal) {
        // Scrambled data has no text a user could open, so the location names the type:
        // manufacturer, " - ", then the display name with its legacy mark.
        return {true, manufacturerName(model.spec.key.manufacturerId()) + QStringLiteral(" - ")
                          + displayName(model.spec, true)};
    }
    return {false, path ? *path : QString()};
}

void FixtureLibrary::reportLoadError(const QString& message, const LoadErrorLocation& location,
                                     AnnotatedMessageHandler* handler)
{
    // The debug output is written with or without a handler, so errors from addDownloadedFixture,
    // which passes none, still leave a trace.
    if (location.internal)
        qDebug("Internal library error: %s", location.location.toLocal8Bit().constData());
    else
        qDebug("Library error in file: %s", location.location.toLocal8Bit().constData());
    qDebug("%s", message.toLocal8Bit().constData());
    if (handler)
        handler->reportAnnotated(message, QVariant::fromValue(location));
}

bool FixtureLibrary::addDownloadedFixture(const QString& path)
{
    // Takes the same path as a file found by loadFolder, including a possible hue table variant. A
    // wrong suffix, a side table, an unreadable file and a failed parse all end in false, with the
    // model not rebuilt.
    std::optional<FixtureModel> model = loadDefinitionFile(QFileInfo(path), LibrarySource::Downloaded, nullptr);
    if (!model)
        return false;
    addOrReplaceFixtureModel(*model, LibrarySource::Downloaded, path);
    // Pointers from earlier lookups are no longer valid at this point, so the model is rebuilt
    // from the changed library.
    m_model->rebuild();
    return true;
}
