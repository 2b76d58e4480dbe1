#pragma once

#include "appengine/services/helper_context.h"
#include "widgets/util/helper/helper_widget.h"

class BackgroundElementPropertyModel;
class BrowseForCanvasImageHelperPage;
class CanvasBackgroundsHelperPage;
class CanvasPropertiesHelperPage;
class EditBackgroundElementScene;
class ProjectBackgroundElementModel;
class ProjectCanvasPropertyModel;
class SetImageClipRectHelperPage;
class SetImageScaleHelperPage;
class WorkspaceServices;

// "Configure Canvas": the canvas unit, size and grid of the open project and its background
// images (add one through the browse, scale and crop pages, then arrange, reorder and delete
// them). Every edit is a command on the helper's own undo stack; Finish leaves one project
// step "Configure Canvas", Cancel rolls everything back. Opened by the canvas tool bar's
// "Configure..." launch action.
class ConfigureCanvasHelper : public HelperWidget
{
    Q_OBJECT

public:
    enum Page : HelperPageId
    {
        CanvasProperties = 0,
        Backgrounds = 1,
        BrowseImage = 2,
        ImageScale = 3,
        ImageClip = 4,
    };

    using Services = WorkspaceServices;

    explicit ConfigureCanvasHelper(const HelperContext<WorkspaceServices>& context, QWidget* parent = nullptr);
    ~ConfigureCanvasHelper() override;

    void retranslateUi() override;
    void nextPage(HelperPageId id) override;
    bool canAccept() override;
    bool canReject() override;
    void updateIcons() override;

    ProjectBackgroundElementModel* elementModel() const { return m_elementModel; }
    BackgroundElementPropertyModel* propertyModel() const { return m_propertyModel; }
    CanvasPropertiesHelperPage* propertiesPage() const { return m_propertiesPage; }
    CanvasBackgroundsHelperPage* backgroundsPage() const { return m_backgroundsPage; }
    BrowseForCanvasImageHelperPage* browsePage() const { return m_browsePage; }
    SetImageScaleHelperPage* scalePage() const { return m_scalePage; }
    SetImageClipRectHelperPage* clipPage() const { return m_clipPage; }

private:
    void onEditStarted();
    void onPageChanged(HelperPageId id);

    ProjectCanvasPropertyModel* m_canvas;
    BackgroundElementPropertyModel* m_propertyModel = nullptr;
    ProjectBackgroundElementModel* m_elementModel = nullptr;
    EditBackgroundElementScene* m_editScene = nullptr;
    CanvasPropertiesHelperPage* m_propertiesPage = nullptr;
    CanvasBackgroundsHelperPage* m_backgroundsPage = nullptr;
    BrowseForCanvasImageHelperPage* m_browsePage = nullptr;
    SetImageScaleHelperPage* m_scalePage = nullptr;
    SetImageClipRectHelperPage* m_clipPage = nullptr;
};
