#include "widgets/user_database_page.h"

#include <QtGui/QAction>
#include <QtWidgets/QVBoxLayout>

#include "models/node_user_database_model.h"
#include "widgets/object_view_widget.h"
#include "widgets/util/helper/helper_widget.h"
#include "widgets/zelvo_header_label.h"

UserDatabasePage::UserDatabasePage(HelperWidget* helper, NodeWatcher* watcher)
    : HelperPage(helper)
    , m_model(new NodeUserDatabaseModel(watcher, this))
    , m_header(new ZelvoHeaderLabel(this))
    , m_list(ObjectViewWidget::createListView(nullptr, this))
{
    setObjectName(QStringLiteral("UserDatabasePage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    layout->addWidget(m_list, 1);
    m_list->setModel(m_model);
    // The list only shows the users; accounts are not made from here.
    m_list->action(ObjectViewWidget::AddAction)->setVisible(false);
    retranslateUi();
}

UserDatabasePage::~UserDatabasePage() = default;

void UserDatabasePage::retranslateUi()
{
    m_header->setTitle(tr("Users"));
    m_header->setSubtitle(tr("The users who may log in to the controller."));
}
