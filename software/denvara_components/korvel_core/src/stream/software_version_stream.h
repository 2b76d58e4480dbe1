#pragma once

#include "core/software_version.h"

class InStream;
class OutStream;

// A version on the object streams: major, minor, patch and the stage byte, each as a
// uint32. Reading keeps each value's low eight bits and drops a stage number that comes
// without a stage code, so a release never carries one.
InStream& operator>>(InStream& in, SoftwareVersion& version);
OutStream& operator<<(OutStream& out, const SoftwareVersion& version);
