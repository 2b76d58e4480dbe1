#include <gtest/gtest.h>

#include "archive/legacy_streamed_data.h"
#include "output/media_clip.h"
#include "stream_version_test_support.h"

namespace media_clip_test {

using stream_version_test::StreamBytes;
using stream_version_test::VersionRow;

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

const QUuid RESOURCE = QUuid(QStringLiteral("{12345678-1234-1234-1234-123456789abc}"));

QByteArray uuidBytes(const QUuid& uuid)
{
    return lx_objects_test::binaryBytes([&](OutStream& out) { out << uuid; });
}

TEST(MediaClip, StreamForms)
{
    MediaClip clip;
    clip.id = UserObjectId(3, QStringLiteral("Sky"));
    clip.mediaResource = RESOURCE;
    clip.sourcePath = QStringLiteral("/media/sky.mp4");
    stream_version_test::expectRoundTrip(bytesEqualForm<MediaClip>(), clip);
    stream_version_test::expectCurrentBytes(bytesEqualForm<MediaClip>(), clip,
                                            StreamBytes()
                                                .tag(441).u32(3).string(QStringLiteral("Sky"))
                                                .append(uuidBytes(RESOURCE))
                                                .string(QStringLiteral("/media/sky.mp4")));

    const auto tail = [](uint16_t version) {
        StreamBytes b;
        b.f64(1).f64(2);
        if (version >= 12)
            b.u32(1).u32(2);
        if (version >= 100)
            b.string(QStringLiteral("dropped"));
        return QByteArray(b);
    };
    const VersionRow<MediaClip> rows[] = {
        {"a dropped text up to 14", 14,
         StreamBytes().string(QStringLiteral("Old")).u32(2).string(QStringLiteral("x")).append(tail(14)),
         [](const MediaClip& c) {
             EXPECT_EQ(c.id, UserObjectId(2, QStringLiteral("Old")));
             EXPECT_TRUE(c.mediaResource.isNull());
         }},
        {"a former reference 15-61", 61, StreamBytes().string(QString()).u32(2).u32(7).append(tail(61)),
         [](const MediaClip& c) { EXPECT_TRUE(c.sourcePath.isEmpty()); }},
        {"the resource from 62, the tail up to 107", 107,
         StreamBytes().string(QString()).u32(2).append(uuidBytes(RESOURCE)).string(QStringLiteral("p")).append(tail(107)),
         [](const MediaClip& c) {
             EXPECT_EQ(c.mediaResource, RESOURCE);
             EXPECT_EQ(c.sourcePath, QStringLiteral("p"));
         }},
        {"no tail from 108", 108, StreamBytes().string(QString()).u32(2).append(uuidBytes(RESOURCE)).string(QStringLiteral("p")),
         [](const MediaClip& c) { EXPECT_EQ(c.mediaResource, RESOURCE); }},
    };
    stream_version_test::expectVersionRows(bytesEqualForm<MediaClip>(), rows);
}

TEST(MediaClip, FormerReferencesGoToTheUpgrade)
{
    const auto legacy = std::make_shared<LegacyStreamedData>();
    const auto readOld = [&](uint32_t reference, Archive::ObjectId objectId) {
        const QByteArray old = StreamBytes().string(QString()).u32(1).u32(reference).f64(0).f64(0).u32(0).u32(0);
        MediaClip clip;
        EXPECT_TRUE(lx_objects_test::readBinary(old, 61, [&](InStream& in) {
            in.setContextValue(0, QVariant(uint(objectId)));
            in.setContextValue(LegacyStreamedData::ContextValueIndex, LegacyStreamedData::toVariant(legacy));
            clip.read(in);
        }));
    };
    readOld(0xFFFFFFFF, 3);
    readOld(7, 4);
    EXPECT_EQ(legacy->section<MediaClipLegacySection>().formerReferences, (std::map<Archive::ObjectId, uint32_t>{{4, 7}}));
}

DmxRecording sampleRecording()
{
    DmxRecording recording;
    recording.name = QStringLiteral("Show");
    recording.infoText = QStringLiteral("info");
    recording.sizeValue = 0x123456789ull;
    recording.codeValue = 5;
    recording.recordedUniverses = bitvector(4);
    recording.recordedUniverses.set(1);
    recording.recordedUniverses.set(2);
    recording.measureValue = 2.5;
    recording.recordingUuid = RESOURCE;
    recording.dataResource = QUuid(QStringLiteral("{00000000-0000-0000-0000-000000000001}"));
    recording.sourceText = QStringLiteral("src");
    recording.universeMap = {{1, 7}, {2, 9}, {3, 7}};
    return recording;
}

TEST(DmxRecording, StreamFormsAndUniverseRemoval)
{
    const DmxRecording recording = sampleRecording();
    stream_version_test::expectRoundTrip(bytesEqualForm<DmxRecording>(), recording);
    const QByteArray fields = lx_objects_test::binaryBytes([&](OutStream& out) {
        out << recording.name << recording.infoText << recording.recordingUuid << quint64(recording.sizeValue)
            << quint16(recording.codeValue) << recording.recordedUniverses << recording.measureValue
            << recording.dataResource << recording.sourceText;
    });
    stream_version_test::expectCurrentBytes(
        bytesEqualForm<DmxRecording>(), recording,
        StreamBytes().append(fields).tag(8).u32(3).u16(1).u32(7).u16(2).u32(9).u16(3).u32(7));

    const VersionRow<DmxRecording> rows[] = {
        {"no map up to 683", 683, fields, [](const DmxRecording& r) { EXPECT_TRUE(r.universeMap.empty()); }},
        {"an address map dropped at 695", 695,
         StreamBytes().append(fields).tag(8).u32(1).u16(1).tag(190).u32(4).u16(0x111),
         [](const DmxRecording& r) {
             EXPECT_TRUE(r.universeMap.empty());
             EXPECT_EQ(r.name, QStringLiteral("Show"));
         }},
    };
    stream_version_test::expectVersionRows(bytesEqualForm<DmxRecording>(), rows);

    // Universe 7 leaves index 1 (bit set); index 3 has no bit and stays, as does 9.
    DmxRecording changed = recording;
    changed.removeUniverse(7);
    EXPECT_EQ(changed.universeMap, (DmxRecordingUniverseMap::UniverseMap{{2, 9}, {3, 7}}));
}

} // namespace media_clip_test
