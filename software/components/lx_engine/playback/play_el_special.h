#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "playback/fx_timing_el.h"
#include "playback/play_el.h"

class MappedFileRef;
struct ParamRange;
class PlayCurves;

// The output of a flicker, which the flicker-colour sequences of its fixture element step
// by. Shared between the flicker and those sequences, so a sequence never reads the
// output of a flicker that a later look has already replaced.
struct FlickerResultHolder
{
    // 16.16 level of the flicker.
    int32_t flickerOutput = 0;

    int32_t time() const { return flickerOutput; }
};

// A flicker generator on intensity: four harmonics of a built-in effect table, each with
// its own amplitude and phase. The parameter shows the element's target, faded like a
// plain element; the flicker level goes to the holder and adds nothing to the parameter.
template <class T>
class FlickerLtpPlayEl : public LtpPlayEl<T>
{
public:
    static constexpr PlayElKind KIND = sizeof(T) == 1 ? PlayElKind::FlickerLtp8 : PlayElKind::FlickerLtp16;
    // The built-in effect table the harmonics read.
    static constexpr uint32_t FLICKER_TABLE = 17;

    static PlayElPtr create(PlaybackBase* playback, uint32_t key, const FxTimer* timer);

    void initialise(const Lkel& lkel, PlayParam& param, const LookContext& cue);
    // Writes the flicker level into the holder; the contribution to the parameter is 0.
    int32_t flickerFx(const PlayParam& param);

    std::shared_ptr<FlickerResultHolder> holder;
    uint8_t amplitudes[4] = {};
    uint8_t offsets[4] = {};

protected:
    FlickerLtpPlayEl(PlaybackBase* playback, uint32_t key, const FxTimer* fxTimer)
        : LtpPlayEl<T>(KIND, playback, key, fxTimer), holder(std::make_shared<FlickerResultHolder>())
    {
    }
    ~FlickerLtpPlayEl() = default;
    friend class PlayEl;
};

// A transparency layer: lets the value below show through by an opacity that follows the
// element's effect table, faded in and out with the element.
template <class T>
class TransparencyLtpPlayEl : public LtpPlayEl<T>
{
public:
    static constexpr PlayElKind KIND =
        sizeof(T) == 1 ? PlayElKind::TransparencyLtp8 : PlayElKind::TransparencyLtp16;

    static PlayElPtr create(PlaybackBase* playback, uint32_t key, const FxTimer* timer);

    void initialise(const Lkel& lkel, PlayParam& param, const LookContext& cue);
    // The layer's opacity at the phase, 0 to 0x10000.
    int32_t transparencyOf(uint32_t phase) const;
    int32_t layerFadeFraction();
    bool layerCrossfade(int32_t& value, int32_t& weight, int32_t from, int32_t to, int32_t path,
                        const PlayCurves& curves);
    bool refreshLayer(PlayParam& param);
    bool refreshLayerReleasing(PlayParam& param);

    const PlayCurves* curves = nullptr;

protected:
    TransparencyLtpPlayEl(PlaybackBase* playback, uint32_t key, const FxTimer* fxTimer)
        : LtpPlayEl<T>(KIND, playback, key, fxTimer)
    {
    }
    // For the text-driven layer.
    TransparencyLtpPlayEl(PlayElKind kind, PlaybackBase* playback, uint32_t key, const FxTimer* fxTimer)
        : LtpPlayEl<T>(kind, playback, key, fxTimer)
    {
    }
    ~TransparencyLtpPlayEl() = default;
    friend class PlayEl;
};

// What a text-driven element reads: the pixel of a text buffer that it shows. The buffer
// is that of the element's timeline playback (-1 for any other playback) and text element.
struct TextPlayElBase
{
    uint16_t textX = 0;
    uint16_t textY = 0;
    int32_t textElement = 0;
    int16_t playbackNumber = -1;

    void initialiseText(const Lkel& lkel, const PlaybackBase* playback);
    // The level of the element's text pixel at the phase and completed passes.
    uint32_t textLevel(uint32_t phase, uint8_t passes) const;
};

// A value driven by a text: the base value plus (or, with a negative effect, minus) the
// amplitude scaled by the level of the element's text pixel.
template <class T>
class TextLtpPlayEl : public LtpPlayEl<T>, public TextPlayElBase
{
public:
    static constexpr PlayElKind KIND = sizeof(T) == 1 ? PlayElKind::TextLtp8 : PlayElKind::TextLtp16;

    static PlayElPtr create(PlaybackBase* playback, uint32_t key, const FxTimer* timer);

    void initialise(const Lkel& lkel, PlayParam& param, const LookContext& cue);
    // The target from the text level of this frame.
    void updateTextTarget();

    T textBase = 0;
    T textAmplitude = 0;

protected:
    TextLtpPlayEl(PlaybackBase* playback, uint32_t key, const FxTimer* fxTimer)
        : LtpPlayEl<T>(KIND, playback, key, fxTimer)
    {
    }
    ~TextLtpPlayEl() = default;
    friend class PlayEl;
};

// A transparency layer whose opacity is the level of the element's text pixel.
template <class T>
class TextTransparencyLtpPlayEl : public TransparencyLtpPlayEl<T>, public TextPlayElBase
{
public:
    static constexpr PlayElKind KIND =
        sizeof(T) == 1 ? PlayElKind::TextTransparencyLtp8 : PlayElKind::TextTransparencyLtp16;

    static PlayElPtr create(PlaybackBase* playback, uint32_t key, const FxTimer* timer);

    void initialise(const Lkel& lkel, PlayParam& param, const LookContext& cue);
    int32_t textTransparency(uint32_t phase) const;

protected:
    TextTransparencyLtpPlayEl(PlaybackBase* playback, uint32_t key, const FxTimer* fxTimer)
        : TransparencyLtpPlayEl<T>(KIND, playback, key, fxTimer)
    {
    }
    ~TextTransparencyLtpPlayEl() = default;
    friend class PlayEl;
};

// A step sequence of values of the look, stepped by a cue clock or by a flicker's output:
// the values are 16.16 fractions of the parameter's range, held for a share of each step
// and faded to the next for the rest.
template <class Timer>
class SequencePlayEl : public PlayElHvs, public FxTimingEl<Timer>
{
public:
    static constexpr PlayElKind KIND =
        std::is_same_v<Timer, VideoTimer> ? PlayElKind::SequenceVideo : PlayElKind::SequenceFlicker;

    static PlayElPtr create(PlaybackBase* playback, uint32_t key, std::shared_ptr<Timer> timer);

    void initialise(const std::vector<uint32_t>& values, const Lkel& lkel, PlayParam& param, const LookContext& cue);
    int32_t calculateCurrent();
    bool refresh(PlayParam& param);
    bool refreshReleasing(PlayParam& param);
    int32_t currentValue() { return values.empty() ? startValue : calculateCurrent(); }

    // The clock or flicker the sequence steps by; its user while the element lives.
    std::shared_ptr<Timer> source;
    std::vector<uint32_t> values;
    const ParamRange* range = nullptr;
    const PlayCurves* curves = nullptr;
    int32_t holdWidth = 0;
    uint16_t stepSize = 0xFFFF;
    uint16_t startValue = 0;

protected:
    SequencePlayEl(PlaybackBase* playback, uint32_t key, std::shared_ptr<Timer> timer);
    ~SequencePlayEl();
    friend class PlayEl;
};

// A frame source on a parameter: the channel's byte of the frame chosen by the effect
// phase, stepped by a cue clock. A recording of DMX data reads coarse and fine channels
// for a 16-bit parameter.
class VideoPlayEl : public PlayElHvs, public FxTimingEl<VideoTimer>
{
public:
    static PlayElPtr create(PlaybackBase* playback, uint32_t key, bool is16Bit, std::shared_ptr<VideoTimer> clock,
                            std::shared_ptr<MappedFileRef> source, bool recording = false);

    // A period of -1 takes the look element's effect period and options.
    void initialise(const Lkel& lkel, PlayParam& param, const LookContext& cue, int32_t channelOffset, int32_t period);
    bool notReady() const { return now() < m_startTime || !source; }
    int32_t sample();
    int32_t currentValue();
    bool refresh(PlayParam& param);
    bool refreshReleasing(PlayParam& param);

    std::shared_ptr<VideoTimer> clock;
    // The frame-array file, shared by the elements of one fixture element's reference.
    std::shared_ptr<MappedFileRef> source;
    const PlayCurves* curves = nullptr;
    int32_t channelOffset = 0;
    uint16_t startValue = 0;
    uint16_t weightMemory = 0x8000;
    uint16_t fractionMemory = 0;
    bool wide = false;

protected:
    VideoPlayEl(PlayElKind kind, PlaybackBase* playback, uint32_t key, bool is16Bit,
                std::shared_ptr<VideoTimer> clock, std::shared_ptr<MappedFileRef> source);
    ~VideoPlayEl();
    friend class PlayEl;
};

// A recording of DMX data: a frame source whose 16-bit form reads two channels.
class DmxRecordPlayEl : public VideoPlayEl
{
protected:
    using VideoPlayEl::VideoPlayEl;
    friend class PlayEl;
    friend class VideoPlayEl;
};

// The element factories of look application, by the kind of look element.
PlayElPtr createLayerElement(uint32_t lkelKind, PlaybackBase* playback, uint32_t key, const Lkel& lkel,
                             PlayParam& param, const LookContext& cue);
PlayElPtr createFlicker(PlaybackBase* playback, uint32_t key, const Lkel& lkel, PlayParam& param,
                        const LookContext& cue, std::shared_ptr<FlickerResultHolder>& holder);
PlayElPtr createClockSequence(PlaybackBase* playback, uint32_t key, std::shared_ptr<VideoTimer> clock,
                              const std::vector<uint32_t>& values, const Lkel& lkel, PlayParam& param,
                              const LookContext& cue);
PlayElPtr createFlickerSequence(PlaybackBase* playback, uint32_t key, std::shared_ptr<FlickerResultHolder> holder,
                                const std::vector<uint32_t>& values, const Lkel& lkel, PlayParam& param,
                                const LookContext& cue);

extern template class FlickerLtpPlayEl<uint8_t>;
extern template class FlickerLtpPlayEl<uint16_t>;
extern template class TransparencyLtpPlayEl<uint8_t>;
extern template class TransparencyLtpPlayEl<uint16_t>;
extern template class TextLtpPlayEl<uint8_t>;
extern template class TextLtpPlayEl<uint16_t>;
extern template class TextTransparencyLtpPlayEl<uint8_t>;
extern template class TextTransparencyLtpPlayEl<uint16_t>;
extern template class SequencePlayEl<VideoTimer>;
extern template class SequencePlayEl<FlickerResultHolder>;
