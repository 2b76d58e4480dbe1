/*
 * A spin box that offers numbers free for all of its node keys at once. Setting the keys picks the
 * lowest free number, and stepping jumps over used ones; both ask isNumberFree, which puts each
 * key to the subclass's isNumberUsed.
 */
#include "widgets/device_number_spin_box.h"

#include <algorithm>
#include <climits>

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QLineEdit>

#include "appengine/usage_tracker.h"
#include "korvel_widgets/input/mixed_value_box.h"
#include "output/rd_key.h"

DeviceNumberSpinBox::DeviceNumberSpinBox(uint32_t maximum, QWidget* parent)
    : QSpinBox(parent), m_maximum(std::min<uint32_t>(maximum, INT_MAX))
{
    // The range needs at least 1, but m_maximum keeps a 0, so setNodeKeys then finds no number and
    // disables the box.
    setRange(1, int(std::max<uint32_t>(m_maximum, 1)));
    // Holds valueChanged back until typing is finished, so that 12 does not first report 1.
    setKeyboardTracking(false);
}

DeviceNumberSpinBox::~DeviceNumberSpinBox() = default;

bool DeviceNumberSpinBox::setNodeKey(const NodeKey& key)
{
    return setNodeKeys(key.isValidForKind() ? QList<NodeKey>{key} : QList<NodeKey>());
}

bool DeviceNumberSpinBox::setNodeKeys(const QList<NodeKey>& keys)
{
    m_nodeKeys = keys;
    if (!m_nodeKeys.isEmpty()) {
        // With 1 used for the first key and 2 for the second, the result is 3.
        for (uint32_t number = 1; number <= m_maximum; ++number) {
            if (isNumberFree(number)) {
                setValue(int(number));
                setEnabled(true);
                return true;
            }
        }
    }
    // The order matters: setValue writes the text anew, so clear has to follow it to leave the box
    // blank.
    setValue(1);
    clear();
    setEnabled(false);
    return false;
}

bool DeviceNumberSpinBox::setModels(const QList<uint8_t>& models)
{
    QList<NodeKey> keys;
    keys.reserve(models.size());
    for (const uint8_t model : models)
        keys.append(NodeKey::ownModel(model, QString()));
    return setNodeKeys(keys);
}

QValidator::State DeviceNumberSpinBox::validate(QString& text, int& pos) const
{
    return standingNumber(*this, text, QSpinBox::validate(text, pos));
}

void DeviceNumberSpinBox::stepBy(int steps)
{
    if (steps == 0)
        return;
    // A number typed and not yet confirmed is stepped from.
    if (hasAcceptableInput()) {
        // Keeps the typed number from being announced as a value of its own before the step.
        const QSignalBlocker blocker(this);
        interpretText();
    }
    const bool up = steps > 0;
    uint32_t candidate = uint32_t(value());
    // Moves to the next free number whatever the size of steps: from 3, with 4 and 5 used, up
    // gives 6. If none is free that way, the number stays.
    while (up ? candidate < m_maximum : candidate > 1) {
        candidate = up ? candidate + 1 : candidate - 1;
        if (isNumberFree(candidate)) {
            setValue(int(candidate));
            // A step counts as a finished entry for listeners that wait for editingFinished.
            emit editingFinished();
            selectAll();
            return;
        }
    }
}

void DeviceNumberSpinBox::fixup(QString& input) const
{
    QSpinBox::fixup(input);
    emit const_cast<DeviceNumberSpinBox*>(this)->inputRefused();
}

bool DeviceNumberSpinBox::isNumberFree(uint32_t number) const
{
    // With no keys every number is free.
    for (const NodeKey& key : m_nodeKeys) {
        if (isNumberUsed(key, number))
            return false;
    }
    return true;
}

RemoteDeviceNumberSpinBox::RemoteDeviceNumberSpinBox(uint32_t maximum, QWidget* parent)
    : DeviceNumberSpinBox(maximum, parent)
{
}

bool RemoteDeviceNumberSpinBox::isNumberUsed(const NodeKey& key, uint32_t number) const
{
    const uint8_t deviceType = key.isOwnModel() ? key.ownModelCode() : RDKey::NO_TYPE;
    // The number is cut to eight bits, so the maximum must not exceed 255: 257 would be looked up
    // as 1.
    return UsageTracker::isRemoteDeviceNumberUsed(RDKey(deviceType, uint8_t(number)).value());
}
