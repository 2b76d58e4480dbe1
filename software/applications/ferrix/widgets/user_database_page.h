#pragma once

#include "widgets/util/helper/helper_page.h"

class NodeUserDatabaseModel;
class NodeWatcher;
class ObjectViewWidget;
class ZelvoHeaderLabel;

// The controller configuration helper's list of the users a controller keeps, as the
// controller reported them through its watcher.
class UserDatabasePage : public HelperPage
{
    Q_OBJECT

public:
    // The watcher outlives the page.
    UserDatabasePage(HelperWidget* helper, NodeWatcher* watcher);
    ~UserDatabasePage() override;

    NodeUserDatabaseModel* model() const { return m_model; }
    ObjectViewWidget* listWidget() const { return m_list; }

    void retranslateUi() override;

private:
    NodeUserDatabaseModel* m_model;
    ZelvoHeaderLabel* m_header;
    ObjectViewWidget* m_list;
};
