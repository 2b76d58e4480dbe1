/*
 * Pins the stream forms of Scene and StaticScene down to single bytes, for the current version and
 * for older ones, and ends with a save and load through a database folder. The stream tests pass a
 * StreamForm from bytesEqualForm to shared helpers, together with bytes laid out by hand in
 * StreamBytes. lookBytes builds the nested look for one version, so it must be given the version
 * the stream is then read with. Old DALI values take a separate path: they do not stay in the
 * scene but land in a LegacyStreamedData, which the reader finds through the stream's context
 * values.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <vector>

#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>

#include "archive/archive_access.h"
#include "archive/database_files.h"
#include "archive/edit_context.h"
#include "archive/legacy_streamed_data.h"
#include "archive/project_database.h"
#include "archive/typed_access.h"
#include "programming/lkel.h"
#include "scenes/scene.h"
#include "scenes/static_scene.h"
#include "scratch_project_database.h"
#include "stream_version_test_support.h"

namespace scene_test {

using stream_version_test::StreamBytes;
using stream_version_test::VersionRow;

// Two objects count as equal when write produces the same bytes for both, so the types need no
// equality operator here. The comparison reaches just as far as write does: a field that write
// leaves out could differ without failing a round trip.
template <class T>
stream_version_test::StreamForm<T> bytesEqualForm()
{
    stream_version_test::StreamForm<T> form = stream_version_test::bodyForm<T>();
    form.equal = [](const T& a, const T& b) {
        return lx_objects_test::binaryBytes([&](OutStream& out) { a.write(out); })
               == lx_objects_test::binaryBytes([&](OutStream& out) { b.write(out); });
    };
    return form;
}

TEST(Scene, RoundTripAndTagPlacement)
{
    Scene scene;
    scene.setTagged(3, true);
    scene.userId = UserObjectId(4, QStringLiteral("Evening"));
    scene.type = Scene::Timeline;
    scene.location = SpaceLocation(2, QPointF(1, 2));
    scene.contentId = 9;
    scene.visible = false;
    const auto form = bytesEqualForm<Scene>();
    stream_version_test::expectRoundTrip(form, scene);

    // Tags are serialised apart from the other fields so that the same two pieces can be joined in
    // either order below: tags last for version 611, tags first for 612 and the current form.
    const QByteArray tags = lx_objects_test::binaryBytes([&](OutStream& out) { out << scene.tags; });
    // Frame 441 holds the user id's number and name, the byte 2 is Scene::Timeline, and frame 445
    // holds space 2 with the two doubles of the point. The content id and the visible flag close
    // the sequence.
    const QByteArray fields = StreamBytes()
                                  .tag(441).u32(4).string(QStringLiteral("Evening"))
                                  .u8(2)
                                  .tag(445).u32(2).f64(1).f64(2)
                                  .u32(9)
                                  .boolean(false);
    stream_version_test::expectCurrentBytes(form, scene, tags + fields);
    const Scene old = stream_version_test::readVersion(form, fields + tags, 611);
    EXPECT_EQ(old.tags, scene.tags) << "tags after the flag before 612";
    EXPECT_EQ(old.contentId, 9);
    EXPECT_FALSE(old.visible);
    const Scene current = stream_version_test::readVersion(form, tags + fields, 612);
    EXPECT_EQ(current.tags, scene.tags);
}

TEST(Scene, TypesAndTemplateIds)
{
    Scene scene;
    EXPECT_FALSE(scene.isPlayable());
    scene.type = Scene::StaticContent;
    EXPECT_FALSE(scene.isPlayable());
    scene.type = Scene::Dynamic;
    EXPECT_TRUE(scene.isPlayable());
    EXPECT_EQ(sceneTypeName(0), QStringLiteral("Static"));
    EXPECT_EQ(sceneTypeName(2), QStringLiteral("Timeline"));
    // A number without a type gives an empty name: 3 is the first one past Timeline, 255 the
    // largest a byte can hold.
    EXPECT_TRUE(sceneTypeName(3).isEmpty());
    EXPECT_TRUE(sceneTypeName(255).isEmpty());

    // The preset number fills the last UUID group in hexadecimal, so 0x01020304 ends up as
    // 000001020304.
    EXPECT_EQ(scenePresetTemplateId(5), QUuid(QStringLiteral("{00000030-0000-8000-8000-000000000005}")));
    EXPECT_EQ(scenePresetTemplateId(0x01020304).toString(), QStringLiteral("{00000030-0000-8000-8000-000001020304}"));
    EXPECT_EQ(scenePresetTemplateNumber(scenePresetTemplateId(5)), 5);
    // The first group marks a UUID as a preset: 00000031 gives -1, while the next line alters the
    // middle groups and still gets 0xff, which is 255.
    EXPECT_EQ(scenePresetTemplateNumber(QUuid(QStringLiteral("{00000031-0000-8000-8000-000000000005}"))), -1);
    EXPECT_EQ(scenePresetTemplateNumber(QUuid(QStringLiteral("{00000030-1234-0000-0000-0000000000ff}"))), 255);
}

TEST(StaticScene, DefaultsAndRoundTrip)
{
    StaticScene fresh;
    EXPECT_EQ(fresh.look.fadeTime(), 0u);
    EXPECT_TRUE(fresh.recordable);
    // -1 stands for no playback group and appears as 0xFFFFFFFF in the byte check below.
    EXPECT_EQ(fresh.playbackGroupId, -1);

    StaticScene scene;
    scene.userId = UserObjectId(2, QStringLiteral("Warm"));
    scene.playbackGroupId = 4;
    scene.secondNumber = -3;
    Lkel element;
    element.setFixelId(7);
    scene.look.elements = {element};
    scene.look.spreadSteps = 3;
    scene.recordable = false;
    stream_version_test::expectRoundTrip(bytesEqualForm<StaticScene>(), scene);

    // The look is written by its own writer, so this check fixes the order of the fields around it
    // and not the look's inner layout.
    const QByteArray look = lx_objects_test::binaryBytes([&](OutStream& out) { Archive::writeFramed(out, fresh.look); });
    stream_version_test::expectCurrentBytes(
        bytesEqualForm<StaticScene>(), fresh,
        StreamBytes().tag(441).u32(0).string(QString()).u32(0xFFFFFFFFu).u16(0).append(look).boolean(true));

    StaticScene removing = scene;
    // Bit 7 matches the fixel id of the scene's one element, so removing that fixel must empty the
    // list.
    bitvector fixels(8);
    fixels.set(7);
    removing.removeFixels(fixels);
    EXPECT_TRUE(removing.look.elements.empty());
}

// A look of the version, framed, with no elements, fade 0, spread mode 1, 4 steps of 2.
QByteArray lookBytes(uint16_t version)
{
    StreamBytes b;
    b.tag(173).tag(6).u32(0).u16(0).u16(1).u16(0);
    // Up to version 183 these two words follow the look instead, and the callers append them there
    // themselves.
    if (version > 183)
        b.u16(4).u16(2);
    // This block exists in two separate ranges, 112 to 119 and again from 125: version 19 lacks
    // it, 183 has it.
    if ((version >= 112 && version <= 119) || version > 124)
        b.tag(8).u32(0);
    b.tag(6).u32(0);
    if (version > 61)
        b.tag(6).u32(0);
    // Starts at 502, the same version from which the callers stop appending daliMapBytes after the
    // look.
    if (version > 501)
        b.tag(8).u32(0);
    return b;
}

// One DALI value of key 30 in the form of the version (from 173).
QByteArray daliMapBytes(uint8_t level, uint16_t version = 195)
{
    StreamBytes bytes;
    // An outer map with one entry, key 30, whose value is frame 275 around an inner map with one
    // entry: key 0, then the level.
    bytes.tag(8).u32(1).u32(30).tag(275).tag(8).u32(1).u8(0).u8(level).u8(0);
    if (version >= 195)
        bytes.boolean(false);
    return bytes;
}

TEST(StaticScene, OlderStreams)
{
    // Rows 18 and 19, and 183 and 184, sit on both sides of a layout change, so moving either
    // limit by one version breaks a row.
    const VersionRow<StaticScene> rows[] = {
        {"name then 16-bit number, a dropped word, no group", 10,
         StreamBytes().string(QStringLiteral("Old")).u16(6).u32(0xABCD).append(lookBytes(10)).u16(4).u16(2),
         [](const StaticScene& s) {
             EXPECT_EQ(s.userId.name(), QStringLiteral("Old"));
             EXPECT_EQ(s.userId.number(), 6);
             // The stream of version 10 has no group field, so the default must survive and the
             // dropped 0xABCD must not end up here.
             EXPECT_EQ(s.playbackGroupId, -1);
             EXPECT_EQ(s.look.spreadSteps, 4);
             EXPECT_EQ(s.look.spreadGroupSize, 2);
         }},
        {"the group from 11", 18,
         StreamBytes().string(QString()).u16(6).u32(3).u32(0).append(lookBytes(18)).u16(4).u16(2),
         [](const StaticScene& s) { EXPECT_EQ(s.playbackGroupId, 3); }},
        {"no dropped word from 19", 19,
         StreamBytes().string(QString()).u16(6).u32(3).append(lookBytes(19)).u16(4).u16(2),
         [](const StaticScene& s) { EXPECT_EQ(s.look.spreadMode, 1); }},
        {"spread sizes after the look up to 183, DALI values beside it", 183,
         StreamBytes().string(QString()).u16(6).u32(3).append(lookBytes(183)).append(daliMapBytes(50, 183)).u16(4).u16(2),
         [](const StaticScene& s) {
             EXPECT_EQ(s.look.spreadSteps, 4);
             // Version 183 stores no recordable flag, so the default of true remains.
             EXPECT_TRUE(s.recordable);
         }},
        {"inside the look from 184", 184,
         StreamBytes().string(QString()).u16(6).u32(3).append(lookBytes(184)).append(daliMapBytes(50, 184)),
         [](const StaticScene& s) { EXPECT_EQ(s.look.spreadSteps, 4); }},
        {"framed user id from 300 and the recordable flag", 300,
         StreamBytes().tag(441).u32(6).string(QString()).u32(3).append(lookBytes(300)).append(daliMapBytes(50))
             .boolean(false),
         [](const StaticScene& s) {
             EXPECT_EQ(s.userId.number(), 6);
             // False differs from the default, which proves that the flag was really read.
             EXPECT_FALSE(s.recordable);
         }},
        {"the second number after 376", 377,
         StreamBytes().tag(441).u32(6).string(QString()).u32(3).u16(0xFFFE).append(lookBytes(377))
             .append(daliMapBytes(50)).boolean(true),
         [](const StaticScene& s) { EXPECT_EQ(s.secondNumber, -2); }},
        {"no DALI map beside the look from 502", 502,
         StreamBytes().tag(441).u32(6).string(QString()).u32(3).u16(0).append(lookBytes(502)).boolean(true),
         [](const StaticScene& s) { EXPECT_TRUE(s.recordable); }},
    };
    stream_version_test::expectVersionRows(bytesEqualForm<StaticScene>(), rows);
}

TEST(StaticScene, OldDaliValuesGoToTheLoadContext)
{
    const auto legacy = std::make_shared<LegacyStreamedData>();
    stream_version_test::StreamForm<StaticScene> form = bytesEqualForm<StaticScene>();
    Archive::ObjectId objectId = 12;
    // The context values must be set before scene.read runs, because the reader files the DALI
    // values under the object id found there. objectId is captured by reference, so assigning 13
    // later affects the next read without a new form.
    form.read = [&](InStream& in, StaticScene& scene) {
        in.setContextValue(0, QVariant(uint(objectId)));
        in.setContextValue(LegacyStreamedData::ContextValueIndex, LegacyStreamedData::toVariant(legacy));
        scene.read(in);
    };
    const auto bytes = [](uint8_t level) {
        return QByteArray(StreamBytes().tag(441).u32(6).string(QString()).u32(3).u16(0).append(lookBytes(400))
                              .append(daliMapBytes(level)).boolean(true));
    };
    // Both reads use object id 12, so the second replaces the first, and the section ends with two
    // entries, 12 and 13, rather than three.
    stream_version_test::readVersion(form, bytes(50), 400);
    stream_version_test::readVersion(form, bytes(60), 400);
    objectId = 13;
    stream_version_test::readVersion(form, bytes(70), 400);

    const auto* section = legacy->findSection<StaticSceneLegacySection>();
    ASSERT_NE(section, nullptr);
    ASSERT_EQ(section->daliSceneValues.size(), 2u);
    EXPECT_EQ(section->daliSceneValues.at(12).at(30).value(0), 60) << "the later entry replaces";
    EXPECT_EQ(section->daliSceneValues.at(13).at(30).value(0), 70);

    // Without a load context the values are read and dropped.
    EXPECT_EQ(stream_version_test::readVersion(bytesEqualForm<StaticScene>(), bytes(80), 400).look.spreadSteps, 4);
}

// A project's static scenes as the program reads them, from their array file in a database
// folder, the looks' long element lists decoded beside the read: every scene comes back
// with its whole look, each list in its own scene, the short ones read at once as well.
TEST(StaticScene, ScenesLoadFromTheirDatabaseFolderWithTheirWholeLooks)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString folder = scratch.filePath(QStringLiteral("archive.dolk"));
    const Lkel::Type kinds[] = {Lkel::LKEL_VALUE, Lkel::LKEL_RELEASE, Lkel::LKEL_REFERENCE,
                                Lkel::LKEL_FLICKER, Lkel::LKEL_TEXT, Lkel::LKEL_DMX_RECORDING};
    std::vector<std::vector<Lkel>> looks;
    for (int s = 0; s < 12; ++s) {
        // Scenes 0, 4 and 8 get ten elements, the others from 340 (scene 1) to 740 (scene 11), so
        // short and long lists alternate in one array.
        std::vector<Lkel> elements(s % 4 == 0 ? 10 : 300 + 40 * s);
        for (std::size_t i = 0; i < elements.size(); ++i) {
            Lkel& e = elements[i];
            // Shifting the kinds by the scene number gives neighbouring scenes different kinds at
            // the same index.
            e.setType(kinds[(i + std::size_t(s)) % std::size(kinds)]);
            e.setFixelId(uint16_t(i));
            e.setFuncId(uint8_t(i % 200));
            e.setOrderKey(uint16_t(i % 4000));
            // The scene number is part of the value, so a list that lands in the wrong scene is
            // noticed.
            e.setValueOrId(uint16_t(s * 100 + int(i)));
            e.setTimeA(uint32_t(i));
            e.setTimeB(uint32_t(2 * i));
            if (e.getType() == Lkel::LKEL_FLICKER || e.getType() == Lkel::LKEL_TEXT
                || e.getType() == Lkel::LKEL_DMX_RECORDING) {
                e.setValueA(uint16_t(i % 4000));
                // Scene in the upper 16 bits, index in the lower: scene 2, element 5 gives
                // 0x20005.
                e.setWord3(0x10000u * uint32_t(s) + uint32_t(i));
            } else {
                // The products wrap at 4000 in the long lists: index 600 gives 600, 200 and 3800.
                e.setValues(uint32_t(i % 4000), uint32_t(i * 7 % 4000), uint32_t(i * 13 % 4000));
                e.setSubIndexByte(uint8_t(i));
            }
        }
        looks.push_back(std::move(elements));
    }
    // Points into looks, which is complete by now; adding to looks later could move its vectors
    // and leave these pointers dangling.
    std::map<Archive::ObjectId, const std::vector<Lkel>*> lookOf;
    {
        // The block ends the life of the source database and its edit context before loading
        // starts, so the scenes checked below can come from the folder alone.
        ScratchProjectDatabase saved;
        Archive::EditContext context;
        for (const std::vector<Lkel>& elements : looks) {
            auto scene = Archive::create<StaticScene>();
            scene->look.elements = elements;
            lookOf[scene->objectId()] = &elements;
        }
        context.commit();
        // A database made in memory has no file UUID of its own: a stored one needs one.
        const QUuid fileUuid = QUuid::createUuid();
        Archive::saveDatabaseAs(folder, currentStreamVersion, 0, 0, &fileUuid, saved.id());
    }
    const Archive::DatabaseId loaded =
        Archive::createDatabase(Archive::projectDatabaseDescriptor(), Archive::projectArrayDescriptors());
    Archive::LoadParameters parameters;
    parameters.path = folder;
    parameters.highestStreamVersion = currentStreamVersion;
    Archive::loadDatabase(parameters, loaded);
    std::size_t seen = 0;
    for (auto it = Archive::iterate<StaticScene>(loaded); it.advance(); ++seen) {
        // Scenes are matched by object id, so the test does not depend on the order of iteration.
        ASSERT_TRUE(lookOf.count(it.current().objectId()));
        EXPECT_EQ(it->look.elements, *lookOf[it.current().objectId()]) << "scene " << it.current().objectId();
    }
    // The loop checks just the scenes it meets; the count reveals any that failed to load.
    EXPECT_EQ(seen, looks.size());
    Archive::destroyDatabase(loaded);
}

} // namespace scene_test
