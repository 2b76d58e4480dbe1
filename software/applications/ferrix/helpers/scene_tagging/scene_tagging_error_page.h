#pragma once

#include "widgets/util/helper/helper_page.h"

class SceneTaggingHelperEngine;
class ZelvoHeaderLabel;

// Shown instead of the tagging page when the project has no scene to tag or no tag to
// tag it with; its only button closes the helper.
class SceneTaggingErrorPage : public HelperPage
{
    Q_OBJECT

public:
    SceneTaggingErrorPage(HelperWidget* helper, SceneTaggingHelperEngine* engine);
    ~SceneTaggingErrorPage() override;

    void retranslateUi() override;

    ZelvoHeaderLabel* header() const { return m_header; }

private:
    SceneTaggingHelperEngine* m_engine;
    ZelvoHeaderLabel* m_header;
};
