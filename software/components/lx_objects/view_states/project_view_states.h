#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <QtCore/QByteArray>
#include <QtCore/QDate>
#include <QtCore/QString>

#include "archive/persistent_class.h"
#include "stream/bitvector.h"

class InStream;
class OutStream;

// The saved states of the views without tabs, each at a fixed ObjectId of array 35.
// Their values mean what the owning view makes of them; here they are stored, copied and
// streamed.

// The colour lists: recent colours and the project's colour palette.
class ColourDataState : public Archive::PersistentClass<ColourDataState, 259, "ColourDataState", 35>
{
public:
    static constexpr Archive::ObjectId OBJECT_ID = 0;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    std::vector<uint32_t> colours;
    // 0xAARRGGBB; the application fills a new project's palette.
    std::vector<uint32_t> colourPalette;
};

// An item of the browser's model, named by its path.
struct BrowserModelPath : Archive::PersistentValue<269, "BrowserModelPath">
{
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const BrowserModelPath& other) const { return path == other.path; }
    // The order of BrowserState::keyLess.
    bool operator<(const BrowserModelPath& other) const;

    QByteArray path;
};

// The browser: its expanded items, two factors and a switch.
class BrowserState : public Archive::PersistentClass<BrowserState, 260, "BrowserState", 35>
{
public:
    static constexpr Archive::ObjectId OBJECT_ID = 1;

    // The paths; from version 525 the first factor, which before version 753 is the
    // second one too; from version 760 the switch.
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // Keys compared as sequences of little-endian 64-bit words, as many as each key has
    // whole 8-byte groups; the first unequal word decides, else the shorter sequence is
    // less. Bytes after the last whole word take no part, so keys that differ only there
    // are one key.
    static bool keyLess(const QByteArray& a, const QByteArray& b);

    std::set<BrowserModelPath> expandedPaths;
    double firstFactor = 1.0;
    double secondFactor = 4.0;
    bool flag = true;
};

// The report view: one map per report of id to a pair of values.
class ReportWidgetState : public Archive::PersistentClass<ReportWidgetState, 263, "ReportWidgetState", 35>
{
public:
    static constexpr Archive::ObjectId OBJECT_ID = 4;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    std::vector<std::map<uint32_t, std::pair<uint32_t, uint32_t>>> reports;
};

// The export wizard: a set of texts per id.
class ExportWizardState : public Archive::PersistentClass<ExportWizardState, 264, "ExportWizardState", 35>
{
public:
    static constexpr Archive::ObjectId OBJECT_ID = 5;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    std::map<uint32_t, std::set<QString>> choices;
};

// The patch view: a width per column.
class PatchViewState : public Archive::PersistentClass<PatchViewState, 334, "PatchViewState", 35>
{
public:
    static constexpr Archive::ObjectId OBJECT_ID = 11;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    std::map<uint16_t, int32_t> columnWidths{{1, 150}, {3, 150}, {4, 150}, {6, 175}, {7, 150}};
};

// The schedule view: which tag sets and spaces it shows.
class ScheduleViewState : public Archive::PersistentClass<ScheduleViewState, 514, "ScheduleViewState", 35>
{
public:
    static constexpr Archive::ObjectId OBJECT_ID = 12;

    // The mode; before version 383 a scale, kept but never written; the tag sets; from
    // version 381 the spaces; from version 385 the layout bytes.
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // Whether the bit of the id is set; ids beyond the vector are not.
    bool isTagSetChecked(uint32_t tagSetId) const;
    bool isSpaceChecked(uint32_t spaceId) const;
    // Clearing always works; setting grows the vector as needed, except for
    // INVALID_OBJECT, which sets nothing.
    void setTagSetChecked(uint32_t tagSetId, bool on);
    void setSpaceChecked(uint32_t spaceId, bool on);

    uint8_t mode = 1;
    // The view's date and two positions, never stored.
    QDate date;
    double scale = 0;
    int32_t firstPosition = 0;
    int32_t secondPosition = 0;
    // Bit per tag-set id (array 46) and per space id (array 45).
    bitvector visibleTagSets;
    bitvector visibleSpaces;
    QByteArray layoutData;
};
