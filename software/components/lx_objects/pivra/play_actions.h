#pragma once

#include <cstdint>
#include <type_traits>

#include <QtCore/QString>

#include "archive/persistent_class.h"
#include "output/stream_field.h"

// The steps of an edition's playlists. Every class is registered under the name "Pivra";
// the base, 356, without a factory. This program only keeps, copies and streams them.
namespace Pivra {

class JumpPlayAction;
class MediaPlayAction;
class DelayPlayAction;
class TriggerPlayAction;
class TimelinePlayAction;
class IntensityPlayAction;

class PlayActionVisitor
{
public:
    virtual ~PlayActionVisitor() = default;
    virtual void visit(JumpPlayAction& action) = 0;
    virtual void visit(MediaPlayAction& action) = 0;
    virtual void visit(DelayPlayAction& action) = 0;
    virtual void visit(TriggerPlayAction& action) = 0;
    virtual void visit(TimelinePlayAction& action) = 0;
    virtual void visit(IntensityPlayAction& action) = 0;
};

// A play action is held by a playlist through a pointer and framed by its own type
// number, so the registry creates it from a stream as it creates any stored object.
class PlayAction : public Archive::ObjectBase
{
public:
    static constexpr int32_t TYPE_NUMBER = 356;
    static constexpr const char* TYPE_NAME = "Pivra";

    // An owning copy, made by duplicate.
    Archive::ObjectBase* clone() const override { return duplicate(); }
    virtual bool isInstant() const = 0;
    virtual int kind() const = 0;
    virtual PlayAction* duplicate() const = 0;
    virtual void accept(PlayActionVisitor& visitor) = 0;
};

// The shared part of the six action classes: number, copies, kind, instant flag and the
// visit of the class's own visitor operation; `stream` is the one routine that reads and
// writes the fields.
template <typename Derived, int32_t Number, int Kind, bool Instant>
class PlayActionOf : public Archive::PersistentClass<Derived, Number, "Pivra", Archive::NO_ARRAY, PlayAction>
{
public:
    void read(InStream& in) override { Derived::stream(in, static_cast<Derived&>(*this)); }
    void write(OutStream& out) const override { Derived::stream(out, static_cast<const Derived&>(*this)); }
    Archive::ObjectBase* clone() const override { return duplicate(); }
    bool isInstant() const override { return Instant; }
    int kind() const override { return Kind; }
    PlayAction* duplicate() const override { return new Derived(static_cast<const Derived&>(*this)); }
    void accept(PlayActionVisitor& visitor) override { visitor.visit(static_cast<Derived&>(*this)); }
};

#define PIVRA_PLAY_ACTION_STREAM(Class)                                                                               \
    template <typename Stream, typename Action>                                                                       \
        requires std::is_same_v<std::remove_const_t<Action>, Class>                                                   \
    static void stream(Stream& s, Action& action)

class MediaPlayAction : public PlayActionOf<MediaPlayAction, 358, 0, false>
{
public:
    PIVRA_PLAY_ACTION_STREAM(MediaPlayAction) { streamField(s, action.mediaReference); }

    uint32_t mediaReference = Archive::INVALID_OBJECT;
};

class DelayPlayAction : public PlayActionOf<DelayPlayAction, 359, 1, false>
{
public:
    PIVRA_PLAY_ACTION_STREAM(DelayPlayAction) { streamField(s, action.delay); }

    int32_t delay = 0;
};

class JumpPlayAction : public PlayActionOf<JumpPlayAction, 357, 2, true>
{
public:
    PIVRA_PLAY_ACTION_STREAM(JumpPlayAction) { streamField(s, action.jumpTarget); }

    int32_t jumpTarget = 2147483647;
};

class TriggerPlayAction : public PlayActionOf<TriggerPlayAction, 360, 3, true>
{
public:
    PIVRA_PLAY_ACTION_STREAM(TriggerPlayAction)
    {
        streamField(s, action.name);
        streamField(s, action.reference);
    }

    QString name;
    uint32_t reference = Archive::INVALID_OBJECT;
};

class TimelinePlayAction : public PlayActionOf<TimelinePlayAction, 361, 4, true>
{
public:
    PIVRA_PLAY_ACTION_STREAM(TimelinePlayAction)
    {
        streamField(s, action.name);
        streamField(s, action.reference);
        streamField(s, action.value);
    }

    QString name;
    uint32_t reference = Archive::INVALID_OBJECT;
    int32_t value = 0;
};

class IntensityPlayAction : public PlayActionOf<IntensityPlayAction, 362, 5, true>
{
public:
    PIVRA_PLAY_ACTION_STREAM(IntensityPlayAction) { streamField(s, action.intensity); }

    uint32_t intensity = 100;
};

#undef PIVRA_PLAY_ACTION_STREAM

} // namespace Pivra
