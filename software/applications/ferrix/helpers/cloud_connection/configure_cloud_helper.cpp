/*
 * Shows the remote-site connection pages and, when they are accepted, pushes one undoable command
 * that stores the edited connection. Before the pages start, the connection stored in the project
 * is looked up in the archive and handed to the module. The accept action set up in the
 * constructor reads the result back from that module.
 */
#include "helpers/cloud_connection/configure_cloud_helper.h"

#include "appengine/services/library_services.h"
#include "archive/typed_access.h"
#include "cloud/project_cloud_connection.h"
#include "commands/project_setting_commands.h"
#include "helpers/cloud_connection/cloud_connection_helper_module.h"
#include "korvel_widgets/commands/undo_manager.h"

ConfigureCloudHelper::ConfigureCloudHelper(const HelperContext<LibraryServices>& context, QWidget* parent)
    : HelperWidget(parent), m_module(new CloudConnectionHelperModule(this, context.services().cloudProviderLibrary()))
{
    setObjectName(QStringLiteral("configureCloudHelper"));
    // Kept by value in the action below, which runs long after the constructor has returned.
    const EditingContext editing = context.editing();
    m_module->setAcceptAction([this, editing] {
        // The command refuses to run when the project holds an equal connection already.
        editing.undoManager()->push(new SetCloudConnectionCommand(m_module->connection(), editing));
        return true;
    });
}

ConfigureCloudHelper::~ConfigureCloudHelper() = default;

bool ConfigureCloudHelper::initialise()
{
    std::shared_ptr<CloudConnection> connection;
    // A project without a stored connection starts the module with a null pointer.
    if (const auto stored = Archive::get<ProjectCloudConnection>(ProjectCloudConnection::OBJECT_ID))
        connection = stored->connection;
    m_module->start(connection);
    return true;
}

void ConfigureCloudHelper::retranslateUi()
{
    setTitle(tr("Configure Remote Site connection"));
    m_module->retranslate();
    HelperWidget::retranslateUi();
}
