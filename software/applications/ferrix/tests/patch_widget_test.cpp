#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtGui/QHelpEvent>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QToolBar>

#include "appengine/patch_usage.h"
#include "appengine/universe_name_cache.h"
#include "appengine/zelvo_mime_data.h"
#include "korvel_widgets/models/archive_object_model.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "korvel_widgets/selection/id_change_set.h"
#include "korvel_widgets/widgets/shrink_wrapped_views.h"
#include "models/live_output_manager.h"
#include "patch_view_test_support.h"
#include "review_pictures.h"
#include "ru_dev/models/universe_model.h"
#include "widgets/patch/patch_universe_list_view.h"
#include "widgets/patch/patch_usage_widget.h"
#include "widgets/style/grouped_universe_item_delegate.h"
#include "widgets/util/helper/helper_launch_actions.h"

namespace patch_widget_test {
namespace {

using fixture_commands_test::inContext;

// The Patch tab over the commands' project, its universe list filled as an open project
// fills it, with a second universe (sACN) beside the DMX one.
class PatchWidgetTest : public patch_view_test::PatchViewTest
{
protected:
    void SetUp() override
    {
        PatchViewTest::SetUp();
        sacn = addUniverse(UniverseAddress::Sacn, 0);
        // Adding a universe to the project does not by itself rebuild these two here, so both are
        // rebuilt before the widget is made and its list is first laid out.
        engine->deviceServices().universeNameCache()->rebuild();
        engine->deviceServices().universeModel()->rebuild();
        makeWidget();
        list = widget->universeList();
    }
    // Looked up afresh on each call, because a rebuild of the model can leave an older index
    // stale.
    QModelIndex rowOf(Archive::ObjectId id) const { return ArchiveObjectModel::indexForObject(list->model(), id); }

    Archive::ObjectId sacn = Archive::INVALID_OBJECT;
    // Belongs to the widget, which the base class destroys in TearDown.
    PatchUniverseListView* list = nullptr;
};

TEST_F(PatchWidgetTest, ThePaneHoldsTheListAndTheNamedPatchViewUnderTheirToolBars)
{
    EXPECT_EQ(widget->objectName(), QStringLiteral("patchWidget"));
    EXPECT_EQ(widget->findChild<QAbstractScrollArea*>(QStringLiteral("patchView")), view);
    QSplitter* splitter = widget->splitter();
    // Asserted rather than expected, since the lines below index both panes; the same goes for the
    // action counts.
    ASSERT_EQ(splitter->count(), 2);
    EXPECT_FALSE(splitter->childrenCollapsible());
    EXPECT_TRUE(splitter->widget(0)->isAncestorOf(list));
    EXPECT_TRUE(splitter->widget(1)->isAncestorOf(view));
    // Room for a universe's whole name beside the card's padding, not an elided one.
    const int name = list->fontMetrics().horizontalAdvance(QStringLiteral("DMX universe 12"));
    EXPECT_GE(splitter->sizes().at(0), name + int(Korvel::dpiScaled(50)));

    // Finds the first tool bar anywhere below the column, so it need not be a direct child.
    const auto bars = [](QWidget* column) { return column->findChild<QToolBar*>(); };
    const QList<QAction*> left = bars(splitter->widget(0))->actions();
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(left[1], engine->helpServices().helperLaunchActions()->action(HelperLaunchActions::ConfigureOutputs));
    const QList<QAction*> right = bars(splitter->widget(1))->actions();
    ASSERT_EQ(right.size(), 8);
    QToolBar* rightBar = bars(splitter->widget(1));
    // Labels sit in a tool bar through wrapping actions, so they are compared by the widget that
    // the bar made the action for.
    EXPECT_EQ(rightBar->widgetForAction(right[0]), widget->nameLabel());
    // The same action object as the live output manager's, not a copy, so its checked state is
    // shared with its other users.
    EXPECT_EQ(right[2], engine->deviceServices().liveOutputManager()->highlightAction);
    EXPECT_TRUE(right[3]->isSeparator());
    EXPECT_EQ(right[4], widget->discoverAction());
    EXPECT_EQ(right[5], view->unpatchAction());
    // The usage text last: a narrow pane's overflow takes it before any button.
    EXPECT_TRUE(right[6]->isSeparator());
    EXPECT_EQ(rightBar->widgetForAction(right[7]), widget->usageLabel());
}

// Enough universes for the list's scroll bar: the column widens so that every name shows
// whole, and where the user makes it narrower again a cut name shows whole in its tool tip.
TEST_F(PatchWidgetTest, UniverseNamesShowWholeBesideTheScrollBarOrInATooltip)
{
    // Numbers 1 to 23 join number 0 from SetUp and the DMX universe, which makes 25 rows.
    for (uint32_t number = 1; number < 24; ++number)
        addUniverse(UniverseAddress::Sacn, number);
    engine->deviceServices().universeNameCache()->rebuild();
    engine->deviceServices().universeModel()->rebuild();
    // The first round can post further layout work, such as the column's new width once the scroll
    // bar shows; the second handles it.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_TRUE(list->verticalScrollBar()->isVisible()) << "the list is long enough to scroll";
    auto* delegate = qobject_cast<GroupedUniverseItemDelegate*>(list->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    // Measures with the same font, row rectangle and grouped flag as the list has; the delegate
    // receives grouping through State_Sibling. With other values, the width asked for could differ
    // from the painted one.
    const auto paintedOption = [&](const QModelIndex& index) {
        QStyleOptionViewItem option;
        option.initFrom(list->viewport());
        option.font = list->font();
        option.rect = list->visualRect(index);
        option.state.setFlag(QStyle::State_Sibling, list->isGrouped());
        return option;
    };
    int cut = 0;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        if (delegate->fullWidth(paintedOption(index), index) > list->visualRect(index).width())
            ++cut;
    }
    EXPECT_EQ(cut, 0) << "names cut short beside the scroll bar";
    korvel::test::saveReviewPicture(widget.get(), QStringLiteral("patch_universe_list_scrolling"));

    QSplitter* splitter = widget->splitter();
    // The two sizes add up to more than the splitter has, and QSplitter shares the room out by
    // their ratio. At scale 1 and a width of 900, the list gets about 90/990 of it, some 82
    // pixels, unless its minimum width is larger.
    splitter->setSizes({int(Korvel::dpiScaled(90)), splitter->width()});
    QCoreApplication::processEvents();
    const QModelIndex last = list->model()->index(list->model()->rowCount() - 1, 0);
    // The last row may be scrolled out, and the tool tip position has to lie inside the visible
    // viewport.
    list->scrollTo(last);
    const QRect rect = list->visualRect(last);
    QToolTip::showText(QPoint(), QString()); // none left from elsewhere
    // Item views answer tool tips on their viewport, so the event goes there directly instead of
    // waiting for the pointer to rest.
    QHelpEvent help(QEvent::ToolTip, rect.center(), list->viewport()->mapToGlobal(rect.center()));
    QApplication::sendEvent(list->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), last.data(Qt::DisplayRole).toString());
    // The tool tip is shared by the whole application, so it is not left for the next test.
    QToolTip::hideText();
}

// The column's fitting width is measured once and kept while the list stays as it is; a
// universe with a longer name has it measured again, and the column widens to it.
TEST_F(PatchWidgetTest, TheUniverseColumnWidthIsMeasuredAgainWhenTheNamesChange)
{
    // Lets the pending layout finish, so that the first width is a settled one.
    QCoreApplication::processEvents();
    const int before = list->fittingWidth();
    EXPECT_EQ(list->fittingWidth(), before);

    // A five-digit number gives a name longer than those of the two universes present, so the
    // fitting width has to grow.
    addUniverse(UniverseAddress::Sacn, 60000);
    engine->deviceServices().universeNameCache()->rebuild();
    engine->deviceServices().universeModel()->rebuild();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const int after = list->fittingWidth();
    EXPECT_GT(after, before);
    // The measured width alone is not enough; the splitter must have given the column that room.
    EXPECT_GE(widget->splitter()->sizes().at(0), after);
}

TEST_F(PatchWidgetTest, TheUsageLabelCountsTheControllersChannels)
{
    struct Row
    {
        uint used;
        uint total;
        const char* text;
    };
    // Percentages are cut, not rounded: 300 of 512 is 58.59 and shows as 58%. A total of 0 leaves
    // out the total and the percentage, so nothing is divided by zero.
    const Row rows[] = {
        {300, 512, "Used 300 of 512 channel(s) (58%)"},
        {12, 0, "Used 12 channel(s)"},
        {0, 0, "Used 0 channel(s)"},
        {512, 512, "Used 512 of 512 channel(s) (100%)"},
        {1, 3, "Used 1 of 3 channel(s) (33%)"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(PatchUsageWidget::usageText(row.used, row.total), QLatin1String(row.text)) << row.text;
    // Emitting the signal by hand tests the connection to the label without patching 300 channels.
    emit engine->deviceServices().patchUsage()->usageChanged(300, 512);
    EXPECT_EQ(widget->usageLabel()->text(), QStringLiteral("Used 300 of 512 channel(s) (58%)"));
}

TEST_F(PatchWidgetTest, TheDiscoverActionAndTheNameFollowTheUniverseKind)
{
    struct Row
    {
        uint16_t kind;
        const char* toolTip; // null: hidden
    };
    // The three DMX-like kinds share the RDM text, DALI has its own, and the last two kinds have
    // no discovery, so the action is hidden.
    const Row rows[] = {
        {UniverseAddress::Dmx, "Discover fixtures using RDM"},
        {UniverseAddress::ArtNet, "Discover fixtures using RDM"},
        {UniverseAddress::WykDmx, "Discover fixtures using RDM"},
        {UniverseAddress::Dali, "Discover fixtures using DALI discovery"},
        {UniverseAddress::Sacn, nullptr},
        {UniverseAddress::KVessaQuibbet, nullptr},
    };
    for (const Row& row : rows) {
        const Archive::ObjectId id = addUniverse(row.kind, 5);
        selectUniverse(id);
        EXPECT_EQ(widget->discoverAction()->isVisible(), row.toolTip != nullptr) << row.kind;
        if (row.toolTip) {
            EXPECT_EQ(widget->discoverAction()->text(), QStringLiteral("Discover...")) << row.kind;
            // Only part of the tool tip is compared, so it may hold more text around the phrase.
            EXPECT_TRUE(widget->discoverAction()->toolTip().contains(QLatin1String(row.toolTip))) << row.kind;
        }
        // The test does not rebuild the name cache after adding a universe, so this checks that
        // label and cache agree. That a name is really shown is checked below with the project's
        // own universe.
        EXPECT_EQ(widget->nameLabel()->text(),
                  engine->deviceServices().universeNameCache()->universeName(id)) << row.kind;
    }
    selectUniverse(Archive::ObjectId(universe));
    EXPECT_FALSE(widget->nameLabel()->text().isEmpty()) << "named in the cache";
    // With no universe selected, the action hides and the label empties instead of keeping the
    // last universe's values.
    engine->editingContext().selectionManager()->clearSelection(Universe::ARRAY_ID);
    EXPECT_FALSE(widget->discoverAction()->isVisible()) << "no universe";
    EXPECT_TRUE(widget->nameLabel()->text().isEmpty());
}

TEST_F(PatchWidgetTest, DiscoveryRunsOnlyWithAnAssignedController)
{
    std::vector<PatchWidget::HelperKind> runs;
    bool assigns = false;
    // The runner takes the place of the helper dialogs and notes which would open. While `assigns`
    // is set, the assigning helper also gives the controller a serial number, which is what counts
    // as assigned.
    widget->setHelperRunner([&](PatchWidget::HelperKind kind, Archive::ObjectId) {
        runs.push_back(kind);
        if (kind == PatchWidget::AssignControllerHelper && assigns)
            inContext([] { Archive::edit<Controller>(0)->setSerialNumber(QStringLiteral("7A01")); });
    });
    selectUniverse(Archive::ObjectId(universe));
    widget->discoverAction()->trigger();
    EXPECT_EQ(runs, std::vector<PatchWidget::HelperKind>{PatchWidget::AssignControllerHelper})
        << "cancelled, or finished without a controller";
    runs.clear();
    // This time the first helper succeeds, so discovery follows in the same trigger: two runs, in
    // that order.
    assigns = true;
    widget->discoverAction()->trigger();
    EXPECT_EQ(runs, (std::vector<PatchWidget::HelperKind>{PatchWidget::AssignControllerHelper,
                                                          PatchWidget::RdmDiscoveryHelper}));
    runs.clear();
    // The serial number set by the trigger before is still in the project, so the assigning step
    // is left out.
    widget->discoverAction()->trigger();
    EXPECT_EQ(runs, std::vector<PatchWidget::HelperKind>{PatchWidget::RdmDiscoveryHelper}) << "assigned now";

    runs.clear();
    // The assigned controller serves here too; the kind of universe alone picks the other helper.
    selectUniverse(addUniverse(UniverseAddress::Dali, 0));
    widget->discoverAction()->trigger();
    EXPECT_EQ(runs, std::vector<PatchWidget::HelperKind>{PatchWidget::DaliDiscoveryHelper});
    EXPECT_FALSE(engine->deviceServices().liveOutputManager()->highlightAction->isChecked());

    runs.clear();
    selectUniverse(sacn);
    // The action is hidden for this universe, but code can still trigger it, and even then no
    // helper may run.
    widget->discoverAction()->trigger();
    EXPECT_TRUE(runs.empty()) << "no discovery for sACN";
    EXPECT_EQ(PatchWidget::assignControllerTitle(), QStringLiteral("There is no Vantix Control assigned to the project"));
    EXPECT_EQ(PatchWidget::assignControllerSubtitle(), QStringLiteral("Discovery requires a Vantix Control."));
}

TEST_F(PatchWidgetTest, TheUniverseListAndTheCurrentUniverseFollowEachOther)
{
    ASSERT_EQ(list->model()->rowCount(), 2);
    // A real click tests the way from list to application; the selection further down tests the
    // way back.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(rowOf(sacn)).center());
    EXPECT_EQ(engine->deviceServices().patchModel()->universeId(), sacn);
    EXPECT_EQ(view->layout().channelCount, 512);
    selectUniverse(Archive::ObjectId(universe));
    const QModelIndexList selected = list->selectionModel()->selectedIndexes();
    // Exactly one row: the exclusive selection must have replaced the clicked one, not joined it.
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0], rowOf(Archive::ObjectId(universe)));
}

TEST_F(PatchWidgetTest, RestingAFixtureDragOnAnotherUniverseMakesItCurrent)
{
    selectUniverse(Archive::ObjectId(universe));
    FixtureModelKeyMimeData type(fixture_commands_test::SPOT_KEY);
    QMimeData text;
    text.setText(QStringLiteral("spot"));
    // The events go to the list's viewport, not to the patch view, so the base class's drag
    // helpers do not fit here.
    const auto enter = [&](QMimeData* data) {
        QDragEnterEvent event(list->visualRect(rowOf(sacn)).center(), Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(list->viewport(), &event);
        return event.isAccepted();
    };
    const auto move = [&](QMimeData* data, Archive::ObjectId over) {
        QDragMoveEvent event(list->visualRect(rowOf(over)).center(), Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(list->viewport(), &event);
    };
    // Plain text is refused on entering. The fixture type has to be accepted next, since
    // QApplication passes moves on to the widget that accepted the enter.
    EXPECT_FALSE(enter(&text));
    ASSERT_TRUE(enter(&type));
    move(&type, Archive::ObjectId(universe));
    EXPECT_FALSE(list->hoverTimer().isActive()) << "the current universe already";
    move(&type, sacn);
    EXPECT_TRUE(list->hoverTimer().isActive());
    EXPECT_EQ(list->hoverTimer().interval(), 250);
    EXPECT_EQ(list->hoveredDropIndex(), QPersistentModelIndex(rowOf(sacn)));
    // Does at once what the timer would do after its 250 ms, so the test need not wait.
    list->forceHoverSwitch();
    EXPECT_EQ(engine->deviceServices().patchModel()->universeId(), sacn);
    EXPECT_FALSE(list->hoveredDropIndex().isValid());

    // Leaving stops a pending switch.
    move(&type, Archive::ObjectId(universe));
    // The sACN universe is current by now, so the first universe, which started no timer before,
    // starts one.
    ASSERT_TRUE(list->hoverTimer().isActive());
    QDragLeaveEvent leave;
    QApplication::sendEvent(list->viewport(), &leave);
    EXPECT_FALSE(list->hoverTimer().isActive());
    // Leaving also has to drop the remembered row: a forced switch then finds nothing to switch
    // to, and the current universe stays.
    list->forceHoverSwitch();
    EXPECT_EQ(engine->deviceServices().patchModel()->universeId(), sacn);
}

TEST_F(PatchWidgetTest, TheApplicationsSelectionChangesReachThePatchView)
{
    const Archive::ObjectId spot = addPatchedFixture(spotType, 1, 40);
    selectUniverse(Archive::ObjectId(universe));
    // The change sets go straight to the widget without the selection manager, so this tests only
    // the forwarding to the view.
    IdChangeSet none;
    IdChangeSet selected;
    // The bit vector is indexed by fixture id and has to be longer than the id set in it.
    bitvector fixtures(2000);
    fixtures.set(spot);
    selected.arrays()[2] = fixtures;
    widget->onSelectionChanged(none, selected);
    EXPECT_EQ(selectedRecords(), QStringList{"40"});
    // The same set, now passed as the deselected one, must undo the selection.
    widget->onSelectionChanged(selected, none);
    EXPECT_TRUE(selectedRecords().isEmpty());
}

} // namespace
} // namespace patch_widget_test
