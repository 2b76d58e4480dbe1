/*
 * Gathers the properties of the selected fixtures and fixture instances into common values, and
 * turns edits and menu actions into undo commands. Selection changes and commits lead to
 * refresh(), which fills m_fixtures, m_instances and m_bounds and then sets the actions from them;
 * value() and flags() answer from this cache. setValue(), offsetValue() and the action handlers
 * push commands and leave the cache alone, so a new value shows up with the next refresh.
 * m_daliSet must be rebuilt before the refresh that follows a selection change, because the
 * gathering pass reads it.
 */
#include "property_models/fixture_property_model.h"

#include <limits>
#include <map>

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaType>
#include <QtGui/QAction>
#include <QtGui/QKeySequence>
#include <QtStateMachine/QAbstractState>

#include "appengine/style/zelvo_app_theme.h"
#include "appengine/usage_tracker.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine/zelvo_state_change_event.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/typed_access.h"
#include "commands/deletion_commands.h"
#include "commands/fixture_instance_commands.h"
#include "commands/fixture_type_commands.h"
#include "commands/group_commands.h"
#include "commands/patch_commands.h"
#include "groups/group.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/selection/id_change_set.h"
#include "korvel_widgets/state/korvel_state.h"
#include "korvel_widgets/state/state_action.h"
#include "models/space_filter_models.h"
#include "models/space_model.h"
#include "naming/object_names.h"
#include "output/fixture.h"
#include "output/fixture_model.h"
#include "output/layout.h"
#include "patch/patch_cache.h"
#include "plan_tools/fixture_order_editor.h"
#include "plan_tools/fixture_painter.h"
#include "ru_dev/commands/fixture_instance_angle_commands.h"
#include "ru_dev/commands/fixture_instance_position_commands.h"
#include "ru_dev/commands/fixture_order_commands.h"
#include "ru_dev/commands/renumber_commands.h"
#include "ru_dev/commands/set_property_command.h"
#include "widgets/action_texts.h"

namespace fixture_property_model_detail {

using Model = FixturePropertyModel;

// The name kept in the fixture itself, which the rename command reads and writes through this
// pair. The text on the page comes from ObjectNames::fixtureName() instead.
QString storedName(const Fixture* fixture)
{
    return fixture->userId.name();
}
void setStoredName(Fixture* fixture, const QString& name)
{
    fixture->userId.setName(name);
}
// These pairs are free functions because SetPropertyCommand is handed its getter and setter as
// pointers. That lets one command template serve fixtures and instances alike.
DimmerCurveId dimmerCurveOf(const Fixture* fixture)
{
    return fixture->dimmerCurve;
}
void setDimmerCurveOf(Fixture* fixture, DimmerCurveId curve)
{
    fixture->dimmerCurve = curve;
}
ElementShape shapeOf(const FixtureInstance* instance)
{
    return instance->shape;
}
void setShapeOf(FixtureInstance* instance, ElementShape shape)
{
    instance->shape = shape;
}

using SetFixtureNameCommand = SetPropertyCommand<Fixture, QString, const QString&>;
using SetFixtureDimmerCurveCommand = SetPropertyCommand<Fixture, DimmerCurveId, DimmerCurveId>;
using SetFixtureShapeCommand = SetPropertyCommand<FixtureInstance, ElementShape, ElementShape>;

// Fixture classes that have no RDM devices to show.
bool carriesRdmDeviceIds(uint modelClass)
{
    // The test names the classes that are left out, so a class added later counts as carrying RDM
    // ids until it is listed here.
    return modelClass != ModelClassUnknown && modelClass != ModelClassDali && modelClass != ModelClassKvessa;
}

// The stored 16.16 fraction of full as a whole percentage, rounded; never above 100, even
// for a damaged value above full.
uint percentOfFull(uint32_t stored)
{
    // The product is made in 64 bits because a 32-bit value times 100 can overflow. Adding half of
    // FULL_INTENSITY before the division rounds to the nearest percent instead of down.
    const uint64_t percent = (uint64_t(stored) * 100 + Fixture::FULL_INTENSITY / 2) / Fixture::FULL_INTENSITY;
    return uint(std::min<uint64_t>(percent, 100));
}

// A percentage as the stored fraction of full: anything outside 0 to 100 is clamped, so
// that 300 % is full rather than whatever its low bits make.
uint32_t fullFractionOf(qint64 percent)
{
    // -5 becomes 0 and 250 becomes 100. For 100 the sum below is 100 * FULL_INTENSITY + 50, and
    // the integer division drops the 50, which leaves exactly FULL_INTENSITY.
    const qint64 clamped = std::clamp<qint64>(percent, 0, 100);
    return uint32_t((clamped * Fixture::FULL_INTENSITY + 50) / 100);
}

// The pages hand angles over as unsigned numbers, so a negative angle arrives wrapped in
// 32 bits; unwrapping it brings back the sign.
int32_t signedDegrees(const QVariant& value)
{
    // 4294967295 becomes -1. A variant that holds a plain -1 passes through the same unsigned
    // value and gives -1 too, so both forms are accepted.
    return int32_t(uint32_t(value.toLongLong()));
}

// Any whole angle, negative ones too, as 0 to 359: -1 is 359 and -360 is 0.
int32_t normalisedAngle(int64_t degrees)
{
    // The remainder keeps the sign in C++: -450 % 360 is -90, and adding 360 gives 270. The second
    // remainder is for angles that were not negative: 90 becomes 450 and then 90 again.
    return int32_t(((degrees % 360) + 360) % 360);
}

// Tries three readings in turn: the variant's own type if it is T already, then a conversion known
// to Qt, and last the number cast to T. The last step accepts a plain number from a page even
// where Qt has no conversion to T. The number is not checked against T's enumerators.
template <class T>
T convertedTo(const QVariant& value)
{
    T converted{};
    if (value.metaType() == QMetaType::fromType<T>())
        return value.value<T>();
    if (!QMetaType::convert(value.metaType(), value.constData(), QMetaType::fromType<T>(), &converted))
        converted = T(value.toLongLong());
    return converted;
}

// One action's row in the table. The id is used as an index into m_actions, so it must be one that
// createActions() fills. The tool tip and the icon may be empty but not null, because
// retranslate() and updateIcons() look at their first character.
struct ActionEntry
{
    int id;
    const char* text;
    const char* toolTip;
    const char* icon;
};

// The actions' texts, tool tips (empty: from the text) and theme icons.
constexpr ActionEntry ACTION_TABLE[] = {
    {Model::DeleteAction, QT_TRANSLATE_NOOP("FixturePropertyModel", "Delete"),
     QT_TRANSLATE_NOOP("FixturePropertyModel", "Delete the selected fixtures"), "delete"},
    {Model::CloneAction, QT_TRANSLATE_NOOP("FixturePropertyModel", "Clone"), "", ""},
    {Model::CombineAction, QT_TRANSLATE_NOOP("FixturePropertyModel", "Combine"), "", ""},
    {Model::CreateGroupAction, QT_TRANSLATE_NOOP("FixturePropertyModel", "Create group from selection"),
     QT_TRANSLATE_NOOP("FixturePropertyModel", "Create a new group containing the selected fixtures"), ""},
    {Model::RemoveFromGroupsAction, QT_TRANSLATE_NOOP("FixturePropertyModel", "Remove from all groups"), "", ""},
    {Model::AlignLeftAction, QT_TRANSLATE_NOOP("FixturePropertyModel", "Align left"), "", "align_left"},
    {Model::AlignHorizontalCentreAction, QT_TRANSLATE_NOOP("FixturePropertyModel", "Align center (horizontally)"), "",
     "align_h_center"},
    {Model::AlignRightAction, QT_TRANSLATE_NOOP("FixturePropertyModel", "Align right"), "", "align_right"},
    {Model::AlignTopAction, QT_TRANSLATE_NOOP("FixturePropertyModel", "Align top"), "", "align_top"},
    {Model::AlignVerticalCentreAction, QT_TRANSLATE_NOOP("FixturePropertyModel", "Align center (vertically)"), "",
     "align_v_center"},
    {Model::AlignBottomAction, QT_TRANSLATE_NOOP("FixturePropertyModel", "Align bottom"), "", "align_bottom"},
    {Model::AlignWithThisHorizontallyAction, QT_TRANSLATE_NOOP("FixturePropertyModel", "Align with this horizontally"),
     "", ""},
    {Model::AlignWithThisVerticallyAction, QT_TRANSLATE_NOOP("FixturePropertyModel", "Align with this vertically"), "",
     ""},
    {Model::DistributeHorizontallyAction, QT_TRANSLATE_NOOP("FixturePropertyModel", "Distribute horizontally"), "",
     "distribute_horizontally"},
    {Model::DistributeVerticallyAction, QT_TRANSLATE_NOOP("FixturePropertyModel", "Distribute vertically"), "",
     "distribute_vertically"},
    {Model::ReflectHorizontallyAction, QT_TRANSLATE_NOOP("FixturePropertyModel", "Reflect horizontally"), "",
     "reflect_horizontally"},
    {Model::ReflectVerticallyAction, QT_TRANSLATE_NOOP("FixturePropertyModel", "Reflect vertically"), "",
     "reflect_vertically"},
    {Model::RemoveFromCanvasAction, QT_TRANSLATE_NOOP("FixturePropertyModel", "Remove from canvas"),
     QT_TRANSLATE_NOOP("FixturePropertyModel", "Remove the selected fixtures from the canvas"), ""},
    {Model::EditEffectOrderAction, QT_TRANSLATE_NOOP("FixturePropertyModel", "Edit effect order..."),
     QT_TRANSLATE_NOOP("FixturePropertyModel", "Apply an order to fixtures for playback of effects"),
     "edit_fixture_order"},
    {Model::UnpatchAction, QT_TRANSLATE_NOOP("FixturePropertyModel", "Unpatch"),
     QT_TRANSLATE_NOOP("FixturePropertyModel", "Remove the selected fixtures from the patch"), ""},
    {Model::EditRdmDeviceIdsAction, QT_TRANSLATE_NOOP("FixturePropertyModel", "Edit..."),
     QT_TRANSLATE_NOOP("FixturePropertyModel", "Edit the RDM addresses of the fixture"), ""},
};

// Why the entries that would move the selected instances along an axis are off while the
// instances share their coordinate on it.
constexpr const char* SAME_X =
    QT_TRANSLATE_NOOP("FixturePropertyModel", "The selected fixtures are aligned already: they have the same X.");
// Both texts are marked for translation here and looked up by translated() when they are shown, so
// they follow a change of language.
constexpr const char* SAME_Y =
    QT_TRANSLATE_NOOP("FixturePropertyModel", "The selected fixtures are aligned already: they have the same Y.");

// The context must match the one in the QT_TRANSLATE_NOOP marks, or the lookup finds nothing and
// returns the source text.
QString translated(const char* text)
{
    return QCoreApplication::translate("FixturePropertyModel", text);
}

// Adds what read() gives unless the entry differs already: a name or a list need not be
// made for every one of thousands of fixtures.
template <class T, class Read>
void addUnlessMixed(CommonValue<T>& entry, Read&& read)
{
    if (!entry.isMixed())
        entry.add(read());
}

// Stores the gathered entry; true when that changed it.
template <class T>
bool store(CommonValue<T>& entry, const CommonValue<T>& gathered)
{
    return entry.assign(gathered);
}

} // namespace fixture_property_model_detail

// The order of the steps matters: createActions() fills m_actions before a signal connected below
// can run updateActions(), and before retranslate() writes to the slots that the table names.
FixturePropertyModel::FixturePropertyModel(const EditingContext& editing, const Members& members, QObject* parent)
    : AbstractPropertyModel(parent), m_editing(editing), m(members)
{
    qRegisterMetaType<DimmerCurveId>("DimmerCurveId");
    qRegisterMetaType<ElementShape>("ElementShape");
    qRegisterMetaType<RdmDeviceIdList>();
    createActions();

    ZelvoStateMachine* machine = m_editing.stateMachine();
    // Removing from the canvas is allowed only while the select state is active, so the actions
    // must follow that state even when the selection stays the same.
    connect(machine->select(), &QAbstractState::activeChanged, this, &FixturePropertyModel::updateActions);
    connect(machine->editFixtureOrder(), &QAbstractState::entered, this,
            &FixturePropertyModel::onFixtureOrderEditingEntered);
    connect(machine->editFixtureOrder(), &QAbstractState::exited, this,
            &FixturePropertyModel::onFixtureOrderEditingExited);
    // The patch lives in the universes, not in the fixtures: a fixture of the selection
    // unpatched or patched (from the Patch tab, by Unpatch, by Undo) stays selected, and
    // Unpatch follows what it would act on.
    connect(PatchCache::instance(), &PatchCache::patchChanged, this, [this] {
        // With no fixture selected, a patch change cannot alter what Unpatch would do, so the
        // update is skipped.
        if (selectedFixtures().any())
            updateActions();
    });

    // The filter is made even when there is no space model to filter, because refresh() calls it
    // without a test.
    m_spaceFilter = new SpaceFilterModel(m.geometryCache, this);
    if (m.spaces)
        m_spaceFilter->setSourceModel(m.spaces);
    retranslate();
}

FixturePropertyModel::~FixturePropertyModel() = default;

// --- Actions ---------------------------------------------------------------------------------

void FixturePropertyModel::createActions()
{
    // Each action starts disabled and belongs to this model, which deletes it. The id picks the
    // slot, so making an id twice would leave the first action alive but out of reach.
    const auto make = [this](int id) {
        auto* action = new QAction(this);
        action->setEnabled(false);
        m_actions[size_t(id)] = action;
        return action;
    };
    // Delete and Backspace take the fixtures off the canvas, which deletes their instances only.
    // Deleting the fixtures themselves is a separate action without a shortcut.
    make(RemoveFromCanvasAction)->setShortcuts({QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)});
    make(DeleteAction);
    make(CloneAction);
    make(CombineAction);
    make(CreateGroupAction)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    make(RemoveFromGroupsAction);
    // The loop relies on the enumerators from AlignLeftAction to ReflectVerticallyAction being
    // consecutive. An enumerator added between them gets a plain action here as well.
    for (int id = AlignLeftAction; id <= ReflectVerticallyAction; ++id)
        make(id);
    // Checked exactly while fixture-order editing lasts; it starts enabled.
    auto* order = new StateAction(m_editing.stateMachine()->editFixtureOrder(), this);
    order->setStates(zelvoStateEventType<ZelvoStateEventKind::ActivateFixtureOrderEditor>(),
                     DeactivateFixtureOrderEditorEvent::type());
    // This slot is filled by hand because make() creates plain actions. No handler is connected
    // for it below: the state and the two event types given above are what it works with.
    m_actions[EditEffectOrderAction] = order;
    make(UnpatchAction);
    make(EditRdmDeviceIdsAction);

    const auto on = [this](int id, auto handler) { connect(m_actions[size_t(id)], &QAction::triggered, this, handler); };
    on(DeleteAction, [this] { deleteSelected(); });
    on(CloneAction, [this] { cloneSelected(); });
    on(CombineAction, [this] { combineSelected(); });
    on(CreateGroupAction, [this] { createGroup(); });
    on(RemoveFromGroupsAction, [this] { removeFromGroups(); });
    // The id is captured by value, so each action keeps its own and align() can tell the six
    // apart.
    for (int id = AlignLeftAction; id <= AlignBottomAction; ++id)
        on(id, [this, id] { align(id); });
    for (int id : {AlignWithThisHorizontallyAction, AlignWithThisVerticallyAction})
        on(id, [this, id] { alignWithThis(id); });
    on(DistributeHorizontallyAction, [this] { distribute(DistributeFixtureInstancePositionsCommand::Horizontal); });
    on(DistributeVerticallyAction, [this] { distribute(DistributeFixtureInstancePositionsCommand::Vertical); });
    for (int id : {ReflectHorizontallyAction, ReflectVerticallyAction})
        on(id, [this, id] { reflect(id); });
    on(RemoveFromCanvasAction, [this] { removeFromCanvas(); });
    on(UnpatchAction, [this] { unpatch(); });
    on(EditRdmDeviceIdsAction, [this] { editRdmDeviceIds(); });
}

void FixturePropertyModel::retranslate()
{
    using namespace fixture_property_model_detail;
    for (const ActionEntry& entry : ACTION_TABLE) {
        const QString text = translated(entry.text);
        // A row without a tool tip passes its text for both, so that the tool tip changes with the
        // language too.
        setActionTextAndToolTip(m_actions[size_t(entry.id)], text, *entry.toolTip ? translated(entry.toolTip) : text);
    }
}

void FixturePropertyModel::updateIcons()
{
    using namespace fixture_property_model_detail;
    for (const ActionEntry& entry : ACTION_TABLE) {
        if (*entry.icon)
            m_actions[size_t(entry.id)]->setIcon(ZelvoAppTheme::icon(QString::fromLatin1(entry.icon)));
    }
}

QAction* FixturePropertyModel::action(int actionId) const
{
    // An id outside the table gives null rather than a read past the array.
    return actionId >= 0 && actionId < ACTION_COUNT ? m_actions[size_t(actionId)] : nullptr;
}

bool FixturePropertyModel::placedInOneSpace() const
{
    // Both entries are needed, because unplaced fixtures add nothing to the space entry. With one
    // fixture in space 3 and one unplaced, space is common at 3, but inSpace holds true and false
    // and is mixed, so the answer is no.
    return m_fixtures.inSpace.isCommon() && m_fixtures.inSpace.value() && m_fixtures.space.isCommon() &&
           int32_t(m_fixtures.space.value()) != -1;
}

void FixturePropertyModel::updateActions()
{
    // a counts fixtures and b counts their instances, and the two can differ. One selected fixture
    // with two selected instances gives a = 1 and b = 2, which rules out Combine but is enough for
    // Reflect if they are in one space.
    const size_t a = selectedFixtures().count();
    const size_t b = selectedInstances().count();
    const bool oneSpace = placedInOneSpace();
    const bool selecting = m_editing.stateMachine()->select()->active();
    // A disabled action's tool tip says what it needs, in the menus and on the pages alike.
    const auto enable = [this](int id, bool on, const char* whyNot) {
        // The reason is translated only for an action that is off; one that is on gets an empty
        // reason.
        setEnabledOrSayWhy(m_actions[size_t(id)], on, on ? QString() : fixture_property_model_detail::translated(whyNot));
    };
    constexpr const char* SELECT_FIXTURES =
        QT_TRANSLATE_NOOP("FixturePropertyModel", "Select one or more fixtures first.");
    constexpr const char* ONE_SPACE =
        QT_TRANSLATE_NOOP("FixturePropertyModel", "Select fixtures placed in one space first.");
    constexpr const char* TWO_IN_ONE_SPACE =
        QT_TRANSLATE_NOOP("FixturePropertyModel", "Select two or more fixtures placed in one space first.");
    enable(DeleteAction, a >= 1, SELECT_FIXTURES);
    // A plain count is enough for this frequent update. updateRemoveFromGroupsAction() makes the
    // exact test, which has to walk the groups, and its result lasts until this method runs again.
    enable(RemoveFromGroupsAction, a >= 1, SELECT_FIXTURES);
    // Two conditions can turn this off, and the text names the one that applies: the wrong state
    // comes first, then the lack of an instance.
    enable(RemoveFromCanvasAction, selecting && b >= 1,
           selecting ? QT_TRANSLATE_NOOP("FixturePropertyModel", "None of the selected fixtures is on the canvas.")
                     : QT_TRANSLATE_NOOP("FixturePropertyModel", "Fixtures leave the canvas only while selecting."));
    enable(CombineAction, oneSpace && a > 1 && b >= 1,
           QT_TRANSLATE_NOOP("FixturePropertyModel", "Select two or more fixtures in one space to combine."));
    enable(CreateGroupAction, oneSpace, ONE_SPACE);
    enable(EditEffectOrderAction, oneSpace, ONE_SPACE);
    // The count is tested first, so the patch is not searched for an empty selection, and the
    // reason tells an empty selection from an unpatched one.
    enable(UnpatchAction, a >= 1 && PatchCache::instance()->anyPatched(selectedFixtures()),
           a >= 1 ? QT_TRANSLATE_NOOP("FixturePropertyModel", "None of the selected fixtures is patched.")
                  : SELECT_FIXTURES);
    enable(EditRdmDeviceIdsAction, a == 1, QT_TRANSLATE_NOOP("FixturePropertyModel", "Select one fixture."));
    enable(CloneAction, b == 1, QT_TRANSLATE_NOOP("FixturePropertyModel", "Select one fixture on the canvas."));
    // Positions that share the coordinate are aligned on it already: the entries would move
    // nothing. Read from the values the refresh gathered, at no cost of its own.
    const auto enableAlign = [&](int id, bool aligned, const char* whyAligned) {
        // The reason depends on which test failed. Two instances in one space at x = 5 and x = 5
        // give the text about the same X, while a single instance gives the text that asks for
        // two.
        const bool some = oneSpace && b > 1;
        enable(id, some && !aligned, some ? whyAligned : TWO_IN_ONE_SPACE);
    };
    using fixture_property_model_detail::SAME_X;
    using fixture_property_model_detail::SAME_Y;
    for (int id : {AlignLeftAction, AlignHorizontalCentreAction, AlignRightAction, AlignWithThisHorizontallyAction})
        enableAlign(id, m_instances.x.isCommon(), SAME_X);
    for (int id : {AlignTopAction, AlignVerticalCentreAction, AlignBottomAction, AlignWithThisVerticallyAction})
        enableAlign(id, m_instances.y.isCommon(), SAME_Y);
    // Reflecting has no test for aligned positions, so it stays on for two instances that share a
    // coordinate.
    enable(ReflectHorizontallyAction, oneSpace && b > 1, TWO_IN_ONE_SPACE);
    enable(ReflectVerticallyAction, oneSpace && b > 1, TWO_IN_ONE_SPACE);
    constexpr const char* THREE_IN_ONE_SPACE =
        QT_TRANSLATE_NOOP("FixturePropertyModel", "Select three or more fixtures placed in one space first.");
    // Spreading evenly needs an instance between the two outer ones, so three is the least.
    // updateDistributeActions() checks further whether anything would move.
    enable(DistributeHorizontallyAction, oneSpace && b > 2, THREE_IN_ONE_SPACE);
    enable(DistributeVerticallyAction, oneSpace && b > 2, THREE_IN_ONE_SPACE);
}

bool FixturePropertyModel::push(StackableCommand* command) const
{
    // The result is the undo manager's, and setValue() and offsetValue() hand it on to their
    // callers.
    return m_editing.undoManager()->push(command);
}

void FixturePropertyModel::deleteSelected()
{
    if (selectedFixtures().any())
        push(new DeleteFixturesCommand(selectedFixtures(), m_editing));
}

void FixturePropertyModel::cloneSelected()
{
    // The painter starts from one instance. The action is enabled for exactly one, and if there
    // were more, the one with the lowest id would be taken.
    const size_t first = selectedInstances().find_first();
    if (first != bitvector::npos)
        m.fixturePainter->startClone(int32_t(first));
}

void FixturePropertyModel::combineSelected()
{
    // The canvas menu names the fixture before it shows the action; without one, fixture 0
    // must not be taken for it.
    const QVariant data = m_actions[CombineAction]->data();
    if (!data.isValid())
        return;
    const int32_t target = int32_t(data.toUInt());
    push(new CombineFixtureInstancesCommand(selectedInstances(), target, m_editing));
}

void FixturePropertyModel::createGroup()
{
    // The colour counter is read through the pointer at this moment, so it must still exist when
    // the action is triggered.
    push(new CreateGroupCommand(selectedFixtures(), m_editing, *m.nextSpaceColour));
}

void FixturePropertyModel::updateRemoveFromGroupsAction()
{
    using fixture_property_model_detail::translated;
    // The keys are collected once, before the groups are walked, so that each fixture is read from
    // the archive a single time and not once for each group.
    const bitvector& fixtures = selectedFixtures();
    std::vector<FixOrGroupKey> keys;
    for (size_t id = fixtures.find_first(); id != bitvector::npos; id = fixtures.find_next(id))
        if (const auto fixture = Archive::get<Fixture>(Archive::ObjectId(id)))
            keys.push_back(fixture->makeKey());
    bool grouped = false;
    // The walk ends after the first group that holds one of the keys, and does not begin at all
    // without keys.
    for (auto it = Archive::iterate<Group>(); !grouped && !keys.empty() && it.advance();) {
        if (!it->isSpaceGroup())
            continue;
        for (const FixOrGroupKey& key : keys)
            grouped = grouped || it->containsKey(key);
    }
    const char* whyNot = QT_TRANSLATE_NOOP("FixturePropertyModel", "None of the selected fixtures is in a group.");
    if (keys.empty())
        whyNot = QT_TRANSLATE_NOOP("FixturePropertyModel", "Select one or more fixtures first.");
    // One grouped fixture is enough to enable the action, even if the others are in no group.
    setEnabledOrSayWhy(m_actions[size_t(RemoveFromGroupsAction)], grouped, translated(whyNot));
}

void FixturePropertyModel::updateDistributeActions()
{
    using fixture_property_model_detail::translated;
    const bitvector& instances = selectedInstances();
    // Returning here leaves the state and the reason that updateActions() has set, which already
    // say that three instances in one space are needed.
    if (!(placedInOneSpace() && instances.count() > 2))
        return;
    // Where the command would move them, as the command finds it. The space's outline is not
    // asked: the moves stay between positions the instances hold already, and testing each
    // against the outline would cost the menu more than all the rest.
    struct Entry
    {
        int id;
        int axis;
        bool aligned;
        const char* whyAligned;
    };
    const Entry entries[] = {
        {DistributeHorizontallyAction, DistributeFixtureInstancePositionsCommand::Horizontal, m_instances.x.isCommon(),
         fixture_property_model_detail::SAME_X},
        {DistributeVerticallyAction, DistributeFixtureInstancePositionsCommand::Vertical, m_instances.y.isCommon(),
         fixture_property_model_detail::SAME_Y},
    };
    for (const Entry& entry : entries) {
        bool moves = false;
        // Aligned instances are not spread at all, since the cached coordinate has answered the
        // question. Otherwise one move with a different target is enough: x values 0, 10 and 50
        // are uneven, while 0, 25 and 50 already have equal gaps.
        if (!entry.aligned) {
            for (const auto& move : DistributeFixtureInstancePositionsCommand::spread(instances, entry.axis))
                moves = moves || move.to != move.from;
        }
        const char* whyNot = entry.aligned
                                 ? entry.whyAligned
                                 : QT_TRANSLATE_NOOP("FixturePropertyModel",
                                                     "The selected fixtures are evenly spaced already.");
        setEnabledOrSayWhy(m_actions[size_t(entry.id)], moves, translated(whyNot));
    }
}

void FixturePropertyModel::removeFromGroups()
{
    push(new RemoveFixturesFromGroupsCommand(selectedFixtures(), m_editing));
}

bool FixturePropertyModel::setInstancePosition(std::optional<double> x, std::optional<double> y) const
{
    // An axis passed as nullopt is not part of the change. The one command covers all the selected
    // instances, so a single undo takes the whole step back.
    return push(new SetFixtureInstancePositionCommand(selectedInstances(), x, y));
}

void FixturePropertyModel::align(int actionId)
{
    // The bounds come from the last refresh and span the instances' positions, not their drawn
    // outlines. For positions (10, 20) and (30, 60), left is x = 10, the horizontal centre is x =
    // 20 and bottom is y = 60.
    switch (actionId) {
    case AlignLeftAction:
        setInstancePosition(m_bounds.left(), std::nullopt);
        break;
    case AlignHorizontalCentreAction:
        setInstancePosition(m_bounds.center().x(), std::nullopt);
        break;
    case AlignRightAction:
        setInstancePosition(m_bounds.right(), std::nullopt);
        break;
    case AlignTopAction:
        setInstancePosition(std::nullopt, m_bounds.top());
        break;
    case AlignVerticalCentreAction:
        setInstancePosition(std::nullopt, m_bounds.center().y());
        break;
    case AlignBottomAction:
        setInstancePosition(std::nullopt, m_bounds.bottom());
        break;
    default:
        break;
    }
}

void FixturePropertyModel::alignWithThis(int actionId)
{
    // The reference instance travels in the action's data, so whoever shows the action must set it
    // first. Without it, an invalid variant would read as id 0 and instance 0 would be taken.
    const QVariant data = m_actions[size_t(actionId)]->data();
    if (!data.isValid())
        return;
    const auto reference = Archive::get<FixtureInstance>(Archive::ObjectId(data.toUInt()));
    if (!reference)
        return;
    const QPointF at = reference->location.position;
    // Aligning horizontally copies the reference's x and leaves y as it is; the other action does
    // the reverse.
    if (actionId == AlignWithThisHorizontallyAction)
        setInstancePosition(at.x(), std::nullopt);
    else
        setInstancePosition(std::nullopt, at.y());
}

void FixturePropertyModel::distribute(int axis)
{
    push(new DistributeFixtureInstancePositionsCommand(selectedInstances(), axis));
}

void FixturePropertyModel::reflect(int actionId)
{
    // The mirror line runs through the middle of the cached bounds. With x values from 10 to 30 it
    // lies at 20, so an instance at 10 goes to 30 and one at 30 goes to 10.
    if (actionId == ReflectHorizontallyAction)
        push(new ReflectFixtureInstancesCommand(selectedInstances(), m_bounds.center().x(),
                                                ReflectFixtureInstancesCommand::MirrorLeftRight));
    else
        push(new ReflectFixtureInstancesCommand(selectedInstances(), m_bounds.center().y(),
                                                ReflectFixtureInstancesCommand::MirrorTopBottom));
}

void FixturePropertyModel::removeFromCanvas()
{
    // Only instances are handed to this command; the fixtures are not part of it, unlike in
    // deleteSelected().
    if (selectedInstances().any())
        push(new DeleteFixtureInstanceCommand(selectedInstances(), m_editing));
}

void FixturePropertyModel::unpatch()
{
    // The command works on patch points, so the fixture selection is first turned into the points
    // that belong to it in the current patch index.
    const PatchIndex points = PatchCache::instance()->index().selectFixtures(selectedFixtures());
    push(new UnpatchFixturesCommand(points, m_editing));
}

void FixturePropertyModel::editRdmDeviceIds()
{
    // The editor is a callback that may not be set, and it takes a single fixture. In either other
    // case the action does nothing.
    if (selectedFixtures().count() != 1 || !m_rdmEditor)
        return;
    m_rdmEditor(int32_t(selectedFixtures().find_first()));
}

// --- Properties ------------------------------------------------------------------------------

const bitvector& FixturePropertyModel::selectedFixtures() const
{
    // This is a reference to the selection manager's own set, so it follows the selection and is
    // not a snapshot.
    return m_editing.selectionManager()->selection(Fixture::ARRAY_ID);
}

const bitvector& FixturePropertyModel::selectedInstances() const
{
    return m_editing.selectionManager()->selection(FixtureInstance::ARRAY_ID);
}

QVariant FixturePropertyModel::value(int propertyId) const
{
    // Everything comes from the cache, so asking for a value is cheap and reads no fixture. An
    // unknown id gives an invalid variant.
    switch (propertyId) {
    case TypeName:
        return m_fixtures.typeName.toVariant();
    case Name:
        return m_fixtures.name.toVariant();
    case Number:
        return m_fixtures.number.toVariant();
    case RdmDeviceIds:
        return m_fixtures.rdmIds.toVariant();
    case Space:
        return m_fixtures.space.toVariant();
    case MaximumIntensity:
        return m_fixtures.maximumIntensity.toVariant();
    case DimmerCurve:
        return m_fixtures.dimmerCurve.toVariant();
    case MinimumColourTemperature:
        return m_fixtures.minimumColourTemperature.toVariant();
    case MaximumColourTemperature:
        return m_fixtures.maximumColourTemperature.toVariant();
    case Shape:
        return m_instances.shape.toVariant();
    case X:
        return m_instances.x.toVariant();
    case Y:
        return m_instances.y.toVariant();
    case Width:
        return m_instances.width.toVariant();
    case Height:
        return m_instances.height.toVariant();
    case Angle:
        return m_instances.angle.toVariant();
    case EffectOrder:
        return m_fixtures.effectOrder.toVariant();
    case CanvasSize:
        return m_canvasSize;
    default:
        return {};
    }
}

AbstractPropertyModel::Flags FixturePropertyModel::flags(int propertyId) const
{
    using namespace fixture_property_model_detail;
    const Flags shown(Enabled | Visible);
    // Shown unless nothing contributed to the entry.
    const auto shownUnlessEmpty = [shown](bool empty) { return empty ? Flags(Enabled) : shown; };
    switch (propertyId) {
    case PlacementSection:
    case AppearanceSection:
        // The space entry is empty when none of the selected fixtures is placed, and then both
        // sections are hidden.
        return shownUnlessEmpty(m_fixtures.space.isEmpty());
    case DaliSection:
        return shownUnlessEmpty(m_daliSet.none());
    case Name:
        return shownUnlessEmpty(m_fixtures.name.isEmpty());
    case Number:
        // Three states need three answers: hidden without fixtures, visible but locked when the
        // numbers differ, and editable when they agree.
        switch (m_fixtures.number.state()) {
        case CommonValue<uint>::Empty:
            return {};
        case CommonValue<uint>::Mixed:
            return Visible;
        case CommonValue<uint>::Common:
            return shown;
        }
        return shown;
    case RdmDeviceIds:
        // Fixtures of different classes make typeClass mixed and hide the entry, even if each
        // class alone would carry ids.
        return m_fixtures.typeClass.isCommon() && carriesRdmDeviceIds(m_fixtures.typeClass.value()) ? shown
                                                                                                       : Flags(Enabled);
    case Space: {
        // Moving to another space is offered only when whole fixtures are selected. If some
        // instances of a fixture are left out, or a fixture is unplaced, the space is shown but
        // locked.
        Flags flags = m_fixtures.wholeFixtures ? shown : Flags(Visible);
        if (m_fixtures.space.isEmpty())
            flags &= ~Flags(Visible);
        return flags;
    }
    case Shape:
        return shownUnlessEmpty(m_instances.shape.isEmpty());
    case X:
    case Y: {
        Flags flags = shownUnlessEmpty(propertyId == X ? m_instances.x.isEmpty() : m_instances.y.isEmpty());
        // A coordinate can be edited only while the placed fixtures share one space; with several
        // spaces it stays visible but locked.
        if (!m_fixtures.space.isCommon())
            flags &= ~Flags(Enabled);
        return flags;
    }
    case Width:
        return shownUnlessEmpty(m_instances.width.isEmpty());
    case Height:
        return shownUnlessEmpty(m_instances.height.isEmpty());
    case Angle:
        return shownUnlessEmpty(m_instances.angle.isEmpty());
    case EffectOrder: {
        Flags flags = shownUnlessEmpty(m_fixtures.effectOrder.isEmpty());
        // One fixture without an instance is enough to lock the order, though the value stays
        // visible if any fixture has one.
        if (!m_fixtures.allPlaced)
            flags &= ~Flags(Enabled);
        return flags;
    }
    default:
        return shown;
    }
}

QList<int> FixturePropertyModel::propertyIds() const
{
    QList<int> ids;
    ids.reserve(PROPERTY_COUNT);
    // The property ids must run from 0 without gaps up to PROPERTY_COUNT, or the list would name
    // ids that do not exist.
    for (int id = 0; id < PROPERTY_COUNT; ++id)
        ids.append(id);
    return ids;
}

bool FixturePropertyModel::setValue(int propertyId, const QVariant& value)
{
    using namespace fixture_property_model_detail;
    switch (propertyId) {
    case Name: {
        const QString name = value.toString();
        // Clearing one name for fixtures named differently would lose them all.
        if (name.isEmpty() && !m_fixtures.name.isCommon())
            return false;
        auto* command = new SetFixtureNameCommand(Archive::INVALID_OBJECT, name, &storedName, &setStoredName,
                                                  translated(QT_TRANSLATE_NOOP("FixturePropertyModel", "Set Fixture Name")),
                                                  &SetFixtureNameCommand::classArray, true);
        // The command is made without an object of its own, and the selection is added as its
        // targets here. All fixtures are therefore renamed in one undo step.
        command->addTargets(selectedFixtures(), name);
        return push(command);
    }
    case Number: {
        // A number is set on one fixture at a time, so any other count is refused before a command
        // is made.
        if (selectedFixtures().count() != 1)
            return false;
        return push(new SetFixtureNumberCommand(int32_t(selectedFixtures().find_first()), value.toUInt()));
    }
    case Space:
        // The new space goes to the selected instances, with (0, 0) as the location that the
        // command is given.
        return push(new SetFixtureInstanceLocationCommand(selectedInstances(), int32_t(value.toUInt()), QPointF(0, 0),
                                                          m_editing, m.geometryCache));
    case MaximumIntensity:
        // The page works in whole percent and the fixture stores a fraction of full. Values
        // outside 0 to 100 are clamped in the conversion, not refused.
        return push(new SetFixtureMaximumIntensity(selectedFixtures(), fullFractionOf(value.toLongLong())));
    case DimmerCurve: {
        const auto curve = convertedTo<DimmerCurveId>(value);
        auto* command = new SetFixtureDimmerCurveCommand(
            Archive::INVALID_OBJECT, curve, &dimmerCurveOf, &setDimmerCurveOf,
            translated(QT_TRANSLATE_NOOP("FixturePropertyModel", "Set Fixture Dimmer Curve")));
        command->addTargets(selectedFixtures(), curve);
        return push(command);
    }
    case MinimumColourTemperature:
        // Only one limit is given, and NOT_GIVEN marks the other as not part of this edit. The
        // target is m_daliSet rather than the selection, so selected fixtures outside that set are
        // left out.
        return push(new SetDaliMinMaxCtCommand(m_daliSet, {value.toUInt(), SetDaliMinMaxCtCommand::NOT_GIVEN}, -1));
    case MaximumColourTemperature:
        return push(new SetDaliMinMaxCtCommand(m_daliSet, {SetDaliMinMaxCtCommand::NOT_GIVEN, value.toUInt()}, -1));
    case Shape: {
        const auto shape = convertedTo<ElementShape>(value);
        auto* command = new SetFixtureShapeCommand(Archive::INVALID_OBJECT, shape, &shapeOf, &setShapeOf,
                                                   translated(QT_TRANSLATE_NOOP("FixturePropertyModel", "Set Fixture Shape")));
        command->addTargets(selectedInstances(), shape);
        return push(command);
    }
    case X:
        return setInstancePosition(value.toDouble(), std::nullopt);
    case Y:
        return setInstancePosition(std::nullopt, value.toDouble());
    case Width:
    case Height: {
        // Sizes are whole units and never negative.
        const auto size = uint32_t(std::clamp(value.toDouble(), 0.0, double(std::numeric_limits<uint16_t>::max())));
        // The cast cuts off the fraction, so 12.7 is stored as 12, while -3 was clamped to 0. One
        // of the two sizes is nullopt, so that editing the width does not touch the height.
        return push(new SetFixtureInstanceSizeCommand(selectedInstances(),
                                                      propertyId == Width ? std::optional(size) : std::nullopt,
                                                      propertyId == Height ? std::optional(size) : std::nullopt));
    }
    case Angle:
        // The sign is restored before the angle is normalised. A page's 4294967206 is -90 and is
        // stored as 270; normalised directly as an unsigned number it would give 166.
        return push(new SetFixtureInstanceAngleCommand(selectedInstances(), normalisedAngle(signedDegrees(value))));
    case EffectOrder: {
        // Every selected fixture gets the same order, clamped once before the loop. The map has
        // one entry for each fixture because the command can also take different orders.
        const int32_t order = SetFixtureOrderCommand::clampedOrder(int64_t(value.toUInt()));
        std::map<uint32_t, int32_t> orders;
        const bitvector& fixtures = selectedFixtures();
        for (size_t id = fixtures.find_first(); id != bitvector::npos; id = fixtures.find_next(id))
            orders.emplace(uint32_t(id), order);
        return push(new SetFixtureOrderCommand(orders));
    }
    default:
        return false;
    }
}

bool FixturePropertyModel::offsetValue(int propertyId, const QVariant& offset)
{
    using namespace fixture_property_model_detail;
    // An offset shifts each instance from its own value, so differing values can be changed
    // without making them equal. Just the two coordinates and the angle support it; other ids are
    // refused.
    switch (propertyId) {
    case X:
        return push(new OffsetFixtureInstancePositionCommand(selectedInstances(), QPointF(offset.toDouble(), 0)));
    case Y:
        return push(new OffsetFixtureInstancePositionCommand(selectedInstances(), QPointF(0, offset.toDouble())));
    case Angle:
        // The offset is unwrapped but not normalised, so a turn backwards stays negative:
        // 4294967291 is passed on as -5.
        return push(new OffsetFixtureInstanceAngleCommand(selectedInstances(), signedDegrees(offset)));
    default:
        return false;
    }
}

// --- Refreshing ------------------------------------------------------------------------------

void FixturePropertyModel::onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected)
{
    const auto names = [](const IdChangeSet& changes) {
        return changes.contains(Fixture::ARRAY_ID) || changes.contains(FixtureInstance::ARRAY_ID);
    };
    // A change in either array matters, because the page mixes values of fixtures with values of
    // their instances.
    if (!names(deselected) && !names(selected))
        return;
    // This has to come first: refresh() takes the colour temperatures only from fixtures in this
    // set, and with the old set it would read those of the previous selection.
    updateDaliColourTemperatureSet();
    refresh();
}

void FixturePropertyModel::onFixturesChanged()
{
    const SelectionManager* selection = m_editing.selectionManager();
    if (selection->isSelected(Fixture::ARRAY_ID, Archive::INVALID_OBJECT) ||
        selection->isSelected(FixtureInstance::ARRAY_ID, Archive::INVALID_OBJECT))
        refresh();
}

void FixturePropertyModel::updateCanvasSize()
{
    const auto layout = Archive::get<Layout>(0);
    if (!layout)
        return;
    const QSize size = layout->properties().size;
    // An unchanged size returns without a notification, so the many layout commits that leave the
    // size alone do not disturb the pages.
    if (size.width() == m_canvasSize.width() && size.height() == m_canvasSize.height())
        return;
    m_canvasSize = size;
    notifyValueChanged(CanvasSize);
}

void FixturePropertyModel::refresh()
{
    // The actions come last because updateActions() reads what the two steps before it gather: the
    // space entries from the fixtures and the shared x and y from the instances.
    m_spaceFilter->setObjects(FixtureInstance::ARRAY_ID, selectedInstances());
    updateFixtureValues();
    updateInstanceValues();
    updateActions();
}

void FixturePropertyModel::updateFixtureValues()
{
    using namespace fixture_property_model_detail;
    // The values are gathered in a local copy and compared with the cache afterwards. Filling the
    // cache directly would lose the old values that decide which notifications are sent.
    FixtureValues gathered;
    const FixtureOrderEditor* orderEditor = m.fixtureOrderEditor;
    const bool editingOrder = orderEditor->isActive();
    const bitvector& selectedInstanceIds = selectedInstances();
    // Every instance of the fixture is selected; ids past the array's capacity cannot be.
    const auto wholeSelected = [&selectedInstanceIds](const UsageIdSet* instances) {
        // A fixture without a set of instances has none that could be missing from the selection.
        if (!instances)
            return true;
        for (const uint32_t instance : *instances) {
            // A selection shorter than the id means that the instance is not selected; the size is
            // tested first so that the bit is not read past the end. For a fixture with instances
            // 4 and 9 of which only 4 is selected, the answer is false.
            if (instance < INSTANCE_BITS && (instance >= selectedInstanceIds.size() || !selectedInstanceIds.test(instance)))
                return false;
        }
        return true;
    };
    // Selections mostly hold fixtures of few types: the last one read is kept.
    Archive::ObjectId typeId = Archive::INVALID_OBJECT;
    Archive::ConstObjectPtr<FixtureModel> type;
    // One pass over the selection, with the placements read in bulk; a value already
    // found to differ is not read again.
    UsageTracker::visitFixturePlacements(selectedFixtures(), [&](uint32_t id, int32_t space,
                                                                 const UsageIdSet* instances) {
        const auto fixture = Archive::get<Fixture>(Archive::ObjectId(id));
        // Deleted since it was selected: its deselection is on its way.
        if (!fixture)
            return;
        // The type is read again only when it differs from the previous fixture's. A type that
        // cannot be read leaves the pointer null, and the type's name and class are then skipped
        // for that fixture.
        if (fixture->fixtureType != typeId) {
            typeId = fixture->fixtureType;
            type = Archive::get<FixtureModel>(typeId);
        }
        if (type) {
            addUnlessMixed(gathered.typeName, [&] { return type->spec.name; });
            gathered.typeClass.add(uint(type->spec.modelClass));
        }
        addUnlessMixed(gathered.name, [id] { return ObjectNames::fixtureName(Archive::ObjectId(id), false); });
        gathered.number.add(uint(fixture->userId.number()));
        addUnlessMixed(gathered.rdmIds,
                       [&] { return RdmDeviceIdList(fixture->rdmUids.begin(), fixture->rdmUids.end()); });

        // Unplaced fixtures are kept out of the space entry and recorded in inSpace instead.
        // placedInOneSpace() needs both to tell one shared space from a partly placed selection.
        if (space != -1)
            gathered.space.add(uint(space));
        gathered.inSpace.add(space != -1);
        // One failing fixture settles the flag for the whole selection, and from then on the
        // instances of the remaining fixtures are not compared any more.
        if (space == -1 || (gathered.wholeFixtures && !wholeSelected(instances)))
            gathered.wholeFixtures = false;

        // The percentages are compared, not the stored fractions, so two fixtures whose fractions
        // round to the same percent count as equal.
        gathered.maximumIntensity.add(percentOfFull(fixture->maximumIntensity));
        gathered.dimmerCurve.add(fixture->dimmerCurve);
        // The set has a fixed number of bits, so the id is checked against its size before the bit
        // is read. Fixtures outside the set add nothing and cannot make the limits mixed.
        if (id < m_daliSet.size() && m_daliSet.test(id)) {
            gathered.minimumColourTemperature.add(fixture->daliProperties.minColourTemperature);
            gathered.maximumColourTemperature.add(fixture->daliProperties.maxColourTemperature);
        }
        // While the order is being edited, the editor holds the current orders and the fixture
        // still has its stored one. Fixtures without an order are left out, so orders 2, none and
        // 2 show as a common 2.
        const int32_t order = editingOrder ? orderEditor->orderOf(id) : fixture->effectOrder;
        if (order != Fixture::NO_EFFECT_ORDER)
            gathered.effectOrder.add(uint(order));

        if (!instances || instances->empty())
            gathered.allPlaced = false;
    });

    if (store(m_fixtures.typeName, gathered.typeName))
        notifyValueChanged(TypeName);
    // The type's class is not a property of its own. It decides whether the RDM ids are shown, so
    // a change notifies the flags of that entry.
    if (store(m_fixtures.typeClass, gathered.typeClass))
        notifyFlagsChanged(RdmDeviceIds);
    if (store(m_fixtures.name, gathered.name)) {
        notifyValueChanged(Name);
        notifyFlagsChanged(Name);
    }
    if (store(m_fixtures.number, gathered.number)) {
        notifyValueChanged(Number);
        notifyFlagsChanged(Number);
    }
    if (store(m_fixtures.rdmIds, gathered.rdmIds))
        notifyValueChanged(RdmDeviceIds);
    // Both results are kept before the test, because either one alone changes the flags: selecting
    // one more instance of the same fixture can unlock the space while the space itself stays the
    // same.
    const bool spaceChanged = store(m_fixtures.space, gathered.space);
    const bool wholeChanged = m_fixtures.wholeFixtures != gathered.wholeFixtures;
    m_fixtures.wholeFixtures = gathered.wholeFixtures;
    if (spaceChanged || wholeChanged) {
        notifyValueChanged(Space);
        for (const int id : {Space, PlacementSection, AppearanceSection, X, Y})
            notifyFlagsChanged(id);
    }
    // No notification is needed, since this entry is used by placedInOneSpace() alone and
    // refresh() updates the actions afterwards.
    m_fixtures.inSpace = gathered.inSpace;
    if (store(m_fixtures.maximumIntensity, gathered.maximumIntensity))
        notifyValueChanged(MaximumIntensity);
    if (store(m_fixtures.dimmerCurve, gathered.dimmerCurve))
        notifyValueChanged(DimmerCurve);
    if (store(m_fixtures.minimumColourTemperature, gathered.minimumColourTemperature))
        notifyValueChanged(MinimumColourTemperature);
    if (store(m_fixtures.maximumColourTemperature, gathered.maximumColourTemperature))
        notifyValueChanged(MaximumColourTemperature);
    // The order's flags depend on the order and on the placement. The two branches below make sure
    // that they are notified once when either changes, and that the value is notified only when
    // the order did.
    const bool placedChanged = m_fixtures.allPlaced != gathered.allPlaced;
    m_fixtures.allPlaced = gathered.allPlaced;
    if (store(m_fixtures.effectOrder, gathered.effectOrder)) {
        notifyValueChanged(EffectOrder);
        notifyFlagsChanged(EffectOrder);
    } else if (placedChanged) {
        notifyFlagsChanged(EffectOrder);
    }
}

void FixturePropertyModel::updateInstanceValues()
{
    using namespace fixture_property_model_detail;
    InstanceValues gathered;
    // The limits start at the opposite extremes, so the first instance read sets all four. The
    // maxima need the negated max(), because min() of a double is the smallest positive number and
    // would be wrong for negative coordinates.
    double minX = std::numeric_limits<double>::max();
    double minY = std::numeric_limits<double>::max();
    double maxX = -std::numeric_limits<double>::max();
    double maxY = -std::numeric_limits<double>::max();
    const bitvector& instances = selectedInstances();
    std::vector<Archive::ObjectId> ids;
    ids.reserve(instances.count());
    for (size_t id = instances.find_first(); id != bitvector::npos; id = instances.find_next(id))
        ids.push_back(Archive::ObjectId(id));
    // Thousands of instances are read in one visit, under one lock.
    Archive::visitMany<FixtureInstance>(ids, false, [&](size_t, const FixtureInstance* instance) {
        // An id without an object is skipped, so it affects neither the entries nor the bounds.
        if (!instance)
            return;
        const QPointF at = instance->location.position;
        gathered.shape.add(instance->shape);
        gathered.x.add(at.x());
        gathered.y.add(at.y());
        gathered.width.add(instance->width);
        gathered.height.add(instance->height);
        gathered.angle.add(instance->angle);
        minX = std::min(minX, at.x());
        minY = std::min(minY, at.y());
        maxX = std::max(maxX, at.x());
        maxY = std::max(maxY, at.y());
    });
    // All six entries are stored while this array is filled, before the first notification goes
    // out. A listener that reads another property in reply therefore finds the new value there.
    const std::pair<bool, int> changes[] = {
        {store(m_instances.shape, gathered.shape), Shape},   {store(m_instances.x, gathered.x), X},
        {store(m_instances.y, gathered.y), Y},               {store(m_instances.width, gathered.width), Width},
        {store(m_instances.height, gathered.height), Height}, {store(m_instances.angle, gathered.angle), Angle},
    };
    for (const auto& [changed, id] : changes) {
        if (changed) {
            notifyValueChanged(id);
            // The flags of these entries depend on whether they are empty, which can change
            // together with the value.
            notifyFlagsChanged(id);
        }
    }
    // The rectangle spans positions only, so a single instance gives one with no width or height.
    // If no instance was read, it still holds the starting extremes; the align and reflect actions
    // that use it are enabled from two selected instances on.
    m_bounds = QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
}

void FixturePropertyModel::updateDaliColourTemperatureSet()
{
    // The old state is kept before the reset, because the section's flags depend only on whether
    // the set has a member.
    const bool hadMember = m_daliSet.any();
    m_daliSet.reset();
    const bitvector& fixtures = selectedFixtures();
    // Ids come in rising order, so the loop can stop at the first one that does not fit the set.
    for (size_t id = fixtures.find_first(); id != bitvector::npos && id < m_daliSet.size();
         id = fixtures.find_next(id)) {
        const auto fixture = Archive::get<Fixture>(Archive::ObjectId(id));
        // This cheap test on the fixture comes before the type is fetched, so fixtures that are
        // not DALI cost a single read.
        if (!fixture || fixture->daliColourType == Fixture::NOT_DALI)
            continue;
        const auto type = Archive::get<FixtureModel>(fixture->fixtureType);
        // A member needs a type that has the colour temperature function and fewer than two patch
        // group totals. The colour temperature edits go to this set, so the test also decides
        // which fixtures they change.
        if (type && type->hasFunction(COLOUR_TEMPERATURE_FUNCTION) && type->patchGroupTotals().size() < 2)
            m_daliSet.set(id);
    }
    // Going from two members to five leaves the section as visible as it was; only a change
    // between none and some is notified.
    if (m_daliSet.any() != hadMember)
        notifyFlagsChanged(DaliSection);
}

void FixturePropertyModel::onFixtureOrderEditingEntered()
{
    // While the order is edited, new orders are in the editor and no fixture commit announces
    // them, so the editor's signal has to trigger the refresh. The connection is kept so that it
    // can be cut on leaving the state.
    m_orderEditorConnections.append(
        connect(m.fixtureOrderEditor, &FixtureOrderEditor::orderChanged, this, &FixturePropertyModel::refresh));
}

void FixturePropertyModel::onFixtureOrderEditingExited()
{
    // Without this, each further visit to the editing state would add a connection, and one change
    // of order would refresh the model several times.
    for (const QMetaObject::Connection& connection : std::as_const(m_orderEditorConnections))
        disconnect(connection);
    m_orderEditorConnections.clear();
}
