#include "integrations/mqtt_integration_settings.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"

namespace mqtt_integration_detail {

constexpr uint16_t kValidateCertificatesVersion = 787;

} // namespace mqtt_integration_detail

void MqttIntegrationSettings::read(InStream& in)
{
    in >> enabled >> brokerAddress >> brokerPort >> useTls;
    if (in.version() >= mqtt_integration_detail::kValidateCertificatesVersion)
        in >> validateCertificates;
    else
        validateCertificates = false;
    in >> username >> password >> topicRoot;
}

void MqttIntegrationSettings::write(OutStream& out) const
{
    out << enabled << brokerAddress << quint16(brokerPort) << useTls << validateCertificates << username << password
        << topicRoot;
}
