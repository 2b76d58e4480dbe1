/*
 * Shows a header that says why scene tagging cannot be used: the project has no scenes, or else it
 * has no tags.
 */
#include "helpers/scene_tagging/scene_tagging_error_page.h"

#include <QtWidgets/QBoxLayout>

#include "helpers/scene_tagging/scene_tagging_helper_engine.h"
#include "widgets/zelvo_header_label.h"

SceneTaggingErrorPage::SceneTaggingErrorPage(HelperWidget* helper, SceneTaggingHelperEngine* engine)
    : HelperPage(helper), m_engine(engine), m_header(new ZelvoHeaderLabel(this))
{
    setObjectName(QStringLiteral("sceneTaggingErrorPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    // The stretch takes the spare height and keeps the header at the top.
    layout->addStretch();
}

SceneTaggingErrorPage::~SceneTaggingErrorPage() = default;

// The constructor sets no texts, so the header stays empty until this runs; the reason is asked of
// the engine anew on each call.
void SceneTaggingErrorPage::retranslateUi()
{
    m_header->setTitle(tr("Scene tagging is not available."));
    // Without scenes there is nothing to say about tags.
    m_header->setSubtitle(!m_engine->hasScenesToTag() ? tr("There are no scenes to tag in the project.")
                                                      : tr("There are no tags in the project."));
}
