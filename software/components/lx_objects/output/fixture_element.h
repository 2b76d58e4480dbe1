#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include <QtCore/QString>

#include "archive/archive_ids.h"
#include "archive/persistent_class.h"
#include "output/fixture_model_element.h"
#include "output/patch_record.h"

class InStream;
class OutStream;

// What element streams before version 362 held that has no field today, for the project
// upgrade, by the ObjectId of the element being read.
struct FixtureElementLegacySection
{
    // The fixture-type element that streams before version 62 embedded.
    std::map<Archive::ObjectId, FixtureModelElement> elements;
    // The element's own patch, in stream order; a universe holds it now.
    std::map<Archive::ObjectId, std::vector<PatchRecord>> patchRecords;
};

// One patch record of an element's own patch in streams before version 362, framed by
// its own number among the records registered as "LegacyStreamedData". The program only
// reads it; the write mirrors the read, so that one made by the type registry streams
// like any other record.
struct FixtureElementLegacyPatch : Archive::PersistentValue<129, "LegacyStreamedData">
{
    // Unframed: the patch record's four fields.
    void read(InStream& in) { record.read(in); }
    void write(OutStream& out) const { record.write(out); }

    PatchRecord record{PatchRecord::NO_FIXTURE, PatchRecord::NO_PATCH_GROUP, 0, 1};
};

// One separately controllable part of one fixture: the fixture type's element of the same
// index, with the user's own labels for the slots of its wheels. Stored in array 3.
class FixtureElement : public Archive::PersistentClass<FixtureElement, 125, "FixtureElement", 3>
{
public:
    // (function id, range index), ordered as unsigned numbers.
    using RangeKey = std::pair<uint32_t, uint32_t>;
    using RangeLabels = std::map<RangeKey, QString>;

    FixtureElement() { reset(); }

    void reset();
    void set(Archive::ObjectId fixtureId, uint32_t elementIndex);

    Archive::ObjectId fixtureId() const { return m_fixtureId; }
    uint32_t elementIndex() const { return m_elementIndex; }

    // The stored label, empty when there is none.
    QString rangeLabelOverride(uint32_t functionId, uint32_t rangeIndex) const;
    // Every override of the function, by range index.
    std::map<uint32_t, QString> rangeLabelOverrides(uint32_t functionId) const;
    const RangeLabels& allRangeLabelOverrides() const { return m_rangeLabelOverrides; }
    void setRangeLabelOverride(uint32_t functionId, uint32_t rangeIndex, const QString& label);
    void clearRangeLabelOverrides() { m_rangeLabelOverrides.clear(); }

    // The label to show for a range of the element's parameter: the fixture type's label,
    // its slot-name prefix replaced by the user's label for that slot. Empty when the
    // fixture, its type, the element or the range is missing (stored views).
    QString rangeLabel(uint32_t functionId, uint32_t rangeIndex,
                       Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE) const;
    // The same against a given fixture-type element.
    QString rangeLabel(const FixtureModelElement& typeElement, uint32_t functionId, uint32_t rangeIndex) const;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

private:
    void readEmbeddedTypeElement(InStream& in, Archive::ObjectId objectId);
    void readLegacyPatch(InStream& in, Archive::ObjectId objectId);

    Archive::ObjectId m_fixtureId = Archive::INVALID_OBJECT;
    uint32_t m_elementIndex = 0;
    RangeLabels m_rangeLabelOverrides;
};
