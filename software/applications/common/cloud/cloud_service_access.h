#pragma once

#include <functional>

#include <QtCore/QByteArray>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QSslConfiguration;

// Where the application's remote-site requests may go and how they travel. Every request
// of the cloud client and the download of the portal list pass through here:
// - only https, with the client's own TLS configuration, whose peer verification stays on;
// - the service itself only at a host of the allow-list: the installation's configured
//   portal and API hosts and the two built-in portals. A host that a project file, the
//   downloaded portal list or a server's answer (a redirect) names is refused with a log
//   line, and nothing of the request (no password, code or token) leaves the program.
// GUI thread only, as the network managers that use it.
namespace Cloud {

// The deployment's service hosts, lower case, without empty ones.
QStringList allowedServiceHosts();
bool isAllowedServiceHost(const QString& host);

// The URL of the service's API domain: a bare host name means https; a domain given with
// a scheme keeps it (so that a plain-http address is seen and refused, not repaired).
QUrl serviceBaseUrl(const QString& apiDomain);

// The TLS configuration of every request made here: the system's by default. Setting one
// keeps peer verification on whatever the configuration says.
QSslConfiguration tlsConfiguration();
void setTlsConfiguration(const QSslConfiguration& configuration);

// A last change to every request just before it is sent, after the checks: tests send
// the service's host name to a loopback port with it. Returns the rewrite it replaces.
using RequestRewrite = std::function<void(QNetworkRequest&)>;
RequestRewrite setRequestRewrite(RequestRewrite rewrite);

// Gives a request that is not sent by sendRequest (the object-store uploads) the same TLS
// configuration and the same last change; the caller has checked where it goes.
void applyTransport(QNetworkRequest& request);

enum class HostCheck {
    // The remote-site service: https and a host of the allow-list, for the request and
    // for every redirect.
    ServiceHost,
    // Any https host; redirects only when they are no less safe.
    AnyHttpsHost,
};

// Sends the request with the given verb ("GET", "POST", ...) and body through the manager.
// A refused request sends nothing: its reply (a child of the manager) finishes with an
// error on the next turn of the event loop, as a failed transfer would.
QNetworkReply* sendRequest(QNetworkAccessManager& manager, const QByteArray& verb, QNetworkRequest request,
                           const QByteArray& body, HostCheck check);

} // namespace Cloud
