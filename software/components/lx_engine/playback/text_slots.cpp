/*
 * Holds the current value of each text slot and passes changes on to the text buffers that show
 * it. registerProject fills the slots and buffers from the project and records in each slot the
 * keys of its buffers. setTextSlotValue later follows these keys, and ignores names that were
 * never registered. Both registries are used under globalValueMutex, which is locked again further
 * down the same calls and so has to be recursive.
 */
#include "playback/text_slots.h"

#include <mutex>

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "output/pixel_matrix.h"
#include "playback/global_value_mutex.h"
#include "playback/text_buffer.h"
#include "programming/timeline.h"
#include "programming/timeline_el.h"
#include "project/text_slot_values.h"

namespace text_slots_detail {

// Any update mode other than these two renders a changed slot at once.
constexpr int32_t kSlotUpdateAfterPass = 1;
constexpr int32_t kSlotUpdateFixed = 2;
constexpr int32_t kStaticMode = 4;

} // namespace text_slots_detail

using namespace text_slots_detail;

std::map<QString, TextSlot>& textSlots()
{
    static std::map<QString, TextSlot>* registry = new std::map<QString, TextSlot>; // lives until exit
    return *registry;
}

void setTextSlotValue(const QString& name, const QString& text)
{
    std::lock_guard lock(globalValueMutex());
    auto found = textSlots().find(name);
    if (found == textSlots().end())
        return;
    TextSlot& slot = found->second;
    // Stored before the loop, because recacheText reads the slot back through textSlotValue and
    // would otherwise compose the old text.
    slot.text = text;
    slot.changed = true;
    std::map<uint32_t, TextBuffer>& buffers = textBuffers();
    for (uint32_t key : slot.bufferKeys) {
        auto buffer = buffers.find(key);
        if (buffer == buffers.end())
            continue;
        TextBuffer& b = buffer->second;
        const int32_t policy = b.settings.slotUpdateMode;
        // The buffer keeps the text it shows; the new value appears only when something else
        // recaches it.
        if (policy == kSlotUpdateFixed)
            continue;
        // A moving, non-continuous text is only marked and keeps its bitmap until recacheText is
        // called, which clears the mark. A static or continuous text is rendered at once even in
        // this mode.
        if (policy == kSlotUpdateAfterPass && b.settings.scrollDirection != kStaticMode && !b.settings.continuous)
            b.pending = true;
        else
            b.recacheText();
    }
}

bool textSlotValue(const QString& name, QString& text)
{
    // The value is copied out under the lock. For an unknown name `text` is left untouched.
    std::lock_guard lock(globalValueMutex());
    auto found = textSlots().find(name);
    if (found == textSlots().end())
        return false;
    text = found->second.text;
    return true;
}

bool textSlotExists(const QString& name)
{
    std::lock_guard lock(globalValueMutex());
    return textSlots().count(name) != 0;
}

namespace TextGenerator {

void onTextSlotValuesChange(const TextSlotValues& before, const TextSlotValues& after)
{
    const std::map<QString, QString>& a = before.slotValues;
    const std::map<QString, QString>& b = after.slotValues;
    if (a == b)
        return;
    // Both maps are sorted by name, so one parallel walk finds every difference. From {a:1, b:2}
    // to {b:3, c:4}, a is set to an empty text, b to 3 and c to 4. A removed slot stays
    // registered.
    auto i = a.begin();
    auto j = b.begin();
    while (i != a.end() || j != b.end()) {
        if (j == b.end() || (i != a.end() && i->first < j->first)) {
            setTextSlotValue(i->first, QString());
            ++i;
        } else if (i == a.end() || j->first < i->first) {
            setTextSlotValue(j->first, j->second);
            ++j;
        } else {
            if (i->second != j->second)
                setTextSlotValue(j->first, j->second);
            ++i;
            ++j;
        }
    }
}

void registerProject()
{
    std::lock_guard lock(globalValueMutex());
    std::map<QString, TextSlot>& slotRegistry = textSlots();
    if (Archive::findArray(TextSlotValues::ARRAY_ID)) {
        if (const auto stored = Archive::get<TextSlotValues>(TextSlotValues::OBJECT_ID)) {
            for (const auto& [name, text] : stored->slotValues) {
                TextSlot& slot = slotRegistry[name];
                slot.text = text;
                slot.changed = true;
            }
        }
    }
    // The slots are filled first, so that the fields of the texts below can be linked to them.
    if (!Archive::findArray(Timeline::ARRAY_ID))
        return;
    std::vector<uint32_t> registered;
    auto it = Archive::iterate<Timeline>();
    while (it.advance()) {
        const Timeline& timeline = *it;
        const auto timelineId = static_cast<int32_t>(it.current().objectId());
        timeline.forEachElementByStart([&](uint32_t elementId) {
            const TimelineEl& element = timeline.elementData(elementId);
            const auto* text = element.value.record<DynamicTextParameters>();
            if (!text || text->dynamicTextId == Timeline::NO_DYNAMIC_TEXT)
                return;
            const uint32_t key = textBufferKey(timelineId, text->dynamicTextId);
            // Elements of one timeline with the same dynamicTextId share a buffer, and the one
            // visited last determines its contents.
            TextBuffer& buffer = textBuffers()[key];
            buffer.name = text->dynamicText.text;
            buffer.parts = text->dynamicText.parts;
            buffer.settings = text->textProperties;
            // Cleared first, so that an element without a matrix doesn't keep an earlier size.
            buffer.surfaceWidth = buffer.surfaceHeight = 0;
            const int32_t matrixId = element.singleTargetId();
            if (matrixId >= 0 && Archive::findArray(PixelMatrix::ARRAY_ID)) {
                if (const auto matrix = Archive::get<PixelMatrix>(static_cast<Archive::ObjectId>(matrixId))) {
                    // A negative size becomes 0; cast directly, -1 would turn into 65535.
                    buffer.surfaceWidth = static_cast<uint16_t>(std::max(matrix->size().width(), 0));
                    buffer.surfaceHeight = static_cast<uint16_t>(std::max(matrix->size().height(), 0));
                }
            }
            for (const DynamicTextPart& part : buffer.parts) {
                auto slot = slotRegistry.find(part.text);
                // The kind has to be checked too, since a literal may happen to read like a slot
                // name.
                if (part.kind == DynamicTextPart::FIELD && slot != slotRegistry.end())
                    slot->second.bufferKeys.insert(key);
            }
            registered.push_back(key);
        });
    }
    for (uint32_t key : registered) {
        TextBuffer& buffer = textBuffers()[key];
        buffer.recacheText();
        // recacheText updates the shift only when the line count changes. The settings or the
        // surface may be new here, and a first text of one line matches the initial count of 1, so
        // it is computed explicitly, after lineCount is known.
        buffer.updateVerticalShift();
    }
}

} // namespace TextGenerator
