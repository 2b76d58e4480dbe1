/*
 * Creates the engine's models first and lets their content decide which single page is added: the
 * working page with Finish and Cancel, or the error page with Finish alone. The finish button's
 * text and the Escape rule put the same question to the engine again at each call, so they must
 * agree with the page chosen here.
 */
#include "helpers/scene_tagging/scene_tagging_helper.h"

#include "appengine/services/workspace_services.h"
#include "appengine/zelvo_selection_manager.h"
#include "helpers/scene_tagging/scene_tagging_error_page.h"
#include "helpers/scene_tagging/scene_tagging_page.h"

SceneTaggingHelper::SceneTaggingHelper(Archive::ArrayId context, const HelperContext<WorkspaceServices>& helperContext,
                                       QWidget* parent)
    : HelperWidget(parent),
      m_engine(context, *helperContext.services().applicationModels(), helperContext.selectionManager())
{
    setObjectName(QStringLiteral("SceneTaggingHelper"));
    // The engine is built in the member list, so its models can already be asked before a page
    // exists.
    if (m_engine.isTaggingAvailable()) {
        setSizeFactor(0.75);
        auto* page = new SceneTaggingPage(this, &m_engine, helperContext);
        addPage(TAGGING_PAGE_ID, page);
        page->setButtonMask(HelperNavigationMask(HelperNavigation::Finish) | HelperNavigation::Cancel);
        showPage(TAGGING_PAGE_ID);
    } else {
        auto* page = new SceneTaggingErrorPage(this, &m_engine);
        addPage(ERROR_PAGE_ID, page);
        page->setButtonMask(HelperNavigationMask(HelperNavigation::Finish));
        showPage(ERROR_PAGE_ID);
    }
    retranslateUi();
}

// The engine goes before the pages (Qt children of the base); their views let go of a
// model as it is destroyed.
SceneTaggingHelper::~SceneTaggingHelper() = default;

void SceneTaggingHelper::retranslateUi()
{
    setTitle(tr("Tag Scenes"));
    HelperWidget::retranslateUi();
}

QString SceneTaggingHelper::finishButtonText() const
{
    return m_engine.isTaggingAvailable() ? tr("Commit") : tr("Close");
}

bool SceneTaggingHelper::closesOnEscape() const
{
    // With something to tag, Escape is refused, since the working page may hold uncommitted tag
    // changes.
    return !m_engine.isTaggingAvailable();
}
