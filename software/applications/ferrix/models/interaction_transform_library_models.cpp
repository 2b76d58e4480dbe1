/*
 * Feeds a transform picker: a flat list model exposes the library entries by role, and a proxy on
 * top filters them by value type and sorts them by name. The two meet only in the type roles,
 * which the proxy reads back through interactionValueTypeFromVariant. applyDaliSceneDefaults
 * stands apart from the models and adjusts a definition once it has been chosen.
 */
#include "models/interaction_transform_library_models.h"

#include <mutex>

#include "interactions/interaction_binding.h"
#include "interactions/interaction_transform_definition.h"

namespace {

// The sixteen scenes a DALI device stores.
constexpr std::size_t DALI_SCENE_COUNT = 16;

// Both model constructors call this; the once flag keeps it to a single registration however many
// models are built.
void registerInteractionValueType()
{
    static std::once_flag registered;
    std::call_once(registered, [] { qRegisterMetaType<InteractionValueType>("InteractionValueType"); });
}

} // namespace

InteractionValueType interactionValueTypeFromVariant(const QVariant& value)
{
    const QMetaType target = QMetaType::fromType<InteractionValueType>();
    if (value.metaType() == target)
        return value.value<InteractionValueType>();
    // convert works in place and changes the variant's type even when it fails, so it gets a copy
    // and its return value decides, not what is left in the variant.
    QVariant converted = value;
    if (!converted.isValid() || !converted.convert(target))
        return InteractionValueUnknown;
    return converted.value<InteractionValueType>();
}

// Keeps a reference to the vector, not a copy, so the entries must outlive the model. No row
// signals are sent either, so they must not change while a view is attached.
InteractionTransformLibraryModel::InteractionTransformLibraryModel(
    const std::vector<InteractionTransformLibrary::Entry>& entries, QObject* parent)
    : QAbstractListModel(parent)
    , m_entries(entries)
{
    registerInteractionValueType();
}

int InteractionTransformLibraryModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row of this flat list and has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

QVariant InteractionTransformLibraryModel::data(const QModelIndex& index, int role) const
{
    // Rejects indexes of other models and rows out of range, which keeps the subscript below
    // within the vector.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const InteractionTransformLibrary::Entry& entry = m_entries[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return entry.factory->name();
    case EntryRole:
        // The row here is the source row, so the number stays a position in the library when read
        // through the sorted proxy: entry 5 shown in the proxy's first row still gives 5.
        return QVariant::fromValue(static_cast<quint64>(index.row()));
    case InputTypeRole:
        return QVariant::fromValue(static_cast<InteractionValueType>(entry.inputType));
    case OutputTypeRole:
        return QVariant::fromValue(static_cast<InteractionValueType>(entry.outputType));
    case DescriptionRole:
        return entry.factory->description();
    default:
        return {};
    }
}

InteractionTransformLibrarySortFilterModel::InteractionTransformLibrarySortFilterModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    registerInteractionValueType();
    setDynamicSortFilter(true);
    // There is no source model yet; the proxy remembers column and order and applies them once one
    // is set.
    sort(0, Qt::AscendingOrder);
}

void InteractionTransformLibrarySortFilterModel::setValueTypes(InteractionValueType input, InteractionValueType output)
{
    if (input == m_input && output == m_output)
        return;
    m_input = input;
    m_output = output;
    invalidateFilter();
}

bool InteractionTransformLibrarySortFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QAbstractItemModel* source = sourceModel();
    const QModelIndex row = source->index(sourceRow, 0, sourceParent);
    const InteractionValueType input =
        interactionValueTypeFromVariant(source->data(row, InteractionTransformLibraryModel::InputTypeRole));
    const InteractionValueType output =
        interactionValueTypeFromVariant(source->data(row, InteractionTransformLibraryModel::OutputTypeRole));
    // InteractionValueAny is a wildcard for the input only. An entry whose output is
    // InteractionValueAny passes just when m_output is that same value.
    return (input == m_input || input == InteractionValueAny) && output == m_output;
}

void applyDaliSceneDefaults(const InteractionBinding& binding,
                            const std::shared_ptr<InteractionTransformDefinition>& definition)
{
    if (!definition)
        return;
    const QUuid& daliScene = LombaIntegration::daliScenePropertyId;
    if (binding.sourceKey().propertyId == daliScene) {
        // Tag lookups are scene lookups of their own class.
        if (auto* lookup = dynamic_cast<SceneLookupTransformDefinition*>(definition.get()))
            lookup->resize(DALI_SCENE_COUNT);
    }
    // Tested independently of the source, so a binding with the scene property at both ends is
    // fitted whichever of the two classes its definition has.
    if (binding.targetKey().propertyId == daliScene) {
        if (auto* numbers = dynamic_cast<SceneNumberTransformDefinition*>(definition.get()))
            numbers->setRange(0, static_cast<int32_t>(DALI_SCENE_COUNT) - 1);
    }
}
