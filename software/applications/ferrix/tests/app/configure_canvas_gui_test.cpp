// The configure-canvas helper opened from the canvas tool bar of the main window: a
// background image added through the browse, scale and crop pages, moved, reordered and
// deleted with the mouse; Finish leaves one step, undone whole; Cancel writes nothing to the
// saved project and leaves the canvas as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtGui/QImage>
#include <QtGui/QUndoStack>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include "archive/typed_access.h"
#include "canvas/zelvo_plan_scene.h"
#include "helper_gui_driver.h"
#include "tests/browse_test_support.h"
#include "helpers/configure_canvas/background_element_property_model.h"
#include "helpers/configure_canvas/background_image_pages.h"
#include "helpers/configure_canvas/canvas_image_pages.h"
#include "helpers/configure_canvas/canvas_properties_page.h"
#include "helpers/configure_canvas/configure_canvas_helper.h"
#include "helpers/configure_canvas/project_background_element_model.h"
#include "korvel_widgets/canvas/layer_compositor.h"
#include "korvel_widgets/canvas/plan_scene.h"
#include "korvel_widgets/canvas/plan_view.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "korvel_widgets/input/file_path_widget.h"
#include "korvel_widgets/input/korvel_double_spin_box.h"
#include "korvel_widgets/input/length_spin_box.h"
#include "output/background_element.h"
#include "output/layout.h"
#include "property_models/canvas_property_model.h"
#include "widgets/overlay/zelvo_message_overlay_dialog.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_launch_actions.h"
#include "widgets/util/helper/helper_undo_manager.h"
#include "widgets/zelvo_header_label.h"
#include "tests/app/undo_text_test_support.h"

namespace configure_canvas_gui_test {
namespace {

using namespace helper_gui_driver;
using Helper = ConfigureCanvasHelper;

std::vector<uint32_t> canvasList()
{
    return Archive::get<Layout>(0)->properties().backgroundElements;
}

// The tool button of the canvas tool bar that the launch action sits on.
QToolButton* configureButton()
{
    QAction* configure = app().engine()->helpServices().helperLaunchActions()->action(
        HelperLaunchActions::ConfigureCanvas);
    for (auto* button : window().findChildren<QToolButton*>())
        if (button->defaultAction() == configure && qobject_cast<QToolBar*>(button->parentWidget()))
            return button;
    return nullptr;
}

using browse_test::browseFor;

// Clicks the button of the next message over the helper.
void answerWith(const QString& buttonText)
{
    QTimer::singleShot(0, &window(), [buttonText] {
        for (auto* dialog : window().findChildren<ZelvoMessageOverlayDialog*>())
            if (dialog->isVisible())
                for (QAbstractButton* button : dialog->buttonBox()->buttons())
                    if (button->text() == buttonText)
                        return QTest::mouseClick(button, Qt::LeftButton);
        ADD_FAILURE() << "no message with " << buttonText.toStdString();
    });
}

// Clicks Configure... on the canvas tool bar; drive runs once the helper is shown, inside its
// event loop. True when the helper was driven and has closed.
bool runFromCanvasToolBar(const std::function<void(Helper&)>& drive)
{
    QToolButton* button = configureButton();
    if (!button || !button->isVisible() || !button->isEnabled())
        return false;
    bool driven = false;
    Helper* shown = nullptr;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (auto* helper : window().findChildren<Helper*>())
            if (helper->isVisible())
                shown = helper;
        if (!shown || driven)
            return;
        driven = true;
        poll.stop();
        drive(*shown);
        if (shown->isVisible())
            shown->QDialog::reject();
    });
    poll.start(0);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    const bool closed = QTest::qWaitFor([&] { return driven && window().findChildren<Helper*>().isEmpty(); }, 20000);
    poll.stop();
    deliverPosted();
    return driven && closed;
}

class ConfigureCanvasGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        helper_gui_driver::openNewProjectInShownWindow();
        for (const auto& [name, size, colour] :
             {std::tuple{"ground.png", QSize(400, 300), QColor(80, 130, 190)},
              std::tuple{"annex.png", QSize(160, 240), QColor(200, 150, 70)}}) {
            QImage image(size, QImage::Format_RGB32);
            image.fill(colour);
            const QString path = folder.filePath(QLatin1String(name));
            ASSERT_TRUE(image.save(path));
            images << path;
        }
    }
    void TearDown() override
    {
        Korvel::setFileDialogRunner({});
        helper_gui_driver::closeProjectUnasked();
    }

    // From the form or the backgrounds page, the image browsed for and Next clicked.
    static void browseToImage(Helper& helper, const QString& path)
    {
        if (helper.currentPageId() == Helper::CanvasProperties)
            click(helper.propertiesPage()->propertyWidget()->backgroundCard());
        if (helper.currentPageId() == Helper::Backgrounds)
            click(toolButton(helper, helper.elementModel()->addAction()));
        ASSERT_EQ(helper.currentPageId(), Helper::BrowseImage);
        browseFor(helper.browsePage()->pathWidget(), path);
        click(helper.nextButton());
    }

    // From the form or the backgrounds page through browse, scale (a 100 pixel line of
    // 2000 mm when the canvas has a unit) and crop, then Commit.
    static void addImage(Helper& helper, const QString& path)
    {
        ASSERT_NO_FATAL_FAILURE(browseToImage(helper, path));
        if (helper.currentPageId() == Helper::ImageScale) {
            helper.propertyModel()->setValue(BackgroundElementPropertyModel::ScaleLine, QLineF(0, 0, 100, 0));
            helper.propertyModel()->setValue(BackgroundElementPropertyModel::RealLength, 2000.0);
            click(helper.nextButton());
        }
        ASSERT_EQ(helper.currentPageId(), Helper::ImageClip);
        ASSERT_EQ(helper.finishButton()->text(), QStringLiteral("Commit"));
        click(helper.finishButton());
        ASSERT_EQ(helper.currentPageId(), Helper::Backgrounds);
    }
    static QWidget* toolButton(Helper& helper, QAction* action)
    {
        return helper.backgroundsPage()->toolBar()->widgetForAction(action);
    }
    // Where an image's centre lies in the backgrounds view.
    static QPoint centreOf(Helper& helper, Archive::ObjectId id)
    {
        PlanView* view = helper.backgroundsPage()->view();
        return view->mapFromScene(helper.elementModel()->layer(id)->rect().center());
    }

    QTemporaryDir folder;
    QStringList images;
};

TEST_F(ConfigureCanvasGuiTest, ImagesAddedMovedReorderedAndDeletedAreOneStepThatUndoTakesBack)
{
    const int steps = projectHistory().count();
    const std::vector<uint32_t> before = canvasList();
    const QSize canvasBefore = Archive::get<Layout>(0)->properties().size;
    Archive::ObjectId kept = Archive::INVALID_OBJECT;
    QPointF keptPosition;
    const bool ran = runFromCanvasToolBar([&](Helper& helper) {
        EXPECT_EQ(helper.titleLabel()->text(), QStringLiteral("Configure Canvas"));
        ASSERT_EQ(helper.currentPageId(), Helper::CanvasProperties);
        addImage(helper, images[0]);
        addImage(helper, images[1]);
        ProjectBackgroundElementModel& model = *helper.elementModel();
        ASSERT_EQ(model.elementCount(), 2u);
        picture(QStringLiteral("configure_canvas_in_window"));

        // A drag of the top image moves it; a click selects it first.
        PlanView* view = helper.backgroundsPage()->view();
        QWidget* viewport = view->viewport();
        const Archive::ObjectId top = model.elementIdAt(1);
        const QPointF start = model.element(top)->position();
        const QPoint from = centreOf(helper, top);
        const QPoint to = from + QPoint(60, 30);
        QTest::mouseMove(viewport, from + QPoint(1, 1));
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 6; ++step)
            QTest::mouseMove(viewport, from + (to - from) * step / 6);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
        QApplication::processEvents();
        const QPointF moved = model.element(top)->position();
        EXPECT_GT(moved.x(), start.x());
        EXPECT_GT(moved.y(), start.y());
        ASSERT_TRUE(model.isSelected(top));

        // Send to bottom, then delete the other image.
        click(toolButton(helper, model.sendToBottomAction()));
        ASSERT_EQ(model.elementIdAt(0), top);
        const Archive::ObjectId other = model.elementIdAt(1);
        const QPoint onOther = centreOf(helper, other);
        QTest::mouseMove(viewport, onOther + QPoint(1, 1));
        QTest::mouseClick(viewport, Qt::LeftButton, {}, onOther);
        QApplication::processEvents();
        ASSERT_TRUE(model.isSelected(other));
        ASSERT_FALSE(model.isSelected(top));
        click(toolButton(helper, model.deleteAction()));
        ASSERT_EQ(model.elementCount(), 1u);
        kept = top;
        keptPosition = moved;
        picture(QStringLiteral("configure_canvas_after_edits"));
        click(helper.finishButton());
    });
    ASSERT_TRUE(ran);
    ASSERT_EQ(projectHistory().count(), steps + 1);
    EXPECT_EQ(projectHistory().text(steps), QStringLiteral("Configure Canvas"));
    EXPECT_TRUE(undo_text_test::undoOffers(*app().engine()->editingContext().undoManager(), QStringLiteral("Configure Canvas")));
    ASSERT_EQ(canvasList(), std::vector<uint32_t>{uint32_t(kept)});
    EXPECT_EQ(Archive::get<BackgroundElement>(kept)->position(), keptPosition);

    projectHistory().undo();
    EXPECT_EQ(canvasList(), before);
    EXPECT_EQ(Archive::objectCount(BackgroundElement::ARRAY_ID), 0);
    EXPECT_EQ(Archive::get<Layout>(0)->properties().size, canvasBefore);
    projectHistory().redo();
    EXPECT_EQ(canvasList(), std::vector<uint32_t>{uint32_t(kept)});
}

// An image picked again from the same path after the file changed on disk shows the new
// picture: Back to the browse page and Next with the same path read the file anew, also
// when the new picture has another size.
// "Select an image" has a way back that changes nothing: Back, as Cancel there, returns to
// the page it came from, and the path browsed for is not taken.
TEST_F(ConfigureCanvasGuiTest, BackFromSelectAnImageReturnsWithoutAnImage)
{
    const bool ran = runFromCanvasToolBar([&](Helper& helper) {
        ASSERT_EQ(helper.currentPageId(), Helper::CanvasProperties);
        const int before = helper.elementModel()->elementCount();
        click(helper.propertiesPage()->propertyWidget()->backgroundCard());
        if (helper.currentPageId() == Helper::Backgrounds)
            click(toolButton(helper, helper.elementModel()->addAction()));
        ASSERT_EQ(helper.currentPageId(), Helper::BrowseImage);
        browseFor(helper.browsePage()->pathWidget(), images[0]);
        ASSERT_TRUE(helper.backButton()->isVisible());
        ASSERT_TRUE(helper.backButton()->isEnabled());
        for (const QSize screen : {QSize(1600, 1000), QSize(1024, 768)}) {
            helper_gui_driver::resizeToScreen(screen.width(), screen.height());
            QCoreApplication::processEvents();
            EXPECT_TRUE(helper_gui_driver::shownWhole(helper.backButton()));
            picture(QStringLiteral("configure_canvas_select_image_%1").arg(screen.width()));
        }
        helper_gui_driver::showWindowForPictures();
        click(helper.backButton());
        EXPECT_NE(helper.currentPageId(), Helper::BrowseImage);
        const auto at = helper.currentPageId();
        EXPECT_TRUE(at == Helper::CanvasProperties || at == Helper::Backgrounds);
        EXPECT_EQ(helper.elementModel()->elementCount(), before) << "no image added";
        EXPECT_EQ(helper.propertyModel()->value(BackgroundElementPropertyModel::FilePath).toString(), QString());
        QString asked;
        answerNextHelperMessage(QStringLiteral("Discard"), &asked);
        click(helper.cancelButton());
        EXPECT_EQ(asked, QString()) << "nothing to discard";
    });
    ASSERT_TRUE(ran);
}

TEST_F(ConfigureCanvasGuiTest, AnImagePickedAgainIsReadAnew)
{
    const QString path = images[0];
    const auto writeImage = [&path](QSize size, QColor colour) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(path));
    };
    // The colour the page's view shows in its middle, where the fitted image lies.
    const auto shownColour = [](Helper& helper) {
        auto* page = dynamic_cast<BackgroundImageHelperPage*>(helper.currentPage());
        if (!page)
            return QColor();
        QCoreApplication::processEvents();
        QWidget* viewport = page->view()->viewport();
        const QImage shot = viewport->grab().toImage();
        return shot.pixelColor(shot.width() / 2, shot.height() / 2);
    };
    const QColor first(80, 130, 190);
    const QColor changed(210, 40, 60);
    const bool ran = runFromCanvasToolBar([&](Helper& helper) {
        ASSERT_EQ(helper.currentPageId(), Helper::CanvasProperties);
        ASSERT_NO_FATAL_FAILURE(browseToImage(helper, path));
        ASSERT_NE(helper.currentPageId(), Helper::BrowseImage);
        EXPECT_EQ(shownColour(helper), first);
        EXPECT_EQ(helper.propertyModel()->value(BackgroundElementPropertyModel::ImageSize).toSize(), QSize(400, 300));

        for (const auto& [size, colour] : {std::pair{QSize(400, 300), changed}, std::pair{QSize(300, 500), first}}) {
            click(helper.backButton());
            ASSERT_EQ(helper.currentPageId(), Helper::BrowseImage);
            writeImage(size, colour);
            browseFor(helper.browsePage()->pathWidget(), path);
            click(helper.nextButton());
            ASSERT_NE(helper.currentPageId(), Helper::BrowseImage);
            EXPECT_EQ(shownColour(helper), colour) << "the file as it is now";
            EXPECT_EQ(helper.propertyModel()->value(BackgroundElementPropertyModel::ImageSize).toSize(), size);
            picture(QStringLiteral("configure_canvas_image_read_anew"));
        }
    });
    ASSERT_TRUE(ran);
}

// Edit background in a 1024 x 768 window, then in a 1600 x 1000 one with the page open:
// the header, the tool bar and the canvas all show, nothing scrolls, and the canvas stays
// fitted to the view as it grows.
TEST_F(ConfigureCanvasGuiTest, TheBackgroundsPageLaysOutWholeAtEverySizeAndFollowsAResize)
{
    const QSize kept = window().size();
    resizeToScreen(1024, 768);
    deliverPosted();
    QCoreApplication::processEvents();
    const bool ran = runFromCanvasToolBar([&](Helper& helper) {
        addImage(helper, images[0]);
        click(helper.backButton());
        ASSERT_EQ(helper.currentPageId(), Helper::CanvasProperties);
        CardButton* card = helper.propertiesPage()->propertyWidget()->backgroundCard();
        ASSERT_EQ(card->defaultAction(), helper.elementModel()->editBackgroundAction());
        click(card);
        ASSERT_EQ(helper.currentPageId(), Helper::Backgrounds);
        CanvasBackgroundsHelperPage* page = helper.backgroundsPage();
        PlanView* view = page->view();
        QScrollArea* scroller = helper.pageScroller();
        // How much of the view the fitted canvas takes, along its fuller axis.
        const auto filled = [view] {
            const QRectF canvas = view->mapFromScene(view->planScene()->zoomToFitRect()).boundingRect();
            return std::max(canvas.width() / view->viewport()->width(), canvas.height() / view->viewport()->height());
        };
        int lowHeight = 0;
        for (const QSize screen : {QSize(1024, 768), QSize(1600, 1000)}) {
            SCOPED_TRACE(std::to_string(screen.width()) + " x " + std::to_string(screen.height()));
            resizeToScreen(screen.width(), screen.height());
            for (int i = 0; i < 4; ++i) {
                deliverPosted();
                QCoreApplication::processEvents();
            }
            picture(QStringLiteral("configure_canvas_backgrounds_%1x%2").arg(screen.width()).arg(screen.height()));
            EXPECT_FALSE(scroller->verticalScrollBar()->isVisible()) << "the page scrolls";
            EXPECT_TRUE(shownWhole(page->header()));
            EXPECT_TRUE(shownWhole(page->toolBar()));
            for (QAction* action : {helper.elementModel()->addAction(), helper.elementModel()->editAction(),
                                    helper.elementModel()->deleteAction(), view->zoomToFitAction()})
                EXPECT_TRUE(shownWhole(page->toolBar()->widgetForAction(action))) << action->text().toStdString();
            EXPECT_TRUE(shownWhole(view));
            // The view takes what the header and tool bar leave of the page.
            EXPECT_GE(view->height(), scroller->viewport()->height() - page->header()->height() -
                                          page->toolBar()->height() - 2 * page->layout()->spacing() - 2);
            EXPECT_GT(filled(), 0.8) << "the canvas is fitted to the view";
            if (lowHeight == 0)
                lowHeight = view->height();
            else
                EXPECT_GT(view->height(), lowHeight) << "the view grows with the window";
        }
        // Zoomed by the user, the canvas keeps the zoom through a resize.
        click(page->toolBar()->widgetForAction(page->transformController()->zoomInAction()));
        const double zoomed = page->transformController()->zoom();
        resizeToScreen(1024, 768);
        deliverPosted();
        QCoreApplication::processEvents();
        EXPECT_EQ(page->transformController()->zoom(), zoomed);
    });
    window().resize(kept);
    EXPECT_TRUE(ran);
}

// A floor plan drawn with lines one pixel wide: 800 x 400 white pixels with a black upright
// line every 41 pixels. Sampled without filtering, a drawing of it smaller than its pixels
// leaves some of the lines out.
constexpr int kFirstLine = 30;
constexpr int kLineStep = 41;

QString writeThinLinePlan(const QTemporaryDir& folder)
{
    QImage image(800, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int x = kFirstLine; x < image.width(); x += kLineStep)
        for (int y = 0; y < image.height(); ++y)
            image.setPixel(x, y, qRgb(0, 0, 0));
    const QString path = folder.filePath(QStringLiteral("thin lines.png"));
    return image.save(path) ? path : QString();
}

// Whether the view, as the window shows it, draws every line of the plan image laid on
// `placed` (scene coordinates) visibly darker than the paper beside it, read from the
// window's own pixels (device pixels, at the screen's pixel ratio): down the middle half of
// each line, the darkest pixel within a device pixel of it, against the paper half way to the
// next line in the same row. The view must show the image smaller than its pixels.
::testing::AssertionResult linesShown(PlanView* view, const QRectF& placed, const QSize& imageSize)
{
    QWidget* port = view->viewport();
    const qreal ratio = port->devicePixelRatioF();
    const QImage pixels = window().grab(QRect(port->mapTo(&window(), QPoint(0, 0)), port->size())).toImage();
    // Image pixels to device pixels: placed on the canvas, through the view's zoom and ratio.
    const QTransform toDevice = QTransform::fromScale(placed.width() / imageSize.width(),
                                                      placed.height() / imageSize.height()) *
                                QTransform::fromTranslate(placed.left(), placed.top()) * view->viewportTransform() *
                                QTransform::fromScale(ratio, ratio);
    const auto redAt = [&pixels](double x, int y) {
        const QPoint pixel(int(std::floor(x)), y);
        return pixels.rect().contains(pixel) ? qRed(pixels.pixel(pixel)) : -1;
    };
    const int top = int(std::ceil(toDevice.map(QPointF(0, imageSize.height() / 4.0)).y()));
    const int bottom = int(std::floor(toDevice.map(QPointF(0, imageSize.height() * 3 / 4.0)).y()));
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    bool faint = false;
    for (int x = kFirstLine; x < imageSize.width(); x += kLineStep) {
        const double at = toDevice.map(QPointF(x + 0.5, 0)).x();
        const double beside = toDevice.map(QPointF(x + 0.5 + kLineStep / 2.0, 0)).x();
        int least = 255;
        int paper = -1;
        for (int y = top; y <= bottom; ++y) {
            int darkest = 255;
            for (const double dx : {-1.0, 0.0, 1.0})
                darkest = std::min(darkest, redAt(at + dx, y) < 0 ? 255 : redAt(at + dx, y));
            paper = std::max(paper, redAt(beside, y));
            least = std::min(least, redAt(beside, y) - darkest);
        }
        result << "line " << x << ": at least " << least << " darker than paper of " << paper << "; ";
        if (paper < 200 || least < 40)
            faint = true;
    }
    result << "at " << toDevice.m11() << " device pixels an image pixel";
    // Drawn at its pixels or larger, any drawing keeps the lines: only a smaller one tells.
    if (faint || toDevice.m11() >= 1 || toDevice.m22() >= 1)
        return ::testing::AssertionFailure() << result.message();
    return result;
}

// A floor plan of one-pixel lines added in a 1024 x 768 window, shown smaller than its pixels
// where it is fitted: on the Edit background page and on the plan every line stays visibly
// darker than the paper, at the screen's pixel ratio.
TEST_F(ConfigureCanvasGuiTest, AFittedPlanImageKeepsItsThinLines)
{
    const QString plan = writeThinLinePlan(folder);
    ASSERT_FALSE(plan.isEmpty());
    const QSize kept = window().size();
    const auto restore = qScopeGuard([&] { window().resize(kept); });
    resizeToScreen(1024, 768);
    deliverPosted();
    QCoreApplication::processEvents();
    // The grid off, as the user turns it off on the canvas tool bar: its lines would lie
    // over the plan's.
    QAction* grid = app().engine()->workspaceServices().canvasPropertyModel()->action(CanvasPropertyModel::ShowGridAction);
    ASSERT_TRUE(grid->isChecked());
    click(window().canvasToolBar()->widgetForAction(grid));
    ASSERT_FALSE(grid->isChecked());
    const bool ran = runFromCanvasToolBar([&](Helper& helper) {
        ASSERT_NO_FATAL_FAILURE(addImage(helper, plan));
        click(helper.backButton());
        ASSERT_EQ(helper.currentPageId(), Helper::CanvasProperties);
        click(helper.propertiesPage()->propertyWidget()->backgroundCard());
        ASSERT_EQ(helper.currentPageId(), Helper::Backgrounds);
        for (int i = 0; i < 4; ++i) {
            deliverPosted();
            QCoreApplication::processEvents();
        }
        ProjectBackgroundElementModel& model = *helper.elementModel();
        ASSERT_EQ(model.elementCount(), 1u);
        const ImageLayer* layer = model.layer(model.elementIdAt(0));
        ASSERT_NE(layer, nullptr);
        picture(QStringLiteral("configure_canvas_thin_lines"));
        EXPECT_TRUE(linesShown(helper.backgroundsPage()->view(), layer->rect(), layer->imageSize()))
            << "on the Edit background page";
        click(helper.finishButton());
    });
    ASSERT_TRUE(ran);

    auto* canvas = qobject_cast<PlanView*>(window().planView());
    ASSERT_NE(canvas, nullptr);
    canvas->zoomToFit();
    deliverPosted();
    QCoreApplication::processEvents();
    const std::shared_ptr<LayerCompositor>& layers = app().engine()->canvasServices().planScene()->compositor();
    ASSERT_NE(layers, nullptr);
    ASSERT_EQ(layers->layers().size(), 1u);
    const auto* layer = dynamic_cast<const ImageLayer*>(layers->layers().front().get());
    ASSERT_NE(layer, nullptr);
    picture(QStringLiteral("plan_thin_line_background"));
    EXPECT_TRUE(linesShown(canvas, layer->rect(), layer->imageSize())) << "on the plan";
    // Fitted on a larger screen, for review: there the image may be shown at its pixels or larger.
    resizeToScreen(1600, 1000);
    deliverPosted();
    QCoreApplication::processEvents();
    canvas->zoomToFit();
    QCoreApplication::processEvents();
    picture(QStringLiteral("plan_thin_line_background_large_screen"));
}

TEST_F(ConfigureCanvasGuiTest, CancelAfterEditsLeavesTheSavedProjectAsItWas)
{
    const QString file = folder.filePath(QStringLiteral("Canvas.vnproj"));
    Korvel::setFileDialogRunner([file](const Korvel::FileDialogRequest&) { return QStringList{file}; });
    ASSERT_TRUE(app().saveProject());
    const auto bytes = [&file] {
        QFile saved(file);
        return saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    ASSERT_FALSE(before.isEmpty());
    const int steps = projectHistory().count();
    const LayoutProperties layoutBefore = Archive::get<Layout>(0)->properties();
    const bool ran = runFromCanvasToolBar([&](Helper& helper) {
        addImage(helper, images[0]);
        ProjectBackgroundElementModel& model = *helper.elementModel();
        ASSERT_EQ(model.elementCount(), 1u);
        click(helper.backButton());
        ASSERT_EQ(helper.currentPageId(), Helper::CanvasProperties);
        // A width still being typed when Cancel is pressed is rolled back with the rest.
        KorvelDoubleSpinBox* width = helper.propertiesPage()->propertyWidget()->widthBox()->spinBox();
        width->setFocus(Qt::MouseFocusReason);
        width->selectAll();
        QTest::keyClicks(width, QStringLiteral("5432"));
        answerWith(QStringLiteral("Discard"));
        click(helper.cancelButton());
    });
    ASSERT_TRUE(ran);
    EXPECT_TRUE(bytes() == before) << "Cancel writes nothing";
    EXPECT_EQ(projectHistory().count(), steps);
    EXPECT_TRUE(canvasList().empty());
    EXPECT_EQ(Archive::objectCount(BackgroundElement::ARRAY_ID), 0);
    EXPECT_TRUE(Archive::get<Layout>(0)->properties() == layoutBefore) << "the canvas is as it was";
}

// A box of the scale or crop page emptied, or typed below its range (a width of 0), stood in
// the field while Next or Commit went on with the number behind it; a digit that took a box
// past its range vanished unremarked, and the page went on with what was left. Under the row
// the page says which numbers the box takes, Next and Commit wait and Return goes nowhere;
// the numbers typed next are the ones the image keeps.
TEST_F(ConfigureCanvasGuiTest, AScaleOrCropNumberOutOfRangeIsRefusedWhereItIsTyped)
{
    const bool ran = runFromCanvasToolBar([&](Helper& helper) {
        ASSERT_EQ(helper.currentPageId(), Helper::CanvasProperties);
        QComboBox* units = helper.propertiesPage()->propertyWidget()->unitsBox();
        chooseByKeyboard(units, units->itemText(1));
        ASSERT_NO_FATAL_FAILURE(browseToImage(helper, images[0]));
        ASSERT_EQ(helper.currentPageId(), Helper::ImageScale);
        SetImageScaleHelperPage* scale = helper.scalePage();
        // The line drawn on the image, its length typed.
        helper.propertyModel()->setValue(BackgroundElementPropertyModel::ScaleLine, QLineF(0, 0, 100, 0));
        ASSERT_NO_FATAL_FAILURE(retypeBox(scale->lengthSpinBox()->spinBox(), QStringLiteral("3")));
        ASSERT_TRUE(helper.nextButton()->isEnabled());

        struct Row
        {
            QAbstractSpinBox* box;
            const char* typed;
            const char* why;
        };
        // Each refused row is retyped with `valid` after, as the user mends it.
        const auto check = [&](QPushButton* onward, const Row& row, const char* valid, const QString& name) {
            SCOPED_TRACE(row.box->objectName().toStdString() + " \"" + row.typed + "\"");
            const int page = helper.currentPageId().value_or(-1);
            ASSERT_NO_FATAL_FAILURE(retypeBox(row.box, QString::fromLatin1(row.typed)));
            const QString shown = row.box->text();
            auto* note = helper.findChild<QLabel*>(row.box->objectName() + QStringLiteral("Refusal"));
            ASSERT_NE(note, nullptr);
            EXPECT_TRUE(note->isVisible());
            EXPECT_EQ(note->text(), QString::fromUtf8(row.why));
            EXPECT_TRUE(noteShownUnder(row.box, note));
            EXPECT_FALSE(onward->isEnabled());
            EXPECT_EQ(onward->toolTip(), QString::fromUtf8(row.why));
            picture(name);
            QTest::keyClick(row.box, Qt::Key_Return);
            QTest::mouseClick(onward, Qt::LeftButton);
            deliverPosted();
            EXPECT_EQ(helper.currentPageId().value_or(-1), page);
            EXPECT_EQ(row.box->text(), shown);
            ASSERT_NO_FATAL_FAILURE(retypeBox(row.box, QString::fromLatin1(valid)));
            EXPECT_FALSE(note->isVisible());
            EXPECT_TRUE(onward->isEnabled());
        };
        const QString length = scale->lengthSpinBox()->spinBox()->suffix();
        const std::string lengthWhy = ("The real world length is a number from 0" + length + " to "
                                       + scale->lengthSpinBox()->spinBox()->textFromValue(
                                           scale->lengthSpinBox()->spinBox()->maximum())
                                       + length + ".")
                                          .toStdString();
        check(helper.nextButton(),
              {scale->pixelSpinBox(), "", "The line is a number of pixels from 0.00 to 500.00."}, "100",
              QStringLiteral("configure_canvas_scale_refused"));
        check(helper.nextButton(), {scale->lengthSpinBox()->spinBox(), "", lengthWhy.c_str()}, "4",
              QStringLiteral("configure_canvas_scale_length_refused"));
        EXPECT_DOUBLE_EQ(helper.propertyModel()->realLength(), scale->lengthSpinBox()->value());
        click(helper.nextButton());

        ASSERT_EQ(helper.currentPageId(), Helper::ImageClip);
        SetImageClipRectHelperPage* crop = helper.clipPage();
        const Row rows[] = {
            {crop->leftSpinBox(), "", "The left edge is a number of pixels from 0 to 399."},
            {crop->topSpinBox(), "", "The top edge is a number of pixels from 0 to 299."},
            {crop->widthSpinBox(), "0", "The width is a number of pixels from 1 to 400."},
            {crop->heightSpinBox(), "", "The height is a number of pixels from 1 to 300."},
            {crop->leftSpinBox(), "400", "The left edge is a number of pixels from 0 to 399."},
        };
        // What each box is mended with: the whole image again.
        const char* mended[] = {"0", "0", "400", "300", "0"};
        for (size_t i = 0; i < std::size(rows); ++i)
            check(helper.finishButton(), rows[i], mended[i], QStringLiteral("configure_canvas_crop_refused"));
        ASSERT_NO_FATAL_FAILURE(retypeBox(crop->leftSpinBox(), QStringLiteral("10")));
        ASSERT_NO_FATAL_FAILURE(retypeBox(crop->topSpinBox(), QStringLiteral("20")));
        ASSERT_NO_FATAL_FAILURE(retypeBox(crop->widthSpinBox(), QStringLiteral("100")));
        ASSERT_NO_FATAL_FAILURE(retypeBox(crop->heightSpinBox(), QStringLiteral("50")));
        click(helper.finishButton());
        ASSERT_EQ(helper.currentPageId(), Helper::Backgrounds);
        click(helper.finishButton());
    });
    ASSERT_TRUE(ran);
    ASSERT_EQ(canvasList().size(), 1u);
    EXPECT_EQ(Archive::get<BackgroundElement>(canvasList().front())->clipRect(), QRectF(10, 20, 100, 50));
}

} // namespace
} // namespace configure_canvas_gui_test
