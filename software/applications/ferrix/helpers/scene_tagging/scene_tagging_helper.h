#pragma once

#include "appengine/services/helper_context.h"
#include "archive/archive_ids.h"
#include "helpers/scene_tagging/scene_tagging_helper_engine.h"
#include "widgets/util/helper/helper_widget.h"

class WorkspaceServices;

// "Tag Scenes": chooses, scene by scene and space by space, under which tags each scene
// is active. Every press applies at once on the page's own undo scope; Commit leaves one
// step in the project's history, Cancel leaves the project as it was. Opened from the
// scenes (48), the spaces (45) or elsewhere (-1), which decides the space shown first.
class SceneTaggingHelper : public HelperWidget
{
    Q_OBJECT

public:
    using Services = WorkspaceServices;

    static constexpr HelperPageId ERROR_PAGE_ID = 0;
    static constexpr HelperPageId TAGGING_PAGE_ID = 1;

    SceneTaggingHelper(Archive::ArrayId context, const HelperContext<WorkspaceServices>& helperContext,
                       QWidget* parent = nullptr);
    ~SceneTaggingHelper() override;

    const SceneTaggingHelperEngine& engine() const { return m_engine; }

    void retranslateUi() override;
    QString finishButtonText() const override;

protected:
    // The page that says there is nothing to tag shows Close alone, and Escape closes it.
    bool closesOnEscape() const override;

private:
    SceneTaggingHelperEngine m_engine;
};
