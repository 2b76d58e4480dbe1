#include "helpers/cloud_connection/configure_cloud_helper.h"

#include "appengine/zelvo_app_engine.h"
#include "archive/typed_access.h"
#include "cloud/project_cloud_connection.h"
#include "commands/project_setting_commands.h"
#include "helpers/cloud_connection/cloud_connection_helper_module.h"
#include "korvel_widgets/commands/undo_manager.h"

ConfigureCloudHelper::ConfigureCloudHelper(ZelvoAppEngine& engine, QWidget* parent)
    : HelperWidget(parent), m_module(new CloudConnectionHelperModule(this, engine.cloudProviderLibrary()))
{
    setObjectName(QStringLiteral("configureCloudHelper"));
    ZelvoAppEngine* owner = &engine;
    m_module->setAcceptAction([this, owner] {
        // The command refuses to run when the project holds an equal connection already.
        owner->undoManager()->push(new SetCloudConnectionCommand(m_module->connection(), owner->editingContext()));
        return true;
    });
}

ConfigureCloudHelper::~ConfigureCloudHelper() = default;

bool ConfigureCloudHelper::initialise()
{
    std::shared_ptr<CloudConnection> connection;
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
