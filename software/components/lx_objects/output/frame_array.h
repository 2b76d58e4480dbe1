#pragma once

#include <array>
#include <cstdint>

#include <QtCore/QUuid>

#include "archive/persistent_class.h"

// Names the files of a set of pre-rendered frames and the object whose output they hold,
// as a rule a pixel matrix. Slot -1 is the frame array's own file, slots 0 to 39 its
// further files (one per controller). Stored in array 9.
class FrameArray : public Archive::PersistentClass<FrameArray, 167, "FrameArray", 9>
{
public:
    static constexpr int FILE_SLOT_COUNT = 41;
    static constexpr int MAIN_FILE_SLOT = -1;
    static constexpr int32_t NO_TARGET = -1;
    static constexpr int32_t PIXEL_MATRIX_ARRAY = 8;

    // A random uuid for the main file, null uuids elsewhere.
    FrameArray(int32_t targetArray, int32_t targetObject);
    FrameArray() : FrameArray(NO_TARGET, NO_TARGET) {}

    // The null uuid for a slot outside -1 to 39.
    QUuid fileUuid(int slot) const;
    // Slots outside -1 to 39 change nothing.
    void renewFileUuid(int slot);
    void clearFileUuid(int slot);

    const std::array<QUuid, FILE_SLOT_COUNT>& fileUuids() const { return m_fileUuids; }
    int32_t targetArray() const { return m_targetArray; }
    int32_t targetObject() const { return m_targetObject; }
    // The project upgrade re-owns frame arrays of old projects.
    void setTarget(int32_t targetArray, int32_t targetObject)
    {
        m_targetArray = targetArray;
        m_targetObject = targetObject;
    }

    void read(InStream& in) override;
    void write(OutStream& out) const override;

private:
    static bool isSlot(int slot) { return slot >= MAIN_FILE_SLOT && slot < FILE_SLOT_COUNT - 1; }
    void readFileUuids(InStream& in);

    std::array<QUuid, FILE_SLOT_COUNT> m_fileUuids;
    int32_t m_targetArray = NO_TARGET;
    int32_t m_targetObject = NO_TARGET;
};
