#pragma once

#include "widgets/util/helper/helper_page.h"
#include "widgets/util/helper/helper_pages.h"

class BackgroundElementModel;
class BackgroundElementPropertyModel;
class CanvasPropertyModel;
class PlanTransformController;
class PlanView;
class QToolBar;
class ZelvoHeaderLabel;

// The canvas with its background images, where the user selects and drags the images and
// adds, edits, deletes and reorders them from a tool bar. The page only shows: the model
// and its arrange scene do the work. Used by the configure-canvas helper (over the open
// project's models) and the new-project helper (over its in-memory models); the canvas
// model's "Fit to background" action sits on the tool bar.
class CanvasBackgroundsHelperPage : public HelperPage
{
    Q_OBJECT

public:
    CanvasBackgroundsHelperPage(HelperWidget* helper, CanvasPropertyModel* canvasModel, BackgroundElementModel* model);
    ~CanvasBackgroundsHelperPage() override;

    void retranslateUi() override;
    void updateIcons() override;
    void pageEntered() override;

    ZelvoHeaderLabel* header() const { return m_header; }
    QToolBar* toolBar() const { return m_toolBar; }
    PlanView* view() const { return m_view; }
    PlanTransformController* transformController() const { return m_controller; }

private:
    ZelvoHeaderLabel* m_header;
    PlanTransformController* m_controller;
    PlanView* m_view;
    QToolBar* m_toolBar;
};

// The file of an image being added or edited. Leaving forward hands the chosen path to the
// property model (which reads the image and starts its scale and crop afresh) and
// remembers it for the next visit; going back changes nothing. An edit that loads another
// path into the model shows it here. Used by the configure-canvas and new-project helpers.
class BrowseForCanvasImageHelperPage : public HelperFileBrowserPage
{
    Q_OBJECT

public:
    // The settings key of the last chosen image.
    static const char* const LastImageKey;

    BrowseForCanvasImageHelperPage(HelperWidget* helper, BackgroundElementPropertyModel* propertyModel);
    ~BrowseForCanvasImageHelperPage() override;

    void retranslateUi() override;
    void pageEntered() override;
    bool pageLeft(HelperLeaveReason reason) override;

private:
    BackgroundElementPropertyModel* m_propertyModel;
};
