#pragma once

#include "korvel_widgets/canvas/plan_view.h"

class EditingContext;
class PlanTransformController;
class SimulationController;
class ZelvoPlanScene;

// The view of the project's canvas: the framework's plan view with the application's zoom
// range (1 to 100 %), preset zoom levels, scroll margin of one canvas size on every side,
// and zoom actions, showing the engine's canvas scene. While a painting tool runs the
// whole viewport is repainted on every change, as the tools draw feedback that moves with
// the pointer.
class ZelvoPlanView : public PlanView
{
    Q_OBJECT

public:
    // The scene and the simulation are not owned; the simulation may be null.
    ZelvoPlanView(const EditingContext& editing, ZelvoPlanScene* scene, SimulationController* simulation);
    ~ZelvoPlanView() override;

    // Zoom In, Zoom Out and Zoom To Fit, in that order.
    void addZoomActions(QWidget* widget) const;
    void updateIcons();
    void retranslateUi() override;

    PlanTransformController* controller() const { return m_controller; }

protected:
    bool event(QEvent* event) override;

private:
    PlanTransformController* m_controller;
};
