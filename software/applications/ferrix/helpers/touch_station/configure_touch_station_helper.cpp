/*
 * Runs the step-by-step setup of a touch station's interface, for stations that exist or for one
 * it creates itself. The stations are held as a bit set; a property model, a theme coordinator and
 * a page coordinator are built on that set in initialise() and shared by the pages. The pages
 * change these models, previewData() reads them back for the picture of a theme, and canAccept()
 * at last has them write to the stations. The order in initialise() matters: first the station,
 * then the models, then the pages, then the checkpoints that point at pages. The functions at the
 * end hang the helper onto a painter and a station list, and keep track of which window is its
 * parent.
 */
#include "helpers/touch_station/configure_touch_station_helper.h"

#include <map>
#include <utility>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>

#include "appengine/services/canvas_services.h"
#include "appengine/services/library_services.h"
#include "appengine/services/service_bundles.h"
#include "appengine/services/workspace_services.h"
#include "appengine/theme_library.h"
#include "appengine/usage_tracker.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "canvas/station_painter.h"
#include "commands/object_created_event.h"
#include "helpers/touch_station/fixture_pages_page.h"
#include "helpers/touch_station/page_template_models.h"
#include "helpers/touch_station/project_pages_pages.h"
#include "helpers/touch_station/station_pages_preview.h"
#include "helpers/touch_station/station_settings_page.h"
#include "helpers/touch_station/theme_models.h"
#include "helpers/touch_station/theme_pages.h"
#include "helpers/touch_station/touch_item_delegates.h"
#include "helpers/touch_station/welcome_options_page.h"
#include "models/theme_library_model.h"
#include "property_models/engine_property_models.h"
#include "property_models/station_property_model.h"
#include "property_models/touch_station_property_model.h"
#include "ru_dev/operations/station_operations.h"
#include "simulation/station_project_data.h"
#include "stations/touch_station.h"
#include "touch/touch_panel_constants.h"
#include "widgets/util/helper/helper_edit.h"
#include "widgets/util/helper/helper_undo_manager.h"

namespace configure_touch_station_helper_detail {

// The archive arrays named in the creation events; the first is also the one in which a new
// station looks for its number.
constexpr Archive::ArrayId STATION_ARRAY = 50;
constexpr Archive::ArrayId REMOTE_DEVICE_ARRAY = 20;
// The screen a theme is pictured on when the station's model names none.
constexpr QSize PREVIEW_SCREEN(800, 480);
// The namespace of the names the preview gives pictures chosen in the helper.
const QUuid PREVIEW_IMAGES(QStringLiteral("{5b0f3c1e-8d2a-4f67-9e41-2c7d8a6b0f93}"));

// Folds the buttons into one set of flags, so their order in the list does not matter. An empty
// list gives a default-constructed mask.
HelperNavigationMask mask(std::initializer_list<HelperNavigation> buttons)
{
    HelperNavigationMask result;
    for (const HelperNavigation button : buttons)
        result |= button;
    return result;
}

// The touch engine shows a zone's picture only from the images the data carries: a zone
// keeps the station's stored image while it names the file that image came from, and a
// picture chosen here since is read from its file into the data. A zone's path is never
// handed to the theme, which would read it as a file of its own resources.
void pointPreviewImageZones(PageSet& pages, Touch::ProjectData& data, const TouchStation* station)
{
    // The place in this array is the slot number by which the station stores its welcome images:
    // zoneA is slot 0, zoneB is slot 1. The two must stay in step.
    WelcomePageZoneSettings* zones[] = {&pages.welcome.zoneA, &pages.welcome.zoneB};
    for (uint8_t slot = 0; slot < 2; ++slot) {
        WelcomePageZoneSettings& zone = *zones[slot];
        // The data of a zone in another mode is not an image path and stays as it is.
        if (zone.mode != Touch::Image)
            continue;
        const QString path = zone.data.toString();
        // Cleared before the checks, so that each early way out below leaves the zone without a
        // picture and not with a bare path.
        zone.data = QString();
        const QUuid stored = station ? station->welcomeImageResource(slot) : QUuid();
        // All three must hold: the station has an image for this slot, the zone still names the
        // file it came from, and the data carries its bytes. Without a station the id is null and
        // the file is tried instead. If the user picks another file, the names differ and the
        // stored image is passed over.
        if (!stored.isNull() && station->welcomeImageName(slot) == path && data.images.contains(stored)) {
            zone.data = TouchPanelConstants::projectImageUrl(stored);
            continue;
        }
        if (path.isEmpty())
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QByteArray bytes = file.readAll();
        // A file that can be read but does not decode as an image is dropped here, before it gets
        // an entry in the data.
        if (QImage::fromData(bytes).isNull())
            continue;
        // A name of its own for each zone and file, apart from every project resource's.
        const QUuid chosen = QUuid::createUuidV5(PREVIEW_IMAGES, QString::number(slot) + QLatin1Char('/') + path);
        // The id is computed from slot and path, not drawn at random: slot 1 with "a.png" hashes
        // "1/a.png" and gives the same id at each preview. The slot in the name keeps the zones
        // apart even when both show the same file. The bytes are those just read, so a file edited
        // in between keeps its id but brings its new content.
        data.images[chosen] = std::move(bytes);
        zone.data = TouchPanelConstants::projectImageUrl(chosen);
    }
}

} // namespace configure_touch_station_helper_detail

namespace ctsh = configure_touch_station_helper_detail;

// --- Construction -----------------------------------------------------------------------------

std::unique_ptr<ConfigureTouchStationHelper> ConfigureTouchStationHelper::forStations(
    const bitvector& stations, const HelperContext<LibraryServices>& context, const WorkspaceServices& workspace,
    SpaceGroupCache* spaceGroups, QWidget* parent)
{
    return std::make_unique<ConfigureTouchStationHelper>(stations, context, workspace, spaceGroups, parent);
}

std::unique_ptr<ConfigureTouchStationHelper> ConfigureTouchStationHelper::forNewStation(
    const StationModel& model, const SpaceLocation& placement, const HelperContext<LibraryServices>& context,
    const WorkspaceServices& workspace, SpaceGroupCache* spaceGroups, QWidget* parent)
{
    // The empty station set goes with creating: initialise() makes the station and sets its bit.
    // Model and placement have to be in place before that, since createStation() reads both.
    auto helper = std::make_unique<ConfigureTouchStationHelper>(bitvector(), context, workspace, spaceGroups, parent);
    helper->m_placement = placement;
    helper->m_hasPlacement = true;
    helper->m_stationModel = model;
    return helper;
}

ConfigureTouchStationHelper::ConfigureTouchStationHelper(const bitvector& stations,
                                                         const HelperContext<LibraryServices>& context,
                                                         const WorkspaceServices& workspace,
                                                         SpaceGroupCache* spaceGroups, QWidget* parent)
    : HelperWidget(std::make_unique<HelperUndoManager>(*context.undoManager()), parent), m_context(context),
                   m_workspace(workspace), m_spaceGroups(spaceGroups), m_stations(stations)
{
    // Done here because the models and pages are not built until initialise().
    Touch::registerPageTemplateModelTypes();
    // The Pages step sets its list, which names each space whole, beside the chosen row's
    // details: at 0.6 of a 1024-wide window the two did not fit side by side.
    setSizeFactor(0.75);
}

ConfigureTouchStationHelper::~ConfigureTouchStationHelper()
{
    // The page's stack lies above the helper's own, which goes first.
    if (m_fixturePagesPage)
        m_fixturePagesPage->releaseUndoStack();
}

bool ConfigureTouchStationHelper::initialise()
{
    // A new station is written to the archive first, because the property model and both
    // coordinators below are given the station set and need the new station's bit in it.
    if (isCreating()) {
        const int32_t stationId = createStation();
        // Nothing has been built at this point, and the station set is still empty, which
        // canReject() checks for.
        if (stationId < 0)
            return false;
        ZelvoSelectionManager* selection = m_context.selectionManager();
        if (selection)
            selection->selectStation(Archive::ObjectId(stationId), SelectionManager::SelectExclusive);
        // Undoing or redoing the whole walk later adds or removes the station: it must not
        // stay selected while it is gone.
        undoManager()->beforeEditHook = [selection, stationId](const Archive::EditUndoData&) {
            // The hook holds the selection manager and the id by value and nothing of the helper
            // itself, so it does not reach into the helper's members when it runs.
            if (selection)
                selection->selectStation(Archive::ObjectId(stationId), SelectionManager::Deselect);
        };
        // The set was passed in empty, and a bit can be set only below its size, so it is sized
        // before the id is marked.
        m_stations.resize(STATION_BITS);
        m_stations.set(size_t(stationId));
    }
    // The property model comes first because the theme coordinator works on it. createPages() then
    // hands all three to the pages and must follow them, and the checkpoints need the page
    // pointers that createPages() fills in.
    m_propertyModel = new TouchStationPropertyModel(m_stations, *m_context.undoManager(), this);
    m_themeCoordinator = new ThemeModelCoordinator(m_stations, m_propertyModel, *m_context.undoManager(),
                                                   m_context.services(), m_workspace.applicationModels(), this);
    m_pageCoordinator = new PageModelCoordinator(m_stations, m_workspace.applicationModels(), m_spaceGroups, this);
    createPages();
    initialiseCheckpoints();
    if (!isCreating()) {
        // Stations that have an interface open at their pages, by way of the Skin step, so
        // that Back leads to the step before as it does after a walk through the steps
        // (Back passes over a step the helper skipped on its own).
        goToCheckpoint(SkinPage);
        goToCheckpoint(FixturePagesPage);
    }
    return true;
}

int32_t ConfigureTouchStationHelper::createStation()
{
    // Gets its value on the last line of the edit, so an edit that does not reach its end leaves
    // -1, which initialise() takes as failure.
    int32_t created = -1;
    runHelperEdit(tr("Error creating new device"), [&] {
        Archive::EditContext context(Archive::CURRENT_DATABASE);
        PellixOperations::StationDescription description;
        description.model = *m_stationModel;
        description.number = int32_t(UsageTracker::nextFreeNumber(ctsh::STATION_ARRAY, 0, true, -1));
        description.location = m_placement;
        // One default page set, which previewData() later replaces with the helper's current one.
        description.pageSets = {PageSet()};
        const uint32_t stationId = PellixOperations::createStation(description);
        // Without a theme library the station is created all the same, with no default theme
        // applied.
        if (const ThemeLibrary* themes = m_context.services().touchThemeLibrary())
            PellixOperations::applyDefaultTheme(stationId, *themes);
        const int32_t deviceId = PellixOperations::createStationRemoteDevice(description, stationId);
        UsageTracker::commitWithUsage(context);
        // Posted, not sent: the events wait in the queue until the event loop runs, so their
        // receivers see the station and its device after the commit above. The queue owns the
        // events and deletes them.
        QCoreApplication::postEvent(QCoreApplication::instance(),
                                    new ObjectCreatedEvent(ctsh::STATION_ARRAY, Archive::ObjectId(stationId)));
        QCoreApplication::postEvent(QCoreApplication::instance(),
                                    new ObjectCreatedEvent(ctsh::REMOTE_DEVICE_ARRAY, Archive::ObjectId(deviceId)));
        created = int32_t(stationId);
    });
    return created;
}

std::unique_ptr<Touch::ProjectData> ConfigureTouchStationHelper::previewData() const
{
    // With several stations chosen, the first one alone stands for all in the preview. With none
    // there is no data to show.
    const size_t first = m_stations.find_first();
    if (first == bitvector::npos)
        return nullptr;
    // The stored station with the pages and skin as they stand in the helper.
    std::unique_ptr<Touch::ProjectData> data = buildStationProjectData(uint32_t(first));
    // A copy, because the next step rewrites the image zones in it. The coordinator must keep the
    // file paths, which are what the user chose.
    PageSet pages = m_pageCoordinator->currentPageSet();
    // May add images to the data, so it needs the data as built from the archive. The station
    // pointer is null if the station is not found, and the function allows for that; otherwise it
    // lives until the call is over.
    ctsh::pointPreviewImageZones(pages, *data, Archive::get<TouchStation>(Archive::ObjectId(first)).get());
    // Only the first page set is replaced; any further ones stay as they were built.
    if (data->pageSets.empty())
        data->pageSets.push_back(pages);
    else
        data->pageSets.front() = pages;
    data->pageTemplates = m_pageCoordinator->projectPagesModel()->pageNames();
    // With no skin chosen in the helper, the station's stored default skin stays in the data.
    if (m_themeCoordinator->currentDefaultSkin() != Touch::NO_SKIN_ID)
        data->defaultSkin = m_themeCoordinator->currentDefaultSkin();
    return data;
}

QSize ConfigureTouchStationHelper::previewScreen() const
{
    const size_t first = m_stations.find_first();
    const auto station = first == bitvector::npos ? Archive::ConstObjectPtr<TouchStation>()
                                                  : Archive::get<TouchStation>(Archive::ObjectId(first));
    // A size counts as empty when either side is zero or less, so 0 by 480 falls back to 800 by
    // 480 just as 0 by 0 does.
    if (station && !station->model.screenSize.isEmpty())
        return station->model.screenSize;
    return ctsh::PREVIEW_SCREEN;
}

void ConfigureTouchStationHelper::createPages()
{
    using Nav = HelperNavigation;
    // Pages with the side flag are detours that return to a main step. The five pages added
    // without it are those listed in initialiseCheckpoints(), and the two must agree when a step
    // is added.
    const auto add = [this](HelperPageId id, HelperPage* page, HelperNavigationMask buttons, bool side) {
        page->setButtonMask(buttons);
        if (side)
            page->flags |= HelperPage::DisableCheckpoints;
        addPage(id, page);
    };
    SpaceGroupCache* groups = m_spaceGroups;

    m_themePage = new SelectThemePage(this, m_themeCoordinator);
    // The callback builds the data anew each time it is called, so a picture asked for later shows
    // the choices made by then. It reads both coordinators, which therefore exist before the
    // pages. The screen size, by contrast, is taken once, here.
    auto* preview = new StationThemePreviewModel(m_context.services().touchThemeLibrary(),
                                                 [this] { return previewData(); }, previewScreen(), m_themePage);
    // Drawn in the device pixels of the screen the page shows on, so that the picture fills
    // its frame there.
    preview->setRatioSource([page = m_themePage] { return page->devicePixelRatioF(); });
    m_themePage->setStationPreview(preview);
    add(ThemePage, m_themePage, ctsh::mask({Nav::Next, Nav::Cancel}), false);
    m_skinPage = new SetSkinMainPage(this, m_themeCoordinator);
    add(SkinPage, m_skinPage, ctsh::mask({Nav::Back, Nav::Next, Nav::Cancel}), false);
    m_fixturePagesPage = new ConfigureFixturePagesPage(this, m_pageCoordinator, m_workspace.spaceMetaData(), groups,
                                                       m_context.undoManager());
    add(FixturePagesPage, m_fixturePagesPage, ctsh::mask({Nav::Back, Nav::Next, Nav::Cancel}), false);
    m_projectPagesPage = new SelectProjectPagesPage(this, m_pageCoordinator);
    add(ProjectPagesPage, m_projectPagesPage, ctsh::mask({Nav::Back, Nav::Next, Nav::Cancel}), false);
    m_renamePage = new RenameProjectPagesPage(this, m_pageCoordinator->projectPagesModel());
    add(RenamePage, m_renamePage, ctsh::mask({Nav::Finish, Nav::Cancel}), true);
    m_welcomePage = new WelcomeOptionsPage(this, m_pageCoordinator, m_propertyModel);
    add(WelcomePage, m_welcomePage, ctsh::mask({Nav::Finish, Nav::Cancel}), true);
    m_tagSettingsPage = new TagSettingsPage(this, m_propertyModel, m_pageCoordinator->hiddenTagSetModel());
    add(TagSettingsPageId, m_tagSettingsPage, ctsh::mask({Nav::Finish, Nav::Cancel}), true);
    m_settingsPage = new StationSettingsPage(this, m_propertyModel, m_pageCoordinator);
    add(SettingsPage, m_settingsPage, ctsh::mask({Nav::Back, Nav::Finish, Nav::Cancel}), false);
    m_tagSetPage = new SelectTagsetPage(this, m_themeCoordinator);
    // No Next or Finish here: pressing a tag set is what leads on, through the connection to
    // tagSetPressed below.
    add(TagSetPage, m_tagSetPage, ctsh::mask({Nav::Back, Nav::Cancel}), true);
    m_defaultSkinPage = new SetDefaultSkinPage(this, m_themeCoordinator);
    add(DefaultSkinPage, m_defaultSkinPage, ctsh::mask({Nav::Back, Nav::Finish, Nav::Cancel}), true);
    m_skinForTagPage = new SelectSkinForTagPage(this, m_themeCoordinator);
    add(SkinForTagPage, m_skinForTagPage, ctsh::mask({Nav::Back, Nav::Finish, Nav::Cancel}), true);

    connect(m_skinPage, &SetSkinMainPage::tagPressed, this, [this](const QModelIndex& index) {
        // Stored before the page opens, because canAccept() later asks the coordinator for this
        // tag to know where the chosen skin belongs.
        m_themeCoordinator->setCurrentTag(Archive::ObjectId(index.data(Qt::UserRole).toInt()));
        showPage(SkinForTagPage);
    });
    connect(m_skinPage, &SetSkinMainPage::stateChangeRequested, this, [this](SetSkinMainPage::PageState state) {
        // Asking for tagged skins just opens the choice of a tag set; the coordinator changes when
        // one is pressed there. Going back to a single skin drops the tag set at once.
        if (state == SetSkinMainPage::TaggedSkins)
            showPage(TagSetPage);
        else if (state == SetSkinMainPage::SingleSkin)
            m_themeCoordinator->setCurrentSkinTagset(Archive::INVALID_OBJECT);
    });
    connect(m_skinPage, &SetSkinMainPage::defaultSkinChangeRequested, this, [this] { showPage(DefaultSkinPage); });
    connect(m_tagSetPage, &SelectTagsetPage::tagSetPressed, this, [this](Archive::ObjectId tagSet) {
        // After the tag set comes the default skin page, whose Finish leads back to the skin step
        // by way of canAccept().
        m_themeCoordinator->setCurrentSkinTagset(tagSet);
        showPage(DefaultSkinPage);
    });
    // nextPage() has no case for the project pages, so their way on to the settings is given here.
    m_projectPagesPage->setNextAction([this] { showPage(SettingsPage); });
    connect(m_projectPagesPage, &SelectProjectPagesPage::renamePagesRequested, this, [this] { showPage(RenamePage); });
    connect(m_projectPagesPage, &SelectProjectPagesPage::pageSettingsRequested, this,
            &ConfigureTouchStationHelper::onPageSettingsRequested);
    // Finish and Cancel on the side pages of the project pages lead back there.
    for (HelperPage* side : std::initializer_list<HelperPage*>{m_welcomePage, m_tagSettingsPage, m_renamePage}) {
        // canAccept() knows nothing of these three pages: reached from one of them, it would go on
        // to write to the stations. This action steps back instead, and returns false as
        // canAccept() does after its own steps back.
        const auto backToProjectPages = [this] {
            backToPage(ProjectPagesPage);
            return false;
        };
        side->setAcceptAction(backToProjectPages);
        side->setRejectAction(backToProjectPages);
    }
}

void ConfigureTouchStationHelper::initialiseCheckpoints()
{
    std::vector<HelperCheckpoint> checkpoints;
    checkpoints.reserve(5);
    // Titles and descriptions are functions, not strings, so each call translates into the
    // language set at that moment.
    checkpoints.push_back({m_themePage, [] { return tr("Theme"); }, [] { return tr("Select page layout"); }});
    checkpoints.push_back({m_skinPage, [] { return tr("Skin"); }, [] { return tr("Select appearance"); }});
    checkpoints.push_back(
        {m_fixturePagesPage, [] { return tr("Pages"); }, [] { return tr("Enable fixture pages and controls"); }});
    checkpoints.push_back({m_projectPagesPage, [] { return tr("Project"); },
                          [] { return tr("Enable additional pages"); }});
    checkpoints.push_back({m_settingsPage, [] { return tr("Settings"); }, [] { return tr("Configure interface"); }});
    setCheckpoints(std::move(checkpoints));
}

// --- Navigation -------------------------------------------------------------------------------

void ConfigureTouchStationHelper::nextPage(HelperPageId id)
{
    switch (id) {
    case ThemePage: {
        // With no row chosen the index is invalid and yields an empty value, which fails the type
        // check below. The theme set before then stays.
        const QVariant theme = m_themePage->currentIndex().data(ThemeLibraryModel::ThemeUuidRole);
        if (theme.typeId() == QMetaType::QUuid)
            m_themeCoordinator->setCurrentThemeId(theme.toUuid());
        showPage(SkinPage);
        break;
    }
    case SkinPage:
        // With tagged skins the default skin is set on its own page, in canAccept(), and must not
        // be overwritten from here.
        if (m_skinPage->state() == SetSkinMainPage::SingleSkin)
            m_themeCoordinator->setCurrentDefaultSkin(m_skinPage->chosenSkin());
        // Reloaded before the page is shown, and again on each Next from the skin step, also after
        // the user has gone back.
        m_pageCoordinator->reloadPageSet();
        showPage(FixturePagesPage);
        break;
    case FixturePagesPage:
        showPage(ProjectPagesPage);
        break;
    default:
        break;
    }
}

// Finish means two things here. On the two skin side pages it takes over the choice, steps back to
// the skin step and returns false; elsewhere it writes everything to the stations and returns
// true.
bool ConfigureTouchStationHelper::canAccept()
{
    const std::optional<HelperPageId> current = currentPageId();
    if (current == DefaultSkinPage) {
        m_themeCoordinator->setCurrentDefaultSkin(m_defaultSkinPage->chosenSkin());
        backToPage(SkinPage);
        return false;
    }
    if (current == SkinForTagPage) {
        // Finishing without a choice leaves the tag's skin as it was.
        if (m_skinForTagPage->chosenSkin() != Touch::NO_SKIN_ID)
            m_themeCoordinator->taggedSkinsModel()->setSkinForTag(m_themeCoordinator->currentTag(),
                                                                  m_skinForTagPage->chosenSkin());
        backToPage(SkinPage);
        return false;
    }
    // The property model commits last, because the theme coordinator applies its part while
    // working on the same model. A change to that model made after the commit would not be part of
    // it.
    m_themeCoordinator->applyToStations();
    m_pageCoordinator->applyToStations();
    m_propertyModel->commit();
    return true;
}

bool ConfigureTouchStationHelper::canReject()
{
    // Only a station this helper created is deselected; existing stations keep their selection. If
    // creating failed the set is empty and find_first() gives npos, which must not be turned into
    // an id.
    if (isCreating() && m_stations.find_first() != bitvector::npos) {
        if (ZelvoSelectionManager* selection = m_context.selectionManager())
            selection->selectStation(Archive::ObjectId(m_stations.find_first()), SelectionManager::Deselect);
    }
    return true;
}

void ConfigureTouchStationHelper::onPageSettingsRequested(Touch::PageTemplateType type)
{
    // The other page types have no settings page here, and a request for one does nothing.
    if (type == Touch::Tags)
        showPage(TagSettingsPageId);
    else if (type == Touch::Welcome)
        showPage(WelcomePage);
}

void ConfigureTouchStationHelper::retranslateUi()
{
    HelperWidget::retranslateUi();
    setTitle(tr("Configure Device Interface"));
    // The undo texts are set again along with the title, so that they follow a change of language.
    if (HelperUndoManager* scope = undoManager()) {
        scope->text = tr("Configure Device Interface");
        scope->errorContext = tr("Configure Device Interface");
    }
}

bool ConfigureTouchStationHelper::event(QEvent* event)
{
    // Qt sends this event before it tries shortcuts. Accepting it makes the key arrive as an
    // ordinary key press at the focused widget; otherwise a Delete shortcut of the application
    // could fire while the user edits text.
    if (event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The helper's line edits and lists take these keys themselves.
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            event->accept();
            return true;
        }
    }
    return HelperWidget::event(event);
}

// --- Hooks ------------------------------------------------------------------------------------

namespace {

StationPainter* stationPainterOf(const ServiceBundles& bundles)
{
    return bundles.canvasServices().stationPainter();
}

StationPropertyModel* stationPropertyModelOf(const ServiceBundles& bundles)
{
    EnginePropertyModels* models = bundles.workspaceServices().propertyModels();
    // Null when the bundles have no property models; the callers test for it and leave that hook
    // alone.
    return models ? models->stationPropertyModel() : nullptr;
}

// The windows that installed the hooks, per painter and station list they hook, newest
// last: a window that closes hands them on to the newest window still open, not to nobody.
std::vector<QPointer<QWidget>>& touchStationHelperHosts(const ServiceBundles& bundles)
{
    static std::map<std::pair<StationPainter*, StationPropertyModel*>, std::vector<QPointer<QWidget>>> hosts;
    // The first lookup creates an empty list, so uninstalling where nothing was installed is
    // harmless. The reference stays valid when other keys are added, as a map does not move its
    // entries.
    return hosts[{stationPainterOf(bundles), stationPropertyModelOf(bundles)}];
}

void setTouchStationHelperRunners(const ServiceBundles& bundles, QWidget* parent)
{
    // Reads null once the window is destroyed. A hook that runs after that opens the helper
    // without a parent instead of using a dangling pointer.
    QPointer<QWidget> host(parent);
    // The hooks keep a copy of the view, not the caller's object: a few pointers to bundles
    // that last for as long as the painter and the model can run a hook.
    const ServiceBundles view = bundles;
    if (StationPainter* painter = stationPainterOf(bundles)) {
        painter->setConfigureHelperRunner([view, host](const StationModel& model, const SpaceLocation& location) {
            // Each run makes a helper of its own, which is destroyed when exec() has returned and
            // the hook ends.
            auto helper = ConfigureTouchStationHelper::forNewStation(model, location,
                                                                     helperContextOf<LibraryServices>(view),
                                                                     view.workspaceServices(),
                                                                     view.canvasServices().spaceGroupCache(),
                                                                     host.data());
            helper->exec();
        });
    }
    if (StationPropertyModel* stations = stationPropertyModelOf(bundles)) {
        stations->setInterfaceEditor([view, host](const bitvector& selected) {
            auto helper = ConfigureTouchStationHelper::forStations(
                selected, helperContextOf<LibraryServices>(view), view.workspaceServices(),
                view.canvasServices().spaceGroupCache(), host.data());
            helper->exec();
        });
    }
}

void clearTouchStationHelperRunners(const ServiceBundles& bundles)
{
    // The empty function replaces the hook, and with it go the copies of the bundles and the host
    // it held.
    if (StationPainter* painter = stationPainterOf(bundles))
        painter->setConfigureHelperRunner({});
    if (StationPropertyModel* stations = stationPropertyModelOf(bundles))
        stations->setInterfaceEditor({});
}

} // namespace

void installConfigureTouchStationHelper(const ServiceBundles& bundles, QWidget* parent)
{
    // The latest window to install takes over the hooks; earlier ones stay in the list and wait
    // their turn.
    touchStationHelperHosts(bundles).emplace_back(parent);
    setTouchStationHelperRunners(bundles, parent);
}

void uninstallConfigureTouchStationHelper(const ServiceBundles& bundles, QWidget* parent)
{
    auto& hosts = touchStationHelperHosts(bundles);
    // Also sweeps out windows destroyed without uninstalling, and every entry of a window that
    // installed twice. Without a parent, the whole list for these bundles goes.
    if (parent)
        std::erase_if(hosts, [parent](const QPointer<QWidget>& host) { return !host || host == parent; });
    else
        hosts.clear();
    // With windows A, B and C installed in that order, closing C hands the hooks to B, while
    // closing A sets them for C again. A list that is not empty here has just been swept, so its
    // last window is still alive.
    if (hosts.empty())
        clearTouchStationHelperRunners(bundles);
    else
        setTouchStationHelperRunners(bundles, hosts.back().data());
}
