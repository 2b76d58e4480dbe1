#pragma once

#include <cstdint>
#include <memory>

#include <QtCore/QDataStream>
#include <QtCore/QMetaType>

// The keys by which IO modules name the hardware they bind: a serial port, a digital
// input, a digital output, an analog input. They travel in QVariants, Qt data streams
// and script values, and key ordered maps. Each key keeps its fields in a small block of
// its own; a default key names no resource.

class SerialResource
{
public:
    SerialResource();
    SerialResource(uint8_t first, uint8_t second);
    SerialResource(const SerialResource& other);
    SerialResource(SerialResource&& other);
    SerialResource& operator=(const SerialResource& other);
    SerialResource& operator=(SerialResource&& other) noexcept;
    ~SerialResource();

    uint8_t first() const { return m_fields->first; }
    uint8_t second() const { return m_fields->second; }

    bool operator==(const SerialResource& other) const
    {
        return first() == other.first() && second() == other.second();
    }
    bool operator<(const SerialResource& other) const;

private:
    struct Fields
    {
        uint8_t first = 255;
        uint8_t second = 0;
    };
    std::unique_ptr<Fields> m_fields;
};

// qint16: first byte × 256 + second byte.
QDataStream& operator<<(QDataStream& out, const SerialResource& key);
QDataStream& operator>>(QDataStream& in, SerialResource& key);

// The layout of the input and output keys: two bytes and a number. Ordered by the first
// byte, the second and the number, all unsigned; no equality is offered.
template <class Derived>
class NumberedResource
{
public:
    NumberedResource() : m_fields(std::make_unique<Fields>()) {}
    NumberedResource(uint8_t first, uint8_t second, uint32_t number)
        : m_fields(std::make_unique<Fields>(Fields{first, second, number}))
    {
    }
    NumberedResource(const NumberedResource& other) : m_fields(std::make_unique<Fields>(*other.m_fields)) {}
    NumberedResource(NumberedResource&& other) : m_fields(std::make_unique<Fields>(*other.m_fields)) {}
    NumberedResource& operator=(const NumberedResource& other)
    {
        if (this != &other)
            m_fields = std::make_unique<Fields>(*other.m_fields);
        return *this;
    }
    NumberedResource& operator=(NumberedResource&& other) noexcept
    {
        m_fields.swap(other.m_fields);
        return *this;
    }
    ~NumberedResource() = default;

    uint8_t first() const { return m_fields->first; }
    uint8_t second() const { return m_fields->second; }
    uint32_t number() const { return m_fields->number; }

    friend bool operator<(const Derived& a, const Derived& b)
    {
        if (a.first() != b.first())
            return a.first() < b.first();
        if (a.second() != b.second())
            return a.second() < b.second();
        return a.number() < b.number();
    }

    // qint32 number, then qint16: first byte × 256 + second byte.
    friend QDataStream& operator<<(QDataStream& out, const Derived& key)
    {
        return out << qint32(key.number()) << qint16(key.first() << 8 | key.second());
    }
    friend QDataStream& operator>>(QDataStream& in, Derived& key)
    {
        qint32 number = 0;
        qint16 bytes = 0;
        in >> number >> bytes;
        key = Derived(uint8_t(quint16(bytes) >> 8), uint8_t(bytes), uint32_t(number));
        return in;
    }

private:
    struct Fields
    {
        uint8_t first = 255;
        uint8_t second = 0;
        uint32_t number = 0;
    };
    std::unique_ptr<Fields> m_fields;
};

class DigitalInputResource : public NumberedResource<DigitalInputResource>
{
public:
    using NumberedResource::NumberedResource;
};

class DigitalOutputResource : public NumberedResource<DigitalOutputResource>
{
public:
    using NumberedResource::NumberedResource;
};

class AnalogInputResource : public NumberedResource<AnalogInputResource>
{
public:
    using NumberedResource::NumberedResource;
};

Q_DECLARE_METATYPE(SerialResource)
Q_DECLARE_METATYPE(DigitalInputResource)
Q_DECLARE_METATYPE(DigitalOutputResource)
Q_DECLARE_METATYPE(AnalogInputResource)

// Registers the four keys by name with the meta-type system. Called at start-up.
void registerIoResourceKeyMetaTypes();
