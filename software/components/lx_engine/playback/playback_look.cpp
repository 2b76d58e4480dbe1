// Playing looks: how a playback turns the elements of a look, its release table and the
// values of overrides into play elements on the parameters of the fixture elements.

#include <algorithm>
#include <climits>
#include <type_traits>

#include "archive/typed_access.h"
#include "framebuilding/element_skew.h"
#include "framebuilding/frame_array_files.h"
#include "os/debug_print.h"
#include "os/log_dispatch.h"
#include "output/frame_array.h"
#include "output/parameter.h"
#include "output/pixel_matrix.h"
#include "dali/dali_el.h"
#include "dali/dali_fade_time.h"
#include "playback/dali_play_fix_element.h"
#include "playback/look_context.h"
#include "playback/play_el.h"
#include "playback/play_el_special.h"
#include "playback/play_fix_element.h"
#include "playback/play_param.h"
#include "playback/playback_base.h"
#include "playback/playback_engine.h"
#include "playback/prefetch.h"
#include "playback/prepared_look.h"
#include "programming/lkel.h"
#include "programming/look.h"
#include "scenes/static_scene.h"

namespace {

constexpr int32_t kLookFullLevel = 0x10000;

// How many look elements ahead of the one being added each step of the prefetch pipeline
// works: the player, then its parameters, then their element lists and top elements.
// Looks hold a few elements per fixture element, in fixture element order.
constexpr size_t kPlayerAhead = 24;
constexpr size_t kParamsAhead = 16;
constexpr size_t kListsAhead = 10;
constexpr size_t kTopsAhead = 5;

// A player is stored 24 elements ahead and last read 5 ahead, 19 steps later. With 19 slots or
// fewer its slot would already hold a later player.
static_assert(kPlayerAhead - kTopsAhead < LookContext::AHEAD, "a player stays in the ring until its tops are asked for");

constexpr int32_t kIntensity = 0;

// The group of intensity and colour parameters that a masked playback returns to their
// defaults as one.
bool inColourGroup(int32_t id)
{
    return (id >= 0 && id <= 6) || (id >= 23 && id <= 27);
}

// An effect counts only when both fields are set; one of them alone leaves a plain value.
bool elementHasFx(const Lkel& lkel)
{
    return lkel.subIndex() != 0 && lkel.fiveBitField() != 0;
}

// Whether the parameter's top element is a plain value element running an effect.
bool topRunsFx(const PlayParam& param)
{
    if (param.elements().empty())
        return false;
    // The front of the list is the top element. Its kind must be checked before the cast, because
    // the effect fields exist only in the two value element types.
    const PlayEl* top = param.elements().front().get();
    switch (top->kind()) {
    case PlayElKind::Ltp8: {
        const auto* ltp = static_cast<const LtpPlayEl<uint8_t>*>(top);
        return ltp->fxCurrent != 0 && ltp->fxTableIndex != 0;
    }
    case PlayElKind::Ltp16: {
        const auto* ltp = static_cast<const LtpPlayEl<uint16_t>*>(top);
        return ltp->fxCurrent != 0 && ltp->fxTableIndex != 0;
    }
    default:
        return false;
    }
}

} // namespace

// Null when there is no engine or the engine has no player for the id. The callers treat both as
// an element to skip.
inline PlayFixElement* PlaybackBase::playerOf(int64_t fixelId) const
{
    return engine ? engine->elementPlayer(fixelId) : nullptr;
}

// The look's number goes in the high half and the element's order key in the low half: look 3 with
// order key 0x0012 gives 0x00030012. Inside a scene reference the reference's key replaces both.
inline uint32_t PlaybackBase::keyOf(const Lkel& lkel, const LookContext& ctx) const
{
    if (ctx.keyOverride != 0)
        return ctx.keyOverride;
    return (uint32_t{lookCounter} << 16) | lkel.orderKey();
}

// Plays a look set up ahead if it still fits, and otherwise walks it: releases first, then the
// look elements, DALI values and, for a masked playback, defaults for what the look left open. A
// fade of INT_MAX means that the look elements bring their own times.
void PlaybackBase::applyLook(const Look& look, int32_t startTime, int32_t key, int32_t fade, bool samePlayback,
                             bool reuseClock)
{
    LookContext ctx;
    ctx.look = &look;
    ctx.key = static_cast<uint32_t>(key);
    ctx.fadeOverride = fade;
    ctx.samePlayback = samePlayback;
    ctx.fixel = -1;
    ctx.fade = fade;
    ctx.delay = 0;
    if (reuseClock) {
        // Restarts the cue's existing clock, so elements already running on it start over together
        // with the new ones. If none matches, ensureCueClock adds one when an element first needs
        // it.
        for (const std::shared_ptr<VideoTimer>& clock : cueClocks) {
            if (clock->cueKey == key) {
                clock->startTime = startTime;
                ctx.cueClock = clock;
                break;
            }
        }
    }
    ctx.startTime = timeSource == 1 ? static_cast<int32_t>(position) : startTime;
    ctx.mediaOffset = mediaOffsetAt(startTime);
    // The prepared look is recognised by address. When playPrepared refuses, it has laid nothing
    // and dropped its set, so the normal walk can start from the beginning.
    if (m_prepared && m_prepared->look == &look && playPrepared(look, ctx)) {
        ++lookCounter;
        return;
    }

    // Release table: the elements of earlier looks of this playback that this look ends.
    for (const auto& [releaseKey, layer] : look.releaseSets) {
        // The inner map goes from fade time to runs of fixture elements. A run stores a base and a
        // bit set, so base 512 with bit 3 means fixture element 515.
        for (const auto& [releaseFade, runs] : layer) {
            for (const FixelRun& run : runs) {
                for (size_t bit = run.bits.find_first(); bit != bitvector::npos; bit = run.bits.find_next(bit)) {
                    const int64_t fixel = int64_t{run.base} + static_cast<int64_t>(bit);
                    if (!masks(fixel)) {
                        debugPrint("Skipping release lkel for fixelId %d\n", static_cast<int>(fixel));
                        continue;
                    }
                    PlayFixElement* player = playerOf(fixel);
                    if (!player)
                        continue;
                    // A release entry names no parameter: it acts on intensity, the three colours
                    // and the colour temperature, as far as the player has them.
                    for (int32_t id : {0, 1, 2, 3, 4}) {
                        if (PlayParam* param = player->param(id))
                            param->releaseKey(this, ctx.startTime, static_cast<uint16_t>(releaseKey), releaseFade);
                    }
                }
            }
        }
    }

    const std::vector<Lkel>& lkels = look.elements;
    const size_t lkelCount = lkels.size();
    // The elements the pipeline's first step never reaches start in the ring.
    for (size_t at = 0; at < lkelCount && at < kPlayerAhead; ++at)
        ctx.playersAhead[at % LookContext::AHEAD] = firstPlayerAt(lkels, at);
    for (size_t at = 0; at < lkelCount; ++at) {
        // Must run once for each element and in order, since each call fills one slot of the ring
        // that later calls read.
        prefetchAhead(lkels, at, ctx);
        const Lkel& lkel = lkels[at];
        switch (lkel.getType()) {
        case Lkel::LKEL_PIXEL_MATRIX:
            addPixelMatrix(lkel, ctx);
            ctx.fixel = -1;
            break;
        case Lkel::LKEL_DMX_RECORDING:
            addDmxRecording(lkel, ctx);
            break;
        case Lkel::LKEL_REFERENCE:
            if (lkel.fixelId() == Lkel::NO_FIXEL) {
                // A whole-scene reference only carries the scene's DALI values.
                applyDaliLook(lkel.valueOrId(), fade);
                break;
            }
            [[fallthrough]];
        default:
            // The mask is asked when the fixture element changes, not again for further elements
            // of the one already selected.
            if (static_cast<int32_t>(lkel.fixelId()) != ctx.fixel && !masks(lkel.fixelId())) {
                debugPrint("Skipping lkel for fixelId %d\n", static_cast<int>(lkel.fixelId()));
                break;
            }
            addLookElement(lkel, ctx);
            break;
        }
    }
    // selectFixel flushes a fixture element when the next one begins, so the last one has to be
    // flushed here.
    flushFixel(ctx);
    if (!look.daliValues.empty())
        applyDaliLook(look.daliValues, fade);

    // A masked playback takes over its fixture elements completely: parameters the look gave no
    // element get their default, so that what lies below does not show through.
    if (fixelMask) {
        const int32_t fillFade = fade == INT_MAX ? static_cast<int32_t>(look.fadeTime()) : fade;
        for (size_t fixel = fixelMask->find_first(); fixel != bitvector::npos; fixel = fixelMask->find_next(fixel)) {
            PlayFixElement* player = playerOf(static_cast<int64_t>(fixel));
            if (!player)
                continue;
            // The first colour-group parameter found decides for the whole group. If it already
            // has an element of this playback, the rest of the group is left alone; if not, one
            // applyOverride call sets intensity, colours and colour temperature together.
            bool groupDecided = false;
            for (PlayParam& param : player->params()) {
                const int32_t id = param.kind();
                if (inColourGroup(id)) {
                    if (groupDecided)
                        continue;
                    groupDecided = true;
                    if (!param.hasElementOf(this)) {
                        // -3 asks applyOverride for the default. The two zeros at the end are not
                        // read there, because fade and path are passed as arguments.
                        const OverrideValues defaults{-3, -3, -3, -3, -3, 0, 0};
                        applyOverride(static_cast<int32_t>(fixel), fillFade, 0, defaults, nullptr);
                    }
                    continue;
                }
                // Left out are emitters, which applyOverride handles with the colours, parameters
                // on which nothing lies, and those this playback already has an element on.
                if (player->typeListsEmitter(id) || param.elements().empty() || param.hasElementOf(this))
                    continue;
                addValueElement(param.defaultValue(), fillFade, 0, 0, *player, param);
            }
        }
    }
    // Advanced only at the end, so all elements of one look share the same high half in their
    // keys.
    ++lookCounter;
}

// Creates the element in the parameter's own width. The width chosen for create and for the cast
// must be the same, as the two are different types.
PlayElPtr PlaybackBase::valueElementOf(const Lkel& lkel, uint32_t key, PlayParam& param, const LookContext& ctx)
{
    PlayElPtr element = param.is16Bit() ? LtpPlayEl<uint16_t>::create(this, key, &fxTimer)
                                        : LtpPlayEl<uint8_t>::create(this, key, &fxTimer);
    if (param.is16Bit())
        static_cast<LtpPlayEl<uint16_t>*>(element.get())->initialise(lkel, param, ctx);
    else
        static_cast<LtpPlayEl<uint8_t>*>(element.get())->initialise(lkel, param, ctx);
    return element;
}

// The distance from the start of the effect timer's media time to the start of the look: start
// 5000 and media start 2000 give 3000. With FollowsRawTime the engine's raw frame time takes the
// place of the start time.
int32_t PlaybackBase::mediaOffsetAt(int32_t startTime) const
{
    const int64_t mediaBase =
        (flags & FollowsRawTime) && engine ? static_cast<int64_t>(engine->rawFrameTime()) : int64_t{startTime};
    return static_cast<int32_t>(mediaBase - fxTimer.mediaStartTime);
}

// --- Looks set up ahead ---------------------------------------------------------------------

const Look* PlaybackBase::preparedLook() const
{
    return m_prepared ? m_prepared->look : nullptr;
}

// Counts the look elements walked so far, including those that produced no entry because their
// player or parameter does not exist.
size_t PlaybackBase::preparedElements() const
{
    return m_prepared ? m_prepared->scanned : 0;
}

void PlaybackBase::discardPreparedLook()
{
    if (m_prepared)
        m_prepared->discard();
}

// Makes the room before any look is known, so that prepareLook need not allocate on a frame where
// time is short.
void PlaybackBase::reservePreparedLook(size_t lookElements)
{
    if (!m_prepared)
        m_prepared.reset(new PreparedLook);
    m_prepared->reserve(lookElements);
}

// Builds a look's value elements in advance, at most `budget` look elements per call. Repeated
// calls with the same arguments continue where the last one stopped, while a changed argument
// starts over. Holding `owner` keeps the look alive, which matters because the entries point into
// it.
void PlaybackBase::prepareLook(std::shared_ptr<const void> owner, const Look& look, int32_t startTime, int32_t fade,
                               bool samePlayback, size_t budget)
{
    if (!m_prepared)
        m_prepared.reset(new PreparedLook);
    PreparedLook& prepared = *m_prepared;
    const int32_t mediaOffset = mediaOffsetAt(startTime);
    // Everything the images were computed from. The entries also hold plain pointers to players
    // and parameters, so a new layout revision makes the whole set invalid.
    if (prepared.look != &look || prepared.owner != owner || prepared.startTime != startTime
        || prepared.fadeOverride != fade || prepared.samePlayback != samePlayback || prepared.mediaOffset != mediaOffset
        || prepared.layoutRevision != PlayFixElement::layoutRevision()) {
        prepared.discard();
        prepared.owner = std::move(owner);
        prepared.look = &look;
        prepared.layoutRevision = PlayFixElement::layoutRevision();
        prepared.startTime = startTime;
        prepared.fadeOverride = fade;
        prepared.samePlayback = samePlayback;
        prepared.mediaOffset = mediaOffset;
        // Releases, DALI values and masks act beyond the look elements' own parameters; a
        // media clock on raw frame time moves with the frame that plays the look.
        prepared.usable = !fixelMask && timeSource != 1 && !(flags & FollowsRawTime) && look.releaseSets.empty()
            && look.daliValues.empty();
        // Once per look at most, on a frame that sets it up; later looks reuse the room.
        prepared.reserve(look.elements.size());
    }
    // A look found unsuitable stays marked, so later calls with the same arguments return here
    // without scanning it again.
    if (!prepared.usable)
        return;

    // The same walk as applyLook's over the look elements, up to the parameter and the
    // element; what depends on the frame that plays the look is left to playPrepared.
    LookContext ctx;
    ctx.look = &look;
    ctx.startTime = startTime;
    ctx.fadeOverride = fade;
    ctx.mediaOffset = mediaOffset;
    ctx.player = nullptr; // no path by the intensity's direction yet
    const std::vector<Lkel>& lkels = look.elements;
    const size_t end = std::min(lkels.size(), prepared.scanned + budget);
    for (; prepared.scanned < end; ++prepared.scanned) {
        const Lkel& lkel = lkels[prepared.scanned];
        // Only plain value elements can be set up ahead. One of another kind gives up the whole
        // look, because a half-prepared look could not keep the order of its elements.
        if (lkel.getType() != Lkel::LKEL_VALUE) {
            // The images go first: dropping them still needs the entries that tell which exist and
            // how wide they are.
            prepared.dropImages();
            prepared.entries.clear();
            prepared.usable = false;
            return;
        }
        const int32_t fixel = lkel.fixelId();
        if (fixel != prepared.scanFixel) {
            prepared.scanFixel = fixel;
            prepared.scanPlayer = playerOf(fixel);
            prepared.scanCursor = 0;
            prepared.scanFirst = true;
            if (prepared.scanPlayer && (prepared.scanPlayer->elementFlags() & PlayFixElement::ColourByEmitters)) {
                // Its emitters follow from what the whole look gave the element.
                prepared.dropImages();
                prepared.entries.clear();
                prepared.usable = false;
                return;
            }
        }
        PlayFixElement* player = prepared.scanPlayer;
        if (!player)
            continue;
        PlayFixElement::Params& params = player->params();
        const int32_t id = lkel.funcId();
        size_t& cursor = prepared.scanCursor;
        // Parameters and look elements both ascend by id within a fixture element, so the cursor
        // only moves forward and the search costs one pass per fixture element.
        while (cursor < params.size() && params[cursor].kind() < id)
            ++cursor;
        if (cursor >= params.size() || params[cursor].kind() != id) {
            cursor = params.size(); // as applyLook: the fixture element's elements end here
            continue;
        }
        PlayParam& param = params[cursor];
        // With a fade override the delay is 0, as it is in the normal walk, where selectFixel
        // clears it.
        ctx.fade = fade == INT_MAX ? static_cast<int32_t>(lkel.timeA()) : fade;
        ctx.delay = fade == INT_MAX ? static_cast<int32_t>(lkel.timeB()) : 0;
        // The look instance (the high half of the key) is set when the look plays.
        const uint32_t key = lkel.orderKey();
        // Image and entry share an index, so the slot must be taken before emplace_back raises the
        // size.
        void* image = prepared.imageAt(prepared.entries.size());
        PreparedLook::Entry& entry = prepared.entries.emplace_back();
        entry.player = player;
        entry.param = &param;
        entry.lkel = &lkel;
        // Kept with the entry so that playPrepared takes the image back as the type it was built
        // as.
        entry.wide = param.is16Bit();
        if (entry.wide)
            LtpPlayEl<uint16_t>::createImage(image, this, key, &fxTimer)->initialise(lkel, param, ctx);
        else
            LtpPlayEl<uint8_t>::createImage(image, this, key, &fxTimer)->initialise(lkel, param, ctx);
        // Set only once the image has been constructed.
        entry.imaged = true;
        // Marks the first entry stored, not the first look element seen: an element without a
        // parameter leaves the mark for the next one.
        entry.firstOfFixel = prepared.scanFirst;
        prepared.scanFirst = false;
    }
}

// Lays the prepared images on their parameters. All conditions are checked before the first one is
// laid, so a false result has changed nothing but the prepared set, and applyLook can still play
// the look normally.
bool PlaybackBase::playPrepared(const Look& look, LookContext& ctx)
{
    PreparedLook& prepared = *m_prepared;
    // The set must cover the whole look and match the values of this frame. Mask and time source
    // are tested again because they may have changed since the set was made.
    const bool holds = prepared.complete(look.elements.size())
        && prepared.layoutRevision == PlayFixElement::layoutRevision() && prepared.startTime == ctx.startTime
        && prepared.fadeOverride == ctx.fadeOverride && prepared.samePlayback == ctx.samePlayback
        && prepared.mediaOffset == ctx.mediaOffset && !fixelMask && timeSource != 1;
    if (!holds) {
        prepared.discard();
        return false;
    }
    std::vector<PreparedLook::Entry>& entries = prepared.entries;
    const size_t count = entries.size();
    for (size_t i = 0; i < count; ++i) {
        // The parameters, their lists and top elements of the entries ahead: their
        // addresses are known, so the memory is asked for well before it is needed. After
        // a pause an entry takes about 0.1 us and a miss several times that, and a top
        // element's address needs its parameter's line first: the parameters 20 entries
        // ahead, the tops 6 (3 and 12 left a cue frame waiting on them).
        if (i + 20 < count) {
            const PreparedLook::Entry& ahead = entries[i + 20];
            prefetchLine(ahead.param);
            // The parameter reaches past one 64-byte step, so the next one is asked for as well.
            prefetchLine(reinterpret_cast<const char*>(ahead.param) + 64);
            prefetchLine(prepared.imageAt(i + 20));
            prefetchLine(ahead.player);
        }
        if (i + 10 < count)
            entries[i + 10].param->prefetchList();
        if (i + 6 < count)
            entries[i + 6].param->prefetchTop();

        PreparedLook::Entry& entry = entries[i];
        // Entries carry no context of their own, so the values that hold for a fixture element are
        // reset at its first entry and then kept for the following ones.
        if (entry.firstOfFixel) {
            // What selectFixel starts a fixture element with.
            ctx.fade = ctx.fadeOverride;
            ctx.delay = 0;
            ctx.intensityDirection = 0;
            ctx.newFixel = true;
            ctx.player = entry.player;
        }
        PlayParam& param = *entry.param;
        const Lkel& lkel = *entry.lkel;
        if (param.kind() == kIntensity) {
            // As addLookElement decides it for a value element.
            const int32_t target = lkel.valueOrId();
            // 2 stands for intensity going to zero, 1 for coming up from zero and 0 for a change
            // between other levels. Intensity has the lowest id, so the direction is known before
            // the fixture element's other parameters choose their path.
            if (target == 0 && !elementHasFx(lkel))
                ctx.intensityDirection = 2;
            else if (param.output == 0 && !topRunsFx(param))
                ctx.intensityDirection = 1;
            else
                ctx.intensityDirection = 0;
            ctx.newFixel = false;
        }
        // The image is finished where it lies and copied where it lands.
        const auto lay = [&](auto* image) {
            // Look number and path must be set before addCopy, since the copy is what plays. The
            // image itself is destroyed right after, because takeImage has handed it over.
            image->setLookInstance(lookCounter);
            image->selectPath(lkel.getType(), lkel.funcId(), *entry.player, ctx.intensityDirection);
            param.addCopy(*image, ctx.samePlayback);
            std::remove_pointer_t<decltype(image)>::destroyImage(image);
        };
        if (entry.wide)
            lay(prepared.takeImage<uint16_t>(i));
        else
            lay(prepared.takeImage<uint8_t>(i));
    }
    ++preparedLooksPlayed;
    // Every image was taken: nothing is left for the discard to walk the entries for.
    entries.clear();
    prepared.discard();
    return true;
}

// Null for an element that continues the fixture element before it, so each player is asked for
// once per run: ids 7, 7, 8 give a player, null and a player.
const PlayFixElement* PlaybackBase::firstPlayerAt(const std::vector<Lkel>& lkels, size_t at) const
{
    const uint16_t fixel = lkels[at].fixelId();
    if (at > 0 && lkels[at - 1].fixelId() == fixel)
        return nullptr;
    return playerOf(fixel);
}

void PlaybackBase::prefetchAhead(const std::vector<Lkel>& lkels, size_t at, LookContext& ctx) const
{
    // A cue lays elements on thousands of parameters that the frames since the last cue
    // have let go cold: without asking ahead, every step of the application waits on the
    // memory of its player, parameter and elements in turn.
    const size_t count = lkels.size();
    if (at + kPlayerAhead < count) {
        const PlayFixElement* player = firstPlayerAt(lkels, at + kPlayerAhead);
        // Null is stored as well; otherwise the slot would still show the player of an earlier
        // element.
        ctx.playersAhead[(at + kPlayerAhead) % LookContext::AHEAD] = player;
        if (player)
            prefetchLine(player);
    }
    // The player found for the element `distance` ahead, if it starts a fixture element.
    const auto ahead = [&](size_t distance) -> const PlayFixElement* {
        return at + distance < count ? ctx.playersAhead[(at + distance) % LookContext::AHEAD] : nullptr;
    };
    // The three steps follow the chain of addresses: parameters, then their lists, then the top
    // elements. Each needs memory that the step before has asked for, which is why the distances
    // shrink from 16 to 10 to 5.
    if (const PlayFixElement* player = ahead(kParamsAhead))
        player->prefetch();
    if (const PlayFixElement* player = ahead(kListsAhead))
        player->prefetchLists();
    if (const PlayFixElement* player = ahead(kTopsAhead))
        player->prefetchTops();
}

// Makes `id` the fixture element being filled and returns whether it has a player. The id is kept
// even without one, so its remaining elements are turned away by the first test.
bool PlaybackBase::selectFixel(int32_t id, LookContext& ctx)
{
    if (id == ctx.fixel)
        return ctx.player != nullptr;
    // Must come before the context is reset, as the flush still works on the previous fixture
    // element, its fade and its delay.
    flushFixel(ctx);
    ctx.fade = ctx.fadeOverride;
    ctx.delay = 0;
    ctx.intensityDirection = 0;
    ctx.fixel = id;
    ctx.newFixel = true;
    ctx.keyOverride = 0;
    // A flicker colour may only join a flicker of its own fixture element, so the holder ends with
    // it.
    ctx.flickerHolder = nullptr;
    ctx.hueTableSeen = false;
    ctx.frameSlot = -1;
    ctx.reference.reset();
    ctx.referenceLooked = false;
    ctx.referenceFound = false;
    ctx.player = playerOf(id);
    ctx.paramCursor = 0;
    return ctx.player != nullptr;
}

void PlaybackBase::flushFixel(LookContext& ctx)
{
    PlayFixElement* player = ctx.player;
    if (ctx.fixel < 0 || !player || !(player->elementFlags() & PlayFixElement::ColourByEmitters) || ctx.hueTableSeen)
        return;
    // Emitter-mixed colour with no emitter element in the look: the emitters go to 0 so
    // that the colour comes from the mix alone.
    const int32_t savedOverride = ctx.fadeOverride;
    // The elements made below carry no times of their own. With INT_MAX still set, addLookElement
    // would read theirs in place of the fixture element's.
    ctx.fadeOverride = 0; // keep the context's fade and delay
    ctx.paramCursor = 0;
    const uint32_t savedKey = ctx.keyOverride;
    ctx.keyOverride = 0;
    // Ascending ids suit the cursor, which was put back once before the loop and only moves
    // forward.
    for (int32_t id = 0; id < 256; ++id) {
        if (!player->typeListsEmitter(id))
            continue;
        Lkel lkel;
        lkel.words[0] = static_cast<uint32_t>(ctx.fixel) & 0xFFFF;
        lkel.words[1] = static_cast<uint32_t>(id) & 0xFF;
        // The id is the one already selected, so selectFixel returns at once and does not flush
        // again, which would recurse without end.
        addLookElement(lkel, ctx);
    }
    ctx.fadeOverride = savedOverride;
    ctx.keyOverride = savedKey;
}

// Adds one look element to the parameter it names. It selects the fixture element, finds the
// parameter, settles the intensity direction and the times, and then creates the play element for
// the kind. A missing player or parameter skips it silently.
void PlaybackBase::addLookElement(const Lkel& lkel, LookContext& ctx)
{
    if (!selectFixel(lkel.fixelId(), ctx))
        return;
    PlayFixElement& player = *ctx.player;
    const Lkel::Type kind = lkel.getType();

    if (kind == Lkel::LKEL_REFERENCE) {
        addReference(lkel, ctx);
        return;
    }

    const int32_t id = lkel.funcId();
    // Tells flushFixel that the look drives emitters itself, so it must not set them to 0.
    if (player.typeListsEmitter(id))
        ctx.hueTableSeen = true;
    PlayFixElement::Params& params = player.params();
    while (ctx.paramCursor < params.size() && params[ctx.paramCursor].kind() < id)
        ++ctx.paramCursor;
    if (ctx.paramCursor >= params.size() || params[ctx.paramCursor].kind() != id) {
        // Elements of a fixture element come in ascending parameter order: one behind the
        // search ends the fixture element's elements.
        ctx.paramCursor = params.size();
        return;
    }
    PlayParam& param = params[ctx.paramCursor];

    // A release decides the direction only as the fixture element's first intensity element, where
    // it counts as going to 0. A later one must not undo what an earlier element decided.
    if (id == kIntensity && (kind != Lkel::LKEL_RELEASE || ctx.newFixel)) {
        int32_t target = 0;
        // The level of these kinds comes from a source that changes over time, so they count as
        // going to the parameter's maximum.
        if (kind == Lkel::LKEL_FRAME_REF || kind == Lkel::LKEL_SEQUENCE_REF || kind == Lkel::LKEL_FLICKER
            || kind == Lkel::LKEL_PIXEL_MATRIX)
            target = param.maxValue();
        else if (kind != Lkel::LKEL_RELEASE)
            target = lkel.valueOrId();
        const bool hasFx = elementHasFx(lkel);
        // With an output of 0 a target of 200 gives 1, with an output of 200 a target of 0 gives
        // 2, and from 100 to 200 it is 0. Text elements give 0 in every case.
        if (target == 0 && !hasFx && kind != Lkel::LKEL_TEXT)
            ctx.intensityDirection = 2;
        else if (param.output == 0 && !topRunsFx(param) && kind != Lkel::LKEL_TEXT)
            ctx.intensityDirection = 1;
        else
            ctx.intensityDirection = 0;
        ctx.newFixel = false;
    }

    // Without an override each element brings its own times. With one, the values set by
    // selectFixel or by the caller stay in force.
    if (ctx.fadeOverride == INT_MAX) {
        ctx.fade = static_cast<int32_t>(lkel.timeA());
        ctx.delay = static_cast<int32_t>(lkel.timeB());
    }
    const uint32_t key = keyOf(lkel, ctx);

    switch (kind) {
    case Lkel::LKEL_VALUE:
        param.addElement(valueElementOf(lkel, key, param, ctx), ctx.samePlayback);
        break;
    case Lkel::LKEL_TRANSPARENCY:
    case Lkel::LKEL_TEXT_TRANSPARENCY:
    case Lkel::LKEL_TEXT:
        // The creation may yield nothing, and the parameter then keeps what it has.
        if (PlayElPtr element = createLayerElement(kind, this, key, lkel, param, ctx))
            param.addElement(std::move(element), ctx.samePlayback);
        break;
    case Lkel::LKEL_RELEASE:
        // The cast keeps the low half of the key, so the release matches by order key whatever
        // look number the key carries: 0x00030012 becomes 0x0012.
        param.releaseKey(this, ctx.startTime, static_cast<uint16_t>(key), ctx.fade);
        break;
    case Lkel::LKEL_FRAME_REF:
        addFrameReference(lkel, ctx, param);
        break;
    case Lkel::LKEL_LIVE_VIDEO:
        debugPrint("AddLkel failed for LiveVideoEl\n");
        break;
    case Lkel::LKEL_SEQUENCE_REF: {
        const std::vector<uint32_t>* values = sequenceValues(lkel, ctx);
        if (!values)
            break;
        param.addElement(createClockSequence(this, key, ensureCueClock(ctx), *values, lkel, param, ctx),
                         ctx.samePlayback);
        break;
    }
    case Lkel::LKEL_FLICKER: {
        if (id != kIntensity) {
            // Project data, not a programming error: the look is played without it.
            logPrintf(0, "Flicker look element on parameter %d of fixture element %d skipped: flicker drives "
                         "intensity only\n", id, ctx.fixel);
            break;
        }
        std::shared_ptr<FlickerResultHolder> holder;
        param.addElement(createFlicker(this, key, lkel, param, ctx, holder), ctx.samePlayback);
        // Kept for the colour elements that follow. They have higher parameter ids, so the
        // intensity flicker has been created by the time they ask for it.
        ctx.flickerHolder = holder;
        break;
    }
    case Lkel::LKEL_FLICKER_COLOUR: {
        if (!ctx.flickerHolder)
            break;
        const std::vector<uint32_t>* values = sequenceValues(lkel, ctx);
        if (!values)
            break;
        param.addElement(createFlickerSequence(this, key, ctx.flickerHolder, *values, lkel, param, ctx),
                         ctx.samePlayback);
        break;
    }
    default:
        break;
    }
}

// Plays what a static scene holds for this one fixture element, as if those elements stood in the
// look in place of the reference.
void PlaybackBase::addReference(const Lkel& lkel, LookContext& ctx)
{
    if (ctx.keyOverride != 0) {
        // A reference inside a referenced scene could lead back to itself.
        logPrintf(0, "Nested scene reference of fixture element %d skipped\n", ctx.fixel);
        return;
    }
    const Archive::ConstObjectPtr<StaticScene> scene =
        Archive::get<StaticScene>(static_cast<Archive::ObjectId>(lkel.valueOrId()));
    if (!scene) {
        logPrintf(0, "Scene reference of fixture element %d names no static scene (%u); element skipped\n", ctx.fixel,
                  static_cast<unsigned>(lkel.valueOrId()));
        return;
    }
    const std::vector<Lkel>& elements = scene->look.elements;
    // The loop below stops at the first other id, so the scene's elements for one fixture element
    // have to lie next to each other.
    auto first = std::find_if(elements.begin(), elements.end(),
                              [&](const Lkel& e) { return e.fixelId() == lkel.fixelId(); });
    if (first == elements.end())
        return;
    const int32_t savedOverride = ctx.fadeOverride;
    // The reference's own times replace those of the scene's elements. Setting the override to 0
    // stops addLookElement from reading theirs.
    if (ctx.fadeOverride == INT_MAX) {
        ctx.fade = static_cast<int32_t>(lkel.timeA());
        ctx.delay = static_cast<int32_t>(lkel.timeB());
        ctx.fadeOverride = 0;
    }
    // All elements of the reference get its key, so they rank and release as the single look
    // element they stand for. A key other than 0 also marks that a reference is being resolved.
    ctx.keyOverride = keyOf(lkel, ctx);
    // The scene's elements begin again at the lowest parameter, which may lie behind the cursor.
    ctx.paramCursor = 0;
    for (auto it = first; it != elements.end() && it->fixelId() == lkel.fixelId(); ++it) {
        if (it->getType() == Lkel::LKEL_REFERENCE) {
            logPrintf(0, "Nested scene reference of fixture element %d skipped\n", ctx.fixel);
            continue;
        }
        addLookElement(*it, ctx);
    }
    ctx.fadeOverride = savedOverride;
}

// Finds the value list for the element's parameter in the look's sequences. A bad index, a
// parameter without a list and an empty list all log a message and return null, so a caller that
// gets a pointer can count on at least one value. The list stays the property of the look.
const std::vector<uint32_t>* PlaybackBase::sequenceValues(const Lkel& lkel, const LookContext& ctx) const
{
    const uint32_t index = lkel.valueOrId();
    if (!ctx.look || index >= ctx.look->sequences.size()) {
        logPrintf(0, "Sequence %u of a look element of fixture element %d is missing; element skipped\n", index,
                  ctx.fixel);
        return nullptr;
    }
    const std::vector<uint32_t>* values = ctx.look->sequences[index].find(lkel.funcId());
    if (!values || values->empty()) {
        logPrintf(0, "Sequence %u has no values for parameter %d of fixture element %d; element skipped\n", index,
                  lkel.funcId(), ctx.fixel);
        return nullptr;
    }
    return values;
}

// All elements of a look that run on time share one clock, so they stay in step. It is created on
// first use, and a look without such elements adds none.
std::shared_ptr<VideoTimer> PlaybackBase::ensureCueClock(LookContext& ctx)
{
    if (!ctx.cueClock)
        ctx.cueClock = addCueClock(ctx.startTime, static_cast<int32_t>(ctx.key));
    return ctx.cueClock;
}

namespace {

// Looks the frame array up for the fixture element being filled, once per array: its file
// and, for an array rendered for a pixel matrix, the element's pixel index there. False
// when the array is missing or the element has no pixel in the matrix it was rendered for.
bool lookUpReference(const PlaybackEngine* engine, uint32_t frameArrayId, LookContext& ctx)
{
    if (ctx.referenceLooked && ctx.referenceId == frameArrayId)
        return ctx.referenceFound;
    // Stored before the search, so a failure is remembered too and the other parameters of the
    // fixture element do not repeat it.
    ctx.referenceLooked = true;
    ctx.referenceId = frameArrayId;
    ctx.referenceFound = false;
    ctx.reference.reset();
    ctx.frameSlot = -1;
    const Archive::ConstObjectPtr<FrameArray> frameArray =
        Archive::get<FrameArray>(static_cast<Archive::ObjectId>(frameArrayId));
    if (!frameArray)
        return false;
    if (frameArray->targetArray() == FrameArray::PIXEL_MATRIX_ARRAY) {
        if (!engine)
            return false;
        const auto& index = engine->pixelMatrixIndex();
        const auto matrix = index.find(frameArray->targetObject());
        if (matrix == index.end())
            return false;
        // The index is keyed by fixture element and gives the pixel's position in the array, from
        // which addFrameReference works out the channel.
        const auto pixel = matrix->second.pixels.find(ctx.fixel);
        if (pixel == matrix->second.pixels.end())
            return false;
        ctx.frameSlot = pixel->second;
    }
    // A file that cannot be opened leaves the elements without a frame source: they hold
    // their start value.
    if (engine)
        ctx.reference = FrameArrayFiles::open(frameArrayId, engine->frameArrayFolder(), FrameArray::MAIN_FILE_SLOT);
    ctx.referenceFound = true;
    return true;
}

} // namespace

void PlaybackBase::addFrameReference(const Lkel& lkel, LookContext& ctx, PlayParam& param)
{
    const int32_t id = param.kind();
    if (!lookUpReference(engine, lkel.valueOrId(), ctx))
        return;
    // Frames hold three colour channels per pixel.
    if (id < 1 || id > 3)
        return;
    std::shared_ptr<VideoTimer> clock = ensureCueClock(ctx);
    PlayElPtr element = VideoPlayEl::create(this, keyOf(lkel, ctx), param.is16Bit(), std::move(clock), ctx.reference);
    // Three channels per pixel, with parameter 1 first: parameter 2 of pixel 4 reads channel 1 +
    // 12 = 13.
    static_cast<VideoPlayEl*>(element.get())->initialise(lkel, param, ctx, id - 1 + 3 * ctx.frameSlot, -1);
    param.addElement(std::move(element), ctx.samePlayback);
}

// Spreads one look element over all pixels of a matrix by building ordinary look elements and
// passing them to addLookElement. Several fields have another meaning in this kind: funcId names
// the matrix, timeBCode the frame array, and fixelId and subIndexByte go into the skew pattern.
void PlaybackBase::addPixelMatrix(const Lkel& lkel, LookContext& ctx)
{
    const Archive::ConstObjectPtr<PixelMatrix> matrix =
        Archive::get<PixelMatrix>(static_cast<Archive::ObjectId>(lkel.funcId()));
    if (!matrix)
        return;
    const ElementSkew pattern(lkel.effectType(), lkel.fixelId(), lkel.subIndexByte(), matrix->size().width(),
                              matrix->size().height());

    // What every fixture element of a pixel gets: full intensity, the frame's colour and
    // a colour temperature, all with the pixel's fade and delay.
    Lkel intensity;
    intensity.setType(Lkel::LKEL_VALUE);
    intensity.setFadeCurve(lkel.fadeCurve());
    intensity.setOrderKey(lkel.orderKey());
    Lkel colour = intensity;
    colour.setType(Lkel::LKEL_FRAME_REF);
    colour.setValueOrId(lkel.timeBCode);
    // Only bits 1 and 2 of the options are passed on to the colour elements.
    colour.setOptionFlags(lkel.optionFlags() & 0x06);
    colour.setExponent(lkel.exponent());
    colour.setValueA(lkel.valueA());
    Lkel temperature = intensity;
    temperature.setFuncId(4);
    temperature.setValueOrId(lkel.valueOrId());

    const int32_t savedOverride = ctx.fadeOverride;
    for (const auto& [cell, pairs] : matrix->insidePixels()) {
        int32_t fade = static_cast<int32_t>(lkel.timeA());
        int32_t delay = 0;
        // Receives the element's fade and a delay of 0 and may change both for this cell, so
        // pixels can start and end at different times.
        pattern.forCell(cell.x(), cell.y(), fade, delay);
        for (const auto& [fixtureId, elementId] : pairs) {
            (void)fixtureId;
            // applyLook does not test the mask for a matrix as a whole, so it is asked here for
            // each fixture element.
            if (!masks(elementId)) {
                debugPrint("Skipping pixel for fixelId %d\n", static_cast<int>(elementId));
                continue;
            }
            // Look elements hold the id in 16 bits, and a larger one would be cut down to that of
            // another fixture element.
            if (elementId > 0xFFFF || !selectFixel(static_cast<int32_t>(elementId), ctx))
                continue;
            PlayFixElement& player = *ctx.player;
            if (savedOverride == INT_MAX) {
                // The pixel's own times; a fade override of the call keeps its fade.
                ctx.fadeOverride = 0;
                ctx.fade = fade;
                ctx.delay = delay;
            }
            // selectFixel leaves the cursor alone when the id is already selected, and the
            // elements below start again at parameter 0.
            ctx.paramCursor = 0;
            const auto fixel = static_cast<uint16_t>(elementId);
            // Tested first because asking addLookElement for a parameter that does not exist moves
            // the cursor to the end, and the colours after it would find nothing.
            if (const PlayParam* level = player.param(kIntensity)) {
                intensity.setFixelId(fixel);
                intensity.setValueOrId(static_cast<uint16_t>(level->maxValue()));
                addLookElement(intensity, ctx);
            }
            colour.setFixelId(fixel);
            for (uint8_t id : {1, 2, 3}) {
                colour.setFuncId(id);
                addLookElement(colour, ctx);
            }
            if (player.param(4)) {
                temperature.setFixelId(fixel);
                addLookElement(temperature, ctx);
            }
            // Restored for each fixture element, because selectFixel copies the override into the
            // fade of the next one.
            ctx.fadeOverride = savedOverride;
        }
    }
}

// Plays a recorded DMX stream on a whole fixture element: each parameter with a patch offset gets
// a video element that reads its own channel.
void PlaybackBase::addDmxRecording(const Lkel& lkel, LookContext& ctx)
{
    if (!selectFixel(lkel.fixelId(), ctx))
        return;
    // Taken after selectFixel, which clears a key override left by an earlier fixture element.
    const uint32_t key = keyOf(lkel, ctx);
    if (!lookUpReference(engine, lkel.timeBCode, ctx))
        return;
    std::shared_ptr<VideoTimer> clock = ensureCueClock(ctx);
    if (ctx.fadeOverride == INT_MAX)
        ctx.fade = static_cast<int32_t>(lkel.timeA());
    ctx.delay = 0;
    const uint32_t base = lkel.word3();
    PlayFixElement& player = *ctx.player;
    for (PlayParam& param : player.params()) {
        const int32_t id = param.kind();
        if (param.isVirtual()) {
            if (id != kIntensity)
                continue;
            // A virtual intensity has no channel in the recording: full, at once.
            const uint32_t plainKey = key;
            PlayElPtr element = param.is16Bit() ? LtpPlayEl<uint16_t>::create(this, plainKey, &fxTimer)
                                                : LtpPlayEl<uint8_t>::create(this, plainKey, &fxTimer);
            const int32_t full = param.valueOfLevel(kLookFullLevel);
            if (param.is16Bit())
                static_cast<LtpPlayEl<uint16_t>*>(element.get())
                    ->initialiseValue(param, full, ctx.startTime, 0, 0, ctx.intensityDirection, player);
            else
                static_cast<LtpPlayEl<uint8_t>*>(element.get())
                    ->initialiseValue(param, full, ctx.startTime, 0, 0, ctx.intensityDirection, player);
            param.addElement(std::move(element), ctx.samePlayback);
            continue;
        }
        const Parameter* definition = param.parameter();
        if (!definition || definition->patchOffset == Parameter::NO_PATCH_OFFSET)
            continue;
        // Without this flushFixel would lay elements of value 0 over the emitters that the
        // recording drives.
        if (player.typeListsEmitter(id))
            ctx.hueTableSeen = true;
        // The look element stands for the whole fixture element, so each parameter gets a copy
        // that carries its own id.
        Lkel copy = lkel;
        copy.setFuncId(static_cast<uint8_t>(id));
        PlayElPtr element = VideoPlayEl::create(this, key, param.is16Bit(), clock, ctx.reference, true);
        // The channel is the parameter's patch offset plus the base from word3: offset 2 and base
        // 40 read channel 42.
        static_cast<VideoPlayEl*>(element.get())
            ->initialise(copy, param, ctx, static_cast<int32_t>(definition->patchOffset + base), -1);
        param.addElement(std::move(element), ctx.samePlayback);
    }
}

void PlaybackBase::applyDaliLook(uint32_t sceneId, int32_t fade)
{
    const Archive::ConstObjectPtr<StaticScene> scene = Archive::get<StaticScene>(static_cast<Archive::ObjectId>(sceneId));
    if (scene)
        applyDaliLook(scene->look.daliValues, fade);
}

void PlaybackBase::applyDaliLook(const std::map<uint32_t, DaliEl>& table, int32_t fade)
{
    // -1 means no override, and applyDaliValues then takes the fade code stored with the values.
    const int code = fade == INT_MAX ? -1 : Dali::fadeTimeCode(fade);
    for (const auto& [fixel, values] : table)
        applyDaliValues(fixel, values, code);
}

// Lays a fixture element's DALI levels on its parameters and, for a DALI player, also sends them
// out. The play elements start at the playback's current position.
void PlaybackBase::applyDaliValues(int64_t fixel, const DaliEl& values, int fadeCode)
{
    PlayFixElement* player = playerOf(fixel);
    if (!player)
        return;
    const uint8_t code = fadeCode >= 0 ? static_cast<uint8_t>(fadeCode) : values.daliOption;
    const int32_t now = static_cast<int32_t>(position);
    for (const auto& [id, value] : values.daliChannelValues) {
        PlayParam* param = id <= 3 ? player->colourParam(id) : player->param(id);
        if (!param)
            continue;
        PlayElPtr element = DaliPlayEl::create(this, 0);
        // Parameters 1 to 3 hold the complement of the DALI level: 200 becomes 55 and 255 becomes
        // 0. Intensity and all other ids are taken as they are.
        const uint8_t level = id >= 1 && id <= 3 ? static_cast<uint8_t>(255 - value) : value;
        static_cast<DaliPlayEl*>(element.get())->initialise(id, *param, level, code, now);
        param->addElement(std::move(element), false);
    }
    // DALI tables are meant for DALI players; any other player only shows the levels.
    if (player->isDali())
        static_cast<DaliPlayFixElement*>(player)->sendValues(values, fadeCode);
}

void PlaybackBase::applyDaliLook(const DaliTable& table, int32_t fade)
{
    const int code = fade == INT_MAX ? -1 : Dali::fadeTimeCode(fade);
    // An override wins over the fade code stored with each entry.
    for (const auto& [fixel, entry] : table)
        applyDaliValues(fixel, entry.values, code >= 0 ? code : entry.fadeCode);
}

void PlaybackBase::addValueElement(int32_t value, int32_t fade, uint8_t path, uint32_t direction,
                                   PlayFixElement& player, PlayParam& param)
{
    // The same fixed key for all values that come from no look element, such as overrides and the
    // defaults of a masked playback.
    const uint32_t key = 0xFFFFFFFFu;
    PlayElPtr element = param.is16Bit() ? LtpPlayEl<uint16_t>::create(this, key, &fxTimer)
                                        : LtpPlayEl<uint8_t>::create(this, key, &fxTimer);
    const int32_t now = static_cast<int32_t>(position);
    if (param.is16Bit())
        static_cast<LtpPlayEl<uint16_t>*>(element.get())->initialiseValue(param, value, now, fade, path, direction,
                                                                          player);
    else
        static_cast<LtpPlayEl<uint8_t>*>(element.get())->initialiseValue(param, value, now, fade, path, direction,
                                                                         player);
    param.addElement(std::move(element), false);
}

// Sets intensity, colours and colour temperature directly. In each field -1 leaves the parameter
// alone, -2 holds its present output, -3 takes its default, and other values are levels with full
// at 0x10000. If `readBack` is given, it receives the levels found for the -2 fields.
void PlaybackBase::applyOverride(int32_t fixel, int32_t fade, uint8_t path, const OverrideValues& values,
                                 OverrideValues* readBack)
{
    PlayFixElement* player = playerOf(fixel);
    if (!player)
        return;
    uint32_t direction = 0;
    if (values.intensity != -1) {
        if (PlayParam* intensity = player->param(kIntensity)) {
            int32_t value = 0;
            int32_t elementFade = fade;
            uint8_t elementPath = path;
            if (values.intensity == -2) {
                const int32_t level = intensity->levelOfValue(intensity->output);
                if (readBack)
                    readBack->intensity = level;
                value = intensity->output;
                // The held value is already on the output, so it is laid at once, without fade or
                // path.
                elementFade = 0;
                elementPath = 0;
            } else if (values.intensity == -3) {
                value = intensity->defaultValue();
            } else {
                value = intensity->valueOfLevel(values.intensity);
            }
            // The direction found here is also used for the colours below. With intensity left
            // alone it stays 0.
            if (value == 0)
                direction = 2;
            else if (intensity->output == 0 && !topRunsFx(*intensity))
                direction = 1;
            addValueElement(value, elementFade, elementPath, direction, *player, *intensity);
        }
    }
    struct Channel
    {
        int32_t id;
        int32_t value;
        // A pointer to the member lets the one loop write each channel's level back to its own
        // field.
        int32_t OverrideValues::*field;
        bool inverted;
    };
    const Channel channels[] = {
        {1, values.red, &OverrideValues::red, true},
        {2, values.green, &OverrideValues::green, true},
        {3, values.blue, &OverrideValues::blue, true},
        {4, values.colourTemperature, &OverrideValues::colourTemperature, false},
    };
    for (const Channel& channel : channels) {
        if (channel.value == -1)
            continue;
        PlayParam* param = player->param(channel.id);
        if (!param)
            continue;
        int32_t value = 0;
        int32_t elementFade = fade;
        uint8_t elementPath = path;
        if (channel.value == -2) {
            const int32_t level = param->levelOfValue(param->output);
            // Turned back to the scale of the record, so that the value can be passed in again for
            // another fixture element and is inverted there once more.
            if (readBack)
                readBack->*channel.field = channel.inverted ? kLookFullLevel - level : level;
            // The raw output is laid back unchanged. Going through levelOfValue and back could
            // shift it by rounding.
            value = param->output;
            elementFade = 0;
            elementPath = 0;
        } else if (channel.value == -3) {
            value = param->defaultValue();
        } else {
            // The three colour parameters hold the complement: a red level of 0x4000 is laid as
            // 0xC000, and full red as 0.
            value = param->valueOfLevel(channel.inverted ? kLookFullLevel - channel.value : channel.value);
        }
        addValueElement(value, elementFade, elementPath, direction, *player, *param);
    }
    if (player->elementFlags() & PlayFixElement::ColourByEmitters) {
        // Emitters go to 0 for the same reason as in flushFixel: the colour is to come from the
        // mix alone.
        for (PlayParam& param : player->params()) {
            if (player->typeListsEmitter(param.kind()))
                addValueElement(0, fade, path, direction, *player, param);
        }
    }
}

namespace {

int32_t overrideFade(const OverrideValues& values)
{
    // INT_MAX stands for no fade time given, and an override then takes effect at once.
    return values.fadeTime == INT_MAX ? 0 : values.fadeTime;
}

uint8_t overridePath(const OverrideValues& values)
{
    // A negative path falls back to 0, and of other values only the low four bits count: 0x12
    // gives path 2.
    return values.crossfadePath < 0 ? 0 : static_cast<uint8_t>(values.crossfadePath & 0x0F);
}

} // namespace

void PlaybackBase::applyOverrideToSet(const bitvector& fixels, const OverrideValues& values)
{
    for (size_t fixel = fixels.find_first(); fixel != bitvector::npos; fixel = fixels.find_next(fixel))
        applyOverride(static_cast<int32_t>(fixel), overrideFade(values), overridePath(values), values, nullptr);
}

void PlaybackBase::applyOverrideToList(const std::vector<uint32_t>& elementIds, const OverrideValues& values)
{
    // -2 values of the later fixture elements take the first one's level, read back into
    // the record.
    OverrideValues record = values;
    bool first = true;
    for (uint32_t fixel : elementIds) {
        // In the first call the record is both input and output. This works because applyOverride
        // has read each field before it writes the level back into it.
        applyOverride(static_cast<int32_t>(fixel), overrideFade(values), overridePath(values), record,
                      first ? &record : nullptr);
        first = false;
    }
}

void PlaybackBase::applyOverrideToListInSet(const std::vector<uint32_t>& elementIds, const bitvector& fixels,
                                            const OverrideValues& values)
{
    for (uint32_t fixel : elementIds) {
        // The size test must come first, as an id from the list can lie beyond the end of the set.
        // Such ids count as not contained.
        if (fixel < fixels.size() && fixels.test(fixel))
            applyOverride(static_cast<int32_t>(fixel), overrideFade(values), overridePath(values), values, nullptr);
    }
}
