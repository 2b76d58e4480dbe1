/*
 * Drives the fixture property page with a real engine behind it. Tests place fixtures, select them
 * and read the page's editors; edits go the other way, from an editor through the model into the
 * archive, where the stored fixture or instance is checked. The undo stack's count tells whether
 * an edit was sent at all. The page is built on the engine's workspace services, so it is made
 * after the base set-up and destroyed before the base teardown.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QEvent>
#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

#include "engine_change_routing.h"
#include "fixture_property_test_support.h"
#include "korvel_widgets/input/delta_spin_box.h"
#include "korvel_widgets/input/length_spin_box.h"
#include "korvel_widgets/widgets/shrink_wrapped_views.h"
#include "models/space_filter_models.h"
#include "models/zelvo_application_models.h"
#include "groups/group.h"
#include "output/layout.h"
#include "output/rdm_device_id.h"
#include "widgets/fixture_property_widget.h"
#include "widgets/user_number_spin_box.h"
#include "widgets/zelvo_progressive_disclosure_button.h"

namespace fixture_property_widget_test {
namespace {

using Model = FixturePropertyModel;
using fixture_commands_test::inContext;

class FixturePropertyWidgetTest : public fixture_property_test::FixturePropertyTest
{
protected:
    void SetUp() override
    {
        FixturePropertyTest::SetUp();
        // A layout of 8000 by 6000 goes into the archive first, because the canvas size is taken
        // up from it before the page exists. The first test finds the two numbers again as the
        // maxima of the x and y editors.
        inContext([] {
            auto layout = Archive::ObjectPtr<Layout>::fromNewObject(new Layout());
            layout->properties().size = QSize(8000, 6000);
            Archive::ObjectId id = 0;
            Archive::add(Layout::ARRAY_ID, id, layout);
        });
        model().updateCanvasSize();
        page = std::make_unique<FixturePropertyWidget>(engine->workspaceServices());
        page->resize(320, 900);
        // Qt reports a child as visible only while its parents are shown, so without this every
        // isVisible() expectation below would read false.
        page->show();
    }
    void TearDown() override
    {
        // Closed first, while whole: a window destroyed while shown takes the focus from its
        // editors inside the base destructor, and their editing-finished handlers would then
        // run on a page that is half gone.
        if (page)
            page->close();
        // The page has to go while the engine still lives, since it was built on the engine's
        // services and the base teardown comes next.
        page.reset();
        FixturePropertyTest::TearDown();
    }

    // Sets an RDM id list on the fixture, as the RDM helper would.
    void setRdmUids(Archive::ObjectId fixture, std::vector<uint64_t> uids)
    {
        // When the fixture is already selected, the tests call model().refresh() after this and
        // before they read the label.
        inContext([&] { PellixOperations::editExisting<Fixture>(fixture)->rdmUids = std::move(uids); });
    }

    std::unique_ptr<FixturePropertyWidget> page;
};

TEST_F(FixturePropertyWidgetTest, ThePageOpensExpandedWithItsToolBarActionsAndButtons)
{
    EXPECT_TRUE(page->disclosureButton()->isChecked());
    EXPECT_EQ(page->disclosureButton()->text(), QStringLiteral("Properties"));
    EXPECT_EQ(page->leadingActions(), QList<QAction*>{model().action(Model::EditEffectOrderAction)});
    EXPECT_EQ(page->trailingActions(), QList<QAction*>{model().action(Model::DeleteAction)});
    const QList<QToolButton*> buttons = page->findChildren<QToolButton*>();
    // A tool button without a default action adds a null pointer here, so the list is searched for
    // the two actions and not compared as a whole.
    QList<QAction*> defaults;
    for (QToolButton* button : buttons)
        defaults << button->defaultAction();
    EXPECT_TRUE(defaults.contains(model().action(Model::EditRdmDeviceIdsAction)));
    EXPECT_TRUE(defaults.contains(model().action(Model::CreateGroupAction)));
    EXPECT_EQ(page->effectOrderEditor()->maximum(), 2000);
    EXPECT_EQ(page->widthEditor()->minimum(), 40.0);
    EXPECT_EQ(page->widthEditor()->maximum(), 10240.0);
    EXPECT_EQ(page->xEditor()->maximum(), 8000.0) << "the canvas width";
    EXPECT_EQ(page->yEditor()->maximum(), 6000.0);
    EXPECT_EQ(page->maximumIntensityEditor()->suffix(), QStringLiteral("%"));
    EXPECT_EQ(page->dimmerCurveEditor()->count(), 8);
    EXPECT_EQ(page->dimmerCurveEditor()->itemText(2), QStringLiteral("5% Preheat"));
    EXPECT_EQ(page->shapeEditor()->itemText(1), QStringLiteral("Round"));
    EXPECT_EQ(page->numberEditor()->array(), Fixture::ARRAY_ID);
    EXPECT_EQ(page->spaceEditor()->model(), static_cast<QAbstractItemModel*>(model().spaceFilterModel()));
    // Nothing selected: the selection's rows are hidden.
    EXPECT_FALSE(page->placementSection()->isVisible());
    EXPECT_FALSE(page->daliSection()->isVisible());
    EXPECT_FALSE(page->rdmSection()->isVisible());
}

TEST_F(FixturePropertyWidgetTest, OneFixtureIsShownAndItsGroupsFollowTheSpaceOfTheSelection)
{
    Archive::ObjectId instance = 0;
    const Archive::ObjectId spot = place({40, 60}, &instance);
    selectFixtures({spot});
    EXPECT_EQ(page->typeLabel()->text(), QStringLiteral("Spot"));
    EXPECT_EQ(page->nameEditor()->text(), fixture(spot).userId.name());
    EXPECT_EQ(page->numberEditor()->value(), fixture(spot).userId.number());
    EXPECT_EQ(page->numberEditor()->ownNumber(), fixture(spot).userId.number());
    EXPECT_EQ(page->xEditor()->value(), 40.0);
    EXPECT_TRUE(page->placementSection()->isVisible());
    EXPECT_TRUE(page->groupingSection()->isVisible()) << "one common space";
    EXPECT_TRUE(page->spaceEditor()->isEnabled());
    // The combo's item carries the space id under Qt::UserRole + 1; it must be the id of the space
    // the spot was placed in.
    EXPECT_EQ(page->spaceEditor()->currentData(Qt::UserRole + 1).toInt(), space);
    EXPECT_EQ(page->rdmUidLabel()->text(), QStringLiteral("None"));
    EXPECT_FALSE(page->groupList()->isVisible()) << "no group can take it yet";
    EXPECT_TRUE(page->noGroupsLabel()->isVisible());

    // A fixture in a second space: no common space, no grouping.
    Archive::ObjectId farInstance = 0;
    const Archive::ObjectId far = place({50, 50}, &farInstance);
    // The fixture starts in the same space as the spot and is moved afterwards, which also updates
    // the usage index that spaceOfFixture() is asked about below.
    moveInstance(farInstance, addSecondSpace(), {50, 50});
    selectFixtures({spot, far});
    // Asserted as a precondition: with both fixtures still in one space, the hidden grouping
    // section below would prove nothing.
    ASSERT_NE(UsageTracker::spaceOfFixture(int32_t(far)), UsageTracker::spaceOfFixture(int32_t(spot)));
    EXPECT_FALSE(page->groupingSection()->isVisible());
    EXPECT_FALSE(page->xEditor()->isEnabled());
    EXPECT_FALSE(page->numberEditor()->isEnabled()) << "mixed numbers";
    // A spin box has to hold some number, so for mixed numbers it rests at its minimum, disabled,
    // and shows neither fixture's number as the common one.
    EXPECT_EQ(page->numberEditor()->value(), page->numberEditor()->minimum());
}

TEST_F(FixturePropertyWidgetTest, TheGroupListFollowsTheMembershipAndAClickTakesTheFixturesOut)
{
    // The group array reaches the engine as the application routes it.
    const EngineChangeRouting routing(*engine, {Group::ARRAY_ID});
    const Archive::ObjectId spot = place({40, 60});
    selectFixtures({spot});
    ASSERT_TRUE(model().action(Model::CreateGroupAction)->isEnabled());
    model().action(Model::CreateGroupAction)->trigger();
    // The application models are told of the edit by hand, and the fixture is selected again,
    // before the group list is read.
    engine->workspaceServices().applicationModels()->onArchiveEdited();
    selectFixtures({spot});
    ASSERT_EQ(page->groupList()->model()->rowCount(), 1) << "the new space group holds the fixture";
    EXPECT_TRUE(page->groupList()->isVisible());
    EXPECT_FALSE(page->noGroupsLabel()->isVisible());
    const QModelIndex row = page->groupList()->model()->index(0, 0);
    EXPECT_EQ(row.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // Counted after the group was created, so that only the step made by the key press is
    // measured.
    const int steps = stack().count();
    page->groupList()->setFocus();
    // The space key toggles the check box of the current row, so the row must be made current
    // before the key is sent.
    page->groupList()->setCurrentIndex(row);
    QTest::keyClick(page->groupList(), Qt::Key_Space);
    EXPECT_EQ(stack().count(), steps + 1) << "unchecking takes the fixture out of the group";
}

TEST_F(FixturePropertyWidgetTest, RdmIdsShowNoneOneIdOrACount)
{
    const Archive::ObjectId spot = place({40, 60});
    selectFixtures({spot});
    EXPECT_EQ(page->rdmUidLabel()->text(), QStringLiteral("None"));
    setRdmUids(spot, {0x0000000100024a4cull});
    model().refresh();
    EXPECT_EQ(page->rdmUidLabel()->text(), Rdm::DeviceId::fromUint64(0x0000000100024a4cull).toString());
    // Only the number of ids matters from two upwards: three ids give "3 device(s)", whatever
    // their values.
    setRdmUids(spot, {1, 2, 3});
    model().refresh();
    EXPECT_EQ(page->rdmUidLabel()->text(), QStringLiteral("3 device(s)"));
    EXPECT_TRUE(page->rdmSection()->isVisible()) << "a LED type carries RDM ids";
}

TEST_F(FixturePropertyWidgetTest, BlankColourTemperaturesHoldTheDefaultsAndSendNothing)
{
    // The value of the index expression is not used. It is there because operator[] on a map adds
    // a missing entry, which gives the type's first element a colour temperature parameter.
    inContext([&] { Archive::edit<FixtureModel>(daliType)->elements[0].parameters[Model::COLOUR_TEMPERATURE_FUNCTION]; });
    const Archive::ObjectId first = place({20, 30});
    const Archive::ObjectId second = place({80, 30});
    for (const auto& [id, warmest] : {std::pair{first, 2700u}, std::pair{second, 3000u}}) {
        // The init-captures copy the structured bindings into ordinary variables, because a lambda
        // cannot capture structured bindings themselves before C++20.
        inContext([&, id = id, warmest = warmest] {
            auto stored = PellixOperations::editExisting<Fixture>(id);
            stored->fixtureType = daliType;
            stored->daliColourType = 2;
            stored->daliProperties.minColourTemperature = warmest;
        });
    }
    selectFixtures({first, second});
    ASSERT_TRUE(page->daliSection()->isVisible());
    QSpinBox* minimum = page->minimumColourTemperatureEditor();
    // The stored minima are 2700 and 3000, so there is no common value to show. The text is blank
    // while value() still returns a number, the default 2500, which belongs to neither fixture.
    EXPECT_TRUE(minimum->cleanText().isEmpty());
    EXPECT_EQ(minimum->value(), 2500);
    EXPECT_EQ(page->maximumColourTemperatureEditor()->value(), 7000);
    // Return finishes the edit without a change. If the editor sent the 2500 it holds, both stored
    // minima would be overwritten. The expected count is a plain 0 because placing the fixtures
    // and editing them through inContext put nothing on the undo stack.
    QTest::keyClick(minimum, Qt::Key_Return);
    EXPECT_EQ(stack().count(), 0) << "a blank editor sends nothing";
    EXPECT_TRUE(minimum->cleanText().isEmpty()) << "and stays blank";
    page->maximumColourTemperatureEditor()->setValue(6500);
    // setValue() from code does not emit editingFinished, so the test emits it as leaving the
    // editor would. The one entry is then written to both selected fixtures.
    emit page->maximumColourTemperatureEditor()->editingFinished();
    EXPECT_EQ(fixture(first).daliProperties.maxColourTemperature, 6500u);
    EXPECT_EQ(fixture(second).daliProperties.maxColourTemperature, 6500u);
}

TEST_F(FixturePropertyWidgetTest, EditsGoToTheModelAndARefusedPositionIsShownAsStored)
{
    Archive::ObjectId instance = 0;
    const Archive::ObjectId spot = place({190, 60}, &instance);
    selectFixtures({spot});
    page->nameEditor()->setText(QStringLiteral("Stage left"));
    // QLineEdit::setText() does not emit editingFinished either, so the signal that ends the edit
    // is sent by hand.
    emit page->nameEditor()->editingFinished();
    EXPECT_EQ(fixture(spot).userId.name(), QStringLiteral("Stage left"));

    page->shapeEditor()->setFocus();
    page->shapeEditor()->setCurrentIndex(1);
    // QComboBox emits activated only for a choice made by the user; setCurrentIndex() alone would
    // not count as one.
    emit page->shapeEditor()->activated(1);
    EXPECT_EQ(this->instance(instance).shape, 1);

    // No closing signal is needed here, as the change of value is enough to send the angle. One
    // turn is added to the negative value: -90 + 360 = 270.
    page->angleEditor()->setValue(-90);
    EXPECT_EQ(this->instance(instance).angle, 270) << "sent unsigned, stored within one turn";

    // The space ends at 200: the first move is clamped there, the second changes nothing.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // A spin box signals nothing when it is set to the value it already holds, so a smaller
        // value, 150 and then 151, comes before each 500. The editor itself allows up to 8000; it
        // is the space that stops the move at 200, and the editor must then show 200 and not the
        // 500 typed into it.
        page->xEditor()->spinBox()->setValue(150 + attempt);
        page->xEditor()->spinBox()->setValue(500);
        EXPECT_EQ(page->xEditor()->value(), this->instance(instance).location.position.x()) << attempt;
    }
    EXPECT_EQ(this->instance(instance).location.position.x(), 200.0);
}

TEST_F(FixturePropertyWidgetTest, ALanguageChangeRetranslatesCombosWithoutAnEdit)
{
    const Archive::ObjectId spot = place({40, 60});
    selectFixtures({spot});
    const int curve = page->dimmerCurveEditor()->currentIndex();
    QSignalSpy activated(page->dimmerCurveEditor(), &QComboBox::activated);
    QEvent change(QEvent::LanguageChange);
    // sendEvent() delivers the event before it returns, so the combos can be checked at once. New
    // item texts must neither move the current index nor emit activated, which would count as a
    // user's choice.
    QApplication::sendEvent(page.get(), &change);
    EXPECT_EQ(activated.count(), 0);
    EXPECT_EQ(page->dimmerCurveEditor()->currentIndex(), curve);
    EXPECT_EQ(page->dimmerCurveEditor()->itemText(0), QStringLiteral("Linear"));
    EXPECT_EQ(stack().count(), 0);
}

// The review picture: a filled page at 96 DPI, written where FERRIX_REVIEW_DIR points.
TEST_F(FixturePropertyWidgetTest, RendersAFilledPageForReview)
{
    // Empty when the variable is not set. The page is then still rendered and checked, but no
    // picture is written.
    const QString folder = qEnvironmentVariable("FERRIX_REVIEW_DIR");
    const Archive::ObjectId first = place({40, 60});
    const Archive::ObjectId second = place({80, 60});
    inContext([&] { PellixOperations::editExisting<Fixture>(first)->userId.setName(QStringLiteral("Wall wash")); });
    setRdmUids(first, {0x0000000100024a4cull});
    engine->workspaceServices().applicationModels()->populate();
    selectFixtures({first});
    QApplication::processEvents();
    const QImage single = page->grab().toImage();
    EXPECT_FALSE(single.isNull());
    if (!folder.isEmpty()) {
        // The folder must already exist: QImage::save() does not create it, and its false result
        // would fail the test.
        EXPECT_TRUE(single.save(QDir(folder).filePath(QStringLiteral("fixture_property_widget_one.png"))));
    }
    selectFixtures({first, second});
    // The space list's new width reaches the page's layout through posted layout requests,
    // one nesting level at a time; how many rounds of the event loop that takes is Qt's
    // affair, so the test waits until the layout has settled.
    ASSERT_TRUE(page->spaceEditor()->isEnabled());
    // The 30000 is an upper limit in milliseconds; the wait ends as soon as the two widths agree.
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->spaceEditor()->width() == page->nameEditor()->width(); }, 30000))
        << "the editors share one column, but are " << page->spaceEditor()->width() << " and "
        << page->nameEditor()->width() << " wide";
    const QImage picture = page->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    if (!folder.isEmpty()) {
        EXPECT_TRUE(picture.save(QDir(folder).filePath(QStringLiteral("fixture_property_widget.png"))));
    }
}

} // namespace
} // namespace fixture_property_widget_test
