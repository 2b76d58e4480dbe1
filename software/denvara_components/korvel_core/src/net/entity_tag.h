#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

// The entity tag of a download as it is kept for the next request's If-None-Match: the
// "ETag" header with every "-gzip" removed (a server that compressed the body marks its
// tag so, and accepts the unmarked one), or empty when the tag holds a control character
// that could break the header it travels back in.
QString entityTagToKeep(const QByteArray& etagHeader);
