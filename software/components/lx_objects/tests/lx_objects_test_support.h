#pragma once

#include "stream_test_io.h"

namespace lx_objects_test {

using korvel::test::binaryBytes;
using korvel::test::readBinary;
using korvel::test::runtimeErrorText;
using korvel::test::textRoundTrip;

} // namespace lx_objects_test
