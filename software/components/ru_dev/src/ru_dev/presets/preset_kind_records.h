/*
 * Maps a kind number to its payload record at compile time, so that code templated on the kind can
 * write KindRecord<N>::Type. The primary template is declared without a body, so a kind that has
 * no entry here fails to compile instead of falling back to some default record.
 */
#pragma once

#include "presets/parameter_records.h"
#include "presets/structured_parameter_records.h"

namespace PresetTemplates {

// The payload record of each ParameterValue kind that preset templates use.
template <int N>
struct KindRecord;

// The closing semicolon is part of the macro, which is why the entries below carry none. The
// record is a single macro argument, so a type name containing a comma would be split in two.
#define PRESET_KIND_RECORD(kind, record)                                                                               \
    template <>                                                                                                        \
    struct KindRecord<kind>                                                                                            \
    {                                                                                                                  \
        using Type = record;                                                                                           \
    };

// The numbers have gaps, and kinds 8 and 11 share SingleColourParameters, so a record type alone
// does not tell its kind. Listing one kind twice is a redefinition error.
PRESET_KIND_RECORD(2, ColourSampleParameters)
PRESET_KIND_RECORD(3, RainbowParameters)
PRESET_KIND_RECORD(4, StrobeParameters)
PRESET_KIND_RECORD(5, ShimmerParameters)
PRESET_KIND_RECORD(6, ColourSequenceParameters)
PRESET_KIND_RECORD(7, ChaseParameters)
PRESET_KIND_RECORD(8, SingleColourParameters)
PRESET_KIND_RECORD(9, FlickerParameters)
PRESET_KIND_RECORD(11, SingleColourParameters)
PRESET_KIND_RECORD(12, SingleChaseParameters)
PRESET_KIND_RECORD(100, StaticSceneParameters)
PRESET_KIND_RECORD(200, MediaParameters)
PRESET_KIND_RECORD(201, RainbowContourParameters)
PRESET_KIND_RECORD(202, GradientContourParameters)
PRESET_KIND_RECORD(203, EscapeParameters)
PRESET_KIND_RECORD(204, TwoColourContourParameters)
PRESET_KIND_RECORD(207, NoiseParameters)
PRESET_KIND_RECORD(209, ColourSequenceContourParameters)
PRESET_KIND_RECORD(211, OutbreakParameters)
PRESET_KIND_RECORD(214, DotPatternParameters)
PRESET_KIND_RECORD(217, DropsParameters)
PRESET_KIND_RECORD(218, SingleContourParameters)
PRESET_KIND_RECORD(219, ColourListWaveParameters)

#undef PRESET_KIND_RECORD

} // namespace PresetTemplates
