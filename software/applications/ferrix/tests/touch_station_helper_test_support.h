/*
 * Builds a small scratch project for tests of touch station helpers and models, without starting
 * an engine. SetUp creates the project objects in one edit, writes theme folders to a temporary
 * directory, loads them into the theme library and its model, and then fills the application
 * models and caches from the finished project. Tests add and change stations through the edit
 * helpers and hand `bundles` to the code under test. Members hold pointers to members declared
 * above them, so the declaration order matters for both construction and destruction.
 */
#pragma once

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QUndoStack>
#include <QtWidgets/QWidget>

#include "command_test_support.h"
#include "appengine/scene_state_monitor.h"
#include "appengine/services/canvas_services.h"
#include "appengine/services/library_services.h"
#include "appengine/services/service_bundles.h"
#include "appengine/services/workspace_services.h"
#include "appengine/theme_library.h"
#include "appengine/usage_tracker.h"
#include "appengine_test_support.h"
#include "archive/edit_context.h"
#include "appengine/plan/item_under_mouse.h"
#include "appengine/plan/space_meta_data.h"
#include "commands/operations/tag_set_builder.h"
#include "groups/group.h"
#include "groups/space.h"
#include "helper_context_test_support.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "models/station_library.h"
#include "models/theme_library_model.h"
#include "models/zelvo_application_models.h"
#include "appengine/plan/space_group_cache.h"
#include "ru_dev/commands/command_usage_tracking.h"
#include "ru_dev/media_meta_data_provider.h"
#include "ru_dev/operations/space_operations.h"
#include "ru_dev/operations/station_operations.h"
#include "stations/touch_station.h"
#include "tags/tag_set.h"
#include "tags/tag_set_kinds.h"

namespace touch_station_helper_test {

// The model addStation uses unless a test names another; it is looked up in stationLibrary by this
// id.
const QUuid REZAR5 = QUuid::fromString(QStringLiteral("62CDCAC9-4AB5-4735-9FCE-38C456163194"));
const QUuid DEZOD_URO = QUuid::fromString(QStringLiteral("F841592A-8796-40E8-9B11-23E4B75294DA"));
// The theme ids are fixed so that a test can name a theme directly; writeTheme puts the same ids
// into the manifests that the library reads.
const QUuid LOBBY_THEME = QUuid::fromString(QStringLiteral("{0a000000-0000-4000-8000-00000000000a}"));
const QUuid GALLERY_THEME = QUuid::fromString(QStringLiteral("{0b000000-0000-4000-8000-00000000000b}"));

// A project with the spaces "Building" > "Lobby" (with the space group "Desks") and
// "Lobby" > "Cafe", one custom tag set of two tags, and two installed touch themes:
// "Lobby" (revision 3, skins 1 "Day" and 2 "Night") and "Gallery" (revision 7, skin 4
// "Mono"). The application's tag, space and theme lists are filled as an activation
// fills them.
//
// Without an engine: the helpers and models under test are handed an editing context and
// bundles with only the application models, space caches and libraries they read.
class TouchStationProjectTest : public ::testing::Test
{
protected:
    // The body runs after all members are constructed, so the scratch database already exists
    // here, and before SetUp creates the first objects.
    TouchStationProjectTest() { inContext([] { UsageTracker::getOrCreateAll(); }); }

    // Project changes made by the fixture and its helpers go through here. The callable has run by
    // the time this returns: SetUp and addStation read members and locals that their lambdas
    // assign.
    template <class Function>
    static void inContext(Function&& function)
    {
        command_test::commitEditWithUsage(std::forward<Function>(function));
    }

    QUndoStack& stack() { return *editing.undoManager.baseStack(); }

    void SetUp() override
    {
        inContext([this] {
            // The last argument is the parent space: -1 for the top one, then the id just
            // returned, which gives Building > Lobby > Cafe. Each space must therefore be created
            // before its children.
            building = Archive::ObjectId(PellixOperations::createSpace({}, QPolygonF(QRectF(0, 0, 400, 400)), -1));
            Archive::edit<Space>(building)->userId.setName(QStringLiteral("Building"));
            lobby = Archive::ObjectId(
                PellixOperations::createSpace({10, 10}, QPolygonF(QRectF(0, 0, 200, 200)), int32_t(building)));
            Archive::edit<Space>(lobby)->userId.setName(QStringLiteral("Lobby"));
            cafe = Archive::ObjectId(
                PellixOperations::createSpace({20, 20}, QPolygonF(QRectF(0, 0, 50, 50)), int32_t(lobby)));
            Archive::edit<Space>(cafe)->userId.setName(QStringLiteral("Cafe"));
            auto* group = new Group();
            group->userId = UserObjectId(7, QStringLiteral("Desks"));
            group->makeSpaceGroup(int32_t(lobby));
            // The id is picked by hand because addGroup takes one, whereas spaces and the tag set
            // get theirs from the create functions. Tests see it as the second half of the group's
            // page key, {1, 40}.
            desks = 40;
            addGroup(desks, group);
            tagSet = Archive::ObjectId(
                ZelvoOperations::createTagSet(uint8_t(TagSet::Type::Custom), helper_context_test::flavour()));
            // Copied within the same edit that creates the set. The order is kept, so tags.at(0)
            // and tags.at(1) name the same two tags throughout a test.
            tags = Archive::getCurrent<TagSet>(tagSet)->tags;
        });
        writeTheme(QStringLiteral("lobby"), LOBBY_THEME, QStringLiteral("Lobby"), 3,
                   {{1, QStringLiteral("Day"), Qt::yellow}, {2, QStringLiteral("Night"), Qt::darkBlue}}, Qt::darkCyan);
        writeTheme(QStringLiteral("gallery"), GALLERY_THEME, QStringLiteral("Gallery"), 7,
                   {{4, QStringLiteral("Mono"), Qt::gray}}, Qt::darkMagenta);
        // Needs the folders written just above. The models and caches below are filled after the
        // edit has ended, so they see the spaces, the group and the tag set.
        loadThemes(touchThemeLibrary, themeLibraryModel);
        applicationModels.populate();
        spaceGroupCache.rebuild();
        spaceMetaData.rebuild();
        host.resize(1280, 800);
        host.show();
    }

    void TearDown() override
    {
        host.hide();
        // Members are destroyed in reverse order, so the temporary directory with the theme files
        // goes before the library and the model do. Emptying both here drops their themes while
        // the files still exist.
        touchThemeLibrary.clear();
        themeLibraryModel.clear();
    }

    // Wraps the raw pointer in a handle and stores it under the id given; the caller must not
    // delete the group afterwards. SetUp calls it from inside an edit.
    static void addGroup(Archive::ObjectId id, Group* group)
    {
        auto handle = Archive::ObjectPtr<Group>::fromNewObject(group);
        Archive::add(Group::ARRAY_ID, id, handle);
    }

    struct SkinPicture
    {
        int id;
        QString name;
        QColor colour;
    };

    // Writes one theme folder: a picture for each skin, a theme preview, theme.json and an empty
    // theme.rcc. The folder is noted for loadThemes as the last step, so a failed assertion, which
    // leaves just this function, keeps an incomplete folder off the list.
    void writeTheme(const QString& folderName, const QUuid& uuid, const QString& name, int revision,
                    const std::vector<SkinPicture>& skins, const QColor& previewColour)
    {
        const QString folder = themes.filePath(folderName);
        ASSERT_TRUE(QDir().mkpath(folder));
        QJsonArray skinList;
        for (const SkinPicture& skin : skins) {
            const QString file = QStringLiteral("skin%1.png").arg(skin.id);
            // The manifest holds bare file names, relative to the theme folder. Skin 2 becomes
            // skin2.png, so skin ids must differ within a theme or one picture overwrites another.
            skinList.append(QJsonObject{{"id", skin.id}, {"name", skin.name}, {"preview", file}});
            writePicture(folder + "/" + file, skin.colour, skin.name);
        }
        writePicture(folder + "/preview.png", previewColour, name);
        const QJsonObject manifest{{"uuid", uuid.toString()},
                                   {"name", name},
                                   {"revision", revision},
                                   {"preview", "preview.png"},
                                   {"skins", skinList}};
        // The text may stay in the file's buffer until the QFile is destroyed at the end of this
        // function, which is still before loadThemes reads the folder.
        QFile json(folder + "/theme.json");
        ASSERT_TRUE(json.open(QIODevice::WriteOnly));
        json.write(QJsonDocument(manifest).toJson());
        QFile rcc(folder + "/theme.rcc");
        ASSERT_TRUE(rcc.open(QIODevice::WriteOnly));
        themeFolders << folder;
    }

    static void writePicture(const QString& path, const QColor& colour, const QString& text)
    {
        QImage image(320, 200, QImage::Format_RGB32);
        image.fill(colour);
        QPainter painter(&image);
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setPixelSize(28);
        painter.setFont(font);
        painter.drawText(image.rect(), Qt::AlignCenter, text);
        // Painting has to be finished before the image is saved.
        painter.end();
        EXPECT_TRUE(image.save(path, "PNG"));
    }

    // The two themes, into the libraries given (the fixture's own, or an engine's).
    void loadThemes(ThemeLibrary& library, ThemeLibraryModel& model)
    {
        // Both targets are emptied first, so a repeated call replaces the themes. The model is
        // filled from the library and so has to come second.
        library.clear();
        for (const QString& folder : themeFolders)
            EXPECT_TRUE(library.addFolder(folder));
        model.clear();
        loadThemeLibrary(model, library);
    }

    // The key must belong to a model in stationLibrary, as the result is dereferenced unchecked.
    const StationModel& stationModel(const QUuid& key) { return *stationLibrary.findModel(key); }

    // A touch station of the model in the space, with its remote device.
    Archive::ObjectId addStation(const QUuid& model = REZAR5, Archive::ObjectId spaceId = Archive::INVALID_OBJECT)
    {
        // A default argument cannot name a member such as lobby, so INVALID_OBJECT as the space
        // stands for "in the lobby".
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        inContext([&] {
            PellixOperations::StationDescription description;
            description.model = stationModel(model);
            // Asks for a free number, so a test can add several stations in a row.
            description.number = int32_t(UsageTracker::nextFreeNumber(50, 0, true, -1));
            description.location = SpaceLocation(spaceId == Archive::INVALID_OBJECT ? lobby : spaceId, QPointF(5, 5));
            // The station starts with one default page set; a test that needs a station without
            // any has to clear the list itself.
            description.pageSets = {PageSet()};
            id = PellixOperations::createStation(description);
            // Takes the id of the station, which therefore has to be created first.
            PellixOperations::createStationRemoteDevice(description, id);
        });
        return id;
    }

    // Runs the callable on an editable station inside an edit of its own. The reference is meant
    // for that call; a test should not keep it.
    template <class Edit>
    void editStation(Archive::ObjectId id, Edit&& edit)
    {
        inContext([&] { edit(*Archive::edit<TouchStation>(id)); });
    }

    // For reading: tests fetch the station again after applying, to see what was written.
    static Archive::ConstObjectPtr<TouchStation> station(Archive::ObjectId id) { return Archive::get<TouchStation>(id); }

    // The set form in which coordinators and property models take their stations. It is sized for
    // ids below 100, which a test project stays within.
    static bitvector ids(std::initializer_list<Archive::ObjectId> list)
    {
        bitvector set(100);
        for (const Archive::ObjectId id : list)
            set.set(id);
        return set;
    }

    // First, so that it outlives everything the test builds.
    ScratchProjectDatabase database;
    appengine_test::ScratchUserFolders folders;
    ScopedCommandUsageTracking tracking;
    helper_context_test::EditingContextFixture editing;
    ItemUnderMouse itemUnderMouse;
    SpaceMetaData spaceMetaData;
    SpaceGroupCache spaceGroupCache;
    MediaMetaDataProvider mediaMetaData;
    // The scene editor is looked up through `this` at each call. Both this and the state machine
    // need `editing`, which is declared earlier.
    SceneStateMonitor sceneStateMonitor{&editing.stateMachine, [this] { return &editing.sceneEditor; }};
    // Holds plain pointers to the caches and managers above, so these have to be declared first
    // and outlive it.
    ZelvoApplicationModels applicationModels{ZelvoApplicationModels::Members{
        .undoManager = &editing.undoManager,
        .selectionManager = &editing.selectionManager,
        .itemUnderMouse = &itemUnderMouse,
        .spaceMetaData = &spaceMetaData,
        .spaceGroupCache = &spaceGroupCache,
        .mediaMetaData = &mediaMetaData,
        .sceneStateMonitor = &sceneStateMonitor,
        .flavour = &helper_context_test::flavour(),
    }};
    StationLibrary stationLibrary;
    ThemeLibrary touchThemeLibrary{false};
    ThemeLibraryModel themeLibraryModel;
    LibraryServices libraries{LibraryServices::Members{
        .stationLibrary = &stationLibrary,
        .touchThemeLibrary = &touchThemeLibrary,
        .themeLibraryModel = &themeLibraryModel,
    }};
    CanvasServices canvas{CanvasServices::Members{.spaceGroupCache = &spaceGroupCache}};
    WorkspaceServices workspace{WorkspaceServices::Members{
        .applicationModels = &applicationModels,
        .spaceMetaData = &spaceMetaData,
    }};
    // What the tests hand the helpers and models, as the hubs hand theirs.
    ServiceBundles bundles{ServiceBundles::Members{
        .editing = &editing.editing,
        .flavour = &helper_context_test::flavour(),
        .libraries = &libraries,
        .canvas = &canvas,
        .workspace = &workspace,
    }};
    // Removed with its contents when the fixture is destroyed.
    QTemporaryDir themes;
    QStringList themeFolders;
    QWidget host;
    // The ids below are 0 until SetUp assigns them.
    Archive::ObjectId building = 0;
    Archive::ObjectId lobby = 0;
    Archive::ObjectId cafe = 0;
    Archive::ObjectId desks = 0;
    Archive::ObjectId tagSet = 0;
    std::vector<Archive::ObjectId> tags;
};

} // namespace touch_station_helper_test
