#pragma once

#include <QtCore/QByteArray>

#include "os/log_message.h"
#include "output/node_key.h"

// Every log line of the controller table goes out with category 0 and severity 2 and,
// when it is about one node, begins with the node's model name and key text. Log lines
// never carry passwords, digests or keys.
namespace NodeLog {

constexpr unsigned CATEGORY = 0;
constexpr int SEVERITY = 2;

inline QByteArray typeName(const NodeKey& key)
{
    return key.typeName(0, true).toUtf8();
}

// format begins with "%s %s" for the type name and the key text.
template <typename... Args>
void line(const NodeKey& key, const char* format, Args... args)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    logMessage(CATEGORY, SEVERITY, format, typeName(key).constData(), key.identifier().toUtf8().constData(), args...);
#pragma GCC diagnostic pop
}

} // namespace NodeLog
