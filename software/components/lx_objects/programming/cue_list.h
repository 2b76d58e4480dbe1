#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "archive/persistent_class.h"
#include "dali/dali_macro.h"
#include "programming/look.h"

class InStream;
class OutStream;

// A macro run with a cue: kind 2 a flag id, 6 a waypoint id, 7 a jump target in ms, 5 an
// owned DALI command; other kinds, from old streams, keep their value. Framed with 274.
class CueMacro : public Archive::PersistentValue<274, "CueMacro">
{
public:
    // The kind of a cleared macro.
    static constexpr uint32_t NO_KIND = 0;
    static constexpr uint32_t FLAG = 2;
    static constexpr uint32_t DALI = 5;
    static constexpr uint32_t WAYPOINT = 6;
    static constexpr uint32_t JUMP = 7;

    CueMacro() = default;
    CueMacro(uint32_t kind, uint32_t value);
    CueMacro(const CueMacro& other);
    CueMacro& operator=(const CueMacro& other);

    uint32_t macroKind() const { return m_kind; }
    // Entering kind 5 makes a default DALI command, leaving it drops it.
    void setKind(uint32_t kind);
    // Kind 0, no DALI command.
    void clear();
    const DaliMacro* daliMacro() const { return m_dali.get(); }
    DaliMacro* daliMacro() { return m_dali.get(); }

    bool operator==(const CueMacro& other) const;

    void read(InStream& in);
    void write(OutStream& out) const;
    // The form of streams before 91: uint16 kind, uint32 value.
    void readOldForm(InStream& in);

    uint32_t macroValue = 0;

private:
    uint32_t m_kind = NO_KIND;
    std::unique_ptr<DaliMacro> m_dali;
};

// A complete look at a time of the timeline, with its macros. Framed with 174.
struct Cue : Archive::PersistentValue<174, "Cue">
{
    static constexpr uint32_t DEFAULT_FADE = 200;

    // A default look with fade time 200, no macros, at INT_MAX or the given time.
    Cue();
    explicit Cue(int32_t time);

    void read(InStream& in);
    void write(OutStream& out) const;
    bool operator==(const Cue&) const = default;

    Look cueLook;
    // In 10 ms units.
    int32_t cueTime = INT_MAX;
    std::vector<CueMacro> cueMacros;
};

// The cues compiled from the timeline with the same object id, in ascending time. Array
// 15.
class Cuelist : public Archive::PersistentClass<Cuelist, 176, "Cuelist", 15>
{
public:
    using Position = std::size_t;

    // The cues and nothing else.
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // The cue vector: the vector tag, the count and each cue framed with 174. Reading
    // replaces every cue held before.
    static void readCues(InStream& in, std::vector<Cue>& cues);
    static void writeCues(OutStream& out, const std::vector<Cue>& cues);

    // A new cue with the time and a default look before the position; gives its position.
    Position insertCue(Position position, int32_t time);
    // Gives the same position, now of the cue after it.
    Position removeCue(Position position);
    // The first cue at or after the time, or cues.size().
    Position cueAtOrAfter(int32_t time) const;
    Position end() const { return cues.size(); }
    void clear() { cues.clear(); }

    std::vector<Cue> cues;
};
