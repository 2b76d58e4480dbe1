/*
 * Hosts the tagging widget and ties the page's validity to its own undo scope. The widget and the
 * scope are both built on the context's undo manager, and each move of the scope's stack makes the
 * helper ask for validity again. Leaving the page is then decided by whether that scope has
 * something to undo.
 */
#include "helpers/scene_tagging/scene_tagging_page.h"

#include <QtGui/QUndoStack>
#include <QtWidgets/QBoxLayout>

#include "appengine/services/workspace_services.h"
#include "helpers/scene_tagging/scene_tagging_widget.h"
#include "widgets/util/helper/helper_undo_manager.h"

SceneTaggingPage::SceneTaggingPage(HelperWidget* helper, SceneTaggingHelperEngine* engine,
                                   const HelperContext<WorkspaceServices>& context)
    : HelperPage(std::make_unique<HelperUndoManager>(*context.undoManager()), helper),
      m_widget(new SceneTaggingWidget(*context.services().applicationModels(), *context.undoManager(), engine, this))
{
    setObjectName(QStringLiteral("sceneTaggingPage"));
    // The one step that Commit leaves in the project's history.
    undoManager()->text = tr("Tag Scenes");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_widget);
    // Undoing back to the start also moves the index, so the page becomes invalid again.
    connect(undoManager()->stack(), &QUndoStack::indexChanged, this, &HelperPage::validityChanged);
}

SceneTaggingPage::~SceneTaggingPage() = default;

bool SceneTaggingPage::isValid() const
{
    return undoManager()->canUndo();
}

QString SceneTaggingPage::invalidReason() const
{
    return isValid() ? QString() : tr("Tag or untag a scene first.");
}

bool SceneTaggingPage::pageLeft(HelperLeaveReason reason)
{
    switch (reason) {
    case HelperLeaveReason::Finish:
        return undoManager()->canUndo();
    case HelperLeaveReason::Cancel:
        // Without changes Cancel leaves at once; otherwise the answer to the question decides.
        return !undoManager()->canUndo() || confirmDiscardChanges();
    default:
        return true;
    }
}
