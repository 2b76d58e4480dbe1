// Giving DALI devices their short addresses: the random-address search (INITIALISE,
// RANDOMISE, a binary search with the search address and COMPARE, PROGRAM SHORT ADDRESS,
// a check by QUERY SHORT ADDRESS, WITHDRAW) as one machine driven by the controller's
// replies, and moving one device to another address.
#include "appengine/dali_controller.h"

#include <QtCore/QTimer>
#include <QtGui/QAction>

#include "ru_dev/models/dali_ballast_model.h"

namespace dali_addressing_detail {

// Random addresses have 24 bits. PROGRESS_TOTAL is one more than this, so progress is full when
// m_low passes the top of the range.
constexpr uint32_t SEARCH_TOP = 0xFFFFFF;
// Repeats after a silent COMPARE; with the first one, nine silences in a row count as a "no".
constexpr int MAX_COMPARE_RETRIES = 8;

// Special-command opcodes: control gear, control devices.
struct Opcodes
{
    uint8_t gear;
    uint8_t devices;
};
constexpr Opcodes TERMINATE{0xA1, 0};
constexpr Opcodes RANDOMISE{0xA7, 2};
constexpr Opcodes COMPARE{0xA9, 3};
constexpr Opcodes WITHDRAW{0xAB, 4};
// The index is the byte's position in the search value, the same order as m_lastSent.
constexpr Opcodes SEARCH_ADDRESS[3] = {{0xB5, 7}, {0xB3, 6}, {0xB1, 5}}; // low, middle, high
constexpr Opcodes PROGRAM_SHORT_ADDRESS{0xB7, 8};
constexpr Opcodes QUERY_SHORT_ADDRESS{0xBB, 10};

} // namespace dali_addressing_detail

using namespace dali_addressing_detail;

// The family follows m_operation, so this works only while an addressing operation is set.
// readdress() runs when idle and therefore picks the family itself.
Dali::Frame DaliController::special(uint8_t opcode102, uint8_t opcode103, uint8_t data) const
{
    return isPart103(m_operation) ? Dali::Part103::specialCommand(opcode103, data)
                                  : Dali::Part102::specialCommand(opcode102, data);
}

void DaliController::discoverUnaddressed()
{
    const Dali::FrameType frameType = frameTypeOfSender("discoverUnaddressed()");
    if (m_onlineState != Online)
        return;
    const bool devices = frameType == Dali::FrameType::ControlDevice;
    const Operation operation = devices ? AddressControls : AddressBallasts;
    if (operation == m_operation) {
        updateActions();
        return;
    }
    DaliBallastModel* model = modelFor(frameType);
    if (!model)
        return;
    // The first device found gets this slot. With no slot to give, progress jumps to full and no
    // frame is sent.
    const int first = model->firstSlotInState3();
    if (first < 0) {
        emit progress(PROGRESS_TOTAL, PROGRESS_TOTAL);
        return;
    }
    // INITIALISE with this selector reaches only devices without a short address, so the others
    // stay out of the search and keep theirs.
    startAddressing(operation, Dali::BroadcastUnaddressed, 255, first,
                    devices ? tr("Addressing control devices...") : tr("Addressing ballasts..."));
}

void DaliController::readdressAll()
{
    const Dali::FrameType frameType = frameTypeOfSender("readdressAll()");
    if (m_onlineState != Online)
        return;
    const bool devices = frameType == Dali::FrameType::ControlDevice;
    const Operation operation = devices ? AddressControls : AddressBallasts;
    if (operation == m_operation) {
        updateActions();
        return;
    }
    DaliBallastModel* model = modelFor(frameType);
    if (!model)
        return;
    // nextFreeSlot() goes by the model's states, so the reset has to come before the search hands
    // out addresses.
    model->resetBallasts();
    startAddressing(operation, Dali::BroadcastAddress, 0, 0,
                    devices ? tr("Readdressing all control devices...") : tr("Readdressing all ballasts..."));
}

// Only the devices sharing the address join the search. The first one found gets the address back,
// the rest move to free slots: with two devices at 5, one stays at 5 and the other goes to 6 if
// that is free.
void DaliController::resolveClash(int address)
{
    DaliBallastModel* model = currentModel();
    if (!model || m_onlineState != Online || address < 0 || address >= DaliBallastModel::SLOT_COUNT)
        return;
    const Operation operation = m_mode == Dali::FrameType::ControlDevice ? AddressControls : AddressBallasts;
    if (operation == m_operation) {
        updateActions();
        return;
    }
    setSelectedBallast(-1);
    model->clearBallastState(address);
    startAddressing(operation, Dali::ShortAddress, uint8_t(address), address, tr("Resolving clash..."));
}

// Prepares the state for step 0 and sends nothing itself. The model is fixed for the whole run, so
// results still go to it if m_mode changes meanwhile. The operation is set last, when step,
// selector and target are in place.
void DaliController::startAddressing(Operation operation, Dali::AddressType selectorType, uint8_t selectorValue,
                                     int targetSlot, const QString& text)
{
    m_addressingModel = modelFor(isPart103(operation) ? Dali::FrameType::ControlDevice : Dali::FrameType::ControlGear);
    m_step = 0;
    m_selector = {selectorType, selectorValue};
    m_targetSlot = targetSlot;
    m_slotsExhausted = false;
    m_resumingFromPause = false;
    emit progressText(text);
    setOperation(operation);
}

void DaliController::sendSearchByte(int index, uint8_t value)
{
    // Remembered so that unchanged bytes can be skipped; once a device is isolated, these three
    // bytes are its random address.
    m_lastSent[size_t(index)] = value;
    send(special(SEARCH_ADDRESS[index].gear, SEARCH_ADDRESS[index].devices, value), Tracking::Operation);
    m_ackCount = 1;
}

// Searches upwards from the slot after the given one and wraps round to 0, leaving out the given
// slot itself. Unknown slots count as free too. Returns -1 when none is left.
int DaliController::nextFreeSlot(int after) const
{
    for (int offset = 1; offset < DaliBallastModel::SLOT_COUNT; ++offset) {
        const int slot = (after + offset) % DaliBallastModel::SLOT_COUNT;
        const uint32_t state = m_addressingModel ? m_addressingModel->ballastState(slot) : 0;
        if (state == DaliBallastModel::Empty || state == DaliBallastModel::Unknown)
            return slot;
    }
    return -1;
}

// m_step is the step to run next. The loop passes through steps that need no frame and leaves once
// one has sent something, a pause starts or the run ends. The reply matters only in steps 7 and
// 10, which directly follow the query they evaluate.
void DaliController::addressingStep(const std::optional<Dali::BackwardsMessage>& reply)
{
    const bool devices = isPart103(m_operation);
    m_pending.clear();
    bool sent = false;
    while (!sent) {
        switch (m_step) {
        case 0: {
            emit progress(0, PROGRESS_TOTAL);
            // The timer is shared with the other operations; an old connection left in place would
            // fire along with this one.
            m_timer->disconnect(this);
            connect(m_timer, &QTimer::timeout, this, &DaliController::onAddressingTimeout);
            m_high = SEARCH_TOP;
            m_low = 0;
            m_search = SEARCH_TOP;
            // The first search value, 0xFFFFFF, differs from zero in each byte, so the first round
            // sends all three.
            m_lastSent = {0, 0, 0};
            const Dali::Frame initialise =
                devices ? Dali::Part103::initialise(Dali::Part103::Address(m_selector.first, m_selector.second))
                        : Dali::Part102::initialise(Dali::Part102::Address(m_selector.first, m_selector.second));
            // DALI devices act on INITIALISE and RANDOMISE only when the frame arrives twice
            // within a short time, hence the pairs and the two acknowledgements.
            send(initialise, Tracking::Operation);
            send(initialise, Tracking::Operation);
            m_ackCount = 2;
            m_step = 1;
            sent = true;
            break;
        }
        case 1:
            send(special(RANDOMISE.gear, RANDOMISE.devices, 0), Tracking::Operation);
            send(special(RANDOMISE.gear, RANDOMISE.devices, 0), Tracking::Operation);
            m_ackCount = 2;
            m_step = 2;
            // Where step 5 continues once the search address is out: 6 compares, 8 programs the
            // device found.
            m_nextStep = 6;
            m_compareMisses = 0;
            sent = true;
            break;
        case 2:
            // The devices pick their random addresses: a pause on a timer, the GUI runs on.
            if (!m_resumingFromPause) {
                // The step stays at 2; onPauseOver() sets the flag and calls again, which then
                // gets past this test.
                m_pauseTimer->start(RANDOMISE_PAUSE_MS);
                return;
            }
            m_resumingFromPause = false;
            m_step = 3;
            break;
        case 3:
            m_step = 4;
            // Steps 3 to 5 send only bytes that changed. Going from 0xFFFFFF to 0x7FFFFF costs one
            // frame, for the high byte, instead of three.
            if (uint8_t(m_search) != m_lastSent[0]) {
                sendSearchByte(0, uint8_t(m_search));
                sent = true;
            }
            break;
        case 4:
            m_step = 5;
            if (uint8_t(m_search >> 8) != m_lastSent[1]) {
                sendSearchByte(1, uint8_t(m_search >> 8));
                sent = true;
            }
            break;
        case 5:
            m_step = m_nextStep;
            if (uint8_t(m_search >> 16) != m_lastSent[2]) {
                sendSearchByte(2, uint8_t(m_search >> 16));
                sent = true;
            }
            break;
        case 6:
            send(special(COMPARE.gear, COMPARE.devices, 0), Tracking::Operation);
            m_ackCount = 1;
            m_step = 7;
            sent = true;
            break;
        case 7: {
            const bool answered =
                reply && (reply->answered || reply->value == Dali::CORRUPTED_ANSWER); // several answered at once
            if (answered) {
                // Devices whose random address is at or below the search address answer, so the
                // lowest one lies at or below m_search.
                m_high = m_search;
            } else if (m_compareMisses++ < MAX_COMPARE_RETRIES) {
                // A single lost answer would raise m_low above a device and drop it from the
                // search, so silence is checked again first.
                m_step = 6;
                break;
            } else {
                m_low = m_search + 1;
                emit progress(int(m_low), PROGRESS_TOTAL);
            }
            // One value is left and a device has answered for it. It still passes through steps 3
            // to 5, because PROGRAM SHORT ADDRESS reaches only the device whose random address
            // equals the search address.
            if (m_high == m_low) {
                m_search = m_low;
                m_nextStep = 8;
            } else if (m_high < m_low) {
                // The normal end: silence at 0xFFFFFF puts m_low at 0x1000000, so no device is
                // left. Later midpoints lie below m_high and cannot lead here.
                finishAddressing();
                return;
            } else {
                // Rounds down, so m_search stays below m_high and the range shrinks each time: 0
                // to 0xFFFFFF gives 0x7FFFFF, then a "yes" leaves 0 to 0x7FFFFF and a "no"
                // 0x800000 to 0xFFFFFF.
                m_search = (m_low + m_high) / 2;
                m_nextStep = 6;
            }
            m_compareMisses = 0;
            m_step = 3;
            break;
        }
        case 8:
            // Tested only here because running out of addresses matters only if a further device
            // turns up.
            if (m_slotsExhausted) {
                // Every short address is taken: another device would share one.
                finishAddressing();
                emit error(tr("No free short address left for another device"));
                return;
            }
            if (devices)
                send(Dali::Part103::specialCommand(PROGRAM_SHORT_ADDRESS.devices, uint8_t(m_targetSlot)),
                     Tracking::Operation);
            else
                send(Dali::Part102::programShortAddress(Dali::Part102::Address::shortAddress(uint8_t(m_targetSlot))),
                     Tracking::Operation);
            m_ackCount = 1;
            m_step = 9;
            sent = true;
            break;
        case 9:
            if (!m_resumingFromPause) {
                m_pauseTimer->start(VERIFY_PAUSE_MS);
                return;
            }
            m_resumingFromPause = false;
            send(special(QUERY_SHORT_ADDRESS.gear, QUERY_SHORT_ADDRESS.devices, 0), Tracking::Operation);
            m_ackCount = 1;
            m_step = 10;
            sent = true;
            break;
        case 10: {
            int address = -1;
            if (reply && reply->answered) {
                const uint8_t byte = reply->value;
                // Control gear answers with the address times two plus one: 11 means address 5.
                // Even bytes and 255 become 255, which matches no slot.
                address = devices ? byte : (byte != 255 && (byte & 1) ? byte / 2 : 255);
            }
            // Silence leaves -1 and ends up here as well. A mismatch ends the whole run, not just
            // this device.
            if (address != m_targetSlot) {
                finishAddressing();
                emit error(tr("Failed to programme ballast"));
                return;
            }
            if (m_addressingModel) {
                m_addressingModel->setBallastState(m_targetSlot, DaliBallastModel::Present);
                // readdress() needs this random address later to single out the device.
                m_addressingModel->setRandomAddress(m_targetSlot, m_lastSent[0], m_lastSent[1], m_lastSent[2]);
            }
            const int next = nextFreeSlot(m_targetSlot);
            if (next >= 0)
                m_targetSlot = next;
            else
                m_slotsExhausted = true;
            // Takes the device just programmed out of the comparison; otherwise it would answer
            // again and be found forever.
            send(special(WITHDRAW.gear, WITHDRAW.devices, 0), Tracking::Operation);
            m_ackCount = 1;
            // m_low stays at the address just found, since everything below has already proved
            // silent.
            m_high = SEARCH_TOP;
            m_search = SEARCH_TOP;
            m_compareMisses = 0;
            m_step = 3;
            m_nextStep = 6;
            sent = true;
            break;
        }
        default:
            return;
        }
    }
    // Restarted with every step that sends, so the limit applies to one step and not to the whole
    // search.
    m_timer->start(ADDRESSING_TIMEOUT_MS);
}

void DaliController::onPauseOver()
{
    if (m_step != 2 && m_step != 9)
        return;
    m_resumingFromPause = true;
    addressingStep(std::nullopt);
}

// Shared by the normal end, failures and the time-out; a second call does nothing. TERMINATE has
// to go out before the operation becomes Idle, because special() takes the family from it.
void DaliController::finishAddressing()
{
    if (m_operation != AddressBallasts && m_operation != AddressControls)
        return;
    // Nothing sent for the machine is waited for any more.
    m_pending.clear();
    send(special(TERMINATE.gear, TERMINATE.devices, 0), Tracking::Untracked);
    m_step = ADDRESSING_IDLE_STEP;
    m_timer->stop();
    m_pauseTimer->stop();
    m_resumingFromPause = false;
    m_timer->disconnect(this);
    m_addressingModel = nullptr;
    emit progress(PROGRESS_TOTAL, PROGRESS_TOTAL);
    setOperation(Idle);
    if (m_mode == Dali::FrameType::ControlDevice)
        actions(Dali::FrameType::ControlDevice)[DiscoverGroupsAction]->trigger();
}

// Devices programmed before the time-out keep their addresses and their entries in the model.
void DaliController::onAddressingTimeout()
{
    finishAddressing();
    emit error(tr("Timeout during discovery process"));
}

int DaliController::readdress(int oldAddress, int newAddress)
{
    const bool devices = m_mode == Dali::FrameType::ControlDevice;
    DaliBallastModel* model = currentModel();
    if (m_models.find(m_interfaceId) == m_models.end() ||
        (m_mode != Dali::FrameType::ControlGear && m_mode != Dali::FrameType::ControlDevice) || !model ||
        m_onlineState != Online || m_operation != Idle || oldAddress == newAddress || oldAddress < 0 ||
        oldAddress >= DaliBallastModel::SLOT_COUNT || newAddress < 0 || newAddress >= DaliBallastModel::SLOT_COUNT ||
        m_readdress)
        return ReaddressRefused;
    // One stored random address cannot single out several devices sharing the target, so a swap is
    // impossible.
    if (model->ballastState(newAddress) == DaliBallastModel::Clash)
        return ReaddressOntoClash;

    // Every frame is tracked: the model changes only once the bus has taken them all. A
    // reply still owed to an earlier frame must not hold them up.
    m_pending.clear();
    const size_t before = m_pending.size();
    ReaddressWait wait{oldAddress, newAddress, model->ballastState(newAddress) == DaliBallastModel::Present, 0, false};
    const auto specialOf = [devices](Opcodes opcodes, uint8_t data) {
        return devices ? Dali::Part103::specialCommand(opcodes.devices, data)
                       : Dali::Part102::specialCommand(opcodes.gear, data);
    };
    // Swap, for example 3 to 7: the device at 7 is selected by its stored random address and loses
    // its short address, the one at 3 moves to 7, then the still selected device gets 3. No
    // RANDOMISE is sent, as it would make the stored random address worthless.
    if (wait.displaced) {
        const Dali::Frame initialise =
            devices ? Dali::Part103::initialise(Dali::Part103::Address::shortAddress(uint8_t(newAddress)))
                    : Dali::Part102::initialise(Dali::Part102::Address::shortAddress(uint8_t(newAddress)));
        send(initialise, Tracking::Readdress);
        send(initialise, Tracking::Readdress);
        for (const int index : {2, 1, 0}) {
            // The model counts these bytes from the high end, SEARCH_ADDRESS from the low end.
            const uint8_t byte = model->randomAddressByte(newAddress, 2 - index);
            send(specialOf(SEARCH_ADDRESS[index], byte), Tracking::Readdress);
        }
        // 0xFF deletes the short address; without this both devices would answer at newAddress
        // after the move.
        send(specialOf(PROGRAM_SHORT_ADDRESS, 0xFF), Tracking::Readdress);
    }
    if (devices) {
        for (const Dali::Frame& frame : Dali::Part103::setShortAddressFrames(
                 Dali::Part103::Address::shortAddress(uint8_t(oldAddress)),
                 Dali::Part103::Address::shortAddress(uint8_t(newAddress))))
            send(frame, Tracking::Readdress);
    } else {
        for (const Dali::Frame& frame : Dali::Part102::setShortAddressFrames(
                 Dali::Part102::Address::shortAddress(uint8_t(oldAddress)),
                 Dali::Part102::Address::shortAddress(uint8_t(newAddress))))
            send(frame, Tracking::Readdress);
    }
    if (wait.displaced) {
        if (devices)
            send(Dali::Part103::specialCommand(PROGRAM_SHORT_ADDRESS.devices, uint8_t(oldAddress)), Tracking::Readdress);
        else
            send(Dali::Part102::programShortAddress(Dali::Part102::Address::shortAddress(uint8_t(oldAddress))),
                 Tracking::Readdress);
        send(specialOf(TERMINATE, 0), Tracking::Readdress);
    }
    // Counted from the list, so only frames that send() really queued are waited for.
    wait.expected = int(m_pending.size() - before);
    if (wait.expected == 0)
        return ReaddressRefused; // nothing reached the controller
    m_readdress = wait;
    m_readdressTimer->start(OTHER_TIMEOUT_MS);
    return 0;
}

void DaliController::onReaddressReply(const Dali::BackwardsMessage& message)
{
    if (!m_readdress)
        return;
    // A garbled answer means the bus did not carry the frame as sent.
    if (!message.answered && message.value == Dali::CORRUPTED_ANSWER)
        m_readdress->failed = true;
    // The time limit runs anew for each reply. After a failure the remaining replies are still
    // awaited before it is reported.
    if (--m_readdress->expected > 0) {
        m_readdressTimer->start(OTHER_TIMEOUT_MS);
        return;
    }
    // Copied because endReaddress() resets the original.
    const ReaddressWait wait = *m_readdress;
    endReaddress();
    DaliBallastModel* model = currentModel();
    if (wait.failed || !model) {
        emit error(tr("Failed to programme ballast"));
        return;
    }
    if (wait.displaced)
        model->swapRandomAddresses(wait.oldAddress, wait.newAddress);
    else
        model->moveBallast(wait.oldAddress, wait.newAddress);
    setSelectedBallast(wait.newAddress);
}

void DaliController::onReaddressTimeout()
{
    if (!m_readdress)
        return;
    endReaddress();
    emit error(tr("Failed to programme ballast"));
}

void DaliController::endReaddress()
{
    m_readdressTimer->stop();
    m_readdress.reset();
    // Frames tracked for others stay in the list.
    m_pending.remove_if([](const PendingFrame& frame) { return frame.tracking == Tracking::Readdress; });
}
