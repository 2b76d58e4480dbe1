/*
 * Streams scenes, names their types and converts a scene id to and from a template uuid. The place
 * of the tags in the stream depends on its version. The two uuid functions share a layout with a
 * mark in the fourth byte and the id, high byte first, in the last four.
 */
#include "scenes/scene.h"

#include <QtCore/QCoreApplication>

#include "stream/in_stream.h"
#include "stream/out_stream.h"

namespace SceneStream {
constexpr uint16_t TAGS_FIRST_FROM = 612;
constexpr uint8_t TEMPLATE_MARK = 0x30;
} // namespace SceneStream

void Scene::read(InStream& in)
{
    // Older streams hold the tags after the visible flag. One condition drives both places, so the
    // tags are read exactly once.
    const bool tagsFirst = in.version() >= SceneStream::TAGS_FIRST_FROM;
    if (tagsFirst)
        in >> tags;
    readFramedUserObjectId(in, userId);
    in >> type;
    Archive::readFramed(in, location);
    // The id is streamed unsigned: -1 travels as 0xFFFFFFFF and the cast turns it back.
    uint32_t content = 0;
    in >> content >> visible;
    contentId = int32_t(content);
    if (!tagsFirst)
        in >> tags;
}

void Scene::write(OutStream& out) const
{
    out << tags;
    writeFramedUserObjectId(out, userId);
    out << type;
    Archive::writeFramed(out, location);
    out << uint32_t(contentId) << visible;
}

QString sceneTypeName(int type)
{
    switch (type) {
    case Scene::Static:
        return QCoreApplication::translate("Scene::Type", "Static");
    case Scene::Dynamic:
        return QCoreApplication::translate("Scene::Type", "Dynamic");
    case Scene::Timeline:
        return QCoreApplication::translate("Scene::Type", "Timeline");
    default:
        return QString();
    }
}

QUuid scenePresetTemplateId(int32_t sceneId)
{
    const uint32_t id = uint32_t(sceneId);
    // Twelve fixed bytes and four id bytes make the 16 that a uuid needs; id 258 ends it in 00 00
    // 01 02.
    const QByteArray bytes = QByteArray::fromHex("000000300000800080000000")
                             + QByteArray(1, char(id >> 24)) + QByteArray(1, char(id >> 16))
                             + QByteArray(1, char(id >> 8)) + QByteArray(1, char(id));
    return QUuid::fromRfc4122(bytes);
}

int32_t scenePresetTemplateNumber(const QUuid& uuid)
{
    const QByteArray bytes = uuid.toRfc4122();
    if (bytes.size() != 16 || bytes[0] != 0 || bytes[1] != 0 || bytes[2] != 0
        || uint8_t(bytes[3]) != SceneStream::TEMPLATE_MARK)
        return -1;
    // Each byte passes through uint8_t first, because a negative char would spread its sign bits
    // over the higher bytes.
    return int32_t(uint32_t(uint8_t(bytes[12])) << 24 | uint32_t(uint8_t(bytes[13])) << 16
                   | uint32_t(uint8_t(bytes[14])) << 8 | uint8_t(bytes[15]));
}
