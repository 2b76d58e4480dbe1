#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/archive_exception.h"
#include "archive/array.h"
#include "archive/database.h"
#include "archive/load_parameters.h"
#include "archive/staged_files.h"
#include "os/debug_print.h"
#include "os/failed_check.h"
#include "os/file_system/file_system.h"
#include "stream/binary_in_stream.h"
#include "stream/binary_out_stream.h"
#include "stream/deferred_decoding.h"
#include "stream/stream_tags.h"
#include "stream/text_in_stream.h"
#include "stream/text_out_stream.h"
#include "stream/type_registry.h"
#include "stream/version_exception.h"

namespace Archive {

namespace detail_array_files {

// The context values an array reader sets while it reads (the load context is value 2).
constexpr int ObjectIdContext = 0;
constexpr int ArrayIdContext = 1;
constexpr int LoadContext = 2;

// The fewest bytes one slot of an array element takes in either stream form: its
// tag, three words and the tag of an empty slot.
constexpr quint64 MinimumSlotBytes = 16;

// A whole file mapped read-only, unmapped when it goes; its descriptor stays open for
// copying from it.
class MappedFile
{
public:
    MappedFile() = default;
    ~MappedFile()
    {
        if (m_data)
            ::munmap(m_data, m_length);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // False unless the file is there with exactly `length` bytes. Pages are read only
    // where they are looked at: the bytes themselves are copied by the kernel.
    bool map(const QString& path, int64_t length)
    {
        if (length <= 0)
            return false;
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat info {};
        void* data = MAP_FAILED;
        if (::fstat(fd, &info) == 0 && info.st_size == length)
            data = ::mmap(nullptr, std::size_t(length), PROT_READ, MAP_PRIVATE, fd, 0);
        if (data == MAP_FAILED) {
            ::close(fd);
            return false;
        }
        m_fd = fd;
        m_data = data;
        m_length = std::size_t(length);
        return true;
    }
    const char* data() const { return static_cast<const char*>(m_data); }
    std::size_t length() const { return m_length; }
    int descriptor() const { return m_fd; }

private:
    void* m_data = nullptr;
    std::size_t m_length = 0;
    int m_fd = -1;
};

// A save lets the disk start on its file every so many bytes, while it writes the rest.
constexpr uint64_t WriteBackStep = uint64_t(16) << 20;

// The bytes of a slot's element begin with its tag and its ObjectId.
constexpr std::size_t SlotHeadBytes = 6;

// The most bytes a file's end holds after its last slot's element: the array's closing
// tag (there is nothing else in a file of this kind).
constexpr uint64_t MaximumTailBytes = 16;

// A file is changed in place only where that writes much less than the whole file.
constexpr uint64_t PatchShareDivisor = 4;

// A file of the array as its database folder holds it: a block file inside the array's
// folder with that folder's name, any other file by its own name.
QString shownFileName(const QString& path, const QString& arrayName)
{
    const QFileInfo info(path);
    if (info.dir().dirName() == arrayName)
        return arrayName + QLatin1Char('/') + info.fileName();
    return info.fileName();
}

} // namespace detail_array_files

// --- Writing ------------------------------------------------------------------------------

void Array::writeSlot(OutStream& out, ObjectId objectId, const DatabaseCallbacks* callbacks) const
{
    const ConstObjectPtr<ObjectBase>& slot = m_slots[objectId];
    out.openTag(StreamTag::ObjectBase, true);
    if (callbacks && callbacks->slotWritten)
        callbacks->slotWritten(databaseId(), m_arrayId, static_cast<int32_t>(objectId));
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

void Array::writeObjects(OutStream& out, ObjectId first, ObjectId end, const DatabaseCallbacks* callbacks) const
{
    end = std::min<ObjectId>(end, static_cast<ObjectId>(m_slots.size()));
    first = std::min(first, end);
    const uint32_t count = end - first;

    out.openTag(StreamTag::ArchiveArray, true);
    out << quint32(count);
    if (callbacks && callbacks->arrayWriteStarted)
        callbacks->arrayWriteStarted(databaseId(), m_arrayId, static_cast<int32_t>(count));
    for (ObjectId objectId = first; objectId < end; ++objectId)
        writeSlot(out, objectId, callbacks);
    out.closeTag(StreamTag::ArchiveArray);
}

void Array::writeSingleBinaryFile(const QString& path, const QString& finalPath, uint16_t streamVersion, bool all,
                                  const DatabaseCallbacks* callbacks)
{
    using namespace detail_array_files;
    const auto slotTotal = static_cast<ObjectId>(m_slots.size());
    MappedFile previous;
    const StoredLayout* source = nullptr;
    if (!all && m_storedLayout && m_storedLayout->path == finalPath && m_storedLayout->version == streamVersion
        && FileIdentity::of(finalPath) == m_storedLayout->identity
        && previous.map(finalPath, m_storedLayout->identity.size))
        source = m_storedLayout.get();
    // The length of the slot's element in the previous file when it may be copied: the
    // slot unchanged since that file, the file holding it where its layout says.
    const auto copiable = [&](ObjectId objectId) -> uint64_t {
        if (!source || objectId >= source->lengths.size() || isDirty(objectId))
            return 0;
        const uint64_t offset = source->offsets[objectId];
        const uint64_t length = source->lengths[objectId];
        if (length < SlotHeadBytes || offset > previous.length() || length > previous.length() - offset)
            return 0;
        const char* head = previous.data() + offset;
        if (qFromBigEndian<quint16>(head) != quint16(StreamTag::ObjectBase) || qFromBigEndian<quint32>(head + 2) != objectId)
            return 0;
        return length;
    };

    auto layout = std::make_unique<StoredLayout>();
    layout->path = finalPath;
    layout->version = streamVersion;
    if (source)
        layout->source = source->identity;
    layout->offsets.assign(slotTotal, 0);
    layout->lengths.assign(slotTotal, 0);
    m_copiedSlots = 0;

    BinaryOutStream out(streamVersion);
    out.open(path);
    out.openTag(StreamTag::ArchiveArray, true);
    out << quint32(slotTotal);
    if (callbacks && callbacks->arrayWriteStarted)
        callbacks->arrayWriteStarted(databaseId(), m_arrayId, static_cast<int32_t>(slotTotal));
    // Copied slots that lie one after another in the previous file are copied at once.
    uint64_t runStart = 0;
    uint64_t runLength = 0;
    uint64_t writtenBack = 0;
    const auto copyRun = [&] {
        if (runLength > 0) {
            const auto to = uint64_t(out.position());
            out.copyFromFile(previous.descriptor(), qint64(runStart), qint64(runLength));
            layout->copied.push_back({to, runStart, runLength});
        }
        runLength = 0;
        if (uint64_t(out.position()) >= writtenBack + WriteBackStep) {
            out.startWriteBack();
            writtenBack = uint64_t(out.position());
        }
    };
    for (ObjectId objectId = 0; objectId < slotTotal; ++objectId) {
        const uint64_t start = uint64_t(out.position()) + runLength;
        if (const uint64_t length = copiable(objectId)) {
            if (callbacks && callbacks->slotWritten)
                callbacks->slotWritten(databaseId(), m_arrayId, static_cast<int32_t>(objectId));
            const uint64_t from = source->offsets[objectId];
            if (runLength > 0 && runStart + runLength != from)
                copyRun();
            if (runLength == 0)
                runStart = from;
            runLength += length;
            ++m_copiedSlots;
        } else {
            copyRun();
            writeSlot(out, objectId, callbacks);
        }
        layout->offsets[objectId] = start;
        layout->lengths[objectId] = uint64_t(out.position()) + runLength - start;
    }
    copyRun();
    out.closeTag(StreamTag::ArchiveArray);
    out.close();
    m_writtenLayout = std::move(layout);
}

bool Array::patchSingleBinaryFile(StagedFiles& files, const QString& finalPath, uint16_t streamVersion,
                                  const DatabaseCallbacks* callbacks)
{
    using namespace detail_array_files;
    const StoredLayout* source = m_storedLayout.get();
    const auto slotTotal = static_cast<ObjectId>(m_slots.size());
    if (!files.canPatch() || !source || source->path != finalPath || source->version != streamVersion
        || source->lengths.size() != slotTotal || slotTotal == 0 || source->identity.size <= 0)
        return false;
    // The file must hold exactly the slots of the array, one after another in order, as a
    // whole write lays them out; only then are the other bytes the same as that write's.
    for (ObjectId objectId = 0; objectId < slotTotal; ++objectId) {
        if (source->lengths[objectId] < SlotHeadBytes
            || (objectId > 0 && source->offsets[objectId] != source->offsets[objectId - 1] + source->lengths[objectId - 1]))
            return false;
    }
    const uint64_t fileSize = uint64_t(source->identity.size);
    const uint64_t slotsEnd = source->offsets[slotTotal - 1] + source->lengths[slotTotal - 1];
    if (source->offsets[0] < 4 || slotsEnd > fileSize || fileSize - slotsEnd > MaximumTailBytes)
        return false;

    const int fd = ::open(QFile::encodeName(finalPath).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat info {};
    char count[4];
    // A file with a second name would change under that name too.
    const bool sameFile = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1
        && FileIdentity::ofDescriptor(fd) == source->identity && FileSystem::readFullyAt(fd, count, sizeof(count), source->offsets[0] - 4);
    ::close(fd);
    if (!sameFile || qFromBigEndian<quint32>(count) != slotTotal)
        return false;

    std::vector<StagedFiles::Patch> patches;
    uint64_t patchedBytes = 0;
    for (std::size_t found = m_dirty.find_first(); found != bitvector::npos && found < slotTotal;
         found = m_dirty.find_next(found)) {
        const auto objectId = static_cast<ObjectId>(found);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        BinaryOutStream out(streamVersion);
        out.setDeviceInFileForm(&buffer);
        writeSlot(out, objectId, nullptr);
        out.close();
        QByteArray bytes = buffer.buffer();
        patchedBytes += uint64_t(bytes.size());
        if (uint64_t(bytes.size()) != source->lengths[objectId] || patchedBytes * PatchShareDivisor > fileSize)
            return false;
        patches.push_back({source->offsets[objectId], std::move(bytes)});
    }
    if (patches.empty())
        return false;

    if (callbacks && callbacks->arrayWriteStarted)
        callbacks->arrayWriteStarted(databaseId(), m_arrayId, static_cast<int32_t>(slotTotal));
    if (callbacks && callbacks->slotWritten) {
        for (ObjectId objectId = 0; objectId < slotTotal; ++objectId)
            callbacks->slotWritten(databaseId(), m_arrayId, static_cast<int32_t>(objectId));
    }
    // Every byte but the patched ones stays where it was: those are what the packer of the
    // project file knows from the file as it was.
    auto layout = std::make_unique<StoredLayout>(*source);
    layout->source = source->identity;
    layout->copied.clear();
    uint64_t kept = 0;
    for (const StagedFiles::Patch& patch : patches) {
        if (patch.offset > kept)
            layout->copied.push_back({kept, kept, patch.offset - kept});
        kept = patch.offset + uint64_t(patch.bytes.size());
    }
    if (fileSize > kept)
        layout->copied.push_back({kept, kept, fileSize - kept});
    m_copiedSlots = static_cast<int32_t>(slotTotal - patches.size());
    files.stagePatch(finalPath, std::move(patches));
    m_writtenLayout = std::move(layout);
    return true;
}

void Array::adoptWrittenFile()
{
    if (!m_writtenLayout)
        return;
    m_writtenLayout->identity = FileIdentity::of(m_writtenLayout->path);
    // The packer of the project file reads what it packed before instead of this file's
    // copied bytes.
    CopiedRanges::record(m_writtenLayout->path, m_writtenLayout->identity, m_writtenLayout->source,
                         std::move(m_writtenLayout->copied));
    m_writtenLayout->copied.clear();
    if (m_writtenLayout->identity.size > 0)
        m_storedLayout = std::move(m_writtenLayout);
    else
        m_storedLayout.reset();
    m_writtenLayout.reset();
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
    // A file written by a save whose files never went in place describes nothing.
    m_writtenLayout.reset();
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
        if (isBinary()) {
            if (all || !patchSingleBinaryFile(files, path, streamVersion, callbacks))
                writeSingleBinaryFile(files.stage(path), path, streamVersion, all, callbacks);
        } else
            writeFile(files.stage(path), streamVersion, 0, slotTotal, callbacks);
    } else {
        const QString blockFolder = folder + QLatin1Char('/') + m_name;
        if (!FileSystem::makeOwnerOnlyFolders(blockFolder))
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
        // A file written on its own (an export) is not the array's own file: the layout of
        // that one stays.
        m_writtenLayout.reset();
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
    readSlots(in, highestVersion, nullptr, nullptr);
}

void Array::readSlots(InStream& in, uint16_t highestVersion, const BinaryInStream* positions, StoredLayout* layout)
{
    using namespace detail_array_files;
    // A reader may use context value 2 for its own purposes; every object starts
    // with the load context again.
    const QVariant loadContext = in.contextValue(LoadContext);
    // From a file in memory, the objects' element lists are decoded beside the read, and
    // complete once the read has finished them, below: nothing looks at an object before
    // its array is read. A read that fails drops what they decoded.
    auto* binary = dynamic_cast<BinaryInStream*>(&in);
    std::optional<DeferredDecoding> deferred;
    if (binary && binary->position() >= 0 && !binary->deferredDecoding())
        deferred.emplace(DeferredDecoding::defaultWorkers());
    struct DeferredSet
    {
        BinaryInStream* stream;
        ~DeferredSet()
        {
            if (stream)
                stream->setDeferredDecoding(nullptr);
        }
    } deferredSet{deferred ? binary : nullptr};
    if (deferred)
        binary->setDeferredDecoding(&*deferred);
    in.setContextValue(ArrayIdContext, QVariant(static_cast<int>(m_arrayId)));
    in.openTag(StreamTag::ArchiveArray);
    quint32 count = in.readCount(MinimumSlotBytes);
    for (quint32 i = 0; i < count; ++i) {
        const qint64 start = positions ? positions->position() : -1;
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
            // The file names the class of each object: one that this array does not store,
            // nor kept in files of this one's version, is damage, not an object this array
            // holds, which typed access would then hide. A database whose reader takes only
            // the objects it looks for reads such an object and leaves it aside.
            const bool placed = TypeRegistry::isStoredAt(tag, m_arrayId, objectId, in.version());
            if (!placed && !(m_database && m_database->leavesForeignObjectsAside())) {
                archive_exception foreign(ErrorCode::ArrayLoadError, objectId, m_arrayId, databaseId());
                foreign.setDamage(
                    QString::fromLatin1(ForeignObjectDamage).arg(TypeRegistry::typeName(tag)).toStdString());
                throw foreign;
            }
            object.reset(TypeRegistry::create(tag));
            in.openTag(tag);
            object->read(in);
            if (!placed)
                object.reset();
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
        if (layout && start >= 0) {
            if (objectId >= layout->lengths.size()) {
                layout->offsets.resize(std::size_t(objectId) + 1, 0);
                layout->lengths.resize(std::size_t(objectId) + 1, 0);
            }
            layout->offsets[objectId] = uint64_t(start);
            layout->lengths[objectId] = uint64_t(positions->position() - start);
        }
    }
    in.closeTag(StreamTag::ArchiveArray);
    if (deferred)
        deferred->finish();
    in.setContextValue(ArrayIdContext, QVariant());
}

void Array::readFile(const QString& path, bool binary, uint16_t highestVersion, const QVariant& loadContext,
                     uint16_t* highestVersionSeen, bool singleFile)
{
    const auto read = [&](auto& in, const BinaryInStream* positions, StoredLayout* layout) {
        in.open(path, highestVersion);
        in.setContextValue(detail_array_files::LoadContext, loadContext);
        readSlots(in, highestVersion, positions, layout);
        if (highestVersionSeen && in.version() > *highestVersionSeen)
            *highestVersionSeen = in.version();
        if (layout)
            layout->version = in.version();
        in.close();
    };
    try {
        if (binary) {
            // The array's own file, which its next save may copy unchanged objects from. Its
            // identity is taken before it is read: a file replaced meanwhile then differs.
            std::unique_ptr<StoredLayout> layout;
            if (singleFile) {
                layout = std::make_unique<StoredLayout>();
                layout->path = path;
                layout->identity = FileIdentity::of(path);
            }
            BinaryInStream in;
            read(in, &in, layout.get());
            if (layout && layout->identity.size > 0)
                m_storedLayout = std::move(layout);
        } else {
            TextInStream in;
            read(in, nullptr, nullptr);
        }
    } catch (archive_exception& failure) {
        if (failure.damagedFile().isEmpty())
            failure.setDamagedFile(detail_array_files::shownFileName(path, m_name));
        throw;
    } catch (version_exception& newer) {
        // Which file says so: beside a header of this version it is damage, not a newer file.
        if (newer.file().empty())
            newer.setFile(detail_array_files::shownFileName(path, m_name).toStdString());
        throw;
    } catch (...) {
        // Whatever the file's reader raised is damage to the file, named as the folder
        // holds it.
        try {
            raiseAsFileDamage(databaseId(), m_arrayId);
        } catch (archive_exception& damage) {
            damage.setDamagedFile(detail_array_files::shownFileName(path, m_name));
            throw;
        }
    }
}

bool Array::load(InStream* stream, const QString& folder, uint16_t highestVersion, const QVariant& loadContext,
                 uint16_t* highestVersionSeen)
{
    if (isTransient())
        return false;
    m_checksumStale = true;
    if (stream) {
        readArray(*stream, highestVersion);
        return true;
    }
    KORVEL_ASSERT(m_database);
    const QString binaryExtension = m_database->binaryExtension();
    const QString textExtension = m_database->textExtension();
    const QString base = folder + QLatin1Char('/') + m_name;
    const QFileInfo info(base);
    // A folder (or anything else) by the name of one of the array's files is no file of
    // it: read as missing, the array's objects would be gone without a word.
    const auto refuseUnlessFile = [&](const QFileInfo& entry) {
        if (entry.exists() && !entry.isFile()) {
            archive_exception notAFile(ErrorCode::FileOpenError, INVALID_OBJECT, m_arrayId, databaseId());
            notAFile.setDamagedFile(detail_array_files::shownFileName(entry.filePath(), m_name));
            notAFile.setDamage(NotAFileDamage);
            throw notAFile;
        }
    };

    if (info.isDir()) {
        const QDir blockFolder(base);
        const auto listing = [&](const QString& extension) {
            const QFileInfoList entries =
                blockFolder.entryInfoList({QStringLiteral("*.") + extension},
                                          QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                                          QDir::Name | QDir::IgnoreCase);
            QStringList names;
            for (const QFileInfo& entry : entries) {
                refuseUnlessFile(entry);
                names.append(entry.fileName());
            }
            return names;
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
            return false;
        m_flags = (m_flags & BlockSizeMask) | (binary ? BinaryFlag : TextFlag);
        setBlockSize(blockSizeFromFileName(names.first()));
        for (const QString& name : names)
            readFile(blockFolder.filePath(name), binary, highestVersion, loadContext, highestVersionSeen);
        return true;
    }

    const QString binaryPath = base + QLatin1Char('.') + binaryExtension;
    const QString textPath = base + QLatin1Char('.') + textExtension;
    const QFileInfo binaryInfo(binaryPath);
    const QFileInfo textInfo(textPath);
    refuseUnlessFile(binaryInfo);
    refuseUnlessFile(textInfo);
    if (binaryInfo.isFile() && textInfo.isFile()) {
        debugPrint("Array %s is stored in both formats\n", qPrintable(base));
        raise(ErrorCode::ArrayLoadError, INVALID_OBJECT);
    }
    if (binaryInfo.isFile()) {
        m_flags = (m_flags & BlockSizeMask) | BinaryFlag;
        readFile(binaryPath, true, highestVersion, loadContext, highestVersionSeen, true);
        return true;
    }
    if (textInfo.isFile()) {
        m_flags = (m_flags & BlockSizeMask) | TextFlag;
        readFile(textPath, false, highestVersion, loadContext, highestVersionSeen);
        return true;
    }
    return false;
}

} // namespace Archive
