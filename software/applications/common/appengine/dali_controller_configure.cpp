// Writing the project's DALI configuration into the devices on a bus: levels, fade,
// prolong time, groups and scenes of ballasts; groups and instance settings of control
// devices. Every step sends a few frames and waits until each has been acknowledged; a
// step that times out is sent once more before the upload gives up.
#include "appengine/dali_controller.h"

#include <QtCore/QTimer>

#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "dali/dali_interface.h"
#include "dali/dali_scene.h"
#include "output/fixture.h"
#include "patch/patch_cache.h"

namespace dali_configure_detail {

constexpr int BALLAST_CODES[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
constexpr int CONTROL_CODES[] = {7, 9, 10, 11, 12, 13};
constexpr uint8_t GEAR_DTR0 = 0xA3;
constexpr uint8_t DEVICE_DTR0 = 0x30;
constexpr int GROUPS_PER_STEP = 16;

// The level of a fixture in DALI scene s: 0 when the project has no scene s.
uint8_t sceneLevel(int scene, Archive::ObjectId fixture)
{
    const auto directory =
        Archive::ConstObjectPtr<DaliSceneDirectory>::castFrom(Archive::get(0, DALI_SCENE_DIRECTORY_OBJECT_ID));
    if (!directory)
        return 0;
    const auto found = directory->numberMap.find(scene);
    if (found == directory->numberMap.end())
        return 0;
    const auto daliScene = Archive::get<DaliScene>(found->second);
    return daliScene ? daliScene->level(uint32_t(fixture)) : 0;
}

} // namespace dali_configure_detail

using namespace dali_configure_detail;

int DaliController::ConfigureCursor::current() const
{
    if (kind == ConfigureBallasts)
        return index < int(std::size(BALLAST_CODES)) ? BALLAST_CODES[index] : END;
    if (kind == ConfigureControls)
        return index < int(std::size(CONTROL_CODES)) ? CONTROL_CODES[index] : END;
    return NONE;
}

void DaliController::configureAllOnInterface()
{
    const Dali::FrameType frameType = frameTypeOfSender("configureAllOnInterface()");
    if (m_onlineState != Online)
        return;
    m_configureInterface = m_interfaceId;
    m_configureItems.clear();
    if (frameType == Dali::FrameType::ControlGear) {
        const int32_t universe = UsageTracker::universeOfDaliInterface(int32_t(m_interfaceId));
        if (m_patchCache && universe >= 0) {
            const PatchIndex& index = m_patchCache->index();
            const auto [first, last] = index.patchPointsOf(universe);
            for (auto it = first; it != last; ++it)
                m_configureItems.push_back({Archive::ObjectId(it->sourceId), it->patchPoint, it->firstChannel});
        }
        if (m_configureItems.empty()) {
            m_configureInterface = Archive::INVALID_OBJECT;
            return;
        }
        emit progressText(tr("Configuring ballasts..."));
        startConfiguration(ConfigureBallasts);
    } else {
        emit progressText(tr("Configuring control devices..."));
        startConfiguration(ConfigureControls);
    }
}

void DaliController::startConfiguration(Operation operation)
{
    if (operation == m_operation) {
        updateActions();
        return;
    }
    m_itemIndex = 0;
    m_lastItem = operation == ConfigureBallasts ? int(m_configureItems.size()) - 1 : 63;
    m_subIndex = 0;
    m_retried = false;
    m_configureCursor = ConfigureCursor{operation, 0};
    m_timer->disconnect(this);
    connect(m_timer, &QTimer::timeout, this, &DaliController::onConfigureTimeout);
    setOperation(operation);
    emit progress(0, 64);
    configureStep();
}

void DaliController::configureStep()
{
    m_pending.clear();
    for (;;) {
        const int code = m_configureCursor.current();
        if (code == ConfigureCursor::END || code == ConfigureCursor::NONE) {
            if (m_itemIndex >= m_lastItem || code == ConfigureCursor::NONE) {
                finishConfiguration();
                return;
            }
            emit progress(m_itemIndex + 1, 64);
            ++m_itemIndex;
            m_subIndex = 0;
            m_configureCursor.index = 0;
            continue;
        }
        const std::vector<Dali::Frame> frames = configureFrames(code);
        if (frames.empty()) {
            m_subIndex = 0;
            m_configureCursor.advance();
            continue;
        }
        sendConfigureFrames(frames);
        return;
    }
}

void DaliController::sendConfigureFrames(const std::vector<Dali::Frame>& frames)
{
    m_configureAcks = int(frames.size());
    for (const Dali::Frame& frame : frames)
        send(frame, Tracking::Operation);
    m_timer->start(OTHER_TIMEOUT_MS);
}

std::vector<Dali::Frame> DaliController::configureFrames(int code)
{
    const auto interface = Archive::get<DaliInterface>(m_configureInterface);
    if (m_operation == ConfigureBallasts) {
        const ConfigureItem& item = m_configureItems[size_t(m_itemIndex)];
        const uint8_t target = uint8_t(item.address & 0xFF);
        // The group member sets cover short addresses 0-63 only: nothing to write for
        // an item beyond them.
        if (target >= 64)
            return {};
        const auto address = Dali::Part102::Address::shortAddress(target);
        const auto fixture = Archive::get<Fixture>(item.fixture);
        const DaliFixtureProperties properties = fixture ? fixture->daliProperties : DaliFixtureProperties();
        const auto level = [&](const QString& text, uint8_t value, uint8_t opcode) {
            emit progressText(text);
            const Dali::Frame command = Dali::Part102::command(address, opcode);
            return std::vector<Dali::Frame>{Dali::Part102::specialCommand(GEAR_DTR0, value), command, command};
        };
        switch (code) {
        case 0:
            return level(tr("Configuring minimum level..."), properties.minLevel, 0x2B);
        case 1:
            return level(tr("Configuring maxmimum level..."), properties.maxLevel, 0x2A);
        case 2:
            return level(tr("Configuring power on level..."), properties.powerOnLevel, 0x2D);
        case 3:
            return level(tr("Configuring failure level..."), properties.failureLevel, 0x2C);
        case 4:
            return level(tr("Configuring fade time..."), properties.fadeTime, 0x2E);
        case 5:
            return level(tr("Configuring fade rate..."), properties.fadeRate, 0x2F);
        case 6: {
            if (!properties.prolongEnabled)
                return {};
            emit progressText(tr("Configuring prolong time..."));
            const Dali::Frame command = Dali::Part102::command(address, 0xEF);
            return {Dali::Part102::specialCommand(GEAR_DTR0, properties.prolongTime), Dali::Part102::enableDeviceType(1),
                    command, command};
        }
        case 7: {
            if (m_subIndex >= GROUPS_PER_STEP)
                return {};
            emit progressText(tr("Configuring group membership..."));
            const auto& groups = interface ? interface->groups(Dali::FrameType::ControlGear) : DaliInterface::GroupMap();
            const auto group = groups.find(uint32_t(m_subIndex));
            const bool member = group != groups.end() && group->second.members.test(target);
            const Dali::Frame command =
                Dali::Part102::command(address, uint8_t((member ? 0x60 : 0x70) + m_subIndex));
            return {command, command};
        }
        case 8: {
            if (m_subIndex >= GROUPS_PER_STEP)
                return {};
            if (fixture && !fixture->elementIds.empty() && item.patchGroup != 0)
                return {};
            const Dali::Frame command = Dali::Part102::command(address, uint8_t(0x40 + m_subIndex));
            return {Dali::Part102::specialCommand(GEAR_DTR0, sceneLevel(m_subIndex, item.fixture)), command, command};
        }
        default:
            return {};
        }
    }

    const uint8_t target = uint8_t(m_itemIndex);
    const auto address = Dali::Part103::Address::shortAddress(target);
    if (code == 7) {
        if (m_subIndex >= 2)
            return {};
        emit progressText(tr("Configuring group membership..."));
        uint16_t mask = 0;
        const auto& groups = interface ? interface->groups(Dali::FrameType::ControlDevice) : DaliInterface::GroupMap();
        for (int i = 0; i < 16; ++i) {
            const auto group = groups.find(uint32_t(16 * m_subIndex + i));
            if (group != groups.end() && group->second.members.test(target))
                mask |= uint16_t(1u << i);
        }
        const auto add = m_subIndex == 0 ? Dali::Part103::addToDeviceGroupsLow(address, mask)
                                         : Dali::Part103::addToDeviceGroupsHigh(address, mask);
        const auto remove = m_subIndex == 0 ? Dali::Part103::removeFromDeviceGroupsLow(address, uint16_t(~mask))
                                            : Dali::Part103::removeFromDeviceGroupsHigh(address, uint16_t(~mask));
        std::vector<Dali::Frame> frames(add.begin(), add.end());
        frames.insert(frames.end(), remove.begin(), remove.end());
        return frames;
    }
    const int count = interface ? interface->instanceCount(target) : 0;
    if (m_subIndex >= count)
        return {};
    const DaliDeviceInstances::Instance settings = interface->instance(target, uint16_t(m_subIndex << 8));
    const Dali::Part103::Instance instance{Dali::Part103::Instance::NUMBER, uint8_t(m_subIndex)};
    const auto withDtr0 = [&](const QString& text, uint8_t value, uint8_t opcode) {
        emit progressText(text);
        const Dali::Frame command = Dali::Part103::command(address, instance, opcode);
        return std::vector<Dali::Frame>{Dali::Part103::specialCommand(DEVICE_DTR0, value), command, command};
    };
    switch (code) {
    case 9: {
        emit progressText(tr("Configuring instance enabled..."));
        const Dali::Frame command = Dali::Part103::command(address, instance, settings.enabled() ? 0x62 : 0x63);
        return {command, command};
    }
    case 10:
        return withDtr0(tr("Configuring instance primary group..."), settings.primaryGroup(), 0x64);
    case 11:
        return withDtr0(tr("Configuring instance event scheme..."), uint8_t(settings.eventScheme()), 0x67);
    case 12:
        return withDtr0(tr("Configuring instance event priority..."), settings.eventPriority(), 0x61);
    case 13: {
        emit progressText(tr("Configuring instance event filter..."));
        const auto frames = Dali::Part103::setEventFilterFrames(address, instance, settings.eventFilter());
        return {frames.begin(), frames.end()};
    }
    default:
        return {};
    }
}

void DaliController::onConfigureAck()
{
    if (--m_configureAcks > 0) {
        m_timer->start(ACK_TIMEOUT_MS);
        return;
    }
    m_retried = false;
    const int code = m_configureCursor.current();
    if (code >= 7 && code <= 13)
        ++m_subIndex;
    else
        m_configureCursor.advance();
    configureStep();
}

void DaliController::onConfigureTimeout()
{
    if (!m_retried) {
        m_retried = true;
        configureStep(); // the same step, all its frames again
        return;
    }
    finishConfiguration();
    emit error(tr("Timeout during configure process"));
}

void DaliController::finishConfiguration()
{
    if (m_operation != ConfigureBallasts && m_operation != ConfigureControls)
        return;
    m_pending.clear();
    m_timer->stop();
    m_timer->disconnect(this);
    emit progress(64, 64);
    m_configureItems.clear();
    m_configureInterface = Archive::INVALID_OBJECT;
    setOperation(Idle);
}
