#include "archive/object_base.h"

namespace Archive {

void ObjectBase::read(InStream&) {}
void ObjectBase::write(OutStream&) const {}
int32_t ObjectBase::typeNumber() const { return TYPE_NUMBER; }
ObjectBase::~ObjectBase() = default;
ObjectBase* ObjectBase::clone() const { return nullptr; }

} // namespace Archive
