#pragma once

#include "core/software_version.h"

namespace ScriptApi::Binding {
class Namespace;
}

// The network, TLS, e-mail and RDM classes of the IO-module API, registered into the
// namespace of one API version:
// - every version: "Payload", "Mailgun", "http" (request, get, del, delete, put, post and
//   the class "Response"), and in "net" "TcpSocket", "SslSocket", "UdpSocket",
//   "TcpServer" and "SslServer";
// - from 2.1.0: "SslCertificate", "SslKey", "SslConfiguration" and "SslEncoding" in "net";
// - from 2.2.1: the peer-verification constants and property of "SslSocket" and the
//   property "peer_verify_mode" of "SslConfiguration";
// - from 2.3.0: the namespace "rdm" with "DeviceId", "DeviceInfo", "UniverseKey",
//   "DiscoveryResponse", "Response", its functions and constants;
// - from 2.4.0: "ICMP" in "net", "local_certificate_chain" and "add_ca_certificate" of
//   "SslConfiguration".
// The classes "Stream" (of the IO-module services) must be registered in the same state:
// socket and reply callbacks hand their object over as one.
namespace IoMLuaApi {

void registerNetworkClasses(ScriptApi::Binding::Namespace& versionNamespace, const SoftwareVersion& version);

} // namespace IoMLuaApi
