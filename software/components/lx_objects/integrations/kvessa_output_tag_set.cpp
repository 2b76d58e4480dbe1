/*
 * Sets this tag-set kind's defaults and streams the TagSet part first, then its own value; read
 * and write must agree on that order.
 */
#include "integrations/kvessa_output_tag_set.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"

KVessaOutputTagSet::KVessaOutputTagSet()
{
    // Five minutes, in hundredths of a second.
    fadeTime = 30000;
    allowManualOverride = false;
    allowScheduleEdits = false;
}

void KVessaOutputTagSet::read(InStream& in)
{
    TagSet::read(in);
    in >> value;
}

void KVessaOutputTagSet::write(OutStream& out) const
{
    TagSet::write(out);
    out << value;
}
