#pragma once

#include <cstdint>
#include <map>
#include <set>

#include <QtCore/QPointF>
#include <QtCore/QSize>

#include "archive/persistent_class.h"
#include "output/content_target.h"
#include "output/output_mask.h"
#include "output/user_object_id.h"

// The content targets of one video controller, by an 8-bit key. Array 36.
class Composition : public Archive::PersistentClass<Composition, 250, "Composition", 36>
{
public:
    // A packed instance id: target key x 16 + instance key; NO_INSTANCE for none.
    static constexpr uint8_t NO_INSTANCE = 255;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    ContentTarget* findEntry(uint8_t key);
    const ContentTarget* findEntry(uint8_t key) const;
    bool hasEntry(uint8_t key) const { return contentTargets.count(key) != 0; }

    // Adds an instance at the position to the target of the key, creating the target with
    // the size when there is none; NO_INSTANCE when the target holds eight instances.
    uint8_t addInstance(uint8_t targetKey, const QSize& size, const QPointF& position);
    uint8_t firstInstance() const;
    uint8_t nextInstance(uint8_t packedId) const;

    UserObjectId userId;
    // A Controller (array 19); -1 for none.
    int32_t controllerId = -1;
    std::map<uint8_t, ContentTarget> contentTargets;
};

// A named target of a video controller with its own settings. Array 43.
class Adjustment : public Archive::PersistentClass<Adjustment, 401, "Adjustment", 43>
{
public:
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // Target fields.
    QSize size;
    int32_t rotation = 0;
    QPointF position;
    OutputMask mask;

    UserObjectId userId;
    int32_t controllerId = -1;
    QPointF offset;
    float firstFactor = 1.0f;
    float secondFactor = 1.0f;
    float thirdFactor = 1.0f;
    float fourthFactor = 1.0f;
    bool flag = false;
};

// What older adjustment streams leave for the project upgrade: the adjustments whose old
// mask words were set, so that the upgrade gives them a full generated mask.
struct AdjustmentLegacySection
{
    std::set<Archive::ObjectId> adjustmentsToUpgrade;
};
