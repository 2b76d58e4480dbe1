#pragma once

#include <cstdint>

#include <QtCore/QList>
#include <QtWidgets/QSpinBox>

#include "output/node_key.h"

// Picks the number of a new or edited device, from 1 to a maximum, stepping over the
// numbers that devices of the same types already have. A box with no types, or whose
// types leave no number free, is disabled and shows no number. A number typed past the top
// of the range stands as typed and is put back whole when confirmed (standingNumber); the
// box does not follow the keys, as its page takes the number once confirmed, so what it
// keeps then is the number before the typing.
class DeviceNumberSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    DeviceNumberSpinBox(uint32_t maximum, QWidget* parent = nullptr);
    ~DeviceNumberSpinBox() override;

    // The one type, when it names a model; else no type.
    bool setNodeKey(const NodeKey& key);
    // Stores the types and shows the first number that is free for all of them; false
    // when none is.
    bool setNodeKeys(const QList<NodeKey>& keys);
    // One type of our own models per model byte.
    bool setModels(const QList<uint8_t>& models);

    const QList<NodeKey>& nodeKeys() const { return m_nodeKeys; }
    uint32_t deviceNumberMaximum() const { return m_maximum; }

    // Moves to the nearest free number in the direction of the step; at the end of the
    // range nothing changes.
    void stepBy(int steps) override;
    QValidator::State validate(QString& text, int& pos) const override;
    // Text that is no number of the range (0, or the box emptied) is put back to the number
    // held as the box is left or confirmed; inputRefused says so, for the page to tell why.
    void fixup(QString& input) const override;

signals:
    void inputRefused();

protected:
    // Whether a device of the type already has the number.
    virtual bool isNumberUsed(const NodeKey& key, uint32_t number) const = 0;

private:
    bool isNumberFree(uint32_t number) const;

    uint32_t m_maximum;
    QList<NodeKey> m_nodeKeys;
};

// The number of a remote device (a RemoteDevice's key number), as the remote-device
// property page edits it.
class RemoteDeviceNumberSpinBox : public DeviceNumberSpinBox
{
    Q_OBJECT

public:
    // The highest number the remote-device page offers.
    static constexpr uint32_t PAGE_MAXIMUM = 200;

    explicit RemoteDeviceNumberSpinBox(uint32_t maximum = PAGE_MAXIMUM, QWidget* parent = nullptr);

protected:
    // Another maker's devices share one device type (255).
    bool isNumberUsed(const NodeKey& key, uint32_t number) const override;
};
