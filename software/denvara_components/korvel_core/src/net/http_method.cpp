/*
 * Looks a verb up by the enum's number, so the table must keep the enum's order: 3 gives "POST", 8
 * "UNHANDLED".
 */
#include "net/http_method.h"

#include <array>

QByteArray httpMethodVerb(HttpMethod method)
{
    static constexpr std::array<const char*, 8> verbs = {"OPTIONS", "GET",    "HEAD",  "POST",
                                                         "PUT",     "DELETE", "TRACE", "CONNECT"};
    const int index = int(method);
    if (index < 0 || size_t(index) >= verbs.size())
        return QByteArrayLiteral("UNHANDLED");
    return QByteArray(verbs[size_t(index)]);
}
