/*
 * Builds two pages of the image helpers: the canvas with its images under a tool bar, and the
 * choice of an image file. The canvas page makes its own view, zoom controller and layout, but
 * takes the scene and the image actions from the models it is given. The browse page and the
 * property model pass the path both ways: leaving forward writes it to the model and the settings,
 * and the model's valueChanged brings it back with signals blocked. On entry the browse page looks
 * for a start path only while none is selected.
 */
#include "helpers/configure_canvas/canvas_image_pages.h"

#include <QtCore/QSignalBlocker>
#include <QtCore/QStandardPaths>
#include <QtGui/QAction>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QToolBar>

#include "appengine/style/zelvo_app_theme.h"
#include "helpers/configure_canvas/arrange_background_element_scene.h"
#include "helpers/configure_canvas/background_element_model.h"
#include "helpers/configure_canvas/background_element_property_model.h"
#include "korvel_widgets/canvas/plan_transform_controller.h"
#include "korvel_widgets/canvas/plan_view.h"
#include "korvel_widgets/input/file_path_widget.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "property_models/canvas_property_model.h"
#include "widgets/action_texts.h"
#include "widgets/util/compact_tool_bar.h"
#include "widgets/zelvo_header_label.h"

namespace canvas_image_pages_detail {

// The name must be Latin-1. Both icon modes are asked for in the unchecked state only.
QIcon toolIcon(const char* name)
{
    return ZelvoAppTheme::icon(QString::fromLatin1(name), {{QIcon::Normal, QIcon::Off}, {QIcon::Disabled, QIcon::Off}});
}

} // namespace canvas_image_pages_detail

// --- Backgrounds page -----------------------------------------------------------------------

CanvasBackgroundsHelperPage::CanvasBackgroundsHelperPage(HelperWidget* helper, CanvasPropertyModel* canvasModel,
                                                         BackgroundElementModel* model)
    : HelperPage(helper), m_header(new ZelvoHeaderLabel(this)), m_controller(new PlanTransformController(this)),
      m_view(new PlanView(this)), m_toolBar(new CompactToolBar(this))
{
    setObjectName(QStringLiteral("canvasBackgroundsPage"));
    m_controller->setZoomRange(1, 100);
    // The stops begin and end at the limits of the range, 1 and 100, so a change to one list of
    // numbers calls for a change to the other.
    m_controller->setZoomStops({1, 2, 5, 10, 20, 50, 100});
    m_controller->setZoomStep(5);
    m_view->setObjectName(QStringLiteral("canvasBackgroundsView"));
    m_view->setTransformController(m_controller);
    // The view takes the room the header and tool bar leave, however small: its size hint,
    // the size of the canvas, would make the page taller than the helper and scroll the
    // tool bar out of sight. A fitted canvas stays fitted as the window changes size.
    m_view->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_view->setFitFollowsResize(true);
    // Smoothing stays off: a canvas may hold hundreds of images, redrawn on every drag step.
    m_view->setScene(model->arrangeScene());
    // A new canvas size fits again.
    connect(model->arrangeScene(), &QGraphicsScene::sceneRectChanged, m_view->zoomToFitAction(), &QAction::trigger);

    m_toolBar->setObjectName(QStringLiteral("canvasBackgroundsToolBar"));
    m_toolBar->addAction(m_controller->zoomInAction());
    m_toolBar->addAction(m_controller->zoomOutAction());
    m_toolBar->addAction(m_view->zoomToFitAction());
    // The reason is passed as a function, so tr() runs when the text is asked for and not once
    // here in the language of that moment.
    sayWhyWhenOff(m_controller->zoomInAction(), [] { return tr("The canvas is shown at its largest zoom."); });
    sayWhyWhenOff(m_controller->zoomOutAction(), [] { return tr("The canvas is shown at its smallest zoom."); });
    m_toolBar->addSeparator();
    for (QAction* action :
         {model->sendToBottomAction(), model->lowerAction(), model->raiseAction(), model->bringToTopAction()})
        m_toolBar->addAction(action);
    m_toolBar->addSeparator();
    // Without this action the separator above stays and the spacer follows it directly.
    if (QAction* fit = canvasModel->action(CanvasPropertyModel::FitToBackground))
        m_toolBar->addAction(fit);
    // The spacer takes the free width of the bar and so pushes add, edit and delete to its far
    // end.
    auto* spacer = new QWidget(m_toolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolBar->addWidget(spacer);
    for (QAction* action : {model->addAction(), model->editAction(), model->deleteAction()})
        m_toolBar->addAction(action);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    layout->addWidget(m_toolBar);
    // Only the view has a stretch factor; as its size hint is ignored, this is what gives it the
    // height left over.
    layout->addWidget(m_view, 1);
    // Icons are set here, while the texts wait for retranslateUi, which this constructor does not
    // call.
    updateIcons();
}

CanvasBackgroundsHelperPage::~CanvasBackgroundsHelperPage() = default;

void CanvasBackgroundsHelperPage::retranslateUi()
{
    m_header->setTitle(tr("Edit the background"));
    m_header->setSubtitle(tr("Drag images to position them on the canvas."));
    setActionTextAndToolTip(m_controller->zoomInAction(), tr("Zoom in"), QString());
    setActionTextAndToolTip(m_controller->zoomOutAction(), tr("Zoom out"), QString());
    setActionTextAndToolTip(m_view->zoomToFitAction(), tr("Zoom to fit"), QString());
}

// Covers the three zoom actions alone; the other actions on the bar come from the models and are
// not touched here.
void CanvasBackgroundsHelperPage::updateIcons()
{
    using canvas_image_pages_detail::toolIcon;
    m_controller->zoomInAction()->setIcon(toolIcon("zoom_in"));
    m_controller->zoomOutAction()->setIcon(toolIcon("zoom_out"));
    m_view->zoomToFitAction()->setIcon(toolIcon("zoom_fit"));
}

void CanvasBackgroundsHelperPage::pageEntered()
{
    // Each entry fits the canvas again, so a zoom left from an earlier visit is not kept.
    m_view->zoomToFit();
}

// --- Browse page ----------------------------------------------------------------------------

const char* const BrowseForCanvasImageHelperPage::LastImageKey = "File/LastBackgroundImage";

// The page keeps a plain pointer to the model and uses it in pageLeft, so the model must still
// exist when the page is left forward.
BrowseForCanvasImageHelperPage::BrowseForCanvasImageHelperPage(HelperWidget* helper,
                                                               BackgroundElementPropertyModel* propertyModel)
    : HelperFileBrowserPage(helper), m_propertyModel(propertyModel)
{
    setObjectName(QStringLiteral("browseForCanvasImagePage"));
    setMode(FilePathWidget::ExistingFile);
    // Loading or clearing an image shows its path here, without feeding it back.
    connect(propertyModel, &AbstractPropertyModel::valueChanged, this, [this](int id, const QVariant& value) {
        if (id != BackgroundElementPropertyModel::FilePath)
            return;
        {
            // Both blockers end with this inner scope. validityChanged is emitted by this same
            // object, so inside the scope it would be swallowed and Next would not follow the new
            // path.
            const QSignalBlocker blocker(this);
            const QSignalBlocker pathBlocker(pathWidget());
            setFilePath(value.toString());
        }
        // Next follows the path shown.
        emit validityChanged();
    });
}

BrowseForCanvasImageHelperPage::~BrowseForCanvasImageHelperPage() = default;

void BrowseForCanvasImageHelperPage::retranslateUi()
{
    setTitle(tr("Select an image"));
    setDialogTitle(tr("Select an image"));
    // The patterns in brackets are part of the translated text, and a translation must keep them
    // for the dialog to filter by them.
    setNameFilters({tr("Image files (*.png *.jpg *.bmp)")});
}

void BrowseForCanvasImageHelperPage::pageEntered()
{
    // A path that is already there, from the model or from an earlier choice, wins over the
    // remembered one.
    if (!selectedPath().isEmpty())
        return;
    QString start = VersionedSettings::instance().value(QString::fromLatin1(LastImageKey), QVariant(), true).toString();
    if (start.isEmpty()) {
        // Reached when no image has been remembered yet. If the platform names no pictures folder
        // either, start stays empty.
        const QStringList pictures = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation);
        if (!pictures.isEmpty())
            start = pictures.first();
    }
    setDefaultPath(start);
}

bool BrowseForCanvasImageHelperPage::pageLeft(HelperLeaveReason reason)
{
    if (reason != HelperLeaveReason::Forward)
        return true;
    // The path is copied before the model hears of it, because the model's answer can set the path
    // shown here; the setting then stores what the user chose.
    const QString path = selectedPath();
    m_propertyModel->setValue(BackgroundElementPropertyModel::FilePath, path);
    VersionedSettings::instance().setValue(QString::fromLatin1(LastImageKey), path);
    return true;
}
