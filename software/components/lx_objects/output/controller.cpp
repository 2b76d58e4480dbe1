/*
 * Loads, saves and edits a controller whose settings depend on its kind. The settings sit in a
 * variant block: reading picks the block from the kind, writing picks the layout from the block
 * held, and setKind replaces the block while carrying over the values that both kinds share.
 * Accessors look into the block and fall back to a neutral value, or do nothing, when it lacks the
 * field. Data that old streams kept inside the controller but that has no field here is gathered
 * in a legacy record, filed under the object's id for the project upgrade.
 */
#include "output/controller.h"

#include <limits>

#include <QtCore/QCoreApplication>

#include "archive/legacy_streamed_data.h"
#include "archive/typed_access.h"
#include "device_types/device_model.h"
#include "output/controller_legacy_records.h"
#include "output/stream_context.h"
#include "stream/stream_containers.h"
#include "stream/stream_errors.h"

namespace controller_detail {

// The kinds whose units keep VLAN tags, GPIO settings and the aux quad.
bool isNetworkedIoKind(uint8_t kind)
{
    return kind == Controller::Hvs || kind == Controller::Kxr || kind == Controller::Vgk || kind == Controller::Kdmx3;
}

bool isVideoKind(uint8_t kind)
{
    // Both kinds use Kind4Or5Block, so setKind keeps the block when switching between them.
    return kind == Controller::Zmv || kind == Controller::ZmvPlus;
}

bool isVgkFamily(uint8_t kind)
{
    // Both kinds use Kind7Or10Block, which setKind likewise keeps within the pair.
    return kind == Controller::Vgk || kind == Controller::Kdmx3;
}

bool isStationKind(uint8_t kind)
{
    // These kinds have no block of their own. What their streams hold goes to the legacy record,
    // and m_block stays empty.
    return kind == Controller::LegacyStation || kind == Controller::LegacyStation5
        || kind == Controller::LegacyStation8;
}

// A 32-bit word that some old layouts kept after the alternate address.
bool hasDroppedAddressWord(uint16_t version)
{
    // The word comes and goes with the version: 111 and 122 have it, 115 and 125 do not.
    return version < 112 || (version >= 120 && version <= 124);
}

DmxRefreshRate readRefreshRate(InStream& in)
{
    quint8 rate = 0;
    in >> rate;
    return DmxRefreshRate(rate);
}

// Bytes that hold an int32 field on the stream.
int32_t readWidenedByte(InStream& in)
{
    // Values come back as 0 to 255, never negative. The writer narrows the same fields to quint8,
    // so the widths agree.
    quint8 value = 0;
    in >> value;
    return value;
}

void skipWord32(InStream& in)
{
    // The word must still be consumed, or the fields after it would be read from the wrong place.
    quint32 dropped = 0;
    in >> dropped;
}

EdmxPassThroughBus legacyBus(uint8_t receiveMode, uint16_t receiveUniverse, uint16_t busWord)
{
    EdmxPassThroughBus bus;
    bus.setReceiveMode(receiveMode);
    bus.setReceiveUniverse(receiveUniverse);
    bus.setBusWord(busWord);
    return bus;
}

// What a change of kind takes over from the old block.
struct CarriedValues
{
    // These defaults stand for whatever the old block has no field for, so a new block can be
    // filled without asking where a value came from.
    bool useAlternateIp = false;
    uint32_t alternateIpAddress = 0;
    uint32_t alternateSubnetMask = 0;
    Controller::SourcePair source{0, Controller::NO_SOURCE_INDEX};
    Controller::AuxQuad aux;
    bool videoOutputEnabled = false;
    uint16_t videoOutputWidth = 1920;
    uint16_t videoOutputHeight = 1080;
};

CarriedValues carriedFrom(const Controller::KindBlock& block)
{
    CarriedValues carried;
    // An empty block and a Kind4Or5Block match no branch here, so a change away from them starts
    // from the defaults.
    if (const auto* b = std::get_if<Controller::Kind1Block>(&block)) {
        carried.useAlternateIp = b->useAlternateIp;
        carried.alternateIpAddress = b->alternateIpAddress;
        carried.alternateSubnetMask = b->alternateSubnetMask;
        carried.aux = b->aux;
        carried.source = b->source;
    } else if (const auto* b = std::get_if<Controller::Kind3Block>(&block)) {
        carried.useAlternateIp = b->useAlternateIp;
        carried.alternateIpAddress = b->alternateIpAddress;
        carried.alternateSubnetMask = b->alternateSubnetMask;
        carried.aux = b->aux;
        carried.source = b->source;
    } else if (const auto* b = std::get_if<Controller::Kind7Or10Block>(&block)) {
        // This block has no source, so the carried one keeps NO_SOURCE_INDEX.
        carried.useAlternateIp = b->useAlternateIp;
        carried.alternateIpAddress = b->alternateIpAddress;
        carried.alternateSubnetMask = b->alternateSubnetMask;
        carried.aux = b->aux;
    } else if (const auto* b = std::get_if<Controller::Kind2Block>(&block)) {
        // This block stores the opposite flag, so it is inverted here. The addresses are taken
        // only when in use; otherwise both stay 0.
        carried.useAlternateIp = !b->alternateIpUnused;
        if (carried.useAlternateIp) {
            carried.alternateIpAddress = b->alternateIpAddress;
            carried.alternateSubnetMask = b->alternateSubnetMask;
        }
        carried.source = b->source;
        carried.videoOutputEnabled = b->videoOutputEnabled;
        carried.videoOutputWidth = b->videoOutputWidth;
        carried.videoOutputHeight = b->videoOutputHeight;
    }
    return carried;
}

} // namespace controller_detail

void ControllerSerial::read(InStream& in)
{
    in >> serialNumber >> vlanTag;
}

void ControllerSerial::write(OutStream& out) const
{
    out << serialNumber << vlanTag;
}

// The bit vector gets its full length at once, with no bus owned.
Controller::Controller() : m_edmxBuses(EDMX_BUS_BITS) {}

// ---------------------------------------------------------------------------------------
// Reading

void Controller::read(InStream& in)
{
    // What old layouts carried beyond the controller's own fields goes to the load's
    // collector for the upgrade; without a collector it is read and dropped.
    ControllerLegacyRecords legacy;
    // The inner overload does the parsing and fills the record; this one only decides where the
    // record goes.
    read(in, legacy);
    if (legacy.isEmpty())
        return;
    // The id names the object being loaded, so the upgrade can match the record to its controller.
    // A record already filed under that id is replaced.
    if (const auto collector = LegacyStreamedData::fromStream(in))
        collector->section<ControllerLegacySection>().records[objectIdBeingRead(in)] = std::move(legacy);
}

void Controller::read(InStream& in, ControllerLegacyRecords& legacy)
{
    using namespace controller_detail;
    const uint16_t version = in.version();
    // The caller's record is emptied first, so values from an earlier read can't mix with this
    // one.
    legacy = ControllerLegacyRecords();

    in >> m_kind >> m_patchCapacity;
    // The word is consumed for every kind in this version range, but kept only for station kinds.
    if (version >= 135 && version <= 617) {
        quint32 value = 0;
        in >> value;
        if (isStationKind(m_kind)) {
            legacy.station.emplace();
            legacy.station->leadingValue = value;
        }
    }

    m_id = UserObjectId::readVersioned(in, UserObjectId::LegacyForm::Number16ThenName);

    m_serialNumbers.clear();
    // Serial numbers have had three layouts: a single string, a map of strings by replication id,
    // and the present map whose entries also hold a VLAN tag. The first two are lifted into the
    // third with tag 0, which readVlanTagOfOldStreams may fill in later.
    if (version < 138) {
        QString serial;
        in >> serial;
        m_serialNumbers[PROJECT_REPLICATION] = ControllerSerial(serial, 0);
    } else if (version <= 185) {
        std::map<quint32, QString> serials;
        in >> serials;
        for (const auto& [replicationId, serial] : serials)
            m_serialNumbers[replicationId] = ControllerSerial(serial, 0);
    } else {
        in >> m_serialNumbers;
    }
    // The project replication must have an entry even if the stored map lacks one; an entry
    // already read is left as it is.
    m_serialNumbers.try_emplace(PROJECT_REPLICATION);

    // The start value, used before version 81, already contains bit 0x100.
    m_flags = 386;
    if (version >= 81)
        in >> m_flags;
    // Eight set bits in an old stream are widened to sixteen. This must precede the next step,
    // which would turn 255 into 511 and hide the match. Other values just gain the bit: 5 becomes
    // 261.
    if (version < 694 && m_flags == 255)
        m_flags = 0xFFFF;
    if (version < 714)
        m_flags |= 0x100;

    in >> m_serialBaudRate >> m_serialDataBits >> m_serialStopBits;
    m_serialParity = readWidenedByte(in);
    in >> m_auxValue;
    // The inputs are in the stream for every kind, with no count ahead of them, so the array
    // length is part of the format.
    for (GpioInputConfig& input : m_gpioInputs)
        input.read(in);

    // Emptied first, since station kinds and unknown kinds assign no block below.
    m_block = std::monostate();
    // The block has no tag or length of its own, so m_kind alone decides how many bytes are
    // consumed. A kind that writes a block therefore needs a case here that reads the same fields.
    switch (m_kind) {
    case Hvs:
        readKind1Block(in, legacy);
        break;
    case HvsX:
        readKind2Block(in);
        break;
    case Kxr:
        readKind3Block(in, legacy);
        break;
    case Zmv:
    case ZmvPlus:
        readKind4Or5Block(in, legacy);
        break;
    case Vgk:
    case Kdmx3:
        readKind7Or10Block(in);
        break;
    case LegacyStation:
    case LegacyStation5:
    case LegacyStation8:
        readStationRecord(in, legacy);
        break;
    default:
        break;
    }

    // Streams before 700 leave the bits clear. Their buses are either inside the kind blocks,
    // before 691, or in the map read next.
    m_edmxBuses = bitvector(EDMX_BUS_BITS);
    if (version >= 691 && version <= 699) {
        // Buses that briefly lived inside the controller; the project upgrade rebuilds them.
        std::map<qint32, EdmxPassThroughBus> droppedBuses;
        in >> droppedBuses;
        // Versions 691 to 696 have one more word after the map.
        if (version < 697) {
            quint16 droppedWord = 0;
            in >> droppedWord;
        }
    } else if (version >= 700) {
        in >> m_edmxBuses;
    }

    in >> m_artNetBroadcastDisabled;
    // Each setting is given its default before its version test, so an object that is read again
    // doesn't keep the old value.
    m_artPollDisabled = false;
    if (version >= 257)
        in >> m_artPollDisabled;
    m_artSyncEnabled = false;
    m_kinetSyncEnabled = false;
    if (version >= 78)
        in >> m_artSyncEnabled >> m_kinetSyncEnabled;
    m_outputWord = 0;
    if (version >= 302)
        in >> m_outputWord;
}

void Controller::readVlanTagOfOldStreams(InStream& in)
{
    const uint16_t version = in.version();
    // From 186 the tag is part of the serial map, and before 153 there is none. The block readers
    // call this after the serial numbers are filled, because it changes the project entry in
    // place.
    if (version >= 153 && version <= 185) {
        quint16 tag = 0;
        in >> tag;
        m_serialNumbers[PROJECT_REPLICATION].vlanTag = tag;
    }
}

void Controller::readKind1Block(InStream& in, ControllerLegacyRecords& legacy)
{
    using namespace controller_detail;
    const uint16_t version = in.version();
    Kind1Block b;
    b.refreshRate = readRefreshRate(in);
    in >> b.unitByte;
    if (version >= 104)
        in >> b.aux.auxWordA >> b.aux.auxWordB;
    in >> b.aux.auxFlagA;
    // Set before the test because streams older than 126 have no such byte and count as true.
    b.aux.auxFlagB = true;
    if (version >= 126)
        in >> b.aux.auxFlagB;
    in >> b.useAlternateIp >> b.alternateIpAddress >> b.alternateSubnetMask;
    if (hasDroppedAddressWord(version))
        skipWord32(in);
    readVlanTagOfOldStreams(in);
    in >> b.secondDmxPortController;
    // Two buses were stored in the block, with one bus word that both share. They are filed as
    // buses 1 and 2 for the upgrade.
    if (version < 691) {
        quint8 mode1 = 0, mode2 = 0;
        quint16 universe1 = 0, universe2 = 0, busWord = 0;
        in >> mode1 >> universe1 >> mode2 >> universe2 >> busWord;
        legacy.edmxBuses[1] = legacyBus(mode1, universe1, busWord);
        legacy.edmxBuses[2] = legacyBus(mode2, universe2, busWord);
    }
    in >> b.source.sourceKind >> b.source.sourceIndex;
    b.modeValue = readWidenedByte(in);
    // Mode 3 of older streams is mode 4 now. A 3 from version 766 on is left alone, so the version
    // test is essential.
    if (version < 766 && b.modeValue == 3)
        b.modeValue = 4;
    // Without a stored flag it follows from the capacity, which read has taken from the stream
    // before the block: 512 gives true, 1024 gives false.
    if (version >= 713)
        in >> b.dmxMirrored;
    else
        b.dmxMirrored = m_patchCapacity == 512;
    m_block = b;
}

void Controller::readKind2Block(InStream& in)
{
    using namespace controller_detail;
    const uint16_t version = in.version();
    Kind2Block b;
    b.refreshRate = readRefreshRate(in);
    b.serial2Enabled = true;
    // Version 62 lacks this byte although 56 to 61 have it, so the exception can't be folded into
    // the range.
    if (version > 55 && version != 62)
        in >> b.serial2Enabled;
    in >> b.serial2BaudRate >> b.serial2DataBits >> b.serial2StopBits;
    b.serial2Parity = readWidenedByte(in);
    in >> b.alternateIpAddress >> b.alternateSubnetMask;
    if (hasDroppedAddressWord(version))
        skipWord32(in);
    in >> b.alternateIpUnused >> b.dviPixelMatrix >> b.videoOffsetX >> b.videoOffsetY >> b.videoScale;
    if (version >= 134)
        in >> b.videoByte;
    in >> b.source.sourceKind >> b.source.sourceIndex;
    b.videoLevel = 100;
    if (version >= 192)
        in >> b.videoLevel;
    // Size defaults for streams before 69, which hold no video output fields.
    b.videoOutputWidth = 1920;
    b.videoOutputHeight = 1080;
    if (version >= 69)
        in >> b.videoOutputEnabled >> b.videoOutputWidth >> b.videoOutputHeight;
    if (version >= 483)
        in >> b.videoExtra1 >> b.videoExtra2 >> b.videoExtra3;
    m_block = b;
}

void Controller::readKind3Block(InStream& in, ControllerLegacyRecords& legacy)
{
    using namespace controller_detail;
    const uint16_t version = in.version();
    Kind3Block b;
    b.refreshRate = readRefreshRate(in);
    in >> b.useAlternateIp >> b.alternateIpAddress >> b.alternateSubnetMask;
    if (hasDroppedAddressWord(version))
        skipWord32(in);
    readVlanTagOfOldStreams(in);
    in >> b.source.sourceKind >> b.source.sourceIndex;
    // Streams this old store no bus, yet bus 1 is still recorded with fixed values, so the upgrade
    // finds an entry for each controller of this kind before 691.
    if (version < 10) {
        legacy.edmxBuses[1] = legacyBus(0, 0xFFFF, 0);
    } else if (version < 691) {
        quint8 mode = 0;
        quint16 universe = 0, busWord = 0;
        in >> mode >> universe >> busWord;
        legacy.edmxBuses[1] = legacyBus(mode, universe, busWord);
    }
    in >> b.display.normalBrightness >> b.display.inactiveBrightness >> b.display.inactiveTimeout
        >> b.display.offTimeout >> b.display.displayFlagA >> b.display.displayFlagB;
    in >> b.kind3Flag >> b.daliInterfaceId;
    if (version >= 104)
        in >> b.aux.auxWordA >> b.aux.auxWordB;
    in >> b.aux.auxFlagA;
    b.aux.auxFlagB = true;
    // The flag arrived at 129 here, but at 126 in the Hvs block; the two limits must not be
    // merged.
    if (version >= 129)
        in >> b.aux.auxFlagB;
    in >> b.kind3Id;
    m_block = b;
}

void Controller::readKind4Or5Block(InStream& in, ControllerLegacyRecords& legacy)
{
    using namespace controller_detail;
    const uint16_t version = in.version();
    Kind4Or5Block b;
    b.refreshRate = DmxRefreshRate::Normal;
    // Before version 66 the block has neither rate nor addresses. The address word that may follow
    // is tested separately, because it was present even then.
    if (version >= 66) {
        b.refreshRate = readRefreshRate(in);
        in >> b.alternateIpAddress >> b.alternateSubnetMask;
    }
    if (hasDroppedAddressWord(version))
        skipWord32(in);
    // With no address stored before 66, the alternate one has to count as unused.
    b.alternateIpUnused = true;
    if (version >= 66)
        in >> b.alternateIpUnused;
    b.videoScale = 1;
    if (version >= 124)
        in >> b.kind4or5Flag >> b.videoOffsetX >> b.videoOffsetY >> b.videoScale >> b.videoByte;
    // No source is the default before 66, when neither source field was stored.
    b.source.sourceIndex = NO_SOURCE_INDEX;
    if (version >= 66)
        in >> b.source.sourceKind >> b.source.sourceIndex;
    b.videoLevel = 100;
    if (version >= 192)
        in >> b.videoLevel;
    if (version >= 582)
        in >> b.plusByte1 >> b.plusByte2 >> b.plusByte3;
    in >> b.pixtureContainerId;
    m_block = b;

    // These records follow the block in the stream but go to the legacy record, not to the
    // controller. They must be consumed here even so, as the eDMX and Art-Net fields come right
    // after.
    if (version >= 62 && version <= 171) {
        // Old plan placements, one per view, keyed by a byte.
        in.openTag(StreamTag::Map);
        quint32 count = in.readCount(3);
        for (quint32 i = 0; i < count; ++i) {
            quint8 key = 0;
            in >> key;
            ControllerPlanTransform record;
            Archive::readFramed(in, record);
            // A repeated key replaces the whole earlier record, since each one is read into a
            // fresh object.
            legacy.planTransforms[key] = record;
        }
        in.closeTag(StreamTag::Map);
    }
}

void Controller::readKind7Or10Block(InStream& in)
{
    const uint16_t version = in.version();
    Kind7Or10Block b;
    b.refreshRate = controller_detail::readRefreshRate(in);
    // The mirror flag sits between the rate and the addresses, so its test can't move down beside
    // the later one.
    if (version >= 400)
        in >> b.dmxMirrored;
    in >> b.useAlternateIp >> b.alternateIpAddress >> b.alternateSubnetMask >> b.daliInterfaceId;
    if (version >= 366)
        in >> b.aux.auxWordA >> b.aux.auxWordB >> b.aux.auxFlagA >> b.aux.auxFlagB;
    m_block = b;
}

void Controller::readStationRecord(InStream& in, ControllerLegacyRecords& legacy)
{
    // For versions 135 to 617 read has already made the record and set its leading value. It is
    // reused here, as a new one would lose that value.
    ControllerStationRecord& record = legacy.station ? *legacy.station : legacy.station.emplace();
    in >> record.normalBrightness >> record.inactiveBrightness >> record.inactiveTimeout >> record.offTimeout
        >> record.byteA >> record.byteB >> record.trailingValue;
}

// ---------------------------------------------------------------------------------------
// Writing

void Controller::write(OutStream& out) const
{
    // The kind goes first because the reader needs it to choose the block. From here on the order
    // must equal the newest path through read; a field added on one side needs the other side and
    // a version test.
    out << m_kind << m_patchCapacity;
    writeFramedUserObjectId(out, m_id);
    out << m_serialNumbers;
    out << m_flags << m_serialBaudRate << m_serialDataBits << m_serialStopBits << quint8(m_serialParity)
        << m_auxValue;
    for (const GpioInputConfig& input : m_gpioInputs)
        input.write(out);
    writeKindBlock(out);
    out << m_edmxBuses;
    out << m_artNetBroadcastDisabled << m_artPollDisabled << m_artSyncEnabled << m_kinetSyncEnabled << m_outputWord;
}

// Chooses by the block held rather than by m_kind, so the fields always exist. Only the station
// case looks at the kind, and other kinds without a block write nothing, which is also what read
// expects of them.
void Controller::writeKindBlock(OutStream& out) const
{
    if (const auto* b = std::get_if<Kind1Block>(&m_block)) {
        out << quint8(b->refreshRate) << b->unitByte << b->aux.auxWordA << b->aux.auxWordB << b->aux.auxFlagA
            << b->aux.auxFlagB << b->useAlternateIp << b->alternateIpAddress << b->alternateSubnetMask
            << b->secondDmxPortController << b->source.sourceKind << b->source.sourceIndex << quint8(b->modeValue)
            << b->dmxMirrored;
    } else if (const auto* b = std::get_if<Kind2Block>(&m_block)) {
        // The parity is narrowed to one byte, as readWidenedByte expects.
        out << quint8(b->refreshRate) << b->serial2Enabled << b->serial2BaudRate << b->serial2DataBits
            << b->serial2StopBits << quint8(b->serial2Parity) << b->alternateIpAddress << b->alternateSubnetMask
            << b->alternateIpUnused << b->dviPixelMatrix << b->videoOffsetX << b->videoOffsetY << b->videoScale
            << b->videoByte << b->source.sourceKind << b->source.sourceIndex << b->videoLevel
            << b->videoOutputEnabled << b->videoOutputWidth << b->videoOutputHeight << b->videoExtra1
            << b->videoExtra2 << b->videoExtra3;
    } else if (const auto* b = std::get_if<Kind3Block>(&m_block)) {
        out << quint8(b->refreshRate) << b->useAlternateIp << b->alternateIpAddress << b->alternateSubnetMask
            << b->source.sourceKind << b->source.sourceIndex << b->display.normalBrightness
            << b->display.inactiveBrightness << b->display.inactiveTimeout << b->display.offTimeout
            << b->display.displayFlagA << b->display.displayFlagB << b->kind3Flag << b->daliInterfaceId
            << b->aux.auxWordA << b->aux.auxWordB << b->aux.auxFlagA << b->aux.auxFlagB << b->kind3Id;
    } else if (const auto* b = std::get_if<Kind4Or5Block>(&m_block)) {
        out << quint8(b->refreshRate) << b->alternateIpAddress << b->alternateSubnetMask << b->alternateIpUnused
            << b->kind4or5Flag << b->videoOffsetX << b->videoOffsetY << b->videoScale << b->videoByte
            << b->source.sourceKind << b->source.sourceIndex << b->videoLevel << b->plusByte1 << b->plusByte2
            << b->plusByte3 << b->pixtureContainerId;
    } else if (const auto* b = std::get_if<Kind7Or10Block>(&m_block)) {
        out << quint8(b->refreshRate) << b->dmxMirrored << b->useAlternateIp << b->alternateIpAddress
            << b->alternateSubnetMask << b->daliInterfaceId << b->aux.auxWordA << b->aux.auxWordB << b->aux.auxFlagA
            << b->aux.auxFlagB;
    } else if (controller_detail::isStationKind(m_kind)) {
        // Readers of every version expect the old station record after these kinds, so a
        // controller that still has one writes a default record rather than nothing, which
        // would leave the rest of the stream unreadable.
        const DisplaySettings display;
        out << display.normalBrightness << display.inactiveBrightness << quint32(display.inactiveTimeout)
            << quint32(display.offTimeout) << display.displayFlagA << display.displayFlagB << quint32(NONE);
    }
}

// ---------------------------------------------------------------------------------------
// Kind and identity

void Controller::setKind(uint8_t kind)
{
    using namespace controller_detail;
    // Setting the same kind again must not reset the block to defaults.
    if (kind == m_kind)
        return;
    const uint8_t oldKind = m_kind;
    // Taken before the switch below, which overwrites the block these values come from.
    const CarriedValues carried = carriedFrom(m_block);
    m_kind = kind;

    // GPIO settings survive a change between networked kinds. Going from Hvs to Zmv leaves them in
    // place too, and they are cleared on the next change, because the old kind is then Zmv.
    if (!isNetworkedIoKind(oldKind))
        m_gpioInputs.fill(GpioInputConfig());

    // Used for blocks that store alternateIpUnused: they get address 0 when the alternate one is
    // off. The other blocks take the address along with its flag, so it is kept even while
    // switched off.
    const uint32_t carriedAddress = carried.useAlternateIp ? carried.alternateIpAddress : 0;
    const uint32_t carriedMask = carried.useAlternateIp ? carried.alternateSubnetMask : 0;

    switch (kind) {
    case Hvs: {
        Kind1Block b;
        b.refreshRate = DmxRefreshRate::Normal;
        b.modeValue = 1;
        b.aux = carried.aux;
        b.useAlternateIp = carried.useAlternateIp;
        b.alternateIpAddress = carried.alternateIpAddress;
        b.alternateSubnetMask = carried.alternateSubnetMask;
        b.source = carried.source;
        b.secondDmxPortController = NONE;
        m_block = b;
        // Each of these kinds starts with its own capacity, whatever was set before.
        m_patchCapacity = 1024;
        break;
    }
    case HvsX: {
        Kind2Block b;
        b.refreshRate = DmxRefreshRate::Normal;
        b.serial2BaudRate = 38400;
        b.serial2DataBits = 8;
        b.serial2StopBits = 1;
        b.alternateIpAddress = carriedAddress;
        b.alternateSubnetMask = carriedMask;
        b.alternateIpUnused = !carried.useAlternateIp;
        b.dviPixelMatrix = NONE;
        b.videoScale = 1;
        b.source = carried.source;
        b.videoLevel = 100;
        b.videoOutputEnabled = carried.videoOutputEnabled;
        b.videoOutputWidth = carried.videoOutputWidth;
        b.videoOutputHeight = carried.videoOutputHeight;
        m_block = b;
        m_patchCapacity = 10240;
        break;
    }
    case Kxr: {
        Kind3Block b;
        b.refreshRate = DmxRefreshRate::Normal;
        b.useAlternateIp = carried.useAlternateIp;
        b.alternateIpAddress = carried.alternateIpAddress;
        b.alternateSubnetMask = carried.alternateSubnetMask;
        // The touch-panel controller cannot take a source of kind 1.
        if (carried.source.sourceKind == 1)
            b.source = SourcePair{0, NO_SOURCE_INDEX};
        else
            b.source = carried.source;
        b.daliInterfaceId = NONE;
        b.display = DisplaySettings();
        b.aux = carried.aux;
        b.kind3Id = NONE;
        m_block = b;
        m_patchCapacity = 512;
        break;
    }
    case Zmv:
    case ZmvPlus: {
        // Between the two video kinds the block stays, with its container and offsets. Neither
        // case touches the patch capacity.
        if (!isVideoKind(oldKind)) {
            Kind4Or5Block b;
            b.refreshRate = DmxRefreshRate::Normal;
            b.alternateIpAddress = carriedAddress;
            b.alternateSubnetMask = carriedMask;
            b.alternateIpUnused = !carried.useAlternateIp;
            b.videoScale = 1;
            b.source = carried.source;
            b.videoLevel = 100;
            b.pixtureContainerId = NONE;
            m_block = b;
        }
        // The extra bytes are kept only when coming from Zmv. Going from ZmvPlus to Zmv zeroes
        // them in the kept block. std::get would throw on another block type, but here the block
        // was either just made or already in use by ZmvPlus.
        if (oldKind != Zmv) {
            auto& b = std::get<Kind4Or5Block>(m_block);
            b.plusByte1 = b.plusByte2 = b.plusByte3 = 0;
        }
        break;
    }
    case Vgk:
    case Kdmx3: {
        // Within the pair the block and the capacity stay. A DALI interface set under Vgk is thus
        // still stored under Kdmx3, where daliInterface hides it, and shows again on the way back.
        if (!isVgkFamily(oldKind)) {
            Kind7Or10Block b;
            b.refreshRate = DmxRefreshRate::Normal;
            b.useAlternateIp = carried.useAlternateIp;
            b.alternateIpAddress = carried.alternateIpAddress;
            b.alternateSubnetMask = carried.alternateSubnetMask;
            b.daliInterfaceId = NONE;
            b.aux = carried.aux;
            m_block = b;
            m_patchCapacity = 512;
        }
        break;
    }
    default:
        // Kinds without a block lose the old settings, while the patch capacity remains.
        m_block = std::monostate();
        break;
    }

    // The tags are zeroed for each replication, not just hidden by vlanTag, so that a later change
    // back to a networked kind doesn't bring them up again.
    if (isNetworkedIoKind(oldKind) && !isNetworkedIoKind(kind)) {
        for (auto& [replicationId, serial] : m_serialNumbers)
            serial.vlanTag = 0;
    }
}

void Controller::setPatchCapacity(uint32_t capacity)
{
    m_patchCapacity = capacity;
    // At 512 a Hvs controller is switched to mirrored, even if the flag was off before. Going from
    // 1024 to 512 therefore makes dmxMirrored true until setDmxMirrored clears it.
    if (auto* b = std::get_if<Kind1Block>(&m_block); b && capacity == 512)
        b->dmxMirrored = true;
}

QString Controller::serialNumber(uint32_t replicationId) const
{
    const auto it = m_serialNumbers.find(replicationId);
    // An unknown replication gives an empty string and adds no entry, unlike the setter.
    return it == m_serialNumbers.end() ? QString() : it->second.serialNumber;
}

void Controller::setSerialNumber(const QString& serial, uint32_t replicationId)
{
    // Creates the entry when the replication has none; an existing entry keeps its VLAN tag.
    m_serialNumbers[replicationId].serialNumber = serial;
}

uint16_t Controller::vlanTag(uint32_t replicationId) const
{
    // Other kinds report 0 whatever the map holds, and setVlanTag ignores them.
    if (!controller_detail::isNetworkedIoKind(m_kind))
        return 0;
    const auto it = m_serialNumbers.find(replicationId);
    return it == m_serialNumbers.end() ? 0 : it->second.vlanTag;
}

void Controller::setVlanTag(uint16_t tag, uint32_t replicationId)
{
    if (controller_detail::isNetworkedIoKind(m_kind))
        m_serialNumbers[replicationId].vlanTag = tag;
}

// ---------------------------------------------------------------------------------------
// Kind-dependent settings

DmxRefreshRate Controller::dmxRefreshRate() const
{
    // The member test is made at compile time for each block type, so a new block with a
    // refreshRate takes part without a change here. An empty block gives NO_REFRESH_RATE.
    return std::visit(
        [](const auto& b) {
            if constexpr (requires { b.refreshRate; })
                return b.refreshRate;
            else
                return DmxRefreshRate(NO_REFRESH_RATE);
        },
        m_block);
}

void Controller::setDmxRefreshRate(DmxRefreshRate rate)
{
    // A block without the field ignores the call silently; the setters below work the same way.
    std::visit(
        [rate](auto& b) {
            if constexpr (requires { b.refreshRate; })
                b.refreshRate = rate;
        },
        m_block);
}

bool Controller::useAlternateIp() const
{
    return std::visit(
        [](const auto& b) {
            if constexpr (requires { b.useAlternateIp; })
                return b.useAlternateIp;
            else
                return false;
        },
        m_block);
}

void Controller::setUseAlternateIp(bool use)
{
    std::visit(
        [use](auto& b) {
            if constexpr (requires { b.useAlternateIp; })
                b.useAlternateIp = use;
        },
        m_block);
}

uint32_t Controller::alternateIpAddress() const
{
    // std::visit needs the same return type for each block type. The lambda names it because the
    // literal 0 of the fallback would otherwise make it int. The address is returned whether or
    // not it is in use.
    return std::visit(
        [](const auto& b) -> uint32_t {
            if constexpr (requires { b.alternateIpAddress; })
                return b.alternateIpAddress;
            else
                return 0;
        },
        m_block);
}

void Controller::setAlternateIpAddress(uint32_t address)
{
    std::visit(
        [address](auto& b) {
            if constexpr (requires { b.alternateIpAddress; })
                b.alternateIpAddress = address;
        },
        m_block);
}

uint32_t Controller::alternateSubnetMask() const
{
    return std::visit(
        [](const auto& b) -> uint32_t {
            if constexpr (requires { b.alternateSubnetMask; })
                return b.alternateSubnetMask;
            else
                return 0;
        },
        m_block);
}

void Controller::setAlternateSubnetMask(uint32_t mask)
{
    std::visit(
        [mask](auto& b) {
            if constexpr (requires { b.alternateSubnetMask; })
                b.alternateSubnetMask = mask;
        },
        m_block);
}

bool Controller::dmxMirrored() const
{
    if (const auto* b = std::get_if<Kind7Or10Block>(&m_block))
        return b->dmxMirrored;
    // For Hvs the flag counts only at capacity 512. At other capacities it stays stored but reads
    // as false, while the Vgk and Kdmx3 block has no such condition.
    if (const auto* b = std::get_if<Kind1Block>(&m_block); b && m_patchCapacity == 512)
        return b->dmxMirrored;
    return false;
}

void Controller::setDmxMirrored(bool mirrored)
{
    // Takes the same conditions as the getter, so a value that would not be visible is not stored
    // either.
    if (auto* b = std::get_if<Kind7Or10Block>(&m_block))
        b->dmxMirrored = mirrored;
    else if (auto* b = std::get_if<Kind1Block>(&m_block); b && m_patchCapacity == 512)
        b->dmxMirrored = mirrored;
}

uint32_t Controller::daliInterface() const
{
    if (const auto* b = std::get_if<Kind3Block>(&m_block))
        return b->daliInterfaceId;
    // Kdmx3 shares this block but reports no DALI interface, hence the extra test of the kind.
    if (const auto* b = std::get_if<Kind7Or10Block>(&m_block); b && m_kind == Vgk)
        return b->daliInterfaceId;
    return NONE;
}

void Controller::setDaliInterface(uint32_t daliInterfaceId)
{
    if (auto* b = std::get_if<Kind3Block>(&m_block))
        b->daliInterfaceId = daliInterfaceId;
    else if (auto* b = std::get_if<Kind7Or10Block>(&m_block); b && m_kind == Vgk)
        b->daliInterfaceId = daliInterfaceId;
}

uint32_t Controller::secondDmxPortController() const
{
    // This getter and those that follow read a field found in one block type only, and answer NONE
    // or false for other kinds, so callers need not check the kind first.
    const auto* b = std::get_if<Kind1Block>(&m_block);
    return b ? b->secondDmxPortController : NONE;
}

uint32_t Controller::dviPixelMatrix() const
{
    const auto* b = std::get_if<Kind2Block>(&m_block);
    return b ? b->dviPixelMatrix : NONE;
}

uint32_t Controller::pixtureContainerId() const
{
    const auto* b = std::get_if<Kind4Or5Block>(&m_block);
    return b ? b->pixtureContainerId : NONE;
}

bool Controller::kind3Flag() const
{
    const auto* b = std::get_if<Kind3Block>(&m_block);
    return b ? b->kind3Flag : false;
}

uint32_t Controller::kind3Id() const
{
    const auto* b = std::get_if<Kind3Block>(&m_block);
    return b ? b->kind3Id : NONE;
}

bool Controller::kind3IdValid() const
{
    return kind3Id() != NONE;
}

bool Controller::kind4or5Flag() const
{
    const auto* b = std::get_if<Kind4Or5Block>(&m_block);
    return b ? b->kind4or5Flag : false;
}

// ---------------------------------------------------------------------------------------
// GPIO inputs and eDMX buses

int Controller::gpioInputCount() const
{
    // Only Vgk is limited to two. The stream still holds the full array for it, so this count must
    // not be used for reading or writing.
    return m_kind == Vgk ? 2 : GPIO_INPUT_COUNT;
}

void Controller::setGpioInputType(int index, uint8_t type)
{
    // An index out of range is ignored without notice; on Vgk that means anything but 0 and 1.
    if (index >= 0 && index < gpioInputCount())
        m_gpioInputs[std::size_t(index)].type = type;
}

void Controller::setGpioInputLowThreshold(int index, uint8_t threshold)
{
    if (index >= 0 && index < gpioInputCount())
        m_gpioInputs[std::size_t(index)].lowThreshold = threshold;
}

void Controller::setGpioInputHighThreshold(int index, uint8_t threshold)
{
    if (index >= 0 && index < gpioInputCount())
        m_gpioInputs[std::size_t(index)].highThreshold = threshold;
}

bool Controller::hasEdmxBus(uint32_t busId) const
{
    // The length is tested first because the vector comes from the stream, and test needs an index
    // inside it.
    return busId < m_edmxBuses.size() && m_edmxBuses.test(busId);
}

void Controller::setEdmxBus(uint32_t busId, bool owned)
{
    if (busId >= EDMX_BUS_BITS)
        return;
    // Brings a shorter vector to full length, so that set has a place for any id that passed the
    // check above.
    if (busId >= m_edmxBuses.size())
        m_edmxBuses.resize(EDMX_BUS_BITS);
    m_edmxBuses.set(busId, owned);
}

// ---------------------------------------------------------------------------------------
// Display name

QString Controller::displayName(Archive::ObjectId controllerId, bool withNumber, uint8_t brand, bool* nameWasEmpty,
                                Archive::DatabaseId databaseId)
{
    // The result pointer is optional. It is set to false before the early returns, so the caller
    // finds a defined value even when there is no controller.
    if (nameWasEmpty)
        *nameWasEmpty = false;
    if (controllerId == Archive::INVALID_OBJECT)
        return QString();
    const auto controller = Archive::getCurrent<Controller>(controllerId, databaseId);
    // An invalid or unknown id gives an empty text rather than the placeholder used for a
    // controller without a name.
    if (!controller)
        return QString();

    const UserObjectId& id = controller->id();
    QString text = id.name();
    if (text.isEmpty()) {
        // The placeholder already ends in the number, and withNumber puts it in front as well:
        // controller 7 without a name becomes "7: Controller 7".
        text = QCoreApplication::translate("Controller", "Controller") + QLatin1Char(' ')
            + QString::number(id.number());
        if (nameWasEmpty)
            *nameWasEmpty = true;
    }
    if (withNumber)
        text = QString::number(id.number()) + QStringLiteral(": ") + text;
    // Brand 6 gets no device type in brackets.
    if (brand != 6)
        text += QStringLiteral(" (") + deviceTypeDisplayName(controller->kind(), brand) + QLatin1Char(')');
    return text;
}

void ControllerPlanTransform::read(InStream& in)
{
    const uint16_t version = in.version();
    if (version >= 77)
        in >> text;
    in >> pointA >> size >> angle;
    if (version < 150) {
        // Whole turns then; a count whose degrees pass the int32 the record keeps is no
        // angle any writer stored, so the stream is damaged.
        constexpr int32_t mostTurns = std::numeric_limits<int32_t>::max() / 360;
        // Tested before multiplying, as signed overflow is undefined. The limit is 5965232 turns,
        // which give 2147483520 degrees; one turn more would not fit.
        if (angle > mostTurns || angle < -mostTurns)
            StreamError::raise(StreamError::ReadingFromFile);
        angle *= 360;
    }
    in >> pointB >> wordA >> wordB;
    // The values have no count in front, so the array length is fixed by the format.
    for (float& value : values)
        in >> value;
}

void ControllerPlanTransform::write(OutStream& out) const
{
    // Writes degrees and always includes the text, matching the newest path through read.
    out << text << pointA << size << angle << pointB << wordA << wordB;
    for (const float value : values)
        out << value;
}
