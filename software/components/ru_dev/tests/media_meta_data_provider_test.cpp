/*
 * Runs the metadata provider on real media files in a temporary project and checks both its
 * answers and the cache files it leaves in media_images. A test copies a file into the resource
 * folder, stores the resource table, adds a clip that names the resource by UUID, and then asks
 * for the clip's data. That order matters, because the table is filled by scanning the folder and
 * the provider goes from clip to resource to file. The second argument of metaData says whether to
 * wait for a computation, and lastWaitPolls tells how long the last call waited. The final test
 * covers the JSON form of the data without a provider.
 */
#include <atomic>

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtGui/QImage>

#include "archive/archive_access.h"
#include "archive/change_signal.h"
#include "archive/edit_context.h"
#include "archive/object_base.h"
#include "archive/project_database.h"
#include "archive/typed_access.h"
#include "io/resource_manager.h"
#include "media_files.h"
#include "output/media_clip.h"
#include "ru_dev/media_meta_data_provider.h"
#include "scratch_project_database.h"

namespace media_meta_data_provider_test {

// The project's resource table as the application keeps it at array 37, object 27.
class TestResources : public Archive::ObjectBase, public ResourceManager
{
public:
    // The copy takes in both bases, so the resource entries go along with the object part.
    TestResources* clone() const override { return new TestResources(*this); }
};

// Skips the test when the tool is absent but fails it when the tool is there and made no file.
// Both ways out return from the enclosing function, so the macro belongs directly in a test body;
// in a helper it would leave only the helper.
#define REQUIRE_MEDIA(path)                                                  \
    do {                                                                     \
        if (!media_test::toolsAvailable())                                   \
            GTEST_SKIP() << "the ffmpeg command is not installed";           \
        ASSERT_FALSE((path).isEmpty()) << "ffmpeg could not make the file"; \
    } while (0)

// A project with a working folder whose "resources" hold the media files named by UUID.
class MediaMetaDataProviderTest : public ::testing::Test
{
protected:
    // First, so that it outlives everything the test builds.
    ScratchProjectDatabase m_scratch;

    void SetUp() override
    {
        ASSERT_TRUE(m_work.isValid());
        ASSERT_TRUE(QDir().mkpath(resourceFolder()));
        // The provider gets the project folder, not the resource folder; it finds resources and
        // media_images below it.
        m_provider.setProjectFolder(m_work.path());
    }

    void TearDown() override
    {
        // Stops the provider while the clips, the table and the temporary folder still exist.
        m_provider.reset();
    }

    QString resourceFolder() const { return m_work.path() + QStringLiteral("/resources"); }

    // Copies the media file into the resource folder under the UUID.
    QUuid addMedia(const QString& source, const QString& suffix)
    {
        // A fresh UUID is the file's name, in braces as toString writes it, and scanFolder later
        // reads the resource's identity from that name.
        const QUuid uuid = QUuid::createUuid();
        EXPECT_TRUE(QFile::copy(source, resourceFolder() + QLatin1Char('/') + uuid.toString() + suffix));
        return uuid;
    }

    // Registers the resource folder and the extra table entries, and stores the table.
    void storeResources(const std::function<void(TestResources&)>& more = {})
    {
        auto* resources = new TestResources();
        resources->scanFolder(resourceFolder());
        // The extra entries go in before the loop below, so they too are marked as used by media
        // clips.
        if (more)
            more(*resources);
        for (const ResourceEntry& entry : resources->entries())
            resources->setResourceUse(entry.uuid, ResourceUsage::MediaClips, true);
        Archive::EditContext context(m_scratch.id());
        // The handle takes over the raw pointer, so the table is filled completely before this
        // point and then stored in one commit.
        auto handle = Archive::ObjectPtr<TestResources>::fromNewObject(resources);
        Archive::ObjectId id = 27;
        Archive::add(37, id, handle, m_scratch.id());
        context.commit();
    }

    // The caller picks the id, which is the one later passed to the provider. The UUID need not be
    // in the table: a null one makes a clip without media.
    void addClip(Archive::ObjectId id, const QUuid& resource)
    {
        auto* clip = new MediaClip();
        clip->mediaResource = resource;
        Archive::EditContext context(m_scratch.id());
        auto handle = Archive::ObjectPtr<MediaClip>::fromNewObject(clip);
        Archive::add(MediaClip::ARRAY_ID, id, handle, m_scratch.id());
        context.commit();
    }

    // Path of a cache file for a resource. The name comes from the resource and not from the clip,
    // so clips that share media share their cache files too.
    QString cacheFile(const QUuid& resource, const char* suffix) const
    {
        return m_work.path() + QStringLiteral("/media_images/") + resource.toString(QUuid::WithBraces)
            + QLatin1String(suffix);
    }

    // Declared before the provider, so it is destroyed after it and the folder is not deleted
    // under a provider that is still alive.
    QTemporaryDir m_work;
    MediaMetaDataProvider m_provider;
};

TEST_F(MediaMetaDataProviderTest, AVideoClipIsComputedOnceAndCachedBesideTheProject)
{
    const QString video = media_test::file(QStringLiteral("av.mp4"));
    REQUIRE_MEDIA(video);
    const QUuid resource = addMedia(video, QStringLiteral(".mp4"));
    storeResources();
    addClip(3, resource);
    // With a direct connection the slot runs on whichever thread emits the signal, so the counters
    // are atomic.
    std::atomic<int> announced{0};
    std::atomic<Archive::ObjectId> announcedId{Archive::INVALID_OBJECT};
    QObject::connect(&m_provider, &MediaMetaDataProvider::metaDataChanged, &m_provider,
                     [&](Archive::ObjectId id) {
                         ++announced;
                         announcedId = id;
                     }, Qt::DirectConnection);

    const auto data = m_provider.metaData(3, true);
    ASSERT_TRUE(data.has_value());
    // After the reset no computation is left running, so exactly one announcement can be checked
    // without waiting for it. The reset also forgets the project folder, which is why it is set
    // again below.
    m_provider.reset();
    EXPECT_EQ(announced.load(), 1);
    EXPECT_EQ(announcedId.load(), 3u);
    m_provider.setProjectFolder(m_work.path());
    EXPECT_EQ(data->format, QStringLiteral("h264"));
    EXPECT_DOUBLE_EQ(data->frameRate, 10.0);
    // Encoded length is not exact to the frame, so anything from 1900 to 2100 passes.
    EXPECT_NEAR(double(data->duration), 2000.0, 100.0);
    EXPECT_GT(data->bitrate, 0.0);
    EXPECT_EQ(data->sizeText(), QStringLiteral("64x48"));
    EXPECT_EQ(data->content, MediaMetaData::VIDEO | MediaMetaData::AUDIO);
    EXPECT_FALSE(data->beatsPerMinute.has_value());
    EXPECT_EQ(data->sampleRate, 0);

    m_provider.reset();
    EXPECT_TRUE(m_provider.projectFolder().isEmpty());
    const QImage thumbnail(cacheFile(resource, "_thumbnail.png"));
    // 64 x 48 scaled to a width of 100 gives a height of 48 * 100 / 64 = 75.
    EXPECT_EQ(thumbnail.size(), QSize(100, 75)) << "the clip's 4:3 kept inside the square";
    EXPECT_FALSE(data->isStillImage());
    QFile info(cacheFile(resource, "_clipinfo.json"));
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    EXPECT_EQ(MediaMetaData::fromJson(QJsonDocument::fromJson(info.readAll())), *data);
    info.close();

    // The project opened again reads the cache files and decodes nothing: a changed
    // clip-info file is what it answers.
    MediaMetaData cached = *data;
    // No decoder would report this text, so getting it back proves that the file was read and the
    // video was not.
    cached.format = QStringLiteral("from the cache");
    ASSERT_TRUE(info.open(QIODevice::WriteOnly | QIODevice::Truncate));
    info.write(cached.toJson().toJson());
    info.close();
    m_provider.setProjectFolder(m_work.path());
    // Not asking to wait is enough here, because the cache files answer within the call and no
    // polls are counted.
    EXPECT_EQ(m_provider.metaData(3, false), cached);
    EXPECT_EQ(m_provider.lastWaitPolls(), 0);
    const auto icon = m_provider.thumbnail(3, false);
    ASSERT_TRUE(icon.has_value());
    EXPECT_FALSE(icon->isNull());
}

// A JPEG still, like a PNG one, is a picture of its own size with a thumbnail.
TEST_F(MediaMetaDataProviderTest, AJpegStillHasItsSizeAndAThumbnail)
{
    const QString jpeg = media_test::file(QStringLiteral("image.jpg"));
    REQUIRE_MEDIA(jpeg);
    const QUuid resource = addMedia(jpeg, QStringLiteral(".jpg"));
    storeResources();
    addClip(4, resource);
    const auto data = m_provider.metaData(4, true);
    ASSERT_TRUE(data.has_value());
    m_provider.reset();
    EXPECT_EQ(data->format, QStringLiteral("mjpeg"));
    EXPECT_EQ(data->sizeText(), QStringLiteral("32x24"));
    EXPECT_GT(data->duration, 0);
    EXPECT_EQ(data->content, MediaMetaData::VIDEO);
    // The 32 x 24 picture is enlarged to fill the width of 100, and 24 * 100 / 32 = 75.
    EXPECT_EQ(QImage(cacheFile(resource, "_thumbnail.png")).size(), QSize(100, 75));
    EXPECT_TRUE(data->isStillImage()) << "one frame long";
}

TEST_F(MediaMetaDataProviderTest, AClipInfoFileWithoutThumbnailIsComputedAgain)
{
    const QString png = media_test::file(QStringLiteral("image.png"));
    REQUIRE_MEDIA(png);
    const QUuid resource = addMedia(png, QStringLiteral(".png"));
    storeResources();
    addClip(1, resource);
    // The provider has not run yet, so the test has to make the cache folder itself.
    ASSERT_TRUE(QDir().mkpath(m_work.path() + QStringLiteral("/media_images")));
    // Valid clip info with no thumbnail beside it: the cache counts as complete for a clip with a
    // picture only when both files are there.
    MediaMetaData stale;
    stale.format = QStringLiteral("stale");
    QFile info(cacheFile(resource, "_clipinfo.json"));
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    info.write(stale.toJson().toJson());
    info.close();

    const auto data = m_provider.metaData(1, true);
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->format, QStringLiteral("png"));
    EXPECT_EQ(data->sizeText(), QStringLiteral("32x24"));
    EXPECT_EQ(data->content, MediaMetaData::VIDEO);
    EXPECT_TRUE(data->isStillImage());
    m_provider.reset();
    EXPECT_TRUE(QFile::exists(cacheFile(resource, "_thumbnail.png")));
    // The file on disk must have been replaced as well, or the next opening would read the stale
    // format again.
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    EXPECT_EQ(MediaMetaData::fromJson(QJsonDocument::fromJson(info.readAll())).format, QStringLiteral("png"));
}

TEST_F(MediaMetaDataProviderTest, AnAudioClipHasNoPictureAndNoThumbnail)
{
    const QString mp3 = media_test::file(QStringLiteral("audio.mp3"));
    REQUIRE_MEDIA(mp3);
    const QUuid resource = addMedia(mp3, QStringLiteral(".mp3"));
    storeResources();
    addClip(2, resource);

    const auto data = m_provider.metaData(2, true);
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->content, MediaMetaData::AUDIO);
    EXPECT_EQ(data->sampleRate, 44100);
    EXPECT_NEAR(double(data->duration), 1500.0, 60.0);
    // The picture fields stay at zero, where the video test had a frame rate and a bitrate, while
    // the sample rate is filled in for sound alone.
    EXPECT_EQ(data->frameRate, 0.0);
    EXPECT_EQ(data->bitrate, 0.0);
    EXPECT_EQ(data->sizeText(), QStringLiteral("0x0"));
    // Waiting does not help: with no picture the answer is an empty optional, not an empty image.
    EXPECT_FALSE(m_provider.thumbnail(2, true).has_value());
    m_provider.reset();
    EXPECT_FALSE(QFile::exists(cacheFile(resource, "_thumbnail.png")));
    // Clip info is still cached for sound, so a missing thumbnail alone does not mean that the
    // computation failed.
    EXPECT_TRUE(QFile::exists(cacheFile(resource, "_clipinfo.json")));
}

// A clip that cannot be read does not hold up the GUI thread: the waiting caller is let
// go when the computation fails, and later callers do not wait at all.
TEST_F(MediaMetaDataProviderTest, ABrokenClipIsRememberedAsBroken)
{
    const QString gif = media_test::file(QStringLiteral("anim.gif"));
    REQUIRE_MEDIA(gif);
    const QUuid resource = addMedia(gif, QStringLiteral(".gif"));
    storeResources();
    addClip(4, resource);
    std::atomic<int> announced{0};
    QObject::connect(&m_provider, &MediaMetaDataProvider::metaDataChanged, &m_provider,
                     [&](Archive::ObjectId) { ++announced; }, Qt::DirectConnection);
    EXPECT_FALSE(m_provider.isPending(4)) << "not asked yet";

    EXPECT_FALSE(m_provider.metaData(4, true).has_value());
    // Fewer polls than the maximum show that the failure released the caller and not the time
    // limit.
    EXPECT_LT(m_provider.lastWaitPolls(), MediaMetaDataProvider::WAIT_POLLS);
    // Whoever shows a placeholder hears that nothing more will come.
    EXPECT_FALSE(m_provider.isPending(4));
    // The announcement may arrive after metaData has returned, so the event loop runs for up to
    // ten seconds until it does.
    EXPECT_TRUE(QTest::qWaitFor([&] { return announced.load() != 0; }, 10000));
    EXPECT_EQ(announced.load(), 1);
    EXPECT_FALSE(m_provider.thumbnail(4, true).has_value());
    // The failure is remembered for the clip, so even a call that asks to wait returns without one
    // poll.
    EXPECT_EQ(m_provider.lastWaitPolls(), 0);
    m_provider.reset();
    // A failure leaves nothing on disk; it is remembered in the provider only, not in the project.
    EXPECT_FALSE(QFile::exists(cacheFile(resource, "_clipinfo.json")));
    EXPECT_FALSE(QFile::exists(cacheFile(resource, "_thumbnail.png")));
}

// A resource path from the project is opened only inside its resource folders.
TEST_F(MediaMetaDataProviderTest, ClipsWithoutAReadableFileInTheProjectAnswerAtOnce)
{
    const QString video = media_test::file(QStringLiteral("video.mp4"));
    REQUIRE_MEDIA(video);
    const QUuid outside = QUuid::createUuid();
    const QUuid linked = QUuid::createUuid();
    const QUuid missing = addMedia(video, QStringLiteral(".mp4"));
    // The link's name lies in the resource folder but its target does not, so this covers a path
    // that looks right until it is resolved.
    ASSERT_TRUE(QFile::link(video, resourceFolder() + QLatin1Char('/') + linked.toString() + QStringLiteral(".mp4")));
    storeResources([&](TestResources& table) { table.addResource(ResourceUsage::MediaClips, outside, video); });
    // The file goes only after the table is stored. Deleted earlier, the scan would not have found
    // it and the clip would test an unknown resource instead of a missing file.
    ASSERT_TRUE(QFile::remove(resourceFolder() + QLatin1Char('/') + missing.toString() + QStringLiteral(".mp4")));
    addClip(5, outside);
    addClip(6, linked);
    addClip(7, missing);
    addClip(8, QUuid());

    // In order: a table path outside the project, a link that leads outside, a deleted file, a
    // clip without a resource, and an id that has no clip. None may start a wait, although waiting
    // is asked for.
    for (Archive::ObjectId id : {5u, 6u, 7u, 8u, 9u}) {
        EXPECT_FALSE(m_provider.metaData(id, true).has_value()) << id;
        EXPECT_EQ(m_provider.lastWaitPolls(), 0) << id;
    }
    EXPECT_FALSE(m_provider.metaData(Archive::INVALID_OBJECT, true).has_value());
    EXPECT_FALSE(m_provider.thumbnail(Archive::INVALID_OBJECT, true).has_value());
    m_provider.reset();
    EXPECT_FALSE(QFile::exists(m_work.path() + QStringLiteral("/media_images/") + outside.toString()
                               + QStringLiteral("_clipinfo.json")));
}

TEST_F(MediaMetaDataProviderTest, ReplacingAClipsMediaDropsTheOldCache)
{
    const QString video = media_test::file(QStringLiteral("video.mp4"));
    const QString png = media_test::file(QStringLiteral("image.png"));
    REQUIRE_MEDIA(video);
    REQUIRE_MEDIA(png);
    const QUuid first = addMedia(video, QStringLiteral(".mp4"));
    const QUuid second = addMedia(png, QStringLiteral(".png"));
    storeResources();
    addClip(3, first);
    ASSERT_TRUE(m_provider.metaData(3, true).has_value());
    m_provider.reset();
    // Opening the project again makes the next call answer from the cache files, so the
    // replacement below meets data that was loaded and not just computed.
    m_provider.setProjectFolder(m_work.path());
    ASSERT_TRUE(QFile::exists(cacheFile(first, "_clipinfo.json")));
    ASSERT_TRUE(m_provider.metaData(3, true).has_value());

    // Taken before the edit, this handle keeps the clip with its first resource, which the
    // provider needs to know whose cache files to drop.
    const auto before = Archive::get(MediaClip::ARRAY_ID, 3);
    {
        Archive::EditContext context(m_scratch.id());
        Archive::edit<MediaClip>(3, m_scratch.id())->mediaResource = second;
        // No clip uses the first resource any more.
        auto table = Archive::edit(37, 27, m_scratch.id());
        // The use is cleared in the same commit as the clip's new resource, so the table and the
        // clip agree by the time the change is reported.
        dynamic_cast<TestResources*>(table.get())->setResourceUse(first, ResourceUsage::MediaClips, false);
        context.commit();
    }
    const auto after = Archive::get(MediaClip::ARRAY_ID, 3);
    auto changes = std::make_shared<Archive::ArrayChangeSet>();
    // The order is id, new object, old object; swapped, the change would read as going back to the
    // first resource.
    changes->insert({3, after, before});
    // The handler is called directly and the files are checked right after it, so the removal has
    // to happen within the call.
    m_provider.onMediaClipsChanged(Archive::ArrayChangeSignal(m_scratch.id(), MediaClip::ARRAY_ID, changes));
    EXPECT_FALSE(QFile::exists(cacheFile(first, "_clipinfo.json")));
    EXPECT_FALSE(QFile::exists(cacheFile(first, "_thumbnail.png")));

    // The clip id is the same as before, so an answer of png shows that the data remembered for it
    // was dropped along with the files.
    const auto data = m_provider.metaData(3, true);
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->format, QStringLiteral("png"));
}

TEST(MediaMetaData, ClipInfoJson)
{
    struct Row
    {
        const char* what;
        QByteArray json;
        // A tempo of 0 and a missing key both read as no value, so a reader never sees a tempo of
        // zero.
        std::optional<int32_t> tempo;
        // True when no field got a usable value. The mistyped row ends up here because both of its
        // keys fall back to zero or none.
        bool empty;
    };
    const Row rows[] = {
        {"a tempo of 120", R"({"format":"h264","duration":1500.7,"beatsPerMinute":120})", 120, false},
        {"a tempo of 0 is none", R"({"format":"h264","beatsPerMinute":0})", std::nullopt, false},
        {"no tempo key", R"({"format":"h264"})", std::nullopt, false},
        {"a mistyped key reads as 0", R"({"width":"wide","beatsPerMinute":"fast"})", std::nullopt, true},
        {"not an object", R"([1,2,3])", std::nullopt, true},
        {"no JSON", "garbage", std::nullopt, true},
    };
    for (const Row& row : rows) {
        const MediaMetaData data = MediaMetaData::fromJson(QJsonDocument::fromJson(row.json));
        EXPECT_EQ(data.beatsPerMinute, row.tempo) << row.what;
        EXPECT_EQ(data.isEmpty(), row.empty) << row.what;
    }
    // The fraction is cut off, not rounded: 1500.7 becomes 1500.
    EXPECT_EQ(MediaMetaData::fromJson(QJsonDocument::fromJson(rows[0].json)).duration, 1500);

    MediaMetaData full;
    full.format = QStringLiteral("vp8");
    full.frameRate = 25.0;
    full.duration = 1000;
    full.bitrate = 312.5;
    full.width = 1920;
    full.height = 1080;
    full.content = 3;
    full.beatsPerMinute = 96;
    full.sampleRate = 48000;
    EXPECT_EQ(full.sizeText(), QStringLiteral("1920x1080"));
    const QJsonObject object = full.toJson().object();
    // One key for each of the nine fields set above; a field left out of toJson would show here
    // before the round trip fails.
    EXPECT_EQ(object.size(), 9);
    // Duration is written as a JSON number and not as text, which matches how fromJson reads it in
    // the rows above.
    EXPECT_TRUE(object.value(QStringLiteral("duration")).isDouble());
    EXPECT_EQ(MediaMetaData::fromJson(full.toJson()), full);
}

} // namespace media_meta_data_provider_test
