#include "helpers/assign_controller/assign_controller_helper.h"

#include <algorithm>

#include <QtCore/QCoreApplication>
#include <QtGui/QUndoStack>

#include "appengine/services/device_services.h"
#include "appengine/usage_tracker.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "cloud/cloud_connection.h"
#include "cloud/project_cloud_connection.h"
#include "commands/controller_commands.h"
#include "commands/operations/integration_operations.h"
#include "comms/node_controller.h"
#include "device_types/device_model.h"
#include "helpers/assign_controller/validate_patch_helper_page.h"
#include "helpers/cloud_connection/cloud_connection_helper_module.h"
#include "helpers/commissioning/find_device_page.h"
#include "helpers/commissioning/prepare_controller_helper_module.h"
#include "models/discovered_devices_model.h"
#include "output/controller.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "widgets/util/helper/helper_pages.h"
#include "widgets/util/helper/helper_undo_manager.h"

namespace assign_controller_helper_detail {

constexpr uint8_t CONTROLLER_MODEL = 7;
constexpr int32_t PROJECT_CONTROLLER_ID = 0;

QString controllerName()
{
    return QStringLiteral("Vantix Control");
}

} // namespace assign_controller_helper_detail

// --- AssignControllerHelperModel ------------------------------------------------------------

AssignControllerHelperModel::AssignControllerHelperModel(const HelperContext<DeviceServices>& context, QObject* parent)
    : QObject(parent), m_editing(context.editing()), m_editor(context.services().nodeController())
{
    using namespace assign_controller_helper_detail;
    m_editor.setNodeKey(NodeKey::ownModel(CONTROLLER_MODEL, projectIdentifier()));
    if (const auto stored = Archive::get<ProjectCloudConnection>(ProjectCloudConnection::OBJECT_ID))
        m_connection = stored->connection;
    // Without a connection of its own the project can still be connected to a site here.
    if (!m_connection)
        m_connection = shareCloudConnection(std::make_unique<CloudConnection>());
    readCapacity();
    // The record of the chosen controller may arrive after it was chosen.
    connect(&m_editor, &NodeWatcher::nodeChanged, this, [this] {
        const int before = m_capacity;
        readCapacity();
        if (m_capacity != before)
            emit excessChannelCountChanged();
    });
    m_currentLoad = UsageTracker::controllerLoad(PROJECT_CONTROLLER_ID);
    m_loadAfterUnpatching = m_currentLoad;
}

AssignControllerHelperModel::~AssignControllerHelperModel() = default;

QString AssignControllerHelperModel::projectIdentifier()
{
    const auto controller = Archive::get<Controller>(Archive::ObjectId(assign_controller_helper_detail::PROJECT_CONTROLLER_ID));
    return controller ? controller->indexedName(Controller::PROJECT_REPLICATION) : QString();
}

void AssignControllerHelperModel::readCapacity()
{
    m_capacity = int(std::min<uint32_t>(m_editor.patchCapacity(), uint32_t(INT32_MAX)));
}

void AssignControllerHelperModel::setNodeKey(const NodeKey& key)
{
    m_editor.setNodeKey(key);
    readCapacity();
    m_unpatch.reset();
    m_loadAfterUnpatching = m_currentLoad;
    emit excessChannelCountChanged();
}

bool AssignControllerHelperModel::setUnpatchUniverse(uint32_t universe, bool unpatch)
{
    if (universe >= m_unpatch.size())
        return false;
    m_unpatch.set(universe, unpatch);
    recomputeLoad();
    emit excessChannelCountChanged();
    return true;
}

bool AssignControllerHelperModel::isUnpatched(uint32_t universe) const
{
    return universe < m_unpatch.size() && m_unpatch.test(universe);
}

void AssignControllerHelperModel::recomputeLoad()
{
    if (m_unpatch.none()) {
        m_loadAfterUnpatching = m_currentLoad;
        return;
    }
    m_loadAfterUnpatching = UsageTracker::controllerLoadOf(
        assign_controller_helper_detail::PROJECT_CONTROLLER_ID,
        [this](int32_t universeId) { return universeId < 0 || !isUnpatched(uint32_t(universeId)); });
}

int AssignControllerHelperModel::excessChannelCount() const
{
    return std::max(0, m_loadAfterUnpatching - m_capacity);
}

bool AssignControllerHelperModel::hasDevice() const
{
    return !m_editor.nodeKey().identifier().isEmpty();
}

bool AssignControllerHelperModel::isReady() const
{
    return !m_editor.isOnLocalNetwork()
           || (m_editor.isInitialised() && m_editor.isSameNetwork() && m_editor.isSameFirmware());
}

bool AssignControllerHelperModel::canAssign() const
{
    if (m_editor.nodeKey().isNull() || m_capacity == 0 || !isReady())
        return false;
    return m_loadAfterUnpatching - m_capacity < 1;
}

bool AssignControllerHelperModel::isChanged() const
{
    return m_connectionChanged || m_editor.nodeKey().identifier() != projectIdentifier();
}

void AssignControllerHelperModel::commitCloudConnection(std::shared_ptr<CloudConnection> connection)
{
    m_connection = std::move(connection);
    m_connectionChanged = true;
    const std::shared_ptr<CloudConnection> stored = m_connection;
    Archive::editInContext([stored] { ZelvoOperations::setProjectCloudConnection(stored); });
    emit cloudConnectionChanged(m_connection);
}

bool AssignControllerHelperModel::commit()
{
    const bool pushed = m_editing.undoManager()->push(new AssignDeviceToControllerCommand(
        m_editor.nodeKey().identifier(), uint32_t(std::max(0, m_capacity)), m_unpatch, m_editing));
    return pushed || m_connectionChanged;
}

bool AssignControllerHelperModel::commitUnpatching()
{
    return m_editing.undoManager()->push(
        new UnpatchForControllerCommand(uint32_t(std::max(0, m_capacity)), m_unpatch, m_editing));
}

// --- AssignControllerHelperPage -------------------------------------------------------------

AssignControllerHelperPage::AssignControllerHelperPage(HelperWidget* helper, const DeviceServices& devices,
                                                       AssignControllerHelperModel& model)
    : DiscoveredControllerHelperPage(helper, devices)
{
    setObjectName(QStringLiteral("assignControllerHelperPage"));
    selectDevice(model.editor().nodeKey());
    connect(&model.editor(), &NodeWatcher::nodeChanged, this, &HelperPage::validityChanged);
}

void AssignControllerHelperPage::updateTitle()
{
    setTitle(deviceCount() > 0 ? tr("Change controller") : tr("No %1s online").arg(deviceTypeName()));
}

// --- AssignControllerHelper -----------------------------------------------------------------

AssignControllerHelper::AssignControllerHelper(const HelperContext<DeviceServices>& context,
                                               OnlineCloudProviderLibrary* cloudProviders, QWidget* parent)
    : HelperWidget(std::make_unique<HelperUndoManager>(*context.undoManager()), parent), m_model(context)
{
    setObjectName(QStringLiteral("assignControllerHelper"));
    // The cards under the list hold long single-line texts; on a small or scaled screen
    // the default width would cut them off.
    setSizeFactor(0.75);
    createPages(context, cloudProviders);
}

AssignControllerHelper::~AssignControllerHelper() = default;

void AssignControllerHelper::createPages(const HelperContext<DeviceServices>& context,
                                         OnlineCloudProviderLibrary* cloudProviders)
{
    // 1. The discovered controllers.
    m_select = new AssignControllerHelperPage(this, context.services(), m_model);
    m_select->setNextAction([this] { showPage(VALIDATE_PAGE); });
    m_select->delegate()->setConfigureEnabled(true);
    m_select->setCloudConnection(m_model.cloudConnection());
    m_select->addFindDeviceButton();
    addPage(SELECT_PAGE, m_select);
    connect(m_select, &DiscoveredDeviceHelperPage::deviceChanged, this, [this](NodeKey key) {
        if (key == m_model.editor().nodeKey())
            return;
        m_model.setNodeKey(key);
        updateSelectButtons();
        emit validityChanged();
    });
    connect(&m_model, &AssignControllerHelperModel::cloudConnectionChanged, this,
            [this] { m_select->setCloudConnection(m_model.cloudConnection()); });
    connect(m_select, &DiscoveredDeviceHelperPage::findDeviceRequested, this, [this] { showPage(FIND_PAGE); });
    connect(m_select, &DiscoveredDeviceHelperPage::deviceConfigurationRequested, this, [this](NodeKey key) {
        m_prepareModule->setNodeKey(key);
        m_prepareModule->showFirstPage();
    });

    // 2. The remote-site connection.
    m_cloudModule = std::make_unique<CloudConnectionHelperModule>(this, cloudProviders);
    connect(m_select, &DiscoveredControllerHelperPage::cloudConfigurationRequested, this,
            [this] { m_cloudModule->start(m_model.cloudConnection()); });
    m_cloudModule->setAcceptAction([this] {
        m_model.commitCloudConnection(m_cloudModule->connection());
        backToPage(SELECT_PAGE);
        return false;
    });
    m_cloudModule->setRejectAction([this] {
        backToPage(SELECT_PAGE);
        return false;
    });

    // 3. Find a controller by its address.
    m_find = new FindDevicePage(this, *context.undoManager(), *context.services().directConnectAddressesModel());
    m_find->setButtonMask(HelperNavigation::Finish | HelperNavigation::Cancel);
    m_find->returnTo(SELECT_PAGE, [this] { updateSelectButtons(); });
    addPage(FIND_PAGE, m_find);

    // 4. Preparing a controller that is not ready.
    m_prepareModule = std::make_unique<PrepareControllerHelperModule>(*this, *context.services().nodeController());
    connect(m_prepareModule.get(), &PrepareControllerHelperModule::validityChanged, this, [this] {
        updatePrepareButtons();
        updateSelectButtons();
        emit validityChanged();
    });
    m_prepareModule->setChecklistAcceptAction([this] {
        backToPage(SELECT_PAGE);
        return false;
    });

    // 5. Unpatching universes the chosen controller cannot hold.
    m_validate = new ValidatePatchHelperPage(this, *context.services().universeModel(),
                                             context.services().universeNameCache(), m_model);
    m_validate->setButtonMask(HelperNavigation::Back | HelperNavigation::Finish | HelperNavigation::Cancel);
    addPage(VALIDATE_PAGE, m_validate);
    connect(&m_model, &AssignControllerHelperModel::excessChannelCountChanged, this, &AssignControllerHelper::updateSelectButtons);

    // 6. Undo and redo inside the helper change what Finish may do.
    connect(undoManager()->stack(), &QUndoStack::indexChanged, this, &HelperWidget::validityChanged);

    // 7. The initial buttons.
    updateSelectButtons();
    updatePrepareButtons();
}

void AssignControllerHelper::setWelcomeText(const QString& title, const QString& subtitle)
{
    if (!m_welcome) {
        m_welcome = new HelperInfoPage(this);
        m_welcome->setObjectName(QStringLiteral("assignControllerWelcomePage"));
        m_welcome->setButtonMask(HelperNavigation::Next | HelperNavigation::Cancel);
        m_welcome->setNextAction([this] { showPage(SELECT_PAGE); });
        addPage(WELCOME_PAGE, m_welcome);
    }
    m_welcome->setTitle(title);
    m_welcome->setSubtitle(subtitle);
}

void AssignControllerHelper::updateSelectButtons()
{
    if (m_model.hasDevice() && m_model.hasExcess())
        m_select->setButtonMask(HelperNavigation::Next | HelperNavigation::Cancel);
    else
        m_select->setButtonMask(HelperNavigation::Finish | HelperNavigation::Cancel);
}

void AssignControllerHelper::updatePrepareButtons()
{
    if (m_prepareModule->isComplete())
        m_prepareModule->setChecklistButtonMask(HelperNavigation::Finish | HelperNavigation::Cancel);
    else
        m_prepareModule->setChecklistButtonMask(HelperNavigation::Back | HelperNavigation::Cancel);
}

bool AssignControllerHelper::initialise()
{
    showPage(m_welcome ? WELCOME_PAGE : SELECT_PAGE);
    return true;
}

void AssignControllerHelper::retranslateUi()
{
    using assign_controller_helper_detail::controllerName;
    const QString name = controllerName();
    setTitle((nameTakesAn(name) ? tr("Select an %1") : tr("Select a %1")).arg(name));
    if (HelperUndoManager* scope = undoManager())
        scope->text = tr("Assign %1").arg(name);
    m_select->setFinishButtonText(tr("Commit"));
    m_validate->setFinishButtonText(tr("Commit"));
    m_select->updateTitle();
    m_cloudModule->retranslate();
    m_prepareModule->retranslate();
    HelperWidget::retranslateUi();
}

bool AssignControllerHelper::holdsChanges() const
{
    return undoManager() && undoManager()->canUndo();
}

bool AssignControllerHelper::hasNothingToCommit() const
{
    return currentPageId() == std::optional<HelperPageId>(SELECT_PAGE) && !m_model.isChanged() && !holdsChanges();
}

HelperNavigationMask AssignControllerHelper::enabledButtons() const
{
    if (hasNothingToCommit())
        return {};
    return HelperNavigationMask(HelperNavigation::Next) | HelperNavigation::Finish;
}

QString AssignControllerHelper::disabledReason(HelperNavigation) const
{
    using assign_controller_helper_detail::controllerName;
    if (!hasNothingToCommit())
        return QString();
    // Unchanged: either the project has no controller and none is chosen, or the chosen one is the project's.
    const QString name = controllerName();
    if (AssignControllerHelperModel::projectIdentifier().isEmpty())
        return (nameTakesAn(name) ? tr("Choose an %1 to assign.") : tr("Choose a %1 to assign.")).arg(name);
    return tr("The chosen %1 is assigned already. Choose another to change it.").arg(name);
}

bool AssignControllerHelper::canAccept()
{
    using assign_controller_helper_detail::controllerName;
    if (m_model.hasDevice() && !m_model.canAssign()) {
        // A controller ready but silent about its capacity needs no configuration: it is
        // waited for, or another chosen.
        const QString why = m_model.isReady() && m_model.capacity() == 0
                                ? tr("%1 has not reported its capacity.").arg(m_model.editor().displayName())
                                : tr("The device requires configuration.");
        HelperWidget::showMessage(this, tr("The selected %1 can't be assigned.").arg(controllerName()), why, tr("Ok"));
        return false;
    }
    return m_model.commit() || holdsChanges();
}
