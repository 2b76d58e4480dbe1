#include "output/node_key.h"

#include <stdexcept>

#include "device_types/device_model.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "third_party_devices/pixel_controller_model_name.h"

namespace node_key_detail {

constexpr uint8_t OWN_MODEL_INDEX = 0;
constexpr uint8_t EXTERNAL_DEVICE_INDEX = 1;
constexpr uint16_t LAST_KNOWN_EXTERNAL_DEVICE = 5;

template <typename T>
int compareNumbers(T a, T b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace node_key_detail

bool NodeKey::isNull() const
{
    return !isValidForKind() && m_identifier.isEmpty();
}

bool NodeKey::isValidForKind() const
{
    if (const auto* model = std::get_if<0>(&m_type))
        return *model != NO_MODEL;
    return std::get<1>(m_type) != NO_EXTERNAL_DEVICE;
}

bool NodeKey::isSupportedModel() const
{
    if (const auto* model = std::get_if<0>(&m_type))
        return isControllerType(*model);
    if (const auto* deviceId = std::get_if<1>(&m_type))
        return *deviceId >= 1 && *deviceId <= node_key_detail::LAST_KNOWN_EXTERNAL_DEVICE;
    return false;
}

QString NodeKey::typeName(uint8_t brand, bool shortName) const
{
    if (const auto* model = std::get_if<0>(&m_type))
        return deviceTypeDisplayName(*model, brand, shortName);
    return pixelControllerModelName(std::get<1>(m_type), shortName);
}

QString NodeKey::displayText(uint8_t brand) const
{
    if (const auto* model = std::get_if<0>(&m_type))
        return deviceDisplayName(m_identifier, *model, brand);
    return pixelControllerModelName(std::get<1>(m_type), false) + QStringLiteral(" (") + m_identifier + QLatin1Char(')');
}

void NodeKey::read(InStream& in)
{
    using namespace node_key_detail;
    quint8 index = OWN_MODEL_INDEX;
    if (in.version() >= 761)
        in >> index;
    TypeVariant type;
    if (index == OWN_MODEL_INDEX) {
        quint8 model = 0;
        in >> model;
        type.emplace<0>(model);
    } else if (index == EXTERNAL_DEVICE_INDEX) {
        quint16 deviceId = 0;
        in >> deviceId;
        type.emplace<1>(deviceId);
    } else {
        throw std::runtime_error("Unhandled NodeKey::TypeVariant variant index");
    }
    QString identifier;
    in >> identifier;
    m_type = type;
    m_identifier = identifier;
}

void NodeKey::write(OutStream& out) const
{
    // An empty key is never written, not even in part.
    if (m_type.valueless_by_exception())
        throw std::bad_variant_access();
    out << quint8(m_type.index());
    if (const auto* model = std::get_if<0>(&m_type))
        out << quint8(*model);
    else
        out << quint16(std::get<1>(m_type));
    out << m_identifier;
}

int NodeKey::compare(const NodeKey& a, const NodeKey& b)
{
    if (const int byKind = node_key_detail::compareNumbers(a.kind(), b.kind()))
        return byKind;
    if (a.kind() == OWN_MODEL_KIND) {
        if (const int byModel = node_key_detail::compareNumbers(std::get<0>(a.m_type), std::get<0>(b.m_type)))
            return byModel;
    } else if (a.kind() == EXTERNAL_DEVICE_KIND) {
        if (const int byId = node_key_detail::compareNumbers(std::get<1>(a.m_type), std::get<1>(b.m_type)))
            return byId;
    }
    const int byText = QString::compare(a.m_identifier, b.m_identifier, Qt::CaseSensitive);
    return byText < 0 ? -1 : (byText > 0 ? 1 : 0);
}
