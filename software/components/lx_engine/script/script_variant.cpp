#include "script/script_variant.h"

#include <cstring>
#include <utility>

namespace ScriptApi {

namespace {

char* copyText(const char* text)
{
    if (!text)
        return nullptr;
    const size_t size = std::strlen(text) + 1;
    char* copy = new char[size];
    std::memcpy(copy, text, size);
    return copy;
}

} // namespace

Variant::Variant(const Variant& other)
{
    copyFrom(other);
}

Variant::Variant(Variant&& other) noexcept : m_kind(other.m_kind), m_slot(other.m_slot), m_range(other.m_range)
{
    if (other.m_kind == String)
        other.m_slot.text = nullptr;
}

Variant& Variant::operator=(const Variant& other)
{
    if (this != &other) {
        release();
        copyFrom(other);
    }
    return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept
{
    if (this != &other) {
        release();
        m_kind = other.m_kind;
        m_slot = other.m_slot;
        m_range = other.m_range;
        if (other.m_kind == String)
            other.m_slot.text = nullptr;
    }
    return *this;
}

Variant::~Variant()
{
    release();
}

void Variant::release()
{
    if (m_kind == String)
        delete[] m_slot.text;
    m_slot.text = nullptr;
}

void Variant::copyFrom(const Variant& other)
{
    m_kind = other.m_kind;
    m_range = other.m_range;
    if (other.m_kind == String)
        m_slot.text = copyText(other.m_slot.text);
    else
        m_slot = other.m_slot;
}

Variant Variant::integer(int32_t value, int32_t range)
{
    Variant v;
    v.setInteger(value, range);
    return v;
}

Variant Variant::real(int32_t fixed16_16)
{
    Variant v;
    v.setReal(fixed16_16);
    return v;
}

Variant Variant::address(uint32_t ipv4)
{
    Variant v;
    v.setAddress(ipv4);
    return v;
}

Variant Variant::string(const char* text, int32_t range)
{
    Variant v;
    v.m_range = range;
    v.setString(text);
    return v;
}

Variant Variant::unknown(int32_t range)
{
    Variant v;
    v.m_range = range;
    return v;
}

void Variant::setInteger(int32_t value, int32_t range)
{
    release();
    m_kind = Integer;
    m_slot.value = value;
    m_range = range;
}

void Variant::setReal(int32_t fixed16_16)
{
    release();
    m_kind = Real;
    m_slot.value = fixed16_16;
    m_range = UNBOUND;
}

void Variant::setAddress(uint32_t ipv4)
{
    release();
    m_kind = Ipv4Address;
    m_slot.value = static_cast<int32_t>(ipv4);
    m_range = UNBOUND;
}

void Variant::setString(const char* text)
{
    char* copy = copyText(text);
    release();
    m_kind = String;
    m_slot.text = copy;
}

bool Variant::operator==(const Variant& other) const
{
    if (m_kind != other.m_kind || m_range != other.m_range)
        return false;
    switch (m_kind) {
    case Integer:
    case Real:
    case Ipv4Address:
        return m_slot.value == other.m_slot.value;
    case String:
        if (!m_slot.text || !other.m_slot.text)
            return !m_slot.text && !other.m_slot.text;
        return std::strcmp(m_slot.text, other.m_slot.text) == 0;
    case Unknown:
        return true;
    }
    return false;
}

} // namespace ScriptApi
