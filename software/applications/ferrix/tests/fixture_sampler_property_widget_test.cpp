/*
 * Checks the page on which rows, columns and angle of a sampler are typed, stepped and shown. The
 * page works on a recording model: an edit in one of its boxes goes through setValue into the list
 * of edits and on to the archive, while a change of the archive comes back through the model and
 * is shown. The list tells the two directions apart, since a value that is merely shown must not
 * appear in it.
 */
#include <gtest/gtest.h>

#include <vector>

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>

#include "fixture_sampler_test_support.h"
#include "korvel_widgets/input/delta_spin_box.h"
#include "plan_tools/fixture_sampler_editor.h"
#include "plan_tools/fixture_sampler_property_model.h"
#include "review_pictures.h"
#include "widgets/fixture_sampler_property_widget.h"

namespace fixture_sampler_property_widget_test {
namespace {

using fixture_sampler_test::FixtureSamplerTest;

// The engine's model, which also notes every edit the page hands it.
class RecordingModel : public FixtureSamplerPropertyModel
{
public:
    using FixtureSamplerPropertyModel::FixtureSamplerPropertyModel;

    // Notes the edit before passing it on, so the list also holds edits that the model refuses.
    bool setValue(int propertyId, const QVariant& value) override
    {
        edits.emplace_back(propertyId, value.toLongLong());
        return FixtureSamplerPropertyModel::setValue(propertyId, value);
    }

    // Property id and value in the order of arrival. Tests clear the list when they want to look
    // at the next step alone.
    std::vector<std::pair<int, long long>> edits;
};

class FixtureSamplerPropertyWidgetTest : public FixtureSamplerTest
{
protected:
    // Builds a second model beside the engine's, on the same undo manager and editor. The page is
    // shown and waited for, because the keyboard focus in the tests needs a window that is really
    // on the screen.
    void SetUp() override
    {
        FixtureSamplerTest::SetUp();
        model = std::make_unique<RecordingModel>(engine->editingContext().undoManager(),
                                                 engine->canvasServices().fixtureSamplerEditor());
        page = std::make_unique<FixtureSamplerPropertyWidget>(model.get());
        // The width is at least 320, or more if the size hint asks for it; the 0 leaves the height
        // to the hint.
        page->resize(page->sizeHint().expandedTo(QSize(320, 0)));
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }
    // The reverse of the set-up. The page was given a plain pointer to the model and so goes
    // first; the model uses the engine's undo manager and editor and so goes before the base tears
    // down.
    void TearDown() override
    {
        page.reset();
        model.reset();
        FixtureSamplerTest::TearDown();
    }

    // The sampler's changes reach this page's model as the engine's reach the engine's.
    void commitGrid(uint16_t rows, uint16_t columns)
    {
        Archive::EditContext context;
        // The helper takes rows first, but the stored grid has columns first, so the two change
        // places here.
        Archive::edit<FixtureSampler>(SAMPLER)->grid = FixtureSampler::Grid(columns, rows);
        context.commit();
        // The test's own model is told by hand, after the commit, so that it reads the new grid.
        model->onFixtureSamplersChanged({Archive::ObjectId(SAMPLER)});
    }

    std::unique_ptr<RecordingModel> model;
    // Declared after the model it uses, so it would also be destroyed first without the explicit
    // resets.
    std::unique_ptr<FixtureSamplerPropertyWidget> page;
};

// Fixes the order of the fields, the limits of the count boxes, the way of the Tab key and the
// actions around the page.
TEST_F(FixtureSamplerPropertyWidgetTest, ThreeRowsAndTheModesActions)
{
    auto* form = qobject_cast<QFormLayout*>(page->layout());
    ASSERT_NE(form, nullptr);
    // The three editors, then the line that says what a count box could not take.
    ASSERT_EQ(form->rowCount(), 4);
    EXPECT_EQ(form->itemAt(3, QFormLayout::FieldRole)->widget(), page->countRefusal());
    EXPECT_FALSE(page->countRefusal()->isVisible());
    const char* labels[] = {"Rows", "Columns", "Angle"};
    for (int row = 0; row < 3; ++row) {
        auto* label = qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromLatin1(labels[row]));
    }
    EXPECT_EQ(form->fieldGrowthPolicy(), QFormLayout::ExpandingFieldsGrow);
    EXPECT_TRUE(form->labelAlignment() & Qt::AlignRight);
    EXPECT_EQ(page->rowsEditor()->minimum(), 1);
    EXPECT_EQ(page->rowsEditor()->maximum(), 1000);
    EXPECT_EQ(page->columnsEditor()->maximum(), 1000);
    // Focus moves only within an active window, so the page is activated before the Tab keys are
    // sent.
    page->activateWindow();
    page->rowsEditor()->setFocus();
    QTest::keyClick(page->rowsEditor(), Qt::Key_Tab);
    EXPECT_TRUE(page->columnsEditor()->hasFocus()) << "Rows, then Columns";
    QTest::keyClick(page->columnsEditor(), Qt::Key_Tab);
    EXPECT_TRUE(page->angleEditor()->hasFocus()) << "then Angle";

    FixtureSamplerEditor* editor = engine->canvasServices().fixtureSamplerEditor();
    EXPECT_EQ(page->leadingActions(), (QList<QAction*>{editor->commitAction(), editor->cancelAction()}));
    ASSERT_EQ(page->trailingActions().size(), 1);
    EXPECT_EQ(page->trailingActions().front()->text(), QStringLiteral("Best fit"));
    EXPECT_TRUE(page->trailingActions().front()->toolTip().contains(
        QStringLiteral("Reset to default grid, fitting the fixtures")));
    EXPECT_TRUE(editor->commitAction()->toolTip().contains(QStringLiteral("Commit the changes")));
    EXPECT_TRUE(editor->cancelAction()->toolTip().contains(QStringLiteral("Discard the changes")));
}

TEST_F(FixtureSamplerPropertyWidgetTest, ShowsTheEditedSamplerAndBlanksWithoutOne)
{
    // Setting the values in the boxes from code must not count as user input, or each change of
    // the sampler would be sent back as an edit.
    model->setSampler(SAMPLER);
    EXPECT_EQ(page->rowsEditor()->value(), 1);
    EXPECT_EQ(page->columnsEditor()->value(), 4);
    EXPECT_EQ(page->angleEditor()->value(), 0);
    EXPECT_FALSE(page->angleEditor()->isDeltaMode());
    EXPECT_TRUE(model->edits.empty()) << "showing a value is no edit";

    model->setSampler(-1);
    // The boxes go blank rather than to their minimum, since 1 would look like a real count. The
    // angle box shows the missing value through its delta mode.
    EXPECT_TRUE(page->rowsEditor()->text().isEmpty());
    EXPECT_TRUE(page->columnsEditor()->text().isEmpty());
    EXPECT_TRUE(page->angleEditor()->isDeltaMode()) << "no angle: blank";
    EXPECT_TRUE(model->edits.empty());
}

TEST_F(FixtureSamplerPropertyWidgetTest, ATypedCountIsSentOnceConfirmed)
{
    model->setSampler(SAMPLER);
    // Gives the sampler a stored grid before typing starts. The check made while typing reads the
    // grid's row count, and 3 differs from both the default 1 and the typed 12.
    commitGrid(3, 4);
    ASSERT_EQ(page->rowsEditor()->value(), 3);

    page->rowsEditor()->setFocus();
    // Selects the old text, so that the digits replace the 3 instead of being added to it.
    QTest::keyClick(page->rowsEditor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(page->rowsEditor(), QStringLiteral("12"));
    // Sending each digit would store 1 row first and then 12, and leave two undo steps for one
    // input.
    EXPECT_TRUE(model->edits.empty()) << "nothing while the digits are typed";
    EXPECT_EQ(Archive::get<FixtureSampler>(SAMPLER)->grid->second, 3);
    QTest::keyClick(page->rowsEditor(), Qt::Key_Return);
    ASSERT_EQ(model->edits.size(), 1u);
    EXPECT_EQ(model->edits[0], (std::pair<int, long long>(0, 12)));
    EXPECT_EQ(Archive::get<FixtureSampler>(SAMPLER)->grid->second, 12);

    // A change of the model while the user types is shown, never sent back.
    model->edits.clear();
    commitGrid(5, 7);
    EXPECT_EQ(page->rowsEditor()->value(), 5);
    EXPECT_EQ(page->columnsEditor()->value(), 7);
    EXPECT_TRUE(model->edits.empty());

    // A step of the arrows goes at once. A step below 0 reaches the model as a negative
    // angle, which stores its place in the turn.
    page->angleEditor()->setFocus();
    EXPECT_TRUE(model->edits.empty()) << "leaving the rows sends nothing more";
    // The key goes straight to the rows box, although the angle box has the focus. The step from 5
    // gives 6 and is sent without Return.
    QTest::keyClick(page->rowsEditor(), Qt::Key_Up);
    ASSERT_EQ(model->edits.size(), 1u);
    EXPECT_EQ(model->edits.back(), (std::pair<int, long long>(0, 6)));
    model->edits.clear();
    QTest::keyClick(page->angleEditor(), Qt::Key_Down);
    ASSERT_EQ(model->edits.size(), 1u);
    // The angle was still 0, as only the grid has been changed so far. The page passes on the
    // plain step to -1, and the model turns it into 359, which is what the next check finds
    // stored.
    EXPECT_EQ(model->edits.back(), (std::pair<int, long long>(2, -1)));
    EXPECT_EQ(Archive::get<FixtureSampler>(SAMPLER)->geometry->angle, 359.0);
}

// Saves pictures of the page at normal and double pixel density. What can fail here is the width
// check at the end: no editor may be squeezed below its minimum hint.
TEST_F(FixtureSamplerPropertyWidgetTest, PicturesForReview)
{
    model->setSampler(SAMPLER);
    commitGrid(3, 12);
    for (qreal ratio : {1.0, 2.0}) {
        // The image has ratio times as many pixels, and the device pixel ratio set next keeps the
        // page's logical size, so the second picture shows the same layout in finer detail.
        QImage image(page->size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        // A new QImage holds undefined pixels, so the background is filled before the page draws
        // on it.
        image.fill(page->palette().color(QPalette::Window));
        page->render(&image);
        korvel::test::saveReviewPicture(image, QStringLiteral("fixture_sampler_page_x%1").arg(ratio));
    }
    for (QWidget* editor :
         std::initializer_list<QWidget*>{page->rowsEditor(), page->columnsEditor(), page->angleEditor()})
        EXPECT_GE(editor->width(), editor->minimumSizeHint().width());
}

} // namespace
} // namespace fixture_sampler_property_widget_test
