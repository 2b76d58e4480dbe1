#pragma once

#include <QtWidgets/QWidget>

#include "appengine/services/editing_context.h"
#include "korvel_widgets/widgets/translatable_widget.h"
#include "widgets/properties_view.h"

class CircularArrayCreationPropertyWidget;
class QStackedWidget;
class QWidgetAction;
class RectangularArrayCreationPropertyWidget;
class WorkspaceServices;
class ZelvoSegmentedControl;

// The properties page while a fixture array is painted on the canvas: the array's Commit
// and Cancel actions and a switch between a grid and a circle in the tool bar, and the
// page of the current shape below. The switch and the page follow the array tool's
// property model and the painting states; picking a shape goes to the model, which enters
// the matching painting state.
class ArrayCreationWidget : public PropertiesView<TranslatableWidget<QWidget, Ui::NoForm>>
{
    Q_OBJECT

public:
    // The stacked index of each shape's page equals the shape.
    static constexpr int GRID_PAGE = 0;
    static constexpr int CIRCLE_PAGE = 1;

    ArrayCreationWidget(const EditingContext& editing, const WorkspaceServices& workspace, QWidget* parent = nullptr);
    ~ArrayCreationWidget() override;

    // Shows the shape on the switch, without announcing it, and its page.
    void setCurrentShape(int shape);
    void retranslateUi() override;

    // The fields of the shape shown that set how the array is painted (its counts, spacing
    // and angle), which the user must see while painting it.
    QList<QWidget*> paintingSettings() const;

    ZelvoSegmentedControl* shapeSwitch() const { return m_shapeSwitch; }
    QStackedWidget* pages() const { return m_pages; }
    RectangularArrayCreationPropertyWidget* gridPage() const { return m_gridPage; }
    CircularArrayCreationPropertyWidget* circlePage() const { return m_circlePage; }

protected:
    bool event(QEvent* event) override;

private:
    void connectModel();
    void updateIcons();

    EditingContext m_editing;
    const WorkspaceServices* m_workspace;
    ZelvoSegmentedControl* m_shapeSwitch;
    QWidgetAction* m_switchAction;
    QStackedWidget* m_pages;
    RectangularArrayCreationPropertyWidget* m_gridPage;
    CircularArrayCreationPropertyWidget* m_circlePage;
};
