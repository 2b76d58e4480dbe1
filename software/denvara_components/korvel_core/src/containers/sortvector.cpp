#include "containers/sortvector.h"

sortvector_el::~sortvector_el() = default;

bool sortvector_el::lessThan(const sortvector_el& other) const
{
    return m_id < other.m_id;
}

sortvector_el* sortvector_el::clone() const
{
    return new sortvector_el(*this);
}
