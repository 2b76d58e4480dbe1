/*
 * Tests what is dragged between views, from the payload to the drop: which formats each carrier
 * answers, the exact bytes of keys and ids, how a slot model takes or refuses a drop, and how long
 * a drag lasted. Carriers answer through hasFormat, whereas rows of types, scenes and tags are
 * written as big-endian bytes. Those bytes may come from outside, so the reading side accepts a
 * payload whole or refuses it without a change. Several tests need a scratch project database,
 * because carriers and drops look objects up there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include <QtCore/QBuffer>
#include <QtGui/QDrag>
#include <QtGui/QStandardItemModel>
#include <QtTest/QSignalSpy>

#include "appengine/zelvo_mime_data.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "output/fixture.h"
#include "output/fixture_model.h"
#include "scenes/scene.h"
#include "scratch_project_database.h"
#include "stream/binary_in_stream.h"
#include "stream/version_exception.h"
#include "tags/tag.h"
#include "widgets/drag_enabled_models.h"
#include "widgets/draggable_card_list_view.h"
#include "widgets/transform_lookup_model.h"

namespace {

// answeredFormats reports in this order, so expected lists must follow it: FixtureType before
// FixtureId before PatchRecords.
const char* const AllFormats[] = {
    ZelvoMimeTypes::FixtureTypeKey, ZelvoMimeTypes::SceneIds,         ZelvoMimeTypes::TagIds,
    ZelvoMimeTypes::FixtureType,    ZelvoMimeTypes::FixtureId,        ZelvoMimeTypes::PatchRecords,
    ZelvoMimeTypes::FixtureSelection, ZelvoMimeTypes::FixtureInstanceSelection, ZelvoMimeTypes::SceneType,
    ZelvoMimeTypes::StationType,
};

// The formats a carrier answers, out of the ten.
std::vector<std::string> answeredFormats(const QMimeData& data)
{
    std::vector<std::string> answered;
    for (const char* format : AllFormats) {
        if (data.hasFormat(QLatin1String(format)))
            answered.emplace_back(format);
    }
    return answered;
}

// Takes ints so that values above 127, such as 0xA5, can be listed without a narrowing error; each
// is cut to its low byte.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (int value : values)
        result.append(char(value));
    return result;
}

// A plain QMimeData, which may hold any content under any format, unlike the typed carriers.
std::unique_ptr<QMimeData> payload(const char* format, const QByteArray& content)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(QLatin1String(format), content);
    return data;
}

} // namespace

TEST(DragAndDropData, CarriersAnswerTheirFormatsOnly)
{
    const FixtureModelKey valid(12, 3, 1);
    // The two incomplete keys each lack one part, to show that a type is offered only when both
    // model and mode are set.
    const FixtureModelKey noMode(12, 3, FixtureModelKey::NO_MODE);
    const FixtureModelKey noModel(12, FixtureModelKey::NO_MODEL, 1);
    bitvector records;
    // Sized by hand because set() is called on existing bits here.
    records.resize(8);
    records.set(2);
    records.set(5);

    struct Case
    {
        const char* what;
        std::shared_ptr<QMimeData> data;
        std::vector<std::string> formats;
    };
    // The two fixture formats are answered independently: an incomplete key removes FixtureType,
    // and NO_FIXTURE removes FixtureId. A carrier for several patch records answers neither, and
    // an instance selection also counts as a fixture selection. The scene type carrier answers its
    // format even with no type given.
    const Case cases[] = {
        {"fixture type, valid key", std::make_shared<FixtureModelKeyMimeData>(valid), {ZelvoMimeTypes::FixtureType}},
        {"fixture type, mode 127", std::make_shared<FixtureModelKeyMimeData>(noMode), {}},
        {"fixture type, no model", std::make_shared<FixtureModelKeyMimeData>(noModel), {}},
        {"fixture id with a valid key", std::make_shared<FixtureIdMimeData>(valid, 4),
         {ZelvoMimeTypes::FixtureType, ZelvoMimeTypes::FixtureId}},
        {"fixture id whose type has mode 127", std::make_shared<FixtureIdMimeData>(noMode, 4),
         {ZelvoMimeTypes::FixtureId}},
        {"no fixture", std::make_shared<FixtureIdMimeData>(valid, FixtureIdMimeData::NO_FIXTURE),
         {ZelvoMimeTypes::FixtureType}},
        {"several patch records", std::make_shared<PatchRecordsMimeData>(records, 2),
         {ZelvoMimeTypes::PatchRecords}},
        {"fixture selection", std::make_shared<FixtureSelectionMimeData>(), {ZelvoMimeTypes::FixtureSelection}},
        {"fixture instance selection", std::make_shared<FixtureInstanceSelectionMimeData>(),
         {ZelvoMimeTypes::FixtureSelection, ZelvoMimeTypes::FixtureInstanceSelection}},
        {"scene type", std::make_shared<SceneTypeMimeData>(3), {ZelvoMimeTypes::SceneType}},
        {"no scene type", std::make_shared<SceneTypeMimeData>(), {ZelvoMimeTypes::SceneType}},
        {"station type", std::make_shared<StationModelKeyMimeData>(QUuid::createUuid()),
         {ZelvoMimeTypes::StationType}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(answeredFormats(*c.data), c.formats) << c.what;
        // A receiver that walks formats() finds nothing in these carriers; it has to ask for a
        // format by name.
        EXPECT_TRUE(c.data->formats().isEmpty()) << c.what << ": the content shows only through hasFormat";
        EXPECT_FALSE(c.data->hasFormat(QStringLiteral("APPLICATION/X-COM-ORVANECONTROLS-FERRIX-SCENETYPE")))
            << c.what << ": formats compare case-sensitively";
    }
}

TEST(DragAndDropData, FixtureAndPatchCarriersTakeTheFixturesTypeKey)
{
    ScratchProjectDatabase database;
    {
        Archive::EditContext context;
        auto* model = new FixtureModel;
        model->spec.key = FixtureModelKey(12, 3, 1);
        addNewObject<FixtureModel>(5, model);
        auto* fixture = new Fixture;
        // Refers to the type by its object id, so the key is found in two steps: fixture 7, then
        // type 5, then 12/3/1.
        fixture->fixtureType = 5;
        addNewObject<Fixture>(7, fixture);
        // The carriers below are built from ids alone, so both objects must be committed before
        // that.
        context.commit();
    }
    const FixtureIdMimeData fixture(7);
    EXPECT_EQ(fixture.key, FixtureModelKey(12, 3, 1));
    EXPECT_EQ(fixture.fixtureId, 7u);
    EXPECT_TRUE(fixture.hasFormat(QLatin1String(ZelvoMimeTypes::FixtureType)));

    // No fixture 8 exists, so the key stays unset and FixtureType is not offered, but the id
    // itself still is.
    const FixtureIdMimeData missing(8);
    EXPECT_FALSE(missing.key.isSet());
    EXPECT_EQ(answeredFormats(missing), std::vector<std::string>{ZelvoMimeTypes::FixtureId});

    // Record 9 needs bits 0 to 9, hence a size of 10 with a single bit set. A single record with
    // its fixture answers all three formats, unlike the carrier for several records.
    const PatchRecordsMimeData record(9, 7, -3);
    EXPECT_EQ(record.key, FixtureModelKey(12, 3, 1));
    EXPECT_EQ(record.records.size(), 10u) << "the set grows to hold the record";
    EXPECT_EQ(record.records.count(), 1u);
    EXPECT_TRUE(record.records.test(9));
    EXPECT_EQ(record.grabOffset, -3);
    EXPECT_EQ(answeredFormats(record), (std::vector<std::string>{ZelvoMimeTypes::FixtureType, ZelvoMimeTypes::FixtureId,
                                                                 ZelvoMimeTypes::PatchRecords}));
}

TEST(DragAndDropData, FixtureTypeKeyBytesAreTheStreamsTaggedKey)
{
    // Manufacturer 12, model 3, mode 1: the type number 421 (0x01A5) and the three fields.
    EXPECT_EQ(fixtureTypeKeyBytes(FixtureModelKey(12, 3, 1)), bytes({0x01, 0xA5, 0x00, 0x0C, 0x00, 0x03, 0x00, 0x01}));

    // Reads each key back through the stream. Mode 126 is the last before 127, the value that
    // stands for no mode, and the all-zero key must also survive the trip.
    for (const FixtureModelKey key : {FixtureModelKey(12, 3, 1), FixtureModelKey(0x7FFF, 1022, 126),
                                      FixtureModelKey(0, 0, 0)}) {
        QByteArray written = fixtureTypeKeyBytes(key);
        ASSERT_EQ(written.size(), 8);
        // The buffer works on the array itself, so the array has to stay alive until reading ends.
        QBuffer buffer(&written);
        buffer.open(QIODevice::ReadOnly);
        BinaryInStream in;
        in.setDevice(&buffer);
        // Set before reading, so that the key is read in the current version of the format.
        in.setVersion(currentStreamVersion);
        FixtureModelKey read;
        Archive::readFramed(in, read);
        EXPECT_EQ(read, key) << key.toString().toStdString();
        // Shows that the type number and the three fields used up all eight bytes.
        EXPECT_TRUE(buffer.atEnd());
    }

    QStandardItemModel library;
    for (const uint32_t word : {FixtureModelKey(12, 3, 1).value(), FixtureModelKey(1, 2, 3).value()}) {
        auto* row = new QStandardItem(QStringLiteral("Type"));
        // The row keeps the key as one packed word in this role, which is where the mime function
        // has to find it.
        row->setData(word, Qt::UserRole + 2);
        library.appendRow(row);
    }
    // The caller owns the returned data; null stands for a selection that is not exactly one row.
    const std::unique_ptr<QMimeData> one(fixtureTypeKeyMimeData({library.index(0, 0)}));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->formats(), QStringList{QLatin1String(ZelvoMimeTypes::FixtureTypeKey)});
    EXPECT_EQ(one->data(QLatin1String(ZelvoMimeTypes::FixtureTypeKey)),
              bytes({0x01, 0xA5, 0x00, 0x0C, 0x00, 0x03, 0x00, 0x01}));
    EXPECT_EQ(fixtureTypeKeyMimeData({}), nullptr) << "no row";
    EXPECT_EQ(fixtureTypeKeyMimeData({library.index(0, 0), library.index(1, 0)}), nullptr) << "two rows";
}

TEST(DragAndDropData, SceneAndTagRowsDragTheirIdsInOrder)
{
    QStandardItemModel scenes;
    QStandardItemModel tags;
    // Rows 0, 1 and 2. The middle id has four different bytes, so a wrong byte order would show.
    for (const uint32_t id : {7u, 0x01020304u, 0u}) {
        auto* scene = new QStandardItem(QStringLiteral("Scene"));
        // Scenes keep their id one role higher than tags do, so the two drag models must each read
        // their own role.
        scene->setData(id, Qt::UserRole + 1);
        scenes.appendRow(scene);
        auto* tag = new QStandardItem(QStringLiteral("Tag"));
        tag->setData(id, Qt::UserRole);
        tags.appendRow(tag);
    }
    DragEnabledSceneModel sceneRows(&scenes);
    DragEnabledTagModel tagRows(&tags);
    // Four bytes for each id, high byte first: row 1 gives 01 02 03 04, then row 0 gives 00 00 00
    // 07.
    const QByteArray expected = bytes({0x01, 0x02, 0x03, 0x04, 0x00, 0x00, 0x00, 0x07});

    struct Case
    {
        QAbstractItemModel* model;
        const char* format;
    };
    for (const Case& c : {Case{&sceneRows, ZelvoMimeTypes::SceneIds}, Case{&tagRows, ZelvoMimeTypes::TagIds}}) {
        EXPECT_EQ(c.model->mimeTypes(), QStringList{QLatin1String(c.format)});
        // Row 2 has id 0, which is a real id and must not be mistaken for none.
        EXPECT_TRUE(c.model->flags(c.model->index(2, 0)) & Qt::ItemIsDragEnabled) << c.format;
        EXPECT_TRUE(c.model->flags(c.model->index(2, 0)) & Qt::ItemIsEnabled) << c.format;
        // Rows 1 and then 0: the payload keeps the order of the indexes.
        const std::unique_ptr<QMimeData> data(c.model->mimeData({c.model->index(1, 0), c.model->index(0, 0)}));
        ASSERT_TRUE(data) << c.format;
        EXPECT_EQ(data->data(QLatin1String(c.format)), expected) << c.format;
        EXPECT_EQ(c.model->mimeData({}), nullptr) << c.format;
    }
}

TEST(DragAndDropData, IdPayloadsAreReadWholeOrNotAtAll)
{
    // Accepts any id but the invalid one; the caller's check is what refuses the four 0xFF bytes
    // below.
    const auto anyId = [](Archive::ObjectId id) { return id != Archive::INVALID_OBJECT; };
    struct Case
    {
        const char* what;
        QByteArray payload;
        std::optional<std::vector<Archive::ObjectId>> ids;
    };
    // Bytes 0, 0, 1, 0 read as 256. A length that is not a multiple of four fails, and one refused
    // id also discards the good 5 before it. An empty payload gives no list at all, not an empty
    // list.
    const Case cases[] = {
        {"two ids", bytes({0, 0, 0, 5, 0, 0, 1, 0}), std::vector<Archive::ObjectId>{5, 256}},
        {"empty", QByteArray(), std::nullopt},
        {"three bytes", bytes({0, 0, 5}), std::nullopt},
        {"an id and a stray byte", bytes({0, 0, 0, 5, 9}), std::nullopt},
        {"a refused id", bytes({0, 0, 0, 5, 0xFF, 0xFF, 0xFF, 0xFF}), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readObjectIds(payload(ZelvoMimeTypes::SceneIds, c.payload).get(), ZelvoMimeTypes::SceneIds, anyId),
                  c.ids)
            << c.what;
    // Writing is the exact inverse of reading: the two ids give the same eight bytes.
    EXPECT_EQ(objectIdBytes({5, 256}), cases[0].payload);
    EXPECT_FALSE(readObjectIds(payload(ZelvoMimeTypes::TagIds, cases[0].payload).get(), ZelvoMimeTypes::SceneIds, anyId))
        << "another format";
    EXPECT_FALSE(readObjectIds(nullptr, ZelvoMimeTypes::SceneIds, anyId));
}

// Seven empty scene slots over a project with scenes and tags 0 to 19, so 20 is the first id that
// belongs to no object.
class LookupDrops : public ::testing::Test
{
protected:
    LookupDrops()
    {
        // The database member already exists when the constructor's body runs, so objects can be
        // added here.
        Archive::EditContext context;
        for (Archive::ObjectId id = 0; id < 20; ++id) {
            addNewObject<Scene>(id, new Scene);
            addNewObject<Tag>(id, new Tag);
        }
        context.commit();
        model.setObjectIds(std::vector<Archive::ObjectId>(7, Archive::INVALID_OBJECT));
    }

    static std::unique_ptr<QMimeData> sceneDrop(const std::vector<Archive::ObjectId>& ids)
    {
        return payload(ZelvoMimeTypes::SceneIds, objectIdBytes(ids));
    }

    ScratchProjectDatabase database;
    TransformLookupModel model{ZelvoMimeTypes::SceneIds, Scene::ARRAY_ID};
};

TEST_F(LookupDrops, DroppedIdsOverwriteSlotsMovedUpToFit)
{
    const auto none = Archive::INVALID_OBJECT;
    struct Case
    {
        const char* what;
        std::vector<Archive::ObjectId> ids;
        int row;
        int parentRow; // -1: no parent
        std::vector<Archive::ObjectId> expected;
        int firstChanged;
        int lastChanged;
    };
    // A drop starts at its row, or at the parent's row when it lands on an item, and moves up if
    // the ids would not fit. Three ids at row 5 of 7 would need slots 5 to 7, so they start at 7 -
    // 3 = 4 and fill 4 to 6. Nine ids are cut to seven and start at 0.
    const Case cases[] = {
        {"three ids onto row 5 of 7", {11, 12, 13}, 5, -1, {none, none, none, none, 11, 12, 13}, 4, 6},
        {"onto an item", {11, 12}, -1, 1, {none, 11, 12, none, none, none, none}, 1, 2},
        {"after the last row", {11}, 7, -1, {none, none, none, none, none, none, 11}, 6, 6},
        {"more ids than slots: the first seven", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 3, -1, {1, 2, 3, 4, 5, 6, 7}, 0, 6},
    };
    for (const Case& c : cases) {
        // Empties the slots before the spies exist, so the signals of this reset are not counted.
        model.setObjectIds(std::vector<Archive::ObjectId>(7, none));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy ids(&model, &TransformLookupModel::objectIdsChanged);
        const QModelIndex parent = c.parentRow >= 0 ? model.index(c.parentRow, 0) : QModelIndex();
        EXPECT_TRUE(model.dropMimeData(sceneDrop(c.ids).get(), Qt::CopyAction, c.row, -1, parent)) << c.what;
        EXPECT_EQ(model.objectIds(), c.expected) << c.what;
        // A drop overwrites slots and never inserts rows, unlike the usual drop on a list model.
        EXPECT_EQ(model.rowCount(), 7) << c.what;
        // One signal spans the whole range of written slots, and one more carries the complete
        // list.
        ASSERT_EQ(changed.size(), 1) << c.what;
        EXPECT_EQ(changed[0][0].toModelIndex().row(), c.firstChanged) << c.what;
        EXPECT_EQ(changed[0][1].toModelIndex().row(), c.lastChanged) << c.what;
        ASSERT_EQ(ids.size(), 1) << c.what;
        EXPECT_EQ(ids[0][0].value<std::vector<Archive::ObjectId>>(), c.expected) << c.what;
    }
}

TEST_F(LookupDrops, OutsideDataIsRefusedAndChangesNothing)
{
    // The slots start with seven different ids, so any slot that was written would show.
    const std::vector<Archive::ObjectId> before{0, 1, 2, 3, 4, 5, 6};
    model.setObjectIds(before);
    struct Case
    {
        const char* what;
        std::unique_ptr<QMimeData> data;
        Qt::DropAction action;
        int row;
        int column;
    };
    // Each case departs in one point from a drop that would be accepted: a copy of scene 11 at row
    // 2, with column -1 and no parent. Where a list holds 11 and then 20, the good id must not be
    // written before the bad one is found.
    Case cases[] = {
        {"a move", sceneDrop({11}), Qt::MoveAction, 2, -1},
        {"a column", sceneDrop({11}), Qt::CopyAction, 2, 0},
        {"tag ids", payload(ZelvoMimeTypes::TagIds, objectIdBytes({11})), Qt::CopyAction, 2, -1},
        {"no payload", payload(ZelvoMimeTypes::SceneIds, QByteArray()), Qt::CopyAction, 2, -1},
        {"half an id", payload(ZelvoMimeTypes::SceneIds, bytes({0, 0, 0, 11, 0, 0})), Qt::CopyAction, 2, -1},
        {"an id of no scene", sceneDrop({11, 20}), Qt::CopyAction, 2, -1},
        {"the empty-slot marker", sceneDrop({Archive::INVALID_OBJECT}), Qt::CopyAction, 2, -1},
        {"beside every row", sceneDrop({11}), Qt::CopyAction, -1, -1},
        {"a row before the first", sceneDrop({11}), Qt::CopyAction, -2, -1},
        {"no data", nullptr, Qt::CopyAction, 2, -1},
    };
    // Created after the slots were filled and checked after the loop, so one stray signal from any
    // case is enough to fail.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy ids(&model, &TransformLookupModel::objectIdsChanged);
    for (const Case& c : cases) {
        EXPECT_FALSE(model.dropMimeData(c.data.get(), c.action, c.row, c.column, QModelIndex())) << c.what;
        EXPECT_EQ(model.objectIds(), before) << c.what;
    }
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(ids.size(), 0);

    // Its ids are never set, so there is no slot to write to.
    TransformLookupModel empty(ZelvoMimeTypes::SceneIds, Scene::ARRAY_ID);
    EXPECT_FALSE(empty.dropMimeData(sceneDrop({11}).get(), Qt::CopyAction, 0, -1, QModelIndex())) << "no slots";

    // The same class for tags: the format and array given at construction decide what it takes.
    // Scene 11 is refused although a tag 11 exists, and 19, the last existing tag, is accepted.
    TransformLookupModel tags(ZelvoMimeTypes::TagIds, Tag::ARRAY_ID);
    tags.setObjectIds({Archive::INVALID_OBJECT});
    EXPECT_EQ(tags.mimeTypes(), QStringList{QLatin1String(ZelvoMimeTypes::TagIds)});
    EXPECT_FALSE(tags.dropMimeData(sceneDrop({11}).get(), Qt::CopyAction, 0, -1, QModelIndex()));
    EXPECT_TRUE(tags.dropMimeData(payload(ZelvoMimeTypes::TagIds, objectIdBytes({19})).get(), Qt::CopyAction, 0, -1,
                                  QModelIndex()));
    EXPECT_EQ(tags.objectIds(), std::vector<Archive::ObjectId>{19});
}

TEST(DragAndDropData, ObjectDragsOfHalfASecondOrMoreCountAsLong)
{
    struct Case
    {
        int64_t ticks;
        bool isLong;
    };
    // Five million ticks make half a second, so a tick is 100 nanoseconds. 4,999,999 is the last
    // short value, and the limit itself counts as long.
    for (const Case c : {Case{4'000'000, false}, Case{4'999'999, false}, Case{5'000'000, true}, Case{9'000'000, true}}) {
        QObject source;
        int64_t now = 1'000'000'000;
        bool started = false;
        // The first call gives the start time and later calls the start plus the case's ticks, so
        // the measured length is exact and no real time has to pass.
        const auto clock = [&] {
            if (started)
                return now + c.ticks;
            started = true;
            return now;
        };
        // A child of source, which lets the test find out afterwards whether the drag was deleted.
        auto* drag = new QDrag(&source);
        // The drag takes ownership of the mime data, so the test does not delete it.
        drag->setMimeData(new SceneTypeMimeData(2));
        EXPECT_EQ(ObjectDrag::runTimedDrag(drag, Qt::CopyAction, clock), c.isLong) << c.ticks;
        EXPECT_TRUE(source.findChildren<QDrag*>().isEmpty()) << "the drag is gone when the call returns";
    }

    // A real drag that ends at once, as the offscreen platform's does, is a short one.
    QObject source;
    EXPECT_FALSE(startObjectDrag(new StationModelKeyMimeData(QUuid::createUuid()), Qt::CopyAction, &source));
    EXPECT_TRUE(source.findChildren<QDrag*>().isEmpty());
}

TEST(DragAndDropData, CardListsDragTheirSelectedRows)
{
    // Records which rows were asked for, and gives no data for the empty request.
    class Scenes : public QStandardItemModel
    {
    public:
        QMimeData* mimeData(const QModelIndexList& indexes) const override
        {
            asked = indexes;
            return QStandardItemModel::mimeData(indexes);
        }
        // Mutable because mimeData is const and still has to record the request.
        mutable QModelIndexList asked;
    };
    Scenes scenes;
    for (int row = 0; row < 4; ++row) {
        auto* item = new QStandardItem(QStringLiteral("Scene %1").arg(row));
        // Rows 0 to 2 can be dragged and row 3 cannot.
        item->setDragEnabled(row != 3);
        scenes.appendRow(item);
    }
    // The using declaration makes startDrag public, so the test can start a drag without mouse
    // events.
    struct Tester : DraggableCardListView
    {
        using DraggableCardListView::startDrag;
    };
    Tester view;
    view.setModel(&scenes);
    EXPECT_EQ(view.selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_TRUE(view.dragEnabled());
    EXPECT_EQ(view.frameShape(), QFrame::NoFrame);

    Tester* tester = &view;
    tester->startDrag(Qt::CopyAction | Qt::MoveAction);
    EXPECT_TRUE(scenes.asked.isEmpty()) << "nothing selected, nothing asked";

    view.selectionModel()->select(scenes.index(3, 0), QItemSelectionModel::Select);
    tester->startDrag(Qt::CopyAction);
    EXPECT_TRUE(scenes.asked.isEmpty()) << "the selected row cannot be dragged";

    // Select adds to the selection, so row 3 is still selected; the request must hold rows 1 and 2
    // and leave it out.
    view.selectionModel()->select(scenes.index(1, 0), QItemSelectionModel::Select);
    view.selectionModel()->select(scenes.index(2, 0), QItemSelectionModel::Select);
    tester->startDrag(Qt::CopyAction);
    QModelIndexList asked = scenes.asked;
    // The selection model promises no order for its indexes, so they are sorted before the
    // comparison.
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (QModelIndexList{scenes.index(1, 0), scenes.index(2, 0)}));
    EXPECT_TRUE(view.findChildren<QDrag*>().isEmpty());
}
