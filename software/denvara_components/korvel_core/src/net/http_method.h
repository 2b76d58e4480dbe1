#pragma once

#include <QtCore/QByteArray>

// The method of a request as the signers see it. The numbers are fixed: a signer writes
// "UNHANDLED" for any value outside the list.
enum class HttpMethod : int {
    Options = 0,
    Get = 1,
    Head = 2,
    Post = 3,
    Put = 4,
    Delete = 5,
    Trace = 6,
    Connect = 7,
};

// The verb of a canonical request: "GET", "PUT", ..., "UNHANDLED" for an unknown value.
QByteArray httpMethodVerb(HttpMethod method);
