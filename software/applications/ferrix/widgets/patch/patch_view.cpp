/*
 * Routes Qt's pointer, drag and scroll events to whichever mouse handler is active, and keeps the
 * grid's geometry in step with the patch model and the viewport. The selection handler is the
 * resting state: choosePainter swaps in a placing painter when the fixture painter's policy
 * changes, and a drag of records swaps in the drag handler until endRecordDrag. The handlers and
 * the renderer share one layout and one view context by pointer. After a change of the column or
 * channel count, updateContentSize must therefore run before layoutView, which resets what depends
 * on both.
 */
#include "widgets/patch/patch_view.h"

#include <algorithm>

#include <QtCore/QMimeData>
#include <QtGui/QDrag>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QHelpEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QKeySequence>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QAction>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolTip>

#include "appengine/plan/item_under_mouse.h"
#include "appengine/services/canvas_services.h"
#include "appengine/services/device_services.h"
#include "appengine/simulation/simulation_controller.h"
#include "appengine/style/zelvo_app_theme.h"
#include "appengine/zelvo_mime_data.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/typed_access.h"
#include "commands/patch_commands.h"
#include "korvel_widgets/canvas/auto_scroll_controller.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "models/live_output_manager.h"
#include "naming/object_names.h"
#include "output/fixture.h"
#include "output/fixture_model.h"
#include "patch/patch_index.h"
#include "plan_tools/fixture_painter.h"
#include "playback/playback_api.h"
#include "ru_dev/plan/plan_feedback.h"
#include "widgets/action_texts.h"
#include "widgets/patch/zelvo_universe_patch_model.h"

namespace patch_view_detail {

// The double just below 7.95: the size the grid's small numbers were designed at.
constexpr double VIEW_FONT_POINT_SIZE = 7.949999999999999;
constexpr int AUTO_SCROLL_INTERVAL = 100;

int dpiInt(double length)
{
    return int(Korvel::dpiScaled(length));
}

// Null data offers no format, so it gives false.
bool hasAny(const QMimeData* data, std::initializer_list<const char*> formats)
{
    if (!data)
        return false;
    for (const char* format : formats)
        if (data->hasFormat(QLatin1String(format)))
            return true;
    return false;
}

} // namespace patch_view_detail

using namespace patch_view_detail;

// --- Layout ---------------------------------------------------------------------------------

PatchLayout::PatchLayout()
    : cellHeight(int(Korvel::dpiScaled(44)))
{
    // Integer arithmetic: a height of 44 gives a width of 176 / 3 = 58.
    cellWidth = cellHeight * 4 / 3;
    updateContentSize();
}

void PatchLayout::updateContentSize()
{
    // rowCount and cellRect divide by the column count, so it may not drop below one.
    columns = std::max(1, columns);
    contentSize = QSize(cellWidth * columns, cellHeight * rowCount());
}

int PatchLayout::rowCount() const
{
    // Rounds up, so that a partly filled last row counts: 512 channels in 10 columns give 521 / 10
    // = 52 rows. No channels give no rows.
    return (channelCount + columns - 1) / columns;
}

QRect PatchLayout::cellRect(int channel) const
{
    // In 10 columns, channel 23 lands in column 3 of row 2.
    return QRect(channel % columns * cellWidth, channel / columns * cellHeight, cellWidth, cellHeight);
}

PatchView::AbstractMouseHandler::~AbstractMouseHandler() = default;

// --- The view -------------------------------------------------------------------------------

PatchView::PatchView(const EditingContext& editing, const DeviceServices& devices, const CanvasServices& canvas,
                     FixtureLibrary* fixtureLibrary, SimulationController* simulation, MenuRunner runMenu,
                     QWidget* parent)
    : TranslatableWidget<QAbstractScrollArea, Ui::NoForm>(parent)
    , m_editing(editing)
    , m_patch(devices.patchModel())
    , m_fixturePainter(canvas.fixturePainter())
    , m_itemUnderMouse(canvas.itemUnderMouse())
    , m_simulation(simulation)
    , m_selectAllAction(new QAction(this))
    , m_unpatchAction(new QAction(this))
    , m_viewContext{this, &m_layout, new AutoScrollController(this, this), QPoint()}
    , m_liveOutput(devices.liveOutputManager())
    , m_selectionHandler(editing, *m_patch, *m_itemUnderMouse, std::move(runMenu), m_selectAllAction, m_unpatchAction,
                         &m_viewContext, m_liveOutput, this)
    , m_newFixturePainter(editing, *m_patch, m_fixturePainter, fixtureLibrary, &m_layout, &m_viewContext,
                          &m_selectionHandler)
    , m_existingFixturePainter(editing, *m_patch, m_fixturePainter, &m_layout, &m_viewContext, &m_selectionHandler)
    , m_dragHandler(editing, *m_patch, &m_layout, &m_viewContext, &m_selectionHandler)
    , m_renderer(*m_patch, *m_itemUnderMouse, &m_selectionHandler, &m_layout, &m_viewContext)
    , m_activeHandler(&m_selectionHandler)
{
    // Both actions start disabled; onPatchChanged enables Select all once the universe has
    // records.
    m_selectAllAction->setEnabled(false);
    m_unpatchAction->setEnabled(false);
    sayWhyWhenOff(m_selectAllAction, [this] { return whyNothingToSelect(); });
    sayWhyWhenOff(m_unpatchAction, [this] {
        const QString nothing = whyNothingToSelect();
        return nothing.isEmpty() ? tr("Select patched fixtures first.") : nothing;
    });

    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::WheelFocus);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::MinimumExpanding);
    setMouseTracking(true);
    // Moves without a pressed button arrive only with tracking on, and the viewport is the widget
    // under the pointer. Without this the hover would not follow the mouse.
    viewport()->setMouseTracking(true);

    applyStyle();
    m_renderer.paletteChanged();
    updateColumnCount();
    // updateColumnCount lays out only when the count differs from the initial single column. This
    // call covers a viewport too narrow for two, whose highlight sets would otherwise never be
    // sized.
    layoutView();

    connect(m_selectAllAction, &QAction::triggered, this, [this] {
        m_selectionHandler.selectAll(true);
        viewport()->update();
    });
    connect(m_unpatchAction, &QAction::triggered, this, &PatchView::unpatchSelected);
    connect(m_fixturePainter, &FixturePainter::policyChanged, this, &PatchView::choosePainter);
    // The selection refers to records of the universe being left, so it goes before the switch.
    // onUniverseChanged fills it again from the application's selection.
    connect(m_patch, &PatchModel::universeAboutToChange, this, [this] { m_selectionHandler.clearSelection(); });
    connect(m_patch, &PatchModel::patchChanged, this, &PatchView::onPatchChanged);
    // An action can stay disabled across a switch while the reason changes, for example from no
    // universe to one with nothing patched.
    connect(m_patch, &PatchModel::universeChanged, this, [this] {
        sayWhyAgain(m_selectAllAction);
        sayWhyAgain(m_unpatchAction);
    });
    connect(m_patch, &PatchModel::universeChanged, this, &PatchView::onUniverseChanged);
    connect(m_itemUnderMouse, &ItemUnderMouse::changed, viewport(), qOverload<>(&QWidget::update));
    // What the universe sends changes with the live feedback, and ends with the simulation,
    // whose Stop action is enabled exactly while it runs.
    if (PlanFeedback* feedback = canvas.planFeedback())
        connect(feedback, &PlanFeedback::feedbackChanged, this, &PatchView::refreshLevels);
    if (simulation) {
        if (QAction* stop = simulation->actions().action(SimulatorActions::Stop))
            connect(stop, &QAction::changed, this, &PatchView::refreshLevels);
    }
}

PatchView::~PatchView() = default;

// The answer is read into a second buffer and swapped in only when it differs, so unchanged levels
// cost no repaint.
void PatchView::refreshLevels()
{
    const bool running = m_simulation && m_simulation->stateMachine().state() != SimulatorStateMachine::Stopped;
    const Archive::ObjectId universe = m_patch->universeId();
    // The playback is asked only while a simulation runs and a universe is chosen. If it gives no
    // answer, the buffer is cleared as well, so that old levels do not stay on the cells.
    if (!running || universe == Archive::INVALID_OBJECT ||
        !PlaybackAPI::getChannelValue(int32_t(universe), m_readLevels))
        m_readLevels.clear();
    if (m_readLevels == m_levels)
        return;
    m_levels.swap(m_readLevels);
    viewport()->update();
}

QSize PatchView::sizeHint() const
{
    return QSize(m_layout.cellWidth * 4, m_layout.cellHeight * 4);
}

QSize PatchView::minimumSizeHint() const
{
    return sizeHint();
}

void PatchView::retranslateUi()
{
    setActionTextAndToolTip(m_selectAllAction, tr("Select all"), tr("Select everything patched to this universe"));
    setActionTextAndToolTip(m_unpatchAction, tr("Unpatch"), tr("Unpatch the selected fixtures"));
}

QString PatchView::whyNothingToSelect() const
{
    // Tested before the records, since without a universe the advice to choose one is the more
    // useful of the two.
    if (m_patch->universeId() == Archive::INVALID_OBJECT)
        return tr("Choose a universe first.");
    if (m_patch->records().empty())
        return tr("Nothing is patched to this universe.");
    return QString();
}

QString PatchView::whyPainterCannotPlace() const
{
    const AbstractPainter* painter = m_renderer.activePainter();
    if (!painter || painter->canPlace())
        return QString();
    // The reasons go from the general to the particular: no universe, a kind the painter does not
    // support, then too few channels. canPlace is false only for want of support or of room, so
    // what is left below is the room.
    if (m_patch->universeId() == Archive::INVALID_OBJECT)
        return tr("Choose a universe first.");
    if (!painter->supportsUniverse())
        return ZelvoUniversePatchModel::refusedKindText(m_patch->universeKind());
    const int channels = m_patch->channelCount();
    if (painter == &m_newFixturePainter) {
        return tr("A fixture of this type takes %n channel(s): this universe has %1.", nullptr,
                  int(m_newFixturePainter.footprint()))
            .arg(channels);
    }
    return tr("The fixtures being placed take %n channel(s): this universe has %1.", nullptr,
              int(m_existingFixturePainter.totalChannels()))
        .arg(channels);
}

void PatchView::applyStyle()
{
    m_unpatchAction->setIcon(ZelvoAppTheme::icon(QStringLiteral("delete")));
    QFont font;
    font.setPointSizeF(VIEW_FONT_POINT_SIZE);
    setFont(font);
}

void PatchView::onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected)
{
    if (m_selectionHandler.onSelectionChanged(deselected, selected))
        viewport()->update();
}

void PatchView::unpatchSelected()
{
    // Gathers the selected records as fixture, patch point, universe and start channel. Records
    // with a negative fixture id are left out even when selected.
    const PatchIndex entries = [this] {
        PatchIndex index;
        const PatchModel* patch = m_patch;
        for (const PatchModel::Record& record : patch->records()) {
            if (m_selectionHandler.isSelected(record) && record.fixture >= 0)
                index.addPatch(record.fixture, record.patchPoint, int32_t(patch->universeId()), uint16_t(record.start));
        }
        return index;
    }();
    // With nothing to unpatch no command is pushed, so the undo history gets no empty step.
    if (entries.empty())
        return;
    m_editing.undoManager()->push(new UnpatchFixturesCommand(entries, m_editing));
}

void PatchView::resetForClosedProject()
{
    m_selectionHandler.forgetAnchor();
    m_selectAllAction->setEnabled(false);
}

int PatchView::channelAt(const QPoint& point) const
{
    // From viewport to content coordinates. Negative values are turned away before the division,
    // which rounds toward zero and would put x = -5 into column 0.
    const QPoint content = point + m_viewContext.scrollOffset;
    if (content.x() < 0 || content.y() < 0)
        return -1;
    const int column = content.x() / m_layout.cellWidth;
    // The strip to the right of the last whole column belongs to no cell. Without this test it
    // would hit the first channels of the next row.
    if (column >= m_layout.columns)
        return -1;
    const int channel = column + m_layout.columns * (content.y() / m_layout.cellHeight);
    // The last row may be partly filled: with 512 channels in 10 columns, column 5 of row 51 gives
    // 515, which is no channel.
    return channel < m_layout.channelCount ? channel : -1;
}

void PatchView::updateColumnCount()
{
    // Only whole cells count: 600 pixels hold 10 cells of 58. A viewport narrower than one cell
    // still gets one column, and the horizontal scroll bar reaches the rest of it.
    const int columns = std::max(1, viewport()->width() / std::max(1, m_layout.cellWidth));
    if (columns == m_layout.columns) {
        // The same grid in another height (or a width that still holds as many cells):
        // only the scroll bars follow the viewport.
        updateScrollRanges();
        return;
    }
    m_layout.columns = columns;
    m_layout.updateContentSize();
    layoutView();
}

void PatchView::updateScrollRanges()
{
    const QSize port = viewport()->size();
    horizontalScrollBar()->setSingleStep(m_layout.cellWidth);
    horizontalScrollBar()->setPageStep(port.width());
    // The range is the part of the content that does not fit, here and for the height below: 52
    // rows of 44 pixels are 2288, which in a viewport 600 high scroll from 0 to 1688. Content that
    // fits gives an empty range.
    horizontalScrollBar()->setRange(0, std::max(0, m_layout.contentSize.width() - port.width()));
    verticalScrollBar()->setSingleStep(m_layout.cellHeight);
    verticalScrollBar()->setPageStep(port.height());
    verticalScrollBar()->setRange(0, std::max(0, m_layout.contentSize.height() - port.height()));
}

void PatchView::layoutView()
{
    AutoScrollController* autoScroll = m_viewContext.autoScroll;
    const int margin = dpiInt(16);
    autoScroll->setMargins(margin, margin, margin, margin);
    autoScroll->setSteps(uint(m_layout.cellHeight), uint(m_layout.cellHeight));
    autoScroll->setInterval(AUTO_SCROLL_INTERVAL);

    updateScrollRanges();

    // The painters' highlights and the drop set are sized by channel, so they have to follow each
    // new channel count before the renderer draws from them.
    const auto channels = size_t(m_layout.channelCount);
    m_newFixturePainter.resetHighlight(channels);
    m_existingFixturePainter.resetHighlight(channels);
    m_dragHandler.resetDropSet(channels);
    m_renderer.rebuild();
}

void PatchView::choosePainter()
{
    FixturePainter* painter = m_fixturePainter;
    const FixtureModelKey* key = painter->fixtureModelKey();
    const std::vector<int32_t>* fixtures = painter->fixtureIds();
    // A fixture type takes precedence over a list of fixtures when both are set.
    if (key) {
        m_newFixturePainter.setFixtureType(*key);
        m_activeHandler = &m_newFixturePainter;
        // The active handler and the renderer's active painter change as a pair. Otherwise the
        // pointer would steer one painter while the preview, and the reason in the tool tip, came
        // from another.
        m_renderer.setActivePainter(&m_newFixturePainter);
    } else if (fixtures) {
        m_existingFixturePainter.setFixtures(*fixtures);
        m_activeHandler = &m_existingFixturePainter;
        m_renderer.setActivePainter(&m_existingFixturePainter);
    } else {
        // Nothing is being placed any more: both painters are emptied and the pointer selects
        // again.
        m_newFixturePainter.setFixtureType(FixtureModelKey());
        m_existingFixturePainter.setFixtures({});
        m_activeHandler = &m_selectionHandler;
        m_renderer.setActivePainter(nullptr);
    }
    viewport()->update();
}

void PatchView::onPatchChanged()
{
    // The drag handler holds indices into the model's list of records, which may now name other
    // records, so the drag ends before anything else looks at the new list.
    endRecordDrag();
    const PatchModel* patch = m_patch;
    if (patch->channelCount() != m_layout.channelCount) {
        m_layout.channelCount = patch->channelCount();
        m_layout.updateContentSize();
        layoutView();
    }
    m_newFixturePainter.refreshReadiness();
    if (m_liveOutput)
        m_liveOutput->clearHighlights();
    // The old selection says nothing about the new records, so it is dropped, not carried over.
    m_selectionHandler.clearSelection();
    m_unpatchAction->setEnabled(false);
    // The caches are kept by channel and hold the paths and texts of the old records, so they have
    // to go even when the channel count, and with it the layout, is unchanged.
    m_renderer.resetCaches();
    m_selectAllAction->setEnabled(!patch->records().empty());
    // Off before and after, for another reason now.
    sayWhyAgain(m_selectAllAction);
    sayWhyAgain(m_unpatchAction);
    viewport()->update();
}

void PatchView::onUniverseChanged()
{
    // A switch to no universe, or to one without records, need not bring a patch change;
    // the grid follows the universe all the same.
    const int channels = m_patch->channelCount();
    if (channels != m_layout.channelCount) {
        m_layout.channelCount = channels;
        m_layout.updateContentSize();
        layoutView();
        m_renderer.resetCaches();
    }
    // Whether the fixtures fit depends on the universe, so the painter's readiness is worked out
    // anew for each one.
    m_existingFixturePainter.refreshReadiness();
    refreshLevels();
    constexpr Archive::ArrayId FIXTURES = 2;
    // Shows the fixtures that are selected in the application as selected here too, after
    // universeAboutToChange emptied the view's own selection.
    m_selectionHandler.selectByFixtures(m_editing.selectionManager()->selection(FIXTURES), true);
    viewport()->update();
}

void PatchView::endRecordDrag()
{
    // Callers need not know whether a drag is running: a drop can end it through onPatchChanged
    // first and then again in dropEvent. An active placing painter is left in place.
    if (m_activeHandler != &m_dragHandler)
        return;
    m_dragHandler.reset();
    m_renderer.setActiveDragHandler(nullptr);
    m_activeHandler = &m_selectionHandler;
}

void PatchView::runRecordsDrag(QMimeData* data)
{
    // QDrag::exec returns only when the drag is over, so the flag stands for all the drag events
    // that reach the view meanwhile. dragMoveEvent and dropEvent tell by it the view's own records
    // from those of another view.
    m_ownDrag = true;
    if (m_dragRunner) {
        m_dragRunner(data, Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    } else {
        auto* drag = new QDrag(this);
        // The drag takes ownership of the data.
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
        drag->deleteLater();
    }
    m_ownDrag = false;
}

void PatchView::runSingleRecordDrag(int recordIndex, int grabOffset)
{
    // Set around the call as in runRecordsDrag, so that drag events arriving during it count as
    // the view's own.
    m_ownDrag = true;
    m_fixturePainter->dragFromPatch(recordIndex, grabOffset, this);
    m_ownDrag = false;
}

// --- Events ---------------------------------------------------------------------------------

bool PatchView::event(QEvent* event)
{
    // Accepting the override makes Qt send the key as an ordinary press instead of triggering a
    // shortcut bound to it, so keyPressEvent gets these keys while the view has the focus.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::SelectAll) || key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) {
            event->accept();
            return true;
        }
    }
    return TranslatableWidget<QAbstractScrollArea, Ui::NoForm>::event(event);
}

bool PatchView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ToolTip:
        showToolTip(static_cast<QHelpEvent*>(event));
        return true;
    case QEvent::Leave:
        // With the pointer gone, neither a placement preview nor a hovered fixture has a position
        // to show.
        m_newFixturePainter.dropHighlight();
        m_existingFixturePainter.dropHighlight();
        m_itemUnderMouse->clear();
        viewport()->update();
        break;
    default:
        break;
    }
    return TranslatableWidget<QAbstractScrollArea, Ui::NoForm>::viewportEvent(event);
}

bool PatchView::showToolTip(QHelpEvent* event)
{
    // The grid dimmed while fixtures are being placed says why, wherever the pointer rests:
    // the state bar asks for a click on the patch, which places nothing here.
    if (const QString why = whyPainterCannotPlace(); !why.isEmpty()) {
        QToolTip::showText(event->globalPos(), why, viewport(), viewport()->rect());
        return true;
    }
    const int channel = channelAt(event->pos());
    const PatchModel* patch = m_patch;
    // The end iterator stands both for a point off the grid and for a cell without a record. The
    // test keeps -1 from being cast to a huge channel number.
    const auto record = channel < 0 ? patch->end() : patch->recordAtChannel(uint32_t(channel));
    if (record == patch->end()) {
        QToolTip::hideText();
        return false;
    }
    const int rowStart = channel - channel % m_layout.columns;
    // A record has one segment per row, cached under the segment's first channel. With 10 columns
    // and a record starting at 17, channel 18 has row start 10 and gives 17, while channel 23 has
    // row start 20 and gives 20.
    const int cacheIndex = std::max(int(record->start), rowStart);
    const QPainterPath path = m_renderer.fillPath(cacheIndex);
    // Paths are built while painting, so a segment that was not painted yet has none and gets no
    // tool tip.
    if (path.isEmpty()) {
        QToolTip::hideText();
        return false;
    }
    QString type;
    if (const auto model = Archive::get<FixtureModel>(Archive::ObjectId(record->fixtureType)))
        type = model->spec.name;
    // Channels count from zero inside and from one for the user: start 0 is shown as address 1.
    const QString text = tr("Address: ") + QString::number(record->start + 1) + QLatin1Char('\n') + tr("Name: ")
                         + ObjectNames::fixtureName(Archive::ObjectId(record->fixture), true) + QLatin1Char('\n')
                         + tr("Type: ") + type;
    // The path is in content coordinates, while the tool tip wants the viewport's. The tip goes
    // away once the pointer leaves this area.
    const QRect area = path.boundingRect().toAlignedRect().translated(-m_viewContext.scrollOffset);
    QToolTip::showText(event->globalPos(), text, viewport(), area);
    return true;
}

void PatchView::changeEvent(QEvent* event)
{
    // applyStyle sets the font, which brings a font change and not another style change, so this
    // does not call itself.
    if (event->type() == QEvent::StyleChange)
        applyStyle();
    else if (event->type() == QEvent::PaletteChange)
        m_renderer.paletteChanged();
    TranslatableWidget<QAbstractScrollArea, Ui::NoForm>::changeEvent(event);
}

void PatchView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    m_renderer.paint(painter);
}

void PatchView::resizeEvent(QResizeEvent* event)
{
    TranslatableWidget<QAbstractScrollArea, Ui::NoForm>::resizeEvent(event);
    updateColumnCount();
}

void PatchView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::SelectAll)) {
        m_selectionHandler.selectAll(true);
        viewport()->update();
        event->accept();
        return;
    }
    // Escape is used up only by a running drag of new fixtures. Otherwise it is ignored, so that a
    // parent widget can act on it.
    if (event->key() == Qt::Key_Escape) {
        if (m_newFixturePainter.state() == NewFixturePainter::Dragging) {
            m_newFixturePainter.cancelDrag();
            viewport()->update();
            event->accept();
            return;
        }
        event->ignore();
        return;
    }
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        unpatchSelected();
        event->accept();
        return;
    }
    event->ignore();
}

void PatchView::mousePressEvent(QMouseEvent* event)
{
    m_activeHandler->mousePress(event);
    viewport()->update();
}

void PatchView::startAutoScrollNear(const QPoint& point)
{
    if (m_viewContext.autoScroll->isNearEdge(point))
        m_viewContext.autoScroll->start(AutoScrollController::Horizontal | AutoScrollController::Vertical);
}

void PatchView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // A move with the left button held is a drag: the view may have to scroll, and the pending
    // click is called off before the handler sees the move.
    if (event->buttons() & Qt::LeftButton) {
        startAutoScrollNear(point);
        m_selectionHandler.cancelPendingClick();
    }
    m_activeHandler->mouseMove(point, event->buttons());
    viewport()->update();
}

void PatchView::mouseReleaseEvent(QMouseEvent* event)
{
    m_viewContext.autoScroll->stop(AutoScrollController::Horizontal | AutoScrollController::Vertical);
    m_activeHandler->mouseRelease(event);
    viewport()->update();
}

void PatchView::scrollContentsBy(int dx, int dy)
{
    // Qt passes the movement of the content, not of the scroll bar: scrolling down by 44 pixels
    // arrives as dy = -44 and raises the offset by 44.
    m_viewContext.scrollOffset -= QPoint(dx, dy);
    // The content moves under a resting pointer, so a painter or the drag handler is told the
    // position again. Otherwise its preview would stay on channels that have scrolled away.
    if (m_activeHandler != &m_selectionHandler)
        m_activeHandler->mouseMove(viewport()->mapFromGlobal(QCursor::pos()), QGuiApplication::mouseButtons());
    viewport()->update();
}

void PatchView::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    // The cast succeeds only for a data object made within this program, as the record indices are
    // read from the object itself and not from its bytes.
    if (const auto* records = dynamic_cast<const PatchRecordsMimeData*>(data);
        records && data->hasFormat(QLatin1String(ZelvoMimeTypes::PatchRecords))) {
        m_dragHandler.begin(records->records, records->grabOffset);
        m_activeHandler = &m_dragHandler;
        m_renderer.setActiveDragHandler(&m_dragHandler);
        event->accept();
        return;
    }
    // Accepting the entry only lets the move events follow; dragMoveEvent decides by the highlight
    // whether a drop may land.
    if (hasAny(data, {ZelvoMimeTypes::FixtureType, ZelvoMimeTypes::FixtureSelection}))
        event->accept();
    else
        event->ignore();
}

void PatchView::dragMoveEvent(QDragMoveEvent* event)
{
    const QPoint point = event->position().toPoint();
    startAutoScrollNear(point);
    // The handler goes first, because the decisions below read the highlight it has just updated.
    m_activeHandler->mouseMove(point, Qt::NoButton);
    const QMimeData* data = event->mimeData();
    if (hasAny(data, {ZelvoMimeTypes::PatchRecords})) {
        Qt::DropAction action = Qt::IgnoreAction;
        // Records can be dropped only in the view they were dragged from. There Ctrl copies and
        // anything else moves.
        if (m_ownDrag && m_activeHandler == &m_dragHandler) {
            action = (event->modifiers() & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction;
            event->setDropAction(action);
            event->accept();
        } else {
            event->setDropAction(Qt::IgnoreAction);
            event->ignore();
        }
        // The handler is told of a refusal too, as IgnoreAction, so it does not keep the action of
        // an earlier move.
        m_dragHandler.setDropAction(action);
    } else if (hasAny(data, {ZelvoMimeTypes::FixtureId, ZelvoMimeTypes::FixtureSelection})) {
        // Asked before FixtureType, so data that offers both formats counts as existing fixtures.
        event->setAccepted(m_existingFixturePainter.highlightShown());
    } else if (hasAny(data, {ZelvoMimeTypes::FixtureType})) {
        event->setAccepted(m_newFixturePainter.highlightShown());
    } else {
        event->ignore();
    }
    viewport()->update();
}

void PatchView::dragLeaveEvent(QDragLeaveEvent*)
{
    m_viewContext.autoScroll->stop(AutoScrollController::Horizontal | AutoScrollController::Vertical);
    m_newFixturePainter.dropHighlight();
    m_existingFixturePainter.dropHighlight();
    // A records drag that comes back begins anew in dragEnterEvent, while a placing painter stays
    // active.
    endRecordDrag();
    viewport()->update();
}

void PatchView::dropEvent(QDropEvent* event)
{
    m_viewContext.autoScroll->stop(AutoScrollController::Horizontal | AutoScrollController::Vertical);
    const QMimeData* data = event->mimeData();
    if (hasAny(data, {ZelvoMimeTypes::PatchRecords})) {
        // A drag from another view never became this view's record drag.
        if (m_activeHandler == &m_dragHandler && m_ownDrag) {
            m_dragHandler.drop();
            event->acceptProposedAction();
        }
        endRecordDrag();
    } else if (hasAny(data, {ZelvoMimeTypes::FixtureId, ZelvoMimeTypes::FixtureSelection})) {
        if (m_existingFixturePainter.highlightShown() && m_existingFixturePainter.isReady()) {
            // A copy, because choosePainter empties the painter's own list if the placing ends
            // while the fixtures are being patched.
            const std::vector<int32_t> fixtures = m_existingFixturePainter.fixtures();
            m_existingFixturePainter.patchFixtures(fixtures);
            // The readiness is used up by this drop; a further one needs it to be established
            // again.
            m_existingFixturePainter.clearReady();
            event->acceptProposedAction();
        }
        m_existingFixturePainter.dropHighlight();
    } else if (hasAny(data, {ZelvoMimeTypes::FixtureType})) {
        m_newFixturePainter.createFixtures();
        event->acceptProposedAction();
    }
    viewport()->update();
}
