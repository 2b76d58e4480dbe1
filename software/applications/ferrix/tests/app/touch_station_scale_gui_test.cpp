#include <gtest/gtest.h>

#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <QtWidgets/QStyleOptionViewItem>
#include <QtWidgets/QTreeView>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>
#include <QtQuick/QQuickItem>
#include <QtSvg/QSvgRenderer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include "appengine/app_engine.h"
#include "appengine/plan/item_under_mouse.h"
#include "appengine/project_manager.h"
#include "appengine/simulation/simulated_absolute_time.h"
#include "appengine/simulation/simulation_controller.h"
#include "appengine/usage_tracker.h"
#include "appengine/zelvo_context_manager.h"
#include "appengine/zelvo_preferences.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "canvas/zelvo_plan_items.h"
#include "canvas/zelvo_plan_scene.h"
#include "helpers/touch_station/configure_touch_station_helper.h"
#include "helpers/touch_station/station_pages_preview.h"
#include "helpers/touch_station/theme_pages.h"
#include "korvel_widgets/canvas/plan_view.h"
#include "models/system_time_monitor.h"
#include "models/theme_library_model.h"
#include "output/remote_device.h"
#include "project/project_properties.h"
#include "property_models/engine_property_models.h"
#include "property_models/remote_device_property_model.h"
#include "property_models/station_property_model.h"
#include "ru_dev/operations/space_operations.h"
#include "stations/touch_station.h"
#include "tests/app/helper_gui_driver.h"
#include "tests/app/touch_station_gui_test_support.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "widgets/image_view.h"
#include "widgets/stations/device_simulation_view.h"
#include "widgets/stations/offscreen_device_window_driver.h"
#include "widgets/stations/station_simulation_manager.h"
#include "widgets/stations/station_simulation_widget.h"
#include "helpers/touch_station/fixture_pages_page.h"
#include "models/project_model.h"
#include "event_loop_wait.h"
#include "appengine/simulation/simulator_state_machine.h"
#include "appengine/simulation/simulator_actions.h"
#include "tests/app/main_window_test_support.h"
#include "playback/playback_api.h"

// The touch-station helper and the station preview as a user meets them on a screen of any
// pixel ratio: the steps Back leads to, the theme carousel's arrows, the live theme picture,
// the Beacon on the station's page, the preview's clock inside a running simulation, and the
// panels' pictures on the plan.
namespace touch_station_scale_gui_test {
namespace {

using namespace walkthrough_gui_driver;
using touch_station_gui_test::editInterface;
using touch_station_gui_test::selectPanelOnNetworkPlan;
using touch_station_gui_test::visibleButtonOf;
using touch_station_gui_test::whenTouchStationHelperShows;

const QUuid SHIPPED_THEME(QStringLiteral("{0c1a7e5d-3b9f-4e2a-8d64-5f2b9a71c3e8}"));

// A touch panel with the shipped theme in a space of its own, and its link device without a
// unit assigned, as a panel placed and not yet commissioned has.
Archive::ObjectId placePanel()
{
    Archive::EditContext context;
    const int32_t space = PellixOperations::createSpace({}, QPolygonF(QRectF(0, 0, 8000, 6000)), 0);
    auto* station = new TouchStation();
    station->model.modelClass = StationModel::TouchScreen;
    station->location = SpaceLocation(Archive::ObjectId(space), QPointF(4000, 3000));
    station->theme = {SHIPPED_THEME, 9};
    const Archive::ObjectId id = touch_station_gui_test::addStationWithLink(station, 40);
    UsageTracker::commitWithUsage(context);
    return id;
}

// A panel placed as above and chosen on the network plan, the station's page showing it.
Archive::ObjectId placeAndSelectPanel()
{
    const Archive::ObjectId panel = placePanel();
    selectPanelOnNetworkPlan(panel);
    return panel;
}

// The panel's preview closed, when it is open.
void closePreviewOf(Archive::ObjectId panel)
{
    if (StationSimulationWidget* open = engine().simulationServices().stationSimulationManager()->window(int(panel)))
        open->close();
}

// A touch panel of each model kind, in a row across a space of their own, each with its link
// device as a placed panel has; the panels' ids in the order of the kinds.
std::vector<Archive::ObjectId> placePanelsOfKinds(const std::vector<int>& kinds)
{
    Archive::EditContext context;
    const int32_t space = PellixOperations::createSpace({}, QPolygonF(QRectF(0, 0, 5000, 2500)), 0);
    std::vector<Archive::ObjectId> ids;
    double x = 1000;
    for (const int kind : kinds) {
        auto* station = new TouchStation();
        station->model.modelClass = StationModel::TouchScreen;
        station->model.hardwareType = uint8_t(kind);
        station->location = SpaceLocation(Archive::ObjectId(space), QPointF(x, 1250));
        station->theme = {SHIPPED_THEME, 9};
        ids.push_back(touch_station_gui_test::addStationWithLink(station, 60));
        x += 1000;
    }
    UsageTracker::commitWithUsage(context);
    return ids;
}

// The lightness of a plan picture drawn 48 pixels square: of its outline, the first opaque
// pixel along the middle row, and of its middle, inside the panel's screen.
struct PictureInk
{
    int outline = -1;
    int middle = -1;
};

PictureInk inkOf(QSvgRenderer& picture)
{
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        picture.render(&painter, QRectF(image.rect()));
    }
    const int y = image.height() / 2;
    PictureInk ink;
    for (int x = 0; x < image.width() && ink.outline < 0; ++x) {
        if (qAlpha(image.pixel(x, y)) > 220)
            ink.outline = QColor(image.pixel(x, y)).lightness();
    }
    ink.middle = QColor(image.pixel(image.width() / 2, y)).lightness();
    return ink;
}

// The share of the device pixels in the middle of the station's icon, as the plan shows it,
// that stand out from the disc's colour: of the middle 40% of the disc, inside its outline
// however few pixels the disc has.
double inkedShare(const QImage& shown, const PlanView& view, const ZelvoPlanStationItem& item, QRgb disc)
{
    const QRectF discRect = item.sceneBoundingRect();
    const QRectF middle = discRect.adjusted(discRect.width() * 0.3, discRect.height() * 0.3,
                                            -discRect.width() * 0.3, -discRect.height() * 0.3);
    const QRectF onView = view.mapFromScene(middle).boundingRect();
    const qreal ratio = shown.devicePixelRatio();
    const QRect pixels = QRectF(onView.topLeft() * ratio, onView.size() * ratio).toAlignedRect() & shown.rect();
    if (pixels.isEmpty())
        return -1;
    int inked = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QRgb pixel = shown.pixel(x, y);
            inked += std::max({std::abs(qRed(pixel) - qRed(disc)), std::abs(qGreen(pixel) - qGreen(disc)),
                               std::abs(qBlue(pixel) - qBlue(disc))}) > 48
                         ? 1
                         : 0;
        }
    }
    return double(inked) / double(pixels.width() * pixels.height());
}

QAction* stationAction(int id)
{
    return engine().workspaceServices().propertyModels()->stationPropertyModel()->action(id);
}

// The share of pure black pixels in the rectangle: what the preview's window shows where the
// theme drew nothing.
double blackShare(const QImage& image, const QRect& rect)
{
    const QRect within = rect & image.rect();
    if (within.isEmpty())
        return 1;
    int black = 0;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            black += (image.pixel(x, y) & 0xffffffu) == 0 ? 1 : 0;
    return double(black) / double(within.width() * within.height());
}

class TouchStationScaleGuiTest : public WalkthroughWindowTest
{
protected:
    void SetUp() override
    {
        WalkthroughWindowTest::SetUp();
        helper_gui_driver::showWindowForPictures();
        deliverPosted();
    }
};

// A panel that has an interface opens the helper at its pages; Back leads to the step
// before, Skin, and from there to Theme, as after a walk through the steps.
TEST_F(TouchStationScaleGuiTest, BackFromThePagesOfAConfiguredPanelLeadsToTheSkinStep)
{
    const Archive::ObjectId panel = placePanel();
    editInterface(panel, [&](ConfigureTouchStationHelper& helper) {
        ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTouchStationHelper::FixturePagesPage);
        ASSERT_TRUE(helper.backButton()->isEnabled());
        QTest::mouseClick(helper.backButton(), Qt::LeftButton);
        EXPECT_EQ(helper.currentPageId().value_or(-1), ConfigureTouchStationHelper::SkinPage);
        saveForReview(QStringLiteral("touch_helper_back_to_skin"));
        QTest::mouseClick(helper.backButton(), Qt::LeftButton);
        EXPECT_EQ(helper.currentPageId().value_or(-1), ConfigureTouchStationHelper::ThemePage);
        // And forward again through the same steps.
        QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
        EXPECT_EQ(helper.currentPageId().value_or(-1), ConfigureTouchStationHelper::SkinPage);
        QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
        EXPECT_EQ(helper.currentPageId().value_or(-1), ConfigureTouchStationHelper::FixturePagesPage);
    });
}

// The Pages step on a small and a large screen: every space row of the list on the left
// names its space whole, with and without the details of a chosen row beside the list, and
// neither the list nor, on a window of 800 or more, the page needs a scroll bar across.
TEST_F(TouchStationScaleGuiTest, ThePagesStepNamesEverySpaceWhole)
{
    const Archive::ObjectId panel = placePanel();
    editInterface(panel, [&](ConfigureTouchStationHelper& helper) {
        ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTouchStationHelper::FixturePagesPage);
        QTreeView* tree = helper.fixturePagesPage()->tree()->view();
        for (const QSize& screen : {QSize(1600, 1000), QSize(1024, 768)}) {
            helper_gui_driver::resizeToScreen(screen.width(), screen.height());
            for (const bool details : {false, true}) {
                SCOPED_TRACE(std::to_string(screen.width()) + (details ? " with details" : ""));
                tree->clearSelection();
                if (details) {
                    const QModelIndex first = tree->model()->index(0, 0);
                    ASSERT_TRUE(first.isValid());
                    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(first).center());
                }
                for (int i = 0; i < 4; ++i) {
                    deliverPosted();
                    QCoreApplication::processEvents();
                }
                EXPECT_EQ(helper.fixturePagesPage()->properties()->isVisible(), details);
                saveForReview(QStringLiteral("touch_helper_pages_%1%2")
                                  .arg(screen.width())
                                  .arg(details ? QStringLiteral("_details") : QString()));
                EXPECT_FALSE(tree->horizontalScrollBar()->isVisible()) << "the list scrolls sideways";
                // The list and the details side by side need no sideways scrolling of the page
                // where the window is at least 800 wide (a 1024 screen at scale 2 leaves 512).
                auto* scroller = helper.findChild<QScrollArea*>(QStringLiteral("helperPageScroller"));
                ASSERT_NE(scroller, nullptr);
                if (window().width() >= 800) {
                    EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible()) << "the page scrolls sideways";
                }
                for (QModelIndex index = tree->model()->index(0, 0); index.isValid(); index = tree->indexBelow(index)) {
                    const QRect row = tree->visualRect(index);
                    QStyleOptionViewItem option;
                    option.initFrom(tree->viewport());
                    option.font = tree->font();
                    option.rect = row;
                    const int wanted = tree->itemDelegate()->sizeHint(option, index).width();
                    EXPECT_LE(wanted, row.width()) << index.data().toString().toStdString();
                    EXPECT_LE(row.right(), tree->viewport()->width()) << index.data().toString().toStdString();
                }
            }
        }
        helper_gui_driver::showWindowForPictures();
    });
}

// With one theme installed the theme arrows are off and say why; the theme's two skins
// keep theirs on. The live picture of the theme fills its frame at the screen's pixel ratio
// as the Skin step's picture does.
TEST_F(TouchStationScaleGuiTest, TheThemeStepsArrowsAndLivePictureAtTheScreensPixelRatio)
{
    ThemeLibraryModel* themes = engine().libraryServices().themeLibraryModel();
    ASSERT_EQ(themes->rowCount(), 1) << "only the shipped theme is installed";
    const Archive::ObjectId panel = placePanel();
    editInterface(panel, [&](ConfigureTouchStationHelper& helper) {
        helper.goToCheckpoint(ConfigureTouchStationHelper::ThemePage);
        ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTouchStationHelper::ThemePage);
        PreviewStationWidget* carousel = helper.themePage()->carousel();
        for (QAction* arrow : {carousel->previousAction(), carousel->nextAction()}) {
            EXPECT_FALSE(arrow->isEnabled()) << arrow->objectName().toStdString();
            EXPECT_TRUE(arrow->toolTip().contains(QStringLiteral("Only one theme is installed.")))
                << arrow->toolTip().toStdString();
        }
        const QModelIndex before = carousel->currentIndex();
        carousel->nextAction()->trigger();
        EXPECT_EQ(carousel->currentIndex(), before);

        // The live picture: drawn at the frame's size in device pixels, the theme's pages all
        // over it, not in a corner of a black window.
        ImageView* frame = carousel->imageView();
        const qreal ratio = frame->devicePixelRatioF();
        const QPixmap live = carousel->currentIndex().data(ThemeLibraryModel::PictureRole).value<QPixmap>();
        ASSERT_FALSE(live.isNull());
        const QSize screen = helper.themePage()->stationPreview()->screenSize();
        EXPECT_EQ(live.size(), (QSizeF(screen) * ratio).toSize()) << "in device pixels";
        EXPECT_DOUBLE_EQ(live.devicePixelRatio(), ratio);
        const QImage picture = live.toImage();
        const QRect lowerRight(picture.width() / 2, picture.height() / 2, picture.width() / 2, picture.height() / 2);
        EXPECT_LT(blackShare(picture, lowerRight), 0.5) << "the pages reach the far corner";
        const QImage shown = frame->grab().toImage();
        const QRect middle(shown.width() / 4, shown.height() / 4, shown.width() / 2, shown.height() / 2);
        EXPECT_LT(blackShare(shown, middle), 0.5) << "the frame shows the pages";
        saveForReview(QStringLiteral("touch_helper_live_theme"));

        QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
        ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTouchStationHelper::SkinPage);
        PreviewStationWidget* skins = helper.skinPage()->defaultSkins()->carousel();
        EXPECT_TRUE(skins->nextAction()->isEnabled()) << "two skins to go between";
        EXPECT_TRUE(skins->previousAction()->isEnabled());
        saveForReview(QStringLiteral("touch_helper_skin_step"));
    });
}

// Beacon on the station's page is off while the panel has no unit assigned, and says so.
TEST_F(TouchStationScaleGuiTest, BeaconOnTheStationsPageSaysWhyItIsOff)
{
    placeAndSelectPanel();
    if (HasFatalFailure())
        return;
    QAction* beacon = engine().workspaceServices().propertyModels()->remoteDevicePropertyModel()->action(
        RemoteDevicePropertyModel::BeaconAction);
    ASSERT_NE(beacon, nullptr);
    QToolButton* button = visibleButtonOf(beacon);
    ASSERT_NE(button, nullptr) << "the station's page shows Beacon";
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(beacon->toolTip().contains(QStringLiteral("Assign a device first"))) << beacon->toolTip().toStdString();
    saveForReview(QStringLiteral("station_page_beacon"));
}

// The station preview opened from the station's page renders once it has what to render
// into, and shows the running simulation's time, not the machine's.
TEST_F(TouchStationScaleGuiTest, ThePreviewRendersOnceReadyAndShowsTheSimulatedTime)
{
    const Archive::ObjectId panel = placeAndSelectPanel();
    if (HasFatalFailure())
        return;
    StationSimulationManager* previews = engine().simulationServices().stationSimulationManager();
    SimulationController* simulation = engine().simulationServices().simulationController();
    SimulatedAbsoluteTime& simulated = simulation->simulatedTime();
    // The simulated clock measured on a clock the test moves.
    int64_t steady = 0;
    simulated.setSteadyClock([&steady] { return steady; });
    const auto restore = qScopeGuard([&] {
        closePreviewOf(panel);
        simulated.setSteadyClock({});
        deliverPosted();
    });

    QToolButton* preview = visibleButtonOf(stationAction(StationPropertyModel::PreviewInterfaceAction));
    ASSERT_NE(preview, nullptr) << "the station's page offers Preview interface";
    testing::internal::CaptureStderr();
    QTest::mouseClick(preview, Qt::LeftButton);
    deliverPosted();
    StationSimulationWidget* shown = previews->window(int(panel));
    QString log;
    if (shown) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(shown));
        QSignalSpy loaded(shown, &StationSimulationWidget::projectLoaded);
        // Loaded now rather than after its delay.
        shown->loadProject();
        deliverPosted();
        EXPECT_GE(loaded.count(), 1);
    }
    log = QString::fromStdString(testing::internal::GetCapturedStderr());
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(log.contains(QStringLiteral("with no context"))) << log.toStdString();
    ASSERT_TRUE(simulation->projectSimulationInForce()) << "the preview runs in the project simulation";

    simulated.setDateTime(QDate(2026, 12, 30), QTime(22, 55, 55));
    deliverPosted();
    QQuickItem* theme = shown->appEngine()->themeRoot();
    ASSERT_NE(theme, nullptr);
    const QDateTime now = theme->property("now").toDateTime();
    EXPECT_EQ(now.time(), QTime(22, 55, 55)) << now.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(now.date(), QDate(2026, 12, 30));
    const QString timeText = theme->property("timeText").toString();
    EXPECT_TRUE(timeText.contains(QStringLiteral("22:55")) || timeText.contains(QStringLiteral("10:55")))
        << timeText.toStdString();
    // The date as the project writes its dates.
    const QString dateFormat = Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID)->locale.dateFormat;
    ASSERT_FALSE(dateFormat.isEmpty());
    EXPECT_EQ(theme->property("dateText").toString(), QDate(2026, 12, 30).toString(dateFormat));

    // Five simulated seconds later it is the next minute on the station too, at its next tick.
    ASSERT_TRUE(simulated.isRunning());
    steady += 5'000'000'000;
    shown->appEngine()->projectManager()->systemTimeMonitor()->tick();
    deliverPosted();
    EXPECT_EQ(theme->property("now").toDateTime().time(), QTime(22, 56, 0));
    // The frame on show, drawn now rather than at the render timer's turn.
    EXPECT_TRUE(shown->view()->driver()->renderNow());
    deliverPosted();
    korvel::test::saveReviewPicture(shown, kit_test::pictureName(QStringLiteral("station_preview_simulated_time"),
                                                                 QStringLiteral("window")));
}

// A schedule switched off from a running panel stays off through the simulator's Stop and
// Play: Stop clears the playback and the schedule's running events, not whether the schedule
// runs, which only closing the project resets. Stop closes the panel, the one place the
// schedule's state is shown; opened again once the simulation plays, it says the schedule
// is off.
TEST_F(TouchStationScaleGuiTest, AScheduleSwitchedOffStaysOffThroughStopAndPlayAndThePanelSaysSo)
{
    const Archive::ObjectId panel = placeAndSelectPanel();
    if (HasFatalFailure())
        return;
    StationSimulationManager* previews = engine().simulationServices().stationSimulationManager();
    SimulationController* simulation = engine().simulationServices().simulationController();
    const auto restore = qScopeGuard([&] {
        closePreviewOf(panel);
        PlaybackAPI::setScheduleSuppressed(false);
        deliverPosted();
    });
    // The panel's preview opened from its page, loaded now rather than after its delay;
    // its project model, or null.
    const auto openPreview = [&]() -> Touch::ProjectModel* {
        QToolButton* preview = visibleButtonOf(stationAction(StationPropertyModel::PreviewInterfaceAction));
        if (!preview)
            return nullptr;
        QTest::mouseClick(preview, Qt::LeftButton);
        deliverPosted();
        StationSimulationWidget* shown = previews->window(int(panel));
        if (!shown)
            return nullptr;
        shown->loadProject();
        deliverPosted();
        return shown->appEngine()->projectManager()->projectModel();
    };
    Touch::ProjectModel* onPanel = openPreview();
    ASSERT_NE(onPanel, nullptr);
    ASSERT_FALSE(simulation->stateMachine().isStopped());

    // What the panel's Suspend does.
    onPanel->setScheduleSuppressed(true);
    ASSERT_TRUE(comms_test::waitFor([] { return PlaybackAPI::scheduleSuppressed(); }, 10000));

    ASSERT_NO_FATAL_FAILURE(main_window_test::clickSimulatorButton(SimulatorActions::Stop));
    deliverPosted();
    EXPECT_TRUE(simulation->stateMachine().isStopped());
    EXPECT_TRUE(PlaybackAPI::scheduleSuppressed()) << "stopped, the schedule stays off";

    ASSERT_NO_FATAL_FAILURE(main_window_test::clickSimulatorButton(SimulatorActions::Play));
    deliverPosted();
    EXPECT_FALSE(simulation->stateMachine().isStopped());
    EXPECT_TRUE(PlaybackAPI::scheduleSuppressed()) << "playing again, still off";
    selectPanelOnNetworkPlan(panel);
    onPanel = openPreview();
    ASSERT_NE(onPanel, nullptr);
    EXPECT_TRUE(comms_test::waitFor([&] { return onPanel->scheduleSuppressed(); })) << "the panel says so";
}

// The panels of the three models with a plan picture show it on their discs on the plan, in
// the theme's ink: light strokes in the dark theme and dark ones in the light theme, read
// again as the theme changes. A panel of another model shows its empty disc.
TEST_F(TouchStationScaleGuiTest, PanelsShowTheirModelsPictureOnThePlanInTheThemesInk)
{
    const int pictured[] = {RemoteDevice::Vgw5, RemoteDevice::Vgw8, RemoteDevice::Vgwa};
    const int unpictured = RemoteDevice::Sdw;
    for (const int kind : {int(RemoteDevice::Wyk10), int(RemoteDevice::KuvG4), unpictured,
                           int(StationModel::NO_HARDWARE)})
        EXPECT_EQ(engine().stationPlanPicture(kind), nullptr) << kind;
    ZelvoPreferences& preferences = *engine().workspaceServices().preferences();
    const QVariant before = preferences.value(ZelvoPreferences::Theme);
    const auto restore = qScopeGuard([&] {
        preferences.setValue(ZelvoPreferences::Theme, before);
        deliverPosted();
        helper_gui_driver::showWindowForPictures();
    });
    const std::vector<Archive::ObjectId> panels =
        placePanelsOfKinds({RemoteDevice::Vgw5, RemoteDevice::Vgw8, RemoteDevice::Vgwa, unpictured});
    deliverPosted();
    // No hover ring over a disc.
    engine().canvasServices().itemUnderMouse()->clear();
    // Each theme below is a change from the one before.
    preferences.setValue(ZelvoPreferences::Theme, QStringLiteral("light"));
    deliverPosted();
    for (const QString& theme : {QStringLiteral("dark"), QStringLiteral("light")}) {
        SCOPED_TRACE(theme.toStdString());
        preferences.setValue(ZelvoPreferences::Theme, theme);
        deliverPosted();
        const bool dark = theme == QLatin1String("dark");
        for (const int kind : pictured) {
            QSvgRenderer* picture = engine().stationPlanPicture(kind);
            ASSERT_NE(picture, nullptr) << kind;
            const PictureInk ink = inkOf(*picture);
            EXPECT_EQ(ink.outline > 200, dark) << kind << " outline " << ink.outline;
            EXPECT_EQ(ink.outline < 60, !dark) << kind << " outline " << ink.outline;
            EXPECT_EQ(ink.middle < 60, dark) << kind << " middle " << ink.middle;
        }
        for (const QSize& screen : {QSize(1600, 1000), QSize(1024, 768)}) {
            SCOPED_TRACE(std::to_string(screen.width()));
            helper_gui_driver::resizeToScreen(screen.width(), screen.height());
            // The whole plan as it opens, for the pictures at the size a user first sees them.
            PlanView* view = touch_station_gui_test::fittedNetworkPlan();
            ASSERT_NE(view, nullptr);
            const QString name = QStringLiteral("plan_station_pictures_%1").arg(screen.width());
            saveForReview(name + QLatin1Char('_') + theme);
            korvel::test::saveReviewPicture(view->viewport()->grab().toImage(), kit_test::pictureName(name, theme));
            // Zoomed onto the row of panels, where every disc has pixels enough to tell its
            // picture from its outline.
            ZelvoPlanScene* plan = engine().canvasServices().planScene();
            ZelvoPlanStationItem* empty = plan->stationItem(int32_t(panels.back()));
            ASSERT_NE(empty, nullptr);
            QRectF row = empty->sceneBoundingRect();
            for (const Archive::ObjectId panel : panels) {
                ZelvoPlanStationItem* item = plan->stationItem(int32_t(panel));
                ASSERT_NE(item, nullptr) << panel;
                row |= item->sceneBoundingRect();
            }
            view->fitInView(row.adjusted(-row.height(), -row.height(), row.height(), row.height()), Qt::KeepAspectRatio);
            const QImage shown = view->viewport()->grab().toImage();
            korvel::test::saveReviewPicture(shown, kit_test::pictureName(name + QStringLiteral("_zoomed"), theme));
            const QPoint emptyMiddle = view->mapFromScene(empty->sceneBoundingRect().center());
            const QRgb disc = shown.pixel((QPointF(emptyMiddle) * shown.devicePixelRatio()).toPoint());
            EXPECT_LT(inkedShare(shown, *view, *empty, disc), 0.01) << "the disc of a model without a picture";
            for (size_t i = 0; i < std::size(pictured); ++i) {
                ZelvoPlanStationItem* item = plan->stationItem(int32_t(panels[i]));
                EXPECT_EQ(int(item->modelKind()), pictured[i]);
                EXPECT_GT(inkedShare(shown, *view, *item, disc), 0.15) << pictured[i];
            }
        }
    }
}

// The plan keeps a drawn picture of each disc for as long as the zoom stands: a change of
// theme where the plan stands still draws the discs anew, in the new theme's ink, as a
// change of zoom would.
TEST_F(TouchStationScaleGuiTest, AThemeChangeRedrawsThePanelsWhereThePlanStands)
{
    ZelvoPreferences& preferences = *engine().workspaceServices().preferences();
    const QVariant before = preferences.value(ZelvoPreferences::Theme);
    const auto restore = qScopeGuard([&] {
        preferences.setValue(ZelvoPreferences::Theme, before);
        deliverPosted();
    });
    preferences.setValue(ZelvoPreferences::Theme, QStringLiteral("light"));
    deliverPosted();
    const std::vector<Archive::ObjectId> panels = placePanelsOfKinds({RemoteDevice::Vgw8});
    deliverPosted();
    engine().canvasServices().itemUnderMouse()->clear();
    PlanView* view = touch_station_gui_test::fittedNetworkPlan();
    ASSERT_NE(view, nullptr);
    ZelvoPlanStationItem* item = engine().canvasServices().planScene()->stationItem(int32_t(panels.front()));
    ASSERT_NE(item, nullptr);
    const QRectF disc = item->sceneBoundingRect();
    view->fitInView(disc.adjusted(-disc.width(), -disc.height(), disc.width(), disc.height()), Qt::KeepAspectRatio);
    const QImage light = view->viewport()->grab().toImage();

    preferences.setValue(ZelvoPreferences::Theme, QStringLiteral("dark"));
    deliverPosted();
    const QImage shown = view->viewport()->grab().toImage();
    // The disc drawn afresh in the theme it is in now, its kept picture dropped.
    item->update();
    deliverPosted();
    const QImage fresh = view->viewport()->grab().toImage();
    ASSERT_EQ(shown.size(), fresh.size());
    ASSERT_NE(shown, light) << "the theme changed the plan";
    QPainterPath inside;
    inside.addEllipse(view->mapFromScene(disc).boundingRect());
    const qreal ratio = shown.devicePixelRatio();
    int pixels = 0;
    int stale = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (!inside.contains(QPointF(x, y) / ratio))
                continue;
            ++pixels;
            stale += shown.pixel(x, y) != fresh.pixel(x, y) ? 1 : 0;
        }
    }
    ASSERT_GT(pixels, 400);
    EXPECT_EQ(stale, 0) << "of " << pixels << " pixels of the disc";
    saveForReview(QStringLiteral("plan_station_picture_after_theme_change"));
}

} // namespace
} // namespace touch_station_scale_gui_test
