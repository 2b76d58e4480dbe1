/*
 * Builds the id's text: manufacturer 0x12, device 0xab and sub-device 3 give "0012:000000ab:3".
 */
#include "output/rdm_device_id.h"

namespace Rdm {

QString DeviceId::toString() const
{
    QString text = QString::asprintf("%04x:%08x", unsigned(manufacturer), unsigned(deviceId));
    if (subDevice != 0)
        text += QString::asprintf(":%d", int(subDevice));
    return text;
}

} // namespace Rdm
