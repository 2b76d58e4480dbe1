#include "interface/interface_configuration.h"

#include <atomic>

#include "device_types/device_model.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/stream_containers.h"

namespace {

// The touch panel whose screen a new configuration assumes.
constexpr uint32_t kDefaultInterfaceDeviceCode = 116;

std::atomic<int32_t> nextInterfaceConfigurationInstance{0};

} // namespace

InterfaceConfigurationHeader::InterfaceConfigurationHeader()
{
    const QSize size = stationScreenSize(kDefaultInterfaceDeviceCode);
    width = uint16_t(size.width());
    height = uint16_t(size.height());
}

void InterfaceConfigurationHeader::read(InStream& in)
{
    quint8 storedOrientation = 0;
    in >> name >> storedOrientation;
    orientation = storedOrientation;
    if (in.version() >= 373)
        in >> width >> height;
    screenSize = orientation == AS_STORED ? QSize(width, height) : QSize(height, width);

    fonts.clear();
    if (in.version() >= 120) {
        // A slot and a font each.
        const quint8 count = in.readCount<quint8>(1 + 4);
        for (quint8 i = 0; i < count; ++i) {
            quint8 slot = 0;
            quint32 fontId = 0;
            in >> slot >> fontId;
            // A slot listed twice keeps its first font.
            fonts.emplace(slot, fontId);
        }
    } else if (in.version() >= 102) {
        quint32 fontId = 0;
        in >> fontId;
        if (fontId != Archive::INVALID_OBJECT)
            fonts.emplace(uint8_t(0), fontId);
    } else {
        QString droppedFontName;
        in >> droppedFontName;
    }
}

void InterfaceConfigurationHeader::write(OutStream& out) const
{
    out << name << quint8(orientation) << width << height << quint8(fonts.size());
    for (const auto& [slot, fontId] : fonts)
        out << slot << fontId;
}

InterfaceConfiguration::InterfaceConfiguration() : m_instance(nextInterfaceConfigurationInstance++) {}

void InterfaceConfiguration::read(InStream& in)
{
    Archive::readFramed(in, header);
    in >> number >> value84 >> pages >> pageSwitchers >> value160;
    if (in.version() < 24) {
        quint16 count = in.readCount<quint16>(1 + 4 + 1);
        for (quint16 i = 0; i < count; ++i) {
            quint8 a = 0;
            quint32 b = 0;
            quint8 c = 0;
            in >> a >> b >> c;
        }
    }
    quint8 storedStyle = 0;
    in >> text >> storedStyle >> value156;
    style = storedStyle;
    if (in.version() >= 30)
        in >> flag;
}

void InterfaceConfiguration::write(OutStream& out) const
{
    Archive::writeFramed(out, header);
    out << number << value84 << pages << pageSwitchers << value160 << text << quint8(style) << value156 << flag;
}

uint32_t InterfaceConfiguration::fontId(uint8_t slot) const
{
    const auto found = header.fonts.find(slot);
    return found == header.fonts.end() ? Archive::INVALID_OBJECT : found->second;
}

void InterfaceConfiguration::setFontId(uint8_t slot, uint32_t fontId)
{
    if (fontId == Archive::INVALID_OBJECT)
        header.fonts.erase(slot);
    else
        header.fonts.emplace(slot, fontId);
}

void InterfaceConfiguration::removePageSwitcher(uint32_t id)
{
    pageSwitchers.erase(id);
}
