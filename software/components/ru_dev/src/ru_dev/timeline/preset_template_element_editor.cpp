/*
 * Keeps a prepared template instance per selected element and turns panel edits into changes of
 * those elements' values. Selection and timeline changes come in through the hooks, which prune
 * m_tracked and then let refresh() fill it again and work out the preset number the selection
 * shares. Reads go through the tracked instances to the timeline's current values, while edits go
 * through modify() to the element editor. The m_applying flag spans modify() and selection
 * changes, so that instances already tracked are not prepared again then.
 */
#include "ru_dev/timeline/preset_template_element_editor.h"

#include <iterator>

#include <QtGui/QAction>

#include "programming/timeline.h"
#include "programming/timeline_el.h"
#include "ru_dev/presets/preset_library.h"
#include "ru_dev/timeline/timeline_el_editor.h"
#include "ru_dev/timeline/timeline_row_model.h"

namespace PresetTemplates {

namespace {

// The selected ids whose elements the shown timeline holds, ascending.
template <class F>
void forEachSelected(const TimelineElEditor& editor, F&& f)
{
    const auto& timeline = editor.rowModel()->timeline();
    const bitvector& selection = editor.selection();
    // The timeline is asked about each selected id first, because the selection may still hold an
    // element that the timeline has lost.
    for (size_t id = selection.find_first(); id != bitvector::npos; id = selection.find_next(id))
        if (timeline && timeline->hasElement(uint32_t(id)))
            f(unsigned(id), timeline->elementData(uint32_t(id)));
}

} // namespace

ElementEditor::ElementEditor(const Library& library, TimelineElEditor& editor) : m_library(library), m_editor(editor)
{
    // Both actions stay hidden until updateActionsVisibility() finds that a timeline is shown.
    resetAction()->setVisible(false);
    randomiseAction()->setVisible(false);
}

ElementEditor::~ElementEditor() = default;

bool ElementEditor::isPresetTemplateAllowed(PresetTemplateId, const FixOrGroupKey&) const
{
    return true;
}

bool ElementEditor::acceptsPresetTemplate(PresetTemplateId, const TimelineEl&) const
{
    return false;
}

int ElementEditor::presetTemplateKind(PresetTemplateId id) const
{
    const Library::index_t index = m_library.indexOf(id);
    return index < 0 ? -1 : m_library.factory(size_t(index)).kind();
}

QUuid ElementEditor::presetTemplateUuid(PresetTemplateId id) const
{
    const Library::index_t index = m_library.indexOf(id);
    return index < 0 ? QUuid() : m_library.id(size_t(index));
}

// --- Tracking -------------------------------------------------------------------------

void ElementEditor::track(unsigned id, const TimelineEl& element)
{
    const auto found = m_tracked.find(id);
    // An element already tracked keeps its instance. It is prepared again just when the change
    // came from elsewhere, such as an undo, because its value may then differ from what the
    // instance was prepared with.
    if (found != m_tracked.end()) {
        // The controller's own change needs no second preparation.
        if (!m_applying && found->second.instance)
            found->second.instance->prepare(element.value);
        return;
    }
    Tracked tracked{element.value.templateNumber, nullptr};
    // A template reads only values of its own kind; a stale number gets no instance.
    if (presetTemplateKind(tracked.number) == element.kind())
        tracked.instance = m_library.createPresetTemplate(tracked.number);
    if (tracked.instance)
        tracked.instance->prepare(element.value);
    m_tracked.emplace(id, std::move(tracked));
}

// Works out the preset number to show and tracks the selected elements that are not tracked yet.
// Elements with templates 12, 12 and 12 give 12. With 12, 15 and 12 the second clears the number
// and the third cannot bring it back. An empty selection gives NO_TEMPLATE_ID.
void ElementEditor::refresh()
{
    bool first = true;
    PresetTemplateId common = NO_TEMPLATE_ID;
    forEachSelected(m_editor, [&](unsigned id, const TimelineEl& element) {
        if (first)
            common = element.value.templateNumber;
        else if (common != element.value.templateNumber)
            common = NO_TEMPLATE_ID;
        first = false;
        track(id, element);
    });
    setCurrentPresetTemplateId(common);
    emit propertyValuesChanged();
}

void ElementEditor::onSelectionChanged()
{
    // Deselected elements are dropped before refresh(), which adds entries but removes none.
    // Otherwise firstInstance() could answer for an element that is no longer selected.
    for (auto it = m_tracked.begin(); it != m_tracked.end();)
        it = m_editor.isSelected(it->first) ? std::next(it) : m_tracked.erase(it);
    // The values of elements that stay selected did not change, so track() is kept from preparing
    // them again. Newly selected elements are prepared regardless of the flag.
    m_applying = true;
    refresh();
    m_applying = false;
    enableActions();
}

void ElementEditor::onElementsChanged(const bitvector& changed)
{
    const auto& timeline = m_editor.rowModel()->timeline();
    bool touched = false;
    for (auto it = m_tracked.begin(); it != m_tracked.end();) {
        const unsigned id = it->first;
        // The test comes before the erase below, so an element that loses its entry here still
        // counts as touched and gets a new one in refresh(). The size check covers a bit vector
        // shorter than the id.
        touched = touched || (id < changed.size() && changed.test(id));
        const bool stillThere = timeline && timeline->hasElement(id);
        // An instance belongs to one template number, so an element whose number changed, for
        // example by undo, loses its entry and refresh() creates a fitting one. In a "Set Preset"
        // step the number in the entry is updated along with the element, which lets the new
        // instance survive this check.
        if (!stillThere || timeline->elementData(id).value.templateNumber != it->second.number)
            it = m_tracked.erase(it);
        else
            ++it;
    }
    if (touched)
        refresh();
}

void ElementEditor::updateActionsVisibility()
{
    const bool shown = m_editor.timelineId() != -1;
    resetAction()->setVisible(shown);
    randomiseAction()->setVisible(shown);
}

// --- Reading --------------------------------------------------------------------------

AbstractPresetTemplate* ElementEditor::firstInstance(unsigned* elementId) const
{
    if (m_tracked.empty())
        return nullptr;
    if (elementId)
        *elementId = m_tracked.begin()->first;
    // The map is ordered by id, so its first entry is the lowest selected element. The result is
    // null when that element has no instance, even if later ones have.
    return m_tracked.begin()->second.instance.get();
}

PropertyDescriptions ElementEditor::properties() const
{
    // A mixed selection has no common template, so it offers no properties although its elements
    // do have instances.
    if (presetTemplateId() == NO_TEMPLATE_ID)
        return {};
    const AbstractPresetTemplate* instance = firstInstance();
    return instance ? instance->properties() : PropertyDescriptions();
}

QVariant ElementEditor::value(const PropertyKey& key) const
{
    // The value shown is that of the lowest tracked element. An invalid QVariant means that there
    // is nothing to read.
    unsigned id = 0;
    const AbstractPresetTemplate* instance = firstInstance(&id);
    const auto& timeline = m_editor.rowModel()->timeline();
    if (!instance || !timeline || !timeline->hasElement(id))
        return QVariant();
    return instance->value(timeline->elementData(id).value, key);
}

std::vector<QVariant> ElementEditor::values(const PropertyKey& key) const
{
    std::vector<QVariant> read;
    const auto& timeline = m_editor.rowModel()->timeline();
    if (!timeline)
        return read;
    for (const auto& [id, tracked] : m_tracked) {
        // Elements without an instance are skipped, so the result can be shorter than the
        // selection and its positions do not map to element ids.
        if (tracked.instance && timeline->hasElement(id))
            read.push_back(tracked.instance->value(timeline->elementData(id).value, key));
    }
    return read;
}

// --- Changes --------------------------------------------------------------------------

void ElementEditor::modify(const QString& text, int mergeKey,
                           const std::function<void(unsigned, TimelineEl&)>& change)
{
    // The flag must be cleared on the exception path too. If it stayed set, later changes from
    // outside would no longer prepare the instances.
    m_applying = true;
    try {
        m_editor.modifyElements(text, change, mergeKey);
    } catch (...) {
        m_applying = false;
        throw;
    }
    m_applying = false;
}

void ElementEditor::setValue(const PropertyKey& key, const QVariant& variant)
{
    // The merge key comes from the property, so successive changes of one property, as from
    // dragging a slider, can become one undo step.
    modify(propertyStepText(key.type), int(key.merged()), [&](unsigned id, TimelineEl& element) {
        const auto found = m_tracked.find(id);
        if (found != m_tracked.end() && found->second.instance)
            found->second.instance->setValue(element.value, key, variant);
    });
}

void ElementEditor::setPresetTemplateId(PresetTemplateId id)
{
    if (id == NO_TEMPLATE_ID)
        return;
    // What a single element held is offered again when it returns to its template; nothing
    // is remembered for several elements.
    unsigned selectedCount = 0;
    const ParameterValue* single = nullptr;
    forEachSelected(m_editor, [&](unsigned, const TimelineEl& element) {
        ++selectedCount;
        single = &element.value;
    });
    // The old value has to be remembered before modify() overwrites it. It is filed under the
    // template it belonged to, not under the new one.
    if (selectedCount == 1)
        rememberValue(single->templateNumber, *single);
    modify(tr("Set Preset"), -1, [&](unsigned elementId, TimelineEl& element) {
        if (!acceptsPresetTemplate(id, element))
            return;
        Tracked& tracked = m_tracked[elementId];
        // The instance is replaced before the value, because setDefaults() below has to run on the
        // new template's instance. An element that already uses the template keeps its instance.
        if (element.value.templateNumber != id) {
            tracked.instance = m_library.createPresetTemplate(id);
            tracked.number = id;
        }
        if (const auto remembered = rememberedValue(id))
            element.value = *remembered;
        else if (tracked.instance)
            tracked.instance->setDefaults(element.value);
    });
}

void ElementEditor::randomise()
{
    // Merge key -1 keeps each press a separate undo step, so one unwanted result can be undone
    // without losing the one before it.
    modify(tr("Randomise Preset Parameters"), -1, [&](unsigned id, TimelineEl& element) {
        const auto found = m_tracked.find(id);
        if (found != m_tracked.end() && found->second.instance)
            found->second.instance->randomise(element.value);
    });
}

void ElementEditor::resetToDefaults()
{
    modify(tr("Reset Preset to Defaults"), -1, [&](unsigned id, TimelineEl& element) {
        const auto found = m_tracked.find(id);
        if (found != m_tracked.end() && found->second.instance)
            found->second.instance->setDefaults(element.value);
    });
}

} // namespace PresetTemplates
