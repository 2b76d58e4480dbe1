/*
 * Holds one interaction binding in memory while the helper's pages fill it in, then hands it over
 * as a single undo command. startCreate or startEdit opens an edit, the setters change m_binding
 * and signal it, and commit or cancel ends it by way of reset. m_bindingId decides between
 * creating and replacing. A key change refreshes the filter, so that transformModel offers what
 * fits the current value types. Transform parameters are edited on a clone in m_pendingTransform,
 * which reaches the binding only through applyPendingTransform.
 */
#include "helpers/configure_interactions/interaction_binding_editor.h"

#include <utility>
#include <vector>

#include <QtCore/QCoreApplication>

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "commands/interaction_binding_commands.h"
#include "interactions/interaction_property_registry.h"
#include "interactions/interaction_transform_library.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "models/interaction_summary_texts.h"
#include "models/interaction_transform_library_models.h"

namespace interaction_binding_editor_detail {

const std::vector<InteractionTransformLibrary::Entry>& libraryEntries(const InteractionTransformLibrary* library)
{
    // Static because the function returns a reference: a local vector would be gone before the
    // model's constructor could read it.
    static const std::vector<InteractionTransformLibrary::Entry> none;
    return library ? library->entries() : none;
}

// Null is a kind of its own; otherwise the kind's descriptor names it.
const InteractionTransformKind* kindOf(const InteractionTransformDefinition* definition)
{
    return definition ? &definition->kind() : nullptr;
}

} // namespace interaction_binding_editor_detail

InteractionBindingEditor::InteractionBindingEditor(const HelperContext<>& context,
                                                   const InteractionTransformLibrary* library)
    : m_context(context)
{
    using namespace interaction_binding_editor_detail;
    m_libraryModel = new InteractionTransformLibraryModel(libraryEntries(library), this);
    m_transformModel = new InteractionTransformLibrarySortFilterModel(this);
    m_transformModel->setSourceModel(m_libraryModel);
}

InteractionBindingEditor::~InteractionBindingEditor() = default;

// Checks for room and announces the edit, but leaves the fields alone. The editor must be reset
// beforehand: an id left over from startEdit would make commit replace that binding. With a
// capacity of 100, a count of 99 passes and 100 gives the error.
void InteractionBindingEditor::startCreate()
{
    const int32_t capacity = Archive::arrayCapacity(InteractionBinding::ARRAY_ID);
    if (Archive::objectCount(InteractionBinding::ARRAY_ID) >= capacity) {
        emit error(tr("The maximum number of interactions have already been created."));
        return;
    }
    emit editStarted();
}

void InteractionBindingEditor::startEdit(Archive::ObjectId id)
{
    const auto stored = Archive::get<InteractionBinding>(id);
    if (!stored)
        return;
    // The id is set before setBinding, whose signals make listeners read the editor. An unknown id
    // has already returned, without a signal and with the current edit untouched.
    m_bindingId = id;
    setBinding(*stored);
    emit editStarted();
}

void InteractionBindingEditor::setBinding(const InteractionBinding& binding)
{
    m_pendingTransform.reset();
    // Keys first, transform last: a key setter drops the transform when its key is not valid, so
    // the reverse order could lose the one just taken.
    m_binding.setSourceKey(binding.sourceKey());
    m_binding.setTargetKey(binding.targetKey());
    m_binding.setTransform(binding.transform());
    // The filter is updated before the signals because listeners count the rows of transformModel.
    updateTransformFilter();
    emit sourceChanged();
    emit transformChanged();
    emit sinkChanged();
}

void InteractionBindingEditor::setSource(const InteractionPropertyKey& key)
{
    setKey(End::Source, key);
}

void InteractionBindingEditor::setSink(const InteractionPropertyKey& key)
{
    setKey(End::Sink, key);
}

void InteractionBindingEditor::setKey(End end, const InteractionPropertyKey& key)
{
    const InteractionPropertyKey& current = end == End::Source ? m_binding.sourceKey() : m_binding.targetKey();
    if (key == current)
        return;
    // A transform fits one pair of ends: another end, even of the same value type, means
    // choosing the transform again. The key setter already drops it for a key that is not
    // valid; its listeners hear of that too.
    const bool hadTransform = bool(m_binding.transform());
    if (end == End::Source)
        m_binding.setSourceKey(key);
    else
        m_binding.setTargetKey(key);
    m_modified = true;
    if (hadTransform) {
        m_binding.setTransform(nullptr);
        emit transformChanged();
    }
    updateTransformFilter();
    if (end == End::Source)
        emit sourceChanged();
    else
        emit sinkChanged();
}

void InteractionBindingEditor::setTransform(std::unique_ptr<InteractionTransformDefinition> definition)
{
    using interaction_binding_editor_detail::kindOf;
    // Compares descriptor addresses, so definitions of one kind count as equal whatever their
    // parameters. Null against null also ends here, without a signal or the modified flag.
    if (kindOf(definition.get()) == kindOf(m_binding.transform().get()))
        return;
    std::shared_ptr<InteractionTransformDefinition> shared(std::move(definition));
    // Defaults are applied while the definition is still outside the binding, before
    // transformChanged is sent.
    if (shared)
        applyDaliSceneDefaults(m_binding, shared);
    m_binding.setTransform(std::move(shared));
    m_modified = true;
    emit transformChanged();
}

void InteractionBindingEditor::beginTransformEdit()
{
    // The flow only opens the properties page for a binding with a transform.
    m_pendingTransform = m_binding.transform() ? m_binding.transform()->cloneDefinition() : nullptr;
}

void InteractionBindingEditor::applyPendingTransform()
{
    if (!m_pendingTransform)
        return;
    // The exchange leaves m_pendingTransform null, so a second call does nothing. The flag and the
    // signal follow even when the clone was not altered.
    m_binding.setTransform(std::exchange(m_pendingTransform, nullptr));
    m_modified = true;
    emit transformChanged();
}

void InteractionBindingEditor::discardPendingTransform()
{
    m_pendingTransform.reset();
}

bool InteractionBindingEditor::commit()
{
    // A binding committed as it is stored changes nothing: no step that the helper's Finish
    // would keep and its Cancel would ask to discard.
    if (m_bindingId != Archive::INVALID_OBJECT) {
        const auto stored = Archive::get<InteractionBinding>(m_bindingId);
        if (stored && *stored == m_binding) {
            reset();
            return true;
        }
    }
    StackableCommand* command = nullptr;
    if (m_bindingId == Archive::INVALID_OBJECT)
        command = new CreateInteractionBindingCommand(m_binding, m_context.editing());
    else
        command = new ReplaceInteractionBindingCommand(int32_t(m_bindingId), m_binding, m_context.editing());
    UndoManager* undo = m_context.undoManager();
    // Until push is called the command belongs to this function, hence the delete when there is no
    // undo manager.
    if (!undo) {
        delete command;
        return false;
    }
    // A refused push leaves the binding, the id and the modified flag in place, so the edit can go
    // on.
    if (!undo->push(command))
        return false;
    reset();
    return true;
}

void InteractionBindingEditor::cancel()
{
    reset();
}

void InteractionBindingEditor::reset()
{
    // The signals of setBinding go out before the id and the flag are cleared: a listener that
    // depends on bindingId has to wait for the next editStarted.
    setBinding(InteractionBinding());
    m_bindingId = Archive::INVALID_OBJECT;
    m_modified = false;
    m_transformModel->setValueTypes(InteractionValueUnknown, InteractionValueUnknown);
}

bool InteractionBindingEditor::isValid() const
{
    // validate returns a set of problem bits, hence the comparison with zero.
    return m_binding.validate() == 0;
}

QString InteractionBindingEditor::sourceText() const
{
    return interactionSummaryText(m_binding.sourceKey(), m_context.flavour());
}

QString InteractionBindingEditor::sinkText() const
{
    return interactionSummaryText(m_binding.targetKey(), m_context.flavour());
}

int InteractionBindingEditor::sourceValueType() const
{
    return InteractionPropertyRegistry::valueType(m_binding.sourceKey().propertyId);
}

int InteractionBindingEditor::sinkValueType() const
{
    return InteractionPropertyRegistry::valueType(m_binding.targetKey().propertyId);
}

void InteractionBindingEditor::updateTransformFilter()
{
    m_transformModel->setValueTypes(InteractionValueType(sourceValueType()), InteractionValueType(sinkValueType()));
}
