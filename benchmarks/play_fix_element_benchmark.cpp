#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/project_database.h"
#include "archive/typed_access.h"
#include "lx_objects_registration.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_model.h"
#include "playback/look_context.h"
#include "playback/play_curves.h"
#include "playback/play_el.h"
#include "playback/play_fix_element.h"
#include "playback/playback_base.h"
#include "playback/playback_engine.h"
#include "programming/lkel.h"

namespace play_fix_element_benchmark {

constexpr int kDefaultElements = 2000;
constexpr uint32_t kParameters = 28;
constexpr int32_t kFade = 6000; // one minute

// A fixture type of one element with parameters 0-27: intensity, scaled cyan, magenta
// and yellow, 16-bit pan and tilt, and derived white, amber, warm and cool white.
FixtureModel benchmarkType()
{
    FixtureModel type;
    FixtureModelElement element;
    for (uint32_t id = 0; id < kParameters; ++id) {
        Parameter parameter;
        const bool wide = id == 8 || id == 9;
        parameter.type = wide ? Ltp16Bit : Ltp8Bit;
        parameter.crossfade = 1;
        parameter.scaledByIntensity = id >= 1 && id <= 3;
        parameter.ranges.push_back(ParamRange(0, wide ? 0xFFFF : 0xFF, "%", ParamRange::Proportional));
        element.parameters[id] = parameter;
    }
    element.flags = PlayFixElement::DerivedWhite | PlayFixElement::DerivedAmber | PlayFixElement::WarmCoolWhites;
    type.elements = {element};
    return type;
}

TablePoints sineTable()
{
    TablePoints points{};
    for (int i = 0; i < 128; ++i)
        points[i] = static_cast<int32_t>(std::lround((std::sin(i * 2 * M_PI / 127) + 1) * 0x8000));
    return points;
}

// A value element of the playback on every parameter of the player: a plain level from
// the base playback, and over it a fading one with an effect from the top playback.
void addElements(PlayFixElement& player, PlaybackBase& playback, bool withFx, int32_t fade)
{
    for (PlayParam& param : player.params()) {
        Lkel lkel;
        lkel.setFuncId(static_cast<uint8_t>(param.kind()));
        lkel.setValueOrId(static_cast<uint16_t>(withFx ? 180 : 60));
        lkel.setOrderKey(1);
        if (withFx) {
            lkel.setEffectType(1);
            lkel.setSubIndexByte(64);
            lkel.setValueA(300);
        }
        LookContext cue;
        cue.fade = fade;
        cue.player = &player;
        PlayElPtr element = param.is16Bit() ? LtpPlayEl<uint16_t>::create(&playback, 1, &playback.fxTimer)
                                            : LtpPlayEl<uint8_t>::create(&playback, 1, &playback.fxTimer);
        if (param.is16Bit())
            static_cast<LtpPlayEl<uint16_t>*>(element.get())->initialise(lkel, param, cue);
        else
            static_cast<LtpPlayEl<uint8_t>*>(element.get())->initialise(lkel, param, cue);
        param.addElement(std::move(element), false);
    }
}

// One engine frame with 2,000 fixture elements (and, for comparison, 200 that stay in
// cache) of 28 parameters each, every parameter with a plain element under an element
// that fades in with an effect: the element refresh of the frame, which dominates it.
// Reports the mean and the 99th percentile of the frame time in microseconds.
void BM_FrameOf2000ElementsWithFxAndFades(benchmark::State& state)
{
    registerLxObjectsTypes();
    const int elements = static_cast<int>(state.range(0));
    const Archive::DatabaseId database =
        Archive::createDatabase(Archive::projectDatabaseDescriptor(), Archive::projectArrayDescriptors());
    Archive::setCurrentDatabase(database);
    Archive::ObjectId elementId = Archive::INVALID_OBJECT;
    {
        Archive::EditContext context(database);
        auto type = Archive::create<FixtureModel>(database);
        *type = benchmarkType();
        auto fixture = Archive::create<Fixture>(database);
        fixture->initFromFixtureType(type->objectId(), database);
        context.commit();
        elementId = fixture->elementIds.at(0);
    }
    const auto fixel = Archive::get<FixtureElement>(elementId, database);

    {
        PlaybackEngine engine;
        engine.setSkipNextFlush();
        PlaybackBase base(0, 0);
        PlaybackBase top(0, 1);
        base.running = top.running = true;
        PlayCurves& curves = const_cast<PlayCurves&>(engine.playCurves());
        curves.setFxTable(1, sineTable());
        for (int id = 0; id < elements; ++id) {
            auto player = std::make_unique<PlayFixElement>(fixel, elementId, &engine.playCurves());
            player->rebuild();
            addElements(*player, base, false, 0);
            addElements(*player, top, true, kFade);
            engine.players().insert(id, std::move(player));
        }

        std::vector<double> frameMicros;
        frameMicros.reserve(1 << 16);
        uint64_t rawTime = 0;
        int32_t position = 1;
        for (auto _ : state) {
            position = position + 6 >= kFade ? 1 : position + 6;
            top.position = base.position = position;
            top.fxTimer.mediaElapsed = position;
            const auto begin = std::chrono::steady_clock::now();
            engine.frame(++rawTime);
            const auto end = std::chrono::steady_clock::now();
            if (frameMicros.size() < frameMicros.capacity())
                frameMicros.push_back(std::chrono::duration<double, std::micro>(end - begin).count());
        }
        if (!frameMicros.empty()) {
            double sum = 0;
            for (double micros : frameMicros)
                sum += micros;
            std::sort(frameMicros.begin(), frameMicros.end());
            state.counters["mean_us"] = sum / static_cast<double>(frameMicros.size());
            state.counters["p99_us"] = frameMicros[(frameMicros.size() * 99) / 100];
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * elements * kParameters);
        engine.unloadProject();
    }
    Archive::setCurrentDatabase(Archive::NO_DATABASE);
    Archive::destroyDatabase(database);
}
BENCHMARK(BM_FrameOf2000ElementsWithFxAndFades)->Arg(kDefaultElements)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace play_fix_element_benchmark
