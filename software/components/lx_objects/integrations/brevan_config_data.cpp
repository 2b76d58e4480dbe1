/*
 * Streams the pairing data, with fields that older streams lack reset to their defaults.
 */
#include "integrations/brevan_config_data.h"

#include "stream/stream_containers.h"

namespace brevan_config_detail {

constexpr uint16_t kPairedIdentityVersion = 354;
constexpr uint16_t kEnabledVersion = 786;

} // namespace brevan_config_detail

void BrevanConfigData::read(InStream& in)
{
    // Reset first, so that an object read a second time from an older stream does not keep its
    // former flag; pairedIdentity is cleared for the same reason.
    enabled = false;
    if (in.version() >= brevan_config_detail::kEnabledVersion)
        in >> enabled;
    in >> pairingData >> clientCredentials;
    pairedIdentity.clear();
    if (in.version() >= brevan_config_detail::kPairedIdentityVersion)
        in >> pairedIdentity;
    in >> linksA >> linksB >> linksC;
}

void BrevanConfigData::write(OutStream& out) const
{
    out << enabled << pairingData << clientCredentials << pairedIdentity << linksA << linksB << linksC;
}
