/*
 * Drives the creation of a project from a chain of pages: profile, fixtures, canvas with its
 * background images, location and device. The pages write into models owned here, and nothing
 * becomes a project until projectInitialiser() copies those models into a ZelvoProjectInitialiser.
 * nextPage() and the modules' next actions decide the route, while canAccept() and canReject()
 * turn Finish and Cancel on the image pages into steps back inside the helper. Location and
 * remote-site parts exist only when their feature is not disabled, so their pointers may be null.
 * The constructor's order matters, because later steps use pages and models made by earlier ones.
 */
#include "helpers/new_project/new_project_helper.h"

#include <set>

#include <QtGui/QAction>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTextEdit>

#include "appengine/flavour_definition.h"
#include "appengine/services/device_services.h"
#include "appengine/services/library_services.h"
#include "appengine/zelvo_preferences.h"
#include "cloud/cloud_connection.h"
#include "cloud/cloud_device_discovery.h"
#include "commands/operations/zelvo_project_initialiser.h"
#include "comms/node_controller.h"
#include "comms/node_info.h"
#include "fixture_library/fixture_library.h"
#include "helpers/cloud_connection/cloud_connection_helper_module.h"
#include "helpers/cloud_connection/cloud_connection_pages.h"
#include "helpers/commissioning/prepare_controller_helper_module.h"
#include "helpers/configure_canvas/background_element_property_model.h"
#include "helpers/configure_canvas/background_image_pages.h"
#include "helpers/configure_canvas/canvas_image_pages.h"
#include "helpers/configure_canvas/canvas_properties_page.h"
#include "helpers/configure_canvas/edit_background_element_scene.h"
#include "helpers/fixture_library/fixture_model_helper_module.h"
#include "helpers/fixture_library/select_fixture_models_page.h"
#include "helpers/location/location_helper_pages.h"
#include "helpers/new_project/new_project_canvas_models.h"
#include "helpers/new_project/new_project_controller_page.h"
#include "helpers/project_properties/project_profile_properties_page.h"
#include "output/fixture_definition_vocabulary.h"
#include "output/fixture_model.h"
#include "property_models/project_property_models.h"
#include "ru_dev/models/geo_models.h"
#include "ru_dev/operations/fixture_type_operations.h"

namespace new_project_helper_detail {

using Nav = HelperNavigation;

// Starts from a default-constructed mask and ORs each button in, so the order of the list and
// repeated buttons make no difference.
HelperNavigationMask buttons(std::initializer_list<HelperNavigation> list)
{
    HelperNavigationMask result;
    for (const HelperNavigation button : list)
        result |= button;
    return result;
}

constexpr int32_t REMOTE_SITE_FEATURE = int32_t(GuiFeature::RemoteSiteIntegration);
constexpr int32_t SCHEDULING_FEATURE = int32_t(GuiFeature::Scheduling);

// The bits of NewProjectHelper::exceededLimits.
constexpr int TOO_MANY_PERSONALITIES = 1;
// A separate bit from TOO_MANY_PERSONALITIES, so that both limits can be reported at once: 1 | 2
// gives 3, which checkFixtureCapacity() handles in its last branch.
constexpr int TOO_MANY_FUNCTIONS = 2;

// The names of the functions every project has; names compare exactly.
const std::set<QString>& standardFunctionNames()
{
    // Built on the first call and kept for the life of the process, since exceededLimits() looks
    // names up here for every function of every selected model.
    static const std::set<QString> names = [] {
        std::set<QString> made;
        for (const auto& row : FixtureDefinitionVocabulary::builtInFunctions())
            made.insert(QString::fromLatin1(row.name));
        return made;
    }();
    return names;
}

} // namespace new_project_helper_detail

using namespace new_project_helper_detail;

// The features are read first, because they decide which pages and modules get made. The device
// page comes before the cloud module, which connects to it, and all pages come before the
// checkpoints, which point at them.
NewProjectHelper::NewProjectHelper(const HelperContext<LibraryServices>& context, const DeviceServices& devices,
                                   ZelvoPreferences* preferences, QWidget* parent)
    : HelperWidget(parent), m_context(context), m_devices(devices), m_preferences(preferences)
{
    setObjectName(QStringLiteral("newProjectHelper"));
    // Five checkpoints beside the page: the device cards and the canvas form need the room.
    setSizeFactor(0.7);
    context.flavour().initialiseGuiFeatures(m_features);
    // With the feature disabled m_cloudConnection stays null, and that null is what the later
    // steps test: no cloud module is made and the device page gets no connection.
    if (m_features.state(REMOTE_SITE_FEATURE) != GuiFeatures::Disabled)
        m_cloudConnection = shareCloudConnection(std::make_unique<CloudConnection>());

    m_profileModel = new ProjectProfilePropertyModel(this);
    m_profilePage = new ProjectProfilePropertiesPage(this, m_profileModel);
    addPage(ProfilePage, m_profilePage);
    // Finish is offered from the first page on, so a project can be created with every later page
    // left as it was preset.
    m_profilePage->setButtonMask(buttons({Nav::Next, Nav::Finish, Nav::Cancel}));

    createFixtureModelModule();
    createCanvasPages();
    createLocationPages();
    createControllerPages();
    createCloudConnectionModule();
    initialiseCheckpoints();
    // Has to run before the snapshot below. Otherwise a restored unit or grid spacing would differ
    // from the initial choices, and cancelling an untouched helper would ask for confirmation.
    applyCanvasPreferences();

    // The reference canReject() compares with. Whatever is preset after this point counts as a
    // change made by the user.
    m_initialChoices = choices();
    connect(this, &HelperWidget::pageChanged, this, [this](HelperPageId id) {
        // Back before the image pages: the image being added or edited is dropped.
        if (id == CanvasPage || id == BackgroundsPage)
            m_backgroundModel->setEditPending(false);
    });
    updateIcons();
    retranslateUi();
}

NewProjectHelper::~NewProjectHelper()
{
    // The discovery works on the connection, which may go with the helper.
    m_cloudDiscovery.reset();
}

// Any state other than Disabled counts as having the feature. createLocationPages() and nextPage()
// both ask here, so the route never leads to a location page that was not added.
bool NewProjectHelper::hasScheduling() const
{
    return m_features.state(SCHEDULING_FEATURE) != GuiFeatures::Disabled;
}

void NewProjectHelper::createFixtureModelModule()
{
    m_fixtureModule = new FixtureModelHelperModule(this, m_context.services(), 0, m_features);
    // Restores the selection that canAccept() stored under the same settings group. It is loaded
    // before the constructor takes its snapshot, so a restored selection does not count as a
    // change.
    m_fixtureModule->model().loadFromSettings(QLatin1String(FIXTURES_SETTINGS_GROUP));
    // nextPage() has no case for the module's pages, so the way from the fixtures to the canvas is
    // set here.
    m_fixtureModule->setNextAction([this] { showPage(CanvasPage); });
}

void NewProjectHelper::createCanvasPages()
{
    // Each model is built on the one before: the property model takes the canvas model, and the
    // background model takes the property model. The canvas model learns of the background model
    // only afterwards, through setBackgroundModel().
    m_canvasModel = new NewProjectCanvasPropertyModel(this);
    m_backgroundPropertyModel = new BackgroundElementPropertyModel(m_canvasModel, this);
    m_backgroundModel = new NewProjectBackgroundElementModel(m_backgroundPropertyModel, this);
    // Also keeps the background model told the canvas size, and shows "Fit to background"
    // only while there is an image to fit to.
    m_canvasModel->setBackgroundModel(m_backgroundModel);
    // One scene serves both the scale page and the clip page, so the two work on the same image
    // being edited.
    m_editScene = new EditBackgroundElementScene(m_backgroundPropertyModel, this);
    connect(m_backgroundModel, &BackgroundElementModel::editStarted, this, &NewProjectHelper::onEditStarted);
    connect(m_backgroundModel->editBackgroundAction(), &QAction::triggered, this,
            [this] { showPage(BackgroundsPage); });

    m_canvasPage = new CanvasPropertiesHelperPage(this, m_canvasModel, m_backgroundModel);
    addPage(CanvasPage, m_canvasPage);
    m_canvasPage->setButtonMask(buttons({Nav::Back, Nav::Next, Nav::Finish, Nav::Cancel}));
    auto* backgrounds = new CanvasBackgroundsHelperPage(this, m_canvasModel, m_backgroundModel);
    addPage(BackgroundsPage, backgrounds);
    backgrounds->setButtonMask(buttons({Nav::Back, Nav::Next, Nav::Finish, Nav::Cancel}));
    auto* browse = new BrowseForCanvasImageHelperPage(this, m_backgroundPropertyModel);
    addPage(BrowseImagePage, browse);
    // Back, as Cancel, drops the image being added.
    browse->setButtonMask(buttons({Nav::Back, Nav::Next, Nav::Cancel}));
    browse->flags |= HelperPage::DisableCheckpoints;
    auto* scale = new SetImageScaleHelperPage(this, m_canvasModel, m_backgroundPropertyModel, m_editScene);
    addPage(ImageScalePage, scale);
    scale->setButtonMask(buttons({Nav::Back, Nav::Next, Nav::Cancel}));
    scale->flags |= HelperPage::DisableCheckpoints;
    m_clipPage = new SetImageClipRectHelperPage(this, m_backgroundPropertyModel, m_editScene);
    addPage(ImageClipPage, m_clipPage);
    // The last step of adding an image offers Finish instead of Next. canAccept() recognises this
    // page and commits the image rather than creating the project.
    m_clipPage->setButtonMask(buttons({Nav::Back, Nav::Finish, Nav::Cancel}));
    m_clipPage->flags |= HelperPage::DisableCheckpoints;
}

void NewProjectHelper::createLocationPages()
{
    // Leaves m_locationModel and m_locationMenuPage null. Code that runs later has to test them,
    // as initialiseCheckpoints(), choices() and projectInitialiser() do.
    if (!hasScheduling())
        return;
    m_locationModel = new LocationPropertyModel(m_context.services().cityModel(), this);
    // A default LocationData stands for "no location". It is the same value that skipping the page
    // sets and that projectInitialiser() uses when there is no location model.
    m_locationModel->setLocation(LocationData());

    m_locationMenuPage = new SetLocationHelperMenuPage(this, m_locationModel);
    addPage(LocationMenuPage, m_locationMenuPage);
    m_locationMenuPage->setButtonMask(buttons({Nav::Back, Nav::Next, Nav::Finish, Nav::Cancel}));
    connect(m_locationMenuPage, &HelperMenuPage::activated, this, [this](const QVariant& data) {
        // An activated entry whose data is not one of the page's options is ignored, rather than
        // being converted to a default option and opening the wrong page.
        if (!data.canConvert<SetLocationHelperMenuPage::Option>())
            return;
        switch (data.value<SetLocationHelperMenuPage::Option>()) {
        case SetLocationHelperMenuPage::ChooseCity: showPage(ChooseCityPage); break;
        case SetLocationHelperMenuPage::CustomLocation: showPage(LocationPropertiesPage); break;
        }
    });

    auto* cities = new ChooseCityHelperPage(this, m_context.services().cityModel());
    addPage(ChooseCityPage, cities);
    cities->setButtonMask(buttons({Nav::Back, Nav::Next, Nav::Finish, Nav::Cancel}));
    // The chosen city only fills the form, which is then shown, so that its values can still be
    // adjusted before going on.
    connect(cities, &ChooseCityHelperPage::citySelected, this, [this](const LocationData& location) {
        m_locationModel->setLocation(location);
        showPage(LocationPropertiesPage);
    });

    auto* form = new LocationPropertiesHelperPage(this, m_context.services().timeZoneModel(), m_locationModel);
    addPage(LocationPropertiesPage, form);
    form->setButtonMask(buttons({Nav::Back, Nav::Next, Nav::Finish, Nav::Cancel}));
}

void NewProjectHelper::createControllerPages()
{
    m_controllerPage = new NewProjectControllerPage(this, m_devices);
    addPage(ControllerPage, m_controllerPage);
    m_controllerPage->setButtonMask(buttons({Nav::Back, Nav::Finish, Nav::Cancel}));
    if (m_cloudConnection)
        m_controllerPage->setCloudConnection(m_cloudConnection);
    connect(m_controllerPage, &DiscoveredDeviceHelperPage::deviceChanged, this, &NewProjectHelper::onControllerChanged);
    // The lambda reads m_prepareModule when Next is pressed, not now, which is why it can be set
    // before the module is created just below.
    m_controllerPage->setNextAction([this] { m_prepareModule->showFirstPage(); });

    m_prepareModule = std::make_unique<PrepareControllerHelperModule>(*this, *m_devices.nodeController());
    m_prepareModule->setChecklistButtonMask(buttons({Nav::Back, Nav::Finish, Nav::Cancel}));
    // The module can become complete or incomplete while the same device stays selected, so the
    // buttons are worked out again here as well as in onControllerChanged().
    connect(m_prepareModule.get(), &PrepareControllerHelperModule::validityChanged, this, [this] {
        updateControllerButtons();
        emit validityChanged();
    });
}

void NewProjectHelper::createCloudConnectionModule()
{
    if (!m_cloudConnection)
        return;
    m_cloudModule = new CloudConnectionHelperModule(this, m_context.services().cloudProviderLibrary());
    // Reached from the device page: Back, as Cancel, returns there with the connection as it was.
    m_cloudModule->configurePage()->setButtonMask(buttons({Nav::Back, Nav::Finish, Nav::Cancel}));
    // The module is started with whatever connection is current at the time of the request,
    // including one accepted earlier in the same session of the helper.
    connect(m_controllerPage, &DiscoveredControllerHelperPage::cloudConfigurationRequested, this,
            [this] { m_cloudModule->start(m_cloudConnection); });
    // Both actions go back to the device page themselves and then return false, as canAccept() and
    // canReject() do after they have moved to another page. Only the accept action takes over the
    // module's connection.
    m_cloudModule->setAcceptAction([this] {
        onCloudConnectionAccepted();
        backToPage(ControllerPage);
        return false;
    });
    m_cloudModule->setRejectAction([this] {
        backToPage(ControllerPage);
        return false;
    });
}

void NewProjectHelper::initialiseCheckpoints()
{
    // Titles and descriptions are given as functions, so tr() runs when a text is asked for and
    // follows a change of language. Strings stored here would keep the language of construction.
    std::vector<HelperCheckpoint> checkpoints;
    checkpoints.push_back({m_profilePage, [] { return tr("Profile"); }, [] { return tr("Set the project profile"); }});
    checkpoints.push_back({m_fixtureModule->selectPage(), [] { return tr("Fixtures"); },
                           [] { return tr("Select the fixtures you are using"); }});
    checkpoints.push_back({m_canvasPage, [] { return tr("Canvas"); }, [] { return tr("Set up the canvas"); }});
    // With scheduling there are five checkpoints, without it four; the order of the list matches
    // the route taken by Next.
    if (m_locationMenuPage) {
        checkpoints.push_back({m_locationMenuPage, [] { return tr("Location"); },
                               [] { return tr("Set where the project is located"); }});
    }
    checkpoints.push_back({m_controllerPage, [] { return tr("Device"); }, [] { return tr("Select the output device"); }});
    setCheckpoints(std::move(checkpoints));
}

// Presets the three canvas settings that canAccept() writes back: unit, grid visibility and grid
// spacing. The canvas size is not among them. Without preferences the model keeps its own initial
// values.
void NewProjectHelper::applyCanvasPreferences()
{
    const ZelvoPreferences* preferences = m_preferences;
    if (!preferences)
        return;
    m_canvasModel->setValue(CanvasPropertyModel::Units, preferences->value(ZelvoPreferences::NewProjectCanvasUnits));
    m_canvasModel->setValue(CanvasPropertyModel::ShowGrid,
                            preferences->value(ZelvoPreferences::NewProjectCanvasGridVisible));
    m_canvasModel->setValue(CanvasPropertyModel::GridSpacing,
                            preferences->value(ZelvoPreferences::NewProjectCanvasGridSpacing));
}

void NewProjectHelper::onEditStarted()
{
    // Back from the file page leads to the list of backgrounds the image will join.
    if (m_backgroundModel->elementCount() > 0)
        showPage(BrowseImagePage);
    else
        showPageSequence({BackgroundsPage, BrowseImagePage});
}

// Keeps what projectInitialiser() needs of the selected controller, so that it need not query the
// devices itself. It runs when the selection changes and again from canAccept(), and a null key
// clears the earlier controller's capacity.
void NewProjectHelper::onControllerChanged(const NodeKey& key)
{
    m_controllerKeyText = key.identifier();
    const NodeInfo info = m_devices.nodeController()->nodeInfo(key);
    // A controller counts as known when its key is not null and at least one of the three
    // addresses is filled in. Otherwise the node's patch capacity is not used and 0 is stored,
    // which projectInitialiser() replaces with the default for a new controller.
    const bool known = !key.isNull() && (!info.senderAddress.ip().isNull() || !info.reportedAddress.ip().isNull() ||
                                         !info.addressText.isEmpty());
    m_controllerInterfaceType = known ? int(info.status.patchCapacity) : 0;
    // The module must have the new key before the buttons are updated, because
    // updateControllerButtons() asks it whether that device is complete.
    m_prepareModule->setNodeKey(key);
    updateControllerButtons();
    emit validityChanged();
}

void NewProjectHelper::updateControllerButtons()
{
    // Next leads into the preparation pages, so it is only offered while there is something left
    // to prepare.
    m_controllerPage->setButtonMask(m_prepareModule->isComplete()
                                        ? buttons({Nav::Back, Nav::Finish, Nav::Cancel})
                                        : buttons({Nav::Back, Nav::Next, Nav::Finish, Nav::Cancel}));
}

void NewProjectHelper::onCloudConnectionAccepted()
{
    // The discovery works on the connection it was made for, so it goes first.
    m_cloudDiscovery.reset();
    // The accepted connection may be another object than the one the module was started with, so
    // both the discovery and the device page have to be given it anew.
    m_cloudConnection = m_cloudModule->connection();
    // The discovery gets a plain pointer and does not keep the connection alive by it. Whoever
    // replaces m_cloudConnection must therefore reset the discovery first.
    if (m_cloudConnection && m_cloudConnection->isConnectedToSite())
        m_cloudDiscovery = std::make_unique<CloudDeviceDiscovery>(m_cloudConnection.get(), m_devices.nodeController());
    m_controllerPage->setCloudConnection(m_cloudConnection);
}

void NewProjectHelper::nextPage(HelperPageId id)
{
    // Handles only pages whose Next has no action of its own; the fixture pages and the device
    // page set theirs with setNextAction(). Ids without a case do nothing.
    switch (id) {
    case ProfilePage: m_fixtureModule->showPage(FixtureModelHelperModule::Select); break;
    case CanvasPage:
    // The list of backgrounds is a side step from the canvas page, so Next from either goes on to
    // the same place: the location menu, or the device page when there is no scheduling.
    case BackgroundsPage: showPage(hasScheduling() ? LocationMenuPage : ControllerPage); break;
    case BrowseImagePage: {
        // Read when Next is pressed, since the unit may have been changed on the canvas page. With
        // a unit set the route is file, scale, clip; with LengthUnit::None it is file, clip.
        const auto unit = m_canvasModel->value(CanvasPropertyModel::Units).value<Korvel::LengthUnit>();
        // An image on a canvas without a unit is not scaled.
        showPage(unit != Korvel::LengthUnit::None ? ImageScalePage : ImageClipPage);
        break;
    }
    case ImageScalePage: showPage(ImageClipPage); break;
    case LocationMenuPage:
        // "Skip this": the project starts without a location, whatever was chosen before.
        if (m_locationModel)
            m_locationModel->setLocation(LocationData());
        showPage(ControllerPage);
        break;
    case ChooseCityPage: showPage(LocationPropertiesPage); break;
    case LocationPropertiesPage: showPage(ControllerPage); break;
    default: break;
    }
}

QString NewProjectHelper::finishButtonText() const
{
    return tr("Create Project");
}

bool NewProjectHelper::controllerNeedsConfiguring() const
{
    // True only on the device page. On other pages Finish stays available even with an unprepared
    // controller, and canAccept() then stops the creation. Without a current page the empty
    // optional compares unequal, giving false.
    return currentPageId() == std::optional<HelperPageId>(ControllerPage) && m_prepareModule &&
           !m_prepareModule->isComplete();
}

HelperNavigationMask NewProjectHelper::enabledButtons() const
{
    // Finish remains visible but cannot be pressed, and disabledReason() supplies the explanation
    // for it. Both rest on controllerNeedsConfiguring(), so that button and text agree.
    if (controllerNeedsConfiguring())
        return HelperNavigationMask(HelperNavigation::Next);
    return buttons({Nav::Next, Nav::Finish});
}

QString NewProjectHelper::disabledReason(HelperNavigation button) const
{
    if (button != HelperNavigation::Finish || !controllerNeedsConfiguring())
        return QString();
    return tr("The selected %1 needs configuring. Press Next to configure it, or deselect it or select another.")
        .arg(m_prepareModule->editor().typeName());
}

// Works on its arguments alone and returns the two TOO_MANY bits, 0 meaning that the selection
// fits. Names are gathered in a set, so a function used by several models takes up one place.
int NewProjectHelper::exceededLimits(const std::vector<GlobalFixtureModelKey>& keys, const FixtureLibrary* library)
{
    std::set<QString> addedNames;
    for (const GlobalFixtureModelKey& key : keys) {
        // A type the library cannot name counts as a personality and brings no function.
        const FixtureModel* definition = library ? library->findFixtureModelByKey(key) : nullptr;
        if (!definition)
            continue;
        const bitvector indices = PellixOperations::functionIndicesOfModel(*definition);
        const std::vector<Function>& functions = library->functions();
        // Visits the set bits only: find_next() continues after the given index and npos ends the
        // loop, so a model without functions is passed over.
        for (size_t index = indices.find_first(); index != bitvector::npos; index = indices.find_next(index)) {
            // An index beyond the library's list is skipped, which keeps the access in range. Of
            // two models that use the same two functions, one standard and one not, a single name
            // is added in total.
            if (index < functions.size() && !standardFunctionNames().contains(functions[index].name))
                addedNames.insert(functions[index].name);
        }
    }
    int exceeded = 0;
    // Each key counts here, including those the loop passed over for want of a definition. Exactly
    // the maximum is still accepted.
    if (int(keys.size()) > MAXIMUM_PERSONALITIES)
        exceeded |= TOO_MANY_PERSONALITIES;
    // The added functions are numbered after the standard ones, hence the offset. With a sum equal
    // to MAXIMUM_FUNCTIONS the last one still fits; one more sets the bit.
    if (FIRST_ADDED_FUNCTION + int(addedNames.size()) > MAXIMUM_FUNCTIONS)
        exceeded |= TOO_MANY_FUNCTIONS;
    return exceeded;
}

// Returns true when creation may go on. It can change the helper on the way: one answer empties
// the fixture selection, the other moves to the fixture page and returns false.
bool NewProjectHelper::checkFixtureCapacity()
{
    const int exceeded = exceededLimits(m_fixtureModule->model().keysWithFlags(FixtureModelHelperModel::Added),
                                        m_context.services().fixtureLibrary());
    if (exceeded == 0)
        return true;
    QString text;
    // The value is compared whole and not bit by bit: 1 and 2 have a message each, and the
    // remaining value 3 gets the one naming both limits.
    if (exceeded == TOO_MANY_PERSONALITIES)
        text = tr("Creating this project would exceed the maximum supported number of fixture personalities.");
    else if (exceeded == TOO_MANY_FUNCTIONS)
        text = tr("Creating this project would exceed the maximum supported number of functions.");
    else
        text = tr("Creating this project would exceed the maximum supported number of fixture personalities and "
                  "functions.");
    const QVariant choice = execDialog(this, tr("A project cannot be created with the selected fixtures"), text,
                                       {{tr("Edit fixture selection"), 0, false}, {tr("Deselect all fixtures"), 4, true}});
    // The value 4 reads as true and 0 as false. An invalid variant also reads as false, so without
    // a definite answer the selection is kept for editing and not cleared.
    if (choice.toBool()) {
        // Creation goes on without a second check, and the emptied selection is what canAccept()
        // then saves to the settings.
        m_fixtureModule->model().clear();
        return true;
    }
    goToCheckpoint(*m_fixtureModule->pageId(FixtureModelHelperModule::Select));
    return false;
}

void NewProjectHelper::finishTypedInput()
{
    // A length still being typed is stored when its field loses the focus, which would come
    // only after the helper has handed its choices over. Text a box cannot take stays as
    // typed: interpreting it would put the box's old number back unseen.
    for (QAbstractSpinBox* box : findChildren<QAbstractSpinBox*>()) {
        // The search covers the spin boxes of all the helper's pages, not just the visible one, so
        // this test is needed for a box left half filled on an earlier page too.
        if (box->hasAcceptableInput())
            box->interpretText();
    }
}

// The checks run before anything is stored, so a refused Finish leaves settings and preferences
// untouched. Typed input comes first, because both the image commit and the values saved at the
// end read the models.
bool NewProjectHelper::canAccept()
{
    finishTypedInput();
    // Here Finish means "commit the image": it joins the list, the list is shown and false is
    // returned, so no project is created yet.
    if (currentPageId() == std::optional<HelperPageId>(ImageClipPage)) {
        m_backgroundModel->commitEdit();
        backToPage(BackgroundsPage);
        return false;
    }
    if (!checkFixtureCapacity())
        return false;
    // Reached when Finish was pressed on a page other than the device page, where enabledButtons()
    // does not hold it back. The user is taken to the device page, where the controller can be
    // prepared or deselected.
    if (!m_prepareModule->isComplete()) {
        const QString device = m_prepareModule->editor().typeName();
        showMessage(this, tr("The selected %1 needs configuring.").arg(device),
                    tr("The project cannot be created with this %1. Deselect it or select another.").arg(device),
                    tr("Ok"));
        showPage(ControllerPage);
        return false;
    }
    // The table may have heard more of the controller since it was chosen.
    onControllerChanged(m_controllerPage->selectedDevice());
    // Saved only now that creation is certain to go on from here, so a cancelled helper does not
    // alter what the next one starts with.
    m_fixtureModule->model().saveToSettings(QLatin1String(FIXTURES_SETTINGS_GROUP));
    if (ZelvoPreferences* preferences = m_preferences) {
        preferences->setValue(ZelvoPreferences::NewProjectCanvasUnits, m_canvasModel->value(CanvasPropertyModel::Units));
        preferences->setValue(ZelvoPreferences::NewProjectCanvasGridVisible,
                              m_canvasModel->value(CanvasPropertyModel::ShowGrid));
        preferences->setValue(ZelvoPreferences::NewProjectCanvasGridSpacing,
                              m_canvasModel->value(CanvasPropertyModel::GridSpacing));
    }
    return true;
}

bool NewProjectHelper::canReject()
{
    // Without a current page the profile page stands in, which leads to the ordinary question
    // about discarding changes.
    const HelperPageId current = currentPageId().value_or(ProfilePage);
    // On these three pages Cancel ends only the image step. With an empty list it returns to the
    // canvas page, otherwise to the list of backgrounds; arriving at either runs the pageChanged
    // handler that ends the pending edit.
    if (current == BrowseImagePage || current == ImageScalePage || current == ImageClipPage) {
        // The image being added is dropped; the helper stays open.
        backToPage(m_backgroundModel->elementCount() > 0 ? BackgroundsPage : CanvasPage);
        return false;
    }
    // As every helper does: what was chosen is only dropped once the user agrees.
    return choices() == m_initialChoices || confirmDiscardChanges(this);
}

// A snapshot for comparison, taken once at the end of construction and again on Cancel. Anything a
// user can choose and would miss has to be included here, or it is discarded without a question.
NewProjectHelper::Choices NewProjectHelper::choices() const
{
    // Takes the values in the order of propertyIds(), so that two snapshots of the same model line
    // up entry by entry.
    const auto valuesOf = [](const AbstractPropertyModel& model) {
        QVariantList values;
        for (const int id : model.propertyIds())
            values.append(model.value(id));
        return values;
    };
    Choices made;
    made.profile = valuesOf(*m_profileModel);
    // A text still being typed has not reached the model (Escape leaves it in the field
    // without committing it): it counts as chosen all the same.
    const ProjectProfilePropertiesWidget& fields = *m_profilePage->profileWidget();
    // The field texts are added to the model's values and do not replace them. Once a text is
    // committed it appears in both places, which is harmless because snapshots are only compared
    // with each other.
    made.profile << fields.nameEdit()->text() << fields.authorEdit()->text() << fields.notesEdit()->toPlainText();
    made.canvas = valuesOf(*m_canvasModel);
    made.location = m_locationModel ? m_locationModel->location() : LocationData();
    made.backgrounds = m_backgroundModel->elementCount();
    made.fixtureTypes = m_fixtureModule->model().keysWithFlags(FixtureModelHelperModel::Added);
    // Compared by address: accepting a connection held in another object counts as a change,
    // whatever its settings are.
    made.cloud = m_cloudConnection.get();
    return made;
}

// Allocates the initialiser and keeps no pointer to it, so it passes to the caller. Call it after
// canAccept() has returned true: by then typed lengths have reached the models and the
// controller's data has been refreshed.
ZelvoProjectInitialiser* NewProjectHelper::projectInitialiser() const
{
    auto* initialiser = new ZelvoProjectInitialiser();
    initialiser->projectNames = {m_profileModel->value(ProjectProfilePropertyModel::ProjectName).toString(),
                                 m_profileModel->value(ProjectProfilePropertyModel::Author).toString(),
                                 m_profileModel->value(ProjectProfilePropertyModel::Notes).toString()};
    initialiser->lengthUnit = m_canvasModel->value(CanvasPropertyModel::Units).value<Korvel::LengthUnit>();
    initialiser->layoutProperties.size = m_canvasModel->value(CanvasPropertyModel::CanvasSize).toSize();
    initialiser->layoutProperties.gridVisible = m_canvasModel->value(CanvasPropertyModel::ShowGrid).toBool();
    const int spacing = m_canvasModel->value(CanvasPropertyModel::GridSpacing).toInt();
    // The helper has one spacing for both directions; a value of 50 becomes the point (50, 50).
    initialiser->layoutProperties.gridSpacing = QPoint(spacing, spacing);
    initialiser->backgroundElements = m_backgroundModel->elementValues();
    initialiser->location = m_locationModel ? m_locationModel->location() : LocationData();
    // The region is derived from the coordinates just stored, so the location has to be set first.
    // Without a city model the initialiser keeps its own initial region.
    if (const CityModel* cities = m_context.services().cityModel())
        initialiser->region = cities->territoryOfLocation(initialiser->location.latitude, initialiser->location.longitude);
    initialiser->fixtureModelRequests = m_fixtureModule->model().keysWithFlags(FixtureModelHelperModel::Added);
    initialiser->cloudConnection = m_cloudConnection;
    // This is the identifier text of the controller's key, as stored by onControllerChanged(), and
    // not a name typed by the user.
    initialiser->controllerName = m_controllerKeyText;
    // A controller the table does not know (or none) gets what a new controller can patch,
    // never a capacity of 0 with which the project could patch nothing.
    initialiser->controllerInterfaceType = m_controllerInterfaceType > 0
                                               ? uint32_t(m_controllerInterfaceType)
                                               : ZelvoProjectInitialiser::NEW_CONTROLLER_INTERFACE_TYPE;
    return initialiser;
}

void NewProjectHelper::retranslateUi()
{
    setTitle(tr("Create a new project"));
    if (m_clipPage)
        m_clipPage->setFinishButtonText(tr("Commit"));
    if (m_locationMenuPage)
        m_locationMenuPage->setNextButtonText(tr("Skip this"));
    // Looked up by id because no member holds this page; the result is null when the location
    // pages were not made.
    if (HelperPage* cities = page(ChooseCityPage))
        cities->setNextButtonText(tr("Custom..."));
    if (m_backgroundModel)
        m_backgroundModel->retranslate();
    if (m_cloudModule)
        m_cloudModule->retranslate();
    if (m_prepareModule)
        m_prepareModule->retranslate();
    HelperWidget::retranslateUi();
}

void NewProjectHelper::updateIcons()
{
    // The background model is made in createCanvasPages(), and before that there is nothing here
    // to update.
    if (!m_backgroundModel)
        return;
    m_backgroundModel->updateIcons();
    m_backgroundPropertyModel->updateIcons();
    // The scene keeps a copy of the brush, so a changed palette shows only after this has run
    // again.
    m_editScene->setBackgroundBrush(palette().brush(QPalette::Current, QPalette::Base));
}
