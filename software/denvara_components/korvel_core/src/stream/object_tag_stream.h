#pragma once

#include "archive/object_tag.h"

class InStream;
class OutStream;

// The fields of an ObjectTag in the order ArrayId, ObjectId, DatabaseId. The object that
// holds a tag frames it with type number 55 (as the container helpers do).
InStream& operator>>(InStream& in, ObjectTag& tag);
OutStream& operator<<(OutStream& out, const ObjectTag& tag);
