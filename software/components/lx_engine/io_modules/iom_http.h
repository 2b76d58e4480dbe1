#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtNetwork/QNetworkRequest>

#include "io_modules/iom_stream.h"
#include "script/binding/lua_binding.h"

class QNetworkReply;
struct lua_State;

// The body of an HTTP request: a text or a table of bytes. Its buffer is built from the
// content when a request first reads it and stays until the content changes, so a
// payload still open for one request cannot be read by another.
class IoMPayload
{
public:
    enum Type : uint8_t
    {
        STRING = 0,
        BYTE_TABLE = 1,
    };

    Type type() const { return m_type; }
    const QString& text() const { return m_text; }
    // Each setter drops the content and the buffer first.
    void setText(const QString& text);
    // A table becomes the content (BYTE_TABLE); any other value leaves an empty text.
    void setBytes(lua_State* L, int index);
    const ScriptApi::Binding::LuaRef& bytes() const { return m_bytes; }
    // Built on demand: the UTF-8 text, or the table's bytes (see IoMLuaApi::bytesOfTable).
    QBuffer* buffer();
    // Closes the buffer when there is one, so that the payload can serve the next request.
    void closeBuffer();

private:
    void clear();

    Type m_type = STRING;
    std::unique_ptr<QBuffer> m_buffer;
    QString m_text;
    ScriptApi::Binding::LuaRef m_bytes;
    lua_State* m_bytesState = nullptr;
};

// One HTTP reply: a stream over the network reply set as its device (none in this
// application, where requests are built and never sent), with the script's handlers.
class IoMHttpReply : public IoMStream
{
public:
    explicit IoMHttpReply(lua_State* L);
    ~IoMHttpReply() override;

    ScriptApi::Binding::LuaRef finishedHandler;
    ScriptApi::Binding::LuaRef errorHandler;
    ScriptApi::Binding::LuaRef downloadProgressHandler;
    ScriptApi::Binding::LuaRef uploadProgressHandler;
    ScriptApi::Binding::LuaRef requestCallback;

    void setRemovalCallback(std::function<void(IoMHttpReply*)> callback) { m_removal = std::move(callback); }
    void setPayload(std::shared_ptr<IoMPayload> payload) { m_payload = std::move(payload); }
    // Whether one of the handlers lives in the state L.
    bool usesState(lua_State* L) const;

    // 0, empty, 0 and no headers without a network reply.
    int32_t statusCode() const;
    QString statusMessage() const;
    int32_t error() const;
    QNetworkReply* networkReply() const;

protected:
    void connectDevice(QObject* device) override;
    void disconnectDevice(QObject* device) override;

private:
    void onFinished();
    void onError(int code);
    void onDownloadProgress(qint64 received, qint64 total);
    void onUploadProgress(qint64 sent, qint64 total);
    void removeOnce();

    std::function<void(IoMHttpReply*)> m_removal;
    bool m_removed = false;
    std::shared_ptr<IoMPayload> m_payload;
};

// The HTTP service of one runtime state: turns request tables into network requests and
// keeps the replies in flight. In this application nothing is transmitted.
class IoMHttp
{
public:
    struct Request
    {
        QNetworkRequest request;
        QByteArray method;
        bool ok = false;
    };

    IoMHttp();
    ~IoMHttp();

    // The reply, or null when the request table is refused or the payload cannot be
    // read. The table at requestIndex of L is read; a payload and callback are optional.
    std::shared_ptr<IoMHttpReply> request(lua_State* L, int requestIndex, std::shared_ptr<IoMPayload> payload,
                                          const ScriptApi::Binding::LuaRef& callback);
    // Validates and converts the table at index; problems are logged after prefix.
    static Request buildRequest(lua_State* L, int index, const QString& prefix);
    // Drops the replies whose handlers live in L (a module's state about to close).
    void releaseRepliesOfState(lua_State* L);
    size_t activeReplyCount() const { return m_active->size(); }

private:
    using ReplyTable = std::unordered_map<IoMHttpReply*, std::shared_ptr<IoMHttpReply>>;
    std::shared_ptr<ReplyTable> m_active;
};
