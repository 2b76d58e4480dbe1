#include "output/open_period.h"

#include "stream/stream_containers.h"

void OpenPeriod::read(InStream& in)
{
    in >> startDay >> startTime >> endDay >> endTime >> eventId;
}

void OpenPeriod::write(OutStream& out) const
{
    out << startDay << startTime << endDay << endTime << eventId;
}

InStream& readOpenPeriods(InStream& in, std::vector<OpenPeriod>& periods)
{
    return in >> periods;
}

void writeOpenPeriods(OutStream& out, const std::vector<OpenPeriod>& periods)
{
    out << periods;
}
