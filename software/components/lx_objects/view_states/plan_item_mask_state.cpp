#include "view_states/plan_item_mask_state.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/stream_tags.h"

void PlanItemMaskState::read(InStream& in)
{
    maskedItems.clear();
    in.openTag(StreamTag::Set);
    const quint32 count = in.readCount(4);
    for (quint32 i = 0; i < count; ++i) {
        quint32 item = 0;
        in >> item;
        maskedItems.insert(item);
    }
    in.closeTag(StreamTag::Set);
}

void PlanItemMaskState::write(OutStream& out) const
{
    out.openTag(StreamTag::Set, true);
    out << quint32(maskedItems.size());
    for (uint32_t item : maskedItems)
        out << quint32(item);
    out.closeTag(StreamTag::Set);
}
