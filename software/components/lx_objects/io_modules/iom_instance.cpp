/*
 * Writes a placed module instance in one current layout and reads that layout as well as two older
 * ones, chosen by the stream's version.
 */
#include "io_modules/iom_instance.h"

#include "stream/stream_containers.h"

namespace iom_instance_detail {

constexpr uint16_t SELECTOR_FROM = 142;
constexpr uint16_t FRAMED_ID_FROM = 300;

} // namespace iom_instance_detail

void IoMInstance::read(InStream& in)
{
    using namespace iom_instance_detail;
    const uint16_t version = in.version();
    in >> moduleId;
    // An older stream has no selector, so controllerSelector keeps the value it had, which is -4
    // in a new object.
    if (version >= SELECTOR_FROM) {
        quint32 selector = 0;
        in >> selector;
        controllerSelector = int32_t(selector);
    }
    in >> properties;
    if (version >= FRAMED_ID_FROM) {
        readFramedUserObjectId(in, id);
    } else {
        QString name;
        quint16 number = 0;
        in >> name >> number;
        id = UserObjectId(number, name);
    }
}

void IoMInstance::write(OutStream& out) const
{
    out << moduleId << quint32(controllerSelector) << properties;
    writeFramedUserObjectId(out, id);
}
