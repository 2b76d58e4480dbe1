#include "app/walkthrough/library_walkthroughs.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtStateMachine/QAbstractState>

#include "appengine/services/editing_context.h"
#include "appengine/services/service_bundles.h"
#include "appengine/services/workspace_services.h"
#include "app/walkthrough/library_steps.h"
#include "app/walkthrough/shell_steps.h"
#include "appengine/walkthrough/walkthrough_library.h"
#include "app/zelvo_gui.h"
#include "appengine/zelvo_preferences.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/archive_access.h"
#include "archive/array_transponder.h"
#include "archive/typed_access.h"
#include "interface/interface_constants.h"
#include "korvel_widgets/state/korvel_state.h"
#include "korvel_widgets/canvas/plan_view.h"
#include "korvel_widgets/popover/popover_widget.h"
#include "scenes/scene.h"
#include "widgets/painter_widget.h"
#include "widgets/util/page_scrolling.h"

namespace library_walkthroughs_detail {

constexpr Archive::ArrayId FIXTURE_INSTANCE_ARRAY = 4;
constexpr Archive::ArrayId FIXTURE_MODEL_ARRAY = 34;
constexpr Archive::ArrayId SPACE_ARRAY = 45;
constexpr Archive::ArrayId TAG_ARRAY = 47;
constexpr Archive::ArrayId SCENE_ARRAY = 48;
constexpr Archive::ObjectId FIRST_SPACE = 0;

template <class Step>
GuidanceSequence::StepMaker step()
{
    return [](const WalkthroughHost& host) -> WalkthroughStep* { return new Step(host); };
}

QAbstractState* stateOf(KorvelState* state)
{
    return state;
}

} // namespace library_walkthroughs_detail

namespace lw = library_walkthroughs_detail;

// --- Availability ---------------------------------------------------------------------------------

SelectStateAvailability::SelectStateAvailability(ZelvoStateMachine* machine)
    : m_select(machine ? lw::stateOf(machine->select()) : nullptr)
{
    if (m_select)
        connect(m_select, &QAbstractState::activeChanged, this, [this] { announce(); });
}

bool SelectStateAvailability::selectActive() const
{
    return m_select && m_select->active();
}

bool SelectStateAvailability::isAvailable() const
{
    return selectActive();
}

ProjectDataAvailability::ProjectDataAvailability(Archive::ArrayId arrayId, ZelvoStateMachine* machine)
    : SelectStateAvailability(machine), m_arrayId(arrayId)
{
    QAbstractState* open = machine ? lw::stateOf(machine->projectOpen()) : nullptr;
    if (!open)
        return;
    connect(open, &QAbstractState::entered, this, [this] { onProjectOpened(); });
    connect(open, &QAbstractState::exited, this, [this] { onProjectClosed(); });
}

ProjectDataAvailability::~ProjectDataAvailability() = default;

bool ProjectDataAvailability::isAvailable() const
{
    return m_database != Archive::NO_DATABASE && Archive::objectCount(m_arrayId, m_database) > 0 && selectActive();
}

void ProjectDataAvailability::onProjectOpened()
{
    m_database = Archive::currentDatabase();
    m_transponder = std::make_unique<Archive::ArrayTransponder>(
        m_arrayId, [this](const Archive::ArrayChangeSignal&) { announce(); }, m_database);
    announce();
}

void ProjectDataAvailability::onProjectClosed()
{
    m_transponder.reset();
    m_database = Archive::NO_DATABASE;
    announce();
}

AddFixtureAvailability::AddFixtureAvailability(ZelvoStateMachine* machine)
    : ProjectDataAvailability(lw::FIXTURE_MODEL_ARRAY, machine)
{
}

PatchFixtureAvailability::PatchFixtureAvailability(ZelvoStateMachine* machine)
    : ProjectDataAvailability(lw::FIXTURE_INSTANCE_ARRAY, machine)
{
}

TagSceneWalkthrough::Availability::Availability(ZelvoStateMachine* machine)
    : ProjectDataAvailability(lw::TAG_ARRAY, machine)
{
}

TagSceneWalkthrough::Availability::~Availability() = default;

bool TagSceneWalkthrough::Availability::isAvailable() const
{
    return m_playableScenes != 0 && ProjectDataAvailability::isAvailable();
}

bool TagSceneWalkthrough::Availability::recountScenes()
{
    int32_t count = 0;
    if (database() != Archive::NO_DATABASE) {
        for (auto it = Archive::iterate<Scene>(database()); it.advance();)
            if (it->isPlayable())
                ++count;
    }
    const bool changed = count != m_playableScenes;
    m_playableScenes = count;
    return changed;
}

void TagSceneWalkthrough::Availability::onProjectOpened()
{
    const Archive::DatabaseId current = Archive::currentDatabase();
    m_scenes = std::make_unique<Archive::ArrayTransponder>(
        lw::SCENE_ARRAY,
        [this](const Archive::ArrayChangeSignal&) {
            if (recountScenes())
                announce();
        },
        current);
    // The base remembers the database and announces last, with the scenes counted.
    ProjectDataAvailability::onProjectOpened();
}

void TagSceneWalkthrough::Availability::onProjectClosed()
{
    m_scenes.reset();
    m_playableScenes = 0;
    ProjectDataAvailability::onProjectClosed();
}

// --- Sequences ------------------------------------------------------------------------------------

GuidanceSequence::GuidanceSequence(const WalkthroughHost& host, QString title, std::vector<StepMaker> steps,
                                   bool navigable)
    : WalkthroughSequence(steps.size(), navigable ? 1 : 0),
      m_host(host),
      m_title(std::move(title)),
      m_steps(std::move(steps))
{
}

WalkthroughStep* GuidanceSequence::createStep(uint64_t index)
{
    return index < m_steps.size() ? m_steps[size_t(index)](m_host) : nullptr;
}

void GuidanceSequence::zoomCanvasToFit() const
{
    QWidget* window = m_host.mainWindow();
    auto* canvas = window ? window->findChild<PlanView*>() : nullptr;
    if (!canvas)
        return;
    // On the view as what the sequence just showed or closed leaves it.
    PageScrolling::settlePendingLayouts();
    canvas->zoomToFit();
}

void GuidanceSequence::resetPainting() const
{
    if (PainterWidget* painter = findPainterWidget(m_host))
        PopoverWidget::closePopovers(painter);
    zoomCanvasToFit();
}

// --- Walkthroughs ---------------------------------------------------------------------------------

GuidanceWalkthrough::GuidanceWalkthrough(const WalkthroughHost& host, WalkthroughAvailability* availability)
    : Walkthrough(availability), m_host(host)
{
}

WalkthroughSequence* GuidanceWalkthrough::createSequence()
{
    return isAvailable() ? makeSequence() : nullptr;
}

#define GUIDANCE_TITLE(Class, Text)                                                                                  \
    QString Class::title() const { return QCoreApplication::translate(#Class, Text); }

// Add a fixture.
AddFixtureWalkthrough::AddFixtureWalkthrough(const WalkthroughHost& host)
    : GuidanceWalkthrough(host, new AddFixtureAvailability(host.stateMachine()))
{
}
QUuid AddFixtureWalkthrough::id() const { return InterfaceConstants::addFixtureWalkthroughId; }
GUIDANCE_TITLE(AddFixtureWalkthrough, "Add a fixture")
AddFixtureWalkthrough::Sequence::Sequence(const WalkthroughHost& host)
    : GuidanceSequence(host, QCoreApplication::translate("AddFixtureWalkthrough", "Add a fixture"),
                       {lw::step<ShowPainterWidget>(), lw::step<ShowFixtureLibrary>(), lw::step<SelectFixtureType>(),
                        lw::step<AddFixture>(), lw::step<FinishFixturePainter>()},
                       false)
{
}

// Add a scene.
AddSceneWalkthrough::AddSceneWalkthrough(const WalkthroughHost& host)
    : GuidanceWalkthrough(host, new AddSceneAvailability(host.stateMachine()))
{
}
QUuid AddSceneWalkthrough::id() const { return InterfaceConstants::addSceneWalkthroughId; }
GUIDANCE_TITLE(AddSceneWalkthrough, "Add a scene")
AddSceneWalkthrough::Sequence::Sequence(const WalkthroughHost& host)
    : GuidanceSequence(host, QCoreApplication::translate("AddSceneWalkthrough", "Add a scene"),
                       {lw::step<ShowPainterWidget>(), lw::step<ShowSceneLibrary>(), lw::step<ActivateScenePainter>(),
                        lw::step<AddScene>()},
                       false)
{
}

// Add a space.
AddSpaceWalkthrough::AddSpaceWalkthrough(const WalkthroughHost& host)
    : GuidanceWalkthrough(host, new AddSpaceAvailability(host.stateMachine()))
{
}
QUuid AddSpaceWalkthrough::id() const { return InterfaceConstants::addSpaceWalkthroughId; }
GUIDANCE_TITLE(AddSpaceWalkthrough, "Add a space")
AddSpaceWalkthrough::Sequence::Sequence(const WalkthroughHost& host)
    : GuidanceSequence(host, QCoreApplication::translate("AddSpaceWalkthrough", "Add a space"),
                       {lw::step<ShowPainterWidget>(), lw::step<ActivateSpacePainter>(), lw::step<AddRectangularSpace>(),
                        lw::step<FinishSpacePainter>()},
                       false)
{
}

// Add a tag set.
AddTagWalkthrough::AddTagWalkthrough(const WalkthroughHost& host)
    : GuidanceWalkthrough(host, new Availability(host.stateMachine()))
{
}
QUuid AddTagWalkthrough::id() const { return InterfaceConstants::addTagWalkthroughId; }
GUIDANCE_TITLE(AddTagWalkthrough, "Add a tag set")
AddTagWalkthrough::Sequence::Sequence(const WalkthroughHost& host)
    : GuidanceSequence(host, QCoreApplication::translate("AddTagWalkthrough", "Add a tag set"),
                       {lw::step<RaiseControlTab>(), lw::step<OpenConfigureTagsHelper>(), lw::step<AddTagSet>(),
                        lw::step<SelectBehaviour>(), lw::step<ConfigureTagSet>()},
                       false)
{
}

// Tour the UI.
GuiTourWalkthrough::GuiTourWalkthrough(const WalkthroughHost& host)
    : GuidanceWalkthrough(host, new Availability(host.stateMachine()))
{
}
QUuid GuiTourWalkthrough::id() const { return InterfaceConstants::guiTourWalkthroughId; }
GUIDANCE_TITLE(GuiTourWalkthrough, "Tour the UI")
GuiTourWalkthrough::Sequence::Sequence(const WalkthroughHost& host)
    : GuidanceSequence(host, QCoreApplication::translate("GuiTourWalkthrough", "Tour the UI"),
                       {lw::step<HighlightCanvas>(), lw::step<HighlightBrowser>(), lw::step<HighlightProperties>(),
                        lw::step<HighlightTools>(), lw::step<HighlightSimulation>(), lw::step<HighlightHome>()},
                       true)
{
}

void GuiTourWalkthrough::Sequence::prepare()
{
    // The tour points at these panels: they show even where the user had hidden them.
    const ServiceBundles* bundles = host().bundles();
    if (ZelvoPreferences* preferences = bundles ? bundles->workspaceServices().preferences() : nullptr) {
        for (uint id : {ZelvoPreferences::BrowserVisible, ZelvoPreferences::PropertiesVisible,
                        ZelvoPreferences::ToolsVisible}) {
            if (QAction* action = preferences->action(id))
                action->setChecked(true);
        }
    }
    if (ZelvoSelectionManager* selection = bundles ? bundles->editingContext().selectionManager() : nullptr)
        selection->selectSpace(lw::FIRST_SPACE, SelectionManager::SelectExclusive);
    // Fitted last: the panels shown and the space's tools take room from the plan.
    zoomCanvasToFit();
}

// Patch a fixture.
PatchFixtureWalkthrough::PatchFixtureWalkthrough(const WalkthroughHost& host)
    : GuidanceWalkthrough(host, new PatchFixtureAvailability(host.stateMachine()))
{
}
QUuid PatchFixtureWalkthrough::id() const { return InterfaceConstants::patchFixtureWalkthroughId; }
GUIDANCE_TITLE(PatchFixtureWalkthrough, "Patch a fixture")
PatchFixtureWalkthrough::Sequence::Sequence(const WalkthroughHost& host)
    : GuidanceSequence(host, QCoreApplication::translate("PatchFixtureWalkthrough", "Patch a fixture"),
                       {lw::step<DragFixture>(), lw::step<DropFixturesOnPatch>()}, false)
{
}

// Schedule an event.
ScheduleEventWalkthrough::ScheduleEventWalkthrough(const WalkthroughHost& host)
    : GuidanceWalkthrough(host, new ScheduleEventAvailability(host.stateMachine()))
{
}
QUuid ScheduleEventWalkthrough::id() const { return InterfaceConstants::scheduleEventWalkthroughId; }
GUIDANCE_TITLE(ScheduleEventWalkthrough, "Schedule an event")
ScheduleEventWalkthrough::Sequence::Sequence(const WalkthroughHost& host)
    : GuidanceSequence(host, QCoreApplication::translate("ScheduleEventWalkthrough", "Schedule an event"),
                       {lw::step<RaiseControlTab>(), lw::step<OpenScheduleHelper>(), lw::step<AddEvent>()}, false)
{
}

// Tag scenes.
TagSceneWalkthrough::TagSceneWalkthrough(const WalkthroughHost& host)
    : GuidanceWalkthrough(host, new Availability(host.stateMachine()))
{
}
QUuid TagSceneWalkthrough::id() const { return InterfaceConstants::tagSceneWalkthroughId; }
GUIDANCE_TITLE(TagSceneWalkthrough, "Tag scenes")
TagSceneWalkthrough::Sequence::Sequence(const WalkthroughHost& host)
    : GuidanceSequence(host, QCoreApplication::translate("TagSceneWalkthrough", "Tag scenes"),
                       {lw::step<RaiseControlTab>(), lw::step<OpenSceneTaggingHelper>(), lw::step<SelectScene>(),
                        lw::step<SetSceneTags>()},
                       false)
{
}

void TagSceneWalkthrough::Sequence::prepare()
{
    const ServiceBundles* bundles = host().bundles();
    ZelvoSelectionManager* selection = bundles ? bundles->editingContext().selectionManager() : nullptr;
    if (!selection)
        return;
    // One selection change for both arrays.
    selection->lock();
    selection->clearSelection(lw::SCENE_ARRAY);
    selection->clearSelection(lw::SPACE_ARRAY);
    selection->unlock();
}

std::vector<std::unique_ptr<Walkthrough>> libraryWalkthroughs(const WalkthroughHost& host)
{
    std::vector<std::unique_ptr<Walkthrough>> walkthroughs;
    walkthroughs.emplace_back(new AddFixtureWalkthrough(host));
    walkthroughs.emplace_back(new AddSceneWalkthrough(host));
    walkthroughs.emplace_back(new AddSpaceWalkthrough(host));
    walkthroughs.emplace_back(new AddTagWalkthrough(host));
    walkthroughs.emplace_back(new GuiTourWalkthrough(host));
    walkthroughs.emplace_back(new PatchFixtureWalkthrough(host));
    walkthroughs.emplace_back(new ScheduleEventWalkthrough(host));
    walkthroughs.emplace_back(new TagSceneWalkthrough(host));
    return walkthroughs;
}
