#include "view_states/pivra_view_states.h"

#include "stream/stream_containers.h"

namespace Pivra {

void ProjectViewState::read(InStream& in)
{
    in >> entries >> current >> flag;
}

void ProjectViewState::write(OutStream& out) const
{
    out << entries << current << flag;
}

void ScheduleViewState::read(InStream& in)
{
    Archive::readFramed(in, location);
}

void ScheduleViewState::write(OutStream& out) const
{
    Archive::writeFramed(out, location);
}

} // namespace Pivra
