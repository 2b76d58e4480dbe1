/*
 * Supplies the lists from which the user picks one end of a binding, narrowing from property to
 * provider to key. InteractionBindingEditorModels stores the choices and passes a change to the
 * lists that depend on it; a list then rebuilds its rows through reload, which runs the subclass's
 * loadRows inside a model reset. The lists keep the library they took at construction. Signals go
 * out after the rebuild, so a listener can ask singleProvider or singleInstance at once.
 */
#include "helpers/configure_interactions/interaction_binding_editor_models.h"

#include "interactions/interaction_property_library.h"
#include "interactions/interaction_property_registry.h"
#include "models/interaction_summary_texts.h"

// --- InteractionPropertyChoiceModel ------------------------------------------------------------

InteractionPropertyChoiceModel::InteractionPropertyChoiceModel(QObject* parent)
    : QAbstractListModel(parent), m_library(InteractionPropertyLibrary::current())
{
}

int InteractionPropertyChoiceModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

void InteractionPropertyChoiceModel::setAccessor(InteractionPropertyAccessor accessor)
{
    m_accessor = accessor;
    reload();
}

int InteractionPropertyChoiceModel::side() const
{
    switch (m_accessor) {
    case InteractionInputAccessor: return InteractionPropertyLibrary::Sources;
    case InteractionOutputAccessor: return InteractionPropertyLibrary::Targets;
    }
    // Reached when m_accessor holds a value that is not one of the two enumerators.
    return -1;
}

const InteractionPropertyLibrary* InteractionPropertyChoiceModel::library() const
{
    return m_library.get();
}

void InteractionPropertyChoiceModel::reload()
{
    beginResetModel();
    // Without a library the list is empty and loadRows is not run, which is why the overrides use
    // library() without a null check.
    m_rowCount = m_library ? loadRows() : 0;
    endResetModel();
}

// --- InteractionPropertyModel ------------------------------------------------------------------

InteractionPropertyModel::InteractionPropertyModel(QObject* parent) : InteractionPropertyChoiceModel(parent)
{
    // The base constructor cannot do this because loadRows is pure virtual there, so each subclass
    // loads its first rows itself.
    reload();
}

int InteractionPropertyModel::loadRows()
{
    m_properties.clear();
    const int count = library()->propertyCount(side());
    for (int row = 0; row < count; ++row)
        m_properties.push_back(library()->propertyAt(side(), row));
    return int(m_properties.size());
}

QVariant InteractionPropertyModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    // checkIndex has bounded the row by rowCount, which is the size that loadRows returned, so the
    // vector access is in range.
    const QUuid& property = m_properties[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole: return InteractionPropertyRegistry::displayName(property);
    case PropertyIdRole: return property;
    default: return {};
    }
}

// --- InteractionPropertyProviderModel ----------------------------------------------------------

InteractionPropertyProviderModel::InteractionPropertyProviderModel(QObject* parent)
    : InteractionPropertyChoiceModel(parent)
{
    reload();
}

void InteractionPropertyProviderModel::setPropertyId(const QUuid& propertyId)
{
    m_propertyId = propertyId;
    reload();
}

int InteractionPropertyProviderModel::loadRows()
{
    m_providers.clear();
    // A null property gives an empty list without asking the library.
    if (!m_propertyId.isNull()) {
        for (const auto& [arrayId, objectId] : library()->objectsOf(side(), m_propertyId))
            m_providers.push_back({uint32_t(arrayId), uint32_t(objectId)});
    }
    return int(m_providers.size());
}

QVariant InteractionPropertyProviderModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const InteractionPropertyProvider& provider = m_providers[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        // The ids are held unsigned and cast back here: a -1 stored as 4294967295 becomes -1
        // again.
        return interactionInputSourceText(m_propertyId, int32_t(provider.arrayId), int32_t(provider.objectId));
    case ProviderRole: return QVariant::fromValue(provider);
    default: return {};
    }
}

// --- InteractionPropertyInstanceModel ----------------------------------------------------------

InteractionPropertyInstanceModel::InteractionPropertyInstanceModel(const FlavourDefinition& edition, QObject* parent)
    : InteractionPropertyChoiceModel(parent), m_edition(edition)
{
    // m_edition is a reference, so the FlavourDefinition must outlive this model. No property is
    // chosen yet, so this first load yields no rows.
    reload();
}

void InteractionPropertyInstanceModel::setPropertyId(const QUuid& propertyId)
{
    m_propertyId = propertyId;
    reload();
}

void InteractionPropertyInstanceModel::setProvider(const InteractionPropertyProvider& provider)
{
    m_provider = provider;
    reload();
}

int InteractionPropertyInstanceModel::loadRows()
{
    m_keys.clear();
    // Until setProvider is called, m_provider is 0, 0 and the library is asked for the keys of
    // that pair.
    if (!m_propertyId.isNull())
        m_keys = library()->keysOf(side(), m_propertyId, int32_t(m_provider.arrayId), int32_t(m_provider.objectId));
    return int(m_keys.size());
}

QVariant InteractionPropertyInstanceModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const InteractionPropertyKey& key = m_keys[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole: return interactionOutputSummaryText(key, m_edition);
    case KeyRole: return QVariant::fromValue(key);
    default: return {};
    }
}

// --- InteractionBindingEditorModels ------------------------------------------------------------

InteractionBindingEditorModels::InteractionBindingEditorModels(const FlavourDefinition& edition, QObject* parent)
    : QObject(parent)
    , m_propertyModel(new InteractionPropertyModel(this))
    , m_providerModel(new InteractionPropertyProviderModel(this))
    , m_instanceModel(new InteractionPropertyInstanceModel(edition, this))
{
}

// The property and the provider stay chosen when the end changes, so the provider and instance
// lists then show what they give on the other side.
void InteractionBindingEditorModels::setAccessor(InteractionPropertyAccessor accessor)
{
    if (accessor == m_accessor)
        return;
    m_accessor = accessor;
    m_propertyModel->setAccessor(accessor);
    m_providerModel->setAccessor(accessor);
    m_instanceModel->setAccessor(accessor);
    emit accessorChanged(accessor);
}

void InteractionBindingEditorModels::setPropertyId(const QUuid& propertyId)
{
    if (propertyId == m_propertyId)
        return;
    m_propertyId = propertyId;
    m_providerModel->setPropertyId(propertyId);
    m_instanceModel->setPropertyId(propertyId);
    emit propertyIdChanged(propertyId);
}

void InteractionBindingEditorModels::setProvider(const InteractionPropertyProvider& provider)
{
    // Returning here is right even after a change of property. With provider {5, 2} kept from
    // property A, setPropertyId(B) has already loaded B's keys for {5, 2} into the instance list.
    if (provider == m_provider)
        return;
    m_provider = provider;
    m_instanceModel->setProvider(provider);
    // A provider has no signal of its own: listeners hear of it through propertyIdChanged, with
    // the property unchanged.
    emit propertyIdChanged(m_propertyId);
}

std::optional<InteractionPropertyProvider> InteractionBindingEditorModels::singleProvider() const
{
    // No rows and several rows both give nullopt, so the caller cannot tell an empty list from a
    // real choice.
    if (m_providerModel->rowCount() != 1)
        return std::nullopt;
    return m_providerModel->index(0, 0).data(InteractionPropertyProviderModel::ProviderRole).value<InteractionPropertyProvider>();
}

std::optional<InteractionPropertyKey> InteractionBindingEditorModels::singleInstance() const
{
    // The rows belong to the property and provider set last, so the answer is useful only once
    // both are chosen.
    if (m_instanceModel->rowCount() != 1)
        return std::nullopt;
    return m_instanceModel->index(0, 0).data(InteractionPropertyInstanceModel::KeyRole).value<InteractionPropertyKey>();
}
