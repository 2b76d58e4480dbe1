#pragma once

#include <QtCore/QRegularExpression>

// What counts as the address of a broker or of a controller the user connects to directly.
// A host name has at least two dot-separated labels of ASCII letters, digits and hyphens
// (1 to 63 each; the first neither begins nor ends with a hyphen); an IPv4 address is four
// numbers from 0 to 255.

// A host name or an IPv4 address, without a port.
QRegularExpression hostNameRegex();
// A host name or an IPv4 address, optionally followed by a colon and a port from 1 to
// 65535 (leading zeros allowed).
QRegularExpression hostAddressRegex();
