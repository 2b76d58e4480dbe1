/*
 * Decides for each kind of plan item whether it is shown, and offers the kinds as checkable rows
 * of a list model. Each row has a stack of masks: the bottom entry is the user's stored choice,
 * editor states push entries on entry and pop them on exit, and the top entry decides. A changed
 * check box is written to the archive by setData(), and the stacks take it over when the stored
 * set is read back. The fixture masks instead answer per instance, from a set of the fixtures used
 * in one space.
 */
#include "canvas/plan_item_masks.h"

#include <QtCore/QCoreApplication>
#include <QtStateMachine/QAbstractState>

#include "appengine/scene_editor.h"
#include "appengine/usage_tracker.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "output/fixture_instance.h"
#include "scenes/scene.h"
#include "view_states/plan_item_mask_state.h"

namespace {

// These numbers are also what commitArrayVisibility() stores in the project, so changing one would
// detach saved choices from their row.
constexpr Archive::ArrayId MASK_FIXTURE_INSTANCES = 4;
constexpr Archive::ArrayId MASK_STATIONS = 50;
constexpr Archive::ArrayId MASK_SCENES = 48;
constexpr Archive::ArrayId MASK_SPACES = 45;
constexpr Archive::ArrayId MASK_BACKGROUND_ELEMENTS = 51;

struct RowText
{
    Archive::ArrayId arrayId;
    const char* text;
};

// The constructor builds m_rows in this order and data() looks up the text by row number, so the
// two must stay in step. The texts are only marked here and are translated when a view asks for
// them.
const RowText kRows[PlanItemVisibilityMasks::ROW_COUNT] = {
    {MASK_FIXTURE_INSTANCES, QT_TRANSLATE_NOOP("PlanItemVisibilityMasks", "Fixtures")},
    {MASK_STATIONS, QT_TRANSLATE_NOOP("PlanItemVisibilityMasks", "Devices")},
    {MASK_SCENES, QT_TRANSLATE_NOOP("PlanItemVisibilityMasks", "Scenes")},
    {MASK_SPACES, QT_TRANSLATE_NOOP("PlanItemVisibilityMasks", "Spaces")},
    {MASK_BACKGROUND_ELEMENTS, QT_TRANSLATE_NOOP("PlanItemVisibilityMasks", "Background")},
};

} // namespace

// --- FixtureInScopeItemMask ---------------------------------------------------------------

bool FixtureInScopeItemMask::isItemVisible(Archive::ObjectId instanceId) const
{
    const auto instance = Archive::get<FixtureInstance>(instanceId);
    if (!instance)
        return false;
    // The range is checked first: an id of FIXTURE_BITS or more counts as hidden and never reaches
    // test().
    return instance->fixtureId < FIXTURE_BITS && m_fixtures.test(instance->fixtureId);
}

// A spaceId of -1 leaves the set empty, which hides every fixture. The signal goes out even when
// the new set equals the old one.
void FixtureInScopeItemMask::setFixturesOfSpace(int32_t spaceId, int depth)
{
    m_fixtures.reset();
    if (spaceId != -1) {
        const bitvector fixtures = UsageTracker::fixturesInSpace(spaceId, depth);
        // The ids come in ascending order, so the loop can stop at the first one beyond the set's
        // range.
        for (size_t id = fixtures.find_first(); id != bitvector::npos && id < FIXTURE_BITS;
             id = fixtures.find_next(id))
            m_fixtures.set(id);
    }
    emit maskChanged();
}

SceneEditorFixtureItemMask::SceneEditorFixtureItemMask(SceneEditor* editor, QObject* parent)
    : FixtureInScopeItemMask(parent)
{
    if (editor)
        connect(editor, &SceneEditor::currentSceneChanged, this, &SceneEditorFixtureItemMask::onCurrentSceneChanged);
}

void SceneEditorFixtureItemMask::onCurrentSceneChanged(Archive::ObjectId sceneId)
{
    const auto scene = sceneId == Archive::INVALID_OBJECT ? Archive::ConstObjectPtr<Scene>()
                                                           : Archive::get<Scene>(sceneId);
    // No scene, or an id the archive cannot resolve, becomes -1 and empties the set, so the
    // previous scene's fixtures do not linger.
    setFixturesOfSpace(scene ? int32_t(scene->location.spaceId) : -1, 2);
}

// --- PlanItemVisibilityMasks --------------------------------------------------------------

PlanItemVisibilityMasks::PlanItemVisibilityMasks(ZelvoStateMachine* machine, SceneEditor* sceneEditor)
    : m_sceneEditorMask(sceneEditor)
{
    // Every stack starts with one entry and popMask() never removes the last, so front() and
    // back() are valid throughout the class.
    for (const RowText& row : kRows)
        m_rows.push_back(Row{row.arrayId, {&m_allVisible}});
    if (!machine)
        return;
    // While one of these modes lasts, the listed kinds are shown even if the user hid them:
    // someone who hid spaces still sees them while placing fixtures. Rows not listed keep their
    // current mask.
    wireMode(static_cast<QAbstractState*>(machine->fixturePainter()), {MASK_FIXTURE_INSTANCES, MASK_SPACES});
    wireMode(static_cast<QAbstractState*>(machine->scenePainter()), {MASK_SCENES, MASK_SPACES});
    wireMode(static_cast<QAbstractState*>(machine->stationPainter()), {MASK_STATIONS, MASK_SPACES});
    wireMode(static_cast<QAbstractState*>(machine->spacePainter()), {MASK_SPACES, MASK_FIXTURE_INSTANCES, MASK_STATIONS});
    wireMode(static_cast<QAbstractState*>(machine->moveFixtures()), {MASK_SPACES});
    wireMode(static_cast<QAbstractState*>(machine->editFixtureOrder()), {MASK_FIXTURE_INSTANCES});
    // The scene editor shows every fixture to a user who shows fixtures, and only the
    // edited scene's to one who hid them.
    auto* sceneEditorState = static_cast<QAbstractState*>(machine->sceneEditor());
    // An entry is pushed in both cases, so that the pop on exit always has its partner. With
    // fixtures shown the stack goes from all to all, all; with fixtures hidden it goes from none
    // to none, scene editor mask.
    connect(sceneEditorState, &QAbstractState::entered, this, [this] {
        PlanItemMask* top = maskFor(MASK_FIXTURE_INSTANCES);
        pushMask(MASK_FIXTURE_INSTANCES, top == &m_allVisible ? static_cast<PlanItemMask*>(&m_allVisible)
                                                         : static_cast<PlanItemMask*>(&m_sceneEditorMask));
    });
    connect(sceneEditorState, &QAbstractState::exited, this, [this] { popMask(MASK_FIXTURE_INSTANCES); });
}

PlanItemVisibilityMasks::~PlanItemVisibilityMasks() = default;

void PlanItemVisibilityMasks::wireMode(QAbstractState* state, const std::vector<Archive::ArrayId>& rows)
{
    if (!state)
        return;
    // The rows are captured by value because the connection outlives the caller's list. Entry and
    // exit use the same list, which keeps pushes and pops balanced.
    connect(state, &QAbstractState::entered, this, [this, rows] {
        for (const Archive::ArrayId arrayId : rows)
            pushMask(arrayId, &m_allVisible);
    });
    connect(state, &QAbstractState::exited, this, [this, rows] {
        for (const Archive::ArrayId arrayId : rows)
            popMask(arrayId);
    });
}

int PlanItemVisibilityMasks::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

Archive::ArrayId PlanItemVisibilityMasks::arrayOfRow(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].arrayId : -1;
}

int PlanItemVisibilityMasks::rowOf(Archive::ArrayId arrayId) const
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].arrayId == arrayId)
            return int(i);
    }
    return -1;
}

// Empty here means nothing worth switching, not always a count of zero. One space counts as empty
// and two do not; with three spaces, three scenes count as empty and four do not. Without a
// database every kind is empty.
bool PlanItemVisibilityMasks::isKindEmpty(const Row& row) const
{
    if (!Archive::findDatabase())
        return true;
    switch (row.arrayId) {
    case MASK_SPACES:
        return Archive::objectCount(MASK_SPACES) < 2;
    case MASK_SCENES:
        return Archive::objectCount(MASK_SCENES) <= Archive::objectCount(MASK_SPACES);
    default:
        return Archive::objectCount(row.arrayId) == 0;
    }
}

QVariant PlanItemVisibilityMasks::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()) || index.column() != 0)
        return {};
    const Row& row = m_rows[size_t(index.row())];
    if (role == Qt::DisplayRole)
        return QCoreApplication::translate("PlanItemVisibilityMasks", kRows[index.row()].text);
    // Only the none mask unchecks a row that has objects, so fixtures limited by the scene
    // editor's mask still show as checked.
    if (role == Qt::CheckStateRole)
        return (row.stack.back() == &m_noneVisible || isKindEmpty(row)) ? Qt::Unchecked : Qt::Checked;
    // A row the user cannot change says why.
    if (role == Qt::ToolTipRole) {
        // Asked first, so an empty kind gives this reason even while a mode also holds the row.
        if (isKindEmpty(row))
            return QCoreApplication::translate("PlanItemVisibilityMasks", "The project holds none of these yet");
        if (row.stack.size() != 1)
            return QCoreApplication::translate("PlanItemVisibilityMasks",
                                               "The current mode decides whether these are shown");
    }
    return {};
}

Qt::ItemFlags PlanItemVisibilityMasks::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
    if (index.isValid() && index.row() < int(m_rows.size())) {
        const Row& row = m_rows[size_t(index.row())];
        // More than one entry means a mode is in charge, and the user's choice would have no
        // visible effect until it ends.
        if (row.stack.size() == 1 && !isKindEmpty(row))
            result |= Qt::ItemIsEnabled;
    }
    return result;
}

bool PlanItemVisibilityMasks::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= int(m_rows.size()))
        return false;
    const bool shown = value.toInt() == Qt::Checked;
    const Archive::ArrayId arrayId = m_rows[size_t(index.row())].arrayId;
    // Only the stored set changes here; the row's stack follows when applyHiddenSet() next runs.
    const bool done = Archive::editInContext([arrayId, shown] { commitArrayVisibility(arrayId, shown); });
    if (done)
        emit dataChanged(index, index, {Qt::CheckStateRole});
    return done;
}

void PlanItemVisibilityMasks::commitArrayVisibility(Archive::ArrayId arrayId, bool shown)
{
    auto state = Archive::edit<PlanItemMaskState>(PlanItemMaskState::OBJECT_ID);
    if (!state) {
        // A project stored before the state existed gets it now.
        auto created = Archive::ObjectPtr<PlanItemMaskState>::fromNewObject(new PlanItemMaskState());
        Archive::ObjectId id = PlanItemMaskState::OBJECT_ID;
        Archive::add(PlanItemMaskState::ARRAY_ID, id, created);
        // Asked for again so that the change below goes to the object now in the archive.
        state = Archive::edit<PlanItemMaskState>(PlanItemMaskState::OBJECT_ID);
    }
    // The set names the hidden kinds, so showing one erases it and an empty set shows everything.
    // Repeating the same choice changes nothing.
    if (shown)
        state->maskedItems.erase(uint32_t(arrayId));
    else
        state->maskedItems.insert(uint32_t(arrayId));
}

PlanItemMask* PlanItemVisibilityMasks::maskFor(Archive::ArrayId arrayId) const
{
    const int row = rowOf(arrayId);
    // An array without a row gives null, which callers must expect.
    return row < 0 ? nullptr : m_rows[size_t(row)].stack.back();
}

// Looks at the top entries: a kind the user hid does not count while a mode forces it visible.
bool PlanItemVisibilityMasks::anyKindHidden() const
{
    for (const Row& row : m_rows) {
        if (row.stack.back() == &m_noneVisible)
            return true;
    }
    return false;
}

void PlanItemVisibilityMasks::applyHiddenSet(const std::set<uint32_t>& hidden)
{
    for (Row& row : m_rows) {
        PlanItemMask* bottom = hidden.count(uint32_t(row.arrayId)) ? static_cast<PlanItemMask*>(&m_noneVisible)
                                                                   : static_cast<PlanItemMask*>(&m_allVisible);
        // Only the bottom entry is replaced, so a running mode keeps its masks and the new choice
        // appears once they are popped. Rows whose choice is unchanged send no signal.
        if (row.stack.front() != bottom) {
            row.stack.front() = bottom;
            emit itemMaskChanged(row.arrayId);
        }
    }
}

void PlanItemVisibilityMasks::emitAllCheckStates()
{
    // All rows are refreshed because the check state also depends on object counts, and the scenes
    // row on the number of spaces too.
    emit dataChanged(index(0), index(int(m_rows.size()) - 1), {Qt::CheckStateRole});
}

void PlanItemVisibilityMasks::loadState()
{
    const auto state = Archive::get<PlanItemMaskState>(PlanItemMaskState::OBJECT_ID);
    // A project without the stored object shows every kind.
    applyHiddenSet(state ? state->maskedItems : std::set<uint32_t>());
    emitAllCheckStates();
}

void PlanItemVisibilityMasks::resetState()
{
    // Resets the stacks only; the set stored in the archive is not touched.
    applyHiddenSet({});
    emitAllCheckStates();
}

// Brings a set changed by commitArrayVisibility() back into the stacks.
void PlanItemVisibilityMasks::onStateChanged()
{
    const auto state = Archive::get<PlanItemMaskState>(PlanItemMaskState::OBJECT_ID);
    applyHiddenSet(state ? state->maskedItems : std::set<uint32_t>());
    emitAllCheckStates();
}

void PlanItemVisibilityMasks::pushMask(Archive::ArrayId arrayId, PlanItemMask* mask)
{
    const int row = rowOf(arrayId);
    if (row < 0 || !mask)
        return;
    // The stack keeps a bare pointer, so the mask must live until its entry is popped.
    m_rows[size_t(row)].stack.push_back(mask);
    emit itemMaskChanged(arrayId);
    emit dataChanged(index(row), index(row), {Qt::CheckStateRole});
}

void PlanItemVisibilityMasks::popMask(Archive::ArrayId arrayId)
{
    const int row = rowOf(arrayId);
    // The user's own entry stays.
    if (row < 0 || m_rows[size_t(row)].stack.size() < 2)
        return;
    // Takes off whatever is on top without checking whose it is, so modes that overlap on a row
    // must end in reverse order of their start.
    m_rows[size_t(row)].stack.pop_back();
    emit itemMaskChanged(arrayId);
    emit dataChanged(index(row), index(row), {Qt::CheckStateRole});
}
