#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include <QtCore/QPoint>
#include <QtCore/QPointF>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtGui/QColor>
#include <QtGui/QPainterPath>
#include <QtGui/QPalette>
#include <QtGui/QPen>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtGui/QStaticText>
#include <QtWidgets/QAbstractScrollArea>

#include "appengine/services/editing_context.h"
#include "korvel_widgets/widgets/translatable_widget.h"
#include "models/patch_model.h"
#include "output/fixture_model_key.h"
#include "stream/bitvector.h"

class AutoScrollController;
class CanvasServices;
class DeviceServices;
class FixtureLibrary;
class FixturePainter;
class IdChangeSet;
class ItemUnderMouse;
class LiveOutputManager;
class PatchIndex;
class QAction;
class QHelpEvent;
class QMenu;
class QMimeData;
class QMouseEvent;
class QPainter;
class SimulationController;

// The geometry of the channel grid, shared by the view, its mouse handlers and its
// renderer. Channel c sits in column c mod columns and row c div columns.
struct PatchLayout
{
    // Cell sizes from the design size at the screen's dpi.
    PatchLayout();

    int baseCellSize = 44;
    int cellWidth = 0;
    int cellHeight = 0;
    int columns = 1;
    int channelCount = 512;
    QSize contentSize;

    void updateContentSize();
    int rowCount() const;
    // In content coordinates.
    QRect cellRect(int channel) const;
};

// The channels of the selected output universe as a grid of numbered cells, with every
// patch record drawn as a rounded bar over its cells. Patching happens here: records are
// selected, moved or copied by dragging, fixtures dragged in from the canvas or the
// library are patched or created where they are dropped, and the selection is unpatched.
// All pointer input goes to one of four mouse handlers; painting is the renderer's. What
// it shows comes from the devices' PatchModel, and every change is an undo command.
// GUI thread only.
class PatchView : public TranslatableWidget<QAbstractScrollArea, Ui::NoForm>
{
    Q_OBJECT

public:
    struct ViewContext
    {
        PatchView* view = nullptr;
        PatchLayout* layout = nullptr;
        AutoScrollController* autoScroll = nullptr;
        // Content pixels scrolled, horizontally and vertically.
        QPoint scrollOffset;
    };

    enum DrawFlag : int
    {
        Preview = 0x1,
        Selected = 0x2,
        Hovered = 0x4,
        Conflict = 0x8,
        FirstSegment = 0x10,
        LastSegment = 0x20,
        Disabled = 0x40,
        Ghost = 0x80,
        DragSource = 0x100,
        DropPreview = 0x200,
    };

    // The part of one record drawn within one row. Its label is read from the record when
    // the segment's texts are first built.
    struct RecordSegment
    {
        QRect rect; // content coordinates
        QColor colour;
        int cacheIndex = 0; // the segment's first channel
        int flags = 0;
    };

    // Runs a drag of several records (the data is taken over) from the view; tests put a
    // stand-in here, as a modal drag has no place in them. Empty runs QDrag::exec.
    using DragRunner = std::function<void(QMimeData* data, Qt::DropActions actions, Qt::DropAction defaultAction)>;
    // Runs the view's context menu at a screen position. The application hands in the way
    // it runs every context menu, which tests answer without blocking; empty runs QMenu::exec.
    using MenuRunner = std::function<void(QMenu& menu, const QPoint& screenPosition)>;

    class AbstractMouseHandler
    {
    public:
        virtual ~AbstractMouseHandler();
        virtual void mousePress(QMouseEvent* event) = 0;
        virtual void mouseMove(const QPoint& point, Qt::MouseButtons buttons) = 0;
        virtual void mouseRelease(QMouseEvent* event) = 0;
    };

    // Selects records by clicking, opens the context menu, tracks the hovered fixture and
    // starts drags of the selection.
    class SelectionHandler : public AbstractMouseHandler
    {
    public:
        // The patch and the hover are not owned.
        SelectionHandler(const EditingContext& editing, const PatchModel& patch, ItemUnderMouse& hover,
                         MenuRunner runMenu, QAction* selectAllAction, QAction* unpatchAction, ViewContext* context,
                         LiveOutputManager* liveOutput, PatchView* view);

        void mousePress(QMouseEvent* event) override;
        void mouseMove(const QPoint& point, Qt::MouseButtons buttons) override;
        void mouseRelease(QMouseEvent* event) override;

        // Every record on or off, announced.
        void selectAll(bool on);
        // One record's state, not announced.
        void setRecordSelected(const PatchModel::Record& record, bool on);
        // The completion of the patch commands: exactly the records holding the entries'
        // starts in the current universe, not announced.
        void selectRecordsOf(const PatchIndex& entries);
        void selectByFixtures(const bitvector& fixtures, bool on);
        // The application's selection change; true when it named fixtures.
        bool onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected);
        // Empties the selection without announcing it and forgets the anchor.
        void clearSelection();
        void cancelPendingClick() { m_pendingActive = false; }
        void forgetAnchor() { m_anchorValid = false; }

        bool isSelected(const PatchModel::Record& record) const;
        const bitvector& selectedRecords() const { return m_selected; }
        size_t selectedCount() const { return m_selected.count(); }
        bool anchorValid() const { return m_anchorValid; }
        int anchor() const { return m_anchor; }
        bool pendingClickActive() const { return m_pendingActive; }
        bool dragArmed() const { return m_dragArmed; }
        void disarmDrag() { m_dragArmed = false; }

    private:
        class Guard;

        void click(int channel, Qt::KeyboardModifiers modifiers, Qt::MouseButton button);
        void releasePendingClick();
        // Every record on or off with its highlight; the anchor goes. Not announced.
        void setAll(bool on);
        void startDrag();
        void updateUnpatchAction();
        void announce();
        const PatchModel& model() const;

        EditingContext m_editing;
        const PatchModel& m_patch;
        ItemUnderMouse& m_hover;
        MenuRunner m_runMenu;
        QAction* m_selectAllAction;
        QAction* m_unpatchAction;
        ViewContext* m_context;
        LiveOutputManager* m_liveOutput;
        PatchView* m_view;
        bitvector m_selected;
        QPoint m_pressPoint;
        bool m_dragArmed = false;
        int m_anchor = 0;
        bool m_anchorValid = false;
        int m_pendingChannel = 0;
        int m_pendingKind = 0;
        bool m_pendingActive = false;
        int m_guard = 0;
    };

    // A painter shows where the fixture-painter tool would place its fixtures.
    class AbstractPainter : public AbstractMouseHandler
    {
    public:
        AbstractPainter(const EditingContext& editing, PatchModel& patch, FixturePainter* fixturePainter,
                        PatchLayout* layout);

        void mouseMove(const QPoint& point, Qt::MouseButtons buttons) override;
        virtual PatchModel::Records previewRecords() const = 0;
        virtual bool fits() const = 0;
        virtual bool supportsUniverse() const = 0;
        virtual void updateHighlight(const QPoint& point) = 0;

        bool canPlace() const { return supportsUniverse() && fits(); }
        bool highlightShown() const { return m_highlightShown; }
        const bitvector& highlight() const { return m_highlight; }
        // Channel-count bits, all clear, hidden: after every layout of the view.
        void resetHighlight(size_t channelCount);
        void dropHighlight();

    protected:
        void showHighlight(int start, int end);
        const PatchModel& model() const;

        EditingContext m_editing;
        PatchModel& m_patch;
        FixturePainter* m_fixturePainter;
        PatchLayout* m_layout;
        bool m_highlightShown = false;
        bitvector m_highlight;
    };

    // Places new fixtures of one type on a range of channels, in whole fixtures.
    class NewFixturePainter : public AbstractPainter
    {
    public:
        enum State : int
        {
            Off = 0,
            Ready = 1,
            Dragging = 2,
            Cancelled = 3,
        };

        NewFixturePainter(const EditingContext& editing, PatchModel& patch, FixturePainter* fixturePainter,
                          FixtureLibrary* fixtureLibrary, PatchLayout* layout, ViewContext* context,
                          SelectionHandler* selection);

        void mousePress(QMouseEvent* event) override;
        void mouseRelease(QMouseEvent* event) override;
        PatchModel::Records previewRecords() const override;
        bool fits() const override;
        bool supportsUniverse() const override { return m_supported; }
        void updateHighlight(const QPoint& point) override;

        void setFixtureType(FixtureModelKey key);
        void refreshReadiness();
        void createFixtures();
        // Escape during a drag: nothing is created on release.
        void cancelDrag();

        State state() const { return m_state; }
        FixtureModelKey fixtureType() const { return m_key; }
        uint32_t footprint() const { return m_footprint; }
        int start() const { return m_start; }
        int end() const { return m_end; }

    private:
        FixtureLibrary* m_fixtureLibrary;
        ViewContext* m_context;
        SelectionHandler* m_selection;
        FixtureModelKey m_key;
        uint32_t m_footprint = 0;
        bool m_supported = false;
        int m_start = 0;
        int m_end = 0;
        State m_state = Off;
    };

    // Places fixtures dragged in from elsewhere; they are patched by the drop.
    class ExistingFixturePainter : public AbstractPainter
    {
    public:
        ExistingFixturePainter(const EditingContext& editing, PatchModel& patch, FixturePainter* fixturePainter,
                               PatchLayout* layout, ViewContext* context, SelectionHandler* selection);

        void mousePress(QMouseEvent* event) override;
        void mouseRelease(QMouseEvent* event) override;
        PatchModel::Records previewRecords() const override;
        bool fits() const override;
        bool supportsUniverse() const override { return m_supported; }
        void updateHighlight(const QPoint& point) override;

        void setFixtures(const std::vector<int32_t>& fixtures);
        void refreshReadiness();
        void patchFixtures(const std::vector<int32_t>& fixtures);

        const std::vector<int32_t>& fixtures() const { return m_fixtures; }
        uint32_t totalChannels() const { return m_total; }
        int start() const { return m_start; }
        bool isReady() const { return m_ready; }
        void clearReady() { m_ready = false; }

    private:
        ViewContext* m_context;
        SelectionHandler* m_selection;
        std::vector<int32_t> m_fixtures;
        uint32_t m_total = 0;
        bool m_supported = false;
        int m_start = 0;
        bool m_ready = false;
    };

    // Moves or copies the dragged records within the view.
    class PatchRecordDragHandler : public AbstractMouseHandler
    {
    public:
        PatchRecordDragHandler(const EditingContext& editing, PatchModel& patch, PatchLayout* layout,
                               ViewContext* context, SelectionHandler* selection);

        void mousePress(QMouseEvent* event) override;
        void mouseMove(const QPoint& point, Qt::MouseButtons buttons) override;
        void mouseRelease(QMouseEvent* event) override;

        // The dragged records (indices of the model's list) and where they were grabbed.
        void begin(const bitvector& records, int grabOffset);
        void drop();
        void movePatch();
        void copyPatch();
        void reset();
        void resetDropSet(size_t channelCount);
        PatchModel::Records previewRecords() const;

        bool isDragged(const PatchModel::Record& record) const;
        const bitvector& records() const { return m_records; }
        const bitvector& dropSet() const { return m_dropSet; }
        Qt::DropAction dropAction() const { return m_dropAction; }
        void setDropAction(Qt::DropAction action) { m_dropAction = action; }
        int lowestStart() const { return m_lowestStart; }
        int span() const { return m_span; }
        int grabOffset() const { return m_grabOffset; }
        int offset() const { return m_offset; }

    private:
        PatchIndex newEntries() const;
        const PatchModel& model() const;

        EditingContext m_editing;
        PatchModel& m_patch;
        PatchLayout* m_layout;
        ViewContext* m_context;
        SelectionHandler* m_selection;
        bitvector m_records;
        int m_lowestStart = 0;
        int m_span = 0;
        int m_grabOffset = 0;
        int m_offset = 0;
        bitvector m_dropSet;
        Qt::DropAction m_dropAction = Qt::MoveAction;
    };

    // Paints the grid, the records and the previews, from a grid image whose rows are each
    // drawn once per layout, when first in view, and per-channel caches of paths and texts
    // built lazily while painting.
    class Renderer
    {
    public:
        // The patch and the hover are not owned.
        Renderer(const PatchModel& patch, const ItemUnderMouse& hover, SelectionHandler* selection,
                 PatchLayout* layout, ViewContext* context);

        void rebuild();
        void paletteChanged();
        void resetCaches();
        void paint(QPainter& painter);
        // Empty while not built.
        QPainterPath fillPath(int cacheIndex) const;

        void setActivePainter(AbstractPainter* painter) { m_activePainter = painter; }
        void setActiveDragHandler(PatchRecordDragHandler* handler) { m_activeDragHandler = handler; }
        AbstractPainter* activePainter() const { return m_activePainter; }
        PatchRecordDragHandler* activeDragHandler() const { return m_activeDragHandler; }
        // Every row drawn.
        const QImage& gridImage() const
        {
            ensureGridRows(0, std::numeric_limits<int>::max());
            return m_grid;
        }
        qreal devicePixelRatio() const { return m_devicePixelRatio; }
        const QPen& conflictPen() const { return m_conflictPen; }
        const QPen& hoverPen() const { return m_hoverPen; }

        // The segments of a record starting at its start channel, row by row.
        static std::vector<RecordSegment> segmentsOf(const PatchLayout& layout, const PatchModel::Record& record,
                                                     int baseFlags);
        // a = 0: the open outline; a = 4: the closed fill.
        static QPainterPath segmentPath(const QRect& rect, int flags, int inset, bool closed);

    private:
        struct CellTexts
        {
            bool built = false;
            QStaticText address;
            QPointF addressPosition;
            QStaticText label;
            QPointF labelPosition;
        };

        // What the grid's rows and the per-channel caches were made for: a layout that
        // changes and comes back before the next paint (a page laid out anew on its way
        // to where it shows) keeps them.
        struct LayoutKey
        {
            int columns = -1;
            int channelCount = -1;
            qreal devicePixelRatio = 0;
            bool operator==(const LayoutKey&) const = default;
        };
        LayoutKey currentLayout() const;

        // The grid is drawn again, row by row as the rows come into view (a page no one
        // opens never draws it; the first paint of a long universe draws only what shows).
        void drawGrid()
        {
            m_gridStale = true;
            m_cellImage = QImage();
        }
        // Rows first to last (clamped to the layout's) are drawn once this returns.
        void ensureGridRows(int first, int last) const;
        void resizeCaches();
        bool painterCannotPlace() const;
        int recordFlags(const PatchModel::Record& record, bool disabled) const;
        void drawRecord(QPainter& painter, const PatchModel::Record& record, int flags);
        void drawSegment(QPainter& painter, const PatchModel::Record& record, const RecordSegment& segment);
        const QPainterPath& cachedPath(std::vector<QPainterPath>& cache, const RecordSegment& segment, int inset,
                                       bool closed);
        QPainterPath uncachedPath(const RecordSegment& segment, int inset, bool closed) const;
        void drawTexts(QPainter& painter, const PatchModel::Record& record, const RecordSegment& segment);
        void drawLevels(QPainter& painter);

        AbstractPainter* m_activePainter = nullptr;
        PatchRecordDragHandler* m_activeDragHandler = nullptr;
        const PatchModel& m_patch;
        const ItemUnderMouse& m_hover;
        SelectionHandler* m_selection;
        PatchLayout* m_layout;
        ViewContext* m_context;
        QPalette m_palette;
        QPen m_conflictPen;
        QPen m_hoverPen;
        qreal m_devicePixelRatio = 1;
        mutable QImage m_grid;
        mutable bool m_gridStale = true;
        mutable LayoutKey m_gridLayout;
        LayoutKey m_cachesLayout;
        // By row of the layout: whether the image holds it.
        mutable std::vector<bool> m_gridRowsDrawn;
        // One cell's rounded rectangle at the grid's pixel ratio, for a ratio that is whole.
        mutable QImage m_cellImage;
        std::vector<QPainterPath> m_outlines;
        std::vector<QPainterPath> m_fills;
        std::vector<CellTexts> m_texts;
    };

    // The devices give the patch and the live output, the canvas the fixture painter, the
    // item under the mouse and the live feedback; the fixture library sizes new fixtures.
    // The simulation may be null; its run shows the channels' levels.
    PatchView(const EditingContext& editing, const DeviceServices& devices, const CanvasServices& canvas,
              FixtureLibrary* fixtureLibrary, SimulationController* simulation, MenuRunner runMenu,
              QWidget* parent = nullptr);
    ~PatchView() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void retranslateUi() override;

    void onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected);
    void unpatchSelected();
    // The project closed: the selection anchor is forgotten and select-all disabled.
    void resetForClosedProject();
    // Why neither Select all nor Unpatch can act on the grid; empty when records are there.
    QString whyNothingToSelect() const;
    // Why the fixtures being placed cannot go to this universe, which the grid then shows
    // dimmed: its tool tip says this. Empty while they can, or nothing is being placed.
    QString whyPainterCannotPlace() const;

    // A viewport point to its channel; -1 when it hits none.
    int channelAt(const QPoint& point) const;
    QRect cellRect(int channel) const { return m_layout.cellRect(channel); }
    ViewContext& viewContext() { return m_viewContext; }
    const PatchLayout& layout() const { return m_layout; }
    void endRecordDrag();

    QAction* selectAllAction() const { return m_selectAllAction; }
    QAction* unpatchAction() const { return m_unpatchAction; }
    SelectionHandler& selectionHandler() { return m_selectionHandler; }
    NewFixturePainter& newFixturePainter() { return m_newFixturePainter; }
    ExistingFixturePainter& existingFixturePainter() { return m_existingFixturePainter; }
    PatchRecordDragHandler& dragHandler() { return m_dragHandler; }
    Renderer& renderer() { return m_renderer; }
    AbstractMouseHandler* activeHandler() const { return m_activeHandler; }

    // What the universe sends, channel by channel, while a simulation runs; empty
    // otherwise. Each cell shows its level as a bar along its foot.
    const std::vector<uint8_t>& channelLevels() const { return m_levels; }
    // Reads the levels from the playback again; the live feedback's changes and the
    // simulation's start and stop call it.
    void refreshLevels();

    void setDragRunner(DragRunner runner) { m_dragRunner = std::move(runner); }
    // A drag of records that this view started is running.
    bool ownsRunningDrag() const { return m_ownDrag; }
    // Runs a drag from the view, through the stand-in when one is set.
    void runRecordsDrag(QMimeData* data);
    void runSingleRecordDrag(int recordIndex, int grabOffset);

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void applyStyle();
    void updateColumnCount();
    void layoutView();
    // The scroll bars' steps and ranges for the viewport's size and the grid's content.
    void updateScrollRanges();
    void choosePainter();
    void onPatchChanged();
    void onUniverseChanged();
    bool showToolTip(QHelpEvent* event);
    void startAutoScrollNear(const QPoint& point);

    EditingContext m_editing;
    PatchModel* m_patch;
    FixturePainter* m_fixturePainter;
    ItemUnderMouse* m_itemUnderMouse;
    SimulationController* m_simulation;
    QAction* m_selectAllAction;
    QAction* m_unpatchAction;
    PatchLayout m_layout;
    ViewContext m_viewContext;
    LiveOutputManager* m_liveOutput;
    SelectionHandler m_selectionHandler;
    NewFixturePainter m_newFixturePainter;
    ExistingFixturePainter m_existingFixturePainter;
    PatchRecordDragHandler m_dragHandler;
    Renderer m_renderer;
    AbstractMouseHandler* m_activeHandler;
    DragRunner m_dragRunner;
    bool m_ownDrag = false;
    std::vector<uint8_t> m_levels;
    // The playback's answer is read into this and swapped in when it differs.
    std::vector<uint8_t> m_readLevels;
};
