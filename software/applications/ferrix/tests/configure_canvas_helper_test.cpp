// The configure-canvas helper over a scratch project: the road through the image pages,
// Cancel and Finish on each page, the canvas properties form and the backgrounds and
// browse pages, with review pictures of the pages.
#include <gtest/gtest.h>

#include <QtCore/QStandardPaths>
#include <QtGui/QAction>
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolBar>

#include "helper_context_from_engine.h"
#include "configure_canvas_test_support.h"
#include "helpers/configure_canvas/arrange_background_element_scene.h"
#include "helpers/configure_canvas/background_element_property_model.h"
#include "helpers/configure_canvas/background_image_pages.h"
#include "helpers/configure_canvas/canvas_image_pages.h"
#include "helpers/configure_canvas/canvas_properties_page.h"
#include "helpers/configure_canvas/configure_canvas_helper.h"
#include "helpers/configure_canvas/project_background_element_model.h"
#include "kit_test_support.h"
#include "korvel_widgets/canvas/plan_view.h"
#include "korvel_widgets/input/korvel_double_spin_box.h"
#include "korvel_widgets/input/length_spin_box.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "property_models/canvas_property_model.h"
#include "review_pictures.h"
#include "widgets/overlay/zelvo_message_overlay_dialog.h"
#include "widgets/switch_control.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_undo_manager.h"
#include "widgets/zelvo_header_label.h"

namespace configure_canvas_helper_test {
namespace {

using Helper = ConfigureCanvasHelper;
using Property = BackgroundElementPropertyModel::Property;

class ConfigureCanvasHelperTest : public configure_canvas_test::ConfigureCanvasTest
{
protected:
    void SetUp() override
    {
        ConfigureCanvasTest::SetUp();
        VersionedSettings::instance().remove(QString::fromLatin1(BrowseForCanvasImageHelperPage::LastImageKey), true);
        // As large as the screen allows, up to a common laptop's helper size.
        const QRect screen = window.screen()->availableGeometry();
        window.setGeometry(0, 0, std::min(1000, screen.width()), std::min(720, screen.height()));
        ASSERT_TRUE(kit_test::showActive(&window));
        plan = files.write(QStringLiteral("plan.png"), {400, 300}, QColor(90, 140, 200));
        other = files.write(QStringLiteral("other.png"), {120, 240}, QColor(200, 160, 80));
    }
    void TearDown() override
    {
        if (helper && helper->isVisible())
            helper->QDialog::reject();
        helper.reset();
        ConfigureCanvasTest::TearDown();
    }

    // As the launcher runs it: the helper's scope opens as it is shown.
    void open()
    {
        helper = std::make_unique<Helper>(helperContextOf<Helper::Services>(*engine), &window);
        helper->undoManager()->activate();
        helper->show();
        QApplication::processEvents();
    }
    void setUnit(Korvel::LengthUnit unit)
    {
        engine->workspaceServices().canvasPropertyModel()->setValue(CanvasPropertyModel::Units,
                                                                    QVariant::fromValue(unit));
        QApplication::processEvents();
    }
    HelperPageId current() const { return helper->currentPageId().value_or(-1); }
    ConfigureCanvasPropertyWidget& form() const { return *helper->propertiesPage()->propertyWidget(); }
    void click(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
        ASSERT_TRUE(widget->isEnabled()) << widget->objectName().toStdString();
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        QApplication::processEvents();
    }
    // The tool button of an action on the backgrounds page.
    QWidget* toolButton(QAction* action) const { return helper->backgroundsPage()->toolBar()->widgetForAction(action); }
    // From page 0 or 1 through browse, scale (when shown) and crop to the backgrounds page.
    void addImage(const QString& file, double realLength = 0)
    {
        // On the form the card leads to the browse page, or with images to the backgrounds.
        if (current() == Helper::CanvasProperties)
            click(form().backgroundCard());
        if (current() == Helper::Backgrounds)
            click(toolButton(helper->elementModel()->addAction()));
        ASSERT_EQ(current(), Helper::BrowseImage);
        configure_canvas_test::browseFor(helper->browsePage()->pathWidget(), file);
        click(helper->nextButton());
        // A line of 100 pixels standing for the real length.
        if (current() == Helper::ImageScale && realLength > 0) {
            helper->propertyModel()->setValue(Property::ScaleLine, QLineF(0, 0, 100, 0));
            helper->propertyModel()->setValue(Property::RealLength, realLength);
        }
        if (current() == Helper::ImageScale)
            click(helper->nextButton());
        ASSERT_EQ(current(), Helper::ImageClip);
        click(helper->finishButton());
        ASSERT_EQ(current(), Helper::Backgrounds);
    }
    // Answers the next message over the helper with the button and keeps its title.
    void answerWith(const QString& buttonText)
    {
        QTimer::singleShot(0, &window, [this, buttonText] {
            ZelvoMessageOverlayDialog* dialog = nullptr;
            for (auto* shown : window.findChildren<ZelvoMessageOverlayDialog*>())
                if (shown->isVisible())
                    dialog = shown;
            ASSERT_NE(dialog, nullptr);
            questions << dialog->header()->titleLabel()->text();
            for (QAbstractButton* button : dialog->buttonBox()->buttons())
                if (button->text() == buttonText) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    return;
                }
            ADD_FAILURE() << "no button " << buttonText.toStdString();
            dialog->reject();
        });
    }
    void picture(const QString& name)
    {
        QApplication::processEvents();
        korvel::test::saveReviewPicture(&window, kit_test::pictureName(QStringLiteral("configure_canvas_") + name,
                                                                       QStringLiteral("default")));
    }

    QWidget window;
    std::unique_ptr<Helper> helper;
    QStringList questions;
    QString plan;
    QString other;
};

TEST_F(ConfigureCanvasHelperTest, TheFirstImageRunsThroughBrowseScaleAndCropAndCommitShowsIt)
{
    setUnit(Korvel::LengthUnit::Millimeters);
    open();
    EXPECT_EQ(helper->titleLabel()->text(), QStringLiteral("Configure Canvas"));
    ASSERT_EQ(current(), Helper::CanvasProperties);
    EXPECT_EQ(form().backgroundCard()->text(), QStringLiteral("Add a background..."));
    EXPECT_FALSE(form().clearCard()->isVisible());

    // Without images Cancel on the browse page returns to the form.
    click(form().backgroundCard());
    ASSERT_EQ(current(), Helper::BrowseImage);
    EXPECT_EQ(helper->history().size(), 3u) << "the backgrounds page lies between";
    EXPECT_FALSE(helper->nextButton()->isEnabled()) << "no file yet";
    click(helper->cancelButton());
    EXPECT_EQ(current(), Helper::CanvasProperties);
    EXPECT_FALSE(helper->elementModel()->isEditPending());

    click(form().backgroundCard());
    configure_canvas_test::browseFor(helper->browsePage()->pathWidget(), plan);
    EXPECT_EQ(helper->browsePage()->selectedPath(), plan);
    click(helper->nextButton());
    ASSERT_EQ(current(), Helper::ImageScale) << "with a unit the scale comes next";
    EXPECT_EQ(helper->propertyModel()->filePath(), plan);
    EXPECT_EQ(VersionedSettings::instance().value(QString::fromLatin1(BrowseForCanvasImageHelperPage::LastImageKey)).toString(), plan);
    helper->propertyModel()->setValue(Property::ScaleLine, QLineF(0, 0, 100, 0));
    helper->propertyModel()->setValue(Property::RealLength, 250.0);
    click(helper->nextButton());
    ASSERT_EQ(current(), Helper::ImageClip);
    EXPECT_EQ(helper->finishButton()->text(), QStringLiteral("Commit"));
    helper->propertyModel()->setValue(Property::ClipRect, QRect(0, 0, 200, 100));
    click(helper->finishButton());

    EXPECT_TRUE(helper->isVisible()) << "Commit keeps the helper open";
    ASSERT_EQ(current(), Helper::Backgrounds);
    ProjectBackgroundElementModel& model = *helper->elementModel();
    ASSERT_EQ(model.elementCount(), 1u);
    const BackgroundElement& stored = *model.element(model.elementIdAt(0));
    EXPECT_DOUBLE_EQ(stored.scale(), 2.5);
    EXPECT_EQ(stored.clipRect(), QRectF(0, 0, 200, 100));
    EXPECT_EQ(model.layer(model.elementIdAt(0))->rect(), QRectF(0, 0, 500, 250));
    EXPECT_EQ(stack().text(stack().count() - 1), QStringLiteral("Create Background")) << "on the helper's own stack";
    EXPECT_EQ(form().backgroundCard()->text(), QStringLiteral("Edit background..."));
    picture(QStringLiteral("backgrounds_one_image"));

    // With an image, Cancel on the browse page returns to the backgrounds.
    click(toolButton(model.addAction()));
    ASSERT_EQ(current(), Helper::BrowseImage);
    EXPECT_TRUE(helper->browsePage()->selectedPath().isEmpty()) << "a new image starts without a file";
    click(helper->cancelButton());
    EXPECT_EQ(current(), Helper::Backgrounds);
    EXPECT_EQ(model.elementCount(), 1u);

    // Editing the image shows its file on the browse page.
    model.select(model.elementIdAt(0), BackgroundElementModel::ClearSelectionFirst | BackgroundElementModel::SelectAdd);
    click(toolButton(model.editAction()));
    ASSERT_EQ(current(), Helper::BrowseImage);
    EXPECT_EQ(helper->browsePage()->selectedPath(), plan);
    click(helper->cancelButton());
    EXPECT_EQ(current(), Helper::Backgrounds);
}

TEST_F(ConfigureCanvasHelperTest, WithoutAUnitTheScaleIsSkippedAndAnotherFileStartsTheImageAfresh)
{
    setUnit(Korvel::LengthUnit::None);
    open();
    click(form().backgroundCard());
    configure_canvas_test::browseFor(helper->browsePage()->pathWidget(), plan);
    click(helper->nextButton());
    EXPECT_EQ(current(), Helper::ImageClip);
    click(helper->cancelButton());
    ASSERT_EQ(current(), Helper::CanvasProperties);

    setUnit(Korvel::LengthUnit::Centimeters);
    click(form().backgroundCard());
    configure_canvas_test::browseFor(helper->browsePage()->pathWidget(), plan);
    click(helper->nextButton());
    ASSERT_EQ(current(), Helper::ImageScale);
    helper->propertyModel()->setValue(Property::ScaleLine, QLineF(10, 10, 110, 10));
    helper->propertyModel()->setValue(Property::RealLength, 900.0);
    helper->propertyModel()->setValue(Property::ClipRect, QRect(5, 5, 50, 50));
    click(helper->backButton());
    ASSERT_EQ(current(), Helper::BrowseImage);
    EXPECT_EQ(helper->propertyModel()->filePath(), plan) << "going back keeps the image";
    configure_canvas_test::browseFor(helper->browsePage()->pathWidget(), other);
    click(helper->nextButton());
    ASSERT_EQ(current(), Helper::ImageScale);
    EXPECT_EQ(helper->propertyModel()->filePath(), other);
    EXPECT_EQ(helper->propertyModel()->imageSize(), QSize(120, 240));
    EXPECT_EQ(helper->propertyModel()->clipRect(), QRect(0, 0, 120, 240)) << "the crop starts afresh";
    EXPECT_DOUBLE_EQ(helper->propertyModel()->scale(), 1.0) << "so does the scale";
    EXPECT_EQ(VersionedSettings::instance().value(QString::fromLatin1(BrowseForCanvasImageHelperPage::LastImageKey)).toString(), other);
}

TEST_F(ConfigureCanvasHelperTest, FinishFoldsEverythingIntoOneStepAndCancelAsksOnlyAfterAChange)
{
    setUnit(Korvel::LengthUnit::Millimeters);
    // Unchanged: Cancel closes without asking.
    open();
    click(helper->cancelButton());
    EXPECT_FALSE(helper->isVisible());
    EXPECT_TRUE(questions.isEmpty());

    const int steps = stack().count();
    open();
    addImage(plan);
    addImage(other);
    ProjectBackgroundElementModel& model = *helper->elementModel();
    ASSERT_EQ(model.elementCount(), 2u);
    const Archive::ObjectId moved = model.elementIdAt(1);
    bitvector one(BackgroundElementModel::MaximumElements);
    one.set(moved);
    model.offsetElements(one, QPointF(300, 120));

    // Back on the form Cancel asks; not discarding keeps everything.
    click(helper->backButton());
    ASSERT_EQ(current(), Helper::CanvasProperties);
    answerWith(QStringLiteral("Cancel"));
    click(helper->cancelButton());
    EXPECT_EQ(questions.value(0), QStringLiteral("Discard all changes made?"));
    EXPECT_TRUE(helper->isVisible());
    EXPECT_EQ(model.elementCount(), 2u);

    click(helper->finishButton());
    EXPECT_FALSE(helper->isVisible());
    ASSERT_EQ(stack().count(), steps + 1);
    EXPECT_EQ(stack().text(steps), QStringLiteral("Configure Canvas"));
    EXPECT_EQ(canvasList().size(), 2u);
    EXPECT_EQ(Archive::get<BackgroundElement>(moved)->position(), QPointF(300, 120));
    stack().undo();
    EXPECT_TRUE(canvasList().empty());
    EXPECT_EQ(Archive::objectCount(BackgroundElement::ARRAY_ID), 0);

    // Discarding rolls the helper's work back.
    stack().redo();
    open();
    addImage(plan);
    EXPECT_EQ(canvasList().size(), 3u);
    click(helper->backButton());
    questions.clear();
    answerWith(QStringLiteral("Discard"));
    click(helper->cancelButton());
    EXPECT_EQ(questions.value(0), QStringLiteral("Discard all changes made?"));
    EXPECT_FALSE(helper->isVisible());
    EXPECT_EQ(canvasList().size(), 2u);
    EXPECT_EQ(stack().count(), steps + 1);
}

TEST_F(ConfigureCanvasHelperTest, TheFormShowsTheCanvasAndEachEditIsACommand)
{
    setUnit(Korvel::LengthUnit::Millimeters);
    open();
    ConfigureCanvasPropertyWidget& widget = form();
    EXPECT_EQ(widget.unitsBox()->currentText(), QStringLiteral("Millimeters"));
    EXPECT_EQ(widget.unitsBox()->count(), 6);

    // The grid's spacing is asked only while the grid is shown; showing it focuses it.
    engine->workspaceServices().canvasPropertyModel()->setValue(CanvasPropertyModel::ShowGrid, false);
    QApplication::processEvents();
    EXPECT_FALSE(widget.gridSwitch()->isChecked());
    EXPECT_FALSE(widget.spacingBox()->isVisible());
    EXPECT_FALSE(widget.spacingLabel()->isVisible());
    click(widget.gridSwitch());
    EXPECT_TRUE(Archive::get<Layout>(0)->properties().gridVisible);
    EXPECT_TRUE(widget.spacingBox()->isVisible());
    EXPECT_TRUE(widget.spacingBox()->spinBox()->hasFocus() || widget.spacingBox()->hasFocus());

    // Widths are held to 1 to 81920 mm; a typed one is stored.
    const std::pair<double, int> widths[] = {{0, 1}, {99999, 81920}, {4000, 4000}};
    for (const auto& [entered, stored] : widths) {
        SCOPED_TRACE(entered);
        widget.widthBox()->spinBox()->setValue(entered);
        QApplication::processEvents();
        EXPECT_EQ(Archive::get<Layout>(0)->properties().size.width(), stored);
        EXPECT_EQ(widget.widthBox()->value(), stored);
    }
    KorvelDoubleSpinBox* typed = widget.widthBox()->spinBox();
    typed->setFocus();
    typed->selectAll();
    QTest::keyClicks(typed, QStringLiteral("4500"));
    QTest::keyClick(typed, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(Archive::get<Layout>(0)->properties().size.width(), 4500);

    // A unit picked in the box is the project's unit; the lengths follow it.
    {
        QComboBox* units = widget.unitsBox();
        units->setFocus();
        QTest::keyClick(units, Qt::Key_Down);
        QApplication::processEvents();
        EXPECT_EQ(engine->workspaceServices().canvasPropertyModel()->value(
            CanvasPropertyModel::Units).value<Korvel::LengthUnit>(),
                  Korvel::LengthUnit::Centimeters);
        EXPECT_EQ(widget.widthBox()->spinBox()->value(), 450.0);
    }

    // The cards follow the images: add, edit, and after Clear add again.
    addImage(plan);
    click(helper->backButton());
    ASSERT_EQ(current(), Helper::CanvasProperties);
    EXPECT_EQ(widget.backgroundCard()->text(), QStringLiteral("Edit background..."));
    EXPECT_TRUE(widget.clearCard()->isVisible());
    EXPECT_TRUE(widget.fitButton()->isVisible()) << "there is a background to fit to";
    click(widget.clearCard());
    EXPECT_EQ(widget.backgroundCard()->text(), QStringLiteral("Add a background..."));
    EXPECT_FALSE(widget.clearCard()->isVisible());
    EXPECT_FALSE(helper->elementModel()->clearAction()->isEnabled());
    EXPECT_FALSE(widget.fitButton()->isVisible());
}

TEST_F(ConfigureCanvasHelperTest, TheBackgroundsToolBarFollowsTheSelectionAndTheViewFollowsTheCanvas)
{
    setUnit(Korvel::LengthUnit::Millimeters);
    open();
    addImage(plan);
    addImage(other);
    ProjectBackgroundElementModel& model = *helper->elementModel();
    model.clearSelection();
    QToolBar* bar = helper->backgroundsPage()->toolBar();
    for (QAction* action : {model.sendToBottomAction(), model.lowerAction(), model.raiseAction(),
                            model.bringToTopAction(), model.editAction(), model.deleteAction()}) {
        ASSERT_TRUE(bar->actions().contains(action)) << action->text().toStdString();
        EXPECT_FALSE(bar->widgetForAction(action)->isEnabled()) << action->text().toStdString();
    }
    EXPECT_TRUE(bar->widgetForAction(model.addAction())->isEnabled());

    // A click on the top image selects it; Lower then pushes it under the other.
    PlanView* view = helper->backgroundsPage()->view();
    const Archive::ObjectId top = model.elementIdAt(1);
    const QPoint onTop = view->mapFromScene(model.layer(top)->rect().center());
    QTest::mouseMove(view->viewport(), onTop + QPoint(1, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onTop);
    QApplication::processEvents();
    ASSERT_TRUE(model.isSelected(top));
    click(toolButton(model.lowerAction()));
    EXPECT_EQ(model.elementIdAt(0), top);
    click(toolButton(model.deleteAction()));
    EXPECT_EQ(model.elementCount(), 1u);

    // A canvas resized elsewhere fits the view again.
    const double zoom = view->transformController()->zoom();
    inContext([] { Archive::edit<Layout>(0)->properties().size = QSize(24000, 18000); });
    EXPECT_EQ(model.arrangeScene()->canvasSize(), QSizeF(24000, 18000));
    EXPECT_LT(view->transformController()->zoom(), zoom);
    const QRectF shown = view->mapToScene(view->viewport()->rect()).boundingRect();
    EXPECT_TRUE(shown.contains(QRectF(0, 0, 24000, 18000)));
}

TEST_F(ConfigureCanvasHelperTest, TheBrowsePageStartsInThePicturesFolderThenAtTheLastImage)
{
    setUnit(Korvel::LengthUnit::Millimeters);
    open();
    click(form().backgroundCard());
    ASSERT_EQ(current(), Helper::BrowseImage);
    FilePathWidget* field = helper->browsePage()->pathWidget();
    QString started;
    QTimer::singleShot(0, field, [&started] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) {
                started = dialog->directory().absolutePath();
                static_cast<QDialog*>(dialog)->reject();
            }
    });
    field->browseAction()->trigger();
    QApplication::processEvents();
    const QStringList pictures = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QDir(pictures.first()).exists()) {
        EXPECT_EQ(started, QDir(pictures.first()).absolutePath());
    }

    // Back from the browse page stores nothing.
    configure_canvas_test::browseFor(field, plan);
    click(helper->cancelButton());
    EXPECT_TRUE(helper->propertyModel()->filePath().isEmpty());
    EXPECT_TRUE(VersionedSettings::instance().value(QString::fromLatin1(BrowseForCanvasImageHelperPage::LastImageKey)).isNull());

    // After a chosen image the next visit starts there.
    addImage(plan);
    click(toolButton(helper->elementModel()->addAction()));
    QTimer::singleShot(0, field, [&started] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) {
                started = dialog->directory().absolutePath();
                static_cast<QDialog*>(dialog)->reject();
            }
    });
    field->browseAction()->trigger();
    QApplication::processEvents();
    EXPECT_EQ(started, QFileInfo(plan).absolutePath());
}

TEST_F(ConfigureCanvasHelperTest, ReviewPicturesOfTheFormTheBackgroundsAndTheBrowsePage)
{
    const std::pair<Korvel::LengthUnit, const char*> units[] = {
        {Korvel::LengthUnit::None, "none"},          {Korvel::LengthUnit::Millimeters, "mm"},
        {Korvel::LengthUnit::Centimeters, "cm"},     {Korvel::LengthUnit::Meters, "m"},
        {Korvel::LengthUnit::Feet, "ft"},            {Korvel::LengthUnit::Inches, "in"}};
    open();
    for (const auto& [unit, name] : units) {
        setUnit(unit);
        picture(QStringLiteral("properties_no_images_") + QString::fromLatin1(name));
    }
    setUnit(Korvel::LengthUnit::None);
    click(form().backgroundCard());
    picture(QStringLiteral("browse_empty"));
    configure_canvas_test::browseFor(helper->browsePage()->pathWidget(), plan);
    picture(QStringLiteral("browse_chosen"));
    click(helper->cancelButton());
    setUnit(Korvel::LengthUnit::Millimeters);
    addImage(plan, 1500);
    picture(QStringLiteral("backgrounds_one_image"));
    addImage(other, 1000);
    ProjectBackgroundElementModel& model = *helper->elementModel();
    model.select(model.elementIdAt(1), BackgroundElementModel::ClearSelectionFirst | BackgroundElementModel::SelectAdd);
    model.offsetElements(model.selection(), QPointF(4200, 600));
    picture(QStringLiteral("backgrounds_two_images"));
    helper->elementModel()->clearSelection();
    picture(QStringLiteral("backgrounds_no_selection"));
    click(helper->backButton());
    for (const auto& [unit, name] : units) {
        setUnit(unit);
        picture(QStringLiteral("properties_images_") + QString::fromLatin1(name));
    }
    engine->workspaceServices().canvasPropertyModel()->setValue(CanvasPropertyModel::ShowGrid, false);
    picture(QStringLiteral("properties_grid_hidden"));
}

} // namespace
} // namespace configure_canvas_helper_test
