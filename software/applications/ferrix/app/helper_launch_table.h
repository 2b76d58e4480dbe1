#pragma once

#include <span>

struct HelperLaunch;

// The helpers that the launch actions open (HelperLaunchActions), one row each: the action,
// and how the helper is made from the service bundles and run. A new helper is its folder in
// helpers/ and one row here.
std::span<const HelperLaunch> helperLaunchTable();
