/*
 * Tests the media clip property model without a widget, through its values, flags, actions and
 * signals. The fixture sets up a temporary project folder whose cache files can supply a clip's
 * facts, so results do not hang on decoding. Tests add clips, store the resources where facts
 * matter, and select; the model answers from the current selection and puts name edits on the undo
 * stack. Facts come by way of the metadata provider, whose announcement signal is the model's
 * second source of updates beside the archive.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtGui/QImage>
#include <QtTest/QSignalSpy>

#include "appengine/zelvo_selection_manager.h"
#include "archive/typed_access.h"
#include "command_test_support.h"
#include "output/media_clip.h"
#include "property_model_test_support.h"
#include "property_models/media_clip_property_model.h"
#include "ru_dev/media_meta_data_provider.h"

namespace media_clip_property_model_test {
namespace {

using Model = MediaClipPropertyModel;

// The engine, its models and the undo stack come from the base fixture; this one adds the project
// folder and the means to fill it.
class MediaClipPropertyModelTest : public property_model_test::EngineModelTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        ASSERT_TRUE(QDir().mkpath(work.filePath(QStringLiteral("resources"))));
        ASSERT_TRUE(QDir().mkpath(work.filePath(QStringLiteral("media_images"))));
        // Set before any clip exists, since the provider finds the cached facts relative to this
        // folder.
        engine.libraryServices().mediaMetaDataProvider()->setProjectFolder(work.path());
    }
    // Resets the provider while the folder still exists; the folder is deleted later, with the
    // fixture's members.
    void TearDown() override { engine.libraryServices().mediaMetaDataProvider()->reset(); }

    Model& model() { return *models().mediaClipPropertyModel(); }

    // A clip whose file is a project resource; with metadata, the provider's cache beside the
    // project already holds the clip's facts, so no file is decoded.
    Archive::ObjectId addClip(const QString& name, const MediaMetaData* metadata = nullptr)
    {
        // The resource file, the cached fact files and the clip are linked by nothing but this id,
        // so all of them must use the same spelling of it.
        const QUuid resource = QUuid::createUuid();
        QFile file(work.filePath(QStringLiteral("resources/") + resource.toString()));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a media file");
        file.close();
        if (metadata) {
            const QString stem = work.filePath(QStringLiteral("media_images/") + resource.toString(QUuid::WithBraces));
            QImage thumbnail(4, 4, QImage::Format_RGB32);
            thumbnail.fill(Qt::black);
            EXPECT_TRUE(thumbnail.save(stem + QStringLiteral("_thumbnail.png")));
            // Flushed when it leaves this block, which is before the clip that needs it is
            // created.
            QFile info(stem + QStringLiteral("_clipinfo.json"));
            EXPECT_TRUE(info.open(QIODevice::WriteOnly));
            info.write(metadata->toJson().toJson());
        }
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        inContext([&] {
            auto clip = Archive::create<MediaClip>();
            clip->id.setName(name);
            clip->mediaResource = resource;
            id = clip.objectId();
        });
        return id;
    }

    void storeResources()
    {
        // Takes a snapshot of the folder: the scan finds only files already written, so it belongs
        // after the last addClip() whose facts a test reads.
        inContext([this] {
            auto* resources = new command_test::TestResources();
            resources->scanFolder(work.filePath(QStringLiteral("resources")));
            for (const ResourceEntry& entry : resources->entries())
                resources->setResourceUse(entry.uuid, ResourceUsage::MediaClips, true);
            Archive::ObjectId id = 27;
            auto handle = Archive::ObjectPtr<command_test::TestResources>::fromNewObject(resources);
            Archive::add(37, id, handle);
        });
    }

    void select(std::initializer_list<Archive::ObjectId> ids)
    {
        // The order of the list is kept, and it matters: the model prefers the facts of the clip
        // selected last.
        engine.editingContext().selectionManager()->clearArray(MediaClip::ARRAY_ID);
        for (const Archive::ObjectId id : ids)
            engine.editingContext().selectionManager()->selectObject(MediaClip::ARRAY_ID, id, SelectionManager::Select);
    }

    // Only the size varies between clips, so the resolution is the value that tells whose facts
    // are shown.
    static MediaMetaData metadata(int width, int height)
    {
        MediaMetaData data;
        data.format = QStringLiteral("h264");
        data.width = width;
        data.height = height;
        data.duration = 4000;
        data.frameRate = 25.0;
        data.bitrate = 800.0;
        return data;
    }

    QTemporaryDir work;
};

TEST_F(MediaClipPropertyModelTest, TheNameIsCommonOrInvalidAndEveryOtherIdIsReadOnly)
{
    const Archive::ObjectId first = addClip(QStringLiteral("Intro"));
    const Archive::ObjectId second = addClip(QStringLiteral("Outro"));
    EXPECT_FALSE(model().action(Model::Delete)->isEnabled()) << "nothing is selected";
    select({first});
    EXPECT_EQ(model().value(Model::Name).toString(), QStringLiteral("Intro"));
    // The name's flags are 3 and those of the read-only ids below are 2, so the bit of value 1 is
    // what sets the editable name apart.
    EXPECT_EQ(int(model().flags(Model::Name)), 3);
    EXPECT_TRUE(model().action(Model::Delete)->isEnabled());
    select({first, second});
    EXPECT_FALSE(model().value(Model::Name).isValid());
    EXPECT_EQ(int(model().flags(Model::Name)), 3) << "names of their own are no suggestion to show greyed";
    // The ids 6 and -1 lie outside propertyIds(); they get the same flags as the known read-only
    // ids.
    for (const int id : {1, 2, 3, 4, 5, 6, -1})
        EXPECT_EQ(int(model().flags(id)), 2) << id;
    EXPECT_EQ(model().propertyIds(), (QList<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_FALSE(model().setValue(Model::Format, QStringLiteral("png")));
    // An id that has no action gives a null pointer, so callers have to check before they use it.
    EXPECT_EQ(model().action(1), nullptr);
    const QList<QKeySequence> shortcuts = model().action(Model::Delete)->shortcuts();
    EXPECT_EQ(shortcuts, (QList<QKeySequence>{QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)}));
    EXPECT_EQ(model().action(Model::Delete)->text(), QStringLiteral("Delete"));
}

TEST_F(MediaClipPropertyModelTest, AnEmptyNameClearsEveryStoredNameAndShowsTheDefaultsAsPlaceholder)
{
    const Archive::ObjectId first = addClip(QStringLiteral("Intro"));
    const Archive::ObjectId second = addClip(QStringLiteral("Outro"));
    select({first, second});
    // Created after the selection, so that it counts only what the edit causes.
    QSignalSpy flags(&model(), &AbstractPropertyModel::flagsChanged);
    ASSERT_TRUE(model().setValue(Model::Name, QString()));
    EXPECT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().undoText(), QStringLiteral("Set Media Name"));
    EXPECT_TRUE(Archive::get<MediaClip>(first)->id.name().isEmpty());
    EXPECT_TRUE(Archive::get<MediaClip>(second)->id.name().isEmpty());
    // The 3 of an ordinary name plus 0x100, the bit that marks the value as a suggestion, now that
    // neither clip has a name of its own.
    EXPECT_EQ(int(model().flags(Model::Name)), 0x103);
    EXPECT_FALSE(flags.isEmpty());
    // Both names are already empty, so the model refuses the edit and leaves no empty step on the
    // undo stack.
    EXPECT_FALSE(model().setValue(Model::Name, QString())) << "no clip would change";
    EXPECT_EQ(stack().count(), 1);
}

TEST_F(MediaClipPropertyModelTest, EachRenameIsAnUndoStepOfItsOwn)
{
    const Archive::ObjectId clip = addClip(QStringLiteral("Intro"));
    select({clip});
    QSignalSpy values(&model(), &AbstractPropertyModel::valueChanged);
    ASSERT_TRUE(model().setValue(Model::Name, QStringLiteral("Loop")));
    ASSERT_TRUE(model().setValue(Model::Name, QStringLiteral("Loop 2")));
    // Two renames of the same clip in a row are not merged, so the undo below goes back to Loop
    // and not all the way to Intro.
    EXPECT_EQ(stack().count(), 2);
    EXPECT_EQ(model().value(Model::Name).toString(), QStringLiteral("Loop 2"));
    stack().undo();
    EXPECT_EQ(model().value(Model::Name).toString(), QStringLiteral("Loop"));
    // Two edits and one undo each have to announce the value. Further signals are allowed, hence a
    // lower bound.
    EXPECT_GE(values.count(), 3);
}

TEST_F(MediaClipPropertyModelTest, TheFactsShownAreThoseOfTheLastSelectedClipThatHasThem)
{
    const MediaMetaData hd = metadata(1920, 1080);
    const MediaMetaData sd = metadata(720, 576);
    const Archive::ObjectId first = addClip(QStringLiteral("HD"), &hd);
    const Archive::ObjectId second = addClip(QStringLiteral("SD"), &sd);
    const Archive::ObjectId bare = addClip(QStringLiteral("Still being read"));
    storeResources();
    // The clip selected last has no facts, so the model passes over it and takes those of the
    // second, 720x576, not those of the first.
    select({first, second, bare});
    EXPECT_EQ(model().value(Model::Resolution).toString(), QStringLiteral("720x576"));
    EXPECT_EQ(model().value(Model::Format).toString(), QStringLiteral("h264"));
    // The duration travels as a chrono type and not as a bare number, although the facts hold it
    // as 4000.
    EXPECT_EQ(model().value(Model::Duration).value<std::chrono::milliseconds>(), std::chrono::milliseconds(4000));
    EXPECT_DOUBLE_EQ(model().value(Model::FrameRate).toDouble(), 25.0);
    // The model hands on the stored number unscaled; making Mbps of it is left to the page.
    EXPECT_DOUBLE_EQ(model().value(Model::BitRate).toDouble(), 800.0);
    select({first});
    EXPECT_EQ(model().value(Model::Resolution).toString(), QStringLiteral("1920x1080"));
}

// The GUI thread never waits for a media file: a clip whose facts are not known yet shows
// none, and the model looks again when the provider announces the clip.
TEST_F(MediaClipPropertyModelTest, AClipStillBeingReadShowsNoFactsAndTheModelDoesNotWaitForIt)
{
    const Archive::ObjectId clip = addClip(QStringLiteral("Big file"));
    const Archive::ObjectId other = addClip(QStringLiteral("Other"));
    storeResources();
    QElapsedTimer timer;
    // Started after the files are written, so the time measured is that of the selection alone.
    timer.start();
    select({clip});
    EXPECT_LT(timer.elapsed(), 1000);
    // The time limit above is generous for slow machines; this count is exact, and even one poll
    // for the result would show.
    EXPECT_EQ(engine.libraryServices().mediaMetaDataProvider()->lastWaitPolls(), 0);
    for (const int id : {1, 2, 3, 4, 5})
        EXPECT_FALSE(model().value(id).isValid()) << id;

    // The model re-reads a selected clip when the provider announces it, and only then.
    // Without the route of the clip array, a rename reaches the model only that way.
    arrays.front().reset();
    inContext([&] { Archive::edit<MediaClip>(clip)->id.setName(QStringLiteral("Renamed")); });
    // Created after the rename, so it is empty unless the announcement of the other clip makes the
    // model speak.
    QSignalSpy values(&model(), &AbstractPropertyModel::valueChanged);
    emit engine.libraryServices().mediaMetaDataProvider()->metaDataChanged(other);
    EXPECT_TRUE(values.isEmpty()) << "the clip announced is not selected";
    // Emitting the provider's signal by hand takes the place of a finished read. The value is
    // checked with no event loop in between, so the model must react within the call.
    emit engine.libraryServices().mediaMetaDataProvider()->metaDataChanged(clip);
    EXPECT_EQ(model().value(Model::Name).toString(), QStringLiteral("Renamed"));
}

} // namespace
} // namespace media_clip_property_model_test
