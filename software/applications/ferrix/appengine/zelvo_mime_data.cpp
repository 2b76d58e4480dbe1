/*
 * Carries the editor's dragged objects, either as typed mime classes that hold live values or as
 * plain bytes, and runs the drag itself. The typed classes only override hasFormat(): each answers
 * for its own format and asks its base for the rest, so a drop target accepts a more specific drag
 * wherever it accepts the general one. The byte formats are written and read here as a pair, which
 * has to keep the same layout on both sides.
 */
#include "appengine/zelvo_mime_data.h"

#include <chrono>

#include <QtCore/QBuffer>
#include <QtCore/QtEndian>
#include <QtGui/QDrag>

#include "core/bitvector_ops.h"
#include "editor/selection_sets.h"
#include "stream/binary_out_stream.h"
#include "stream/version_exception.h"

namespace zelvo_mime_data_detail {

bool isFormat(const QString& format, const char* type)
{
    return format == QLatin1String(type);
}

} // namespace zelvo_mime_data_detail

using zelvo_mime_data_detail::isFormat;

// --- carriers ------------------------------------------------------------------------------

FixtureModelKeyMimeData::FixtureModelKeyMimeData(FixtureModelKey key) : key(key) {}

FixtureModelKeyMimeData::~FixtureModelKeyMimeData() = default;

bool FixtureModelKeyMimeData::hasFormat(const QString& format) const
{
    // With an invalid key the fixture type isn't offered at all, so a target can rely on the key
    // once it has seen the format.
    return key.isValid() && isFormat(format, ZelvoMimeTypes::FixtureType);
}

FixtureIdMimeData::FixtureIdMimeData(uint32_t fixtureId)
    : FixtureIdMimeData(SelectionSets::fixtureModelKeyOfFixture(int32_t(fixtureId)), fixtureId)
{
}

FixtureIdMimeData::FixtureIdMimeData(FixtureModelKey key, uint32_t fixtureId)
    : FixtureModelKeyMimeData(key), fixtureId(fixtureId)
{
}

FixtureIdMimeData::~FixtureIdMimeData() = default;

bool FixtureIdMimeData::hasFormat(const QString& format) const
{
    // NO_FIXTURE withdraws only the fixture id format; the fixture type still depends on the key
    // alone.
    if (isFormat(format, ZelvoMimeTypes::FixtureId))
        return fixtureId != NO_FIXTURE;
    return FixtureModelKeyMimeData::hasFormat(format);
}

PatchRecordsMimeData::PatchRecordsMimeData(uint32_t recordIndex, uint32_t fixtureId, int32_t grabOffset)
    : FixtureIdMimeData(fixtureId), grabOffset(grabOffset)
{
    // A drag of one record also carries its fixture, so it can offer the fixture's formats besides
    // the records.
    setBit(records, recordIndex, true);
}

PatchRecordsMimeData::PatchRecordsMimeData(const bitvector& records, int32_t grabOffset)
    : FixtureIdMimeData(FixtureModelKey(FixtureModelKey::NULL_KEY), NO_FIXTURE), records(records),
      grabOffset(grabOffset)
{
}

PatchRecordsMimeData::~PatchRecordsMimeData() = default;

bool PatchRecordsMimeData::hasFormat(const QString& format) const
{
    return isFormat(format, ZelvoMimeTypes::PatchRecords) || FixtureIdMimeData::hasFormat(format);
}

FixtureSelectionMimeData::FixtureSelectionMimeData() = default;

FixtureSelectionMimeData::~FixtureSelectionMimeData() = default;

bool FixtureSelectionMimeData::hasFormat(const QString& format) const
{
    return isFormat(format, ZelvoMimeTypes::FixtureSelection);
}

FixtureInstanceSelectionMimeData::FixtureInstanceSelectionMimeData() = default;

FixtureInstanceSelectionMimeData::~FixtureInstanceSelectionMimeData() = default;

bool FixtureInstanceSelectionMimeData::hasFormat(const QString& format) const
{
    // An instance selection also passes as a fixture selection, but a plain fixture selection
    // doesn't pass as an instance selection.
    return isFormat(format, ZelvoMimeTypes::FixtureInstanceSelection) || FixtureSelectionMimeData::hasFormat(format);
}

SceneTypeMimeData::SceneTypeMimeData(uint8_t sceneType) : sceneType(sceneType) {}

SceneTypeMimeData::~SceneTypeMimeData() = default;

bool SceneTypeMimeData::hasFormat(const QString& format) const
{
    return isFormat(format, ZelvoMimeTypes::SceneType);
}

StationModelKeyMimeData::StationModelKeyMimeData(const QUuid& stationModelKey) : stationModelKey(stationModelKey) {}

StationModelKeyMimeData::~StationModelKeyMimeData() = default;

bool StationModelKeyMimeData::hasFormat(const QString& format) const
{
    return isFormat(format, ZelvoMimeTypes::StationType);
}

// --- byte formats --------------------------------------------------------------------------

QByteArray fixtureTypeKeyBytes(FixtureModelKey key)
{
    // The buffer writes into this array through a pointer, so the array is declared first and
    // outlives it. The stream is closed before the bytes are returned.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // On a bare device the stream writes no header and its closing tags are empty, so
    // this is the tag and the three fields alone.
    BinaryOutStream out(currentStreamVersion);
    out.setDevice(&buffer);
    Archive::writeFramed(out, key);
    out.close();
    return bytes;
}

QMimeData* fixtureTypeKeyMimeData(const QModelIndexList& indexes)
{
    // Only a single row can be dragged as a type; for none or several the null result means that
    // there is nothing to drag.
    if (indexes.size() != 1)
        return nullptr;
    // A row without a key (a manufacturer) drags the null key, never manufacturer 0's
    // first model.
    const QVariant word = indexes.first().data(Qt::UserRole + 2);
    const FixtureModelKey key = word.isValid() ? FixtureModelKey(word.toUInt()) : FixtureModelKey();
    auto* data = new QMimeData;
    data->setData(QLatin1String(ZelvoMimeTypes::FixtureTypeKey), fixtureTypeKeyBytes(key));
    return data;
}

QByteArray objectIdBytes(const std::vector<Archive::ObjectId>& ids)
{
    // The array starts uninitialised and the loop fills it exactly, four bytes for each id with
    // the highest byte first: ids 1 and 258 become 00 00 00 01 00 00 01 02.
    QByteArray bytes(qsizetype(ids.size() * sizeof(quint32)), Qt::Uninitialized);
    char* out = bytes.data();
    for (Archive::ObjectId id : ids) {
        qToBigEndian<quint32>(id, out);
        out += sizeof(quint32);
    }
    return bytes;
}

QMimeData* objectIdsMimeData(const char* format, const QModelIndexList& indexes, int idRole)
{
    if (indexes.isEmpty())
        return nullptr;
    std::vector<Archive::ObjectId> ids;
    ids.reserve(std::size_t(indexes.size()));
    for (const QModelIndex& index : indexes)
        ids.push_back(index.data(idRole).toUInt());
    auto* data = new QMimeData;
    data->setData(QLatin1String(format), objectIdBytes(ids));
    return data;
}

std::optional<std::vector<Archive::ObjectId>> readObjectIds(const QMimeData* data, const char* format,
                                                            const std::function<bool(Archive::ObjectId)>& isValid)
{
    if (!data || !data->hasFormat(QLatin1String(format)))
        return std::nullopt;
    const QByteArray bytes = data->data(QLatin1String(format));
    // Eight bytes are read as two ids, while ten bytes or none are refused, so a result that is
    // present holds at least one id.
    if (bytes.isEmpty() || bytes.size() % qsizetype(sizeof(quint32)) != 0)
        return std::nullopt;
    std::vector<Archive::ObjectId> ids;
    ids.reserve(std::size_t(bytes.size()) / sizeof(quint32));
    for (qsizetype at = 0; at < bytes.size(); at += qsizetype(sizeof(quint32))) {
        const Archive::ObjectId id = qFromBigEndian<quint32>(bytes.constData() + at);
        // One refused id discards the whole list, so a drop is never carried out for a part of the
        // objects. The function has to be set, since calling an empty std::function throws.
        if (!isValid(id))
            return std::nullopt;
        ids.push_back(id);
    }
    return ids;
}

// --- running a drag ------------------------------------------------------------------------

namespace ObjectDrag {

int64_t wallClockTicks()
{
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
    // One tick is 100 nanoseconds, so a drag of one second measures 10,000,000 ticks.
    return std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
}

bool runTimedDrag(QDrag* drag, Qt::DropActions actions, const Clock& clock)
{
    const int64_t before = clock();
    // exec() returns only when the drag has been dropped or cancelled, so the two clock readings
    // enclose the whole drag. The clock is passed in, which lets a caller supply other times.
    drag->exec(actions);
    const int64_t after = clock();
    // The drag owns its mime data, so both are gone after this line and the caller may use neither
    // again.
    delete drag;
    // The result tells how long the drag took, not whether it was dropped; a drag of exactly
    // LONG_DRAG_TICKS already counts as long.
    return after - before >= LONG_DRAG_TICKS;
}

} // namespace ObjectDrag

bool startObjectDrag(QMimeData* data, Qt::DropActions actions, QObject* source)
{
    auto* drag = new QDrag(source);
    drag->setMimeData(data);
    return ObjectDrag::runTimedDrag(drag, actions, ObjectDrag::wallClockTicks);
}
