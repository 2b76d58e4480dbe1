/*
 * Keeps two views of the 64 addresses side by side: a slot array with state, random address and
 * groups, and two 64-bit sets, m_present and m_clash, with bit n standing for address n. The
 * model's rows come from the sets alone, through a list that rows() builds on demand and that the
 * state mutators mark stale inside a model reset. Random addresses and group bits are not exposed
 * by data(), so their writers change the slots without telling views. The methods that take an
 * address check its range before it is used as an array index or shift count.
 */
#include "ru_dev/models/dali_ballast_model.h"

#include <utility>

namespace dali_ballast_model_detail {

// The 64-bit operand matters: shifting a plain int could not reach addresses 32 to 63. The address
// must already be in 0..63, as a larger or negative shift is undefined.
constexpr uint64_t bit(int address)
{
    return uint64_t(1) << address;
}

} // namespace dali_ballast_model_detail

using dali_ballast_model_detail::bit;

DaliBallastModel::DaliBallastModel(QObject* parent) : QAbstractListModel(parent) {}

const std::vector<int>& DaliBallastModel::rows() const
{
    // Rebuilt only after a change, since views ask for the row count and data far more often than
    // the sets change.
    if (!m_rowsValid) {
        m_rows.clear();
        // The union lists an address once even if it is in both sets: present {0, 5} and clash {5,
        // 9} give rows 0, 5, 9.
        const uint64_t listed = m_present | m_clash;
        for (int address = 0; address < SLOT_COUNT; ++address) {
            if (listed & bit(address))
                m_rows.push_back(address);
        }
        m_rowsValid = true;
    }
    return m_rows;
}

int DaliBallastModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows().size());
}

QVariant DaliBallastModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const int address = rows()[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        // Shown counting from 1, so address 0 reads "1" and 63 reads "64"; AddressRole gives the
        // address counting from 0.
        return QString::number(address + 1);
    case AddressRole:
        return uint(address);
    case ClashRole:
        return isClash(address);
    default:
        return QVariant();
    }
}

// Stores the state as given, but only Present and Clash touch the sets, and each just adds its own
// bit. Storing Unknown or Empty leaves the address listed if it was; clearBallastState is what
// takes it out.
void DaliBallastModel::setBallastState(int address, uint32_t state)
{
    if (!inRange(address))
        return;
    beginResetModel();
    m_slots[size_t(address)].state = state;
    if (state == Present)
        m_present |= bit(address);
    else if (state == Clash)
        m_clash |= bit(address);
    // Must come before endResetModel, because views read the row count again as soon as the reset
    // ends.
    m_rowsValid = false;
    endResetModel();
    emit ballastsChanged();
}

void DaliBallastModel::clearBallastState(int address)
{
    if (address != -1 && !inRange(address))
        return;
    beginResetModel();
    if (address == -1) {
        m_present = 0;
        m_clash = 0;
    } else {
        m_present &= ~bit(address);
        m_clash &= ~bit(address);
    }
    m_rowsValid = false;
    endResetModel();
    // Only once the reset has ended: a listener that reads the rows sees the new ones.
    emit ballastsChanged();
}

void DaliBallastModel::resetBallasts()
{
    beginResetModel();
    // A fresh Slot also drops the group bits and marks the groups unknown.
    m_slots.fill(Slot());
    m_present = 0;
    m_clash = 0;
    m_rowsValid = false;
    endResetModel();
    emit ballastsChanged();
}

void DaliBallastModel::moveBallast(int from, int to)
{
    if (!inRange(from) || !inRange(to))
        return;
    beginResetModel();
    Slot& source = m_slots[size_t(from)];
    Slot& target = m_slots[size_t(to)];
    // Copied first, since the source bytes are overwritten on the next line.
    const std::array<uint8_t, 3> random = source.random;
    source.random.fill(UNKNOWN_BYTE);
    target.random = random;
    target.state = Present;
    source.state = Empty;
    m_present = (m_present | bit(to)) & ~bit(from);
    m_rowsValid = false;
    endResetModel();
    emit ballastsChanged();
}

void DaliBallastModel::swapRandomAddresses(int a, int b)
{
    if (inRange(a) && inRange(b))
        std::swap(m_slots[size_t(a)].random, m_slots[size_t(b)].random);
}

// The bytes arrive low first but are stored high first, in RandomByte order: low 0x56, middle
// 0x34, high 0x12 read back from randomAddress as 0x123456.
void DaliBallastModel::setRandomAddress(int address, uint8_t low, uint8_t middle, uint8_t high)
{
    if (inRange(address))
        m_slots[size_t(address)].random = {high, middle, low};
}

void DaliBallastModel::setRandomAddressByte(int address, int index, uint8_t value)
{
    if (inRange(address) && index >= 0 && index <= LowByte)
        m_slots[size_t(address)].random[size_t(index)] = value;
}

// Bits accumulate over calls, so a mask can be delivered in parts; a call with 0 still marks the
// groups as known. resetSlots starts a new collection.
void DaliBallastModel::addGroupBits(int address, uint32_t bits)
{
    if (!inRange(address))
        return;
    m_slots[size_t(address)].groupBits |= bits;
    m_slots[size_t(address)].groupsKnown = true;
}

void DaliBallastModel::resetSlots()
{
    for (Slot& slot : m_slots) {
        slot.groupsKnown = false;
        slot.groupBits = 0;
    }
}

// Returns the lowest address whose state is Empty, or -1 when there is none. An Unknown address
// does not count as free.
int DaliBallastModel::firstSlotInState3() const
{
    for (int address = 0; address < SLOT_COUNT; ++address) {
        if (m_slots[size_t(address)].state == Empty)
            return address;
    }
    return -1;
}

// Looks at the slot states, not at m_present, so the answer is not affected by clearBallastState,
// which empties the sets but keeps the states.
bool DaliBallastModel::hasPresentBallast() const
{
    for (const Slot& slot : m_slots) {
        if (slot.state == Present)
            return true;
    }
    return false;
}

uint32_t DaliBallastModel::ballastState(int address) const
{
    return inRange(address) ? m_slots[size_t(address)].state : uint32_t(Unknown);
}

uint8_t DaliBallastModel::randomAddressByte(int address, int index) const
{
    if (!inRange(address) || index < 0 || index > LowByte)
        return UNKNOWN_BYTE;
    return m_slots[size_t(address)].random[size_t(index)];
}

// Outside the range all three bytes read 0xFF, which gives 0xFFFFFF, the same as a slot whose
// random address is unknown.
uint32_t DaliBallastModel::randomAddress(int address) const
{
    return (uint32_t(randomAddressByte(address, HighByte)) << 16) |
           (uint32_t(randomAddressByte(address, MiddleByte)) << 8) | randomAddressByte(address, LowByte);
}

bool DaliBallastModel::groupsKnown(int address) const
{
    return inRange(address) && m_slots[size_t(address)].groupsKnown;
}

uint32_t DaliBallastModel::groupBits(int address) const
{
    return inRange(address) ? m_slots[size_t(address)].groupBits : 0;
}

bool DaliBallastModel::isPresent(int address) const
{
    return inRange(address) && (m_present & bit(address)) != 0;
}

bool DaliBallastModel::isClash(int address) const
{
    return inRange(address) && (m_clash & bit(address)) != 0;
}
