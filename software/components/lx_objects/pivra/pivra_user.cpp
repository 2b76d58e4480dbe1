#include "pivra/pivra_user.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"

namespace pivra_user_detail {

// Older streams held a text in the credential's place, which is not kept.
constexpr uint16_t kCredentialVersion = 189;

} // namespace pivra_user_detail

namespace Pivra {

void User::read(InStream& in)
{
    in >> name >> byteA >> byteB;
    if (in.version() >= pivra_user_detail::kCredentialVersion) {
        in >> credential;
    } else {
        QString dropped;
        in >> dropped;
        credential.clear();
    }
}

void User::write(OutStream& out) const
{
    out << name << quint8(byteA) << quint8(byteB) << credential;
}

} // namespace Pivra
