#include "helpers/configure_interactions/interaction_property_pages.h"

#include <QtWidgets/QListView>

#include "helpers/configure_interactions/interaction_binding_waypoint_widget.h"
#include "interactions/interaction_property_registry.h"
#include "models/natural_order_sort_model.h"
#include "widgets/style/zelvo_item_delegate.h"

// --- InteractionPropertyChoicePage -------------------------------------------------------------

InteractionPropertyChoicePage::InteractionPropertyChoicePage(HelperWidget* helper, InteractionBindingEditor& editor,
                                                             InteractionBindingEditorModels& models,
                                                             QAbstractItemModel* list, int role)
    : HelperListPage(helper)
    , m_models(models)
    , m_waypoints(new InteractionBindingWaypointWidget(editor, this))
    , m_sortModel(new NaturalOrderSortModel(this))
{
    activatedRole = role;
    addWidget(0, m_waypoints);
    m_sortModel->setCaseSensitivity(NaturalOrderSortModel::CASE_SENSITIVE);
    m_sortModel->setSourceModel(list);
    m_sortModel->setDynamicSortFilter(true);
    m_sortModel->sort(0, Qt::AscendingOrder);
    setModel(m_sortModel);
    auto* delegate = new ZelvoItemDelegate(view());
    delegate->card.kind = CardStyle::Row;
    delegate->card.flags |= CardStyle::Arrow;
    setItemDelegate(delegate);
    setButtonMask(HelperNavigationMask(HelperNavigation::Back));
    connect(&models, &InteractionBindingEditorModels::accessorChanged, this, &InteractionPropertyChoicePage::refresh);
}

void InteractionPropertyChoicePage::retranslateUi()
{
    refresh();
}

void InteractionPropertyChoicePage::pageEntered()
{
    refresh();
}

void InteractionPropertyChoicePage::refresh()
{
    setTitle(titleText());
    m_waypoints->setCurrentStation(m_models.accessor() == InteractionOutputAccessor
                                       ? InteractionBindingWaypointWidget::OutputStation
                                       : InteractionBindingWaypointWidget::InputStation);
}

QString InteractionPropertyChoicePage::propertyTitleText() const
{
    namespace Lomba = LombaIntegration;
    const QUuid& property = m_models.propertyId();
    if (property == Lomba::activeScenePropertyId || property == Lomba::intensityMasterPropertyId)
        return tr("Select a space");
    if (property == Lomba::activeTagPropertyId)
        return tr("Select a tag set");
    if (property == Lomba::analogInputPropertyId || property == Lomba::digitalInputPropertyId)
        return tr("Select an input port");
    if (property == Lomba::digitalOutputPropertyId)
        return tr("Select an output port");
    return m_models.accessor() == InteractionInputAccessor ? tr("Select an input") : tr("Select an output");
}

// --- The three pages ---------------------------------------------------------------------------

InteractionPropertyPage::InteractionPropertyPage(HelperWidget* helper, InteractionBindingEditor& editor,
                                                 InteractionBindingEditorModels& models)
    : InteractionPropertyChoicePage(helper, editor, models, models.propertyModel(),
                                    InteractionPropertyModel::PropertyIdRole)
{
    setObjectName(QStringLiteral("interactionPropertyPage"));
    connect(this, &HelperListPage::activated, this, [this](const QVariant& data) {
        if (data.isValid())
            emit propertyActivated(data.toUuid());
    });
}

QString InteractionPropertyPage::titleText() const
{
    return m_models.accessor() == InteractionInputAccessor ? tr("Select an input type") : tr("Select an output type");
}

InteractionPropertyProviderPage::InteractionPropertyProviderPage(HelperWidget* helper, InteractionBindingEditor& editor,
                                                                 InteractionBindingEditorModels& models)
    : InteractionPropertyChoicePage(helper, editor, models, models.providerModel(),
                                    InteractionPropertyProviderModel::ProviderRole)
{
    setObjectName(QStringLiteral("interactionPropertyProviderPage"));
    connect(&models, &InteractionBindingEditorModels::propertyIdChanged, this, &InteractionPropertyProviderPage::refresh);
    connect(this, &HelperListPage::activated, this, [this](const QVariant& data) {
        if (data.canConvert<InteractionPropertyProvider>())
            emit propertyProviderActivated(data.value<InteractionPropertyProvider>());
    });
}

QString InteractionPropertyProviderPage::titleText() const
{
    return propertyTitleText();
}

InteractionPropertyInstancePage::InteractionPropertyInstancePage(HelperWidget* helper, InteractionBindingEditor& editor,
                                                                 InteractionBindingEditorModels& models)
    : InteractionPropertyChoicePage(helper, editor, models, models.instanceModel(),
                                    InteractionPropertyInstanceModel::KeyRole)
{
    setObjectName(QStringLiteral("interactionPropertyInstancePage"));
    connect(&models, &InteractionBindingEditorModels::propertyIdChanged, this, &InteractionPropertyInstancePage::refresh);
    connect(this, &HelperListPage::activated, this, [this](const QVariant& data) {
        if (data.canConvert<InteractionPropertyKey>())
            emit propertyProviderActivated(data.value<InteractionPropertyKey>());
    });
}

QString InteractionPropertyInstancePage::titleText() const
{
    return propertyTitleText();
}
