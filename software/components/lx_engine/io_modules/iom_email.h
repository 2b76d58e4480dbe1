#pragma once

#include <string>

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include "script/binding/lua_binding.h"

class QAuthenticator;
class QNetworkAccessManager;
class QNetworkReply;
struct lua_State;

// The client of the e-mail service's HTTP API: the messages address of a domain, the
// answer to the service's authentication challenge, and two status signals for every
// finished reply. It composes and posts nothing itself.
//
// The service's host is a setting ("IoModules/MailServiceHost"), never built in; the key
// comes from the caller and is kept in memory only, never logged. Credentials go only to
// the configured host and only over TLS: a challenge from any other address, or over
// plain HTTP, is left unanswered and the request fails with its authentication error.
class Mailgun : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* SERVICE_HOST_SETTING = "IoModules/MailServiceHost";

    Mailgun(const QString& domain, const QString& apiKey, QObject* parent = nullptr);
    ~Mailgun() override;

    // The configured host: setServiceHost's value when one was given, else the setting;
    // empty when neither names one.
    static QString serviceHost();
    // Stands in for the setting (empty: the setting holds again).
    static void setServiceHost(const QString& host);

    // "https://<host>/v3/<domain>/messages", the domain kept within its one path segment;
    // empty without a configured host.
    const QUrl& messagesUrl() const { return m_messagesUrl; }
    QNetworkAccessManager* networkManager() const { return m_manager; }

    // The "message" text of a JSON object reply, else the reply's error string.
    static QString replyMessage(QNetworkReply* reply);

signals:
    void mailStatus(bool ok);
    void mailStatus(uint statusCode, std::string message);

private:
    void onFinished(QNetworkReply* reply);
    void onAuthenticationRequired(QNetworkReply* reply, QAuthenticator* authenticator);

    QNetworkAccessManager* m_manager;
    QUrl m_messagesUrl;
    QString m_apiKey;
};

// The e-mail object of IO-module scripts. It sends nothing in this application: the
// client it would use is made and discarded at once, and the reply handler is kept but
// never called.
class IoMMailgun : public QObject
{
public:
    IoMMailgun(lua_State* L, const QString& domain, const QString& apiKey);
    ~IoMMailgun() override;

    lua_State* luaState() const { return m_state; }
    void sendMail(const QString&, const QString&, const QString&, const QString&) {}

    ScriptApi::Binding::LuaRef replyHandler;

private:
    lua_State* m_state;
    QPointer<Mailgun> m_client;
};
