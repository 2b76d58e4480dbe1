/*
 * Keeps one network device: its key, name, owning controller, serial numbers and a settings block
 * whose kind follows from the key's type code. The constructor and read() both get the block from
 * defaultBlock(), and readTypeBlock() then fills it in place. The stream holds no block tag or
 * list length, so the key must be read first, and readTypeBlock() and writeTypeBlock() must handle
 * the same fields in the same order. The accessors further down look into the block and give a
 * neutral value when the device has another kind.
 */
#include "output/remote_device.h"

#include <algorithm>

#include <QtCore/QtEndian>

#include "device_types/device_model.h"
#include "stream/stream_containers.h"
#include "output/sanitise_object_name.h"

namespace remote_device_detail {

// The codes are listed singly because w (119) lies apart from e, f and g (101 to 103).
bool isIoUnit(uint8_t code)
{
    return code == RemoteDevice::Kuv80 || code == RemoteDevice::Kuv44 || code == RemoteDevice::Kuv08
        || code == RemoteDevice::Kuv84;
}

// The I/O units with inputs also keep two words and a flag for them.
bool hasInputExtras(uint8_t code)
{
    return code == RemoteDevice::Kuv80 || code == RemoteDevice::Kuv44 || code == RemoteDevice::Kuv84;
}

bool isStationLink(uint8_t code)
{
    return code >= RemoteDevice::Vgw5 && code <= RemoteDevice::Vgwa;
}

// The range ends at v (118); the next code, 119, is an I/O unit.
bool isTouchStation(uint8_t code)
{
    return code >= RemoteDevice::Sdw && code <= RemoteDevice::Sdw8;
}

bool isNode(uint8_t code)
{
    return code == RemoteDevice::Wyk20 || code == RemoteDevice::Wyk10 || code == RemoteDevice::KuvG4;
}

// Counts come from the model table, never from the stream, so the reader and the writer
// agree even when a caller resized a list.
template <typename T>
T elementOrDefault(const std::vector<T>& list, std::size_t index, const T& fallback)
{
    return index < list.size() ? list[index] : fallback;
}

} // namespace remote_device_detail

// The serial number map starts empty here, whereas read() makes sure of a project entry;
// serialNumber() returns an empty string in both cases.
RemoteDevice::RemoteDevice(RDKey key) : m_key(key), m_block(defaultBlock(key.typeCode())) {}

// The list lengths set here also decide how many elements readTypeBlock() takes from the stream,
// so changing a count changes the stream layout for that type.
RemoteDevice::TypeBlock RemoteDevice::defaultBlock(uint8_t typeCode)
{
    using namespace remote_device_detail;
    if (isIoUnit(typeCode)) {
        IoBlock block;
        block.inputs.assign(std::size_t(deviceModelInputCount(typeCode)), GpioInputConfig());
        block.outputs.assign(std::size_t(deviceModelOutputCount(typeCode)), 1);
        return block;
    }
    if (typeCode == Gvn || typeCode == Gvj) {
        PanelBlock block;
        block.buttons.assign(typeCode == Gvn ? 8 : 16, PanelButton());
        return block;
    }
    if (typeCode == KuvA)
        return AudioBlock();
    if (typeCode == KuvD || typeCode == KuvD4) {
        DaliGatewayBlock block;
        // For gateway codes this function's result serves as the slot count: 1 for j, 4 for s.
        block.daliInterfaceIds.assign(std::size_t(remoteDeviceKindFromLetter(typeCode)), NONE);
        return block;
    }
    if (isNode(typeCode))
        return NodeBlock();
    if (isStationLink(typeCode))
        return StationLinkBlock();
    if (isTouchStation(typeCode))
        return TouchStationBlock();
    // Codes without settings, such as l (108) or the unset 255, get the empty alternative, for
    // which nothing is streamed.
    return std::monostate();
}

void RemoteDevice::setName(const QString& name)
{
    m_name = sanitiseObjectName(name);
}

// ---------------------------------------------------------------------------------------
// Streams

void RemoteDevice::read(InStream& in)
{
    const uint16_t version = in.version();
    // The key comes first because its type code selects the block read at the end.
    Archive::readFramed(in, m_key);
    QString name;
    if (version >= 300)
        in >> name;
    // Going through setName() cleans names from the stream as well; before version 300 there is
    // none and the name becomes empty.
    setName(name);
    quint32 controllerId = 0;
    in >> controllerId;
    // The id travels as unsigned, so -1 (no controller) is stored as 0xFFFFFFFF and turns back
    // into -1 here.
    m_controllerId = int32_t(controllerId);

    m_serialNumbers.clear();
    if (version >= 138) {
        in >> m_serialNumbers;
    } else {
        // Before version 138 a device had a single serial number, which becomes the project's own
        // entry.
        QString serial;
        in >> serial;
        m_serialNumbers[PROJECT_REPLICATION] = serial;
    }
    // Adds an empty project entry if the stream had none; an existing one is left as it is.
    m_serialNumbers.try_emplace(PROJECT_REPLICATION);

    // Starting from fresh defaults drops the settings of an earlier read, gives the lists their
    // right length and leaves defaults in fields that an older stream does not hold.
    m_block = defaultBlock(m_key.typeCode());
    readTypeBlock(in);
}

void RemoteDevice::readTypeBlock(InStream& in)
{
    using namespace remote_device_detail;
    const uint16_t version = in.version();
    const uint8_t code = m_key.typeCode();

    if (auto* b = std::get_if<IoBlock>(&m_block)) {
        in >> b->portMode >> b->portSpeed >> b->portDataBits >> b->portStopBits >> b->portParity;
        for (GpioInputConfig& input : b->inputs)
            input.read(in);
        for (uint8_t& output : b->outputs) {
            in >> output;
            // Older streams carry two more bytes after each output. They must be consumed, or
            // every later field would be read from the wrong place.
            if (version < 751) {
                quint8 dropped1 = 0, dropped2 = 0;
                in >> dropped1 >> dropped2;
            }
        }
        if (hasInputExtras(code)) {
            b->auxWordA = 0;
            b->auxWordB = 0;
            if (version >= 104)
                in >> b->auxWordA >> b->auxWordB;
            // Older streams without this flag mean true, although a new block starts with false;
            // the same goes for auxFlagC and auxFlagD below.
            b->auxFlagA = true;
            if (version >= 93)
                in >> b->auxFlagA;
        }
        in >> b->auxFlagB;
        b->auxFlagC = true;
        b->auxFlagD = true;
        if (version >= 126)
            in >> b->auxFlagC >> b->auxFlagD;
    } else if (auto* b = std::get_if<PanelBlock>(&m_block)) {
        in >> b->panelByte >> b->panelWordA >> b->panelWordB;
        for (PanelButton& button : b->buttons)
            in >> button.buttonByteA >> button.buttonByteB;
    } else if (auto* b = std::get_if<AudioBlock>(&m_block)) {
        in >> b->audioMode;
        // Mode 2 stores audioByte1 ahead of audioByte, the reverse of mode 1. Bytes that the mode
        // does not store keep their defaults, so after reading mode 2 audioByte2 is 255 again.
        if (b->audioMode == 1)
            in >> b->audioByte >> b->audioByte1 >> b->audioByte2 >> b->audioByte3 >> b->audioByte4;
        else if (b->audioMode == 2)
            in >> b->audioByte1 >> b->audioByte;
        in >> b->audioByte5;
    } else if (auto* b = std::get_if<DaliGatewayBlock>(&m_block)) {
        for (uint32_t& slot : b->daliInterfaceIds)
            in >> slot;
    } else if (auto* b = std::get_if<NodeBlock>(&m_block)) {
        if (version >= 269)
            in >> b->nodeByteA >> b->nodeByteB;
        if (version >= 394) {
            quint8 hold = 0;
            in >> hold;
            b->holdLastLook = hold != 0;
        }
    } else if (auto* b = std::get_if<StationLinkBlock>(&m_block)) {
        in >> b->stationId;
    } else if (auto* b = std::get_if<TouchStationBlock>(&m_block)) {
        quint32 inactiveTimeout = 0, offTimeout = 0;
        in >> b->ipAddress >> b->display.normalBrightness >> b->display.inactiveBrightness >> inactiveTimeout
            >> offTimeout >> b->display.displayFlagA >> b->display.displayFlagB;
        b->display.inactiveTimeout = int32_t(inactiveTimeout);
        b->display.offTimeout = int32_t(offTimeout);
    }
}

void RemoteDevice::write(OutStream& out) const
{
    Archive::writeFramed(out, m_key);
    out << m_name << quint32(m_controllerId);
    out << m_serialNumbers;
    writeTypeBlock(out);
}

// Writes the newest layout only, with no version branches. A new field needs a version check in
// readTypeBlock() so that older streams still read.
void RemoteDevice::writeTypeBlock(OutStream& out) const
{
    using namespace remote_device_detail;
    const uint8_t code = m_key.typeCode();

    if (const auto* b = std::get_if<IoBlock>(&m_block)) {
        out << b->portMode << b->portSpeed << b->portDataBits << b->portStopBits << b->portParity;
        // The loop runs to the model's count, not the list's size: a shortened list is filled up
        // with defaults and surplus elements are not written.
        for (int i = 0; i < deviceModelInputCount(code); ++i)
            elementOrDefault(b->inputs, std::size_t(i), GpioInputConfig()).write(out);
        for (int i = 0; i < deviceModelOutputCount(code); ++i)
            out << elementOrDefault(b->outputs, std::size_t(i), uint8_t(1));
        if (hasInputExtras(code))
            out << b->auxWordA << b->auxWordB << b->auxFlagA;
        out << b->auxFlagB << b->auxFlagC << b->auxFlagD;
    } else if (const auto* b = std::get_if<PanelBlock>(&m_block)) {
        out << b->panelByte << b->panelWordA << b->panelWordB;
        // Must give the same counts as defaultBlock(), which sizes the list for reading.
        const int buttonCount = code == Gvn ? 8 : 16;
        for (int i = 0; i < buttonCount; ++i) {
            const PanelButton button = elementOrDefault(b->buttons, std::size_t(i), PanelButton());
            out << button.buttonByteA << button.buttonByteB;
        }
    } else if (const auto* b = std::get_if<AudioBlock>(&m_block)) {
        out << b->audioMode;
        if (b->audioMode == 1)
            out << b->audioByte << b->audioByte1 << b->audioByte2 << b->audioByte3 << b->audioByte4;
        else if (b->audioMode == 2)
            out << b->audioByte1 << b->audioByte;
        out << b->audioByte5;
    } else if (const auto* b = std::get_if<DaliGatewayBlock>(&m_block)) {
        for (int i = 0; i < remoteDeviceKindFromLetter(code); ++i)
            out << elementOrDefault(b->daliInterfaceIds, std::size_t(i), NONE);
    } else if (const auto* b = std::get_if<NodeBlock>(&m_block)) {
        out << b->nodeByteA << b->nodeByteB << quint8(b->holdLastLook ? 1 : 0);
    } else if (const auto* b = std::get_if<StationLinkBlock>(&m_block)) {
        out << b->stationId;
    } else if (const auto* b = std::get_if<TouchStationBlock>(&m_block)) {
        out << b->ipAddress << b->display.normalBrightness << b->display.inactiveBrightness
            << quint32(b->display.inactiveTimeout) << quint32(b->display.offTimeout) << b->display.displayFlagA
            << b->display.displayFlagB;
    }
}

// ---------------------------------------------------------------------------------------
// Serial numbers

QString RemoteDevice::serialNumber(uint32_t replicationId) const
{
    const auto it = m_serialNumbers.find(replicationId);
    // A replication without an entry and one with an empty serial number look the same to the
    // caller.
    return it == m_serialNumbers.end() ? QString() : it->second;
}

void RemoteDevice::setSerialNumber(const QString& serial, uint32_t replicationId)
{
    m_serialNumbers[replicationId] = serial;
}

// Emptying instead of erasing keeps the project entry in the map, as read() does.
void RemoteDevice::clearSerialNumber(uint32_t replicationId)
{
    if (replicationId == PROJECT_REPLICATION)
        m_serialNumbers[PROJECT_REPLICATION].clear();
    else
        m_serialNumbers.erase(replicationId);
}

// ---------------------------------------------------------------------------------------
// Type rules

uint8_t RemoteDevice::typeLimit(uint8_t typeCode)
{
    if ((typeCode >= Kuv80 && typeCode <= Wyk10) || typeCode == Kuv84)
        return 15;
    if (typeCode == KuvG4 || typeCode == KuvD4)
        return 4;
    return 0;
}

// A numbered unit is found by its key up to the type's limit and by serial number above it: e with
// number 15 gives false, 16 gives true, and for r the change lies between 4 and 5. Stations give
// true whatever their number.
bool RemoteDevice::identifiedBySerial() const
{
    const uint8_t code = typeCode();
    if (isStation())
        return true;
    // The range covers all the type codes, 101 to 119; the line below it serves codes outside,
    // such as 255, where any number but 0 gives true.
    if (code >= Kuv80 && code <= Kuv84)
        return number() > typeLimit(code);
    return number() != 0;
}

bool RemoteDevice::isStation() const
{
    const uint8_t code = typeCode();
    return remote_device_detail::isStationLink(code) || remote_device_detail::isTouchStation(code);
}

// The limits are fixed by type and the block's list plays no part, so index 7 is an input of e
// even if a caller shortened the list.
bool RemoteDevice::hasInput(int index) const
{
    const uint8_t code = typeCode();
    if (index < 0)
        return false;
    if (code == Kuv80 || code == Kuv84)
        return index < 8;
    if (code == Kuv44)
        return index < 4;
    return false;
}

uint32_t RemoteDevice::slotValue(int index) const
{
    const auto* b = std::get_if<DaliGatewayBlock>(&m_block);
    if (!b || index < 0 || index >= remoteDeviceKindFromLetter(typeCode()))
        return NONE;
    return remote_device_detail::elementOrDefault(b->daliInterfaceIds, std::size_t(index), NONE);
}

void RemoteDevice::setSlotValue(int index, uint32_t value)
{
    auto* b = std::get_if<DaliGatewayBlock>(&m_block);
    const int slotCount = remoteDeviceKindFromLetter(typeCode());
    if (!b || index < 0 || index >= slotCount)
        return;
    // A list that a caller shortened is brought back to full length first, with NONE in the new
    // slots, so the write below stays in range.
    if (b->daliInterfaceIds.size() < std::size_t(slotCount))
        b->daliInterfaceIds.resize(std::size_t(slotCount), NONE);
    b->daliInterfaceIds[std::size_t(index)] = value;
}

// Since empty slots hold NONE, passing NONE asks whether a gateway has a free slot.
bool RemoteDevice::slotMatches(uint32_t value) const
{
    const int slotCount = remoteDeviceKindFromLetter(typeCode());
    for (int i = 0; i < slotCount; ++i) {
        if (slotValue(i) == value)
            return true;
    }
    return false;
}

uint32_t RemoteDevice::primaryValue() const
{
    const auto* b = std::get_if<StationLinkBlock>(&m_block);
    return b ? b->stationId : NONE;
}

void RemoteDevice::setPrimaryValue(uint32_t value)
{
    if (auto* b = std::get_if<StationLinkBlock>(&m_block))
        b->stationId = value;
}

uint8_t RemoteDevice::audioModeByte() const
{
    const auto* b = std::get_if<AudioBlock>(&m_block);
    return b ? b->audioByte : 0;
}

uint8_t RemoteDevice::kindISlot() const
{
    const auto* b = std::get_if<AudioBlock>(&m_block);
    // In other modes audioByte1 may still hold a value, but it is not streamed and does not count
    // as a bus.
    return b && (b->audioMode == 1 || b->audioMode == 2) ? b->audioByte1 : 0;
}

uint32_t RemoteDevice::ipAddress() const
{
    const auto* b = std::get_if<TouchStationBlock>(&m_block);
    // Reverses the four bytes: a stored 0x0500000A becomes 0x0A000005, which is 10.0.0.5. NONE is
    // the same in either order, so an unset address stays NONE.
    return b ? qbswap(b->ipAddress) : NONE;
}

bool RemoteDevice::ipAddressIsSet() const
{
    const auto* b = std::get_if<TouchStationBlock>(&m_block);
    return b && b->ipAddress != NONE;
}
