#include "widgets/browser.h"

#include <utility>

#include <QtGui/QAction>
#include <QtGui/QFontMetricsF>
#include <QtGui/QHelpEvent>
#include <QtGui/QActionGroup>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtStateMachine/QAbstractState>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QVBoxLayout>

#include "widgets/item_context_menus.h"
#include "appengine/scene_editor.h"
#include "appengine/services/canvas_services.h"
#include "appengine/services/workspace_services.h"
#include "appengine/zelvo_context_manager.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine/zelvo_state_change_event.h"
#include "appengine/zelvo_state_machine.h"
#include "appengine/plan/item_under_mouse.h"
#include "appengine/plan/space_meta_data.h"
#include "canvas/zelvo_plan_scene.h"
#include "groups/group.h"
#include "groups/space.h"
#include "korvel_widgets/models/archive_object_model.h"
#include "korvel_widgets/selection/id_change_set.h"
#include "models/fixture_filter_model.h"
#include "models/natural_order_sort_model.h"
#include "models/object_list_selection_models.h"
#include "models/scene_models.h"
#include "widgets/style/abstract_zelvo_item_delegate.h"
#include "widgets/style/card_row.h"
#include "models/space_and_group_model.h"
#include "models/space_filter_models.h"
#include "models/zelvo_application_models.h"
#include "models/zelvo_item_models.h"
#include "output/fixture.h"
#include "output/media_clip.h"
#include "plan_tools/fixture_order_editor.h"
#include "plan_tools/fixture_painter.h"
#include "appengine/plan/space_group_cache.h"
#include "project/gui_features.h"
#include "scenes/scene.h"
#include "stations/station.h"
#include "widgets/action_texts.h"
#include "widgets/browser_item_delegates.h"
#include "widgets/style/space_child_item_delegate.h"
#include "widgets/style/zelvo_item_delegate.h"
#include "appengine/style/zelvo_app_theme.h"

namespace browser_detail {

// The page actions in the order the browser keeps them, with what the table of pages says.
struct PageEntry
{
    int context;
    BrowserItemView::Kind list;
    const char* icon;
    const char* text;
    const char* toolTip;
    const char* emptyText;
};

constexpr PageEntry PAGES[] = {
    {Browser::FixturesPage, BrowserItemView::FixtureList, "fixtures", QT_TRANSLATE_NOOP("Browser", "Fixtures"),
     QT_TRANSLATE_NOOP("Browser", "View and manage fixtures in the project"),
     QT_TRANSLATE_NOOP("Browser", "There are no fixtures")},
    {Browser::DevicesPage, BrowserItemView::StationList, "stations", QT_TRANSLATE_NOOP("Browser", "Devices"),
     QT_TRANSLATE_NOOP("Browser", "View and manage devices in the project"),
     QT_TRANSLATE_NOOP("Browser", "There are no devices")},
    {Browser::ScenesPage, BrowserItemView::SceneList, "scenes", QT_TRANSLATE_NOOP("Browser", "Scenes"),
     QT_TRANSLATE_NOOP("Browser", "View and manage scenes in the project"),
     QT_TRANSLATE_NOOP("Browser", "There are no scenes")},
    {Browser::SpacesPage, BrowserItemView::SpaceList, "spaces", QT_TRANSLATE_NOOP("Browser", "Spaces"),
     QT_TRANSLATE_NOOP("Browser", "View and manage spaces in the project"),
     QT_TRANSLATE_NOOP("Browser", "There are no spaces")},
    {Browser::MediaPage, BrowserItemView::MediaList, "media", QT_TRANSLATE_NOOP("Browser", "Media"),
     QT_TRANSLATE_NOOP("Browser", "View and manage media in the project"),
     QT_TRANSLATE_NOOP("Browser", "There is no media")},
};
enum ActionSlot
{
    FixturesSlot = 0,
    DevicesSlot = 1,
    ScenesSlot = 2,
    SpacesSlot = 3,
    MediaSlot = 4,
};
// Scenes, Media, Fixtures, Spaces, Devices.
constexpr int TOOL_BAR_ORDER[] = {ScenesSlot, MediaSlot, FixturesSlot, SpacesSlot, DevicesSlot};

int slotOfContext(int context)
{
    switch (context) {
    case Browser::FixturesPage:
        return FixturesSlot;
    case Browser::DevicesPage:
        return DevicesSlot;
    case Browser::ScenesPage:
        return ScenesSlot;
    case Browser::GroupsPage:
    case Browser::SpacesPage:
        return SpacesSlot;
    case Browser::MediaPage:
        return MediaSlot;
    default:
        return -1;
    }
}

Archive::ObjectId idOf(const QModelIndex& index)
{
    return Archive::ObjectId(index.data(ObjectIdRole).toInt());
}

void setSelectionMode(const std::array<BrowserItemView*, 5>& lists, int count, QAbstractItemView::SelectionMode mode)
{
    for (int i = 0; i < count; ++i)
        lists[size_t(i)]->setSelectionMode(mode);
}

} // namespace browser_detail

using namespace browser_detail;

// --- BrowserItemView ---------------------------------------------------------------------------

BrowserItemView::BrowserItemView(Kind kind, const EditingContext& editing, const CanvasServices& canvas,
                                 ContextMenus menus, QWidget* parent)
    : QListView(parent)
    , m_kind(kind)
    , m_editing(editing)
    , m_hover(canvas.itemUnderMouse())
    , m_planScene(canvas.planScene())
    , m_fixturePainter(canvas.fixturePainter())
    , m_menus(std::move(menus))
{
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(NoSelection);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setVerticalScrollMode(ScrollPerPixel);
    setUniformItemSizes(true);
    connect(this, &QAbstractItemView::entered, this, &BrowserItemView::hoverIndex);
    connect(this, &QAbstractItemView::viewportEntered, this, [this] {
        if (m_hover)
            m_hover->clear();
    });
    connect(this, &QWidget::customContextMenuRequested, this, &BrowserItemView::showContextMenu);
}

void BrowserItemView::setEmptyText(const QString& text)
{
    m_emptyText = text;
    viewport()->update();
}

void BrowserItemView::hoverIndex(const QModelIndex& index)
{
    ItemUnderMouse* under = m_hover;
    if (!under || !index.isValid())
        return;
    const Archive::ObjectId id = idOf(index);
    switch (m_kind) {
    case FixtureList:
        under->setFixture(id);
        break;
    case SceneList:
        under->setScene(id);
        break;
    case StationList:
        under->setStation(id);
        break;
    case SpaceList: {
        const int array = index.data(SpaceAndGroupModel::ArrayRole).toInt();
        if (array == Group::ARRAY_ID)
            under->setGroup(id);
        else if (array == Space::ARRAY_ID)
            under->setSpace(id);
        break;
    }
    case MediaList:
        break;
    }
}

QString BrowserItemView::elidedNameAt(const QPoint& at) const
{
    const QModelIndex index = indexAt(at);
    const auto* delegate = qobject_cast<const AbstractZelvoItemDelegate*>(itemDelegateForIndex(index));
    if (!index.isValid() || !delegate)
        return QString();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    const CardStyle card = delegate->rowOptions(option, index);
    const double room = card.rect.width() - rowTextLeft(card) - rowTextRight(card);
    if (QFontMetricsF(card.titleFont).horizontalAdvance(card.title) <= room)
        return QString();
    return card.title;
}

bool BrowserItemView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Leave && m_hover)
        m_hover->clear();
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString name = elidedNameAt(help->pos());
        if (name.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), name, viewport(), visualRect(indexAt(help->pos())));
        return true;
    }
    return QListView::viewportEvent(event);
}

void BrowserItemView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    if (model() && model()->rowCount(rootIndex()) > 0)
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
    painter.drawText(viewport()->rect(), Qt::AlignCenter | Qt::TextWordWrap, m_emptyText);
}

bool BrowserItemView::isActive(QAbstractState* state) const
{
    return state && state->active();
}

void BrowserItemView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    QListView::mouseDoubleClickEvent(event);
    if (!index.isValid())
        return;
    ZelvoStateMachine* machine = m_editing.stateMachine();
    switch (m_kind) {
    case MediaList:
        if (SceneEditor* editor = m_editing.sceneEditor())
            editor->applyMediaClip(int32_t(idOf(index)));
        break;
    case SceneList:
        if (machine
            && (isActive(machine->select()) || isActive(machine->scenePainter()) || isActive(machine->editScene())
                || isActive(machine->timelineElementPainter()))) {
            if (SceneEditor* editor = m_editing.sceneEditor())
                editor->editScene(int32_t(idOf(index)));
        }
        break;
    case SpaceList:
        if (index.data(SpaceAndGroupModel::ArrayRole).toInt() == Group::ARRAY_ID) {
            if (!(machine && isActive(machine->sceneEditor())))
                m_editing.selectionManager()->selectGroupFixtures(idOf(index), SelectionManager::SelectExclusive);
        } else if (ZelvoPlanScene* scene = m_planScene) {
            scene->fitSpaceInView(int32_t(idOf(index)));
        }
        break;
    default:
        break;
    }
}

void BrowserItemView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    ZelvoStateMachine* machine = m_editing.stateMachine();
    if (m_kind == SpaceList && index.isValid() && machine && isActive(machine->sceneEditor())
        && index.data(SpaceAndGroupModel::ArrayRole).toInt() == Group::ARRAY_ID) {
        // In the scene editor a group stands for its fixtures; Ctrl toggles them as a whole.
        ZelvoSelectionManager* selection = m_editing.selectionManager();
        const Archive::ObjectId group = idOf(index);
        SelectionManager::SelectFlags flags = SelectionManager::SelectExclusive;
        if (event->modifiers() & Qt::ControlModifier)
            flags = selection->allFixturesOfGroupSelected(group) ? SelectionManager::Deselect
                                                                 : SelectionManager::Select;
        selection->selectGroupFixtures(group, flags);
    }
    QListView::mousePressEvent(event);
}

bool BrowserItemView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // A plain click on a row of a multi-selection makes that row the only selection, as in
    // Qt's views (which select on the release only when no rename starts there); renaming
    // starts from a click on the row already selected alone.
    if (trigger == SelectedClicked && selectionModel() && selectionModel()->selectedRows().size() > 1)
        return false;
    return QListView::edit(index, trigger, event);
}

void BrowserItemView::startDrag(Qt::DropActions supportedActions)
{
    Q_UNUSED(supportedActions);
    FixturePainter* painter = m_fixturePainter;
    if (m_kind != FixtureList || !painter)
        return;
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    if (rows.size() == 1)
        painter->dragFixture(int32_t(idOf(rows.front())), this);
    else if (rows.size() > 1)
        painter->dragFromBrowser(this);
}

void BrowserItemView::showContextMenu(const QPoint& at)
{
    const QModelIndex index = indexAt(at);
    if (!index.isValid())
        return;
    if (ZelvoStateMachine* machine = m_editing.stateMachine()) {
        // The menus act on the selection, whose entries show only once painting has ended.
        machine->postEvent(new ExitPainterEvent());
        ZelvoStateMachine::flushQueuedCalls(machine);
    }
    const QPoint global = viewport()->mapToGlobal(at);
    const auto run = [&global](const std::function<void(const QPoint&)>& menu) {
        if (menu)
            menu(global);
    };
    switch (m_kind) {
    case FixtureList:
        if (m_menus.fixtures) {
            // The rename starts once the menu has closed, so that the editor keeps the focus.
            const QModelIndexList selected = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
            std::function<void()> rename;
            if (selected.size() == 1 && selected.front() == index && (index.flags() & Qt::ItemIsEditable))
                rename = [this, row = QPersistentModelIndex(index)] {
                    QMetaObject::invokeMethod(
                        this,
                        [this, row] {
                            if (row.isValid())
                                QAbstractItemView::edit(row);
                        },
                        Qt::QueuedConnection);
                };
            m_menus.fixtures(global, int32_t(idOf(index)), rename);
        }
        break;
    case SceneList:
        if (m_menus.scene)
            m_menus.scene(global, int32_t(idOf(index)));
        break;
    case StationList:
        run(m_menus.stations);
        break;
    case MediaList:
        run(m_menus.mediaClips);
        break;
    case SpaceList:
        if (index.data(SpaceAndGroupModel::ArrayRole).toInt() == Group::ARRAY_ID)
            run(m_menus.groups);
        else
            run(m_menus.spaces);
        break;
    }
}

// --- Browser -----------------------------------------------------------------------------------

Browser::Browser(const EditingContext& editing, const WorkspaceServices& workspace, const CanvasServices& canvas,
                 BrowserItemView::ContextMenus menus, QWidget* parent)
    : TranslatableWidget(parent)
    , GuiFeatureListener(workspace.guiFeaturesManager())
    , m_editing(editing)
    , m_workspace(workspace)
    , m_canvas(canvas)
    , m_menus(std::move(menus))
    , m_contextManager(workspace.contextManager())
{
    setObjectName(QStringLiteral("browser"));
    setFocusPolicy(Qt::StrongFocus);
    // Free to grow sideways, so that the splitter beside the plan gives it the width the user
    // drags it to (a fixed one stops at its size hint); it keeps the least width it is given.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    setAutoFillBackground(true);

    m_pageGroup = new QActionGroup(this);
    m_pageGroup->setExclusive(true);
    for (size_t slot = 0; slot < m_pageActions.size(); ++slot) {
        auto* action = new QAction(this);
        action->setCheckable(true);
        const int context = PAGES[slot].context;
        connect(action, &QAction::triggered, this, [this, context] { showPage(context); });
        m_pageGroup->addAction(action);
        m_pageActions[slot] = action;
    }
    m_pageActions[FixturesSlot]->setChecked(true);

    buildLists();

    m_pages = new QStackedWidget(this);
    const int spacing = style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, this);
    m_pages->setContentsMargins(spacing, 0, spacing, 0);
    for (BrowserItemView* list : m_lists)
        m_pages->addWidget(list);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_toolBar = new QToolBar(this);
    for (int slot : TOOL_BAR_ORDER)
        m_toolBar->addAction(m_pageActions[size_t(slot)]);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_pages, 1);

    wireStates();
    updateIcons();
    retranslateUi();
    connect(m_contextManager, &ZelvoContextManager::contextChanged, this, &Browser::onContextChanged);
    if (SceneEditor* editor = editing.sceneEditor())
        connect(editor, &SceneEditor::currentSceneChanged, this, &Browser::onEditedSceneChanged);
    interest().set(size_t(GuiFeature::Stations));
    interest().set(size_t(GuiFeature::Media));
    featuresChanged({});
}

Browser::~Browser() = default;

void Browser::buildLists()
{
    ZelvoApplicationModels* models = m_workspace.applicationModels();
    ZelvoSelectionManager* selection = m_editing.selectionManager();
    const auto makeSort = [this](QAbstractItemModel* source, int first, int second, int third) {
        auto* sort = new SpaceChildSortModel(this);
        sort->setSourceModel(source);
        sort->setFirstRole(first);
        sort->setSecondRole(second);
        sort->setThirdRole(third);
        sort->setDynamicSortFilter(true);
        sort->sort(0, Qt::AscendingOrder);
        return sort;
    };
    const auto spaceRoles = [](SpaceChildItemDelegate* delegate, int depth, int bars, int colour, int outline) {
        delegate->depthRole = depth;
        delegate->colourBarsRole = bars;
        delegate->stripeColourRole = colour;
        delegate->outlineRole = outline;
    };
    using Fixtures = ZelvoItemModels::Fixtures;
    using Stations = ZelvoItemModels::Stations;

    // Fixtures: by the depth of their space, then by number.
    auto* fixtures = new BrowserItemView(BrowserItemView::FixtureList, m_editing, m_canvas, m_menus, this);
    fixtures->setObjectName(QStringLiteral("fixtureListView"));
    m_fixtureFilter = new FixtureFilterModel(this);
    m_fixtureFilter->setSourceModel(models->fixtures());
    auto* fixtureEdit = new EditBrowserItemProxyModel(this);
    fixtureEdit->setSourceModel(makeSort(m_fixtureFilter, Fixtures::SpaceDepthRole, -1, Fixtures::NumberRole));
    fixtures->setModel(fixtureEdit);
    auto* fixtureDelegate = new SpaceChildItemDelegate(fixtures);
    spaceRoles(fixtureDelegate, Fixtures::SpaceDepthRole, Fixtures::SpaceOutlineRole, Fixtures::SpaceColourRole,
               Fixtures::HoveredRole);
    fixtures->setItemDelegate(fixtureDelegate);
    fixtures->setDragEnabled(true);
    m_lists[BrowserItemView::FixtureList] = fixtures;

    auto* stations = new BrowserItemView(BrowserItemView::StationList, m_editing, m_canvas, m_menus, this);
    stations->setObjectName(QStringLiteral("stationListView"));
    auto* stationEdit = new EditBrowserItemProxyModel(this);
    stationEdit->setSourceModel(makeSort(models->stations(), Stations::SpaceDepthRole, -1, Stations::NumberRole));
    stations->setModel(stationEdit);
    auto* stationDelegate = new SpaceChildItemDelegate(stations);
    spaceRoles(stationDelegate, Stations::SpaceDepthRole, Stations::SpaceOutlineRole, Stations::SpaceColourRole,
               Stations::HoveredRole);
    stations->setItemDelegate(stationDelegate);
    m_lists[BrowserItemView::StationList] = stations;

    // Scenes: the Off scene after the others of its depth.
    auto* scenes = new BrowserItemView(BrowserItemView::SceneList, m_editing, m_canvas, m_menus, this);
    scenes->setObjectName(QStringLiteral("sceneListView"));
    auto* sceneEdit = new SceneBrowserItemProxyModel(this);
    sceneEdit->setSourceModel(
        makeSort(models->scenes(), SceneModel::SpaceDepthRole, SceneModel::OffSceneRole, SceneModel::NumberRole));
    scenes->setModel(sceneEdit);
    m_sceneDelegate = new SceneBrowserItemDelegate(m_editing.stateMachine(), scenes);
    spaceRoles(m_sceneDelegate, SceneModel::SpaceDepthRole, SceneModel::SpaceOutlineRole, SceneModel::SpaceColourRole,
               SceneModel::HoveredRole);
    scenes->setItemDelegate(m_sceneDelegate);
    m_lists[BrowserItemView::SceneList] = scenes;

    // Spaces, then the groups that belong to them.
    auto* spaces = new BrowserItemView(BrowserItemView::SpaceList, m_editing, m_canvas, m_menus, this);
    spaces->setObjectName(QStringLiteral("spaceListView"));
    auto* joined = new SpaceAndGroupModel(*m_workspace.applicationModels(), this);
    auto* spaceEdit = new EditBrowserItemProxyModel(this);
    spaceEdit->setSourceModel(makeSort(joined, SpaceAndGroupModel::DepthRole, SpaceAndGroupModel::IsGroupRole,
                                       SpaceAndGroupModel::NumberRole));
    spaces->setModel(spaceEdit);
    auto* spaceDelegate = new SpaceBrowserItemDelegate(m_workspace.spaceMetaData(), m_canvas.spaceGroupCache(), spaces);
    spaceRoles(spaceDelegate, SpaceAndGroupModel::DepthRole, SpaceAndGroupModel::OutlineRole,
               SpaceAndGroupModel::ColourRole, SpaceAndGroupModel::HoveredRole);
    spaces->setItemDelegate(spaceDelegate);
    m_lists[BrowserItemView::SpaceList] = spaces;

    auto* media = new BrowserItemView(BrowserItemView::MediaList, m_editing, m_canvas, m_menus, this);
    media->setObjectName(QStringLiteral("mediaListView"));
    auto* mediaSort = new NaturalOrderSortModel(this);
    mediaSort->setSourceModel(models->mediaClips());
    mediaSort->setDynamicSortFilter(true);
    mediaSort->sort(0, Qt::AscendingOrder);
    media->setModel(mediaSort);
    auto* mediaDelegate = new ZelvoItemDelegate(media);
    mediaDelegate->card.kind = CardStyle::Row;
    mediaDelegate->card.flags = CardStyle::Decoration;
    media->setItemDelegate(mediaDelegate);
    m_lists[BrowserItemView::MediaList] = media;

    // Each list's selection follows the application's through its own bridge.
    const auto bridge = [](QAbstractItemView* view, SelectionModelBridge* model) {
        QItemSelectionModel* previous = view->selectionModel();
        view->setSelectionModel(model);
        if (previous)
            previous->deleteLater();
        return model;
    };
    m_selectionModels[0] = bridge(fixtures, new FixtureSelectionModel(selection, fixtures->model(), fixtures));
    m_selectionModels[1] = bridge(stations, new StationSelectionModel(selection, stations->model(), stations));
    m_selectionModels[2] = bridge(scenes, new SceneSelectionModel(selection, scenes->model(), scenes));
    m_selectionModels[3] = bridge(spaces, new SpaceAndGroupSelectionModel(selection, spaces->model(), spaces));
    m_selectionModels[4] = bridge(media, new MediaClipSelectionModel(selection, media->model(), media));
}

void Browser::wireStates()
{
    ZelvoStateMachine* machine = m_editing.stateMachine();
    if (!machine)
        return;
    const auto on = [this](QAbstractState* state, auto entered, auto exited) {
        if (!state)
            return;
        connect(state, &QAbstractState::entered, this, entered);
        connect(state, &QAbstractState::exited, this, exited);
    };
    const auto mode = [this](BrowserItemView::Kind kind, QAbstractItemView::SelectionMode selectionMode) {
        m_lists[size_t(kind)]->setSelectionMode(selectionMode);
    };
    on(
        machine->arrange(),
        [this] {
            for (BrowserItemView* list : m_lists)
                list->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
        },
        [this] {
            for (BrowserItemView* list : m_lists)
                list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        });
    on(
        machine->select(),
        [this] {
            showPageForContext(int(m_contextManager->context()));
            setSelectionMode(m_lists, 5, QAbstractItemView::ExtendedSelection);
        },
        [this] { setSelectionMode(m_lists, 5, QAbstractItemView::NoSelection); });
    const std::pair<QAbstractState*, BrowserItemView::Kind> painters[] = {
        {machine->singleFixturePainter(), BrowserItemView::FixtureList},
        {machine->stationPainter(), BrowserItemView::StationList},
        {machine->scenePainter(), BrowserItemView::SceneList},
        {machine->spacePainter(), BrowserItemView::SpaceList},
    };
    for (const auto& painter : painters) {
        const auto kind = painter.second;
        on(
            painter.first, [mode, kind] { mode(kind, QAbstractItemView::ExtendedSelection); },
            [mode, kind] { mode(kind, QAbstractItemView::NoSelection); });
    }
    on(
        machine->editFixtureOrder(),
        [this, mode] {
            if (FixtureOrderEditor* editor = m_canvas.fixtureOrderEditor())
                setFixtureFilter(editor->fixtures());
            mode(BrowserItemView::FixtureList, QAbstractItemView::ExtendedSelection);
        },
        [this, mode] {
            setFixtureFilter(bitvector());
            mode(BrowserItemView::FixtureList, QAbstractItemView::NoSelection);
        });
    if (QAbstractState* editor = machine->sceneEditor())
        connect(editor, &QAbstractState::entered, this, [this] { showPageForContext(m_rememberedPage); });
    on(
        machine->projectSimulationActive(), [this] { list(BrowserItemView::SceneList)->viewport()->update(); },
        [this] { list(BrowserItemView::SceneList)->viewport()->update(); });
}

QAction* Browser::pageAction(int context) const
{
    const int slot = slotOfContext(context);
    return slot == -1 ? nullptr : m_pageActions[size_t(slot)];
}

bool Browser::sceneEditorActive() const
{
    ZelvoStateMachine* machine = m_editing.stateMachine();
    return machine && machine->sceneEditor() && machine->sceneEditor()->active();
}

void Browser::showPage(int context)
{
    const int slot = slotOfContext(context);
    if (slot == -1)
        return;
    m_pages->setCurrentWidget(m_lists[size_t(PAGES[slot].list)]);
    if (sceneEditorActive())
        m_rememberedPage = context;
}

void Browser::showPageForContext(int context)
{
    if (QAction* action = pageAction(context))
        action->trigger();
}

int Browser::shownPageContext() const
{
    for (const browser_detail::PageEntry& page : PAGES) {
        if (m_pages->currentWidget() == m_lists[size_t(page.list)])
            return page.context;
    }
    return -1;
}

void Browser::activateFixturesPage()
{
    m_pageActions[FixturesSlot]->trigger();
}

void Browser::selectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected)
{
    for (SelectionModelBridge* model : m_selectionModels)
        model->onSelectionChanged(deselected, selected);
}

void Browser::revealObject(int arrayId, int objectId)
{
    BrowserItemView::Kind kind;
    switch (arrayId) {
    case Fixture::ARRAY_ID:
        kind = BrowserItemView::FixtureList;
        break;
    case Group::ARRAY_ID:
    case Space::ARRAY_ID:
        kind = BrowserItemView::SpaceList;
        break;
    case MediaClip::ARRAY_ID:
        kind = BrowserItemView::MediaList;
        break;
    case Scene::ARRAY_ID:
        kind = BrowserItemView::SceneList;
        break;
    case Station::ARRAY_ID:
        kind = BrowserItemView::StationList;
        break;
    default:
        return;
    }
    // The selection models follow the list order of the kinds.
    const QModelIndex index =
        m_selectionModels[size_t(kind)]->indexForObject(Archive::ArrayId(arrayId), Archive::ObjectId(objectId));
    if (index.isValid())
        m_lists[size_t(kind)]->scrollTo(index, QAbstractItemView::EnsureVisible);
}

void Browser::updateIcons()
{
    for (size_t slot = 0; slot < m_pageActions.size(); ++slot)
        m_pageActions[slot]->setIcon(ZelvoAppTheme::icon(QString::fromLatin1(PAGES[slot].icon)));
    if (m_sceneDelegate)
        m_sceneDelegate->updateIcons();
}

void Browser::retranslateUi()
{
    for (size_t slot = 0; slot < m_pageActions.size(); ++slot) {
        const browser_detail::PageEntry& page = PAGES[slot];
        setActionTextAndToolTip(m_pageActions[slot], tr(page.text), tr(page.toolTip));
        m_lists[size_t(page.list)]->setEmptyText(tr(page.emptyText));
    }
}

void Browser::featuresChanged(const GuiFeaturesManager::FeatureBits& changed)
{
    Q_UNUSED(changed);
    const std::pair<int, GuiFeature> gated[] = {{DevicesSlot, GuiFeature::Stations}, {MediaSlot, GuiFeature::Media}};
    for (const auto& [slot, feature] : gated) {
        QAction* action = m_pageActions[size_t(slot)];
        const bool disabled = isFeatureDisabled(int(feature));
        action->setVisible(!disabled);
        if (disabled && action->isChecked())
            m_pageActions[FixturesSlot]->trigger();
    }
}

bool Browser::event(QEvent* event)
{
    if (event->type() == QEvent::StyleChange) {
        updateIcons();
        TranslatableWidget::event(event);
        return true;
    }
    return TranslatableWidget::event(event);
}

void Browser::onContextChanged()
{
    if (!sceneEditorActive())
        showPageForContext(int(m_contextManager->context()));
}

void Browser::onEditedSceneChanged()
{
    SceneEditor* editor = m_editing.sceneEditor();
    const Archive::ObjectId sceneId = editor ? editor->currentSceneId() : Archive::INVALID_OBJECT;
    const auto scene = Archive::get<Scene>(sceneId);
    const bool filtered = scene && (scene->type == Scene::Static || scene->type == Scene::Dynamic);
    setFixtureFilter(filtered ? editor->fixtures() : bitvector());
    m_lists[BrowserItemView::FixtureList]->setSelectionMode(filtered ? QAbstractItemView::ExtendedSelection
                                                                     : QAbstractItemView::NoSelection);
}

void Browser::setFixtureFilter(const bitvector& fixtures)
{
    m_fixtureFilter->setFixtureFilter(fixtures);
}

BrowserItemView::ContextMenus BrowserItemView::ContextMenus::of(ItemContextMenus& menus)
{
    ItemContextMenus* owner = &menus;
    return ContextMenus{
        .fixtures =
            [owner](const QPoint& at, int32_t fixture, const std::function<void()>& renameRow) {
                owner->showFixtureContextMenu(at, 1, fixture, -1, renameRow);
            },
        .scene = [owner](const QPoint& at, int32_t sceneId) { owner->showSceneContextMenu(at, sceneId); },
        .stations = [owner](const QPoint& at) { owner->execContextMenu(at); },
        .mediaClips = [owner](const QPoint& at) { owner->showMediaClipContextMenu(at); },
        .groups = [owner](const QPoint& at) { owner->showGroupContextMenu(at); },
        .spaces = [owner](const QPoint& at) { owner->showCanvasMenu(at); },
    };
}
