// Reading what the devices on a DALI bus hold: which short addresses answer and with which
// random address, the groups of every device and the instances of control devices. Each
// query is one step: one frame that expects an answer, 2000 ms to get it, then the next.
#include "appengine/dali_controller.h"

#include <QtCore/QTimer>
#include <QtGui/QAction>

#include "os/debug_print.h"
#include "os/failed_check.h"
#include "ru_dev/models/dali_ballast_model.h"

namespace dali_queries_detail {

constexpr int SLOTS = DaliBallastModel::SLOT_COUNT;
constexpr uint8_t RANDOM_ADDRESS_GEAR[3] = {0xC2, 0xC3, 0xC4};    // QUERY RANDOM ADDRESS (H), (M), (L)
constexpr uint8_t RANDOM_ADDRESS_DEVICE[3] = {0x39, 0x3A, 0x3B};
constexpr uint8_t GROUPS_GEAR[2] = {0xC0, 0xC1};                  // QUERY GROUPS 0-7, 8-15
constexpr uint8_t GROUPS_DEVICE[4] = {0x41, 0x42, 0x43, 0x44};    // QUERY DEVICE GROUPS 0-7 ... 24-31
constexpr uint8_t INSTANCES_PRESENT = 0x02;
// The instance query's frames by step 7 to 16: device capabilities and instance count
// (the device itself), then the instance's type, enabled flag, primary group, event
// scheme, event priority and the three event-filter bytes.
constexpr uint8_t INSTANCE_OPCODES[10] = {0x46, 0x35, 0x80, 0x86, 0x88, 0x8B, 0x84, 0x90, 0x91, 0x92};

uint16_t instanceAddress(int instance)
{
    return uint16_t(instance << 8);
}

} // namespace dali_queries_detail

using namespace dali_queries_detail;

int DaliController::QueryCursor::firstStep(int kind)
{
    switch (kind) {
    case FindAddressedBallasts:
    case FindAddressedControls:
        return 0;
    case QueryBallastGroups:
    case QueryControlGroups:
        return 3;
    case QueryInstances:
        return 7;
    default:
        return OTHER;
    }
}

int DaliController::QueryCursor::stepCount(int kind)
{
    switch (kind) {
    case FindAddressedBallasts:
    case FindAddressedControls:
        return 3;
    case QueryBallastGroups:
        return 2;
    case QueryControlGroups:
        return 4;
    case QueryInstances:
        return 10;
    default:
        return 1;
    }
}

void DaliController::QueryCursor::reset(int newKind)
{
    kind = newKind;
    step = firstStep(newKind);
}

void DaliController::QueryCursor::advance()
{
    if (step == DONE || step == OTHER)
        return;
    ++step;
    if (step >= firstStep(kind) + stepCount(kind))
        step = DONE;
}

void DaliController::startQuery(Operation operation, DaliBallastModel* model)
{
    m_queryModel = model;
    m_address = 0;
    m_queryCursor.reset(operation);
    setOperation(operation);
}

void DaliController::sendQuery(const Dali::Frame& frame)
{
    m_pending.clear();
    send(frame, Tracking::Operation);
    m_timer->start(OTHER_TIMEOUT_MS);
}

void DaliController::queryAddressed()
{
    const Dali::FrameType frameType = frameTypeOfSender("queryAddressed()");
    DaliBallastModel* model = modelFor(frameType);
    if (!model || m_onlineState != Online)
        return;
    const bool devices = frameType == Dali::FrameType::ControlDevice;
    const Operation operation = devices ? FindAddressedControls : FindAddressedBallasts;
    if (operation == m_operation) {
        updateActions();
        return;
    }
    emit progressText(devices ? tr("Finding addressed control devices...") : tr("Finding addressed ballasts..."));
    model->clearBallastState(-1);
    m_timer->disconnect(this);
    connect(m_timer, &QTimer::timeout, this, &DaliController::onFindAddressedTimeout);
    startQuery(operation, model);
    performQueryAddressedStep();
}

void DaliController::performQueryAddressedStep()
{
    if (m_queryCursor.done()) {
        m_queryModel->setBallastState(m_address, DaliBallastModel::Present);
        m_queryCursor.reset();
        ++m_address;
    }
    if (m_address >= SLOTS) {
        finishFindAddressed();
        return;
    }
    const int index = m_queryCursor.stepIndex();
    if (index < 0 || index > 2)
        fatalError("Unexpected query step", __LINE__, __FILE__);
    emit progress(3 * m_address + index, 3 * SLOTS);
    if (isPart103(m_operation))
        sendQuery(Dali::Part103::command(Dali::Part103::Address::shortAddress(uint8_t(m_address)),
                                         Dali::Part103::Instance{}, RANDOM_ADDRESS_DEVICE[index]));
    else
        sendQuery(Dali::Part102::command(Dali::Part102::Address::shortAddress(uint8_t(m_address)),
                                         RANDOM_ADDRESS_GEAR[index]));
}

void DaliController::onFindAddressedReply(const Dali::BackwardsMessage& reply)
{
    if (reply.answered) {
        m_queryModel->setRandomAddressByte(m_address, m_queryCursor.stepIndex(), reply.value);
        m_queryCursor.advance();
    } else {
        m_queryModel->setBallastState(m_address, reply.value == Dali::CORRUPTED_ANSWER ? DaliBallastModel::Clash
                                                                                      : DaliBallastModel::Empty);
        ++m_address;
        m_queryCursor.reset();
    }
    performQueryAddressedStep();
}

void DaliController::onFindAddressedTimeout()
{
    m_queryModel->setBallastState(m_address, DaliBallastModel::Empty);
    m_queryCursor.reset();
    ++m_address;
    performQueryAddressedStep();
}

void DaliController::finishFindAddressed()
{
    if (m_operation != FindAddressedBallasts && m_operation != FindAddressedControls)
        return;
    m_pending.clear();
    m_address = -1;
    m_timer->stop();
    m_timer->disconnect(this);
    m_queryModel = nullptr;
    emit progress(192, 192);
    setOperation(Idle);
    if (m_mode == Dali::FrameType::ControlDevice)
        actions(Dali::FrameType::ControlDevice)[DiscoverGroupsAction]->trigger();
}

void DaliController::queryGroups()
{
    emit progressText(tr("Querying group membership..."));
    const Dali::FrameType frameType = frameTypeOfSender("queryGroups()");
    DaliBallastModel* model = modelFor(frameType);
    if (!model || m_onlineState != Online)
        return;
    const Operation operation = frameType == Dali::FrameType::ControlDevice ? QueryControlGroups : QueryBallastGroups;
    if (operation == m_operation) {
        updateActions();
        return;
    }
    model->resetSlots();
    m_timer->disconnect(this);
    connect(m_timer, &QTimer::timeout, this, &DaliController::onQueryGroupsTimeout);
    startQuery(operation, model);
    performQueryGroupsStep();
}

void DaliController::performQueryGroupsStep()
{
    if (m_address >= SLOTS) {
        emit groupsDiscovered(groupMembership(), m_operation == QueryBallastGroups ? Dali::FrameType::ControlGear
                                                                                   : Dali::FrameType::ControlDevice);
        finishQueryGroups();
        return;
    }
    const int count = QueryCursor::stepCount(m_operation);
    const int index = m_queryCursor.stepIndex();
    if (index < 0 || index >= count)
        fatalError("Unexpected query step in performQueryGroupsStep()", __LINE__, __FILE__);
    emit progress(count * m_address + index, count * SLOTS);
    if (m_operation == QueryControlGroups)
        sendQuery(Dali::Part103::command(Dali::Part103::Address::shortAddress(uint8_t(m_address)),
                                         Dali::Part103::Instance{}, GROUPS_DEVICE[index]));
    else
        sendQuery(Dali::Part102::command(Dali::Part102::Address::shortAddress(uint8_t(m_address)),
                                         GROUPS_GEAR[index]));
}

void DaliController::advanceGroupsCursor()
{
    m_queryCursor.advance();
    if (m_queryCursor.done()) {
        ++m_address;
        m_queryCursor.reset();
    }
    performQueryGroupsStep();
}

void DaliController::onQueryGroupsReply(const Dali::BackwardsMessage& reply)
{
    if (reply.answered) {
        const int position = 8 * (m_queryCursor.stepIndex() % 4);
        m_queryModel->addGroupBits(m_address, uint32_t(reply.value) << position);
        debugPrint("queryGroupsState[%d] %d-%d %d\n", m_address, position, position + 7, reply.value);
    }
    advanceGroupsCursor();
}

void DaliController::onQueryGroupsTimeout()
{
    advanceGroupsCursor();
}

DaliGroupMembershipMap DaliController::groupMembership() const
{
    DaliGroupMembershipMap membership;
    const int groups = m_operation == QueryBallastGroups ? 16 : 32;
    for (int group = 0; group < groups; ++group) {
        DaliGroupMembership members;
        for (int slot = 0; slot < SLOTS; ++slot) {
            if (m_queryModel->groupsKnown(slot) && (m_queryModel->groupBits(slot) >> group) & 1u)
                members.addresses |= uint64_t(1) << slot;
        }
        if (members.addresses != 0)
            membership[uint(group)] = members;
    }
    return membership;
}

void DaliController::finishQueryGroups()
{
    if (m_operation != QueryBallastGroups && m_operation != QueryControlGroups)
        return;
    m_pending.clear();
    m_address = -1;
    m_timer->stop();
    m_timer->disconnect(this);
    m_queryModel = nullptr;
    emit progress(128, 128);
    setOperation(Idle);
    if (m_mode == Dali::FrameType::ControlDevice)
        actions(Dali::FrameType::ControlDevice)[QueryInstancesAction]->trigger();
}

void DaliController::queryInstances()
{
    frameTypeOfSender("queryInstances()");
    DaliBallastModel* model = modelFor(Dali::FrameType::ControlDevice);
    if (!model || m_onlineState != Online)
        return;
    if (m_operation == QueryInstances) {
        updateActions();
        return;
    }
    emit progressText(tr("Querying instances..."));
    m_instance = 0;
    m_instances.clear();
    m_timer->disconnect(this);
    connect(m_timer, &QTimer::timeout, this, &DaliController::onQueryInstancesTimeout);
    emit progress(0, 64);
    startQuery(QueryInstances, model);
    performQueryInstancesStep();
}

void DaliController::performQueryInstancesStep()
{
    if (m_address >= SLOTS) {
        finishQueryInstances();
        return;
    }
    const auto address = Dali::Part103::Address::shortAddress(uint8_t(m_address));
    DaliDeviceInstances& record = m_instances[address];
    const int step = m_queryCursor.step;
    if (step < 7 || step > 16)
        fatalError("Unexpected query step in performQueryInstancesStep()", __LINE__, __FILE__);
    Dali::Part103::Instance instance{}; // the device itself
    if (step == 7) {
        record.setCapabilities(0);
    } else if (step == 8) {
        record.setInstanceCount(0);
    } else {
        instance = Dali::Part103::Instance{Dali::Part103::Instance::NUMBER, uint8_t(m_instance)};
        if (step == 9)
            record.setInstanceType(instanceAddress(m_instance), DaliDeviceInstances::Instance::UNKNOWN_TYPE);
    }
    sendQuery(Dali::Part103::command(address, instance, INSTANCE_OPCODES[step - 7]));
}

void DaliController::onQueryInstancesReply(const Dali::BackwardsMessage& reply)
{
    DaliDeviceInstances& record = m_instances[Dali::Part103::Address::shortAddress(uint8_t(m_address))];
    const uint8_t v = reply.value;
    const bool a = reply.answered;
    const uint16_t at = instanceAddress(m_instance);
    const int step = m_queryCursor.step;
    switch (step) {
    case 7:
        record.setCapabilities(a ? v : 0);
        debugPrint("queryDeviceCapabilities[%u] %u\n", uint(m_address), uint(record.capabilities()));
        if (record.capabilities() & INSTANCES_PRESENT) {
            m_queryCursor.advance();
            performQueryInstancesStep();
        } else {
            nextInstanceAddress(true);
        }
        return;
    case 8:
        record.setInstanceCount(a ? v : 0);
        debugPrint("queryInstanceCount[%d] %d\n", m_address, record.instanceCount());
        if (record.instanceCount() != 0) {
            m_instance = 0;
            m_queryCursor.advance();
            performQueryInstancesStep();
        } else {
            nextInstanceAddress(true);
        }
        return;
    case 9: {
        const uint8_t type = a && v < 32 ? v : DaliDeviceInstances::Instance::UNKNOWN_TYPE;
        record.setInstanceType(at, type);
        debugPrint("queryInstanceType[%d/%d] %d (%s)\n", m_address, m_instance, type,
                   Dali::Part103::instanceTypeName(type).toLocal8Bit().constData());
        break;
    }
    case 10:
        record.setInstanceEnabled(at, a && v == 255);
        debugPrint("queryInstanceEnabled[%d/%d] %d\n", m_address, m_instance, a && v == 255 ? 1 : 0);
        break;
    case 11: {
        // Taken from the reply byte whether or not the reply was answered.
        const uint16_t selector = uint16_t(uint16_t(v < 32 ? v : 255) << 8 | DaliDeviceInstances::GROUP_MARKER);
        record.setInstancePrimaryGroup(at, selector);
        debugPrint("queryInstancePrimaryGroup[%d/%d] %d\n", m_address, m_instance, selector);
        break;
    }
    case 12:
        if (a && v < 5)
            record.setInstanceEventScheme(at, v);
        debugPrint("queryInstanceEventScheme[%d/%d] %d\n", m_address, m_instance, v);
        break;
    case 13:
        if (a && v < 6)
            record.setInstanceEventPriority(at, v);
        debugPrint("queryInstanceEventPriority[%d/%d] %d\n", m_address, m_instance, v);
        break;
    case 14:
    case 15:
    case 16:
        if (a) {
            const int position = 8 * (step - 14);
            uint32_t filter = record.instance(at).eventFilter();
            filter = (filter & ~(0xFFu << position)) | (uint32_t(v) << position);
            record.setInstanceEventFilter(at, filter & 0x00FFFFFFu);
        }
        debugPrint("queryInstanceEventFilter[%d/%d] %d (%d)\n", m_address, m_instance, v, step - 14);
        break;
    default:
        fatalError("Unexpected query step in performQueryInstancesStep()", __LINE__, __FILE__);
    }
    // Steps 9 to 16 run once per instance before the next step.
    ++m_instance;
    if (m_instance < record.instanceCount()) {
        performQueryInstancesStep();
        return;
    }
    m_instance = 0;
    if (step == 16) {
        nextInstanceAddress(true);
        return;
    }
    m_queryCursor.advance();
    performQueryInstancesStep();
}

void DaliController::onQueryInstancesTimeout()
{
    // The instance number is kept; past the last step the next address follows.
    m_queryCursor.advance();
    if (m_queryCursor.done()) {
        nextInstanceAddress(false);
        return;
    }
    performQueryInstancesStep();
}

void DaliController::nextInstanceAddress(bool withProgress)
{
    m_queryCursor.reset(QueryInstances);
    ++m_address;
    if (withProgress)
        emit progress(m_address, 64);
    performQueryInstancesStep();
}

void DaliController::finishQueryInstances()
{
    m_pending.clear();
    m_address = -1;
    m_instance = -1;
    m_timer->stop();
    m_timer->disconnect(this);
    m_queryModel = nullptr;
    emit instancesDiscovered(m_instances);
    emit progress(64, 64);
    emit progress(128, 128);
    setOperation(Idle);
}
