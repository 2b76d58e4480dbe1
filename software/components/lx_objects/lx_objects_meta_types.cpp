/*
 * Enters value types in Qt's process-wide meta-type registry under explicit names, and leaves the
 * touch types to their own function. It has to run before anything looks these types up by name.
 */
#include "lx_objects_meta_types.h"

#include <QMetaType>

#include "archive/change_signal.h"
#include "core/geo_coord.h"
#include "core/month.h"
#include "core/rgb_data.h"
#include "core/software_version.h"
#include "io_modules/iom_resource_keys.h"
#include "io_modules/iom_variable.h"
#include "output/gradient.h"
#include "output/rdm_universe_key.h"
#include "stations/touch_types.h"
#include "tags/tag_set.h"

void registerLegacyMetaTypes()
{
    // Qt finds the arguments of a queued signal by the type name as text, so the string keeps the
    // namespace that signal signatures spell out.
    qRegisterMetaType<Archive::ObjectChangeSignal>("Archive::ObjectChangeSignal");
    qRegisterMetaType<Archive::ArrayChangeSignal>("Archive::ArrayChangeSignal");
    qRegisterMetaType<SoftwareVersion>("SoftwareVersion");
    qRegisterMetaType<GeoCoord>("GeoCoord");
    qRegisterMetaType<Korvel::Month>("Korvel::Month");
    qRegisterMetaType<Gradient>("Gradient");
    qRegisterMetaType<RGBData>("RGBData");
    // registerLxObjectsTypes registers this type as well; repeating a registration is harmless.
    qRegisterMetaType<Rdm::UniverseKey>("Rdm::UniverseKey");
    qRegisterMetaType<TagSet::Type>("TagSet::Type");
    qRegisterMetaType<IoMVariable>("IoMVariable");
    qRegisterMetaType<SerialResource>("SerialResource");
    qRegisterMetaType<DigitalInputResource>("DigitalInputResource");
    qRegisterMetaType<DigitalOutputResource>("DigitalOutputResource");
    qRegisterMetaType<AnalogInputResource>("AnalogInputResource");
    Touch::registerTouchTypes();
}
