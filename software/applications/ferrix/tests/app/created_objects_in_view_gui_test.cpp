// What a user creates is brought into view in the main window: the browser scrolls its
// list of that kind to the new row, and the Network tab to a new device, whatever the
// lists were scrolled to before.
#include <functional>

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtGui/QImage>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QScrollBar>

#include "appengine/zelvo_preferences.h"
#include "commands/fixture_creation_commands.h"
#include "commands/fixture_library_commands.h"
#include "commands/group_commands.h"
#include "commands/import_media_clip_command.h"
#include "commands/scene_commands.h"
#include "commands/space_commands.h"
#include "commands/station_creation_commands.h"
#include "fixture_library/fixture_library.h"
#include "groups/group.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "output/media_clip.h"
#include "models/network_model.h"
#include "output/fixture.h"
#include "output/space_location.h"
#include "scenes/scene.h"
#include "groups/space.h"
#include "stations/station.h"
#include "tests/app/running_app.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "tests/scene_command_members.h"
#include "widgets/browser.h"
#include "widgets/context_widget.h"
#include "widgets/properties/network_context_widget.h"

namespace created_objects_in_view_gui_test {
namespace {

using namespace walkthrough_gui_driver;

const QUuid REZAR5 = QUuid::fromString(QStringLiteral("62CDCAC9-4AB5-4735-9FCE-38C456163194"));
constexpr int ARRAY_ROLE = 256;
constexpr int ID_ROLE = 257;
constexpr int ROWS_AT_MOST = 40;

// One kind the browser lists: the page that shows it, and how a user's action creates one
// more of it (the command the painter, the pane or the import pushes), answering its id.
struct Kind
{
    const char* what;
    Browser::Page page;
    BrowserItemView::Kind list;
    Archive::ArrayId array;
    std::function<Archive::ObjectId(int n)> create;
};

Browser& browser()
{
    return *static_cast<Browser*>(window().browser());
}

UndoManager& undo()
{
    return *engine().editingContext().undoManager();
}

// The row of the object in the list; invalid when the list does not show it.
QModelIndex rowOf(QAbstractItemView* list, Archive::ArrayId array, Archive::ObjectId id)
{
    const QAbstractItemModel* model = list->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        const QVariant arrayOfRow = index.data(ARRAY_ROLE);
        if (index.data(ID_ROLE).toInt() == int(id) && (!arrayOfRow.isValid() || arrayOfRow.toInt() == array))
            return index;
    }
    return {};
}

// The card of the remote device in the Network tab's strip.
QModelIndex deviceOf(QAbstractItemView* strip, Archive::ObjectId device)
{
    const QAbstractItemModel* model = strip->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data(NetworkModel::ArrayRole).toUInt() == NetworkModel::REMOTE_DEVICE_ARRAY
            && index.data(NetworkModel::ObjectRole).toUInt() == device)
            return index;
    }
    return {};
}

bool wholeInView(QAbstractItemView* list, const QModelIndex& index)
{
    const QRect rect = list->visualRect(index);
    return !rect.isEmpty() && list->viewport()->rect().contains(rect);
}

class CreatedObjectsInViewGuiTest : public WalkthroughWindowTest
{
protected:
    // The system library's moving head, added to the open project.
    FixtureModelKey movingHead()
    {
        FixtureLibrary& library = *engine().libraryServices().fixtureLibrary();
        for (const FixtureLibraryEntry* entry : library.entries()) {
            if (library.sourceOf(entry->key) == int(LibrarySource::SystemFolder) &&
                entry->current().model.spec.name == QLatin1String("Moving Head")) {
                EXPECT_TRUE(undo().push(new AddAndRemoveFixtureModelsCommand(
                    {entry->key}, {}, engine().editingContext(), engine().libraryServices().fixtureLibrary())));
                deliverPosted();
                return entry->key;
            }
        }
        ADD_FAILURE() << "no moving head in the system library";
        return {};
    }

    QString picture(int n)
    {
        QImage image(16, 12, QImage::Format_RGB32);
        image.fill(QColor::fromHsv((n * 37) % 360, 200, 200));
        const QString path = m_media.filePath(QStringLiteral("clip %1.png").arg(n, 2, 10, QLatin1Char('0')));
        EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
        return path;
    }

    QTemporaryDir m_media;
};

// Each kind is created after a list longer than the pane has been scrolled to its top: the
// new row, below those out of view, is scrolled into view, also when it was made while
// another page of the browser showed. A station also brings its device into
// view on the Network tab.
TEST_F(CreatedObjectsInViewGuiTest, ACreatedObjectIsScrolledIntoViewInItsList)
{
    // The browser shown by its tool bar toggle, with room beside the canvas.
    QAction* showBrowser = engine().workspaceServices().preferences()->action(ZelvoPreferences::BrowserVisible);
    const bool browserWasShown = showBrowser->isChecked();
    const QSize size = window().size();
    const auto restore = qScopeGuard([&] {
        showBrowser->setChecked(browserWasShown);
        window().resize(size);
        deliverPosted();
    });
    window().resize(1600, 1000);
    showBrowser->setChecked(true);
    deliverPosted();
    QCoreApplication::processEvents();
    FixtureModelKey head;
    Archive::ObjectId lastDevice = Archive::INVALID_OBJECT;
    const Kind kinds[] = {
        {"fixture", Browser::FixturesPage, BrowserItemView::FixtureList, Fixture::ARRAY_ID,
         [&](int n) {
             auto* command = new CreateFixtureCommand(head, 0, {QPoint(200 + 150 * (n % 40), 400 + 150 * (n / 40))},
                                                      engine().editingContext());
             if (!undo().push(command))
                 return Archive::INVALID_OBJECT;
             return command->creation().fixtures.at(0).fixtureId;
         }},
        {"group", Browser::SpacesPage, BrowserItemView::SpaceList, Group::ARRAY_ID,
         [&](int) {
             auto* command = new CreateGroupCommand(0, engine().editingContext(), engine().nextSpaceColour());
             if (!undo().push(command))
                 return Archive::INVALID_OBJECT;
             return Archive::ObjectId(command->groupId());
         }},
        {"space", Browser::SpacesPage, BrowserItemView::SpaceList, Space::ARRAY_ID,
         [&](int n) {
             auto* command = new CreateSpaceCommand(0, {double(100 + 120 * (n % 40)), double(100 + 120 * (n / 40))},
                                                    QPolygonF(QRectF(0, 0, 100, 100)), engine().editingContext(),
                                                    engine().nextSpaceColour(),
                                                    engine().workspaceServices().preferences());
             if (!undo().push(command))
                 return Archive::INVALID_OBJECT;
             return Archive::ObjectId(command->spaceId());
         }},
        {"media clip", Browser::MediaPage, BrowserItemView::MediaList, MediaClip::ARRAY_ID,
         [&](int n) {
             auto* command = new ImportMediaClipCommand(engine().editingContext(), {picture(n)});
             if (!undo().push(command))
                 return Archive::INVALID_OBJECT;
             return Archive::ObjectId(command->createdClips().find_first());
         }},
        {"scene", Browser::ScenesPage, BrowserItemView::SceneList, Scene::ARRAY_ID,
         [&](int n) {
             const QPointF at(100 + 50 * (n % 40), 100 + 50 * (n / 40));
             auto* command = new CreateSceneCommand(Scene::Static, SpaceLocation(0, at), false,
                                                    engine().editingContext(),
                                                    scene_command_test::sceneCommandMembersOf(engine()));
             if (!undo().push(command))
                 return Archive::INVALID_OBJECT;
             return Archive::ObjectId(command->sceneId());
         }},
        {"station", Browser::DevicesPage, BrowserItemView::StationList, Station::ARRAY_ID,
         [&](int n) {
             auto* command = new CreateStationCommand(
                 REZAR5, SpaceLocation(0, QPointF(100 + 50 * (n % 40), 3000 + 50 * (n / 40))),
                 engine().editingContext(),
                 engine().libraryServices().stationLibrary(), engine().libraryServices().touchThemeLibrary());
             if (!undo().push(command))
                 return Archive::INVALID_OBJECT;
             lastDevice = Archive::ObjectId(command->remoteDeviceId());
             return Archive::ObjectId(command->stationId());
         }},
    };
    bool first = true;
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        // Every kind in a project of its own, so that its rows are the list's only ones.
        if (!first) {
            running_app::deselectAndCloseProject();
            deliverPosted();
            ASSERT_TRUE(app().onNewProject());
            deliverPosted();
        }
        first = false;
        if (kind.list == BrowserItemView::FixtureList)
            head = movingHead();
        browser().pageAction(kind.page)->trigger();
        QCoreApplication::processEvents();
        QAbstractItemView* list = browser().list(kind.list);
        ASSERT_TRUE(list->isVisible());

        // Rows until the list is longer than the pane.
        int made = 0;
        int lastRow = -1;
        for (Archive::ObjectId last = Archive::INVALID_OBJECT; made < ROWS_AT_MOST; ++made) {
            if (last != Archive::INVALID_OBJECT) {
                list->scrollToTop();
                QCoreApplication::processEvents();
                const QModelIndex row = rowOf(list, kind.array, last);
                ASSERT_TRUE(row.isValid()) << "row " << made;
                lastRow = row.row();
                if (!wholeInView(list, row))
                    break;
            }
            last = kind.create(made);
            ASSERT_NE(last, Archive::INVALID_OBJECT) << "row " << made;
            deliverPosted();
        }
        ASSERT_LT(made, ROWS_AT_MOST) << "the list never grew longer than the pane";

        list->scrollToTop();
        QCoreApplication::processEvents();
        const Archive::ObjectId created = kind.create(made);
        ASSERT_NE(created, Archive::INVALID_OBJECT);
        deliverPosted();
        QCoreApplication::processEvents();
        const QModelIndex row = rowOf(list, kind.array, created);
        ASSERT_TRUE(row.isValid());
        EXPECT_GT(row.row(), lastRow) << "listed below the rows out of view";
        EXPECT_TRUE(wholeInView(list, row)) << "row " << row.row() << " at " << list->visualRect(row).top()
                                            << " in a pane " << list->viewport()->height() << " high";

        // Made while another page shows, it is in view when its page is shown again.
        const Browser::Page other = kind.page == Browser::ScenesPage ? Browser::FixturesPage : Browser::ScenesPage;
        browser().pageAction(other)->trigger();
        QCoreApplication::processEvents();
        ASSERT_FALSE(list->isVisible());
        list->scrollToTop();
        const Archive::ObjectId unseen = kind.create(made + 2 * ROWS_AT_MOST);
        ASSERT_NE(unseen, Archive::INVALID_OBJECT);
        deliverPosted();
        browser().pageAction(kind.page)->trigger();
        QCoreApplication::processEvents();
        const QModelIndex unseenRow = rowOf(list, kind.array, unseen);
        ASSERT_TRUE(unseenRow.isValid());
        EXPECT_TRUE(wholeInView(list, unseenRow)) << "made while the " << int(other) << " page showed";

        if (kind.list == BrowserItemView::StationList) {
            // The station's device on the Network tab.
            SelectionContextWidget* tabs = window().contextWidget()->selectionContext();
            tabs->tabWidget()->setCurrentWidget(tabs->networkPage());
            QCoreApplication::processEvents();
            NetworkItemView* strip = tabs->networkContext()->view();
            ASSERT_TRUE(strip->isVisible());
            // Devices until the strip is longer than the tab.
            QScrollBar* bar = strip->horizontalScrollBar();
            for (int more = 1; bar->maximum() == 0 && more < ROWS_AT_MOST; ++more) {
                ASSERT_NE(kind.create(made + more), Archive::INVALID_OBJECT);
                deliverPosted();
                QCoreApplication::processEvents();
            }
            ASSERT_GT(bar->maximum(), 0) << "the strip never grew longer than the tab";
            // A new card lands beside the last one: the strip is scrolled away from it first.
            const QModelIndex previous = deviceOf(strip, lastDevice);
            ASSERT_TRUE(previous.isValid());
            bar->setValue(previous.row() >= strip->model()->rowCount() / 2 ? 0 : bar->maximum());
            QCoreApplication::processEvents();
            ASSERT_FALSE(wholeInView(strip, previous));
            ASSERT_NE(kind.create(made + ROWS_AT_MOST), Archive::INVALID_OBJECT);
            deliverPosted();
            QCoreApplication::processEvents();
            const QModelIndex card = deviceOf(strip, lastDevice);
            ASSERT_TRUE(card.isValid());
            EXPECT_TRUE(wholeInView(strip, card)) << "card at " << strip->visualRect(card).left() << " in a strip "
                                                  << strip->viewport()->width() << " wide";
        }
        saveForReview(QStringLiteral("created_%1_in_view").arg(QString::fromLatin1(kind.what).replace(' ', '_')));
    }
}

} // namespace
} // namespace created_objects_in_view_gui_test
