/*
 * Checks the widgets for ordering fixtures: the shortcut panel with its corner, scan order and
 * first number, the tools and page in the main window, and a page following the fixture property
 * model. The engine, its order editor and the property model are shared with the running
 * application, while the panels and the page built inside a test go away with it. The page is fed
 * by emitting the model's signals directly, so no fixtures have to be placed or selected.
 */
#include <gtest/gtest.h>

#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include "app/zelvo_app.h"
#include "app/zelvo_app_engine.h"
#include "app/zelvo_gui.h"
#include "korvel_widgets/popover/popover_widget.h"
#include "plan_tools/fixture_order_editor.h"
#include "property_models/engine_property_models.h"
#include "property_models/fixture_property_model.h"
#include "tests/app/running_app.h"
#include "tests/kit_test_support.h"
#include "widgets/context_widget.h"
#include "widgets/fixture_order_widgets.h"
#include "widgets/properties_widget.h"
#include "widgets/zelvo_segmented_control.h"

namespace fixture_order_widgets_test {
namespace {

using running_app::engine;

TEST(FixtureOrderWidgetsTest, TheScanOrderPicturesFollowTheStartCorner)
{
    FixtureOrderShortcutWidget widget(engine().canvasServices().fixtureOrderEditor());
    EXPECT_EQ(widget.cornerControl()->currentData().toInt(), 3) << "top-left first";
    EXPECT_EQ(widget.scanOrderControl()->currentData().toInt(), 2) << "rows in one direction first";
    // Listed by segment, 0 to 3: two one-way pictures, then two that run both ways. From the top
    // left, segment 0 is right and segment 1 is down; from the top right, segment 0 turns to left
    // while segment 1 stays down.
    const QStringList topLeft{QStringLiteral("scan_order_right"), QStringLiteral("scan_order_down"),
                              QStringLiteral("scan_order_right_left"), QStringLiteral("scan_order_down_up")};
    const QStringList topRight{QStringLiteral("scan_order_left"), QStringLiteral("scan_order_down"),
                               QStringLiteral("scan_order_left_right"), QStringLiteral("scan_order_up_down")};
    const QStringList bottomRight{QStringLiteral("scan_order_left"), QStringLiteral("scan_order_up"),
                                  QStringLiteral("scan_order_right_left"), QStringLiteral("scan_order_down_up")};
    // Reads the names afresh on each call, so the same call shows what the latest corner change
    // did.
    const auto shown = [&widget] {
        QStringList names;
        for (int i = 0; i < 4; ++i)
            names.append(widget.scanOrderIconName(i));
        return names;
    };
    EXPECT_EQ(shown(), topLeft);
    // Looked up by value, so the test does not depend on where the corner stands in the control.
    widget.cornerControl()->setCurrentIndex(widget.cornerControl()->findData(9));
    EXPECT_EQ(shown(), topRight);
    widget.cornerControl()->setCurrentIndex(widget.cornerControl()->findData(12));
    EXPECT_EQ(shown(), bottomRight);
    // A name alone does not prove there is a picture, so the icons themselves are checked, here
    // for the last corner chosen.
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(widget.scanOrderControl()->segments()[size_t(i)].icon.isNull()) << "drawn for segment " << i;
}

TEST(FixtureOrderWidgetsTest, ReopeningKeepsTheChoicesButStartsTheNumberingAtOne)
{
    FixtureOrderShortcutWidget widget(engine().canvasServices().fixtureOrderEditor());
    // Laid out as shown, but no window of its own on the screen: one that came and went
    // would stay the application's active window for the tests after this one.
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.show();
    widget.cornerControl()->setCurrentIndex(2);
    widget.scanOrderControl()->setCurrentIndex(3);
    // Differs from the 1 expected after reopening, so a number that was merely kept would be
    // noticed. It lies below the maximum of 2000, so the spin box does not clamp it.
    widget.firstNumberEditor()->setValue(40);
    korvel::test::saveReviewPicture(&widget, QStringLiteral("fixture_order_shortcut"));
    EXPECT_EQ(widget.firstNumberEditor()->maximum(), 2000);
    widget.commitButton()->click();
    // Hiding a widget that is already hidden does nothing, so the panel is closed here whether or
    // not the commit closed it. The next show is then a real reopening.
    widget.hide();
    widget.show();
    EXPECT_EQ(widget.cornerControl()->currentIndex(), 2);
    EXPECT_EQ(widget.scanOrderControl()->currentIndex(), 3);
    EXPECT_EQ(widget.firstNumberEditor()->value(), 1);
    EXPECT_EQ(widget.commitButton()->text(), QStringLiteral("Commit"));
}

TEST(FixtureOrderWidgetsTest, TheToolsAndThePageCarryTheModesActionsInOrder)
{
    ZelvoGui& window = *ZelvoApp::applicationInstance->mainWindow();
    auto* context = qobject_cast<FixtureOrderEditorContextWidget*>(window.contextWidget()->fixtureOrderContext());
    ASSERT_NE(context, nullptr);
    FixtureOrderEditor* editor = engine().canvasServices().fixtureOrderEditor();
    const QList<QAction*> tools = context->toolBar()->actions();
    // The separator counts as an action too: shortcut, separator, decrement and increment make 4.
    // The size is asserted because the lines below index the list.
    ASSERT_EQ(tools.size(), 4);
    EXPECT_EQ(tools[0], context->shortcutAction());
    EXPECT_EQ(tools[0]->text(), QStringLiteral("Topology tools..."));
    EXPECT_TRUE(tools[1]->isSeparator());
    // Compared by pointer: the tool bar must carry the editor's own actions, not others with the
    // same text.
    EXPECT_EQ(tools[2], editor->decrementAction());
    EXPECT_EQ(tools[3], editor->incrementAction());
    EXPECT_EQ(context->shortcutAction()->edge(), Qt::TopEdge) << "opens above its button";

    PropertiesWidget* properties = window.propertiesWidget();
    auto* page = qobject_cast<FixtureOrderWidget*>(properties->fixtureOrderPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->leadingActions(), (QList<QAction*>{editor->commitAction(), editor->cancelAction()}));
    // Only the first two actions are compared, so the container may add its own after the page's.
    EXPECT_EQ(properties->stack()->containerOf(page)->toolBar()->actions().mid(0, 2), page->leadingActions());
}

TEST(FixtureOrderWidgetsTest, ThePageFollowsTheFixtureModelAndLeavesAMixedOrderBlank)
{
    FixturePropertyModel* model = engine().workspaceServices().propertyModels()->fixturePropertyModel();
    FixtureOrderWidget page(engine().canvasServices().fixtureOrderEditor(), model);
    using Model = FixturePropertyModel;
    // Emitting the signal does not itself store anything in the shared model; it only tells the
    // page of a value.
    emit model->valueChanged(Model::Name, QStringLiteral("Wash 1"));
    emit model->valueChanged(Model::Number, 7u);
    emit model->valueChanged(Model::EffectOrder, 12);
    EXPECT_EQ(page.nameValue()->text(), QStringLiteral("Wash 1"));
    EXPECT_EQ(page.numberValue()->text(), QStringLiteral("7"));
    EXPECT_EQ(page.effectOrderEditor()->value(), 12);
    // An invalid variant stands for fixtures whose values differ. A spin box holds a number even
    // when it looks blank, so the text is checked and not the value.
    emit model->valueChanged(Model::EffectOrder, QVariant());
    EXPECT_TRUE(page.effectOrderEditor()->text().isEmpty()) << "mixed orders";
    emit model->valueChanged(Model::Number, QVariant());
    EXPECT_TRUE(page.numberValue()->text().isEmpty());
    // Visible is the only flag given, so the editor must be disabled while its row may stay shown.
    emit model->flagsChanged(Model::EffectOrder, AbstractPropertyModel::Visible);
    EXPECT_FALSE(page.effectOrderEditor()->isEnabled());
    emit model->flagsChanged(Model::Name, {});
    // The page is never shown, so isVisible would be false in any case. isHidden tells whether the
    // label itself was hidden.
    EXPECT_TRUE(page.nameLabel()->isHidden());
    EXPECT_EQ(page.nameLabel()->text(), QStringLiteral("Name"));
}

} // namespace
} // namespace fixture_order_widgets_test
