/*
 * Keeps the stack of playback elements that compete for one parameter of a player, together with
 * the definition that gives the parameter its default, flags and range. A newcomer passes through
 * place, which finds its position, insertAt, which replaces or inserts, and pruneAfter, which
 * drops what it makes needless further down. The raw pointers m_current, winningElement and
 * s_pending may refer to listed elements, so an element has to leave through forgetElement or
 * eraseElement before it is destroyed. Changes call unsettle first, so that neither the Steady
 * flag nor the player's kept state outlives them; place alone may skip that.
 */
#include "playback/play_param.h"

#include <utility>

#include "os/failed_check.h"
#include "output/parameter.h"
#include "playback/play_curves.h"
#include "playback/play_fix_element.h"

std::atomic<const PlayParam::ChangeHook*> PlayParam::s_changeHook{nullptr};

void PlayParam::setChangeHook(const ChangeHook* hook)
{
    // Release order lets a thread that loads the pointer with acquire see the hook's fields as
    // they were filled in before this call. Just the pointer is stored, so the hook must stay
    // alive for as long as it can be read.
    s_changeHook.store(hook, std::memory_order_release);
}

PlayParam::PlayParam(Class paramClass, int32_t kind, PlayFixElement* player, const Parameter* parameter,
                     uint16_t dimmerCurve, bool inverted)
    : m_kind(kind), m_dimmerCurve(dimmerCurve), m_class(paramClass)
{
    setPlayer(player);
    takeDefinition(parameter);
    setInverted(inverted);
    // Every value starts at the default, so output and notifiedOutput agree and there is no
    // difference to report, except in the colour case below, where maxValue() is set against an
    // output of 0.
    output = lastBase = startValue = base = baseWithoutTransparency = m_defaultValue;
    notifiedOutput = m_defaultValue;
    // A scaled colour that starts at 0 reports its first refresh.
    if (kind >= PlayFixElement::CyanId && kind <= PlayFixElement::YellowId && isScaled() && m_defaultValue == 0)
        notifiedOutput = static_cast<uint16_t>(maxValue());
    if (paramClass == Class::HueTable)
        mark = 0;
    // The hook hears of the parameter during construction, with id -1 when there is no player, and
    // reported records that it was told.
    if (const ChangeHook* hook = changeHook(); hook && hook->function) {
        hook->function(player ? player->reportedId() : -1, kind, hook->context);
        reported = 1;
    }
}

PlayParam::~PlayParam() = default;

PlayParam::PlayParam(PlayParam&& other) noexcept
{
    *this = std::move(other);
}

PlayParam& PlayParam::operator=(PlayParam&& other) noexcept
{
    if (this == &other)
        return *this;
    // The list hands over its owning pointers while the elements stay where they are in memory, so
    // the raw pointers copied below still refer to the right elements.
    m_elements = std::move(other.m_elements);
    m_current = other.m_current;
    winningPlayback = other.winningPlayback;
    winningElement = other.winningElement;
    m_steadyFrom = other.m_steadyFrom;
    previousWinner = other.previousWinner;
    m_curves = other.m_curves;
    m_player = other.m_player;
    m_kind = other.m_kind;
    fxTotal = other.fxTotal;
    output = other.output;
    lastBase = other.lastBase;
    startValue = other.startValue;
    base = other.base;
    baseWithoutTransparency = other.baseWithoutTransparency;
    notifiedOutput = other.notifiedOutput;
    previousOutput = other.previousOutput;
    heldValue = other.heldValue;
    m_dimmerCurve = other.m_dimmerCurve;
    m_defaultValue = other.m_defaultValue;
    m_class = other.m_class;
    m_flags = other.m_flags;
    // The offset counts from this object's own address, so after a move it is right only if the
    // source has moved by the same distance, as when a whole array is relocated in order.
    m_sourceOffset = other.m_sourceOffset;
    modifierCount = other.modifierCount;
    mark = other.mark;
    forced = other.forced;
    previousMark = other.previousMark;
    reported = other.reported;
    winnerChanged = other.winnerChanged;
    automatic = other.automatic;
    winner = other.winner;
    winnerFraction = other.winnerFraction;
    // These pointed to elements that now belong to this parameter; left set, the emptied one could
    // reach elements it no longer owns.
    other.m_current = nullptr;
    other.winningElement = nullptr;
    other.modifierCount = 0;
    return *this;
}

// Withdraws the promise that the result is unchanged: without Steady the walk runs again, and the
// player forgets what it kept for this parameter.
void PlayParam::unsettle()
{
    m_flags &= ~Steady;
    if (m_player)
        m_player->forgetKeptParam(*this);
}

void PlayParam::setPlayer(PlayFixElement* player)
{
    // Has to come before m_player changes, since it is the old player that must forget the
    // parameter.
    unsettle();
    m_player = player;
    // Without a player the neutral curves stand in, so m_curves is not null after this call.
    m_curves = player ? &player->curves() : &PlayCurves::neutral();
}

void PlayParam::setSource(PlayParam* source)
{
    // The source is stored as a distance in parameters, so both must lie in the same array, at
    // most 128 places back or 127 ahead. A source three places earlier gives -3; 0 means no
    // source.
    const std::ptrdiff_t offset = source ? source - this : 0;
    KORVEL_ASSERT(offset >= -128 && offset <= 127);
    m_sourceOffset = static_cast<int8_t>(offset);
}

const PlayParam::Setup& PlayParam::setup() const
{
    // The record lives in the player, not here, so both forms of setup() need a player to be set.
    return m_player->paramSetup(*this);
}

PlayParam::Setup& PlayParam::setup()
{
    return m_player->paramSetup(*this);
}

PlayParam::Setup PlayParam::Setup::of(const Parameter* parameter)
{
    Setup setup;
    if (!parameter)
        return setup;
    setup.parameter = parameter;
    setup.defaultRange = parameter->defaultRange();
    // The low four bits of crossfade hold the path: 0x23 gives 3.
    setup.defaultPath = static_cast<uint8_t>(parameter->crossfade & 0x0F);
    // Widened to signed 32 bits before subtracting, so a range from 200 down to 50 gives -150
    // instead of wrapping.
    setup.defaultSpan =
        setup.defaultRange ? int32_t{setup.defaultRange->high} - int32_t{setup.defaultRange->low} : 0;
    return setup;
}

void PlayParam::takeDefinition(const Parameter* parameter)
{
    // Inversion is a setting of this parameter and not of its definition, so it is carried over
    // while every other flag, Steady included, is cleared and worked out anew.
    const bool inverted = this->inverted();
    m_flags = inverted ? Inverted : 0;
    if (m_class == Class::Intensity)
        m_flags |= FollowsMasters;
    if (!parameter) {
        m_defaultValue = 0;
        return;
    }
    if (parameter->is16Bit())
        m_flags |= Wide;
    if (parameter->scaledByIntensity)
        m_flags |= Scaled;
    if (parameter->isVirtual)
        m_flags |= Virtual;
    if (const ParamRange* range = parameter->defaultRange(); range && range->isInverted())
        m_flags |= RangeInverted;
    m_defaultValue = parameter->defaultValue;
}

// Swaps the definition under a live parameter. Default value and flags change, but output, base
// and the elements keep their present state. It needs a player, because setup() reads the record
// there.
void PlayParam::setParameter(const Parameter* parameter)
{
    unsettle();
    takeDefinition(parameter);
    Setup& record = setup();
    const Setup fresh = Setup::of(parameter);
    // Copies just the fields that come from the definition, so anything else in the record is left
    // as it was.
    record.parameter = fresh.parameter;
    record.defaultRange = fresh.defaultRange;
    record.defaultSpan = fresh.defaultSpan;
    record.defaultPath = fresh.defaultPath;
}

int32_t PlayParam::valueOfLevel(int32_t level) const
{
    level = std::clamp(level, 0, 0x10000);
    if (const ParamRange* range = defaultRange())
        return range->valueAt(static_cast<uint32_t>(level));
    // A level of 0x10000 is full. Adding 0x8000 rounds to nearest: level 0x8000 with a maximum of
    // 255 gives 8388608 >> 16 = 128. The product needs 64 bits, as 0x10000 * 65535 does not fit in
    // 32.
    return static_cast<int32_t>((int64_t{level} * maxValue() + 0x8000) >> 16);
}

int32_t PlayParam::levelOfValue(int32_t value) const
{
    value = std::clamp(value, 0, maxValue());
    if (const ParamRange* range = defaultRange())
        return static_cast<int32_t>(range->fractionOf(static_cast<uint16_t>(value)));
    // Rounds down, unlike valueOfLevel: 128 of 255 gives 32896, which valueOfLevel turns back into
    // 128. maxValue() must not be 0 here.
    return static_cast<int32_t>((int64_t{value} * 0x10000) / maxValue());
}

// --- Element list ---------------------------------------------------------------------------

namespace {

bool sameInstance(const PlayEl& a, const PlayEl& b)
{
    // The casts are unchecked, so every element in the list has to be a PlayElHvs. keyLow is left
    // out on purpose of the comparison: elements of one instance may differ in it, and are then
    // ordered by it.
    return a.playback() == b.playback()
        && static_cast<const PlayElHvs&>(a).keyHigh() == static_cast<const PlayElHvs&>(b).keyHigh();
}

uint16_t keyLowOf(const PlayEl& element)
{
    return static_cast<const PlayElHvs&>(element).keyLow();
}

} // namespace

inline size_t PlayParam::indexOfCurrent() const
{
    for (size_t i = 0; i < m_elements.size(); ++i) {
        if (m_elements[i].get() == m_current)
            return i;
    }
    // The list size stands for "not found", also when m_current is null, so a test such as "index
    // < position" is then false.
    return m_elements.size();
}

// What addElement places: an element made already, which the list takes over.
struct PlayParam::TakenElement
{
    PlayElPtr element;

    // Usable only until take(), which leaves element empty.
    const PlayEl& incoming() const { return *element; }
    PlayElPtr take() { return std::move(element); }
    bool rebuildIn(PlayEl&) { return false; }
};

// What addCopy places: a copy of an image, made where it lands.
template <class T>
struct PlayParam::CopiedElement
{
    // Held by reference, so the image must outlive the call that places it.
    const LtpPlayEl<T>& image;

    const PlayEl& incoming() const { return image; }
    PlayElPtr take() { return LtpPlayEl<T>::createCopy(image); }
    // An element of the image's own class that the copy replaces in its place becomes the
    // copy, in its block.
    bool rebuildIn(PlayEl& replaced)
    {
        if (replaced.kind() != LtpPlayEl<T>::KIND)
            return false;
        LtpPlayEl<T>::rebuildAsCopy(replaced, image);
        return true;
    }
};

void PlayParam::addElement(PlayElPtr element, bool samePlayback)
{
    place(TakenElement{std::move(element)}, samePlayback);
}

template <class T>
void PlayParam::addCopy(const LtpPlayEl<T>& image, bool samePlayback)
{
    place(CopiedElement<T>{image}, samePlayback);
}
// The template's body is in this source file, so other sources can link only against the element
// types instantiated here.
template void PlayParam::addCopy(const LtpPlayEl<uint8_t>& image, bool samePlayback);
template void PlayParam::addCopy(const LtpPlayEl<uint16_t>& image, bool samePlayback);

template <class Incoming>
void PlayParam::place(Incoming incoming, bool samePlayback)
{
    const PlaybackBase* playback = incoming.incoming().playback();
    const size_t count = m_elements.size();
    size_t position = count;
    bool passed = false;

    // With samePlayback the newcomer joins the topmost element of its own playback, wherever that
    // stands. passed records whether m_current was met above the chosen position.
    if (samePlayback) {
        for (size_t i = 0; i < count; ++i) {
            if (m_elements[i]->playback() == playback) {
                position = i;
                break;
            }
            if (m_elements[i].get() == m_current)
                passed = true;
        }
    }
    // Otherwise it goes above the first element of equal or lower priority: 3 arriving at 5, 3, 3,
    // 1 takes index 1. passed starts over because the search above may have run through the whole
    // list.
    if (position == count) {
        passed = false;
        for (size_t i = 0; i < count; ++i) {
            if (m_elements[i]->playback()->priority <= playback->priority) {
                position = i;
                break;
            }
            if (m_elements[i].get() == m_current)
                passed = true;
        }
    }
    // An element that goes below a steady winner, which is first in the list, covers
    // everything and ends the walk, changes nothing the walk reads: the insertion and the
    // pruning below touch only what lies after the winner, which the walk never reaches
    // while the winner shows (and when it stops showing, the walk runs again). The
    // parameter stays steady and kept. This is the common case of a cue list running
    // under a scene or an override of a higher or later playback: a cue otherwise made
    // every such parameter walk again once.
    if (position == 0 || !(m_flags & Steady) || m_elements[0].get() != winningElement)
        unsettle();
    if (position == count) {
        m_elements.push_back(incoming.take()); // nothing below it to prune
        return;
    }
    insertAt(position, passed, incoming);
}

template <class Incoming>
inline void PlayParam::insertAt(size_t position, bool passed, Incoming& incoming)
{
    const PlayEl& in = incoming.incoming();
    const PlaybackBase* playback = in.playback();
    const bool xIsTransparency = in.isTransparency();
    const uint16_t xKey = keyLowOf(in);

    for (size_t j = position; j < m_elements.size() && m_elements[j]->playback() == playback; ++j) {
        PlayEl* e = m_elements[j].get();
        // An element with the same low key gives way if it lies below m_current, if it is
        // untouched and the newcomer is no transparency, or if it is finished.
        if (keyLowOf(*e) == xKey && (passed || (!e->touched() && !xIsTransparency) || e->isFinished())) {
            // x takes the place of e, then moves up past the elements that are not of its
            // look instance with a larger source id. A copy of an image of e's class is
            // made in e's block, which the list holds already.
            forgetElement(j);
            // When the copy is rebuilt in e's block the address stays the same, so m_current needs
            // no change; a separate element needs it redirected.
            PlayEl* x = e;
            PlayElPtr replaced;
            if (!incoming.rebuildIn(*e)) {
                PlayElPtr element = incoming.take();
                x = element.get();
                if (m_current == e)
                    m_current = x;
                replaced = std::exchange(m_elements[j], std::move(element));
            }
            size_t k = j;
            while (k > position && !(sameInstance(*m_elements[k - 1], *x) && keyLowOf(*m_elements[k - 1]) > xKey)) {
                std::swap(m_elements[k - 1], m_elements[k]);
                --k;
            }
            replaced.reset();
            pruneAfter(k);
            return;
        }
        if (e == m_current)
            passed = true;
    }

    PlayElPtr element = incoming.take();
    PlayEl* x = element.get();
    // Goes in at the front of the run, then sinks below elements of its instance with larger low
    // keys. Key 4 put before 7, 5, 2 ends as 7, 5, 4, 2, and pruning starts below its final index.
    m_elements.insert(m_elements.begin() + static_cast<std::ptrdiff_t>(position), std::move(element));
    size_t k = position;
    while (k + 1 < m_elements.size() && sameInstance(*m_elements[k + 1], *x) && keyLowOf(*m_elements[k + 1]) > xKey) {
        std::swap(m_elements[k], m_elements[k + 1]);
        ++k;
    }
    pruneAfter(k);
}

inline void PlayParam::pruneAfter(size_t position)
{
    const PlayEl* x = m_elements[position].get();
    const bool xIsTransparency = x->isTransparency();
    const uint16_t xKey = keyLowOf(*x);
    bool passed = indexOfCurrent() < position;
    int transparencies = 0;

    for (size_t i = position + 1; i < m_elements.size();) {
        PlayEl* e = m_elements[i].get();
        bool remove = false;
        if (e->playback() == x->playback()) {
            if (keyLowOf(*e) == xKey) {
                // The fourth and later transparencies with x's key go whatever their state, so at
                // most three remain below x and stacked transparencies cannot pile up without end.
                if (e->isTransparency() && ++transparencies >= 4)
                    remove = true;
                else
                    remove = passed || (!e->touched() && !xIsTransparency) || e->isFinished();
            } else {
                remove = e->isFinished();
            }
        } else {
            // Elements of another playback are dropped only when they are finished and that
            // playback no longer runs.
            remove = e->isFinished() && !e->playback()->running;
        }
        // Tested before the erase, which frees e and moves m_current to the element above;
        // afterwards the match would be missed.
        if (e == m_current)
            passed = true;
        if (remove)
            i = eraseElement(i);
        else
            ++i;
    }
}

// Clears the borrowed pointers to an element about to be destroyed or rebuilt. m_current is left
// to the caller, which knows what should replace it.
inline void PlayParam::forgetElement(size_t position)
{
    const PlayEl* element = m_elements[position].get();
    if (s_pending == element)
        s_pending = nullptr;
    if (winningElement == element)
        winningElement = nullptr;
}

// Removes one element, and m_current falls back to the one above it, or to null at the top. The
// returned index already names the next element, so loops must not advance after an erase.
inline size_t PlayParam::eraseElement(size_t position)
{
    forgetElement(position);
    if (m_elements[position].get() == m_current)
        m_current = position > 0 ? m_elements[position - 1].get() : nullptr;
    m_elements.erase(m_elements.begin() + static_cast<std::ptrdiff_t>(position));
    return position;
}

template <class Match>
void PlayParam::releaseMatching(int32_t time, int32_t fade, Match match)
{
    bool passed = false;
    bool first = true;
    for (size_t i = 0; i < m_elements.size();) {
        PlayEl* e = m_elements[i].get();
        // Noted before release, because an erase frees e and changes m_current, and the elements
        // below must still count as passed.
        const bool isCurrent = e == m_current;
        if (match(*e)) {
            if (passed)
                e->clearTouched();
            // The topmost matching element is kept long enough to be finished; hidden
            // ones go at once.
            const bool keep = e->release(*this, time, fade, first);
            first = false;
            if (!keep) {
                i = eraseElement(i);
                if (isCurrent)
                    passed = true;
                continue;
            }
        }
        if (isCurrent)
            passed = true;
        ++i;
    }
}

void PlayParam::releaseKey(const PlaybackBase* playback, int32_t time, uint16_t key, int32_t fade)
{
    unsettle();
    // Compares the low key alone, so all instances of the playback with that key are released.
    releaseMatching(time, fade,
                    [&](const PlayEl& e) { return e.playback() == playback && keyLowOf(e) == key; });
}

void PlayParam::releasePlayback(const PlaybackBase* playback, int32_t time, int32_t fade)
{
    unsettle();
    if (m_class == Class::Dali)
        return; // a DALI level stays until another replaces it
    releaseMatching(time, fade, [&](const PlayEl& e) { return e.playback() == playback; });
}

void PlayParam::raisePlayback(const PlaybackBase* playback)
{
    unsettle();
    if (m_class == Class::Dali)
        return;
    bool passed = false;
    for (size_t i = 0; i < m_elements.size(); ++i) {
        PlayEl* e = m_elements[i].get();
        if (e->playback() != playback) {
            if (e == m_current)
                passed = true;
            continue;
        }
        if (passed)
            e->clearTouched();
        // Taken out first, so the new place is sought among the others. Raising the second 3 in 5,
        // 3, 3 puts it at index 1. The element keeps its address, so m_current and winningElement
        // stay valid. Only the topmost element of the playback is moved.
        PlayElPtr taken = std::move(m_elements[i]);
        m_elements.erase(m_elements.begin() + static_cast<std::ptrdiff_t>(i));
        size_t position = 0;
        while (position < m_elements.size() && m_elements[position]->playback()->priority > playback->priority)
            ++position;
        m_elements.insert(m_elements.begin() + static_cast<std::ptrdiff_t>(position), std::move(taken));
        return;
    }
}

// Erases the playback's elements at once, with no release or fade, and this holds for DALI too. A
// DALI parameter left without elements goes back to its default here, since its level would
// otherwise stay.
void PlayParam::removePlayback(const PlaybackBase* playback)
{
    unsettle();
    for (size_t i = 0; i < m_elements.size();) {
        if (m_elements[i]->playback() == playback)
            i = eraseElement(i);
        else
            ++i;
    }
    if (m_class == Class::Dali && m_elements.empty())
        lastBase = startValue = m_defaultValue;
}

bool PlayParam::hasElementOf(const PlaybackBase* playback) const
{
    for (const PlayElPtr& e : m_elements) {
        if (e->playback() == playback)
            return true;
    }
    return false;
}

void PlayParam::releaseOlderSiblings(const PlayEl& element)
{
    unsettle();
    const uint16_t key = keyLowOf(element);
    bool found = false;
    for (size_t i = 0; i < m_elements.size(); ++i) {
        PlayEl* e = m_elements[i].get();
        if (!found) {
            found = e == &element;
            continue;
        }
        KORVEL_ASSERT(e != &element);
        // Each older sibling fades with the newer element's start and fade times. The result of
        // release is not used and nothing is erased here, so the index stays valid.
        if (e->playback() == element.playback() && keyLowOf(*e) == key && !e->isReleasing())
            e->release(*this, element.startTime(), element.fadeTime(), true);
    }
}
