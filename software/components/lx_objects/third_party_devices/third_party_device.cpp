/*
 * Streams a third-party device as framed key, link id, serial numbers and framed configuration, an
 * order that read and write must share, and looks up or stores serial numbers by replication.
 */
#include "third_party_devices/third_party_device.h"

#include "stream/stream_containers.h"

void ThirdPartyDevice::read(InStream& in)
{
    Archive::readFramed(in, m_key);
    in >> m_linkId;
    in >> m_serialNumbers;
    Archive::readFramed(in, m_config);
}

void ThirdPartyDevice::write(OutStream& out) const
{
    Archive::writeFramed(out, m_key);
    out << m_linkId;
    out << m_serialNumbers;
    Archive::writeFramed(out, m_config);
}

QString ThirdPartyDevice::serialNumber(uint32_t replicationId) const
{
    // A lookup with find adds no entry; an unknown replication gives a null string.
    const auto it = m_serialNumbers.find(replicationId);
    return it == m_serialNumbers.end() ? QString() : it->second;
}

void ThirdPartyDevice::setSerialNumber(const QString& serial, uint32_t replicationId)
{
    m_serialNumbers[replicationId] = serial;
}
