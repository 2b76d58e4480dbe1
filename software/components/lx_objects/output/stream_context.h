#pragma once

#include "archive/archive_ids.h"

class InStream;

// The ObjectId of the object being read: stream context value 0, which the array reader
// sets for each object. INVALID_OBJECT outside an array read.
Archive::ObjectId objectIdBeingRead(const InStream& in);
