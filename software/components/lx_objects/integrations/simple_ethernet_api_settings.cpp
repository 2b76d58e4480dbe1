#include "integrations/simple_ethernet_api_settings.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"

namespace simple_ethernet_api_detail {

// Versions whose writers could leave a port unset (0); such ports read as the default.
bool mayHoldUnsetPorts(uint16_t version)
{
    return version < 553 || (version >= 580 && version <= 609);
}

} // namespace simple_ethernet_api_detail

void SimpleEthernetApiSettings::read(InStream& in)
{
    in >> enabled >> listenPort >> sendFeedback >> feedbackAddress >> feedbackPort;
    if (simple_ethernet_api_detail::mayHoldUnsetPorts(in.version())) {
        if (listenPort == 0)
            listenPort = DEFAULT_PORT;
        if (feedbackPort == 0)
            feedbackPort = DEFAULT_PORT;
    }
}

void SimpleEthernetApiSettings::write(OutStream& out) const
{
    out << enabled << quint16(listenPort) << sendFeedback << quint32(feedbackAddress) << quint16(feedbackPort);
}
