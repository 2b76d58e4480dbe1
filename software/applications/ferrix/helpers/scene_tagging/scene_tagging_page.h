#pragma once

#include "appengine/services/helper_context.h"
#include "widgets/util/helper/helper_page.h"

class SceneTaggingHelperEngine;
class SceneTaggingWidget;
class WorkspaceServices;

// The scene tagging helper's working page. Its own undo scope collects every tag press of
// the run: Commit folds them into one step of the project, Cancel takes them back.
class SceneTaggingPage : public HelperPage
{
    Q_OBJECT

public:
    SceneTaggingPage(HelperWidget* helper, SceneTaggingHelperEngine* engine,
                     const HelperContext<WorkspaceServices>& context);
    ~SceneTaggingPage() override;

    SceneTaggingWidget* taggingWidget() const { return m_widget; }

    // Something was tagged or untagged on the page.
    bool isValid() const override;
    QString invalidReason() const override;
    // Commit only with changes; Cancel with changes only once the user discards them.
    bool pageLeft(HelperLeaveReason reason) override;

private:
    SceneTaggingWidget* m_widget;
};
