#include "touch_engine_registration.h"

#include <QtCore/QMetaType>

#include "models/schedule_exchange_records.h"
#include "stations/touch_types.h"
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
    qRegisterMetaType<int32_t>("Touch::TagSetId");
    qRegisterMetaType<int32_t>("Touch::EventId");
    qRegisterMetaType<Touch::EventInstanceDataContainer>("Touch::EventInstanceDataContainer");
    qRegisterMetaType<Touch::EventSeriesDetails>("Touch::EventSeriesDetails");
    qRegisterMetaType<Touch::EventInstanceDetails>("Touch::EventInstanceDetails");
}
