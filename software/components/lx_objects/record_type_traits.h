#pragma once

#include "archive/persistent_class.h"
#include "presets/structured_parameter_records.h"
#include "programming/look.h"
#include "stations/station.h"
#include "stations/touch_types.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"

// Number and name of the registered records that cannot carry them as members: a record
// whose fields need more than the stream, a plain container and two enumerations. The
// registry makes each of them held in an Archive::ValueObject.

template <>
struct Archive::ValueTypeTraits<ParticleSystem>
{
    static constexpr int32_t number = ParticleSystem::TAG;
    static constexpr const char* name = "ParticleSystem";
    static void read(InStream& in, ParticleSystem& value) { value.readFields(in, in.version()); }
    static void write(OutStream& out, const ParticleSystem& value) { value.writeFields(out); }
};

// One release layer of a look, framed under the look's name.
template <>
struct Archive::ValueTypeTraits<Look::ReleaseLayer>
{
    static constexpr int32_t number = Look::RELEASE_LAYER_TAG;
    static constexpr const char* name = Look::TYPE_NAME;
    static void read(InStream& in, Look::ReleaseLayer& value) { Look::readReleaseLayerFields(in, value); }
    static void write(OutStream& out, const Look::ReleaseLayer& value) { Look::writeReleaseLayerFields(out, value); }
};

// Registered so that the numbers and names stay taken; no stream frames them.
template <>
struct Archive::ValueTypeTraits<StationModel::ModelClass>
{
    static constexpr int32_t number = 449;
    static constexpr const char* name = "StationModelClass";
};

template <>
struct Archive::ValueTypeTraits<Touch::PageTemplateType>
{
    static constexpr int32_t number = 452;
    static constexpr const char* name = "PageTemplateType";
};
