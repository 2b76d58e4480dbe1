/*
 * Turns mouse input on the patch grid into record selection, newly patched fixtures and drags of
 * existing records. The selection handler keeps one bit per record key, mirrors changes to the
 * live output highlights and passes the matching fixtures to the application's selection. The
 * painters and the drag handler turn the pointer's channel into a set of target channels, from
 * which they also build the preview. On completion of the gesture they push an undo command
 * holding the new entries or fixtures and the records those channels already held. The command's
 * completion comes back to the selection handler, which selects the records it names. Highlight
 * and drop set must first be sized with resetHighlight() and resetDropSet(), since marking is
 * clipped to their size.
 */
#include <algorithm>

#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include "appengine/plan/item_under_mouse.h"
#include "appengine/zelvo_mime_data.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine/zelvo_state_change_event.h"
#include "appengine/zelvo_state_machine.h"
#include "commands/fixture_creation_commands.h"
#include "commands/patch_commands.h"
#include "core/bit_range.h"
#include "fixture_library/fixture_library.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/selection/id_change_set.h"
#include "models/live_output_manager.h"
#include "output/fixture_model.h"
#include "patch/patch_index.h"
#include "plan_tools/fixture_painter.h"
#include "widgets/patch/patch_view.h"

namespace patch_view_handlers_detail {

constexpr Archive::ArrayId FIXTURE_ARRAY = 2;
// Room for every fixture index the selection knows.
constexpr size_t FIXTURE_SET_BITS = 2000;

// Kinds of a pending click: bit 4 deselects all first, bit 1 is the record's new state.
constexpr int PENDING_DESELECT = 2;
// 5 is 4 + 1: everything goes off, then the clicked record comes on. PENDING_DESELECT has neither
// bit, so just the clicked record goes off and the others stay.
constexpr int PENDING_ONLY = 5;

// An index past the end reads as unset, so the sets need not be sized to the largest key
// beforehand.
bool holds(const bitvector& bits, size_t index)
{
    return index < bits.size() && bits.test(index);
}

// Grows the set only to switch a bit on. Switching off a bit past the end changes nothing, because
// holds() already reads it as unset.
void put(bitvector& bits, size_t index, bool on)
{
    if (index >= bits.size()) {
        if (!on)
            return;
        bits.resize(index + 1);
    }
    bits.set(index, on);
}

// The commands' completion reaches the view only while it exists.
PatchCompletion completionOf(PatchView::SelectionHandler* selection, PatchView* view)
{
    // The QPointer turns null when the view is destroyed. The selection handler is a plain pointer
    // reached only behind that check, so it must live as long as the view does.
    QPointer<PatchView> guard(view);
    return [selection, guard](const PatchIndex& entries) {
        if (guard) {
            selection->selectRecordsOf(entries);
            guard->viewport()->update();
        }
    };
}

// Marks the channels [start, start + count) that lie in the set's range.
void markRange(bitvector& bits, int64_t start, int64_t count)
{
    // The arithmetic is signed so that a start below zero can be clipped. With 512 bits, start -3
    // and count 5, first is 0 and last is 2, which marks channels 0 and 1.
    const int64_t first = std::max<int64_t>(0, start);
    const int64_t last = std::min<int64_t>(int64_t(bits.size()), start + count);
    if (last > first)
        setBitRange(bits, uint64_t(first), uint64_t(last - first));
}

// A record that starts past the set or has no channels overlaps nothing. The first test also keeps
// bits.size() - first from wrapping, and the count is then cut to what is left of the set.
bool overlaps(const bitvector& bits, const PatchModel::Record& record)
{
    const uint64_t first = record.start;
    if (first >= bits.size() || record.count == 0)
        return false;
    const uint64_t count = std::min<uint64_t>(record.count, bits.size() - first);
    return anyBitInRange(bits, first, count);
}

} // namespace patch_view_handlers_detail

using namespace patch_view_handlers_detail;

// --- Selection handler ---------------------------------------------------------------------

// Held while the handler changes the application's selection, so that the announcement
// coming back is taken as its own.
class PatchView::SelectionHandler::Guard
{
public:
    // A counter rather than a flag, because guards nest: click() holds one while announce() takes
    // another, and the inner one's end must not lift the outer.
    explicit Guard(SelectionHandler& handler) : m_handler(handler) { ++m_handler.m_guard; }
    ~Guard() { --m_handler.m_guard; }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    SelectionHandler& m_handler;
};

namespace patch_view_handlers_detail {

// Keeps the selection manager locked for a scope. click() and releasePendingClick() declare it
// after their Guard, so it is destroyed first and unlock() runs while m_guard is still raised;
// anything it announces synchronously is then still taken as the handler's own.
class SelectionBatch
{
public:
    explicit SelectionBatch(SelectionManager* manager) : m_manager(manager) { m_manager->lock(); }
    ~SelectionBatch() { m_manager->unlock(); }
    SelectionBatch(const SelectionBatch&) = delete;
    SelectionBatch& operator=(const SelectionBatch&) = delete;

private:
    SelectionManager* m_manager;
};

} // namespace patch_view_handlers_detail

PatchView::SelectionHandler::SelectionHandler(const EditingContext& editing, const PatchModel& patch,
                                              ItemUnderMouse& hover, MenuRunner runMenu, QAction* selectAllAction,
                                              QAction* unpatchAction, ViewContext* context,
                                              LiveOutputManager* liveOutput, PatchView* view)
    : m_editing(editing)
    , m_patch(patch)
    , m_hover(hover)
    , m_runMenu(std::move(runMenu))
    , m_selectAllAction(selectAllAction)
    , m_unpatchAction(unpatchAction)
    , m_context(context)
    , m_liveOutput(liveOutput)
    , m_view(view)
{
}

const PatchModel& PatchView::SelectionHandler::model() const
{
    return m_patch;
}

// A negative key counts as unselected. It has to be ruled out before the cast, which would turn it
// into a huge index.
bool PatchView::SelectionHandler::isSelected(const PatchModel::Record& record) const
{
    return record.key >= 0 && holds(m_selected, size_t(record.key));
}

// The single path for changing one record's bit. It returns early when the state already matches,
// so the live output hears of real changes only. The live output is optional.
void PatchView::SelectionHandler::setRecordSelected(const PatchModel::Record& record, bool on)
{
    if (record.key < 0 || isSelected(record) == on)
        return;
    put(m_selected, size_t(record.key), on);
    if (m_liveOutput)
        m_liveOutput->setHighlighted(record, on);
}

// Works record by record instead of clearing the bits, so that each change reaches the live
// output. It also drops the anchor, so a caller that wants to keep one must set m_anchorValid
// again afterwards.
void PatchView::SelectionHandler::setAll(bool on)
{
    for (const PatchModel::Record& record : model().records())
        setRecordSelected(record, on);
    m_anchorValid = false;
}

void PatchView::SelectionHandler::selectAll(bool on)
{
    setAll(on);
    updateUnpatchAction();
    announce();
}

// Forgets the bits, the anchor and a click waiting for its release, without touching the live
// output, the unpatch action or the application's selection.
void PatchView::SelectionHandler::clearSelection()
{
    m_selected.clear();
    m_anchorValid = false;
    m_pendingActive = false;
}

// Selects the records that hold the first channels of the given entries, replacing the old
// selection; entries of other universes are skipped. It does not call announce().
void PatchView::SelectionHandler::selectRecordsOf(const PatchIndex& entries)
{
    m_selected.clear();
    // The bits above were cleared without setRecordSelected(), so the highlights have to be
    // cleared in one go as well. With both empty, the loop below highlights each record it finds.
    if (m_liveOutput)
        m_liveOutput->clearHighlights();
    const int32_t universe = int32_t(model().universeId());
    for (const PatchPoint& entry : entries) {
        if (entry.universeId != universe)
            continue;
        const auto record = model().recordAtChannel(entry.firstChannel);
        if (record != model().end())
            setRecordSelected(*record, true);
    }
    updateUnpatchAction();
}

// A fixture may own several records, and they all take the same state. Records with a negative
// fixture are left alone.
void PatchView::SelectionHandler::selectByFixtures(const bitvector& fixtures, bool on)
{
    for (const PatchModel::Record& record : model().records()) {
        if (record.fixture >= 0 && holds(fixtures, size_t(record.fixture)))
            setRecordSelected(record, on);
    }
    updateUnpatchAction();
}

// Takes over a change made elsewhere in the application and returns whether it named any fixture.
// The handler's own announcements are recognised by m_guard and ignored, which keeps announce()
// from feeding back into the record bits.
bool PatchView::SelectionHandler::onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected)
{
    if (m_guard > 0)
        return false;
    bool named = false;
    deselected.forArray(FIXTURE_ARRAY, [&](const bitvector& fixtures) {
        named = named || fixtures.any();
        selectByFixtures(fixtures, false);
    });
    // Applied after the deselected set, so a fixture found in both ends up selected.
    selected.forArray(FIXTURE_ARRAY, [&](const bitvector& fixtures) {
        named = named || fixtures.any();
        selectByFixtures(fixtures, true);
    });
    return named;
}

void PatchView::SelectionHandler::updateUnpatchAction()
{
    m_unpatchAction->setEnabled(m_selected.any());
}

// Translates record bits into fixture bits and makes them the application's exclusive selection.
// Several selected records of one fixture collapse into one bit, and a selected record without a
// fixture contributes nothing.
void PatchView::SelectionHandler::announce()
{
    bitvector fixtures(FIXTURE_SET_BITS);
    for (const PatchModel::Record& record : model().records()) {
        if (isSelected(record) && record.fixture >= 0)
            put(fixtures, size_t(record.fixture), true);
    }
    Guard guard(*this);
    m_editing.selectionManager()->selectFixtures(fixtures, SelectionManager::SelectExclusive);
}

void PatchView::SelectionHandler::mousePress(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const int channel = m_view->channelAt(point);
    if (channel >= 0) {
        // Modifiers count for the left button only. A right click with Ctrl or Shift held acts
        // like a plain one, so it cannot extend or toggle the selection on the way to the menu.
        const Qt::KeyboardModifiers modifiers = event->button() == Qt::LeftButton ? event->modifiers()
                                                                                  : Qt::KeyboardModifiers();
        click(channel, modifiers, event->button());
    }
    // Runs after click(), so the menu opens with the unpatch action already enabled or disabled
    // for the selection the press has just made.
    if (event->button() == Qt::LeftButton) {
        m_pressPoint = point;
        m_dragArmed = true;
    } else if (event->button() == Qt::RightButton) {
        QMenu menu(m_view);
        menu.addAction(m_selectAllAction);
        menu.addSeparator();
        menu.addAction(m_unpatchAction);
        const QPoint at = event->globalPosition().toPoint();
        if (m_runMenu)
            m_runMenu(menu, at);
        else
            menu.exec(at);
    }
}

// Applies a press to the selection. Shift selects a range from the anchor, an unselected record is
// selected at once, a selected one may wait for the release, and a plain press on an empty channel
// deselects everything. The anchor is the channel from which the next Shift click measures.
void PatchView::SelectionHandler::click(int channel, Qt::KeyboardModifiers modifiers, Qt::MouseButton button)
{
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    Guard guard(*this);
    SelectionBatch batch(m_editing.selectionManager());
    const PatchModel& patch = model();
    const auto record = patch.recordAtChannel(uint32_t(channel));
    if (record != patch.end() && shift) {
        if (m_anchorValid) {
            const int anchor = m_anchor;
            if (!ctrl)
                setAll(false);
            // The click may lie on either side of the anchor. With the anchor at 10 and a click on
            // channel 3, low is 3 and high is 10, and each record from the one holding channel 3
            // up to the last one starting at or before 10 is selected.
            const auto low = uint32_t(std::min(channel, anchor));
            const auto high = uint32_t(std::max(channel, anchor));
            // From the record holding the lower channel, or the first one after it.
            auto it = std::find_if(patch.records().begin(), patch.records().end(), [low](const PatchModel::Record& r) {
                // The count test comes first because start + count - 1 would wrap for an empty
                // record at channel 0 and match any low.
                return r.count > 0 && r.start + r.count - 1 >= low;
            });
            const auto holder = patch.recordAtChannel(low);
            if (holder != patch.end())
                it = holder;
            // Stops at the first record that starts beyond high, which relies on the records being
            // ordered by start channel.
            for (; it != patch.records().end() && it->start <= high; ++it)
                setRecordSelected(*it, true);
            // The anchor stays where it was instead of moving to the clicked record, so further
            // Shift clicks stretch or shrink the range from the same place.
            m_anchor = anchor;
        } else {
            // Without an anchor there is no range to span: the clicked record joins the existing
            // selection and becomes the anchor.
            setRecordSelected(*record, true);
            m_anchor = int(record->start);
        }
        m_anchorValid = true;
    } else if (record != patch.end() && !isSelected(*record)) {
        // Must come before the anchor is set below, because setAll() invalidates it.
        if (!ctrl)
            setAll(false);
        setRecordSelected(*record, true);
        m_anchor = int(record->start);
        m_anchorValid = true;
    } else if (record != patch.end()) {
        // The record is already selected, so the change waits for the release; until then the
        // whole selection stays intact and can be dragged. A plain click on the only selected
        // record needs no change, and a right click leaves the selection for the menu to act on.
        if (button == Qt::LeftButton) {
            if (ctrl) {
                m_pendingChannel = channel;
                m_pendingKind = PENDING_DESELECT;
                m_pendingActive = true;
            } else if (selectedCount() > 1) {
                m_pendingChannel = channel;
                m_pendingKind = PENDING_ONLY;
                m_pendingActive = true;
            }
        }
    } else if (!ctrl && !shift) {
        setAll(false);
    }
    updateUnpatchAction();
    announce();
}

void PatchView::SelectionHandler::mouseMove(const QPoint& point, Qt::MouseButtons buttons)
{
    // Without the left button a move only reports the fixture under the pointer, or -1 where there
    // is no record.
    if (!(buttons & Qt::LeftButton)) {
        const int channel = m_view->channelAt(point);
        const PatchModel& patch = model();
        const auto record = channel < 0 ? patch.end() : patch.recordAtChannel(uint32_t(channel));
        m_hover.setFixture(record == patch.end() ? -1 : record->fixture);
        return;
    }
    if (m_dragArmed && (point - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        // Disarmed before the drag starts, so later moves of the same press cannot start a second
        // one.
        m_dragArmed = false;
        startDrag();
    }
}

// Chooses between a single-record drag and a drag of the whole selection. An empty selection, as
// after a plain press on a free channel, starts nothing.
void PatchView::SelectionHandler::startDrag()
{
    const PatchModel& patch = model();
    uint32_t lowest = 0xFFFFFFFFu;
    int single = -1;
    for (const PatchModel::Record& record : patch.records()) {
        if (isSelected(record)) {
            lowest = std::min(lowest, record.start);
            // Ends up as the key of the last selected record, which is meaningful only because it
            // is used when exactly one is selected.
            single = record.key;
        }
    }
    const size_t count = selectedCount();
    if (count == 0)
        return;
    const int pressed = m_view->channelAt(m_pressPoint);
    // Distance from the lowest selected start to the pressed channel. With records starting at 10
    // and 20 and a press on channel 22 it is 12; the drag handler subtracts it again, so the
    // pressed channel stays under the pointer. A press outside the channels gives 0.
    const int grabOffset = (pressed < 0 ? int(lowest) : pressed) - int(lowest);
    if (count == 1)
        m_view->runSingleRecordDrag(single, grabOffset);
    else
        m_view->runRecordsDrag(new PatchRecordsMimeData(m_selected, grabOffset));
}

void PatchView::SelectionHandler::mouseRelease(QMouseEvent*)
{
    if (m_pendingActive)
        releasePendingClick();
    m_dragArmed = false;
}

// Carries out the change that click() put off. The record is looked up again by channel, since
// only the channel was kept. It becomes the anchor if it ends up selected; if it was deselected or
// is no longer there, no anchor remains.
void PatchView::SelectionHandler::releasePendingClick()
{
    Guard guard(*this);
    SelectionBatch batch(m_editing.selectionManager());
    if (m_pendingKind & 4)
        setAll(false);
    const PatchModel& patch = model();
    const auto record = patch.recordAtChannel(uint32_t(m_pendingChannel));
    if (record != patch.end()) {
        const bool on = m_pendingKind & 1;
        setRecordSelected(*record, on);
        m_anchor = int(record->start);
        m_anchorValid = on;
    } else {
        m_anchorValid = false;
    }
    m_pendingActive = false;
    updateUnpatchAction();
    announce();
}

// --- Painters -------------------------------------------------------------------------------

PatchView::AbstractPainter::AbstractPainter(const EditingContext& editing, PatchModel& patch,
                                            FixturePainter* fixturePainter, PatchLayout* layout)
    : m_editing(editing)
    , m_patch(patch)
    , m_fixturePainter(fixturePainter)
    , m_layout(layout)
{
}

const PatchModel& PatchView::AbstractPainter::model() const
{
    return m_patch;
}

void PatchView::AbstractPainter::mouseMove(const QPoint& point, Qt::MouseButtons)
{
    updateHighlight(point);
}

// Gives the highlight one bit per channel. showHighlight() clips to this size, so with an unsized
// highlight nothing would be marked.
void PatchView::AbstractPainter::resetHighlight(size_t channelCount)
{
    m_highlight = bitvector(channelCount);
    m_highlightShown = false;
}

void PatchView::AbstractPainter::dropHighlight()
{
    m_highlight.reset();
    m_highlightShown = false;
}

// Replaces the former highlight with the channels from start up to, but not including, end.
void PatchView::AbstractPainter::showHighlight(int start, int end)
{
    m_highlight.reset();
    markRange(m_highlight, start, end - start);
    m_highlightShown = true;
}

PatchView::NewFixturePainter::NewFixturePainter(const EditingContext& editing, PatchModel& patch,
                                                FixturePainter* fixturePainter, FixtureLibrary* fixtureLibrary,
                                                PatchLayout* layout, ViewContext* context, SelectionHandler* selection)
    : AbstractPainter(editing, patch, fixturePainter, layout)
    , m_fixtureLibrary(fixtureLibrary)
    , m_context(context)
    , m_selection(selection)
{
}

void PatchView::NewFixturePainter::setFixtureType(FixtureModelKey key)
{
    m_key = key;
    if (key.isValid()) {
        const FixtureModel* type = m_fixtureLibrary ? m_fixtureLibrary->findFixtureModel(key) : nullptr;
        // A negative channel count becomes 0 before the unsigned cast. An unknown type also gives
        // 0, which fits() rejects, so the painter stays off.
        m_footprint = type ? uint32_t(std::max(0, type->channelCount(-1, true))) : 0;
        refreshReadiness();
    } else {
        m_footprint = 0;
        m_state = Off;
        dropHighlight();
    }
}

// Recomputes the state from the key, the universe kind and the channel count. Since it picks only
// Ready or Off, it also ends a Dragging or Cancelled state.
void PatchView::NewFixturePainter::refreshReadiness()
{
    m_supported = m_fixturePainter->canPatchTo(model().universeKind());
    m_state = m_key.isValid() && m_supported && fits() ? Ready : Off;
    if (m_state == Off)
        dropHighlight();
}

bool PatchView::NewFixturePainter::fits() const
{
    return m_footprint != 0 && uint32_t(model().channelCount()) >= m_footprint;
}

void PatchView::NewFixturePainter::mousePress(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // A drag can begin only where a highlight is shown, because its first channel becomes the
        // fixed start of the range.
        if (m_highlightShown && m_state == Ready)
            m_state = Dragging;
    } else if (event->button() == Qt::RightButton) {
        m_editing.stateMachine()->postEvent(new DeactivateFixturePainterEvent());
    }
}

// Before the press, places one footprint under the pointer and moves m_start along. During a drag
// m_start stays fixed and the range grows by whole footprints. Off and Cancelled ignore the
// pointer, so a cancelled drag does not light up again before the release.
void PatchView::NewFixturePainter::updateHighlight(const QPoint& point)
{
    if (m_state != Ready && m_state != Dragging)
        return;
    const int n = model().channelCount();
    const int g = int(m_footprint);
    const PatchLayout& layout = *m_layout;
    QPoint content = point + m_context->scrollOffset;
    const bool dragging = m_state == Dragging;
    if (dragging) {
        // Beyond the grid's right or bottom edge the range keeps to its last column or row.
        content.setX(std::min(content.x(), layout.columns * layout.cellWidth - 1));
        content.setY(std::clamp(content.y(), 0, layout.rowCount() * layout.cellHeight - 1));
    }
    // The sign is tested separately because integer division rounds toward zero, which would put a
    // point just left of the grid into column 0.
    const bool withinColumns = content.x() >= 0 && content.x() / layout.cellWidth < layout.columns;
    const int channel = withinColumns && content.y() >= 0
                            ? content.x() / layout.cellWidth + layout.columns * (content.y() / layout.cellHeight)
                            : -1;
    const bool hits = channel >= 0 && channel < n;
    // During a drag, a cell after the last channel still counts and is cut to n - 1 below, while a
    // point left of the grid leaves the range as it was. Outside a drag, either one removes the
    // highlight.
    if (!hits && !(dragging && withinColumns)) {
        if (!dragging)
            dropHighlight();
        return;
    }
    const int i = std::min(channel, n - 1);
    // The start is pulled back so that a whole footprint fits: with 512 channels and a footprint
    // of 10, pointing at channel 510 gives 502. fits() has made sure that n - g is not negative.
    const int m = std::min(n - g, i);
    int length = g;
    if (dragging)
        length = (std::max(m, m_start) - m_start + g) / g * g;
    else
        m_start = m;
    m_end = m_start + length;
    showHighlight(m_start, m_end);
}

void PatchView::NewFixturePainter::mouseRelease(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        createFixtures();
}

// Leaves the state at Cancelled instead of Ready, so the coming release creates nothing;
// refreshReadiness() at the end of createFixtures() then makes the painter usable again.
void PatchView::NewFixturePainter::cancelDrag()
{
    if (m_state != Dragging)
        return;
    m_state = Cancelled;
    dropHighlight();
}

void PatchView::NewFixturePainter::createFixtures()
{
    if (m_highlightShown && (m_state == Ready || m_state == Dragging) && m_footprint != 0) {
        const uint64_t count = uint64_t(m_end - m_start) / m_footprint;
        // Read from the highlight, so this has to happen before dropHighlight() below clears it.
        const PatchIndex overlapped = model().recordsInChannels(m_highlight);
        m_editing.undoManager()->push(new CreateAndPatchFixturesCommand(
            m_key, count, int32_t(model().universeId()), m_start, overlapped, m_editing,
            completionOf(m_selection, m_context->view)));
    }
    if (m_highlightShown)
        dropHighlight();
    refreshReadiness();
}

PatchModel::Records PatchView::NewFixturePainter::previewRecords() const
{
    PatchModel::Records records;
    // A footprint of 0 would keep the loop below from advancing.
    if (m_footprint == 0)
        return records;
    for (int start = m_start; start + int(m_footprint) <= m_end; start += int(m_footprint)) {
        PatchModel::Record record = PatchModel::Record::blank(m_footprint);
        record.start = uint32_t(start);
        records.push_back(std::move(record));
    }
    return records;
}

PatchView::ExistingFixturePainter::ExistingFixturePainter(const EditingContext& editing, PatchModel& patch,
                                                          FixturePainter* fixturePainter, PatchLayout* layout,
                                                          ViewContext* context, SelectionHandler* selection)
    : AbstractPainter(editing, patch, fixturePainter, layout)
    , m_context(context)
    , m_selection(selection)
{
}

// Adds up the channels of all the fixtures, since they are placed as one block. A fixture without
// a known type adds nothing, and an empty list leaves a total of 0, which fits() rejects.
void PatchView::ExistingFixturePainter::setFixtures(const std::vector<int32_t>& fixtures)
{
    m_fixtures = fixtures;
    m_total = 0;
    if (m_fixtures.empty())
        dropHighlight();
    for (const int32_t fixture : m_fixtures) {
        if (const FixtureModel* type = FixturePainterPolicy::modelOfFixture(fixture))
            m_total += uint32_t(std::max(0, type->channelCount(-1, true)));
    }
    refreshReadiness();
}

void PatchView::ExistingFixturePainter::refreshReadiness()
{
    m_supported = m_fixturePainter->canPatchTo(model().universeKind());
    m_ready = m_supported && fits();
    if (!m_ready)
        dropHighlight();
}

bool PatchView::ExistingFixturePainter::fits() const
{
    return m_total != 0 && uint32_t(model().channelCount()) >= m_total;
}

void PatchView::ExistingFixturePainter::mousePress(QMouseEvent*) {}

void PatchView::ExistingFixturePainter::mouseRelease(QMouseEvent*) {}

void PatchView::ExistingFixturePainter::updateHighlight(const QPoint& point)
{
    if (!m_ready)
        return;
    const int channel = m_context->view->channelAt(point);
    if (channel < 0) {
        dropHighlight();
        return;
    }
    const int n = model().channelCount();
    // Pulls the block back from the end of the universe: with 512 channels and a total of 20,
    // pointing at channel 505 gives 492. m_ready guarantees that the total fits.
    m_start = std::min(n - int(m_total), std::min(channel, n - 1));
    showHighlight(m_start, m_start + int(m_total));
}

// Lays out the patch groups one after another from m_start, in the same order as patchFixtures(),
// so the preview shows where they will go. The two loops must be kept in step.
PatchModel::Records PatchView::ExistingFixturePainter::previewRecords() const
{
    PatchModel::Records records;
    uint32_t channel = uint32_t(m_start);
    for (const int32_t fixture : m_fixtures) {
        const FixtureModel* type = FixturePainterPolicy::modelOfFixture(fixture);
        if (!type)
            continue;
        for (const auto& [patchPoint, count] : type->patchGroupTotals()) {
            PatchModel::Record record = PatchModel::Record::blank(count);
            record.start = channel;
            channel += count;
            records.push_back(std::move(record));
        }
    }
    return records;
}

// Patches the given fixtures at the place last set by updateHighlight(), from which both m_start
// and the replaced records come. Groups follow without gaps: with m_start 10 and groups of 3 and 2
// channels, they start at 10 and 13, and the next fixture at 15.
void PatchView::ExistingFixturePainter::patchFixtures(const std::vector<int32_t>& fixtures)
{
    const PatchIndex replaced = model().recordsInChannels(m_highlight);
    PatchIndex added;
    const int32_t universe = int32_t(model().universeId());
    uint32_t channel = uint32_t(m_start);
    for (const int32_t fixture : fixtures) {
        const FixtureModel* type = FixturePainterPolicy::modelOfFixture(fixture);
        if (!type)
            continue;
        for (const auto& [patchPoint, count] : type->patchGroupTotals()) {
            added.addPatch(fixture, patchPoint, universe, uint16_t(channel));
            channel += count;
        }
    }
    m_editing.undoManager()->push(
        new PatchFixturesCommand(added, replaced, m_editing, completionOf(m_selection, m_context->view)));
}

// --- Record drags ---------------------------------------------------------------------------

PatchView::PatchRecordDragHandler::PatchRecordDragHandler(const EditingContext& editing, PatchModel& patch,
                                                          PatchLayout* layout, ViewContext* context,
                                                          SelectionHandler* selection)
    : m_editing(editing)
    , m_patch(patch)
    , m_layout(layout)
    , m_context(context)
    , m_selection(selection)
{
}

const PatchModel& PatchView::PatchRecordDragHandler::model() const
{
    return m_patch;
}

void PatchView::PatchRecordDragHandler::mousePress(QMouseEvent*) {}

void PatchView::PatchRecordDragHandler::mouseRelease(QMouseEvent*) {}

bool PatchView::PatchRecordDragHandler::isDragged(const PatchModel::Record& record) const
{
    return record.key >= 0 && holds(m_records, size_t(record.key));
}

// Takes the dragged record keys and measures the block they form, gaps included. Records on
// channels 10 to 13 and 20 to 25 give a lowest start of 10 and a span of 16. If no record matches,
// both become 0.
void PatchView::PatchRecordDragHandler::begin(const bitvector& records, int grabOffset)
{
    m_records = records;
    m_grabOffset = grabOffset;
    m_offset = 0;
    uint32_t lowest = 0xFFFFFFFFu;
    uint32_t highestEnd = 0;
    for (const PatchModel::Record& record : model().records()) {
        if (isDragged(record)) {
            lowest = std::min(lowest, record.start);
            highestEnd = std::max(highestEnd, record.start + record.count);
        }
    }
    m_lowestStart = lowest == 0xFFFFFFFFu ? 0 : int(lowest);
    m_span = lowest == 0xFFFFFFFFu ? 0 : int(highestEnd - lowest);
}

// Finds one offset for all the dragged records, which keeps the distances between them. Off the
// channels, the last offset and drop set stay in force.
void PatchView::PatchRecordDragHandler::mouseMove(const QPoint& point, Qt::MouseButtons)
{
    const int channel = m_context->view->channelAt(point);
    if (channel < 0)
        return;
    const int n = model().channelCount();
    // With 512 channels, a grab offset of 12, a lowest start of 10 and a span of 16, channel 40
    // gives target 28 and offset 18. Channel 511 gives 499, which the next line cuts to 496 so
    // that the block's end stays inside.
    int target = std::max(0, std::min(channel, n - 1) - m_grabOffset);
    target = std::min(n - m_span, target);
    m_offset = target - m_lowestStart;
    m_dropSet.reset();
    for (const PatchModel::Record& record : model().records()) {
        if (isDragged(record))
            markRange(m_dropSet, int64_t(record.start) + m_offset, record.count);
    }
}

// Carries out the action chosen for the drag; one that is neither move nor copy changes no patch.
void PatchView::PatchRecordDragHandler::drop()
{
    if (m_dropAction == Qt::MoveAction)
        movePatch();
    else if (m_dropAction == Qt::CopyAction)
        copyPatch();
    // Comes last, because both commands are built from the records, the offset and the drop set
    // that this clears.
    reset();
}

void PatchView::PatchRecordDragHandler::reset()
{
    m_records.clear();
    m_lowestStart = 0;
    m_span = 0;
    m_grabOffset = 0;
    m_offset = 0;
    m_dropSet.reset();
    m_dropAction = Qt::MoveAction;
}

void PatchView::PatchRecordDragHandler::resetDropSet(size_t channelCount)
{
    m_dropSet = bitvector(channelCount);
}

// The dragged records at their shifted places. The sum is formed as int because the offset is
// negative when dragging toward lower channels. Records without a fixture have nothing to patch
// and are left out.
PatchIndex PatchView::PatchRecordDragHandler::newEntries() const
{
    PatchIndex added;
    const int32_t universe = int32_t(model().universeId());
    for (const PatchModel::Record& record : model().records()) {
        if (isDragged(record) && record.fixture >= 0)
            added.addPatch(record.fixture, record.patchPoint, universe, uint16_t(int(record.start) + m_offset));
    }
    return added;
}

// Replaces only what lies under the drop set. The dragged records' old places are not added, which
// is the one difference from movePatch().
void PatchView::PatchRecordDragHandler::copyPatch()
{
    const PatchIndex replaced = model().recordsInChannels(m_dropSet);
    m_editing.undoManager()->push(
        new PatchFixturesCommand(newEntries(), replaced, m_editing, completionOf(m_selection, m_context->view)));
}

void PatchView::PatchRecordDragHandler::movePatch()
{
    PatchIndex replaced = model().recordsInChannels(m_dropSet);
    const int32_t universe = int32_t(model().universeId());
    // Adds the old places to the replaced entries, next to whatever the drop set covers, so that
    // the fixtures leave them. This uses the original start, without the offset.
    for (const PatchModel::Record& record : model().records()) {
        if (isDragged(record) && record.fixture >= 0)
            replaced.addPatch(record.fixture, record.patchPoint, universe, uint16_t(record.start));
    }
    m_editing.undoManager()->push(
        new PatchFixturesCommand(newEntries(), replaced, m_editing, completionOf(m_selection, m_context->view)));
}

// Copies of the dragged records with the offset applied, so the model stays untouched while
// dragging. Unlike newEntries(), it includes records without a fixture.
PatchModel::Records PatchView::PatchRecordDragHandler::previewRecords() const
{
    PatchModel::Records records;
    for (const PatchModel::Record& record : model().records()) {
        if (isDragged(record)) {
            PatchModel::Record moved = record;
            moved.start = uint32_t(int(record.start) + m_offset);
            records.push_back(std::move(moved));
        }
    }
    return records;
}
