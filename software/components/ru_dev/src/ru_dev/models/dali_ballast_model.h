#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <QtCore/QAbstractListModel>

// The address table of one DALI bus for one kind of DALI device (control gear or control
// devices), kept by the DALI controller while it finds, addresses and readdresses devices:
// for each of the 64 short addresses a state, the device's 24-bit random address and its
// group membership, and the sets of addresses where a device answers (present) and where
// several answer at once (clash). The rows are the addresses in either set, ascending.
// GUI thread only.
class DaliBallastModel : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int SLOT_COUNT = 64;
    enum State : uint32_t
    {
        Unknown = 0,
        Present = 1, // a device answers at this address
        Clash = 2,   // several devices answer at this address
        Empty = 3,   // checked and free
    };
    enum Role : int
    {
        AddressRole = Qt::UserRole + 1, // 257: the short address
        ClashRole = Qt::UserRole + 2,   // 258: the address is in the clash set
    };
    // Random-address byte indexes.
    enum RandomByte : int
    {
        HighByte = 0,
        MiddleByte = 1,
        LowByte = 2,
    };
    static constexpr uint8_t UNKNOWN_BYTE = 0xFF;

    explicit DaliBallastModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Mutators of the states and sets: each is one model reset, followed by ballastsChanged.
    // Addresses of 64 and above are ignored throughout.
    void setBallastState(int address, uint32_t state);
    // Removes the address from both sets (-1: empties both); the states stay.
    void clearBallastState(int address);
    // Every state unknown, every random address unknown, both sets empty.
    void resetBallasts();
    // The random address moves from `from` (now unknown) to `to`; `to` becomes present,
    // `from` empty and leaves the present set. The clash set is kept.
    void moveBallast(int from, int to);

    // Writers without reset or signal.
    void swapRandomAddresses(int a, int b);
    void setRandomAddress(int address, uint8_t low, uint8_t middle, uint8_t high);
    void setRandomAddressByte(int address, int index, uint8_t value);
    void addGroupBits(int address, uint32_t bits);
    // Every address's group information unknown and its mask 0.
    void resetSlots();

    int firstSlotInState3() const;
    bool hasPresentBallast() const;

    // Readers; an address of 64 and above reads as unknown.
    uint32_t ballastState(int address) const;
    uint8_t randomAddressByte(int address, int index) const;
    // The three bytes as one number: high, middle, low.
    uint32_t randomAddress(int address) const;
    bool groupsKnown(int address) const;
    uint32_t groupBits(int address) const;
    uint64_t presentSet() const { return m_present; }
    uint64_t clashSet() const { return m_clash; }
    bool isPresent(int address) const;
    bool isClash(int address) const;

signals:
    void ballastsChanged();

private:
    struct Slot
    {
        uint32_t state = Unknown;
        std::array<uint8_t, 3> random{UNKNOWN_BYTE, UNKNOWN_BYTE, UNKNOWN_BYTE};
        bool groupsKnown = false;
        uint32_t groupBits = 0;
    };
    static bool inRange(int address) { return address >= 0 && address < SLOT_COUNT; }
    const std::vector<int>& rows() const;

    std::array<Slot, SLOT_COUNT> m_slots;
    uint64_t m_present = 0;
    uint64_t m_clash = 0;
    mutable std::vector<int> m_rows;
    mutable bool m_rowsValid = true;
};
