#pragma once

#include <cstdint>

#include <QtCore/QByteArray>

#include "script/binding/lua_binding.h"

// The ping object of the IO-module API. It sends nothing in this application: its
// handlers are kept and never called, and its error stays 0.
class IoMNetIcmp
{
public:
    enum Error : int32_t
    {
        HOST_NOT_FOUND = 1,
        UNKNOWN_ERROR = 2,
    };

    void sendPing(const char*, int32_t) {}
    int32_t error() const { return m_error; }
    const QByteArray& errorText() const { return m_errorText; }

    ScriptApi::Binding::LuaRef errorHandler;
    ScriptApi::Binding::LuaRef pingReplyHandler;
    ScriptApi::Binding::LuaRef timeoutHandler;

private:
    int32_t m_error = 0;
    QByteArray m_errorText;
};
