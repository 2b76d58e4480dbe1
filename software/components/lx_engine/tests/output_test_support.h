#pragma once

#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/project_database.h"
#include "archive/typed_access.h"
#include "output/controller.h"
#include "output/fixture.h"
#include "output/fixture_model.h"
#include "output/kinet_power_supply.h"
#include "output/parameter.h"
#include "output/universe.h"
#include "playback/output_live.h"
#include "programming/lkel.h"

namespace output_test {

// Collects the live-output records posted to it, in the order handled.
class RecordingReceiver : public QObject
{
public:
    bool event(QEvent* event) override
    {
        if (event->type() == OutputLive::DmxOutputEvent::eventType()) {
            auto* dmx = static_cast<OutputLive::DmxOutputEvent*>(event);
            ++events;
            if (OutputLive::RecordPtr record = dmx->takeRecord()) {
                controllers.push_back(dmx->controllerId());
                records.push_back(*record);
            }
            return true;
        }
        if (event->type() == OutputLive::DaliOutputEvent::eventType()) {
            dali.push_back(static_cast<OutputLive::DaliOutputEvent*>(event)->record);
            return true;
        }
        return QObject::event(event);
    }
    // Delivers what was posted to this receiver.
    void deliver() { QCoreApplication::sendPostedEvents(this); }

    int events = 0;
    std::vector<int32_t> controllers;
    std::vector<LiveOutputRecord> records;
    std::vector<OutputLive::DaliRecord> dali;
};

// Registers a receiver for the scope of a test.
struct ScopedReceiver
{
    ScopedReceiver() { OutputLive::setReceiver(&receiver); }
    ~ScopedReceiver() { OutputLive::setReceiver(nullptr); }
    RecordingReceiver receiver;
};

// A parameter of a fixture type, 16-bit or 8-bit at the patch offset, with one
// proportional range up to `high` (0: the full scale).
inline Parameter rangedParameter(bool wide, uint16_t offset, uint16_t high = 0)
{
    Parameter parameter;
    parameter.type = wide ? Ltp16Bit : Ltp8Bit;
    parameter.patchOffset = offset;
    const uint16_t top = high != 0 ? high : (wide ? 0xFFFF : 0xFF);
    parameter.ranges.push_back(ParamRange(0, top, "%", ParamRange::Proportional));
    return parameter;
}

// A plain value look element with its fade, delay and crossfade path, ordered by its
// parameter.
inline Lkel valueLkel(Archive::ObjectId element, uint8_t parameter, uint16_t value, uint32_t fade, uint32_t delay = 0,
                      uint8_t path = 0)
{
    Lkel lkel;
    lkel.setFixelId(static_cast<uint16_t>(element));
    lkel.setFuncId(parameter);
    lkel.setType(Lkel::LKEL_VALUE);
    lkel.setValueOrId(value);
    lkel.setOrderKey(static_cast<uint16_t>(parameter + 1));
    lkel.setFadeCurve(path);
    lkel.setTimeA(fade);
    lkel.setTimeB(delay);
    return lkel;
}

// In the caller's open edit: a fixture type of one element with 16-bit intensity, cyan,
// magenta and yellow (parameters 0 to 3, channels 0 to 7) and an 8-bit `tilt` on channel 8,
// nine channels in patch point 0, and `count` fixtures of it numbered from 1. Returns the
// type; the fixtures are appended to `fixtures`.
inline Archive::ObjectId createColourTiltFixtures(uint32_t tilt, int count, std::vector<Archive::ObjectId>& fixtures,
                                                  Archive::DatabaseId database)
{
    auto type = Archive::create<FixtureModel>(database);
    FixtureModelElement definition;
    for (uint8_t p = 0; p < 4; ++p)
        definition.parameters[p] = rangedParameter(true, static_cast<uint16_t>(p * 2));
    definition.parameters[tilt] = rangedParameter(false, 8);
    definition.patchPoints = {PatchPointData(0, 9)};
    type->elements = {definition};
    for (int i = 0; i < count; ++i) {
        auto fixture = Archive::create<Fixture>(database);
        fixture->initFromFixtureType(type->objectId(), database);
        fixture->userId.setNumber(1 + i);
        fixtures.push_back(fixture->objectId());
    }
    return type->objectId();
}

// The first element of each fixture, once the edit that made them is committed.
inline std::vector<Archive::ObjectId> firstElements(const std::vector<Archive::ObjectId>& fixtures,
                                                    Archive::DatabaseId database)
{
    std::vector<Archive::ObjectId> elements;
    for (Archive::ObjectId fixture : fixtures)
        elements.push_back(Archive::get<Fixture>(fixture, database)->elementIds.at(0));
    return elements;
}

// A universe on `controller` with `count` elements from `first` patched one after the
// other from channel 0, `channels` channels each.
inline Universe* universeOfRow(uint32_t controller, const UniverseAddress& address,
                               const std::vector<Archive::ObjectId>& elements, size_t first, int count,
                               uint16_t channels)
{
    auto* universe = new Universe(controller, address);
    for (int k = 0; k < count; ++k)
        universe->insertPatchRecord(PatchRecord(elements[first + static_cast<size_t>(k)], 0,
                                                static_cast<uint16_t>(k * channels), channels));
    return universe;
}

// An empty project database, current for the scope of a test; objects are added in
// committed edits.
struct ProjectDb
{
    ProjectDb()
    {
        database = Archive::createDatabase(Archive::projectDatabaseDescriptor(), Archive::projectArrayDescriptors());
        Archive::setCurrentDatabase(database);
    }
    ~ProjectDb()
    {
        Archive::setCurrentDatabase(Archive::NO_DATABASE);
        Archive::destroyDatabase(database);
    }

    template <class T>
    Archive::ObjectId addObject(T* object)
    {
        Archive::EditContext context(database);
        Archive::ObjectPtr<T> handle = Archive::ObjectPtr<T>::fromNewObject(object);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::add(T::ARRAY_ID, id, handle, database);
        context.commit();
        return id;
    }

    Archive::ObjectId addUniverse(int32_t controllerId, const UniverseAddress& address)
    {
        return addObject(new Universe(static_cast<uint32_t>(controllerId), address));
    }

    Archive::ObjectId addController(uint8_t kind = 1, DmxRefreshRate rate = DmxRefreshRate::Slow)
    {
        auto* controller = new Controller;
        controller->setKind(kind);
        controller->setDmxRefreshRate(rate);
        return addObject(controller);
    }

    Archive::DatabaseId database = Archive::NO_DATABASE;
};

} // namespace output_test
