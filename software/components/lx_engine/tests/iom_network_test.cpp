/*
 * Drives the TLS, HTTP, socket, ping, e-mail and RDM objects of the script API and pins the
 * answers they give when no traffic takes place. Most tests send Lua source through the fixture's
 * value(), run() and error() and compare texts; others call the C++ side directly to look at built
 * requests, payload buffers and the table of replies in flight. Completed transfers are played by
 * FakeReply, whose signals a test emits by hand after handing it to a reply or to the mail client.
 * The service pointers taken from IoModulesApi hold only while the runtime started by the test is
 * running. One last test puts real loopback listeners beside the scripts to see that nothing
 * arrives.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QAuthenticator>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QUdpSocket>

#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "io_modules/io_modules_api.h"
#include "io_modules/iom_email.h"
#include "io_modules/iom_http.h"
#include "io_modules/iom_lua_api.h"
#include "io_modules/iom_lua_objects.h"
#include "io_modules/iom_lua_services.h"
#include "io_modules/iom_net_lua_api.h"
#include "io_modules/iom_runtime_module.h"
#include "io_modules_test_support.h"
#include "script/binding/lua_binding.h"

namespace iom_network_test {

using iom_test::ModuleProject;
using iom_test::ThreadLog;
using ScriptApi::Binding::Namespace;

// Test keys and certificates, made once by openssl: PEM and DER, RSA and EC, a key
// encrypted with a pass phrase and a key cut short.
struct TestCredentials
{
    // Holds all generated files and is deleted together with this object.
    QTemporaryDir folder;
    // True once every step has succeeded; tests that need the files skip themselves otherwise.
    bool made = false;
    // The command that failed and what it wrote to its error output, shown as the reason for a
    // skip.
    QString why;

    // Returns empty bytes when the file cannot be opened, so callers check "made" before they rely
    // on the content.
    QByteArray file(const char* name) const
    {
        QFile in(folder.filePath(QString::fromLatin1(name)));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    // Runs one openssl command and records the reason if it fails. A program that is not
    // installed, a run of more than 30 seconds, a crash and a non-zero exit code all count as
    // failure.
    bool openssl(const QStringList& arguments)
    {
        QProcess process;
        // Lets the commands use bare file names, which then land in the temporary folder.
        process.setWorkingDirectory(folder.path());
        process.start(QStringLiteral("openssl"), arguments);
        // The exit code means something only after a normal exit, so the status is tested before
        // it.
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            why = QStringLiteral("openssl %1 failed: %2").arg(arguments.join(QLatin1Char(' ')),
                                                               QString::fromLocal8Bit(process.readAllStandardError()));
            return false;
        }
        return true;
    }

    // The commands are chained with &&, so the first failure ends the chain and its message stays
    // in "why". Their order matters: the DER certificate and the public key are derived from the
    // files of the first command, and the encrypted key from ec.key.
    TestCredentials()
    {
        // Splits at every space, so no argument in the commands below may contain one.
        const auto args = [](const char* text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); };
        made = openssl(args("req -x509 -newkey rsa:2048 -nodes -keyout rsa.key -out rsa.pem -days 2 -subj /CN=loopback"))
            && openssl(args("x509 -in rsa.pem -outform DER -out rsa.der"))
            && openssl(args("pkey -in rsa.key -pubout -out rsa.pub"))
            && openssl(args("ecparam -name prime256v1 -genkey -noout -out ec.key"))
            && openssl(args("pkey -in ec.key -aes256 -passout pass:secret -out encrypted.key"));
        if (made) {
            const QByteArray key = file("rsa.key");
            QFile truncated(folder.filePath(QStringLiteral("truncated.key")));
            // The first half of a PEM file has no closing line, which makes it a key that starts
            // correctly and cannot be parsed.
            made = truncated.open(QIODevice::WriteOnly) && truncated.write(key.left(key.size() / 2)) > 0;
        }
    }
};

// Generates the files at the first call and shares them for the rest of the process, since
// starting openssl five times for each test would be slow.
const TestCredentials& credentials()
{
    static const TestCredentials made;
    return made;
}

// Loopback listeners for every kind of traffic the objects could send; they must see
// nothing while scripts use the objects.
struct LoopbackListeners
{
    LoopbackListeners()
    {
        // No port is named, so the system picks free ones; tests read them back with serverPort().
        // Each flag is asserted by the test, because a listener that never opened would also see
        // nothing.
        tcpListening = tcp.listen(QHostAddress::LocalHost) && http.listen(QHostAddress::LocalHost);
        udpBound = udp.bind(QHostAddress::LocalHost, 0);
    }
    // Gives queued traffic a moment to arrive.
    bool quiet()
    {
        // The condition is never true, so this always uses up the full 300 ms; the result carries
        // no information.
        iom_test::waitUntil([] { return false; }, std::chrono::milliseconds(300));
        // Nothing here takes connections or datagrams out of the queues, so an early arrival would
        // still be visible now.
        return !tcp.hasPendingConnections() && !http.hasPendingConnections() && !udp.hasPendingDatagrams();
    }

    QTcpServer tcp;
    QTcpServer http;
    QUdpSocket udp;
    bool tcpListening = false;
    bool udpBound = false;
};

// One Lua expression and the text its value must have; numbers, booleans and nil are compared as
// text too.
struct ExpressionRow
{
    const char* expression;
    const char* expected;
};

// A running runtime and a module's Lua state, whose API registration gives it the network
// classes of every version.
struct IoMNetwork : ::testing::Test, iom_test::RunningModule
{
    void SetUp() override
    {
        startModule("Network", SoftwareVersion(2, 8, 0));
        // Stops here when a fatal assertion failed inside startModule, because the script below
        // needs the module's state.
        if (HasFatalFailure())
            return;
        // Sets globals and not locals, so that every later chunk of the same test can use the
        // short names.
        run("api = iomodulesV280; net = api.net");
    }
    void TearDown() override { stopModule(); }

    // Each expression's value, with context and the expression on failure.
    void expectValues(std::initializer_list<ExpressionRow> rows, const std::string& context = {})
    {
        // Rows are evaluated in order on the same state, so a row sees what earlier calls did.
        // Tests use this by putting a call such as u:bind(5000) before the row that checks the
        // socket's state again.
        for (const ExpressionRow& row : rows)
            EXPECT_EQ(value(row.expression), row.expected) << context << row.expression;
    }
    // A global holding the bytes of a test file as text.
    void setText(const char* global, const QByteArray& bytes)
    {
        // The length is passed explicitly, so zero bytes in DER data reach the Lua state; where
        // they are lost is the binding, not this helper.
        lua_pushlstring(L, bytes.constData(), size_t(bytes.size()));
        lua_setglobal(L, global);
    }

    // Exists before SetUp runs, so messages from starting the module are in it as well.
    ThreadLog log;
};

// A bare state with the network classes of one API version only, so that instance
// members carry that version's registration.
struct VersionState
{
    // Registers a single version and gives its namespace the global name "api", so the same
    // expression can be tried against different versions.
    explicit VersionState(const SoftwareVersion& version)
    {
        L = luaL_newstate();
        luaL_openlibs(L);
        IoMLuaApi::registerVersionNamespace(L, version);
        const std::string name = IoMLuaApi::versionNamespaceName(version).toStdString();
        luaL_dostring(L, ("api = " + name).c_str());
    }
    ~VersionState() { lua_close(L); }
    // Evaluates an expression to text. tostring() is needed because lua_tostring gives a null
    // pointer for nil and booleans. A script error comes back as "error: ..." and thus shows up in
    // the failed comparison.
    std::string value(const char* expression)
    {
        const std::string code = std::string("return tostring(") + expression + ")";
        if (luaL_dostring(L, code.c_str()) != LUA_OK) {
            std::string text = std::string("error: ") + lua_tostring(L, -1);
            lua_pop(L, 1);
            return text;
        }
        // Copied before the pop, because Lua may free the string once it has left the stack.
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }
    // Owned by this object and closed in its destructor.
    lua_State* L;
};

// --- TLS ---------------------------------------------------------------------------------------

TEST_F(IoMNetwork, CertificatesAndKeysParseFromTextOrComeOutNull)
{
    // A machine without a working openssl skips the test, with the failed command as the reason.
    if (!credentials().made)
        GTEST_SKIP() << credentials().why.toStdString();
    setText("certificate", credentials().file("rsa.pem"));
    setText("der_certificate", credentials().file("rsa.der"));
    setText("rsa_key", credentials().file("rsa.key"));
    setText("rsa_public", credentials().file("rsa.pub"));
    setText("ec_key", credentials().file("ec.key"));
    setText("encrypted_key", credentials().file("encrypted.key"));
    setText("truncated_key", credentials().file("truncated.key"));
    EXPECT_EQ(value("net.SslEncoding.PEM"), "0");
    EXPECT_EQ(value("net.SslEncoding.DER"), "1");

    // Text that cannot be parsed gives an object whose "null" is true, not an error. In the rows
    // type 0 is a private key and 1 a public one; algorithm 0 is RSA and 2 is EC. An EC key read
    // as RSA is null, and so is the encrypted key, as no pass phrase is given. An algorithm of 7
    // is answered with 2, as for EC.
    expectValues({
        {"net.SslCertificate.new(certificate).null", "false"},
        {"net.SslCertificate.new(certificate, nil).null", "false"},
        {"net.SslCertificate.new(certificate, 'DER').null", "false"},  // not a number: PEM
        {"net.SslCertificate.new(certificate, net.SslEncoding.DER).null", "true"},
        {"net.SslCertificate.new('not a certificate').null", "true"},
        // Texts cross the binding up to their first zero byte, so DER bytes never arrive whole.
        {"net.SslCertificate.new(der_certificate, net.SslEncoding.DER).null", "true"},
        {"net.SslKey.new(rsa_key).null", "false"},
        {"net.SslKey.new(rsa_key).type", "0"},
        {"net.SslKey.new(rsa_key).algorithm", "0"},
        {"net.SslKey.new(rsa_public, net.SslKey.RSA, net.SslEncoding.PEM, net.SslKey.PUBLIC).type", "1"},
        {"net.SslKey.new(rsa_public, net.SslKey.RSA, net.SslEncoding.PEM, net.SslKey.PUBLIC).null", "false"},
        // The algorithm is honoured although the encoding is nil.
        {"net.SslKey.new(ec_key, net.SslKey.EC, nil, nil).null", "false"},
        {"net.SslKey.new(ec_key, net.SslKey.EC, nil, nil).algorithm", "2"},
        {"net.SslKey.new(ec_key, 7).algorithm", "2"},
        {"net.SslKey.new(ec_key, net.SslKey.RSA).null", "true"},
        {"net.SslKey.new(encrypted_key, net.SslKey.EC).null", "true"},
        {"net.SslKey.new(truncated_key).null", "true"},
    });

    // A wrong Lua type is treated differently from bad text: it raises an error and no object is
    // made.
    EXPECT_NE(error("net.SslCertificate.new({})").find("string expected, got table"), std::string::npos);
    EXPECT_NE(error("net.SslKey.new(nil)").find("string expected, got nil"), std::string::npos);
}

TEST_F(IoMNetwork, AConfigurationHandsOutCopies)
{
    if (!credentials().made)
        GTEST_SKIP() << credentials().why.toStdString();
    setText("certificate", credentials().file("rsa.pem"));
    setText("rsa_key", credentials().file("rsa.key"));
    run("c = net.SslConfiguration.new()\n"
        "first = c.local_certificate; second = c.local_certificate");
    // A new configuration has no certificate and answers with a null object, not with nil.
    EXPECT_EQ(value("first.null"), "true");
    // Each read builds a new Lua object, so changing a certificate or key means assigning the
    // whole property, as the next script does.
    EXPECT_EQ(value("rawequal(first, second)"), "false");
    run("c.local_certificate = net.SslCertificate.new(certificate)\n"
        "c.private_key = net.SslKey.new(rsa_key)");
    EXPECT_EQ(value("c.local_certificate.null"), "false");
    EXPECT_EQ(value("c.private_key.null"), "false");
    EXPECT_EQ(value("first.null"), "true") << "an earlier copy does not follow the configuration";

    EXPECT_EQ(value("c.peer_verify_mode"), "3") << "a new configuration verifies its peer automatically";
    run("c.peer_verify_mode = api.net.SslSocket.VERIFY_PEER");
    EXPECT_EQ(value("c.peer_verify_mode"), "2");
    // 9 is no verify mode; the assignment is ignored without an error and the earlier 2 stays.
    run("c.peer_verify_mode = 9");
    EXPECT_EQ(value("c.peer_verify_mode"), "2") << "an unknown mode leaves it";

    // The chain keeps only the certificates that are not null.
    run("c.local_certificate_chain = {net.SslCertificate.new(certificate), 'text', net.SslCertificate.new('x')}\n"
        "chain = c.local_certificate_chain");
    // Three entries went in. The text is no certificate and the one made from 'x' is null, so a
    // single one remains and moves up to index 1.
    EXPECT_EQ(value("#chain"), "1");
    EXPECT_EQ(value("chain[1].null"), "false");
    run("c.local_certificate_chain = 5");
    EXPECT_EQ(value("#c.local_certificate_chain"), "1") << "a value that is not a table leaves the chain";
    // An empty table does clear the chain, in contrast to the 5 above.
    run("c.local_certificate_chain = {}");
    EXPECT_EQ(value("#c.local_certificate_chain"), "0");
    run("c:add_ca_certificate(net.SslCertificate.new(certificate))");
    EXPECT_NE(error("c:add_ca_certificate(nil)").find("nil passed to reference"), std::string::npos);
    // A key is not accepted in place of a certificate; the wrong object type raises an error.
    EXPECT_NE(error("c.local_certificate = net.SslKey.new(rsa_key)").find("expected"), std::string::npos);
}

TEST(IoMNetworkVersions, MembersAppearWithTheirVersions)
{
    struct Row
    {
        SoftwareVersion version;
        // Evaluated with "api" standing for the namespace of the row's version.
        const char* expression;
        const char* expected;
    };
    // Many rows bracket a change from both sides: VERIFY_PEER is nil in 2.2.0 and 2 in 2.2.1, and
    // the certificate chain is nil in 2.3.0 and an empty table in 2.4.0.
    const Row rows[] = {
        {{2, 0, 0}, "api.net.SslConfiguration", "nil"},
        {{2, 1, 0}, "type(api.net.SslConfiguration.new)", "function"},
        {{2, 2, 0}, "api.net.SslConfiguration.new().peer_verify_mode", "nil"},
        {{2, 2, 0}, "api.net.SslSocket.VERIFY_PEER", "nil"},
        {{2, 2, 0}, "api.net.SslSocket.new().peer_verify_mode", "nil"},
        {{2, 2, 1}, "api.net.SslSocket.VERIFY_PEER", "2"},
        {{2, 2, 1}, "api.net.SslConfiguration.new().peer_verify_mode", "3"},
        {{2, 2, 1}, "api.rdm", "nil"},
        {{2, 3, 0}, "api.rdm.DEVICE_INFO", "96"},
        {{2, 3, 0}, "api.net.ICMP", "nil"},
        {{2, 3, 0}, "api.net.SslConfiguration.new().local_certificate_chain", "nil"},
        {{2, 4, 0}, "api.net.ICMP.new().error", "0"},
        {{2, 4, 0}, "#api.net.SslConfiguration.new().local_certificate_chain", "0"},
        {{1, 0, 0}, "api.http.Response.NO_ERROR", "0"},
        {{1, 0, 0}, "api.net.TcpSocket.TEMPORARY_ERROR", "22"},
        {{1, 0, 0}, "api.net.UdpSocket.SSL_INVALID_USERDATA_ERROR", "21"},
    };
    for (const Row& row : rows) {
        // Every row gets a fresh state. In a shared one the members registered by an earlier row
        // would still be there, and a row that expects nil could find them.
        VersionState state(row.version);
        EXPECT_EQ(state.value(row.expression), row.expected) << row.version.toStdString() << ": " << row.expression;
    }
}

// --- HTTP --------------------------------------------------------------------------------------

TEST_F(IoMNetwork, RequestTablesBecomeNetworkRequestsOrAreRefusedWithTheirMessage)
{
    struct Row
    {
        const char* table;
        bool ok;
        // The fully encoded address if the table is accepted, otherwise the text that must appear
        // in the log.
        const char* urlOrMessage;
    };
    // Without a protocol the address gets http, and without a port it gets none. The second row
    // shows the conversions: HTTPS is lowered, the space in the path becomes %20, and port and
    // query are added. A port that is not a number turns into 0, and headers that are not a table
    // are skipped.
    const Row rows[] = {
        {"{hostname = 'example.test'}", true, "http://example.test"},
        {"{hostname = 'example.test', protocol = 'HTTPS', path = '/a b', query = 'x=1', port = 8443}", true,
         "https://example.test:8443/a%20b?x=1"},
        {"{hostname = 'example.test', port = 'eighty'}", true, "http://example.test:0"},
        {"{hostname = 'example.test', headers = 'ignored', extra = print}", true, "http://example.test"},
        {"{protocol = 'https', path = '/', port = 80}", false, "IO module HTTP request: No host specified for HTTP request"},
        {"{hostname = 'example.test', protocol = 'http2'}", false, "IO module HTTP request: Invalid protocol: http2"},
        // A relative path cannot follow a host.
        {"{hostname = 'example.test', path = 'relative'}", false, "IO module HTTP request: Invalid url: "},
    };
    for (const Row& row : rows) {
        const std::string code = std::string("return ") + row.table;
        // Leaves the table on top of the stack, where buildRequest reads it at index -1; it may be
        // popped as soon as the request has been built.
        ASSERT_EQ(luaL_dostring(L, code.c_str()), LUA_OK);
        const IoMHttp::Request request = IoMHttp::buildRequest(L, -1, QStringLiteral("IO module HTTP request: "));
        lua_pop(L, 1);
        EXPECT_EQ(request.ok, row.ok) << row.table;
        if (row.ok)
            EXPECT_EQ(request.request.url().toString(QUrl::FullyEncoded).toStdString(), row.urlOrMessage) << row.table;
        else
            EXPECT_TRUE(log.contains(row.urlOrMessage)) << row.table << "\n" << log.all();
    }
    EXPECT_FALSE(log.contains("Unsupported value")) << "values of other types are dropped quietly";

    ASSERT_EQ(luaL_dostring(L, "return {hostname = 'h.test', method = 'PUT', headers = {b = 'two', a = 1}}"), LUA_OK);
    const IoMHttp::Request request = IoMHttp::buildRequest(L, -1, QString());
    lua_pop(L, 1);
    EXPECT_EQ(request.method, "PUT");
    // The table names b before a, and Lua promises no order when it walks a table, so this list
    // holds only because the names are put in order. The number 1 is sent as the text "1".
    EXPECT_EQ(request.request.rawHeaderList(), (QList<QByteArray>{"a", "b"}));
    EXPECT_EQ(request.request.rawHeader("a"), "1");
}

TEST_F(IoMNetwork, ARequestCarriesItsTlsConfigurationAndRefusesAnyOtherValue)
{
    // Mode 0 differs from the 3 that a new configuration starts with, so finding VerifyNone in the
    // request proves that the script's object was used.
    run("c = net.SslConfiguration.new(); c.peer_verify_mode = 0\n"
        "good = {hostname = 'h.test', protocol = 'https', ssl_configuration = c}");
    lua_getglobal(L, "good");
    const IoMHttp::Request request = IoMHttp::buildRequest(L, -1, QString());
    lua_pop(L, 1);
    ASSERT_TRUE(request.ok);
    EXPECT_EQ(request.request.sslConfiguration().peerVerifyMode(), QSslSocket::VerifyNone);
    // A wrong value here raises a Lua error, while a missing host or a bad protocol is logged and
    // makes the request not ok.
    EXPECT_NE(error("api.http.request({hostname = 'h.test', ssl_configuration = 'plain'}, nil)").find("SslConfiguration expected"),
              std::string::npos);
}

TEST_F(IoMNetwork, RepliesAreKeptUntilTheirModuleGoesAndReportNoNetworkReply)
{
    // Present while the runtime is up; the removal test further down finds it null after
    // stopRuntime().
    IoMHttp* service = IoModulesApi::requestManager();
    ASSERT_NE(service, nullptr);
    ASSERT_NE(IoModulesApi::rdmService(), nullptr);
    run("r = api.http.request({hostname = '127.0.0.1', port = 9}, nil, function() print('called') end)\n"
        "r.finished_handler = function() print('finished') end");
    // The reply enters the table although no network reply stands behind it, so the table counts
    // what scripts asked for.
    EXPECT_EQ(service->activeReplyCount(), 1u);
    EXPECT_EQ(value("r.status_code"), "0");
    EXPECT_EQ(value("r.status_message"), "");
    EXPECT_EQ(value("r.error"), "0");
    EXPECT_EQ(value("r.headers"), "nil");
    EXPECT_EQ(value("r.at_end"), "true") << "a reply is a stream without a device";
    EXPECT_EQ(value("api.http.Response.NO_ERROR .. ' ' .. api.http.Response.UNKNOWN_SERVER_ERROR"), "0 499");
    EXPECT_EQ(value("type(r.finished_handler)"), "function");
    // Two collections are needed: Lua runs an object's finalizer in one cycle and frees its memory
    // in a later one.
    run("r = nil; collectgarbage(); collectgarbage()");
    EXPECT_EQ(service->activeReplyCount(), 1u) << "the service keeps the reply in flight";
    EXPECT_FALSE(log.contains("called"));

    lua_State* other = luaL_newstate();
    // Replies are matched by the Lua state they belong to, so releasing for an unrelated state
    // must leave this module's reply alone.
    service->releaseRepliesOfState(other);
    lua_close(other);
    EXPECT_EQ(service->activeReplyCount(), 1u);
    // Releasing for the module's own state drops the entry although the request never finished.
    service->releaseRepliesOfState(L);
    EXPECT_EQ(service->activeReplyCount(), 0u);

    // These calls answer nil whatever the table holds. Three of them pass {} without a hostname,
    // which buildRequest would refuse with a message.
    for (const char* call : {"api.http.get({hostname = 'h.test'}, print)", "api.http.del({}, print)",
                             "api.http.delete({}, print)", "api.http.put({}, api.Payload.new(), print)",
                             "api.http.post({hostname = 'h.test'}, nil, print)"}) {
        EXPECT_EQ(value(call), "nil") << call;
    }
    // No message with the request prefix shows that the tables above were not turned into
    // requests.
    EXPECT_FALSE(log.contains("IO module HTTP request")) << log.all();
}

// Follows one payload through its two kinds of content, type 0 for text and 1 for bytes, and
// through the rule that its buffer serves one open request at a time.
TEST_F(IoMNetwork, PayloadsGiveTheirBytesToOneRequestAtATime)
{
    run("p = api.Payload.new()");
    EXPECT_EQ(value("p.type"), "0");
    EXPECT_EQ(value("p.string"), "");
    EXPECT_EQ(value("p.bytes"), "nil");
    run("p.bytes = {65, 66, 'x', 67}");
    EXPECT_EQ(value("p.type"), "1");
    // The script's own table is kept as it was, including the 67 after the text entry, even though
    // the buffer below stops earlier.
    EXPECT_EQ(value("p.bytes[4]"), "67");

    run("first = api.http.request({hostname = 'h.test'}, p)");
    ASSERT_NE(value("first"), "nil");
    // The first request still holds the payload's buffer open, so the second gets nil and an entry
    // in the log.
    EXPECT_EQ(value("api.http.request({hostname = 'h.test'}, p)"), "nil");
    EXPECT_TRUE(log.contains("IO module HTTP request: Failed to read the payload (this shouldn't happen)")) << log.all();
    EXPECT_EQ(log.levelOf("Failed to read the payload"), ThreadLog::ioModuleLevel(1));

    // New content makes a new buffer.
    run("p.bytes = {321, 66}");
    EXPECT_NE(value("api.http.request({hostname = 'h.test'}, p)"), "nil");
    // Setting one kind of content discards the other: the type goes back to 0 and "bytes" reads as
    // nil.
    run("p.string = 'text'");
    EXPECT_EQ(value("p.type"), "0");
    EXPECT_EQ(value("p.bytes"), "nil");
    // A value that is no table counts as no content at all; the payload falls back to an empty
    // text.
    run("p.bytes = 'not a table'");
    EXPECT_EQ(value("p.type"), "0");
    EXPECT_EQ(value("p.string"), "");

    // The bytes a buffer holds.
    struct Row
    {
        const char* content;
        QByteArray bytes;
    };
    // The buffer ends at the first entry that is no number, so {65, 66, 'x', 67} gives "AB". Other
    // numbers keep their low eight bits: 321 is 256 + 65 and gives A, 256 gives a zero byte and -1
    // gives 0xff. Text is stored as UTF-8, so the one character U+00E9 takes two bytes.
    const Row rows[] = {
        {"q.bytes = {65, 66, 'x', 67}", "AB"},
        {"q.bytes = {321, 256, -1}", QByteArray("A\0\xff", 3)},
        {"q.string = 'h\\u{e9}'", "h\xc3\xa9"},
    };
    for (const Row& row : rows) {
        IoMPayload payload;
        run("q = {}");
        // The local q is an ordinary table that carries the content back to C++; the payload under
        // test is the C++ object above.
        const std::string code = std::string("local q = {}; ") + row.content + "; return q.bytes or q.string";
        ASSERT_EQ(luaL_dostring(L, code.c_str()), LUA_OK);
        // Mirrors the two script properties: a table goes through setBytes and a text through
        // setText.
        if (lua_type(L, -1) == LUA_TTABLE)
            payload.setBytes(L, -1);
        else
            payload.setText(QString::fromUtf8(lua_tostring(L, -1)));
        lua_pop(L, 1);
        EXPECT_EQ(payload.buffer()->data(), row.bytes) << row.content;
    }
}

// A network reply as the network layer would hand one over: its headers, status and body
// are set by the test.
class FakeReply : public QNetworkReply
{
public:
    FakeReply(const QByteArray& contentType, const QByteArray& body, NetworkError error = NoError)
        : m_body(body)
    {
        setUrl(QUrl(QStringLiteral("https://mail.test/v3/d/messages")));
        // An empty type means a reply without the header, which is not the same as one with an
        // empty header.
        if (!contentType.isEmpty())
            setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        setRawHeader("X-Test", "yes");
        // The status follows from the error: 200 without one, 500 with any.
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, error == NoError ? 200 : 500);
        open(ReadOnly);  // before the error: opening clears the error text
        setError(error, error == NoError ? QStringLiteral("Unknown error") : QStringLiteral("Server said no"));
    }
    // The flag is set before the signal, so a handler that asks isFinished() already gets true.
    void finish()
    {
        setFinished(true);
        emit finished();
    }
    // Only emits the signal; the error stored by the constructor stays as it is.
    void fail(NetworkError code) { emit errorOccurred(code); }
    // Makes the protected setUrl reachable, so that a test can choose where the reply claims to
    // come from.
    void setAddress(const QUrl& url) { setUrl(url); }
    void abort() override {}
    // QIODevice may already have read bytes ahead into its own buffer; its count is added so that
    // they are not missed.
    qint64 bytesAvailable() const override { return m_body.size() - m_read + QIODevice::bytesAvailable(); }
    bool isSequential() const override { return true; }

protected:
    // Hands out the body in pieces and moves m_read forward, never copying more than is left. At
    // the end it returns 0, which on a sequential device means that there is nothing to read at
    // the moment.
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 count = qMin<qint64>(maxSize, m_body.size() - m_read);
        std::memcpy(data, m_body.constData() + m_read, size_t(count));
        m_read += count;
        return count;
    }

private:
    QByteArray m_body;
    // Bytes already handed to QIODevice; never larger than the body's size.
    qint64 m_read = 0;
};

TEST_F(IoMNetwork, AReplyWithANetworkReplyCallsItsHandlersAndLeavesTheTable)
{
    IoMHttp* service = IoModulesApi::requestManager();
    ASSERT_NE(service, nullptr);
    run("p = api.Payload.new(); p.string = 'body'\n"
        "r = api.http.request({hostname = 'h.test'}, p, function(reply) print('callback', reply.status_code) end)\n"
        "r.finished_handler = function(reply) print('finished', reply.headers['X-Test']) end\n"
        "r.download_progress_handler = function(reply, got, total) print('progress', got, total) end");
    ASSERT_EQ(service->activeReplyCount(), 1u);
    lua_getglobal(L, "r");
    // Takes a shared reference to the reply behind the Lua object, so it stays valid after the pop
    // and is released explicitly further down.
    std::shared_ptr<IoMHttpReply> reply = ScriptApi::Binding::checkObject<IoMShared<IoMHttpReply>>(L, -1).object;
    lua_pop(L, 1);
    auto* network = new FakeReply("text/plain", "hello");
    // Has to come before the signals are emitted, since this is what ties the network reply to the
    // script's handlers.
    reply->setDevice(network);
    emit network->downloadProgress(3, 5);
    // The handlers run inside this call, which is why the log can be read directly afterwards
    // without waiting.
    network->finish();
    const std::string all = log.all();
    // Lua's print separates its arguments with a tab, hence the \t in the texts searched for.
    const size_t finished = all.find("finished\tyes");
    const size_t callback = all.find("callback\t200");
    EXPECT_NE(all.find("progress\t3\t5"), std::string::npos) << all;
    ASSERT_NE(finished, std::string::npos) << all;
    ASSERT_NE(callback, std::string::npos) << all;
    EXPECT_LT(finished, callback) << "the finished handler runs before the request callback";
    EXPECT_EQ(service->activeReplyCount(), 0u);
    // The content of p was not changed since the first request; that it can be sent again shows
    // that finishing closed the buffer.
    EXPECT_NE(value("api.http.request({hostname = 'h.test'}, p)"), "nil") << "the payload's buffer was closed";
    // The body can still be read after the reply has left the table, as the script's object keeps
    // it.
    EXPECT_EQ(value("r:read_all_string()"), "hello");
    network->fail(QNetworkReply::TimeoutError);  // a second removal finds nothing
    // The C++ reference goes first, so that collecting the Lua object can release the last one.
    reply.reset();
    run("r = nil; collectgarbage(); collectgarbage()");
    // Objects given to deleteLater() are normally destroyed by the event loop; this does it now,
    // within the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Removes one of two modules while both have a request in flight, and expects exactly one reply to
// disappear.
TEST(IoMNetworkRuntime, ARemovedModuleTakesItsRepliesInFlightWithIt)
{
    ModuleProject project;
    ThreadLog log;
    project.addModule("Kept", "m.lua", QString(), SoftwareVersion(2, 0, 0));
    const auto removed = project.addModule("Removed", "m.lua", QString(), SoftwareVersion(2, 0, 0));
    // Both modules run the same script, so each adds one reply; the text it prints afterwards
    // shows that the request was made.
    for (size_t module : {0, 1})
        project.writeScript(module, "m.lua", "iomodules.http.request({hostname = 'h.test'}, nil, function() end)\n"
                                             "print('requested')");
    IoModulesApi::startRuntime(project.modulesFolder(), QString(), QString());
    ASSERT_TRUE(iom_test::waitUntil([] { return IoModulesApi::isRuntimeReady(); }));
    ASSERT_EQ(log.count("requested"), 2) << log.all();
    IoMHttp* service = IoModulesApi::requestManager();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->activeReplyCount(), 2u);

    {
        // The inner block ends the edit context after its commit, before the runtime is told to
        // look at the project again.
        Archive::EditContext context(project.database);
        Archive::remove(IoModule::ARRAY_ID, Archive::get(IoModule::ARRAY_ID, removed));
        context.commit();
    }
    // The removal above changed only the project; this call makes the running modules follow it.
    IoModulesApi::applyChanges();
    // The reply table belongs to the runtime thread: a time tick waits until that thread has
    // handled everything posted before it, so the count is read only after such a round trip.
    int64_t tick = 0;
    // Polls, because the removal is handled on another thread. One reply must be left, that of the
    // module that stayed.
    EXPECT_TRUE(iom_test::waitUntil([&] {
        IoModulesApi::timeTick(++tick);
        return service->activeReplyCount() == 1u;
    }));
    IoModulesApi::stopRuntime();
    // The manager goes away with the runtime, so the "service" pointer must not be used from here
    // on.
    EXPECT_EQ(IoModulesApi::requestManager(), nullptr);
}

// --- Sockets and servers -----------------------------------------------------------------------

TEST_F(IoMNetwork, TcpAndSslSocketsNeverConnect)
{
    // Both classes must give the same answers, so one list serves both and the class name is put
    // in front of each failure.
    for (const char* kind : {"TcpSocket", "SslSocket"}) {
        const std::string make = std::string("K = net.") + kind + "; s = K.new()";
        run(make.c_str());
        // Calls that would open something report failure or zero bytes and leave the socket
        // unconnected. select('#', ...) counts results, so "0" shows that connect returns nothing
        // at all, which differs from returning nil.
        expectValues({
            {"s.state", "0"}, {"s.error", "-1"}, {"s.valid", "false"}, {"s.local_port", "0"},
            {"s.remote_port", "0"}, {"s.local_address", ""}, {"s.remote_address", ""},
            {"s.at_end", "true"}, {"s.bytes_available", "0"}, {"s:write_string('x')", "0"},
            {"s:bind(5000)", "false"}, {"K.UNKNOWN_ERROR", "-1"}, {"K.CLOSING_STATE", "6"},
            {"select('#', s:connect('127.0.0.1', 80, K.READ_WRITE_MODE))", "0"},
        }, std::string(kind) + ": ");
        EXPECT_EQ(value("s.state"), "0");
        // The open mode has no default; leaving it out is an error.
        EXPECT_NE(error("s:connect('127.0.0.1', 80)").find("number expected, got no value"), std::string::npos) << kind;
        // Handlers are stored and read back unchanged without a type check: even the number 5 is
        // kept.
        run("f = function() end; s.connected_handler = f; s.error_handler = f; s.state_changed_handler = 5");
        EXPECT_EQ(value("s.connected_handler == f and s.error_handler == f"), "true");
        EXPECT_EQ(value("s.state_changed_handler"), "5");
        run("seen = nil; s:bind_async(5000, function(socket, bound) seen = {socket, bound} end)");
        EXPECT_EQ(value("seen[2]"), "false") << "the callback ran before bind_async returned";
        EXPECT_EQ(value("seen[1].state"), "0");
        // A callback that is no function is reported in the log and does not stop the script.
        run("s:bind_async(5000, 7)");
        EXPECT_TRUE(log.contains("bind_async callback must be a function.")) << log.all();
        // The callback gets a read-only view: write_bytes is nil on it.
        run("s:read_bytes_async(4, function(view) print('view can write', view.write_bytes ~= nil) end)");
        EXPECT_TRUE(log.contains("view can write\tfalse")) << log.all();
    }

    run("s = net.SslSocket.new(); a = s.configuration; b = s.configuration");
    EXPECT_EQ(value("rawequal(a, b)"), "false");
    EXPECT_EQ(value("a.peer_verify_mode == b.peer_verify_mode"), "true");
    run("a.peer_verify_mode = 0");
    EXPECT_NE(value("s.configuration.peer_verify_mode"), "0") << "a copy does not reach the socket";
    // Assigning the changed copy back is the way to alter the socket's settings.
    run("s.configuration = a");
    EXPECT_EQ(value("s.configuration.peer_verify_mode"), "0");
    EXPECT_NE(error("s.configuration = nil").find("nil passed to reference"), std::string::npos);
    EXPECT_EQ(value("s.encrypted"), "false");
    EXPECT_EQ(value("s.mode"), "0");
    // Assigning the mode directly on the socket has no effect; it still reads as the 0 from the
    // configuration.
    run("s.peer_verify_mode = net.SslSocket.VERIFY_PEER");
    EXPECT_EQ(value("s.peer_verify_mode"), "0");
    run("s:connect_encrypted('127.0.0.1', 443, 3); s:start_client_encryption()");
    EXPECT_EQ(value("s.state"), "0");
}

TEST_F(IoMNetwork, UdpSocketsNeverBindOrSend)
{
    run("u = net.UdpSocket.new()");
    // The state is compared again after bind, to show that the refused call did not change it.
    // Reading without data gives a datagram object with "valid" false, not nil, so scripts may
    // index the result at once.
    expectValues({
        {"u.state", "0"}, {"u.error", "-1"}, {"u.error_string", ""}, {"u.local_address", ""}, {"u.local_port", "0"},
        {"u:bind(5000)", "false"}, {"u.state == net.UdpSocket.UNBOUND_STATE", "true"},
        {"u:read_datagram_bytes().valid", "false"},
        {"u:read_datagram_bytes().data", "nil"}, {"u:read_datagram_string().sender_address", "nil"},
        {"u:read_datagram_string().sender_port", "nil"},
        {"u:write_datagram_string('hello', '127.0.0.1', 5000)", "-1"},
        {"u:write_datagram_bytes({1, 2, 3}, '127.0.0.1', 5000)", "-1"},
        {"u:join_multicast_group('239.1.1.1')", "false"}, {"u:leave_multicast_group('239.1.1.1')", "false"},
    });
    EXPECT_NE(error("u:write_datagram_bytes({0.5}, '127.0.0.1', 5000)").find("number has no integer representation"),
              std::string::npos);
    // The async forms answer at once with the same failure as the plain ones: false for joining,
    // an invalid datagram for reading and -1 for writing.
    run("seen = nil; u:join_multicast_group_async('239.1.1.1', function(s, ok) seen = {s, ok} end)");
    EXPECT_EQ(value("seen[2]"), "false");
    EXPECT_EQ(value("seen[1].local_port"), "0");
    run("u:read_datagram_string_async(function(s, datagram) seen = datagram end)");
    EXPECT_EQ(value("seen.valid"), "false");
    run("u:write_datagram_bytes_async({1}, '127.0.0.1', 5000, function(s, n) seen = n end)");
    EXPECT_EQ(value("seen"), "-1");
    // The marker shows that the bytes are converted first: 1.5 raises the error, and the callback
    // is never reached.
    run("seen = 'untouched'");
    EXPECT_NE(error("u:write_datagram_bytes_async({1.5}, '127.0.0.1', 5000, function() seen = 'called' end)")
                  .find("number has no integer representation"),
              std::string::npos);
    EXPECT_EQ(value("seen"), "untouched");
}

TEST_F(IoMNetwork, ServersNeverListen)
{
    for (const char* kind : {"TcpServer", "SslServer"}) {
        const std::string make = std::string("s = net.") + kind + ".new()";
        run(make.c_str());
        expectValues({
            {"s.listening", "false"}, {"s.port", "0"}, {"s.max_pending_connections", "0"},
            {"s.has_pending_connections", "false"}, {"s.error_string", ""}, {"s:listen(8080)", "false"},
            {"s.listening", "false"}, {"s:next_pending_connection()", "nil"},
        }, std::string(kind) + ": ");
        // The limit is accepted without an error and not stored, so it reads as 0 again; the other
        // calls have no visible effect.
        run("s.max_pending_connections = 10; s:pause_accepting(); s:resume_accepting(); s:close()");
        EXPECT_EQ(value("s.max_pending_connections"), "0");
        run("f = function() print('handler called') end; s.new_connection_handler = f");
        EXPECT_EQ(value("s.new_connection_handler == f"), "true");
        run("seen = nil; s:listen_async(8080, function(server, ok) seen = {server, ok} end)");
        EXPECT_EQ(value("seen[2]"), "false");
        EXPECT_EQ(value("seen[1].port"), "0");
        // The marker distinguishes a callback that was given nil from one that was never called,
        // since both would leave "seen" as nil otherwise.
        run("seen = 'untouched'; s:next_pending_connection_async(function(server, socket) seen = socket end)");
        EXPECT_EQ(value("seen"), "nil");
        // An error inside a callback is caught and logged, so the script that called listen_async
        // carries on.
        run("s:listen_async(8080, function() error('boom') end)");
        EXPECT_TRUE(log.contains("Error calling listen_async callback:")) << log.all();
    }
    // "s" is a Lua global and still holds the SslServer of the last round; the two secure calls
    // are tried on that class.
    EXPECT_EQ(value("s:next_pending_secure_connection()"), "nil");
    run("seen = 'untouched'; s:next_pending_secure_connection_async(function(server, socket) seen = {server, socket} end)");
    EXPECT_EQ(value("seen[2]"), "nil");
    EXPECT_EQ(value("seen[1].listening"), "false");
    EXPECT_FALSE(log.contains("handler called")) << "no handler is ever called";
}

TEST_F(IoMNetwork, PingsSendNothing)
{
    run("p = net.ICMP.new()");
    EXPECT_EQ(value("p.error"), "0");
    EXPECT_EQ(value("p.error_string"), "");
    // Two constants joined as text: 1 for HOST_NOT_FOUND and 2 for UNKNOWN_ERROR.
    EXPECT_EQ(value("net.ICMP.HOST_NOT_FOUND .. net.ICMP.UNKNOWN_ERROR"), "12");
    run("f = function() print('pinged') end; p.ping_reply_handler = f; p.timeout_handler = f; p.error_handler = f");
    EXPECT_EQ(value("p.ping_reply_handler == f"), "true");
    EXPECT_EQ(value("select('#', p:send_ping('127.0.0.1', 1000))"), "0");
    // Still 0 after send_ping: the call neither returns a value nor leaves an error behind.
    EXPECT_EQ(value("p.error"), "0");
    // The timeout in the second argument is mandatory.
    EXPECT_NE(error("p:send_ping('127.0.0.1')").find("number expected, got no value"), std::string::npos);
    EXPECT_FALSE(log.contains("pinged"));
}

// --- E-mail ------------------------------------------------------------------------------------

TEST_F(IoMNetwork, TheMailObjectSendsNothing)
{
    run("m = api.Mailgun.new('example.test', 'key-123')\n"
        "m.reply_handler = function() print('replied') end");
    EXPECT_EQ(value("type(m.reply_handler)"), "function");
    // send_mail returns no value and calls neither its own callback nor the reply handler, as the
    // log checks below confirm.
    EXPECT_EQ(value("select('#', m:send_mail('from', 'to', 'subject', 'body', function() print('sent') end))"), "0");
    EXPECT_FALSE(log.contains("sent"));
    EXPECT_FALSE(log.contains("replied"));
    EXPECT_FALSE(log.contains("key-123")) << "the key is never logged";
    // Both the domain and the key are required to make the object.
    EXPECT_NE(error("api.Mailgun.new('example.test')").find("bad argument #2"), std::string::npos);
    EXPECT_NE(error("m:send_mail('from', 'to', {}, 'body')").find("string expected, got table"), std::string::npos);
}

// The service host is a static setting shared by all clients in the process, so it is set before
// each test and emptied again afterwards.
struct MailClient : ::testing::Test
{
    void SetUp() override { Mailgun::setServiceHost(QStringLiteral("mail.test")); }
    void TearDown() override { Mailgun::setServiceHost(QString()); }
};

TEST_F(MailClient, TheMessagesAddressKeepsTheDomainInItsSegment)
{
    EXPECT_EQ(Mailgun(QStringLiteral("example.test"), QString()).messagesUrl().toString(),
              QStringLiteral("https://mail.test/v3/example.test/messages"));
    // The domain holds every character that could end its path segment. Each is escaped (/ as %2F,
    // ? as %3F, # as %23), so it cannot climb to another path or start a query or fragment.
    const QUrl escaped = Mailgun(QStringLiteral("a/../b?x#y"), QString()).messagesUrl();
    EXPECT_EQ(escaped.host(), QStringLiteral("mail.test"));
    EXPECT_EQ(escaped.path(QUrl::FullyEncoded), QStringLiteral("/v3/a%2F..%2Fb%3Fx%23y/messages"));
    EXPECT_FALSE(escaped.hasQuery());
    EXPECT_FALSE(escaped.hasFragment());
    // Without a configured host there is no address to send to, and the result is an empty URL.
    Mailgun::setServiceHost(QString());
    EXPECT_TRUE(Mailgun(QStringLiteral("example.test"), QString()).messagesUrl().isEmpty())
        << "no host is built in";
}

// Each finished reply gives two signals: first whether it worked, then the error code with a
// message. The message is taken from the body only if the type is JSON and the body is an object
// whose "message" is a string; in all other rows the reply's error text is used.
TEST_F(MailClient, RepliesBecomeTwoStatusSignals)
{
    struct Row
    {
        const char* what;
        // May carry parameters: the first row has a charset after the type and still counts as
        // JSON.
        QByteArray contentType;
        QByteArray body;
        QNetworkReply::NetworkError error;
        bool ok;
        std::string message;
    };
    const Row rows[] = {
        {"JSON with a message", "application/json; charset=utf-8", R"({"message": "Queued. Thank you."})",
         QNetworkReply::NoError, true, "Queued. Thank you."},
        {"JSON message that is a number", "application/json", R"({"message": 5})", QNetworkReply::NoError, true,
         "Unknown error"},
        {"plain text", "text/plain", R"({"message": "ignored"})", QNetworkReply::NoError, true, "Unknown error"},
        {"malformed JSON", "application/json", "{", QNetworkReply::InternalServerError, false, "Server said no"},
        {"JSON array", "application/json", "[1]", QNetworkReply::InternalServerError, false, "Server said no"},
    };
    for (const Row& row : rows) {
        Mailgun client(QStringLiteral("example.test"), QStringLiteral("key"));
        std::vector<std::string> statuses;
        // mailStatus is overloaded, so each connection has to name the signature it means. Both
        // write to the same list, which records their order too.
        QObject::connect(&client, qOverload<bool>(&Mailgun::mailStatus),
                         [&](bool ok) { statuses.push_back(ok ? "ok" : "failed"); });
        QObject::connect(&client, qOverload<uint, std::string>(&Mailgun::mailStatus),
                         [&](uint code, std::string message) { statuses.push_back(std::to_string(code) + " " + message); });
        auto* reply = new FakeReply(row.contentType, row.body, row.error);
        // Emitted on the client's own manager, as if a request had just ended; no request is sent.
        emit client.networkManager()->finished(reply);
        // The first row must give "ok" and then "0 Queued. Thank you.", as NoError has the value
        // 0.
        const std::vector<std::string> expected = {row.ok ? "ok" : "failed",
                                                   std::to_string(int(row.error)) + " " + row.message};
        EXPECT_EQ(statuses, expected) << row.what;
        // Carries out the deletions posted while the reply was handled, before the next round
        // makes its own objects.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Offers the client authentication requests from several addresses and looks at whether it fills
// in the authenticator. Scheme and host decide: http on the right host is refused, and so is https
// on another one.
TEST_F(MailClient, CredentialsGoOnlyToTheConfiguredServiceOverTls)
{
    struct Row
    {
        const char* url;
        bool answered;
    };
    // The host is compared without regard to case, and the path plays no part: the second row is
    // answered although it names a different domain.
    const Row rows[] = {
        {"https://mail.test/v3/example.test/messages", true},
        {"https://MAIL.test/v3/x/messages", true},
        {"http://mail.test/v3/example.test/messages", false},
        {"https://elsewhere.test/v3/example.test/messages", false},
    };
    for (const Row& row : rows) {
        Mailgun client(QStringLiteral("example.test"), QStringLiteral("key-123"));
        FakeReply reply("", "");
        reply.setAddress(QUrl(QString::fromLatin1(row.url)));
        QAuthenticator authenticator;
        // The client's slot runs within the emit, so the authenticator can be examined in the next
        // statement.
        emit client.networkManager()->authenticationRequired(&reply, &authenticator);
        // An unanswered request leaves both user and password empty.
        EXPECT_EQ(authenticator.user(), row.answered ? QStringLiteral("api") : QString()) << row.url;
        EXPECT_EQ(authenticator.password(), row.answered ? QStringLiteral("key-123") : QString()) << row.url;
    }
}

// --- RDM ---------------------------------------------------------------------------------------

TEST_F(IoMNetwork, RdmRequestsAnswerNothing)
{
    run("rdm = api.rdm\n"
        "key = rdm.UniverseKey.new_dmx(0)\n"
        "id = rdm.DeviceId.new_in_parts(0x1234, 0x56789abc, 0)");
    // All four requests return nil even with valid arguments. The constants are joined as text
    // without spaces, so "1604" stands for 1, 6, 0 and 4. Response has no "new", so scripts cannot
    // make one themselves.
    expectValues({
        {"rdm.discover('all', key)", "nil"},
        {"rdm.get(id, key, rdm.DEVICE_INFO, function() print('answer') end)", "nil"},
        {"rdm.set(id, key, rdm.DMX_START_ADDRESS, 12)", "nil"},
        {"rdm.device_info(id, key)", "nil"},
        {"rdm.QUEUED_MESSAGE .. ' ' .. rdm.DEVICE_INFO .. ' ' .. rdm.SENSOR_VALUE .. ' ' .. rdm.DEVICE_HOURS",
         "32 96 513 1024"},
        {"rdm.TIMEOUT .. rdm.CHECKSUM_INVALID .. rdm.STATUS_NONE .. rdm.STATUS_ERROR", "1604"},
        {"rdm.LANGUAGE_CAPABILITES", "160"},
        {"rdm.Response.new", "nil"},
    });
    EXPECT_NE(error("rdm.get(nil, key, 1, 0)").find("nil passed to reference"), std::string::npos);
    EXPECT_NE(error("rdm.discover('all', id)").find("expected"), std::string::npos);
    // A missing universe key is reported in the same way as an explicit nil.
    EXPECT_NE(error("rdm.discover('all')").find("nil passed to reference"), std::string::npos);
    EXPECT_FALSE(log.contains("answer"));
}

TEST_F(IoMNetwork, DeviceIdsAndUniverseKeysChangeAsScriptsSetThem)
{
    run("rdm = api.rdm\n"
        "id = rdm.DeviceId.new_in_parts(1, 2, 3)\n"
        "id:set_id_whole(0x123456789ABC)");
    // The 48-bit number is split into its upper 16 bits, 1234, and its lower 32 bits, 56789abc.
    // The third part, which was 3, is reset, so it no longer appears in the text.
    EXPECT_EQ(value("id"), "1234:56789abc");
    run("id = rdm.DeviceId.new_in_parts(1, 2, 3); id:set_broadcast(0x1234)");
    // set_broadcast replaces the first two parts and leaves the 3 in place.
    EXPECT_EQ(value("id"), "1234:ffffffff:3");
    // Not a broadcast to everyone: the first part must be ffff as well, as the next call shows.
    EXPECT_EQ(value("id.broadcast"), "false");
    run("id:set_broadcast(0xFFFF)");
    EXPECT_EQ(value("id.broadcast"), "true");
    run("id:set_id_parts(0x12345, 7, 0x10002)");
    // The first and third parts keep 16 bits each: 0x12345 becomes 2345 and 0x10002 becomes 2.
    EXPECT_EQ(value("id"), "2345:00000007:2");
    EXPECT_EQ(value("rdm.DeviceId.new_whole(0x123456789ABC) == rdm.DeviceId.new_in_parts(0x1234, 0x56789abc, 0)"), "true");
    // The second part is compared before the first, so (9, 1) comes before (1, 2).
    EXPECT_EQ(value("rdm.DeviceId.new_in_parts(9, 1, 0) < rdm.DeviceId.new_in_parts(1, 2, 0)"), "true");

    run("node = rdm.UniverseKey.new_wyk10(3, 0); node.port = 2");
    EXPECT_EQ(value("node.port"), "2");
    // Ports count from zero and the text from one, so port 2 is shown as output 3.
    EXPECT_EQ(value("node"), "WYK 10 number 3, output 3") << "only the output changes";
    run("dmx = rdm.UniverseKey.new_dmx(5); dmx.port = 7");
    // For a DMX key the port is the output itself: setting it to 7 turns output 6 into output 8.
    EXPECT_EQ(value("dmx.port"), "7");
    EXPECT_EQ(value("dmx"), "DMX output 8");
    // The kind of key is compared before its index, so DMX 5 comes before Art-Net 0.
    EXPECT_EQ(value("rdm.UniverseKey.new_dmx(5) < rdm.UniverseKey.new_artnet(0)"), "true");
    // Within one kind the second argument weighs more than the first: (1, 0) comes before (0, 1).
    EXPECT_EQ(value("rdm.UniverseKey.new_wyk20(1, 0) < rdm.UniverseKey.new_wyk20(0, 1)"), "true");
    EXPECT_EQ(value("rdm.UniverseKey.new_dmx(2) == rdm.UniverseKey.new_dmx(2)"), "true");
    EXPECT_NE(error("return rdm.UniverseKey.new_dmx(2) < nil").find("nil passed to reference"), std::string::npos);
}

// --- Nothing leaves ------------------------------------------------------------------------------

TEST_F(IoMNetwork, LoopbackListenersSeeNothingWhileScriptsUseEveryObject)
{
    // Opened before any script runs, so that even the first call would find someone listening.
    LoopbackListeners listeners;
    ASSERT_TRUE(listeners.tcpListening);
    ASSERT_TRUE(listeners.udpBound);
    // Points the mail service at this machine too, so mail is not left without an address in this
    // test.
    Mailgun::setServiceHost(QStringLiteral("127.0.0.1"));
    const std::string ports = "tcp = " + std::to_string(listeners.tcp.serverPort()) + "; http = "
        + std::to_string(listeners.http.serverPort()) + "; udp = " + std::to_string(listeners.udp.localPort());
    // The ports are chosen at run time, so the script receives them as the globals tcp, http and
    // udp.
    run(ports.c_str());
    // Uses each class once against the listeners' ports, including bind and listen on ports
    // already in use. The HTTP and mail calls pass nil where a payload or callback could stand.
    run("local t = net.TcpSocket.new(); t:connect('127.0.0.1', tcp, 3); t:write_string('hello'); t:bind(tcp)\n"
        "local s = net.SslSocket.new(); s:connect_encrypted('127.0.0.1', tcp, 3); s:start_client_encryption()\n"
        "local u = net.UdpSocket.new(); u:write_datagram_string('hello', '127.0.0.1', udp)\n"
        "u:write_datagram_bytes({1, 2}, '127.0.0.1', udp); u:bind(udp); u:join_multicast_group('127.0.0.1')\n"
        "reply = api.http.request({hostname = '127.0.0.1', port = http, path = '/', method = 'POST'}, nil, nil)\n"
        "api.http.post({hostname = '127.0.0.1', port = http}, nil, nil)\n"
        "local server = net.TcpServer.new(); server:listen(tcp)\n"
        "local secure = net.SslServer.new(); secure:listen(tcp)\n"
        "local ping = net.ICMP.new(); ping:send_ping('127.0.0.1', 100)\n"
        "local mail = api.Mailgun.new('example.test', 'key'); mail:send_mail('a', 'b', 'c', 'd', nil)\n"
        "local discovery = api.rdm.discover('all', api.rdm.UniverseKey.new_artnet(0))");
    // Waits its full time before it looks, so traffic still on its way would be noticed.
    EXPECT_TRUE(listeners.quiet());
    // This fixture's TearDown does not touch the static host, so it is emptied here for the tests
    // that follow.
    Mailgun::setServiceHost(QString());
}

} // namespace iom_network_test
