#include "output/fixture_tool_tip_options_state.h"

#include "stream/stream_containers.h"

void FixtureToolTipOptionsState::read(InStream& in)
{
    in >> flag >> textKeys;
    // Codes are added to those already held; a load starts from a new object, so there
    // they replace them.
    std::set<uint8_t> codes;
    in >> codes;
    itemCodes.insert(codes.begin(), codes.end());
}

void FixtureToolTipOptionsState::write(OutStream& out) const
{
    out << flag << textKeys << itemCodes;
}
