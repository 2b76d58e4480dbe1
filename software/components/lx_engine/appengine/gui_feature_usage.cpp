/*
 * Keeps two reference counts per GUI feature in the GuiFeatureUsage record, one for features in
 * use and one for noted features. The add, release, note and unnote functions go through count(),
 * which picks the map by member pointer and edits the record. The queries only ask whether a
 * feature has an entry, so an entry must vanish when its last use is released.
 */
#include "appengine/usage_tracker.h"

namespace UsageTracker {
namespace gui_feature_counting {

using Counts = std::map<int32_t, int32_t> GuiFeatureUsageMembers::*;

// Going down from 2 leaves 1, and going down from 1 erases the entry instead of storing 0.
// Releasing a feature that has no entry changes nothing.
void changeCount(std::map<int32_t, int32_t>& counts, int32_t feature, bool up)
{
    if (up) {
        ++counts[feature];
        return;
    }
    const auto it = counts.find(feature);
    if (it == counts.end())
        return;
    if (it->second < 2)
        counts.erase(it);
    else
        --it->second;
}

// Counts in the caller's context, or in one of its own that it commits; an archive
// error in its own context is dropped with that context.
void count(Counts member, int32_t feature, bool up)
{
    const auto change = [&] {
        auto record = editRecord<GuiFeatureUsage>();
        changeCount((*record).*member, feature, up);
    };
    // In an open context nothing is committed here, so the count is kept or dropped with the
    // caller's other changes, and an archive error reaches the caller.
    if (Archive::isEditing(Archive::CURRENT_DATABASE)) {
        change();
        return;
    }
    try {
        Archive::EditContext context(Archive::CURRENT_DATABASE);
        change();
        context.commit();
    } catch (const Archive::archive_exception&) {
        // The context's destructor has aborted whatever it held.
    }
}

bool hasCount(Counts member, int32_t feature)
{
    const auto record = currentRecord<GuiFeatureUsage>();
    return record && ((*record).*member).contains(feature);
}

} // namespace gui_feature_counting

void addGuiFeatureUse(int32_t feature)
{
    gui_feature_counting::count(&GuiFeatureUsageMembers::inUseCounts, feature, true);
}

void releaseGuiFeatureUse(int32_t feature)
{
    gui_feature_counting::count(&GuiFeatureUsageMembers::inUseCounts, feature, false);
}

void noteGuiFeature(int32_t feature)
{
    gui_feature_counting::count(&GuiFeatureUsageMembers::notedCounts, feature, true);
}

void unnoteGuiFeature(int32_t feature)
{
    gui_feature_counting::count(&GuiFeatureUsageMembers::notedCounts, feature, false);
}

// Callers must test for -1, not for zero, because 0 is a valid feature.
int32_t protocolGuiFeature(int32_t protocol)
{
    switch (protocol) {
    case 2: return 0;   // Velloc
    case 4: return 1;   // Art-Net
    case 8: return 2;   // KiNET
    case 16: return 3;  // sACN
    case 32: return 24; // DVI/DisplayPort
    case 64: return 4;  // KUV DMX
    case 128:
    case 256: return 36; // WYK
    default: return -1;
    }
}

void addProtocolFeatureUse(int32_t protocol)
{
    const int32_t feature = protocolGuiFeature(protocol);
    if (feature != -1)
        addGuiFeatureUse(feature);
}

bool isGuiFeatureInUse(int32_t feature)
{
    return gui_feature_counting::hasCount(&GuiFeatureUsageMembers::inUseCounts, feature);
}

bool isGuiFeatureNoted(int32_t feature)
{
    return gui_feature_counting::hasCount(&GuiFeatureUsageMembers::notedCounts, feature);
}

} // namespace UsageTracker
