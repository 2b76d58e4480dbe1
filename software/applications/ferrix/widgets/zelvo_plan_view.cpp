#include "widgets/zelvo_plan_view.h"

#include <QtGui/QAction>
#include <QtStateMachine/QAbstractState>

#include "appengine/services/editing_context.h"
#include "appengine/simulation/simulation_controller.h"
#include "appengine/style/zelvo_app_theme.h"
#include "appengine/zelvo_state_machine.h"
#include "canvas/zelvo_plan_scene.h"
#include "korvel_widgets/canvas/plan_transform_controller.h"
#include "widgets/action_texts.h"

ZelvoPlanView::ZelvoPlanView(const EditingContext& editing, ZelvoPlanScene* scene,
                             SimulationController* simulation)
    : PlanView(nullptr)
{
    setObjectName(QStringLiteral("planView"));
    setAcceptDrops(true);
    setResizeAnchor(QGraphicsView::NoAnchor);
    // The scrollable area: the canvas with one canvas width and height beyond every edge.
    setSceneRectMargins(2, 3.0);
    // A plan the user fitted stays fitted as panes come and go beside it (an editor that
    // opens its panes would otherwise cut a space off), until he zooms himself.
    setFitFollowsResize(true);
    m_controller = new PlanTransformController(this);
    m_controller->setZoomRange(1, 100);
    m_controller->setZoomStops({1, 2, 5, 10, 20, 50, 100});
    m_controller->setZoom(100);
    m_controller->setZoomStep(5);
    setTransformController(m_controller);
    setScene(scene);
    if (ZelvoStateMachine* machine = editing.stateMachine()) {
        if (QAbstractState* painter = machine->painter()) {
            connect(painter, &QAbstractState::entered, this,
                    [this] { setViewportUpdateMode(QGraphicsView::FullViewportUpdate); });
            connect(painter, &QAbstractState::exited, this,
                    [this] { setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate); });
        }
    }
    updateIcons();
    // Play and pause answer their shortcut while the canvas has the focus.
    if (simulation) {
        simulation->actions().addToWidget(SimulatorActions::Play, this);
        simulation->actions().addToWidget(SimulatorActions::Pause, this);
    }
    // At either end of its range the zoom cannot go further: the off action says so.
    sayWhyWhenOff(m_controller->zoomInAction(), [] { return tr("The canvas is shown at its largest zoom."); });
    sayWhyWhenOff(m_controller->zoomOutAction(), [] { return tr("The canvas is shown at its smallest zoom."); });
    ZelvoPlanView::retranslateUi();
}

ZelvoPlanView::~ZelvoPlanView() = default;

void ZelvoPlanView::addZoomActions(QWidget* widget) const
{
    if (!widget)
        return;
    widget->addAction(m_controller->zoomInAction());
    widget->addAction(m_controller->zoomOutAction());
    widget->addAction(zoomToFitAction());
}

void ZelvoPlanView::updateIcons()
{
    m_controller->zoomInAction()->setIcon(ZelvoAppTheme::icon(QStringLiteral("zoom_in")));
    m_controller->zoomOutAction()->setIcon(ZelvoAppTheme::icon(QStringLiteral("zoom_out")));
    zoomToFitAction()->setIcon(ZelvoAppTheme::icon(QStringLiteral("zoom_fit")));
}

void ZelvoPlanView::retranslateUi()
{
    PlanView::retranslateUi();
    setActionTextAndToolTip(m_controller->zoomInAction(), tr("Zoom in"), tr("Zoom in on the canvas"));
    setActionTextAndToolTip(m_controller->zoomOutAction(), tr("Zoom out"), tr("Zoom out of the canvas"));
    setActionTextAndToolTip(zoomToFitAction(), tr("Zoom to fit"), tr("Fit canvas to available space"));
}

bool ZelvoPlanView::event(QEvent* event)
{
    // The light and dark themes have icons of their own.
    if (event->type() == QEvent::StyleChange) {
        updateIcons();
        return true;
    }
    return PlanView::event(event);
}
