/*
 * Checks the properties page for spaces against the live property model and the archive. Editors
 * are changed as a user would change them, and the tests then read the stored space, the text
 * shown and the number of undo steps. In the other direction, selection, model flags and canvas
 * size are changed, and the page has to follow without editing anything. The fixture builds the
 * models first, then the page, and then announces a canvas. The last test shows the page in its
 * container and saves a picture for each theme.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QtCore/QEvent>
#include <QtGui/QAction>
#include <QtGui/QColor>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

#include "appengine/zelvo_length_strategy.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/typed_access.h"
#include "groups/space.h"
#include "kit_test_support.h"
#include "korvel_widgets/input/length_spin_box.h"
#include "models/zelvo_application_models.h"
#include "models/zelvo_item_colour_model.h"
#include "property_model_test_support.h"
#include "property_models/canvas_property_model.h"
#include "property_models/space_property_model.h"
#include "review_pictures.h"
#include "ru_dev/operations/space_operations.h"
#include "widgets/properties/space_properties_widget.h"
#include "widgets/properties_widget.h"
#include "widgets/user_number_spin_box.h"
#include "widgets/zelvo_progressive_disclosure_button.h"

namespace space_properties_widget_test {
namespace {

using Model = SpacePropertyModel;
using Flags = AbstractPropertyModel::Flags;

class SpacePropertiesWidgetTest : public property_model_test::EngineModelTest
{
protected:
    void SetUp() override
    {
        // Passes changes of the space array on to the models. The page reads through the model, so
        // without this link an edit would reach the archive but the model would not hear of it.
        arrays.push_back(std::make_unique<Archive::ArrayTransponder>(
            Space::ARRAY_ID, [this](const Archive::ArrayChangeSignal& signal) { models().onArrayChanged(signal); }));
        // Must be the first space created: the tests rely on the project having id 0, as the
        // default parent in addSpace() and in select({0}).
        addSpace(0, QStringLiteral("Site"), 0xFF000000u, Archive::INVALID_OBJECT, {0, 0}, 5000);
        // In millimetres the editors show the stored numbers unchanged: a position of 100 reads
        // 100.0.
        engine.workspaceServices().lengthStrategy()->setUnit(Korvel::LengthUnit::Millimeters);
        engine.workspaceServices().applicationModels()->populate();
        page = std::make_unique<SpacePropertiesWidget>(engine.workspaceServices());
        page->resize(320, 480);
        page->show();
        // The size travels as a signal and is not kept by the helper, so it is sent once the page
        // exists to receive it.
        setCanvas(QSize(4000, 3000));
    }
    void TearDown() override { page.reset(); }

    Model& model() { return *models().spacePropertyModel(); }

    // Sets a space up directly in the archive, past the undo stack, so the step counts in the
    // tests contain nothing but the page's edits.
    static Archive::ObjectId addSpace(uint32_t number, const QString& name, uint32_t colour,
                                      Archive::ObjectId parent = 0, QPointF at = {100, 100}, double size = 500)
    {
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        inContext([&] {
            // The project has no parent to be created in, so it is made as a bare object; other
            // spaces go through the regular operation.
            if (parent == Archive::INVALID_OBJECT) {
                id = Archive::create<Space>().objectId();
            } else {
                id = Archive::ObjectId(PellixOperations::createSpace(at, QPolygonF(QRectF(0, 0, size, size)),
                                                                     int32_t(parent)));
            }
            // Overwrites what the creation filled in, so that number, name, colour and place are
            // exactly those the test asked for.
            auto space = Archive::edit<Space>(id);
            space->userId = UserObjectId(int32_t(number), name);
            // Claiming the number marks it as taken, which is what lets the model refuse it to
            // another space. Number 0, used by the project, is not claimed.
            if (number != 0)
                UsageTracker::claimNumber(Space::ARRAY_ID, number, false, -1);
            space->colour = colour;
            space->location = SpaceLocation(parent, at);
            space->outline = {{0, 0}, {size, 0}, {size, size}, {0, size}};
        });
        return id;
    }
    void select(std::initializer_list<Archive::ObjectId> ids)
    {
        // Clearing first makes the list the whole selection, and an empty list leaves nothing
        // selected.
        engine.editingContext().selectionManager()->clearArray(Space::ARRAY_ID);
        for (const Archive::ObjectId id : ids)
            engine.editingContext().selectionManager()->selectObject(Space::ARRAY_ID, id, SelectionManager::Select);
    }
    // As the canvas model announces a new canvas.
    void setCanvas(const QSize& size)
    {
        emit engine.workspaceServices().canvasPropertyModel()->valueChanged(ProjectCanvasPropertyModel::CanvasSize,
                                                                            size);
    }
    // The row is the same as the index in the colour editor, so a space given the colour of row 2
    // is expected to show index 2.
    QColor paletteColour(int row) const
    {
        return engine.workspaceServices().applicationModels()->itemColours()->item(row)->data(
            Qt::UserRole + 1).value<QColor>();
    }

    std::unique_ptr<SpacePropertiesWidget> page;
};

TEST_F(SpacePropertiesWidgetTest, EditsGoThroughTheModelAsUndoSteps)
{
    const Archive::ObjectId hall = addSpace(1, QStringLiteral("Hall"), paletteColour(2).rgba());
    addSpace(2, QStringLiteral("Foyer"), 0xFF102030u, 0, {900, 100});
    select({hall});
    EXPECT_EQ(page->nameEditor()->text(), QStringLiteral("Hall"));
    EXPECT_EQ(page->numberEditor()->value(), 1);
    EXPECT_EQ(page->colourEditor()->currentIndex(), 2);
    EXPECT_EQ(page->xEditor()->value(), 100.0);

    page->nameEditor()->setText(QStringLiteral("Main hall"));
    // setText() does not emit editingFinished, so the test emits it to stand for the user leaving
    // the field.
    emit page->nameEditor()->editingFinished();
    EXPECT_EQ(Archive::get<Space>(hall)->userId.name(), QStringLiteral("Main hall"));

    // The foyer has claimed number 2. The model keeps 1, and the editor must return to it instead
    // of showing a number that was not stored.
    page->numberEditor()->setValue(2);
    emit page->numberEditor()->editingFinished();
    EXPECT_EQ(Archive::get<Space>(hall)->userId.number(), 1) << "2 belongs to the foyer";
    EXPECT_EQ(page->numberEditor()->value(), 1) << "the refused number is taken back";

    const int last = page->colourEditor()->count() - 1;
    // The hall already has row 2, so the last row has to be a different one for the choice to be a
    // real change.
    ASSERT_GT(last, 2);
    // QComboBox emits activated for a choice by the user and not for setCurrentIndex(), so the
    // signal is sent by hand.
    emit page->colourEditor()->activated(last);
    EXPECT_EQ(Archive::get<Space>(hall)->colour, paletteColour(last).rgba());
    EXPECT_EQ(page->colourEditor()->currentIndex(), last);

    emit page->typeEditor()->activated(2);
    EXPECT_EQ(Archive::get<Space>(hall)->spaceType, 2);
    EXPECT_EQ(page->typeEditor()->currentIndex(), 2);

    page->xEditor()->spinBox()->setValue(250);
    EXPECT_EQ(Archive::get<Space>(hall)->location.position.x(), 250.0);
    // Five edits were tried; the refused number leaves no step behind.
    EXPECT_EQ(stack().count(), 4) << "name, colour, type and position";
}

TEST_F(SpacePropertiesWidgetTest, TheDependencyGroupFollowsTheTypesFlags)
{
    const Archive::ObjectId hall = addSpace(1, QStringLiteral("Hall"), 0xFF102030u);
    select({hall});
    EXPECT_TRUE(page->dependencyGroup()->isVisibleTo(page.get()));
    EXPECT_TRUE(page->typeEditor()->isEnabled());
    EXPECT_EQ(page->colourEditor()->currentIndex(), -1) << "a colour the palette lacks selects nothing";

    // Visible without Enabled: the group stays while its editor is locked. The model's own flags
    // have not changed, so the page must use the flags the signal carries.
    emit model().flagsChanged(Model::Type, Flags(AbstractPropertyModel::Visible));
    EXPECT_TRUE(page->dependencyGroup()->isVisibleTo(page.get()));
    EXPECT_FALSE(page->typeEditor()->isEnabled());

    // The project space alone has no dependency of its own.
    select({0});
    EXPECT_FALSE(page->dependencyGroup()->isVisibleTo(page.get()));
    EXPECT_FALSE(page->colourEditor()->isEnabled());
    EXPECT_FALSE(page->xEditor()->isEnabled());
    // Going back to the hall shows that the group was hidden for the project alone and returns
    // with the next selection.
    select({hall});
    EXPECT_TRUE(page->dependencyGroup()->isVisibleTo(page.get()));
}

TEST_F(SpacePropertiesWidgetTest, TheCanvasBoundsThePositionAndTheModelsValueIsShownAgain)
{
    const Archive::ObjectId hall = addSpace(1, QStringLiteral("Hall"), 0xFF102030u, 0, {600, 450});
    select({hall});
    EXPECT_EQ(page->xEditor()->maximum(), 4000.0);
    EXPECT_EQ(page->yEditor()->maximum(), 3000.0);
    EXPECT_EQ(page->xEditor()->value(), 600.0);

    // X is 600 and no longer fits into 500, so the editor shows 500; Y is 450 and stays, as 2000
    // leaves room for it. The stored 600 must survive, so the clamped value may not be taken for
    // an edit.
    setCanvas(QSize(500, 2000));
    EXPECT_EQ(page->xEditor()->maximum(), 500.0);
    EXPECT_EQ(page->xEditor()->value(), 500.0) << "the model's X within the new range";
    EXPECT_EQ(page->yEditor()->value(), 450.0);
    EXPECT_EQ(Archive::get<Space>(hall)->location.position.x(), 600.0) << "showing never edits";
    EXPECT_EQ(stack().count(), 0);

    // The larger canvas brings 600 back, which works because the page asks the model again and
    // does not keep the clamped 500.
    setCanvas(QSize(4000, 3000));
    EXPECT_EQ(page->xEditor()->value(), 600.0);
}

TEST_F(SpacePropertiesWidgetTest, TheTypeNamesFollowTheLanguageAndThePageItsActions)
{
    ASSERT_EQ(page->typeEditor()->count(), 3);
    // Set up before the event, so that renaming the entries would be caught if it looked like a
    // choice by the user.
    QSignalSpy activated(page->typeEditor(), &QComboBox::activated);
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(page.get(), &change);
    const char* names[] = {"Dependent", "Independent", "Independent Except Off"};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(page->typeEditor()->itemText(row), QString::fromLatin1(names[row]));
        // The item data carries the type's value, which equals the row, so new texts must leave it
        // in place.
        EXPECT_EQ(page->typeEditor()->itemData(row, Qt::UserRole).toInt(), row);
    }
    EXPECT_EQ(activated.count(), 0);

    QList<QAction*> leading{model().action(Model::SpaceEdits), model().action(Model::EffectOrder)};
    // This action may be null, and the page then lists the other two alone.
    if (QAction* pixelGrid = model().action(Model::EditPixelGrid))
        leading << pixelGrid;
    EXPECT_EQ(page->leadingActions(), leading);
    EXPECT_EQ(page->trailingActions(), QList<QAction*>{model().action(Model::Delete)});
    EXPECT_TRUE(page->disclosureButton()->isChecked());
    EXPECT_EQ(page->disclosureButton()->text(), QStringLiteral("Properties"));
}

// The page as the properties panel shows it, filled, in both themes at 96 DPI.
TEST_F(SpacePropertiesWidgetTest, SpacePagePicture)
{
    const Archive::ObjectId hall = addSpace(3, QStringLiteral("Main hall"), paletteColour(2).rgba(), 0, {1200, 800});
    // The fixture's page listens to the same models, so it is removed and the page in the
    // container is the one under test.
    page.reset();
    kit_test::forEachTheme([&](const QString& theme) {
        auto* shown = new SpacePropertiesWidget(engine.workspaceServices());
        PropertiesContainerWidget container(shown);
        container.resize(PropertiesWidget::panelWidth(container.style()), 500);
        container.show();
        setCanvas(QSize(4000, 3000));
        // Selected after the page is built and shown, so the editors go from disabled to enabled
        // as they do in use.
        select({hall});
        QApplication::processEvents();
        EXPECT_EQ(shown->nameEditor()->text(), QStringLiteral("Main hall"));
        EXPECT_TRUE(shown->typeEditor()->isEnabled()) << int(model().flags(Model::Type));
        EXPECT_EQ(shown->typeEditor()->currentIndex(), 0);
        korvel::test::saveReviewPicture(&container, QStringLiteral("space_properties_") + theme);
        // A box bound while nothing was selected, so disabled when the style polished it,
        // writes its text in the enabled colour once enabled.
        EXPECT_EQ(shown->typeEditor()->palette().color(QPalette::Active, QPalette::ButtonText),
                  shown->typeEditor()->palette().color(QPalette::Active, QPalette::Text));
        // Empties the selection so that the page for the next theme is again built with nothing
        // selected; otherwise the palette check above would not cover that case.
        select({});
    });
}

} // namespace
} // namespace space_properties_widget_test
