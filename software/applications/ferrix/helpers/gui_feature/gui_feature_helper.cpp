/*
 * Builds a helper with a single page on which the project's optional features are switched. The
 * page creates the features widget with a configuration, which in turn supplies the builder that
 * lays out the sections. A changed state comes back through featureStateChanged and goes straight
 * to the undo manager as a command, so the page holds no pending edits.
 */
#include "helpers/gui_feature/gui_feature_helper.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "appengine/services/workspace_services.h"
#include "archive/typed_access.h"
#include "commands/edit_gui_features_command.h"
#include "korvel_widgets/commands/undo_manager.h"

// --- GuiFeaturesWidgetBuilder --------------------------------------------------------------

void GuiFeaturesWidgetBuilder::build()
{
    // The order of the calls is the layout: a feature goes under the section added last, so
    // Scheduling and Interactions both come under Trigger.
    addSection(Protocols);
    addFeature(GuiFeature::Dali);
    addSection(Devices);
    addFeature(GuiFeature::Stations);
    addSection(Tags);
    addFeature(GuiFeature::Tags);
    addSection(Trigger);
    addFeature(GuiFeature::Scheduling);
    addFeature(GuiFeature::Interactions);
    addSection(Editors);
    addFeature(GuiFeature::DynamicScene);
    addFeature(GuiFeature::TimelineScene);
}

QFont GuiFeaturesWidgetBuilder::sectionFont() const
{
    // Starts from the application's default font, so only the size is fixed here.
    QFont font;
    font.setPointSize(12);
    return font;
}

// --- GuiFeaturesWidgetConfig ---------------------------------------------------------------

std::unique_ptr<AbstractGuiFeaturesWidgetBuilder> GuiFeaturesWidgetConfig::createBuilder()
{
    // The builder is made from a reference to the target, so without a target the caller gets null
    // and must expect it.
    if (!target())
        return nullptr;
    return std::make_unique<GuiFeaturesWidgetBuilder>(*target());
}

// --- GuiFeaturesHelperPage -----------------------------------------------------------------

GuiFeaturesHelperPage::GuiFeaturesHelperPage(const HelperContext<WorkspaceServices>& context, HelperWidget* helper)
    : HelperPage(helper), m_editing(context.editing())
{
    setObjectName(QStringLiteral("GuiFeaturesHelperPage"));
    m_widget =
        new GuiFeaturesWidget(*context.services().guiFeaturesManager(), std::make_unique<GuiFeaturesWidgetConfig>());
    m_widget->gridLayout()->setContentsMargins(0, 0, 0, 0);
    connect(m_widget, &GuiFeaturesWidget::featureStateChanged, this, &GuiFeaturesHelperPage::onFeatureStateChanged);
    m_widget->refreshFromProject();

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setContentsMargins(0, 0, 0, 0);
    scroll->setWidgetResizable(true);
    // The scroll area takes ownership of the widget, which was created without a parent.
    scroll->setWidget(m_widget);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

GuiFeaturesHelperPage::~GuiFeaturesHelperPage() = default;

// Without an undo manager no command is made for the choice.
void GuiFeaturesHelperPage::onFeatureStateChanged(GuiFeature feature, GuiFeatures::State state)
{
    // The push prepares the command first: the state the feature has already is no edit.
    if (UndoManager* undo = m_editing.undoManager())
        undo->push(new EditGuiFeaturesCommand(feature, state));
}

// --- GuiFeatureHelper ----------------------------------------------------------------------

GuiFeatureHelper::GuiFeatureHelper(const HelperContext<WorkspaceServices>& context, QWidget* parent)
    : HelperWidget(parent), m_page(new GuiFeaturesHelperPage(context, this))
{
    setObjectName(QStringLiteral("GuiFeatureHelper"));
    addPage(PAGE_ID, m_page);
    m_page->setButtonMask(HelperNavigationMask(HelperNavigation::Finish));
    // The page must have been added under PAGE_ID before it can be shown by that id.
    showPage(PAGE_ID);
    // A virtual call in a constructor runs this class's own version, so a subclass's override is
    // not reached from here.
    retranslateUi();
}

GuiFeatureHelper::~GuiFeatureHelper() = default;

void GuiFeatureHelper::retranslateUi()
{
    setTitle(tr("Configure Project Features"));
    HelperWidget::retranslateUi();
}
