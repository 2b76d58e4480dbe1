/*
 * Pushes ImportMediaClipCommand onto the undo stack of a scratch project and checks what it
 * leaves: clips, folder entries, template numbers, resource uses, selection, announcements and
 * messages to the user. The fixture adds the objects an import touches and writes its input files
 * into a temporary directory. Its extra state rows put the media data into the text that is
 * compared around a push, so a refused import has to leave that text unchanged. Announcements are
 * posted events, so they stay queued until CreatedMediaEvents flushes them.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>

#include "command_test_support.h"
#include "commands/import_media_clip_command.h"
#include "commands/object_created_event.h"
#include "fixture_commands_test_support.h"
#include "io/resource_manager.h"
#include "output/media_clip.h"
#include "project/object_folder.h"
#include "project/preset_template_state.h"
#include "ru_dev/operations/media_clip_operations.h"

namespace import_media_clip_command_test {
namespace {

using namespace fixture_commands_test;

// Counts the ObjectCreatedEvents delivered to the application object and keeps the last.
class CreatedMediaEvents : public QObject
{
public:
    // Announcements that earlier tests left undelivered are not this test's.
    CreatedMediaEvents()
    {
        QCoreApplication::removePostedEvents(QCoreApplication::instance(), ObjectCreatedEvent::eventType());
        // A filter on the application object sees the events of other objects too, which is why
        // eventFilter() checks the receiver as well as the type.
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~CreatedMediaEvents() override { QCoreApplication::instance()->removeEventFilter(this); }

    // Flushes the queued announcements through eventFilter() and returns the running total, not
    // the number delivered by this call.
    int deliver()
    {
        // Limited to one receiver and one event type, so that unrelated queued events are not
        // processed in the middle of a test.
        QCoreApplication::sendPostedEvents(QCoreApplication::instance(), ObjectCreatedEvent::eventType());
        return count;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The type has to be checked before the static_cast below, which does no check of its own.
        if (watched != QCoreApplication::instance() || event->type() != ObjectCreatedEvent::eventType())
            return false;
        ++count;
        const auto* created = static_cast<const ObjectCreatedEvent*>(event);
        arrayId = created->arrayId;
        objectIds = created->objectIds;
        // Returning true ends the delivery here, so the application's own handler does not run for
        // the announcement.
        return true;
    }

    int count = 0;
    // Stays -1 until the first event arrives; each later event overwrites both the array and the
    // ids.
    Archive::ArrayId arrayId = -1;
    boost::dynamic_bitset<> objectIds;
};

// The fixture commands' project with the media side of a new project: folders 0 and 1, the
// preset-template state and the resource table; picture files made here, each of its own
// colour so that each has content of its own.
class ImportMediaClipCommandTest : public FixtureCommandsContextTest
{
protected:
    void SetUp() override
    {
        FixtureCommandsContextTest::SetUp();
        // A fatal failure in SetUp skips the test body, so no test runs without a directory to
        // write its files into.
        ASSERT_TRUE(files.isValid());
        inContext([] {
            for (const Archive::ObjectId id : {0u, 1u})
                addNewObject(id, new ObjectFolder());
            addNewObject(PresetTemplateState::OBJECT_ID, new PresetTemplateState());
            auto resources = Archive::ObjectPtr<command_test::TestResources>::fromNewObject(
                new command_test::TestResources());
            // resources() looks the table up under the same pair, array 37 and object 27, so the
            // two places have to change together.
            Archive::ObjectId id = 27;
            Archive::add(37, id, resources);
        });
    }
    // A test leaves no announcement of its imports waiting for the next one.
    void TearDown() override
    {
        QCoreApplication::removePostedEvents(QCoreApplication::instance(), ObjectCreatedEvent::eventType());
        FixtureCommandsContextTest::TearDown();
    }

    // Writes a solid 16 by 12 picture and returns its path. Two pictures of the same colour and
    // format would have the same content and count as one resource, so tests that need several
    // clips pass different colours. The format is given explicitly and does not follow from the
    // file name. A failed save is only an EXPECT, because ASSERT cannot be used in a function that
    // returns a value.
    QString picture(const QString& name, Qt::GlobalColor colour, const char* format = "PNG")
    {
        QImage image(16, 12, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = files.filePath(name);
        EXPECT_TRUE(image.save(path, format)) << path.toStdString();
        return path;
    }

    // The content is written as given whatever the name's extension says, which lets a test make a
    // .png that is no picture. The QFile closes when it goes out of scope, so the content is
    // flushed before the path reaches a command.
    QString textFile(const QString& name, const QByteArray& content)
    {
        const QString path = files.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // Returns null when the object is absent or is not a ResourceManager. The static holder keeps
    // the object alive behind the raw pointer that is returned; the next call replaces the holder,
    // so fetch the pointer again instead of keeping it.
    static const ResourceManager* resources()
    {
        static Archive::ConstObjectPtr<Archive::ObjectBase> holder;
        holder = Archive::get(37, 27);
        return dynamic_cast<const ResourceManager*>(holder.get());
    }

    // Clips, folder entries, template numbers and the media uses of each resource.
    QStringList extraStateRows() const override
    {
        QStringList rows;
        // Only the file name of the source path is printed, so the temporary directory's random
        // name stays out of the rows.
        for (auto it = Archive::iterate<MediaClip>(); it.advance();)
            rows << QStringLiteral("clip %1 #%2 '%3' %4 %5")
                        .arg(it.current().objectId())
                        .arg(it->id.number())
                        .arg(it->id.name())
                        .arg(it->mediaResource.toString())
                        .arg(QFileInfo(it->sourcePath).fileName());
        for (auto it = Archive::iterate<ObjectFolder>(); it.advance();) {
            // The entries keep their stored order, so a changed order shows up as a difference:
            // objects 3 and 4 in folder 0 give "folder 0 [3,4]", and an empty folder 1 gives
            // "folder 1 []".
            QStringList entries;
            for (const ObjectTag& tag : it->entries)
                entries << QString::number(tag.objectId);
            rows << QStringLiteral("folder %1 [%2]").arg(it.current().objectId()).arg(entries.join(QLatin1Char(',')));
        }
        if (const auto state = Archive::get<PresetTemplateState>(PresetTemplateState::OBJECT_ID))
            for (const auto& [uuid, number] : state->templateNumbers)
                rows << QStringLiteral("template %1 %2").arg(uuid.toString()).arg(number);
        if (const ResourceManager* table = resources())
            for (const ResourceEntry& entry : table->entries())
                rows << QStringLiteral("resource %1 media uses %2")
                            .arg(entry.uuid.toString())
                            .arg(entry.useCounts[2]);
        return rows;
    }

    // Template numbers are keyed by media resource and not by clip, so the lookup goes from the
    // clip to its resource and then to the number. The clip and the state object must both exist,
    // and the resource must have a number.
    static uint16_t templateOf(Archive::ObjectId clip)
    {
        const QUuid resource = Archive::get<MediaClip>(clip)->mediaResource;
        return Archive::get<PresetTemplateState>(PresetTemplateState::OBJECT_ID)->templateNumbers.at(resource);
    }

    // Returns the ids in iteration order. Tests index the result alongside their list of paths, so
    // they also check that clips come out in the order of the files.
    static std::vector<Archive::ObjectId> clipIds()
    {
        std::vector<Archive::ObjectId> ids;
        for (auto it = Archive::iterate<MediaClip>(); it.advance();)
            ids.push_back(it.current().objectId());
        return ids;
    }

    // Each test gets its own fixture object and so its own directory, which is removed with its
    // content when the fixture is destroyed.
    QTemporaryDir files;
};

TEST_F(ImportMediaClipCommandTest, ThreeFilesBecomeSelectedClipsNumberedOnFromTheLargestTemplate)
{
    // Templates 2 and 4 are taken: the new clips get 5, 6 and 7 in the order of the files.
    inContext([] {
        // Numbers 0, 1 and 3 stay free and there are two entries, so neither a search for the
        // first gap (0) nor a count of the entries (2) would give the expected 5; only the largest
        // number plus one does.
        auto state = Archive::edit<PresetTemplateState>(PresetTemplateState::OBJECT_ID);
        state->templateNumbers[QUuid::createUuid()] = 4;
        state->templateNumbers[QUuid::createUuid()] = 2;
    });
    const QStringList paths{picture(QStringLiteral("red.png"), Qt::red), picture(QStringLiteral("green.png"), Qt::green),
                            picture(QStringLiteral("blue.png"), Qt::blue)};
    // Created before the push, because its constructor removes queued announcements and would
    // otherwise discard the one under test.
    CreatedMediaEvents events;
    // The pointer is used again after the push, so the test relies on the undo stack keeping the
    // command alive.
    auto* import = new ImportMediaClipCommand(editing(), paths);
    EXPECT_EQ(import->text(), QStringLiteral("Import Media"));
    pushAndCompare(import, [&](const QStringList& rows) {
        const std::vector<Archive::ObjectId> clips = clipIds();
        ASSERT_EQ(clips.size(), 3u);
        for (size_t i = 0; i < clips.size(); ++i) {
            EXPECT_EQ(templateOf(clips[i]), 5 + i) << i;
            EXPECT_EQ(Archive::get<MediaClip>(clips[i])->sourcePath, paths[int(i)]);
            EXPECT_TRUE(Archive::get<MediaClip>(clips[i])->id.name().isEmpty()) << "clips are imported unnamed";
            EXPECT_TRUE(resources()->hasUse(Archive::get<MediaClip>(clips[i])->mediaResource, ResourceUsage::MediaClips));
        }
        EXPECT_TRUE(rows.contains(QStringLiteral("folder 0 [%1,%2,%3]").arg(clips[0]).arg(clips[1]).arg(clips[2])))
            << "in the media browser's top folder";
        EXPECT_EQ(selected(MediaClip::ARRAY_ID).count(), 3u) << "the new clips alone are selected";
        // Three clips are announced by a single event that carries all their ids, not by one event
        // each.
        EXPECT_EQ(events.deliver(), 1);
        EXPECT_EQ(events.arrayId, MediaClip::ARRAY_ID);
        EXPECT_EQ(events.objectIds.count(), 3u);
    });
    // The total is still 1, so nothing was posted after the first delivery inside the check above.
    EXPECT_EQ(events.deliver(), 1) << "undo and redo announce nothing";
    EXPECT_EQ(import->createdClips().count(), 3u);
    undo.baseStack()->undo();
    EXPECT_TRUE(selected(MediaClip::ARRAY_ID).none()) << "undo deselects what it removes";
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ImportMediaClipCommandTest, WithoutTemplatesTheFirstClipGetsNumberZero)
{
    const QString path = picture(QStringLiteral("only.png"), Qt::yellow);
    ASSERT_TRUE(undo.push(new ImportMediaClipCommand(editing(), {path})));
    ASSERT_EQ(clipIds().size(), 1u);
    EXPECT_EQ(templateOf(clipIds()[0]), 0);
}

TEST_F(ImportMediaClipCommandTest, FilesThatAreMissingNotMediaOrAlreadyImportedAreLeftOut)
{
    const QString red = picture(QStringLiteral("red.png"), Qt::red);
    ASSERT_TRUE(undo.push(new ImportMediaClipCommand(editing(), {red})));
    // The state after one successful import is the baseline that every refused import below has to
    // leave untouched.
    const std::string once = state();

    // The same content under another name is the same resource, already in use by a clip.
    const QString copy = files.filePath(QStringLiteral("copy of red.png"));
    ASSERT_TRUE(QFile::copy(red, copy));
    const QString green = picture(QStringLiteral("green.png"), Qt::green);
    // What is already there is left out quietly; a file that cannot be imported is named.
    struct Row
    {
        const char* what;
        QString path;
        bool told;
    };
    // Both files named in the protocol row exist on disk, so it is refused for the form of the
    // string and not for a missing file. The empty path is dropped without a message, like the
    // files that are already imported.
    const Row rows[] = {
        {"imported before", red, false},
        {"the same content", copy, false},
        {"missing", files.filePath(QStringLiteral("gone.png")), true},
        {"not media", textFile(QStringLiteral("notes.png"), "not a picture"), true},
        {"a protocol prefix", QStringLiteral("concat:") + red + QLatin1Char('|') + green, true},
        {"empty", QString(), false},
    };
    for (const Row& row : rows) {
        // Messages accumulate over pushes, so they are cleared for each row to make the count
        // below belong to that row alone.
        messages.clear();
        // With its only file dropped the command has nothing to do, and push() reports that by
        // returning false.
        EXPECT_FALSE(undo.push(new ImportMediaClipCommand(editing(), {row.path}))) << row.what;
        EXPECT_EQ(state(), once) << row.what;
        if (!row.told) {
            EXPECT_TRUE(messages.isEmpty()) << row.what;
            continue;
        }
        ASSERT_EQ(messages.size(), 1) << row.what;
        EXPECT_EQ(messages[0], QStringLiteral("1 file(s) could not be imported. These files are missing or are not "
                                              "video or image files that can be read:\n") +
                                   QDir::toNativeSeparators(row.path))
            << row.what;
    }

    // Among good files they are dropped, the rest keep their order and are imported, and
    // one message names every refused file.
    messages.clear();
    const QString gone = files.filePath(QStringLiteral("gone.png"));
    // This file is on disk already, written while the table above was built; gone.png was never
    // created. The mixed import so meets both kinds of refusal.
    const QString notes = files.filePath(QStringLiteral("notes.png"));
    auto* mixed = new ImportMediaClipCommand(editing(), {copy, gone, green, notes});
    ASSERT_TRUE(undo.push(mixed));
    // filePaths() is read after the push and holds only what was accepted: the copy is dropped
    // quietly, two files are refused and green remains. With the red clip from before, that makes
    // two clips.
    EXPECT_EQ(mixed->filePaths(), QStringList{green});
    EXPECT_EQ(clipIds().size(), 2u);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("2 file(s) could not be imported."))) << messages[0].toStdString();
    // The refused files are listed in the order they were given, one to a line.
    EXPECT_TRUE(messages[0].endsWith(QDir::toNativeSeparators(gone) + QLatin1Char('\n') +
                                     QDir::toNativeSeparators(notes)))
        << messages[0].toStdString();
    EXPECT_FALSE(messages[0].contains(QStringLiteral("copy of red"))) << "an imported file is no refusal";
}

// A long choice of unreadable files is named in part and counted for the rest.
TEST_F(ImportMediaClipCommandTest, ManyRefusedFilesAreNamedUpToTenAndCountedBeyond)
{
    // Of the 13 paths, indices 0 to 9 are named and 10 to 12 are only counted, which gives "and 3
    // more". The checks on paths[9] and paths[10] sit on either side of that limit.
    QStringList paths;
    for (int i = 0; i < 13; ++i)
        paths << files.filePath(QStringLiteral("missing %1.mp4").arg(i));
    EXPECT_FALSE(undo.push(new ImportMediaClipCommand(editing(), paths)));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("13 file(s) could not be imported."))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QFileInfo(paths[9]).fileName()));
    EXPECT_FALSE(messages[0].contains(QFileInfo(paths[10]).fileName()));
    EXPECT_TRUE(messages[0].endsWith(QStringLiteral("\nand 3 more"))) << messages[0].toStdString();
}

// The import dialog offers JPEG stills under both of their names.
TEST_F(ImportMediaClipCommandTest, JpegPicturesAreImportedUnderEitherName)
{
    const QStringList paths{picture(QStringLiteral("red.jpg"), Qt::red, "JPEG"),
                            picture(QStringLiteral("green.jpeg"), Qt::green, "JPEG"),
                            picture(QStringLiteral("blue.png"), Qt::blue)};
    auto* import = new ImportMediaClipCommand(editing(), paths);
    ASSERT_TRUE(undo.push(import));
    // Equality with the full list shows that no file was dropped and that the order was kept.
    EXPECT_EQ(import->filePaths(), paths);
    ASSERT_EQ(clipIds().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(Archive::get<MediaClip>(clipIds()[i])->sourcePath, paths[int(i)]);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// Media files come from anywhere: one that points the reader at the network (here a
// playlist whose segment lies on a loopback listener) is no media file, and nothing is
// fetched for it.
TEST_F(ImportMediaClipCommandTest, APlaylistThatReachesBeyondLocalFilesIsNotImportedAndNothingIsFetched)
{
    // The listener takes a port chosen by the system, which is then written into the playlist. A
    // connection attempt made during the push would be completed by the system and wait in the
    // queue, so it can still be found afterwards.
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    // The playlist is itself a readable local file; only the segment it names lies behind a
    // network address.
    const QString playlist = textFile(
        QStringLiteral("remote.m3u8"),
        "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\nhttp://127.0.0.1:" + QByteArray::number(listener.serverPort()) +
            "/segment.ts\n#EXT-X-ENDLIST\n");
    const std::string before = state();
    EXPECT_FALSE(undo.push(new ImportMediaClipCommand(editing(), {playlist})));
    EXPECT_EQ(state(), before);
    // Waits up to 50 ms, which also gives the socket a chance to report a connection that arrived
    // while the push was blocking.
    EXPECT_FALSE(listener.waitForNewConnection(50));
    EXPECT_FALSE(listener.hasPendingConnections()) << "the media reader opened a network address";
}

TEST_F(ImportMediaClipCommandTest, BeyondTheMediaCapacityTheUserIsTold)
{
    // Leave room for one more clip.
    const uint64_t room = uint64_t(Archive::arrayCapacity(MediaClip::ARRAY_ID, 0) - Archive::objectCount(MediaClip::ARRAY_ID, 0));
    inContext([&] {
        // Starting at 1 adds one clip fewer than there is room for: with room for 4, i runs over
        // 1, 2 and 3 and one place stays free.
        for (uint64_t i = 1; i < room; ++i) {
            PellixOperations::MediaClipUndoData record;
            record.folderId = 1;
            PellixOperations::addMediaClip(record, {});
        }
    });
    const std::string before = state();
    // The colours differ so that the two files are two resources; with equal content one might be
    // left out as a duplicate and the rest would fit.
    const QStringList two{picture(QStringLiteral("a.png"), Qt::red), picture(QStringLiteral("b.png"), Qt::blue)};
    // The import is all or nothing here: one of the two files would fit, yet neither is added.
    EXPECT_FALSE(undo.push(new ImportMediaClipCommand(editing(), two)));
    EXPECT_EQ(state(), before);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("There is insufficient capacity to add this media. "
                                          "You can only add 1 more piece(s) of media in this project."));
    // The last place can still be used, so the refused import took up no capacity.
    EXPECT_TRUE(undo.push(new ImportMediaClipCommand(editing(), {two[0]})));
}

} // namespace
} // namespace import_media_clip_command_test
