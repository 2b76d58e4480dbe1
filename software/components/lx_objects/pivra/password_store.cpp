#include "pivra/password_store.h"

#include <QtCore/QDebug>

#include "stream/stream_containers.h"

namespace pivra_password_store_detail {

constexpr uint16_t kUserNameVersion = 367;
// The only user name of the devices whose credentials were stored before kUserNameVersion.
constexpr const char* kLegacyUserName = "admin";

} // namespace pivra_password_store_detail

namespace Pivra {

void DeviceCredentials::read(InStream& in)
{
    in >> userName >> password;
}

void DeviceCredentials::write(OutStream& out) const
{
    out << userName << password;
}

QDebug operator<<(QDebug debug, const DeviceCredentials& credentials)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "DeviceCredentials(" << credentials.userName << ", password hidden)";
    return debug;
}

void PasswordStore::read(InStream& in)
{
    using namespace pivra_password_store_detail;
    if (in.version() >= kUserNameVersion) {
        in >> credentials;
        return;
    }
    in.openTag(StreamTag::Map);
    credentials.clear();
    // A framed key and a password.
    quint32 count = in.readCount(2 + 4);
    for (quint32 i = 0; i < count; ++i) {
        NodeKey key;
        Archive::readFramed(in, key);
        DeviceCredentials entry;
        entry.userName = QString::fromLatin1(kLegacyUserName);
        in >> entry.password;
        credentials.insert_or_assign(std::move(key), std::move(entry));
    }
    in.closeTag(StreamTag::Map);
}

void PasswordStore::write(OutStream& out) const
{
    out << credentials;
}

} // namespace Pivra
