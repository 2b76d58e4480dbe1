#include "io_modules/iom_lua_utils.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <lua.hpp>

#include "core/encrypted_file.h"
#include "script/script_sandbox.h"

namespace IoMLuaUtils {

namespace iom_lua_utils_detail {

QString trText(const char* text)
{
    return QCoreApplication::translate("IoMLuaUtils", text);
}

QByteArray unscrambled(const QByteArray& bytes)
{
    QByteArray stored = bytes;
    QBuffer buffer(&stored);
    BasicEncryptedFile file(&buffer);
    if (!file.openRead())
        return {};
    return file.read(stored.size());
}

} // namespace iom_lua_utils_detail

using namespace iom_lua_utils_detail;

int loadChunk(lua_State* L, const QByteArray& bytes, bool scrambled, const QString& chunkName)
{
    const QByteArray text = scrambled ? unscrambled(bytes) : bytes;
    const QByteArray name = chunkName.toUtf8();
    return ScriptApi::loadTextChunk(L, text.constData(), size_t(text.size()), name.constData());
}

bool readScriptFile(const QString& path, bool scrambled, lua_State* L, QByteArray& bytes, QString& error,
                    const QString& chunkName)
{
    bytes.clear();
    const QString expectedSuffix = scrambled ? QStringLiteral("lua.dat") : QStringLiteral("lua");
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        error = trText("File could not be found");
        return false;
    }
    if (info.completeSuffix() != expectedSuffix) {
        error = trText("File must be in the .lua format");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = trText("File could not be opened");
        return false;
    }
    const QByteArray stored = file.readAll();
    const int top = lua_gettop(L);
    const int status = loadChunk(L, stored, scrambled, chunkName);
    if (status != LUA_OK) {
        const char* message = lua_tostring(L, -1);
        error = trText("Failed to load %1: %2").arg(chunkName, QString::fromUtf8(message ? message : ""));
        lua_settop(L, top);
        return false;
    }
    lua_settop(L, top);
    bytes = stored;
    return true;
}

} // namespace IoMLuaUtils
