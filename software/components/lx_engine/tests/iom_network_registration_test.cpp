// The network, TLS, e-mail, RDM and cloud classes as a module's Lua state gets them from
// the API registration: which version namespaces hold them, the constants read from the
// shared table, and what the namespace functions answer.

#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "io_modules/iom_lua_api.h"
#include "io_modules/script_api_constants.h"
#include "io_modules_test_support.h"

#if KORVEL_HAVE_OLA_RDM
#include <ola/rdm/RDMEnums.h>
#endif

namespace iom_network_registration_test {

using iom_test::ThreadLog;

// Gives the global name a version's namespace has in Lua: 2.3.0 becomes iomodulesV230, the
// spelling the literal scripts below use.
std::string namespaceOf(const SoftwareVersion& version)
{
    return IoMLuaApi::versionNamespaceName(version).toStdString();
}

// Starts one module at 2.8.0 for each test and stops it afterwards. The module's state also holds
// the older namespaces, so a single start is enough to look into all supported versions.
struct IoMNetworkRegistration : ::testing::Test, iom_test::RunningModule
{
    void SetUp() override
    {
        startModule("Registration", SoftwareVersion(2, 8, 0));
        // A fatal assertion inside startModule returns from that function alone, so SetUp has to
        // ask for it. Without the check the helper below would be run although the module did not
        // start.
        if (HasFatalFailure())
            return;
        // Whether a dotted path names something, without failing on a missing namespace.
        run("function has(ns, path)\n"
            "  local ok, found = pcall(function()\n"
            "    local t = ns\n"
            "    for part in path:gmatch('[^.]+') do\n"
            "      if t == nil then return false end\n"
            "      t = t[part]\n"
            "    end\n"
            "    return t ~= nil\n"
            "  end)\n"
            "  return ok and found\n"
            "end");
    }
    void TearDown() override { stopModule(); }

    // Evaluates an expression with "api" bound to one version's namespace. The immediately called
    // function keeps that name local, so nothing carries over from one version to the next: for
    // 2.3.0 the state runs (function() local api = iomodulesV230; return ... end)().
    std::string in(const SoftwareVersion& version, const std::string& expression)
    {
        return value(("(function() local api = " + namespaceOf(version) + "; return " + expression + " end)()").c_str());
    }

    // A member, so it exists before SetUp starts the module and outlives TearDown; the lookup test
    // reads its messages from here.
    ThreadLog log;
};

// Crosses all supported versions with all paths, so a class that comes too early fails just like
// one that is missing. Because has() compares with nil and not for truth, a path ending in a
// constant, such as net.SslEncoding.PEM with its value 0, counts as present.
TEST_F(IoMNetworkRegistration, EachVersionNamespaceHoldsTheClassesFromTheirFirstVersionOn)
{
    struct Row
    {
        // Relative to the version namespace; has() splits it at the dots and descends one table
        // per part.
        const char* path;
        // The lowest version whose namespace must hold the path; each later one must still hold
        // it.
        SoftwareVersion first;
    };
    const Row rows[] = {
        {"Mailgun", {1, 0, 0}},
        {"Payload", {1, 0, 0}},
        {"http.Response", {1, 0, 0}},
        {"http.request", {1, 0, 0}},
        {"http.get", {1, 0, 0}},
        {"http.put", {1, 0, 0}},
        {"http.post", {1, 0, 0}},
        {"http.del", {1, 0, 0}},
        {"http.delete", {1, 0, 0}},
        {"net.TcpSocket", {1, 0, 0}},
        {"net.UdpSocket", {1, 0, 0}},
        {"net.TcpServer", {1, 0, 0}},
        {"net.SslSocket", {1, 0, 0}},
        {"net.SslServer", {1, 0, 0}},
        {"Serial", {2, 0, 0}},
        {"AnalogInput", {2, 0, 0}},
        {"DigitalOutput", {2, 0, 0}},
        {"gpio.DigitalInputInterface", {2, 0, 0}},
        {"net.SslCertificate", {2, 1, 0}},
        {"net.SslConfiguration", {2, 1, 0}},
        {"net.SslEncoding.PEM", {2, 1, 0}},
        {"net.SslKey", {2, 1, 0}},
        {"rdm.DeviceId", {2, 3, 0}},
        {"rdm.DeviceInfo", {2, 3, 0}},
        {"rdm.UniverseKey.new_wyk10", {2, 3, 0}},
        {"rdm.DiscoveryResponse", {2, 3, 0}},
        {"rdm.Response", {2, 3, 0}},
        {"rdm.discover", {2, 3, 0}},
        {"rdm.get", {2, 3, 0}},
        {"rdm.set", {2, 3, 0}},
        {"rdm.device_info", {2, 3, 0}},
        {"cloud.connected", {2, 3, 0}},
        {"net.ICMP", {2, 4, 0}},
    };
    for (const SoftwareVersion& version : IoMLuaApi::supportedVersions()) {
        for (const Row& row : rows) {
            // For rdm.get, first held by 2.3.0, a 2.1.0 namespace has to answer "false" and a
            // 2.4.0 one "true".
            const std::string expected = version >= row.first ? "true" : "false";
            EXPECT_EQ(in(version, std::string("has(api, '") + row.path + "')"), expected)
                << namespaceOf(version) << "." << row.path;
        }
    }
}

// Walks the shared table and asks each namespace for the same constant. That shows agreement
// between table and Lua, not that a number is right, which is why a few literal values follow the
// loops.
TEST_F(IoMNetworkRegistration, ConstantsAreThoseOfTheSharedTableAndReadOnly)
{
    struct Place
    {
        ScriptApi::IoModuleConstantPlace place;
        // Where scripts find the constants of this place, relative to a version namespace.
        const char* path;
    };
    const Place places[] = {
        {ScriptApi::IoModuleConstantPlace::HttpResponse, "http.Response"},
        {ScriptApi::IoModuleConstantPlace::NetTcpSocket, "net.TcpSocket"},
        {ScriptApi::IoModuleConstantPlace::NetUdpSocket, "net.UdpSocket"},
        {ScriptApi::IoModuleConstantPlace::Rdm, "rdm"},
    };
    for (const SoftwareVersion& version : IoMLuaApi::supportedVersions()) {
        // The constant table compares with its own version type, so the three numbers are carried
        // over one by one.
        const ScriptApi::IoModuleApiVersion apiVersion{version.major(), version.minor(), version.patch()};
        for (const Place& place : places) {
            // The rows come from the table itself, so a constant added there is covered without a
            // change here.
            for (const ScriptApi::IoModuleConstant& constant : ScriptApi::ioModuleConstants(place.place)) {
                const std::string path = std::string(place.path) + "." + constant.name;
                // Before the version in "since" the name must be absent, not present with some
                // other value.
                const std::string expected = apiVersion >= constant.since ? std::to_string(constant.value) : "nil";
                // has() goes first because indexing api.rdm directly would raise an error in a
                // namespace that has no rdm table. The and/or form is sound for constants with the
                // value 0, since Lua treats 0 as true.
                EXPECT_EQ(in(version, "has(api, '" + path + "') and api." + path + " or nil"), expected)
                    << namespaceOf(version) << "." << path;
            }
        }
    }
    // Names the table gives one socket class only, and the Part's hand-checked values.
    EXPECT_EQ(value("iomodulesV100.net.UdpSocket.TEMPORARY_ERROR"), "nil");
    EXPECT_EQ(value("iomodulesV100.net.TcpSocket.SSL_INVALID_USERDATA_ERROR"), "nil");
    EXPECT_EQ(value("iomodulesV100.net.TcpSocket.CLOSING_STATE"), "6");
    EXPECT_EQ(value("iomodulesV100.http.Response.TOO_MANY_REDIRECTS_ERROR"), "10");
    EXPECT_EQ(value("iomodulesV230.rdm.USER_CANCELLED"), "4");
    EXPECT_EQ(value("iomodulesV230.rdm.COMMS_STATUS"), "nil");

    // Two class tables and the rdm namespace itself are tried, as constants live in both kinds of
    // place.
    for (const char* assignment : {"iomodulesV280.http.Response.NO_ERROR = 1", "iomodulesV100.net.TcpSocket.BOUND_STATE = 1",
                                   "iomodulesV230.rdm.TIMEOUT = 2", "iomodulesV280.rdm.DEVICE_INFO = 0"}) {
        EXPECT_NE(error(assignment).find("is read-only"), std::string::npos) << assignment;
    }
    // The refused assignment above tried to store 2, so reading 1 shows that it raised its error
    // without changing the value.
    EXPECT_EQ(value("iomodulesV230.rdm.TIMEOUT"), "1");
}

#if KORVEL_HAVE_OLA_RDM
// The parameter ids and status types against another E1.20 implementation's enumerations.
TEST(IoMRdmConstants, ParameterIdsAndStatusTypesAreThoseOfE120)
{
    using namespace ola::rdm;
    struct Row
    {
        // The name as scripts spell it, without the PID_ prefix of the OLA enumerators.
        const char* name;
        // A plain integer, because the rows mix enumerators of two different OLA types: status
        // types and parameter ids.
        int32_t value;
    };
    // The names on the left are a contract with scripts. LANGUAGE_CAPABILITES is one letter
    // shorter than its OLA counterpart, and the last check of this test requires the longer
    // spelling to be absent.
    const Row rows[] = {
        {"STATUS_NONE", STATUS_NONE},
        {"STATUS_GET_LAST_MESSAGE", STATUS_GET_LAST_MESSAGE},
        {"STATUS_ADVISORY", STATUS_ADVISORY},
        {"STATUS_WARNING", STATUS_WARNING},
        {"STATUS_ERROR", STATUS_ERROR},
        {"DISC_UNIQUE_BRANCH", PID_DISC_UNIQUE_BRANCH},
        {"DISC_MUTE", PID_DISC_MUTE},
        {"DISC_UN_MUTE", PID_DISC_UN_MUTE},
        {"PROXIED_DEVICES", PID_PROXIED_DEVICES},
        {"PROXIED_DEVICE_COUNT", PID_PROXIED_DEVICE_COUNT},
        {"QUEUED_MESSAGE", PID_QUEUED_MESSAGE},
        {"STATUS_MESSAGES", PID_STATUS_MESSAGES},
        {"STATUS_ID_DESCRIPTION", PID_STATUS_ID_DESCRIPTION},
        {"CLEAR_STATUS_ID", PID_CLEAR_STATUS_ID},
        {"SUB_DEVICE_STATUS_REPORT_THRESHOLD", PID_SUB_DEVICE_STATUS_REPORT_THRESHOLD},
        {"SUPPORTED_PARAMETERS", PID_SUPPORTED_PARAMETERS},
        {"PARAMETER_DESCRIPTION", PID_PARAMETER_DESCRIPTION},
        {"DEVICE_INFO", PID_DEVICE_INFO},
        {"PRODUCT_DETAIL_ID_LIST", PID_PRODUCT_DETAIL_ID_LIST},
        {"DEVICE_MODEL_DESCRIPTION", PID_DEVICE_MODEL_DESCRIPTION},
        {"MANUFACTURER_LABEL", PID_MANUFACTURER_LABEL},
        {"DEVICE_LABEL", PID_DEVICE_LABEL},
        {"FACTORY_DEFAULTS", PID_FACTORY_DEFAULTS},
        {"LANGUAGE_CAPABILITES", PID_LANGUAGE_CAPABILITIES},
        {"LANGUAGE", PID_LANGUAGE},
        {"SOFTWARE_VERSION_LABEL", PID_SOFTWARE_VERSION_LABEL},
        {"BOOT_SOFTWARE_VERSION_ID", PID_BOOT_SOFTWARE_VERSION_ID},
        {"BOOT_SOFTWARE_VERSION_LABEL", PID_BOOT_SOFTWARE_VERSION_LABEL},
        {"DMX_PERSONALITY", PID_DMX_PERSONALITY},
        {"DMX_PERSONALITY_DESCRIPTION", PID_DMX_PERSONALITY_DESCRIPTION},
        {"DMX_START_ADDRESS", PID_DMX_START_ADDRESS},
        {"SLOT_INFO", PID_SLOT_INFO},
        {"SLOT_DESCRIPTION", PID_SLOT_DESCRIPTION},
        {"DEFAULT_SLOT_VALUE", PID_DEFAULT_SLOT_VALUE},
        {"SENSOR_DEFINITION", PID_SENSOR_DEFINITION},
        {"SENSOR_VALUE", PID_SENSOR_VALUE},
        {"RECORD_SENSORS", PID_RECORD_SENSORS},
        {"DEVICE_HOURS", PID_DEVICE_HOURS},
        {"LAMP_HOURS", PID_LAMP_HOURS},
        {"LAMP_STRIKES", PID_LAMP_STRIKES},
        {"LAMP_STATE", PID_LAMP_STATE},
        {"LAMP_ON_MODE", PID_LAMP_ON_MODE},
        {"DEVICE_POWER_CYCLES", PID_DEVICE_POWER_CYCLES},
        {"DISPLAY_INVERT", PID_DISPLAY_INVERT},
        {"DISPLAY_LEVEL", PID_DISPLAY_LEVEL},
        {"PAN_INVERT", PID_PAN_INVERT},
        {"TILT_INVERT", PID_TILT_INVERT},
        {"PAN_TILT_SWAP", PID_PAN_TILT_SWAP},
        {"REAL_TIME_CLOCK", PID_REAL_TIME_CLOCK},
        {"IDENTIFY_DEVICE", PID_IDENTIFY_DEVICE},
        {"RESET_DEVICE", PID_RESET_DEVICE},
        {"POWER_STATE", PID_POWER_STATE},
        {"PERFORM_SELFTEST", PID_PERFORM_SELFTEST},
        {"SELF_TEST_DESCRIPTION", PID_SELF_TEST_DESCRIPTION},
        {"CAPTURE_PRESET", PID_CAPTURE_PRESET},
        {"PRESET_PLAYBACK", PID_PRESET_PLAYBACK},
    };
    // 2.3.0 is the first version with an rdm namespace, so finding all rows here also shows that
    // none of them was added later.
    const ScriptApi::IoModuleApiVersion version{2, 3, 0};
    const auto place = ScriptApi::IoModuleConstantPlace::Rdm;
    // The lookup answers an optional. An empty one is unequal to any number, so a missing name
    // fails its row with the name printed. The size check after the loop catches the opposite
    // case, a table entry without a row.
    for (const Row& row : rows)
        EXPECT_EQ(ScriptApi::ioModuleConstant(version, place, row.name), row.value) << row.name;
    // The six request codes are the namespace's own; everything else is checked above.
    EXPECT_EQ(ScriptApi::ioModuleConstants(place).size(), std::size(rows) + 6);
    EXPECT_FALSE(ScriptApi::ioModuleConstant(version, place, "COMMS_STATUS").has_value());
    EXPECT_FALSE(ScriptApi::ioModuleConstant(version, place, "LANGUAGE_CAPABILITIES").has_value());
}
#endif

// Calls the functions without a network answer: http.request hands back a reply object, while put
// and get return nil.
TEST_F(IoMNetworkRegistration, NamespaceFunctionsTakeTheirArgumentsAndAnswerAsInSimulation)
{
    EXPECT_EQ(value("iomodulesV230.cloud.connected()"), "false");

    // The payload is read even as the last argument: a request without a body passes nil.
    EXPECT_NE(error("iomodulesV100.http.request({hostname = 'h.test'})").find("Payload expected, got no value"),
              std::string::npos);
    EXPECT_EQ(value("type(iomodulesV100.http.request({hostname = 'h.test'}, nil))"), "userdata");
    EXPECT_NE(error("iomodulesV100.http.request({hostname = 'h.test'}, 5)").find("Payload expected, got number"),
              std::string::npos);
    // The payload's type is checked here as well: a plain string is not taken as a body, it has to
    // be wrapped in a Payload.
    EXPECT_NE(error("iomodulesV100.http.post({hostname = 'h.test'}, 'body', print)").find("Payload expected"),
              std::string::npos);
    EXPECT_EQ(value("iomodulesV100.http.put({hostname = 'h.test'}, iomodulesV100.Payload.new(), print)"), "nil");
    EXPECT_EQ(value("iomodulesV100.http.get({hostname = 'h.test'})"), "nil");
}

// Reading "universe" from a key performs the lookup, so the log line is what shows that it ran;
// the nil alone would look the same as a missing member.
TEST_F(IoMNetworkRegistration, UniverseKeysResolveThroughTheControllerLookup)
{
    struct Row
    {
        const char* key;
        // DMX keys count from zero and their message from one, so index 0 is logged as 1 and 41 as
        // 42. The Art-Net and WYK numbers are logged as given. Each row has a text of its own
        // because the log keeps growing across the rows.
        const char* logged;
    };
    // The project has no universes and no nodes: every lookup answers nil and says why.
    const Row rows[] = {
        {"iomodulesV280.rdm.UniverseKey.new_dmx(0)", "Could not match index to a universe [1]."},
        {"iomodulesV280.rdm.UniverseKey.new_artnet(7)", "Could not match index to a universe [7]."},
        {"iomodulesV280.rdm.UniverseKey.new_wyk10(3, 0)", "Invalid WYK number [3]."},
        // A key made in an older namespace carries the same member.
        {"iomodulesV230.rdm.UniverseKey.new_dmx(41)", "Could not match index to a universe [42]."},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(value((std::string(row.key) + ".universe").c_str()), "nil") << row.key;
        EXPECT_TRUE(log.contains(row.logged)) << row.key << "\n" << log.all();
    }
}

// Keys gain "universe" with the registration of 2.7.0: a state that stops at 2.6.0 has none.
TEST(IoMUniverseKeys, TheLookupComesWithTheRegistrationOf270)
{
    ThreadLog log;
    // A bare state is used because the fixture's module starts at 2.8.0 and its keys would already
    // have the member.
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    IoMLuaApi::registerVersionNamespace(L, SoftwareVersion(2, 6, 0));
    ASSERT_EQ(luaL_dostring(L, "return iomodulesV260.rdm.UniverseKey.new_dmx(0).universe"), LUA_OK);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
    // No message means that the nil came from an absent member and not from a lookup that failed.
    EXPECT_FALSE(log.contains("Could not match index to a universe"));

    // Registers 2.7.0 into the same state, then makes the key through iomodulesV260 again. The
    // member shows up there too, so it belongs to the key type shared by the namespaces and
    // registration order matters to older scripts.
    IoMLuaApi::registerVersionNamespace(L, SoftwareVersion(2, 7, 0));
    ASSERT_EQ(luaL_dostring(L, "return iomodulesV260.rdm.UniverseKey.new_dmx(0).universe"), LUA_OK);
    EXPECT_TRUE(lua_isnil(L, -1));
    // The result is nil before and after the second registration; this message is what tells the
    // two cases apart.
    EXPECT_TRUE(log.contains("Could not match index to a universe [1].")) << log.all();
    lua_close(L);
}

} // namespace iom_network_registration_test
