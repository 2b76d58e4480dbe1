/*
 * Lets the user pick a kind of transform and then edit its properties. The choice page lists the
 * editor's transform model and reports the picked entry. The properties page holds one widget per
 * registered kind in a stack; on entry it starts an edit and loads the pending transform into the
 * matching widget, which changes it in place. Leaving with Finish applies the pending transform
 * and Cancel discards it.
 */
#include "helpers/configure_interactions/interaction_transform_pages.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>

#include "helpers/configure_interactions/interaction_binding_editor.h"
#include "helpers/configure_interactions/interaction_binding_waypoint_widget.h"
#include "helpers/configure_interactions/interaction_transform_widgets.h"
#include "interactions/interaction_transform_definition.h"
#include "models/interaction_transform_library_models.h"
#include "widgets/zelvo_header_label.h"

// --- Choice --------------------------------------------------------------------------------------

InteractionTransformItemDelegate::InteractionTransformItemDelegate(QObject* parent) : AbstractZelvoItemDelegate(parent)
{
    card.kind = CardStyle::TwoLineRow;
    card.flags |= CardStyle::DetailedText | CardStyle::Arrow;
    secondTextRole = InteractionTransformLibraryModel::DescriptionRole;
}

// The delegate draws from the card style, so a row the model has disabled is faded here to half
// opacity.
void InteractionTransformItemDelegate::updateStyleOption(CardStyle& row, const QModelIndex& index) const
{
    if (!(index.flags() & Qt::ItemIsEnabled))
        row.opacity = 0.5;
}

InteractionTransformPage::InteractionTransformPage(HelperWidget* helper, InteractionBindingEditor& editor)
    : HelperListPage(helper), m_waypoints(new InteractionBindingWaypointWidget(editor, this))
{
    setObjectName(QStringLiteral("interactionTransformPage"));
    activatedRole = InteractionTransformLibraryModel::EntryRole;
    addWidget(0, m_waypoints);
    m_waypoints->setCurrentStation(InteractionBindingWaypointWidget::PropertiesStation);
    setModel(editor.transformModel());
    setItemDelegate(new InteractionTransformItemDelegate(view()));
    connect(this, &HelperListPage::activated, this, [this](const QVariant& data) {
        // A row without an entry gives invalid data, which must not be passed on as a
        // default-constructed id.
        if (data.isValid())
            emit transformActivated(data.value<InteractionTransformId>());
    });
}

void InteractionTransformPage::retranslateUi()
{
    setTitle(tr("Select an option"));
}

void InteractionTransformPage::pageEntered()
{
    m_waypoints->setCurrentStation(InteractionBindingWaypointWidget::PropertiesStation);
}

// --- Properties ----------------------------------------------------------------------------------

InteractionTransformPropertiesPage::InteractionTransformPropertiesPage(HelperWidget* helper,
                                                                       ZelvoApplicationModels& models,
                                                                       InteractionBindingEditor& editor)
    : HelperPage(helper)
    , m_editor(editor)
    , m_title(new ZelvoTitleLabel(this))
    , m_waypoints(new InteractionBindingWaypointWidget(editor, this))
    , m_stack(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("interactionTransformPropertiesPage"));
    m_waypoints->setCurrentStation(InteractionBindingWaypointWidget::PropertiesStation);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_waypoints);
    layout->addWidget(m_title);
    layout->addWidget(m_stack, 1);
    layout->addStretch(0);
    // Each kind of transform that has properties to edit needs an entry here; for a kind without
    // one widgetFor() returns null and the page shows no widget.
    add<FractionPairTransformDefinition>(new FractionPairTransformWidget(this));
    add<FractionRaiseLowerTransformDefinition>(new FractionRaiseLowerTransformWidget(this));
    add<FractionThresholdTransformDefinition>(new FractionThresholdTransformWidget(this));
    add<FlipBoolTransformDefinition>(new FlipBoolTransformWidget(this));
    add<SceneAdvanceTransformDefinition>(new SceneAdvanceTransformWidget(this));
    add<SceneEqualityTransformDefinition>(new SceneEqualityTransformWidget(models, this));
    add<SceneLookupTransformDefinition>(new SceneLookupTransformWidget(models, this));
    add<SceneNumberTransformDefinition>(new SceneNumberTransformWidget(models, this));
    add<ScenePairTransformDefinition>(new ScenePairTransformWidget(models, this));
    add<TagAdvanceTransformDefinition>(new TagAdvanceTransformWidget(this));
    add<TagEqualityTransformDefinition>(new TagEqualityTransformWidget(models, this));
    add<TagFractionTransformDefinition>(new TagFractionTransformWidget(models, this));
    add<TagLookupTransformDefinition>(new TagLookupTransformWidget(models, this));
    add<TagPairTransformDefinition>(new TagPairTransformWidget(models, this));
}

// The map is keyed by the address of the kind object, not by its content. This relies on a
// definition's kind() referring to the same object that InteractionTransformKinds::of() returns
// for its class.
template <class Definition>
void InteractionTransformPropertiesPage::add(InteractionTransformPropertiesWidget* widget)
{
    m_stack->addWidget(widget);
    m_widgets[&InteractionTransformKinds::of<Definition>()] = widget;
}

InteractionTransformPropertiesWidget*
InteractionTransformPropertiesPage::widgetFor(const InteractionTransformKind& kind) const
{
    const auto found = m_widgets.find(&kind);
    return found == m_widgets.end() ? nullptr : found->second;
}

void InteractionTransformPropertiesPage::retranslateUi()
{
    refreshTitle();
}

void InteractionTransformPropertiesPage::refreshTitle()
{
    // The title follows the transform held by the binding, not the pending copy, and is empty when
    // there is none.
    const auto& transform = m_editor.binding().transform();
    m_title->setText(transform ? transform->kind().editTitle() : QString());
}

// beginTransformEdit() comes first, as the pending transform is read right after it. The old
// validity connection is dropped because the page can be entered repeatedly, perhaps with another
// widget; otherwise signals would arrive twice or from a hidden widget.
void InteractionTransformPropertiesPage::pageEntered()
{
    m_editor.beginTransformEdit();
    QObject::disconnect(m_validity);
    const auto& pending = m_editor.pendingTransform();
    m_current = pending ? widgetFor(pending->kind()) : nullptr;
    if (m_current) {
        m_validity = connect(m_current, &InteractionTransformPropertiesWidget::validityChanged, this,
                             &HelperPage::validityChanged);
        // The widget is loaded before it is shown, so it does not appear with the values of an
        // earlier transform.
        m_current->loadTransform(m_editor);
        m_stack->setCurrentWidget(m_current);
        setFocusProxy(m_current);
    }
    m_stack->setVisible(m_current != nullptr);
    refreshTitle();
    // The answer of isValid() may differ from the last visit even if the widget sent no signal, or
    // if there is no widget.
    emit validityChanged();
}

bool InteractionTransformPropertiesPage::isValid() const
{
    // With no widget there is nothing to fill in, so the page counts as valid and does not hold up
    // the helper.
    return !m_current || m_current->isValid();
}

QString InteractionTransformPropertiesPage::invalidReason() const
{
    return m_current ? m_current->invalidReason() : QString();
}

// Finish and Cancel end the edit, and the connection is cut first so that later signals of the
// widget no longer reach the helper. For other reasons the result is false and both the pending
// transform and the connection are left as they are.
bool InteractionTransformPropertiesPage::pageLeft(HelperLeaveReason reason)
{
    switch (reason) {
    case HelperLeaveReason::Finish:
        QObject::disconnect(m_validity);
        m_editor.applyPendingTransform();
        return true;
    case HelperLeaveReason::Cancel:
        QObject::disconnect(m_validity);
        m_editor.discardPendingTransform();
        return true;
    default: return false;
    }
}
