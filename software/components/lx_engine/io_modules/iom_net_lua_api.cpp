/*
 * Builds the Lua classes and functions for sockets, servers, TLS, HTTP, mail, ICMP, RDM and the
 * cloud query inside the namespace of one API version. Control enters through the register
 * functions at the end; registerIn opens the inner namespace and runs one class function, which
 * may leave out members newer than the version. Most objects reach scripts as shared handles
 * (IoMShared), while device ids, universe keys and device infos are pushed as values. The argument
 * helpers throw C++ exceptions, so the functions that read arguments do their work inside
 * guardedCall. Methods ending in "_async" finish their work and call back before they return.
 */
#include "io_modules/iom_net_lua_api.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <QtCore/QVariantMap>
#include <QtNetwork/QNetworkReply>

#include <lua.hpp>

#include "io_modules/io_modules_api.h"
#include "io_modules/iom_email.h"
#include "io_modules/iom_http.h"
#include "io_modules/iom_icmp.h"
#include "io_modules/iom_lua_class_helpers.h"
#include "io_modules/iom_lua_objects.h"
#include "io_modules/iom_lua_services.h"
#include "io_modules/iom_lua_table_helpers.h"
#include "io_modules/iom_lua_utils.h"
#include "io_modules/iom_net.h"
#include "io_modules/iom_rdm.h"
#include "io_modules/iom_ssl.h"
#include "io_modules/script_api_constants.h"
#include "script/binding/lua_binding.h"
#include "script/script_api/script_device_id.h"
#include "script/script_api/script_universes.h"

namespace IoMLuaApi {

namespace iom_net_lua_api_detail {

using namespace ScriptApi::Binding;
using namespace IoMLuaApi::Bind;

// The first versions whose scripts see the members guarded by these constants. A 2.2.0 namespace
// has no peer_verify_mode on SslConfiguration or SslSocket, a 2.2.1 namespace has it on both.
constexpr SoftwareVersion PEER_VERIFY_VERSION{2, 2, 1};
constexpr SoftwareVersion CERTIFICATE_CHAIN_VERSION{2, 4, 0};
constexpr SoftwareVersion UNIVERSE_LOOKUP_VERSION{2, 7, 0};

using PayloadValue = IoMShared<IoMPayload>;
using ReplyValue = IoMShared<IoMHttpReply>;
using MailgunValue = IoMShared<IoMMailgun>;
using TcpValue = IoMShared<IoMNetTcpSocket>;
using SslSocketValue = IoMShared<IoMNetSslSocket>;
using UdpValue = IoMShared<IoMNetUdpSocket>;
using ServerValue = IoMShared<IoMNetServer>;
using SslServerValue = IoMShared<IoMNetSslServer>;
using IcmpValue = IoMShared<IoMNetIcmp>;
using CertificateValue = IoMShared<IoMNetSslCertificate>;
using KeyValue = IoMShared<IoMNetSslKey>;
using ConfigurationValue = IoMShared<IoMNetSslConfiguration>;
using DiscoveryValue = IoMShared<IoMRdmDiscoveryResponse>;
using RdmResponseValue = IoMShared<IoMRdmResponse>;

struct NamedValue
{
    const char* name;
    int32_t value;
};

// --- Arguments and results ------------------------------------------------------------------

// A text argument (a number counts as its text), up to its first zero byte.
QString textArgument(lua_State* L, int index)
{
    const char* text = checkText(L, index);
    // checkText gives null when the value has no text form, so nil or a table ends here with a
    // type error that names the argument.
    if (!text)
        throwTypeError(L, index, "string");
    return QString::fromUtf8(text);
}

// A whole Lua integer, all 64 bits.
int64_t integer64Argument(lua_State* L, int index)
{
    // Lua's own conversion applies: 3.0 and the string "12" pass as 3 and 12. What fails is split
    // below: 3.5 is a number and gets the message about integers, while "abc" or nil gets the type
    // error.
    int isInteger = 0;
    const lua_Integer value = lua_tointegerx(L, index, &isInteger);
    if (isInteger)
        return value;
    if (lua_type(L, index) == LUA_TNUMBER)
        throw ArgumentError(index, "number has no integer representation");
    // throwTypeError does not come back, which is why nothing is returned after it.
    throwTypeError(L, index, "number");
}

// An integer when the argument is a number, else 0.
int32_t numberOrZero(lua_State* L, int index)
{
    // The type is tested, not convertibility, so the string "2" gives 0 here although
    // integer64Argument would read it as 2. nil and an absent argument give 0 too, which makes
    // such arguments optional.
    if (lua_type(L, index) != LUA_TNUMBER)
        return 0;
    int isInteger = 0;
    const lua_Integer value = lua_tointegerx(L, index, &isInteger);
    // A whole number goes on with all its bits; one with a fraction is cut toward zero first, so
    // 2.7 becomes 2.
    return isInteger ? narrowInteger(value) : narrowInteger(int64_t(lua_tonumber(L, index)));
}

// lua_pushstring copies the text, so the local bytes may go when the function returns. It reads up
// to the first zero byte, which ends the text a script sees.
void pushQString(lua_State* L, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    lua_pushstring(L, bytes.constData());
}

// Hands an object to Lua as a handle that shares its ownership: it lives as long as a script or
// C++ code holds it. A null pointer becomes nil, so callers can pass on the result of a service
// that gave none. The return value is the number of results, ready to be returned from a Lua
// function.
template <class T>
int pushShared(lua_State* L, std::shared_ptr<T> object)
{
    if (!object) {
        lua_pushnil(L);
        return 1;
    }
    return detail::pushResultProtected(L, IoMShared<T>{std::move(object)});
}

// The "_async" convention: the operation has run; the callback at callbackIndex gets
// the object and the result before the call returns, and what it returns is dropped.
void callBack(lua_State* L, int callbackIndex, const char* name, const std::function<int(lua_State*)>& push)
{
    // callHandlerWithArguments skips a nil callback without a message and logs any other value
    // that is not a function. An error inside the callback is logged there too and does not reach
    // the script that started the operation.
    const LuaRef callback(L, callbackIndex);
    IoMLuaUtils::callHandlerWithArguments(L, callback, QString::fromLatin1(name), push);
}

// Makes the pusher for callBack: the object first, then what result pushes. result must push
// exactly one value, because the count returned is fixed at 2. The closure owns a shared pointer,
// so the object stays alive until the callback has run. Value chooses the Lua class under which
// the callback sees the object, which can be a base of its real class.
template <class Value, class Object>
std::function<int(lua_State*)> objectAnd(std::shared_ptr<Object> object, std::function<void(lua_State*)> result)
{
    return [object = std::move(object), result = std::move(result)](lua_State* S) {
        pushObject(S, Value{object});
        result(S);
        return 2;
    };
}

void pushNil(lua_State* L)
{
    lua_pushnil(L);
}

// Returns a copy of the shared pointer, not a reference into the handle. The async methods need
// that: their callback runs script code, and the object must outlive whatever that code does with
// its handles.
template <class H>
auto sharedAt(lua_State* L)
{
    return checkObject<H>(L, 1).object;
}

// Adds the constants for every version; those that depend on the version come from the shared
// table through addTableConstants.
void addConstants(ClassBuilderBase& builder, std::initializer_list<NamedValue> constants)
{
    for (const NamedValue& constant : constants)
        builder.addClassConstant(constant.name, constant.value);
}

// The constants of one place in the shared constants table that the version has.
template <class Target, Target& (Target::*Add)(const char*, int32_t)>
void addTableConstants(Target& target, ScriptApi::IoModuleConstantPlace place, const SoftwareVersion& version)
{
    // The version is rebuilt in the type used by the shared table, so that it can be compared with
    // the since field of its entries.
    const ScriptApi::IoModuleApiVersion apiVersion{version.major(), version.minor(), version.patch()};
    for (const ScriptApi::IoModuleConstant& constant : ScriptApi::ioModuleConstants(place)) {
        // A constant with since 2.4.0 would be left out of a 2.3.0 namespace and added from 2.4.0
        // on.
        if (apiVersion >= constant.since)
            (target.*Add)(constant.name, constant.value);
    }
}

// The adding method is a template argument of addTableConstants, so one loop serves class builders
// here and the plain namespace in rdmFunctionsAndConstants.
void addClassConstants(ClassBuilderBase& builder, ScriptApi::IoModuleConstantPlace place, const SoftwareVersion& version)
{
    addTableConstants<ClassBuilderBase, &ClassBuilderBase::addClassConstant>(builder, place, version);
}

// Shared by the HTTP shortcuts without a payload. It reads no argument and so needs no
// guardedCall.
int returnNil(lua_State* L)
{
    lua_pushnil(L);
    return 1;
}

// --- TLS -------------------------------------------------------------------------------------

int newCertificate(lua_State* L)
{
    return guardedCall(L, [&] {
        const QString data = textArgument(L, 1);
        // Only a number other than 0 chooses DER. nil, an absent argument, 0 and even the string
        // "1" mean PEM, because the type is tested before the value.
        const bool der = lua_type(L, 2) == LUA_TNUMBER && lua_tonumber(L, 2) != 0;
        return pushShared(L, std::make_shared<IoMNetSslCertificate>(IoMNetSslCertificate::parse(
                                 data.toUtf8(), der ? IoMNetSslCertificate::DER : IoMNetSslCertificate::PEM)));
    });
}

// The text is required, while the three numbers after it are optional and read 0 when they are
// left out or are not numbers. They go to IoMNetSslKey::parse in the order in which the script
// gave them.
int newKey(lua_State* L)
{
    return guardedCall(L, [&] {
        const QString data = textArgument(L, 1);
        return pushShared(L, std::make_shared<IoMNetSslKey>(IoMNetSslKey::parse(
                                 data.toUtf8(), numberOrZero(L, 2), numberOrZero(L, 3), numberOrZero(L, 4))));
    });
}

int newConfiguration(lua_State* L)
{
    return guardedCall(L, [&] { return pushShared(L, std::make_shared<IoMNetSslConfiguration>(L)); });
}

// A namespace of its own inside the net namespace that holds just the two encoding numbers, so a
// script writes SslEncoding.DER for the second argument of SslCertificate.new.
void sslEncodingNamespace(Namespace& net, const SoftwareVersion&)
{
    Namespace encoding(net, "SslEncoding");
    encoding.addConstant("PEM", IoMNetSslCertificate::PEM);
    encoding.addConstant("DER", IoMNetSslCertificate::DER);
}

// new answers an object whenever its text argument is valid, never nil, since it wraps whatever
// the parser returned. A script therefore has to read null to find out whether it got a
// certificate.
void sslCertificateClass(Namespace& net, const SoftwareVersion&)
{
    ClassBuilder<CertificateValue> certificate(net, "SslCertificate");
    certificate.addStaticFunction("new", &newCertificate);
    addGetter(certificate, "null", [](lua_State* L) {
        return guardedCall(L, [&] { lua_pushboolean(L, objectAt<CertificateValue>(L).isNull()); return 1; });
    });
}

// As with certificates, new wraps the parser's result and does not answer nil, so null is the test
// for a key. type and algorithm have getters but no setters: they are fixed when the key is made.
void sslKeyClass(Namespace& net, const SoftwareVersion&)
{
    {
        ClassBuilder<KeyValue> key(net, "SslKey");
        addConstants(key, {{"RSA", IoMNetSslKey::RSA}, {"DSA", IoMNetSslKey::DSA}, {"EC", IoMNetSslKey::EC},
                           {"PRIVATE", IoMNetSslKey::PRIVATE}, {"PUBLIC", IoMNetSslKey::PUBLIC}});
        key.addStaticFunction("new", &newKey);
        addGetter(key, "null", [](lua_State* L) {
            return guardedCall(L, [&] { lua_pushboolean(L, objectAt<KeyValue>(L).isNull()); return 1; });
        });
        addGetter(key, "type", [](lua_State* L) {
            return guardedCall(L, [&] { pushInteger(L, objectAt<KeyValue>(L).type()); return 1; });
        });
        addGetter(key, "algorithm", [](lua_State* L) {
            return guardedCall(L, [&] { pushInteger(L, objectAt<KeyValue>(L).algorithm()); return 1; });
        });
    }
}

// The class grows with the version: the certificate and key properties are there from the start,
// peer_verify_mode comes with 2.2.1, and the chain and the CA certificates come with 2.4.0.
void sslConfigurationClass(Namespace& net, const SoftwareVersion& version)
{
    ClassBuilder<ConfigurationValue> configuration(net, "SslConfiguration");
    configuration.addStaticFunction("new", &newConfiguration);
    addProperty(
        configuration, "local_certificate",
        [](lua_State* L) {
            return guardedCall(L, [&] {
                // Each read makes a new object around the current certificate, so two reads give
                // two separate handles. Another certificate gets into the configuration by
                // assigning the property.
                return pushShared(L, std::make_shared<IoMNetSslCertificate>(objectAt<ConfigurationValue>(L).localCertificate()));
            });
        },
        [](lua_State* L) {
            return guardedCall(L, [&] {
                // The object is fetched before the value, so a wrong self is reported ahead of a
                // wrong argument. referenceArgument refuses nil, which means the certificate can
                // be replaced but not removed by assigning nil.
                IoMNetSslConfiguration& object = objectAt<ConfigurationValue>(L);
                object.setLocalCertificate(*referenceArgument<CertificateValue>(L, 2).object);
                return 0;
            });
        });
    addProperty(
        configuration, "private_key",
        [](lua_State* L) {
            return guardedCall(L, [&] {
                return pushShared(L, std::make_shared<IoMNetSslKey>(objectAt<ConfigurationValue>(L).privateKey()));
            });
        },
        [](lua_State* L) {
            return guardedCall(L, [&] {
                IoMNetSslConfiguration& object = objectAt<ConfigurationValue>(L);
                object.setPrivateKey(*referenceArgument<KeyValue>(L, 2).object);
                return 0;
            });
        });
    if (version >= PEER_VERIFY_VERSION) {
        addProperty(
            configuration, "peer_verify_mode",
            [](lua_State* L) {
                return guardedCall(L, [&] { pushInteger(L, objectAt<ConfigurationValue>(L).peerVerifyMode()); return 1; });
            },
            [](lua_State* L) {
                return guardedCall(L, [&] {
                    IoMNetSslConfiguration& object = objectAt<ConfigurationValue>(L);
                    object.setPeerVerifyMode(checkInteger(L, 2));
                    return 0;
                });
            });
    }
    // Everything below belongs to 2.4.0 and later; a member for all versions has to be added above
    // this return.
    if (version < CERTIFICATE_CHAIN_VERSION)
        return;
    addProperty(
        configuration, "local_certificate_chain",
        [](lua_State* L) {
            return guardedCall(L, [&] {
                const QList<QSslCertificate> chain = objectAt<ConfigurationValue>(L).configuration().localCertificateChain();
                lua_createtable(L, int(chain.size()), 0);
                for (qsizetype i = 0; i < chain.size(); ++i) {
                    pushShared(L, std::make_shared<IoMNetSslCertificate>(chain[i]));
                    // Lua arrays start at 1, so chain[0] goes to key 1. lua_rawseti also pops the
                    // handle just pushed, which leaves the table on top for the next turn and, in
                    // the end, as the result.
                    lua_rawseti(L, -2, lua_Integer(i + 1));
                }
                return 1;
            });
        },
        [](lua_State* L) {
            return guardedCall(L, [&] {
                IoMNetSslConfiguration& object = objectAt<ConfigurationValue>(L);
                // Anything but a table is ignored without an error and the chain stays as it was,
                // unlike local_certificate, whose setter throws for a wrong value.
                if (lua_type(L, 2) != LUA_TTABLE)
                    return 0;
                QList<QSslCertificate> chain;
                // Length and elements are read raw, so __len and __index metamethods have no say
                // in what is taken.
                const lua_Integer length = lua_Integer(lua_rawlen(L, 2));
                for (lua_Integer i = 1; i <= length; ++i) {
                    lua_rawgeti(L, 2, i);
                    // toObject answers null instead of throwing, so an element that is no
                    // certificate is left out and the rest keep their order: {a, 5, b} with
                    // certificates a and b gives a chain of two. The pop below runs in both cases
                    // and keeps the stack from growing with the table.
                    if (const CertificateValue* certificate = toObject<CertificateValue>(L, -1))
                        chain.append(certificate->object->certificate());
                    lua_pop(L, 1);
                }
                // The chain is replaced as a whole, so an empty table clears it.
                object.setLocalCertificateChain(chain);
                return 0;
            });
        });
    addMethod(configuration, "add_ca_certificate", [](lua_State* L) {
        return guardedCall(L, [&] {
            IoMNetSslConfiguration& object = objectAt<ConfigurationValue>(L);
            object.addCaCertificate(*referenceArgument<CertificateValue>(L, 2).object);
            return 0;
        });
    });
}

// --- TCP and SSL sockets ------------------------------------------------------------------

template <class H, LuaRef IoMNetSocketBase<IoMNetTcpSocket>::*Member>
void addBaseHandler(ClassBuilderBase& builder, const char* name)
{
    // These handlers live in the socket's companion object, reached through base(), so the member
    // pointer belongs to the companion and not to the socket class as with addHandler. The setter
    // makes a new reference to the value in slot 2, and the assignment drops the one held before.
    addProperty(
        builder, name,
        [](lua_State* L) { return guardedCall(L, [&] { (objectAt<H>(L).base().*Member).push(L); return 1; }); },
        [](lua_State* L) { return guardedCall(L, [&] { objectAt<H>(L).base().*Member = LuaRef(L, 2); return 0; }); });
}

// The host, port and open mode of connect and connect_encrypted, checked though unused.
void checkConnectArguments(lua_State* L)
{
    // The values are dropped; what counts is that a bad argument throws here, in the order host,
    // port, mode.
    textArgument(L, 2);
    checkInteger(L, 3);
    checkInteger(L, 4);
}

// Adds what TcpSocket and SslSocket have in common. H is the handle type that self must have, so
// each class gets its own set of functions: those of SslSocket accept an SslSocketValue and use
// the object through its base IoMNetTcpSocket. A member added here appears in both classes.
template <class H>
void addTcpSocketMembers(ClassBuilderBase& socket, const SoftwareVersion& version)
{
    addClassConstants(socket, ScriptApi::IoModuleConstantPlace::NetTcpSocket, version);
    addStreamClassMembers<H>(socket);
    addHandler<H, IoMNetTcpSocket, &IoMNetTcpSocket::connectedHandler>(socket, "connected_handler");
    addHandler<H, IoMNetTcpSocket, &IoMNetTcpSocket::disconnectedHandler>(socket, "disconnected_handler");
    addBaseHandler<H, &IoMNetSocketBase<IoMNetTcpSocket>::errorHandler>(socket, "error_handler");
    addBaseHandler<H, &IoMNetSocketBase<IoMNetTcpSocket>::stateChangedHandler>(socket, "state_changed_handler");
    addHandler<H, IoMNetTcpSocket, &IoMNetTcpSocket::hostFoundHandler>(socket, "host_found_handler");
    addMethod(socket, "connect", [](lua_State* L) {
        return guardedCall(L, [&] {
            IoMNetTcpSocket& object = objectAt<H>(L);
            // C++ leaves open in which order the arguments of the call below are evaluated.
            // Checking them first in a fixed order makes sure that the first bad argument is the
            // one reported: connect(nil, "x", 1) complains about the host and not about the port.
            checkConnectArguments(L);
            object.connectToHost(textArgument(L, 2), uint16_t(checkInteger(L, 3)), checkInteger(L, 4));
            return 0;
        });
    });
    addMethod(socket, "disconnect", [](lua_State* L) {
        return guardedCall(L, [&] { objectAt<H>(L).disconnectFromHost(); return 0; });
    });
    addMethod(socket, "abort", [](lua_State* L) { return guardedCall(L, [&] { objectAt<H>(L).abort(); return 0; }); });
    addMethod(socket, "bind", [](lua_State* L) {
        return guardedCall(L, [&] {
            IoMNetTcpSocket& object = objectAt<H>(L);
            // The port is cut to 16 bits without a range check, so 65616 arrives as 80. The answer
            // is false, since bind on this socket refuses every port.
            lua_pushboolean(L, object.bind(uint16_t(checkInteger(L, 2))));
            return 1;
        });
    });
    addMethod(socket, "bind_async", [](lua_State* L) {
        return guardedCall(L, [&] {
            const std::shared_ptr<IoMNetTcpSocket> object = sharedAt<H>(L);
            const bool bound = object->bind(uint16_t(checkInteger(L, 2)));
            // The callback follows the port, in slot 3. Both socket classes pass their object on
            // as a TcpValue, so the callback of an SslSocket also receives it as a TcpSocket,
            // without the SSL members.
            callBack(L, 3, "bind_async callback", objectAnd<TcpValue>(object, [bound](lua_State* S) { lua_pushboolean(S, bound); }));
            return 0;
        });
    });
    // error and state come from the companion object, which starts with -1 and 0. The other
    // getters below have fixed answers: false, port 0 and an empty address.
    addGetter(socket, "error", [](lua_State* L) { return guardedCall(L, [&] { pushInteger(L, objectAt<H>(L).error()); return 1; }); });
    addGetter(socket, "state", [](lua_State* L) { return guardedCall(L, [&] { pushInteger(L, objectAt<H>(L).state()); return 1; }); });
    addGetter(socket, "valid", [](lua_State* L) { return guardedCall(L, [&] { lua_pushboolean(L, objectAt<H>(L).isValid()); return 1; }); });
    addGetter(socket, "local_address", [](lua_State* L) { return guardedCall(L, [&] { pushQString(L, objectAt<H>(L).localAddress()); return 1; }); });
    addGetter(socket, "local_port", [](lua_State* L) { return guardedCall(L, [&] { pushInteger(L, objectAt<H>(L).localPort()); return 1; }); });
    addGetter(socket, "remote_address", [](lua_State* L) { return guardedCall(L, [&] { pushQString(L, objectAt<H>(L).remoteAddress()); return 1; }); });
    addGetter(socket, "remote_port", [](lua_State* L) { return guardedCall(L, [&] { pushInteger(L, objectAt<H>(L).remotePort()); return 1; }); });
}

void tcpSocketClass(Namespace& net, const SoftwareVersion& version)
{
    ClassBuilder<TcpValue> socket(net, "TcpSocket");
    socket.addStaticFunction("new", [](lua_State* L) {
        return guardedCall(L, [&] { return pushShared(L, std::make_shared<IoMNetTcpSocket>(L)); });
    });
    addTcpSocketMembers<TcpValue>(socket, version);
}

// SslSocket repeats the TCP members under its own handle type and then adds the SSL ones. The
// order in the function matters for versions: what comes after the version check near the end is
// left out of namespaces older than 2.2.1.
void sslSocketClass(Namespace& net, const SoftwareVersion& version)
{
    ClassBuilder<SslSocketValue> socket(net, "SslSocket");
    socket.addStaticFunction("new", [](lua_State* L) {
        return guardedCall(L, [&] { return pushShared(L, std::make_shared<IoMNetSslSocket>(L)); });
    });
    addTcpSocketMembers<SslSocketValue>(socket, version);
    // These numbers match what the mode getter gives: the socket starts with mode 0, which a
    // script compares with UNENCRYPTED_MODE.
    addConstants(socket, {{"UNENCRYPTED_MODE", 0}, {"SSL_CLIENT_MODE", 1}, {"SSL_SERVER_MODE", 2}});
    addHandler<SslSocketValue, IoMNetSslSocket, &IoMNetSslSocket::encryptedHandler>(socket, "encrypted_handler");
    addHandler<SslSocketValue, IoMNetSslSocket, &IoMNetSslSocket::modeChangedHandler>(socket, "mode_changed_handler");
    addMethod(socket, "connect_encrypted", [](lua_State* L) {
        return guardedCall(L, [&] {
            IoMNetSslSocket& object = objectAt<SslSocketValue>(L);
            // As in connect, this fixes the order in which bad arguments are reported.
            checkConnectArguments(L);
            object.connectToHostEncrypted(textArgument(L, 2), uint16_t(checkInteger(L, 3)), checkInteger(L, 4));
            return 0;
        });
    });
    addMethod(socket, "start_client_encryption", [](lua_State* L) {
        return guardedCall(L, [&] { objectAt<SslSocketValue>(L).startClientEncryption(); return 0; });
    });
    // The setter copies the QSslConfiguration into the socket, so later changes to the script's
    // configuration object do not reach the socket until it is assigned again. The getter wraps
    // the socket's configuration in a new object at each read.
    addProperty(
        socket, "configuration",
        [](lua_State* L) {
            return guardedCall(L, [&] {
                IoMNetSslSocket& object = objectAt<SslSocketValue>(L);
                return pushShared(L, std::make_shared<IoMNetSslConfiguration>(L, object.configuration()));
            });
        },
        [](lua_State* L) {
            return guardedCall(L, [&] {
                IoMNetSslSocket& object = objectAt<SslSocketValue>(L);
                // nil is refused like any value that is not a configuration.
                object.setConfiguration(referenceArgument<ConfigurationValue>(L, 2).object->configuration());
                return 0;
            });
        });
    addGetter(socket, "encrypted", [](lua_State* L) {
        return guardedCall(L, [&] { lua_pushboolean(L, objectAt<SslSocketValue>(L).isEncrypted()); return 1; });
    });
    addGetter(socket, "mode", [](lua_State* L) {
        return guardedCall(L, [&] { pushInteger(L, objectAt<SslSocketValue>(L).mode()); return 1; });
    });
    // The verify constants and the property below come with 2.2.1; members for all versions belong
    // above.
    if (version < PEER_VERIFY_VERSION)
        return;
    addConstants(socket, {{"VERIFY_NONE", 0}, {"QUERY_PEER", 1}, {"VERIFY_PEER", 2}, {"AUTO_VERIFY_PEER", 3}});
    addProperty(
        socket, "peer_verify_mode",
        [](lua_State* L) {
            return guardedCall(L, [&] { pushInteger(L, objectAt<SslSocketValue>(L).peerVerifyMode()); return 1; });
        },
        [](lua_State* L) {
            return guardedCall(L, [&] {
                // The setter stores nothing. It still checks self and the value, so wrong calls
                // fail as for a real property, but after setting VERIFY_PEER (2) the getter reads
                // 0, which is VERIFY_NONE.
                objectAt<SslSocketValue>(L);
                checkInteger(L, 2);
                return 0;
            });
        });
}

// --- UDP sockets ---------------------------------------------------------------------------

template <LuaRef IoMNetSocketBase<IoMNetUdpSocket>::*Member>
void addUdpBaseHandler(ClassBuilderBase& builder, const char* name)
{
    // The UDP counterpart of addBaseHandler. It is separate because the companion is another
    // template instance, with member pointers of another type, and the handle type is always
    // UdpValue.
    addProperty(
        builder, name,
        [](lua_State* L) { return guardedCall(L, [&] { (objectAt<UdpValue>(L).base().*Member).push(L); return 1; }); },
        [](lua_State* L) { return guardedCall(L, [&] { objectAt<UdpValue>(L).base().*Member = LuaRef(L, 2); return 0; }); });
}

// A read that found no datagram: only "valid", false.
void pushNoDatagram(lua_State* L)
{
    lua_createtable(L, 0, 1);
    lua_pushboolean(L, 0);
    // lua_setfield pops the boolean, so the table is left on top as the one result that a UdpOp
    // has to push.
    lua_setfield(L, -2, "valid");
}

// One UDP operation with its arguments from index 2; it pushes its one result.
struct UdpOp
{
    const char* name;
    // The number of script arguments after self. udpAsync looks for the callback right behind
    // them, so a wrong count here makes it take another argument for the callback.
    int arguments;
    // Must leave exactly one value on top: udpSync returns it as the single result and udpAsync
    // moves it into the callback's arguments.
    void (*run)(lua_State* L, IoMNetUdpSocket& socket);
};

// Each entry gives two Lua methods, the plain one and one with "_async" added to its name, so a
// new operation needs no code beyond its entry. The index sequence in udpSocketClass takes its
// length from this table.
const UdpOp udpOps[] = {
    {"bind", 1, [](lua_State* L, IoMNetUdpSocket& s) { lua_pushboolean(L, s.bind(uint16_t(checkInteger(L, 2)))); }},
    {"read_datagram_bytes", 0, [](lua_State* L, IoMNetUdpSocket&) { pushNoDatagram(L); }},
    {"read_datagram_string", 0, [](lua_State* L, IoMNetUdpSocket&) { pushNoDatagram(L); }},
    {"write_datagram_bytes", 3,
     [](lua_State* L, IoMNetUdpSocket& s) {
         // Address and port are read before the table of bytes, in separate statements, so the
         // errors come in a fixed order: a wrong address is reported even if the bytes are wrong
         // too.
         const QString address = textArgument(L, 3);
         const int32_t port = checkInteger(L, 4);
         const QByteArray bytes = bytesOfTable(L, 2);
         pushInteger(L, s.writeDatagram(bytes, address, uint16_t(port)));
     }},
    {"write_datagram_string", 3,
     [](lua_State* L, IoMNetUdpSocket& s) {
         const QString text = textArgument(L, 2);
         const QString address = textArgument(L, 3);
         const int32_t port = checkInteger(L, 4);
         pushInteger(L, s.writeDatagram(text.toUtf8(), address, uint16_t(port)));
     }},
    {"join_multicast_group", 1, [](lua_State* L, IoMNetUdpSocket& s) { lua_pushboolean(L, s.joinMulticastGroup(textArgument(L, 2))); }},
    {"leave_multicast_group", 1, [](lua_State* L, IoMNetUdpSocket& s) { lua_pushboolean(L, s.leaveMulticastGroup(textArgument(L, 2))); }},
};

// A lua_CFunction carries no data of its own, so the entry is chosen at compile time: each index
// gives a function with its own address that can be registered under the entry's name.
template <size_t I>
int udpSync(lua_State* L)
{
    return guardedCall(L, [&] {
        IoMNetUdpSocket& object = objectAt<UdpValue>(L);
        udpOps[I].run(L, object);
        return 1;
    });
}

template <size_t I>
int udpAsync(lua_State* L)
{
    return guardedCall(L, [&] {
        const std::shared_ptr<IoMNetUdpSocket> object = sharedAt<UdpValue>(L);
        const UdpOp& op = udpOps[I];
        op.run(L, *object);
        // The result moves from the stack into a reference and is popped, because it has to be
        // pushed again behind the object when the callback is called. The closure holds its own
        // copy of the reference.
        const LuaRef result(L, -1);
        lua_pop(L, 1);
        std::string name(op.name);
        name += "_async callback";
        // Self is slot 1 and the arguments start at 2, so the callback of bind_async (one
        // argument) is in slot 3, that of read_datagram_bytes_async (none) in slot 2 and that of
        // write_datagram_bytes_async (three) in slot 5. In messages the first is called
        // "bind_async callback".
        callBack(L, 2 + op.arguments, name.c_str(), objectAnd<UdpValue>(object, [result](lua_State* S) { result.push(S); }));
        return 0;
    });
}

// The fold over the comma operator registers the entries in table order, each first under its
// plain and then under its async name. The joined string is a temporary that lives until its
// addMethod call has returned.
template <size_t... I>
void addUdpOps(ClassBuilderBase& socket, std::index_sequence<I...>)
{
    ((addMethod(socket, udpOps[I].name, &udpSync<I>),
      addMethod(socket, (std::string(udpOps[I].name) + "_async").c_str(), &udpAsync<I>)),
     ...);
}

// The operations with results come in pairs from udpOps; the rest is registered one by one. The
// companion's two handlers go through addUdpBaseHandler and the socket's own two through
// addHandler, so a new handler is added according to the object that holds it.
void udpSocketClass(Namespace& net, const SoftwareVersion& version)
{
    ClassBuilder<UdpValue> socket(net, "UdpSocket");
    addClassConstants(socket, ScriptApi::IoModuleConstantPlace::NetUdpSocket, version);
    socket.addStaticFunction("new", [](lua_State* L) {
        return guardedCall(L, [&] { return pushShared(L, std::make_shared<IoMNetUdpSocket>(L)); });
    });
    addHandler<UdpValue, IoMNetUdpSocket, &IoMNetUdpSocket::bytesWrittenHandler>(socket, "bytes_written_handler");
    addUdpBaseHandler<&IoMNetSocketBase<IoMNetUdpSocket>::errorHandler>(socket, "error_handler");
    addHandler<UdpValue, IoMNetUdpSocket, &IoMNetUdpSocket::readyReadHandler>(socket, "ready_read_handler");
    addUdpBaseHandler<&IoMNetSocketBase<IoMNetUdpSocket>::stateChangedHandler>(socket, "state_changed_handler");
    // Counts the entries of udpOps at compile time, so the methods follow the table when it
    // changes.
    addUdpOps(socket, std::make_index_sequence<std::size(udpOps)>{});
    addMethod(socket, "close", [](lua_State* L) { return guardedCall(L, [&] { objectAt<UdpValue>(L).close(); return 0; }); });
    addGetter(socket, "error", [](lua_State* L) { return guardedCall(L, [&] { pushInteger(L, objectAt<UdpValue>(L).error()); return 1; }); });
    addGetter(socket, "error_string", [](lua_State* L) { return guardedCall(L, [&] { pushQString(L, objectAt<UdpValue>(L).errorString()); return 1; }); });
    addGetter(socket, "state", [](lua_State* L) { return guardedCall(L, [&] { pushInteger(L, objectAt<UdpValue>(L).state()); return 1; }); });
    addGetter(socket, "local_address", [](lua_State* L) { return guardedCall(L, [&] { pushQString(L, objectAt<UdpValue>(L).localAddress()); return 1; }); });
    addGetter(socket, "local_port", [](lua_State* L) { return guardedCall(L, [&] { pushInteger(L, objectAt<UdpValue>(L).localPort()); return 1; }); });
}

// --- Servers ---------------------------------------------------------------------------------

template <class H>
void addServerMembers(ClassBuilderBase& server)
{
    // Like addTcpSocketMembers, this function is instantiated for each server class: H is the
    // handle type that self must have, and the object is used through its base IoMNetServer.
    addHandler<H, IoMNetServer, &IoMNetServer::acceptErrorHandler>(server, "accept_error_handler");
    addHandler<H, IoMNetServer, &IoMNetServer::newConnectionHandler>(server, "new_connection_handler");
    addMethod(server, "listen", [](lua_State* L) {
        return guardedCall(L, [&] {
            IoMNetServer& object = objectAt<H>(L);
            lua_pushboolean(L, object.listen(uint16_t(checkInteger(L, 2))));
            return 1;
        });
    });
    addMethod(server, "pause_accepting", [](lua_State* L) { return guardedCall(L, [&] { objectAt<H>(L).pauseAccepting(); return 0; }); });
    addMethod(server, "resume_accepting", [](lua_State* L) { return guardedCall(L, [&] { objectAt<H>(L).resumeAccepting(); return 0; }); });
    addMethod(server, "close", [](lua_State* L) { return guardedCall(L, [&] { objectAt<H>(L).close(); return 0; }); });
    addMethod(server, "next_pending_connection", [](lua_State* L) {
        // The object is fetched just for its check, so that a call on a wrong self is an error and
        // not a nil that looks like an empty queue.
        return guardedCall(L, [&] { objectAt<H>(L); lua_pushnil(L); return 1; });
    });
    addGetter(server, "listening", [](lua_State* L) { return guardedCall(L, [&] { lua_pushboolean(L, objectAt<H>(L).isListening()); return 1; }); });
    addGetter(server, "port", [](lua_State* L) { return guardedCall(L, [&] { pushInteger(L, objectAt<H>(L).port()); return 1; }); });
    // The setter checks self and the number and then drops it: after setting 30 the property still
    // reads 0.
    addProperty(
        server, "max_pending_connections",
        [](lua_State* L) { return guardedCall(L, [&] { pushInteger(L, objectAt<H>(L).maxPendingConnections()); return 1; }); },
        [](lua_State* L) { return guardedCall(L, [&] { objectAt<H>(L); checkInteger(L, 2); return 0; }); });
    addGetter(server, "has_pending_connections", [](lua_State* L) {
        return guardedCall(L, [&] { lua_pushboolean(L, objectAt<H>(L).hasPendingConnections()); return 1; });
    });
    addGetter(server, "error_string", [](lua_State* L) { return guardedCall(L, [&] { pushQString(L, objectAt<H>(L).errorString()); return 1; }); });
    addMethod(server, "listen_async", [](lua_State* L) {
        return guardedCall(L, [&] {
            const std::shared_ptr<IoMNetServer> object = sharedAt<H>(L);
            const bool listening = object->listen(uint16_t(checkInteger(L, 2)));
            // For both server classes the callback sees the object as a TcpServer, because the
            // handle is made as a ServerValue. The second argument is false, as listen refuses
            // every port.
            callBack(L, 3, "listen_async callback", objectAnd<ServerValue>(object, [listening](lua_State* S) { lua_pushboolean(S, listening); }));
            return 0;
        });
    });
    addMethod(server, "next_pending_connection_async", [](lua_State* L) {
        // There is no argument besides self, so the callback is in slot 2.
        return guardedCall(L, [&] {
            // No connection is ever pending: the callback gets nil for the socket.
            callBack(L, 2, "next_pending_connection_async callback", objectAnd<ServerValue>(std::shared_ptr<IoMNetServer>(sharedAt<H>(L)), &pushNil));
            return 0;
        });
    });
}

void tcpServerClass(Namespace& net, const SoftwareVersion&)
{
    ClassBuilder<ServerValue> server(net, "TcpServer");
    server.addStaticFunction("new", [](lua_State* L) {
        return guardedCall(L, [&] { return pushShared(L, std::make_shared<IoMNetServer>()); });
    });
    addServerMembers<ServerValue>(server);
}

// Takes the common server members and adds the pair for secure connections, which answers nil in
// the same way as the plain pair.
void sslServerClass(Namespace& net, const SoftwareVersion&)
{
    ClassBuilder<SslServerValue> server(net, "SslServer");
    server.addStaticFunction("new", [](lua_State* L) {
        return guardedCall(L, [&] { return pushShared(L, std::make_shared<IoMNetSslServer>()); });
    });
    addServerMembers<SslServerValue>(server);
    addMethod(server, "next_pending_secure_connection", [](lua_State* L) {
        return guardedCall(L, [&] { objectAt<SslServerValue>(L); lua_pushnil(L); return 1; });
    });
    addMethod(server, "next_pending_secure_connection_async", [](lua_State* L) {
        return guardedCall(L, [&] {
            // Here the handle keeps its own type, so the callback receives an SslServer, while the
            // async methods from addServerMembers hand over a TcpServer.
            callBack(L, 2, "next_pending_secure_connection_async callback", objectAnd<SslServerValue>(sharedAt<SslServerValue>(L), &pushNil));
            return 0;
        });
    });
}

// --- Cloud -------------------------------------------------------------------------------------

void cloudFunctions(Namespace& cloud, const SoftwareVersion&)
{
    // A plain function without self or arguments. Nothing in it checks or throws for an argument,
    // so it runs without guardedCall.
    cloud.addFunction("connected", [](lua_State* L) {
        lua_pushboolean(L, IoModulesApi::isCloudConnected());
        return 1;
    });
}

// --- ICMP ------------------------------------------------------------------------------------

void icmpClass(Namespace& net, const SoftwareVersion&)
{
    // Scripts create the object with new, set its handlers and then call send_ping. The outcome is
    // also open to polling through error and error_string, where the two class constants serve for
    // comparison with error.
    ClassBuilder<IcmpValue> icmp(net, "ICMP");
    addConstants(icmp, {{"HOST_NOT_FOUND", IoMNetIcmp::HOST_NOT_FOUND}, {"UNKNOWN_ERROR", IoMNetIcmp::UNKNOWN_ERROR}});
    icmp.addStaticFunction("new", [](lua_State* L) {
        return guardedCall(L, [&] { return pushShared(L, std::make_shared<IoMNetIcmp>()); });
    });
    addHandler<IcmpValue, IoMNetIcmp, &IoMNetIcmp::pingReplyHandler>(icmp, "ping_reply_handler");
    addHandler<IcmpValue, IoMNetIcmp, &IoMNetIcmp::timeoutHandler>(icmp, "timeout_handler");
    addHandler<IcmpValue, IoMNetIcmp, &IoMNetIcmp::errorHandler>(icmp, "error_handler");
    addMethod(icmp, "send_ping", [](lua_State* L) {
        return guardedCall(L, [&] {
            IoMNetIcmp& object = objectAt<IcmpValue>(L);
            // The bytes are kept in a local so that the pointer given to sendPing stays valid
            // during the call. This also reads the host before the number, so a bad host is
            // reported first.
            const QByteArray host = textArgument(L, 2).toUtf8();
            object.sendPing(host.constData(), checkInteger(L, 3));
            return 0;
        });
    });
    addGetter(icmp, "error", [](lua_State* L) { return guardedCall(L, [&] { pushInteger(L, objectAt<IcmpValue>(L).error()); return 1; }); });
    addGetter(icmp, "error_string", [](lua_State* L) {
        // lua_pushstring makes its own copy within this statement, so Lua does not depend on how
        // long the text object lives.
        return guardedCall(L, [&] { lua_pushstring(L, objectAt<IcmpValue>(L).errorText().constData()); return 1; });
    });
}

// --- HTTP ------------------------------------------------------------------------------------

// The payload argument: a Payload or nil. It is read even when it is the last argument
// given, so a call without it is refused, and a request without a body passes nil.
std::shared_ptr<IoMPayload> payloadArgument(lua_State* L, int index)
{
    if (lua_isnone(L, index))
        throwTypeError(L, index, "Payload");
    if (lua_isnil(L, index))
        return nullptr;
    // Shares ownership with the script's handle, so the body stays alive for the request even if
    // the script lets go of its Payload.
    return checkObject<PayloadValue>(L, index).object;
}

// Slot 1 is not checked here; the service gets its index and reads the request from the stack
// itself. Payload and callback are taken first, so a wrong payload is an error even when there is
// no service. Without a service the script gets nil, and pushShared gives nil as well if the
// service returns no reply.
int httpRequest(lua_State* L)
{
    return guardedCall(L, [&] {
        std::shared_ptr<IoMPayload> payload = payloadArgument(L, 2);
        const LuaRef callback(L, 3);
        IoMHttp* service = IoModulesApi::requestManager();
        if (!service) {
            lua_pushnil(L);
            return 1;
        }
        return pushShared(L, service->request(L, 1, std::move(payload), callback));
    });
}

// type has a getter but no setter, so a script cannot assign it. The content is reached through
// two properties, string and bytes, which are registered separately and each have a getter and a
// setter of their own.
void payloadClass(Namespace& versionNamespace, const SoftwareVersion&)
{
    {
        ClassBuilder<PayloadValue> payload(versionNamespace, "Payload");
        addConstants(payload, {{"STRING", IoMPayload::STRING}, {"BYTE_TABLE", IoMPayload::BYTE_TABLE}});
        payload.addStaticFunction("new", [](lua_State* L) {
            return guardedCall(L, [&] { return pushShared(L, std::make_shared<IoMPayload>()); });
        });
        addGetter(payload, "type", [](lua_State* L) {
            return guardedCall(L, [&] { pushInteger(L, objectAt<PayloadValue>(L).type()); return 1; });
        });
        addProperty(
            payload, "string",
            [](lua_State* L) { return guardedCall(L, [&] { pushQString(L, objectAt<PayloadValue>(L).text()); return 1; }); },
            [](lua_State* L) {
                return guardedCall(L, [&] {
                    IoMPayload& object = objectAt<PayloadValue>(L);
                    object.setText(textArgument(L, 2));
                    return 0;
                });
            });
        addProperty(
            payload, "bytes",
            [](lua_State* L) { return guardedCall(L, [&] { objectAt<PayloadValue>(L).bytes().push(L); return 1; }); },
            [](lua_State* L) { return guardedCall(L, [&] { objectAt<PayloadValue>(L).setBytes(L, 2); return 0; }); });
    }
}

void httpFunctions(Namespace& http, const SoftwareVersion&)
{
    // addRaw names the value that was pushed last, so each push must be followed at once by its
    // addRaw.
    lua_pushcfunction(http.state(), &httpRequest);
    http.addRaw("request");
    // The shortcuts are kept for old scripts and do nothing: they answer nil, after
    // reading their payload as the request does.
    for (const char* name : {"get", "del", "delete"}) {
        lua_pushcfunction(http.state(), &returnNil);
        http.addRaw(name);
    }
    for (const char* name : {"put", "post"}) {
        lua_pushcfunction(http.state(), [](lua_State* L) {
            return guardedCall(L, [&] {
                // Called for its check alone: put(url) without a second argument is an error,
                // put(url, nil) answers nil.
                payloadArgument(L, 2);
                lua_pushnil(L);
                return 1;
            });
        });
        http.addRaw(name);
    }
}

// There is no new here: a script gets its Response from http.request and then sets the handlers.
// The stream members are added under the reply's handle type, so it is read like the other
// streams.
void httpResponseClass(Namespace& http, const SoftwareVersion& version)
{
    ClassBuilder<ReplyValue> reply(http, "Response");
    addClassConstants(reply, ScriptApi::IoModuleConstantPlace::HttpResponse, version);
    addStreamClassMembers<ReplyValue>(reply);
    addHandler<ReplyValue, IoMHttpReply, &IoMHttpReply::finishedHandler>(reply, "finished_handler");
    addHandler<ReplyValue, IoMHttpReply, &IoMHttpReply::errorHandler>(reply, "error_handler");
    addHandler<ReplyValue, IoMHttpReply, &IoMHttpReply::downloadProgressHandler>(reply, "download_progress_handler");
    addHandler<ReplyValue, IoMHttpReply, &IoMHttpReply::uploadProgressHandler>(reply, "upload_progress_handler");
    addGetter(reply, "status_code", [](lua_State* L) {
        return guardedCall(L, [&] { pushInteger(L, objectAt<ReplyValue>(L).statusCode()); return 1; });
    });
    addGetter(reply, "status_message", [](lua_State* L) {
        return guardedCall(L, [&] { pushQString(L, objectAt<ReplyValue>(L).statusMessage()); return 1; });
    });
    addGetter(reply, "error", [](lua_State* L) {
        return guardedCall(L, [&] { pushInteger(L, objectAt<ReplyValue>(L).error()); return 1; });
    });
    addGetter(reply, "headers", [](lua_State* L) {
        return guardedCall(L, [&] {
            const QNetworkReply* network = objectAt<ReplyValue>(L).networkReply();
            // Without a network reply behind the object there is nothing to list, so the script
            // gets nil and must test for it before indexing headers.
            if (!network) {
                lua_pushnil(L);
                return 1;
            }
            // The map holds one value for each name and is sorted by name: if two pairs had the
            // same name, the later one would stay. The order in which the server sent the headers
            // is not kept.
            QVariantMap headers;
            for (const QNetworkReply::RawHeaderPair& header : network->rawHeaderPairs())
                headers[QString::fromUtf8(header.first)] = QString::fromUtf8(header.second);
            IoMLuaUtils::propertyTable(L, headers).push(L);
            return 1;
        });
    });
}

// --- E-mail ----------------------------------------------------------------------------------

void mailgunClass(Namespace& versionNamespace, const SoftwareVersion&)
{
    ClassBuilder<MailgunValue> mailgun(versionNamespace, "Mailgun");
    mailgun.addStaticFunction("new", [](lua_State* L) {
        return guardedCall(L, [&] {
            // Read in two statements, so that a bad domain is reported before a bad key.
            const QString domain = textArgument(L, 1);
            const QString key = textArgument(L, 2);
            return pushShared(L, std::make_shared<IoMMailgun>(L, domain, key));
        });
    });
    addHandler<MailgunValue, IoMMailgun, &IoMMailgun::replyHandler>(mailgun, "reply_handler");
    addMethod(mailgun, "send_mail", [](lua_State* L) {
        return guardedCall(L, [&] {
            IoMMailgun& object = objectAt<MailgunValue>(L);
            // All four texts are required. They are converted before the call is made, so a nil
            // among them throws and no mail is handed over.
            object.sendMail(textArgument(L, 2), textArgument(L, 3), textArgument(L, 4), textArgument(L, 5));
            return 0;
        });
    });
}

// --- RDM -------------------------------------------------------------------------------------

int newDeviceIdInParts(lua_State* L)
{
    return guardedCall(L, [&] {
        Rdm::DeviceId id;
        const int64_t manufacturer = checkInteger(L, 1);
        // Read with all 64 bits, because the device part of an RDM id is an unsigned 32-bit number
        // and its upper half, from 2147483648 on, does not fit a signed 32-bit integer.
        const int64_t device = integer64Argument(L, 2);
        IoMRdmValues::setIdParts(id, manufacturer, device, checkInteger(L, 3));
        // The id goes to Lua as a value and not as a shared handle like the sockets.
        return detail::pushResultProtected(L, id);
    });
}

int newDeviceIdWhole(lua_State* L)
{
    return guardedCall(L, [&] {
        Rdm::DeviceId id;
        // An RDM id has 48 bits, 16 for the manufacturer and 32 for the device, so it needs the
        // 64-bit read: manufacturer 1 with device 2 is 1 * 4294967296 + 2 = 4294967298.
        IoMRdmValues::setIdWhole(id, integer64Argument(L, 1));
        return detail::pushResultProtected(L, id);
    });
}

// Ids are made by the two static functions and can be changed afterwards by the set methods. The
// metamethods come from the controller script API, so both APIs share one definition of them.
void deviceIdClass(Namespace& rdm, const SoftwareVersion&)
{
    ClassBuilder<Rdm::DeviceId> deviceId(rdm, "DeviceId");
    ScriptApi::addDeviceIdMetamethods(deviceId);
    deviceId.addStaticFunction("new_in_parts", &newDeviceIdInParts);
    deviceId.addStaticFunction("new_whole", &newDeviceIdWhole);
    addMethod(deviceId, "set_id_parts", [](lua_State* L) {
        return guardedCall(L, [&] {
            // A reference to the script's own value, so the id changes in place. After b = a in
            // Lua both names mean the same id, and a change through one shows in the other.
            Rdm::DeviceId& id = checkObject<Rdm::DeviceId>(L, 1);
            const int64_t manufacturer = checkInteger(L, 2);
            const int64_t device = integer64Argument(L, 3);
            // Self takes slot 1, so the parts sit one slot further on than in new_in_parts. The
            // last argument is checked before setIdParts runs, which means that a bad argument
            // leaves the id unchanged.
            IoMRdmValues::setIdParts(id, manufacturer, device, checkInteger(L, 4));
            return 0;
        });
    });
    addMethod(deviceId, "set_id_whole", [](lua_State* L) {
        return guardedCall(L, [&] {
            Rdm::DeviceId& id = checkObject<Rdm::DeviceId>(L, 1);
            IoMRdmValues::setIdWhole(id, integer64Argument(L, 2));
            return 0;
        });
    });
    addMethod(deviceId, "set_broadcast", [](lua_State* L) {
        return guardedCall(L, [&] {
            Rdm::DeviceId& id = checkObject<Rdm::DeviceId>(L, 1);
            IoMRdmValues::setBroadcast(id, checkInteger(L, 2));
            return 0;
        });
    });
    addGetter(deviceId, "broadcast", [](lua_State* L) {
        return guardedCall(L, [&] { lua_pushboolean(L, IoMRdmValues::isBroadcast(checkObject<Rdm::DeviceId>(L, 1))); return 1; });
    });
}

// The controller script API's universe a key names; nil (after the lookup logged why) when
// the project has none at that address or the key names no universe.
int keyUniverse(lua_State* L)
{
    return guardedCall(L, [&] {
        // toObject answers null for a value of another class, which allows the message below in
        // place of the general type error.
        const Rdm::UniverseKey* key = toObject<Rdm::UniverseKey>(L, 1);
        if (!key)
            throw ScriptError("Invalid Universe Key");
        std::optional<ScriptApi::Universe> universe;
        switch (key->kind()) {
        case Rdm::UniverseKey::DmxOutput:
            // The lookup takes the key's number plus one: 0 asks for universe 1. The sum is formed
            // unsigned because the largest signed value plus one would be undefined in signed
            // arithmetic; it wraps to a negative index instead.
            universe = ScriptApi::findUniverseByIndex(ScriptApi::DmxUniverse, int32_t(uint32_t(key->data()) + 1));
            break;
        case Rdm::UniverseKey::ArtNetUniverse:
            // Unlike DMX outputs, the Art-Net number goes to the lookup unchanged.
            universe = ScriptApi::findUniverseByIndex(ScriptApi::ArtNetUniverse, key->data());
            break;
        case Rdm::UniverseKey::DevicePort:
            // Ports are raised by one as well, so port 0 of the key asks for port 1 of the device.
            universe = ScriptApi::findWykUniverse(key->modelCode(), key->deviceNumber(), int32_t(key->port()) + 1);
            break;
        default:
            // Another kind of key leaves universe empty and ends in the nil below, without a
            // lookup.
            break;
        }
        if (!universe) {
            lua_pushnil(L);
            return 1;
        }
        return detail::pushResultProtected(L, *universe);
    });
}

// One instance for each entry of universeKeyConstructors; the entry is looked up by its index at
// every call. Both numbers are required, and the number is checked before the port.
template <size_t I>
int newNodeKey(lua_State* L)
{
    return guardedCall(L, [&] {
        const int64_t number = checkInteger(L, 1);
        const int64_t port = checkInteger(L, 2);
        return detail::pushResultProtected(L, ScriptApi::universeKeyConstructors()[I].make(number, port));
    });
}

void universeKeyClass(Namespace& rdm, const SoftwareVersion& version)
{
    ClassBuilder<Rdm::UniverseKey> key(rdm, "UniverseKey");
    key.addStaticFunction("new_dmx", [](lua_State* L) {
        return guardedCall(L, [&] { return detail::pushResultProtected(L, Rdm::UniverseKey::dmxOutput(checkInteger(L, 1))); });
    });
    key.addStaticFunction("new_artnet", [](lua_State* L) {
        return guardedCall(L, [&] { return detail::pushResultProtected(L, Rdm::UniverseKey::artNetUniverse(checkInteger(L, 1))); });
    });
    const auto constructors = ScriptApi::universeKeyConstructors();
    const lua_CFunction makers[] = {&newNodeKey<0>, &newNodeKey<1>, &newNodeKey<2>};
    // Names come from the shared list and functions from makers, matched by position: makers[i]
    // must be newNodeKey<i>, or a name would build another kind of key. The loop stops at the
    // shorter of the two, so an entry beyond the third gets no Lua function until a maker is added
    // for it.
    for (size_t i = 0; i < constructors.size() && i < std::size(makers); ++i)
        key.addStaticFunction(constructors[i].luaName, makers[i]);
    // The setter changes the script's own key in place, as the set methods of DeviceId do.
    addProperty(
        key, "port",
        [](lua_State* L) { return guardedCall(L, [&] { pushInteger(L, IoMRdmValues::port(checkObject<Rdm::UniverseKey>(L, 1))); return 1; }); },
        [](lua_State* L) {
            return guardedCall(L, [&] {
                Rdm::UniverseKey& object = checkObject<Rdm::UniverseKey>(L, 1);
                IoMRdmValues::setPort(object, checkInteger(L, 2));
                return 0;
            });
        });
    // The function is pushed on the state and addMetamethodRaw then takes it from there, so the
    // pushes and the names below must stay in pairs.
    lua_pushcfunction(rdm.state(), [](lua_State* L) {
        return guardedCall(L, [&] { pushQString(L, checkObject<Rdm::UniverseKey>(L, 1).toString()); return 1; });
    });
    key.addMetamethodRaw("__tostring");
    // Lua asks __eq only when both operands are userdata and not the same object, so comparing a
    // key with a number or nil is simply false and does not get here. Userdata of another class
    // does get here and throws.
    lua_pushcfunction(rdm.state(), [](lua_State* L) {
        return guardedCall(L, [&] {
            const Rdm::UniverseKey& a = checkObject<Rdm::UniverseKey>(L, 1);
            lua_pushboolean(L, a == referenceArgument<Rdm::UniverseKey>(L, 2));
            return 1;
        });
    });
    key.addMetamethodRaw("__eq");
    // Gives keys an order, so that table.sort works on them; Lua also evaluates a > b through this
    // function, as b < a.
    lua_pushcfunction(rdm.state(), [](lua_State* L) {
        return guardedCall(L, [&] {
            const Rdm::UniverseKey& a = checkObject<Rdm::UniverseKey>(L, 1);
            lua_pushboolean(L, IoMRdmValues::lessThan(a, referenceArgument<Rdm::UniverseKey>(L, 2)));
            return 1;
        });
    });
    key.addMetamethodRaw("__lt");
    // A key of an older API version has no universe property, while the other members do not
    // depend on the version.
    if (version >= UNIVERSE_LOOKUP_VERSION)
        addGetter(key, "universe", &keyUniverse);
}

// The field is a template argument, so one function body serves the plain fields, and R, the
// field's C++ type, decides how it is pushed: numbers as numbers, the uid as a DeviceId value.
// Fields that need a conversion have their own getters in deviceInfoClass.
template <class R, R IoMRdmDeviceInfo::*Field>
int deviceInfoField(lua_State* L)
{
    return guardedCall(L, [&] { return detail::pushResultProtected(L, checkObject<IoMRdmDeviceInfo>(L, 1).*Field); });
}

// Getters only and no new: a script can read an info but neither make nor change one.
void deviceInfoClass(Namespace& rdm, const SoftwareVersion&)
{
    ClassBuilder<IoMRdmDeviceInfo> info(rdm, "DeviceInfo");
    addGetter(info, "fixture_number", &deviceInfoField<uint32_t, &IoMRdmDeviceInfo::fixtureNumber>);
    // Gives the universe key as text, not as a UniverseKey. The port below is taken from the same
    // key, so the two always describe the same output.
    addGetter(info, "output_device", [](lua_State* L) {
        return guardedCall(L, [&] { pushQString(L, checkObject<IoMRdmDeviceInfo>(L, 1).universe.toString()); return 1; });
    });
    addGetter(info, "port", [](lua_State* L) {
        return guardedCall(L, [&] { pushInteger(L, IoMRdmValues::port(checkObject<IoMRdmDeviceInfo>(L, 1).universe)); return 1; });
    });
    addGetter(info, "rdm_uid", &deviceInfoField<Rdm::DeviceId, &IoMRdmDeviceInfo::uid>);
    addGetter(info, "rdm_protocol_version", &deviceInfoField<uint16_t, &IoMRdmDeviceInfo::protocolVersion>);
    addGetter(info, "model_id", &deviceInfoField<uint16_t, &IoMRdmDeviceInfo::modelId>);
    addGetter(info, "product_category", &deviceInfoField<uint16_t, &IoMRdmDeviceInfo::productCategory>);
    addGetter(info, "software_version", &deviceInfoField<uint32_t, &IoMRdmDeviceInfo::softwareVersion>);
    addGetter(info, "footprint", &deviceInfoField<uint16_t, &IoMRdmDeviceInfo::footprint>);
    addGetter(info, "address", &deviceInfoField<uint16_t, &IoMRdmDeviceInfo::address>);
    addGetter(info, "current_personality", &deviceInfoField<uint8_t, &IoMRdmDeviceInfo::currentPersonality>);
    addGetter(info, "personality_count", &deviceInfoField<uint8_t, &IoMRdmDeviceInfo::personalityCount>);
    addGetter(info, "sub_device_count", &deviceInfoField<uint16_t, &IoMRdmDeviceInfo::subDeviceCount>);
    addGetter(info, "sensor_count", &deviceInfoField<uint8_t, &IoMRdmDeviceInfo::sensorCount>);
}

// discover (text, UniverseKey) and device_info (value, UniverseKey).
int rdmDiscover(lua_State* L)
{
    return guardedCall(L, [&] {
        const QString name = textArgument(L, 1);
        const Rdm::UniverseKey& key = referenceArgument<Rdm::UniverseKey>(L, 2);
        // The service is asked for after both arguments were checked, so wrong calls fail the same
        // way with and without it. Without a service the null pointer becomes nil in pushShared.
        IoMRdm* service = IoModulesApi::rdmService();
        return pushShared(L, service ? service->discover(name, key) : nullptr);
    });
}

int rdmDeviceInfo(lua_State* L)
{
    return guardedCall(L, [&] {
        // Only the key is checked; the first argument is not read and the answer is always nil.
        referenceArgument<Rdm::UniverseKey>(L, 2);
        lua_pushnil(L);
        return 1;
    });
}

// get and set: (DeviceId, UniverseKey, parameter id, value); one request here.
int rdmRequest(lua_State* L)
{
    return guardedCall(L, [&] {
        // The device id is the one argument that reaches the service. Key and parameter id are
        // checked and dropped, and the value in slot 4 is not read, so get and set act alike.
        const Rdm::DeviceId& id = referenceArgument<Rdm::DeviceId>(L, 1);
        referenceArgument<Rdm::UniverseKey>(L, 2);
        checkInteger(L, 3);
        IoMRdm* service = IoModulesApi::rdmService();
        return pushShared(L, service ? service->request(id) : nullptr);
    });
}

// No new is registered: a script gets this object from discover, or nil when there is no service,
// and sets the handlers on what it got.
void discoveryResponseClass(Namespace& rdm, const SoftwareVersion&)
{
    {
        ClassBuilder<DiscoveryValue> discovery(rdm, "DiscoveryResponse");
        addHandler<DiscoveryValue, IoMRdmDiscoveryResponse, &IoMRdmDiscoveryResponse::startedHandler>(discovery, "started_handler");
        addHandler<DiscoveryValue, IoMRdmDiscoveryResponse, &IoMRdmDiscoveryResponse::deviceFoundHandler>(discovery, "device_found_handler");
        addHandler<DiscoveryValue, IoMRdmDiscoveryResponse, &IoMRdmDiscoveryResponse::finishedHandler>(discovery, "finished_handler");
        addHandler<DiscoveryValue, IoMRdmDiscoveryResponse, &IoMRdmDiscoveryResponse::errorHandler>(discovery, "error_handler");
    }
}

// The counterpart for get and set, which return this object. It shares its Lua name with the HTTP
// response, but the two are separate classes because each lives in its own namespace.
void rdmResponseClass(Namespace& rdm, const SoftwareVersion&)
{
    {
        ClassBuilder<RdmResponseValue> response(rdm, "Response");
        addHandler<RdmResponseValue, IoMRdmResponse, &IoMRdmResponse::startedHandler>(response, "started_handler");
        addHandler<RdmResponseValue, IoMRdmResponse, &IoMRdmResponse::rxHandler>(response, "rx_handler");
        addHandler<RdmResponseValue, IoMRdmResponse, &IoMRdmResponse::finishedHandler>(response, "finished_handler");
        addHandler<RdmResponseValue, IoMRdmResponse, &IoMRdmResponse::errorHandler>(response, "error_handler");
    }
}

void rdmFunctionsAndConstants(Namespace& rdm, const SoftwareVersion& version)
{
    lua_State* L = rdm.state();
    lua_pushcfunction(L, &rdmDiscover);
    rdm.addRaw("discover");
    lua_pushcfunction(L, &rdmRequest);
    rdm.addRaw("get");
    // The function is pushed a second time because each addRaw names one pushed value.
    lua_pushcfunction(L, &rdmRequest);
    rdm.addRaw("set");
    lua_pushcfunction(L, &rdmDeviceInfo);
    rdm.addRaw("device_info");
    // These constants belong to the namespace itself and not to a class, hence the Namespace
    // method as template argument.
    addTableConstants<Namespace, &Namespace::addConstant>(rdm, ScriptApi::IoModuleConstantPlace::Rdm, version);
}

// Each registration opens the namespace its class lives in inside the version's
// namespace ("" for the version namespace itself) and registers the class there.
template <void (*Register)(Namespace&, const SoftwareVersion&)>
void registerIn(Namespace& versionNamespace, const char* inner, const SoftwareVersion& version)
{
    // Tests for the empty name by its first character, so inner must not be null. Mailgun and
    // Payload take this way and land directly in the version namespace.
    if (!*inner) {
        Register(versionNamespace, version);
        return;
    }
    // Many registrations name the same inner namespace, "net" above all, and each opens it anew;
    // they do not pass an open namespace on to one another.
    Namespace target(versionNamespace, inner);
    Register(target, version);
}

} // namespace iom_net_lua_api_detail

using namespace iom_net_lua_api_detail;

// All the register functions have the same signature, so a caller can treat them alike. Some
// classes push objects of others: SslSocket.configuration gives an SslConfiguration, which in turn
// gives SslCertificate and SslKey objects, and http.request gives a Response. Pushing an object of
// a class that is not registered is an error, so classes that belong together have to be
// registered together.
void registerMailgun(Namespace& v, const SoftwareVersion& version) { registerIn<&mailgunClass>(v, "", version); }
void registerPayload(Namespace& v, const SoftwareVersion& version) { registerIn<&payloadClass>(v, "", version); }
void registerResponse(Namespace& v, const SoftwareVersion& version) { registerIn<&httpResponseClass>(v, "http", version); }
void registerHttp(Namespace& v, const SoftwareVersion& version) { registerIn<&httpFunctions>(v, "http", version); }
void registerTcpSocket(Namespace& v, const SoftwareVersion& version) { registerIn<&tcpSocketClass>(v, "net", version); }
void registerUdpSocket(Namespace& v, const SoftwareVersion& version) { registerIn<&udpSocketClass>(v, "net", version); }
void registerTcpServer(Namespace& v, const SoftwareVersion& version) { registerIn<&tcpServerClass>(v, "net", version); }
void registerSslSocket(Namespace& v, const SoftwareVersion& version) { registerIn<&sslSocketClass>(v, "net", version); }
void registerSslServer(Namespace& v, const SoftwareVersion& version) { registerIn<&sslServerClass>(v, "net", version); }
void registerSslCertificate(Namespace& v, const SoftwareVersion& version) { registerIn<&sslCertificateClass>(v, "net", version); }
void registerSslConfiguration(Namespace& v, const SoftwareVersion& version) { registerIn<&sslConfigurationClass>(v, "net", version); }
void registerSslEncoding(Namespace& v, const SoftwareVersion& version) { registerIn<&sslEncodingNamespace>(v, "net", version); }
void registerSslKey(Namespace& v, const SoftwareVersion& version) { registerIn<&sslKeyClass>(v, "net", version); }
void registerDeviceId(Namespace& v, const SoftwareVersion& version) { registerIn<&deviceIdClass>(v, "rdm", version); }
void registerDeviceInfo(Namespace& v, const SoftwareVersion& version) { registerIn<&deviceInfoClass>(v, "rdm", version); }
void registerUniverseKey(Namespace& v, const SoftwareVersion& version) { registerIn<&universeKeyClass>(v, "rdm", version); }
void registerDiscoveryResponse(Namespace& v, const SoftwareVersion& version) { registerIn<&discoveryResponseClass>(v, "rdm", version); }
void registerRdmResponse(Namespace& v, const SoftwareVersion& version) { registerIn<&rdmResponseClass>(v, "rdm", version); }
void registerRdm(Namespace& v, const SoftwareVersion& version) { registerIn<&rdmFunctionsAndConstants>(v, "rdm", version); }
void registerCloud(Namespace& v, const SoftwareVersion& version) { registerIn<&cloudFunctions>(v, "cloud", version); }
void registerIcmp(Namespace& v, const SoftwareVersion& version) { registerIn<&icmpClass>(v, "net", version); }

} // namespace IoMLuaApi
