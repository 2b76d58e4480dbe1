#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QtCore/QByteArray>
#include <QtCore/QMimeData>
#include <QtCore/QModelIndexList>
#include <QtCore/QUuid>

#include "archive/archive_ids.h"
#include "output/fixture_model_key.h"
#include "stream/bitvector.h"

class QDrag;

// The formats of the application's own drags. Three travel as bytes in a plain QMimeData
// and can come from any program; the other seven exist only inside this process and are
// carried as members of the carrier classes below.
namespace ZelvoMimeTypes {

inline constexpr char FixtureTypeKey[] = "application/x-com-orvanecontrols-fixturetypekey";
inline constexpr char SceneIds[] = "application/x-com-orvanecontrols-sceneids";
inline constexpr char TagIds[] = "application/x-com-orvanecontrols-tagids";
inline constexpr char FixtureType[] = "application/x-com-orvanecontrols-ferrix-fixturetype";
inline constexpr char FixtureId[] = "application/x-com-orvanecontrols-ferrix-fixtureid";
inline constexpr char PatchRecords[] = "application/x-com-orvanecontrols-ferrix-patchrecords";
inline constexpr char FixtureSelection[] = "application/x-com-orvanecontrols-ferrix-fixtureselection";
inline constexpr char FixtureInstanceSelection[] = "application/x-com-orvanecontrols-ferrix-fixtureinstanceselection";
inline constexpr char SceneType[] = "application/x-com-orvanecontrols-ferrix-scenetype";
inline constexpr char StationType[] = "application/x-com-orvanecontrols-ferrix-stationtype";

} // namespace ZelvoMimeTypes

// --- carriers of in-process drags -------------------------------------------------------
// Each answers hasFormat from its members alone; QMimeData's own list of formats stays
// empty, so only hasFormat and a cast reveal what is carried.

class FixtureModelKeyMimeData : public QMimeData
{
public:
    explicit FixtureModelKeyMimeData(FixtureModelKey key = FixtureModelKey());
    ~FixtureModelKeyMimeData() override;

    bool hasFormat(const QString& format) const override;

    FixtureModelKey key;
};

class FixtureIdMimeData : public FixtureModelKeyMimeData
{
public:
    static constexpr uint32_t NO_FIXTURE = 0xFFFFFFFFu;

    // The key becomes the type key of the fixture's fixture model (a null key when the
    // fixture or its model is missing).
    explicit FixtureIdMimeData(uint32_t fixtureId);
    FixtureIdMimeData(FixtureModelKey key, uint32_t fixtureId);
    ~FixtureIdMimeData() override;

    bool hasFormat(const QString& format) const override;

    uint32_t fixtureId = NO_FIXTURE;
};

class PatchRecordsMimeData : public FixtureIdMimeData
{
public:
    // One record of one fixture.
    PatchRecordsMimeData(uint32_t recordIndex, uint32_t fixtureId, int32_t grabOffset);
    // Several records: no fixture type and no fixture.
    PatchRecordsMimeData(const bitvector& records, int32_t grabOffset);
    ~PatchRecordsMimeData() override;

    bool hasFormat(const QString& format) const override;

    bitvector records;
    // Cells from the first dragged record to the cell under the pointer at the start.
    int32_t grabOffset = 0;
};

// Marks a drag of the fixtures selected in the project's fixture list; the data stays
// with the painter's policy.
class FixtureSelectionMimeData : public QMimeData
{
public:
    FixtureSelectionMimeData();
    ~FixtureSelectionMimeData() override;

    bool hasFormat(const QString& format) const override;
};

// The canvas selection of fixture instances; every target of fixture selections takes it.
class FixtureInstanceSelectionMimeData : public FixtureSelectionMimeData
{
public:
    FixtureInstanceSelectionMimeData();
    ~FixtureInstanceSelectionMimeData() override;

    bool hasFormat(const QString& format) const override;
};

class SceneTypeMimeData : public QMimeData
{
public:
    static constexpr uint8_t NO_SCENE_TYPE = 255;

    explicit SceneTypeMimeData(uint8_t sceneType = NO_SCENE_TYPE);
    ~SceneTypeMimeData() override;

    bool hasFormat(const QString& format) const override;

    uint8_t sceneType = NO_SCENE_TYPE;
};

class StationModelKeyMimeData : public QMimeData
{
public:
    explicit StationModelKeyMimeData(const QUuid& stationModelKey = QUuid());
    ~StationModelKeyMimeData() override;

    bool hasFormat(const QString& format) const override;

    QUuid stationModelKey;
};

// --- byte formats ---------------------------------------------------------------------

// A fixture type key as the object stream writes a tagged FixtureModelKey to a bare
// device: the type number and the three fields, 16 bits each, big-endian.
QByteArray fixtureTypeKeyBytes(FixtureModelKey key);
// The drag data of one fixture library row: null unless exactly one index is given; the
// key is read from the row's data under Qt::UserRole + 2 (the null key when the row has
// none).
QMimeData* fixtureTypeKeyMimeData(const QModelIndexList& indexes);

// Object ids one after another, 32 bits each, big-endian; no count, no header.
QByteArray objectIdBytes(const std::vector<Archive::ObjectId>& ids);
// The drag data of rows of scenes or tags: the id of each index (read under idRole) in
// index order under the given format; null for no index.
QMimeData* objectIdsMimeData(const char* format, const QModelIndexList& indexes, int idRole);
// The ids of a drop of the given format. A drop can come from any program, so a payload
// that is missing, empty or not whole 32-bit values gives nothing, and so does one that
// holds an id that isValid refuses.
std::optional<std::vector<Archive::ObjectId>> readObjectIds(const QMimeData* data, const char* format,
                                                            const std::function<bool(Archive::ObjectId)>& isValid);

// --- running a drag -------------------------------------------------------------------

// Runs a modal drag of data (the drag takes it over) from source with the given actions.
// True when the drag lasted at least half a second of wall-clock time: the painting
// tools then take it as placed and disarm, while a shorter one was a click that leaves
// the tool armed.
bool startObjectDrag(QMimeData* data, Qt::DropActions actions, QObject* source);

namespace ObjectDrag {

// Wall-clock time in units of 100 ns.
using Clock = std::function<int64_t()>;
int64_t wallClockTicks();
// Half a second in those units; a drag of exactly this length counts as long.
inline constexpr int64_t LONG_DRAG_TICKS = 5'000'000;
// startObjectDrag with the clock given: the drag is run and deleted before it returns.
bool runTimedDrag(QDrag* drag, Qt::DropActions actions, const Clock& clock);

} // namespace ObjectDrag
