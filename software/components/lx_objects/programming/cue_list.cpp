/*
 * Reads, writes and edits a list of timed cues, each holding a look, its macros and a time.
 * Reading goes from the list into each framed cue and on to its look and macros, with older
 * layouts chosen by stream version; writing has one layout, whose field order the newest read
 * branches must match. A macro owns a DALI command exactly while its kind is DALI, and setKind
 * keeps that true, so the kind is set before a command is filled. Editing goes by position and
 * never sorts, so ascending time depends on the positions callers pass.
 */
#include "programming/cue_list.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/stream_tags.h"

namespace CueListStream {
constexpr uint16_t MACRO_LIST_FROM = 91;
constexpr uint16_t PACKED_64_FROM = 120;
constexpr uint16_t CURRENT_MACRO_FROM = 177;
} // namespace CueListStream

// --- CueMacro ------------------------------------------------------------------------------

CueMacro::CueMacro(uint32_t kind, uint32_t value)
    : macroValue(value)
{
    // m_kind is still NO_KIND here, so kind DALI gets a default command; the value stays in
    // macroValue and is not unpacked into it.
    setKind(kind);
}

// Clones the command, so two macros never share one. As the copy members are declared, there is no
// implicit move, and std::move on a macro also clones.
CueMacro::CueMacro(const CueMacro& other)
    : macroValue(other.macroValue)
    , m_kind(other.m_kind)
    , m_dali(other.m_dali ? std::make_unique<DaliMacro>(*other.m_dali) : nullptr)
{
}

CueMacro& CueMacro::operator=(const CueMacro& other)
{
    if (this != &other) {
        macroValue = other.macroValue;
        m_kind = other.m_kind;
        m_dali = other.m_dali ? std::make_unique<DaliMacro>(*other.m_dali) : nullptr;
    }
    return *this;
}

void CueMacro::setKind(uint32_t kind)
{
    // Setting DALI on a macro that is already DALI keeps its command and settings. The test needs
    // the old kind, so m_kind is assigned last.
    if (kind == DALI && m_kind != DALI)
        m_dali = std::make_unique<DaliMacro>();
    else if (kind != DALI)
        m_dali.reset();
    m_kind = kind;
}

void CueMacro::clear()
{
    m_dali.reset();
    m_kind = NO_KIND;
}

bool CueMacro::operator==(const CueMacro& other) const
{
    if (m_kind != other.m_kind)
        return false;
    if (m_kind == DALI)
        return m_dali && other.m_dali && *m_dali == *other.m_dali;
    return macroValue == other.macroValue;
}

void CueMacro::read(InStream& in)
{
    using namespace CueListStream;
    quint16 kind = 0;
    in >> kind;
    // Comes before the value because it creates the command that the DALI branches below write
    // through m_dali.
    setKind(kind);
    const uint16_t version = in.version();
    // Version 119 takes 32 bits for every kind, 120 to 176 take 64 bits, and from 177 a DALI macro
    // is a framed command while other kinds take 32 bits again.
    if (version < PACKED_64_FROM) {
        quint32 value = 0;
        in >> value;
        if (m_kind == DALI)
            *m_dali = DaliMacro::fromPacked32(value);
        else
            macroValue = value;
    } else if (version < CURRENT_MACRO_FROM) {
        quint64 value = 0;
        in >> value;
        // Such streams hold the field for every kind; it only means something as a DALI
        // command.
        if (m_kind == DALI)
            *m_dali = DaliMacro::fromPacked64(value);
    } else if (m_kind == DALI) {
        Archive::readFramed(in, *m_dali);
    } else {
        quint32 value = 0;
        in >> value;
        macroValue = value;
    }
}

void CueMacro::readOldForm(InStream& in)
{
    quint16 kind = 0;
    quint32 value = 0;
    in >> kind >> value;
    setKind(kind);
    if (m_kind == DALI)
        *m_dali = DaliMacro::fromPacked32(value);
    else
        macroValue = value;
}

void CueMacro::write(OutStream& out) const
{
    out << quint16(m_kind);
    if (m_kind == DALI)
        Archive::writeFramed(out, m_dali ? *m_dali : DaliMacro());
    else
        out << quint32(macroValue);
}

// --- Cue -----------------------------------------------------------------------------------

Cue::Cue()
{
    cueLook.setFadeTime(DEFAULT_FADE);
}

Cue::Cue(int32_t time) : Cue()
{
    cueTime = time;
}

void Cue::read(InStream& in)
{
    Archive::readFramed(in, cueLook);
    cueMacros.clear();
    if (in.version() >= CueListStream::MACRO_LIST_FROM) {
        in.openTag(StreamTag::Vector);
        // Each macro is framed.
        const quint32 count = in.readCount(2);
        for (quint32 i = 0; i < count; ++i) {
            CueMacro macro;
            Archive::readFramed(in, macro);
            cueMacros.push_back(std::move(macro));
        }
        in.closeTag(StreamTag::Vector);
    } else {
        // This number stands before the count in the old layout and is read only to reach it.
        qint32 overwritten = 0;
        in >> overwritten;
        // A kind and a value each.
        const quint16 count = in.readCount<quint16>(2 + 4);
        for (quint16 i = 0; i < count; ++i) {
            CueMacro macro;
            macro.readOldForm(in);
            cueMacros.push_back(std::move(macro));
        }
    }
    qint32 time = 0;
    in >> time;
    cueTime = time;
}

void Cue::write(OutStream& out) const
{
    Archive::writeFramed(out, cueLook);
    out.openTag(StreamTag::Vector, true);
    out << quint32(cueMacros.size());
    for (const CueMacro& macro : cueMacros)
        Archive::writeFramed(out, macro);
    out.closeTag(StreamTag::Vector);
    out << qint32(cueTime);
}

// --- Cuelist -------------------------------------------------------------------------------

void Cuelist::readCues(InStream& in, std::vector<Cue>& cues)
{
    in.openTag(StreamTag::Vector);
    cues.clear();
    // A cue holds at least its look frame, its macro vector and its time.
    quint32 count = in.readCount(2 + 2 + 4 + 4);
    // All of them at once: a cue's look may be decoded after this read, into the cue where it
    // stands, so the cues must never move while the array is read.
    cues.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        // The cue is created in the vector first and read there, since a deferred look decode
        // keeps a reference to its elements; reading into a local cue and moving it in would leave
        // that reference dangling.
        cues.emplace_back();
        Archive::readFramed(in, cues.back());
    }
    in.closeTag(StreamTag::Vector);
}

void Cuelist::writeCues(OutStream& out, const std::vector<Cue>& cues)
{
    out.openTag(StreamTag::Vector, true);
    out << quint32(cues.size());
    for (const Cue& cue : cues)
        Archive::writeFramed(out, cue);
    out.closeTag(StreamTag::Vector);
}

void Cuelist::read(InStream& in)
{
    readCues(in, cues);
}

void Cuelist::write(OutStream& out) const
{
    writeCues(out, cues);
}

// A position past the end appends: 9 in a list of 3 becomes 3, and 3 is returned. The time is not
// compared with the neighbours; cueAtOrAfter(time) gives a position that keeps the order.
Cuelist::Position Cuelist::insertCue(Position position, int32_t time)
{
    position = std::min(position, cues.size());
    Cue cue(time);
    cues.insert(cues.begin() + std::ptrdiff_t(position), std::move(cue));
    return position;
}

Cuelist::Position Cuelist::removeCue(Position position)
{
    // A position at or past the end removes nothing and is returned unchanged.
    if (position < cues.size())
        cues.erase(cues.begin() + std::ptrdiff_t(position));
    return position;
}

// Scans from the front, so among equal times the first wins: with cues at 100, 300 and 300, time
// 300 gives 1 and 301 gives 3, the size.
Cuelist::Position Cuelist::cueAtOrAfter(int32_t time) const
{
    for (Position i = 0; i < cues.size(); ++i) {
        if (cues[i].cueTime >= time)
            return i;
    }
    return cues.size();
}
