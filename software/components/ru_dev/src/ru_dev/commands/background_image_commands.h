#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <QtCore/QPointF>

#include "korvel_widgets/commands/archive_command.h"
#include "output/background_element.h"
#include "ru_dev/commands/undo_snapshot.h"
#include "stream/bitvector.h"

// Background images of a layout (owner kind 23, the layout id) or of the project canvas
// (owner kind 0, id 0). The owner's list of element ids is their drawing order.

// A new element at the end of its owner's list. An element with a name but no image UUID
// imports the named file (reusing a resource of the same content).
class CreateBackgroundElementCommand : public ArchiveCommand
{
public:
    CreateBackgroundElementCommand(const BackgroundElement& values, int32_t ownerKind, int32_t ownerId);

    bool prepare() override;
    void apply() override;
    void revert() override { m_snapshot.replay(*this); }

    // The new element's id; -1 before the first run.
    int32_t elementId() const { return m_elementId; }

private:
    BackgroundElement m_values;
    int32_t m_ownerKind;
    int32_t m_ownerId;
    int32_t m_elementId = -1;
    UndoSnapshot m_snapshot;
};

// Deletes elements, each out of its owner's list and releasing its image.
class DeleteBackgroundElementCommand : public ArchiveCommand
{
public:
    explicit DeleteBackgroundElementCommand(const bitvector& elements);

    bool prepare() override { return true; }
    void apply() override;
    void revert() override { m_snapshot.replay(*this); }

private:
    bitvector m_elements;
    UndoSnapshot m_snapshot;
};

// Every value of one element at once; undo puts the previous values back.
class ReplaceBackgroundElementCommand : public ArchiveCommand
{
public:
    ReplaceBackgroundElementCommand(uint32_t elementId, const BackgroundElement& values);

    bool prepare() override;
    void apply() override { swap(); }
    void revert() override { swap(); }

private:
    void swap();

    uint32_t m_elementId;
    BackgroundElement m_values;
};

// Moves elements by an offset.
class OffsetBackgroundElementPositionCommand : public ArchiveCommand
{
public:
    OffsetBackgroundElementPositionCommand(const bitvector& elements, const QPointF& offset);

    bool prepare() override { return !m_positions.empty(); }
    void apply() override { swap(); }
    void revert() override { swap(); }

private:
    void swap();

    std::map<uint32_t, QPointF> m_positions;
};

// Gathers the selected elements of one owner into one run, in their relative order,
// directly in front of the target element (-1 or an element not in the list: the end).
class SetBackgroundElementZOrderCommand : public ArchiveCommand
{
public:
    SetBackgroundElementZOrderCommand(const bitvector& elements, int32_t targetId);

    bool prepare() override;
    void apply() override { swap(); }
    void revert() override { swap(); }

    const std::vector<uint32_t>& order() const { return m_order; }

    // The order with the selected ids gathered in front of the target.
    static std::vector<uint32_t> gathered(const std::vector<uint32_t>& order, const bitvector& selected,
                                          int32_t targetId);

private:
    void swap();

    int32_t m_ownerKind = -1;
    int32_t m_ownerId = -1;
    std::vector<uint32_t> m_order;
};
