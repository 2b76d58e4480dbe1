/*
 * Drives a real painter panel with simulated mouse clicks and checks what follows: the page shown,
 * the active state of the editor's state machine, the application context and the undo stack. The
 * fixture builds a small project, opens it and owns the panel, and the tests reach cards and pages
 * through its helpers. Every step that posts work has to be followed by a flush, because state
 * changes and page changes settle only once the machine's queue and Qt's events have run. The
 * remembered media path and the file dialog runner outlive a single test, so the fixture resets
 * them around each one.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtGui/QImage>
#include <QtGui/QUndoStack>
#include <QtStateMachine/QAbstractState>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleOptionViewItem>
#include <QtWidgets/QToolButton>

#include "appengine/services/canvas_services.h"
#include "appengine/services/help_services.h"
#include "appengine/services/library_services.h"
#include "appengine/services/workspace_services.h"
#include "appengine/zelvo_context_manager.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_state_machine.h"
#include "canvas/station_painter.h"
#include "command_test_support.h"
#include "commands/object_created_event.h"
#include "fixture_commands_test_support.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "korvel_widgets/popover/popover_widget.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "korvel_widgets/state/state_action.h"
#include "korvel_widgets/widgets/shrink_wrapped_views.h"
#include "models/gui_features_manager.h"
#include "models/station_library_model.h"
#include "models/zelvo_application_models.h"
#include "output/media_clip.h"
#include "project/gui_features.h"
#include "project/object_folder.h"
#include "project/preset_template_state.h"
#include "property_models/engine_property_models.h"
#include "property_models/fixture_property_model.h"
#include "property_models/group_property_model.h"
#include "review_pictures.h"
#include "widgets/fixture_library_widget.h"
#include "widgets/painter_widget.h"
#include "widgets/properties/remote_device_library_widget.h"
#include "widgets/scene/scene_library_widget.h"
#include "widgets/station_library_widget.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_launch_actions.h"

namespace painter_widget_test {
namespace {

using namespace fixture_commands_test;

// The fixture commands' project, opened in the editor so that "Select" is active, with what
// a media import needs (the media folders, the template numbers and the resource table).
class PainterPanelTest : public FixtureCommandsTest
{
protected:
    // The order matters: the base class provides the engine, the project objects must exist before
    // the project is opened, and the panel is built last so that it meets an editor that has
    // already settled.
    void SetUp() override
    {
        FixtureCommandsTest::SetUp();
        inContext([] {
            for (const Archive::ObjectId id : {0u, 1u})
                addNewObject(id, new ObjectFolder());
            addNewObject(PresetTemplateState::OBJECT_ID, new PresetTemplateState());
            auto resources =
                Archive::ObjectPtr<command_test::TestResources>::fromNewObject(new command_test::TestResources());
            Archive::ObjectId id = 27;
            Archive::add(37, id, resources);
        });
        // The path is kept in the settings, so a value left by an earlier run would become the
        // start folder of the first dialog, where the media test expects the movies folder.
        VersionedSettings::instance().remove(QStringLiteral("File/LastMedia"), true);
        machine()->postOpenProject();
        flush();
        // The flush after the open has already run, so the panel is not created halfway through
        // the change of state. A second flush below lets the show and layout events through before
        // a test clicks at widget coordinates.
        panel.reset(newPanel());
        panel->resize(320, 480);
        panel->show();
        flush();
    }
    // Undoes the set-up in reverse. The dialog runner goes first because a test may have installed
    // a lambda that refers to its own locals, which are gone by now. The panel goes before the
    // base tear-down because it was built on the engine's contexts and services.
    void TearDown() override
    {
        Korvel::setFileDialogRunner({});
        VersionedSettings::instance().remove(QStringLiteral("File/LastMedia"), true);
        panel.reset();
        // The application object is shared by the tests of one process, so events still posted to
        // it would otherwise be delivered during a later test, after this project is gone.
        QCoreApplication::removePostedEvents(QCoreApplication::instance(), ObjectCreatedEvent::eventType());
        FixtureCommandsTest::TearDown();
    }

    ZelvoStateMachine* machine() { return engine->editingContext().stateMachine(); }
    // Returns a panel without a parent, so the caller must take ownership; both callers put it
    // straight into the smart pointer below.
    PainterWidget* newPanel()
    {
        return new PainterWidget(engine->editingContext(), engine->workspaceServices(), engine->canvasServices(),
                                 engine->libraryServices().stationLibrary(), engine->helpServices().helperLaunchActions());
    }
    // Runs the state machine's queued calls first and Qt's events second, so that widget updates
    // caused by a state change are handled in the same flush.
    void flush()
    {
        ZelvoStateMachine::flushQueuedCalls(machine());
        QApplication::processEvents();
    }
    // A null state counts as inactive, so a missing state fails an expectation instead of crashing
    // the test.
    bool active(QAbstractState* state) { return state && state->active(); }
    // Searches the whole panel, pages that are not showing included, and gives null for an unknown
    // name, which click() then reports. It suits names that occur once; the Back button's name
    // occurs on several pages, so the tests look that one up from its page.
    CardButton* card(const char* name) { return panel->findChild<CardButton*>(QString::fromLatin1(name)); }
    // A click as the user makes it, then the editor's answer to it.
    void click(QWidget* widget)
    {
        // A fatal assertion returns from this helper only, so the test itself carries on after a
        // missing widget, and its next expectation usually fails as well.
        ASSERT_TRUE(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        flush();
    }
    QWidget* current() { return panel->pages()->currentWidget(); }
    QWidget* page(PainterWidget::Page which) { return panel->page(which); }
    // Writes a small one-colour PNG into the temporary folder and returns its full path. A failed
    // save is reported with EXPECT because the ASSERT macros cannot be used in a function that
    // returns a value; the path is returned either way.
    QString picture(const QString& name, Qt::GlobalColor colour)
    {
        QImage image(16, 12, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = files.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
        return path;
    }
    // Recomputes the features from a fresh set that carries this one setting. Settings passed by
    // earlier calls are not part of it, so a test that needs two features disabled together cannot
    // get that from two calls.
    void setFeature(GuiFeature feature, GuiFeatures::State state)
    {
        GuiFeatures features;
        features.setState(int32_t(feature), state);
        engine->workspaceServices().guiFeaturesManager()->recompute(features);
    }

    // Lives as long as the fixture object, hence beyond TearDown(), and deletes the pictures with
    // the folder.
    QTemporaryDir files;
    // The sole owner of the panel. A test that places the panel under another widget must take it
    // out again before that widget is destroyed, or the panel would be deleted twice.
    std::unique_ptr<PainterWidget> panel;
};

TEST_F(PainterPanelTest, TheMainMenuListsItsCardsInOrderAndEachLibraryHasABackCard)
{
    ASSERT_EQ(panel->pages()->count(), 5);
    EXPECT_EQ(current(), page(PainterWidget::MainMenuPage));
    QStringList texts;
    // Joins text and arrow style into one string per card, so a single comparison covers order,
    // wording and style: a card "Scenes" with the arrow becomes "Scenes >", while "Media" stays as
    // it is.
    for (CardButton* button : page(PainterWidget::MainMenuPage)->findChildren<CardButton*>())
        texts << button->text() + (button->cardStyle().has(CardStyle::Arrow) ? QStringLiteral(" >") : QString());
    // The two cards without an arrow open no page: Media asks for files and Space switches a
    // painting mode.
    EXPECT_EQ(texts, (QStringList{"Scenes >", "Media", "Fixtures >", "Space", "Groups >", "Devices >"}));
    EXPECT_TRUE(panel->fixturesAction()->toolTip().contains(QStringLiteral("Add fixtures to the canvas or project")));
    EXPECT_TRUE(panel->mediaAction()->toolTip().contains(QStringLiteral("Import media to use as a preset")));

    // Each card drills into its page; Back returns.
    const std::pair<const char*, PainterWidget::Page> drills[] = {
        {"scenePainterButton", PainterWidget::SceneLibraryPage},
        {"fixturePainterButton", PainterWidget::FixtureLibraryPage},
        {"groupPainterButton", PainterWidget::GroupsPage},
        {"devicePainterButton", PainterWidget::DevicesPage},
    };
    for (const auto& [name, target] : drills) {
        click(card(name));
        EXPECT_EQ(current(), page(target)) << name;
        // Looked up from the target page, because a search from the panel could return the Back
        // button of a page that is not showing.
        click(page(target)->findChild<CardButton*>(QStringLiteral("painterBackButton")));
        EXPECT_EQ(current(), page(PainterWidget::MainMenuPage)) << name << " back";
    }
    EXPECT_TRUE(page(PainterWidget::FixtureLibraryPage)->findChild<FixtureLibraryWidget*>(
        QStringLiteral("fixtureLibraryWidget")));
    EXPECT_TRUE(page(PainterWidget::DevicesPage)->findChild<StationLibraryWidget*>());
    EXPECT_TRUE(page(PainterWidget::DevicesPage)->findChild<RemoteDeviceLibraryWidget*>());
    EXPECT_TRUE(page(PainterWidget::SceneLibraryPage)->findChild<SceneLibraryWidget*>(QStringLiteral("sceneLibraryWidget")));

    // The groups page shows the models' own create actions.
    QList<QAction*> groupActions;
    for (CardButton* button : page(PainterWidget::GroupsPage)->findChildren<CardButton*>())
        groupActions << button->defaultAction();
    // Compares pointers, so a page that built look-alike actions of its own would fail even with
    // the same texts. Back has to come first.
    EXPECT_EQ(groupActions,
              (QList<QAction*>{panel->backAction(),
                               engine->workspaceServices().propertyModels()->groupPropertyModel()->action(
                                   GroupPropertyModel::CreateEmptyGroupAction),
                               engine->workspaceServices().propertyModels()->fixturePropertyModel()->action(
                                   FixturePropertyModel::CreateGroupAction)}));
}

// A page change ends a painting mode; a context change keeps only the matching library open.
TEST_F(PainterPanelTest, PageAndContextChangesEndPaintingAndLeaveLibrariesThatDoNotMatch)
{
    StationLibraryWidget* stations = panel->stationLibrary();
    click(card("devicePainterButton"));
    // Checked before use because an empty model gives an invalid index, whose visual rectangle is
    // empty and leaves nothing to click.
    const QModelIndex first = stations->view()->model()->index(0, 0);
    ASSERT_TRUE(first.isValid()) << "the built-in station models";
    // An item view receives its mouse events on the viewport, and visualRect() is in viewport
    // coordinates, so the click has to go there and not to the view itself.
    QTest::mouseClick(stations->view()->viewport(), Qt::LeftButton, {}, stations->view()->visualRect(first).center());
    flush();
    EXPECT_TRUE(active(machine()->stationPainter()));
    EXPECT_EQ(current(), page(PainterWidget::DevicesPage)) << "arming the painter keeps its own library open";
    // Back changes the page and nothing here touches the state machine directly, so the return to
    // Select below can come only from the panel's reaction to the page change.
    click(page(PainterWidget::DevicesPage)->findChild<CardButton*>(QStringLiteral("painterBackButton")));
    EXPECT_TRUE(active(machine()->select())) << "the page change left the painter";

    click(card("scenePainterButton"));
    // The scene library is open and Fixtures is not its context, so the panel has to fall back to
    // the main menu.
    engine->workspaceServices().contextManager()->setContext(ZelvoContext::Fixtures);
    EXPECT_EQ(current(), page(PainterWidget::MainMenuPage)) << "a fixture selected on the canvas";

    click(card("fixturePainterButton"));
    // The context was last set to Fixtures above, so Groups comes first to give the open fixture
    // library a context that does not match. Going on to Fixtures must not bring the library back
    // by itself.
    engine->workspaceServices().contextManager()->setContext(ZelvoContext::Groups);
    engine->workspaceServices().contextManager()->setContext(ZelvoContext::Fixtures);
    EXPECT_EQ(current(), page(PainterWidget::MainMenuPage));
    click(card("fixturePainterButton"));
    engine->workspaceServices().contextManager()->setContext(ZelvoContext::Fixtures);
    EXPECT_EQ(current(), page(PainterWidget::FixtureLibraryPage)) << "the matching context keeps the library";
}

TEST_F(PainterPanelTest, DisabledFeaturesHideTheirCardsAndReturnToTheMainMenu)
{
    // The page is opened first, so that the feature is taken away while its own page is showing;
    // that is the case in which the panel has to leave the page as well as hide the card.
    click(card("devicePainterButton"));
    setFeature(GuiFeature::Stations, GuiFeatures::Disabled);
    EXPECT_FALSE(card("devicePainterButton")->isVisible());
    EXPECT_EQ(current(), page(PainterWidget::MainMenuPage));
    // The enum values double as indexes into the stack. Taking the page out would make indexOf()
    // return -1 and move the pages behind it, so only the card is hidden.
    EXPECT_EQ(panel->pages()->indexOf(page(PainterWidget::DevicesPage)), int(PainterWidget::DevicesPage))
        << "the page stays in the stack";
    setFeature(GuiFeature::Media, GuiFeatures::Disabled);
    EXPECT_FALSE(card("mediaPainterButton")->isVisible());
    setFeature(GuiFeature::Stations, GuiFeatures::Enabled);
    EXPECT_TRUE(card("devicePainterButton")->isVisible());
}

TEST_F(PainterPanelTest, SpaceCardEntersSpacePaintingInTheSpacesContextAndLeavesIt)
{
    // Starts from a context other than Spaces, so that the value seen later proves that the card
    // changed it.
    engine->workspaceServices().contextManager()->setContext(ZelvoContext::Fixtures);
    // Home is neither the starting context nor the wanted one. If it is still there after the
    // click, the signal never came; Fixtures would mean that it came before the context was set.
    ZelvoContext contextWhenPosted = ZelvoContext::Home;
    QObject::connect(panel->spaceAction(), &StateAction::aboutToPostEvent, panel.get(),
                     [&] { contextWhenPosted = engine->workspaceServices().contextManager()->context(); });
    click(card("spacePainterButton"));
    EXPECT_EQ(contextWhenPosted, ZelvoContext::Spaces) << "the context is set before the event goes";
    EXPECT_TRUE(active(machine()->spacePainter()));
    EXPECT_TRUE(panel->spaceAction()->isChecked());
    EXPECT_TRUE(card("spacePainterButton")->filledCardStyle().state & QStyle::State_Selected) << "shown checked";
    // The same card is the way out: the second click ends the painting mode, and card, action and
    // state machine have to agree on it.
    click(card("spacePainterButton"));
    EXPECT_FALSE(card("spacePainterButton")->filledCardStyle().state & QStyle::State_Selected);
    EXPECT_TRUE(active(machine()->select()));
    EXPECT_FALSE(panel->spaceAction()->isChecked());
}

TEST_F(PainterPanelTest, MediaImportAsksWhereLastAskedAndImportsAllChosenFilesInOneCommand)
{
    QStringList starts, filters, captions;
    QStringList answer;
    // Stands in for the file dialog: it records each request and returns whatever "answer" holds
    // at that moment. The lambda captures by reference, so the test changes the reply between
    // clicks, and an empty list plays the part of a cancelled dialog.
    Korvel::setFileDialogRunner([&](const Korvel::FileDialogRequest& request) {
        starts << request.start;
        filters << request.filter;
        captions << request.caption;
        return answer;
    });
    QUndoStack& stack = *engine->editingContext().undoManager()->baseStack();
    // Counted before the first click, so the checks below hold even if preparing the project left
    // commands on the stack.
    const int before = stack.count();
    click(card("mediaPainterButton"));
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(starts[0], QStandardPaths::writableLocation(QStandardPaths::MoviesLocation)) << "the first time";
    EXPECT_EQ(captions[0], QStringLiteral("Import Media"));
    EXPECT_EQ(filters[0], QStringLiteral("Media files (*.asf *.avi *.divx *.dv *.f4v *.flv *.m2v *.m4v *.mov *.mp2 "
                                         "*.mp4 *.mpe *.mpeg2 *.mpeg4 *.mpg *.wmv *.jpg *.jpeg)"));
    EXPECT_EQ(stack.count(), before) << "a cancelled dialog makes no command";

    // The PNG names do not match the filter above; the runner only records the filter and does not
    // apply it, so the files reach the import all the same.
    answer = {picture(QStringLiteral("a.png"), Qt::red), picture(QStringLiteral("b.png"), Qt::green),
              picture(QStringLiteral("c.png"), Qt::blue)};
    // Copied now because the list is cleared before the path is compared at the end.
    const QString firstFile = answer[0];
    click(card("mediaPainterButton"));
    // Three files have to raise the count by one and not by three, so that a single undo step
    // covers the whole import.
    ASSERT_EQ(stack.count(), before + 1) << "one command for the three files; " << messages.join(QLatin1Char('|')).toStdString();
    // Commands are indexed from 0, so count - 1 is the newest one.
    EXPECT_EQ(stack.text(stack.count() - 1), QStringLiteral("Import Media"));
    int clips = 0;
    // Runs over every clip in the archive, so a total of 3 also shows that the project held none
    // before the import.
    for (auto it = Archive::iterate<MediaClip>(); it.advance();)
        ++clips;
    EXPECT_EQ(clips, 3);

    answer.clear();
    click(card("mediaPainterButton"));
    // The dialog has now been asked three times: cancelled, answered with three files, cancelled.
    // The entry at index 2 is therefore the first request made after a successful import, and it
    // starts at the full path of a.png, the first file chosen.
    ASSERT_EQ(starts.size(), 3);
    EXPECT_EQ(starts[2], firstFile) << "in the folder of the last imported file";
}

// The fixture library's helper button closes the panel's popover before its action runs,
// so that the helper does not open under the panel.
TEST_F(PainterPanelTest, TheHelperButtonClosesThePanelsPopoverBeforeTheHelperOpens)
{
    // SetUp() has already shown its panel as a window of its own, so the popover gets a new one
    // that has not been shown.
    panel.reset(newPanel());
    QWidget window;
    window.resize(600, 600);
    window.show();
    PopoverWidget::popup(panel.get(), &window, QRect(10, 10, 20, 20), Qt::BottomEdge);
    flush();
    ASSERT_FALSE(PopoverWidget::openPopovers().isEmpty());
    click(card("fixturePainterButton"));
    auto* helper = panel->findChild<QToolButton*>(QStringLiteral("configureFixtureLibraryButton"));
    ASSERT_TRUE(helper);
    // The real action is checked here, before the probe takes its place on the button.
    EXPECT_EQ(helper->defaultAction(),
              engine->helpServices().helperLaunchActions()->action(HelperLaunchActions::ConfigureFixtureLibrary));
    // Replaces the real action so that the click launches no helper and the moment at which the
    // action runs can be observed.
    QAction probe(QStringLiteral("Configure fixture library..."));
    helper->setDefaultAction(&probe);
    // Starts at -1 so that an action that never ran is not mistaken for one that ran with 0
    // popovers open.
    int openWhenRun = -1;
    QObject::connect(&probe, &QAction::triggered, [&] { openWhenRun = int(PopoverWidget::openPopovers().size()); });
    click(helper);
    EXPECT_EQ(openWhenRun, 0);
    PopoverWidget::closePopovers();
    flush();
    // Takes the panel out of any parent it was given by the popover, so that the smart pointer
    // alone deletes it.
    panel->setParent(nullptr);
}

// Clicking a station model arms the painter and marks the row; the painter's key alone
// marks a row, whoever set it.
TEST_F(PainterPanelTest, StationLibraryClicksArmAndDisarmThePainterAndMarkItsRow)
{
    click(card("devicePainterButton"));
    StationLibraryView* view = panel->stationLibrary()->view();
    StationPainter* painter = engine->canvasServices().stationPainter();
    QAbstractItemModel* rows = view->model();
    // Two rows are the minimum for showing that the mark moves from one to another.
    ASSERT_GE(rows->rowCount(), 2);
    QStringList names;
    for (int row = 0; row < rows->rowCount(); ++row)
        names << rows->index(row, 0).data().toString();
    QStringList sorted = names;
    // The plain sort compares case-sensitively by character code, so the model's order has to
    // agree with that and not with a locale's order.
    sorted.sort();
    EXPECT_EQ(names, sorted) << "by name";

    // Returns the rows that the delegate would draw as selected, by asking it for the style of
    // each row. The view's own selection model is never consulted, because the mark has to come
    // from the painter's key.
    const auto marked = [&] {
        std::vector<int> selected;
        for (int row = 0; row < rows->rowCount(); ++row) {
            QStyleOptionViewItem option;
            option.initFrom(view);
            // Set on purpose beforehand: only a flag that was there can show that the delegate
            // takes it away.
            option.state |= QStyle::State_HasFocus;
            // The list's delegate draws from the painter alone: a probe over the same
            // painter shows what it draws.
            EXPECT_NE(qobject_cast<StationLibraryDelegate*>(view->itemDelegate()), nullptr);
            // The using declarations take over the base constructors and make initStyleOption()
            // callable from the test.
            struct Open : StationLibraryDelegate
            {
                using StationLibraryDelegate::StationLibraryDelegate;
                using StationLibraryDelegate::initStyleOption;
            };
            const Open probe(painter);
            probe.initStyleOption(&option, rows->index(row, 0));
            EXPECT_FALSE(option.state & QStyle::State_HasFocus) << "no focus frame";
            if (option.state & QStyle::State_Selected)
                selected.push_back(row);
        }
        return selected;
    };
    const auto clickRow = [&](int row) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(rows->index(row, 0)).center());
        flush();
    };
    EXPECT_TRUE(marked().empty());
    clickRow(0);
    EXPECT_EQ(painter->stationModelKey(), rows->index(0, 0).data(StationLibraryModel::KEY_ROLE).toUuid());
    EXPECT_EQ(marked(), std::vector<int>{0});
    clickRow(1);
    EXPECT_EQ(marked(), std::vector<int>{1}) << "another row moves the mark";
    // Row 1 is armed at this point, so clicking it again acts as a switch: the key becomes null
    // and no row is marked.
    clickRow(1);
    EXPECT_TRUE(painter->stationModelKey().isNull()) << "the same row again disarms";
    EXPECT_TRUE(marked().empty());
    // No click is involved here, so the mark on row 0 can only follow from the painter's key.
    painter->selectModel(rows->index(0, 0).data(StationLibraryModel::KEY_ROLE).toUuid());
    EXPECT_EQ(marked(), std::vector<int>{0}) << "armed from elsewhere";
    // Disarms the painter so that the tear-down does not start from an active painting mode.
    painter->deactivate();
    flush();
}

// The review pictures: every page of the panel.
TEST_F(PainterPanelTest, PicturesOfEveryPageForReview)
{
    const std::pair<PainterWidget::Page, const char*> pages[] = {
        {PainterWidget::MainMenuPage, "painter_main_menu"},  {PainterWidget::FixtureLibraryPage, "painter_fixtures"},
        {PainterWidget::DevicesPage, "painter_devices"},     {PainterWidget::SceneLibraryPage, "painter_scenes"},
        {PainterWidget::GroupsPage, "painter_groups"},
    };
    engine->workspaceServices().applicationModels()->populate();
    for (const auto& [which, name] : pages) {
        // Switches the stack directly instead of clicking cards, so the pages can be taken in any
        // order without going through Back.
        panel->pages()->setCurrentWidget(page(which));
        // Each page has its own preferred size. The panel is resized to it, and the layout events
        // have to run before the grab for the picture to show the result.
        panel->adjustSize();
        QApplication::processEvents();
        const QImage image = panel->grab().toImage();
        EXPECT_FALSE(image.isNull()) << name;
        korvel::test::saveReviewPicture(image, QString::fromLatin1(name));
    }
    // The Space card while the canvas paints spaces.
    panel->showFirstPage();
    // The loop ends on the groups page, hence the return to the first page just before: the click
    // needs the Space card to be showing.
    click(card("spacePainterButton"));
    // Stops here if the mode did not start, since the picture would then show the plain main menu
    // under the wrong name.
    ASSERT_TRUE(panel->spaceAction()->isChecked());
    korvel::test::saveReviewPicture(panel.get(), QStringLiteral("painter_main_menu_space_painting"));
    // Leaves space painting again, so that the tear-down starts from the same state as in the
    // other tests.
    click(card("spacePainterButton"));
}

} // namespace
} // namespace painter_widget_test
