#pragma once

#include "core/software_version.h"

namespace ScriptApi::Binding {
class Namespace;
}

// The network, TLS, e-mail, RDM and cloud classes of the IO-module API. Each registration
// takes the namespace of one API version and that version, and puts its class into the
// version namespace itself or into its "http", "net", "rdm" or "cloud" namespace; the
// members a version gained later are added only for that version and newer ones.
// The class "Stream" (of the IO-module services) must be registered in the same state
// first: sockets and HTTP replies carry its members, and their callbacks hand them over.
namespace IoMLuaApi {

// "Mailgun" and "Payload" in the version namespace.
void registerMailgun(ScriptApi::Binding::Namespace& versionNamespace, const SoftwareVersion& version);
void registerPayload(ScriptApi::Binding::Namespace& versionNamespace, const SoftwareVersion& version);
// "http.Response" with its error constants, and the functions of "http".
void registerResponse(ScriptApi::Binding::Namespace& versionNamespace, const SoftwareVersion& version);
void registerHttp(ScriptApi::Binding::Namespace& versionNamespace, const SoftwareVersion& version);
// The classes of "net".
void registerTcpSocket(ScriptApi::Binding::Namespace& versionNamespace, const SoftwareVersion& version);
void registerUdpSocket(ScriptApi::Binding::Namespace& versionNamespace, const SoftwareVersion& version);
void registerTcpServer(ScriptApi::Binding::Namespace& versionNamespace, const SoftwareVersion& version);
void registerSslSocket(ScriptApi::Binding::Namespace& versionNamespace, const SoftwareVersion& version);
void registerSslServer(ScriptApi::Binding::Namespace& versionNamespace, const SoftwareVersion& version);
void registerSslCertificate(ScriptApi::Binding::Namespace& versionNamespace, const SoftwareVersion& version);
void registerSslConfiguration(ScriptApi::Binding::Namespace& versionNamespace, const SoftwareVersion& version);
void registerSslEncoding(ScriptApi::Binding::Namespace& versionNamespace, const SoftwareVersion& version);
void registerSslKey(ScriptApi::Binding::Namespace& versionNamespace, const SoftwareVersion& version);
void registerIcmp(ScriptApi::Binding::Namespace& versionNamespace, const SoftwareVersion& version);
// The classes of "rdm", then its functions and constants ("registerRdm"). "UniverseKey"
// gains "universe" from 2.7.0.
void registerDeviceId(ScriptApi::Binding::Namespace& versionNamespace, const SoftwareVersion& version);
void registerDeviceInfo(ScriptApi::Binding::Namespace& versionNamespace, const SoftwareVersion& version);
void registerUniverseKey(ScriptApi::Binding::Namespace& versionNamespace, const SoftwareVersion& version);
void registerDiscoveryResponse(ScriptApi::Binding::Namespace& versionNamespace, const SoftwareVersion& version);
void registerRdmResponse(ScriptApi::Binding::Namespace& versionNamespace, const SoftwareVersion& version);
void registerRdm(ScriptApi::Binding::Namespace& versionNamespace, const SoftwareVersion& version);
// "cloud" with "connected".
void registerCloud(ScriptApi::Binding::Namespace& versionNamespace, const SoftwareVersion& version);

} // namespace IoMLuaApi
