#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "archive/archive_access.h"
#include "archive/project_database.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "output/fixture_element.h"
#include "output/fixture_model.h"

#include "output/fixture.h"
#include "output/parameter.h"
#include "playback/look_context.h"
#include "playback/play_curves.h"
#include "playback/play_el.h"
#include "playback/play_fix_element.h"
#include "playback/play_param.h"
#include "playback/playback_base.h"
#include "programming/lkel.h"

namespace play_test {

constexpr int32_t kPan = 8;
// The parameter ids the player gives meaning to, as the tests' fixture types define them.
constexpr uint32_t kIntensity = 0;
constexpr uint32_t kCyan = 1;
constexpr uint32_t kMagenta = 2;
constexpr uint32_t kYellow = 3;
constexpr uint32_t kTemperature = 4;
constexpr uint32_t kAmber = 5;
constexpr uint32_t kWhite = 6;
constexpr uint32_t kTilt = 9;
constexpr uint32_t kWarm = 23;
constexpr uint32_t kCool = 24;
// A parameter that a hue table of the fixture type drives (see emitterTable).
constexpr uint32_t kEmitter = 40;

// A running playback at a position with a priority.
struct Playback : PlaybackBase
{
    explicit Playback(int16_t priority = 0) : PlaybackBase(0, priority) { running = true; }
    void at(int64_t time) { position = time; }
};

// A parameter definition of the width with one proportional range over its full scale.
inline Parameter definition(bool wide, uint16_t defaultValue = 0, int32_t path = 1, bool scaled = false)
{
    Parameter parameter;
    parameter.type = wide ? Ltp16Bit : Ltp8Bit;
    parameter.defaultValue = defaultValue;
    parameter.crossfade = path;
    parameter.scaledByIntensity = scaled;
    parameter.ranges.push_back(ParamRange(0, wide ? 0xFFFF : 0xFF, "%", ParamRange::Proportional));
    return parameter;
}

// An emitter's hue table for the function, at `level` for every hue and without white.
inline HueTable emitterTable(uint32_t functionId, uint8_t level)
{
    HueTable table;
    table.functionId = functionId;
    table.levels.fill(level);
    table.white = 0;
    return table;
}

// A table whose curve is `level` everywhere.
inline TablePoints flatTable(int32_t level)
{
    TablePoints points{};
    points.fill(level);
    return points;
}

// A stored fixture of a one-element fixture type with the given parameters, flags and hue
// tables, and the player of its element, built from the database.
struct Rig
{
    explicit Rig(std::map<uint32_t, Parameter> parameters, uint16_t flags = 0, std::vector<HueTable> hueTables = {},
                 std::function<void(Fixture&)> tweak = {})
    {
        database = Archive::createDatabase(Archive::projectDatabaseDescriptor(), Archive::projectArrayDescriptors());
        Archive::setCurrentDatabase(database);
        Archive::EditContext context(database);
        auto type = Archive::create<FixtureModel>(database);
        FixtureModelElement element;
        element.parameters = std::move(parameters);
        element.flags = flags;
        type->elements = {element};
        type->hueTables = std::move(hueTables);
        auto fixture = Archive::create<Fixture>(database);
        fixture->initFromFixtureType(type->objectId(), database);
        if (tweak)
            tweak(*fixture);
        fixtureId = fixture->objectId();
        typeId = type->objectId();
        context.commit();
        elementId = Archive::get<Fixture>(fixtureId, database)->elementIds.at(0);
        player = std::make_unique<PlayFixElement>(Archive::get<FixtureElement>(elementId, database), elementId, &curves);
        player->rebuild();
    }

    ~Rig()
    {
        player.reset();
        Archive::setCurrentDatabase(Archive::NO_DATABASE);
        Archive::destroyDatabase(database);
    }

    // Changes the stored fixture and tells the player.
    void editFixture(const std::function<void(Fixture&)>& change)
    {
        {
            Archive::EditContext context(database);
            change(*Archive::edit<Fixture>(fixtureId, database));
            context.commit();
        }
        player->update(Archive::get<FixtureElement>(elementId, database));
    }

    PlayParam& param(int32_t id) { return *player->param(id); }

    // A plain value element of the playback on the parameter, as a look element of that
    // value would make it.
    PlayEl* add(PlaybackBase& playback, int32_t id, int32_t value, int32_t fade, int32_t delay = 0,
                uint16_t sourceId = 1, uint8_t path = 0, bool samePlayback = false)
    {
        Lkel lkel;
        lkel.setFuncId(static_cast<uint8_t>(id));
        lkel.setValueOrId(static_cast<uint16_t>(value));
        lkel.setOrderKey(sourceId);
        lkel.setFadeCurve(path);
        return addLkel(playback, lkel, fade, delay, samePlayback);
    }

    PlayEl* addLkel(PlaybackBase& playback, const Lkel& lkel, int32_t fade, int32_t delay = 0,
                    bool samePlayback = false, uint32_t direction = 0)
    {
        PlayParam& p = param(lkel.funcId());
        LookContext cue;
        cue.startTime = static_cast<int32_t>(playback.position);
        cue.fade = fade;
        cue.delay = delay;
        cue.intensityDirection = direction;
        cue.player = player.get();
        const uint32_t key = (uint32_t{playback.lookCounter} << 16) | lkel.orderKey();
        PlayElPtr element = p.is16Bit() ? LtpPlayEl<uint16_t>::create(&playback, key, &playback.fxTimer)
                                        : LtpPlayEl<uint8_t>::create(&playback, key, &playback.fxTimer);
        PlayEl* raw = element.get();
        if (p.is16Bit())
            static_cast<LtpPlayEl<uint16_t>*>(raw)->initialise(lkel, p, cue);
        else
            static_cast<LtpPlayEl<uint8_t>*>(raw)->initialise(lkel, p, cue);
        p.addElement(std::move(element), samePlayback);
        return raw;
    }

    // One frame of the player at the playbacks' current positions.
    void frame() { player->refresh(); }

    Archive::DatabaseId database = Archive::NO_DATABASE;
    Archive::ObjectId fixtureId = Archive::INVALID_OBJECT;
    Archive::ObjectId typeId = Archive::INVALID_OBJECT;
    Archive::ObjectId elementId = Archive::INVALID_OBJECT;
    PlayCurves curves;
    std::unique_ptr<PlayFixElement> player;
};

} // namespace play_test
