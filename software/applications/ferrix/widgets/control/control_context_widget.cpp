/*
 * Builds a grid of card buttons beside the tag simulation and keeps each card's subtitle in step
 * with the project summary model. That model's valueChanged signal goes straight into setSummary,
 * so the Card values double as its property ids and as indexes into m_cards. Clicks need no
 * handler here, since each card carries a launch action as its default action. A new subtitle
 * changes a card's size hint, which leads through a layout request to equaliseColumns.
 */
#include "widgets/control/control_context_widget.h"

#include <algorithm>

#include <QtCore/QEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>

#include "appengine/services/workspace_services.h"
#include "models/interaction_binding_model.h"
#include "models/zelvo_application_models.h"
#include "project/gui_features.h"
#include "property_models/engine_property_models.h"
#include "property_models/project_property_models.h"
#include "widgets/control/tag_simulation_widget.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_launch_actions.h"

namespace control_context_widget_detail {

struct CardPlace
{
    // An index into m_cards, while action is an id passed to HelperLaunchActions::action; the two
    // numberings are independent.
    int summary;
    int action;
    int row;
    int column;
    const char* objectName;
};

// Each Card value needs exactly one entry: setSummary and equaliseColumns use the card pointers
// without testing them, and a value left out would leave a null in m_cards.
constexpr CardPlace CARD_PLACES[] = {
    {ControlContextWidget::TagsCard, HelperLaunchActions::ConfigureTags, 0, 0, "configureTagsButton"},
    {ControlContextWidget::ScheduleCard, HelperLaunchActions::ConfigureSchedule, 0, 1, "scheduleButton"},
    {ControlContextWidget::InteractionsCard, HelperLaunchActions::ConfigureInteractions, 0, 2, nullptr},
    {ControlContextWidget::TagScenesCard, HelperLaunchActions::TagScenes, 1, 0, "tagScenesButton"},
    {ControlContextWidget::LocationCard, HelperLaunchActions::SetLocation, 1, 1, nullptr},
};

// Looked up at each use rather than kept; null when the workspace has no engine property models,
// so callers test the result.
ProjectSummaryPropertyModel* summaryModel(const WorkspaceServices& workspace)
{
    EnginePropertyModels* models = workspace.propertyModels();
    return models ? models->projectSummaryPropertyModel() : nullptr;
}

ZelvoItemModels::InteractionBindings* bindingsModel(const WorkspaceServices& workspace)
{
    ZelvoApplicationModels* models = workspace.applicationModels();
    return models ? models->interactionBindings() : nullptr;
}

} // namespace control_context_widget_detail

using namespace control_context_widget_detail;

ControlContextWidget::ControlContextWidget(const WorkspaceServices& workspace, HelperLaunchActions* launchActions,
                                           QWidget* parent)
    : TranslatableWidget(parent)
    , GuiFeatureListener(workspace.guiFeaturesManager())
    , m_workspace(&workspace)
    , m_launchActions(launchActions)
{
    setObjectName(QStringLiteral("controlContextWidget"));
    // Comes before the feature check and the connections, because featuresChanged uses
    // m_tagSimulation and the connected slots use the cards.
    buildCards();
    interest().set(size_t(GuiFeature::Tags));
    // Applies the present state of the feature at once; the argument is ignored, so an empty set
    // will do.
    featuresChanged({});
    if (ProjectSummaryPropertyModel* summary = summaryModel(workspace))
        connect(summary, &AbstractPropertyModel::valueChanged, this, &ControlContextWidget::setSummary);
    if (ZelvoItemModels::InteractionBindings* bindings = bindingsModel(workspace))
        connect(bindings, &ZelvoItemModels::InteractionBindings::bindingErrorsChanged, this,
                &ControlContextWidget::updateInteractionsMark);
}

ControlContextWidget::~ControlContextWidget() = default;

void ControlContextWidget::buildCards()
{
    // Made without a parent; addLayout below hands it to the outer layout.
    m_grid = new QGridLayout();
    m_grid->setSpacing(0);
    HelperLaunchActions* actions = m_launchActions;
    for (const CardPlace& place : CARD_PLACES) {
        auto* card = new CardButton(this);
        if (place.objectName)
            card->setObjectName(QString::fromLatin1(place.objectName));
        card->cardStyle().kind = CardStyle::Tile;
        card->cardStyle().flags |= CardStyle::Decoration | CardStyle::DetailedText;
        card->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
        // Without launch actions the cards still stand and show their summaries, but have no
        // action to trigger.
        if (actions)
            card->setDefaultAction(actions->action(place.action));
        m_cards[size_t(place.summary)] = card;
        m_grid->addWidget(card, place.row, place.column);
    }
    m_tagSimulation = new TagSimulationWidget(m_workspace->applicationModels(), this);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // With stretch 0 against 1, spare width goes to the tag list and not to the cards.
    layout->addLayout(m_grid, 0);
    layout->addWidget(m_tagSimulation, 1);
}

void ControlContextWidget::setSummary(int id, const QVariant& value)
{
    if (id < 0 || id >= CARD_COUNT)
        return;
    // For the location, "Town, Region" becomes two lines, broken by a line separator within one
    // paragraph.
    QString text = value.toString();
    // Each part of the location stands on a line of its own.
    if (id == LocationCard)
        text.replace(QStringLiteral(", "), QString(QChar(QChar::LineSeparator)));
    CardButton* card = m_cards[size_t(id)];
    card->cardStyle().subtitle = text;
    // An empty summary drops the detailed style, and the next text that is not empty restores it.
    if (text.isEmpty())
        card->cardStyle().flags &= ~int(CardStyle::DetailedText);
    else
        card->cardStyle().flags |= CardStyle::DetailedText;
    card->updateGeometry();
    card->update();
}

void ControlContextWidget::updateInteractionsMark()
{
    ZelvoItemModels::InteractionBindings* bindings = bindingsModel(*m_workspace);
    CardButton* card = m_cards[InteractionsCard];
    if (bindings && bindings->hasBindingErrors())
        card->cardStyle().flags |= CardStyle::Hotspot;
    else
        card->cardStyle().flags &= ~int(CardStyle::Hotspot);
    card->update();
}

void ControlContextWidget::retranslateUi()
{
    ProjectSummaryPropertyModel* summary = summaryModel(*m_workspace);
    if (!summary)
        return;
    // The texts come from the model, so they are read again and passed through the same path as a
    // change.
    for (int id = 0; id < CARD_COUNT; ++id)
        setSummary(id, summary->value(id));
}

void ControlContextWidget::featuresChanged(const GuiFeaturesManager::FeatureBits&)
{
    m_tagSimulation->setVisible(!isFeatureDisabled(int(GuiFeature::Tags)));
}

// Gives columns 0 and 1 the width of the widest card in them: hints of 120, 150, 140 and 130 make
// both at least 150. The interactions card stands alone in column 2 and is left out. The width is
// worked out from zero each time, so the columns can also become narrower.
void ControlContextWidget::equaliseColumns()
{
    int width = 0;
    for (const int id : {TagsCard, TagScenesCard, ScheduleCard, LocationCard})
        width = std::max(width, m_cards[size_t(id)]->sizeHint().width());
    // Each setting invalidates the layout, which asks for layout again: set only a change.
    for (const int column : {0, 1}) {
        if (m_grid->columnMinimumWidth(column) != width)
            m_grid->setColumnMinimumWidth(column, width);
    }
}

bool ControlContextWidget::event(QEvent* event)
{
    // A width set here brings one more request; that pass finds both columns already at the width,
    // sets nothing, and the chain ends.
    if (event->type() == QEvent::LayoutRequest)
        equaliseColumns();
    return TranslatableWidget::event(event);
}
