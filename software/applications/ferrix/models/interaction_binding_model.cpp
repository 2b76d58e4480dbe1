/*
 * Lists the interaction bindings and keeps, beside the base class's rows, a map from binding id to
 * its problem flags and their text. populate() and revalidate() fill the map through
 * validateEntry(), and objectData() serves the two validation roles from it. Methods that may
 * report an error change read hasBindingErrors() before touching the map and compare it
 * afterwards, once the rows are settled. Row announcements pass through announceRows(), which
 * expects ascending row numbers.
 */
#include "models/interaction_binding_model.h"

#include <algorithm>
#include <set>

#include "archive/change_signal.h"
#include "archive/typed_access.h"
#include "interactions/interaction_binding.h"
#include "models/interaction_summary_texts.h"

namespace interaction_binding_model_detail {

constexpr Archive::ArrayId BINDING_ARRAY = 53;

} // namespace interaction_binding_model_detail

namespace ZelvoItemModels {

InteractionBindings::InteractionBindings(const FlavourDefinition& edition, const ObjectListServices& services)
    : ZelvoObjectListModel(interaction_binding_model_detail::BINDING_ARRAY, services)
    , m_edition(edition)
{
}

QString InteractionBindings::displayText(Archive::ObjectId bindingId, const FlavourDefinition& edition)
{
    return interactionDescriptionText(bindingId, edition);
}

bool InteractionBindings::hasBindingErrors() const
{
    // Worked out from the map at each call, so there is no separate flag to keep in step.
    return std::any_of(m_validation.begin(), m_validation.end(),
                       [](const auto& entry) { return entry.second.problems != 0; });
}

const InteractionBindings::Validation* InteractionBindings::validation(Archive::ObjectId bindingId) const
{
    const auto found = m_validation.find(bindingId);
    return found == m_validation.end() ? nullptr : &found->second;
}

// The return value compares the flags only. A new entry starts with no problems, so a sound
// binding seen for the first time gives false.
bool InteractionBindings::validateEntry(Archive::ObjectId bindingId)
{
    Validation& entry = m_validation[bindingId];
    const auto binding = Archive::get<InteractionBinding>(bindingId);
    const int missing = int(InteractionBinding::NoInput | InteractionBinding::NoOutput);
    // A binding that can't be fetched counts as lacking both its input and its output.
    const int problems = binding ? binding->validate() : missing;
    if (problems == entry.problems)
        return false;
    // The text is made only when the flags change. After a language change the flags are the same,
    // which is why updateDescriptions() renews the texts itself.
    entry.problems = problems;
    entry.text = problems == 0 ? QString() : interactionValidationText(uint32_t(problems));
    return true;
}

void InteractionBindings::emitWhenErrorsChanged(bool hadErrors)
{
    if (hasBindingErrors() != hadErrors)
        emit bindingErrorsChanged();
}

void InteractionBindings::populate()
{
    // Has to be read before the map is cleared, or the change could not be noticed.
    const bool hadErrors = hasBindingErrors();
    beginResetModel();
    clearEntries();
    m_validation.clear();
    auto it = Archive::iterate<InteractionBinding>();
    while (it.advance()) {
        const Archive::ObjectId id = it.current().objectId();
        // An id gets one row even if it is met again.
        if (rowOfObject(id) < 0)
            appendEntry({id, displayText(id, m_edition), it.current()});
        // Done inside the reset, so that views reading the rows at endResetModel() find the
        // validation in place.
        validateEntry(id);
    }
    endResetModel();
    emitWhenErrorsChanged(hadErrors);
}

void InteractionBindings::rebuild()
{
    const bool hadErrors = hasBindingErrors();
    beginResetModel();
    clearEntries();
    m_validation.clear();
    endResetModel();
    // With the map now empty, this signals exactly when there were errors before.
    emitWhenErrorsChanged(hadErrors);
}

void InteractionBindings::onInteractionBindingArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    const bool hadErrors = hasBindingErrors();
    // The rows must be updated first, since revalidate() walks the rows as they stand.
    applyArrayChange(signal, [this](Archive::ObjectId id) { return displayText(id, m_edition); });
    // The modified rows were announced whole already.
    std::set<Archive::ObjectId> announced;
    // Only objects present both before and after count as modified. Added ones need no mention
    // here: they have no earlier entry, so revalidate() does not announce them.
    for (const Archive::ArrayObjectChange& object : signal.changeSet()) {
        if (object.oldObject.hasObject() && object.newObject.hasObject())
            announced.insert(object.objectId);
    }
    revalidate(announced);
    emitWhenErrorsChanged(hadErrors);
}

void InteractionBindings::updateValidation()
{
    revalidate({});
}

void InteractionBindings::revalidate(const std::set<Archive::ObjectId>& announced)
{
    // Emptied first, so that entries of bindings that are gone do not linger.
    std::map<Archive::ObjectId, Validation> before;
    before.swap(m_validation);
    std::vector<int> changed;
    for (int row = 0; row < rowCount(); ++row) {
        const Archive::ObjectId id = entryAt(row)->id;
        // The result is of no use here, because each entry starts out empty; the comparison with
        // the earlier entry below decides instead.
        validateEntry(id);
        const auto old = before.find(id);
        const Validation& now = m_validation[id];
        // A row whose soundness changed because another object changed is shown anew.
        if (old != before.end() && !announced.count(id) &&
            (old->second.problems != now.problems || old->second.text != now.text))
            changed.push_back(row);
    }
    announceRows(changed, {ValidRole, ValidationTextRole});
}

void InteractionBindings::refreshDescriptions()
{
    std::vector<int> changed;
    for (int row = 0; row < rowCount(); ++row) {
        if (setEntryName(row, displayText(entryAt(row)->id, m_edition)))
            changed.push_back(row);
    }
    announceRows(changed, {Qt::DisplayRole});
}

void InteractionBindings::updateDescriptions()
{
    std::vector<int> changed;
    for (int row = 0; row < rowCount(); ++row) {
        const Archive::ObjectId id = entryAt(row)->id;
        bool rowChanged = setEntryName(row, displayText(id, m_edition));
        const auto found = m_validation.find(id);
        // Sound bindings have an empty text, which no language changes.
        if (found != m_validation.end() && found->second.problems != 0) {
            const QString text = interactionValidationText(uint32_t(found->second.problems));
            if (text != found->second.text) {
                found->second.text = text;
                rowChanged = true;
            }
        }
        if (rowChanged)
            changed.push_back(row);
    }
    announceRows(changed, {Qt::DisplayRole, ValidationTextRole});
}

// Rows 2, 3, 4 and 7 give two signals, 2 to 4 and 7 to 7. Unsorted rows would still be announced,
// but in more pieces; an empty list emits nothing.
void InteractionBindings::announceRows(const std::vector<int>& rows, const QList<int>& roles)
{
    // Runs of adjacent rows as one announcement each.
    size_t i = 0;
    while (i < rows.size()) {
        size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        emit dataChanged(index(rows[i], 0), index(rows[j], 0), roles);
        i = j + 1;
    }
}

QVariant InteractionBindings::objectData(const ObjectEntry& entry, int role) const
{
    if (role != ValidRole && role != ValidationTextRole)
        return {};
    const Validation* found = validation(entry.id);
    // A row without an entry gives an invalid QVariant, which is distinct from false for a broken
    // binding.
    if (!found)
        return {};
    if (role == ValidRole)
        return found->problems == 0;
    return found->text;
}

} // namespace ZelvoItemModels
