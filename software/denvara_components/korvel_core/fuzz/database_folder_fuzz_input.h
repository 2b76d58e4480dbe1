#pragma once

// What the database folder fuzzer does, shared with the test that replays its corpus
// and findings. An input is a folder: a run of records, each a file name chosen from
// the names a database folder holds (its header file, array files and block files of
// both formats, a save journal, temporaries), a 16-bit length and the file's bytes.
// The folder is loaded; when the load succeeds the database is saved in full into a
// new folder and loaded again, and the two must hold the same slots.

#include <cstdint>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QString>

#include "archive/archive_access.h"
#include "archive/array.h"
#include "archive/database.h"
#include "archive/database_files.h"
#include "archive/persistent_class.h"
#include "stream/binary_out_stream.h"
#include "stream/in_stream.h"
#include "stream/korvel_core_types.h"
#include "stream/out_stream.h"
#include "stream/stream_containers.h"
#include "stream/type_registry.h"
#include "stream/version_exception.h"

namespace database_folder_fuzz {

// Array 1: one binary file.
class Lamp : public Archive::PersistentClass<Lamp, 60501, "FolderFuzzLamp", 1>
{
public:
    void read(InStream& in) override { in >> value >> label; }
    void write(OutStream& out) const override { out << value << label; }
    qint32 value = 0;
    QString label;
};

// Array 2: binary block files of 10 slots.
class Block : public Archive::PersistentClass<Block, 60502, "FolderFuzzBlock", 2>
{
public:
    void read(InStream& in) override { in >> value >> items; }
    void write(OutStream& out) const override { out << value << items; }
    qint32 value = 0;
    std::vector<quint16> items;
};

// Array 3: one text file.
class Note : public Archive::PersistentClass<Note, 60503, "FolderFuzzNote", 3>
{
public:
    void read(InStream& in) override { in >> text; }
    void write(OutStream& out) const override { out << text; }
    QString text;
};

inline void registerTypes()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        registerKorvelCoreTypes();
        Archive::TypeRegistry::registerType(Archive::persistentClassRegistration<Lamp>());
        Archive::TypeRegistry::registerType(Archive::persistentClassRegistration<Block>());
        Archive::TypeRegistry::registerType(Archive::persistentClassRegistration<Note>());
    });
}

inline Archive::DatabaseId createDatabase()
{
    Archive::DatabaseDescriptor descriptor;
    descriptor.name = QStringLiteral("FolderFuzz");
    descriptor.binaryExtension = QStringLiteral("dolk");
    descriptor.textExtension = QStringLiteral("dolkt");
    descriptor.headerFileName = QStringLiteral(".pellix_project");
    descriptor.streamVersion = currentStreamVersion;
    return Archive::createDatabase(descriptor,
                                   {{2, Archive::ArrayDescriptor::Binary | 10, QStringLiteral("block"), 100},
                                    {1, Archive::ArrayDescriptor::Binary, QStringLiteral("lamp"), 100},
                                    {3, Archive::ArrayDescriptor::Text, QStringLiteral("note"), 100},
                                    {-1, 0, QString(), 0}});
}

// The names a record can give its file.
inline const std::vector<QString>& fileNames()
{
    static const std::vector<QString> names = {
        QStringLiteral(".pellix_project"),         QStringLiteral("lamp.dolk"),
        QStringLiteral("block/0-9.dolk"),          QStringLiteral("block/10-19.dolk"),
        QStringLiteral("note.dolkt"),              QStringLiteral(".pellix_project.journal"),
        QStringLiteral("lamp.dolkt"),              QStringLiteral("note.dolk"),
        QStringLiteral("block/0-9.dolkt"),         QStringLiteral("block/5.dolk"),
        QStringLiteral("lamp.dolk.saving"),        QStringLiteral("block/10-19.dolk.saving"),
        QStringLiteral(".pellix_project.saving"),  QStringLiteral("note.dolkt.saving"),
        QStringLiteral("outside.dolk"),            QStringLiteral("block/90-99.dolk"),
    };
    return names;
}

// Lays the input out as files under folder (which is emptied first).
inline void buildFolder(const QString& folder, const uint8_t* data, size_t size)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder + QStringLiteral("/block"));
    size_t at = 0;
    while (at + 3 <= size) {
        const QString& name = fileNames()[data[at] % fileNames().size()];
        const size_t length = std::min<size_t>((size_t(data[at + 1]) << 8) | data[at + 2], size - at - 3);
        at += 3;
        QFile file(folder + QLatin1Char('/') + name);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(reinterpret_cast<const char*>(data + at), qint64(length));
        at += length;
    }
}

// The inverse of buildFolder for the files that are there: a seed input.
inline QByteArray inputForFolder(const QString& folder)
{
    QByteArray input;
    for (size_t i = 0; i < fileNames().size(); ++i) {
        QFile file(folder + QLatin1Char('/') + fileNames()[i]);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QByteArray bytes = file.readAll();
        while (true) {
            const QByteArray part = bytes.left(0xFFFF);
            input += char(i);
            input += char(part.size() >> 8);
            input += char(part.size() & 0xFF);
            input += part;
            bytes.remove(0, part.size());
            if (bytes.isEmpty())
                break;
        }
    }
    return input;
}

// Every slot of every array: ObjectId, sequence word, stamp and the object's own bytes.
inline std::vector<std::string> slotsOf(Archive::DatabaseId id)
{
    std::vector<std::string> records;
    Archive::Database& database = Archive::resolveDatabase(id);
    for (Archive::ArrayId arrayId : database.declarationOrder()) {
        const Archive::Array& array = database.requireArray(arrayId);
        for (Archive::ObjectId objectId = 0; objectId < Archive::ObjectId(array.slotCount()); ++objectId) {
            const auto& slot = array.storedSlot(objectId);
            std::string text = std::to_string(arrayId) + "/" + std::to_string(objectId) + " "
                + std::to_string(slot.sequence()) + " " + std::to_string(slot.stamp());
            if (slot.hasObject()) {
                QByteArray bytes;
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                BinaryOutStream out(currentStreamVersion);
                out.setDevice(&buffer);
                slot.baseObject()->write(out);
                text.append(1, ' ').append(std::to_string(slot.baseObject()->typeNumber())).append(1, ':').append(bytes.toHex().toStdString());
            }
            records.push_back(text);
        }
    }
    return records;
}

// Destroys the databases it is given when it goes.
class Databases
{
public:
    Databases() = default;
    ~Databases()
    {
        for (Archive::DatabaseId id : m_ids)
            Archive::destroyDatabase(id);
    }
    Databases(const Databases&) = delete;
    Databases& operator=(const Databases&) = delete;

    Archive::DatabaseId create()
    {
        m_ids.push_back(createDatabase());
        return m_ids.back();
    }

private:
    std::vector<Archive::DatabaseId> m_ids;
};

inline bool load(Archive::DatabaseId id, const QString& path)
{
    Archive::LoadParameters parameters;
    parameters.path = path;
    parameters.highestStreamVersion = currentStreamVersion;
    try {
        Archive::loadDatabase(parameters, id);
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

// Loads the folder built from the input under scratch; empty when all is well, else
// what went wrong. A load may refuse the folder; a folder that loads must save and
// load again unchanged, and a refused one leaves the database empty with no path.
inline std::string checkInput(const QString& scratch, const uint8_t* data, size_t size)
{
    registerTypes();
    const QString folder = scratch + QStringLiteral("/input");
    const QString copy = scratch + QStringLiteral("/copy");
    buildFolder(folder, data, size);
    QDir(copy).removeRecursively();
    // A file beside the folder, which nothing the folder holds may reach.
    const QString sentinel = scratch + QStringLiteral("/sentinel.dolk");
    {
        QFile file(sentinel);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write("beside the folder");
    }

    Databases databases;
    const Archive::DatabaseId loaded = databases.create();
    const bool loadedWell = load(loaded, folder);
    if (!QFileInfo::exists(sentinel))
        return "the load removed a file outside the folder";
    if (!loadedWell) {
        const Archive::Database& database = Archive::resolveDatabase(loaded);
        for (const std::string& slot : slotsOf(loaded)) {
            if (slot.find(':') != std::string::npos)
                return "a refused load left an object: " + slot;
        }
        if (!database.path().isEmpty())
            return "a refused load left the path";
        return std::string();
    }
    const std::vector<std::string> before = slotsOf(loaded);
    try {
        Archive::saveDatabaseAs(copy, currentStreamVersion, Archive::SaveAsOption::Keep, Archive::SaveAsOption::Folder,
                                nullptr, loaded);
    } catch (const std::exception& error) {
        return std::string("saving what was loaded failed: ") + error.what();
    }
    const Archive::DatabaseId reloaded = databases.create();
    if (!load(reloaded, copy))
        return "what was saved does not load";
    if (slotsOf(reloaded) != before)
        return "what was saved loads differently";
    return std::string();
}

} // namespace database_folder_fuzz
