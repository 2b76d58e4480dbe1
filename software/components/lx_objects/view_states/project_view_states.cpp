#include "view_states/project_view_states.h"

#include <algorithm>

#include <QtCore/QtEndian>

#include "stream/stream_containers.h"

namespace ProjectViewStatesDetail {

constexpr uint16_t kScheduleSpacesVersion = 381;
// Streams before this version carry the schedule view's scale.
constexpr uint16_t kScheduleScaleDroppedVersion = 383;
constexpr uint16_t kScheduleLayoutVersion = 385;
constexpr uint16_t kBrowserFactorVersion = 525;
constexpr uint16_t kBrowserSecondFactorVersion = 753;
constexpr uint16_t kBrowserFlagVersion = 760;

bool bitSet(const bitvector& bits, uint32_t id)
{
    return id < bits.size() && bits.test(id);
}

void setBit(bitvector& bits, uint32_t id, bool on)
{
    if (on) {
        if (id == Archive::INVALID_OBJECT)
            return;
        if (id >= bits.size())
            bits.resize(bitvector::size_type(id) + 1);
        bits.set(id);
    } else if (id < bits.size()) {
        bits.reset(id);
    }
}

} // namespace ProjectViewStatesDetail

void ColourDataState::read(InStream& in)
{
    in >> colours >> colourPalette;
}

void ColourDataState::write(OutStream& out) const
{
    out << colours << colourPalette;
}

void BrowserModelPath::read(InStream& in)
{
    in >> path;
}

void BrowserModelPath::write(OutStream& out) const
{
    out << path;
}

bool BrowserModelPath::operator<(const BrowserModelPath& other) const
{
    return BrowserState::keyLess(path, other.path);
}

bool BrowserState::keyLess(const QByteArray& a, const QByteArray& b)
{
    const qsizetype wordsA = a.size() / 8;
    const qsizetype wordsB = b.size() / 8;
    for (qsizetype i = 0; i < std::min(wordsA, wordsB); ++i) {
        const quint64 x = qFromLittleEndian<quint64>(a.constData() + 8 * i);
        const quint64 y = qFromLittleEndian<quint64>(b.constData() + 8 * i);
        if (x != y)
            return x < y;
    }
    return wordsA < wordsB;
}

void BrowserState::read(InStream& in)
{
    using namespace ProjectViewStatesDetail;
    in >> expandedPaths;
    if (in.version() >= kBrowserFactorVersion) {
        in >> firstFactor;
        if (in.version() >= kBrowserSecondFactorVersion)
            in >> secondFactor;
        else
            secondFactor = firstFactor;
    }
    if (in.version() >= kBrowserFlagVersion)
        in >> flag;
}

void BrowserState::write(OutStream& out) const
{
    out << expandedPaths << firstFactor << secondFactor << flag;
}

void ReportWidgetState::read(InStream& in)
{
    in >> reports;
}

void ReportWidgetState::write(OutStream& out) const
{
    out << reports;
}

void ExportWizardState::read(InStream& in)
{
    in >> choices;
}

void ExportWizardState::write(OutStream& out) const
{
    out << choices;
}

void PatchViewState::read(InStream& in)
{
    in >> columnWidths;
}

void PatchViewState::write(OutStream& out) const
{
    out << columnWidths;
}

void ScheduleViewState::read(InStream& in)
{
    using namespace ProjectViewStatesDetail;
    in >> mode;
    if (in.version() < kScheduleScaleDroppedVersion)
        in >> scale;
    in >> visibleTagSets;
    if (in.version() >= kScheduleSpacesVersion)
        in >> visibleSpaces;
    if (in.version() >= kScheduleLayoutVersion)
        in >> layoutData;
}

void ScheduleViewState::write(OutStream& out) const
{
    out << mode << visibleTagSets << visibleSpaces << layoutData;
}

bool ScheduleViewState::isTagSetChecked(uint32_t tagSetId) const
{
    return ProjectViewStatesDetail::bitSet(visibleTagSets, tagSetId);
}

bool ScheduleViewState::isSpaceChecked(uint32_t spaceId) const
{
    return ProjectViewStatesDetail::bitSet(visibleSpaces, spaceId);
}

void ScheduleViewState::setTagSetChecked(uint32_t tagSetId, bool on)
{
    ProjectViewStatesDetail::setBit(visibleTagSets, tagSetId, on);
}

void ScheduleViewState::setSpaceChecked(uint32_t spaceId, bool on)
{
    ProjectViewStatesDetail::setBit(visibleSpaces, spaceId, on);
}
