// The transforms of the interactions helper as a user reaches them: the Control tab's
// Interactions card opens the helper, a new binding gets its two ends, the transform card
// leads to the choice of transforms and on to the properties of the chosen one, where the
// widgets are driven with the mouse and the keyboard. Finish there and on the summary
// stores the binding, which is read back from the project.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include <QtCore/QElapsedTimer>
#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtGui/QDrag>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>

#include "appengine/usage_tracker.h"
#include "app/zelvo_app.h"
#include "app/zelvo_app_engine.h"
#include "app/zelvo_gui.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "dali/dali_interface.h"
#include "groups/space.h"
#include "helpers/configure_interactions/configure_interaction_bindings_helper.h"
#include "helpers/configure_interactions/interaction_binding_editor.h"
#include "helpers/configure_interactions/interaction_binding_summary_page.h"
#include "helpers/configure_interactions/interaction_bindings_list_page.h"
#include "helpers/configure_interactions/interaction_transform_card_button.h"
#include "helpers/configure_interactions/interaction_transform_pages.h"
#include "helpers/configure_interactions/interaction_transform_widgets.h"
#include "helpers/configure_interactions/number_level_input.h"
#include "helpers/configure_interactions/transform_lookup_lists.h"
#include "interactions/interaction_binding.h"
#include "interactions/interaction_property_library.h"
#include "interactions/interaction_property_registry.h"
#include "korvel_widgets/popover/popover_widget.h"
#include "review_pictures.h"
#include "scenes/scene.h"
#include "tags/tag.h"
#include "tags/tag_set.h"
#include "tags/tag_set_kinds.h"
#include "tests/kit_test_support.h"
#include "helper_gui_driver.h"
#include "widgets/control/control_context_widget.h"
#include "widgets/draggable_card_list_view.h"
#include "widgets/object_id_subset_widget.h"
#include "widgets/object_view_widget.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/zelvo_header_label.h"
#include "widgets/zelvo_segmented_control.h"
#include "widgets/zelvo_tab_widget.h"

namespace configure_interaction_transforms_gui_test {

using Helper = ConfigureInteractionBindingsHelper;
using Key = InteractionPropertyKey;
namespace Lomba = LombaIntegration;

// Object ids are the archive's keys and are separate from the user numbers given in SetUp: Dawn is
// object 4 but scene number 2. The checks on stored transforms compare against these ids, while
// rows, cards and combo entries are looked up by name.
constexpr Archive::ObjectId SPACE = 7;
// Both the push button and the schedule key name object 0 of this array and differ in the property
// id alone, so the Flip case binds two properties of one object.
constexpr Archive::ObjectId CONTROLLER_ARRAY = 19;
constexpr Archive::ObjectId TAG_SET = 3;
constexpr Archive::ObjectId INTERFACE = 0;
// Scenes of the space, with their numbers: numbered out of id order on purpose.
constexpr Archive::ObjectId DAWN = 4;   // number 2
constexpr Archive::ObjectId NOON = 2;   // number 1
constexpr Archive::ObjectId DUSK = 6;   // number 3
// Tags of the set in the set's order.
constexpr Archive::ObjectId SPRING = 11;
// Sorted by id, Summer (10) would stand before Spring (11). The lists expected below start with
// Spring, so a widget that sorted its tags by id would fail the checks.
constexpr Archive::ObjectId SUMMER = 10;
constexpr Archive::ObjectId AUTUMN = 12;

using helper_gui_driver::app;
using helper_gui_driver::deliverPosted;
using helper_gui_driver::window;

// T decides both the pointer type and the archive array, through T::ARRAY_ID. An object of a
// derived class that belongs in its base's array therefore names the base explicitly, as SetUp
// does with addObject<TagSet> for a CustomTagSet. The callers have an EditContext open and commit
// it afterwards.
template <class T>
void addObject(Archive::ObjectId id, T* object)
{
    auto handle = Archive::ObjectPtr<T>::fromNewObject(object);
    Archive::add(T::ARRAY_ID, id, handle);
}

// The key functions build a new key at each call. Keys compare by value, which the tests rely on
// when they ask whether a case starts at pushButton() and when storedTransform looks for a
// binding's two ends.
Key pushButton()
{
    return Key(Lomba::pushButtonPropertyId, CONTROLLER_ARRAY, 0);
}
Key suppressSchedule()
{
    return Key(Lomba::suppressSchedulePropertyId, CONTROLLER_ARRAY, 0);
}
// Serves as an end on either side: the target of the level transforms and the source of the
// Threshold ones.
Key intensity()
{
    return Key(Lomba::intensityMasterPropertyId, Space::ARRAY_ID, SPACE);
}
Key activeScene()
{
    return Key(Lomba::activeScenePropertyId, Space::ARRAY_ID, SPACE);
}
Key activeTag()
{
    return Key(Lomba::activeTagPropertyId, TagSet::ARRAY_ID, TAG_SET);
}
// DALI has sixteen scenes, 0 to 15. That is where the sixteen slots of the mapping pages and the 0
// to 15 range of the scene number dialog come from.
Key daliScene()
{
    return Key(Lomba::daliScenePropertyId, DaliInterface::ARRAY_ID, INTERFACE, 0);
}

void picture(const QString& name)
{
    // Pending events run first, so that the saved window shows the result of the last click or key
    // and not the state before its repaint.
    QApplication::processEvents();
    korvel::test::saveReviewPicture(&window(), kit_test::pictureName(name, QStringLiteral("default")));
}

// The steps below run inside the helper's event loop: an ASSERT there (a click on what does
// not show or is off) ends the step, and the helper is closed after it whatever it did.
using helper_gui_driver::click;

// The segments are painted parts of one control and not widgets of their own, so the click goes to
// the control at the segment's middle: a segment at x 100 that is 60 wide is hit at x 130. A
// failed ASSERT leaves this function only; the caller runs on unless it looks for a fatal failure
// itself.
void clickSegment(SegmentedControl* control, int index)
{
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->isVisible());
    ASSERT_LT(index, control->count());
    const SegmentedControl::Segment& segment = control->segments()[size_t(index)];
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(int(segment.x + segment.width / 2), control->height() / 2));
    QApplication::processEvents();
}

// The middle of a card's action button on the card's middle line; null when it has none.
QPoint actionCentre(const CardStyle& card, const QSize& size, int action)
{
    // The button's extent is found by asking the style's hit test for each pixel of the middle
    // line, so no layout numbers are repeated here. With hits from x 200 to 223 the result is x
    // 211. A hit has y at half the card's height, which is not 0 for a card at least two pixels
    // high, so isNull() on the result reliably means that the action was not found.
    int first = -1;
    int last = -1;
    for (int x = 0; x < size.width(); ++x) {
        if (ZelvoStyle::hitTestRowAction(card, QPoint(x, size.height() / 2)).first == action) {
            if (first == -1)
                first = x;
            last = x;
        }
    }
    return first == -1 ? QPoint() : QPoint((first + last) / 2, size.height() / 2);
}

// Looks for the exact label and returns the first match, or -1. The label is what the user reads;
// findData(), used elsewhere, looks for the value behind a segment instead.
int segmentWithText(const SegmentedControl* control, const QString& text)
{
    for (int index = 0; index < control->count(); ++index)
        if (control->segments()[size_t(index)].text == text)
            return index;
    return -1;
}

// Replaces the spin box's text by typing, as a user does, and leaves the field.
void typeInto(QAbstractSpinBox* spinBox, const QString& text)
{
    // Control+A and Backspace clear the old number first, as the digits would otherwise be added
    // to it. The closing Tab moves the focus away, which makes a spin box take over the typed text
    // as its value.
    spinBox->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(spinBox, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(spinBox, Qt::Key_Backspace);
    QTest::keyClicks(spinBox, text);
    QTest::keyClick(spinBox, Qt::Key_Tab);
    QApplication::processEvents();
}

// Searches the rows directly under the view's root index by their display text; the first match
// wins and an invalid index means there is none. The index is tied to the model's present state,
// so it is looked up again after edits instead of being kept.
QModelIndex rowWithText(QAbstractItemView* view, const QString& text)
{
    QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
        const QModelIndex index = model->index(row, 0, view->rootIndex());
        if (index.data().toString() == text)
            return index;
    }
    return QModelIndex();
}

// Without modifiers the click replaces the selection; with Control it adds the row to it, which is
// how the tests select two rows.
void clickRow(QAbstractItemView* view, const QString& text, Qt::KeyboardModifiers modifiers = {})
{
    const QModelIndex index = rowWithText(view, text);
    ASSERT_TRUE(index.isValid()) << "no row " << text.toStdString();
    // A row scrolled out of sight has a rectangle outside the viewport, and a click at its centre
    // would miss it.
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualRect(index).center());
    QApplication::processEvents();
}

// Reads the rows from top to bottom, so comparing the result with a list checks the order as well
// as the contents.
QStringList rowTexts(QAbstractItemView* view)
{
    QStringList texts;
    for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
        texts << view->model()->index(row, 0, view->rootIndex()).data().toString();
    return texts;
}

// Drags the selected cards of the list with the mouse onto a slot of the numbered list. The
// offscreen platform has no drag loop, so the drag the card list starts is carried over the
// numbered list by delivering the events a drag loop would deliver there; the picture shows
// the lists while the drag hovers over the slot.
bool dragCards(DraggableCardListView* cards, const QString& text, TransformLookupListView* numbered, int slot,
               const QString& pictureName, QString* format)
{
    // Set by the runner below while the mouse moves are being delivered, and returned at the end.
    // It stays false when no drag starts, when the numbered list refuses the move, or when it
    // refuses the drop.
    bool dropped = false;
    // The card list calls this runner in place of a blocking drag loop. The lambda captures locals
    // and the format pointer by reference, so it must be taken out again before this function
    // returns; both ways out below do that.
    DraggableCardListView::setDragRunner([&](QDrag& drag, Qt::DropActions actions, Qt::DropAction proposed) {
        // The pointer lingers at the list's edge until the slot has scrolled into view.
        const QModelIndex target = numbered->model()->index(slot, 0);
        // Scrolling comes before the rectangle is read: slot 15 can lie below the visible part,
        // and its centre would then be outside the viewport.
        numbered->scrollTo(target);
        QWidget* port = numbered->viewport();
        const QPoint at = numbered->visualRect(target).center();
        // The mime data belongs to the drag and is gone once the drag is, so the format name is
        // copied out to the caller here and not read later.
        QMimeData* data = drag.mimeData();
        *format = data->formats().value(0);
        // Enter, move and drop follow one another as in a real drag, each with the drop action the
        // card list proposed. They go to the viewport because an item view receives its drag
        // events there.
        QDragEnterEvent enter(at, actions, data, Qt::LeftButton, {});
        enter.setDropAction(proposed);
        QApplication::sendEvent(port, &enter);
        QDragMoveEvent move(at, actions, data, Qt::LeftButton, {});
        move.setDropAction(proposed);
        QApplication::sendEvent(port, &move);
        picture(pictureName);
        // A target that refuses the move gets no drop, just as with a real drag loop, and the card
        // list is told that nothing happened.
        if (!move.isAccepted())
            return Qt::IgnoreAction;
        QDropEvent drop(QPointF(at), actions, data, Qt::LeftButton, {});
        drop.setDropAction(proposed);
        QApplication::sendEvent(port, &drop);
        dropped = drop.isAccepted();
        // The card list receives the action the numbered list settled on, as QDrag::exec() would
        // return it.
        return dropped ? drop.dropAction() : Qt::IgnoreAction;
    });
    const QModelIndex index = rowWithText(cards, text);
    if (!index.isValid()) {
        DraggableCardListView::setDragRunner({});
        ADD_FAILURE() << "no card " << text.toStdString();
        return false;
    }
    // The press lands on the named card, but what travels is the list's selection. Callers
    // therefore click the row, or several with Control, before they drag.
    QWidget* port = cards->viewport();
    const QPoint from = cards->visualRect(index).center();
    QTest::mousePress(port, Qt::LeftButton, {}, from);
    // A single jump might not count as a drag. The four moves end at offset (32, 16); even the
    // first one, (8, 4), has a Manhattan length of 12, above Qt's default start distance of 10
    // pixels.
    for (int step = 1; step <= 4; ++step) {
        const QPoint to = from + QPoint(8 * step, 4 * step);
        // The event states that the left button is held down, which is what tells a drag from a
        // pointer merely passing over the list.
        QMouseEvent moved(QEvent::MouseMove, to, port->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(port, &moved);
    }
    // Released at the place of the last move, offset (32, 16), so that the list does not keep a
    // pressed button into the next click.
    QTest::mouseRelease(port, Qt::LeftButton, {}, from + QPoint(32, 16));
    QApplication::processEvents();
    DraggableCardListView::setDragRunner({});
    return dropped;
}

// Each test starts from a new project with one space, three scenes in it, one set of three tags
// and a DALI interface. The application and its main window are shared by the tests, so SetUp puts
// the window back in place and TearDown removes what a test may have left behind.
class ConfigureInteractionTransformsGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Helpers and dialogs open and close during the tests; closing a last window must not end
        // the application that the next test still uses.
        app().setQuitOnLastWindowClosed(false);
        // On the screen whole, so that the pointer reaches every card (at scale 2 the
        // screen is smaller than the window the other tests use).
        const QRect room = window().screen()->availableGeometry();
        window().move(room.topLeft());
        // boundedTo takes the smaller value in each direction: a screen with 1920 x 1080 free
        // gives 1280 x 860, one with 960 x 540 gives 960 x 540.
        window().resize(QSize(1280, 860).boundedTo(room.size()));
        // A widget has the keyboard focus only while its window is active, and later checks ask
        // for hasFocus() on lists and spin boxes.
        ASSERT_TRUE(kit_test::showActive(&window()));
        ASSERT_TRUE(app().onNewProject());
        deliverPosted();
        QCoreApplication::processEvents();
        // Work left over from opening the project is run before anything is edited: the posted
        // events, then the calls queued in the state machine, then whatever those posted in turn.
        // Otherwise it could run in the middle of the edit below.
        ZelvoStateMachine::flushQueuedCalls(app().engine()->editingContext().stateMachine());
        deliverPosted();
        // The whole project is built in one edit context and committed once at the end, so that
        // nothing reacts to a half-built space or tag set.
        Archive::EditContext context;
        auto* space = new Space();
        space->userId = UserObjectId(7, QStringLiteral("Atrium"));
        addObject(SPACE, space);
        // Adds a static scene to the space. The location ties it to SPACE and gives each scene a
        // spot of its own, as x is ten times the id: Dawn at 40, Noon at 20, Dusk at 60.
        const auto addScene = [](Archive::ObjectId id, int32_t number, const char* name) {
            auto* scene = new Scene();
            scene->userId = UserObjectId(number, QString::fromLatin1(name));
            scene->type = Scene::Static;
            scene->location = SpaceLocation(SPACE, QPointF(10.0 * id, 10.0));
            addObject(id, scene);
            // The tracker keeps its own record of the scenes of a space, which the scene toggle's
            // check reads through scenesInSpace(), so it has to be told of a scene that is added
            // directly to the archive.
            UsageTracker::updateScene(*scene);
        };
        addScene(DAWN, 2, "Dawn");
        addScene(NOON, 1, "Noon");
        addScene(DUSK, 3, "Dusk");
        auto* set = new CustomTagSet();
        set->userObjectId = UserObjectId(4, QStringLiteral("Seasons"));
        // The set refers to its tags by id, so they can be listed before the Tag objects exist.
        // This order is the one the tag lists and the advance subset are expected to show.
        set->tags = {SPRING, SUMMER, AUTUMN};
        addObject<TagSet>(TAG_SET, set);
        UsageTracker::addTagSet(*set);
        const auto addTag = [](Archive::ObjectId id, int32_t number, const char* name) {
            auto* tag = new Tag();
            tag->userObjectId = UserObjectId(number, QString::fromLatin1(name));
            addObject(id, tag);
            // Records that the tag belongs to the set. Set and tags are entered from both sides,
            // the ids in the set and the use in the tracker, and the two must agree.
            UsageTracker::setTagValue(*tag, int32_t(TAG_SET));
        };
        addTag(SPRING, 1, "Spring");
        addTag(SUMMER, 2, "Summer");
        addTag(AUTUMN, 3, "Autumn");
        // A new project may come with its DALI interface already.
        if (!Archive::get<DaliInterface>(INTERFACE))
            addObject(INTERFACE, new DaliInterface());
        if (auto library = InteractionPropertyLibrary::forEdit())
            library->rebuild();
        // The property library has been rebuilt by now, after the space, the tag set and the
        // interface were added and inside the same context. An object added later needs another
        // rebuild, as the test with the empty space does.
        context.commit();
        deliverPosted();
    }

    void TearDown() override
    {
        // The runner is static and would outlive the test. Popovers are closed for the same
        // reason, as they would lie over the window of the next test.
        DraggableCardListView::setDragRunner({});
        PopoverWidget::closePopovers();
        if (app().project()) {
            // The mark is cleared before canCloseProject() is asked, so that the scenes and
            // bindings made by the test do not count as unsaved work.
            app().setProjectModified(false);
            app().canCloseProject();
        }
        deliverPosted();
    }

    // Opens the helper from the Control tab's Interactions card and runs the step inside its
    // event loop; the helper is closed afterwards whatever the step did.
    void runInHelper(const std::function<void(Helper&)>& step)
    {
        // Tab widget and Control page are found by object name, and each is asserted before use.
        // Renaming one of them in the interface stops every test here at this point.
        auto* tabs = window().findChild<ZelvoTabWidget*>(QStringLiteral("selectionContextTabWidget"));
        ASSERT_NE(tabs, nullptr);
        auto* control = window().findChild<ControlContextWidget*>(QStringLiteral("controlContextWidget"));
        ASSERT_NE(control, nullptr);
        QTabBar* bar = tabs->tabBar();
        // The index is asked of the tab widget, so the click still lands on the Control tab if the
        // tabs are put in another order.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tabs->indexOf(control)).center());
        QApplication::processEvents();
        CardButton* card = control->card(ControlContextWidget::InteractionsCard);
        // A step that stopped half-way leaves the helper open: it closes without asking.
        const auto closing = [&](Helper& helper) {
            // A step that went through has finished the helper from its list page, so the helper
            // is hidden by now and is left alone. In the other cases done() ends the helper's
            // event loop; without it the click on the card would not return and the test would
            // hang.
            step(helper);
            if (helper.isVisible())
                helper.done(QDialog::Rejected);
        };
        // The click comes back only when the helper closes, since the helper runs its own event
        // loop. The step is therefore handed over together with the click and is run once the
        // helper shows.
        EXPECT_TRUE(helper_gui_driver::driveWhenShown<Helper>([&] { click(card); }, closing))
            << "the helper opened and closed";
    }

    // A new binding between the two ends, then its transform card: the choice of transforms.
    static void startBinding(Helper& helper, const Key& source, const Key& target)
    {
        // The Add button is recognised by its default action and not by its text or place. If no
        // button carries that action nothing is clicked, and the check for the summary page below
        // fails.
        ObjectViewWidget* list = helper.listPage()->listView();
        for (auto* tool : list->findChildren<QToolButton*>())
            if (tool->defaultAction() == list->action(ObjectViewWidget::AddAction))
                click(tool);
        ASSERT_EQ(helper.currentPageId(), Helper::BindingSummaryPage);
        // The property pages are driven by the binding tests; here the ends are set directly.
        helper.editor()->setSource(source);
        // The source goes in before the target. The events processed next let the summary page
        // follow the editor, which the transform card must have done before it is checked for
        // being visible and enabled.
        helper.editor()->setSink(target);
        QApplication::processEvents();
        InteractionTransformCardButton* card = helper.summaryPage()->transformCard();
        ASSERT_TRUE(card->isVisible());
        ASSERT_TRUE(card->isEnabled());
        // Ends of different value types, such as a button and a level, cannot be joined without a
        // transform, so Finish has to wait for one. Where the types agree, as from the button to
        // the schedule, nothing is claimed about Finish.
        if (helper.editor()->sourceValueType() != helper.editor()->sinkValueType()) {
            EXPECT_FALSE(helper.finishButton()->isEnabled()) << "the ends differ in type";
        }
        click(card);
        // Being an ASSERT in a function of its own, this ends startBinding and not the calling
        // step. Steps that go on with the transform page look at HasFatalFailure() first.
        ASSERT_EQ(helper.currentPageId(), Helper::TransformPage);
    }

    static InteractionTransformPropertiesPage& propertiesPage(Helper& helper)
    {
        return *helper.transformPropertiesPage();
    }

    // A snapshot taken before a binding is made. storedTransform compares the archive with it
    // later, so bindings from earlier rounds in the same project do not get in the way.
    static std::set<Archive::ObjectId> bindingIds()
    {
        std::set<Archive::ObjectId> ids;
        for (auto it = Archive::iterate<InteractionBinding>(); it.advance();)
            ids.insert(it.current().objectId());
        return ids;
    }

    // The transform of the one binding stored since the ids were taken, between the two ends.
    static std::shared_ptr<const InteractionTransformDefinition>
    storedTransform(const std::set<Archive::ObjectId>& before, const Key& source, const Key& target)
    {
        // Stays null when the new binding has other ends or carries no transform, and the callers
        // assert on that. In the third round of the big test, for example, two ids are in the
        // snapshot and three bindings in the archive, which leaves one to be examined.
        std::shared_ptr<const InteractionTransformDefinition> found;
        int added = 0;
        for (auto it = Archive::iterate<InteractionBinding>(); it.advance();) {
            if (before.count(it.current().objectId()))
                continue;
            ++added;
            if (it->sourceKey() == source && it->targetKey() == target)
                found = it->transform();
        }
        // Counts new bindings whatever their ends are, so a binding stored twice, or an extra one
        // between other properties, fails here even if the wanted one was found.
        EXPECT_EQ(added, 1);
        return found;
    }
};

// One round of the big test. The row is the name clicked on the choice page and the title is what
// the properties page must then show. The edit function works the widgets while that page is open;
// the check function receives the definition read back from the archive, after the binding was
// stored. The picture name also labels the failures of the round.
struct TransformCase
{
    const char* picture;
    QString row;
    Key source;
    Key target;
    int32_t typeNumber;
    QString title;
    std::function<void(Helper&, InteractionTransformPropertiesWidget&)> edit;
    std::function<void(const InteractionTransformDefinition&)> check;
};

// A reference cast throws std::bad_cast when the widget is of another kind, so the edit functions
// need no null check. The overload below does the same for stored definitions; the argument's type
// picks between the two.
template <class W>
W& as(InteractionTransformPropertiesWidget& widget)
{
    return dynamic_cast<W&>(widget);
}

template <class D>
const D& as(const InteractionTransformDefinition& definition)
{
    return dynamic_cast<const D&>(definition);
}

// A name on the choice page is unique only for a given pair of ends: "Toggle" means a level, scene
// or tag toggle depending on the target, and "Advance" and "Mapping" each occur for scenes and for
// tags. The type number in each case tells which one is meant. The lambdas capture nothing, and an
// ASSERT in one ends that lambda alone.
std::vector<TransformCase> transformCases()
{
    using W = InteractionTransformPropertiesWidget;
    using Def = InteractionTransformDefinition;
    return {
        {"transform_flip", "Flip", pushButton(), suppressSchedule(), FlipBoolTransformDefinition::TYPE_NUMBER,
         "Edit the Flip properties",
         [](Helper&, W& w) {
             // The segments carry the stored values: 0 is "On", the one set at the start, 1 is
             // "Off" and 2 is "Any". The check after storing therefore expects 2.
             auto& flip = as<FlipBoolTransformWidget>(w);
             EXPECT_EQ(flip.triggerControl()->currentIndex(), flip.triggerControl()->findData(0)) << "On";
             clickSegment(flip.triggerControl(), segmentWithText(flip.triggerControl(), "Any"));
         },
         [](const Def& d) { EXPECT_EQ(as<FlipBoolTransformDefinition>(d).triggerValue, 2); }},
        {"transform_level_toggle", "Toggle", pushButton(), intensity(), FractionPairTransformDefinition::TYPE_NUMBER,
         "Edit the Toggle properties",
         [](Helper&, W& w) {
             // Side 0 is the level for the input off, side 1 the one for the input on. Mode 1 sets
             // a level and mode 0 means no change; the transform starts as a switch between 0 and
             // 100 percent.
             auto& pair = as<FractionPairTransformWidget>(w);
             EXPECT_EQ(pair.modeControl(0)->currentIndex(), 1);
             EXPECT_EQ(pair.levelSpinBox(0)->text(), QStringLiteral("0.00%"));
             EXPECT_EQ(pair.levelSpinBox(1)->text(), QStringLiteral("100.00%"));
             clickSegment(pair.modeControl(0), 0);
             // Switching a side to no change also empties its box, so no level stands there that
             // would not be applied.
             EXPECT_FALSE(pair.levelSpinBox(0)->isEnabled());
             EXPECT_TRUE(pair.levelSpinBox(0)->text().isEmpty()) << "no number, no unit";
             typeInto(pair.levelSpinBox(1), QStringLiteral("40"));
         },
         [](const Def& d) {
             // The boxes show percent while the definition holds fractions, so 40 typed is 0.4
             // stored. The off side holds the NO_CHANGE marker and not the 0 it showed at first,
             // which is why it is compared exactly.
             const auto& pair = as<FractionPairTransformDefinition>(d);
             EXPECT_EQ(pair.offLevel, FractionPairTransformDefinition::NO_CHANGE);
             EXPECT_DOUBLE_EQ(pair.onLevel, 0.4);
         }},
        {"transform_raise_lower", "Raise/Lower", pushButton(), intensity(),
         FractionRaiseLowerTransformDefinition::TYPE_NUMBER, "Edit the Raise/Lower properties",
         [](Helper&, W& w) { typeInto(as<FractionRaiseLowerTransformWidget>(w).stepSpinBox(), QStringLiteral("-25")); },
         [](const Def& d) { EXPECT_DOUBLE_EQ(as<FractionRaiseLowerTransformDefinition>(d).step, -0.25); }},
        {"transform_threshold", "Threshold", intensity(), suppressSchedule(),
         FractionThresholdTransformDefinition::TYPE_NUMBER, "Edit the Threshold properties",
         [](Helper&, W& w) {
             auto& threshold = as<FractionThresholdTransformWidget>(w);
             EXPECT_EQ(threshold.thresholdSpinBox()->text(), QStringLiteral("50.00%"));
             EXPECT_EQ(threshold.sideControl()->currentData(), QVariant(true));
             // Both settings are moved off their starting values, 50 percent and on above, so the
             // check cannot pass on defaults: 30 typed gives 0.3, and the segment carrying false
             // gives onAbove false.
             typeInto(threshold.thresholdSpinBox(), QStringLiteral("30"));
             clickSegment(threshold.sideControl(), threshold.sideControl()->findData(false));
         },
         [](const Def& d) {
             const auto& threshold = as<FractionThresholdTransformDefinition>(d);
             EXPECT_DOUBLE_EQ(threshold.threshold, 0.3);
             EXPECT_FALSE(threshold.onAbove);
         }},
        {"transform_scene_advance", "Advance", pushButton(), activeScene(), SceneAdvanceTransformDefinition::TYPE_NUMBER,
         "Edit the Advance properties",
         [](Helper&, W& w) {
             auto& advance = as<SceneAdvanceTransformWidget>(w);
             EXPECT_EQ(advance.contentControl()->segments()[0].text, QStringLiteral("All scenes in Atrium"));
             EXPECT_EQ(advance.contentControl()->currentIndex(), 0);
             // The cards for picking scenes stay hidden until the content is custom. For scenes
             // that is segment 2; the tag variant further down has it at segment 1.
             EXPECT_FALSE(advance.subsetWidget()->isVisible());
             clickSegment(advance.modeControl(), 1);
             clickSegment(advance.contentControl(), 2);
             ASSERT_TRUE(advance.subsetWidget()->isVisible());
             picture(QStringLiteral("transform_scene_advance_custom"));
             // Noon (1), Dawn (2), Dusk (3) by number; Noon leaves through its card's action.
             const QList<ObjectCard*> chosen = advance.subsetWidget()->chosenCards();
             // A custom subset begins with all the scenes of the space and is cut down from there.
             // The size is asserted because the cards are indexed next.
             ASSERT_EQ(chosen.size(), 3);
             EXPECT_EQ(chosen[0]->objectId(), NOON);
             EXPECT_EQ(chosen[1]->objectId(), DAWN);
             // The card offers its action while the pointer is over it.
             QTest::mouseMove(chosen[0], chosen[0]->rect().center());
             QApplication::processEvents();
             if (chosen[0]->underMouse()) {
                 // The card shows its action only while hovered, so the style is asked for the
                 // button's place after the pointer has arrived and not before.
                 const QPoint onAction = actionCentre(chosen[0]->filledCardStyle(), chosen[0]->size(), 0);
                 ASSERT_FALSE(onAction.isNull());
                 QTest::mouseMove(chosen[0], onAction);
                 QTest::mouseClick(chosen[0], Qt::LeftButton, {}, onAction);
             } else {
                 // With a scale factor the offscreen platform does not track the pointer's
                 // enter, so the hover-only button is pressed through the card's handler.
                 chosen[0]->triggerCardAction(0);
             }
             QApplication::processEvents();
         },
         [](const Def& d) {
             const auto& advance = as<SceneAdvanceTransformDefinition>(d);
             EXPECT_EQ(advance.mode, 1);
             EXPECT_EQ(advance.content, 2);
             // Noon was taken out, and the two scenes left keep their order.
             EXPECT_EQ(advance.ids, (std::vector<uint32_t>{DAWN, DUSK}));
         }},
        {"transform_scene_match", "Scene match", activeScene(), suppressSchedule(),
         SceneEqualityTransformDefinition::TYPE_NUMBER, "Edit the Scene match properties",
         [](Helper&, W& w) {
             auto& match = as<SceneEqualityTransformWidget>(w);
             // Nothing is chosen at the start, so the Dusk found after storing can only come from
             // the choice made here.
             EXPECT_EQ(match.sceneCombo()->currentIndex(), -1);
             helper_gui_driver::chooseByKeyboard(match.sceneCombo(), QStringLiteral("Dusk"));
         },
         [](const Def& d) { EXPECT_EQ(as<SceneEqualityTransformDefinition>(d).id, DUSK); }},
        {"transform_scene_mapping", "Mapping", daliScene(), activeScene(), SceneLookupTransformDefinition::TYPE_NUMBER,
         "Edit scene mapping",
         [](Helper&, W& w) {
             auto& mapping = as<SceneLookupTransformWidget>(w);
             ASSERT_EQ(mapping.numberedList()->model()->rowCount(), 16) << "one slot per DALI scene";
             EXPECT_EQ(mapping.numberedList()->model()->index(3, 0).data().toString(), QString());
             // This click selects the card; the drag carries the selection.
             clickRow(mapping.cardList(), QStringLiteral("Dawn"));
             QString format;
             EXPECT_TRUE(dragCards(mapping.cardList(), QStringLiteral("Dawn"), mapping.numberedList(), 3,
                                   QStringLiteral("transform_scene_mapping_drag"), &format));
             EXPECT_EQ(format, QStringLiteral("application/x-com-orvanecontrols-sceneids"));
             EXPECT_EQ(mapping.numberedList()->model()->index(3, 0).data().toString(), QStringLiteral("Dawn"));
             // Two cards onto the last slot: they fill the last two.
             clickRow(mapping.cardList(), QStringLiteral("Noon"));
             // Control adds Dusk to the selected Noon, and the drag then starts on Dusk. Two cards
             // dropped at slot 15 would need slots 15 and 16, one more than there is, so the pair
             // moves up and takes 14 and 15.
             clickRow(mapping.cardList(), QStringLiteral("Dusk"), Qt::ControlModifier);
             EXPECT_TRUE(dragCards(mapping.cardList(), QStringLiteral("Dusk"), mapping.numberedList(), 15,
                                   QStringLiteral("transform_scene_mapping_drag_two"), &format));
         },
         [](const Def& d) {
             const auto& ids = as<SceneLookupTransformDefinition>(d).ids;
             // Asserted and not merely expected, as the lines below index up to 15.
             ASSERT_EQ(ids.size(), 16u);
             EXPECT_EQ(ids[3], DAWN);
             EXPECT_EQ(ids[14], NOON) << "in list order";
             EXPECT_EQ(ids[15], DUSK);
             // A slot that received no card holds the invalid id, so the list keeps its full
             // length and a slot's position stays equal to the DALI scene number.
             EXPECT_EQ(ids[0], Archive::INVALID_OBJECT);
         }},
        {"transform_scene_number", "Number", activeScene(), daliScene(), SceneNumberTransformDefinition::TYPE_NUMBER,
         "Edit the Number properties",
         [](Helper&, W& w) {
             auto& numbers = as<SceneNumberTransformWidget>(w);
             EXPECT_FALSE(numbers.editAction()->isEnabled());
             EXPECT_EQ(numbers.dialog()->spinBox()->maximum(), 15) << "DALI scenes 0 to 15";
             clickRow(numbers.list(), QStringLiteral("Noon"));
             EXPECT_TRUE(numbers.editAction()->isEnabled());
             // A digit typed on the list opens the dialog with that digit already in the field.
             // The 2 typed next goes to the spin box and makes 12, not 2.
             QTest::keyClick(numbers.list(), Qt::Key_1);
             ASSERT_TRUE(numbers.dialog()->isVisible());
             EXPECT_EQ(numbers.dialog()->header()->subtitleLabel()->text(), QStringLiteral("Assign a number to Noon."));
             QTest::keyClick(numbers.dialog()->spinBox(), Qt::Key_2);
             EXPECT_EQ(numbers.dialog()->spinBox()->text(), QStringLiteral("12"));
             picture(QStringLiteral("transform_scene_number_dialog"));
             QTest::keyClick(numbers.dialog()->spinBox(), Qt::Key_Return);
             QApplication::processEvents();
             EXPECT_FALSE(numbers.dialog()->isVisible());
             // The focus has to return to the list, since a user goes on there with digits, Return
             // and Delete.
             EXPECT_TRUE(numbers.list()->hasFocus());
             // Two rows, one numbered: Edit opens an empty field with the plural text, and
             // Ok on it keeps the dialog open; Cancel changes nothing.
             clickRow(numbers.list(), QStringLiteral("Dusk"), Qt::ControlModifier);
             numbers.editAction()->trigger();
             ASSERT_TRUE(numbers.dialog()->isVisible());
             EXPECT_TRUE(numbers.dialog()->spinBox()->text().isEmpty());
             EXPECT_EQ(numbers.dialog()->header()->subtitleLabel()->text(),
                       QStringLiteral("Assign a number to the selected scenes."));
             // An empty field leaves Ok enabled but assigns nothing: the dialog stays and the
             // focus goes back to the field. A number out of range, tried below, disables Ok
             // instead.
             click(numbers.dialog()->buttons()->button(QDialogButtonBox::Ok));
             EXPECT_TRUE(numbers.dialog()->isVisible()) << "no number yet";
             EXPECT_TRUE(numbers.dialog()->spinBox()->hasFocus());
             click(numbers.dialog()->buttons()->button(QDialogButtonBox::Cancel));
             EXPECT_FALSE(numbers.dialog()->isVisible());
             // An empty variant means that the row has no number, as opposed to a row numbered 0,
             // which is a valid DALI scene.
             EXPECT_EQ(rowWithText(numbers.list(), QStringLiteral("Dusk")).data(SceneNumberProxyModel::ValueRole),
                       QVariant());
             // Dusk alone gets 16, beyond the range: the field keeps the 16 as typed, says which
             // numbers there are, and neither Return nor Ok assigns a number; the 15 typed
             // right is assigned.
             clickRow(numbers.list(), QStringLiteral("Dusk"));
             QTest::keyClick(numbers.list(), Qt::Key_Return);
             ASSERT_TRUE(numbers.dialog()->isVisible());
             QTest::keyClicks(numbers.dialog()->spinBox(), QStringLiteral("16"));
             EXPECT_EQ(numbers.dialog()->spinBox()->text(), QStringLiteral("16"));
             EXPECT_TRUE(numbers.dialog()->refusalLabel()->isVisible());
             EXPECT_EQ(numbers.dialog()->refusalLabel()->text(), QStringLiteral("Type a number from 0 to 15."));
             EXPECT_TRUE(helper_gui_driver::noteShownUnder(numbers.dialog()->spinBox(), numbers.dialog()->refusalLabel()));
             QPushButton* ok = numbers.dialog()->buttons()->button(QDialogButtonBox::Ok);
             // The tool tip repeats the note under the field, so the reason can also be read at
             // the button that is off.
             EXPECT_FALSE(ok->isEnabled());
             EXPECT_EQ(ok->toolTip(), numbers.dialog()->refusalLabel()->text());
             picture(QStringLiteral("transform_scene_number_refused"));
             QTest::keyClick(numbers.dialog()->spinBox(), Qt::Key_Return);
             // Sent with QTest directly, because the click() helper asserts that its target is
             // enabled and would end the step here, whereas this click is meant to have no effect.
             QTest::mouseClick(ok, Qt::LeftButton);
             QApplication::processEvents();
             EXPECT_TRUE(numbers.dialog()->isVisible());
             EXPECT_FALSE(rowWithText(numbers.list(), QStringLiteral("Dusk")).data(SceneNumberProxyModel::ValueRole).isValid());
             EXPECT_EQ(numbers.dialog()->spinBox()->text(), QStringLiteral("16"));
             // Backspace turns 16 into 1 and the 5 makes it 15, the highest number allowed. The
             // note must go and Ok come back without the dialog being reopened.
             QTest::keyClick(numbers.dialog()->spinBox(), Qt::Key_Backspace);
             QTest::keyClick(numbers.dialog()->spinBox(), Qt::Key_5);
             EXPECT_FALSE(numbers.dialog()->refusalLabel()->isVisible());
             EXPECT_TRUE(ok->isEnabled());
             QTest::keyClick(numbers.dialog()->spinBox(), Qt::Key_Return);
             QApplication::processEvents();
             EXPECT_FALSE(numbers.dialog()->isVisible());
             EXPECT_EQ(rowWithText(numbers.list(), QStringLiteral("Dusk")).data(SceneNumberProxyModel::ValueRole), QVariant(15));
             // Delete takes Dusk's number away again.
             QTest::keyClick(numbers.list(), Qt::Key_Delete);
             picture(QStringLiteral("transform_scene_number_list"));
         },
         [](const Def& d) {
             const auto& numbers = as<SceneNumberTransformDefinition>(d);
             // Dusk held 15 until Delete removed it, so Noon's 12 is the only entry left. A scene
             // without a number is absent from the map and not stored with a placeholder.
             EXPECT_EQ(numbers.numbers, (std::map<uint32_t, int32_t>{{NOON, 12}}));
             EXPECT_EQ(numbers.low, 0);
             EXPECT_EQ(numbers.high, 15);
         }},
        {"transform_scene_toggle", "Toggle", pushButton(), activeScene(), ScenePairTransformDefinition::TYPE_NUMBER,
         "Edit the Toggle properties",
         [](Helper&, W& w) {
             auto& pair = as<ScenePairTransformWidget>(w);
             // The scene toggle starts with no change on both sides, unlike the level toggle,
             // which starts with levels.
             EXPECT_EQ(pair.modeControl(0)->currentIndex(), 0);
             EXPECT_FALSE(pair.objectCombo(0)->isEnabled());
             clickSegment(pair.modeControl(0), 1);
             EXPECT_TRUE(pair.objectCombo(0)->isEnabled());
             clickSegment(pair.modeControl(1), 1);
             helper_gui_driver::chooseByKeyboard(pair.objectCombo(1), QStringLiteral("Dusk"));
         },
         [](const Def& d) {
             const auto& pair = as<ScenePairTransformDefinition>(d);
             // No scene was picked for the off side. Switching it to the scene mode selects the
             // first entry of its combo, and that entry is what gets stored.
             EXPECT_EQ(pair.offId, UsageTracker::scenesInSpace(SPACE).find_first()) << "the first scene listed";
             EXPECT_EQ(pair.onId, DUSK);
         }},
        {"transform_tag_advance", "Advance", pushButton(), activeTag(), TagAdvanceTransformDefinition::TYPE_NUMBER,
         "Edit the Advance properties",
         [](Helper&, W& w) {
             auto& advance = as<TagAdvanceTransformWidget>(w);
             EXPECT_EQ(advance.contentControl()->segments()[0].text, QStringLiteral("All tags in Seasons"));
             clickSegment(advance.contentControl(), 1);
             ASSERT_TRUE(advance.subsetWidget()->isVisible());
             // As with scenes, the custom subset starts with everything, here in the order of the
             // set and not by id.
             EXPECT_EQ(advance.subset().subset(), (std::vector<Archive::ObjectId>{SPRING, SUMMER, AUTUMN}));
             picture(QStringLiteral("transform_tag_advance_custom"));
         },
         [](const Def& d) {
             const auto& advance = as<TagAdvanceTransformDefinition>(d);
             EXPECT_EQ(advance.content, 1);
             // The mode was not touched and must be stored as it was at the start, 0.
             EXPECT_EQ(advance.mode, 0);
             EXPECT_EQ(advance.ids, (std::vector<uint32_t>{SPRING, SUMMER, AUTUMN}));
         }},
        {"transform_tag_match", "Matches", activeTag(), suppressSchedule(), TagEqualityTransformDefinition::TYPE_NUMBER,
         "Edit the Matches properties",
         [](Helper&, W& w) { helper_gui_driver::chooseByKeyboard(as<TagEqualityTransformWidget>(w).tagCombo(), QStringLiteral("Summer")); },
         [](const Def& d) { EXPECT_EQ(as<TagEqualityTransformDefinition>(d).id, SUMMER); }},
        {"transform_tag_level", "Level", activeTag(), intensity(), TagFractionTransformDefinition::TYPE_NUMBER,
         "Edit the Level properties",
         [](Helper&, W& w) {
             auto& levels = as<TagFractionTransformWidget>(w);
             EXPECT_EQ(rowTexts(levels.list()), (QStringList{"Spring", "Summer", "Autumn"}));
             clickRow(levels.list(), QStringLiteral("Summer"));
             clickRow(levels.list(), QStringLiteral("Autumn"), Qt::ControlModifier);
             // One digit on a selection of two rows opens the dialog for both, with the field at
             // 5.00%. Ok then assigns 0.05 to Summer and to Autumn.
             QTest::keyClick(levels.list(), Qt::Key_5);
             ASSERT_TRUE(levels.dialog()->isVisible());
             EXPECT_EQ(levels.dialog()->spinBox()->text(), QStringLiteral("5.00%"));
             EXPECT_EQ(levels.dialog()->header()->subtitleLabel()->text(),
                       QStringLiteral("Assign a level to the selected tags."));
             picture(QStringLiteral("transform_tag_level_dialog"));
             click(levels.dialog()->buttons()->button(QDialogButtonBox::Ok));
             EXPECT_FALSE(levels.dialog()->isVisible());
             // Spring gets 37.5 % through a double click.
             const QModelIndex spring = rowWithText(levels.list(), QStringLiteral("Spring"));
             // Selects Spring alone first. Summer and Autumn are still selected from before, and
             // the level entered next must not reach them.
             clickRow(levels.list(), QStringLiteral("Spring"));
             QTest::mouseDClick(levels.list()->viewport(), Qt::LeftButton, {}, levels.list()->visualRect(spring).center());
             ASSERT_TRUE(levels.dialog()->isVisible());
             // The Tab at the end of typeInto makes the box take 37.5 before Ok is clicked; it is
             // stored as 0.375.
             typeInto(levels.dialog()->spinBox(), QStringLiteral("37.5"));
             click(levels.dialog()->buttons()->button(QDialogButtonBox::Ok));
             picture(QStringLiteral("transform_tag_level_list"));
         },
         [](const Def& d) {
             const auto& levels = as<TagFractionTransformDefinition>(d).levels;
             EXPECT_EQ(levels, (std::map<uint32_t, double>{{SPRING, 0.375}, {SUMMER, 0.05}, {AUTUMN, 0.05}}));
         }},
        {"transform_tag_mapping", "Mapping", daliScene(), activeTag(), TagLookupTransformDefinition::TYPE_NUMBER,
         "Edit tag mapping",
         [](Helper&, W& w) {
             auto& mapping = as<TagLookupTransformWidget>(w);
             EXPECT_EQ(rowTexts(mapping.cardList()), (QStringList{"Spring", "Summer", "Autumn"}));
             clickRow(mapping.cardList(), QStringLiteral("Autumn"));
             QString format;
             EXPECT_TRUE(dragCards(mapping.cardList(), QStringLiteral("Autumn"), mapping.numberedList(), 2,
                                   QStringLiteral("transform_tag_mapping_drag"), &format));
             EXPECT_EQ(format, QStringLiteral("application/x-com-orvanecontrols-tagids"));
         },
         [](const Def& d) {
             const auto& ids = as<TagLookupTransformDefinition>(d).ids;
             ASSERT_EQ(ids.size(), 16u);
             // Only the slot that was dropped on is checked. The other slots follow the same rule
             // as in the scene mapping.
             EXPECT_EQ(ids[2], AUTUMN);
         }},
        {"transform_tag_toggle", "Toggle", pushButton(), activeTag(), TagPairTransformDefinition::TYPE_NUMBER,
         "Edit the Toggle properties",
         [](Helper&, W& w) {
             auto& pair = as<TagPairTransformWidget>(w);
             clickSegment(pair.modeControl(1), 1);
             // Switching the side on is enough to choose a tag: the combo goes to Spring, which is
             // first in the set although Summer has the lower id.
             EXPECT_EQ(pair.objectCombo(1)->currentText(), QStringLiteral("Spring")) << "the set's first tag";
         },
         [](const Def& d) {
             const auto& pair = as<TagPairTransformDefinition>(d);
             EXPECT_EQ(pair.offId, Archive::INVALID_OBJECT);
             EXPECT_EQ(pair.onId, SPRING);
         }},
    };
}

// All the cases run in a single helper session, one binding after the other, so the list page must
// also be fit for another round after each binding. Every round goes from the list through
// summary, choice and properties and back, and reads its binding from the archive before the next
// one starts.
TEST_F(ConfigureInteractionTransformsGuiTest, EveryTransformIsChosenEditedAndStoredWithItsBinding)
{
    const std::vector<TransformCase> cases = transformCases();
    runInHelper([&](Helper& helper) {
        for (const TransformCase& c : cases) {
            SCOPED_TRACE(c.picture);
            // Taken anew in each round, because the bindings of the earlier cases stay in the
            // project and some share an end with this one.
            const std::set<Archive::ObjectId> before = bindingIds();
            startBinding(helper, c.source, c.target);
            // startBinding returns early after a failed ASSERT, and the helper is then on an
            // unexpected page. Leaving the step here lets runInHelper close it, instead of letting
            // the remaining cases fail one after the other.
            if (::testing::Test::HasFatalFailure())
                return;
            // For a button into the active scene the complete choice is checked, so a transform
            // offered wrongly shows up, and not just one that is missing. The scene advance and
            // scene toggle cases both come through here.
            if (c.source == pushButton() && c.target == activeScene()) {
                EXPECT_EQ(rowTexts(helper.transformPage()->view()), (QStringList{"Advance", "Toggle"}));
                picture(QStringLiteral("transform_choice"));
            }
            const QModelIndex row = rowWithText(helper.transformPage()->view(), c.row);
            ASSERT_TRUE(row.isValid()) << c.row.toStdString();
            clickRow(helper.transformPage()->view(), c.row);
            ASSERT_EQ(helper.currentPageId(), Helper::TransformPropertiesPage);
            InteractionTransformPropertiesPage& page = propertiesPage(helper);
            EXPECT_EQ(page.title()->text(), c.title);
            ASSERT_NE(page.currentWidget(), nullptr);
            ASSERT_TRUE(page.currentWidget()->isVisible());
            c.edit(helper, *page.currentWidget());
            if (::testing::Test::HasFatalFailure())
                return;
            picture(QString::fromLatin1(c.picture));
            // Finish has a different effect on each page. Here it puts the edited transform into
            // the binding and returns to the summary; the second Finish stores the binding and
            // returns to the list; the one after the loop closes the helper.
            click(helper.finishButton());
            ASSERT_EQ(helper.currentPageId(), Helper::BindingSummaryPage);
            ASSERT_TRUE(helper.finishButton()->isEnabled());
            click(helper.finishButton());
            ASSERT_EQ(helper.currentPageId(), Helper::BindingsListPage);
            // The binding can be read from the archive while the helper is still open on its list
            // page; storing does not wait for the helper to close.
            const auto stored = storedTransform(before, c.source, c.target);
            ASSERT_TRUE(stored) << "the binding is stored with its transform";
            EXPECT_EQ(stored->typeNumber(), c.typeNumber);
            c.check(*stored);
        }
        click(helper.finishButton());
    });
}

TEST_F(ConfigureInteractionTransformsGuiTest, CancelOnThePropertiesPageKeepsTheTransformAsItWas)
{
    runInHelper([&](Helper& helper) {
        startBinding(helper, pushButton(), suppressSchedule());
        clickRow(helper.transformPage()->view(), QStringLiteral("Flip"));
        ASSERT_EQ(helper.currentPageId(), Helper::TransformPropertiesPage);
        auto* flip = dynamic_cast<FlipBoolTransformWidget*>(propertiesPage(helper).currentWidget());
        ASSERT_NE(flip, nullptr);
        clickSegment(flip->triggerControl(), segmentWithText(flip->triggerControl(), QStringLiteral("Off")));
        click(helper.cancelButton());
        ASSERT_EQ(helper.currentPageId(), Helper::BindingSummaryPage);
        // Choosing the row has already given the binding a Flip transform, and the properties page
        // edits a copy of it. After Cancel the binding must therefore still have a transform, with
        // the value from before the edit: 0 for "On" and not the 1 of "Off".
        auto kept = std::dynamic_pointer_cast<const FlipBoolTransformDefinition>(helper.editor()->binding().transform());
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->triggerValue, 0) << "the trigger chosen before Cancel is dropped";
        // The copy being edited is dropped on Cancel, so it cannot slip into the binding with a
        // later Finish.
        EXPECT_FALSE(helper.editor()->pendingTransform());

        // Opened again through the card's edit action: a fresh copy shows the stored value,
        // and Finish applies the change, which the card then summarises.
        InteractionTransformCardButton* card = helper.summaryPage()->transformCard();
        // The transform card reacts according to where it is hit: elsewhere a click leads to the
        // choice of transforms, while its edit action goes straight to the properties of the
        // present one.
        const QPoint onEdit =
            actionCentre(card->filledCardStyle(), card->size(), InteractionTransformCardButton::EditAction);
        ASSERT_FALSE(onEdit.isNull());
        QTest::mouseClick(card, Qt::LeftButton, {}, onEdit);
        QApplication::processEvents();
        ASSERT_EQ(helper.currentPageId(), Helper::TransformPropertiesPage);
        // The page reuses the widget from the first visit, so the pointer taken above is still
        // good. That also makes this check necessary: the control last stood at "Off" and has to
        // be set back to the stored 0.
        EXPECT_EQ(flip->triggerControl()->currentData(), QVariant(0));
        clickSegment(flip->triggerControl(), segmentWithText(flip->triggerControl(), QStringLiteral("Off")));
        click(helper.finishButton());
        ASSERT_EQ(helper.currentPageId(), Helper::BindingSummaryPage);
        kept = std::dynamic_pointer_cast<const FlipBoolTransformDefinition>(helper.editor()->binding().transform());
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->triggerValue, 1);
        picture(QStringLiteral("transform_summary_after_edit"));
    });
}

// A level, step or threshold box emptied (or left at a lone minus) stood in the field while
// Finish stored the level behind it; a digit that took it past its range vanished
// unremarked, and Finish stored what was left. The box keeps what was typed, under it the
// page says which numbers it takes, Finish waits and Return goes nowhere; the number typed
// next is the one stored. A level switched to "No change"
// shows none and is never refused.
TEST_F(ConfigureInteractionTransformsGuiTest, APercentOutOfRangeIsRefusedWhereItIsTyped)
{
    using W = InteractionTransformPropertiesWidget;
    using Def = InteractionTransformDefinition;
    using Box = std::function<QDoubleSpinBox*(W&)>;
    using Note = std::function<QLabel*(W&)>;
    // The three widgets name their boxes and notes differently. These small functions bring them
    // to one signature, so that the table below can treat a level, a step and a threshold alike.
    const auto onLevel = [](W& w) { return as<FractionPairTransformWidget>(w).levelSpinBox(1); };
    const auto onNote = [](W& w) { return as<FractionPairTransformWidget>(w).levelRefusal(1); };
    const auto step = [](W& w) { return as<FractionRaiseLowerTransformWidget>(w).stepSpinBox(); };
    const auto stepNote = [](W& w) { return as<FractionRaiseLowerTransformWidget>(w).stepRefusal(); };
    const auto threshold = [](W& w) { return as<FractionThresholdTransformWidget>(w).thresholdSpinBox(); };
    const auto thresholdNote = [](W& w) { return as<FractionThresholdTransformWidget>(w).thresholdRefusal(); };
    const auto onLevelOf = [](const Def& d) { return as<FractionPairTransformDefinition>(d).onLevel; };
    const auto stepOf = [](const Def& d) { return as<FractionRaiseLowerTransformDefinition>(d).step; };
    const auto thresholdOf = [](const Def& d) { return as<FractionThresholdTransformDefinition>(d).threshold; };
    const char* const level = "A level is a number from 0 to 100 percent.";
    const char* const stepWhy = "A step is a number from -100 to 100 percent.";
    const char* const thresholdWhy = "A threshold is a number from 0 to 100 percent.";
    // One row per box and faulty input. The typed text is what the keyboard sends, and the shown
    // text is what must then stand in the box with its percent sign: nothing typed leaves "%", a
    // lone minus "-%". The last function reads the matching value from the stored definition, as a
    // fraction.
    const struct
    {
        const char* transform;
        Key source;
        Key target;
        Box box;
        Note note;
        const char* typed;
        const char* shown;
        const char* why;
        std::function<double(const Def&)> stored;
    } rows[] = {
        {"Toggle", pushButton(), intensity(), onLevel, onNote, "", "%", level, onLevelOf},
        {"Raise/Lower", pushButton(), intensity(), step, stepNote, "", "%", stepWhy, stepOf},
        {"Raise/Lower", pushButton(), intensity(), step, stepNote, "-", "-%", stepWhy, stepOf},
        {"Threshold", intensity(), suppressSchedule(), threshold, thresholdNote, "101", "101%", thresholdWhy, thresholdOf},
    };
    runInHelper([&](Helper& helper) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.transform) + " \"" + row.typed + "\"");
            const std::set<Archive::ObjectId> before = bindingIds();
            startBinding(helper, row.source, row.target);
            if (::testing::Test::HasFatalFailure())
                return;
            clickRow(helper.transformPage()->view(), QString::fromLatin1(row.transform));
            ASSERT_EQ(helper.currentPageId(), Helper::TransformPropertiesPage);
            InteractionTransformPropertiesWidget& widget = *propertiesPage(helper).currentWidget();
            QDoubleSpinBox* box = row.box(widget);
            QLabel* note = row.note(widget);
            // True for the Toggle row alone. Its off side is emptied in a permitted way before the
            // on side is emptied in a faulty one, which shows that an empty box is refused only
            // while its side is to set a level.
            if (auto* pair = dynamic_cast<FractionPairTransformWidget*>(&widget)) {
                // The off level switched to "No change": an empty box, and no refusal.
                clickSegment(pair->modeControl(0), 0);
                EXPECT_TRUE(pair->levelSpinBox(0)->text().isEmpty());
                EXPECT_FALSE(pair->levelRefusal(0)->isVisible());
                EXPECT_TRUE(helper.finishButton()->isEnabled());
            }
            // The macro is needed because a failed ASSERT inside retypeBox would end just that
            // function, and the checks below would then run on a box that was not retyped.
            ASSERT_NO_FATAL_FAILURE(helper_gui_driver::retypeBox(box, QString::fromLatin1(row.typed)));
            EXPECT_EQ(box->text(), QString::fromLatin1(row.shown));
            EXPECT_TRUE(note->isVisible());
            EXPECT_EQ(note->text(), QString::fromLatin1(row.why));
            EXPECT_TRUE(helper_gui_driver::noteShownUnder(box, note));
            EXPECT_FALSE(helper.finishButton()->isEnabled());
            EXPECT_EQ(helper.finishButton()->toolTip(), QString::fromLatin1(row.why));
            picture(QStringLiteral("transform_percent_refused_%1").arg(box->objectName()));
            QTest::keyClick(box, Qt::Key_Return);
            // Return in the box and a plain mouse click on the disabled button are both tried, as
            // either could take the page forward. click() is not used, since it fails on a button
            // that is off.
            QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_EQ(helper.currentPageId(), Helper::TransformPropertiesPage);
            EXPECT_EQ(box->text(), QString::fromLatin1(row.shown));
            // 12 lies within all three ranges, so one correction fits every row. It must clear the
            // note, free Finish and be stored as 0.12.
            ASSERT_NO_FATAL_FAILURE(helper_gui_driver::retypeBox(box, QStringLiteral("12")));
            EXPECT_FALSE(note->isVisible());
            click(helper.finishButton());
            ASSERT_EQ(helper.currentPageId(), Helper::BindingSummaryPage);
            click(helper.finishButton());
            ASSERT_EQ(helper.currentPageId(), Helper::BindingsListPage);
            const auto stored = storedTransform(before, row.source, row.target);
            ASSERT_TRUE(stored);
            EXPECT_DOUBLE_EQ(row.stored(*stored), 0.12) << "the number typed last";
        }
        click(helper.finishButton());
    });
}

// A toggle into a space without scenes can only leave it unchanged: the page says there is
// nothing to choose, and neither its Finish nor "Create interaction" takes a toggle of two
// "no change" sides; each disabled button says why.
TEST_F(ConfigureInteractionTransformsGuiTest, AToggleThatChangesNothingIsNotCreated)
{
    // The block below gives this edit a context of its own, which is closed before the helper
    // opens and starts working on the project. The library is rebuilt because the new space brings
    // an active scene property that the bindings can point to.
    constexpr Archive::ObjectId EMPTY_SPACE = 8;
    {
        Archive::EditContext context;
        auto* space = new Space();
        space->userId = UserObjectId(8, QStringLiteral("Store room"));
        addObject(EMPTY_SPACE, space);
        if (auto library = InteractionPropertyLibrary::forEdit())
            library->rebuild();
        context.commit();
        deliverPosted();
    }
    const Key emptyScene(Lomba::activeScenePropertyId, Space::ARRAY_ID, EMPTY_SPACE);
    // One snapshot is enough: the helper session stores a single binding, which is looked up after
    // it has closed.
    const std::set<Archive::ObjectId> before = bindingIds();
    runInHelper([&](Helper& helper) {
        startBinding(helper, pushButton(), emptyScene);
        if (::testing::Test::HasFatalFailure())
            return;
        clickRow(helper.transformPage()->view(), QStringLiteral("Toggle"));
        ASSERT_EQ(helper.currentPageId(), Helper::TransformPropertiesPage);
        auto& pair = as<ScenePairTransformWidget>(*propertiesPage(helper).currentWidget());
        ASSERT_TRUE(pair.emptyListNote()->isVisible()) << "the page says there are no scenes to choose";
        EXPECT_TRUE(pair.emptyListNote()->text().contains(QStringLiteral("no scenes")));
        // With no scene to name, the only possible side is no change, so the mode cannot be
        // switched at all.
        EXPECT_FALSE(pair.modeControl(0)->isEnabled()) << "\"Activate scene\" would activate nothing";
        EXPECT_FALSE(helper.finishButton()->isEnabled());
        EXPECT_EQ(helper.finishButton()->toolTip(), pair.emptyListNote()->text());
        picture(QStringLiteral("transform_toggle_no_scenes"));

        // Cancel back to the summary: the toggle made by the choice still does nothing.
        click(helper.cancelButton());
        ASSERT_EQ(helper.currentPageId(), Helper::BindingSummaryPage);
        // Cancel drops the edits but not the transform that the choice created. The binding now
        // has a toggle of two no-change sides, and the summary has to refuse it on its own
        // account.
        EXPECT_FALSE(helper.finishButton()->isEnabled()) << "no \"Toggle between no change and no change\"";
        EXPECT_EQ(helper.finishButton()->text(), QStringLiteral("Create interaction"));
        EXPECT_EQ(helper.finishButton()->toolTip(), QStringLiteral("There are no scenes to choose."));
        EXPECT_TRUE(helper.summaryPage()->findChild<QWidget*>(QStringLiteral("interactionErrorLabel"))->isVisible());
        picture(QStringLiteral("transform_toggle_no_scenes_summary"));
        // Sent to the helper itself and not to a button, because Return in a dialog may trigger
        // its default button.
        QTest::keyClick(&helper, Qt::Key_Return);
        EXPECT_EQ(helper.currentPageId(), Helper::BindingSummaryPage) << "Return does not create it either";

        // The same toggle into the space with scenes: Finish waits for a side that names one.
        helper.editor()->setSink(activeScene());
        QApplication::processEvents();
        click(helper.summaryPage()->transformCard());
        clickRow(helper.transformPage()->view(), QStringLiteral("Toggle"));
        ASSERT_EQ(helper.currentPageId(), Helper::TransformPropertiesPage);
        // Fetched again from the page and not taken over from above, as the choice made just now
        // decides which widget is current.
        auto& filled = as<ScenePairTransformWidget>(*propertiesPage(helper).currentWidget());
        EXPECT_FALSE(filled.emptyListNote()->isVisible());
        EXPECT_FALSE(helper.finishButton()->isEnabled());
        // "No change" and "no change": the page says why Finish waits, as its tool tip does.
        ASSERT_TRUE(filled.nothingChosenNote()->isVisible());
        EXPECT_TRUE(filled.nothingChosenNote()->text().startsWith(QStringLiteral("Choose a scene for the input off or on")));
        EXPECT_EQ(helper.finishButton()->toolTip(), filled.nothingChosenNote()->text());
        picture(QStringLiteral("transform_toggle_nothing_chosen"));
        // And on a 1024 x 768 screen, where the note must still fit beside the page.
        helper_gui_driver::onSmallScreen([] { picture(QStringLiteral("transform_toggle_nothing_chosen_small_screen")); });
        // One side is enough. Switching the on side to a scene also selects the first one in its
        // combo, so Finish is free at once, although the off side still says no change.
        clickSegment(filled.modeControl(1), 1);
        EXPECT_TRUE(helper.finishButton()->isEnabled());
        EXPECT_TRUE(helper.finishButton()->toolTip().isEmpty());
        EXPECT_FALSE(filled.nothingChosenNote()->isVisible());
        picture(QStringLiteral("transform_toggle_scene_chosen"));
        // Back to "no change" on both sides: the note returns.
        clickSegment(filled.modeControl(1), 0);
        EXPECT_FALSE(helper.finishButton()->isEnabled());
        EXPECT_TRUE(filled.nothingChosenNote()->isVisible());
        clickSegment(filled.modeControl(1), 1);
        click(helper.finishButton());
        ASSERT_EQ(helper.currentPageId(), Helper::BindingSummaryPage);
        EXPECT_TRUE(helper.finishButton()->isEnabled());
        click(helper.finishButton());
        ASSERT_EQ(helper.currentPageId(), Helper::BindingsListPage);
        click(helper.finishButton());
    });
    // Read after the helper has closed. One new binding must exist, between the button and the
    // scene of the first space; the toggle into the empty space must have left none behind.
    const auto stored = storedTransform(before, pushButton(), activeScene());
    ASSERT_TRUE(stored);
    // The test does not care which scene was preselected, just that the on side names one.
    EXPECT_NE(as<ScenePairTransformDefinition>(*stored).onId, Archive::INVALID_OBJECT);
}

} // namespace configure_interaction_transforms_gui_test
