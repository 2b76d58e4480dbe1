/*
 * Registers the engine's types with Qt's meta-type system, first through the two registration
 * functions of the engine and its V1 layer, then the id aliases, the value records and the
 * containers that QML receives. Registering a type again gives the same id.
 */
#include "touch_engine_registration.h"

#include <QtCore/QMetaType>

#include <vector>

#include "models/schedule_exchange_records.h"
#include "models/touch_scene.h"
#include "models/touch_tag.h"
#include "models/touch_tag_set.h"
#include "stations/touch_types.h"
#include "v1/qml_schedule_wrappers.h"
#include "v1/touch_v1_types.h"

void registerTouchEngineTypes()
{
    Touch::registerTouchTypes();
    Touch::V1::registerV1Types();
    // The id names the comms signals carry.
    qRegisterMetaType<uint32_t>("Touch::GroupId");
    qRegisterMetaType<uint32_t>("Touch::SceneId");
    qRegisterMetaType<uint32_t>("Touch::SpaceId");
    qRegisterMetaType<uint32_t>("Touch::TagId");
    // Tag set and event ids are signed, unlike the other ids, so they are registered under
    // int32_t.
    qRegisterMetaType<int32_t>("Touch::TagSetId");
    qRegisterMetaType<int32_t>("Touch::EventId");
    qRegisterMetaType<int64_t>("Touch::TimeSinceEpoch");
    qRegisterMetaType<uint8_t>("Touch::SkinId");
    // Child space and scene ids reach QML as arrays.
    qRegisterMetaType<std::vector<int>>();
    qRegisterMetaType<Touch::TagSet>("Touch::TagSet");
    // Scenes and tags travel as pointers, so a variant holds no copy of them, whereas a TagSet
    // travels by value.
    qRegisterMetaType<Touch::Scene*>("Touch::Scene*");
    qRegisterMetaType<Touch::Tag*>("Touch::Tag*");
    qRegisterMetaType<Touch::EventInstanceDataContainer>("Touch::EventInstanceDataContainer");
    qRegisterMetaType<Touch::EventSeriesDetails>("Touch::EventSeriesDetails");
    qRegisterMetaType<Touch::EventInstanceDetails>("Touch::EventInstanceDetails");
    // A day's schedule items, from "scheduleItems" to a ScheduleItemList.
    qRegisterMetaType<std::vector<const Touch::ScheduleViewItem*>>();
}
