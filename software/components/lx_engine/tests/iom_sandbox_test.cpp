/*
 * Checks the API version list and the Lua sandboxes that an IO module's scripts run in: the
 * globals they offer, how they keep the state's shared tables apart, how require searches, runs
 * and caches files, and what is left after release. The fixture has one module runtime with one
 * Lua state, in which each test creates its sandboxes by id. Snippets go through a helper that
 * returns results and errors alike as text, so both compare as strings. Tests often use two
 * sandboxes to tell what belongs to one of them from what belongs to the state.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <lua.hpp>

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "core/encrypted_file.h"
#include "io_modules/iom_lua_api.h"
#include "io_modules/iom_package.h"
#include "io_modules/iom_runtime_module.h"
#include "io_modules/iom_sandbox.h"
#include "io_modules/script_api_constants.h"
#include "io_modules_test_support.h"
#include "script/script_sandbox.h"

namespace iom_sandbox_test {

using iom_test::ModuleProject;
using iom_test::ThreadLog;

// --- API versions ------------------------------------------------------------------------------

TEST(IoMApiVersions, SupportedVersionsAndNamespaceNames)
{
    const std::set<SoftwareVersion>& versions = IoMLuaApi::supportedVersions();
    // Listed in ascending order, because the loop pairs each name with the next element of an
    // ordered set.
    const char* const names[] = {"iomodulesV100", "iomodulesV200", "iomodulesV210", "iomodulesV220",
                                 "iomodulesV221", "iomodulesV230", "iomodulesV240", "iomodulesV250",
                                 "iomodulesV260", "iomodulesV270", "iomodulesV280"};
    // This must be an assertion that ends the test: with more versions than names the loop would
    // read past the array.
    ASSERT_EQ(versions.size(), std::size(names));
    size_t i = 0;
    for (const SoftwareVersion& version : versions) {
        EXPECT_EQ(version.stage(), 0) << i;
        EXPECT_EQ(IoMLuaApi::versionNamespaceName(version), QLatin1String(names[i])) << i;
        ++i;
    }
    // Membership is exact: 2.2.2 is not taken for its neighbour 2.2.1.
    EXPECT_TRUE(versions.count(SoftwareVersion(2, 2, 1)));
    EXPECT_FALSE(versions.count(SoftwareVersion(2, 2, 2)));
    // The stage is no part of the name; two-digit parts make names ambiguous.
    EXPECT_EQ(IoMLuaApi::versionNamespaceName(SoftwareVersion(2, 4, 0, SoftwareVersion::Beta | 1)), "iomodulesV240");
    // The parts are joined without separators, so 2.10.0 and 21.0.0 both end in 2100.
    EXPECT_EQ(IoMLuaApi::versionNamespaceName(SoftwareVersion(2, 10, 0)),
              IoMLuaApi::versionNamespaceName(SoftwareVersion(21, 0, 0)));

    // Pre-releases order before their release, DEBUG before BETA before RC.
    const SoftwareVersion ordered[] = {
        {2, 3, 0}, {2, 4, 0, SoftwareVersion::Debug | 1}, {2, 4, 0, SoftwareVersion::Beta | 1},
        {2, 4, 0, SoftwareVersion::ReleaseCandidate | 1}, {2, 4, 0, SoftwareVersion::ReleaseCandidate | 2}, {2, 4, 0},
    };
    // Comparing neighbours is enough to check the whole chain, from 2.3.0 through the pre-releases
    // of 2.4.0 up to 2.4.0 itself.
    for (size_t j = 1; j < std::size(ordered); ++j)
        EXPECT_LT(ordered[j - 1], ordered[j]) << j;

    EXPECT_EQ(ScriptApi::buildSupportedVersions(), ScriptApi::supportedVersions());
    EXPECT_EQ(ScriptApi::versionNamespaceName(12), "controllerV12");
}

// --- Sandboxes in a module's state -------------------------------------------------------------

// A module runtime whose Lua state (both APIs registered) hosts the sandboxes under test;
// the module's folder holds the files that require finds.
struct IoMSandboxTest : ::testing::Test
{
    void SetUp() override
    {
        const auto id = project.addModule("Req", QString(), QString(), SoftwareVersion(2, 4, 0));
        folder = project.moduleFolder(project.uuids.back());
        runtime = IoMRuntimeFactory().createModule(id, folder);
        ASSERT_NE(runtime, nullptr);
        L = runtime->luaState();
        runtime->setScriptBudget(std::chrono::milliseconds(500));
    }

    // A sandbox with require and package, as the runtimes install them.
    QUuid sandbox(SoftwareVersion api = SoftwareVersion(2, 4, 0), uint16_t controller = 12,
                  const IoMPackage& package = IoMPackage())
    {
        // The environment stays on the stack while require and package are stored in it, and each
        // lua_setfield pops the value just pushed. The final pop leaves the stack as it was, which
        // callers working on L directly rely on.
        const QUuid id = IoMSandbox::create(L, api, controller);
        IoMSandbox::push(L, id);
        IoMSandbox::pushRequire(L, folder, id);
        lua_setfield(L, -2, "require");
        IoMSandbox::pushPackageTable(L, package, id);
        lua_setfield(L, -2, "package");
        lua_pop(L, 1);
        return id;
    }

    // Runs code with a new script environment of the sandbox: the text of its one result,
    // or "error: " and the message.
    std::string eval(const QUuid& id, const char* code)
    {
        // Remembered so that the result, its text and anything else left over can be dropped in
        // one step at the end.
        const int top = lua_gettop(L);
        // Mode "t" accepts source text only, and the chunk name "test" is what appears as [string
        // "test"] in expected messages.
        EXPECT_EQ(luaL_loadbufferx(L, code, std::strlen(code), "test", "t"), LUA_OK) << lua_tostring(L, -1);
        IoMSandbox::pushScriptEnvironment(L, id);
        // The stack holds the chunk and then the environment. The insert swaps them, so that the
        // chunk is on top with its environment at -2, and after the environment is set the remove
        // leaves just the chunk for lua_pcall.
        lua_insert(L, -2);
        ScriptApi::setChunkEnvironment(L, -2);
        lua_remove(L, -2);
        int status = LUA_OK;
        {
            // The scope limits the deadline to the call itself; loading the chunk and converting
            // the result lie outside it.
            ScriptApi::ScopedRunDeadline deadline(L);
            status = lua_pcall(L, 0, 1, 0);
        }
        std::string result = status == LUA_OK ? "" : "error: ";
        // Turns a value of any type into text, so nil reads "nil" and a boolean "true" or "false".
        // It pushes that text, which is copied into result before the stack is cut back.
        const char* text = luaL_tolstring(L, -1, nullptr);
        result += text ? text : "";
        lua_settop(L, top);
        return result;
    }

    // Creates missing parent folders, so names such as lib/tools.lua work directly. The file goes
    // to the module folder unless a base is given.
    void write(const QString& relative, const QByteArray& bytes, const QString& base = QString())
    {
        const QString path = (base.isEmpty() ? folder : base) + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // There is no TearDown: members are destroyed in reverse order, so the runtime and its Lua
    // state go before the project whose folder they use.
    ModuleProject project;
    ThreadLog log;
    QString folder;
    std::unique_ptr<IoMRuntimeModule> runtime;
    // Owned by runtime and valid only as long as it is.
    lua_State* L = nullptr;
};

TEST_F(IoMSandboxTest, TheEnvironmentOffersTheChosenGlobalsOfThePackagesVersions)
{
    struct Row
    {
        SoftwareVersion api;
        uint16_t controller;
        const char* expected;  // types of io, utf8, iomodules, controller
    };
    // io and utf8 appear from the 2.4.0 release on, and its release candidate, which orders below
    // it, still lacks them. iomodules needs an exactly supported version, so 2.2.2 has none.
    // controller is missing for the versions 0 and 13 but there for 1 and 12.
    const Row rows[] = {
        {{2, 3, 0}, 12, "nil nil table table"},
        {{2, 4, 0}, 12, "table table table table"},
        {{2, 8, 0}, 1, "table table table table"},
        {{2, 4, 0, SoftwareVersion::ReleaseCandidate | 1}, 12, "nil nil table table"},
        {{2, 2, 2}, 12, "nil nil nil table"},
        {{2, 2, 1}, 13, "nil nil table nil"},
        {{1, 0, 0}, 0, "nil nil table nil"},
    };
    for (const Row& row : rows) {
        const QUuid id = IoMSandbox::create(L, row.api, row.controller);
        EXPECT_EQ(eval(id, "return type(io) .. ' ' .. type(utf8) .. ' ' .. type(iomodules) .. ' ' .. type(controller)"),
                  row.expected)
            << row.api.toStdString() << " " << row.controller;
        IoMSandbox::release(L, id);
    }

    // Made with create() alone and not with the fixture's helper, which is why require and package
    // are among the names expected to be nil below.
    const QUuid id = IoMSandbox::create(L, SoftwareVersion(2, 8, 0), 12);
    for (const char* name : {"assert", "collectgarbage", "error", "ipairs", "next", "pairs", "pcall", "print", "select",
                             "tonumber", "tostring", "type", "xpcall", "getmetatable", "setmetatable", "rawset",
                             "rawget", "math", "string", "table"}) {
        const std::string code = std::string("return ") + name + " ~= nil";
        EXPECT_EQ(eval(id, code.c_str()), "true") << name;
    }
    EXPECT_EQ(eval(id, "return _VERSION"), "Lua 5.3");
    for (const char* name : {"load", "loadfile", "dofile", "rawequal", "rawlen", "_G", "require", "package", "sudo",
                             "coroutine", "debug", "os", "controllerV12", "iomodulesV280", "v2"}) {
        const std::string code = std::string("return ") + name + " == nil";
        EXPECT_EQ(eval(id, code.c_str()), "true") << name;
    }
    // The namespaces are the state's own, seen through the sandbox.
    EXPECT_EQ(eval(id, "return controller.Variant(5, 255) + controller.Variant(2, 255) == 7"), "true");
}

// The state's tables are shared by every sandbox of the module: no base function the
// environment offers lets one sandbox change or look behind them.
TEST_F(IoMSandboxTest, SharedTablesStayOutOfReachOfTheRawAndMetatableFunctions)
{
    // Changes are attempted in the first sandbox, and the second shows whether they leaked.
    const QUuid first = sandbox();
    const QUuid second = sandbox();
    struct Row
    {
        const char* code;
        const char* expected;  // a prefix of the result
    };
    // A plain assignment to a shared table fails, while rawset succeeds but changes only what this
    // sandbox sees: its string.format becomes "gone". The false results come from getmetatable,
    // which hides the real metatable.
    const Row rows[] = {
        {"string.format = nil", "error: "},
        {"rawset(string, 'format', 'gone') return string.format", "gone"},
        {"rawset(iomodules, 'x', 1) return 'ok'", "ok"},
        {"return getmetatable(string)", "false"},
        {"return getmetatable(iomodules)", "false"},
        {"return getmetatable(controller)", "false"},
        {"return getmetatable(controller.Variant(1, 255))", "false"},
        {"return getmetatable('')", "string"},
        {"return rawget(controller, 'Variant')", "nil"},
        {"setmetatable(math, {})", "error: "},
        {"setmetatable(controller, {})", "error: "},
        {"return setmetatable({}, {__gc = print})", "error: "},
        {"return getmetatable(_ENV)", "false"},
    };
    for (const Row& row : rows) {
        const std::string result = eval(first, row.code);
        // rfind with position 0 tests for a prefix, so the variable tail of an error message need
        // not be spelled out.
        EXPECT_EQ(result.rfind(row.expected, 0), 0u) << row.code << " gave " << result;
    }
    // The first sandbox has replaced its own format by now, so a working one here shows that the
    // replacement stayed there.
    EXPECT_EQ(eval(second, "return string.format('%d', 3)"), "3");
    EXPECT_EQ(eval(second, "return rawget(iomodules, 'x')"), "nil");
    // Looks past the sandboxes at the state's own string table, where format must still be the C
    // function and not the text "gone".
    lua_getglobal(L, "string");
    lua_getfield(L, -1, "format");
    EXPECT_TRUE(lua_iscfunction(L, -1));
    lua_pop(L, 2);

    // The collector keeps running whatever a script asks.
    EXPECT_EQ(eval(first, "return collectgarbage('stop')"), "0");
    // Asks the Lua API directly, because the 0 returned to the script would look the same had the
    // collector really stopped.
    EXPECT_EQ(lua_gc(L, LUA_GCISRUNNING, 0), 1);
    EXPECT_EQ(eval(first, "return collectgarbage('isrunning')"), "true");
    EXPECT_EQ(eval(first, "return collectgarbage('count') > 0"), "true");
}

TEST_F(IoMSandboxTest, PackagePathComesFromThePackagesFiles)
{
    IoMPackage package;
    package.fileNames = {"lib/util.lua", "main.lua", "data/x.lua.dat", "b/main.lua", "lib/lib.lua"};
    EXPECT_EQ(IoMSandbox::searchPatterns(package).join(';'),
              "?;?.lua;b/?;b/?.lua;data/?;data/?.lua.dat;lib/?;lib/?.lua");
    const QUuid id = sandbox(SoftwareVersion(2, 4, 0), 12, package);
    EXPECT_EQ(eval(id, "return package.path"), "?;?.lua;b/?;b/?.lua;data/?;data/?.lua.dat;lib/?;lib/?.lua");
    EXPECT_EQ(eval(id, "return type(package.loaded)"), "table");
    EXPECT_EQ(eval(id, "return package.cpath == nil and package.searchers == nil and package.loadlib == nil"), "true");
    // With an empty package the two patterns of the top folder remain.
    EXPECT_EQ(eval(sandbox(), "return package.path"), "?;?.lua");
}

TEST_F(IoMSandboxTest, RequireLoadsRunsAndCachesModulesPerSandbox)
{
    // count is a global of the sandbox, so n tells how often the file has run there.
    write("util.lua", "count = (count or 0) + 1 return {n = count}");
    write("lib/tools.lua", "return 'tools'");
    write("none.lua", "print('none ran')");
    write("no.lua", "print('no ran') return false");
    write("seen.lua", "return shared");
    QByteArray secret = "return 'secret'";
    {
        QBuffer device(&secret);
        BasicEncryptedFile file(&device);
        secret = file.encode(secret);
    }
    write("enc.lua.dat", secret);

    const QUuid id = sandbox();
    EXPECT_EQ(eval(id, "return require('util').n"), "1");
    EXPECT_EQ(eval(id, "return require('util').n"), "1");
    // The cache is keyed by the name as written, not by the file found. The count goes on from 1
    // to 2 because the sandbox's globals outlive the first run.
    EXPECT_EQ(eval(id, "return require('util.lua').n"), "2") << "another name, so the file runs again";
    EXPECT_EQ(eval(id, "return package.loaded.util == require('util')"), "true");
    // Dots in the name become slashes, so lib.tools is tried as lib/tools and then as
    // lib/tools.lua.
    EXPECT_EQ(eval(id, "return require('lib.tools')"), "tools");
    // Stored as enc.lua.dat, although this sandbox's path has only ? and ?.lua: require finds the
    // encoded file under the plain name and decodes it before loading.
    EXPECT_EQ(eval(id, "return require('enc')"), "secret");
    // Lua converts a number to a string where one is expected, so 42 is searched like a name. The
    // message lists the tried files in path order.
    EXPECT_EQ(eval(id, "return require(42)"), "error: require \"42\": Module not found: \r\n\tno file 42\r\n\tno file 42.lua");

    // A module that returns nothing is recorded as true, so the second call answers from the cache
    // and the file prints once.
    EXPECT_EQ(eval(id, "return require('none')"), "true");
    EXPECT_EQ(eval(id, "return require('none')"), "true");
    EXPECT_EQ(log.count("none ran"), 1);
    // A stored false looks the same as no entry, so the file runs on both calls.
    EXPECT_EQ(eval(id, "return require('no')"), "false");
    EXPECT_EQ(eval(id, "return require('no')"), "false");
    EXPECT_EQ(log.count("no ran"), 2) << "false counts as not loaded";

    // A script's globals land in the sandbox and reach its modules, never the state.
    EXPECT_EQ(eval(id, "shared = 7 return require('seen')"), "7");
    // lua_getglobal reads the state's own globals, not the sandbox's.
    lua_getglobal(L, "shared");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);

    // Each sandbox has a cache of its own.
    const QUuid other = sandbox();
    EXPECT_EQ(eval(other, "return require('none')"), "true");
    // The log is shared by both sandboxes, so a second run of the file raises the total from 1 to
    // 2.
    EXPECT_EQ(log.count("none ran"), 2);
    EXPECT_EQ(eval(other, "return require('util').n"), "1");
}

TEST_F(IoMSandboxTest, RequireFailuresAreLuaErrorsWithTheirTexts)
{
    // Without an ending this file matches the bare ? pattern, so it is found and then refused at
    // the compile step, not reported as missing.
    write("plain", "return 1");
    write("broken.lua", "return (");
    write("raises.lua", "error('boom')");
    write("later.lua", "error('not yet')");
    const QUuid id = sandbox();
    struct Row
    {
        const char* code;
        const char* expected;  // a prefix of the error
    };
    // The rows follow require through its stages: search, file type, syntax, running, argument
    // check and path lookup. The last two spoil the sandbox's own package for good, so they must
    // stay at the end, and the checks after the loop use new sandboxes.
    const Row rows[] = {
        {"return require('a.b')", "error: require \"a.b\": Module not found: \r\n\tno file a/b\r\n\tno file a/b.lua"},
        {"return require('plain')",
         "error: require \"plain\": The module could not be compiled [File must be in the .lua format]"},
        {"return require('broken')", "error: require \"broken\": The module could not be compiled [Failed to load broken.lua"},
        {"return require('raises')",
         "error: require \"raises\": Error while running compiled Lua code [[string \"raises.lua\"]:1: boom]"},
        {"return require({})", "error: [string \"test\"]:1: bad argument #1 to 'require' (string expected, got table)"},
        {"package.path = 5 return require('x')",
         "error: require \"x\": package.path not found or not a string, nothing to search"},
        {"package = nil return require('x')",
         "error: require \"x\": package.path not found or not a string, nothing to search"},
    };
    for (const Row& row : rows) {
        const std::string result = eval(id, row.code);
        EXPECT_EQ(result.rfind(row.expected, 0), 0u) << row.code << " gave " << result;
    }

    // A failed module is not cached: once fixed it loads.
    EXPECT_EQ(eval(sandbox(), "return require('later')").rfind("error: ", 0), 0u);
    // The same sandbox is used before and after the file is rewritten, since a new one would have
    // an empty cache anyway.
    const QUuid fresh = sandbox();
    EXPECT_EQ(eval(fresh, "return require('later')").rfind("error: ", 0), 0u);
    write("later.lua", "return 'now'");
    EXPECT_EQ(eval(fresh, "return require('later')"), "now");

    // A require whose upvalues do not name a sandbox and its folder.
    const auto callRequire = [&](auto pushUpvalues) {
        pushUpvalues();
        // The closure takes the two pushed values as upvalues: first the module folder, then the
        // sandbox id, both as text. The three calls below spoil the folder's type, the id and the
        // folder's existence in turn.
        lua_pushcclosure(L, &IoMSandbox::require, 2);
        lua_pushliteral(L, "m");
        // The status is not needed, because the call leaves either its result or the error message
        // on top. The text is copied before the pop, after which Lua may free the string.
        lua_pcall(L, 1, 1, 0);
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    };
    EXPECT_EQ(callRequire([&] {
                  lua_pushinteger(L, 1);
                  lua_pushliteral(L, "x");
              }),
              "require \"m\": Internal error: require cannot locate the IoM");
    EXPECT_EQ(callRequire([&] {
                  lua_pushstring(L, folder.toUtf8().constData());
                  lua_pushliteral(L, "not a uuid");
              }),
              "require \"m\": Internal error: require could not locate the IoM sandbox");
    EXPECT_EQ(callRequire([&] {
                  lua_pushstring(L, (folder + "/absent").toUtf8().constData());
                  lua_pushstring(L, id.toString().toUtf8().constData());
              }),
              "require \"m\": Internal error: require could not locate the IoM directory");
}

// Mended: require reaches only regular Lua text files inside the module's own folder,
// whatever the name, the patterns or the links inside the folder say.
TEST_F(IoMSandboxTest, RequireNeverLeavesTheModuleFolder)
{
    // Holds the file that must stay unreachable; if it were loaded, the result would read "leak".
    QTemporaryDir outside;
    write("secret.lua", "return 'leak'", outside.path());
    write("real.lua", "return 'inside'");
    write("anchor.lua", "return 1");
    // The first two links lead out of the module folder, to a file and to a directory, while
    // inner.lua leads to a file within it. Together they show that the target decides, not where
    // the link lies.
    ASSERT_TRUE(QFile::link(outside.path() + "/secret.lua", folder + "/link.lua"));
    ASSERT_TRUE(QFile::link(outside.path(), folder + "/dirlink"));
    ASSERT_TRUE(QFile::link(folder + "/real.lua", folder + "/inner.lua"));
    // Serves twice: as an existing folder to climb out of with a relative path, and as a directory
    // whose name matches the pattern ? without being a file.
    ASSERT_TRUE(QDir().mkpath(folder + "/sub"));
    // Bytecode under a text name.
    lua_State* compiler = luaL_newstate();
    // Compiled in a separate state, which keeps the module's own state out of the preparation.
    ASSERT_EQ(luaL_loadstring(compiler, "return 'bytecode'"), LUA_OK);
    QByteArray bytecode;
    // Lua may hand over the dump in several pieces, so the writer appends each one to the byte
    // array passed as ud. Returning 0 tells Lua to go on.
    lua_dump(compiler, [](lua_State*, const void* p, size_t size, void* ud) {
        static_cast<QByteArray*>(ud)->append(static_cast<const char*>(p), qsizetype(size));
        return 0;
    }, &bytecode, 0);
    lua_close(compiler);
    write("bin.lua", bytecode);

    const QUuid id = sandbox();
    const QByteArray outsideDir = outside.path().toUtf8();
    // Relative to sub, so the pattern built from it below enters the folder first and then climbs
    // out of it.
    const QByteArray relativeOutside = QDir(folder + "/sub").relativeFilePath(outside.path()).toUtf8();
    struct Row
    {
        std::string code;
        std::string name;
    };
    // The first three rows rely on the default path and so come before those that assign
    // package.path, which stays changed in this sandbox. Each row must end as a plain "Module not
    // found", just as for a name that does not exist.
    const std::vector<Row> rows = {
        {"return require('link')", "link"},
        {"return require('dirlink.secret')", "dirlink.secret"},
        {"return require('..secret')", "..secret"},
        {"package.path = '" + outsideDir.toStdString() + "/?.lua' return require('secret')", "secret"},
        {"package.path = '../?.lua;?/../../?.lua' return require('secret')", "secret"},
        {"package.path = 'sub/" + relativeOutside.toStdString() + "/?.lua' return require('secret')", "secret"},
        {"package.path = '?' return require('sub')", "sub"},
    };
    for (const Row& row : rows) {
        const std::string result = eval(id, row.code.c_str());
        const std::string expected = "error: require \"" + row.name + "\": Module not found: ";
        EXPECT_EQ(result.rfind(expected, 0), 0u) << row.code << " gave " << result;
    }
    const std::string binary = eval(id, "package.path = '?.lua' return require('bin')");
    // Unlike the rows above, this file is found in the folder; it is refused when it is loaded,
    // because its content is not Lua text.
    EXPECT_EQ(binary.rfind("error: require \"bin\": The module could not be compiled", 0), 0u) << binary;
    // Needs a new sandbox, because the rows above have replaced package.path in the other one.
    EXPECT_EQ(eval(sandbox(), "return require('inner')"), "inside") << "a link that stays inside is followed";
}

TEST_F(IoMSandboxTest, AReleasedSandboxIsCollectedAndItsRequireFails)
{
    // The returned function reads a global and so refers to its environment, while the sandbox's
    // cache holds the module. This forms a cycle, which the collector can free only if nothing
    // outside still points into it.
    write("mod.lua", "return {read = function() return x end}");
    const QUuid id = sandbox();
    EXPECT_EQ(eval(id, "return type(require('mod'))"), "table");

    // Keep its require, and watch the environment through a weak table.
    IoMSandbox::push(L, id);
    // luaL_ref pops the function and leaves the environment on the stack for the weak table.
    lua_getfield(L, -1, "require");
    const int keptRequire = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "v");
    // With mode "v" the table does not keep its values alive, so the slot turns nil once the
    // environment is collected.
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    // Puts the weak table below the environment, so that lua_rawseti stores the environment at
    // index 1 and pops it. No strong reference from the test remains on the stack.
    lua_insert(L, -2);
    lua_rawseti(L, -2, 1);
    const int watch = luaL_ref(L, LUA_REGISTRYINDEX);

    IoMSandbox::release(L, id);
    // After release the id no longer names anything, and push leaves nil instead of an
    // environment.
    IoMSandbox::push(L, id);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
    // Objects reachable from something that awaits its finalizer survive one full collection, so a
    // second one follows.
    lua_gc(L, LUA_GCCOLLECT, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
    lua_rawgeti(L, LUA_REGISTRYINDEX, watch);
    EXPECT_EQ(lua_rawgeti(L, -1, 1), LUA_TNIL) << "the loaded module does not keep a released sandbox alive";
    lua_pop(L, 2);

    lua_rawgeti(L, LUA_REGISTRYINDEX, keptRequire);
    lua_pushliteral(L, "mod");
    // The kept require knows its sandbox only by the id text, so holding it did not keep the
    // environment alive. Calling it now raises an ordinary Lua error that lua_pcall catches.
    EXPECT_NE(lua_pcall(L, 1, 1, 0), LUA_OK);
    EXPECT_NE(std::string(lua_tostring(L, -1)).find("attempt to index a nil value"), std::string::npos)
        << lua_tostring(L, -1);
    lua_pop(L, 1);
    luaL_unref(L, LUA_REGISTRYINDEX, keptRequire);
    luaL_unref(L, LUA_REGISTRYINDEX, watch);
}

} // namespace iom_sandbox_test
