/*
 * Turns "abc-gzip" into "abc"; a single control character anywhere empties the whole result.
 */
#include "net/entity_tag.h"

QString entityTagToKeep(const QByteArray& etagHeader)
{
    QString tag = QString::fromLatin1(etagHeader);
    tag.remove(QStringLiteral("-gzip"));
    for (const QChar c : tag) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QString();
    }
    return tag;
}
