/*
 * Implements the serial port key, whose two bytes live in a heap block of its own, and its 16-bit
 * form in Qt data streams. Constructors allocate a block and assignments replace or swap it, so
 * first() and second() can read it without a null check.
 */
#include "io_modules/iom_resource_keys.h"

SerialResource::SerialResource() : m_fields(std::make_unique<Fields>()) {}

SerialResource::SerialResource(uint8_t first, uint8_t second) : m_fields(std::make_unique<Fields>(Fields{first, second}))
{
}

SerialResource::SerialResource(const SerialResource& other) : m_fields(std::make_unique<Fields>(*other.m_fields)) {}

// Copies the block instead of taking it, so the source keeps its fields and stays usable; the
// allocation may throw.
SerialResource::SerialResource(SerialResource&& other) : m_fields(std::make_unique<Fields>(*other.m_fields)) {}

SerialResource& SerialResource::operator=(const SerialResource& other)
{
    if (this != &other)
        m_fields = std::make_unique<Fields>(*other.m_fields);
    return *this;
}

SerialResource& SerialResource::operator=(SerialResource&& other) noexcept
{
    m_fields.swap(other.m_fields);
    return *this;
}

SerialResource::~SerialResource() = default;

bool SerialResource::operator<(const SerialResource& other) const
{
    if (first() != other.first())
        return first() < other.first();
    return second() < other.second();
}

QDataStream& operator<<(QDataStream& out, const SerialResource& key)
{
    return out << qint16(key.first() << 8 | key.second());
}

QDataStream& operator>>(QDataStream& in, SerialResource& key)
{
    qint16 bytes = 0;
    in >> bytes;
    // The default key, 255 and 0, is stored as 0xFF00, which is -256 as a qint16, and comes back
    // unchanged.
    key = SerialResource(uint8_t(quint16(bytes) >> 8), uint8_t(bytes));
    return in;
}

void registerIoResourceKeyMetaTypes()
{
    qRegisterMetaType<SerialResource>("SerialResource");
    qRegisterMetaType<DigitalInputResource>("DigitalInputResource");
    qRegisterMetaType<DigitalOutputResource>("DigitalOutputResource");
    qRegisterMetaType<AnalogInputResource>("AnalogInputResource");
}
