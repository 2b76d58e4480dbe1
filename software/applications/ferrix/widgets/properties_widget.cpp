#include "widgets/properties_widget.h"

#include <utility>

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QKeySequence>
#include <QtStateMachine/QAbstractState>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionToolButton>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

#include "appengine/services/workspace_services.h"
#include "appengine/zelvo_context_manager.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/archive_ids.h"
#include "appengine/plan/space_meta_data.h"
#include "korvel_widgets/state/korvel_state.h"
#include "korvel_widgets/selection/id_change_set.h"
#include "korvel_widgets/widgets/semi_scroll_area.h"
#include "property_models/engine_property_models.h"
#include "widgets/device_property_widget.h"
#include "widgets/fixture_order_widgets.h"
#include "widgets/fixture_property_widget.h"
#include "widgets/fixture_sampler_property_widget.h"
#include "widgets/group_property_widget.h"
#include "widgets/properties/array_creation_widget.h"
#include "widgets/properties/media_clip_properties_widget.h"
#include "widgets/properties/space_properties_widget.h"
#include "widgets/scene/scene_editor_properties_widget.h"
#include "widgets/scene/scene_properties_widget.h"
#include "widgets/scene/timeline/timeline_element_painter_widget.h"
#include "widgets/properties/controller_property_widget.h"
#include "widgets/properties/remote_device_property_widget.h"
#include "widgets/properties/station_property_widget.h"
#include "widgets/typed_field.h"
#include "widgets/util/page_scrolling.h"

namespace properties_panel {

// The arrays whose selection chooses a page.
constexpr Archive::ArrayId FIXTURE_ARRAY = 2;
constexpr Archive::ArrayId GROUP_ARRAY = 5;
constexpr Archive::ArrayId MEDIA_CLIP_ARRAY = 7;
constexpr Archive::ArrayId CONTROLLER_ARRAY = 19;
constexpr Archive::ArrayId REMOTE_DEVICE_ARRAY = 20;
constexpr Archive::ArrayId SPACE_ARRAY = 45;
constexpr Archive::ArrayId SCENE_ARRAY = 48;

// The page's scroll area keeps the style's layout margins round the page as viewport
// margins, so the scroll bar stays at the panel's edge.
class PageScrollArea : public SemiScrollArea
{
public:
    using SemiScrollArea::SemiScrollArea;
    void setMargins(const QMargins& margins) { setViewportMargins(margins); }
};

} // namespace properties_panel

using namespace properties_panel;

NoSelectionLabel::NoSelectionLabel(QWidget* parent)
    : TranslatableWidget<QLabel, Ui::NoForm>(parent)
{
    setObjectName(QStringLiteral("noSelectionLabel"));
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    // Drawn in the disabled text colour.
    setEnabled(false);
    retranslateUi();
}

void NoSelectionLabel::retranslateUi()
{
    setText(QCoreApplication::translate("NoSelectionLabel", "Nothing is selected"));
}

EmptyPropertiesPage::EmptyPropertiesPage(const QString& objectName, QWidget* parent)
    : PropertiesView<QWidget>(parent)
{
    setObjectName(objectName);
}

void PropertiesContainerWidget::build(QWidget* page, const QList<QAction*>& leading, const QList<QAction*>& trailing,
                                      QWidget* header)
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setFocusPolicy(Qt::ClickFocus);
    for (QAction* action : leading)
        m_toolBar->addAction(action);
    if (!trailing.isEmpty()) {
        auto* spacer = new QWidget(m_toolBar);
        spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        m_toolBar->addWidget(spacer);
        // The first trailing action ends at the right edge.
        for (auto it = trailing.crbegin(); it != trailing.crend(); ++it)
            m_toolBar->addAction(*it);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar, 0);

    const QStyle* style = this->style();
    if (header) {
        header->setContentsMargins(style->pixelMetric(QStyle::PM_LayoutLeftMargin), 0,
                                   style->pixelMetric(QStyle::PM_LayoutRightMargin), 0);
        header->setParent(this);
        layout->addWidget(header, 0);
    }

    auto* area = new PageScrollArea(Qt::Vertical, this);
    area->setFrameShape(QFrame::NoFrame);
    area->setFillViewport(true);
    area->setWidget(page);
    if (page->layout())
        page->layout()->setContentsMargins(0, 0, 0, 0);
    area->setMargins(QMargins(style->pixelMetric(QStyle::PM_LayoutLeftMargin),
                              style->pixelMetric(QStyle::PM_LayoutTopMargin),
                              style->pixelMetric(QStyle::PM_LayoutRightMargin),
                              style->pixelMetric(QStyle::PM_LayoutBottomMargin)));
    layout->addWidget(area, 1);
    m_scrollArea = area;
}

PropertiesStackedWidget::PropertiesStackedWidget(QWidget* parent)
    : QStackedWidget(parent)
    , m_noSelectionLabel(new NoSelectionLabel())
{
    addWidget(m_noSelectionLabel);
}

PropertiesStackedWidget::~PropertiesStackedWidget() = default;

void PropertiesStackedWidget::addPage(QWidget* page, PropertiesContainerWidget* container)
{
    addWidget(container);
    m_containers[page] = container;
}

PropertiesContainerWidget* PropertiesStackedWidget::containerOf(QWidget* page) const
{
    const auto it = m_containers.find(page);
    return it == m_containers.end() ? nullptr : it->second;
}

QWidget* PropertiesStackedWidget::currentPage() const
{
    for (const auto& [page, container] : m_containers) {
        if (container == currentWidget())
            return page;
    }
    return nullptr;
}

void PropertiesStackedWidget::showPage(QWidget* page)
{
    m_saved.clear();
    if (PropertiesContainerWidget* container = containerOf(page))
        setCurrentWidget(container);
}

void PropertiesStackedWidget::pushPage(QWidget* page)
{
    m_saved.push_back(currentWidget());
    if (PropertiesContainerWidget* container = containerOf(page))
        setCurrentWidget(container);
}

void PropertiesStackedWidget::popPage()
{
    if (m_saved.empty()) {
        setCurrentWidget(m_noSelectionLabel);
        return;
    }
    QWidget* widget = m_saved.back();
    m_saved.pop_back();
    setCurrentWidget(widget);
}

template <class Page>
Page* PropertiesWidget::addPage(Page* page)
{
    auto* container = new PropertiesContainerWidget(page);
    m_stack->addPage(page, container);
    return page;
}

PropertiesWidget::PropertiesWidget(const EditingContext& editing, const WorkspaceServices& workspace,
                                   FixtureOrderEditor* orderEditor, ZelvoPresetLibrary& presets,
                                   TimelineElementPainter& elementPainter, QWidget* parent)
    : TopLevelTileWidget(parent)
    , m_editing(editing)
    , m_contextManager(workspace.contextManager())
    , m_stack(new PropertiesStackedWidget())
{
    setObjectName(QStringLiteral("propertiesWidget"));

    m_arrayCreation = addPage(new ArrayCreationWidget(editing, workspace));
    m_controller = addPage(new ControllerPropertyWidget(workspace.controllerPropertyModel()));
    auto* device = new DevicePropertyWidget(*workspace.propertyModels());
    device->setObjectName(QStringLiteral("devicePropertyWidget"));
    device->setRemoteDevicePageContent(new RemoteDevicePropertyWidget(*workspace.propertyModels()));
    device->setStationPageContent(new StationPropertyWidget(workspace));
    m_device = addPage(device);
    m_fixtureOrder = addPage(new FixtureOrderWidget(orderEditor, workspace.propertyModels()->fixturePropertyModel()));
    m_fixture = addPage(new FixturePropertyWidget(workspace));
    m_fixtureSampler = addPage(new FixtureSamplerPropertyWidget(workspace.fixtureSamplerPropertyModel()));
    auto* group = new GroupPropertyWidget(workspace);
    group->setObjectName(QStringLiteral("groupPropertyWidget"));
    m_group = addPage(group);
    m_mediaClip = addPage(new MediaClipPropertiesWidget(*workspace.propertyModels()));
    // The scene editor's pages too: a preset of many parameters, on a low window, scrolls
    // with the scene's name and length rather than pushing the window past the screen.
    m_sceneEditor = addPage(new SceneEditorPropertiesWidget(editing, workspace, presets));
    m_scene = addPage(new ScenePropertiesWidget(workspace));
    m_space = addPage(new SpacePropertiesWidget(workspace));
    m_timelineElementPainter =
        addPage(new TimelineElementPainterWidget(editing, elementPainter, presets, *workspace.spaceMetaData()));

    const QStyle* style = this->style();
    auto* layout = new QVBoxLayout(this);
    const int side = style->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
    layout->setContentsMargins(side, 0, side, 0);
    layout->addWidget(m_stack, 1);

    ZelvoStateMachine* machine = editing.stateMachine();
    connect(machine->select(), &QAbstractState::entered, this, &PropertiesWidget::updatePage);
    followModeState(machine->fixtureArrayPainter(), m_arrayCreation);
    followModeState(machine->editFixtureOrder(), m_fixtureOrder);
    followModeState(machine->editScene(), m_sceneEditor);
    followModeState(machine->timelineElementPainter(), m_timelineElementPainter);
    followModeState(machine->editSceneFixtureSampler(), m_fixtureSampler);
    followModeState(machine->editSpaceFixtureSampler(), m_fixtureSampler);

    // A selection that changes the context changes it before the selection is announced:
    // the page then waits for the announcement, which the window passes on once the
    // property models have taken the selection in, rather than showing the models' old
    // state and laying itself out again for each part their new state shows or hides.
    connect(m_contextManager, &ZelvoContextManager::contextChanged, this, [this] {
        if (!m_editing.selectionManager()->hasUnpublishedChanges())
            updatePage();
    });

    setFixedWidth(panelWidth(style));
    // The fields of the pages are many and some are made later: each is watched from the
    // moment it takes the focus, the only time it receives Undo and Redo.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { watchField(now); });
}

PropertiesWidget::~PropertiesWidget() = default;

bool PropertiesWidget::eventFilter(QObject* watched, QEvent* event)
{
    // A field takes Undo and Redo for its own typing whatever it holds, so that Ctrl+Z
    // pressed after Return (the focus still in the field) did nothing at all, while the
    // window offered "Undo Set Fixture Name". A field edited since its value was confirmed
    // undoes and redoes its typing; a confirmed one lets the keys through to the window's
    // Undo and Redo.
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool undo = key->matches(QKeySequence::Undo);
        if (!undo && !key->matches(QKeySequence::Redo))
            break;
        QLineEdit* text = typedTextOf(watched);
        if (!text || text->isReadOnly() || !isAncestorOf(text))
            break;
        if (text->isModified() || (!undo && text->isRedoAvailable()))
            break;
        event->ignore();
        return true;
    }
    default:
        break;
    }
    return TopLevelTileWidget::eventFilter(watched, event);
}

void PropertiesWidget::watchField(QWidget* field)
{
    if (!field || !isAncestorOf(field))
        return;
    // Connected after the page's own handlers, which commit the value first. A filter
    // installed again stays one filter.
    if (auto* edit = qobject_cast<QLineEdit*>(field)) {
        connect(edit, &QLineEdit::editingFinished, this, &PropertiesWidget::onFieldCommitted, Qt::UniqueConnection);
        edit->installEventFilter(this);
    } else if (auto* box = qobject_cast<QAbstractSpinBox*>(field)) {
        connect(box, &QAbstractSpinBox::editingFinished, this, &PropertiesWidget::onFieldCommitted,
                Qt::UniqueConnection);
        box->installEventFilter(this);
    }
}

void PropertiesWidget::onFieldCommitted()
{
    // A value the project already held (or a spin box, which keeps the text it was typed
    // with) leaves the typing in the field's history: marked as confirmed, it stays there
    // for no key to reach. The field shows what the page set after the commit.
    if (QLineEdit* text = typedTextOf(sender()))
        text->setModified(false);
}

int PropertiesWidget::panelWidth(const QStyle* style)
{
    const int icon = style->pixelMetric(QStyle::PM_ToolBarIconSize);
    QStyleOptionToolButton option;
    const QSize button = style->sizeFromContents(QStyle::CT_ToolButton, &option, QSize(icon, icon));
    return (button.width() + style->pixelMetric(QStyle::PM_ToolBarItemSpacing)) * 9
           + 2 * style->pixelMetric(QStyle::PM_ToolBarItemMargin);
}

void PropertiesWidget::followModeState(QAbstractState* state, QWidget* page)
{
    if (!state)
        return;
    connect(state, &QAbstractState::entered, this, [this, page] { m_stack->pushPage(page); });
    // Once the mode is over, the page under it shows the selection as it is now: the mode
    // may have changed it (a committed array is selected) while it owned the pane.
    connect(state, &QAbstractState::activeChanged, this, [this](bool active) {
        if (active)
            return;
        m_stack->popPage();
        updatePage();
    });
}

bool PropertiesWidget::prepareFixturePage()
{
    if (m_fixturePagePrepared)
        return true;
    if (!isVisible())
        return false;
    // Once as the page stands and once with the parts that nothing selected hides.
    m_fixturePagePrepared =
        PageScrolling::showOnceUnseen(m_stack->containerOf(m_fixture), m_stack->currentWidget(), m_fixture);
    return m_fixturePagePrepared;
}

bool PropertiesWidget::modeOwnsPanel() const
{
    ZelvoStateMachine* machine = m_editing.stateMachine();
    for (QAbstractState* mode : {static_cast<QAbstractState*>(machine->fixtureArrayPainter()),
                                 static_cast<QAbstractState*>(machine->editFixtureOrder()),
                                 static_cast<QAbstractState*>(machine->editScene())}) {
        if (mode && mode->active())
            return true;
    }
    return false;
}

void PropertiesWidget::selectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected)
{
    updatePage();
    if ((deselected.isEmpty() && selected.isEmpty()) || modeOwnsPanel())
        return;
    // The same page shown for another object kept the scroll position of the last one, and
    // a click aimed at the field where the page begins landed on whatever lay there (a
    // group's box, which put the fixture in that group).
    auto* container = dynamic_cast<PropertiesContainerWidget*>(m_stack->currentWidget());
    if (SemiScrollArea* area = container ? container->scrollArea() : nullptr)
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->minimum());
}

void PropertiesWidget::updatePage()
{
    if (modeOwnsPanel())
        return;

    const SelectionManager* selection = m_editing.selectionManager();
    const auto any = [selection](Archive::ArrayId array) { return selection->isSelected(array, Archive::INVALID_OBJECT); };
    QWidget* page = nullptr;
    switch (m_contextManager->context()) {
    case ZelvoContext::Fixtures:
        page = any(FIXTURE_ARRAY) ? m_fixture : nullptr;
        break;
    case ZelvoContext::Groups:
        page = any(GROUP_ARRAY) ? m_group : nullptr;
        break;
    case ZelvoContext::Network:
        page = any(CONTROLLER_ARRAY) ? m_controller : any(REMOTE_DEVICE_ARRAY) ? m_device : nullptr;
        break;
    case ZelvoContext::Scenes:
        page = any(SCENE_ARRAY) ? m_scene : nullptr;
        break;
    case ZelvoContext::Spaces:
        page = any(SPACE_ARRAY) ? m_space : nullptr;
        break;
    case ZelvoContext::MediaClips:
        page = any(MEDIA_CLIP_ARRAY) ? m_mediaClip : nullptr;
        break;
    default: {
        // The home context chooses no page and keeps whatever shows, but only while the
        // selection behind a selection's page lasts: once it is cleared (or the project
        // closed) the page would show what no longer is.
        const std::pair<QWidget*, Archive::ArrayId> selectionPages[] = {
            {m_fixture, FIXTURE_ARRAY}, {m_group, GROUP_ARRAY}, {m_controller, CONTROLLER_ARRAY},
            {m_device, REMOTE_DEVICE_ARRAY}, {m_scene, SCENE_ARRAY}, {m_space, SPACE_ARRAY},
            {m_mediaClip, MEDIA_CLIP_ARRAY}};
        const QWidget* current = m_stack->currentPage();
        for (const auto& [shown, array] : selectionPages) {
            if (shown == current && !any(array))
                m_stack->setCurrentWidget(m_stack->noSelectionLabel());
        }
        return;
    }
    }
    if (page)
        m_stack->showPage(page);
    else
        m_stack->setCurrentWidget(m_stack->noSelectionLabel());
}
