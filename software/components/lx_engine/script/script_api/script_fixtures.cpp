#include "script/script_api/script_fixtures.h"

#include "archive/archive_access.h"
#include "archive/object_iterator.h"
#include "archive/typed_access.h"
#include "core/date_time.h"
#include "groups/group.h"
#include "os/log_message.h"
#include "output/fix_or_group_key.h"
#include "output/fixture.h"
#include "output/fixture_model.h"
#include "output/fixture_overrides.h"
#include "output/rdm_device_id.h"
#include "playback/playback_api.h"
#include "script/script_api/script_call_layer.h"
#include "script/script_api/script_libraries.h"
#include "script/script_api/script_messages.h"
#include "script/script_api/script_playback_classes.h"
#include "script/script_api/script_universes.h"

namespace ScriptFixtures {

using namespace ScriptApi;

namespace script_fixtures_detail {

constexpr int32_t statusAll = 255;
// Every fixture's status: no controller reports one here.
constexpr int32_t statusUnknown = 0;
constexpr int32_t protocolDmx = 1;
constexpr int32_t protocolDali = 512;
// The fixture overrides live in the database of the overrides.
constexpr Archive::DatabaseId overrideDatabase = 2;

constexpr ScriptConstant fixtureConstants[] = {
    {"STATUS_ALL", statusAll, 12, 12},
    {"STATUS_ONLINE", 4, 12, 12},
    {"STATUS_PARTIALLY_OFFLINE", 3, 12, 12},
    {"STATUS_OFFLINE", 2, 12, 12},
    {"STATUS_LOADING", 1, 12, 12},
    {"STATUS_UNKNOWN", statusUnknown, 12, 12},
    {"ISSUE_ADDRESS_MISMATCH", 1, 12, 12},
    {"ISSUE_OUTPUT_MISMATCH", 2, 12, 12},
    {"PROTOCOL_DMX", protocolDmx, 12, 12},
    {"PROTOCOL_DALI", protocolDali, 12, 12},
};

Rdm::DeviceId deviceIdOfUid(uint64_t uid)
{
    return {uint16_t(uid >> 32), 0, uint32_t(uid)};
}

std::vector<uint64_t> rdmUidsOf(const Fixture& fixture, Archive::ObjectId fixtureId)
{
    Archive::ConstObjectPtr<FixtureOverrides> overrides;
    if (Archive::findArray(FixtureOverrides::ARRAY_ID, overrideDatabase))
        overrides = Archive::get<FixtureOverrides>(0, overrideDatabase);
    if (overrides && overrides->entry(fixtureId))
        return overrides->entry(fixtureId)->rdmUids;
    return fixture.rdmUids;
}

// Pushes a list (keys 1..n) of the values, each pushed by push.
template <class T, class Push>
void pushList(lua_State* L, const std::vector<T>& values, Push push)
{
    lua_createtable(L, int(values.size()), 0);
    lua_Integer key = 1;
    for (const T& value : values) {
        push(value);
        lua_rawseti(L, -2, key++);
    }
}

void pushText(lua_State* L, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    lua_pushlstring(L, bytes.constData(), size_t(bytes.size()));
}

struct FixtureFacts
{
    int32_t fixtureId = -1;
    QString name;
    QString typeName;
    QString manufacturer;
    bool dali = false;
    std::vector<int32_t> groupIds;
    std::vector<uint64_t> rdmUids;
};

// The table of get_fixture; pushes nothing of C++ while Lua may raise, so every fact is
// read before.
void pushFixtureTable(lua_State* L, const FixtureFacts& facts, int32_t number)
{
    lua_newtable(L);
    pushCustomPropertiesTable(L, facts.fixtureId);
    lua_setfield(L, -2, "custom_properties");
    pushList(L, facts.groupIds, [L](int32_t id) { Binding::pushObject(L, ScriptApi::Group{id}); });
    lua_setfield(L, -2, "groups");
    lua_newtable(L);
    lua_setfield(L, -2, "issues");
    pushText(L, facts.manufacturer);
    lua_setfield(L, -2, "manufacturer");
    pushText(L, facts.name);
    lua_setfield(L, -2, "name");
    Binding::pushInteger(L, number);
    lua_setfield(L, -2, "number");
    lua_newtable(L);
    lua_setfield(L, -2, "patch");
    Binding::pushInteger(L, facts.dali ? protocolDali : protocolDmx);
    lua_setfield(L, -2, "protocol");
    pushList(L, facts.rdmUids, [L](uint64_t uid) { Binding::pushObject(L, deviceIdOfUid(uid)); });
    lua_setfield(L, -2, "rdm_devices");
    Binding::pushInteger(L, statusUnknown);
    lua_setfield(L, -2, "status");
    pushText(L, facts.typeName);
    lua_setfield(L, -2, "type");
    // No report time is held: the earliest time a DateTime represents.
    Binding::pushObject(L, DateTime::fromTime(std::time_t(DateTime::minTime)));
    lua_setfield(L, -2, "updated_at");
}

// Reads what get_fixture tells; an empty result after a log line for a number without a
// fixture or a fixture of neither protocol.
std::optional<FixtureFacts> readFixture(int32_t number)
{
    const int32_t fixtureId = PlaybackAPI::fixtureIdFromUserNumber(number);
    if (fixtureId == -1) {
        logMessage(scriptApiLogCategory, scriptApiProblemSeverity, "%sInvalid fixture number [%u]", scriptLogPrefix,
                   unsigned(number));
        return std::nullopt;
    }
    const auto fixture = storedObject<Fixture>(fixtureId);
    const auto type = fixture ? storedObject<FixtureModel>(int32_t(fixture->fixtureType))
                              : Archive::ConstObjectPtr<FixtureModel>();
    if (!fixture || !type)
        throw Binding::ScriptError("Internal error looking up fixture");
    FixtureFacts facts;
    facts.fixtureId = fixtureId;
    facts.dali = fixture->daliColourType != Fixture::NOT_DALI;
    if (!facts.dali && type->spec.modelClass == ModelClassKvessa) {
        logMessage(scriptApiLogCategory, scriptApiProblemSeverity, "%sFixture is not DMX or DALI [%u]", scriptLogPrefix,
                   unsigned(number));
        return std::nullopt;
    }
    facts.name = fixture->userId.name();
    facts.typeName = type->spec.name;
    facts.manufacturer = type->manufacturerName;
    facts.rdmUids = rdmUidsOf(*fixture, Archive::ObjectId(fixtureId));
    if (Archive::findArray(::Group::ARRAY_ID)) {
        const FixOrGroupKey key = FixOrGroupKey::make(FixOrGroupKey::Kind::Fixture, uint16_t(fixtureId));
        auto it = Archive::iterate<::Group>();
        while (it.advance()) {
            if (!it->keys.empty() && it->containsKey(key))
                facts.groupIds.push_back(int32_t(it.current().objectId()));
        }
    }
    return facts;
}

int getFixture(lua_State* L)
{
    const int32_t number = Binding::narrowInteger(luaL_checkinteger(L, 1));
    std::optional<FixtureFacts> facts;
    Binding::guardedCall(L, [&] {
        facts = readFixture(number);
        return 0;
    });
    if (!facts) {
        lua_pushnil(L);
        return 1;
    }
    int status = LUA_OK;
    {
        const FixtureFacts& held = *facts;
        status = pushProtected(L, [&held, number](lua_State* S) { pushFixtureTable(S, held, number); });
    }
    facts.reset();
    return resultOrError(L, status);
}

int getFixtures(lua_State* L)
{
    int32_t status = statusAll;
    if (lua_gettop(L) >= 1)
        status = uint8_t(lua_tointegerx(L, 1, nullptr));
    std::vector<int32_t> numbers;
    if ((status == statusAll || status == statusUnknown) && Archive::findArray(Fixture::ARRAY_ID)) {
        auto it = Archive::iterate<Fixture>();
        while (it.advance())
            numbers.push_back(it->userId.number());
    }
    return Binding::guardedCall(L, [&] { return Binding::detail::pushResultProtected(L, numbers); });
}

Universe patchPointUniverse(PatchPoint& point)
{
    return Universe{int32_t(point.universeKey)};
}

int32_t patchPointStartAddress(PatchPoint& point)
{
    return point.startAddress;
}

} // namespace script_fixtures_detail

using namespace script_fixtures_detail;

void pushCustomPropertiesTable(lua_State* L, int32_t fixtureId)
{
    ScriptApi::pushCustomPropertiesTable(L, Fixture::ARRAY_ID, fixtureId);
}

void registerFunctions(Binding::Namespace& target)
{
    target.addFunction("get_fixture", &getFixture);
    target.addFunction("get_fixtures", &getFixtures);
}

void registerConstants(Binding::Namespace& target)
{
    for (const ScriptConstant& constant : fixtureConstants)
        addConstant(target, constant.name, [&constant] { return constant.value; });
}

void registerPatchPoint(Binding::Namespace& target)
{
    Binding::ClassBuilder<PatchPoint> cls(target, "PatchPoint");
    cls.addProperty("universe", &patchPointUniverse).addProperty("start_address", &patchPointStartAddress);
}

} // namespace ScriptFixtures
