#pragma once

#include "stream_test_io.h"

namespace scheduling_test {

using korvel::test::binaryBytes;
using korvel::test::readBinary;
using korvel::test::textRoundTrip;

} // namespace scheduling_test
