#pragma once

#include <cstdint>
#include <map>
#include <set>

#include <QString>

class TextSlotValues;

// A named, project-wide text that text buffers show. Guarded by globalValueMutex.
struct TextSlot
{
    QString text;
    // Set by every assignment.
    bool changed = false;
    // The text buffers whose parts name the slot.
    std::set<uint32_t> bufferKeys;
};

// The slot registry, ordered by name (case-sensitive, code unit by code unit). Guarded by
// globalValueMutex; entries live until the program ends.
std::map<QString, TextSlot>& textSlots();

// Assigns the text of an existing slot and brings the text buffers that show it up to
// date by their update policy; a name without a slot is ignored. Any thread.
void setTextSlotValue(const QString& name, const QString& text);
// Copies the slot's text; false, leaving text unchanged, when there is no such slot.
bool textSlotValue(const QString& name, QString& text);
bool textSlotExists(const QString& name);

namespace TextGenerator {

// Applies an edit of the stored slot values: every name whose text changed, appeared or
// went (which gets the empty text) is assigned; nothing when both hold the same.
void onTextSlotValuesChange(const TextSlotValues& before, const TextSlotValues& after);

// The registration of a project: a slot for every stored slot value (with its text), and
// a text buffer for every text element of the timelines, entered into the key sets of the
// slots that its parts name, then rendered. Slots and buffers of earlier projects stay.
void registerProject();

} // namespace TextGenerator
