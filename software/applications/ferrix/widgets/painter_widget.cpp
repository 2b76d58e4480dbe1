/*
 * Offers a main menu of cards that open library pages or start space painting and media import at
 * once. The constructor makes the actions first, then the pages whose cards carry them, then the
 * stack; actions switch the stack, and each page change posts an ExitPainterEvent to end the
 * running painting. Context changes, feature changes and being shown again can send the panel back
 * to the main menu, never forward to a library page. Icons and texts belong to the actions, so
 * they are set there once for all cards.
 */
#include "widgets/painter_widget.h"

#include <QtGui/QAction>
#include <QtGui/QShowEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "appengine/services/canvas_services.h"
#include "appengine/services/workspace_services.h"
#include "appengine/style/zelvo_app_theme.h"
#include "appengine/style/zelvo_style.h"
#include "appengine/zelvo_context_manager.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_state_change_event.h"
#include "appengine/zelvo_state_machine.h"
#include "commands/import_media_clip_command.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/dialogs/file_dialogs.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "korvel_widgets/popover/popover_widget.h"
#include "korvel_widgets/state/state_action.h"
#include "korvel_widgets/widgets/shrink_wrapped_views.h"
#include "project/gui_features.h"
#include "property_models/engine_property_models.h"
#include "property_models/fixture_property_model.h"
#include "property_models/group_property_model.h"
#include "widgets/action_texts.h"
#include "widgets/card_styled_widget.h"
#include "widgets/fixture_library_widget.h"
#include "widgets/line_widget.h"
#include "widgets/properties/remote_device_library_widget.h"
#include "widgets/scene/scene_library_widget.h"
#include "widgets/station_library_widget.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_launch_actions.h"

namespace painter_widget_detail {

// The helper button of the fixture library page: the panel's popover goes before the
// helper opens, so that the helper is not drawn under it.
class HelperToolButton : public QToolButton
{
public:
    HelperToolButton(QWidget* panel, QWidget* parent) : QToolButton(parent), m_panel(panel) {}

protected:
    // A click runs this before clicked is emitted, and the base triggers the default action here.
    // Closing the popover in a slot of clicked would therefore come after the helper action.
    void nextCheckState() override
    {
        PopoverWidget::closePopovers(m_panel);
        QToolButton::nextCheckState();
    }

private:
    QWidget* m_panel;
};

// A card that shows a checked action (the Space card while spaces are painted) in the
// selected look of the rows.
class CheckableCardButton : public CardButton
{
public:
    using CardButton::CardButton;

protected:
    void fillCardStyle(CardStyle& card) const override
    {
        CardButton::fillCardStyle(card);
        if (isChecked())
            card.state |= QStyle::State_Selected;
    }
};

constexpr const char* MEDIA_PATTERNS[] = {"*.asf", "*.avi",  "*.divx",  "*.dv",    "*.f4v", "*.flv",
                                          "*.m2v", "*.m4v",  "*.mov",   "*.mp2",   "*.mp4", "*.mpe",
                                          "*.mpeg2", "*.mpeg4", "*.mpg", "*.wmv", "*.jpg", "*.jpeg"};

// Cards are one-line rows, with their icon shown unless their action has none.
void setRowCard(CardButton* card, bool withIcon, bool drillsDown)
{
    card->cardStyle().kind = CardStyle::Row;
    if (withIcon)
        card->cardStyle().flags |= CardStyle::Decoration;
    if (drillsDown)
        card->cardStyle().flags |= CardStyle::Arrow;
    card->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
}

} // namespace painter_widget_detail

using namespace painter_widget_detail;

PainterWidget::PainterWidget(const EditingContext& editing, const WorkspaceServices& workspace,
                             const CanvasServices& canvas, StationLibrary* stationLibrary,
                             HelperLaunchActions* launchActions, QWidget* parent)
    : TranslatableWidget(parent)
    , GuiFeatureListener(workspace.guiFeaturesManager())
    , m_editing(editing)
    , m_contextManager(workspace.contextManager())
{
    setObjectName(QStringLiteral("painterWidget"));
    ZelvoStateMachine* machine = editing.stateMachine();

    // 1. The actions.
    const auto showing = [this](QWidget*& page) {
        // The lambda holds a reference to the member, because the pages are built only in step 2:
        // a copied pointer would be taken before its page exists. Pass only members here, since
        // the reference must last as long as the action.
        auto* action = new QAction(this);
        connect(action, &QAction::triggered, this, [this, &page] { m_pages->setCurrentWidget(page); });
        return action;
    };
    m_fixtures = showing(m_fixturePage);
    m_devices = showing(m_devicesPage);
    m_scenes = showing(m_scenePage);
    m_space = new StateAction(machine ? machine->spacePainter() : nullptr, this);
    m_space->setStates(zelvoStateEventType<ZelvoStateEventKind::ActivateSpacePainter>(),
                       zelvoStateEventType<ZelvoStateEventKind::DeactivateSpacePainter>());
    // The canvas paints spaces in the spaces context, which must hold before the mode starts.
    connect(m_space, &StateAction::aboutToPostEvent, this, [this] {
        if (ZelvoContextManager* context = m_contextManager)
            context->setToolContext(ZelvoContext::Spaces);
    });
    m_groups = showing(m_groupsPage);
    m_media = new QAction(this);
    connect(m_media, &QAction::triggered, this, &PainterWidget::importMedia);
    m_back = showing(m_mainMenu);

    // 2. The pages, in their stack order.
    buildMainMenu();
    buildFixtureLibraryPage(launchActions, canvas.fixturePainter(), workspace.applicationModels());
    buildDevicesPage(stationLibrary, canvas.stationPainter());
    buildSceneLibraryPage(workspace.guiFeaturesManager(), canvas.scenePainter());
    buildGroupsPage(workspace.propertyModels());
    m_pages = new ShrinkWrappedStackedWidget(this);
    m_pages->setFlexibleOrientations(Qt::Horizontal);
    // page() uses a Page value as the index into this stack, so the order here and the values of
    // Page must change together. Adding a page also makes it a child of the stack; until then it
    // has no parent.
    for (QWidget* page : {m_mainMenu, m_fixturePage, m_devicesPage, m_scenePage, m_groupsPage})
        m_pages->addWidget(page);
    // Set before currentChanged is connected, so building the stack posts no ExitPainterEvent.
    m_pages->setCurrentWidget(m_mainMenu);

    // 3. Another page ends whatever painting the last one started.
    connect(m_pages, &QStackedWidget::currentChanged, this, [this] {
        // The signal comes only when the current page really changes: asking for the main menu
        // while it is already current leaves a running painting alone.
        if (ZelvoStateMachine* states = m_editing.stateMachine())
            states->postEvent(new ExitPainterEvent());
    });

    // 4. The layout.
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addWidget(m_pages);

    // 5. Icons, the context and the features.
    updateIcons();
    retranslateUi();
    if (ZelvoContextManager* context = m_contextManager)
        connect(context, &ZelvoContextManager::contextChanged, this, &PainterWidget::onContextChanged);
    interest().set(size_t(GuiFeature::Stations));
    interest().set(size_t(GuiFeature::Media));
    // Called by hand for the first state: the two actions get their visibility without waiting for
    // a change. The argument is not read, so an empty set will do.
    featuresChanged({});
}

PainterWidget::~PainterWidget() = default;

// The build methods cast the page's layout back to QVBoxLayout with a static_cast, so another
// layout type here would make those casts wrong without a compile error.
QWidget* PainterWidget::makePage()
{
    auto* page = new QWidget();
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return page;
}

// The class of card is chosen once, from the action as it is now: an action made checkable later
// keeps a plain card, without the selected look that CheckableCardButton adds.
CardButton* PainterWidget::makeCard(QWidget* parent, QAction* action, bool drillsDown, bool withIcon)
{
    CardButton* card = action && action->isCheckable() ? new CheckableCardButton(parent) : new CardButton(parent);
    setRowCard(card, withIcon, drillsDown);
    card->setDefaultAction(action);
    return card;
}

// The four pages besides the main menu each get a card of their own, all carrying the one m_back
// action, whose text and icon are therefore set in a single place.
CardButton* PainterWidget::makeBackCard(QWidget* parent)
{
    auto* card = makeCard(parent, m_back, false);
    // The arrow is drawn at 18 in updateIcons; the two sizes belong together.
    card->setIconSize(QSize(18, 18));
    card->setObjectName(QStringLiteral("painterBackButton"));
    return card;
}

void PainterWidget::buildMainMenu()
{
    m_mainMenu = makePage();
    m_mainMenu->setObjectName(QStringLiteral("painterMainMenu"));
    auto* layout = static_cast<QVBoxLayout*>(m_mainMenu->layout());
    const auto card = [this, layout](QAction* action, bool drillsDown, const char* name) {
        CardButton* button = makeCard(m_mainMenu, action, drillsDown);
        button->setObjectName(QString::fromLatin1(name));
        layout->addWidget(button);
    };
    const auto separator = [this, layout] {
        layout->addItem(createVerticalSpacer());
        layout->addWidget(new LineWidget(Qt::Horizontal, m_mainMenu));
        layout->addItem(createVerticalSpacer());
    };
    // True marks the cards that open another page; Media and Space act at once and get no arrow.
    // The separators form three groups: scenes and media; fixtures, spaces and groups; devices.
    card(m_scenes, true, "scenePainterButton");
    card(m_media, false, "mediaPainterButton");
    separator();
    card(m_fixtures, true, "fixturePainterButton");
    card(m_space, false, "spacePainterButton");
    card(m_groups, true, "groupPainterButton");
    separator();
    card(m_devices, true, "devicePainterButton");
    layout->addStretch();
}

void PainterWidget::buildFixtureLibraryPage(HelperLaunchActions* launchActions, FixturePainter* painter,
                                            ZelvoApplicationModels* models)
{
    m_fixturePage = makePage();
    m_fixturePage->setObjectName(QStringLiteral("fixtureLibraryPage"));
    auto* layout = static_cast<QVBoxLayout*>(m_fixturePage->layout());
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(makeBackCard(m_fixturePage), 1);
    auto* helper = new HelperToolButton(this, m_fixturePage);
    helper->setObjectName(QStringLiteral("configureFixtureLibraryButton"));
    const int extent = style()->pixelMetric(QStyle::PM_ToolBarIconSize, nullptr, this);
    helper->setIconSize(QSize(extent, extent));
    helper->setAutoRaise(true);
    // Without launch actions the button stays but carries no action, so a click closes the popover
    // and opens no helper.
    if (launchActions)
        helper->setDefaultAction(launchActions->action(HelperLaunchActions::ConfigureFixtureLibrary));
    row->addWidget(helper);
    layout->addLayout(row);
    m_fixtureLibrary = new FixtureLibraryWidget(painter, models, m_fixturePage);
    m_fixtureLibrary->setObjectName(QStringLiteral("fixtureLibraryWidget"));
    layout->addWidget(m_fixtureLibrary, 1);
}

void PainterWidget::buildDevicesPage(StationLibrary* stations, StationPainter* painter)
{
    m_devicesPage = makePage();
    m_devicesPage->setObjectName(QStringLiteral("devicesPage"));
    auto* layout = static_cast<QVBoxLayout*>(m_devicesPage->layout());
    layout->addWidget(makeBackCard(m_devicesPage));
    m_stationLibrary = new StationLibraryWidget(stations, painter, m_devicesPage);
    layout->addWidget(m_stationLibrary);
    m_remoteDeviceLibrary = new RemoteDeviceLibraryWidget(m_editing, painter, m_devicesPage);
    layout->addWidget(m_remoteDeviceLibrary);
}

void PainterWidget::buildSceneLibraryPage(GuiFeaturesManager* features, ScenePainter* painter)
{
    m_scenePage = makePage();
    m_scenePage->setObjectName(QStringLiteral("sceneLibraryPage"));
    auto* layout = static_cast<QVBoxLayout*>(m_scenePage->layout());
    layout->addWidget(makeBackCard(m_scenePage));
    m_sceneLibrary = new SceneLibraryWidget(features, painter, m_scenePage);
    m_sceneLibrary->setObjectName(QStringLiteral("sceneLibraryWidget"));
    layout->addWidget(m_sceneLibrary, 1);
}

void PainterWidget::buildGroupsPage(EnginePropertyModels* models)
{
    m_groupsPage = makePage();
    m_groupsPage->setObjectName(QStringLiteral("groupsPage"));
    auto* layout = static_cast<QVBoxLayout*>(m_groupsPage->layout());
    layout->addWidget(makeBackCard(m_groupsPage));
    // Without models the page holds just its back card.
    if (models) {
        CardButton* empty =
            makeCard(m_groupsPage, models->groupPropertyModel()->action(GroupPropertyModel::CreateEmptyGroupAction), false, false);
        empty->setObjectName(QStringLiteral("createEmptyGroupButton"));
        layout->addWidget(empty);
        // While the card is off, the page says why, as its tool tip does.
        auto* note = new QLabel(m_groupsPage);
        note->setObjectName(QStringLiteral("createEmptyGroupNote"));
        note->setWordWrap(true);
        // In line with the cards, whose frames lie a little inside the page.
        const int inset = int(Korvel::dpiScaled(4));
        note->setContentsMargins(inset, 0, inset, inset);
        layout->addWidget(note);
        QAction* create = empty->defaultAction();
        // QAction::changed does not say what changed, so text and visibility are both set anew
        // each time. Once the action becomes enabled, for example, isEnabled() is true and the
        // note is hidden; disabling it brings the note back.
        const auto explain = [note, create] {
            note->setText(GroupPropertyModel::noSpaceText());
            note->setVisible(!create->isEnabled());
        };
        // The note is the context object because the action comes from the model and may outlive
        // this page: the connection then ends with the note, and the lambda touches no deleted
        // label.
        connect(create, &QAction::changed, note, explain);
        explain();
        CardButton* fromSelection = makeCard(
            m_groupsPage, models->fixturePropertyModel()->action(FixturePropertyModel::CreateGroupAction), false, false);
        fromSelection->setObjectName(QStringLiteral("createGroupFromSelectionButton"));
        layout->addWidget(fromSelection);
    }
    layout->addStretch();
}

QWidget* PainterWidget::page(Page which) const
{
    return m_pages->widget(int(which));
}

// From another page this is a page change and so also posts the ExitPainterEvent; on the main menu
// it does nothing.
void PainterWidget::showFirstPage()
{
    m_pages->setCurrentWidget(m_mainMenu);
}

void PainterWidget::updateIcons()
{
    const std::pair<QAction*, const char*> icons[] = {
        {m_fixtures, "fixtures"}, {m_groups, "groups"}, {m_devices, "stations"},
        {m_scenes, "scenes"},     {m_space, "spaces"},  {m_media, "media"},
    };
    for (const auto& [action, name] : icons)
        action->setIcon(ZelvoAppTheme::icon(QString::fromLatin1(name)));
    // The arrow is painted from the present palette and pixel ratio, so it goes stale when the
    // style changes; event() calls this method again then.
    m_back->setIcon(ZelvoStyle::tintedIcon(ZelvoStyle::ArrowLeft, 18, devicePixelRatioF(), palette()));
}

void PainterWidget::retranslateUi()
{
    setActionTextAndToolTip(m_fixtures, tr("Fixtures"), tr("Add fixtures to the canvas or project"));
    setActionTextAndToolTip(m_groups, tr("Groups"), tr("Add groups to the project"));
    setActionTextAndToolTip(m_devices, tr("Devices"), tr("Add devices to the canvas"));
    setActionTextAndToolTip(m_scenes, tr("Scenes"), tr("Add scenes to the canvas"));
    setActionTextAndToolTip(m_space, tr("Space"), tr("Define spaces on the canvas"));
    setActionTextAndToolTip(m_media, tr("Media"), tr("Import media to use as a preset"));
    setActionTextAndToolTip(m_back, tr("Back"), QString());
}

// The return to the main menu covers an open page whose action has just been hidden: with Stations
// disabled while the devices page is up, the panel must not stay there. It happens on every call,
// even if the open page is not concerned.
void PainterWidget::featuresChanged(const GuiFeaturesManager::FeatureBits& changed)
{
    Q_UNUSED(changed);
    m_devices->setVisible(!isFeatureDisabled(int(GuiFeature::Stations)));
    m_media->setVisible(!isFeatureDisabled(int(GuiFeature::Media)));
    showFirstPage();
}

// Leaves a page that does not fit the new context, but opens none. With the scenes page up, a
// change to Scenes keeps it, while a change to Fixtures shows the main menu and not the fixture
// page. Contexts without a page, such as Spaces, leave matching null, which equals no page.
// Activating Space from the main menu thus changes no page and posts no ExitPainterEvent that
// would end the mode it starts.
void PainterWidget::onContextChanged()
{
    QWidget* matching = nullptr;
    switch (m_contextManager->context()) {
    case ZelvoContext::Fixtures:
        matching = m_fixturePage;
        break;
    case ZelvoContext::Groups:
        matching = m_groupsPage;
        break;
    case ZelvoContext::Network:
        matching = m_devicesPage;
        break;
    case ZelvoContext::Scenes:
        matching = m_scenePage;
        break;
    default:
        break;
    }
    if (m_pages->currentWidget() != matching)
        showFirstPage();
}

void PainterWidget::importMedia()
{
    // Closed first, since getOpenFileNames returns only when the dialog is done and the popover
    // would stay open until then.
    PopoverWidget::closePopovers(this);
    QStringList patterns;
    for (const char* pattern : MEDIA_PATTERNS)
        patterns << QString::fromLatin1(pattern);
    // Gives the Qt form of a filter, a name with the patterns in brackets parted by spaces: Media
    // files (*.asf *.avi ... *.jpeg).
    const QString filter = tr("Media files") + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                           QLatin1Char(')');
    Korvel::FileDialogLocation location;
    location.key = QStringLiteral("File/LastMedia");
    location.standardLocation = QStandardPaths::MoviesLocation;
    const QStringList files = Korvel::getOpenFileNames(this, location, QString(), tr("Import Media"), filter);
    if (files.isEmpty())
        return;
    // All chosen files go into one command, so three files make one push.
    if (UndoManager* undo = m_editing.undoManager())
        undo->push(new ImportMediaClipCommand(m_editing, files));
}

// Scrolls the fixture and station lists only; the scene and remote device lists keep their place.
void PainterWidget::scrollLibrariesToTop()
{
    m_fixtureLibrary->scrollToTop();
    m_stationLibrary->scrollToTop();
}

// A spontaneous show comes from the window system, for instance when a minimised window is
// restored; the open page is kept then. Only a show from the program itself goes back to the main
// menu.
void PainterWidget::showEvent(QShowEvent* event)
{
    // The library page left open last time (its context still current) put its rows where
    // the main menu's cards are, and a click aimed at "Fixtures" chose a fixture type.
    if (!event->spontaneous())
        showFirstPage();
    TranslatableWidget::showEvent(event);
}

bool PainterWidget::event(QEvent* event)
{
    if (event->type() == QEvent::StyleChange) {
        updateIcons();
        TranslatableWidget::event(event);
        return true;
    }
    return TranslatableWidget::event(event);
}
