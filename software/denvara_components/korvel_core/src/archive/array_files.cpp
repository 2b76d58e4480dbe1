#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include <QDir>
#include <QFileInfo>

#include "archive/archive_exception.h"
#include "archive/array.h"
#include "archive/database.h"
#include "archive/load_parameters.h"
#include "archive/staged_files.h"
#include "os/debug_print.h"
#include "os/failed_check.h"
#include "stream/binary_in_stream.h"
#include "stream/binary_out_stream.h"
#include "stream/stream_tags.h"
#include "stream/text_in_stream.h"
#include "stream/text_out_stream.h"
#include "stream/type_registry.h"

namespace Archive {

namespace detail_array_files {

// The context values an array reader sets while it reads (the load context is value 2).
constexpr int ObjectIdContext = 0;
constexpr int ArrayIdContext = 1;
constexpr int LoadContext = 2;

// The fewest bytes one slot of an array element takes in either stream form: its
// tag, three words and the tag of an empty slot.
constexpr quint64 MinimumSlotBytes = 16;

} // namespace detail_array_files

// --- Writing ------------------------------------------------------------------------------

void Array::writeObjects(OutStream& out, ObjectId first, ObjectId end, const DatabaseCallbacks* callbacks) const
{
    end = std::min<ObjectId>(end, static_cast<ObjectId>(m_slots.size()));
    first = std::min(first, end);
    const DatabaseId owner = databaseId();
    const uint32_t count = end - first;

    out.openTag(StreamTag::ArchiveArray, true);
    out << quint32(count);
    if (callbacks && callbacks->arrayWriteStarted)
        callbacks->arrayWriteStarted(owner, m_arrayId, static_cast<int32_t>(count));
    for (ObjectId objectId = first; objectId < end; ++objectId) {
        const ConstObjectPtr<ObjectBase>& slot = m_slots[objectId];
        out.openTag(StreamTag::ObjectBase, true);
        if (callbacks && callbacks->slotWritten)
            callbacks->slotWritten(owner, m_arrayId, static_cast<int32_t>(objectId));
        out << quint32(objectId) << quint32(slot.sequence()) << quint32(slot.stamp());
        if (!slot.hasObject()) {
            out.openTag(StreamTag::Null, false);
            out.closeTag(StreamTag::Null);
        } else {
            const ObjectBase* object = slot.baseObject();
            const int tag = object->typeNumber();
            out.openTag(tag, true);
            object->write(out);
            out.closeTag(tag);
        }
        out.closeTag(StreamTag::ObjectBase);
    }
    out.closeTag(StreamTag::ArchiveArray);
}

void Array::writeFile(const QString& path, uint16_t streamVersion, ObjectId first, ObjectId end,
                      const DatabaseCallbacks* callbacks) const
{
    // No header block: the database's header lives in its own file.
    const auto write = [&](auto& out) {
        out.open(path);
        writeObjects(out, first, end, callbacks);
        out.close();
    };
    if (isBinary()) {
        BinaryOutStream out(streamVersion);
        write(out);
    } else {
        TextOutStream out(streamVersion);
        write(out);
    }
}

QString Array::blockFileBaseName(ObjectId first, uint32_t blockSize)
{
    if (blockSize <= 1)
        return QString::number(first);
    return QString::number(first) + QLatin1Char('-') + QString::number(uint64_t(first) + blockSize - 1);
}

uint32_t Array::blockSizeFromFileName(const QString& fileName)
{
    const QStringList range = fileName.section(QLatin1Char('.'), 0, 0).split(QLatin1Char('-'));
    if (range.size() != 2)
        return 1;
    bool firstOk = false;
    bool lastOk = false;
    const qulonglong first = range[0].toULongLong(&firstOk);
    const qulonglong last = range[1].toULongLong(&lastOk);
    // A name no save of ours writes implies nothing; its contents still count.
    if (!firstOk || !lastOk || last < first || last - first + 1 >= TransientBlockSize)
        return 1;
    return static_cast<uint32_t>(last - first + 1);
}

bool Array::anyDirty(ObjectId first, ObjectId end) const
{
    if (first >= m_dirty.size())
        return false;
    const std::size_t found = first == 0 ? m_dirty.find_first() : m_dirty.find_next(first - 1);
    return found != bitvector::npos && found < end;
}

void Array::save(OutStream* stream, uint16_t streamVersion, const QString& folder, bool all,
                 const DatabaseCallbacks* callbacks, StagedFiles* staging)
{
    if (isTransient())
        return;
    const auto slotTotal = static_cast<ObjectId>(m_slots.size());
    if (stream) {
        writeObjects(*stream, 0, slotTotal, callbacks);
        return;
    }
    if (!all && m_dirty.none())
        return;
    KORVEL_ASSERT(m_database);

    StagedFiles ownFiles;
    StagedFiles& files = staging ? *staging : ownFiles;
    const QString extension = isBinary() ? m_database->binaryExtension() : m_database->textExtension();
    const uint32_t size = blockSize();
    if (size == 0) {
        const QString path = folder + QLatin1Char('/') + m_name + QLatin1Char('.') + extension;
        writeFile(files.stage(path), streamVersion, 0, slotTotal, callbacks);
    } else {
        const QString blockFolder = folder + QLatin1Char('/') + m_name;
        if (!QDir().mkpath(blockFolder) || !QFileInfo(blockFolder).isDir())
            throw std::runtime_error("Unable to create folder " + blockFolder.toStdString());
        for (uint64_t first = 0; first < slotTotal; first += size) {
            const auto end = static_cast<ObjectId>(std::min<uint64_t>(first + size, slotTotal));
            if (!all && !anyDirty(static_cast<ObjectId>(first), end))
                continue;
            const QString path = blockFolder + QLatin1Char('/') + blockFileBaseName(static_cast<ObjectId>(first), size)
                + QLatin1Char('.') + extension;
            writeFile(files.stage(path), streamVersion, static_cast<ObjectId>(first), end, callbacks);
        }
    }
    if (!staging) {
        files.commit();
        if (!all)
            clearDirtyMarks();
    }
}

QStringList Array::otherFormatFiles(const QString& folder) const
{
    KORVEL_ASSERT(m_database);
    const QString other = isBinary() ? m_database->textExtension() : m_database->binaryExtension();
    const QString base = folder + QLatin1Char('/') + m_name;
    QStringList found;
    const QString single = base + QLatin1Char('.') + other;
    if (QFileInfo(single).isFile())
        found.append(single);
    const QDir blockFolder(base);
    if (QFileInfo(base).isDir()) {
        for (const QString& name : blockFolder.entryList({QStringLiteral("*.") + other}, QDir::Files, QDir::Name))
            found.append(blockFolder.filePath(name));
    }
    return found;
}

// --- Reading ------------------------------------------------------------------------------

void Array::readArray(InStream& in, uint16_t highestVersion)
{
    using namespace detail_array_files;
    // A reader may use context value 2 for its own purposes; every object starts
    // with the load context again.
    const QVariant loadContext = in.contextValue(LoadContext);
    in.setContextValue(ArrayIdContext, QVariant(static_cast<int>(m_arrayId)));
    in.openTag(StreamTag::ArchiveArray);
    quint32 count = 0;
    in >> count;
    in.checkCount(count, MinimumSlotBytes);
    for (quint32 i = 0; i < count; ++i) {
        in.openTag(StreamTag::ObjectBase);
        quint32 objectId = 0;
        quint32 sequence = 0;
        quint32 stamp = 0;
        in >> objectId >> sequence >> stamp;
        // The file is outside input: an id the array cannot hold is damage, not a reason to grow.
        if (objectId >= m_ids.capacity())
            raise(ErrorCode::ArrayLoadError, objectId);
        in.setContextValue(ObjectIdContext, QVariant(static_cast<uint>(objectId)));
        const int tag = in.peekTag();
        std::unique_ptr<ObjectBase> object;
        if (tag == StreamTag::Null) {
            in.openTag(StreamTag::Null);
        } else {
            object.reset(TypeRegistry::create(tag));
            in.openTag(tag);
            object->read(in);
        }
        in.closeTag(tag);
        in.setContextValue(ObjectIdContext, QVariant());
        in.setContextValue(LoadContext, loadContext);

        if (holdsObject(objectId))
            raise(ErrorCode::ArrayLoadError, objectId);
        growTo(objectId);
        ConstObjectPtr<ObjectBase>& slot = m_slots[objectId];
        if (!object) {
            slot.reset();
            slot.setSequence(sequence);
            slot.setStamp(stamp);
        } else {
            object->setObjectId(objectId);
            ObjectId taken = objectId;
            allocateId(taken);
            slot = ConstObjectPtr<ObjectBase>::castFrom(
                ObjectPtr<ObjectBase>::fromNewObject(object.release(), sequence, stamp));
            m_occupied.set(objectId);
            ++m_objectCount;
            if (in.version() != highestVersion)
                markDirty(objectId);
        }
        in.closeTag(StreamTag::ObjectBase);
    }
    in.closeTag(StreamTag::ArchiveArray);
    in.setContextValue(ArrayIdContext, QVariant());
}

void Array::readFile(const QString& path, bool binary, uint16_t highestVersion, const QVariant& loadContext,
                     uint16_t* highestVersionSeen)
{
    const auto read = [&](auto& in) {
        in.open(path, highestVersion);
        in.setContextValue(detail_array_files::LoadContext, loadContext);
        readArray(in, highestVersion);
        if (highestVersionSeen && in.version() > *highestVersionSeen)
            *highestVersionSeen = in.version();
        in.close();
    };
    if (binary) {
        BinaryInStream in;
        read(in);
    } else {
        TextInStream in;
        read(in);
    }
}

void Array::load(InStream* stream, const QString& folder, uint16_t highestVersion, const QVariant& loadContext,
                 uint16_t* highestVersionSeen)
{
    if (isTransient())
        return;
    m_checksumStale = true;
    if (stream) {
        readArray(*stream, highestVersion);
        return;
    }
    KORVEL_ASSERT(m_database);
    const QString binaryExtension = m_database->binaryExtension();
    const QString textExtension = m_database->textExtension();
    const QString base = folder + QLatin1Char('/') + m_name;
    const QFileInfo info(base);

    if (info.isDir()) {
        const QDir blockFolder(base);
        const auto listing = [&](const QString& extension) {
            return blockFolder.entryList({QStringLiteral("*.") + extension}, QDir::Files,
                                         QDir::Name | QDir::IgnoreCase);
        };
        QStringList names = listing(binaryExtension);
        const QStringList textNames = listing(textExtension);
        const bool binary = !names.isEmpty();
        if (binary && !textNames.isEmpty()) {
            debugPrint("Array folder %s holds block files of both formats\n", qPrintable(base));
            raise(ErrorCode::ArrayLoadError, INVALID_OBJECT);
        }
        if (!binary)
            names = textNames;
        if (names.isEmpty())
            return;
        m_flags = (m_flags & BlockSizeMask) | (binary ? BinaryFlag : TextFlag);
        setBlockSize(blockSizeFromFileName(names.first()));
        for (const QString& name : names)
            readFile(blockFolder.filePath(name), binary, highestVersion, loadContext, highestVersionSeen);
        return;
    }

    const QString binaryPath = base + QLatin1Char('.') + binaryExtension;
    const QString textPath = base + QLatin1Char('.') + textExtension;
    if (QFileInfo(binaryPath).isFile() && QFileInfo(textPath).isFile()) {
        debugPrint("Array %s is stored in both formats\n", qPrintable(base));
        raise(ErrorCode::ArrayLoadError, INVALID_OBJECT);
    }
    if (QFileInfo(binaryPath).isFile()) {
        m_flags = (m_flags & BlockSizeMask) | BinaryFlag;
        readFile(binaryPath, true, highestVersion, loadContext, highestVersionSeen);
    } else if (QFileInfo(textPath).isFile()) {
        m_flags = (m_flags & BlockSizeMask) | TextFlag;
        readFile(textPath, false, highestVersion, loadContext, highestVersionSeen);
    }
}

} // namespace Archive
