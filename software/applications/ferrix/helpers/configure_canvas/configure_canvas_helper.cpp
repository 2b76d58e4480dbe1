/*
 * Builds the models, the pages and the edit scene of the helper, then decides which page follows
 * which. The element model and the property model are shared by the pages, so an image picked on
 * one page is scaled and cropped on the next. An edit runs from browsing through an optional scale
 * step to the crop, where Finish commits it and returns to the list of backgrounds. Reaching the
 * properties or backgrounds page ends a pending edit, so a commit has to come before the page
 * change.
 */
#include "helpers/configure_canvas/configure_canvas_helper.h"

#include <QtGui/QAction>

#include "appengine/services/workspace_services.h"
#include "helpers/configure_canvas/background_element_property_model.h"
#include "helpers/configure_canvas/background_image_pages.h"
#include "helpers/configure_canvas/canvas_image_pages.h"
#include "helpers/configure_canvas/canvas_properties_page.h"
#include "helpers/configure_canvas/edit_background_element_scene.h"
#include "helpers/configure_canvas/project_background_element_model.h"
#include "property_models/canvas_property_model.h"
#include "widgets/util/helper/helper_undo_manager.h"

namespace configure_canvas_helper_detail {

HelperNavigationMask mask(std::initializer_list<HelperNavigation> buttons)
{
    HelperNavigationMask result;
    for (const HelperNavigation button : buttons)
        result |= button;
    return result;
}

} // namespace configure_canvas_helper_detail

// The models and the scene come first because the pages take them as arguments, and pageChanged is
// connected only once they exist, since its slot uses the element model.
ConfigureCanvasHelper::ConfigureCanvasHelper(const HelperContext<WorkspaceServices>& context, QWidget* parent)
    : HelperWidget(std::make_unique<HelperUndoManager>(*context.undoManager()), parent)
    , m_canvas(context.services().canvasPropertyModel())
{
    using configure_canvas_helper_detail::mask;
    using Nav = HelperNavigation;
    setObjectName(QStringLiteral("ConfigureCanvasHelper"));
    // Room for the backgrounds page's tool bar, whole, beside the canvas it edits.
    setSizeFactor(0.6);
    ProjectCanvasPropertyModel* canvas = m_canvas;
    m_propertyModel = new BackgroundElementPropertyModel(canvas, this);
    m_elementModel = new ProjectBackgroundElementModel(*context.undoManager(), m_propertyModel, this);
    connect(m_elementModel, &BackgroundElementModel::editStarted, this, &ConfigureCanvasHelper::onEditStarted);
    connect(m_elementModel->editBackgroundAction(), &QAction::triggered, this, [this] { showPage(Backgrounds); });
    // One scene serves both the scale page and the clip page.
    m_editScene = new EditBackgroundElementScene(m_propertyModel, this);

    m_propertiesPage = new CanvasPropertiesHelperPage(this, canvas, m_elementModel);
    addPage(CanvasProperties, m_propertiesPage);
    m_propertiesPage->setButtonMask(mask({Nav::Finish, Nav::Cancel}));
    m_backgroundsPage = new CanvasBackgroundsHelperPage(this, canvas, m_elementModel);
    addPage(Backgrounds, m_backgroundsPage);
    m_backgroundsPage->setButtonMask(mask({Nav::Back, Nav::Finish, Nav::Cancel}));
    m_browsePage = new BrowseForCanvasImageHelperPage(this, m_propertyModel);
    addPage(BrowseImage, m_browsePage);
    // Back, as Cancel, drops the image being added.
    m_browsePage->setButtonMask(mask({Nav::Back, Nav::Next, Nav::Cancel}));
    m_scalePage = new SetImageScaleHelperPage(this, canvas, m_propertyModel, m_editScene);
    addPage(ImageScale, m_scalePage);
    m_scalePage->setButtonMask(mask({Nav::Back, Nav::Next, Nav::Cancel}));
    m_clipPage = new SetImageClipRectHelperPage(this, m_propertyModel, m_editScene);
    addPage(ImageClip, m_clipPage);
    m_clipPage->setButtonMask(mask({Nav::Back, Nav::Finish, Nav::Cancel}));

    connect(this, &HelperWidget::pageChanged, this, &ConfigureCanvasHelper::onPageChanged);
    updateIcons();
    showPage(CanvasProperties);
    retranslateUi();
}

ConfigureCanvasHelper::~ConfigureCanvasHelper() = default;

// With no image yet, Backgrounds goes into the sequence ahead of BrowseImage, since canAccept()
// goes back to Backgrounds after the commit.
void ConfigureCanvasHelper::onEditStarted()
{
    if (m_elementModel->elementCount() > 0)
        showPage(BrowseImage);
    else
        showPageSequence({Backgrounds, BrowseImage});
}

void ConfigureCanvasHelper::onPageChanged(HelperPageId id)
{
    // Back before the image pages: the image being added or edited is dropped.
    if (id == CanvasProperties || id == Backgrounds)
        m_elementModel->setEditPending(false);
}

void ConfigureCanvasHelper::nextPage(HelperPageId id)
{
    if (id == BrowseImage) {
        // Without a length unit there is nothing to scale against, so None leads straight from
        // browsing to the crop. Other pages are left as they are.
        const auto unit = m_canvas->value(CanvasPropertyModel::Units).value<Korvel::LengthUnit>();
        showPage(unit != Korvel::LengthUnit::None ? ImageScale : ImageClip);
    } else if (id == ImageScale) {
        showPage(ImageClip);
    }
}

// Finish closes the helper except on the crop page, where it stores the image and false keeps the
// helper open.
bool ConfigureCanvasHelper::canAccept()
{
    if (currentPageId() != ImageClip)
        return true;
    // Commit before going back: arriving at Backgrounds makes onPageChanged() clear the pending
    // edit.
    m_elementModel->commitEdit();
    backToPage(Backgrounds);
    return false;
}

// On the three image pages Cancel gives up just the image, not the helper; the page change then
// drops the pending edit. With no stored image it returns to CanvasProperties, as the backgrounds
// list would be empty.
bool ConfigureCanvasHelper::canReject()
{
    // No current page counts as CanvasProperties, so the question about kept changes decides.
    const HelperPageId current = currentPageId().value_or(CanvasProperties);
    if (current == BrowseImage || current == ImageScale || current == ImageClip) {
        backToPage(m_elementModel->elementCount() > 0 ? Backgrounds : CanvasProperties);
        return false;
    }
    return confirmDiscardKeptChanges();
}

void ConfigureCanvasHelper::retranslateUi()
{
    setTitle(tr("Configure Canvas"));
    if (m_clipPage)
        m_clipPage->setFinishButtonText(tr("Commit"));
    m_elementModel->retranslate();
    if (HelperUndoManager* scope = undoManager())
        scope->text = tr("Configure Canvas");
    HelperWidget::retranslateUi();
}

void ConfigureCanvasHelper::updateIcons()
{
    // Calls that come before the models are built have nothing to update.
    if (!m_elementModel)
        return;
    m_elementModel->updateIcons();
    m_propertyModel->updateIcons();
    m_editScene->setBackgroundBrush(palette().brush(QPalette::Base));
}
