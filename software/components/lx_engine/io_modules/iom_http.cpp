/*
 * Turns a Lua request table into a network request, and manages the reply objects through which
 * scripts hear of progress, errors and completion. IoMHttp::request() validates the table, opens
 * the optional payload, and enters the new reply in a table of active replies that shares
 * ownership of it. Signals of the network reply set as the device run the Lua handlers; the
 * finished and error signals then take the reply out of that table through its removal callback. A
 * payload's open buffer marks it as in use, so it must be closed before another request can read
 * it. Handler references belong to a Lua state, so replies have to be released before that state
 * closes.
 */
#include "io_modules/iom_http.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>
#include <QtNetwork/QNetworkReply>

#include <lua.hpp>

#include "io_modules/iom_lua_objects.h"
#include "io_modules/iom_lua_services.h"
#include "io_modules/iom_lua_table_helpers.h"
#include "io_modules/iom_lua_utils.h"
#include "io_modules/iom_ssl.h"
#include "os/log_message.h"

namespace iom_http_detail {

using ScriptApi::Binding::LuaRef;

constexpr unsigned HTTP_LOG = 5;

// Keeps the reply alive while its handlers run: a handler may drop the last script
// reference, and the removal below may drop the table's.
template <class Push>
void callReplyHandler(IoMHttpReply& reply, const LuaRef& handler, const char* name, Push&& pushMore)
{
    // The lock fails when no shared_ptr owns the reply any more, for instance during its
    // destruction, and the handler is then skipped.
    const std::shared_ptr<IoMStream> held = reply.weak_from_this().lock();
    if (!held)
        return;
    IoMLuaUtils::callHandlerWithArguments(reply.luaState(), handler, QString::fromLatin1(name), [&](lua_State* L) {
        ScriptApi::Binding::pushObject(L, IoMShared<IoMHttpReply>{std::static_pointer_cast<IoMHttpReply>(held)});
        // The result is the number of arguments on the stack: the reply itself plus what pushMore
        // added. A progress handler gets 1 + 2 = 3.
        return 1 + pushMore(L);
    });
}

} // namespace iom_http_detail

using namespace iom_http_detail;

// --- Payload -------------------------------------------------------------------------------

void IoMPayload::clear()
{
    m_text.clear();
    m_bytes = LuaRef();
    m_bytesState = nullptr;
    // The buffer holds a copy of the old content, so it must go with it; otherwise buffer() would
    // keep returning the stale bytes.
    m_buffer.reset();
    m_type = STRING;
}

void IoMPayload::setText(const QString& text)
{
    clear();
    m_text = text;
}

void IoMPayload::setBytes(lua_State* L, int index)
{
    clear();
    // clear() has already run, so a value that is not a table leaves the payload as an empty
    // STRING rather than with its former content.
    if (lua_type(L, index) != LUA_TTABLE)
        return;
    m_bytes = LuaRef(L, index);
    m_bytesState = L;
    m_type = BYTE_TABLE;
}

QBuffer* IoMPayload::buffer()
{
    // The cached buffer is returned even if the script has since altered the byte table; only
    // setText() or setBytes() causes a rebuild.
    if (m_buffer)
        return m_buffer.get();
    QByteArray bytes;
    if (m_type == STRING) {
        bytes = m_text.toUtf8();
    } else if (m_bytesState) {
        lua_State* L = m_bytesState;
        m_bytes.push(L);
        try {
            // The conversion can throw, and the pushed table must leave the Lua stack on that path
            // too. m_buffer is still unset then, so the next call tries again.
            bytes = IoMLuaApi::bytesOfTable(L, -1);
        } catch (...) {
            lua_pop(L, 1);
            throw;
        }
        lua_pop(L, 1);
    }
    m_buffer = std::make_unique<QBuffer>();
    m_buffer->setData(bytes);
    return m_buffer.get();
}

void IoMPayload::closeBuffer()
{
    // Closing keeps the buffer and its data, so the next request can reopen it and read from the
    // start.
    if (m_buffer)
        m_buffer->close();
}

// --- Reply ---------------------------------------------------------------------------------

IoMHttpReply::IoMHttpReply(lua_State* L) : IoMStream(L)
{
}

IoMHttpReply::~IoMHttpReply()
{
    // The script may still share the payload. Closing it here frees it for another request even
    // when this reply never finished.
    if (m_payload)
        m_payload->closeBuffer();
    m_payload.reset();
    // The removal callback needs no call here: the active table shares ownership, so the
    // destructor cannot run while an entry for this reply remains there.
    m_removal = nullptr;
    finishedHandler = LuaRef();
    errorHandler = LuaRef();
    downloadProgressHandler = LuaRef();
    uploadProgressHandler = LuaRef();
    requestCallback = LuaRef();
    // Deletion is left to the event loop, because this destructor may be running inside a signal
    // of the same network reply.
    if (QNetworkReply* reply = networkReply())
        reply->deleteLater();
}

bool IoMHttpReply::usesState(lua_State* L) const
{
    // Every handler reference is made in the state that created the reply.
    return luaState() == L;
}

QNetworkReply* IoMHttpReply::networkReply() const
{
    // Gives null both when no device is set and when the device is of another type; the accessors
    // below rely on that for their defaults.
    return qobject_cast<QNetworkReply*>(device());
}

int32_t IoMHttpReply::statusCode() const
{
    const QNetworkReply* reply = networkReply();
    return reply ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
}

QString IoMHttpReply::statusMessage() const
{
    const QNetworkReply* reply = networkReply();
    return reply ? QString::fromUtf8(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray())
                 : QString();
}

int32_t IoMHttpReply::error() const
{
    const QNetworkReply* reply = networkReply();
    return reply ? int32_t(reply->error()) : 0;
}

void IoMHttpReply::connectDevice(QObject* device)
{
    auto* reply = qobject_cast<QNetworkReply*>(device);
    if (!reply)
        return;
    connect(reply, &QNetworkReply::finished, this, &IoMHttpReply::onFinished);
    // Passing this as the context object ends the connection when the reply is destroyed, so the
    // lambda cannot run with a dangling pointer.
    connect(reply, &QNetworkReply::errorOccurred, this, [this](QNetworkReply::NetworkError code) { onError(int(code)); });
    connect(reply, &QNetworkReply::downloadProgress, this, &IoMHttpReply::onDownloadProgress);
    connect(reply, &QNetworkReply::uploadProgress, this, &IoMHttpReply::onUploadProgress);
}

void IoMHttpReply::disconnectDevice(QObject* device)
{
    auto* reply = qobject_cast<QNetworkReply*>(device);
    if (!reply)
        return;
    disconnect(reply, &QNetworkReply::finished, this, nullptr);
    // A null slot removes every connection from this signal to the reply. The error signal depends
    // on that, since its lambda cannot be named here.
    disconnect(reply, &QNetworkReply::errorOccurred, this, nullptr);
    disconnect(reply, &QNetworkReply::downloadProgress, this, nullptr);
    disconnect(reply, &QNetworkReply::uploadProgress, this, nullptr);
}

// A failed request normally signals an error and then completion, and both paths end here. The
// flag is set before the call, so the second one does nothing. Callers must hold a reference,
// because m_removal may drop the table's and would otherwise be destroyed while it runs.
void IoMHttpReply::removeOnce()
{
    if (m_removed || !m_removal)
        return;
    m_removed = true;
    m_removal(this);
}

void IoMHttpReply::onFinished()
{
    const std::shared_ptr<IoMStream> held = weak_from_this().lock();
    if (!held)
        return;
    const auto none = [](lua_State*) { return 0; };
    callReplyHandler(*this, finishedHandler, "Response finished handler", none);
    callReplyHandler(*this, requestCallback, "Response callback", none);
    // Closed after both handlers, so inside them the payload still counts as in use, and request()
    // refuses it unless its content has been replaced.
    if (m_payload)
        m_payload->closeBuffer();
    removeOnce();
}

void IoMHttpReply::onError(int code)
{
    const std::shared_ptr<IoMStream> held = weak_from_this().lock();
    if (!held)
        return;
    callReplyHandler(*this, errorHandler, "Response error handler", [code](lua_State* L) {
        ScriptApi::Binding::pushInteger(L, code);
        return 1;
    });
    removeOnce();
}

void IoMHttpReply::onDownloadProgress(qint64 received, qint64 total)
{
    // Qt passes a total of -1 when the size is not known, and the handler receives it unchanged.
    callReplyHandler(*this, downloadProgressHandler, "Response download progress handler", [&](lua_State* L) {
        ScriptApi::Binding::pushInteger(L, received);
        ScriptApi::Binding::pushInteger(L, total);
        return 2;
    });
}

void IoMHttpReply::onUploadProgress(qint64 sent, qint64 total)
{
    callReplyHandler(*this, uploadProgressHandler, "Response upload progress handler", [&](lua_State* L) {
        ScriptApi::Binding::pushInteger(L, sent);
        ScriptApi::Binding::pushInteger(L, total);
        return 2;
    });
}

// --- Service -------------------------------------------------------------------------------

IoMHttp::IoMHttp() : m_active(std::make_shared<ReplyTable>())
{
}

IoMHttp::~IoMHttp()
{
    // Replies a script still holds outlive the service; their removal must find nothing.
    ReplyTable replies;
    replies.swap(*m_active);
}

IoMHttp::Request IoMHttp::buildRequest(lua_State* L, int index, const QString& prefix)
{
    // Later pushes would shift a relative index. With three values on the stack, -1 becomes 3 and
    // still means the request table after lua_getfield() has pushed a fourth.
    index = lua_absindex(L, index);
    Request result;
    const auto fail = [&](const QString& text) {
        const QByteArray line = (prefix + text).toUtf8();
        // The text can contain script input, so it goes through "%s" and percent signs in it are
        // not read as format directives.
        logMessage(HTTP_LOG, 2, "%s", line.constData());
        result.ok = false;
        return result;
    };

    const LuaRef table(L, index);
    const QVariantMap map = IoMLuaUtils::createPropertyMap(
        L, table, IoMLuaUtils::NUMBER_VALUES | IoMLuaUtils::STRING_VALUES | IoMLuaUtils::TABLE_VALUES, prefix, true);

    QUrl url;
    const auto host = map.find(QStringLiteral("hostname"));
    if (host == map.end())
        return fail(QStringLiteral("No host specified for HTTP request"));
    url.setHost(host->toString());

    const auto protocol = map.find(QStringLiteral("protocol"));
    if (protocol == map.end()) {
        url.setScheme(QStringLiteral("http"));
    } else {
        static const QRegularExpression letters(QStringLiteral("^[A-Za-z]+$"));
        const QString text = protocol->toString();
        // Letters only: "HTTPS" passes and is lowered to "https", while "h2" is refused for its
        // digit.
        if (!letters.match(text).hasMatch())
            return fail(QStringLiteral("Invalid protocol: ") + text);
        url.setScheme(text.toLower());
    }
    if (const auto path = map.find(QStringLiteral("path")); path != map.end())
        url.setPath(path->toString());
    if (const auto query = map.find(QStringLiteral("query")); query != map.end())
        url.setQuery(query->toString());
    if (const auto port = map.find(QStringLiteral("port")); port != map.end())
        url.setPort(port->toInt());
    // Checked after all parts are set, since validity depends on their combination: beside a host,
    // the path "index.html" makes the url invalid, while "/index.html" is accepted.
    if (!url.isValid())
        return fail(QStringLiteral("Invalid url: ") + url.toString());
    result.request.setUrl(url);

    const auto method = map.find(QStringLiteral("method"));
    result.method = method == map.end() ? QByteArray("GET") : method->toString().toUtf8();

    // A headers value that did not convert to a map is skipped without failing the request.
    if (const auto headers = map.find(QStringLiteral("headers"));
        headers != map.end() && headers->typeId() == QMetaType::QVariantMap) {
        const QVariantMap entries = headers->toMap();
        for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry)
            result.request.setRawHeader(entry.key().toUtf8(), entry.value().toString().toUtf8());
    }

    if (lua_type(L, index) == LUA_TTABLE) {
        // The configuration is a bound object rather than a number, string or table, so it is read
        // from the Lua table directly instead of from the map.
        lua_getfield(L, index, "ssl_configuration");
        if (!lua_isnil(L, -1)) {
            using ConfigurationValue = IoMShared<IoMNetSslConfiguration>;
            const auto* configuration = ScriptApi::Binding::toObject<ConfigurationValue>(L, -1);
            if (!configuration) {
                // The type name is taken before the pop, while the value is still on the stack.
                // Unlike the refusals above, a wrong type here raises a script error.
                const std::string found = ScriptApi::Binding::typeName(L, -1);
                lua_pop(L, 1);
                throw ScriptApi::Binding::ScriptError("ssl_configuration: SslConfiguration expected, got " + found);
            }
            result.request.setSslConfiguration(configuration->object->configuration());
        }
        lua_pop(L, 1);
    }
    result.ok = true;
    return result;
}

std::shared_ptr<IoMHttpReply> IoMHttp::request(lua_State* L, int requestIndex, std::shared_ptr<IoMPayload> payload,
                                               const LuaRef& callback)
{
    static const QString prefix = QStringLiteral("IO module HTTP request: ");
    const Request built = buildRequest(L, requestIndex, prefix);
    if (!built.ok)
        return nullptr;
    auto reply = std::make_shared<IoMHttpReply>(L);
    if (payload) {
        // A buffer still open belongs to an earlier request that has not finished.
        QBuffer* buffer = payload->buffer();
        if (buffer->isOpen() || !buffer->open(QIODevice::ReadOnly)) {
            const QByteArray line = (prefix + QStringLiteral("Failed to read the payload (this shouldn't happen)\n")).toUtf8();
            logMessage(HTTP_LOG, 1, "%s", line.constData());
            return nullptr;
        }
        // Handed over only once this request has opened the buffer. Given earlier, a refused
        // reply's destructor would close the buffer that another request is still reading.
        reply->setPayload(std::move(payload));
    }
    reply->requestCallback = callback;
    // A weak pointer avoids an ownership cycle from table to reply to callback and back, and lets
    // a reply that outlives the service find the table gone.
    const std::weak_ptr<ReplyTable> table = m_active;
    reply->setRemovalCallback([table](IoMHttpReply* done) {
        if (const std::shared_ptr<ReplyTable> replies = table.lock()) {
            // The entry goes after the erase, so the reply is not destroyed inside it.
            const auto found = replies->find(done);
            if (found == replies->end())
                return;
            const std::shared_ptr<IoMHttpReply> keep = found->second;
            replies->erase(found);
        }
    });
    (*m_active)[reply.get()] = reply;
    return reply;
}

void IoMHttp::releaseRepliesOfState(lua_State* L)
{
    std::vector<std::shared_ptr<IoMHttpReply>> released;
    for (auto entry = m_active->begin(); entry != m_active->end();) {
        if (entry->second->usesState(L)) {
            // Moving the pointer out first delays destruction until the loop is over, so no
            // reply's destructor runs while the table is being walked. A reply the script still
            // holds survives, and its later removal finds no entry.
            released.push_back(std::move(entry->second));
            entry = m_active->erase(entry);
        } else {
            ++entry;
        }
    }
    // The replies go here, after the table no longer holds them.
}
